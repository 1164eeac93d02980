#pragma once
// What the LALUR layouts share: the place-and-date line, six-digit numbers and
// the page header of Part A and Part B.

#include "Report.h"

#include <QDate>
#include <QString>

namespace ctb::ledger::lalur {

// "city/UF, dd <month name> yyyy" for today, as the term prints of the books
// write the month.
QString LocalEData();

// A page or book number as six digits: "000012".
QString SeisDigitos(int n);

// Company name, CNPJ, "Folha: " and page, time, title and subtitle.
void Cabecalho(report::Report& r, const QString& titulo, const QString& subtitulo);

}  // namespace ctb::ledger::lalur
