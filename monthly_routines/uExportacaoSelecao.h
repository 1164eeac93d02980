#pragma once
// What the entry-export layouts share in reading the entries: the common
// selection with its bound values, the watched main statement, each row's form
// (a posting or a leg), the accounts oriented by side and the progress label.

#include "Currency.h"
#include "Statement.h"
#include "uArquivoExportacao.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

namespace ctb::ui {
class Label;
}

namespace ctb::monthly_routines {

// The rows of the active company in the period, with the branch and, unless a
// layout reads lots its own way, the lot: typed texts go bound, never spliced.
// `l` is the entries' alias.
struct Selecao {
    QString filtros;  // " and ..." of the branch and lot, what a row is chosen by beside company and period
    db::Params parametros;
    QString condicao() const;
};
Selecao selecao(const QDate& inicio, const QDate& fim, const QString& lote, const QString& filial,
                bool comLote = true);

// The main statement of a layout, shown first when the SQL is being watched.
void executar(db::Statement& s, const db::Params& parametros);

Currency moeda(const db::Value& v);
qint64 inteiro(const db::Value& v);
QString textoOuVazio(const db::Value& v);

// A row (alias `l`) and the row of alias `o` are the two rows of one posting (a
// pair): one names the other by its contra sequence, the other names none or
// the first, each one's contra-account is the other's account, one carries as
// debit what the other carries as credit, and no third row names either. A pair
// is one line, both its accounts in it, when both its rows fall in the period;
// the rows of any other posting (a correlated group of three legs, the window's
// or a Domínio batch's legs, a pair whose other row is in another period) are
// each a line of one side.
QString ParDe(const QString& o);
// The join of `x`, the other row of the row's pair, when it has one in the
// selection's period.
QString ComPar();
// With ComPar(), the join of `w`, the row whose fields a layout that writes a
// pair through a row of one side writes: the other row `x` when only it is of
// that side, else the row itself. `lado` is that side's condition on the alias %1.
// The side only chooses which row of a pair gives the fields, never whether a
// row is written.
QString PeloLado(const QString& lado);
// The contra side: a row typed "C" or typed nothing.
extern const QString kLadoContra;

// The row names another row of its company, is named by one, or shares its
// correlated group with one: unless it is one of a pair, a leg of a posting.
extern const QString kLigada;

// The lot, document, account, contra-account, debit and credit of a row (alias
// `l`), whether it is linked (kLigada) and whether it is one of a pair (the
// statement joins `x` by ComPar): eight columns LadoLido() reads from its `lado`
// on, with the row's date at the index given.
extern const QString kLadoDoLancamento;
LadoDoLancamento LadoLido(db::Statement& s, int data, int lado);

// A row of a statement, its values by column.
using Registro = QList<db::Value>;
// Walks `s`, ordered by date, with the row's date at `data` and
// kLadoDoLancamento from `lado` on: each day's rows are read whole and handed in
// their order with the form each is written in (FormasDoDia), so a row written
// as a posting already knows its mirror.
void PorLancamento(db::Statement& s, int data, int lado,
                   const std::function<void(const Registro& linha, Forma forma)>& escrever);

// The accounts and amount of a line written in `forma` from a row, its
// kLadoDoLancamento columns from `lado` on: the row's own account on the side
// that carries its amount (its debit when not zero, else its credit), the
// contra-account on the other side of a whole posting and none (0) on a leg's.
struct LinhaOrientada {
    qint64 debito = 0, credito = 0;
    Currency valor;
    bool propriaDebitada = false;  // the row's own account is the debited one
};
LinhaOrientada Orientada(const Registro& r, int lado, Forma forma);

// A condition that leaves out the second row (the higher sequence) of a pair
// whose first row falls in the period and is kept by the branch and lot typed:
// a pair is written once, from its first row. A pair whose rows fall in two
// periods is a leg in each: each period's file foots with that period's books.
QString SemOutroLado(const Selecao& sel);

// ":<prefixo>0, :<prefixo>1, ..." for an IN list, each value bound in `parametros`.
QString ListaLigada(const QString& prefixo, const QList<qint64>& valores, db::Params& parametros);

// "Processando..." and the row being written in the label, hidden again however the run ends.
class Andamento {
public:
    Andamento(ui::Label* rotulo, bool repintar);
    ~Andamento();
    Andamento(const Andamento&) = delete;
    Andamento& operator=(const Andamento&) = delete;
    void linha(int n);

private:
    ui::Label* m_rotulo;
    bool m_repintar;
};

}  // namespace ctb::monthly_routines
