#pragma once
// What every register of the report data module shares: the A4 page, the font,
// and the page header with the title, the date and time, the company and the
// book's period, book and page, counted on from the first page the caller gives.

#include "Report.h"

#include <memory>

namespace ctb::db {
class DataSet;
}

namespace ctb::frame {

// One printed line of a register, mm.
inline constexpr double LinhaRegistro = 3.5;
// Amounts, right-aligned.
inline const QString FormatoValor = QStringLiteral("%2.2n");

// An amount of the row, right-aligned; an empty one prints as 0,00.
report::ReportObject& CampoValor(report::Band& b, const QString& nome, report::Box caixa, const QString& campo);

// The columns of a register's main dataset that carry the header values.
struct CamposCabecalho {
    const char* periodo = "PERIODO";
    const char* livro = "LIVRO";
    const char* pagina = "PAGINA";
};

// A register with its page header over `principal`, which is opened here: its
// first row gives the first page number (1 when it has no rows). A4, portrait
// or, with `paisagem`, landscape.
std::unique_ptr<report::Report> NovoRegistro(const QString& nome, const QString& titulo, db::DataSet& principal,
                                             const CamposCabecalho& campos = {}, bool paisagem = false);

}  // namespace ctb::frame
