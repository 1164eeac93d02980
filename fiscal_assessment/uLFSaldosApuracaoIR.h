#pragma once
// The balance section of the IR and CSLL assessments: the entries' credits, the
// other credits, the exits' debits, the other debits, and the month's result as
// a credit to carry or a debit to pay. Nothing stored, nothing read back.

#include "uLFSaldosApuracao.h"

namespace ctb::fiscal_assessment {

// Appends the section to `secao.linhas`. Only the entries' sums of groups 1, 2,
// 3 (second set), the exits' of 5, 6, 7, the other totals (credits 0 or more,
// debits 0 or less) and, with "Outras Informações" (option 0) ticked, the
// listed lines (width 81) are read; the first six amounts, the tax word, year
// and month are the callers' and change nothing. A failed append reaches the
// caller, the lines already appended kept.
void ImprimirSaldosRelApuracaoIR(const SecaoSaldos& secao, Currency d1000, Currency d2000, Currency d3000,
                                 Currency d5000, Currency d6000, Currency d7000, Currency dEntradas1000,
                                 Currency dEntradas2000, Currency dEntradas3000, Currency dSaidas5000,
                                 Currency dSaidas6000, Currency dSaidas7000, Currency dTotCreditos,
                                 Currency dTotDebitos, const std::optional<QStringList>& lstCreditos,
                                 const std::optional<QStringList>& lstDebitos, const QString& sTipo, int iAno,
                                 int iMes);
void ImprimirSaldosRelApuracaoCSLL(const SecaoSaldos& secao, Currency d1000, Currency d2000, Currency d3000,
                                   Currency d5000, Currency d6000, Currency d7000, Currency dEntradas1000,
                                   Currency dEntradas2000, Currency dEntradas3000, Currency dSaidas5000,
                                   Currency dSaidas6000, Currency dSaidas7000, Currency dTotCreditos,
                                   Currency dTotDebitos, const std::optional<QStringList>& lstCreditos,
                                   const std::optional<QStringList>& lstDebitos, const QString& sTipo, int iAno,
                                   int iMes);

}  // namespace ctb::fiscal_assessment
