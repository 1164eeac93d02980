#pragma once
// Spreadsheet files (.xlsx) of one sheet, as reports and grids are exported.
// Rows go out in order and are not kept (the library's constant-memory mode),
// so the size of an export does not grow the program. The file is written under
// a temporary name beside it and moved into place by commit() only: a failed
// export leaves no file, and an existing one as it was.

#include "PageModel.h"

#include <memory>

namespace ctb::report {

struct SheetStyle {
    bool bold = false;
    Align align = Align::Left;  // Left: the sheet's own (numbers right, texts left)
};

class Spreadsheet {
public:
    explicit Spreadsheet(const QString& path);
    ~Spreadsheet();  // without a commit the temporary file goes
    Spreadsheet(const Spreadsheet&) = delete;
    Spreadsheet& operator=(const Spreadsheet&) = delete;

    // Pixels of a 96-dpi screen.
    void setColumnWidth(int column, double pixels);
    // Rows and columns from 0; rows in order, a row's cells left to right.
    void writeText(int row, int column, const QString& text, const SheetStyle& style = {});
    // A number (Int, Scaled, Double) or a date, time or moment as a value of the
    // sheet, shown by a pt-BR pattern (empty: the plain form of its kind) with the
    // caption before it; any other value is written as its text.
    void writeValue(int row, int column, const db::Value& value, const QString& pattern, const SheetStyle& style = {},
                    const QString& caption = {});

    // Writes the file and moves it into place; false when that failed.
    bool commit();
    // Why it failed, as the user reads it; empty when nothing better than the
    // file's name can be said.
    QString error() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace ctb::report
