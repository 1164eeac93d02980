/*
 * Qt widgets dressed as the controls the application's windows are built from: buttons, edits,
 * choices, pages, a tree, a status bar, menus and a file picker. Constructors set the object name
 * and connect Qt's signals to handler members such as OnClick and OnChange, which run through
 * fire() or guard(). Which signal is connected decides whether a change made by code reaches the
 * handler too, and this differs from control to control. The masked and amount edits keep a stored
 * value apart from the text shown and convert between the two as the focus moves.
 */
#include "Controls.h"

#include <QSignalBlocker>

#include "Guard.h"
#include "Messages.h"
#include "PtBr.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QValidator>
#include <QVariant>
#include <algorithm>

namespace ctb::ui {

// Three roles are set because widgets paint their text with different ones: labels with
// WindowText, buttons with ButtonText, edits with Text. A Label made a link paints with the Link
// role, so this colour does not show on it.
void setFontColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

void setFontBold(QWidget* widget, bool bold)
{
    QFont font = widget->font();
    font.setBold(bold);
    widget->setFont(font);
}

// --- Button, Label

Button::Button(const QString& name, const QString& caption, QWidget* parent) : QPushButton(caption, parent)
{
    setObjectName(name);
    // Enter takes only a button made the default; focus passing over one does not make it so.
    setAutoDefault(false);
    // The handler runs first and the modal result is read after it, so a result changed by the
    // handler counts. A button without a handler counts as finished, and a window not shown
    // modally is left alone.
    connect(this, &QPushButton::clicked, this, [this] {
        const bool finished = !OnClick || guard(OnClick);
        // An aborted click leaves the window open.
        if (finished && m_modalResult != ModalResult::None)
            if (auto* form = dynamic_cast<Form*>(window()); form && form->isShownModal())
                guard([&] { form->setModalResult(m_modalResult); });
    });
}

Label::Label(const QString& name, const QString& caption, QWidget* parent) : QLabel(caption, parent)
{
    setObjectName(name);
}

void Label::setLink(bool on)
{
    m_link = on;
    QFont f = font();
    f.setUnderline(on);
    setFont(f);
    if (on) {
        setCursor(Qt::PointingHandCursor);
        // Strong focus lets Tab and a click reach the link, without which keyPressEvent() would
        // get no keys.
        setFocusPolicy(Qt::StrongFocus);
        setForegroundRole(QPalette::Link);
    } else {
        unsetCursor();
        setFocusPolicy(Qt::NoFocus);
        setForegroundRole(QPalette::WindowText);
    }
}

void Label::keyPressEvent(QKeyEvent* e)
{
    const int k = e->key();
    if (m_link && e->modifiers() == Qt::NoModifier
        && (k == Qt::Key_Space || k == Qt::Key_Return || k == Qt::Key_Enter)) {
        fire(OnClick);
        return;
    }
    QLabel::keyPressEvent(e);
}

void Label::mouseReleaseEvent(QMouseEvent* e)
{
    QLabel::mouseReleaseEvent(e);
    // Releasing outside the label cancels the click. A plain label fires as well as a link; only
    // the keys need m_link.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        fire(OnClick);
}

// --- Edits

Edit::Edit(const QString& name, QWidget* parent) : QLineEdit(parent)
{
    setObjectName(name);
    // Setting the upper-case text calls this again, and that inner call fires OnChange; the outer
    // one returns, so one change fires once. Typing "a" before "BC" gives "aBC" with the caret at
    // 1, then "ABC", and the caret, which setText() sends to the end, goes back to 1.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_charCase == CharCase::Upper) {
            const QString upper = text.toUpper();
            if (upper != text) {
                const int pos = cursorPosition();
                setText(upper);  // comes back here with the upper-case text
                setCursorPosition(pos);
                return;
            }
        }
        fire(OnChange);
    });
}

void Edit::setCharCase(CharCase charCase)
{
    m_charCase = charCase;
    if (charCase == CharCase::Upper)
        setText(text());
}

void Edit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    // Switching to another window or opening a popup is no exit, as the focus is due to come back.
    // The reason is stored before OnExit fires, so the handler can already rely on it.
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason) {
        m_exitReason = e->reason();
        fire(OnExit);
    }
}

namespace {
// Runs `onKey` before the control sees a key (after the filters installed later).
class KeyWatcher : public QObject {
public:
    // Owned by the control it watches, so it needs no deleting.
    KeyWatcher(QObject* control, std::function<void()> onKey) : QObject(control), m_onKey(std::move(onKey))
    {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Composed characters arrive as InputMethod events and not as key presses, so both count
        // as typing.
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::InputMethod)
            m_onKey();
        // False passes the event on; the watcher only looks.
        return false;
    }

private:
    std::function<void()> m_onKey;
};
}  // namespace

MaskEdit::MaskEdit(const QString& name, const QString& mask, QWidget* parent) : Edit(name, parent)
{
    setEditMask(mask);
    // A key typed takes the room for a four-digit year, focus or not (a grid's
    // editor gets the key that opened it).
    new KeyWatcher(this, [this] { fitYear(true); });
}

void MaskEdit::setEditMask(const QString& mask)
{
    m_mask = EditMask(mask);
    // The mask set next is the wide form, so the flag must say so before fitYear() compares
    // against it.
    m_yearAsWritten = false;
    setInputMask(m_mask.qtInputMask());
    fitYear(hasFocus());
}

QString MaskEdit::storedText() const
{
    // With a mask set, text() leaves the blanks out; displayText() keeps them, so the characters
    // stand where toStored() expects them.
    return m_mask.isEmpty() ? text() : m_mask.toStored(displayText());
}

void MaskEdit::setStoredText(const QString& text)
{
    if (m_mask.isEmpty()) {
        setText(text);
        return;
    }
    // The narrow mask would cut a four-digit year, so the wide one comes back first. Signals are
    // held for the change of mask only: the setText() below does announce the new text.
    if (m_yearAsWritten) {
        // Room for the year given; fitted again below.
        const QSignalBlocker quiet(this);
        setInputMask(m_mask.qtInputMask());
        m_yearAsWritten = false;
    }
    // Qt reads blanks as spaces when a masked text is set.
    setText(m_mask.toDisplay(text).replace(m_mask.blank(), u' '));
    fitYear(hasFocus());
}

// Switches a mask with a two-digit year between a wide form, with room for four digits, and a
// narrow one as the mask is written. `typing` asks for the wide form; otherwise the text decides.
// m_yearAsWritten is true while the narrow form is set.
void MaskEdit::fitYear(bool typing)
{
    if (m_mask.yearDigits() != 2)
        return;
    // A year of more digits than written stays whole.
    const QString shown = displayText();
    // Positions 8 and 9 hold the last two year digits of the wide form. "05/03/24__" has them
    // blank and narrows to "05/03/24"; "05/03/2024" stays wide. Text shorter than 10 is narrow
    // already.
    const bool asWritten = !typing && (shown.size() < 10 || (shown[8] == m_mask.blank() && shown[9] == m_mask.blank()));
    if (asWritten == m_yearAsWritten)
        return;
    // Read before the mask changes, as changing it may rearrange the text.
    const QString stored = storedText();
    // The text, the caret and the selection stay as they were.
    const int caret = cursorPosition(), start = selectionStart(), length = selectionLength();
    // The two forms differ in length, so a whole selection is remembered as such and made anew
    // with selectAll().
    const bool all = length > 0 && length == shown.size();
    // The value is the same in either form, so OnChange must not fire for the switch.
    const QSignalBlocker quiet(this);
    setInputMask(m_mask.qtInputMask(asWritten));
    setText(m_mask.toDisplay(stored).replace(m_mask.blank(), u' '));
    m_yearAsWritten = asWritten;
    if (all)
        selectAll();
    else if (length > 0)
        setSelection(start, length);
    else
        setCursorPosition(caret);
}

void MaskEdit::focusInEvent(QFocusEvent* e)
{
    // Widened first, so that Qt places the caret in the mask that will be typed into.
    fitYear(true);
    Edit::focusInEvent(e);
}

void MaskEdit::focusOutEvent(QFocusEvent* e)
{
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
        fitYear(false);
    Edit::focusOutEvent(e);
}

DateEdit::DateEdit(const QString& name, QWidget* parent) : MaskEdit(name, QStringLiteral("!99/99/9999;1;_"), parent)
{
    QAction* calendar = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    calendar->setObjectName(name + QStringLiteral("_calendar"));
    calendar->setToolTip(QStringLiteral("Selecione a Data"));
    connect(calendar, &QAction::triggered, this, [this] { guard([this] { showCalendar(); }); });
}

void DateEdit::setTwoDigitYear(bool on)
{
    // Must be read before the flag changes, since date() parses by it. It is then written again
    // under the new mask; an edit holding no date comes out empty.
    const auto current = date();
    m_twoDigitYear = on;
    setEditMask(on ? QStringLiteral("!99/99/99;1;_") : QStringLiteral("!99/99/9999;1;_"));
    setDate(current);
}

std::optional<QDate> DateEdit::date() const
{
    if (isBlank())
        return std::nullopt;
    // " 5/03/2024": a day or month typed with one digit is still a date.
    const QString text = storedText().remove(u' ');
    return ptbr::parseDate(text, m_twoDigitYear ? QStringLiteral("dd/mm/yy") : QStringLiteral("dd/mm/yyyy"));
}

void DateEdit::setDate(const std::optional<QDate>& date)
{
    // No date and an invalid QDate both show as the empty mask.
    if (!date || !date->isValid())
        setStoredText(editMask().emptyStored());
    else
        setStoredText(ptbr::formatDate(*date, m_twoDigitYear ? QStringLiteral("dd/mm/yy") : QStringLiteral("dd/mm/yyyy")));
}

void DateEdit::showCalendar()
{
    auto* popup = new QCalendarWidget(this);
    popup->setObjectName(objectName() + QStringLiteral("_popup"));
    popup->setWindowFlags(Qt::Popup);
    popup->setWindowTitle(QStringLiteral("Selecione a Data"));
    // The popup closes by itself on a click outside, so it is deleted on closing; otherwise one
    // would pile up under the edit at each opening.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setGridVisible(true);
    popup->setSelectedDate(date().value_or(QDate::currentDate()));
    // show() does not wait, so this runs after showCalendar() has returned; hence the pointer is
    // captured by value. The close stands outside guard(), so the popup goes even when a handler
    // of the new date is aborted.
    connect(popup, &QCalendarWidget::clicked, this, [this, popup](QDate picked) {
        guard([&] { setDate(picked); });
        popup->close();
    });
    connect(popup, &QCalendarWidget::activated, popup, &QWidget::close);
    popup->move(mapToGlobal(rect().bottomLeft()));
    popup->show();
}

namespace {
class AmountValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Invalid makes Qt refuse the keystroke. Allowed characters that do not parse as an amount are
    // Intermediate: they may stand while typing goes on, but Qt sends no editingFinished for them.
    State validate(QString& input, int&) const override
    {
        for (QChar c : input)
            if (!c.isDigit() && c != u'.' && c != u',' && c != u'-' && c != u'+' && c != u' ')
                return Invalid;
        return ptbr::parseCurrency(input) ? Acceptable : Intermediate;
    }
};

// Two decimals give "###,###,##0.00"; none gives the pattern without its point.
QString amountPattern(int decimals)
{
    return decimals > 0 ? QStringLiteral("###,###,##0.") + QString(decimals, u'0') : QStringLiteral("###,###,##0");
}
}  // namespace

CurrencyEdit::CurrencyEdit(const QString& name, QWidget* parent) : QLineEdit(parent)
{
    setObjectName(name);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new AmountValidator(this));
    setText(ptbr::formatNumber(m_value, amountPattern(m_decimals)));
    connect(this, &QLineEdit::editingFinished, this, [this] { commit(); });
}

// Reads what is typed now, even before commit(), and falls back on the last committed value when
// the text does not parse. With two decimals 2.345 counts as 2.35 and -2.345 as -2.35.
Currency CurrencyEdit::value() const
{
    if (auto typed = ptbr::parseCurrency(text()))
        return typed->rounded(m_decimals, RoundMode::HalfAwayFromZero);
    return m_value;
}

void CurrencyEdit::setValue(Currency value)
{
    // Rounded before it is stored, so the value kept and the text shown agree. OnChange does not
    // fire here, only in commit().
    m_value = value.rounded(m_decimals, RoundMode::HalfAwayFromZero);
    setText(ptbr::formatNumber(m_value, amountPattern(m_decimals)));
}

// Fewer decimals round the stored value for good: 2.35 set to none becomes 2, and going back to
// two shows 2.00. Text not yet committed gives way to the stored value.
void CurrencyEdit::setDecimals(int decimals)
{
    m_decimals = decimals;
    setValue(m_value);
}

// Takes over the typed amount and rewrites it in full form. The comparison is made on rounded
// values, so Enter followed by leaving the edit fires OnChange once, and typing the same amount
// again does not fire it.
void CurrencyEdit::commit()
{
    const Currency before = m_value;
    // An empty edit is zero; a half-typed amount gives way to the last good one.
    const Currency typed = text().trimmed().isEmpty() ? Currency() : value();
    setValue(typed);
    if (m_value != before)
        fire(OnChange);
}

void CurrencyEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    // Qt sends editingFinished for acceptable text only, so a half-typed or empty amount has to be
    // committed here.
    if (!hasAcceptableInput())
        commit();
}

SpinEdit::SpinEdit(const QString& name, int minimum, int maximum, QWidget* parent) : QSpinBox(parent)
{
    setObjectName(name);
    // Set before the signal is connected: a minimum above 0 moves the value, and that must not
    // count as a change. Later changes by code do fire OnChange.
    setRange(minimum, maximum);
    connect(this, &QSpinBox::valueChanged, this, [this] { fire(OnChange); });
}

Memo::Memo(const QString& name, QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName(name);
    // Tab goes to the next control instead of putting a tab character in the text.
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { fire(OnChange); });
}

// --- Choices

ComboBox::ComboBox(const QString& name, ComboStyle style, QWidget* parent) : QComboBox(parent)
{
    setObjectName(name);
    // Comes before lineEdit() is asked for, since the inner edit exists only in an editable box.
    setEditable(style == ComboStyle::DropDown);
    setInsertPolicy(QComboBox::NoInsert);
    // `activated` and `textEdited` come from the user's own choice and typing, so setText() does
    // not fire OnChange.
    connect(this, &QComboBox::activated, this, [this] { fire(OnChange); });
    if (QLineEdit* line = lineEdit())
        connect(line, &QLineEdit::textEdited, this, [this] { fire(OnChange); });
}

void ComboBox::setText(const QString& text)
{
    // Matches the whole text, case included. A text not in the list is shown in an editable box,
    // and leaves a fixed list with nothing chosen.
    const int index = findText(text);
    if (index >= 0)
        setCurrentIndex(index);
    else if (isEditable())
        setEditText(text);
    else
        setCurrentIndex(-1);
}

void ComboBox::keyPressEvent(QKeyEvent* e)
{
    const QString typed = e->text();
    if (!isEditable() && typed.size() == 1 && typed.at(0).isLetterOrNumber()
        && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        const int n = count();
        // The search starts after the current item and wraps round, coming to the current one
        // last, so pressing a letter again walks through its items. With "Ana", "Bia", "Ala" and
        // the first current, "A" goes to "Ala". With nothing chosen, index -1, it starts at item
        // 0.
        for (int step = 1; step <= n; ++step) {
            const int i = (currentIndex() + step) % n;
            if (itemText(i).startsWith(typed, Qt::CaseSensitive)) {
                setCurrentIndex(i);
                // setCurrentIndex() does not send this signal, and OnChange hangs on it.
                emit activated(i);
                return;
            }
        }
    }
    QComboBox::keyPressEvent(e);
}

CheckBox::CheckBox(const QString& name, const QString& caption, QWidget* parent) : QCheckBox(caption, parent)
{
    setObjectName(name);
    // `toggled` comes for setChecked() as well, so OnClick also fires when code changes the state.
    connect(this, &QCheckBox::toggled, this, [this] { fire(OnClick); });
}

RadioGroup::RadioGroup(const QString& name, const QString& caption, QWidget* parent)
    : QGroupBox(caption, parent), m_group(new QButtonGroup(this)), m_grid(new QGridLayout(this))
{
    setObjectName(name);
    m_group->setExclusive(true);
    // A new choice toggles two buttons, the old one off and the new one on; only the second
    // counts, so OnClick fires once.
    connect(m_group, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            fire(OnClick);
    });
}

void RadioGroup::setItems(const QStringList& items)
{
    m_items = items;
    rebuild();
}

void RadioGroup::setColumns(int columns)
{
    // At least 1, as rebuild() divides by it.
    m_columns = std::max(1, columns);
    rebuild();
}

void RadioGroup::rebuild()
{
    // The choice is kept by index and not by caption; when the new list is too short for it,
    // nothing is checked.
    const int keep = itemIndex();
    for (QAbstractButton* b : m_group->buttons()) {
        m_group->removeButton(b);
        delete b;
    }
    // Rounded up: 5 items in 2 columns need 3 rows, so items 0 to 2 fill the first column and 3
    // and 4 the second.
    const int rows = (int(m_items.size()) + m_columns - 1) / m_columns;
    for (int i = 0; i < m_items.size(); ++i) {
        auto* radio = new QRadioButton(m_items[i], this);
        radio->setObjectName(objectName() + QString::number(i));
        // The item's index becomes the button's id, which itemIndex(), setItemIndex() and button()
        // rely on.
        m_group->addButton(radio, i);
        // Filled column by column.
        m_grid->addWidget(radio, rows ? i % rows : 0, rows ? i / rows : 0);
    }
    if (keep >= 0 && keep < m_items.size())
        m_group->button(keep)->setChecked(true);
}

int RadioGroup::itemIndex() const { return m_group->checkedId(); }

void RadioGroup::setItemIndex(int index)
{
    if (QAbstractButton* b = m_group->button(index)) {
        b->setChecked(true);
    } else if (QAbstractButton* current = m_group->checkedButton()) {
        // An exclusive group does not let its checked button be unchecked, so the rule is lifted
        // for the moment. An index without a button, such as -1, thus clears the choice, and
        // OnClick does not fire.
        m_group->setExclusive(false);
        current->setChecked(false);
        m_group->setExclusive(true);
    }
}

QAbstractButton* RadioGroup::button(int index) const { return m_group->button(index); }

CheckListBox::CheckListBox(const QString& name, QWidget* parent) : QListWidget(parent)
{
    setObjectName(name);
    // itemChanged comes for a state set by code too, so setChecked() reaches OnClickCheck when it
    // changes the check.
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (OnClickCheck) {
            const int index = row(item);
            guard([&] { OnClickCheck(index); });
        }
    });
}

void CheckListBox::addItem(const QString& text, bool checked) { insertItem(count(), text, checked); }

void CheckListBox::insertItem(int index, const QString& text, bool checked)
{
    auto* item = new QListWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    const QSignalBlocker quiet(this);  // a new item is no click on a check
    QListWidget::insertItem(index, item);
}

// takeItem() hands the item over to the caller, who must delete it; for an index out of range it
// gives null, which delete ignores.
void CheckListBox::removeItem(int index) { delete takeItem(index); }

bool CheckListBox::checked(int index) const
{
    const QListWidgetItem* it = item(index);
    return it && it->checkState() == Qt::Checked;
}

void CheckListBox::setChecked(int index, bool on)
{
    if (QListWidgetItem* it = item(index))
        it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

QString CheckListBox::itemText(int index) const
{
    const QListWidgetItem* it = item(index);
    return it ? it->text() : QString();
}

// --- Pages

TabSheet::TabSheet(const QString& name, const QString& caption) : m_caption(caption) { setObjectName(name); }

PageControl::PageControl(const QString& name, QWidget* parent) : QTabWidget(parent)
{
    setObjectName(name);
    // Pages changed by the methods below do not fire OnChange. The flag is used instead of
    // blocking signals, so other listeners of currentChanged still hear of it.
    connect(this, &QTabWidget::currentChanged, this, [this] {
        if (!m_byCode)
            fire(OnChange);
    });
}

TabSheet* PageControl::addPage(const QString& name, const QString& caption)
{
    auto* page = new TabSheet(name, caption);
    // Qt makes the first page added the current one, which would otherwise look like the user's
    // choice. The rollback gives the flag its former value on any way out.
    const QScopedValueRollback byCode(m_byCode, true);
    addTab(page, caption);
    return page;
}

void PageControl::setTabVisible(TabSheet* page, bool visible)
{
    // Hiding the current page makes Qt go to another one.
    const QScopedValueRollback byCode(m_byCode, true);
    QTabWidget::setTabVisible(indexOf(page), visible);
}

bool PageControl::isTabVisible(TabSheet* page) const { return QTabWidget::isTabVisible(indexOf(page)); }

// The cast holds because addPage() adds TabSheets; a plain widget put in by addTab() would break
// it. Null when there are no pages.
TabSheet* PageControl::activePage() const { return static_cast<TabSheet*>(currentWidget()); }

void PageControl::setActivePage(TabSheet* page)
{
    const QScopedValueRollback byCode(m_byCode, true);
    setCurrentWidget(page);
}

// --- Tree

namespace {
constexpr int NodeIdRole = Qt::UserRole + 1;
}

TreeView::TreeView(const QString& name, QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(name);
    setColumnCount(1);
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The node is null when no node is current any more, so OnChange must be ready for that.
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
        if (OnChange)
            guard([&] { OnChange(node); });
    });
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* node) {
        if (OnDblClick)
            guard([&] { OnDblClick(node); });
    });
}

QTreeWidgetItem* TreeView::addNode(QTreeWidgetItem* parent, const QString& text)
{
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    node->setText(0, text);
    // Ids count up and are not given out again after a removal, so an old id cannot come to mean
    // another node. The id is kept in the node and in m_nodes, which leads from it back to the
    // node.
    const qint64 id = m_nextId++;
    node->setData(0, NodeIdRole, id);
    m_nodes.insert(id, node);
    return node;
}

qint64 TreeView::nodeId(const QTreeWidgetItem* node) { return node ? node->data(0, NodeIdRole).toLongLong() : 0; }

// Takes the node and its whole branch out of m_nodes. The nodes themselves must still be alive, as
// their ids and children are read here.
void TreeView::forget(QTreeWidgetItem* node)
{
    m_nodes.remove(nodeId(node));
    for (int i = 0; i < node->childCount(); ++i)
        forget(node->child(i));
}

void TreeView::removeNode(QTreeWidgetItem* node)
{
    if (!node)
        return;
    // Before the delete, which destroys the children too and may move the current node, running
    // OnChange: by then m_nodes must not lead to nodes that are gone.
    forget(node);
    delete node;
}

void TreeView::clearNodes()
{
    m_nodes.clear();
    clear();
}

void TreeView::setBold(QTreeWidgetItem* node, bool bold)
{
    QFont font = node->font(0);
    font.setBold(bold);
    node->setFont(0, font);
}

void TreeView::beginUpdate()
{
    // Calls may nest; painting stops at the first beginUpdate() and resumes at the endUpdate()
    // that matches it. An endUpdate() too many is ignored.
    if (m_updating++ == 0)
        setUpdatesEnabled(false);
}

void TreeView::endUpdate()
{
    if (m_updating > 0 && --m_updating == 0)
        setUpdatesEnabled(true);
}

// --- Status bar, menus

namespace {
const char* const PanelWidth = "ctbPanelWidth";

// A panel of a set width is never narrower than its whole text.
void fitPanel(QLabel& panel)
{
    // The width asked for is kept as a property, since the label's own width may have grown. Asked
    // for 80, a text needing 120 gets 120, and a short one later goes back to 80. Panels without
    // the property stretch.
    const QVariant width = panel.property(PanelWidth);
    if (width.isValid())
        panel.setFixedWidth(std::max(width.toInt(), panel.sizeHint().width()));
}
}  // namespace

StatusBar::StatusBar(const QString& name, QWidget* parent) : QStatusBar(parent)
{
    setObjectName(name);
    setSizeGripEnabled(false);
}

int StatusBar::addPanel(int width, const QString& text)
{
    auto* panel = new QLabel(text, this);
    panel->setObjectName(objectName() + QStringLiteral("_panel") + QString::number(m_panels.size()));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    if (width >= 0) {
        // The frame is set by now, and sizeHint() counts it in.
        panel->setProperty(PanelWidth, width);
        fitPanel(*panel);
    }
    // A negative width means a panel that shares the room left over. The index returned is the one
    // panelText() and setPanelText() take.
    addWidget(panel, width >= 0 ? 0 : 1);
    m_panels << panel;
    return int(m_panels.size()) - 1;
}

QString StatusBar::panelText(int index) const
{
    return index >= 0 && index < m_panels.size() ? m_panels[index]->text() : QString();
}

void StatusBar::setPanelText(int index, const QString& text)
{
    if (index < 0 || index >= m_panels.size())
        return;
    m_panels[index]->setText(text);
    fitPanel(*m_panels[index]);
}

PopupMenu::PopupMenu(const QString& name, QWidget* parent) : QMenu(parent)
{
    setObjectName(name);
    // Sent before the menu is laid out on screen, so OnPopup can still enable, hide or rename its
    // items.
    connect(this, &QMenu::aboutToShow, this, [this] { fire(OnPopup); });
}

QAction* PopupMenu::addItem(const QString& name, const QString& caption, std::function<void()> onClick)
{
    QAction* action = addAction(caption);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, [handler = std::move(onClick)] { fire(handler); });
    return action;
}

void PopupMenu::attachTo(QWidget* widget)
{
    // With this policy the widget sends the signal below instead of showing a menu of its own.
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    // Scroll areas (trees, lists, grids) report the position in their viewport.
    auto* area = qobject_cast<QAbstractScrollArea*>(widget);
    QWidget* origin = area ? area->viewport() : widget;
    // The menu is the receiver, so the connection ends with it. Several widgets may share one
    // menu.
    connect(widget, &QWidget::customContextMenuRequested, this,
            [this, origin](const QPoint& pos) { popup(origin->mapToGlobal(pos)); });
}

// --- File name

FileNameEdit::FileNameEdit(const QString& name, Kind kind, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_edit(new QLineEdit(this))
{
    setObjectName(name);
    m_edit->setObjectName(name + QStringLiteral("_edit"));
    // Not to be typed in: the name changes through browse() or setFileName() only.
    m_edit->setReadOnly(true);
    auto* button = new QToolButton(this);
    button->setObjectName(name + QStringLiteral("_button"));
    button->setText(QStringLiteral("..."));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_edit, 1);
    layout->addWidget(button);
    setFocusProxy(m_edit);
    connect(button, &QToolButton::clicked, this, [this] { guard([this] { browse(); }); });
}

void FileNameEdit::setFileName(const QString& fileName)
{
    // The same name again is no change here; browse() fires OnChange itself for that case.
    if (fileName == m_edit->text())
        return;
    m_edit->setText(fileName);
    fire(OnChange);
}

void FileNameEdit::browse()
{
    const msg::FileDialog options{m_title, m_filter, fileName(), m_defaultExtension};
    const auto chosen = m_kind == Kind::Open ? msg::openFile(options) : msg::saveFile(options);
    // A cancelled dialog leaves the name as it was and fires nothing.
    if (!chosen)
        return;
    // A file chosen again is news too: its contents may have changed since.
    if (*chosen == m_edit->text())
        fire(OnChange);
    else
        setFileName(*chosen);
}

}  // namespace ctb::ui
