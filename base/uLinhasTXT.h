#pragma once
// Option boxes kept in a small text file, one "Name=value" line per control:
// a check box as "-1" or "0", a spin edit or a combo box as its text.
// Windows-1252 with CR LF.

#include <QList>
#include <QString>

class QWidget;

namespace ctb::ui {
class CurrencyEdit;
}

namespace ug {

// Writes one line per control, in list order, replacing the file; a file that
// cannot be written raises "Não foi possível gravar o arquivo <path>.".
void SalvarLinhasTXT(const QString& arquivo, const QList<QWidget*>& controles);

// Applies the file's lines to the form's check boxes, spin edits and combo boxes
// of that name, wherever the line stands; a missing file changes nothing. Lines
// without "=", naming no such control, or a check box value other than "-1" or
// "0", are skipped.
void CarregarLinhasTXT(const QString& arquivo, QWidget& form);

// The values-only form: one value per line, in list order, no names (a line
// edit or number edit as its text); written whole through GravaTexto.
void SalvarLinhasTXTValores(const QString& arquivo, const QList<QWidget*>& controles);

// The lines of such a file's bytes, read as it was written (ctb::report::fromTextFile:
// Windows-1252, or UTF-8 with or without its mark); CR LF or LF; no last empty line.
QStringList LinhasDoArquivoTXT(const QByteArray& bytes);

// Line `n` (from 1) of the file; empty when the file or the line is missing.
QString RetornaLinhaArquivo(const QString& arquivo, int n);

// The file's first lines into the number edits, in order: the edit of each line
// holding a number takes it; a missing file or line, or a line that is no
// number, leaves its edit as it is.
void CarregarLinhasTXTCurrencyEdit(const QString& arquivo, const QList<ctb::ui::CurrencyEdit*>& edits);

}  // namespace ug
