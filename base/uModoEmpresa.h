#pragma once
// The company-mode setting's role for the accounting statements.

namespace ug {

// RELATORIOS_LISTA_EMPRESAS of the active company: "S" runs the accounting
// statements over the companies typed in the report window instead of the
// active one; "N" (default) does not.
bool RelatoriosPorListaDeEmpresas();

}  // namespace ug
