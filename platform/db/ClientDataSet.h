#pragma once
// A dataset whose rows live in memory: statements, registers and routines build
// their rows here, and grids and print forms read, filter and sort them. Fields
// are declared with addField, at design time or at run time, before it opens.

#include "DataSet.h"

namespace ctb::db {

class ClientDataSet : public DataSet {
public:
    explicit ClientDataSet(QString name = {});
    ~ClientDataSet() override;

    // Opens empty with the declared fields (what open() does too).
    void createDataSet() { open(); }
    // Removes every row, without events.
    void emptyDataSet();

    // The order of the rows: fields separated by ";", those also named in
    // `descending` sorted high to low, those in `caseInsensitive` compared without
    // case. Rows with equal keys keep the order they came in, and a posted row
    // takes its place in the order. Empty: the order rows were added in.
    void setIndexFieldNames(const QString& fields, const QString& descending = {}, const QString& caseInsensitive = {});
    const QString& indexFieldNames() const { return m_index; }

    // Appends every row of `source` (from its first, whatever its filter shows),
    // field by field of the same name; source fields this dataset lacks are skipped.
    void copyRowsFrom(DataSet& source);

protected:
    void doOpen() override;
    bool rowsOutliveClose() const override { return false; }
    int placeOfPostedRow(int current) override;

private:
    struct Key {
        int slot;
        bool descending, caseInsensitive;
    };
    bool before(const Record& a, const Record& b) const;
    void sortRows();

    QString m_index;
    QString m_descending, m_caseInsensitive;
    std::vector<Key> m_keys;
};

}  // namespace ctb::db
