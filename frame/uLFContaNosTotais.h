#pragma once
// What counts in a total of the fiscal book, one rule for every register,
// summary, assessment, template and file: a document neither cancelled
// (FMNFCANCELADO "S") nor denied (situation "04"), and a book line not flagged
// cancelled (FMCANCELADO "S", or the movement "C" the classic conversions give
// the lines of a cancelled invoice). A line converted without a book document
// carries its invoice's situation itself (FMCODSITUACAO). What does not count
// prints as its label where a register lists it, denied over cancelled.

#include <QString>

#include <vector>

namespace ctb::frame {

// The situation code of a denied document; a constant, so the statements other
// files build at load time can use it whatever order their files load in.
inline constexpr QLatin1String SituacaoDenegada{"04"};

// Conditions over the aliases given, as SQL text.
// The document `nf` is not cancelled (an empty or missing flag is not).
QString DocumentoNaoCancelado(const QString& nf);
// The document `nf` counts: neither cancelled nor denied.
QString DocumentoConta(const QString& nf);
// The line `alf` is not flagged cancelled.
QString LinhaNaoCancelada(const QString& alf);
// The situation of the line `alf`: its document's `nf`, else its own.
QString SituacaoDaLinha(const QString& alf, const QString& nf);
// The line `alf` counts, its document `nf` left joined (none for a line
// converted without one): the line not flagged, the document not cancelled and
// the line's situation not denied.
QString LinhaConta(const QString& alf, const QString& nf);
// The CANCELADO a statement marks a row with: "S" when the line `alf` or its
// document `nf` is cancelled, else "N".
QString LinhaOuDocumentoCancelado(const QString& alf, const QString& nf);
// No book line of the group of the item `it` is flagged cancelled.
QString GrupoDoItemNaoCancelado(const QString& it);

// A line without a book document (a classic or per-CFOP conversion's, a typed
// one) read as an item of its own, so what sums items counts what the
// registers' detail counts in every conversion mode: each column of the book's
// items and documents the statements over items read, as the item `it` and its
// document `nf` give it, and as such a line `alf` gives it (its code negated as
// the document's, its own amounts, marks and situation; its PIS/COFINS assessed
// when it carries them; its accounting value as the goods; the CSTs of its
// operation `op`, joined by the line's operation code). With `estado`, the
// partner's state too (ESTADO), which an item reads from its book line: a
// look-up per item only the statements by state pay.
struct ColunaItemDoLivro {
    QString nome, doItem, daLinha;
    bool montante = false;  // an amount, which the items of one line add up to
};
const std::vector<ColunaItemDoLivro>& ColunasItemDoLivro(bool estado = false);
// The column `nome` of that list as such a line gives it.
QString ColunaDaLinhaSemDocumento(const QString& nome);
// Where a statement leads with the line `alf` and left joins the items `it` of
// its group: the column `nome` of the item, or the line's own when `sem` (the
// document joined, or the item) has no FMNFCODIGO, the line standing for itself.
QString ColunaItemOuLinha(const QString& nome, const QString& it, const QString& alf, const QString& sem);

// A stored amount as paper and files carry it: brought to the cent by
// truncation (toward zero: 10,0050 is 10,00, -5,0040 is -5,00), each row once,
// before anything sums, pays or compares it. As SQL text over the column given.
QString Centavos(const QString& coluna);
QString SomaCentavos(const QString& coluna);

// The commercial module's invoice `me` (ACEM1401) as the conversion reads its
// flags, trimmed and in any case: denied (MEDENEGADO "S"), cancelled
// (OPERACAOP "CA"). Its book document carries the situation they give.
QString NotaDenegada(const QString& me);
QString NotaCancelada(const QString& me);

// A row as the loaders mark it: CANCELADO "S" when the line or its document is
// cancelled, COD_SIT its situation.
enum class Situacao { Normal, Cancelada, Denegada };
Situacao SituacaoDoRegistro(const QString& cancelado, const QString& codSit);
// What a row that does not count prints in place of its figures; empty for one
// that counts.
QString RotuloSituacao(Situacao s);

}  // namespace ctb::frame
