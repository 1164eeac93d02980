#pragma once
// The fiscal-book movement loader: the period's book lines, documents and items
// as one of eight statements, chosen by the loader switches. The registers, the
// assessments and the reports by place read its columns by name.

#include "uLFRelatoriosContexto.h"
#include "uLFRelatoriosFiltro.h"

#include <QString>
#include <memory>

namespace ctb::db {
class Query;
}

namespace ctb::fiscal_reports {

enum class InstrucaoMvto {
    PorCFOPAliquota,     // items by CFOP, COFINS and PIS rate
    PorUF,               // book lines by state
    PorUFCFOP,           // by state, CFOP and its text
    PorMunicipioUF,      // by municipality and state
    PorMunicipioUFCFOP,  // by municipality, state, CFOP and its text
    PorNatureza,         // items by operation and nature
    PorCFOP,             // book lines by CFOP
    Detalhe,             // one row per document line
};

// The statement the switches pick, and whether its filters work on documents and
// items (item level) or on book lines.
template <class Instrucao>
struct Escolha {
    Instrucao instrucao;
    bool nivelItem;
    friend bool operator==(const Escolha&, const Escolha&) = default;
};
using EscolhaMvto = Escolha<InstrucaoMvto>;
EscolhaMvto EscolherInstrucaoMvto(const FlagsLF& flags);

// The statement opened on the shared connection; the caller owns it. Blank texts
// add no condition; `sImportacao` "S" keeps only CFOP group 3, "N" drops it. A
// database error reaches the caller as it is. Book-line statements take no
// item-level filters: such a switch set is refused with db::UsageError.
std::unique_ptr<db::Query> CarregaMvtoFiscal(const ContextoRelatorio& ctx, const FiltroLF& filtro,
                                             const FlagsLF& flags, const QString& sImportacao = QString());

// Puts the loader into the report window's search.
void RegistrarCarregaMvtoFiscal();

}  // namespace ctb::fiscal_reports
