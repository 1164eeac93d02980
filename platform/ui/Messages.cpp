/*
 * Builds dialogs on the stack over the window dialogParent picks, describes them to runModal and
 * reads the answer from the dialog object once the loop is over. Plain messages go through
 * showBox, prompts through askText and file choices through askFile. Where an answer matters,
 * nobodyToAnswer is asked after runModal, because the program may start ending while the dialog is
 * open. What the dialog holds is then ignored, and the caller gets a cancel, a default or Abort.
 */
#include "Messages.h"

#include "Abort.h"
#include "Modal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace ctb::ui::msg {

namespace {

QString parentName(QWidget* parent) { return parent ? parent->window()->objectName() : QString(); }

// A message box that may be closed without an answer (Esc or the close box):
// the questions rely on getting "" then.
class MessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    // QMessageBox ignores a close when it has found no escape button, and otherwise records that
    // button as the one clicked. Going straight to QDialog always closes and leaves
    // clickedButton() null, which question turns into "".
    void closeEvent(QCloseEvent* e) override { QDialog::closeEvent(e); }
    void keyPressEvent(QKeyEvent* e) override
    {
        // Esc leaves by the same way as the close box. QMessageBox takes a sole button as its
        // escape button, so without this Esc on a question with one caption would count as
        // pressing it.
        if (e->key() == Qt::Key_Escape) {
            close();
            return;
        }
        QMessageBox::keyPressEvent(e);
    }
};

void showBox(DialogKind kind, QMessageBox::Icon icon, const QString& title, const QString& text,
             const QString& detail = QString())
{
    QWidget* parent = dialogParent();
    MessageBox box(icon, title, lineBreaks(text), QMessageBox::Ok, parent);
    // Qt would otherwise guess the format, and a message with something like a tag in it could be
    // shown as rich text.
    box.setTextFormat(Qt::PlainText);
    if (!detail.isEmpty()) {
        // Setting the detail is what adds the toggle button, so the loop over the buttons has to
        // come after it.
        box.setDetailedText(lineBreaks(detail));
        // Its toggle shows the detail and answers nothing.
        for (QAbstractButton* b : box.buttons())
            if (b != box.button(QMessageBox::Ok))
                markNoAnswer(*b);
    }
    // This may change a window flag, which in Qt hides a window already on the screen, so it comes
    // before the modal loop.
    placeOver(box, parent);
    runModal(box, {kind, QString(), title, box.text(), {box.button(QMessageBox::Ok)->text()}, parentName(parent),
                   box.detailedText()});
}

}  // namespace

QString lineBreaks(const QString& text)
{
    QString out = text;
    // Pairs go first: "a\r\nb" becomes "a\nb", while replacing single "\r" first would give
    // "a\n\nb".
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(u'\r', u'\n');
    return out;
}

QStringList qtFileFilters(const QString& filter)
{
    QStringList out;
    const QStringList parts = filter.split(u'|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& p : patterns)
            p = p.trimmed();
        // Qt separates patterns by spaces: "*.xls; *.csv" becomes "*.xls *.csv". So "CSV|*.csv"
        // ends as "CSV (*.csv)", and an empty description as "*.csv (*.csv)".
        const QString joined = patterns.join(u' ');
        // "Arquivo Texto(*.txt)" already names its patterns the way Qt reads them.
        if (description.endsWith(u'(' + joined + u')'))
            out << description;
        else
            out << QStringLiteral("%1 (%2)").arg(description.isEmpty() ? joined : description, joined);
    }
    return out;
}

void warning(const QString& text, const QString& title)
{
    showBox(DialogKind::Warning, QMessageBox::Warning, title, text);
}

void error(const QString& text, const QString& title)
{
    showBox(DialogKind::Error, QMessageBox::Critical, title, text);
}

void errorWithDetail(const QString& text, const QString& detail)
{
    showBox(DialogKind::Error, QMessageBox::Critical, QStringLiteral("Erro"), text, detail);
}

void plain(const QString& text)
{
    showBox(DialogKind::Plain, QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), text);
}

QString question(const QString& text, const QStringList& captions, const Unanswered& unanswered, const QString& title)
{
    // A misspelt answer would match none of the captions the caller compares with; debug builds
    // stop here instead.
    Q_ASSERT(unanswered.answer().isEmpty() || captions.contains(unanswered.answer()));
    QWidget* parent = dialogParent();
    MessageBox box(QMessageBox::Question, title, lineBreaks(text), QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    // Kept in the order of captions, so that a button's index is also its caption's. Their common
    // role gives Qt no reject button to choose as the escape button.
    QList<QAbstractButton*> buttons;
    for (const QString& caption : captions)
        buttons << box.addButton(caption, QMessageBox::ActionRole);
    // The first caption is the one Enter presses at the start, "Sim" in confirmDelete. The cast
    // holds because addButton with a text creates a QPushButton.
    if (!buttons.isEmpty())
        box.setDefaultButton(static_cast<QPushButton*>(buttons.first()));
    placeOver(box, parent);
    runModal(box, {DialogKind::Question, QString(), title, box.text(), captions, parentName(parent)});
    // Also for a box the signal took off the screen: nobody pressed what it shows.
    if (nobodyToAnswer()) {
        // The abort goes through the caller up to the nearest guard, which ends the operation
        // without a message.
        if (unanswered.stops())
            throw Abort();
        return unanswered.answer();
    }
    // A box closed without an answer has a null clicked button, which is not in the list: the
    // index is -1 and the result "". With "Sim" and "Não", pressing the second gives index 1 and
    // so "Não".
    const qsizetype pressed = buttons.indexOf(box.clickedButton());
    return pressed < 0 ? QString() : captions[pressed];
}

bool confirmDelete()
{
    // Comparing with "Sim" makes both other outcomes, "Não" and the "" of a closed box, mean that
    // nothing is deleted.
    return question(QStringLiteral("Deseja excluir o registro corrente ?"), {QStringLiteral("Sim"), QStringLiteral("Não")},
                    u"Não")
           == u"Sim";
}

void longText(const QString& title, const QString& text, const QString& buttonCaption)
{
    QWidget* parent = dialogParent();
    QDialog dialog(parent);
    dialog.setWindowTitle(title);
    // The layout, the view and the button box become children of the dialog and are deleted when
    // it leaves the stack.
    auto* layout = new QVBoxLayout(&dialog);
    auto* view = new QPlainTextEdit(lineBreaks(text), &dialog);
    view->setReadOnly(true);
    view->setObjectName(QStringLiteral("text"));
    layout->addWidget(view);
    auto* box = new QDialogButtonBox(&dialog);
    box->addButton(buttonCaption, QDialogButtonBox::AcceptRole);
    QObject::connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(box);
    dialog.resize(640, 420);
    placeOver(dialog, parent);
    runModal(dialog, {DialogKind::LongText, QString(), title, view->toPlainText(), {buttonCaption}, parentName(parent)});
}

namespace {
std::optional<QString> askText(DialogKind kind, const QString& caption, const QString& prompt, const QString& value)
{
    QWidget* parent = dialogParent();
    QInputDialog dialog(parent);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(lineBreaks(prompt));
    dialog.setTextValue(value);
    placeOver(dialog, parent);
    // The second test covers a prompt already open when the program began to end: its text is
    // dropped even if the dialog was accepted.
    if (runModal(dialog, {kind, QString(), caption, dialog.labelText(), {}, parentName(parent)}) != QDialog::Accepted
        || nobodyToAnswer())
        return std::nullopt;
    return dialog.textValue();
}
}  // namespace

QString inputBox(const QString& caption, const QString& prompt, const QString& defaultValue)
{
    // An empty text that was confirmed comes back as "", not as the default, which replaces only a
    // missing answer.
    return askText(DialogKind::InputBox, caption, prompt, defaultValue).value_or(defaultValue);
}

bool inputQuery(const QString& caption, const QString& prompt, QString& value)
{
    auto answer = askText(DialogKind::InputQuery, caption, prompt, value);
    if (answer)
        value = *answer;
    return answer.has_value();
}

void askUntilAnswered(const std::function<bool()>& ask)
{
    // The prompt runs at least once, and a true result ends the loop even while the program is
    // ending. Only a failed try leads to the test that throws.
    while (!ask())
        if (nobodyToAnswer())
            throw Abort();
}

namespace {
std::optional<QString> askFile(bool save, const FileDialog& options)
{
    QWidget* parent = dialogParent();
    const QString title = !options.title.isEmpty() ? options.title
                          : save                   ? QStringLiteral("Salvar como")
                                                   : QStringLiteral("Abrir");
    QFileDialog dialog(parent, title);
    // Qt's own dialog everywhere: the same on every desktop, and drivable in tests.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = qtFileFilters(options.filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    QString suffix = options.defaultExtension;
    if (suffix.startsWith(u'.'))
        suffix.remove(0, 1);
    dialog.setDefaultSuffix(suffix);
    if (!options.fileName.isEmpty()) {
        const QFileInfo info(options.fileName);
        // An existing folder is opened with no file selected. Anything else is split:
        // "dados/a.csv" opens the folder "dados", taken from the current directory, with "a.csv"
        // selected. A folder that does not exist is therefore treated as a file name.
        if (info.isDir()) {
            dialog.setDirectory(info.absoluteFilePath());
        } else {
            dialog.setDirectory(info.absolutePath());
            dialog.selectFile(info.fileName());
        }
    }
    placeOver(dialog, parent);
    const Shown shown{save ? DialogKind::SaveFile : DialogKind::OpenFile, QString(), title, options.fileName,
                      filters, parentName(parent)};
    // The test for an empty selection must stay ahead of first(), which may not be called on an
    // empty list.
    if (runModal(dialog, shown) != QDialog::Accepted || nobodyToAnswer() || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}
}  // namespace

std::optional<QString> openFile(const FileDialog& options) { return askFile(false, options); }
std::optional<QString> saveFile(const FileDialog& options) { return askFile(true, options); }

bool print(QPrinter& printer, const QString& title)
{
    QWidget* parent = dialogParent();
    // The dialog works on the caller's own printer, and confirming stores the chosen settings in
    // it.
    QPrintDialog dialog(&printer, parent);
    if (!title.isEmpty())
        dialog.setWindowTitle(title);
    placeOver(dialog, parent);
    return runModal(dialog, {DialogKind::Print, QString(), dialog.windowTitle(), QString(), {}, parentName(parent)})
               == QDialog::Accepted
           && !nobodyToAnswer();
}

}  // namespace ctb::ui::msg
