#pragma once
// Taxes withheld on a payable or receivable: the grid where the user keeps them,
// their total, and the titles made from them. The dataset is dmCtb->quLFRet,
// loaded by TdmCtb::CarregaLFRetencao.

#include "Currency.h"

#include <QString>

namespace ctb::frame {

// The withholdings of one document in the base module's grid window, modal;
// quLFRet is closed when it returns. Tipo "R" is a receivable, any other a payable.
void LFAbrirRetencaoConta(const QString& Documento, const QString& Emitente, const QString& Sequencia,
                          const QString& Local, const QString& Tipo);
// The document's withheld total; 0 when it has none.
Currency LFRetornaValorRetidoImposto(const QString& Documento, const QString& Emitente, const QString& Sequencia,
                                     const QString& Local, const QString& Tipo);
// One title per withholding of quLFRet not yet turned into one: a payable to the
// tax's supplier with its DARF, or a receivable from the tax's customer, each with
// its cash forecast; then the current payable or receivable is posted. With
// quLFRet closed, the withholdings of the current title are loaded first.
void LFGerarContaRetencaoCorrente();

}  // namespace ctb::frame
