// The report as one continuous list on one sheet: what a reader of the
// spreadsheet wants is the data, not the pages.
#include "Output.h"

#include "Spreadsheet.h"

#include <algorithm>
#include <map>

namespace ctb::report {

namespace {

constexpr double SameEdgeMm = 1.0;  // texts this close share a row or a column
constexpr double PixelsPerMm = 96 / 25.4;

struct Placed {
    int page;
    const Item* item;
};

// Texts of the list: headers once (those of the first page), no page or column
// footers, whose page sums and carried amounts mean nothing without pages.
std::vector<Placed> listTexts(const Document& doc)
{
    std::vector<Placed> out;
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const Item& it : doc.pages[p].items)
            if (it.kind == Item::Kind::Text && !it.text.isEmpty() && !it.repeated &&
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

}  // namespace

bool saveSpreadsheet(const Document& doc, const QString& path)
{
    std::vector<Placed> texts = listTexts(doc);
    const std::vector<double> edges = columnEdges(texts);

    // Widths: a column reaches to the next one, and is as wide as its numbers and
    // dates (which, unlike texts, do not run on into the next cell); the last one
    // is as wide as its widest text.
    Spreadsheet sheet(path);
    std::vector<double> widest(edges.size(), 0.0), widestValue(edges.size(), 0.0);
    for (const Placed& t : texts) {
        const int c = columnOf(edges, t.item->rect.left());
        widest[c] = std::max(widest[c], t.item->rect.width());
        if (isValue(*t.item))
            widestValue[c] = std::max(widestValue[c], t.item->rect.width());
    }
    for (std::size_t c = 0; c < edges.size(); ++c) {
        const double mm = c + 1 < edges.size() ? std::max(edges[c + 1] - edges[c], widestValue[c]) : widest[c];
        sheet.setColumnWidth(int(c), mm * PixelsPerMm);
    }

    // Rows in reading order: pages in turn, a row for each printed line.
    std::stable_sort(texts.begin(), texts.end(), [](const Placed& a, const Placed& b) {
        return a.page != b.page ? a.page < b.page : a.item->rect.top() < b.item->rect.top();
    });
    int row = -1;
    for (std::size_t i = 0; i < texts.size();) {
        const int page = texts[i].page;
        const double top = texts[i].item->rect.top();
        std::map<int, std::vector<const Item*>> cells;  // by column, in the order printed
        for (; i < texts.size() && texts[i].page == page && texts[i].item->rect.top() <= top + SameEdgeMm; ++i)
            cells[columnOf(edges, texts[i].item->rect.left())].push_back(texts[i].item);
        ++row;
        for (const auto& [column, items] : cells) {
            const Item& first = *items.front();
            if (items.size() == 1 && isValue(first)) {
                sheet.writeValue(row, column, first.value.value, first.value.format, styleOf(first),
                                 first.value.caption);
                continue;
            }
            // Texts that start in the same column share its cell.
            QStringList parts;
            for (const Item* it : items)
                parts << it->text;
            sheet.writeText(row, column, parts.join(u' '), styleOf(first));
        }
    }
    return sheet.commit();
}

}  // namespace ctb::report
