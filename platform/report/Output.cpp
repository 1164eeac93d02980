#include "Output.h"

#include "Report.h"
#include "SaveWhole.h"
#include "Typeset.h"

#include "PtBr.h"

#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <climits>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "Messages.h"

namespace ctb::report {

void paintPage(const Page& page, QPainter& painter, double dpi)
{
    const double s = dpi / 25.4;
    auto px = [s](const QRectF& r) { return QRectF(r.x() * s, r.y() * s, r.width() * s, r.height() * s); };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The font and pen are set only when they change: most texts of a page
    // share them, and making a font for each costs more than drawing it.
    const Font* font = nullptr;
    std::optional<QColor> textPen;
    for (const Item& it : page.items) {
        switch (it.kind) {
        case Item::Kind::Text: {
            if (textPen != it.color) {
                painter.setPen(it.color);
                textPen = it.color;
            }
            if (!font || !(*font == it.font)) {
                painter.setFont(detail::qtFont(it.font));
                font = &it.font;
            }
            int flags = Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine;
            flags |= it.align == Align::Right ? Qt::AlignRight : it.align == Align::Center ? Qt::AlignHCenter : Qt::AlignLeft;
            painter.drawText(px(it.rect), flags, it.text);
            break;
        }
        case Item::Kind::Line: {
            QPen pen(it.color, it.penMm * s);
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            textPen.reset();
            painter.drawLine(QPointF(it.rect.left() * s, it.rect.top() * s),
                             QPointF(it.rect.right() * s, it.rect.bottom() * s));
            break;
        }
        case Item::Kind::Frame: {
            QPen pen(it.color, it.penMm * s);
            pen.setJoinStyle(Qt::MiterJoin);
            painter.setPen(it.penMm > 0 ? pen : QPen(Qt::NoPen));
            textPen.reset();
            painter.setBrush(it.fill.isValid() ? QBrush(it.fill) : QBrush(Qt::NoBrush));
            painter.drawRect(px(it.rect));
            painter.setBrush(Qt::NoBrush);
            break;
        }
        case Item::Kind::Image:
            if (it.image)
                painter.drawImage(px(it.rect), *it.image);
            break;
        }
    }
    painter.restore();
}

QImage renderPage(const Page& page, double dpi)
{
    const double s = dpi / 25.4;
    QImage image(QSize(qCeil(page.widthMm * s), qCeil(page.heightMm * s)), QImage::Format_RGB32);
    const int dpm = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(page, painter, dpi);
    return image;
}

namespace {

QPageLayout layoutOf(const Document& doc)
{
    const PageSetup& p = doc.setup;
    return QPageLayout(QPageSize(QSizeF(p.widthMm, p.heightMm), QPageSize::Millimeter, QString(),
                                 QPageSize::ExactMatch),
                       p.orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(), QPageLayout::Millimeter);
}

}  // namespace

bool savePdf(const Document& doc, const QString& path)
{
    // Written whole and moved into place, as every output is.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    {
        QPdfWriter writer(&file);
        writer.setResolution(600);
        writer.setTitle(doc.title);
        writer.setCreator(QStringLiteral("TavoCtb"));
        writer.setPageLayout(layoutOf(doc));
        QPainter painter;
        if (!painter.begin(&writer))
            return false;
        for (int i = 0; i < doc.pageCount(); ++i) {
            if (i > 0)
                writer.newPage();
            paintPage(doc.pages[i], painter, writer.resolution());
        }
        if (!painter.end())
            return false;
    }
    return file.commit();
}

void setUpPrinter(const Document& doc, QPrinter& printer)
{
    printer.setFullPage(true);
    printer.setPageLayout(layoutOf(doc));
    printer.setDocName(doc.title);
}

bool printDocument(const Document& doc, QPrinter& printer)
{
    printer.setFullPage(true);
    int from = 0, to = doc.pageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = printer.fromPage() - 1;
        to = std::min(to, printer.toPage() - 1);
    }
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const double dpi = printer.resolution();
    for (int i = from; i <= to; ++i) {
        if (i > from)
            printer.newPage();
        paintPage(doc.pages[i], painter, dpi);
    }
    return painter.end();
}

bool print(const Document& doc, QPrinter& printer)
{
    setUpPrinter(doc, printer);
    printer.setFromTo(1, std::max(1, doc.pageCount()));
    printer.setPrintRange(QPrinter::AllPages);
    if (!ui::msg::print(printer))
        return false;
    // The dialog chooses printer, copies and pages; the paper stays the report's.
    printer.setFullPage(true);
    printer.setPageLayout(layoutOf(doc));
    if (!printDocument(doc, printer))
        throw ReportError(printer.outputFileName().isEmpty()
                              ? QStringLiteral("Não foi possível imprimir na impressora %1.").arg(printer.printerName())
                              : QStringLiteral("Não foi possível gravar a impressão em %1.")
                                    .arg(printer.outputFileName()));
    return true;
}

// ---------------------------------------------------------------- text

namespace {

using detail::wrapColumns;

// Where a band stands on a text page: page and column headers start every text
// page, page and column footers end the graphic page's last one.
enum class Part { Head, Body, Foot };

Part partOf(BandType t)
{
    if (t == BandType::PageHeader || t == BandType::ColumnHeader)
        return Part::Head;
    if (t == BandType::PageFooter || t == BandType::ColumnFooter)
        return Part::Foot;
    return Part::Body;
}

// A text as the character grid prints it: its lines, the column of each, the
// row of its top and the columns it covers.
struct TextBlock {
    int row = 0;
    QStringList lines;
    std::vector<int> columns;
    int first = 0, last = 0;  // columns covered, last excluded
    BandType band = BandType::Detail;
};

struct Rule {
    int row = 0;
    int from = 0, to = 0;  // columns
    BandType band = BandType::Detail;
};

// What stands on one row of the graphic page.
struct Row {
    std::vector<const TextBlock*> texts;
    std::vector<const Rule*> rules;
    int height() const
    {
        int h = rules.empty() ? 0 : 1;
        for (const TextBlock* b : texts)
            h = std::max(h, int(b->lines.size()));
        return h;
    }
};

// One text page being filled. Rows keep their order and move down as far as
// the lines of a text above reach into their columns.
class Sheet {
public:
    // The row a row of the graphic page wanting row `row` takes.
    int where(int row, const Row& r) const
    {
        int at = std::max(row, m_last + 1);
        for (const TextBlock* b : r.texts)
            at = std::max(at, freeAt(b->first, b->last));
        for (const Rule* rule : r.rules)
            at = std::max(at, freeAt(rule->from, rule->to));
        return at;
    }
    // Lines from..from+count-1 of its texts (its rules with line 0) from row `at`.
    void place(int at, const Row& r, int from = 0, int count = INT_MAX)
    {
        for (const TextBlock* b : r.texts) {
            const int end = int(std::min<qsizetype>(b->lines.size(), qsizetype(from) + std::min(count, INT_MAX - from)));
            for (int i = from; i < end; ++i)
                put(at + i - from, b->columns[i], b->lines[i], false);
            if (end <= from)
                continue;
            if (int(m_free.size()) < b->last)
                m_free.resize(b->last, 0);
            for (int c = b->first; c < b->last; ++c)
                m_free[c] = std::max(m_free[c], at + end - from);
        }
        if (from == 0)
            for (const Rule* rule : r.rules)
                m_rules.push_back({at, {rule->from, rule->to}});
        m_last = at;
    }
    // Rows taken so far.
    int height() const { return std::max(int(m_rows.size()), m_last + 1); }
    QString text() const
    {
        Sheet s = *this;
        // Rules only fill what no text took.
        for (const auto& [row, r] : s.m_rules)
            s.put(row, r.first, QString(r.second - r.first, u'-'), true);
        for (QString& r : s.m_rows)
            while (r.endsWith(u' '))
                r.chop(1);
        return s.m_rows.join(u'\n');
    }

private:
    int freeAt(int a, int b) const
    {
        int r = 0;
        for (int c = std::max(a, 0); c < std::min(b, int(m_free.size())); ++c)
            r = std::max(r, m_free[c]);
        return r;
    }
    void put(int row, int col, const QString& text, bool rule)
    {
        if (row < 0 || text.isEmpty())
            return;
        col = std::max(col, 0);
        while (m_rows.size() <= row) {
            m_rows << QString();
            m_taken.emplace_back();
        }
        QString& r = m_rows[row];
        std::vector<bool>& t = m_taken[row];  // cells a text stands on, its blanks too
        if (r.size() < col + text.size())
            r = r.leftJustified(col + int(text.size()), u' ');
        if (t.size() < std::size_t(r.size()))
            t.resize(r.size(), false);
        for (int i = 0; i < text.size(); ++i) {
            if (rule && t[col + i])
                continue;
            r[col + i] = text[i];
            if (!rule)
                t[col + i] = true;
        }
    }

    QStringList m_rows;
    std::vector<std::vector<bool>> m_taken;
    std::vector<int> m_free;  // per column: the first row a text may take
    std::vector<std::pair<int, std::pair<int, int>>> m_rules;
    int m_last = INT_MIN / 2;  // rows above the top margin stay out, as they print nowhere
};

// The rows of the graphic page whose bands `take` accepts, each at the row
// `rowOf` gives it.
template <typename Take, typename RowOf>
std::map<int, Row> rowsOf(const std::vector<TextBlock>& texts, const std::vector<Rule>& rules, Take take, RowOf rowOf)
{
    std::map<int, Row> rows;
    for (const TextBlock& b : texts)
        if (take(b.band))
            rows[rowOf(b.row, b.band)].texts.push_back(&b);
    for (const Rule& r : rules)
        if (take(r.band))
            rows[rowOf(r.row, r.band)].rules.push_back(&r);
    return rows;
}

// Splits a graphic page that grew past the paper into text pages of at most
// `length` lines: the rows that no longer fit go on to a further page under
// the page and column headers; the footers end the last one. textsFor(n): the
// page's texts with its number grown by n, for its n-th further page.
QStringList paginate(const std::function<std::vector<TextBlock>(int)>& textsFor, const std::vector<Rule>& rules,
                     int length)
{
    const std::vector<TextBlock> texts = textsFor(0);
    auto same = [](int row, BandType) { return row; };
    const auto body = rowsOf(texts, rules, [](BandType t) { return partOf(t) != Part::Foot; }, same);

    // The headers of a further page: the column header comes up where the
    // title stood, as it does on the graphic pages after the first.
    int title = INT_MAX, columns = INT_MAX;
    for (const TextBlock& b : texts) {
        if (b.band == BandType::Title)
            title = std::min(title, b.row);
        if (b.band == BandType::ColumnHeader)
            columns = std::min(columns, b.row);
    }
    for (const Rule& r : rules)
        if (r.band == BandType::ColumnHeader)
            columns = std::min(columns, r.row);
    const int up = title < columns && columns != INT_MAX ? columns - title : 0;
    auto head = [&](int n) {
        const std::vector<TextBlock> t = textsFor(n);
        Sheet s;
        for (const auto& [row, r] : rowsOf(t, rules, [](BandType b) { return partOf(b) == Part::Head; },
                                           [up](int row, BandType b) { return b == BandType::ColumnHeader ? row - up : row; }))
            s.place(s.where(row, r), r);
        return s;
    };
    const int start = head(1).height();
    auto footOf = [&rules](const std::vector<TextBlock>& t) {
        return rowsOf(t, rules, [](BandType b) { return partOf(b) == Part::Foot; }, [](int row, BandType) { return row; });
    };

    int footHeight = 0;
    if (const auto foot = footOf(texts); !foot.empty()) {
        Sheet s;
        for (const auto& [row, r] : foot)
            s.place(s.where(row, r), r);
        footHeight = s.height() - foot.begin()->first;
    }
    const int limit = length - footHeight;  // the rows the body may take

    QStringList pages;
    Sheet sheet;
    int shift = 0;      // rows of this page are the graphic rows less this
    bool fresh = true;  // nothing but headers on the page yet
    auto further = [&](int row) {
        pages << sheet.text();
        sheet = head(int(pages.size()));
        shift = row - start;
        fresh = true;
    };
    for (const auto& [row, r] : body) {
        const bool heading = std::all_of(r.texts.begin(), r.texts.end(),
                                         [](const TextBlock* b) { return partOf(b->band) == Part::Head; }) &&
                             std::all_of(r.rules.begin(), r.rules.end(),
                                         [](const Rule* u) { return partOf(u->band) == Part::Head; });
        const int height = r.height();
        for (int from = 0; from < height;) {
            const int at = sheet.where(row - shift, r);
            const int rest = height - from;
            if (at + rest > limit && !fresh) {
                further(row);
                continue;
            }
            // A row taller than a whole page prints over as many as it needs.
            const int count = at + rest > limit ? std::max(1, limit - at) : rest;
            sheet.place(at, r, from, count);
            fresh = fresh && heading;
            from += count;
            if (from < height)
                further(row);
        }
    }
    const std::vector<TextBlock> last = textsFor(int(pages.size()));
    for (const auto& [row, r] : footOf(last))
        sheet.place(sheet.where(row, r), r);
    pages << sheet.text();
    return pages;
}

}  // namespace

QString toText(const Document& doc, const TextGrid& grid)
{
    QStringList pages;
    const double left = doc.setup.leftMm, top = doc.setup.topMm;
    int added = 0;  // text pages so far beyond the graphic ones: page numbers grow by as many
    for (const Page& page : doc.pages) {
        auto column = [&](double x) { return int(std::floor((x - left) / grid.columnMm + 0.5)); };
        auto lineOf = [&](double y) { return int(std::floor((y - top) / grid.lineMm + 0.5)); };
        // A text's control characters (a line break in a text that does not
        // wrap, a tab) as blanks: each text line stays one line in its columns.
        // Its lines come in the code page (codePageText), a character a byte, so
        // the columns counted here are the printer's.
        auto block = [&](const Item& it, const QStringList& lines) {
            TextBlock b;
            b.row = lineOf(it.rect.top());
            for (const QString& l : lines)
                b.lines << blankControls(l);
            b.band = it.bandType;
            b.first = INT_MAX, b.last = INT_MIN;
            for (const QString& l : lines) {
                const int n = int(l.size());
                int col = column(it.rect.left());
                if (it.align == Align::Right)
                    col = column(it.rect.right()) - n;
                else if (it.align == Align::Center)
                    col = column(it.rect.center().x()) - n / 2;
                col = std::max(col, 0);
                b.columns.push_back(col);
                b.first = std::min(b.first, col), b.last = std::max(b.last, col + n);
            }
            return b;
        };

        // Wrapped texts are wrapped again in the columns of their box, and fixed
        // ones cut to it: the graphic lines hold more than the character grid.
        auto textsOf = [&](int add) {
            std::vector<TextBlock> texts;
            const Item* wrapped = nullptr;  // first line of the wrapped text being read
            QString source;
            const Item* previous = nullptr;
            auto endWrapped = [&] {
                if (!wrapped)
                    return;
                const int width = column(wrapped->rect.right()) - column(wrapped->rect.left());
                texts.push_back(block(*wrapped, wrapColumns(codePageText(source), width)));
                wrapped = nullptr;
            };
            for (const Item& it : page.items) {
                if (it.kind != Item::Kind::Text)
                    continue;
                const bool goesOn = wrapped && it.line == previous->line + 1 && it.name == wrapped->name &&
                                    it.band == wrapped->band;
                previous = &it;
                if (goesOn) {
                    source += it.source;
                    continue;
                }
                endWrapped();
                if (!it.source.isEmpty()) {
                    wrapped = &it;
                    source = it.source;
                    continue;
                }
                QString text = it.text;
                if (it.pageNumber && add != 0 && it.value.kind == Printed::Kind::Number)
                    text = it.value.caption + ptbr::formatNumber(it.value.value.asInt() + add, it.value.format);
                text = codePageText(text);
                const int width = column(it.rect.right()) - column(it.rect.left());
                if (it.cut && text.size() > width)
                    text = wrapColumns(text, width).value(0);
                texts.push_back(block(it, {text}));
            }
            endWrapped();
            return texts;
        };
        const std::vector<TextBlock> texts = textsOf(added);
        std::vector<Rule> rules;
        for (const Item& it : page.items) {
            if (it.kind != Item::Kind::Line || std::abs(it.rect.top() - it.rect.bottom()) > 1e-6)
                continue;
            const int a = column(std::min(it.rect.left(), it.rect.right()));
            const int b = column(std::max(it.rect.left(), it.rect.right()));
            if (b > a)
                rules.push_back({lineOf(it.rect.top()), a, b, it.bandType});
        }

        // The page as designed, unless rows pushed down by texts above run it
        // past the paper.
        Sheet sheet;
        for (const auto& [row, r] : rowsOf(texts, rules, [](BandType) { return true; }, [](int row, BandType) { return row; }))
            sheet.place(sheet.where(row, r), r);
        const int length = std::max(1, int(std::floor((page.heightMm - top) / grid.lineMm + 1e-9)));
        if (sheet.height() <= length) {
            pages << sheet.text();
            continue;
        }
        const QStringList parts = paginate([&](int n) { return textsOf(added + n); }, rules, length);
        pages << parts;
        added += int(parts.size()) - 1;
    }
    return pages.join(QStringLiteral("\n\f"));
}

namespace {
// The 32 bytes from 0x80: what Windows-1252 has there (its five holes read as
// Latin-1, so that a file read is written back byte for byte).
constexpr char16_t kAlto1252[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                    0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

// The byte of a character in the code page; '?' where it has none. Nothing is
// transliterated: a look-alike of a separator never becomes one, and every
// character stays one byte.
char byteOf(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (int i = 0; i < 32; ++i)
        if (kAlto1252[i] == c)
            return char(0x80 + i);
    return '?';
}

// Below U+0300 no character composes with another: the composed form of such a
// text is the text.
bool alreadyComposed(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x300)
            return false;
    return true;
}

QString composed(const QString& text)
{
    return alreadyComposed(text) ? text : text.normalized(QString::NormalizationForm_C);
}

// The text in the code page, in one pass; with `crlf` every line break (CR LF,
// a lone CR or LF) is written CR LF.
QByteArray windows1252(const QString& original, bool crlf = false)
{
    const QString text = composed(original);
    const qsizetype n = text.size();
    QByteArray out(crlf ? n * 2 : n, Qt::Uninitialized);
    char* p = out.data();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (crlf && (c == u'\r' || c == u'\n')) {
            *p++ = '\r';
            *p++ = '\n';
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
        } else if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            *p++ = byteOf(QChar::surrogateToUcs4(c, text[++i]));
        } else {
            *p++ = byteOf(c.unicode());
        }
    }
    out.truncate(p - out.data());
    return out;
}
}  // namespace

bool detail::saveWhole(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
}

bool saveText(const Document& doc, const QString& path, const TextGrid& grid)
{
    return saveTextFile(toText(doc, grid) + u'\n', path);
}

bool saveTextFile(const QString& text, const QString& path)
{
    return detail::saveWhole(path, windows1252(text, true));
}

QByteArray toWindows1252Lines(const QString& text) { return windows1252(text, true); }

QByteArray toWindows1252(const QString& text) { return windows1252(text); }

QString blankControls(const QString& text)
{
    auto control = [](QChar c) { return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0); };
    if (std::none_of(text.begin(), text.end(), control))
        return text;
    QString out = text;
    for (QChar& c : out)
        if (control(c))
            c = u' ';
    return out;
}

QString fromWindows1252(const QByteArray& bytes)
{
    // Every byte has its character (the five holes of the code page read as Latin-1).
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* p = out.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *p++ = (b >= 0x80 && b < 0xA0) ? QChar(kAlto1252[b - 0x80]) : QChar(b);
    }
    return out;
}

QString codePageText(const QString& text)
{
    // A text already in the code page (the fields of a line built from them) is itself.
    const bool inCodePage = std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x80 || (u >= 0xA0 && u <= 0xFF) || byteOf(u) != '?';
    });
    return inCodePage ? text : fromWindows1252(windows1252(text));
}

QString fromTextFile(const QByteArray& bytes)
{
    static const QByteArray mark("\xEF\xBB\xBF");
    if (bytes.startsWith(mark))
        return QString::fromUtf8(bytes.sliced(mark.size()));
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
    if (!ascii) {
        // Stateless: a sequence cut short at the end is an error, not a letter lost.
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString text = utf8(bytes);
        if (!utf8.hasError())
            return text;
    }
    return fromWindows1252(bytes);
}

}  // namespace ctb::report
