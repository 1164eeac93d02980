#pragma once
// The five book registers of the report data module (entries and exits of
// ICMS/IPI and PIS/COFINS, exits of ISSQN): one layout, parameterised by book,
// over the module's datasets as the openers leave them.

#include "Report.h"

#include <memory>

namespace ctb::db {
class ClientDataSet;
class Query;
}  // namespace ctb::db

namespace ctb::frame {

enum class LivroFiscal { SaidaIcmsIpi, EntradaIcmsIpi, SaidaPisCofins, EntradaPisCofins, SaidaIssqn };

// The report data module's datasets of one book, as its opener fills them.
struct ConsultasLivro {
    db::Query& livro;
    db::Query& porOperacao;
    db::Query& porUfOperacao;
    db::Query& porUf;
    db::ClientDataSet& totais;
};

// The register of the book: the page header with the company and the book's
// period, book and first page; the documents; the totals row; the summaries the
// book's flags choose. The book's dataset is open; the summaries open when read.
std::unique_ptr<report::Report> RelLivroFiscal(const ConsultasLivro& consultas, LivroFiscal livro);

// The fiscal-value code of an entry's tax: "1" with tax, else "2" with an exempt
// amount, else "3" with another amount, else empty.
QString CodigoValoresFiscais(Currency imposto, Currency isento, Currency outras);

}  // namespace ctb::frame
