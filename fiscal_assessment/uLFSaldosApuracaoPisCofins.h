#pragma once
// The balance section of the PIS/COFINS assessment: credits, debits and
// balances of PIS, of COFINS and of both side by side, and the balance
// accumulated from the month before; on request the month's PIS and COFINS
// balances kept in the branch's row of AUGC80SPSLTR (the row the ICMS/IPI run
// may have made), and the list of the months stored before.

#include "uLFSaldosApuracao.h"

namespace ctb::fiscal_assessment {

// Appends the section to the report lines and to the three PIS/COFINS datasets
// of frame::dmRelCTB (made when missing), stores and lists as the window asks.
// Entries are CFOP groups 1, 2, 3, exits 5, 6, 7; the combined amounts are the
// sums of PIS and COFINS. The other totals and lists are those of "Outras
// Informações" (width 81), the lists absent when it did not run. `sTipo` is not
// read. Fails with the database's or the date conversion's error, lines
// already appended kept; every store is whole or not at all.
void ImprimirSaldosRelApuracaoPIS_COFINS(
    const SecaoSaldos& secao, Currency dPisEntradas1000, Currency dPisEntradas2000, Currency dPisEntradas3000,
    Currency dPisSaidas5000, Currency dPisSaidas6000, Currency dPisSaidas7000, Currency dCofinsEntradas1000,
    Currency dCofinsEntradas2000, Currency dCofinsEntradas3000, Currency dCofinsSaidas5000,
    Currency dCofinsSaidas6000, Currency dCofinsSaidas7000, Currency dPisCofinsEntradas1000,
    Currency dPisCofinsEntradas2000, Currency dPisCofinsEntradas3000, Currency dPisCofinsSaidas5000,
    Currency dPisCofinsSaidas6000, Currency dPisCofinsSaidas7000, Currency dTotCreditos, Currency dTotDebitos,
    const std::optional<QStringList>& lstCreditos, const std::optional<QStringList>& lstDebitos,
    const QString& sTipo, int iAno, int iMes);

}  // namespace ctb::fiscal_assessment
