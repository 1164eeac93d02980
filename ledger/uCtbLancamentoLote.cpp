/*
 * Totals accounting entries by lot or by posting date, shows the groups in a grid and their grand
 * total in a status bar, and can preview or print the result. A search builds one condition with
 * one parameter list and runs it twice: grouped on quPesquisa for the grid, then ungrouped on the
 * shared quGeral for the totals. The report takes its rows from quPesquisa and its footer from the
 * status bar texts, so both reflect the last search. The same window can also run modally to hand
 * a lot back to a caller, with a double click on the grid as the confirmation.
 */
#include "uCtbLancamentoLote.h"

#include "Controls.h"
#include "DbGrid.h"

#include "Field.h"
#include "PtBr.h"
#include "Udatamod.h"
#include "uMensagens.h"
#include "uRegistroJanelas.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ctb::ledger {

ui::FormVar<TfmCtbLancamentoLote> fmCtbLancamentoLote;

namespace {

const QString kFormatoGrade = QStringLiteral("###,###,##0.00");
const QString kFormatoTotal = QStringLiteral("###,###,###,###,##0.00");

// A lot bound as typed: nothing when empty; a whole number or the search stops.
std::optional<qint64> loteDigitado(const QString& text, const char* qual)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    // The limits are those of a 32-bit integer: 2147483647 is accepted, 2147483648 is refused like
    // any text that is not a number.
    if (!ok || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        ug::MostraAviso(QStringLiteral("O lote %1 \"%2\" não é um número inteiro.").arg(QString::fromUtf8(qual), t), true);
    return v;
}

}  // namespace

// quPesquisa has to stay declared before dsPesquisa in the class, because members are built in
// declaration order and the data source receives the query's address.
TfmCtbLancamentoLote::TfmCtbLancamentoLote()
    : Form(QStringLiteral("fmCtbLancamentoLote")),
      quPesquisa(ug::dmGlobal->Database1, QStringLiteral("quPesquisa")),
      dsPesquisa(&quPesquisa)
{
    setCaption(frame::TituloJanela(QStringLiteral("fmCtbLancamentoLote")));
    setFormStyle(ui::FormStyle::StayOnTop);
    setDefaultCloseAction(ui::CloseAction::Hide);

    mdPeriodo = new ui::MaskEdit(QStringLiteral("mdPeriodo"), QStringLiteral("99/9999;1;_"), this);
    // The slash is part of the stored text, matching the mask, and the search later takes it out
    // to see whether a period was typed.
    mdPeriodo->setStoredText(ug::dmGlobal->dDataProcessamento.toString(QStringLiteral("MM/yyyy")));
    edLoteI = new ui::Edit(QStringLiteral("edLoteI"), this);
    edLoteF = new ui::Edit(QStringLiteral("edLoteF"), this);
    rgTipo = new ui::RadioGroup(QStringLiteral("rgTipo"), QStringLiteral("Tipo"), this);
    rgTipo->setItems({QStringLiteral("Por Lote"), QStringLiteral("Por Data")});
    rgTipo->setItemIndex(0);

    dbgdPesquisa = new ui::DbGrid(QStringLiteral("dbgdPesquisa"), this);
    dbgdPesquisa->setReadOnly(true);
    dbgdPesquisa->setRowSelect(true);
    dbgdPesquisa->setDataSource(&dsPesquisa);
    // TIPO is the alias the search gives to whichever column it groups by, so one grid column
    // serves both modes. It must stay first: the search retitles column 0.
    for (auto [field, title, width] : std::initializer_list<std::tuple<const char*, const char*, int>>{
             {"TIPO", "Lote", 75}, {"TOTDEB", "Débito", 75}, {"TOTCRED", "Crédito", 75},
             {"TOTDIF", "Diferença", 75}, {"TOTLCTO", "Lançamentos", 69}}) {
        auto& c = dbgdPesquisa->addColumn(QString::fromLatin1(field));
        c.setTitle(QString::fromUtf8(title));
        c.setWidth(width);
    }

    stTotalizador = new ui::StatusBar(QStringLiteral("stTotalizador"), this);
    stTotalizador->addPanel(90, QStringLiteral("Totalizador"));
    // Panel positions are fixed by use: 0 is the label, 1 to 3 hold debit, credit and difference,
    // and 4 holds the entry count. The search writes them and the report footer reads them by
    // these numbers.
    for (int i = 0; i < 3; ++i)
        stTotalizador->addPanel(140);
    stTotalizador->addPanel(-1);

    bbPesquisar = new ui::Button(QStringLiteral("bbPesquisar"), QStringLiteral("&Pesquisar"), this);
    bbPesquisar->setDefault(true);
    bbVisualizar = new ui::Button(QStringLiteral("bbVisualizar"), QStringLiteral("&Visualizar"), this);
    bbImprimir = new ui::Button(QStringLiteral("bbImprimir"), QStringLiteral("&Imprimir"), this);
    bbSair = new ui::Button(QStringLiteral("bbSair"), QStringLiteral("&Sair"), this);

    auto* filtros = new QGridLayout;
    filtros->addWidget(new QLabel(QStringLiteral("Período"), this), 0, 0);
    filtros->addWidget(mdPeriodo, 1, 0);
    filtros->addWidget(new QLabel(QStringLiteral("Lotes"), this), 0, 1);
    filtros->addWidget(edLoteI, 1, 1);
    filtros->addWidget(new QLabel(QStringLiteral("Até"), this), 0, 2);
    filtros->addWidget(edLoteF, 1, 2);
    filtros->addWidget(rgTipo, 0, 3, 2, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    for (auto* b : {bbPesquisar, bbVisualizar, bbImprimir, bbSair})
        botoes->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filtros);
    layout->addWidget(dbgdPesquisa, 1);
    layout->addLayout(botoes);
    layout->addWidget(stTotalizador);
    resize(560, 420);

    bbPesquisar->OnClick = [this] { PesquisaCtbLote(mdPeriodo->storedText(), edLoteI->text(), edLoteF->text()); };
    bbVisualizar->OnClick = [this] { EmiteRelatorioCtbLote(false); };
    bbImprimir->OnClick = [this] { EmiteRelatorioCtbLote(true); };
    bbSair->OnClick = [this] { Close(); };
    dbgdPesquisa->OnDblClick = [this] { setModalResult(ui::ModalResult::Ok); };
    // Only the shared query is closed here. quPesquisa stays as it was, which lets
    // SelecionaCtbLote read the current row after the modal window has ended.
    OnClose = [](ui::CloseAction& action) {
        action = ui::CloseAction::Hide;
        ug::dmGlobal->quGeral.close();
    };
}

void TfmCtbLancamentoLote::PesquisaCtbLote(const QString& periodo, const QString& loteInicial,
                                           const QString& loteFinal)
{
    const bool porData = rgTipo->itemIndex() == 1;
    // This text is spliced into the SQL as a column name, which cannot be a bound parameter; it is
    // one of two fixed literals, never typed text.
    const QString grupo = porData ? QStringLiteral("lanc.lcDataLancamento") : QStringLiteral("lanc.lcLote");

    db::Params params{{QStringLiteral("pEmpresa"), ug::dmGlobal->iEmpresaAtiva}};
    // The condition on Plano.PACODIGO cancels the effect of the left join: an entry whose account
    // is not found has null there and drops out of both the grid and the totals.
    QString where = QStringLiteral(
        " from ACBM19LC lanc left join ACBC15PC Plano on Plano.PCCODIGO = lanc.PCCODIGO"
        " where Plano.PACODIGO = :pEmpresa and lanc.PACODIGO = :pEmpresa");
    // An untouched mask leaves just the slash and blanks, which reduces to empty and adds no date
    // condition.
    if (!QString(periodo).remove(u'/').trimmed().isEmpty()) {
        const std::optional<QDate> inicio = ptbr::parseDate(periodo.trimmed(), QStringLiteral("mm/yyyy"));
        if (!inicio)
            ug::MostraAviso(QStringLiteral("Período Inválido"), true);
        where += QStringLiteral(" and lanc.lcDataLancamento >= :pDataIni and lanc.lcDataLancamento < :pDataFim");
        params.emplace_back(QStringLiteral("pDataIni"), *inicio);
        // The upper limit is exclusive: a start of 1 March gives "before 1 April", so the month's
        // length never matters and a time of day on the 31st still counts.
        params.emplace_back(QStringLiteral("pDataFim"), inicio->addMonths(1));
    }
    // The test is whether a bound was typed, not its value, so 0 is a real bound. Both bounds are
    // inclusive: 10 and 10 selects lot 10 alone, while 20 and 10 selects nothing.
    if (auto l = loteDigitado(loteInicial, "inicial")) {
        where += QStringLiteral(" and lanc.lcLote >= :pLoteIni");
        params.emplace_back(QStringLiteral("pLoteIni"), *l);
    }
    if (auto l = loteDigitado(loteFinal, "final")) {
        where += QStringLiteral(" and lanc.lcLote <= :pLoteFim");
        params.emplace_back(QStringLiteral("pLoteFim"), *l);
    }
    // The difference is credit less debit: debit 100 and credit 80 give -20. Each coalesce turns a
    // sum with no values into 0, so a group with debits only still gets a difference instead of
    // null.
    const QString somas = QStringLiteral(
        "coalesce(sum(lanc.lcValorDebito), 0) as TOTDEB, coalesce(sum(lanc.lcValorCredito), 0) as TOTCRED, "
        "coalesce(sum(lanc.lcValorCredito), 0) - coalesce(sum(lanc.lcValorDebito), 0) as TOTDIF, "
        "count(*) as TOTLCTO");

    dbgdPesquisa->column(0).setTitle(porData ? QStringLiteral("Data") : QStringLiteral("Lote"));
    quPesquisa.close();
    // The grouping column fills all three %1 places. Passing the three texts in a single arg call
    // keeps a percent sign inside one of them from being taken as a place marker.
    quPesquisa.setSql(QStringLiteral("select %1 as TIPO, %2%3 group by %1 order by %1").arg(grupo, somas, where));
    for (const auto& [name, value] : params)
        quPesquisa.setParam(name, value);
    quPesquisa.open();
    for (const char* f : {"TOTDEB", "TOTCRED", "TOTDIF"})
        quPesquisa.fieldByName(QString::fromLatin1(f)).setDisplayFormat(kFormatoGrade);

    db::Query& q = ug::dmGlobal->quGeral;
    q.close();
    // Without "group by" the query returns exactly one row even when no entry matches, so the
    // panels then show zeros rather than the previous search's totals.
    q.setSql(QStringLiteral("select ") + somas + where);
    for (const auto& [name, value] : params)
        q.setParam(name, value);
    q.open();
    // Reads the current row of the shared query, so the panels must be filled before q is closed
    // below.
    auto reais = [&](const char* f) {
        return QStringLiteral("R$ ")
               + ptbr::formatNumber(q.fieldByName(QString::fromLatin1(f)).value().asCurrency(), kFormatoTotal);
    };
    stTotalizador->setPanelText(1, reais("TOTDEB"));
    stTotalizador->setPanelText(2, reais("TOTCRED"));
    stTotalizador->setPanelText(3, reais("TOTDIF"));
    stTotalizador->setPanelText(4, ptbr::formatNumber(std::int64_t(q.fieldByName(QStringLiteral("TOTLCTO")).value().asInt()),
                                                      QStringLiteral("0")));
    q.close();
}

report::ListReport TfmCtbLancamentoLote::RelatorioCtbLote() const
{
    report::ListReport r;
    // The report holds a pointer to the window's own query, not a copy of the rows, so it must not
    // outlive the window. The cast is needed because the member is const inside a const method.
    r.dataSet = const_cast<db::Query*>(&quPesquisa);
    r.title = QStringLiteral("Pesquisa de Lotes dos Lançamentos Contábeis");
    r.subtitle = ug::dmGlobal->sEmpresaNome + QStringLiteral(" - Período:") + mdPeriodo->text();
    r.area = QStringLiteral("Contabilidade");
    r.screenCode = QStringLiteral("Pcb18");
    r.addColumn(rgTipo->itemIndex() == 1 ? QStringLiteral("Data") : QStringLiteral("Lote"), QStringLiteral("TIPO"));
    r.addColumn(QStringLiteral("Débito"), QStringLiteral("TOTDEB"));
    r.addColumn(QStringLiteral("Crédito"), QStringLiteral("TOTCRED"));
    r.addColumn(QStringLiteral("Diferença"), QStringLiteral("TOTDIF"));
    r.addColumn(QStringLiteral("Lançamentos"), QStringLiteral("TOTLCTO"));
    // The amounts are taken as already formatted, "R$ " included, so the footer matches the status
    // bar exactly.
    r.footer = QStringLiteral("Totalizador: Déb. ") + stTotalizador->panelText(1) + QStringLiteral(" Créd. ")
               + stTotalizador->panelText(2) + QStringLiteral(" Dif. ") + stTotalizador->panelText(3)
               + QStringLiteral(" Lcto. ") + stTotalizador->panelText(4);
    return r;
}

void TfmCtbLancamentoLote::EmiteRelatorioCtbLote(bool imprimir)
{
    const report::ListReport r = RelatorioCtbLote();
    if (imprimir)
        r.print();
    else
        r.preview();
}

ui::Form* InstanciaCtbLancamentoLote() { return ui::formInstance(fmCtbLancamentoLote); }

bool SelecionaCtbLote(int& lote)
{
    TfmCtbLancamentoLote form;
    if (form.ShowModal() != ui::ModalResult::Ok)
        return false;
    // The lot is read only from an open result with rows. In "Por Data" TIPO holds a date, so the
    // caller's variable keeps its earlier value although the function still returns true; callers
    // should set it beforehand.
    if (form.rgTipo->itemIndex() == 0 && form.quPesquisa.isActive() && !form.quPesquisa.isEmpty())
        lote = int(form.quPesquisa.fieldByName(QStringLiteral("TIPO")).value().asInt());
    return true;
}

}  // namespace ctb::ledger
