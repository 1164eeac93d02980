#pragma once
// The PIS/COFINS registers (a PIS line and a COFINS line per book line) and the
// ISSQN registers (one line per service line, the tax debited or withheld by
// the operation) of entries and exits, then their totals and summaries. They
// append to the window's cdsVertical.

#include "uLFRelatoriosRotinas.h"

namespace ctb::fiscal_reports {

class TfmLFRelatorios64;

// The queries in `a.consultas`: detail, by operation, by state, by state and
// CFOP. A failure shows "Erro: ao gerar Relatório dos Livros de ..." and stops
// the search; the lines already appended stay and the detail is closed.
void MontarRelLivroEntradaPIS_COFINS(TfmLFRelatorios64& janela, const ArgumentosLF& a);
void MontarRelLivroSaidaPIS_COFINS(TfmLFRelatorios64& janela, const ArgumentosLF& a);
void MontarRelLivroEntradaISSQN(TfmLFRelatorios64& janela, const ArgumentosLF& a);
void MontarRelLivroSaidaISSQN(TfmLFRelatorios64& janela, const ArgumentosLF& a);

// Puts the four builders into the window's search.
void RegistrarLivrosPisIss();

}  // namespace ctb::fiscal_reports
