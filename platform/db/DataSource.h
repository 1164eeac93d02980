#pragma once
// The link between a dataset and the controls that show it: controls register a
// DataLink; the dataset tells every data source of its changes, and asks the
// controls to write their pending text before a post.

#include <QList>
#include <functional>

namespace ctb::db {

class DataSet;
class Field;

class DataLink {
public:
    virtual ~DataLink() = default;
    virtual void activeChanged() {}
    virtual void dataSetChanged() {}          // rows or position changed
    virtual void recordChanged(Field* /*field*/) {}  // a value of the current row changed
    virtual void stateChanged() {}
    virtual void updateData() {}              // write pending text into the field now
    virtual void dataSourceDestroyed() {}     // the link is no longer registered anywhere
};

class DataSource {
public:
    explicit DataSource(DataSet* dataSet = nullptr);
    ~DataSource();
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;

    DataSet* dataSet() const { return m_ds; }
    void setDataSet(DataSet* ds);

    bool autoEdit = true;
    std::function<void(DataSource&, Field*)> onDataChange;  // field null: the row or rows changed
    std::function<void(DataSource&)> onStateChange;

    void addLink(DataLink* link);
    void removeLink(DataLink* link);

    // A control is about to change a value: puts the dataset in edit when AutoEdit
    // allows; false when it stays in browse.
    bool edit();

private:
    friend class DataSet;
    void dataSetChanged();
    void recordChanged(Field* f);
    void stateChanged();
    void activeChanged();
    void updateData();

    DataSet* m_ds = nullptr;
    QList<DataLink*> m_links;
};

}  // namespace ctb::db
