#pragma once
// The one place the system talks to the user through dialogs. Texts may break
// lines with "\r". Every dialog opens over the active window and is announced to
// the modal observer (Modal.h) before it runs.

#include <QString>
#include <QStringList>
#include <optional>

class QPrinter;

namespace ctb::ui::msg {

void warning(const QString& text, const QString& title = QStringLiteral("Aviso"));
void error(const QString& text, const QString& title = QStringLiteral("Erro"));
// An error whose detail (a database engine's own words) the box shows only on request.
void errorWithDetail(const QString& text, const QString& detail);
// Buttons with the given captions, in order; returns the caption pressed, or ""
// when the box is closed without an answer.
QString question(const QString& text, const QStringList& captions,
                 const QString& title = QStringLiteral("Confirmação"));
// The one question before a row is deleted (grids' Ctrl+Delete, the record
// actions): "Deseja excluir o registro corrente ?", true on "Sim".
bool confirmDelete();
// The plain box with one "OK", titled with the application's name.
void plain(const QString& text);
// A long text in a scrollable read-only box with one button.
void longText(const QString& title, const QString& text, const QString& buttonCaption = QStringLiteral("OK"));

// One line of input; closing or cancelling gives the default back.
QString inputBox(const QString& caption, const QString& prompt, const QString& defaultValue);
// As inputBox, but says whether the user confirmed; value is changed only then.
bool inputQuery(const QString& caption, const QString& prompt, QString& value);

struct FileDialog {
    QString title;
    QString filter;            // in the windows' syntax: "Excel (*.xls)|*.xls|CSV|*.csv"
    QString fileName;          // initial file, may hold a folder
    QString defaultExtension;  // ".CSV" or "CSV": added when the name typed has none
};
// The chosen path; nothing when cancelled. A save never asks to overwrite.
std::optional<QString> openFile(const FileDialog& options);
std::optional<QString> saveFile(const FileDialog& options);

// The print dialog on an existing printer; true when the user confirmed.
bool print(QPrinter& printer, const QString& title = QString());

// "Texto (*.txt)|*.txt|Todos|*.*" -> {"Texto (*.txt)", "Todos (*.*)"}
QStringList qtFileFilters(const QString& filter);
// "\r\n" and "\r" become "\n".
QString lineBreaks(const QString& text);

}  // namespace ctb::ui::msg
