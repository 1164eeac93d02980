#pragma once
// The page model: what a prepared report is, page by page. Every output (preview,
// printer, PDF, text) is drawn from it, and tests read it. Positions are in
// millimetres from the paper's top left corner.

#include "Value.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QImage;

namespace ctb::report {

enum class Unit { Millimetre, Point, Pixel96 };

// Millimetres in one unit: a point is 1/72 inch, a pixel 1/96 inch.
constexpr double mmPer(Unit u)
{
    return u == Unit::Point ? 25.4 / 72.0 : u == Unit::Pixel96 ? 25.4 / 96.0 : 1.0;
}
constexpr double toMm(double v, Unit u) { return v * mmPer(u); }
constexpr double fromMm(double mm, Unit u) { return mm / mmPer(u); }

enum class Orientation { Portrait, Landscape };

// Paper as designed (portrait width and height), orientation and margins, in mm.
struct PageSetup {
    double widthMm = 210, heightMm = 297;
    Orientation orientation = Orientation::Portrait;
    double leftMm = 10, topMm = 10, rightMm = 10, bottomMm = 10;

    static PageSetup a4() { return {}; }
    static PageSetup letter() { return {215.9, 279.4}; }
    static PageSetup custom(double widthMm, double heightMm) { return {widthMm, heightMm}; }
    PageSetup& landscape()
    {
        orientation = Orientation::Landscape;
        return *this;
    }
    PageSetup& margins(double left, double top, double right, double bottom)
    {
        leftMm = left, topMm = top, rightMm = right, bottomMm = bottom;
        return *this;
    }
    // The sheet as it prints, after the orientation.
    double pageWidth() const { return orientation == Orientation::Portrait ? widthMm : heightMm; }
    double pageHeight() const { return orientation == Orientation::Portrait ? heightMm : widthMm; }
};

// Font of a report object as the forms name it; "Arial", "Courier New" and
// "Times New Roman" print in the metric-compatible Liberation fonts.
struct Font {
    QString family = QStringLiteral("Arial");
    double size = 8;  // points
    bool bold = false, italic = false, underline = false;
    friend bool operator==(const Font&, const Font&) = default;
};
QString fontFamilyFor(const QString& family);

enum class Align { Left, Right, Center };

enum class BandType {
    Title, PageHeader, ColumnHeader, SectionHeader, GroupHeader, Detail, SubDetail, Child,
    GroupFooter, SectionFooter, Summary, ColumnFooter, PageFooter
};

// The value behind a printed text, for outputs that keep numbers and dates as
// such (spreadsheets). Literal texts, texts a callback set and the lines of a
// wrapped text are Text.
struct Printed {
    enum class Kind { Text, Number, Date, Time, DateTime };
    Kind kind = Kind::Text;
    db::Value value;  // Number: Int, Scaled or Double; the others: Date, Time or DateTime
    QString format;   // the pattern it printed with; empty: its kind's plain form
    QString caption;  // printed before it ("Folha: ")
};

struct Item {
    enum class Kind { Text, Line, Frame, Image };
    Kind kind = Kind::Text;
    QRectF rect;  // a line runs from rect.topLeft() to rect.bottomRight()
    QString text;
    Font font;
    Align align = Align::Left;
    QColor color = Qt::black;
    double penMm = 0.2;  // lines and frames
    QColor fill;         // frames; invalid: not filled
    std::shared_ptr<const QImage> image;
    QString name;  // the report object that printed it
    QString band;  // the band it was printed in
    BandType bandType = BandType::Detail;
    // A header printed again at the top of a further page (page and column
    // headers, a section header that repeats).
    bool repeated = false;
    int line = 0;  // line of a wrapped text (0 for the first)
    // A wrapped text's line as it stood in the text (blanks and line break kept),
    // for outputs that wrap it again in their own columns; empty for other texts.
    QString source;
    bool cut = false;  // one line cut at its box (ReportObject::cut)
    bool shortened = false;  // a cut text that lost characters at its box's edge
    // The page's number as the engine printed it (value and format in `value`),
    // for outputs that split a page and number the parts.
    bool pageNumber = false;
    Printed value;  // texts
};

struct Page {
    double widthMm = 210, heightMm = 297;
    std::vector<Item> items;

    std::vector<const Item*> texts() const;
    // Texts printed by one object, top to bottom as printed.
    QStringList textsOf(const QString& name) const;
    // The first item an object printed, or nullptr.
    const Item* find(const QString& name) const;
    // The first item showing exactly this text, or nullptr.
    const Item* findText(const QString& text) const;
    // The page's texts in reading order (top to bottom, then left to right),
    // one line per row of texts.
    QString plainText() const;
};

struct Document {
    QString name;   // the report's name
    QString title;  // the window and file title
    std::vector<Page> pages;
    PageSetup setup;  // paper, orientation and margins the report was laid out on
    int firstPageNumber = 1;

    int pageCount() const { return int(pages.size()); }
};

}  // namespace ctb::report
