#pragma once
// What the accounting report window hands to its print forms: its settings as
// they stand when printing starts. The forms and their band handlers read this,
// never the window, so they print the same from the window and from tests.
#include <QDate>
#include <QString>

namespace ctb::reports {

// " - Moeda 02" after a statement's title and period in another currency; empty
// in the company's own ("00").
inline QString TextoMoeda(const QString& moeda)
{
    return moeda == u"00" ? QString() : QStringLiteral(" - Moeda ") + moeda;
}

struct OpcoesImpressao {
    int tipoRelatorio = -1;  // cbTipoRelatorio index, 0 to 11

    // Page and header settings (tab "Configurações").
    QString cbTamFonte;                          // "Pequena", "Normal", "Grande" or empty
    QString cbPagIndicador = QStringLiteral("Folha");  // "Nenhum", "Folha", "Página"
    QString cbPagina;                            // "Custom", "A4", "Carta" or empty
    int rxspPagLargura = 210, rxspPagAltura = 297;  // mm, for "Custom"
    int rxspLivro = 0, rxspFolha = 1;

    // The searched period (tab "Opções") and the window's period state.
    QDate dDataInicial, dDataFinal;
    int iMeses = 1;
    QString cbPeriodo;       // "Mensal" ... "Intervalo de Meses"
    QString moeda = QStringLiteral("00");  // a statement's currency: another one follows the title
    QString cbMes, cbMesFinal;  // month names as shown ("Janeiro")
    int rxspExercicio = 0;
    QString cbLancamentos;   // "Todos Lançamentos", "Com Movimento", "Sem Movimento"
    QString cbTipoConta;     // "Todas as Contas", "Contas Sintéticas", "Contas Analíticas"

    // "Balancete"
    bool ckImpSldAnteriorBalancete = true, ckImpMvtoDebBalancete = true, ckImpMvtoCreBalancete = true,
         ckImpSldAtualBalancete = true, ckIdentaCtaBalancete = true, ckIdentaVertCtaBalancete = true,
         ckQuebraDescCtaBalancete = true;
    // The grid shows a comparative's ITG 1000 dataset (cdsBalancoComparativo,
    // cdsDREComparativo): the forms print what was searched, in its column order,
    // even when "Balanço Comparativo conforme ITG1000" changed since.
    bool gradeITG1000 = true;
    // "Balanço"
    bool ckImpSldAnteriorBalanco = true, ckImpMvtoDebBalanco = true, ckImpMvtoCreBalanco = true,
         ckImpSldAtualBalanco = true, ckIdentaCtaBalanco = true;
    // "DRE"
    bool ckComOrdeDRE = false, ckLetrasDRE = false, ckDREOrdenacao = true, ckImpPadraoDRE = true,
         ckIdentaCtaDRE = true, ckIdentaVertDRE = true;
    // "Razão"
    bool ckRazaoSimples = false;

    // Laid out for a character printer ("Rápida", and printing from the
    // preview) rather than for the screen and graphic printers; set by the print
    // road, not by the window.
    bool impressoraTexto = false;
};

}  // namespace ctb::reports
