#pragma once
// TdmRelCTB: the report data module. A caller builds the statements of a
// register; an opener takes them, with their bound values, into the module's
// own datasets, whose columns are fixed, totals the valid documents and shows
// the register. The module is created by whichever caller needs it and freed by
// its callers.

#include "ClientDataSet.h"
#include "Form.h"
#include "Query.h"

#include <QDate>
#include <functional>
#include <vector>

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

    // The assessment registers, the DIRF information, PIS/COFINS by CST and the
    // ICMS credit adjudication. The queries take the caller's statements (the
    // entries' rows carry the header values); the client datasets are filled by
    // the assessment builders before the opener runs.
    db::Query quLFApurIcmsENT, quLFApurIcmsSAI, quLFApurIpiENT, quLFApurIpiSAI, quLFApurPisCofins,
        quLFApurPisCofinsSAI, quLFApurIR;
    db::Query quLFDIRF, quLFDIRFTotaisENT, quLFDIRFTotaisSAI, quLFConsPisCofinsPorCST;
    db::ClientDataSet cdsLFApurIcmsSubEnt{QStringLiteral("cdsLFApurIcmsSubEnt")},
        cdsLFApurIcmsTotEnt{QStringLiteral("cdsLFApurIcmsTotEnt")},
        cdsLFApurIcmsSubSAI{QStringLiteral("cdsLFApurIcmsSubSAI")},
        cdsLFApurIcmsTotSAI{QStringLiteral("cdsLFApurIcmsTotSAI")};
    db::ClientDataSet cdsLFApurIpiSubEnt{QStringLiteral("cdsLFApurIpiSubEnt")},
        cdsLFApurIpiTotEnt{QStringLiteral("cdsLFApurIpiTotEnt")},
        cdsLFApurIpiSubSai{QStringLiteral("cdsLFApurIpiSubSai")},
        cdsLFApurIpiTotSai{QStringLiteral("cdsLFApurIpiTotSai")};
    db::ClientDataSet cdsLFApurPisCofinsSubEnt{QStringLiteral("cdsLFApurPisCofinsSubEnt")},
        cdsLFApurPisCofinsTotEnt{QStringLiteral("cdsLFApurPisCofinsTotEnt")},
        cdsLFApurPisCofinsSubSAI{QStringLiteral("cdsLFApurPisCofinsSubSAI")},
        cdsLFApurPisCofinsTotSAI{QStringLiteral("cdsLFApurPisCofinsTotSAI")};
    // Credit, debit and balance lines of the assessment (ICMS and IPI share theirs).
    db::ClientDataSet cdsLFApurIpiIcmsMensCred{QStringLiteral("cdsLFApurIpiIcmsMensCred")},
        cdsLFApurIpiIcmsMensDeb{QStringLiteral("cdsLFApurIpiIcmsMensDeb")},
        cdsLFApurIpiIcmsMensApur{QStringLiteral("cdsLFApurIpiIcmsMensApur")},
        cdsLFApurPisCofinsMensCred{QStringLiteral("cdsLFApurPisCofinsMensCred")},
        cdsLFApurPisCofinsMensDeb{QStringLiteral("cdsLFApurPisCofinsMensDeb")},
        cdsLFApurPisCofinsMensApur{QStringLiteral("cdsLFApurPisCofinsMensApur")};
    // The balances carried to the next period (LINHA) and the differences between
    // the stored balances and the register (MENSAGEM).
    db::ClientDataSet cdsLFApurIpiIcmsSaldosTransp{QStringLiteral("cdsLFApurIpiIcmsSaldosTransp")},
        cdsLFApurIcmsMensDIF{QStringLiteral("cdsLFApurIcmsMensDIF")},
        cdsLFApurIpiMensDIF{QStringLiteral("cdsLFApurIpiMensDIF")};
    db::ClientDataSet cdsLFAdjCredICMS{QStringLiteral("cdsLFAdjCredICMS")};
    // The client datasets above, which the assessment and adjudication builders fill.
    std::vector<db::ClientDataSet*> DadosConstrutores();

    // Entries and exits of the tax. Each shows its register modal; a statement
    // that lacks a column, or a database error, reaches the caller.
    void AbreFrxApurICMS(const db::Query& entradas, const db::Query& saidas);
    void AbreFrxApurIPI(const db::Query& entradas, const db::Query& saidas);
    // With "Descrição da Natureza" ticked in the fiscal-book report window, the
    // CFOP column of both statements carries the operation's description.
    void AbreFrxApurPisCofins(const db::Query& entradas, const db::Query& saidas);
    // The IR register prints the first statement; the second is not read.
    void AbreFrxApurIR(const db::Query& consulta, const db::Query& naoUsada);
    void AbreFrCPLF_DIRF(const db::Query& documentos, const db::Query& totaisEntradas, const db::Query& totaisSaidas);
    void AbreFrLFConsPisCofinsPorCST(const db::Query& consulta);
    // The rows are those of cdsLFAdjCredICMS; a statement given is not read.
    void AbreFrLFAdjCredICMS(const db::Query* naoUsada = nullptr);

private:
    void defineLivros();
    void defineTotais();
    void defineApuracoes();

    // ---- The registers by state and by municipality, the GARE and the dynamic
    // list (udmRelCTBEstados.cpp).
    static db::Connection& banco();
    void defineEstados();

public:
    // Entries, entries summary, exits, exits summary; the entries' rows carry the
    // header values (PERIODO, and LIVRO and PAGINA as whole numbers).
    db::Query quLFApurPorMunicENT{banco(), QStringLiteral("quLFApurPorMunicENT")},
        quLFApurPorMunicResENT{banco(), QStringLiteral("quLFApurPorMunicResENT")},
        quLFApurPorMunicSAI{banco(), QStringLiteral("quLFApurPorMunicSAI")},
        quLFApurPorMunicResSAI{banco(), QStringLiteral("quLFApurPorMunicResSAI")};
    db::Query quLFApurPorUfENT{banco(), QStringLiteral("quLFApurPorUfENT")},
        quLFApurPorUfResENT{banco(), QStringLiteral("quLFApurPorUfResENT")},
        quLFApurPorUfSAI{banco(), QStringLiteral("quLFApurPorUfSAI")},
        quLFApurPorUFResSAI{banco(), QStringLiteral("quLFApurPorUFResSAI")};
    // Each shows its register (landscape) modal; a statement that lacks a column,
    // or a database error, reaches the caller.
    void AbreFrLFApurPorMunic(const db::Query& entradas, const db::Query& resumoEntradas, const db::Query& saidas,
                              const db::Query& resumoSaidas);
    void AbreFrLFApurPorUF(const db::Query& entradas, const db::Query& resumoEntradas, const db::Query& saidas,
                           const db::Query& resumoSaidas);

    // The GARE of an assessment: its lines (the first is the one printed), its
    // tax and its payable, with the calculated due date DTVCTO.
    db::Query quGare{banco(), QStringLiteral("quGare")};
    // The clock DTVCTO follows.
    std::function<QDate()> relogio = [] { return QDate::currentDate(); };
    // Loads the assessment `codigo` and shows its GARE modal; an error is shown,
    // without abort, and goes no further.
    void AbreFrGare(int codigo);

    // The grouped list the monthly routines fill (Descricao, Quebra, tipo,
    // titulo), rows in the order added; the caller shows it (RelDinamico).
    db::ClientDataSet JvMDDinamico{QStringLiteral("JvMDDinamico")};
    void LimpaJvDinamico();
    void AdcionaJvDinamico(const QString& Descricao, const QString& Quebra, const QString& Titulo,
                           const QString& Tipo);
};

// The one instance, while a caller keeps it.
extern TdmRelCTB* dmRelCTB;

// The fiscal-book report window while it is open (subsystem 7 makes it); its
// check list "cklsOpcoesRel" holds the report's options. Empty until then.
extern ui::FormVar<ui::Form> fmLFRelatorios64;

}  // namespace ctb::frame
