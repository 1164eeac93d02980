#pragma once
// Whether a grid shows a text whole, measured as the style draws it: a title
// has the header margin on each side, a cell the focus-frame margin plus one on
// each side and the grid line on its right. A text wider than that is cut.
#include "DbGrid.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QStyle>
#include <gtest/gtest.h>

namespace ctb::test {

inline testing::AssertionResult titleFits(const ui::DbGrid& grid, int column)
{
    const QHeaderView& header = *grid.horizontalHeader();
    const QString title = grid.column(column).title();
    const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
    const int room = header.sectionSize(column) - 2 * margin;
    const double text = QFontMetricsF(header.font()).horizontalAdvance(title);
    if (text <= room)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "title \"" << title.toStdString() << "\" takes " << text
                                       << " px, the column has " << room << " px";
}

inline testing::AssertionResult cellFits(const ui::DbGrid& grid, int column, const QString& value)
{
    const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    const int room = grid.columnWidth(column) - (grid.showGrid() ? 1 : 0) - 2 * margin;
    const double text = QFontMetricsF(grid.font()).horizontalAdvance(value);
    if (text <= room)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "\"" << value.toStdString() << "\" takes " << text << " px, column "
                                       << column << " has " << room << " px";
}

}  // namespace ctb::test
