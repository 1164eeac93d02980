// The report window's presets per report type and the handlers of its option
// boxes: period and months, page format, consolidation caption and the lookups.
#include "uCTBRelatoriosNovos.h"

#include "Controls.h"
#include "Udatamod.h"
#include "uDados.h"
#include "uMensagens.h"
#include "uPesqCtbConta.h"
#include "uPesquisaGeral.h"

#include <QApplication>
#include <QPalette>

namespace ctb::reports {

namespace {

const QString Normal = QStringLiteral("Normal");
const QString Mensal = QStringLiteral("Mensal");
const QString Anual = QStringLiteral("Anual");
// cbPeriodoChange compares the period box with this text to decide whether a final month is asked
// for, so the two must match exactly.
const QString IntervaloMeses = QStringLiteral("Intervalo de Meses");
const QString TodasContas = QStringLiteral("Todas as Contas");
const QString ContasSinteticas = QStringLiteral("Contas Sintéticas");
const QString LegendaConsolidados = QStringLiteral("Emitir Relatórios Consolidados");

// What choosing a type sets; -1 / empty leave a box as it is.
struct Preset {
    bool layouts;          // the four mode items, else "Normal" alone
    // Where this is nullptr the period box keeps the text it had under the previous type.
    const char* periodo;   // text set, or nullptr
    bool periodoLigado;
    const char* mes;
    bool mesLigado;
    // Written without a test for nullptr, unlike periodo and mes, so every row needs a text here
    // or the box would be blanked.
    const char* tipoConta;
    // In order: the two date boxes, the year box, and the four boxes for the cost centre and batch
    // ranges.
    bool datas, exercicio, lotesCentros;
};

// A row's position is its type number, since cbTipoRelatorioChange indexes the table with the
// selected item. A type added to the box needs its row at the same position, unless it is turned
// aside beforehand as trPrevisao is.
const Preset Presets[] = {
    {true, nullptr, true, nullptr, true, "Todas as Contas", false, true, false},        // 0 Balancete
    {true, nullptr, true, nullptr, true, "Todas as Contas", false, true, false},        // 1 Acumulativo
    {true, nullptr, true, nullptr, true, "Todas as Contas", false, true, false},        // 2 Balanço
    {true, "Anual", false, "Dezembro", false, "Todas as Contas", false, true, false},   // 3 Comparativo
    {false, nullptr, false, nullptr, false, "Todas as Contas", true, false, true},      // 4 Razão
    {false, "Mensal", true, nullptr, true, "Contas Sintéticas", false, true, false},    // 5 DRE
    {false, "Anual", false, "Dezembro", false, "Contas Sintéticas", false, true, false},// 6 DRE Comparativo
    {false, "Mensal", false, nullptr, true, "Contas Sintéticas", false, true, false},   // 7 DRE Gerencial
    {false, nullptr, false, nullptr, false, "Todas as Contas", true, false, true},      // 8 Diário
    {false, "Mensal", false, nullptr, false, "Todas as Contas", true, false, true},     // 9 Mvto. C. Custo
    {false, "Mensal", false, nullptr, false, "Todas as Contas", false, false, false},   // 10 Plano de Contas
};

// Enabled boxes in the window colour, disabled ones in the button face.
void pintar(QWidget* w, bool corJanela)
{
    QPalette p = w->palette();
    // The reference colours come from the application's palette, because the widget's own Base may
    // already have been changed by an earlier call.
    const QPalette padrao = QApplication::palette(w);
    p.setColor(QPalette::Base, corJanela ? padrao.color(QPalette::Base) : padrao.color(QPalette::Button));
    w->setPalette(p);
}

}  // namespace

void TfmCTBRelatoriosNovos::LimparCampos()
{
    for (ui::Edit* e : {edCodResumidoIni, edCodResumidoFin, edOrdenacaoIni, edOrdenacaoFin, edCcusIni, edCcusFin,
                        edLotesIni, edLotesFin})
        e->clear();
    cbNivel->clear();
    // The blank item comes first so that item index and level agree: index 3 is level 3, and index
    // 0 is no level.
    cbNivel->addItem(QString());
    for (int n = 1; n <= 8; ++n)
        cbNivel->addItem(QString::number(n));
    cbNivel->setItemIndex(0);
}

void TfmCTBRelatoriosNovos::PintarCaixas(bool exercicioPeriodoMesJanela)
{
    // Colours follow the enabled state at this moment, so the boxes must be switched on or off
    // before the call.
    for (QWidget* w : std::initializer_list<QWidget*>{cbPeriodo, cbMes, rxspExercicio, deDtInicial, deDtFinal,
                                                      edCcusIni, edCcusFin, edLotesIni, edLotesFin, cbMesFinal})
        pintar(w, w->isEnabled());
    // Overrides the colour only: a box that is disabled stays so but looks like an enabled one, as
    // the period box does for type 6.
    if (exercicioPeriodoMesJanela)
        for (QWidget* w : std::initializer_list<QWidget*>{cbPeriodo, cbMes, rxspExercicio})
            pintar(w, true);
}

void TfmCTBRelatoriosNovos::cbTipoRelatorioChange()
{
    const int tipo = cbTipoRelatorio->itemIndex();
    // Both sources are detached first, so that nothing bound to them goes on showing the previous
    // type's rows.
    dsBalancete.setDataSet(nullptr);
    dsTmp.setDataSet(nullptr);
    cbOptRelatorio->clear();
    LimparCampos();
    // Keeps the table from being indexed with -1 when nothing is selected, or with trPrevisao,
    // which has no row. The period, month, account type and date boxes then stay as the previous
    // type left them.
    if (tipo < 0 || tipo == trPrevisao) {
        cbOptRelatorio->setEditText(Normal);
        cbOptRelatorio->setEnabled(false);
    } else {
        const Preset& p = Presets[tipo];
        // Having the four items does not mean they can be chosen: type 1 gets them all, yet its
        // box is disabled below and stays on the first, "Normal".
        if (p.layouts)
            cbOptRelatorio->addItems({Normal, QStringLiteral("Horizontal (MM)"), QStringLiteral("Horizontal (AA)"),
                                      QStringLiteral("Vertical")});
        else
            cbOptRelatorio->addItem(Normal);
        cbOptRelatorio->setItemIndex(0);
        // The layouts run behind the trial balance and the balance sheet only.
        cbOptRelatorio->setEnabled(tipo == trBalancete || tipo == trBalanco);
        // The handler is called after the text is set because it reads that text to show or hide
        // the final month.
        if (p.periodo) {
            cbPeriodo->setText(QString::fromUtf8(p.periodo));
            cbPeriodoChange();
        }
        cbPeriodo->setEnabled(p.periodoLigado);
        if (p.mes)
            cbMes->setText(QString::fromUtf8(p.mes));
        cbMes->setEnabled(p.mesLigado);
        cbTipoConta->setText(QString::fromUtf8(p.tipoConta));
        deDtInicial->setEnabled(p.datas);
        deDtFinal->setEnabled(p.datas);
        rxspExercicio->setEnabled(p.exercicio);
        for (ui::Edit* e : {edCcusIni, edCcusFin, edLotesIni, edLotesFin})
            e->setEnabled(p.lotesCentros);
        // Has to follow the setEnabled calls above, whose results it paints.
        PintarCaixas(tipo == trBalancoComparativo || tipo == trDREComparativo || tipo == trDREGerencial);
    }
    // The two types here force the tick and lock it. trDREGerencial unlocks the box but keeps the
    // tick it finds, and other types leave the box alone.
    if (tipo == trDRE || tipo == trDREComparativo) {
        ckImpPadraoDRE->setChecked(true);
        ckImpPadraoDRE->setEnabled(false);
    } else if (tipo == trDREGerencial) {
        ckImpPadraoDRE->setEnabled(true);
    }
    // Relies on the type numbers running without a gap between these two constants.
    if (tipo >= trBalancete && tipo <= trMvtoCentroCusto) {
        ckEmiteConsolidados->setEnabled(true);
        // A ticked box keeps the red that ckEmiteConsolidadosClick gave it.
        if (!ckEmiteConsolidados->isChecked())
            ui::setFontColor(ckEmiteConsolidados, palette().color(QPalette::WindowText));
    } else if (tipo == trPlanoContas || tipo == trPrevisao) {
        // The caption is reset along with the tick, or it would still name the companies. The grey
        // comes after setChecked, so it holds even if the click handler runs and recolours the
        // caption.
        ckEmiteConsolidados->setEnabled(false);
        ckEmiteConsolidados->setChecked(false);
        ckEmiteConsolidados->setText(LegendaConsolidados);
        ui::setFontColor(ckEmiteConsolidados, Qt::gray);
        ui::setFontBold(ckEmiteConsolidados, false);
    }
}

void TfmCTBRelatoriosNovos::cbPeriodoChange()
{
    const bool intervalo = cbPeriodo->text() == IntervaloMeses;
    laMes->setText(intervalo ? QStringLiteral("Mês de:") : QStringLiteral("Mês:"));
    laMesFin->setVisible(intervalo);
    cbMesFinal->setVisible(intervalo);
    cbMesFinal->setEnabled(intervalo);
    // An interval opens as a single month: with "Março" chosen, it starts as "Março" to "Março".
    if (intervalo)
        cbMesFinal->setText(cbMes->text());
}

// A new first month discards the final one: changing the start of March to June into April gives
// April to April.
void TfmCTBRelatoriosNovos::cbMesChange() { cbMesFinal->setText(cbMes->text()); }

void TfmCTBRelatoriosNovos::cbMesFinalChange()
{
    // Months are compared by number, as by name "Abril" would come before "Janeiro". Equal months
    // pass, and the warning leaves the box as it is.
    if (NumeroMes(cbMesFinal->text()) < NumeroMes(cbMes->text()))
        ug::MostraAviso(QStringLiteral("Mês Final não pode ser anterior ao mês inicial."), false);
}

void TfmCTBRelatoriosNovos::cbPaginaChange()
{
    const bool custom = cbPagina->text() == u"Custom";
    rxspPagLargura->setEnabled(custom);
    rxspPagAltura->setEnabled(custom);
}

void TfmCTBRelatoriosNovos::ckEmiteConsolidadosClick()
{
    if (ckEmiteConsolidados->isChecked()) {
        const QString lista = ug::dmGlobal->EmpresasConsolidacao();
        // The list is added to the caption already there, which is why unticking puts the plain
        // caption back. A list "1,2" gives "Emitir Relatórios Consolidados (Empresas: 1,2)".
        ckEmiteConsolidados->setText(ckEmiteConsolidados->text() +
                                     (lista.isEmpty() ? QStringLiteral(" (Empresas: Não há empresas para consolidação)")
                                                      : QStringLiteral(" (Empresas: ") + lista + u')'));
        ui::setFontColor(ckEmiteConsolidados, Qt::red);
        ui::setFontBold(ckEmiteConsolidados, true);
    } else {
        ckEmiteConsolidados->setText(LegendaConsolidados);
        ui::setFontColor(ckEmiteConsolidados, palette().color(QPalette::WindowText));
        ui::setFontBold(ckEmiteConsolidados, false);
    }
}

void TfmCTBRelatoriosNovos::btPesqEmpresaProcClick()
{
    QString codigo, nada2, nada3;
    if (!ug::SelecionaPesquisaGeral(93, codigo, nada2, nada3, QStringLiteral("paCodigo")))
        return;
    const QString atual = edEmpresaProc->text().trimmed();
    // The new code goes in front of those already there: choosing 5 with "3" in the box gives "5,
    // 3".
    edEmpresaProc->setText(atual.isEmpty() ? codigo : codigo + QStringLiteral(", ") + atual);
}

namespace {

// The account search; the chosen code, 0 when none was chosen.
int contaEscolhida()
{
    int conta = 0;
    QString descricao;
    // Zero stands for no choice, which lets the four search buttons test the result in their if
    // and leave the box untouched on cancel.
    return ledger::SelecionaCtbConta(conta, descricao) ? conta : 0;
}

// Looks the code up in the active company's chart, whatever companies are typed in edEmpresaProc.
// The classification buttons need this step because the search returns only the account's code.
QString ordenacaoDaConta(int conta)
{
    return ug::CarregaDado(QStringLiteral("PCORDENACAO"), QStringLiteral("ACBC15PC"),
                           QStringLiteral("where PACODIGO = :e and PCCODIGO = :c"),
                           {{QStringLiteral("e"), ug::dmGlobal->iEmpresaAtiva}, {QStringLiteral("c"), conta}})
        .trimmed();
}

}  // namespace

void TfmCTBRelatoriosNovos::btPesqCodResIniClick()
{
    if (const int c = contaEscolhida())
        edCodResumidoIni->setText(QString::number(c));
}

void TfmCTBRelatoriosNovos::btPesqCodResFinClick()
{
    if (const int c = contaEscolhida())
        edCodResumidoFin->setText(QString::number(c));
}

void TfmCTBRelatoriosNovos::btPesqOrdIniClick()
{
    if (const int c = contaEscolhida())
        edOrdenacaoIni->setText(ordenacaoDaConta(c));
}

void TfmCTBRelatoriosNovos::btPesqOrdFinClick()
{
    if (const int c = contaEscolhida())
        edOrdenacaoFin->setText(ordenacaoDaConta(c));
}

}  // namespace ctb::reports
