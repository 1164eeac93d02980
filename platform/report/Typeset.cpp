/*
 * Turns report fonts into Qt fonts, and measures and breaks text with them against an in-memory
 * image of fixed resolution. TextMeasure holds that image and keeps the fonts and line heights it
 * has worked out, looked up by report font. Its wrap() breaks by measured width and cut() keeps
 * what fits of one line, while wrapColumns() counts characters and measures nothing. textWidthMm()
 * and drawnRect() build a measurer for the one call, so nothing is kept between calls.
 */
#include "Typeset.h"
#include "TextWidth.h"

#include <QFontMetricsF>
#include <QTextLayout>

namespace ctb::report {

QString fontFamilyFor(const QString& family)
{
    // Metric-compatible stand-ins, so that columns designed for these fonts line up.
    if (family.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Sans");
    if (family.compare(QLatin1String("Courier New"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Mono");
    if (family.compare(QLatin1String("Times New Roman"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Serif");
    return family;
}

namespace detail {

namespace {
constexpr double MeasureDpi = 720;
// 720 / 25.4 is about 28.35 pixels to the millimetre; widths are multiplied by it going into Qt
// and divided by it coming out.
constexpr double PxPerMm = MeasureDpi / 25.4;
}  // namespace

QFont qtFont(const Font& f)
{
    QFont q(fontFamilyFor(f.family));
    q.setPointSizeF(f.size);
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    q.setHintingPreference(QFont::PreferNoHinting);
    q.setKerning(false);
    return q;
}

TextMeasure::TextMeasure() : m_device(1, 1, QImage::Format_Mono)
{
    const int dpm = qRound(MeasureDpi / 0.0254);
    m_device.setDotsPerMeterX(dpm);
    m_device.setDotsPerMeterY(dpm);
}

// The reference points into m_fonts, and adding another font may move the vector's storage: use it
// at once or copy it, as widthMm() and cut() do.
const QFont& TextMeasure::cached(const Font& font)
{
    for (const auto& [f, q] : m_fonts)
        if (f == font)
            return q;
    m_fonts.emplace_back(font, qtFont(font));
    return m_fonts.back().second;
}

double TextMeasure::lineHeightMm(const Font& font)
{
    for (const auto& [f, h] : m_heights)
        if (f == font)
            return h;
    const double h = QFontMetricsF(cached(font), &m_device).lineSpacing() / PxPerMm;
    m_heights.emplace_back(font, h);
    return h;
}

QStringList TextMeasure::wrap(const QString& text, const Font& font, double widthMm, QStringList* sources)
{
    QStringList lines;
    QString t = text;
    t.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    t.replace(u'\r', QChar::LineSeparator).replace(u'\n', QChar::LineSeparator);
    // Breaks at the end add no empty lines, while those inside do: "a\n\nb" gives three lines.
    // Text of breaks alone gives none.
    while (t.endsWith(QChar::LineSeparator))
        t.chop(1);
    if (t.isEmpty())
        return lines;
    QTextLayout layout(t, cached(font), &m_device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the next createLine(), since it decides where this line
        // ends and the next one starts.
        line.setLineWidth(widthMm * PxPerMm);
        QString s = t.mid(line.textStart(), line.textLength());
        if (sources)
            *sources << QString(s).replace(QChar::LineSeparator, u'\n');
        s.remove(QChar::LineSeparator);
        while (s.endsWith(u' '))
            s.chop(1);
        lines << s;
    }
    layout.endLayout();
    return lines;
}

namespace {

QString firstLine(const QString& text)
{
    qsizetype fim = text.size();
    for (const QChar c : {QChar(u'\r'), QChar(u'\n')})
        if (const qsizetype i = text.indexOf(c); i >= 0 && i < fim)
            fim = i;
    return text.left(fim);
}

// Measured at a large size and scaled back: at a small size the engine rounds
// the font to whole pixels, which overruns a line the paper holds exactly.
constexpr double Escala = 64;

}  // namespace

double TextMeasure::widthMm(const QString& text, const Font& font)
{
    QString t = firstLine(text);
    while (t.endsWith(u' '))
        t.chop(1);
    QFont grande = cached(font);
    // A 10-point font is measured at 640 points and the advance divided by 64 again.
    grande.setPointSizeF(font.size * Escala);
    return QFontMetricsF(grande, &m_device).horizontalAdvance(t) / Escala / PxPerMm;
}

QString TextMeasure::cut(const QString& text, const Font& font, double widthMm)
{
    QString t = firstLine(text);
    QFont grande = cached(font);
    grande.setPointSizeF(font.size * Escala);
    const QFontMetricsF fm(grande, &m_device);
    const double limite = (widthMm + FolgaMm) * PxPerMm * Escala;
    if (fm.horizontalAdvance(t) > limite) {
        // Halving search: `cabe` characters are known to fit and `nao` to be too many, until they
        // are neighbours. With 5 characters of which 3 fit, the pair goes 0/5, 2/5, 3/5, 3/4, and
        // 3 are kept.
        qsizetype cabe = 0, nao = t.size();
        while (nao - cabe > 1) {
            const qsizetype meio = (cabe + nao) / 2;
            (fm.horizontalAdvance(t.left(meio)) <= limite ? cabe : nao) = meio;
        }
        t.truncate(cabe);
    }
    while (t.endsWith(u' '))
        t.chop(1);
    return t;
}

QStringList wrapColumns(const QString& text, int width, QStringList* sources)
{
    QStringList lines;
    // At width 0 the loop that splits a long word would take nothing off it and never end.
    width = std::max(width, 1);
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    while (t.endsWith(u'\n'))
        t.chop(1);
    const QStringList paragraphs = t.split(u'\n');
    for (int p = 0; p < paragraphs.size(); ++p) {
        const int first = int(lines.size());
        QString line;
        // Runs of blanks shrink to one. At width 5, "ab cdefghij k" gives "ab", "cdefg" and "hij
        // k": the rest of a split word stays open for the next word.
        for (QString word : paragraphs[p].split(u' ', Qt::SkipEmptyParts)) {
            if (!line.isEmpty() && line.size() + 1 + word.size() <= width) {
                line += u' ' + word;
                continue;
            }
            if (!line.isEmpty())
                lines << line;
            while (word.size() > width) {
                lines << word.left(width);
                word.remove(0, width);
            }
            line = word;
        }
        // Also adds the empty line of an empty paragraph, so empty text gives one empty line here
        // and none in TextMeasure::wrap().
        lines << line;
        if (sources) {
            // A split word gets a blank at the split too; its pieces fill the width, so wrapping
            // again cannot join them.
            for (int i = first; i < lines.size(); ++i)
                *sources << lines[i] + (i + 1 < lines.size() ? u' ' : u'\n');
        }
    }
    return lines;
}

}  // namespace detail

double textWidthMm(const QString& text, const Font& font)
{
    return detail::TextMeasure().widthMm(text, font);
}

QStringList wrapColumns(const QString& text, int width) { return detail::wrapColumns(text, width); }

QRectF drawnRect(const Item& text)
{
    detail::TextMeasure measure;
    const double width = measure.widthMm(text.text, text.font);
    const QRectF& box = text.rect;
    // In a box from 10 to 50, a text 60 wide starts at -10 when right-aligned, and at 0 when
    // centred.
    const double left = text.align == Align::Right    ? box.right() - width
                        : text.align == Align::Center ? box.center().x() - width / 2
                                                      : box.left();
    return {left, box.top(), width, measure.lineHeightMm(text.font)};
}

}  // namespace ctb::report
