#pragma once
// How a book item's ICMS and IPI split into base, rate, tax, exempt and other
// amounts, and the rounding rule of the item-level conversion. R2 is the base
// module's Arredonda2Monetario, T2 its Trunc2Casas; sums and differences not
// wrapped in either stay exact.

#include "uLFLinhaItem.h"

namespace ctb::fiscal_conversion {

// The value unchanged when `manter` (the invoice's taxes were computed
// automatically), else T2 of it when `truncar` ("Não Arrendondar Pelas Regras
// ABNT"), else R2 of it.
Currency TrataValor(Currency valor, bool manter, bool truncar);

// The ten ICMS amounts of an item.
struct ImpostoICMS {
    Currency rBase, rAliquota, rValor, rIsento, rOutras;
    // In: the item's ST base and value as the writer prepared them; out: kept, or
    // zeroed where the split books the ST as other.
    Currency rBaseST, rValorST;
    Currency rPercentualDiferimento, rValorOperacao, rValorDiferido;
};

// The operation's ICMS framing for one item.
struct EnquadramentoICMS {
    QString regime;   // OFENQUADRAICMS: "A" the invoice's own, "O" other, "I" exempt
    QString cst;      // three characters: origin and the two-digit situation
    QString reducao;  // OFENQUADRAICMSRED: "I" reduced part exempt, "O" other; blank or "N" none
    Currency percCalc;  // PERC_CALC: the percentage of the value that forms the reduced base
};

// Splits the item's ICMS from its accounting value (trace "[ApurarImpostoICMS]").
// Reads the item's columns by name (a column it lacks counts blank or 0) and, by
// the item's invoice key, whether the invoice was computed automatically and
// whether its freight is in the price.
void ApurarImpostoICMS(ConversaoItens& conversao, const LinhaConversao& item, ImpostoICMS& icms,
                       Currency rVlrContabil, const EnquadramentoICMS& enquadramento);

// The IPI amounts. rValorObs keeps what the caller passed unless regime "O" sets it.
struct ImpostoIPI {
    Currency rBase, rAliquota, rValor, rValorObs, rIsento, rOutras;
};

// Splits the item's IPI by the operation's regime (OFENQUADRAIPI) and CST
// (OFCSTIPI) (trace "[ApurarImpostoIPI]").
void ApurarImpostoIPI(const LinhaConversao& item, ImpostoIPI& ipi, Currency rVlrContabil, const QString& regime,
                      const QString& cst);

}  // namespace ctb::fiscal_conversion
