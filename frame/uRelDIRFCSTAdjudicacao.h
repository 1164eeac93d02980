#pragma once
// Three registers of the report data module over its datasets as the openers
// and the assessment builders leave them: the DIRF information (the documents
// with taxes to subtract, then the entries' and the exits' totals), PIS/COFINS
// by CST (grouped by the PIS CST with the group's sums) and the ICMS credit
// adjudication (one line per sale, the count and the ST paid).

#include "Report.h"

#include <memory>

namespace ctb::frame {

class TdmRelCTB;

std::unique_ptr<report::Report> RelDIRF(TdmRelCTB& dm);
std::unique_ptr<report::Report> RelConsPisCofinsPorCST(TdmRelCTB& dm);
std::unique_ptr<report::Report> RelAdjCredICMS(TdmRelCTB& dm);

}  // namespace ctb::frame
