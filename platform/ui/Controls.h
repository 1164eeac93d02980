#pragma once
// The plain controls the windows use, each named (objectName) so that code and
// tests find it, with its events as assignable handlers. Handlers run under the
// event guard. A data-aware layer wraps these.

#include "EditMask.h"
#include "Form.h"

#include "Currency.h"

#include <QCheckBox>
#include <QDate>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QHash>
#include <optional>

class QButtonGroup;
class QGridLayout;

namespace ctb::ui {

// Caption colour and boldness, as windows change them at run time.
void setFontColor(QWidget* widget, const QColor& color);
void setFontBold(QWidget* widget, bool bold);

// A push button: "&" in the caption marks the accelerator, setToolTip is the hint,
// setDefault makes it take Enter. A modal result other than None closes the
// modal window it sits on with that result after OnClick.
class Button : public QPushButton {
public:
    Button(const QString& name, const QString& caption, QWidget* parent = nullptr);
    void setModalResult(ModalResult result) { m_modalResult = result; }
    std::function<void()> OnClick;

private:
    ModalResult m_modalResult = ModalResult::None;
};

// A label; as a link it looks like one (underlined, in the link colour), shows the
// hand, takes the focus by Tab, and runs OnClick when clicked or on Space or Enter.
class Label : public QLabel {
public:
    Label(const QString& name, const QString& caption, QWidget* parent = nullptr);
    void setLink(bool on);
    bool isLink() const { return m_link; }
    std::function<void()> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool m_link = false;
};

enum class CharCase { Normal, Upper };

// A one-line edit; OnChange runs on every change, typed or set by code.
class Edit : public QLineEdit {
public:
    explicit Edit(const QString& name, QWidget* parent = nullptr);
    void setCharCase(CharCase charCase);
    std::function<void()> OnChange;
    // Focus moved on to another control; a popup or another window taking it
    // is no exit.
    std::function<void()> OnExit;
    // How the focus left at the last exit: an exit rule that moves the focus on
    // keeps to Tab (Qt::TabFocusReason), so Shift+Tab still goes back past it.
    Qt::FocusReason exitReason() const { return m_exitReason; }

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    CharCase m_charCase = CharCase::Normal;
    Qt::FocusReason m_exitReason = Qt::OtherFocusReason;
};

// An edit under a mask ("!99/99/9999;1;_"). storedText is the text the mask
// keeps: spaces for empty positions, literals as the mask's second section says.
// A date whose mask writes a two-digit year takes four while it has the focus,
// and shows a year of two as its mask writes it ("25/03/24", not "25/03/24__").
class MaskEdit : public Edit {
public:
    MaskEdit(const QString& name, const QString& mask, QWidget* parent = nullptr);
    void setEditMask(const QString& mask);
    const EditMask& editMask() const { return m_mask; }
    QString storedText() const;
    void setStoredText(const QString& text);
    bool isBlank() const { return m_mask.isBlank(displayText()); }
    bool isComplete() const { return m_mask.isComplete(displayText()); }

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    // The Qt mask for the year shown: the one written, or room for four digits.
    void fitYear(bool typing);
    EditMask m_mask;
    bool m_yearAsWritten = false;
};

// A date as "dd/mm/yyyy" (or "dd/mm/yy") with a calendar; a blank edit
// ("  /  /    ") holds no date.
class DateEdit : public MaskEdit {
public:
    explicit DateEdit(const QString& name, QWidget* parent = nullptr);
    void setTwoDigitYear(bool on);
    // Nothing for a blank edit or a text that is no date (see hasDate).
    std::optional<QDate> date() const;
    void setDate(const std::optional<QDate>& date);
    // The text typed is a real date.
    bool hasDate() const { return date().has_value(); }
    void showCalendar();

private:
    bool m_twoDigitYear = false;
};

// An amount in pt-BR ("1.234,56"); always shows a value, zero included.
class CurrencyEdit : public QLineEdit {
public:
    explicit CurrencyEdit(const QString& name, QWidget* parent = nullptr);
    Currency value() const;
    void setValue(Currency value);
    void setDecimals(int decimals);
    std::function<void()> OnChange;

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    void commit();
    Currency m_value;
    int m_decimals = 2;
};

class SpinEdit : public QSpinBox {
public:
    SpinEdit(const QString& name, int minimum, int maximum, QWidget* parent = nullptr);
    std::function<void()> OnChange;
};

// Tab and Shift+Tab move the focus on, as in any field.
class Memo : public QPlainTextEdit {
public:
    explicit Memo(const QString& name, QWidget* parent = nullptr);
    QString text() const { return toPlainText(); }
    void setText(const QString& text) { setPlainText(text); }
    std::function<void()> OnChange;
};

enum class ComboStyle { DropDown, DropDownList };

// OnChange runs when the user picks an item or types, not when code sets it.
// A letter typed on a closed list chooses the next item that begins with it in
// that case ("s" and "S" are different codes), any case when none does.
class ComboBox : public QComboBox {
public:
    ComboBox(const QString& name, ComboStyle style, QWidget* parent = nullptr);
    int itemIndex() const { return currentIndex(); }
    void setItemIndex(int index) { setCurrentIndex(index); }
    QString text() const { return currentText(); }
    void setText(const QString& text);
    std::function<void()> OnChange;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// OnClick runs whenever the state changes, also when set by code.
class CheckBox : public QCheckBox {
public:
    CheckBox(const QString& name, const QString& caption, QWidget* parent = nullptr);
    std::function<void()> OnClick;
};

// Captioned radio buttons in columns; OnClick on every change of the choice.
class RadioGroup : public QGroupBox {
public:
    RadioGroup(const QString& name, const QString& caption, QWidget* parent = nullptr);
    void setItems(const QStringList& items);
    QStringList items() const { return m_items; }
    void setColumns(int columns);
    int itemIndex() const;
    void setItemIndex(int index);
    QAbstractButton* button(int index) const;
    std::function<void()> OnClick;

private:
    void rebuild();
    QStringList m_items;
    int m_columns = 1;
    QButtonGroup* m_group;
    QGridLayout* m_grid;
};

class CheckListBox : public QListWidget {
public:
    explicit CheckListBox(const QString& name, QWidget* parent = nullptr);
    void addItem(const QString& text, bool checked = false);
    void insertItem(int index, const QString& text, bool checked = false);
    void removeItem(int index);
    bool checked(int index) const;
    void setChecked(int index, bool on);
    QString itemText(int index) const;
    std::function<void(int index)> OnClickCheck;
};

class TabSheet : public QWidget {
public:
    TabSheet(const QString& name, const QString& caption);
    QString caption() const { return m_caption; }

private:
    QString m_caption;
};

// Pages with tabs that come and go at run time; OnChange runs when the user
// moves to another tab, not when code does.
class PageControl : public QTabWidget {
public:
    explicit PageControl(const QString& name, QWidget* parent = nullptr);
    TabSheet* addPage(const QString& name, const QString& caption);
    void setTabVisible(TabSheet* page, bool visible);
    bool isTabVisible(TabSheet* page) const;
    TabSheet* activePage() const;
    void setActivePage(TabSheet* page);
    std::function<void()> OnChange;

private:
    bool m_byCode = false;
};

// A one-column tree; every node gets an id that finds it again. Remove nodes
// through removeNode or clear so that ids stay right.
class TreeView : public QTreeWidget {
public:
    explicit TreeView(const QString& name, QWidget* parent = nullptr);
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& text);
    static qint64 nodeId(const QTreeWidgetItem* node);
    QTreeWidgetItem* findNode(qint64 id) const { return m_nodes.value(id); }
    void removeNode(QTreeWidgetItem* node);
    void clearNodes();
    static void setBold(QTreeWidgetItem* node, bool bold);
    void fullExpand() { expandAll(); }
    // Building a large tree with the display switched off; calls nest.
    void beginUpdate();
    void endUpdate();
    std::function<void(QTreeWidgetItem* node)> OnChange;
    std::function<void(QTreeWidgetItem* node)> OnDblClick;

private:
    void forget(QTreeWidgetItem* node);
    QHash<qint64, QTreeWidgetItem*> m_nodes;
    qint64 m_nextId = 1;
    int m_updating = 0;
};

// Panels from left to right; a width of -1 takes the rest of the bar.
class StatusBar : public QStatusBar {
public:
    explicit StatusBar(const QString& name, QWidget* parent = nullptr);
    int addPanel(int width = -1, const QString& text = QString());
    int panelCount() const { return int(m_panels.size()); }
    QString panelText(int index) const;
    void setPanelText(int index, const QString& text);

private:
    QList<QLabel*> m_panels;
};

// A context menu; OnPopup runs just before it opens (to change captions).
class PopupMenu : public QMenu {
public:
    explicit PopupMenu(const QString& name, QWidget* parent = nullptr);
    QAction* addItem(const QString& name, const QString& caption, std::function<void()> onClick);
    // The menu opens on the widget's context-menu request.
    void attachTo(QWidget* widget);
    std::function<void()> OnPopup;
};

// A file name picked with the open or save dialog; not typed.
class FileNameEdit : public QWidget {
public:
    enum class Kind { Open, Save };
    FileNameEdit(const QString& name, Kind kind, QWidget* parent = nullptr);
    QString fileName() const { return m_edit->text(); }
    void setFileName(const QString& fileName);
    void setFilter(const QString& filter) { m_filter = filter; }
    void setDialogTitle(const QString& title) { m_title = title; }
    void setDefaultExtension(const QString& extension) { m_defaultExtension = extension; }
    // Opens the dialog, as the button does.
    void browse();
    // A new name, or a file chosen in the dialog (the same one again included).
    std::function<void()> OnChange;

private:
    Kind m_kind;
    QLineEdit* m_edit;
    QString m_filter;
    QString m_title;
    QString m_defaultExtension;
};

}  // namespace ctb::ui
