#pragma once
// Measuring a line before a report is laid out, as the engine will lay it out,
// and wrapping a text in character columns as a character printer does.

#include "PageModel.h"

#include <QStringList>

namespace ctb::report {

// The width a one-line text takes in the font, in millimetres, trailing blanks
// left out.
double textWidthMm(const QString& text, const Font& font);

// Where a printed text stands as the outputs draw it, never clipped: the top
// of its box, its font's line high, as wide as its text measures, placed in its
// box by its alignment. A text that fits lies within its box; a wider one runs
// past it on the side its alignment leaves open.
QRectF drawnRect(const Item& text);

// Lines of at most `width` characters, as a character printer wraps a text:
// broken between words, a word longer than the width where the line ends, line
// breaks in the text kept.
QStringList wrapColumns(const QString& text, int width);

}  // namespace ctb::report
