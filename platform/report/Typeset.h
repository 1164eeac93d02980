#pragma once
// Fonts and text measuring shared by the engine and the painters (inside the
// report library only).

#include "PageModel.h"

#include <QFont>
#include <QImage>
#include <QStringList>

namespace ctb::report::detail {

// Text laid out to fill its box exactly may overrun it by a rounding hair: what
// a box holds, mm, beyond its width.
constexpr double FolgaMm = 0.05;

// The Qt font for a report font, in points, unhinted so that text measures the
// same on every device.
QFont qtFont(const Font& font);

// Measures at a fixed resolution, so that layout never depends on the screen.
class TextMeasure {
public:
    TextMeasure();
    double lineHeightMm(const Font& font);
    // Lines of `text` broken at word boundaries (anywhere when a word is wider
    // than the width); line breaks in the text are kept. `sources`, when given,
    // gets each line as it stood in the text, its blanks and line break kept, so
    // that joined they give the text back.
    QStringList wrap(const QString& text, const Font& font, double widthMm, QStringList* sources = nullptr);
    // The text's first line cut by characters where the width ends, trailing
    // blanks dropped: what fits of a line, never a whole word less.
    QString cut(const QString& text, const Font& font, double widthMm);
    // The width of the text's first line, trailing blanks left out.
    double widthMm(const QString& text, const Font& font);

private:
    const QFont& cached(const Font& font);
    QImage m_device;
    std::vector<std::pair<Font, QFont>> m_fonts;
    std::vector<std::pair<Font, double>> m_heights;
};

// Lines of at most `width` characters, as a character printer holds them: broken
// between words, a word longer than the width broken where the line ends, line
// breaks in the text kept. `sources`, when given, gets each line with the blank
// or line break after it, so that joined and wrapped again they give the same lines.
QStringList wrapColumns(const QString& text, int width, QStringList* sources = nullptr);

}  // namespace ctb::report::detail
