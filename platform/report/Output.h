#pragma once
// Outputs drawn from the page model: pictures, PDF, printers, web pages, RTF,
// plain text for character printers and spreadsheets.

#include "PageModel.h"

class QPainter;
class QPrinter;

namespace ctb::report {

// Draws one page with the paper's top left corner at the painter's origin; dpi
// gives the device pixels per inch (fonts follow the device's own resolution).
void paintPage(const Page& page, QPainter& painter, double dpi);
// The page as a picture at dpi pixels per inch, on white.
QImage renderPage(const Page& page, double dpi);

// Writes the whole document as PDF; false when the file cannot be written.
bool savePdf(const Document& doc, const QString& path);

// The web page and RTF files are written whole and then moved into place: false
// when the file cannot be written, and an existing file stays as it was.
//
// Web page: one XHTML file in UTF-8, each page a block of the page's size, every
// text, line, frame and picture placed on it in millimetres, texts in their
// form's font (then a generic one), pictures embedded as PNG.
bool saveHtml(const Document& doc, const QString& path);
// RTF: the paper and margins of the document, a page break after every page but
// the last, each text a frame placed in twips from the paper's corner, lines and
// frames as drawing objects. Characters beyond ASCII are escaped: Windows-1252
// where it has them, Unicode for the rest.
bool saveRtf(const Document& doc, const QString& path);

// Paper and orientation of the document on the printer, with no margins of its own.
void setUpPrinter(const Document& doc, QPrinter& printer);
// Sends the pages to the printer (the range the print dialog chose, if any).
bool printDocument(const Document& doc, QPrinter& printer);
// The print dialog on the printer, then the pages; false when the user cancelled.
// A print that cannot start or finish (no printer, a file that cannot be
// written) raises ReportError.
bool print(const Document& doc, QPrinter& printer);

// Plain text for character printers. Every text goes to the column and line of
// its top left corner, measured from the page's left and top margins:
//   column = round((x - left margin) / columnMm), line = round((y - top margin) / lineMm)
// A right-aligned text ends at the column of its right edge; a centred one is
// centred on the column of its middle. A wrapped text is wrapped again in the
// columns of its box (words kept whole where they fit), a line each, and a text
// cut to its box (ReportObject::cut) is cut to those columns. Rows keep their
// order and move down where the lines of a text above reach into their columns,
// so that no text prints over another's lines. Horizontal rules become '-' where
// no text stands; vertical rules, frames and pictures are left out. Pages are
// separated by a form feed. A text page holds at most the lines from the top
// margin to the paper's foot, floor((page height - top margin) / lineMm): when
// rows pushed down run a page past that, the rows that no longer fit go on to a
// further text page under the page and column headers, the page and column
// footers end the last of them, and page numbers count the text pages.
struct TextGrid {
    double columnMm = 25.4 / 10;  // 10 characters per inch
    double lineMm = 25.4 / 6;     // 6 lines per inch
};
QString toText(const Document& doc, const TextGrid& grid = {});
// The text in Windows-1252 with CR LF line ends, written whole and then moved
// into place; false when it cannot be written.
bool saveText(const Document& doc, const QString& path, const TextGrid& grid = {});
// Character printers. The bytes they get: the text above in Windows-1252, every
// line ended by CR LF and every page by a form feed.
QByteArray textForPrinter(const Document& doc, const TextGrid& grid = {});
// The print dialog on the printer, then those bytes (of the pages the dialog
// chose) sent as sendText does to what the dialog chose. False when the user
// cancelled.
bool printText(const Document& doc, QPrinter& printer, const QString& command, const TextGrid& grid = {});
// Where the print dialog sends a text: its printer, or the file it names, and how many copies.
struct TextTarget {
    QString printerName;
    QString outputFile;  // empty: the printer
    int copies = 1;
};
// The bytes, once per copy, written whole to the target's file, or else on the
// standard input of the print command for its printer: a program and its
// arguments, "%p" standing for the printer ("lp -d %p -o raw"). No printer and no
// file, a file that cannot be written, or a command that cannot start or fails
// raise ReportError.
void sendText(const QByteArray& bytes, const TextTarget& target, const QString& command);
// The print command's program and arguments for a printer: the setting split as
// QProcess::splitCommand does (quotes only: no variables, no globbing), "%p" in
// each argument replaced by the whole name. It runs without a shell, so the name
// reaches no shell unless the setting hands it to one. Empty for an empty setting.
QStringList printCommand(const QString& command, const QString& printerName);
// The same for any text (files other programs read): Windows-1252 as
// codePageText gives it, every line break as CR LF, written whole and moved into place.
bool saveTextFile(const QString& text, const QString& path);
// The one conversion of every file written in the code page and every text
// print: the text as Windows-1252 holds it, a character for each byte. Its
// composed form first (NFC: "e" and a combining acute are one "é"); each
// character the code page has as itself (its five undefined bytes, read as
// Latin-1 by fromWindows1252, as themselves), any other as '?'. Nothing is
// transliterated: a look-alike of a separator ("，", "；", "｜") never becomes
// one, and a width counted on the result is the width in bytes.
QString codePageText(const QString& text);
// Its bytes; with line breaks as CR LF (what saveTextFile writes), for writers
// that save a long file a piece at a time.
QByteArray toWindows1252(const QString& text);
QByteArray toWindows1252Lines(const QString& text);
QString fromWindows1252(const QByteArray& bytes);
// A file another program or a person wrote, read as it was written: a leading
// UTF-8 mark dropped and the rest read as UTF-8; a file that is valid UTF-8 and
// holds a character beyond ASCII as UTF-8; any other as Windows-1252.
QString fromTextFile(const QByteArray& bytes);
// The text with each control character (a line break, a tab) as a blank, so it
// stays on its line of a file or a print and its characters in their columns.
QString blankControls(const QString& text);

// The report as one continuous list on one sheet of an .xlsx file: the first
// page's headers once at the top, no repeated headers, page or column footers;
// a row for each printed line (texts whose tops lie within 1 mm), a column for
// each left edge (edges within 1 mm are one), a cell for each text of a line
// even when two start in one column (the second in the next column the line
// leaves free, else in a cell added beside); numbers, sums and counts as numbers and
// dates as dates, shown by the pattern they printed with; a text that shows an
// amount ("1.234,56") as that number; the rest as text. Written whole and moved
// into place; false when it cannot be written.
bool saveSpreadsheet(const Document& doc, const QString& path);

}  // namespace ctb::report
