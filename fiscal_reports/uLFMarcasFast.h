#pragma once
// The places the loaders leave in their statements for the template view to
// fill: written by the loaders, found and replaced by the view.

namespace ctb::fiscal_reports::marcas {

inline constexpr char CamposLinha[] = "--***CAMPOS_FAST***";
inline constexpr char CamposBloco[] = "/***CAMPOS_FAST***/";
inline constexpr char CamposCabecalho[] = "--***CAMPOS_CABECALHO***";
inline constexpr char JoinFast[] = "/***JOIN_FAST***/";
inline constexpr char CampoGroup[] = "/***CampoGroup***/";

}  // namespace ctb::fiscal_reports::marcas
