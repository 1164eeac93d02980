#include "uLFRelatoriosTexto.h"

#include "PtBr.h"

namespace ctb::fiscal_reports {

QString TextoValor(Currency valor, const QString& formato, int largura)
{
    return ptbr::formatNumber(valor, formato).rightJustified(largura, u' ');
}

}  // namespace ctb::fiscal_reports
