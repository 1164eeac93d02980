#pragma once
// The preview of the module's registers: the report laid out, then the engine's
// preview, modal, with print and the engine's save formats.

namespace ctb::report {
class Report;
}

namespace ug {

// Prepares the report and shows its preview modal; returns when it closes. The
// preview keeps the pages it was given, so the report's datasets (and the data
// module holding them) may be freed as soon as it returns.
void ExibirRelatorioFR(ctb::report::Report& relatorio);

}  // namespace ug
