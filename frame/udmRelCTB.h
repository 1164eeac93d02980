#pragma once
// TdmRelCTB: the report data module. A caller builds the statements of a
// register; an opener takes them, with their bound values, into the module's
// own datasets, whose columns are fixed, totals the valid documents and shows
// the register. The module is created by whichever caller needs it and freed by
// its callers.

#include "ClientDataSet.h"
#include "Query.h"

namespace ctb::frame {

class TdmRelCTB {
public:
    TdmRelCTB();
    ~TdmRelCTB();
    TdmRelCTB(const TdmRelCTB&) = delete;
    TdmRelCTB& operator=(const TdmRelCTB&) = delete;

    // The ICMS/IPI books (entries and exits alike): documents, then the summaries
    // by operation, by state and CFOP, and by state.
    db::Query quLFEntSaiIcmsIPI, quLFIcmsIpiPorOper, quLFIcmsIpiPorUfOper, quLFIcmsIpiPorUf;
    // The PIS/COFINS books, the same four.
    db::Query quLFEntSaiPisCofins, quLFPisCofinsPorOper, quLFPisCofinsPorUfOper, quLFPisCofinsPorUf;
    // The ISSQN book of exits, the same four.
    db::Query quLFSaidaIssqn, quLFIssqnPorOper, quLFISSQNPorUfOper, quLFIssqnPorUf;
    // One row each: the totals of the book's documents that are not cancelled.
    db::ClientDataSet cdsLFTotalIcmsIpi, cdsLFTotalPisCofins, cdsLFTotalIssqn;

    // The book openers take the caller's statements in this order: documents, by
    // operation, by state and CFOP, by state. Each shows its register modal; a
    // statement that lacks a column of the module's dataset, or a database
    // error, reaches the caller.
    void AbreFrxLFSaidaIcmsIpi(const db::Query& livro, const db::Query& porOperacao, const db::Query& porUfOperacao,
                               const db::Query& porUf);
    void AbreFrxLFEntradaIcmsIpi(const db::Query& livro, const db::Query& porOperacao,
                                 const db::Query& porUfOperacao, const db::Query& porUf);
    void AbreFrxLFSaidaPisCofins(const db::Query& livro, const db::Query& porOperacao,
                                 const db::Query& porUfOperacao, const db::Query& porUf);
    void AbreFrxLFEntradaPisCofins(const db::Query& livro, const db::Query& porOperacao,
                                   const db::Query& porUfOperacao, const db::Query& porUf);
    void AbreFrxLFSaidaIssqn(const db::Query& livro, const db::Query& porOperacao, const db::Query& porUfOperacao,
                             const db::Query& porUf);

private:
    void defineLivros();
    void defineTotais();
};

// The one instance, while a caller keeps it.
extern TdmRelCTB* dmRelCTB;

}  // namespace ctb::frame
