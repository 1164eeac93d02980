#include "uLFRelatoriosTexto.h"

#include "ProgressWindow.h"
#include "PtBr.h"
#include "uJanela.h"
#include "uLFRelatorios64.h"
#include "uRegistro.h"

namespace ctb::fiscal_reports {

namespace {
// The search running, and the lines appended since it began.
ProgressoPesquisa* pesquisa = nullptr;
int linhasPesquisa = 0;
}  // namespace

ProgressoPesquisa::ProgressoPesquisa(const QString& texto, int passos)
{
    pesquisa = this;
    linhasPesquisa = 0;
    ug::SplashForm().start(passos, texto, true);
    ui::processMessages();
}

ProgressoPesquisa::~ProgressoPesquisa()
{
    pesquisa = nullptr;
    ug::SplashForm().finish();
    // The window the search ran from active again before the next key comes.
    ui::processMessages();
}

void ProgressoPesquisa::passo()
{
    ug::SplashForm().step();
    ler();
}

void ProgressoPesquisa::ler()
{
    if (!pesquisa)
        return;
    ui::processMessages();
    if (ug::SplashForm().cancelled())
        throw PesquisaCancelada();
}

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
    if (pesquisa && ++linhasPesquisa % ProgressoPesquisa::LinhasPorPagina == 0)
        ProgressoPesquisa::ler();
}

QString TextoValor(Currency valor, const QString& formato, int largura)
{
    return ptbr::formatNumber(valor, formato).rightJustified(largura, u' ');
}

}  // namespace ctb::fiscal_reports
