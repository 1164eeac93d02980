/*
 * Opens the module's windows by name and exposes that, with the shared data module, through C
 * functions. A fixed table holds the names; a row can get a function returning a form or one that
 * runs a modal grid, and MostrarJanela picks between them. ShowJanelaCtb creates dmCtb before it
 * looks up the window, because the grid rows take their datasets from it. The loading calls do
 * nothing while the object they need does not exist.
 */
#include "uPackageCtb.h"

#include "Form.h"
#include "Guard.h"
#include "Messages.h"
#include "TavoCtb70.h"
#include "Udatamod.h"
#include "uDataCtb.h"
#include "uCtbLancamento.h"
#include "uCtbLancamentoLote.h"
#include "uPesquisa.h"

#include <vector>

namespace ctb::frame {

namespace {

// A row with neither function is a known name without a window: NomesJanelas lists it, but
// MostrarJanela reports it as not found.
struct Janela {
    QString nome;
    std::function<ui::Form*()> instancia;  // empty: not built yet
    std::function<void()> modal;           // the generic grid rows
};

std::vector<Janela>& tabela()
{
    static std::vector<Janela> rows = [] {
        std::vector<Janela> r;
        for (const char* n : {"fmCtbHistorico", "fmCtbLancamento", "fmCtbRelatorios", "fmCtbRelatoriosNovo",
                              "fmCtbPlanoContas", "fmCtbRotinaMensal", "fmCtbLancamentoLote", "fmCtbTermo",
                              "fmLFMovimento", "fmLFMovimentoApurado", "fmLFNaturezaOperacao", "fmLFClassificacao",
                              "fmLFRelatorios", "fmLFConversao", "fmLFGuiaEPP", "fmLFCadastroFaixaEPP",
                              "fmLFCadastroImposto", "fmLFCadastroISS", "fmLFRelatorios64", "fmCtbConciliacaoBancaria"})
            r.push_back({QString::fromLatin1(n), {}, {}});
        return r;
    }();
    return rows;
}

}  // namespace

QStringList NomesJanelas()
{
    QStringList out;
    for (const auto& j : tabela())
        out << j.nome;
    return out;
}

// A name outside the table is ignored without notice. The function is moved into the row, so names
// must stay unique: a second match would receive a moved-from one.
void RegistrarJanela(const QString& nome, std::function<ui::Form*()> instancia)
{
    for (auto& j : tabela())
        if (j.nome == nome)
            j.instancia = std::move(instancia);
}

void RegistrarJanelaModal(const QString& nome, std::function<void()> mostrar)
{
    for (auto& j : tabela())
        if (j.nome == nome)
            j.modal = std::move(mostrar);
}

namespace {

struct ColunaGenerica {
    const char* field;
    int width;
    const char* title;
};

// Rows 16 and 17: the base module's grid window, built anew on every call over a
// dataset of the data module, shown modal; the dataset is closed when it returns.
void janelaGenerica(db::Query& dataset, const QString& caption, int clientWidth,
                    std::initializer_list<ColunaGenerica> columns)
{
    ug::TfmPesquisa* form = ug::CriarFmPesquisa();
    form->setBorderStyle(ui::BorderStyle::Sizeable);
    form->setFormStyle(ui::FormStyle::Normal);
    form->setCaption(caption);
    db::DataSource source(&dataset);
    form->dbgdGeral->setDataSource(&source);
    // 0 keeps the width the form came with.
    if (clientWidth > 0)
        form->setClientWidth(clientWidth);
    dataset.open();
    ug::AnexarPuGeral(*form->dbgdGeral);
    for (const auto& c : columns) {
        auto& col = form->dbgdGeral->addColumn(QString::fromLatin1(c.field));
        col.setWidth(c.width);
        col.setTitle(QString::fromUtf8(c.title));
    }
    // An error in the window still closes the dataset before it goes on to the caller.
    try {
        form->ShowModal();
    } catch (...) {
        dataset.close();
        throw;
    }
    // source lives on this stack frame, so a form that survives must let go of it. The global is
    // tested because the form may be gone after ShowModal.
    if (ug::fmPesquisa)
        ug::fmPesquisa->dbgdGeral->setDataSource(nullptr);
    dataset.close();
}

// Takes effect once, at the first MostrarJanela, and replaces whatever was registered earlier in
// the same slot of these four names.
void registrarJanelasConstruidas()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The form is built on the first request and reused while it exists.
    RegistrarJanela(QStringLiteral("fmCtbLancamento"), []() -> ui::Form* {
        if (!ledger::fmCtbLancamento)
            ui::createForm(ledger::fmCtbLancamento);
        return ledger::fmCtbLancamento.get();
    });
    RegistrarJanela(QStringLiteral("fmCtbLancamentoLote"), &ledger::InstanciaCtbLancamentoLote);
    RegistrarJanelaModal(QStringLiteral("fmLFCadastroFaixaEPP"), [] {
        janelaGenerica(dmCtb->quLFFaixasEPP, QStringLiteral("Plf29 - Cadastro de Faixas do EPP"), 0,
                       {{"efCodigo", 100, "Código"},
                        {"efValorInicial", 100, "Valor inicial UPF"},
                        {"efValorFinal", 100, "Valor Final UPF"},
                        {"efDesconto", 100, "Desconto"}});
    });
    RegistrarJanelaModal(QStringLiteral("fmLFCadastroImposto"), [] {
        janelaGenerica(dmCtb->quLFImposto, QStringLiteral("Plf30 - Tabelas de Impostos & Taxas"), 380,
                       {{"imDescricao", 200, "Descrição"}, {"imAliquota", 70, "Alíquota %"}, {"imValorMaximo", 70, "Valor Teto"}});
    });
}

}  // namespace

void MostrarJanela(const QString& nome)
{
    registrarJanelasConstruidas();
    for (const auto& j : tabela())
        if (j.nome == nome) {
            if (j.modal) {
                j.modal();
                return;
            }
            if (!j.instancia)
                break;
            // A null form ends the call silently, without the not-found message.
            if (ui::Form* f = j.instancia())
                f->Show();
            return;
        }
    ui::msg::plain(QStringLiteral("Janela não encontrada!"));
}

}  // namespace ctb::frame

using namespace ctb::frame;

extern "C" {

void CriarDataCtb(void)
{
    if (!dmCtb)
        dmCtb = new TdmCtb();
}

// Clearing the pointer lets CriarDataCtb build a new module later; a dataset handed out by
// RetornaCtbQuery dies here.
void DestruirDataCtb(void)
{
    delete dmCtb;
    dmCtb = nullptr;
}

void ShowJanelaCtb(const char* nome)
{
    ctb::ui::guard([&] {
        CriarDataCtb();
        MostrarJanela(QString::fromUtf8(nome));
    });
}

// Does not open the window: without a form built earlier the call has no effect.
void CarregaCtbLancamento(int sequencia)
{
    if (ctb::ledger::fmCtbLancamento)
        ctb::ui::guard([&] { ctb::ledger::fmCtbLancamento->CarregaLancamento(sequencia); });
}

void CarregaCtbConta(int codigoConta, int empresa)
{
    if (dmCtb)
        ctb::ui::guard([&] { dmCtb->CarregaCtbConta(codigoConta, empresa); });
}

// Writes *query only for quCtbHistorico; otherwise the caller's variable keeps its value, so it
// should be set beforehand. The data module keeps ownership of the dataset.
void RetornaCtbQuery(const char* nome, CtbDataSet* query)
{
    if (dmCtb && query && QString::fromUtf8(nome) == u"quCtbHistorico")
        *query = static_cast<ctb::db::DataSet*>(&dmCtb->quCtbHistorico);
}

void Initialize(void) {}
void Finalize(void) {}

}  // extern "C"
