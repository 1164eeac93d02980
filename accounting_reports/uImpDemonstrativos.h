#pragma once
// What the three statement print forms (trial balance, balance sheet, income
// statement) read alike from a statement row: its level and class, its account
// text, whether the window's choices let it print, and the page breaks by month
// and account class.

#include "uImprComum.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace ctb::db {
class DataSet;
}
namespace ctb::report {
class BandPrint;
}

namespace ctb::reports {

// The forms are laid out in millimetres; their offsets are given in points.
double Pontos(double pontos);

// PCNIVEL as a number; 0 when it is not one.
int NivelConta(db::DataSet& linha);
// The first character of PCORDENACAO as a number; 0 when it is not one.
int ClasseConta(db::DataSet& linha);
// ANO as a number; 0 when it is not one.
int AnoLinha(db::DataSet& linha);
// How many blanks RetornaIdentacaoConta gives the level.
int BrancosNivel(int nivel);

// Trimmed code + " - " + trimmed description; with `identar`, after the level's
// indentation blanks.
QString TextoConta(db::DataSet& linha, bool identar);

// "Contas Sintéticas" keeps PCTIPO "S", "Contas Analíticas" "A", anything else all.
bool TipoContaImprime(db::DataSet& linha, const QString& cbTipoConta);
// "Com Movimento" keeps a row with one of the amounts, truncated to two places,
// other than zero; "Sem Movimento" one with all of them zero; anything else all.
bool MovimentoImprime(db::DataSet& linha, const QString& cbLancamentos, const QStringList& valores);


// A new page for each month block and, inside a month, for each account class
// above the page's: the page class counter with the month and year of the page.
// A row that does not print hands its break on to the next one that does.
class QuebraPaginas {
public:
    // The month and year of the first row; the counter at 1.
    void iniciar(db::DataSet& primeira);
    // Whether the row starts a new page; the counters follow the row.
    bool avaliar(db::DataSet& linha);
    // The row printed: its break is done.
    void imprimiu() { m_pendente = false; }

private:
    int m_classe = 1, m_mes = 0, m_ano = 0;
    bool m_pendente = false;
};

// Bold or regular for the named objects of one print of a band.
void NegritoObjetos(report::BandPrint& banda, const QStringList& nomes, bool negrito);

// An account's indentation on the text print, characters: a level's blanks
// past the first level's.
int RecuoTexto(int nivel);

// "Identação Vertical": the gap after a row, a whole line of the text print on
// the character layout.
double EspacoVertical(bool texto);

// The level's column on the text print, as wide as its title "Nível".
inline constexpr int CaracteresNivel = 5;

// A column of a statement row printed for a character printer ("Rápida" and its
// preview): its object, `largura` characters, its side letter's object right
// after it, and whether it may go on the line below the account.
struct ColunaTexto {
    QString objeto;
    int largura = LarguraSomaImpr;
    QString lado;  // none when empty
    bool desce = true;
};

// Where a statement row's columns stand on the text print's 78 characters: from
// the right edge, a blank before each and its side letter after it; the account
// from the margin on the first line, left of the columns that stay there. When
// the columns would leave the account fewer than `minimoConta` characters, those
// that may go down go on the line below the account's last, from the right
// edge. `livreDireita` characters at the right stay free (stepped values).
class GradeTexto {
public:
    GradeTexto(std::vector<ColunaTexto> colunas, int minimoConta, int livreDireita = 0);
    // The column's box and its side letter's, on the row's first or second line.
    report::Box caixa(const QString& objeto) const;
    report::Box caixaLado(const QString& objeto) const;
    // The line, 0 or 1, the column prints on.
    int linha(const QString& objeto) const;
    // The account's characters on the first line.
    int larguraConta() const { return m_conta; }
    // Lines of a row whose account takes one.
    int linhas() const { return m_linhas; }

    // In a row's print: the columns of the line below go under the account's
    // last line (`conta`, wrapping in character cells) and the band grows by
    // the lines the account takes past its first.
    void acomodar(report::BandPrint& b, const QString& conta) const;

private:
    struct Lugar {
        ColunaTexto coluna;
        int linha, de;
    };
    const Lugar* lugar(const QString& objeto) const;
    std::vector<Lugar> m_lugares;
    int m_conta = 0, m_linhas = 1;
};

}  // namespace ctb::reports
