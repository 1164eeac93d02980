#pragma once
// Measuring a line before a report is laid out, as the engine will lay it out.

#include "PageModel.h"

namespace ctb::report {

// The width a one-line text takes in the font, in millimetres, trailing blanks
// left out.
double textWidthMm(const QString& text, const Font& font);

}  // namespace ctb::report
