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
    // One record is one printed line: a line break or tab a stored text brings
    // (an observation, a name) prints as a blank, in its place.
    QString texto = linha;
    for (QChar& c : texto)
        if (c.unicode() < 0x20)
            c = u' ';
    ug::AdicionaRegistroClientDataSet(janela.cdsVertical, texto, 0);
}

QString TextoValor(Currency valor, const QString& formato, int largura)
{
    return ptbr::formatNumber(valor, formato).rightJustified(largura, u' ');
}

}  // namespace ctb::fiscal_reports
