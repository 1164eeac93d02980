#pragma once
// The ICMS and IPI figures by municipality and by state (landscape): the
// entries by place and CFOP, the entries' summary by place after a rule, then
// the same for the exits.

#include "Report.h"

#include <memory>

namespace ctb::frame {

class TdmRelCTB;

std::unique_ptr<report::Report> RelApurPorMunic(TdmRelCTB& dm);
std::unique_ptr<report::Report> RelApurPorUF(TdmRelCTB& dm);

}  // namespace ctb::frame
