/*
 * Prints the balance section of two assessments whose entry points, one for IR and one for CSLL,
 * differ only in the word put into the headings. Each adds its three entry sums and its three exit
 * sums into one figure apiece and hands them, with the other totals and the lists, to imprimir.
 * That function works out the totals and the balance first and then appends the lines in page
 * order. Nothing is kept between calls, and the result goes to secao.linhas alone.
 */
#include "uLFSaldosApuracaoIR.h"
#include "uLFSaldosComum.h"

#include "uRegistro.h"
#include "uLFRelatoriosTexto.h"
#include "uTextos.h"

namespace ctb::fiscal_assessment {

namespace {

// What one call prints. The lists are held by reference, not copied, so an object of this type
// must not outlive the caller's arguments; here it is a temporary that lasts for the imprimir
// call.
struct Entradas {
    Currency entradas, saidas, outrosCreditos, outrosDebitos;
    const std::optional<QStringList>& creditos;
    const std::optional<QStringList>& debitos;
};

void imprimir(const SecaoSaldos& secao, const QString& palavra, const Entradas& e)
{
    using fiscal_reports::Junto;
    auto linha = [&](const QString& l, Junto junto = Junto::Nao) {
        fiscal_reports::AdicionarLinha(secao.linhas, l, junto);
    };
    auto valor = [&](const QString& rotulo, Currency v, int largura, int larguraValor) {
        linha(ug::RetornaCampoTamanho(rotulo, largura)
              + fiscal_reports::TextoValor(v, FormatoSaldos, larguraValor));
    };
    auto rotulado = [&](const QString& rotulo, Currency v) { valor(rotulo, v, 81, 21); };
    // A heading stays on its page with the line after it.
    auto titulo = [&](const QString& t) {
        linha(fiscal_reports::Regua(), Junto::ComSeguinte);
        linha(TituloSaldos(t), Junto::ComSeguinte);
        linha(fiscal_reports::Regua(), Junto::ComSeguinte);
    };
    // A missing list prints nothing, just like an empty one or option 0 unticked. The totals count
    // the other credits and debits in each of these cases, so they can differ from the sum of the
    // amounts shown.
    auto listadas = [&](const std::optional<QStringList>& l) {
        if (secao.contexto.opcao(0) && l)
            for (const QString& x : *l)
                linha(x);
    };

    const Currency totalCreditos = e.entradas + e.outrosCreditos;
    const Currency totalDebitos = e.saidas - e.outrosDebitos;  // other debits come 0 or negative
    // Exits of 100 with other debits of -20 make totalDebitos 120; against credits of 90 the
    // balance is -30, printed as 0 to carry and -30 to pay.
    const Currency saldo = totalCreditos - totalDebitos;
    const Currency zero;

    linha(LinhaBranca());
    titulo(QStringLiteral("Créditos do ") + palavra);
    rotulado(QStringLiteral("Créditos  Por   Entradas:"), e.entradas);
    listadas(e.creditos);
    rotulado(QStringLiteral("Total dos Créditos  Por   Entradas:"), totalCreditos);
    linha(LinhaBranca());
    titulo(QStringLiteral("Débitos do ") + palavra);
    rotulado(QStringLiteral("Débitos  Por   Saídas:"), e.saidas);
    listadas(e.debitos);
    linha(LinhaBranca());
    rotulado(QStringLiteral("Total dos Débitos  Por   Saídas:"), totalDebitos);
    linha(LinhaBranca());
    linha(fiscal_reports::Regua(), Junto::ComSeguinte);
    linha(TituloSaldos(QStringLiteral("Apuração dos Saldos")), Junto::ComSeguinte);
    // The 35-character label keeps 34, as the other balance sections print it.
    valor(QStringLiteral("Saldo Credor a Tranp. Mês Seguinte:"), saldo > zero ? saldo : zero, 34, 25);
    // Both result lines are printed whatever the sign; a zero balance gives zero in each.
    valor(QStringLiteral("Saldo Devedor a Recolher:"), saldo > zero ? zero : saldo, 34, 25);
}

}  // namespace

void ImprimirSaldosRelApuracaoIR(const SecaoSaldos& secao, Currency, Currency, Currency, Currency, Currency,
                                 Currency, Currency dEntradas1000, Currency dEntradas2000, Currency dEntradas3000,
                                 Currency dSaidas5000, Currency dSaidas6000, Currency dSaidas7000,
                                 Currency dTotCreditos, Currency dTotDebitos,
                                 const std::optional<QStringList>& lstCreditos,
                                 const std::optional<QStringList>& lstDebitos, const QString&, int, int)
{
    // The order is that of the fields of Entradas: two amounts swapped here would still compile.
    imprimir(secao, QStringLiteral("IR"),
             {dEntradas1000 + dEntradas2000 + dEntradas3000, dSaidas5000 + dSaidas6000 + dSaidas7000, dTotCreditos,
              dTotDebitos, lstCreditos, lstDebitos});
}

void ImprimirSaldosRelApuracaoCSLL(const SecaoSaldos& secao, Currency, Currency, Currency, Currency, Currency,
                                   Currency, Currency dEntradas1000, Currency dEntradas2000, Currency dEntradas3000,
                                   Currency dSaidas5000, Currency dSaidas6000, Currency dSaidas7000,
                                   Currency dTotCreditos, Currency dTotDebitos,
                                   const std::optional<QStringList>& lstCreditos,
                                   const std::optional<QStringList>& lstDebitos, const QString&, int, int)
{
    imprimir(secao, QStringLiteral("CSLL"),
             {dEntradas1000 + dEntradas2000 + dEntradas3000, dSaidas5000 + dSaidas6000 + dSaidas7000, dTotCreditos,
              dTotDebitos, lstCreditos, lstDebitos});
}

}  // namespace ctb::fiscal_assessment
