// The web page output: one XHTML file, each page a block of its paper's size and
// every item placed on it in millimetres.
#include "Output.h"
#include "SaveWhole.h"

#include <QBuffer>
#include <QImage>
#include <QXmlStreamWriter>
#include <cmath>
#include <map>

namespace ctb::report {

namespace {

QString mm(double v) { return QString::number(v, 'f', 2) + QStringLiteral("mm"); }

QString place(double left, double top, double width, double height)
{
    return QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
        .arg(mm(left), mm(top), mm(width), mm(height));
}

QString quoted(QString family)
{
    family.remove(u'\'').remove(u'\\');
    return u'\'' + family + u'\'';
}

// The form's family first, so that a machine that has it uses it; then the
// metric-compatible font we print with; then the generic kind.
QString fontFamily(const QString& family)
{
    const QString standIn = fontFamilyFor(family);
    QString css = quoted(family);
    if (standIn != family)
        css += u',' + quoted(standIn);
    const QString generic = standIn.contains(QLatin1String("Mono"), Qt::CaseInsensitive) ? QStringLiteral("monospace")
                            : standIn.contains(QLatin1String("Serif"), Qt::CaseInsensitive)
                                ? QStringLiteral("serif")
                                : QStringLiteral("sans-serif");
    return css + u',' + generic;
}

QString textStyle(const Item& it)
{
    const Font& f = it.font;
    QString css = place(it.rect.left(), it.rect.top(), it.rect.width(), it.rect.height());
    css += QStringLiteral("font-family:%1;font-size:%2pt;").arg(fontFamily(f.family), QString::number(f.size));
    if (f.bold)
        css += QStringLiteral("font-weight:bold;");
    if (f.italic)
        css += QStringLiteral("font-style:italic;");
    if (f.underline)
        css += QStringLiteral("text-decoration:underline;");
    if (it.align != Align::Left)
        css += it.align == Align::Right ? QStringLiteral("text-align:right;") : QStringLiteral("text-align:center;");
    if (it.color != QColor(Qt::black))
        css += QStringLiteral("color:%1;").arg(it.color.name());
    return css;
}

// Qt draws a pen of width 0 as the thinnest line the device has.
double penOf(const Item& it) { return it.penMm > 0 ? it.penMm : 0.1; }

// A line is a box as long as the line with the pen as its top border, turned
// about its start.
QString lineStyle(const Item& it)
{
    const QPointF a = it.rect.topLeft(), b = it.rect.bottomRight();
    const double pen = penOf(it);
    const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
    QString css = QStringLiteral("left:%1;top:%2;width:%3;border-top:%4 solid %5;")
                      .arg(mm(a.x()), mm(a.y() - pen / 2), mm(length), mm(pen), it.color.name());
    const double degrees = std::atan2(b.y() - a.y(), b.x() - a.x()) * 180 / M_PI;
    if (std::abs(degrees) > 1e-9)
        css += QStringLiteral("transform:rotate(%1deg);").arg(QString::number(degrees, 'f', 4));
    return css;
}

// The pen is centred on the frame's edge, as the painters draw it.
QString frameStyle(const Item& it)
{
    const double pen = it.penMm > 0 ? it.penMm : 0;
    QString css = place(it.rect.left() - pen / 2, it.rect.top() - pen / 2, it.rect.width() + pen,
                        it.rect.height() + pen);
    if (pen > 0)
        css += QStringLiteral("border:%1 solid %2;").arg(mm(pen), it.color.name());
    if (it.fill.isValid())
        css += QStringLiteral("background-color:%1;").arg(it.fill.name());
    return css;
}

QString dataUri(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

QString styleSheet(const Document& doc)
{
    return QStringLiteral(
               "body{margin:0;background:#808080}"
               ".p{position:relative;overflow:hidden;margin:5mm auto;background:#fff}"
               ".p *{position:absolute;margin:0;padding:0}"
               ".t{white-space:pre}"
               ".l{height:0;transform-origin:0 50%}"
               ".f{box-sizing:border-box}"
               "@page{size:%1 %2;margin:0}"
               "@media print{body{background:none}.p{margin:0;break-after:page}}")
        .arg(mm(doc.setup.pageWidth()), mm(doc.setup.pageHeight()));
}

QByteArray toHtml(const Document& doc)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    // HTML parsers read <div/> as an open tag: every element but img gets its end tag.
    auto end = [&w] {
        w.writeCharacters(QString());
        w.writeEndElement();
    };
    w.writeStartDocument();
    w.writeDTD(QStringLiteral("<!DOCTYPE html>"));
    w.writeStartElement(QStringLiteral("html"));
    w.writeDefaultNamespace(QStringLiteral("http://www.w3.org/1999/xhtml"));
    w.writeAttribute(QStringLiteral("lang"), QStringLiteral("pt-BR"));
    w.writeStartElement(QStringLiteral("head"));
    w.writeEmptyElement(QStringLiteral("meta"));
    w.writeAttribute(QStringLiteral("charset"), QStringLiteral("UTF-8"));
    w.writeTextElement(QStringLiteral("title"), doc.title);
    w.writeTextElement(QStringLiteral("style"), styleSheet(doc));
    w.writeEndElement();  // head
    w.writeStartElement(QStringLiteral("body"));

    std::map<const QImage*, QString> uris;  // a picture repeated on every page is encoded once
    for (const Page& page : doc.pages) {
        w.writeStartElement(QStringLiteral("div"));
        w.writeAttribute(QStringLiteral("class"), QStringLiteral("p"));
        w.writeAttribute(QStringLiteral("style"),
                         QStringLiteral("width:%1;height:%2;").arg(mm(page.widthMm), mm(page.heightMm)));
        for (const Item& it : page.items) {
            switch (it.kind) {
            case Item::Kind::Text:
                w.writeStartElement(QStringLiteral("div"));
                w.writeAttribute(QStringLiteral("class"), QStringLiteral("t"));
                w.writeAttribute(QStringLiteral("style"), textStyle(it));
                w.writeCharacters(it.text);
                w.writeEndElement();
                break;
            case Item::Kind::Line:
                w.writeStartElement(QStringLiteral("div"));
                w.writeAttribute(QStringLiteral("class"), QStringLiteral("l"));
                w.writeAttribute(QStringLiteral("style"), lineStyle(it));
                end();
                break;
            case Item::Kind::Frame:
                w.writeStartElement(QStringLiteral("div"));
                w.writeAttribute(QStringLiteral("class"), QStringLiteral("f"));
                w.writeAttribute(QStringLiteral("style"), frameStyle(it));
                end();
                break;
            case Item::Kind::Image: {
                if (!it.image)
                    break;
                QString& uri = uris[it.image.get()];
                if (uri.isEmpty())
                    uri = dataUri(*it.image);
                w.writeEmptyElement(QStringLiteral("img"));
                w.writeAttribute(QStringLiteral("style"),
                                 place(it.rect.left(), it.rect.top(), it.rect.width(), it.rect.height()));
                w.writeAttribute(QStringLiteral("src"), uri);
                w.writeAttribute(QStringLiteral("alt"), QString());
                break;
            }
            }
        }
        end();  // page
    }
    w.writeEndElement();  // body
    w.writeEndElement();  // html
    w.writeEndDocument();
    return out;
}

}  // namespace

bool saveHtml(const Document& doc, const QString& path) { return detail::saveWhole(path, toHtml(doc)); }

}  // namespace ctb::report
