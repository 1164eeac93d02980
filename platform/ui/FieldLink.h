#pragma once
// The one link between data-aware controls and a data source. SourceLink follows
// a data source and hands its news to callbacks (grids and lookup lists use it);
// FieldLink follows one field for a control: it shows the field's value, puts
// the dataset into edit when the user changes the control, and writes what was
// typed when focus leaves and before every post.

#include "DataSource.h"

#include <QObject>
#include <QString>
#include <functional>

class QWidget;

namespace ctb::db {
class DataSet;
class Field;
}  // namespace ctb::db

namespace ctb::ui {

class SourceLink : public db::DataLink {
public:
    SourceLink() = default;
    ~SourceLink() override;
    SourceLink(const SourceLink&) = delete;
    SourceLink& operator=(const SourceLink&) = delete;

    db::DataSource* dataSource() const { return m_source; }
    void setDataSource(db::DataSource* source);
    db::DataSet* dataSet() const { return m_source ? m_source->dataSet() : nullptr; }
    bool active() const;

    std::function<void()> onActiveChanged, onDataSetChanged, onStateChanged, onUpdateData;
    std::function<void(db::Field*)> onRecordChanged;

private:
    void activeChanged() override;
    void dataSetChanged() override;
    void recordChanged(db::Field* field) override;
    void stateChanged() override;
    void updateData() override;
    void dataSourceDestroyed() override { m_source = nullptr; }

    db::DataSource* m_source = nullptr;
};

class FieldLink : public QObject {
public:
    // typed: the control takes typed text, so keys that change it start the edit.
    // The link is the control's child and watches its focus and keys.
    FieldLink(QWidget* control, bool typed);

    db::DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataSource(db::DataSource* source) { m_link.setDataSource(source); }
    const QString& fieldName() const { return m_fieldName; }
    void setFieldName(const QString& name);
    // Null while the dataset is closed or has no such field.
    db::Field* field() const;
    db::DataSet* dataSet() const { return m_link.dataSet(); }

    // The control's own read-only, on top of the field's and the dataset's.
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool on);
    // The user may change the value now: the dataset is editing, or AutoEdit
    // would start the edit.
    bool canModify() const;

    // Before the user changes the control: puts the dataset into edit when
    // AutoEdit allows. False when the value may not change; the control then
    // shows the field again.
    bool startEdit();
    // The user changed the control; what is pending is written later.
    void modified();
    bool isModified() const { return m_modified; }
    // Writes what is pending through the field's rules (they may throw).
    void updateRecord();
    // Changes the field at once (a choice, a tick); on failure the control shows
    // the field again and the error goes on.
    void change(const std::function<void(db::Field&)>& write);
    // Shows the field's value again, dropping what was typed.
    void reset();
    // A control loading itself: its change signals are not the user's.
    bool loading() const { return m_loading; }

    // Set by the control.
    std::function<void(db::Field* field)> onLoad;   // show the value (null: nothing)
    std::function<void(db::Field& field)> onWrite;  // store the control's value
    std::function<void(bool readOnly)> onReadOnly;  // whether the user may change it now

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    void refreshReadOnly();

    QWidget* m_control;
    bool m_typed;
    SourceLink m_link;
    QString m_fieldName;
    bool m_readOnly = false;
    bool m_modified = false;
    bool m_loading = false;
};

}  // namespace ctb::ui
