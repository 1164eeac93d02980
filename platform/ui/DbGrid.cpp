/*
 * Shows a dataset as an editable table in which the dataset, not the view, owns the current row.
 * Key presses, clicks and moves made by Qt go through moveToRow and changeColumn, which first
 * write the open cell editor to its field, then move the dataset or the selected column; the
 * dataset's notifications, arriving through the link, bring the model and the view into line. The
 * model mirrors the rows read so far and asks for more in batches. The delegate supplies editors
 * and passes their keys back to the grid, and the grid writes the typed text to the field itself.
 * The model, the delegate and the grid share one private state, so the order matters: commit the
 * editor, move the dataset, then place the view.
 */
#include "DbGrid.h"

#include "DataSet.h"
#include "DbControls.h"
#include "DesignUnits.h"
#include "FieldLink.h"
#include "Guard.h"
#include "Messages.h"
#include "Placement.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>
#include <cstdlib>

namespace ctb::ui {

// ---------------------------------------------------------------- model

// The rows the dataset has read so far; more are read as the view asks.
class GridModel : public QAbstractTableModel {
public:
    explicit GridModel(DbGrid& grid) : QAbstractTableModel(&grid), g(grid) {}

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows; }
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // The dataset's rows changed: new rows are inserted, fewer rows reset the view.
    void syncRows();
    // Columns or the dataset changed; `change` runs inside the reset.
    void resetWith(const std::function<void()>& change);
    // Repaints one row's cells and its mark in the vertical header, without touching the row
    // count.
    void rowChanged(int row);
    void allChanged();

    // The number of rows the view has been told about. It can differ from the dataset's count
    // until syncRows or resetWith runs, so it changes only between the begin and end calls that
    // announce it.
    int rows = 0;
    // Rows asked for in one fetch. resizeEvent raises or lowers it to about one viewport, with 16
    // as the least.
    int batch = 32;

private:
    int datasetRows() const;
    DbGrid& g;
};

// ---------------------------------------------------------------- delegate

// Cell editors and cell styles; the editor's keys go to the grid.
class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(DbGrid& grid) : QStyledItemDelegate(&grid), g(grid) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override;
    void setEditorData(QWidget*, const QModelIndex&) const override;
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}  // the grid writes
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DbGrid& g;
};

// ---------------------------------------------------------------- private state

struct DbGrid::Private {
    explicit Private(DbGrid& grid) : q(grid) {}

    DbGrid& q;
    SourceLink link;
    GridModel* model = nullptr;
    GridDelegate* delegate = nullptr;
    std::vector<std::unique_ptr<GridColumn>> columns;
    // True while the columns are generated from the dataset's visible fields. The first addColumn
    // turns it off and discards the generated ones; clearColumns turns it on again.
    bool defaultColumns = true;
    bool readOnly = false, rowSelect = false, multiSelect = false;
    int col = -1;  // the selected column
    // Above zero while placeCurrent moves the view's current cell. currentChanged then keeps
    // quiet; otherwise each placement would be taken for a move by the user and sent back to the
    // dataset.
    int syncing = 0;
    // Set while applyColumn resizes a section, so that the sectionResized handler doesn't record a
    // computed width as one the user dragged.
    bool applying = false;
    // Set while OnColExit runs. A column change asked for by the handler is then only noted in
    // redirect and carried out once the handler has returned.
    bool inColExit = false;
    int redirect = -1;
    // The open cell editor, or null. The view owns the widget, and QPointer turns null by itself
    // if the widget is destroyed first.
    QPointer<QWidget> editor;
    // True once the user has typed or picked something that has not reached the field. It decides
    // whether a commit writes anything, whether Esc stops at the cell, and whether a refresh may
    // overwrite the editor.
    bool editorModified = false;
    // Ticked rows, held by bookmark id rather than by row number, so that rows inserted or removed
    // above don't shift the ticks.
    QSet<quint64> selected;
    bool styleFailed = false;

    // Null unless the link is active, so one null test covers both a missing dataset and a closed
    // one.
    db::DataSet* ds() const { return link.active() ? link.dataSet() : nullptr; }

    // columns
    void rebind();
    void bindColumn(GridColumn& c);
    void applyColumn(int i);
    void applyColumns();
    int pixelWidth(const GridColumn& c) const;
    int fieldWidth(const GridColumn& c) const;
    int fitWidth(const GridColumn& c) const;
    int cellWidth(const QString& text) const;
    std::vector<int> visibleColumns() const;  // in the order shown
    int checkColumn() const;
    bool editableColumn(int i) const;
    bool gridEditable() const;

    // position
    void syncCurrent();
    void placeCurrent();
    bool moveToRow(int row);
    void moveBy(int delta);
    bool moveDown();
    bool appendRow();
    bool changeColumn(int target);
    void tab(bool forward);
    void leave(bool forward);
    bool handleKey(QKeyEvent* e, bool fromEditor);

    // editor
    QWidget* createEditor(QWidget* parent, int column);
    void loadEditor();
    QLineEdit* lineEditor() const;
    void writeEditor();
    bool commitCell();
    void closeEditorWidget();
    void editButton() { fire(q.OnEditButtonClick); }
    bool editorKey(QKeyEvent* e);
    void editorFocusOut(Qt::FocusReason reason);

    void cellStyle(int row, int column, bool selected, CellStyle& style);
    // Reads rows until the visible part of the grid is covered.
    void fillViewport();
};

// ---------------------------------------------------------------- GridModel

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(g.d->columns.size());
}

int GridModel::datasetRows() const
{
    db::DataSet* ds = g.d->ds();
    return ds ? ds->rowCount() : 0;
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= int(g.d->columns.size()))
        return {};
    const GridColumn& c = *g.d->columns[index.column()];
    db::Field* f = c.field();
    db::DataSet* ds = g.d->ds();
    switch (role) {
    case Qt::DisplayRole: {
        // The view may still ask for a row the dataset has already dropped, because the model's
        // count is brought up to date later.
        if (!f || !ds || index.row() >= ds->rowCount())
            return {};
        // A new row's value the save gives: nothing to show before it is given.
        if (f->givenOnPost() && ds->state() == db::DataSetState::Insert && index.row() == ds->currentRow())
            return {};
        QString text;
        guard([&] { text = ds->rowText(index.row(), *f); }, ErrorBox::Later);
        // A memo is shown on one line: "a\r\nb" becomes "a b".
        if (f->dataType() == db::FieldType::Memo)
            text.replace(u'\n', u' ').remove(u'\r');
        return text;
    }
    case Qt::TextAlignmentRole:
        if (c.alignment())
            return QVariant::fromValue(c.alignment() | Qt::AlignVCenter);
        return QVariant::fromValue(((f && isNumericField(*f)) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::CheckStateRole:
        if (g.d->multiSelect && index.column() == g.d->checkColumn())
            return g.isRowSelected(index.row()) ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

namespace {

// Broken at the space nearest its middle; a single word stays whole.
QString onTwoLines(QString title)
{
    int at = -1;
    // Compares distances from the middle in doubled units, which avoids halves for odd lengths. In
    // "Date of birth", 13 characters long, the spaces at 4 and 7 give |8-13| = 5 and |14-13| = 1,
    // so the break goes to 7: "Date of" over "birth". On a tie the earlier space stays, since the
    // comparison is strict.
    for (int i = 0; i < title.size(); ++i)
        if (title[i] == u' ' && (at < 0 || std::abs(2 * i - title.size()) < std::abs(2 * at - title.size())))
            at = i;
    if (at >= 0)
        title[at] = u'\n';
    return title;
}

}  // namespace

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole && orientation == Qt::Horizontal && section < int(g.d->columns.size())
        && g.d->columns[section]->alignment())
        return QVariant::fromValue(g.d->columns[section]->alignment() | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal) {
        if (section >= int(g.d->columns.size()))
            return QString();
        const GridColumn& c = *g.d->columns[section];
        return c.titleOnTwoLines() ? onTwoLines(c.title()) : c.title();
    }
    db::DataSet* ds = g.d->ds();
    // Only the dataset's current row carries a mark. Its shape follows the dataset's state, which
    // is why a state change has to repaint the header as well as the cells.
    if (!ds || section != ds->currentRow())
        return QString();
    switch (ds->state()) {
    case db::DataSetState::Insert:
        return QStringLiteral("*");
    case db::DataSetState::Edit:
        return QStringLiteral("I");
    default:
        return QStringLiteral("▶");
    }
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (g.d->editableColumn(index.column()))
        f |= Qt::ItemIsEditable;
    if (g.d->multiSelect && index.column() == g.d->checkColumn())
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only ticks are written through the model. Cell text goes from the editor to the field in
    // writeEditor, so every other role is refused here.
    if (role != Qt::CheckStateRole || !index.isValid())
        return false;
    g.setRowSelected(index.row(), value.toInt() == Qt::Checked);
    return true;
}

bool GridModel::canFetchMore(const QModelIndex& parent) const
{
    db::DataSet* ds = g.d->ds();
    // No reading ahead while a row is being inserted: syncRows takes growth by one row in that
    // state for the new row and would place a fetched row at the cursor.
    return !parent.isValid() && ds && ds->canFetchMore() && ds->state() != db::DataSetState::Insert;
}

void GridModel::fetchMore(const QModelIndex& parent)
{
    db::DataSet* ds = g.d->ds();
    if (parent.isValid() || !ds)
        return;
    // Stays 0 when the read fails. The row count then doesn't change, which is what the loops in
    // fillViewport and moveBy test to stop instead of asking forever.
    int got = 0;
    guard([&] { got = ds->fetchMore(batch); }, ErrorBox::Later);
    if (got > 0)
        syncRows();
}

void GridModel::syncRows()
{
    const int n = datasetRows();
    if (n > rows) {
        int first = rows;
        db::DataSet* ds = g.d->ds();
        // A row being inserted stands where the cursor is.
        if (ds && ds->state() == db::DataSetState::Insert && n == rows + 1)
            first = std::clamp(ds->currentRow(), 0, rows);
        // The range is inclusive. Going from 32 rows to 64 announces 32 to 63; a row inserted at
        // cursor 2 among 5 rows announces 2 to 2, so the view shifts the rows below it instead of
        // growing at the end.
        beginInsertRows({}, first, first + n - rows - 1);
        rows = n;
        endInsertRows();
    } else if (n < rows) {
        // Which rows went away isn't known here, so the view starts afresh. A reset loses the
        // view's current cell; the dataset-changed handler puts it back with syncCurrent right
        // afterwards.
        beginResetModel();
        rows = n;
        endResetModel();
    }
    // Runs even when the count is unchanged, since the same number of rows can hold different
    // data.
    allChanged();
}

void GridModel::resetWith(const std::function<void()>& change)
{
    // columnCount reads the column list directly, so the list must change after the view is told a
    // reset begins and before it is told the reset ended. The row count is taken after the change
    // for the same reason.
    beginResetModel();
    change();
    rows = datasetRows();
    endResetModel();
}

void GridModel::rowChanged(int row)
{
    if (row >= 0 && row < rows && columnCount() > 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    // With no current row the argument is -1, which is raised to 0 because a header section can't
    // be negative.
    emit headerDataChanged(Qt::Vertical, std::max(0, row), std::max(0, row));
}

void GridModel::allChanged()
{
    if (rows > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rows - 1, columnCount() - 1));
    if (rows > 0)
        emit headerDataChanged(Qt::Vertical, 0, rows - 1);
}

// ---------------------------------------------------------------- GridDelegate

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    return g.d->createEditor(parent, index.column());
}

void GridDelegate::setEditorData(QWidget*, const QModelIndex&) const
{
    // Qt calls this again whenever the cell's data changes under an open editor. Reloading then
    // would wipe out what the user is typing, so an editor with unsaved text is left alone.
    if (!g.d->editorModified)
        g.d->loadEditor();
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Without a handler the standard painting is enough, and no row has to be visited for its
    // style.
    if (!g.OnCellStyle) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const bool selected = opt.state & QStyle::State_Selected;
    CellStyle style;
    g.d->cellStyle(index.row(), index.column(), selected, style);
    if (style.background.isValid()) {
        opt.backgroundBrush = style.background;
        // A selected cell is filled with the highlight colour, not the background brush, so the
        // handler's colour has to replace both to show. The text colour below is set twice for the
        // same reason.
        if (selected)
            opt.palette.setColor(QPalette::Highlight, style.background);
    }
    if (style.text.isValid()) {
        opt.palette.setColor(QPalette::Text, style.text);
        opt.palette.setColor(QPalette::HighlightedText, style.text);
    }
    if (style.bold)
        opt.font.setBold(true);
    const QWidget* widget = opt.widget;
    (widget ? widget->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}

bool GridDelegate::eventFilter(QObject* watched, QEvent* event)
{
    // closeEditorWidget clears this pointer before closing the widget, so the focus loss caused by
    // the closing itself ends here. The base class filter isn't called: its own handling of Tab,
    // Enter, Esc and lost focus would commit or close the editor behind the grid's back.
    QWidget* editor = g.d->editor;
    if (!editor || (watched != editor && !editor->isAncestorOf(qobject_cast<QWidget*>(watched))))
        return false;
    // True means the grid has used the key and the editor never sees it; false lets the editor
    // type with it.
    if (event->type() == QEvent::KeyPress)
        return g.d->editorKey(static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::FocusOut)
        g.d->editorFocusOut(static_cast<QFocusEvent*>(event)->reason());
    return false;
}

// ---------------------------------------------------------------- GridColumn

void GridColumn::setFieldName(const QString& name)
{
    m_fieldName = name;
    changed();
}

QString GridColumn::title() const
{
    // An own title wins, then the bound field's label, then the bare field name, so a column still
    // has a heading while no dataset is open.
    if (!m_title.isEmpty())
        return m_title;
    return m_field ? m_field->displayLabel() : m_fieldName;
}

void GridColumn::setTitle(const QString& title)
{
    m_title = title;
    changed();
}

void GridColumn::setTitleOnTwoLines(bool on)
{
    m_twoLines = on;
    changed();
}

void GridColumn::setWidth(int width)
{
    m_width = width;
    // A dragged width outranks the set one in pixelWidth, so it is dropped here; otherwise the new
    // width would have no effect.
    m_userWidth = 0;
    changed();
}

int GridColumn::shownWidth() const { return m_grid.horizontalHeader()->sectionSize(m_index); }

void GridColumn::setVisible(bool on)
{
    m_visible = on;
    changed();
}

void GridColumn::setReadOnly(bool on)
{
    m_readOnly = on;
    changed();
}

void GridColumn::setPickList(const QStringList& items)
{
    m_pickList = items;
    changed();
}

void GridColumn::setButtonStyle(ButtonStyle style)
{
    m_button = style;
    changed();
}

void GridColumn::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    changed();
}

void GridColumn::changed()
{
    // The field is looked up first, since the default width and the fallback title applied next
    // both depend on it.
    m_grid.d->bindColumn(*this);
    m_grid.d->applyColumn(m_index);
    emit m_grid.d->model->headerDataChanged(Qt::Horizontal, m_index, m_index);
}

// ---------------------------------------------------------------- columns

void DbGrid::Private::bindColumn(GridColumn& c)
{
    db::DataSet* d = ds();
    // The field is null when the dataset is closed or has no field of that name. Such a column
    // still shows its heading, has empty cells and can't be edited.
    c.m_field = d ? d->findField(c.m_fieldName) : nullptr;
}

void DbGrid::Private::rebind()
{
    // Generated columns are destroyed and built again here, so a reference to one of them doesn't
    // survive a change of the dataset's active state. Columns added by hand stay and are only
    // bound again.
    model->resetWith([this] {
        if (defaultColumns) {
            columns.clear();
            if (db::DataSet* d = ds())
                for (db::Field* f : d->fields())
                    if (f->visible())
                        columns.push_back(
                            std::unique_ptr<GridColumn>(new GridColumn(q, int(columns.size()), f->fieldName())));
        }
        for (auto& c : columns)
            bindColumn(*c);
        // The ticks refer to rows of the dataset as it was before. Clearing styleFailed gives a
        // style handler that failed another chance.
        selected.clear();
        styleFailed = false;
    });
    // Comes after the reset, when the header has its sections for the new columns. The viewport is
    // filled before syncCurrent so that the current row can be shown if it lies among the rows
    // just read.
    applyColumns();
    if (col >= int(columns.size()))
        col = -1;
    fillViewport();
    syncCurrent();
}

void DbGrid::Private::fillViewport()
{
    // A hidden grid reads nothing extra here.
    if (!q.isVisible())
        return;
    const int rowHeight = std::max(1, q.verticalHeader()->defaultSectionSize());
    // With a viewport 400 high and rows of 20, 16 rows cover 320, so another batch is read; at 20
    // rows or more the loop ends. It also ends when a fetch brings nothing, which would otherwise
    // repeat without end.
    while (model->rows * rowHeight < q.viewport()->height() && model->canFetchMore({})) {
        const int before = model->rows;
        model->fetchMore({});
        if (model->rows == before)
            break;
    }
}

void DbGrid::Private::applyColumn(int i)
{
    if (i < 0 || i >= int(columns.size()))
        return;
    applying = true;
    q.setColumnHidden(i, !columns[i]->visible());
    q.horizontalHeader()->resizeSection(i, pixelWidth(*columns[i]));
    applying = false;
}

void DbGrid::Private::applyColumns()
{
    for (int i = 0; i < int(columns.size()); ++i)
        applyColumn(i);
}

int DbGrid::Private::pixelWidth(const GridColumn& c) const
{
    // A width the user dragged is taken as it is, even if it cuts the title. Otherwise the set
    // width, scaled from design units, or the field's default applies, but never less than
    // fitWidth.
    if (c.m_userWidth > 0)
        return c.m_userWidth;
    const int wanted = c.width() > 0 ? designToDevice(c.width(), q.font()) : fieldWidth(c);
    return std::max(wanted, fitWidth(c));
}

// A column without a width: the field's display width in digits of the grid's font.
int DbGrid::Private::fieldWidth(const GridColumn& c) const
{
    int chars = 10;
    if (const db::Field* f = c.field()) {
        using T = db::FieldType;
        switch (f->dataType()) {
        case T::String:
            // Size 2 gets room for 4 characters and size 200 for 40, so neither very short nor
            // very long strings distort the grid.
            chars = std::clamp(f->size(), 4, 40);
            break;
        case T::Memo:
            chars = 30;
            break;
        case T::Date:
            chars = 10;
            break;
        case T::DateTime:
            chars = 19;
            break;
        case T::Numeric:
        case T::Float:
            chars = 14;
            break;
        case T::SmallInt:
            chars = 6;
            break;
        default:
            chars = 10;
        }
        // A display width set on the field overrides the guess made from its type, without the
        // limits above.
        if (f->displayWidth() > 0)
            chars = f->displayWidth();
    }
    return cellWidth(QString(chars, u'0'));
}

// The least a column shows by itself: its whole title, a whole date or time as
// the field's display format writes it (two-digit days and months), and a code
// its format pads with zeros ("0000000").
int DbGrid::Private::fitWidth(const GridColumn& c) const
{
    int fit = q.horizontalHeader()->sectionSizeHint(c.index());
    if (const db::Field* f = c.field()) {
        // Each part other than the year has two digits, so a format that drops leading zeros still
        // yields its longest form.
        const QDateTime widest(QDate(2024, 12, 28), QTime(23, 58, 58));
        switch (f->dataType()) {
        case db::FieldType::Date:
            fit = std::max(fit, cellWidth(f->displayTextOf(widest.date())));
            break;
        case db::FieldType::Time:
            fit = std::max(fit, cellWidth(f->displayTextOf(widest.time())));
            break;
        case db::FieldType::DateTime:
            fit = std::max(fit, cellWidth(f->displayTextOf(widest)));
            break;
        case db::FieldType::SmallInt:
        case db::FieldType::Integer:
        case db::FieldType::LargeInt:
            // Without a format zero would measure one digit and say nothing about the column. With
            // "0000000" it measures all seven.
            if (!f->displayFormat().isEmpty())
                fit = std::max(fit, cellWidth(f->displayTextOf(db::Value(0))));
            break;
        default:
            break;
        }
    }
    return fit;
}

// What the style takes to show a text whole in a cell, its margins and the grid line included.
int DbGrid::Private::cellWidth(const QString& text) const
{
    QStyleOptionViewItem opt;
    q.initViewItemOption(&opt);
    opt.features = QStyleOptionViewItem::HasDisplay;  // one line
    opt.text = text;
    // Asking the style, instead of adding a fixed margin to the text width, keeps the result right
    // under any style and font.
    return q.style()->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), &q).width() + (q.showGrid() ? 1 : 0);
}

std::vector<int> DbGrid::Private::visibleColumns() const
{
    std::vector<int> out;
    const QHeaderView* h = q.horizontalHeader();
    // Walks the header by visual position, because the user can drag columns: Tab, the arrow keys
    // and the check box follow what is on screen, while the numbers returned are indexes into
    // columns.
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (logical >= 0 && logical < int(columns.size()) && columns[logical]->visible())
            out.push_back(logical);
    }
    return out;
}

int DbGrid::Private::checkColumn() const
{
    // The check box belongs to the leftmost shown column, whichever that is, so it moves when
    // columns are dragged or hidden.
    const auto shown = visibleColumns();
    return shown.empty() ? -1 : shown.front();
}

bool DbGrid::Private::gridEditable() const
{
    db::DataSet* d = ds();
    // True also guarantees that there is a dataset; appendRow and the Delete key use the dataset
    // pointer on the strength of this test.
    return !readOnly && !rowSelect && d && d->canModify();
}

bool DbGrid::Private::editableColumn(int i) const
{
    if (!gridEditable() || i < 0 || i >= int(columns.size()))
        return false;
    const GridColumn& c = *columns[i];
    const db::Field* f = c.field();
    // A value given on post can't be typed while the row is new, though it can be in an existing
    // row. The answer therefore depends on the dataset's state and must be asked again after a
    // move or a change of state.
    return c.visible() && !c.readOnly() && f && !f->readOnly() && !f->isCalculated()
           && !(f->givenOnPost() && f->dataSet().state() == db::DataSetState::Insert);
}

// ---------------------------------------------------------------- position

void DbGrid::Private::syncCurrent()
{
    const auto shown = visibleColumns();
    // Falls back to the first shown column when none is selected or the selected one has been
    // hidden. With no column shown, col stays as it is.
    if ((col < 0 || std::find(shown.begin(), shown.end(), col) == shown.end()) && !shown.empty())
        col = shown.front();
    placeCurrent();
}

void DbGrid::Private::placeCurrent()
{
    const int row = q.currentRow();
    // Held across both branches, since clearing the selection changes the current cell just as
    // setting it does.
    ++syncing;
    if (row < 0 || col < 0 || row >= model->rows) {
        q.selectionModel()->clear();
    } else {
        const QModelIndex index = model->index(row, col);
        const auto command = QItemSelectionModel::ClearAndSelect
                             | (rowSelect ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate);
        q.selectionModel()->setCurrentIndex(index, command);
        q.scrollTo(index);
    }
    --syncing;
}

bool DbGrid::Private::moveToRow(int row)
{
    db::DataSet* d = ds();
    if (!d || row < 0)
        return false;
    // Staying on the row counts as success and leaves an open editor untouched, so a caller that
    // needs the text written must call commitCell itself.
    if (row == q.currentRow())
        return true;
    if (!commitCell())
        return false;
    // The target is fixed as a bookmark before the move: posting the row being left could shift
    // row numbers, and the bookmark still names the intended row.
    const db::Bookmark target = d->rowBookmark(row);
    // Leaving a modified row posts it; a refused post keeps the grid on it.
    const bool moved = guard([&] { d->gotoBookmark(target); });
    // After a refusal the view may already stand on the wanted row, as when Qt moved it, so it is
    // put back on the dataset's row.
    if (!moved)
        placeCurrent();
    return moved;
}

void DbGrid::Private::moveBy(int delta)
{
    const int current = q.currentRow();
    if (current < 0)
        return;
    // Reads as many batches as the jump needs. From row 30 with 32 rows read, a step of 20 aims at
    // 50: one batch of 32 makes it reachable, while with nothing left to read the move ends at 31.
    int target = current + delta;
    while (target >= model->rows && model->canFetchMore({})) {
        const int before = model->rows;
        model->fetchMore({});
        if (model->rows == before)
            break;
    }
    moveToRow(std::clamp(target, 0, std::max(0, model->rows - 1)));
}

bool DbGrid::Private::moveDown()
{
    const int current = q.currentRow();
    // The last row read is not always the last row there is, so more is fetched before deciding to
    // append. With no current row at all, the key goes straight to appending.
    if (current >= 0 && current + 1 >= model->rows && model->canFetchMore({}))
        model->fetchMore({});
    if (current >= 0 && current + 1 < model->rows)
        return moveToRow(current + 1);
    return appendRow();
}

bool DbGrid::Private::appendRow()
{
    db::DataSet* d = ds();
    // The cell is committed before the new-row test below, so that text just typed into a new row
    // counts as a modification and allows the next one.
    if (!gridEditable() || !link.dataSource()->autoEdit || !commitCell())
        return false;
    // An untouched new row is not followed by another.
    if (d->state() == db::DataSetState::Insert && !d->isModified())
        return false;
    return guard([&] { d->append(); });
}

bool DbGrid::Private::changeColumn(int target)
{
    if (target < 0 || target >= int(columns.size()))
        return false;
    // The exit handler itself is asking for a column. Answering true without moving avoids firing
    // OnColExit from within itself.
    if (inColExit) {
        redirect = target;
        return true;
    }
    if (target == col) {
        placeCurrent();
        return true;
    }
    // The text must be written while col still points at the edited column, because writeEditor
    // finds its field through the selected column.
    if (!commitCell())
        return false;
    if (col >= 0 && q.OnColExit) {
        inColExit = true;
        redirect = -1;
        const bool finished = guard(q.OnColExit);
        inColExit = false;
        if (!finished)
            return false;
        // Going from column 2 to 3 while the handler asks for 5 ends in column 5, with one
        // OnColEnter. If the handler asks for 2 again, the grid stays there and no enter event
        // fires.
        if (redirect >= 0)
            target = redirect;
        if (target == col) {
            placeCurrent();
            return true;
        }
    }
    col = target;
    placeCurrent();
    fire(q.OnColEnter);
    return true;
}

// Tab and Shift+Tab in a grid that takes typing: the next or prior editable
// cell, across to the next or prior row at the row's ends; past the last cell of
// the last row, or before the first of the first, the focus leaves the grid.
// Unlike Enter, Tab never adds a row.
void DbGrid::Private::tab(bool forward)
{
    if (!commitCell())
        return;
    if (q.currentRow() < 0) {  // no row, no cells
        leave(forward);
        return;
    }
    // A function rather than a stored list: which cells are editable can change with the row and
    // the dataset's state, so it is asked again after the row has moved.
    auto editableShown = [this] {
        std::vector<int> out;
        for (int c : visibleColumns())
            if (editableColumn(c))
                out.push_back(c);
        return out;
    };
    const auto shown = visibleColumns();
    const auto at = std::find(shown.begin(), shown.end(), col);
    if (at == shown.end()) {
        const auto editable = editableShown();
        if (!editable.empty()) {
            changeColumn(forward ? editable.front() : editable.back());
            return;
        }
    } else if (forward) {
        for (auto it = at + 1; it != shown.end(); ++it)
            if (editableColumn(*it)) {
                changeColumn(*it);
                return;
            }
    } else {
        // The iterator steps back before it is tested, so the current column is skipped and the
        // first one is still reached.
        for (auto it = at; it != shown.begin();)
            if (editableColumn(*--it)) {
                changeColumn(*it);
                return;
            }
    }
    const int current = q.currentRow();
    // Without this fetch the last row read would be mistaken for the last row, and the focus would
    // leave the grid too early.
    if (forward && current + 1 >= model->rows && model->canFetchMore({}))
        model->fetchMore({});
    const int target = forward ? current + 1 : current - 1;
    if (target < 0 || target >= model->rows || editableShown().empty()) {
        leave(forward);
        return;
    }
    // Leaving a modified row posts it; a refused post keeps the grid on it.
    if (!moveToRow(target))
        return;
    const auto editable = editableShown();
    if (!editable.empty())
        changeColumn(forward ? editable.front() : editable.back());
}

void DbGrid::Private::leave(bool forward)
{
    // Refused text keeps the focus in the grid. The base class method is called by name so that
    // the focus moves on in the ordinary way.
    if (commitCell())
        q.QTableView::focusNextPrevChild(forward);
}

bool DbGrid::Private::handleKey(QKeyEvent* e, bool fromEditor)
{
    // Keys on the numeric pad carry their own modifier, which is masked out here. Throughout the
    // switch, true means the key is used up and false leaves it to the editor or to Qt.
    const auto mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    db::DataSet* d = ds();
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (ctrl) {
            if (col < 0 || columns[col]->buttonStyle() != GridColumn::ButtonStyle::Ellipsis)
                return false;
            editButton();
            return true;
        }
        if (!gridEditable())
            return false;
        q.moveToNextColumn();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        // Ctrl+Tab (and Ctrl+Shift+Tab) leaves a grid that takes typing at once.
        if (!gridEditable() || (mods & Qt::AltModifier))
            return false;
        // Shift+Tab usually arrives as Backtab, but a Tab with Shift held is also taken as
        // backward.
        const bool forward = e->key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier);
        if (ctrl)
            leave(forward);
        else
            tab(forward);
        return true;
    }
    case Qt::Key_Escape:
        if (editor) {
            const bool typed = editorModified;
            // An editor without typed text is closed too, but the same Esc then goes on to cancel
            // the row's edit.
            closeEditorWidget();
            if (typed)
                return true;  // the first Esc drops what was typed in the cell
        }
        if (d && d->isEditing()) {
            guard([&] { d->cancel(); });
            return true;
        }
        // With nothing to cancel, an Esc pressed in the editor has closed it and ends there; one
        // pressed in the grid is passed on, so that a surrounding dialog can react.
        return fromEditor;
    case Qt::Key_Up:
        moveBy(-1);
        return true;
    case Qt::Key_Down:
        moveDown();
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        // One row less than fits, so that a row of the old page stays in sight: a height of 400
        // with rows of 20 moves by 19.
        const int page = std::max(1, q.viewport()->height() / std::max(1, q.verticalHeader()->defaultSectionSize()) - 1);
        moveBy(e->key() == Qt::Key_PageUp ? -page : page);
        return true;
    }
    case Qt::Key_Home:
    case Qt::Key_End: {
        // Inside an editor these keys, like Left and Right below, move the text cursor.
        if (fromEditor)
            return false;
        const bool home = e->key() == Qt::Key_Home;
        if (ctrl) {
            // The count itself is dropped. What matters is the rows the dataset holds after the
            // call, which syncRows takes over before the last row is chosen.
            if (!home && d)
                guard([&] { d->recordCount(); });
            model->syncRows();
            // An empty dataset gives -1 for the end, which moveToRow turns down.
            moveToRow(home ? 0 : model->rows - 1);
        } else {
            const auto shown = visibleColumns();
            if (!shown.empty())
                changeColumn(home ? shown.front() : shown.back());
        }
        return true;
    }
    case Qt::Key_Left:
    case Qt::Key_Right: {
        if (fromEditor)
            return false;
        const auto shown = visibleColumns();
        auto at = std::find(shown.begin(), shown.end(), col);
        if (at == shown.end())
            return true;
        if (e->key() == Qt::Key_Left && at != shown.begin())
            changeColumn(*(at - 1));
        else if (e->key() == Qt::Key_Right && at + 1 != shown.end())
            changeColumn(*(at + 1));
        return true;
    }
    case Qt::Key_Delete:
        // Ctrl+Delete deletes the current row after the question; a read-only
        // grid ignores it, and a plain Delete belongs to the cell editor.
        if (!ctrl)
            return false;
        if (gridEditable() && d->isActive() && d->currentRow() >= 0)
            guard([&] {
                // "Não" leaves the cell as it was, typed text and all.
                if (!msg::confirmDelete())
                    return;
                // Closing drops the typed text without writing it, so nothing is stored in a row
                // about to be deleted.
                if (editor)
                    closeEditorWidget();
                d->deleteRecord();
            });
        return true;
    case Qt::Key_F2:
        if (!editor)
            q.showEditor();
        else if (QLineEdit* line = lineEditor())
            line->setCursorPosition(int(line->text().size()));
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------- editor

QWidget* DbGrid::Private::createEditor(QWidget* parent, int column)
{
    const GridColumn& c = *columns[column];
    db::Field* f = c.field();
    QWidget* w;
    if (!c.pickList().isEmpty()) {
        auto* box = new ComboBox(QStringLiteral("gridEditor"), ComboStyle::DropDown, parent);
        box->addItems(c.pickList());
        // Typing in a combo box goes to its inner line edit, not to the box on which Qt installs
        // the filter, so the delegate has to watch that one as well.
        box->lineEdit()->installEventFilter(delegate);
        // activated and textEdited fire for the user's actions only, not when loadEditor sets the
        // text, so filling the editor doesn't mark it as modified.
        QObject::connect(box, &QComboBox::activated, box, [this] { editorModified = true; });
        QObject::connect(box->lineEdit(), &QLineEdit::textEdited, box, [this] { editorModified = true; });
        w = box;
    } else {
        auto* edit = new MaskEdit(QStringLiteral("gridEditor"), f ? f->editMask() : QString(), parent);
        edit->setFrame(false);
        if (f && isNumericField(*f))
            edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QObject::connect(edit, &QLineEdit::textEdited, edit, [this] { editorModified = true; });
        if (c.buttonStyle() == GridColumn::ButtonStyle::Ellipsis) {
            QPixmap dots(16, 16);
            dots.fill(Qt::transparent);
            QPainter p(&dots);
            p.setPen(q.palette().color(QPalette::Text));
            p.drawText(dots.rect(), Qt::AlignCenter, QStringLiteral("..."));
            p.end();
            QAction* button = edit->addAction(QIcon(dots), QLineEdit::TrailingPosition);
            button->setObjectName(QStringLiteral("gridEditorButton"));
            QObject::connect(button, &QAction::triggered, edit, [this] { editButton(); });
        }
        w = edit;
    }
    w->setFont(q.font());
    // Recorded before the delegate is asked to fill the widget, because loadEditor works on this
    // pointer and not on the widget Qt passes.
    editor = w;
    editorModified = false;
    return w;
}

QLineEdit* DbGrid::Private::lineEditor() const
{
    if (auto* box = qobject_cast<QComboBox*>(editor.data()))
        return box->lineEdit();
    return qobject_cast<QLineEdit*>(editor.data());
}

void DbGrid::Private::loadEditor()
{
    if (!editor)
        return;
    db::Field* f = q.selectedField();
    // The edit text, not the displayed one, is loaded, so display formatting doesn't find its way
    // into the field.
    const QString text = f ? f->editText() : QString();
    if (auto* box = dynamic_cast<ComboBox*>(editor.data()))
        box->setText(text);
    else if (auto* edit = dynamic_cast<MaskEdit*>(editor.data()))
        edit->editMask().isEmpty() ? edit->setText(text) : edit->setStoredText(text);
    // Typing replaces the cell, as a key that opens the editor does.
    if (QLineEdit* line = lineEditor())
        line->selectAll();
    editorModified = false;
}

void DbGrid::Private::writeEditor()
{
    db::Field* f = q.selectedField();
    db::DataSet* d = ds();
    if (!editor || !editorModified || !f || !d)
        return;
    // Text can reach this point after the dataset has left edit state, so it is asked to edit
    // again before the field is touched.
    if (!d->isEditing() && !link.dataSource()->edit())
        return;
    QString text;
    if (auto* box = qobject_cast<QComboBox*>(editor.data()))
        text = box->currentText();
    else if (auto* edit = dynamic_cast<MaskEdit*>(editor.data()))
        text = maskedText(*edit, *f);
    // If the field rejects the text with an exception, the flag below stays set and commitCell can
    // keep the editor open with the text in it.
    f->setText(text);
    editorModified = false;
}

bool DbGrid::Private::commitCell()
{
    // True means no editor is open any more and the caller may move on. False means the text was
    // refused: the editor stays, focused and with its text selected for correction, and the caller
    // must stop.
    if (!editor)
        return true;
    if (editorModified && !guard([this] { writeEditor(); })) {
        if (editor) {
            editor->setFocus();
            if (QLineEdit* line = lineEditor())
                line->selectAll();
        }
        return false;
    }
    closeEditorWidget();
    return true;
}

void DbGrid::Private::closeEditorWidget()
{
    // The pointer is cleared first because closing takes the focus from the widget, and the
    // handlers run by that must already find no editor. Text not yet written is lost, so
    // commitCell is the way to keep it.
    QWidget* w = editor;
    editor = nullptr;
    editorModified = false;
    if (w)
        q.closeEditor(w, QAbstractItemDelegate::NoHint);
}

bool DbGrid::Private::editorKey(QKeyEvent* e)
{
    // An open pick list takes its own keys.
    if (auto* box = qobject_cast<QComboBox*>(editor.data()); box && box->view()->isVisible())
        return false;
    // Only keys that act on the cell, row or grid are passed up. Letters, Left, Right, Home and
    // End stay with the text being edited.
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_F2:
        return handleKey(e, true);
    case Qt::Key_Delete:
        // Only Ctrl+Delete concerns the row; a plain Delete removes a character.
        return (e->modifiers() & Qt::ControlModifier) && handleKey(e, true);
    default:
        return false;
    }
}

void DbGrid::Private::editorFocusOut(Qt::FocusReason reason)
{
    // A message box or a popup takes focus for a moment; the grid keeps its editor.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || !editorModified)
        return;
    // Focus moving between the parts of one editor, such as a combo box and its line edit, is not
    // leaving it.
    QWidget* now = QApplication::focusWidget();
    if (now && editor && (now == editor || editor->isAncestorOf(now)))
        return;
    // Focus went elsewhere in the window: what was typed reaches the field.
    guard([this] { writeEditor(); }, ErrorBox::Later);
}

void DbGrid::Private::cellStyle(int row, int column, bool selected, CellStyle& style)
{
    db::DataSet* d = ds();
    // After a failure the cells are painted plainly until rebind clears the flag.
    if (!d || styleFailed)
        return;
    // A failing handler is reported once, not on every paint.
    if (!guard([&] { d->withRow(row, [&] { q.OnCellStyle(row, column, selected, style); }); }, ErrorBox::Later))
        styleFailed = true;
}

// ---------------------------------------------------------------- DbGrid

DbGrid::DbGrid(const QString& name, QWidget* parent) : QTableView(parent), d(std::make_unique<Private>(*this))
{
    setObjectName(name);
    d->model = new GridModel(*this);
    d->delegate = new GridDelegate(*this);
    setModel(d->model);
    setItemDelegate(d->delegate);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // A single click only selects. A double click, the edit key or typing opens the editor, and
    // each of these passes through the edit override below.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    // Qt's own Tab navigation would move through cells without committing or skipping read-only
    // ones; event and tab do that work.
    setTabKeyNavigation(false);
    setWordWrap(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One fixed height for all rows is what lets fillViewport, the page keys and the batch size
    // work out row counts by division.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setMinimumWidth(18);

    // The handlers use the model and the delegate, so they are set once both exist and before a
    // data source can be attached.
    d->link.onActiveChanged = [this] { d->rebind(); };
    d->link.onDataSetChanged = [this] {
        // What the editor held was written before the dataset moved.
        d->closeEditorWidget();
        d->model->syncRows();
        d->syncCurrent();
    };
    d->link.onRecordChanged = [this](db::Field* f) {
        d->model->rowChanged(currentRow());
        // Reloads the editor only when the changed field is the one being edited, for example when
        // code sets its value; a change to another field leaves typed text alone.
        if (d->editor && f && f == selectedField())
            d->loadEditor();
    };
    d->link.onStateChanged = [this] {
        db::DataSet* ds = d->ds();
        // Once the dataset has stopped editing, by a post or a cancel, the editor has no edit to
        // belong to and goes.
        if (d->editor && (!ds || !ds->isEditing()))
            d->closeEditorWidget();
        d->model->rowChanged(currentRow());
    };
    // Writes the typed text without closing the editor, so the user can carry on in the same cell.
    d->link.onUpdateData = [this] { d->writeEditor(); };

    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (OnTitleClick)
            guard([&] { OnTitleClick(section); });
    });
    // Catches the user's dragging of a border. The width is kept from then on, through font
    // changes too, until setWidth is called or the layout is restored.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (!d->applying && logical >= 0 && logical < int(d->columns.size()))
            d->columns[logical]->m_userWidth = size;
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this] { fire(OnDblClick); });
}

DbGrid::~DbGrid()
{
    d->closeEditorWidget();
    // A closed editor waits for deleteLater and dies with the viewport, after d; the
    // delegate filtering its pick list's line edit would read d then, so it goes first.
    delete d->delegate;
    d->delegate = nullptr;
    // Detaching the source can report a change of active state, which would rebuild the columns of
    // a grid that is being torn down.
    d->link.onActiveChanged = nullptr;
    d->link.setDataSource(nullptr);
}

db::DataSource* DbGrid::dataSource() const { return d->link.dataSource(); }
void DbGrid::setDataSource(db::DataSource* source) { d->link.setDataSource(source); }
db::DataSet* DbGrid::dataSet() const { return d->link.dataSet(); }

GridColumn& DbGrid::addColumn(const QString& fieldName)
{
    d->model->resetWith([&] {
        if (d->defaultColumns) {
            d->columns.clear();
            d->defaultColumns = false;
        }
        // Each column is allocated on its own, so the returned reference stays good when later
        // columns make the list grow.
        d->columns.push_back(std::unique_ptr<GridColumn>(new GridColumn(*this, int(d->columns.size()), fieldName)));
        d->bindColumn(*d->columns.back());
    });
    d->applyColumns();
    d->syncCurrent();
    return *d->columns.back();
}

void DbGrid::clearColumns()
{
    // The editor belongs to a column about to be destroyed. Its text is dropped, not written.
    d->closeEditorWidget();
    d->defaultColumns = true;
    d->col = -1;
    d->rebind();
}

int DbGrid::columnCount() const { return int(d->columns.size()); }
// An index out of range throws std::out_of_range instead of reading past the list.
GridColumn& DbGrid::column(int index) const { return *d->columns.at(index); }

GridColumn* DbGrid::columnOfField(const QString& fieldName) const
{
    for (const auto& c : d->columns)
        if (c->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

void DbGrid::setReadOnly(bool on)
{
    if (on)
        d->commitCell();
    d->readOnly = on;
}

bool DbGrid::isReadOnly() const { return d->readOnly; }

void DbGrid::setRowSelect(bool on)
{
    if (on)
        d->commitCell();
    d->rowSelect = on;
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    // Selects the current cell again in the new shape, a whole row or a single cell.
    d->placeCurrent();
}

bool DbGrid::rowSelect() const { return d->rowSelect; }

void DbGrid::setMultiSelect(bool on)
{
    d->multiSelect = on;
    if (!on)
        d->selected.clear();
    d->model->allChanged();
}

bool DbGrid::multiSelect() const { return d->multiSelect; }

void DbGrid::setTitleFont(const QFont& font)
{
    horizontalHeader()->setFont(font);
    // The title's size sets the least width of a column, so the widths are worked out again.
    d->applyColumns();
}

int DbGrid::currentRow() const
{
    db::DataSet* ds = d->ds();
    // Taken from the dataset and not from the view's current index, which can lag behind or run
    // ahead during a move.
    return ds ? ds->currentRow() : -1;
}

int DbGrid::selectedIndex() const { return d->col; }

// Goes the full way, with commit and events. Called from within OnColExit, it redirects the move
// in progress.
void DbGrid::setSelectedIndex(int column) { d->changeColumn(column); }

db::Field* DbGrid::selectedField() const
{
    return d->col >= 0 && d->col < int(d->columns.size()) ? d->columns[d->col]->field() : nullptr;
}

void DbGrid::moveToNextColumn()
{
    if (!d->ds() || !d->commitCell())
        return;
    const auto shown = d->visibleColumns();
    auto at = std::find(shown.begin(), shown.end(), d->col);
    // If the selected column isn't shown, the search begins at the first one. With column 1 of 0,
    // 1 and 2 read-only, Enter goes from 0 to 2, and from 2 to column 0 of the next row.
    for (auto it = at == shown.end() ? shown.begin() : at + 1; it != shown.end(); ++it)
        if (d->editableColumn(*it)) {
            d->changeColumn(*it);
            return;
        }
    // Past the last editable column: the first one of the next row.
    int first = -1;
    for (int c : shown)
        if (first < 0 && d->editableColumn(c))
            first = c;
    // moveDown may add a row when there is no next one. If it can't move or add, the column stays
    // put too.
    if (d->moveDown() && first >= 0)
        d->changeColumn(first);
}

bool DbGrid::editorVisible() const { return d->editor != nullptr; }

void DbGrid::showEditor()
{
    if (!d->editor)
        edit(currentIndex(), QAbstractItemView::EditKeyPressed, nullptr);
}

void DbGrid::hideEditor() { d->commitCell(); }

QString DbGrid::editorText() const
{
    QLineEdit* line = d->lineEditor();
    return line ? line->text() : QString();
}

int DbGrid::editorCursorPosition() const
{
    QLineEdit* line = d->lineEditor();
    return line ? line->cursorPosition() : -1;
}

void DbGrid::setEditorCursorPosition(int position)
{
    if (QLineEdit* line = d->lineEditor()) {
        line->deselect();
        line->setCursorPosition(position);
    }
}

void DbGrid::setEditorSelection(int start, int length)
{
    if (QLineEdit* line = d->lineEditor())
        line->setSelection(start, length);
}

QString DbGrid::editorSelectedText() const
{
    QLineEdit* line = d->lineEditor();
    return line ? line->selectedText() : QString();
}

std::vector<db::Bookmark> DbGrid::selectedRows() const
{
    std::vector<db::Bookmark> out;
    if (db::DataSet* ds = d->ds())
        for (int row = 0; row < ds->rowCount(); ++row) {
            db::Bookmark b = ds->rowBookmark(row);
            // The rows come out in dataset order, not in the order they were ticked. Ids whose
            // rows the dataset no longer holds are passed over, which is why selectedCount counts
            // this list and not the set.
            if (d->selected.contains(b.id))
                out.push_back(std::move(b));
        }
    return out;
}

int DbGrid::selectedCount() const { return int(selectedRows().size()); }

bool DbGrid::isRowSelected(int row) const
{
    db::DataSet* ds = d->ds();
    return ds && row < ds->rowCount() && d->selected.contains(ds->rowBookmark(row).id);
}

void DbGrid::setRowSelected(int row, bool on)
{
    db::DataSet* ds = d->ds();
    if (!ds || row < 0 || row >= ds->rowCount())
        return;
    const quint64 id = ds->rowBookmark(row).id;
    if (on)
        d->selected.insert(id);
    else
        d->selected.remove(id);
    d->model->rowChanged(row);
}

void DbGrid::selectAllRows()
{
    db::DataSet* ds = d->ds();
    if (!ds)
        return;
    // Called for its effect on the rows read, as for Ctrl+End, so that the loop below covers what
    // the dataset then holds.
    ds->recordCount();
    d->model->syncRows();
    for (int row = 0; row < ds->rowCount(); ++row)
        d->selected.insert(ds->rowBookmark(row).id);
    d->model->allChanged();
}

void DbGrid::clearRowSelection()
{
    d->selected.clear();
    d->model->allChanged();
}

void DbGrid::saveLayout(QSettings& settings, const QString& group) const
{
    saveHeaderLayout(*horizontalHeader(), settings, group);
}

bool DbGrid::restoreLayout(QSettings& settings, const QString& group)
{
    if (!restoreHeaderLayout(*horizontalHeader(), settings, group))
        return false;
    // The saved widths are what the user saw: kept as they are, never scaled again.
    for (auto& c : d->columns) {
        // Brings the columns' own flags into line with the header, since visibleColumns goes by
        // those flags. A hidden section has size 0, so its earlier width is left alone.
        c->m_visible = !horizontalHeader()->isSectionHidden(c->index());
        if (c->m_visible)
            c->m_userWidth = horizontalHeader()->sectionSize(c->index());
    }
    // The restored layout may have hidden the selected column.
    d->syncCurrent();
    return true;
}

bool DbGrid::event(QEvent* e)
{
    // Tab and Shift+Tab reach the keys of a grid that takes typing before they
    // move the focus on, as from any control.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool tabKey = k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab;
        // Qt treats a plain Tab as a focus move before keyPressEvent is called, so it has to be
        // caught here. With Ctrl or Alt held it takes the normal path and reaches handleKey from
        // there.
        if (tabKey && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && d->gridEditable()) {
            d->handleKey(k, false);
            k->accept();
            return true;
        }
    }
    return QTableView::event(e);
}

void DbGrid::keyPressEvent(QKeyEvent* e)
{
    if (d->handleKey(e, false)) {
        e->accept();
        return;
    }
    QTableView::keyPressEvent(e);
}

void DbGrid::mousePressEvent(QMouseEvent* e)
{
    const QModelIndex index = indexAt(e->position().toPoint());
    if (index.isValid() && e->button() == Qt::LeftButton) {
        // The dataset moves before Qt handles the press. If the row can't be posted or the cell is
        // refused, the press is dropped, so the view never selects a cell the dataset isn't on.
        if (!d->moveToRow(index.row()) || !d->changeColumn(index.column()))
            return;
        if (currentIndex() != index)
            return;  // an exit event sent the grid elsewhere
    }
    QTableView::mousePressEvent(e);
}

bool DbGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Clicks and Space on the multi-select check box, and every other delegate event.
    const bool opening = index.isValid() && (editTriggers() & trigger);
    // Any key press may open an editor, so without this test Space on the check box would start
    // editing instead of changing the tick.
    const bool tick = d->multiSelect && index.column() == d->checkColumn() && event
                      && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
    if (!opening || tick)
        return QTableView::edit(index, trigger, event);
    // One editor at a time, and only on the dataset's current row, since the text is written to
    // the current record.
    if (d->editor || index.row() != currentRow() || !d->editableColumn(index.column()))
        return false;
    if (index.column() != d->col && !d->changeColumn(index.column()))
        return false;
    bool started = false;
    guard([&] { started = d->link.dataSource()->edit(); });
    // Asked again because going into edit state can change what may be edited, and code run by it
    // may have moved things.
    if (!started || !d->editableColumn(index.column()))
        return false;
    // The index is built anew: the one passed in may no longer be the current cell after the
    // column events and the change of state.
    const bool opened = QTableView::edit(model()->index(currentRow(), d->col), trigger, event);
    // Opened by the edit key, the text keeps its content with the cursor at the end. Opened by
    // typing, it stays wholly selected, so the first character replaces it.
    if (opened && trigger == EditKeyPressed)
        setEditorCursorPosition(int(editorText().size()));
    return opened;
}

void DbGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (d->syncing || !current.isValid())
        return;
    // Moved by Qt itself (a row header, code): the dataset follows, or the grid goes back.
    if (current.column() != d->col)
        d->col = current.column();
    // A refused move puts the view back, so both end on the same row either way.
    if (current.row() != currentRow() && !d->moveToRow(current.row()))
        d->placeCurrent();
}

void DbGrid::changeEvent(QEvent* e)
{
    QTableView::changeEvent(e);
    // Widths follow the font; those the user gave stay.
    if (e->type() == QEvent::FontChange)
        d->applyColumns();
}

void DbGrid::resizeEvent(QResizeEvent* e)
{
    QTableView::resizeEvent(e);
    // One row more than fits: a height of 400 with rows of 20 gives a batch of 21, which covers
    // the view in a single read. Small grids still read 16 at a time.
    d->model->batch = std::max(16, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()) + 1);
    d->fillViewport();
}

}  // namespace ctb::ui
