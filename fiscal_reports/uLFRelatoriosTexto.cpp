#include "uLFRelatoriosTexto.h"

#include "ProgressWindow.h"
#include "Transaction.h"
#include "Udatamod.h"
#include "PtBr.h"
#include "TextWidth.h"
#include "uJanela.h"
#include "uLFRelatorios64.h"
#include "uRegistro.h"
#include "uTextos.h"

#include <algorithm>

namespace ctb::fiscal_reports {

namespace {
// The search running, and the lines appended since it began.
ProgressoPesquisa* pesquisa = nullptr;
int linhasPesquisa = 0;
}  // namespace

ProgressoPesquisa::ProgressoPesquisa(const QString& texto, int passos)
    : m_transacao(ug::dmGlobal->Database1.shared()),
      m_escritas(std::make_unique<db::UnitOfWork>(m_transacao))
{
    pesquisa = this;
    linhasPesquisa = 0;
    ug::SplashForm().start(passos, texto, true);
    ui::processMessages();
}

ProgressoPesquisa::~ProgressoPesquisa()
{
    pesquisa = nullptr;
    // Not concluded (a cancel): what the search wrote is undone.
    m_escritas.reset();
    ug::SplashForm().finish();
    // The window the search ran from active again before the next key comes.
    ui::processMessages();
}

void ProgressoPesquisa::confirmar(db::Transaction& tx)
{
    if (pesquisa && &tx == &pesquisa->m_transacao)
        pesquisa->m_confirmar = true;
    else
        tx.commitRetaining();
}

void ProgressoPesquisa::concluir()
{
    m_escritas->commit();
    if (m_confirmar)
        m_transacao.commitRetaining();
    m_confirmar = false;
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

QStringList LinhasNaLargura(const QString& linha)
{
    QString resto = linha;
    while (resto.endsWith(u' '))
        resto.chop(1);
    QStringList out;
    while (resto.size() > LarguraTextoLivre) {
        // Broken at the last blank within the width that ends a field; a field
        // wider than the whole width where the width ends.
        qsizetype corte = resto.lastIndexOf(u' ', LarguraTextoLivre);
        while (corte > 0 && resto[corte - 1] == u' ')
            --corte;
        if (corte <= 0)
            corte = LarguraTextoLivre;
        out << resto.left(corte);
        // What goes on ends where the width ends, under the line's last fields.
        const QString segue = resto.mid(corte).trimmed();
        resto = segue.size() < LarguraTextoLivre ? segue.rightJustified(LarguraTextoLivre, u' ') : segue;
    }
    out << resto;
    return out;
}

void AdicionarLinha(db::DataSet& linhas, const QString& linha, Junto junto)
{
    // One record is one printed line, a byte a character: a line break or tab
    // a stored text brings (an observation, a name) prints as a blank, in its
    // place, and what the code page lacks as "?".
    const QString texto = ug::TextoUmByte(linha);
    // A rule is drawn as long as the page, whatever its length; the blanks
    // that end a line take no room.
    qsizetype largura = texto.size();
    while (largura > 0 && texto[largura - 1] == u' ')
        --largura;
    const bool regua = largura > 0 && texto.count(u'-') == texto.size();
    const QStringList pedacos =
        largura > LarguraTextoLivre && !regua ? LinhasNaLargura(texto) : QStringList{texto};
    db::Field* campoJunto = linhas.findField(CampoJunto);
    for (qsizetype i = 0; i < pedacos.size(); ++i) {
        linhas.append();
        linhas.field(0).setAsString(pedacos[i]);
        if (campoJunto && (i + 1 < pedacos.size() || junto == Junto::ComSeguinte))
            campoJunto->setAsString(QStringLiteral("S"));
        linhas.post();
    }
}

void Adicionar(TfmLFRelatorios64& janela, const QString& linha, Junto junto)
{
    AdicionarLinha(janela.cdsVertical, linha, junto);
    if (pesquisa && ++linhasPesquisa % ProgressoPesquisa::LinhasPorPagina == 0)
        ProgressoPesquisa::ler();
}

void AdicionarCabecalho(TfmLFRelatorios64& janela, const QStringList& cabecalho)
{
    Adicionar(janela, Regua(), Junto::ComSeguinte);
    for (const QString& l : cabecalho)
        Adicionar(janela, l, Junto::ComSeguinte);
    Adicionar(janela, Regua(), Junto::ComSeguinte);
}

void AdicionarTextoLivre(TfmLFRelatorios64& janela, const QString& colunas, const QString& texto)
{
    // Measured and wrapped in the bytes it prints.
    const QString t = ug::TextoUmByte(texto).trimmed();
    const QString antes = ug::TextoUmByte(colunas);
    // Its own column, unless the columns before it leave it less than its
    // narrowest: then it starts on the line below, where that room begins.
    constexpr int Minima = 40;
    const int coluna = std::min(int(antes.size()), LarguraTextoLivre - Minima);
    const int largura = LarguraTextoLivre - coluna;
    const QStringList partes = t.isEmpty()               ? QStringList{}
                               : t.size() <= largura ? QStringList{t}
                                                     : report::wrapColumns(t, largura);
    const bool mesmaLinha = coluna == int(antes.size());
    QStringList linhas{antes + (mesmaLinha ? partes.value(0) : QString())};
    for (qsizetype i = mesmaLinha ? 1 : 0; i < partes.size(); ++i)
        linhas << QString(coluna, u' ') + partes[i];
    AdicionarRegistro(janela, linhas);
}

void AdicionarRegistro(TfmLFRelatorios64& janela, const QStringList& linhas)
{
    for (qsizetype i = 0; i < linhas.size(); ++i)
        Adicionar(janela, linhas[i], i + 1 < linhas.size() ? Junto::ComSeguinte : Junto::Nao);
}

QStringList LinhasDosCampos(const std::vector<CampoLinha>& campos)
{
    std::vector<QStringList> pedacos;
    qsizetype linhas = 1;
    for (const CampoLinha& c : campos) {
        // Widths in the bytes the line prints.
        const QString u = ug::TextoUmByte(c.texto);
        const QString t = c.continua ? u.trimmed() : u;
        pedacos.push_back(c.continua && t.size() > c.largura && c.largura > 1 ? report::wrapColumns(t, c.largura - 1)
                                                                              : QStringList{t.left(c.largura)});
        linhas = std::max(linhas, pedacos.back().size());
    }
    QStringList out;
    for (qsizetype k = 0; k < linhas; ++k) {
        QString l;
        for (size_t i = 0; i < campos.size(); ++i) {
            const QString p = pedacos[i].value(k);
            l += campos[i].direita ? p.rightJustified(campos[i].largura, u' ') : p.leftJustified(campos[i].largura, u' ');
        }
        // The lines below carry only what goes on.
        if (k > 0)
            while (l.endsWith(u' '))
                l.chop(1);
        out << l;
    }
    return out;
}

void AdicionarCampos(TfmLFRelatorios64& janela, const std::vector<CampoLinha>& campos)
{
    AdicionarRegistro(janela, LinhasDosCampos(campos));
}

CampoLinha Fixo(const QString& texto)
{
    const QString t = ug::TextoUmByte(texto);
    return {t, int(t.size())};
}

QString TextoValor(Currency valor, const QString& formato, int largura)
{
    const QString texto = ptbr::formatNumber(valor, formato);
    return texto.rightJustified(std::max<qsizetype>(largura, texto.size() + 1), u' ');
}

}  // namespace ctb::fiscal_reports
