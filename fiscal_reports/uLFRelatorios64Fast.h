#pragma once
// The template view of the fiscal-book report window ("Utilizar Novo
// Visualizador"): the statements the last search kept, rewritten to carry the
// period, book, page and options, shown through the report data module's
// registers.

#include <QString>

namespace ctb::fiscal_reports {

class TfmLFRelatorios64;
class TfmLFRelatorios64Impressao;

// Rewrites copies of the key's kept statements with the header data of the print
// form and the window's options, and shows the key's template. False, having
// done nothing, for a key without a template.
bool MostrarModeloFast(TfmLFRelatorios64& janela, const TfmLFRelatorios64Impressao& impressao,
                       const QString& relatorio);

// Makes MostrarModeloFast the window's template view.
void RegistrarVisualizadorFast();

}  // namespace ctb::fiscal_reports
