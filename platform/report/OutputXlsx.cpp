// The report as one continuous list on one sheet: what a reader of the
// spreadsheet wants is the data, not the pages.
#include "Output.h"

#include "PtBr.h"
#include "Spreadsheet.h"

#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <optional>

namespace ctb::report {

namespace {

constexpr double SameEdgeMm = 1.0;  // texts this close share a row or a column
constexpr double PixelsPerMm = 96 / 25.4;

struct Placed {
    int page;
    const Item* item;
};

// Texts of the list: headers once (those of the first page), no page or column
// footers, whose page sums and carried amounts mean nothing without pages. A
// blank shows nothing and takes no cell.
std::vector<Placed> listTexts(const Document& doc)
{
    std::vector<Placed> out;
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const Item& it : doc.pages[p].items)
            if (it.kind == Item::Kind::Text && !it.text.trimmed().isEmpty() && !it.repeated &&
                it.bandType != BandType::PageFooter && it.bandType != BandType::ColumnFooter)
                out.push_back({p, &it});
    return out;
}

// Left edges of the columns: an edge within 1 mm of a column's first one is that column.
std::vector<double> columnEdges(const std::vector<Placed>& texts)
{
    std::vector<double> lefts;
    lefts.reserve(texts.size());
    for (const Placed& t : texts)
        lefts.push_back(t.item->rect.left());
    std::sort(lefts.begin(), lefts.end());
    std::vector<double> edges;
    for (double x : lefts)
        if (edges.empty() || x > edges.back() + SameEdgeMm)
            edges.push_back(x);
    return edges;
}

int columnOf(const std::vector<double>& edges, double left)
{
    const auto after = std::upper_bound(edges.begin(), edges.end(), left + 1e-9);
    return std::max(0, int(after - edges.begin()) - 1);
}

SheetStyle styleOf(const Item& it) { return {it.font.bold, it.align}; }

bool isValue(const Item& it) { return it.value.kind != Printed::Kind::Text; }

// An amount as the page shows it: a minus, digits with dots between thousands
// and a decimal comma ("-1.234,56", "0,50", "1234,5").
struct Shown {
    Scaled number;
    QString pattern;  // the places and grouping it shows, as a pt-BR pattern
};
std::optional<Shown> amountShown(const Item& it)
{
    // A line of a wrapped text is part of a text, whatever it reads.
    if (!it.source.isEmpty())
        return std::nullopt;
    static const QRegularExpression amount(QStringLiteral("^-?(\\d{1,3}(\\.\\d{3})+|\\d+),(\\d+)$"));
    const QString text = it.text.trimmed();
    const QRegularExpressionMatch m = amount.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const std::optional<Scaled> number = ptbr::parseNumber(text);
    if (!number)
        return std::nullopt;
    // Dots show grouping; so may an amount too short to show them.
    const bool grouped = !m.captured(2).isEmpty() || m.captured(1).size() <= 3;
    const QString pattern =
        (grouped ? QStringLiteral("#,##0.") : QStringLiteral("0.")) + QString(m.captured(3).size(), u'0');
    return Shown{*number, pattern};
}

// Where a text of a line goes: a column, and its cell there (0 the column's
// own, further ones only where a line needs them).
struct Placing {
    const Item* item;
    int column, cell;
};

// A line's texts, each in a cell of its own. A text that starts in a column
// another text of the line holds already takes the next column the line leaves
// free before its next text; without one, a further cell of its column.
std::vector<Placing> placeLine(const std::vector<double>& edges, std::vector<const Item*> texts)
{
    std::stable_sort(texts.begin(), texts.end(),
                     [](const Item* a, const Item* b) { return a->rect.left() < b->rect.left(); });
    std::map<int, std::vector<const Item*>> byColumn;
    for (const Item* it : texts)
        byColumn[columnOf(edges, it->rect.left())].push_back(it);
    std::vector<Placing> out;
    for (auto c = byColumn.begin(); c != byColumn.end(); ++c) {
        const auto next = std::next(c);
        const int limit = next == byColumn.end() ? int(edges.size()) : next->first;
        int free = c->first + 1, further = 0;
        for (std::size_t k = 0; k < c->second.size(); ++k) {
            if (k == 0)
                out.push_back({c->second[k], c->first, 0});
            else if (free < limit)
                out.push_back({c->second[k], free++, 0});
            else
                out.push_back({c->second[k], c->first, ++further});
        }
    }
    return out;
}

}  // namespace

bool saveSpreadsheet(const Document& doc, const QString& path)
{
    std::vector<Placed> texts = listTexts(doc);
    const std::vector<double> edges = columnEdges(texts);

    // Rows in reading order: pages in turn, a row for each printed line.
    std::stable_sort(texts.begin(), texts.end(), [](const Placed& a, const Placed& b) {
        return a.page != b.page ? a.page < b.page : a.item->rect.top() < b.item->rect.top();
    });
    std::vector<std::vector<Placing>> lines;
    for (std::size_t i = 0; i < texts.size();) {
        const int page = texts[i].page;
        const double top = texts[i].item->rect.top();
        std::vector<const Item*> line;
        for (; i < texts.size() && texts[i].page == page && texts[i].item->rect.top() <= top + SameEdgeMm; ++i)
            line.push_back(texts[i].item);
        lines.push_back(placeLine(edges, std::move(line)));
    }

    // A column has as many cells as a line needs of it; they stand side by side.
    std::vector<int> cells(edges.size(), 1), first(edges.size(), 0);
    for (const auto& line : lines)
        for (const Placing& p : line)
            cells[p.column] = std::max(cells[p.column], p.cell + 1);
    for (std::size_t c = 1; c < edges.size(); ++c)
        first[c] = first[c - 1] + cells[c - 1];

    // Widths: a column reaches to the next one, and is as wide as its numbers and
    // dates (which, unlike texts, do not run on into the next cell); the last one,
    // and a column's further cells, as wide as their widest text.
    Spreadsheet sheet(path);
    const int columns = edges.empty() ? 0 : first.back() + cells.back();
    std::vector<double> widest(columns, 0.0), widestValue(columns, 0.0);
    for (const auto& line : lines)
        for (const Placing& p : line) {
            const int c = first[p.column] + p.cell;
            widest[c] = std::max(widest[c], p.item->rect.width());
            if (isValue(*p.item) || amountShown(*p.item))
                widestValue[c] = std::max(widestValue[c], p.item->rect.width());
        }
    for (std::size_t e = 0; e < edges.size(); ++e) {
        const int c = first[e];
        const double mm = e + 1 < edges.size() ? std::max(edges[e + 1] - edges[e], widestValue[c]) : widest[c];
        sheet.setColumnWidth(c, mm * PixelsPerMm);
        for (int k = 1; k < cells[e]; ++k)
            sheet.setColumnWidth(c + k, widest[c + k] * PixelsPerMm);
    }

    // A cell holds what its text shows: numbers and dates as values in the
    // pattern they printed with, and an amount a callback or a form wrote as
    // text (printed unsigned, say) as the number it shows; the rest as text.
    int row = -1;
    for (auto& line : lines) {
        ++row;
        std::sort(line.begin(), line.end(), [&](const Placing& a, const Placing& b) {
            return first[a.column] + a.cell < first[b.column] + b.cell;
        });
        for (const Placing& p : line) {
            const Item& it = *p.item;
            const int c = first[p.column] + p.cell;
            if (isValue(it))
                sheet.writeValue(row, c, it.value.value, it.value.format, styleOf(it), it.value.caption);
            else if (const std::optional<Shown> a = amountShown(it))
                sheet.writeValue(row, c, db::Value(a->number), a->pattern, styleOf(it));
            else
                sheet.writeText(row, c, it.text, styleOf(it));
        }
    }
    return sheet.commit();
}

}  // namespace ctb::report
