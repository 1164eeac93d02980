#pragma once
// The shared save dialog of dmGlobal: a caller sets its filter (and, if it likes,
// a title and a file name), runs it and clears the filter afterwards.

#include <QString>

namespace ug {

class TDialogoSalvar {
public:
    QString Filter;    // in the windows' syntax: "Excel (*.xlsx)|*.xlsx"
    QString Title;     // "Salvar" when empty
    QString FileName;  // the name offered; after Execute, the one chosen

    // True when the user chose a name. A name typed without an extension takes
    // the filter's first one; one typed with an extension is used as it is. A
    // cancel changes nothing and shows nothing.
    bool Execute();
};

// The filter of spreadsheet exports: the grids write .xlsx.
inline const QString FiltroPlanilha = QStringLiteral("Excel (*.xlsx)|*.xlsx");

}  // namespace ug
