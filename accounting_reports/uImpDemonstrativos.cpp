/*
 * Turns a statement row into what the print forms need: its numbers and account text, whether it
 * prints, whether it opens a new page, and where its columns stand on the text print. A page-break
 * object carries state from row to row: it is started on the first row, asked about the rows in
 * dataset order, and told when one has printed. The column grid is computed once from the list of
 * columns; the forms then take boxes from it and, at print time, let it push the lower line down
 * under a wrapped account.
 */
#include "uImpDemonstrativos.h"

#include "uTextoInteiro.h"

#include "DataSet.h"
#include "PageModel.h"
#include "Report.h"
#include "TextWidth.h"
#include "uDataCtb.h"
#include "uTextos.h"
#include "uValores.h"

#include <cmath>

namespace ctb::reports {

namespace {

QString texto(db::DataSet& linha, const char* campo) { return linha.fieldByName(QLatin1String(campo)).asString(); }

int numero(const QString& texto) { return int(InteiroOuZero(texto, std::numeric_limits<int>::max())); }

}  // namespace

double Pontos(double pontos) { return report::toMm(pontos, report::Unit::Point); }

int NivelConta(db::DataSet& linha) { return numero(texto(linha, "PCNIVEL")); }

// Trimmed before the first character is taken, since a leading blank would read as class 0.
// "3.1.02" gives 3; an empty text gives 0, which never exceeds the page's class and so breaks no
// page.
int ClasseConta(db::DataSet& linha) { return numero(texto(linha, "PCORDENACAO").trimmed().left(1)); }

int AnoLinha(db::DataSet& linha) { return numero(texto(linha, "ANO")); }

int BrancosNivel(int nivel) { return int(frame::RetornaIdentacaoConta(nivel).size()); }

QString TextoConta(db::DataSet& linha, bool identar)
{
    const QString conta = texto(linha, "PCCODIGO").trimmed() + QStringLiteral(" - ") +
                          texto(linha, "PCDESCRICAO").trimmed();
    return identar ? frame::RetornaIdentacaoConta(NivelConta(linha)) + conta : conta;
}

bool TipoContaImprime(db::DataSet& linha, const QString& cbTipoConta)
{
    if (cbTipoConta == QStringLiteral("Contas Sintéticas"))
        return texto(linha, "PCTIPO") == u"S";
    if (cbTipoConta == QStringLiteral("Contas Analíticas"))
        return texto(linha, "PCTIPO") == u"A";
    return true;
}

// With no fields in `valores` no amount counts: "Com Movimento" then drops the row and "Sem
// Movimento" keeps it.
bool MovimentoImprime(db::DataSet& linha, const QString& cbLancamentos, const QStringList& valores)
{
    const bool com = cbLancamentos == QStringLiteral("Com Movimento");
    const bool sem = cbLancamentos == QStringLiteral("Sem Movimento");
    if (!com && !sem)
        return true;
    bool algum = false;
    // Truncated before the test, so 0.009 counts as no movement, as it would print 0.00.
    for (const QString& campo : valores)
        algum = algum || !ug::Trunc2Casas(linha.fieldByName(campo).asCurrency()).isZero();
    return com ? algum : !algum;
}

void QuebraPaginas::iniciar(db::DataSet& primeira)
{
    m_mes = int(primeira.fieldByName(QStringLiteral("MES")).asInteger());
    m_ano = AnoLinha(primeira);
    // Starts at 1 whatever the first row's class is: a first row of class 2 already asks for a
    // break.
    m_classe = 1;
    m_pendente = false;
}

// The answer stays true until imprimiu() is called, so a skipped row's break reaches the next
// printed one; a form that never called it would break at each later row.
bool QuebraPaginas::avaliar(db::DataSet& linha)
{
    const int mes = int(linha.fieldByName(QStringLiteral("MES")).asInteger()), ano = AnoLinha(linha);
    // The year is compared too because January after December has a lower month. A row opening a
    // month resets the class to 1 and is not itself compared by class; within a month, a class
    // going back down breaks nothing.
    if (mes > m_mes || ano > m_ano) {
        m_mes = mes, m_ano = ano, m_classe = 1;
        m_pendente = true;
    } else if (const int classe = ClasseConta(linha); classe > m_classe) {
        m_classe = classe;
        m_pendente = true;
    }
    return m_pendente;
}

void NegritoObjetos(report::BandPrint& banda, const QStringList& nomes, bool negrito)
{
    for (const QString& nome : nomes)
        banda.object(nome).setBold(negrito);
}

int RecuoTexto(int nivel) { return std::max(0, BrancosNivel(nivel) - BrancosNivel(1)); }

double EspacoVertical(bool texto) { return texto ? LinhaTextoImpr : Pontos(20); }

namespace {
// Characters between the margins of the text print.
constexpr int LarguraTexto = 78;
// A column with its side letter and the blank before it.
int ocupa(const ColunaTexto& c) { return 1 + c.largura + (c.lado.isEmpty() ? 0 : 1); }
}  // namespace

// Two columns of 18 with side letters take 20 characters each and leave the account 38. With a
// `minimoConta` of 40 both go down, if they may, and the account gets all 78.
GradeTexto::GradeTexto(std::vector<ColunaTexto> colunas, int minimoConta, int livreDireita)
{
    int todas = livreDireita, fixas = livreDireita;
    for (const ColunaTexto& c : colunas) {
        todas += ocupa(c);
        fixas += c.desce ? 0 : ocupa(c);
    }
    const bool desce = LarguraTexto - todas < minimoConta;
    m_linhas = desce ? 2 : 1;
    m_conta = LarguraTexto - (desce ? fixas : todas);
    // From the right edge of each line.
    int direita[2] = {LarguraTexto - livreDireita, LarguraTexto - livreDireita};
    std::vector<Lugar> lugares;
    for (auto c = colunas.rbegin(); c != colunas.rend(); ++c) {
        const int linha = desce && c->desce ? 1 : 0;
        // The edge moves left by the whole column; the + 1 skips its leading blank. From 78, a
        // column of 18 with a side letter takes the edge to 58 and starts at 59, its letter
        // standing at 77.
        direita[linha] -= ocupa(*c);
        lugares.push_back({*c, linha, direita[linha] + 1});
    }
    // Placed right to left, then turned back into the order the columns were given in.
    m_lugares.assign(lugares.rbegin(), lugares.rend());
}

const GradeTexto::Lugar* GradeTexto::lugar(const QString& objeto) const
{
    // The side letter's name finds its column too, so linha() and both boxes answer to either
    // name.
    for (const Lugar& l : m_lugares)
        if (l.coluna.objeto == objeto || l.coluna.lado == objeto)
            return &l;
    return nullptr;
}

report::Box GradeTexto::caixa(const QString& objeto) const
{
    const Lugar* l = lugar(objeto);
    return l ? CaixaColunas(l->de, l->coluna.largura, l->linha * LinhaTextoImpr) : report::Box{};
}

report::Box GradeTexto::caixaLado(const QString& objeto) const
{
    const Lugar* l = lugar(objeto);
    return l ? CaixaColunas(l->de + l->coluna.largura, 1, l->linha * LinhaTextoImpr) : report::Box{};
}

int GradeTexto::linha(const QString& objeto) const
{
    const Lugar* l = lugar(objeto);
    return l ? l->linha : 0;
}

void GradeTexto::acomodar(report::BandPrint& b, const QString& conta) const
{
    if (!b.visible())
        return;
    report::ObjectPrint& o = b.object(conta);
    const QString texto = o.text();
    // The small addition keeps a box of exactly 38 characters from being floored to 37 by rounding
    // in the division.
    const int colunas = int(std::floor(o.box().w / ColunaTextoImpr + 1e-6));
    const int linhas = texto.trimmed().isEmpty() ? 1 : std::max(1, int(report::wrapColumns(texto, colunas).size()));
    if (linhas == 1)
        return;
    // An account on three lines adds two: the band grows 8.47 mm and the lower columns move down
    // by as much. The account's text must be final by now, as the lines are counted from it.
    const double mais = (linhas - 1) * LinhaTextoImpr;
    b.setHeight(b.height() + mais);
    for (const Lugar& l : m_lugares) {
        if (l.linha == 0)
            continue;
        // A form may leave out some of the grid's objects, so only those on the band are moved.
        for (const QString& nome : {l.coluna.objeto, l.coluna.lado})
            if (!nome.isEmpty() && b.band().object(nome))
                b.object(nome).moveBy(0, mais);
    }
}

}  // namespace ctb::reports
