#include "uRegistroJanelas.h"

#include "Form.h"
#include "Messages.h"
#include "Udatamod.h"
#include "uDataCtb.h"
#include "uPesquisa.h"

#include <vector>

namespace ctb::frame {

namespace {

struct Janela {
    const char* nome;
    const char* titulo;                    // the window's initial caption
    std::function<ui::Form*()> instancia;  // empty: not built yet
    std::function<void()> modal;           // the generic grid rows
};

std::vector<Janela>& tabela()
{
    static std::vector<Janela> rows = {
        {"fmCtbHistorico", "Pcb05 - Históricos Contábeis", {}, {}},
        {"fmCtbLancamento", "Pcb18 - Lançamentos Contábeis", {}, {}},
        {"fmCtbRelatorios", "Pcb03 - Relatórios Contábeis", {}, {}},
        {"fmCtbRelatoriosNovo", "Relatórios Contábeis", {}, {}},
        {"fmCtbPlanoContas", "Pcb01 - Plano de Contas", {}, {}},
        {"fmCtbRotinaMensal", "Rotinas Contábeis", {}, {}},
        {"fmCtbLancamentoLote", "Pesquisa Lotes de Lançamentos Contábeis", {}, {}},
        {"fmCtbTermo", "Impressão de Termos", {}, {}},
        {"fmLFMovimento", "Lançamentos do Livro Fiscal", {}, {}},
        {"fmLFMovimentoApurado", "Lançamentos do Livro Fiscal Apurado", {}, {}},
        {"fmLFNaturezaOperacao", "Plf01 - Cadastro de Código Fiscal de Operações (CFOP)", {}, {}},
        {"fmLFClassificacao", "Classificação Fiscal", {}, {}},
        {"fmLFRelatorios", "Plf03 - Relatórios de Livros Fiscais", {}, {}},
        {"fmLFConversao", "Conversão do Livro Fiscal", {}, {}},
        {"fmLFGuiaEPP", "Plf26 - Guia Informativa de EPP", {}, {}},
        {"fmLFCadastroFaixaEPP", "Plf29 - Cadastro de Faixas do EPP", {}, {}},
        {"fmLFCadastroImposto", "Plf30 - Tabelas de Impostos & Taxas", {}, {}},
        {"fmLFCadastroISS", "Lançamento de ISSQN", {}, {}},
        {"fmLFRelatorios64", "Relatórios dos Livros Fiscais", {}, {}},
        {"fmCtbConciliacaoBancaria", "Conciliação Bancária", {}, {}},
    };
    return rows;
}

Janela* linha(const QString& nome)
{
    for (auto& j : tabela())
        if (nome == QLatin1String(j.nome))
            return &j;
    return nullptr;
}

}  // namespace

QStringList NomesJanelas()
{
    QStringList out;
    for (const auto& j : tabela())
        out << QString::fromLatin1(j.nome);
    return out;
}

bool LinhaJanela(int indice, const char** nome, const char** titulo)
{
    const auto& rows = tabela();
    if (indice < 0 || indice >= int(rows.size()))
        return false;
    if (nome)
        *nome = rows[indice].nome;
    if (titulo)
        *titulo = rows[indice].titulo;
    return true;
}

QString TituloJanela(const QString& nome)
{
    const Janela* j = linha(nome);
    return j ? QString::fromUtf8(j->titulo) : QString();
}

void RegistrarJanela(const QString& nome, std::function<ui::Form*()> instancia)
{
    if (Janela* j = linha(nome))
        j->instancia = std::move(instancia);
}

void RegistrarJanelaModal(const QString& nome, std::function<void()> mostrar)
{
    if (Janela* j = linha(nome))
        j->modal = std::move(mostrar);
}

// Rows 16 and 17, and the withholding grid: the base module's grid window, built
// anew on every call over a dataset of the data module.
void janelaGenerica(const QString& caption, db::Query& dataset, int clientWidth, std::vector<ColunaGenerica> columns)
{
    ug::TfmPesquisa* form = ug::CriarFmPesquisa();
    form->setBorderStyle(ui::BorderStyle::Sizeable);
    form->setFormStyle(ui::FormStyle::Normal);
    form->setCaption(caption);
    db::DataSource source(&dataset);
    form->dbgdGeral->setDataSource(&source);
    if (clientWidth > 0)
        form->setClientWidth(clientWidth);
    dataset.open();
    ug::AnexarPuGeral(*form->dbgdGeral);
    for (const auto& c : columns) {
        auto& col = form->dbgdGeral->addColumn(QString::fromLatin1(c.field));
        col.setWidth(c.width);
        col.setTitle(QString::fromUtf8(c.title));
        if (!c.pickList.isEmpty())
            col.setPickList(c.pickList);
        if (c.ellipsis)
            col.setButtonStyle(ui::GridColumn::ButtonStyle::Ellipsis);
    }
    ui::DbGrid* grid = form->dbgdGeral;
    grid->OnEditButtonClick = [grid, columns] {
        const int i = grid->selectedIndex();
        db::Field* field = grid->selectedField();
        if (i >= 0 && i < int(columns.size()) && columns[i].ellipsis && field)
            columns[i].ellipsis(*field);
    };
    try {
        form->ShowModal();
    } catch (...) {
        dataset.close();
        throw;
    }
    if (ug::fmPesquisa)
        ug::fmPesquisa->dbgdGeral->setDataSource(nullptr);
    dataset.close();
}

void RegistrarJanelasFrame()
{
    RegistrarJanelaModal(QStringLiteral("fmLFCadastroFaixaEPP"), [] {
        janelaGenerica(TituloJanela(QStringLiteral("fmLFCadastroFaixaEPP")), dmCtb->quLFFaixasEPP, 0,
                       {{"efCodigo", 100, "Código"},
                        {"efValorInicial", 100, "Valor inicial UPF"},
                        {"efValorFinal", 100, "Valor Final UPF"},
                        {"efDesconto", 100, "Desconto"}});
    });
    RegistrarJanelaModal(QStringLiteral("fmLFCadastroImposto"), [] {
        janelaGenerica(TituloJanela(QStringLiteral("fmLFCadastroImposto")), dmCtb->quLFImposto, 380,
                       {{"imDescricao", 200, "Descrição"}, {"imAliquota", 70, "Alíquota %"}, {"imValorMaximo", 70, "Valor Teto"}});
    });
}

namespace {

// The windows the main program creates itself, beside the dispatcher's table.
std::vector<std::pair<QString, std::function<ui::Form*()>>>& janelasPrograma()
{
    static std::vector<std::pair<QString, std::function<ui::Form*()>>> rows;
    return rows;
}

}  // namespace

void RegistrarJanelaPrograma(const QString& nome, std::function<ui::Form*()> instancia)
{
    for (auto& [n, i] : janelasPrograma())
        if (n == nome) {
            i = std::move(instancia);
            return;
        }
    janelasPrograma().emplace_back(nome, std::move(instancia));
}

void CriarJanelaPrograma(const QString& nome)
{
    for (const auto& [n, instancia] : janelasPrograma())
        if (n == nome) {
            if (ui::Form* f = instancia())
                f->Show();
            return;
        }
    ui::msg::plain(QStringLiteral("Janela não encontrada!"));
}

void MostrarJanela(const QString& nome)
{
    if (const Janela* j = linha(nome)) {
        if (j->modal) {
            j->modal();
            return;
        }
        if (j->instancia) {
            if (ui::Form* f = j->instancia())
                f->Show();
            return;
        }
    }
    ui::msg::plain(QStringLiteral("Janela não encontrada!"));
}

}  // namespace ctb::frame
