#pragma once
// The GARE, the state payment form of an assessment: two identical copies on
// one A4 page, filled from the first row of quGare and the active company.

#include "Report.h"

#include <QDate>
#include <memory>

namespace ctb::frame {

class TdmRelCTB;

// The due date of a tax due on day `dia`, seen on `hoje`: that day of the next
// month (its last day when the month is shorter), moved back to a business day,
// as "dd/mm/yyyy"; empty for day 0.
QString VencimentoGare(int dia, const QDate& hoje);

std::unique_ptr<report::Report> RelGare(TdmRelCTB& dm);

}  // namespace ctb::frame
