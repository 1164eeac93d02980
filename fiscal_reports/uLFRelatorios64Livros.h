#pragma once
// The ICMS/IPI registers of entries and of exits: one block of lines per book
// line, a label line for a cancelled or denied document, a rule, the totals and
// the summaries. They append to the window's cdsVertical.

#include "uLFRelatoriosRotinas.h"

namespace ctb::fiscal_reports {

class TfmLFRelatorios64;

// The queries in `a.consultas`: detail, by item (operation), by state, by state
// and CFOP. A failure shows "Erro: ao gerar Relatório dos Livros de ..." and
// stops the search; the lines already appended stay and the detail is closed.
void MontarRelLivroEntrada(TfmLFRelatorios64& janela, const ArgumentosLF& a);
void MontarRelLivroSaida(TfmLFRelatorios64& janela, const ArgumentosLF& a);

// Puts both builders into the window's search.
void RegistrarLivrosIcmsIpi();

}  // namespace ctb::fiscal_reports
