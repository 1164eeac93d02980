#pragma once
// The five book registers of the report data module (entries and exits of
// ICMS/IPI and PIS/COFINS, exits of ISSQN): one layout, parameterised by book,
// over the module's datasets as the openers leave them.

#include "Report.h"

#include <memory>

namespace ctb::frame {

class TdmRelCTB;

enum class LivroFiscal { SaidaIcmsIpi, EntradaIcmsIpi, SaidaPisCofins, EntradaPisCofins, SaidaIssqn };

// The register of the book: the page header with the company and the book's
// period, book and first page; the documents; the totals row; the summaries the
// book's flags choose. The book's dataset is open; the summaries open when read.
std::unique_ptr<report::Report> RelLivroFiscal(TdmRelCTB& dm, LivroFiscal livro);

// The fiscal-value code of an entry's tax: "1" with tax, else "2" with an exempt
// amount, else "3" with another amount, else empty.
QString CodigoValoresFiscais(Currency imposto, Currency isento, Currency outras);

}  // namespace ctb::frame
