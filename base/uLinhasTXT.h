#pragma once
// Option boxes kept in a small text file, one "Name=value" line per control:
// a check box as "-1" or "0", a spin edit or a combo box as its text.
// Windows-1252 with CR LF.

#include <QList>
#include <QString>

class QWidget;

namespace ug {

// Writes one line per control, in list order, replacing the file; a file that
// cannot be written raises "Não foi possível gravar o arquivo <path>.".
void SalvarLinhasTXT(const QString& arquivo, const QList<QWidget*>& controles);

// Applies the file's lines to the form's check boxes, spin edits and combo boxes
// of that name, wherever the line stands; a missing file changes nothing. Lines
// without "=", naming no such control, or a check box value other than "-1" or
// "0", are skipped.
void CarregarLinhasTXT(const QString& arquivo, QWidget& form);

}  // namespace ug
