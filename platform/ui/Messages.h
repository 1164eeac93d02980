#pragma once
// The one place the system talks to the user through dialogs. Texts may break
// lines with "\r". Every dialog opens over the active window and is announced to
// the modal observer (Modal.h) before it runs.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QPrinter;

namespace ctb::ui::msg {

void warning(const QString& text, const QString& title = QStringLiteral("Aviso"));
void error(const QString& text, const QString& title = QStringLiteral("Erro"));
// An error whose detail (a database engine's own words) the box shows only on request.
void errorWithDetail(const QString& text, const QString& detail);
// What a question gives once the program is ending with nobody to answer it
// (Modal.h), whether it was still to be shown or already on the screen: the
// answer under which its caller writes, deletes and posts nothing more. One of
// its captions, "" where a box closed without an answer stops the caller, or,
// where every answer goes on writing, the stop of the whole operation (the
// silent abort).
class Unanswered {
public:
    Unanswered(QString answer) : m_answer(std::move(answer)) {}
    Unanswered(const char16_t* answer) : m_answer(QString::fromUtf16(answer)) {}
    static Unanswered stopsTheOperation()
    {
        Unanswered u{QString()};
        u.m_stops = true;
        return u;
    }
    const QString& answer() const { return m_answer; }
    bool stops() const { return m_stops; }

private:
    QString m_answer;
    bool m_stops = false;
};

// Buttons with the given captions, in order; returns the caption pressed, or ""
// when the box is closed without an answer; `unanswered` once nobody is there.
QString question(const QString& text, const QStringList& captions, const Unanswered& unanswered,
                 const QString& title = QStringLiteral("Confirmação"));
// The one question before a row is deleted (grids' Ctrl+Delete, the record
// actions): "Deseja excluir o registro corrente ?", true on "Sim"; unanswered, "Não".
bool confirmDelete();
// The plain box with one "OK", titled with the application's name.
void plain(const QString& text);
// A long text in a scrollable read-only box with one button.
void longText(const QString& title, const QString& text, const QString& buttonCaption = QStringLiteral("OK"));

// One line of input; closing or cancelling gives the default back, and so does a
// program ending with nobody to answer.
QString inputBox(const QString& caption, const QString& prompt, const QString& defaultValue);
// As inputBox, but says whether the user confirmed; value is changed only then.
// Unanswered, cancelled.
bool inputQuery(const QString& caption, const QString& prompt, QString& value);
// A prompt asked again until it is answered: runs `ask` until it returns true.
// Once nobody is there to answer (every prompt then returns cancelled), the
// operation stops with the silent abort instead of asking for ever.
void askUntilAnswered(const std::function<bool()>& ask);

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
