#pragma once
// The comparative statements: December of an exercise beside December of the
// exercise before, for the balance sheet (cdsBalanco, or cdsBalancoComparativo
// in the ITG 1000 column order) and the income statement (cdsDRE through
// cdsBalancete, or cdsDREComparativo). SLD_ATUAL holds the exercise and
// SLD_ANTERIOR the year before. The month and length given are not used: the
// comparison is always of the two Decembers. Any failure shows "Erro: " with its
// message and ends the generation.

#include "uCTBRelatoriosNovosBalancete.h"
#include "uCTBRelatoriosNovosLinhas.h"

#include <QString>

namespace ctb::reports {

// The window's options the comparatives read: those of the trial balance and
// the exercise the window shows, which is the balance sheets' year.
struct OpcoesComparativos : OpcoesBalancete {
    int rxspExercicio = 0;
};

// Classes 1 and 2, December balances untruncated, rolled up on balances only.
void GerarBalancoComparativo(DadosRelatorio& dados, const OpcoesComparativos& opcoes, int empresa, int mes,
                             int meses, const QString& listaEmpresas, const QString& exercicio,
                             const QString& tipoRelatorio, qint64 codResumidoIni, qint64 codResumidoFin, int nivel,
                             const QString& ordenacaoIni, const QString& ordenacaoFin, const QString& tipoCodigo,
                             const QString& movimento, const QString& tipoConta);
void GerarBalancoComparativoITG1000(DadosRelatorio& dados, const OpcoesComparativos& opcoes, int empresa, int mes,
                                    int meses, const QString& listaEmpresas, const QString& exercicio,
                                    const QString& tipoRelatorio, qint64 codResumidoIni, qint64 codResumidoFin,
                                    int nivel, const QString& ordenacaoIni, const QString& ordenacaoFin,
                                    const QString& tipoCodigo, const QString& movimento, const QString& tipoConta);

// Classes 3 and above of `exercicio` ("0000") and the year before: each year's
// December closing balance, or the closing rebuild when that December carries
// closing entries, truncated; rolled up in cdsBalancete, then the result
// accounts with the print filter, and the lettered totals when asked.
void GerarDREComparativo(DadosRelatorio& dados, const OpcoesComparativos& opcoes, int empresa, int mes, int meses,
                         const QString& listaEmpresas, const QString& exercicio, const QString& tipoRelatorio,
                         qint64 codResumidoIni, qint64 codResumidoFin, int nivel, const QString& ordenacaoIni,
                         const QString& ordenacaoFin, const QString& tipoCodigo, const QString& movimento,
                         const QString& tipoConta, bool comporLetras);
void GerarDREComparativoITG1000(DadosRelatorio& dados, const OpcoesComparativos& opcoes, int empresa, int mes,
                                int meses, const QString& listaEmpresas, const QString& exercicio,
                                const QString& tipoRelatorio, qint64 codResumidoIni, qint64 codResumidoFin, int nivel,
                                const QString& ordenacaoIni, const QString& ordenacaoFin, const QString& tipoCodigo,
                                const QString& movimento, const QString& tipoConta, bool comporLetras);

}  // namespace ctb::reports
