/*
 * Edits a double-entry group in two in-memory grids, main legs above and counter legs below, and
 * stores it as one linked set. Field events look up descriptions, validate each row and keep a
 * main leg on one side. After each post or delete the cached totals are summed again, and they
 * drive the status bars, the green or red colouring and the balance check. Executar settles both
 * grids, refuses an unbalanced group, asks for confirmation, then inserts a new group or rewrites
 * a loaded one. After an insert the rows take their stored keys, so the next run rewrites them.
 */
#include "uCtbLancamentoCorrelacionados.h"

#include "Abort.h"
#include "uCtbCorrelacionadosComum.h"
#include "Controls.h"
#include "DbGrid.h"
#include "Field.h"
#include "PtBr.h"
#include "Statement.h"
#include "Transaction.h"
#include "Udatamod.h"
#include "uBloqueio.h"
#include "uJanela.h"
#include "uLancamento.h"
#include "uLog.h"
#include "uMensagens.h"
#include "uPesqCtbConta.h"
#include "uPesquisa.h"
#include "uPesquisaGeral.h"
#include "uRegistro.h"
#include "uValores.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>
#include <string_view>

namespace ctb::ledger {

// Holds the window while it is open in normal mode; the close handler empties it when that window
// is freed, but leaves it alone in document mode.
ui::FormVar<TfmCtbLancamentoCorrelacionados> fmCtbLancamentoCorrelacionados;

namespace {

using db::FieldType;
using correlacionados::kAbortada;
using correlacionados::percorrer;

const QString kFormatoValor = QStringLiteral("###,###,##0.00");
const QString kFormatoDocumento = QStringLiteral("###,###,###,###,##0.00##");
const QString kContaSintetica = kAbortada + QStringLiteral("A Conta para Lançamento Contábil deve ser Analítica!");

// Grid column of each value field (both grids show the same columns).
constexpr int kColunaDebito = 3;
// Both positions are zero-based indexes into the column list in montarGrade, where LCVALORDEBITO
// is the fourth name and LCVALORCREDITO the fifth. Inserting or moving a name before them means
// changing these constants too, or the read-only, hiding and colouring rules hit the wrong
// columns.
constexpr int kColunaCredito = 4;

QString reais(Currency v) { return ptbr::formatNumber(v, kFormatoValor); }
// A difference shows the fraction of a cent that keeps the group from balancing.
QString diferenca(Currency v) { return ptbr::formatNumber(v, QStringLiteral("###,###,##0.00##")); }

// One value of a table row by its key; null when there is no row.
db::Value lerValor(const QString& sql, const db::Params& params)
{
    return ug::dmGlobal->Database1.scalar(sql, params);
}

// The type is trimmed before the comparison so that a blank-padded "S" still matches. The same
// test serves the moment an account is typed and the moment its row is posted.
bool contaSintetica(int empresa, int conta)
{
    return lerValor(QStringLiteral("select PCTIPO from ACBC15PC where PACODIGO = :emp and PCCODIGO = :conta"),
                    {{QStringLiteral("emp"), empresa}, {QStringLiteral("conta"), conta}})
               .asString()
               .trimmed()
           == u"S";
}

TfmCtbLancamentoCorrelacionados::Totais somar(db::DataSet& d)
{
    TfmCtbLancamentoCorrelacionados::Totais t;
    percorrer(d, [&] {
        const db::Field& debito = d.fieldByName(QStringLiteral("LCVALORDEBITO"));
        const db::Field& credito = d.fieldByName(QStringLiteral("LCVALORCREDITO"));
        // Shown with each leg truncated, so 10.005 counts as 10.00 ...
        t.debito += ug::Trunc2CasasPrecisao(debito.asScaled());
        t.credito += ug::Trunc2CasasPrecisao(credito.asScaled());
        // ... but balanced as written, or the group is stored half a cent out.
        t.debitoGravado += debito.asCurrency();
        t.creditoGravado += credito.asCurrency();
        ++t.lancamentos;
    });
    return t;
}

// The debit is tested first, so a grid with both sums shows its debit here. A grid with neither,
// such as an empty one, gets the neutral label with a zero value.
void mostrarTotaisGrade(ui::StatusBar& barra, const TfmCtbLancamentoCorrelacionados::Totais& t)
{
    barra.setPanelText(0, QStringLiteral("Lançamentos: ") + QString::number(t.lancamentos));
    if (!t.debito.isZero())
        barra.setPanelText(1, QStringLiteral("Valor Débito R$ ") + reais(t.debito));
    else if (!t.credito.isZero())
        barra.setPanelText(1, QStringLiteral("Valor Crédito R$ ") + reais(t.credito));
    else
        barra.setPanelText(1, QStringLiteral("Valor Lançamento R$ ") + reais(Currency()));
}

// One row of the field table in declararCampos. The size matters for text fields and is 0 for the
// other types; the label is UTF-8 and has to be converted as such to keep its accents.
struct Campo {
    const char* nome;
    FieldType tipo;
    int tamanho;
    const char* rotulo;
};

}  // namespace

// The order of the steps matters: the fields are declared before the datasets are created, and the
// grids and status bars exist before Novo runs at the end, because Novo resets grid columns and
// writes the totals into the panels.
TfmCtbLancamentoCorrelacionados::TfmCtbLancamentoCorrelacionados()
    : Form(QStringLiteral("fmCtbLancamentoCorrelacionados")),
      cdsCtbLctosPartida(QStringLiteral("cdsCtbLctosPartida")),
      cdsCtbLctosCtaPartida(QStringLiteral("cdsCtbLctosCtaPartida")),
      dsCtbLctosPartida(&cdsCtbLctosPartida),
      dsCtbLctosCtaPartida(&cdsCtbLctosCtaPartida),
      cdsArvore(QStringLiteral("cdsArvore"))
{
    setCaption(QStringLiteral("Pcb18 - Lançamentos Contábeis Correlacionados"));
    setFormStyle(ui::FormStyle::StayOnTop);
    setPosition(ui::Position::ScreenCenter);

    // The flag tells the two sides apart: true adds the debit-or-credit rule, the default account
    // and the remembered date, which belong to the main legs.
    declararCampos(cdsCtbLctosPartida, true);
    declararCampos(cdsCtbLctosCtaPartida, false);
    cdsCtbLctosPartida.createDataSet();
    cdsCtbLctosCtaPartida.createDataSet();

    auto* gbPartida = new QGroupBox(QStringLiteral("Lançamentos Contábeis Partida"), this);
    auto* gbCtaPartida = new QGroupBox(QStringLiteral("Lançamentos Contábeis Cta. Partida"), this);
    dbgdCtbLancamentoCorrelacionadosPart = new ui::DbGrid(QStringLiteral("dbgdCtbLancamentoCorrelacionadosPart"), gbPartida);
    dbgdCtbLancamentoCorrelacionadosCP = new ui::DbGrid(QStringLiteral("dbgdCtbLancamentoCorrelacionadosCP"), gbCtaPartida);
    dbgdCtbLancamentoCorrelacionadosPart->setDataSource(&dsCtbLctosPartida);
    dbgdCtbLancamentoCorrelacionadosCP->setDataSource(&dsCtbLctosCtaPartida);
    montarGrade(*dbgdCtbLancamentoCorrelacionadosPart);
    montarGrade(*dbgdCtbLancamentoCorrelacionadosCP);
    stbrPartida = new ui::StatusBar(QStringLiteral("stbrPartida"), gbPartida);
    stbrCtaPartida = new ui::StatusBar(QStringLiteral("stbrCtaPartida"), gbCtaPartida);
    for (auto* barra : {stbrPartida, stbrCtaPartida}) {
        barra->addPanel(120);
        barra->addPanel(-1);
    }
    stbrCtbLctosCorrelacionados = new ui::StatusBar(QStringLiteral("stbrCtbLctosCorrelacionados"), this);
    for (int i = 0; i < 4; ++i)
        stbrCtbLctosCorrelacionados->addPanel(i == 3 ? -1 : 200);

    btPesquisar = new ui::Button(QStringLiteral("btPesquisar"), QStringLiteral("Pesquisar"), this);
    btNovo = new ui::Button(QStringLiteral("btNovo"), QStringLiteral("Novo"), this);
    btExecutar = new ui::Button(QStringLiteral("btExecutar"), QStringLiteral("Executar"), this);
    btExcluir = new ui::Button(QStringLiteral("btExcluir"), QStringLiteral("Excluir"), this);
    bbSair = new ui::Button(QStringLiteral("bbSair"), QStringLiteral("&Sair"), this);

    // The tree of groups on the left.
    cdsArvore.addField(QStringLiteral("Nodo"), FieldType::Integer);
    cdsArvore.addField(QStringLiteral("ReCodigo"), FieldType::Integer);
    cdsArvore.createDataSet();
    SplitterV = new QSplitter(Qt::Horizontal, this);
    SplitterV->setObjectName(QStringLiteral("SplitterV"));
    paPesqLctos = new QWidget;
    SplitterV->addWidget(paPesqLctos);
    paPesqLctos->setObjectName(QStringLiteral("paPesqLctos"));
    auto* gbFiltro = new QGroupBox(QStringLiteral("Data/Lote Lançamenos"), paPesqLctos);
    deFiltDataIni = new ui::DateEdit(QStringLiteral("deFiltDataIni"), gbFiltro);
    deFiltDataFin = new ui::DateEdit(QStringLiteral("deFiltDataFin"), gbFiltro);
    spLote = new ui::SpinEdit(QStringLiteral("spLote"), 0, 999999999, gbFiltro);
    btOk = new ui::Button(QStringLiteral("btOk"), QStringLiteral("&OK"), gbFiltro);
    auto* filtro = new QFormLayout(gbFiltro);
    filtro->addRow(QStringLiteral("De:"), deFiltDataIni);
    filtro->addRow(QStringLiteral("Até:"), deFiltDataFin);
    filtro->addRow(QStringLiteral("Lote:"), spLote);
    filtro->addRow(btOk);
    tvLctos = new ui::TreeView(QStringLiteral("tvLctos"), paPesqLctos);
    auto* arvore = new QVBoxLayout(paPesqLctos);
    arvore->setContentsMargins(0, 0, 0, 0);
    arvore->addWidget(gbFiltro);
    arvore->addWidget(tvLctos, 1);

    for (auto [box, grid, barra] : {std::tuple{gbPartida, dbgdCtbLancamentoCorrelacionadosPart, stbrPartida},
                                    std::tuple{gbCtaPartida, dbgdCtbLancamentoCorrelacionadosCP, stbrCtaPartida}}) {
        auto* l = new QVBoxLayout(box);
        l->addWidget(grid, 1);
        l->addWidget(barra);
    }
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    for (auto* b : {btPesquisar, btNovo, btExecutar, btExcluir, bbSair})
        botoes->addWidget(b);
    auto* grades = new QWidget;
    SplitterV->addWidget(grades);
    auto* direita = new QVBoxLayout(grades);
    direita->setContentsMargins(0, 0, 0, 0);
    direita->addWidget(gbPartida, 1);
    direita->addWidget(gbCtaPartida, 1);
    direita->addLayout(botoes);
    // Index 1 is the pane with the grids, so it takes the extra width when the window grows while
    // the tree keeps its own.
    SplitterV->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SplitterV, 1);
    layout->addWidget(stbrCtbLctosCorrelacionados);
    resize(1100, 600);

    // Main legs: the read-only value side in button-face colour.
    dbgdCtbLancamentoCorrelacionadosPart->OnCellStyle = [this](int, int column, bool, ui::CellStyle& style) {
        if ((column == kColunaDebito && m_debitoSomenteLeitura) || (column == kColunaCredito && m_creditoSomenteLeitura))
            style.background = dbgdCtbLancamentoCorrelacionadosPart->palette().color(QPalette::Button);
    };
    // Counter legs: green while the group balances, red otherwise.
    dbgdCtbLancamentoCorrelacionadosCP->OnCellStyle = [this](int, int, bool selected, ui::CellStyle& style) {
        // This runs for each painted cell, so it reads the cached totals instead of walking the
        // datasets. An empty group has a difference of zero and therefore counts as balanced.
        const bool balanceado = diferencaGravada().isZero();
        if (balanceado)
            style.background = selected ? QColor(198, 255, 198) : QColor(0, 206, 103);
        else
            style.background = selected ? QColor(255, 179, 179) : QColor(255, 170, 170);
        style.text = Qt::black;
    };

    btPesquisar->OnClick = [this] { Pesquisar(); };
    btNovo->OnClick = [this] { Novo(); };
    btExecutar->OnClick = [this] { Executar(); };
    btExcluir->OnClick = [this] { Excluir(); };
    bbSair->OnClick = [this] { Close(); };
    // A cleared date box has no value and is passed on as an invalid QDate, so MontarArvore has to
    // cope with one.
    btOk->OnClick = [this] {
        MontarArvore(deFiltDataIni->date().value_or(QDate()), deFiltDataFin->date().value_or(QDate()), spLote->value());
    };
    tvLctos->OnDblClick = [this](QTreeWidgetItem* nodo) { AbrirNodo(nodo); };
    // In document mode the tree is not loaded on show. Otherwise each show puts the filter back to
    // today and lot 0 before building the tree.
    OnShow = [this] {
        if (m_documento)
            return;
        const QDate hoje = QDate::currentDate();
        deFiltDataIni->setDate(hoje);
        deFiltDataFin->setDate(hoje);
        spLote->setValue(0);
        MontarArvore(hoje, hoje, 0);
    };

    ug::dmGlobal->AbreEmpresa();
    ug::SalvarConfiguracaoDBGrid(*dbgdCtbLancamentoCorrelacionadosPart, true);
    ug::SalvarConfiguracaoDBGrid(*dbgdCtbLancamentoCorrelacionadosCP, true);
    setDefaultCloseAction(ui::CloseAction::Free);
    // Closing is refused unless the user accepts losing unregistered legs: an answer other than
    // "Sim" keeps the window and its rows. Without pending legs the question is skipped, since the
    // first condition already fails.
    OnClose = [this](ui::CloseAction& action) {
        if (legsPendentes()
            && ug::MostraPergunta(QStringLiteral("Há lançamentos digitados que não foram registrados.\r"
                                                 "Deseja sair sem registrá-los?"),
                                  {QStringLiteral("Sim"), QStringLiteral("Não")}, u"Sim")
                   != QStringLiteral("Sim")) {
            action = ui::CloseAction::None;
            return;
        }
        // "Sim": the legs typed and not registered go with the window, as the user chose.
        ug::CancelarAlteracoes(cdsCtbLctosPartida);
        ug::CancelarAlteracoes(cdsCtbLctosCtaPartida);
        ug::SalvarConfiguracaoDBGrid(*dbgdCtbLancamentoCorrelacionadosPart, false);
        ug::SalvarConfiguracaoDBGrid(*dbgdCtbLancamentoCorrelacionadosCP, false);
        // The document mode's caller reads the result and frees the window itself.
        if (m_documento) {
            action = ui::CloseAction::Hide;
            return;
        }
        // The shared variable is cleared together with the request to free the window, so later
        // code does not reach a form that is going away.
        action = ui::CloseAction::Free;
        fmCtbLancamentoCorrelacionados = nullptr;
    };
    // Runs last because it needs the finished grids and panels; it also writes the first totals,
    // so the status bars do not start blank.
    Novo();
}

// Gives one dataset its fields, formats and event handlers. Both sides share the field list, which
// lets the grids, the totals and the registration treat them alike; the differences hang on the
// `partida` flag.
void TfmCtbLancamentoCorrelacionados::declararCampos(db::ClientDataSet& d, bool partida)
{
    static const Campo campos[] = {
        {"PACODIGO", FieldType::Integer, 0, "Cod. Empresa"},
        {"PCCODIGO", FieldType::Integer, 0, "Cod. Conta"},
        {"PCDESCRICAO", FieldType::String, 60, "Conta"},
        {"LCLOTE", FieldType::Integer, 0, "Lote"},
        {"CCCODIGO", FieldType::Integer, 0, "Cod. C.Custo"},
        {"CCDESCRICAO", FieldType::String, 50, "Centro Custo"},
        {"LCVALORDEBITO", FieldType::Numeric, 0, "Valor Débito"},
        {"LCVALORCREDITO", FieldType::Numeric, 0, "Valor Crédito"},
        {"LCDOCUMENTO", FieldType::String, 8, "Documento"},
        {"HCCODIGO", FieldType::Integer, 0, "Cod. Histórico"},
        {"LCHISTORICO", FieldType::String, 400, "Histórico"},
        {"LCDATALANCAMENTO", FieldType::Date, 0, "Data Lcto."},
        {"LCID", FieldType::String, 1, "ID"},
        {"LCRECODIGO", FieldType::Integer, 0, "Cod. Relacionamento"},
        {"LCCONTRAPARTIDASEQ", FieldType::Integer, 0, ""},
        {"LCSEQUENCIA", FieldType::Integer, 0, ""},
    };
    for (const Campo& c : campos) {
        // The main legs' company is a 16-bit integer, the counter legs' a 32-bit one.
        const FieldType tipo = partida && c.nome == std::string_view("PACODIGO") ? FieldType::SmallInt : c.tipo;
        // Value fields keep four decimals although they display two. That is how a leg of 10.005
        // keeps its half cent for the balance check in diferencaGravada.
        db::Field& f = d.addField(QLatin1String(c.nome), tipo, c.tamanho, tipo == FieldType::Numeric ? 4 : 0);
        f.setDisplayLabel(QString::fromUtf8(c.rotulo));
    }
    for (const char* v : {"LCVALORDEBITO", "LCVALORCREDITO"}) {
        d.fieldByName(QLatin1String(v)).setDisplayFormat(kFormatoValor);
        d.fieldByName(QLatin1String(v)).setEditFormat(kFormatoValor);
    }
    // The names the code columns look up take no typing: Enter passes them by.
    for (const char* nome : {"PCDESCRICAO", "CCDESCRICAO"})
        d.fieldByName(QLatin1String(nome)).setReadOnly(true);
    db::Field& data = d.fieldByName(QStringLiteral("LCDATALANCAMENTO"));
    data.setDisplayFormat(QStringLiteral("dd/mm/yy"));
    data.setEditMask(QStringLiteral("!99/99/00;1;_"));
    db::Field& id = d.fieldByName(QStringLiteral("LCID"));
    // The column stores one letter but shows a word: "E" reads as "Encerramento" and any other
    // content, an empty field included, as "Normal".
    id.onGetText = [](db::Field& f, QString& text, bool) {
        text = f.asString() == u"E" ? QStringLiteral("Encerramento") : QStringLiteral("Normal");
    };
    // The first letter of the chosen word is the stored code: "Encerramento" becomes "E" and
    // "Normal" becomes "N". New words in the pick list must keep distinct first letters and be
    // known to the handler above.
    id.onSetText = [](db::Field& f, const QString& text) { f.setAsString(text.trimmed().left(1)); };

    // Fills a new row in either grid. The date comes from the last main leg posted, so a user who
    // posts one leg for 5 March gets that date on the following main and counter legs.
    d.onNewRecord = [this, partida](db::DataSet& ds) {
        ds.fieldByName(QStringLiteral("PACODIGO")).setAsInteger(ug::dmGlobal->iEmpresaAtiva);
        if (dataLancamento.isValid())
            ds.fieldByName(QStringLiteral("LCDATALANCAMENTO")).setValue(dataLancamento);
        // Zero rather than null marks an unused side, and the debit-or-credit rule works by
        // testing for zero. On the main side these assignments already run that rule.
        for (const char* z : {"LCVALORDEBITO", "LCVALORCREDITO"})
            ds.fieldByName(QLatin1String(z)).setAsCurrency(Currency());
        for (const char* z : {"LCLOTE", "CCCODIGO", "HCCODIGO", "LCSEQUENCIA", "LCCONTRAPARTIDASEQ", "LCRECODIGO"})
            ds.fieldByName(QLatin1String(z)).setAsInteger(0);
        ds.fieldByName(QStringLiteral("LCDOCUMENTO")).setAsString(documento);
        ds.fieldByName(QStringLiteral("LCID")).setAsString(QStringLiteral("N"));
        // Typed as the user would, so the account rule fills the description.
        if (partida && contaPadrao > 0)
            ds.fieldByName(QStringLiteral("PCCODIGO")).setAsInteger(contaPadrao);
    };
    d.fieldByName(QStringLiteral("PCCODIGO")).onChange = [this](db::Field& f) { contaAlterada(f); };
    // Choosing a standard history replaces the whole text of the row, so wording typed by hand has
    // to come after the code. Clearing the code leaves the text as it is.
    d.fieldByName(QStringLiteral("HCCODIGO")).onChange = [](db::Field& f) {
        if (f.isNull())
            return;
        f.dataSet().fieldByName(QStringLiteral("LCHISTORICO"))
            .setAsString(lerValor(QStringLiteral("select HCDESCRICAO from ACBC16HC where HCCODIGO = :c"),
                                  {{QStringLiteral("c"), f.asInteger()}})
                             .asString());
    };
    // The description takes no typing, so this lookup and the search button are what fill it. A
    // cleared code returns early and keeps the previous description.
    d.fieldByName(QStringLiteral("CCCODIGO")).onChange = [](db::Field& f) {
        if (f.isNull())
            return;
        f.dataSet().fieldByName(QStringLiteral("CCDESCRICAO"))
            .setAsString(lerValor(QStringLiteral("select CCDESCRICAO from AUGC19CC where CCCODIGO = :c"),
                                  {{QStringLiteral("c"), f.asInteger()}})
                             .asString());
    };
    // Validation is skipped while marcarGravadas writes the stored keys back. Those rows are
    // already committed, and a rule that stopped one there would leave the grid half marked.
    d.beforePost = [this](db::DataSet& ds) {
        if (!m_semRegras)
            verificarLancamento(ds);
    };
    if (partida) {
        // The main side alone gets this rule; a counter leg's values are not compared with each
        // other as they are typed.
        for (const char* v : {"LCVALORDEBITO", "LCVALORCREDITO"})
            d.fieldByName(QLatin1String(v)).onChange = [this](db::Field& f) { regraDebitoCredito(&f); };
        // The totals must be refreshed before the rule runs, because the rule decides which
        // columns to hide from m_partida. In the other order it would judge by the sums from
        // before this post.
        d.afterPost = [this](db::DataSet& ds) {
            if (!m_semRegras) {
                dataLancamento = ds.fieldByName(QStringLiteral("LCDATALANCAMENTO")).asDate();
                m_alterado = true;
            }
            atualizarTotais();
            regraDebitoCredito(nullptr);
        };
    } else {
        // Unlike a main leg, a counter leg does not change the remembered date, so a different
        // date typed here is not carried to later rows.
        d.afterPost = [this](db::DataSet&) {
            if (!m_semRegras)
                m_alterado = true;
            atualizarTotais();
        };
    }
    // A deleted row is also an unregistered change, so closing the window asks about it just as it
    // does for a typed one.
    d.afterDelete = [this](db::DataSet&) {
        m_alterado = true;
        atualizarTotais();
    };
}

// The order of the names fixes the column indexes used by kColunaDebito and kColunaCredito. Both
// grids get the same columns so that one pair of constants serves both.
void TfmCtbLancamentoCorrelacionados::montarGrade(ui::DbGrid& grid)
{
    for (const char* nome : {"PCCODIGO", "PCDESCRICAO", "LCDATALANCAMENTO", "LCVALORDEBITO", "LCVALORCREDITO", "LCLOTE",
                             "CCCODIGO", "CCDESCRICAO", "LCDOCUMENTO", "HCCODIGO", "LCHISTORICO", "PACODIGO", "LCID"}) {
        ui::GridColumn& c = grid.addColumn(QLatin1String(nome));
        const QString n = QLatin1String(nome);
        if (n == u"PCCODIGO" || n == u"CCCODIGO" || n == u"HCCODIGO")
            c.setButtonStyle(ui::GridColumn::ButtonStyle::Ellipsis);
        // The pick list offers the words that the field's onGetText shows; onSetText then cuts the
        // choice down to its letter.
        if (n == u"LCID")
            c.setPickList({QStringLiteral("Normal"), QStringLiteral("Encerramento")});
    }
    // Capturing the grid by reference is enough here, as the handler is stored in that same grid
    // and does not outlive it.
    grid.OnTitleClick = [&grid](int column) { ug::OrdenarPorColuna(grid, column); };
    // One handler serves the three code columns. Each branch leaves a code as text and the name of
    // the matching description field, so the checks and the writing below are shared.
    grid.OnEditButtonClick = [&grid] {
        db::Field* f = grid.selectedField();
        db::DataSet* d = grid.dataSet();
        if (!f || !d)
            return;
        QString codigo, descricao, nada;
        const QString campo = f->fieldName();
        bool escolhido = false;
        QString campoDescricao;
        if (campo == u"PCCODIGO") {
            int conta = 0;
            escolhido = SelecionaCtbConta(conta, descricao);
            // The account search returns a number while the other searches return text; turning it
            // into text lets all three go through the same conversion.
            codigo = QString::number(conta);
            campoDescricao = QStringLiteral("PCDESCRICAO");
        } else if (campo == u"HCCODIGO") {
            escolhido = ug::SelecionaPesquisaGeral(33, codigo, descricao, nada, QStringLiteral("hcCodigo"),
                                                   QStringLiteral("hcDescricao"));
            campoDescricao = QStringLiteral("LCHISTORICO");
        } else if (campo == u"CCCODIGO") {
            escolhido = ug::SelecionaPesquisaGeral(20, codigo, descricao, nada, QStringLiteral("ccCodigo"),
                                                   QStringLiteral("ccDescricao"));
            campoDescricao = QStringLiteral("CCDESCRICAO");
        }
        // A cancelled search or a code that is not a whole number ends here, before the row is put
        // into edit, so it stays untouched. The trim lets a padded "12 " pass as 12.
        bool inteiro = false;
        const int valor = codigo.trimmed().toInt(&inteiro);
        if (!escolhido || !inteiro)
            return;
        if (!d->isEditing())
            d->edit();
        // Setting the code runs the field's change handler, which does its own lookup and, for an
        // account, rejects a synthetic one. The description from the search is written afterwards
        // so that it is the one that remains.
        f->setAsInteger(valor);
        d->fieldByName(campoDescricao).setAsString(descricao.trimmed());
    };
}

// Shared by both grids. The account is looked up under the active company, not under the company
// in the row. A synthetic account stops here, before its description is filled in.
void TfmCtbLancamentoCorrelacionados::contaAlterada(db::Field& f)
{
    if (f.isNull())
        return;
    const int conta = int(f.asInteger());
    if (contaSintetica(ug::dmGlobal->iEmpresaAtiva, conta))
        ug::MostraAviso(kContaSintetica, true);
    f.dataSet().fieldByName(QStringLiteral("PCDESCRICAO"))
        .setAsString(lerValor(QStringLiteral("select PCDESCRICAO from ACBC15PC where PACODIGO = :emp and PCCODIGO = :conta"),
                              {{QStringLiteral("emp"), ug::dmGlobal->iEmpresaAtiva}, {QStringLiteral("conta"), conta}})
                         .asString());
}

// Runs before each post in either grid. The first rule that fails must end the post, so the code
// relies on MostraAviso not returning when its last argument is true.
void TfmCtbLancamentoCorrelacionados::verificarLancamento(db::DataSet& d)
{
    if (d.fieldByName(QStringLiteral("PACODIGO")).asInteger() == 0)
        ug::MostraAviso(kAbortada + QStringLiteral("Código da Empresa Processada é Inválido!"), true);
    const qint64 conta = d.fieldByName(QStringLiteral("PCCODIGO")).asInteger();
    if (conta == 0)
        ug::MostraAviso(kAbortada + QStringLiteral("Conta Contábil não informada!"), true);
    // A synthetic account typed and kept in the row is never written.
    if (contaSintetica(ug::dmGlobal->iEmpresaAtiva, int(conta)))
        ug::MostraAviso(kContaSintetica, true);
    // The amounts are tested after truncation to cents: 0.009 becomes 0.00 and is refused if the
    // other side is zero too, while 0.01 is accepted.
    const Currency debito = ug::Trunc2Casas(d.fieldByName(QStringLiteral("LCVALORDEBITO")).asCurrency());
    const Currency credito = ug::Trunc2Casas(d.fieldByName(QStringLiteral("LCVALORCREDITO")).asCurrency());
    if (debito <= Currency() && credito <= Currency())
        ug::MostraAviso(kAbortada + QStringLiteral("Valor do Lançamento CRÉDITO/DÉBITO deve ser maior que Zero!"), true);
    const QDate data = d.fieldByName(QStringLiteral("LCDATALANCAMENTO")).asDate();
    // The processing date itself is allowed; an earlier or missing date is refused.
    if (!data.isValid() || data < ug::dmGlobal->dDataProcessamento)
        ug::MostraAviso(QStringLiteral("Você não pode fazer lançamento com data anterior a data de processamento."), true);
}

// Main legs hold a debit or a credit, not both; once the main side is all
// debits (or all credits) the columns that cannot apply are hidden.
void TfmCtbLancamentoCorrelacionados::regraDebitoCredito(db::Field* alterado)
{
    db::DataSet& d = cdsCtbLctosPartida;
    db::Field& debito = d.fieldByName(QStringLiteral("LCVALORDEBITO"));
    db::Field& credito = d.fieldByName(QStringLiteral("LCVALORCREDITO"));
    // An empty grid has no row to read. A first row still being typed passes, because its dataset
    // is in edit even though nothing is posted yet.
    if (d.isEmpty() && !d.isEditing())
        return;
    // With a debit of 100 in the row, typing a credit of 50 sets the credit back to zero and the
    // debit stands. The call made after a post passes null and so never changes a value.
    if (alterado && !debito.asCurrency().isZero() && !credito.asCurrency().isZero()) {
        // The side just typed was zero before: it goes back to zero.
        alterado->setAsCurrency(Currency());
        return;  // the change above ran this rule again
    }
    const bool temDebito = !debito.asCurrency().isZero();
    const bool temCredito = !credito.asCurrency().isZero();
    // A row with debit 100 and credit 0 locks the credit column. A row with both at zero locks
    // neither, so a new leg can go to either side.
    m_debitoSomenteLeitura = !temDebito && temCredito;
    m_creditoSomenteLeitura = temDebito && !temCredito;
    ui::DbGrid& part = *dbgdCtbLancamentoCorrelacionadosPart;
    part.column(kColunaDebito).setReadOnly(m_debitoSomenteLeitura);
    part.column(kColunaCredito).setReadOnly(m_creditoSomenteLeitura);
    ui::DbGrid& cp = *dbgdCtbLancamentoCorrelacionadosCP;
    // Hiding depends on the sums of the whole main side, not on the current row. With main debits
    // of 100 and no credits, the main credit column and the counter debit column disappear,
    // leaving the counter side to take credits. Nothing here shows a column again; Novo does that.
    if (!m_partida.debito.isZero() && m_partida.credito.isZero()) {
        part.column(kColunaCredito).setVisible(false);
        cp.column(kColunaDebito).setVisible(false);
    } else if (!m_partida.credito.isZero() && m_partida.debito.isZero()) {
        part.column(kColunaDebito).setVisible(false);
        cp.column(kColunaCredito).setVisible(false);
    }
    // The read-only colour comes from the flags set above, so the cells must be painted again to
    // show the change.
    part.viewport()->update();
}

// Recomputes both sets of cached totals from the rows. Whatever changes a value in the grids has
// to end in this call, since the panels, the colours and Executar read the cache.
void TfmCtbLancamentoCorrelacionados::atualizarTotais()
{
    m_partida = somar(cdsCtbLctosPartida);
    m_ctaPartida = somar(cdsCtbLctosCtaPartida);
    mostrarTotaisGrade(*stbrPartida, m_partida);
    mostrarTotaisGrade(*stbrCtaPartida, m_ctaPartida);
    const Currency debitos = m_partida.debito + m_ctaPartida.debito;
    const Currency creditos = m_partida.credito + m_ctaPartida.credito;
    stbrCtbLctosCorrelacionados->setPanelText(
        0, QStringLiteral("Total Lançamentos: ") + QString::number(m_partida.lancamentos + m_ctaPartida.lancamentos));
    stbrCtbLctosCorrelacionados->setPanelText(1, QStringLiteral("Total Débitos R$ ") + reais(debitos));
    stbrCtbLctosCorrelacionados->setPanelText(2, QStringLiteral("Total Créditos R$ ") + reais(creditos));
    // The totals beside it are truncated but the difference is not: a debit of 10.005 against a
    // credit of 10.00 shows 10.00 on both sides and a difference of 0.005.
    stbrCtbLctosCorrelacionados->setPanelText(3, QStringLiteral("Diferença R$ ") + diferenca(diferencaGravada()));
    // The counter grid's colour depends on the balance of both sides, so it is repainted even when
    // the change was in the main grid.
    dbgdCtbLancamentoCorrelacionadosCP->viewport()->update();
}

// Debits minus credits over both grids: main debits of 100 with counter credits of 60 and 30 give
// 10, and a negative result means the credits are larger. It reads cached sums, so it is right
// only after atualizarTotais.
Currency TfmCtbLancamentoCorrelacionados::diferencaGravada() const
{
    return (m_partida.debitoGravado + m_ctaPartida.debitoGravado) - (m_partida.creditoGravado + m_ctaPartida.creditoGravado);
}

// Rows in edit are cancelled before the datasets are emptied, so a half-typed leg is dropped
// instead of validated. The remembered date, the document and the default account are kept for the
// next group.
void TfmCtbLancamentoCorrelacionados::Novo()
{
    cdsCtbLctosPartida.cancel();
    cdsCtbLctosCtaPartida.cancel();
    cdsCtbLctosPartida.emptyDataSet();
    cdsCtbLctosCtaPartida.emptyDataSet();
    m_carregadas.clear();
    // Cleared after the emptying, so that the removal of rows cannot leave the new group marked as
    // changed.
    m_alterado = false;
    m_debitoSomenteLeitura = m_creditoSomenteLeitura = false;
    // The debit-or-credit rule hides columns but does not bring them back, so a fresh group has to
    // start with both sides visible and open to typing.
    for (ui::DbGrid* g : {dbgdCtbLancamentoCorrelacionadosPart, dbgdCtbLancamentoCorrelacionadosCP})
        for (int c : {kColunaDebito, kColunaCredito}) {
            g->column(c).setVisible(true);
            g->column(c).setReadOnly(false);
        }
    atualizarTotais();
}

// The checks go from cheap to final: rows settled, group not empty, locks, document value,
// balance, and then the user's confirmation. Nothing is written until they have passed.
void TfmCtbLancamentoCorrelacionados::Executar()
{
    ug::SalvarAlteracoes(cdsCtbLctosPartida);
    ug::SalvarAlteracoes(cdsCtbLctosCtaPartida);
    // A group without legs is never written, nor a loaded one emptied here:
    // "Excluir" deletes a group.
    if (cdsCtbLctosPartida.isEmpty() && cdsCtbLctosCtaPartida.isEmpty())
        ug::MostraAviso(kAbortada + QStringLiteral("Nenhum Lançamento Contábil informado!"), true);
    // Done after both grids are settled, because the checks below compare these totals and must
    // include the row that was still being typed.
    atualizarTotais();
    verificarBloqueios();
    // Applies when the window was given a document value. A side with no main total is left out:
    // for a document of 150.00, a debit of 150.00 with no credit agrees, while 149.99 does not.
    if (valorDocumento > Currency()) {
        const Currency valor = ug::Trunc2Casas(valorDocumento);
        const Currency debito = ug::Trunc2Casas(m_partida.debito);
        const Currency credito = ug::Trunc2Casas(m_partida.credito);
        if ((debito > Currency() && debito != valor) || (credito > Currency() && credito != valor))
            ug::MostraErro(QStringLiteral("Valor de débito/crédito não confere com valor do documento!\rValor documento: ")
                           + ptbr::formatNumber(valor, kFormatoDocumento) + QStringLiteral("\rValor Débito: ")
                           + ptbr::formatNumber(debito, kFormatoDocumento) + QStringLiteral("\rValor Crédito: ")
                           + ptbr::formatNumber(credito, kFormatoDocumento));
    }
    // Uses the untruncated sums, so even a difference of 0.005 stops the group although both
    // totals may look equal on screen.
    if (!diferencaGravada().isZero())
        ug::MostraAviso(kAbortada + QStringLiteral("Verifique a diferença R$ ") + diferenca(diferencaGravada())
                            + QStringLiteral(" nos Lançamentos Contábeis!"),
                        true);
    const QString linha(59, u'-');
    const QString pergunta = QStringLiteral("Confirma os dados abaixo?\r") + linha + QStringLiteral("\rLançamentos Partida: ")
                             + QString::number(m_partida.lancamentos) + QStringLiteral("\rTotal Débitos R$ ")
                             + reais(m_partida.debito) + QStringLiteral("\rTotal Créditos R$ ") + reais(m_partida.credito)
                             + QStringLiteral("\r") + linha + QStringLiteral("\rLançamentos Cta. Partida: ")
                             + QString::number(m_ctaPartida.lancamentos) + QStringLiteral("\rTotal Débitos R$ ")
                             + reais(m_ctaPartida.debito) + QStringLiteral("\rTotal Créditos R$ ")
                             + reais(m_ctaPartida.credito) + QStringLiteral("\r") + linha;
    const QString resposta = ug::MostraPergunta(pergunta, {QStringLiteral("Sim"), QStringLiteral("Não")}, u"Não");
    if (resposta == u"Não")
        ug::MostraAviso(kAbortada + QStringLiteral("Cancelada pelo usuário!"), true);
    // An answer that is neither "Sim" nor "Não" ends quietly, without the cancellation notice.
    if (resposta != u"Sim")
        return;
    // Rows that carry a group stand for stored legs: the group is rewritten.
    const int grupo = grupoCarregado();
    if (grupo > 0) {
        if (ug::dmGlobal->bDetectarErroSQL)
            ug::MostraAviso(QStringLiteral("Atualizar Lançamentos"), false);
        atualizarLancamentos(grupo);
    } else {
        if (ug::dmGlobal->bDetectarErroSQL)
            ug::MostraAviso(QStringLiteral("Registrar Lançamentos"), false);
        registrarLancamentos();
    }
    // Cleared once the group is stored, so the next one does not inherit its date.
    dataLancamento = QDate();
}

// The legs, their links, the group code and the audit line are one unit: a
// failure anywhere leaves none of them and the grids as they were.
void TfmCtbLancamentoCorrelacionados::registrarLancamentos()
{
    // A copy of one grid row taken before anything is written, with the bookmark that leads back
    // to the row once its sequence is known.
    struct Perna {
        db::DataSet* grade;
        db::Bookmark linha;
        ug::DadosLancamento dados;
        int sequencia = 0;
    };
    // Main legs are collected first and counter legs after them. The loop below needs that order,
    // because a counter leg refers to a main leg already inserted.
    std::vector<Perna> pernas;
    // The bindings are copied into the lambda by name because C++17 does not allow structured
    // bindings to be captured directly.
    for (auto [d, tipo] : {std::pair{&cdsCtbLctosPartida, QStringLiteral("P")}, std::pair{&cdsCtbLctosCtaPartida, QStringLiteral("C")}})
        percorrer(*d, [&, d = d, tipo = tipo] { pernas.push_back({d, d->bookmark(), correlacionados::dadosPerna(*d, tipo)}); });
    const int empresa = ug::dmGlobal->iEmpresaAtiva;
    auto& conn = ug::dmGlobal->Database1;
    int codigo = 0, primeira = 0, ultimaPartida = 0;
    std::vector<Gravada> gravadas;
    try {
        // Leaving the block without reaching commit undoes the work, so an exception in any insert
        // takes the earlier legs with it.
        db::UnitOfWork unidade(ug::dmGlobal->IBTransaction1());
        const ug::DadosLancamento* ultima = nullptr;
        // If two main legs get sequences 501 and 502 and a counter leg 503, the links are 501-501,
        // 502-501 and 503-501. The counter leg's own reference is 502, the last main leg.
        for (Perna& p : pernas) {
            const bool partida = p.grade == &cdsCtbLctosPartida;
            // Counter legs stand against the last main leg.
            p.dados.contraPartidaSequencia = partida ? 0 : ultimaPartida;
            p.sequencia = ug::InserirCtbLancamento(p.dados);
            // Zero means no leg has been inserted yet. The first leg is linked to itself, and that
            // call returns the code of the whole group; the later links point to the first leg.
            if (primeira == 0) {
                primeira = p.sequencia;
                codigo = ug::CtbInserirRegistroCorrelacionado(empresa, p.sequencia, p.sequencia);
            } else {
                ug::CtbInserirRegistroCorrelacionado(empresa, p.sequencia, primeira);
            }
            conn.execute(QStringLiteral("update ACBM19LC set LCRECODIGO = :cod "
                                        "where PACODIGO = :emp and PCCODIGO = :conta and LCSEQUENCIA = :seq"),
                         {{QStringLiteral("cod"), codigo},
                          {QStringLiteral("emp"), p.dados.empresa},
                          {QStringLiteral("conta"), p.dados.conta},
                          {QStringLiteral("seq"), p.sequencia}});
            if (partida) {
                ultimaPartida = p.sequencia;
                // The pointer stays valid until the log is written because the vector gains no
                // elements during this loop.
                ultima = &p.dados;
            }
            gravadas.push_back({p.grade, p.linha, p.sequencia, p.dados.contraPartidaSequencia});
        }
        // Supplies default values for the log when the group has no main leg. It is a named object
        // because `u` may refer to it until the log is written.
        const ug::DadosLancamento semPartida;
        const ug::DadosLancamento& u = ultima ? *ultima : semPartida;
        ug::GravaLog(ug::dmGlobal->IbUserName,
                     QStringLiteral("Lançamento(s) Correlacionado(s) inserido(s):") + QString::number(codigo),
                     QStringLiteral("Lote: ") + QString::number(u.lote) + QStringLiteral(" Data Lcto.: ")
                         + u.data.toString(QStringLiteral("dd/MM/yyyy")),
                     QStringLiteral("ACBM19LC"));
        unidade.commit();
    } catch (const std::exception& e) {
        // The code after the handler reports success, so it relies on mostrarFalha not returning.
        correlacionados::mostrarFalha(e);
    }
    // Commits while keeping the transaction open, so work that depends on it can go on.
    ug::dmGlobal->IBTransaction1().commitRetaining();
    // The rows take their keys only after the commit; after a failure they still count as new and
    // can be registered again.
    marcarGravadas(gravadas, codigo);
    ug::MostraAviso(QStringLiteral("Lançamentos Registrados com Sucesso!"), false);
}

// Two cases count as pending: a row posted or deleted since the last registration, and a row still
// in edit with something typed in it. The second has not reached afterPost, so m_alterado does not
// know of it.
bool TfmCtbLancamentoCorrelacionados::legsPendentes() const
{
    if (m_alterado)
        return true;
    for (const db::DataSet* d : {static_cast<const db::DataSet*>(&cdsCtbLctosPartida),
                                 static_cast<const db::DataSet*>(&cdsCtbLctosCtaPartida)})
        if (d->isEditing() && d->isModified())
            return true;
    return false;
}

// The rows now stand for the stored legs, so the next "Executar" rewrites them.
void TfmCtbLancamentoCorrelacionados::marcarGravadas(const std::vector<Gravada>& gravadas, int grupo)
{
    m_semRegras = true;
    // Switches the rules back on at scope exit, even if a post throws. Otherwise every later row
    // would be accepted without validation.
    struct Volta {
        bool& b;
        ~Volta() { b = false; }
    } volta{m_semRegras};
    // Each row is found again by its bookmark and receives the same sequence, group and counter
    // reference that were stored for its leg.
    for (const Gravada& g : gravadas) {
        g.grade->gotoBookmark(g.linha);
        g.grade->edit();
        g.grade->fieldByName(QStringLiteral("LCSEQUENCIA")).setAsInteger(g.sequencia);
        g.grade->fieldByName(QStringLiteral("LCRECODIGO")).setAsInteger(grupo);
        g.grade->fieldByName(QStringLiteral("LCCONTRAPARTIDASEQ")).setAsInteger(g.contraPartida);
        g.grade->post();
        m_carregadas.insert(g.sequencia);
    }
    // What the grids show now matches what is stored, so closing at this point raises no question.
    m_alterado = false;
    for (db::DataSet* d : {static_cast<db::DataSet*>(&cdsCtbLctosPartida), static_cast<db::DataSet*>(&cdsCtbLctosCtaPartida)})
        if (!d->isEmpty())
            d->first();
}

ui::Form* InstanciaCtbLancamentoCorrelacionados() { return ui::formInstance(fmCtbLancamentoCorrelacionados); }

}  // namespace ctb::ledger
