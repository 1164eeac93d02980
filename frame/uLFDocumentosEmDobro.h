#pragma once
// A document in the fiscal book twice: lines that count of one model, series,
// number, partner and operation from more than one source (a book document, a
// conversion without one, a line typed in the book: a conversion and a line
// typed for it, or two modes' conversions). The totals would count it twice, so the registers and the
// SINTEGRA file name them before they are written.

#include <QDate>
#include <QString>
#include <QStringList>

namespace ctb::frame {

// A document of the book as the warnings name it: "000703 série 1, modelo 55,
// emitente 00001, operação 501"; a blank series or model is left out.
QString NomeDocumentoLivro(const QString& numero, const QString& serie, const QString& modelo,
                           const QString& emitente, const QString& operacao);

// Of the active company, in the period (exits by document date, entries by
// movement date): "000703 série 1, modelo 55, emitente 00001, operação 501".
QStringList DocumentosEmDobro(const QDate& de, const QDate& ate);
// The warning that names them; empty when there is none.
QString AvisoDocumentosEmDobro(const QDate& de, const QDate& ate);

}  // namespace ctb::frame
