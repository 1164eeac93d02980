/*
 * Turns a list of columns and an optional data set into a printable tabular document. Everything
 * goes through prepare(), which lays out the page header, settles the column widths, then places
 * each heading and its detail field at the same x so that they line up. preview() and print() both
 * call it without a date and hand the resulting Document on. Set the public members and add the
 * columns before any of these calls, since they are read at that moment.
 */
#include "ListReport.h"

#include "Output.h"
#include "Report.h"

#include "DataSet.h"

#include <QPrinter>

namespace ctb::report {

namespace {

// Decides alignment: these types are set flush right, heading and value alike.
bool isNumber(db::FieldType t)
{
    using T = db::FieldType;
    return t == T::SmallInt || t == T::Integer || t == T::LargeInt || t == T::Numeric || t == T::Float;
}

// Width in millimetres a column takes when the caller gives none: about what its
// values need in 8-point Arial (1.7 mm a character), never less than its heading.
double naturalWidth(const ListColumn& c, const db::Field* f)
{
    // Kept when the column has no field to measure.
    int chars = 12;
    if (f) {
        using T = db::FieldType;
        switch (f->dataType()) {
        case T::String: chars = std::clamp(f->size(), 4, 45); break;
        case T::Memo: chars = 45; break;
        case T::Date: chars = 10; break;
        case T::DateTime: chars = 16; break;
        case T::SmallInt:
        case T::Integer: chars = 8; break;
        case T::LargeInt: chars = 12; break;
        default: chars = 15; break;
        }
        // A display width set on the field replaces the estimate by type, even beyond the
        // 45-character cap.
        if (f->displayWidth() > 0)
            chars = f->displayWidth();
    }
    // An Integer column headed "Conta" takes max(8, 5) * 1.7 + 2 = 15.6 mm.
    return std::max<double>(chars, c.heading.size()) * 1.7 + 2;
}

}  // namespace

void ListReport::addColumn(const QString& heading, const QString& field, int width)
{
    columns.push_back({heading, field, width});
}

Document ListReport::prepare(const QDateTime& printed) const
{
    Report r(QStringLiteral("qrRelatorio"));
    r.setTitle(title);
    PageSetup page = PageSetup::a4();
    if (orientation == Orientation::Landscape)
        page.landscape();
    r.setPage(page);
    if (printed.isValid())
        r.setPrintDateTime(printed);
    const double width = r.bandWidth();

    // The 4 mm more make room for the heading line: the closing rule falls at 15.5 mm without it
    // and at 20 mm with it.
    Band& ph = r.pageHeader(heading.isEmpty() ? 17 : 21);
    ph.text(QStringLiteral("lbArea"), {0, 0, 60, 5}, area).bold().size(9);
    ph.text(QStringLiteral("lbTitulo"), {0, 0, width, 6}, title).center().bold().size(12);
    ph.pageNumber(QStringLiteral("lbPagina"), {width - 40, 0, 40, 5}, QStringLiteral("000"))
        .caption(QStringLiteral("Página: "))
        .right();
    ph.text(QStringLiteral("lbSubtitulo"), {0, 6.5, width, 5}, subtitle).center().size(9);
    ph.system(QStringLiteral("lbEmissao"), {width - 50, 6.5, 50, 5}, SystemInfo::DateTime, QStringLiteral("dd/mm/yyyy hh:nn"))
        .caption(QStringLiteral("Emissão: "))
        .right();
    ph.text(QStringLiteral("lbTela"), {0, 6.5, 30, 5}, screenCode).size(7);
    double y = 12;
    if (!heading.isEmpty()) {
        ph.text(QStringLiteral("lbCabecalho"), {0, y, width, 5}, heading).center().bold().size(10);
        y += 4.5;
    }
    ph.line(QStringLiteral("lnCabecalho"), 0, y + 3.5, width, y + 3.5, 0.3);

    // Column widths: as given, or from the fields; shrunk together to fit the paper.
    std::vector<double> widths;
    // Runs parallel to columns, null where the data set is absent or lacks the field.
    std::vector<const db::Field*> fields;
    // Opened ahead of the field lookups below, and left open afterwards.
    if (dataSet && !dataSet->isActive())
        dataSet->open();
    for (const ListColumn& c : columns) {
        const db::Field* f = dataSet ? dataSet->findField(c.field) : nullptr;
        fields.push_back(f);
        widths.push_back(c.width > 0 ? toMm(c.width, Unit::Pixel96) : naturalWidth(c, f));
    }
    double total = 0;
    for (double w : widths)
        total += w;
    const double gap = 2;
    // n columns have n - 1 gaps; the cast to int keeps an empty list from wrapping around to a
    // huge count.
    const double room = width - gap * std::max<int>(0, int(widths.size()) - 1);
    // With 186 mm of room and 248 mm wanted, each width is multiplied by 0.75. Gaps keep their
    // size, and narrower lists are not stretched.
    if (total > room)
        for (double& w : widths)
            w *= room / total;

    Band& ch = r.columnHeader(6);
    Section* s = dataSet ? &r.addSection(QStringLiteral("bdDetalhe"), dataSet, 4.5) : nullptr;
    double x = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const ListColumn& c = columns[i];
        const bool number = fields[i] && isNumber(fields[i]->dataType());
        const QString n = QString::number(i + 1);
        auto& h = ch.text(QStringLiteral("lbColuna") + n, {x, 0.5, widths[i], 5}, c.heading).bold();
        if (number)
            h.right();
        if (s) {
            // A missing field is the engine's error, which names it.
            auto& f = s->detail().field(QStringLiteral("dbColuna") + n, {x, 0.5, widths[i], 4}, c.field);
            if (number)
                f.right();
            else if (fields[i] && (fields[i]->dataType() == db::FieldType::String
                                   || fields[i]->dataType() == db::FieldType::Memo))
                f.wrap();
        }
        // The same gap as was taken off room, so the last column ends within the band.
        x += widths[i] + gap;
    }
    ch.line(QStringLiteral("lnColunas"), 0, 5.8, width, 5.8, 0.2);

    if (!footer.isEmpty()) {
        Band& sm = r.summary(8);
        sm.line(QStringLiteral("lnRodape"), 0, 1, width, 1, 0.2);
        sm.text(QStringLiteral("lbRodape"), {0, 2, width, 5}, footer);
    }
    return r.prepare();
}

void ListReport::preview(const PreviewOptions& options) const { report::preview(prepare(), options); }

bool ListReport::print() const
{
    QPrinter printer(QPrinter::HighResolution);
    // The document is prepared before the dialog appears, so the data set is opened even if the
    // user cancels. A failed print throws ReportError; false means only cancellation.
    return report::print(prepare(), printer);
}

}  // namespace ctb::report
