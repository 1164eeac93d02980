#pragma once
// The dynamic list (frxDinamico) over JvMDDinamico: the first row's title,
// a heading at each change of Quebra, a line per row, and the count.

#include "Report.h"

#include <memory>

namespace ctb::frame {

class TdmRelCTB;

std::unique_ptr<report::Report> RelDinamico(TdmRelCTB& dm);

}  // namespace ctb::frame
