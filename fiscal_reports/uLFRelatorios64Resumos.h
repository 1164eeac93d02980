#pragma once
// The summaries that close the book registers: by CFOP and by state, each in
// blocks of equal keys with a subtotal line per block; the lists by state and
// CFOP; and the totals printers that follow a list with one line per state or
// per municipality. They append to the window's cdsVertical and run no SQL:
// each reads, by column name in any case, a query its caller opened. A closed
// query or a missing column fails, naming it, and reaches the caller.

#include "uLFRelatoriosRotinas.h"

namespace ctb::db {
class Query;
}

namespace ctb::fiscal_reports {

class TfmLFRelatorios64;

// The register's queries in `a.consultas`, in its loaders' order: detail, by
// item (or by operation nature), by state, by state and CFOP.

// By CFOP, from the second query. With `partilha` (the register printed the
// interstate share) the ICMS column and its total take ICMSREM as well. Option
// 5 ("Base ICMS com 4 decimais"): every amount of the entries' summary, only
// the ICMS base of the exits'. The entries' totals run truncated to cents.
void MontarRelLivroEntradaResumoCFOP(TfmLFRelatorios64& janela, const ArgumentosLF& a, bool partilha);
void MontarRelLivroSaidaResumoCFOP(TfmLFRelatorios64& janela, const ArgumentosLF& a, bool partilha);
void MontarRelLivroEntradaResumoCFOP_PIS_COFINS(TfmLFRelatorios64& janela, const ArgumentosLF& a);
void MontarRelLivroSaidaResumoCFOP_PIS_COFINS(TfmLFRelatorios64& janela, const ArgumentosLF& a);
// Both ISSQN registers.
void MontarRelLivroSaidaResumoCFOP_ISSQN(TfmLFRelatorios64& janela, const ArgumentosLF& a);

// By state, from the third query.
void MontarRelLivroEntradaResumoUF(TfmLFRelatorios64& janela, const ArgumentosLF& a);
void MontarRelLivroSaidaResumoUF(TfmLFRelatorios64& janela, const ArgumentosLF& a);

// One line per row of the fourth query, then the state totals of the third.
// The exit register with option 5 shows the list's ICMS base with four decimals.
void MontarRelLivroResumoUF_CFOP(TfmLFRelatorios64& janela, const ArgumentosLF& a);
void MontarRelLivroResumoUF_CFOP_PIS_COFINS(TfmLFRelatorios64& janela, const ArgumentosLF& a);
void MontarRelLivroResumoUF_CFOP_ISSQN(TfmLFRelatorios64& janela, const ArgumentosLF& a);
// The interstate share by state, from the second query; the caller closes it with its rule.
void MontarRelLivroResumoPartilhaUF_CFOP(TfmLFRelatorios64& janela, const ArgumentosLF& a);
// The assessments' list by place and CFOP: a rule, the header, a rule and a line
// per row; the place is the state, or MUNICIPIO "/" the state.
void MontarListaPorLugar(TfmLFRelatorios64& janela, db::Query& porLugarCFOP, bool municipio);

// One line per row of a query grouped by state (or municipality and state),
// between two rules, the key right-aligned under the list's description.
void Imprimir_Totais_por_UF(TfmLFRelatorios64& janela, db::Query& porUF);
void Imprimir_Totais_por_Municipio(TfmLFRelatorios64& janela, db::Query& porMunicipio);
void Imprimir_Totais_por_UF_PIS_COFINS(TfmLFRelatorios64& janela, db::Query& porUF);
void Imprimir_Totais_por_UF_ISSQN(TfmLFRelatorios64& janela, db::Query& porUF);

}  // namespace ctb::fiscal_reports
