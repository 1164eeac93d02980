#pragma once
// What the three statement print forms (trial balance, balance sheet, income
// statement) read alike from a statement row: its level and class, its account
// text, whether the window's choices let it print, and the page breaks by month
// and account class.

#include <QString>
#include <QStringList>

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

}  // namespace ctb::reports
