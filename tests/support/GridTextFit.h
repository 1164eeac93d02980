#pragma once
// Whether a grid shows a text whole, measured as the style draws it: a title
// has the header margin on each side, a cell the focus-frame margin plus one on
// each side and the grid line on its right. A text wider than that is cut.
#include "Controls.h"
#include "DbGrid.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <algorithm>
#include <gtest/gtest.h>

namespace ctb::test {

inline testing::AssertionResult titleFits(const ui::DbGrid& grid, int column)
{
    const QHeaderView& header = *grid.horizontalHeader();
    const QString title = grid.column(column).title();
    const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
    const int room = header.sectionSize(column) - 2 * margin;
    // As the header shows it: on two lines, the wider line counts.
    const QString shown = grid.model()->headerData(column, Qt::Horizontal).toString();
    const QFontMetricsF metrics(header.font());
    double text = 0;
    for (const QString& line : shown.split(u'\n'))
        text = std::max(text, metrics.horizontalAdvance(line));
    const qsizetype lines = shown.count(u'\n') + 1;
    if (lines > 1 && header.height() < lines * metrics.lineSpacing())
        return testing::AssertionFailure() << "title \"" << title.toStdString() << "\" has " << lines
                                           << " lines, the header is " << header.height() << " px tall";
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

// A status panel shows its whole text: the text within the panel's frame.
inline testing::AssertionResult panelFits(const ui::StatusBar& bar, int panel)
{
    const auto* label = bar.findChild<QLabel*>(bar.objectName() + QStringLiteral("_panel") + QString::number(panel));
    if (!label)
        return testing::AssertionFailure() << "no panel " << panel;
    const int room = label->contentsRect().width() - 2 * label->margin();
    const double text = QFontMetricsF(label->font()).horizontalAdvance(label->text());
    if (text <= room)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "panel \"" << label->text().toStdString() << "\" takes " << text
                                       << " px, the panel has " << room << " px";
}

// A line edit shows its whole text: the text within its frame and margins.
inline testing::AssertionResult editFits(const QLineEdit& edit)
{
    const int frame = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &edit) : 0;
    const QMargins m = edit.textMargins();
    const int room = edit.width() - 2 * frame - m.left() - m.right() - 4;  // the edit's own two pixels each side
    const double text = QFontMetricsF(edit.font()).horizontalAdvance(edit.text());
    if (text <= room)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "\"" << edit.text().toStdString() << "\" takes " << text << " px, "
                                       << edit.objectName().toStdString() << " has " << room << " px";
}

}  // namespace ctb::test
