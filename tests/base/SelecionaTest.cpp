/*
 * Opens each small prompt in turn, fills in its editor by keyboard or by selection, and checks the
 * variable passed by reference: set on OK, unchanged on cancel. The expected form and its callback
 * are registered before the call that opens the prompt. date and lot carry over from step to step,
 * so a cancelled prompt has an earlier value to preserve.
 */
#include "Controls.h"
#include "QtPrinters.h"
#include "UiDriver.h"
#include "uSeleciona.h"

#include <QTest>

using namespace ctb;
using ctb::ui::Form;
using ctb::ui::ModalResult;

namespace {
void type(Form& f, const char* editor, const QString& text)
{
    auto* w = f.findChild<QWidget*>(editor);
    ASSERT_NE(w, nullptr) << editor;
    w->setFocus();
    // Ctrl+A selects what the editor already shows, so the typed keys replace it instead of adding
    // to it.
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w, text);
}
void ok(Form& f) { f.findChild<ui::Button*>("btOK")->click(); }
}  // namespace

class PromptTest : public ctb::test::UiTest {};

TEST_F(PromptTest, EachPromptReturnsItsValueOnOkAndNothingOnCancel)
{
    QDate date(2024, 1, 1);
    driver.expectForm("fmSelecionaData", [](Form& f) {
        EXPECT_EQ(f.caption(), "Seleção de Lançamentos Por Período Inicial");
        // Day, month and two-digit year without separators: 070324 becomes 7 March 2024.
        type(f, "deData", "070324");
        ok(f);
    });
    EXPECT_TRUE(ug::SelecionaData("Seleção de Lançamentos Por Período Inicial", "Informe o período inicial:", date));
    EXPECT_EQ(date, QDate(2024, 3, 7));

    driver.expectForm("fmSelecionaData", [](Form&) {}, ModalResult::Cancel);
    EXPECT_FALSE(ug::SelecionaData("Data", "Informe:", date));
    EXPECT_EQ(date, QDate(2024, 3, 7));

    // A date that is no date is refused and the prompt stays open.
    driver.expectForm("fmSelecionaData", [this](Form& f) {
        // 310224 would be 31 February. OK must leave the form visible, so the prompt ends through
        // the Cancel result passed to expectForm.
        type(f, "deData", "310224");
        ok(f);
        EXPECT_TRUE(f.isVisible());
    }, ModalResult::Cancel);
    driver.expectWarning("Data informada inválida.");
    EXPECT_FALSE(ug::SelecionaData("Data", "Informe:", date));

    qint64 sheets = 0;
    driver.expectForm("fmSelecionaValorInteiro", [](Form& f) {
        type(f, "seValor", "150");
        ok(f);
    });
    EXPECT_TRUE(ug::SelecionaValorInteiro("Quantidade de folhas", "Informe a quantidade de folhas que terá o livro:",
                                          sheets));
    EXPECT_EQ(sheets, 150);

    Currency lot;
    driver.expectForm("fmSelecionaValorNumerico", [](Form& f) {
        // The point groups thousands and the comma marks decimals, giving 1234.56.
        type(f, "ceValor", "1.234,56");
        ok(f);
    });
    EXPECT_TRUE(ug::SelecionaValorNumerico("Lote dos Lançamentos", "Informe o número do lote desejado:", lot));
    EXPECT_EQ(lot, *Currency::parse("1234.56"));
    driver.expectForm("fmSelecionaValorNumerico", [](Form&) {}, ModalResult::Cancel);
    EXPECT_FALSE(ug::SelecionaValorNumerico("Lote", "Lote:", lot));
    EXPECT_EQ(lot, *Currency::parse("1234.56"));

    QString field;
    driver.expectForm("fmSelecionaLista", [](Form& f) {
        // Index 1 is the second item, and the call returns its text, not its position.
        f.findChild<ui::ComboBox*>("cbLista")->setCurrentIndex(1);
        ok(f);
    });
    EXPECT_TRUE(ug::SelecionaFitraLista("Pesquisa de Campo", "Filtro", {"PCCODIGO", "LCHISTORICO"}, field));
    EXPECT_EQ(field, "LCHISTORICO");
}
