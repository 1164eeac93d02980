#include "uLFRelatoriosTexto.h"

#include "PtBr.h"
#include "uLFRelatorios64.h"
#include "uRegistro.h"

namespace ctb::fiscal_reports {

const QString& Regua()
{
    static const QString regua(300, u'-');
    return regua;
}

void Adicionar(TfmLFRelatorios64& janela, const QString& linha)
{
    ug::AdicionaRegistroClientDataSet(janela.cdsVertical, linha, 0);
}

QString TextoValor(Currency valor, const QString& formato, int largura)
{
    return ptbr::formatNumber(valor, formato).rightJustified(largura, u' ');
}

}  // namespace ctb::fiscal_reports
