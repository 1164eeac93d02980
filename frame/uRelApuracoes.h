#pragma once
// The assessment registers of the report data module: ICMS, IPI and PIS/COFINS
// in one layout (entries and exits by CFOP, their subtotals and totals, the
// credit, debit and balance lines and, for ICMS and IPI, the balances carried
// and the differences), and the IR register in the same shape. Over the
// module's datasets as the openers and the assessment builders leave them.

#include "Report.h"

#include <memory>

namespace ctb::frame {

class TdmRelCTB;

enum class Apuracao { Icms, Ipi, PisCofins };

std::unique_ptr<report::Report> RelApuracao(TdmRelCTB& dm, Apuracao imposto);

// The IR rows of quLFApurIR by CFOP with their totals.
std::unique_ptr<report::Report> RelApuracaoIR(TdmRelCTB& dm);

}  // namespace ctb::frame
