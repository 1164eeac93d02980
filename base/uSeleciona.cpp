/*
 * Asks the user for one value in a small modal window. Each public function builds and fills its
 * own editor, then hands it to runPrompt, which lays out the window and runs it. The accept
 * callback copies the editor's value into a local while the window still exists, and the caller's
 * variable is written only after runPrompt has returned. A cancelled prompt leaves that variable
 * alone, except for the branch prompt, which empties it.
 */
#include "uSeleciona.h"

#include "Controls.h"
#include "Form.h"
#include "Statement.h"
#include "Udatamod.h"
#include "uMensagens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ug {

namespace {

// A prompt window: caption, prompt, one editor, OK and Cancel. `accept` reads and
// checks the editor's value when OK is pressed, and may refuse it; the editor is
// gone once the window returns.
bool runPrompt(const QString& name, const QString& caption, const QString& prompt, QWidget* editor,
               const std::function<bool()>& accept)
{
    ctb::ui::Form form(name);
    form.setCaption(caption);
    form.setBorderStyle(ctb::ui::BorderStyle::Dialog);
    form.setPosition(ctb::ui::Position::ScreenCenter);
    // The form takes ownership: it lives on this stack and deletes the editor when the function
    // returns, so callers must neither use nor delete theirs afterwards.
    editor->setParent(&form);
    auto* ok = new ctb::ui::Button(QStringLiteral("btOK"), QStringLiteral("&OK"), &form);
    auto* cancel = new ctb::ui::Button(QStringLiteral("btCancelar"), QStringLiteral("&Cancelar"), &form);
    ok->setDefault(true);
    cancel->setModalResult(ctb::ui::ModalResult::Cancel);
    // OK carries no modal result of its own. It closes the window only when accept agrees; a
    // refusal leaves it open with the entry still there.
    ok->OnClick = [&] {
        if (accept())
            form.setModalResult(ctb::ui::ModalResult::Ok);
    };
    auto* layout = new QVBoxLayout(&form);
    auto* label = new QLabel(prompt, &form);
    label->setWordWrap(true);
    layout->addWidget(label);
    layout->addWidget(editor);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    editor->setFocus();
    return form.ShowModal() == ctb::ui::ModalResult::Ok;
}

}  // namespace

bool SelecionaData(const QString& caption, const QString& prompt, QDate& value)
{
    auto* edit = new ctb::ui::DateEdit(QStringLiteral("deData"));
    edit->setTwoDigitYear(true);
    // An invalid incoming date opens the edit empty.
    edit->setDate(value.isValid() ? std::optional<QDate>(value) : std::nullopt);
    std::optional<QDate> chosen;
    const bool ok = runPrompt(QStringLiteral("fmSelecionaData"), caption, prompt, edit, [&] {
        chosen = edit->date();
        // The notice is shown without aborting, so the user can correct the date in the same
        // window.
        if (!chosen)
            MostraAviso(QStringLiteral("Data informada inválida."), false);
        return chosen.has_value();
    });
    if (ok)
        value = *chosen;
    return ok;
}

bool SelecionaValorInteiro(const QString& caption, const QString& prompt, qint64& value)
{
    auto* edit = new ctb::ui::SpinEdit(QStringLiteral("seValor"), 0, std::numeric_limits<int>::max());
    // The spin edit works on int, so the value is clamped first: -5 opens as 0 and 3000000000 as
    // 2147483647. On OK the clamped number replaces the caller's, even if nothing was typed.
    edit->setValue(int(std::clamp<qint64>(value, 0, std::numeric_limits<int>::max())));
    qint64 typed = 0;  // read before the window and its editor are gone
    const bool ok = runPrompt(QStringLiteral("fmSelecionaValorInteiro"), caption, prompt, edit, [&] {
        typed = edit->value();
        return true;
    });
    if (ok)
        value = typed;
    return ok;
}

bool SelecionaValorNumerico(const QString& caption, const QString& prompt, ctb::Currency& value)
{
    auto* edit = new ctb::ui::CurrencyEdit(QStringLiteral("ceValor"));
    edit->setValue(value);
    ctb::Currency typed;
    const bool ok = runPrompt(QStringLiteral("fmSelecionaValorNumerico"), caption, prompt, edit, [&] {
        typed = edit->value();
        return true;
    });
    if (ok)
        value = typed;
    return ok;
}

bool SelecionaMascara(const QString& title, const QString& prompt, const QString& mask, QString& text)
{
    auto* edit = new ctb::ui::MaskEdit(QStringLiteral("meValor"), mask);
    edit->setStoredText(text);
    QString typed;
    const bool ok = runPrompt(QStringLiteral("fmSelecionaMascara"), title, prompt, edit, [&] {
        typed = edit->storedText();
        return true;
    });
    if (ok)
        text = typed;
    return ok;
}

bool SelecionaFilial(const QString& prompt, QString& filial)
{
    auto* combo = new ctb::ui::ComboBox(QStringLiteral("cbFilial"), ctb::ui::ComboStyle::DropDownList);
    combo->addItem(QString());
    // Kept in step with the combo, entry for entry from the blank one on, so the combo's index
    // finds the code without taking the shown text apart.
    QStringList codigos{QString()};
    ctb::db::Statement s(dmGlobal->Database1, QStringLiteral("select CODIGO, NOME from EA order by CODIGO"));
    s.execute();
    while (s.fetch()) {
        codigos << s.value(0).asString().trimmed();
        combo->addItem(codigos.last() + QStringLiteral(" - ") + s.value(1).asString().trimmed());
    }
    // With branches 01 and 02 the entries are blank, 01, 02: an incoming 02 selects index 2, while
    // an unknown 07 is found at -1 and falls back to the blank entry.
    combo->setCurrentIndex(std::max(0, int(codigos.indexOf(filial.trimmed()))));
    QString escolhida;
    const bool ok = runPrompt(QStringLiteral("fmSelecionaFilial"), QStringLiteral("Filial"), prompt, combo, [&] {
        escolhida = codigos.value(combo->currentIndex());
        return true;
    });
    filial = ok ? escolhida : QString();
    // OK on the blank entry also answers false, so true guarantees a code.
    return ok && !filial.isEmpty();
}

bool SelecionaFitraLista(const QString& title, const QString& prompt, const QStringList& names, QString& chosen)
{
    auto* combo = new ctb::ui::ComboBox(QStringLiteral("cbLista"), ctb::ui::ComboStyle::DropDownList);
    combo->addItems(names);
    if (names.contains(chosen))
        combo->setText(chosen);
    QString picked;
    const bool ok = runPrompt(QStringLiteral("fmSelecionaLista"), title, prompt, combo, [&] {
        picked = combo->text();
        // With no entry selected OK is refused, so a true answer means a name from the list.
        return combo->currentIndex() >= 0;
    });
    if (ok)
        chosen = picked;
    return ok;
}

}  // namespace ug
