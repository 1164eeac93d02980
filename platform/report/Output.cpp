#include "Output.h"

#include "SaveWhole.h"
#include "Typeset.h"

#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <cmath>
#include <iconv.h>
#include <map>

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
    for (const Item& it : page.items) {
        switch (it.kind) {
        case Item::Kind::Text: {
            painter.setPen(it.color);
            painter.setFont(detail::qtFont(it.font));
            int flags = Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine;
            flags |= it.align == Align::Right ? Qt::AlignRight : it.align == Align::Center ? Qt::AlignHCenter : Qt::AlignLeft;
            painter.drawText(px(it.rect), flags, it.text);
            break;
        }
        case Item::Kind::Line: {
            QPen pen(it.color, it.penMm * s);
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(QPointF(it.rect.left() * s, it.rect.top() * s),
                             QPointF(it.rect.right() * s, it.rect.bottom() * s));
            break;
        }
        case Item::Kind::Frame: {
            QPen pen(it.color, it.penMm * s);
            pen.setJoinStyle(Qt::MiterJoin);
            painter.setPen(it.penMm > 0 ? pen : QPen(Qt::NoPen));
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
    return printDocument(doc, printer);
}

// ---------------------------------------------------------------- text

QString toText(const Document& doc, const TextGrid& grid)
{
    QStringList pages;
    const double left = doc.setup.leftMm, top = doc.setup.topMm;
    for (const Page& page : doc.pages) {
        QStringList rows;
        std::vector<std::vector<bool>> taken;  // cells a text stands on, its blanks too
        auto put = [&rows, &taken](int row, int col, const QString& text, bool rule) {
            if (row < 0 || text.isEmpty())
                return;
            col = std::max(col, 0);
            while (rows.size() <= row) {
                rows << QString();
                taken.emplace_back();
            }
            QString& r = rows[row];
            std::vector<bool>& t = taken[row];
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
        };
        auto column = [&](double x) { return int(std::floor((x - left) / grid.columnMm + 0.5)); };
        auto lineOf = [&](double y) { return int(std::floor((y - top) / grid.lineMm + 0.5)); };

        // Texts first; rules only fill what no text took.
        std::map<QString, int> lastRow;  // wrapped text: object -> row of its latest line
        for (const Item& it : page.items) {
            if (it.kind != Item::Kind::Text)
                continue;
            int row = lineOf(it.rect.top());
            const QString key = it.band + u'/' + it.name;
            if (it.line > 0)
                if (auto f = lastRow.find(key); f != lastRow.end())
                    row = std::max(row, f->second + 1);
            lastRow[key] = row;
            const int n = int(it.text.size());
            int col = column(it.rect.left());
            if (it.align == Align::Right)
                col = column(it.rect.right()) - n;
            else if (it.align == Align::Center)
                col = column(it.rect.center().x()) - n / 2;
            put(row, col, it.text, false);
        }
        for (const Item& it : page.items) {
            if (it.kind != Item::Kind::Line || std::abs(it.rect.top() - it.rect.bottom()) > 1e-6)
                continue;
            const int a = column(std::min(it.rect.left(), it.rect.right()));
            const int b = column(std::max(it.rect.left(), it.rect.right()));
            if (b > a)
                put(lineOf(it.rect.top()), a, QString(b - a, u'-'), true);
        }
        for (QString& r : rows)
            while (r.endsWith(u' '))
                r.chop(1);
        pages << rows.join(u'\n');
    }
    return pages.join(QStringLiteral("\n\f"));
}

namespace {
QByteArray windows1252(const QString& text)
{
    const QByteArray in = text.toUtf8();
    iconv_t cd = iconv_open("WINDOWS-1252//TRANSLIT", "UTF-8");
    if (cd == iconv_t(-1))
        return text.toLatin1();
    QByteArray out(in.size() * 2 + 16, '\0');
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = size_t(in.size());
    char* dst = out.data();
    size_t dstLeft = size_t(out.size());
    while (srcLeft > 0 && iconv(cd, &src, &srcLeft, &dst, &dstLeft) == size_t(-1)) {
        if (errno == EILSEQ && srcLeft > 0 && dstLeft > 0) {  // not representable: '?' and go on
            ++src, --srcLeft;
            while (srcLeft > 0 && (static_cast<unsigned char>(*src) & 0xC0) == 0x80)
                ++src, --srcLeft;
            *dst++ = '?', --dstLeft;
        } else {
            break;
        }
    }
    iconv_close(cd);
    out.truncate(int(dst - out.data()));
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
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    t.replace(u'\n', QStringLiteral("\r\n"));
    return detail::saveWhole(path, windows1252(t));
}

QByteArray toWindows1252(const QString& text) { return windows1252(text); }

QString fromWindows1252(const QByteArray& bytes)
{
    // Every byte has its character (the five holes of the code page read as Latin-1).
    static const char16_t alto[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                      0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += (b >= 0x80 && b < 0xA0) ? QChar(alto[b - 0x80]) : QChar(b);
    }
    return out;
}

}  // namespace ctb::report
