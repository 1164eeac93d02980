#pragma once
// The data-aware grid: a table view over a data source whose current row is the
// dataset's cursor both ways. Rows are read as they come into view; a modified
// row is posted when the grid leaves it, and a refused post keeps the grid on
// it. Columns name fields; a grid without columns shows one per visible field.
// Keyboard editing as entry grids need it: Enter commits the cell and walks the
// editable columns, wrapping to the next row and appending at the end; Tab and
// Shift+Tab walk them both ways across the rows and, past the last cell of the
// last row (or the first of the first), leave the grid, as Ctrl+Tab does at once.

#include <QColor>
#include <QStringList>
#include <QTableView>
#include <functional>
#include <memory>
#include <vector>

class QSettings;

namespace ctb::db {
class DataSet;
class DataSource;
class Field;
struct Bookmark;
}  // namespace ctb::db

namespace ctb::ui {

class DbGrid;

// What a cell-style handler may change; an invalid colour keeps the default.
struct CellStyle {
    QColor background;
    QColor text;
    bool bold = false;
};

class GridColumn {
public:
    enum class ButtonStyle { Auto, Ellipsis };

    int index() const { return m_index; }
    const QString& fieldName() const { return m_fieldName; }
    void setFieldName(const QString& name);
    // Null while the dataset is closed or has no such field.
    db::Field* field() const { return m_field; }
    // The column's own title, else the field's display label.
    QString title() const;
    void setTitle(const QString& title);
    // A title of more than one word shown on two lines, the header as tall: for a
    // grid whose titles alone would push its last columns past the window's edge.
    void setTitleOnTwoLines(bool on);
    bool titleOnTwoLines() const { return m_twoLines; }
    // In design pixels, of the original 8-point font; 0 takes a width from the
    // field. Setting it drops a width the user gave.
    int width() const { return m_width; }
    void setWidth(int width);
    // Pixels on screen, 0 while hidden: the width the user dragged or a saved
    // layout gave, else the design width scaled to the grid's font, widened to
    // show the title and a date or time of the field's format whole.
    int shownWidth() const;
    bool visible() const { return m_visible; }
    void setVisible(bool on);
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool on);
    // The cell editor offers these texts; the field's set-text rule stores them.
    const QStringList& pickList() const { return m_pickList; }
    void setPickList(const QStringList& items);
    // Ellipsis: the cell editor has a button that runs the grid's OnEditButtonClick.
    ButtonStyle buttonStyle() const { return m_button; }
    void setButtonStyle(ButtonStyle style);
    // Of the title and the cells; none set: numbers right, the rest left.
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);

private:
    friend class DbGrid;
    GridColumn(DbGrid& grid, int index, QString fieldName) : m_grid(grid), m_index(index), m_fieldName(std::move(fieldName)) {}
    void changed();

    DbGrid& m_grid;
    int m_index;
    QString m_fieldName, m_title;
    int m_width = 0;
    int m_userWidth = 0;  // pixels on screen; 0: none
    bool m_visible = true, m_readOnly = false, m_twoLines = false;
    QStringList m_pickList;
    ButtonStyle m_button = ButtonStyle::Auto;
    Qt::Alignment m_alignment;
    db::Field* m_field = nullptr;
};

class DbGrid : public QTableView {
public:
    explicit DbGrid(const QString& name, QWidget* parent = nullptr);
    ~DbGrid() override;

    db::DataSource* dataSource() const;
    void setDataSource(db::DataSource* source);
    db::DataSet* dataSet() const;

    // ---- columns (indexes count hidden columns too)
    GridColumn& addColumn(const QString& fieldName);
    // Without columns the grid shows one per visible field, made anew whenever
    // the dataset opens.
    void clearColumns();
    int columnCount() const;
    GridColumn& column(int index) const;
    GridColumn* columnOfField(const QString& fieldName) const;

    // ---- options
    // No editing at all (search grids, read-only mode).
    void setReadOnly(bool on);
    bool isReadOnly() const;
    // The whole row is shown selected; no editing.
    void setRowSelect(bool on);
    bool rowSelect() const;
    // A check box on each row, in the first visible column.
    void setMultiSelect(bool on);
    bool multiSelect() const;
    void setTitleFont(const QFont& font);

    // ---- position
    // The dataset's cursor; -1 when there is no row.
    int currentRow() const;
    // The column of the current cell.
    int selectedIndex() const;
    // Moves to that column with its exit and enter events; called from
    // OnColExit it redirects the move under way instead.
    void setSelectedIndex(int column);
    db::Field* selectedField() const;
    // What Enter does: commit the cell and go to the next editable column, or
    // to the next row (appending at the end).
    void moveToNextColumn();

    // ---- the cell editor
    bool editorVisible() const;
    // Opens the editor on the current cell with the caret at the end (F2).
    void showEditor();
    // Closes it; pending text is written first.
    void hideEditor();
    QString editorText() const;
    int editorCursorPosition() const;
    void setEditorCursorPosition(int position);
    void setEditorSelection(int start, int length);
    QString editorSelectedText() const;

    // ---- rows ticked in multi-select
    std::vector<db::Bookmark> selectedRows() const;
    int selectedCount() const;
    bool isRowSelected(int row) const;
    void setRowSelected(int row, bool on);
    void selectAllRows();  // reads every row
    void clearRowSelection();

    // ---- column layout (widths, order, hidden) in a settings group; widths are
    // kept as shown, in pixels on screen, and come back as the user's widths
    void saveLayout(QSettings& settings, const QString& group) const;
    bool restoreLayout(QSettings& settings, const QString& group);

    // ---- events, run under the guard; selectedIndex() tells the column
    std::function<void()> OnColEnter;
    std::function<void()> OnColExit;
    std::function<void()> OnDblClick;
    std::function<void()> OnEditButtonClick;
    std::function<void(int column)> OnTitleClick;
    // For each cell painted; the fields read the painted row while it runs.
    std::function<void(int row, int column, bool selected, CellStyle& style)> OnCellStyle;

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyboardSearch(const QString&) override {}
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    friend class GridColumn;
    friend class GridModel;
    friend class GridDelegate;
    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace ctb::ui
