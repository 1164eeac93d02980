/*
 * Turns an .xlsx file into maps that a test can query. read unpacks three parts of the archive and
 * parses them in the order they are needed: shared strings and styles first, then the sheet, whose
 * cells refer to both by index. Rows and columns count from 0 here and from 1 in the file. An
 * unzip that does not finish, or bad XML in the sheet, fails the test without stopping it, and
 * whatever was read is still returned.
 */
#pragma once
// Reads back the first sheet of an .xlsx file the program wrote: its cells with
// their values, number formats and bold, and its column widths, through
// `unzip -p` and QXmlStreamReader.

#include <QProcess>
#include <QStringList>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace ctb::test {

struct XlsxCell {
    bool number = false;   // numbers and dates (a date is a number with a date format)
    QString value;         // the number as written in the file, or the text
    QString numberFormat;  // the style's format code; "General" when it has none
    bool bold = false;
};

struct XlsxSheet {
    std::map<int, std::map<int, XlsxCell>> rows;  // from 0, by row then column
    std::map<int, double> widths;                 // by column, in the sheet's character units

    // The pointer leads into the maps: it is valid only while this sheet lives and the cell is not
    // removed. Null means that the file has no such cell.
    const XlsxCell* cell(int row, int column) const
    {
        auto r = rows.find(row);
        if (r == rows.end())
            return nullptr;
        auto c = r->second.find(column);
        return c == r->second.end() ? nullptr : &c->second;
    }
    QString text(int row, int column) const
    {
        const XlsxCell* c = cell(row, column);
        // An absent cell and an empty one both give an empty text; cell() tells them apart.
        return c ? c->value : QString();
    }
    // Rows whose cells hold exactly this text.
    std::vector<int> rowsWith(const QString& text) const
    {
        std::vector<int> out;
        // The map is ordered, so rows come out ascending, and the break lists each one once. A
        // numeric 5 does not match the text "5".
        for (const auto& [r, cells] : rows)
            for (const auto& [c, cell] : cells)
                if (!cell.number && cell.value == text) {
                    out.push_back(r);
                    break;
                }
        return out;
    }
    static QByteArray part(const QString& file, const QString& name)
    {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, name});
        // EXPECT, since gtest's ASSERT macros can only return from a void function.
        EXPECT_TRUE(unzip.waitForFinished(60000));
        return unzip.readAllStandardOutput();
    }

    static XlsxSheet read(const QString& file)
    {
        XlsxSheet sheet;
        QStringList shared;
        {
            QXmlStreamReader x(part(file, QStringLiteral("xl/sharedStrings.xml")));
            // A string with mixed formatting is split over several <t> runs; they are joined until
            // </si>, which keeps one list entry for each index.
            QString current;
            while (!x.atEnd()) {
                x.readNext();
                if (x.isStartElement() && x.name() == u"si")
                    current.clear();
                else if (x.isStartElement() && x.name() == u"t")
                    current += x.readElementText();
                else if (x.isEndElement() && x.name() == u"si")
                    shared << current;
            }
        }
        // Styles: format codes by id (the built-in ones the library uses), bold fonts, cell formats.
        std::map<int, QString> codes = {{0, "General"}, {1, "0"},       {2, "0.00"},      {3, "#,##0"},
                                        {4, "#,##0.00"}, {14, "m/d/yy"}, {22, "m/d/yy h:mm"}, {49, "@"}};
        std::vector<bool> boldFonts;
        std::vector<std::pair<QString, bool>> styles;
        {
            QXmlStreamReader x(part(file, QStringLiteral("xl/styles.xml")));
            QString section;
            while (!x.atEnd()) {
                x.readNext();
                if (!x.isStartElement())
                    continue;
                // The containers are tracked because the same element names occur in several: <xf>
                // also stands in cellStyleXfs, but a cell's style number counts only those in
                // cellXfs.
                const auto n = x.name();
                if (n == u"fonts" || n == u"cellXfs" || n == u"cellStyleXfs" || n == u"numFmts")
                    section = n.toString();
                else if (n == u"numFmt")
                    codes[x.attributes().value(QLatin1String("numFmtId")).toInt()] = x.attributes().value(QLatin1String("formatCode")).toString();
                else if (n == u"font" && section == u"fonts")
                    boldFonts.push_back(false);
                else if (n == u"b" && section == u"fonts" && !boldFonts.empty())
                    boldFonts.back() = true;
                else if (n == u"xf" && section == u"cellXfs") {
                    const int font = x.attributes().value(QLatin1String("fontId")).toInt();
                    // Number formats and fonts stand before cellXfs in the part, so one pass can
                    // resolve them. An id absent from codes gives an empty format.
                    styles.emplace_back(codes[x.attributes().value(QLatin1String("numFmtId")).toInt()],
                                        font < int(boldFonts.size()) && boldFonts[font]);
                }
            }
        }
        QXmlStreamReader x(part(file, QStringLiteral("xl/worksheets/sheet1.xml")));
        int row = -1;
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            if (x.name() == u"col") {
                const auto a = x.attributes();
                // One <col> covers a range: min 2 and max 4 set the widths of columns 1, 2 and 3.
                for (int c = a.value(QLatin1String("min")).toInt(); c <= a.value(QLatin1String("max")).toInt(); ++c)
                    sheet.widths[c - 1] = a.value(QLatin1String("width")).toDouble();
            } else if (x.name() == u"row") {
                row = x.attributes().value(QLatin1String("r")).toInt() - 1;
                // The lookup alone creates the entry, so a row without cells still appears in
                // rows.
                sheet.rows[row];
            } else if (x.name() == u"c") {
                const auto a = x.attributes();
                const QString ref = a.value(QLatin1String("r")).toString();
                int column = 0;
                for (QChar ch : ref) {
                    if (!ch.isLetter())
                        break;
                    // Letters are digits in base 26 with A as 1: "AB12" gives 1, then 1 * 26 + 2 =
                    // 28, stored as column 27.
                    column = column * 26 + (ch.unicode() - u'A' + 1);
                }
                const QString type = a.value(QLatin1String("t")).toString();
                // A cell without the attribute gives 0, the first cell format.
                const int style = a.value(QLatin1String("s")).toInt();
                XlsxCell cell;
                // A cell without a type is a number by the format's default.
                cell.number = type.isEmpty() || type == u"n";
                if (style < int(styles.size())) {
                    cell.numberFormat = styles[style].first;
                    cell.bold = styles[style].second;
                } else {
                    cell.numberFormat = QStringLiteral("General");
                }
                // The value: <v> (a number or a shared string's index) or <is><t>.
                while (!(x.isEndElement() && x.name() == u"c") && !x.atEnd()) {
                    // Reads on to this cell's end tag, so the outer loop resumes at the next
                    // element.
                    x.readNext();
                    if (x.isStartElement() && (x.name() == u"v" || x.name() == u"t"))
                        cell.value += x.readElementText();
                }
                // Only this type holds an index; an inline string already has its text. An index
                // outside the list gives an empty text.
                if (type == u"s")
                    cell.value = shared.value(cell.value.toInt());
                sheet.rows[row][column - 1] = cell;
            }
        }
        EXPECT_FALSE(x.hasError()) << x.errorString().toStdString();
        return sheet;
    }
};

}  // namespace ctb::test
