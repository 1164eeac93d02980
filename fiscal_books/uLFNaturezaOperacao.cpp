/*
 * Builds the CFOP register window on top of RegisterWindow, which receives a description of the
 * table, key, mask and search, and the edits, combos and grid added by the constructor. The
 * controls are bound to dsRegistro, while the list report walks the register's own query from the
 * data module. Printing therefore moves the same cursor the window shows, so the row is bookmarked
 * first and sought again afterwards. The description is built before the window body runs, and its
 * callbacks look up the query and the window when they are called.
 */
#include "uLFNaturezaOperacao.h"

#include "DbControls.h"
#include "DbGrid.h"
#include "uControlesJanela.h"
#include "uDataCtb.h"
#include "uListasCadastro.h"
#include "uRelatorioGrade.h"

namespace ctb::fiscal_books {

ui::FormVar<TfmLFNaturezaOperacao> fmLFNaturezaOperacao;

namespace {

// The list report walks the rows; the window comes back to the one it showed.
void imprimir(TfmLFNaturezaOperacao& f)
{
    db::Query& q = f.dados();
    // An inactive or empty query has no row to mark, so a blank bookmark is kept and the callback
    // moves nothing. The lambda holds q by reference, which works because q is the data module's
    // query and not a local, while the bookmark is copied.
    const db::Bookmark aqui = q.isActive() && !q.isEmpty() ? q.bookmark() : db::Bookmark();
    ug::VisualizarERecarregar(f.ConfiguraRelatorio(), [&q, aqui] {
        if (aqui.isValid())
            q.gotoBookmark(aqui);
    });
}

RegisterDescription descricaoCFOP()
{
    RegisterDescription d;
    d.nome = QStringLiteral("fmLFNaturezaOperacao");
    d.titulo = QStringLiteral("Plf01 - Cadastro de Código Fiscal de Operações (CFOP)");
    // A function rather than a reference: dmCtb is read when the query is asked for, not while the
    // description is being built.
    d.dados = []() -> db::Query& { return frame::dmCtb->quLFOperacao; };
    d.campoCodigo = QStringLiteral("CODIGO_OPERACAO");
    d.tabela = QStringLiteral("ALFC2101");
    d.colunaProximo = QStringLiteral("codigo_operacao");
    d.mascara = QStringLiteral("00000");
    // The highest code matches the five digits of the mask; raising one means raising the other.
    d.maior = 99999;
    d.tipoPesquisa = 24;
    d.colunaPesquisa = QStringLiteral("CODIGO_OPERACAO");
    // The cast holds because this description is handed to the TfmLFNaturezaOperacao constructor
    // and to no other window.
    d.imprimir = [](RegisterWindow& w) { imprimir(static_cast<TfmLFNaturezaOperacao&>(w)); };
    return d;
}

}  // namespace

TfmLFNaturezaOperacao::TfmLFNaturezaOperacao() : RegisterWindow(descricaoCFOP())
{
    setFormStyle(ui::FormStyle::StayOnTop);
    setPosition(ui::Position::ScreenCenter);
    // The row keeps the first character of the text chosen: the column holds one.
    auto lista = [this](const char* nome, const char* campo, const QStringList& itens) {
        auto* c = new ui::DbComboBox(QString::fromLatin1(nome), ui::ComboStyle::DropDownList, this);
        c->setItems(itens);
        c->setDataSource(&dsRegistro);
        c->setDataField(QString::fromLatin1(campo));
        c->setMinimumWidth(260);
        return c;
    };
    // Case carries meaning here: "e - Entrada Estadual" is kept as e and "E - Entrada
    // Interestadual" as E, so whatever compares this column must not fold case.
    dbcbMovimento = lista("dbcbMovimento", "ENTRADA_SAIDA",
                          {QStringLiteral("e - Entrada Estadual"), QStringLiteral("E - Entrada Interestadual"),
                           QStringLiteral("s - Saída Estadual"), QStringLiteral("S - Saída Interestadual")});
    bbAtualizar = ledger::BotaoComDica(this, "bbAtualizar", "Atualizar", "Atualizar a lista oficial de CFOP");
    dbedDescricao = ledger::CampoLigado(this, &dsRegistro, "dbedDescricao", "DESCRICAO");
    dbedDescricao->setMinimumWidth(420);
    dbedIPI = ledger::CampoLigado(this, &dsRegistro, "dbedIPI", "IPI");
    dbedICMS = ledger::CampoLigado(this, &dsRegistro, "dbedICMS", "ICMS");
    dbcbEnquadramentoIPI = lista("dbcbEnquadramentoIPI", "ENQUADRAMENTO_IPI",
                                 {QStringLiteral("I - Isento"), QStringLiteral("O - Outro"),
                                  QStringLiteral("A - Assume Digitação")});
    dbcbOutrasSomasICMS = lista("dbcbOutrasSomasICMS", "OUTRA_SOMAS_ICMS",
                                {QStringLiteral("I - Isento"), QStringLiteral("O - Outras"),
                                 QStringLiteral("A - Assume Digitação ou Enquadramento"),
                                 QStringLiteral("U - Isento Subtrai IPI"), QStringLiteral("T - Outras Subtrai IPI")});
    // These texts have no code in front, so their own initials are stored: N, S or A. A new item
    // needs an initial that is not taken yet.
    dbcbValorContabil = lista("dbcbValorContabil", "ECVALORCONTABIL",
                              {QStringLiteral("Normal"), QStringLiteral("Sem Valor Contábil"),
                               QStringLiteral("Apenas Valor Contábil")});

    adicionarLinha(QStringLiteral("Movimento"), {dbcbMovimento, bbAtualizar});
    adicionarLinha(QStringLiteral("Descrição"), {dbedDescricao});
    adicionarLinha(QStringLiteral("% IPI"), {dbedIPI});
    adicionarLinha(QStringLiteral("% ICMS"), {dbedICMS});
    adicionarLinha(QStringLiteral("Enquadramento IPI"), {dbcbEnquadramentoIPI});
    adicionarLinha(QStringLiteral("Outras Somas do ICMS"), {dbcbOutrasSomasICMS});
    adicionarLinha(QStringLiteral("Tipo Valor Contábil"), {dbcbValorContabil});
    // The order of this list gives the column numbers used for the widths below: 0 is the code,
    // which keeps its default width, 1 the movement and 6 the other ICMS sums.
    definirGrade(QStringLiteral("CFOP's Cadastradas"),
                 {QStringLiteral("CODIGO_OPERACAO"), QStringLiteral("ENTRADA_SAIDA"), QStringLiteral("DESCRICAO"),
                  QStringLiteral("IPI"), QStringLiteral("ICMS"), QStringLiteral("ENQUADRAMENTO_IPI"),
                  QStringLiteral("OUTRA_SOMAS_ICMS")});
    // The coded columns show their texts, wider than the one character they hold.
    // The rates take less than their columns' size, so that all seven fit the window.
    for (auto [coluna, largura] : {std::pair{1, 130}, std::pair{2, 180}, std::pair{3, 50}, std::pair{4, 50},
                                   std::pair{5, 120}, std::pair{6, 200}})
        dbgdRegistros->column(coluna).setWidth(largura);
    resize(1000, 560);

    bbAtualizar->OnClick = [] { ug::CargaWebAFVC09IG(QStringLiteral("CFOP"), QString(), true, true); };
}

report::ListReport TfmLFNaturezaOperacao::ConfiguraRelatorio()
{
    report::ListReport r;
    // The report gets the live query by pointer, not a copy of its rows, which is why imprimir has
    // to restore the position.
    r.dataSet = &dados();
    r.title = QStringLiteral("Relatório de Naturezas de Operação");
    r.area = QStringLiteral("Livro Fiscal");
    r.screenCode = QStringLiteral("Plf01");
    const std::pair<const char*, const char*> colunas[] = {
        {"Código", "Codigo_operacao"},       {"Descrição", "descricao"},          {"Movimento", "Entrada_saida"},
        {"Enquadramento IPI", "Enquadramento_ipi"}, {"Somas ICMS", "Outra_somas_icms"}, {"IPI %", "Ipi"},
        {"ICMS", "Icms"},
    };
    for (const auto& [titulo, campo] : colunas)
        r.addColumn(QString::fromUtf8(titulo), QString::fromLatin1(campo));
    return r;
}

ui::Form* InstanciaLFNaturezaOperacao() { return ui::formInstance(fmLFNaturezaOperacao); }

}  // namespace ctb::fiscal_books
