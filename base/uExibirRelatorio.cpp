#include "uExibirRelatorio.h"

#include "Preview.h"
#include "Report.h"

namespace ug {

void ExibirRelatorioFR(ctb::report::Report& relatorio) { ctb::report::preview(relatorio); }

}  // namespace ug
