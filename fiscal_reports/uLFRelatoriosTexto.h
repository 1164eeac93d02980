#pragma once
// The fixed-width lines of the fiscal-book reports: the rule, appending a line
// to the window's report lines, and amounts. A line is counted in the bytes a
// print or a file of it gets: every text is first as ug::TextoUmByte gives it
// (the code page's conversion, a character a byte), then measured, cut,
// wrapped or filled, so a decomposed accent, an emoji or a zero-width space
// never moves the columns after it.

#include "Abort.h"
#include "Currency.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace ctb::db {
class DataSet;
class Transaction;
class UnitOfWork;
}  // namespace ctb::db

namespace ctb::fiscal_reports {

class TfmLFRelatorios64;

// 300 "-".
const QString& Regua();

// The widest a register's line grows: what an A4 landscape page holds at the
// print's size (5.5 points, 241 characters).
constexpr int LarguraTextoLivre = 240;

// How a line stands at a page's foot: on its own, or held with the line after
// it, so that a page break never comes between them (a block's heading and the
// block's first row, the lines of one record).
enum class Junto { Nao, ComSeguinte };
// The report lines' column that holds it: "S" when held with the next line.
inline const QString CampoJunto = QStringLiteral("COM_SEGUINTE");

// A line wider than LarguraTextoLivre (amounts wider than their fields push
// what follows them right) broken between its fields: what passes the width goes
// on in the lines below, ending where the width ends, so nothing of it is cut.
QStringList LinhasNaLargura(const QString& linha);
// Appends the line to `linhas` (the window's cdsVertical, or a dataset laid out
// as it is) as ug::TextoUmByte gives it, broken by LinhasNaLargura (a rule of
// "-" kept whole), every piece but the last held with the next.
void AdicionarLinha(db::DataSet& linhas, const QString& linha, Junto junto = Junto::Nao);
// Appends the line to the window's cdsVertical as AdicionarLinha does. While a
// search runs under ProgressoPesquisa, every LinhasPorPagina lines read its cancel.
void Adicionar(TfmLFRelatorios64& janela, const QString& linha, Junto junto = Junto::Nao);
// A block's heading: a rule, its lines and a rule, held with the block's first row.
void AdicionarCabecalho(TfmLFRelatorios64& janela, const QStringList& cabecalho);
// The lines of one record, held together.
void AdicionarRegistro(TfmLFRelatorios64& janela, const QStringList& linhas);
// Appends `colunas` followed by the free text `texto` (an observation kept
// whole): a text longer than the line's room wraps at its own column onto the
// lines below, so that the line stays within LarguraTextoLivre; columns that
// leave it less than 40 characters start it on the line below, at column 200.
void AdicionarTextoLivre(TfmLFRelatorios64& janela, const QString& colunas, const QString& texto);
// A line laid out in fields: a text brought to its width, left-aligned or
// right-aligned; one that goes on (a description, a name) and holds more than
// its width wraps between words into the lines below at its column, so none of
// it is cut, each piece leaving the column's last place blank, off the next
// field; any other is cut to its width (a field as wide as its text keeps it).
// Appended, the lines of one record are held together.
struct CampoLinha {
    QString texto;
    int largura;
    bool continua = false;
    bool direita = false;
};
QStringList LinhasDosCampos(const std::vector<CampoLinha>& campos);
// Appends those lines.
void AdicionarCampos(TfmLFRelatorios64& janela, const std::vector<CampoLinha>& campos);
// A field as wide as its text: an amount laid out, a run of blanks.
CampoLinha Fixo(const QString& texto);

// A search the user can stop: while one lives, the progress window shows the
// text, a gauge of its steps and "&Cancelar". The cancel is read after each
// step (a statement opened) and every LinhasPorPagina lines the builder
// appends; once pressed, the next read raises PesquisaCancelada.
// What the search writes in the shared transaction (the carried balances an
// assessment stores) stays under a savepoint until the search ends: a cancel
// undoes it, so a cancelled search leaves the stored rows as they were.
class PesquisaCancelada : public ctb::Abort {};
class ProgressoPesquisa {
public:
    static constexpr int LinhasPorPagina = 500;
    ProgressoPesquisa(const QString& texto, int passos);
    ~ProgressoPesquisa();
    ProgressoPesquisa(const ProgressoPesquisa&) = delete;
    ProgressoPesquisa& operator=(const ProgressoPesquisa&) = delete;
    void passo();
    // Reads the cancel of the search running, if any.
    static void ler();
    // Makes a write of `tx` durable: at once, or, when it is the running
    // search's transaction, once the search ends uncancelled.
    static void confirmar(db::Transaction& tx);
    // The search ends without a cancel: what it wrote becomes durable.
    void concluir();

private:
    db::Transaction& m_transacao;
    std::unique_ptr<db::UnitOfWork> m_escritas;
    bool m_confirmar = false;
};

// The amount through the pt-BR pattern ("###,###,##0.00"), right-aligned in
// `largura` blanks, a blank at least before it. An amount that fills or passes
// that prints whole and pushes the rest of its line right: a cut amount would
// read as another value, one flush with the figure before it as one figure.
QString TextoValor(Currency valor, const QString& formato, int largura);

}  // namespace ctb::fiscal_reports
