// "Outras Informações": the credits and debits typed for the assessment
// registers' balance sections, as lines of message and amount and as totals.
#include "FrameFixture.h"

#include "Controls.h"
#include "DbGrid.h"
#include "TestDirs.h"
#include "UiDriver.h"
#include "uRegistro.h"
#include "uLFRelatorios64OutrasOpcoes.h"

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QTest>

using namespace ctb;
using namespace ctb::fiscal_reports;

namespace {

const QString Pergunta = QStringLiteral("Deseja Listar as informações no relatório?");

void linha(db::DataSet& d, const QString& mensagem, const char* valor)
{
    // Each row is posted at once, so the set is left out of edit mode. The amount is written with
    // a decimal point and must be valid, since the parsed result is dereferenced unchecked.
    d.append();
    d.fieldByName(QStringLiteral("Mensagem")).setValue(mensagem);
    d.fieldByName(QStringLiteral("Valor")).setValue(*Currency::parse(valor));
    d.post();
}

// Each key to the control that has the focus, as the user's would go.
void digitar(const QString& texto)
{
    // The focused widget is looked up again for every character: the first key goes to the grid,
    // which opens its cell editor, and the rest must go to that editor.
    for (QChar c : texto)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

}  // namespace

class LFOutrasOpcoesTest : public FrameTest {
protected:
    // The dialog's rows as typed, then its answer to the question.
    bool selecionar(const QString& resposta, int largura = 65)
    {
        // The form and the question are registered before the call, because
        // SelecionaOutrasInformacoes runs the dialog and asks the question before it returns. The
        // rows cover the three signs: above zero is a credit, below zero or zero a debit.
        driver.expectForm(QStringLiteral("fmLFRelatorios64OutrasOpcoes"), [](ui::Form& f) {
            auto& fm = dynamic_cast<TfmLFRelatorios64OutrasOpcoes&>(f);
            EXPECT_EQ(fm.caption(), "Outras Informações");
            EXPECT_TRUE(fm.cdsOutrasOpcoes.isEmpty());
            linha(fm.cdsOutrasOpcoes, QStringLiteral("Crédito presumido"), "100");
            linha(fm.cdsOutrasOpcoes, QStringLiteral("Estorno"), "-150.5");
            linha(fm.cdsOutrasOpcoes, QStringLiteral("Nada"), "0");
            fm.Close();
        });
        driver.expectQuestion(Pergunta, resposta);
        const bool ok = SelecionaOutrasInformacoes(creditos, debitos, totCreditos, totDebitos, largura);
        driver.verify();
        return ok;
    }
    // The starting values are deliberately not empty: the line already in the credits must be
    // replaced, the debits have no list at all yet, and the totals of 10 and -1 show whether
    // amounts are added or overwritten.
    std::optional<QStringList> creditos = QStringList{"antes"}, debitos;
    Currency totCreditos = Currency(10), totDebitos = Currency(-1);
};

TEST_F(LFOutrasOpcoesTest, CreditsAndDebitsBecomeLinesAndAddToTheTotals)
{
    ASSERT_TRUE(selecionar(QStringLiteral("Sim")));
    ASSERT_TRUE(creditos && debitos);
    // The padding is applied after the conversion from UTF-8, so the width counts characters; the
    // accented letter in the first message takes two bytes but one column.
    const auto mensagem = [](const char* m, int largura) { return QString::fromUtf8(m).leftJustified(largura, u' '); };
    EXPECT_EQ(*creditos, QStringList({mensagem("Crédito presumido", 65) + QString(15, u' ') + "100,00"}));
    // The debit is printed without its sign while the total keeps it: 150,50 on the line, and -1 -
    // 150.5 = -151.5 in the sum. The amount field has 21 characters, as in 15 + 6 or 17 + 4.
    EXPECT_EQ(*debitos, QStringList({mensagem("Estorno", 65) + QString(15, u' ') + "150,50",
                                     mensagem("Nada", 65) + QString(17, u' ') + "0,00"}));
    EXPECT_EQ(creditos->at(0).size(), 65 + 21);
    EXPECT_EQ(totCreditos, *Currency::parse("110"));  // added to, never reset
    EXPECT_EQ(totDebitos, *Currency::parse("-151.5"));

    totCreditos = totDebitos = Currency();
    // A second call with a wider message: the amount field keeps its 21 characters, and the lists
    // are built anew, with the debit again at position 0.
    ASSERT_TRUE(selecionar(QStringLiteral("Sim"), 81));
    EXPECT_EQ(debitos->at(0), mensagem("Estorno", 81) + QString(15, u' ') + "150,50");
    EXPECT_EQ(totDebitos, *Currency::parse("-150.5"));
}

TEST_F(LFOutrasOpcoesTest, DecliningToListGivesEmptyListsAndKeepsTheTotals)
{
    ASSERT_TRUE(selecionar(QStringLiteral("Não")));
    // After a refusal the lists exist and are empty, which a caller can tell from lists that were
    // not set. The three rows typed in the dialog leave no trace in the totals either.
    ASSERT_TRUE(creditos && debitos);
    EXPECT_TRUE(creditos->isEmpty());
    EXPECT_TRUE(debitos->isEmpty());
    EXPECT_EQ(totCreditos, Currency(10));
    EXPECT_EQ(totDebitos, Currency(-1));
}

TEST_F(LFOutrasOpcoesTest, TypedFromTheKeyboardClosingKeepsTheRowBeingTyped)
{
    driver.expectForm(QStringLiteral("fmLFRelatorios64OutrasOpcoes"), [](ui::Form& f) {
        auto& fm = dynamic_cast<TfmLFRelatorios64OutrasOpcoes&>(f);
        ui::DbGrid* grid = fm.dbgOutrasOpcoes;
        EXPECT_EQ(grid->column(0).width(), 500);
        EXPECT_EQ(grid->column(1).width(), 120);
        fm.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&fm));
        // The grid is the dialog's one control: Tab leaves it and comes back.
        const QStringList caminho = ctb::test::tabWalk(fm);
        EXPECT_EQ(caminho, QStringList{"dbgOutrasOpcoes"});
        EXPECT_EQ(ctb::test::notReached(fm, caminho), QStringList{});
        // Drops a row the tab walk may have left being typed, so the steps below start from an
        // empty set.
        ug::CancelarAlteracoes(fm.cdsOutrasOpcoes);
        EXPECT_TRUE(fm.cdsOutrasOpcoes.isEmpty());
        grid->setFocus();
        linha(fm.cdsOutrasOpcoes, QStringLiteral("Frete"), "1");
        // The popup's "Excluir" takes the current row away.
        fm.pmOutrasOpcoes->actions().at(0)->trigger();
        EXPECT_TRUE(fm.cdsOutrasOpcoes.isEmpty());
        fm.cdsOutrasOpcoes.append();
        // Puts the typing in the message column; from there Tab moves on to the amount, as the
        // selected index of 1 confirms below.
        grid->setSelectedIndex(0);
        // Keys go where the user's would: the grid, then its cell editor.
        ASSERT_EQ(QApplication::focusWidget(), grid);
        digitar(QStringLiteral("Frete"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        digitar(QStringLiteral("12,5"));
        EXPECT_EQ(grid->selectedIndex(), 1);
        EXPECT_EQ(grid->model()->index(0, 0).data().toString(), "Frete");  // the message in its field already
        EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0);  // both columns in view
        // Saving an image does not create missing folders, so the folder is made first.
        QDir().mkpath(CTB_SCREENSHOT_DIR);
        EXPECT_TRUE(fm.grab().save(QString(CTB_SCREENSHOT_DIR) + "/fiscal_report_other_information.png"));
        // Closed with the amount still in its cell: closing keeps the row.
        fm.Close();
    }, ui::ModalResult::None);
    driver.expectQuestion(Pergunta, QStringLiteral("Sim"));
    std::optional<QStringList> creditos, debitos;
    Currency c, d;
    ASSERT_TRUE(SelecionaOutrasInformacoes(creditos, debitos, c, d, 65));
    driver.verify();
    ASSERT_TRUE(creditos);
    // The amount was still in its cell when the window closed, and it arrives complete as a credit
    // of 12,50.
    EXPECT_EQ(*creditos, QStringList({QStringLiteral("Frete").leftJustified(65) + QString(16, u' ') + "12,50"}));
    EXPECT_EQ(c, *Currency::parse("12.5"));
}

TEST_F(LFOutrasOpcoesTest, AnAmountLeftBlankIsADebitOfNothingAndOneTheCellRefusesIsSaidOnce)
{
    struct Caso {
        QString valor;
        // When empty, the value is accepted at the first close and no error is expected.
        QString recusa;      // the cell's reason, shown once; then "12,5" is typed over it
        QString credito, debito;
    };
    const QString frete = QStringLiteral("Frete").leftJustified(65);
    // The blank amount counts as zero and so as a debit; -3 is a debit printed as 3,00. Letters
    // are refused by the cell, and the row becomes a credit once a valid amount replaces them.
    const Caso casos[] = {
        {"", {}, {}, frete + QString(17, u' ') + "0,00"},
        {"-3", {}, {}, frete + QString(17, u' ') + "3,00"},
        {"abc", "'abc' não é um valor numérico válido.", frete + QString(16, u' ') + "12,50", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor.toStdString());
        driver.expectForm(QStringLiteral("fmLFRelatorios64OutrasOpcoes"), [&](ui::Form& f) {
            auto& fm = dynamic_cast<TfmLFRelatorios64OutrasOpcoes&>(f);
            fm.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&fm));
            fm.dbgOutrasOpcoes->setFocus();
            fm.cdsOutrasOpcoes.append();
            fm.dbgOutrasOpcoes->setSelectedIndex(0);
            digitar(QStringLiteral("Frete"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            digitar(c.valor);
            if (!c.recusa.isEmpty()) {
                fm.Close();
                EXPECT_TRUE(fm.isVisible());  // refused, with the reason once
                EXPECT_TRUE(fm.cdsOutrasOpcoes.isEditing());
                // The error message took the activation away from the dialog, and the next keys
                // need a focused widget in an active window. The cell editor must still be open,
                // or they would not replace the refused text.
                fm.activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(&fm));
                ASSERT_TRUE(fm.dbgOutrasOpcoes->editorVisible());
                digitar(QStringLiteral("12,5"));  // over the text the cell selected
            }
            fm.Close();
            EXPECT_FALSE(fm.isVisible());
        }, ui::ModalResult::None);
        // Registered for the refused case alone; verify() below then confirms that the message
        // appeared as expected.
        if (!c.recusa.isEmpty())
            driver.expectError(c.recusa);
        driver.expectQuestion(Pergunta, QStringLiteral("Sim"));
        std::optional<QStringList> creditos, debitos;
        Currency tc, td;
        ASSERT_TRUE(SelecionaOutrasInformacoes(creditos, debitos, tc, td, 65));
        driver.verify();
        // The lists are dereferenced even when no line is expected: answering Sim sets both, and
        // the side without rows is an empty list.
        EXPECT_EQ(*creditos, c.credito.isEmpty() ? QStringList() : QStringList{c.credito});
        EXPECT_EQ(*debitos, c.debito.isEmpty() ? QStringList() : QStringList{c.debito});
    }
}

TEST_F(LFOutrasOpcoesTest, ExcluirGivesUpTheRowBeingTypedOrDeletesTheCurrentOne)
{
    driver.expectForm(QStringLiteral("fmLFRelatorios64OutrasOpcoes"), [](ui::Form& f) {
        auto& fm = dynamic_cast<TfmLFRelatorios64OutrasOpcoes&>(f);
        db::ClientDataSet& d = fm.cdsOutrasOpcoes;
        QAction* excluir = fm.pmOutrasOpcoes->actions().at(0);
        EXPECT_EQ(excluir->text(), "Excluir");
        // Walks the set from the first row to the end and so moves the current row; whoever needs
        // a given row afterwards must position on it again, as the first() before the edit does.
        auto mensagens = [&d] {
            QStringList out;
            for (d.first(); !d.eof(); d.next())
                out << d.fieldByName(QStringLiteral("Mensagem")).asString();
            return out;
        };
        excluir->trigger();  // nothing to delete: nothing happens
        linha(d, QStringLiteral("Frete"), "1");
        linha(d, QStringLiteral("Seguro"), "2");
        fm.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&fm));
        fm.dbgOutrasOpcoes->setFocus();
        // This row is still being typed and was not posted when Excluir is triggered, so giving it
        // up must not touch the two already stored.
        d.append();
        fm.dbgOutrasOpcoes->setSelectedIndex(0);
        digitar(QStringLiteral("Estorno"));
        excluir->trigger();  // the new row goes, the others stay
        EXPECT_FALSE(d.isEditing());
        EXPECT_EQ(mensagens(), QStringList({"Frete", "Seguro"}));
        d.first();
        d.edit();
        d.fieldByName(QStringLiteral("Mensagem")).setValue(QStringLiteral("Frete CIF"));
        excluir->trigger();  // a stored row being changed goes whole
        EXPECT_EQ(mensagens(), QStringList({"Seguro"}));
        fm.Close();
    }, ui::ModalResult::None);
    driver.expectQuestion(Pergunta, QStringLiteral("Sim"));
    std::optional<QStringList> creditos, debitos;
    Currency c, d;
    ASSERT_TRUE(SelecionaOutrasInformacoes(creditos, debitos, c, d, 65));
    driver.verify();
    // Frete was deleted while being changed and Estorno was given up, so Seguro with its 2 is all
    // that reaches the credits.
    EXPECT_EQ(c, Currency(2));
}
