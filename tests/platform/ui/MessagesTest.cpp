// The message service, answered by the driver, and the driver's own failures.
#include "Form.h"
#include "Messages.h"

#include "QtPrinters.h"
#include "UiDriver.h"

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest-spi.h>

using namespace ctb::ui;
using ctb::test::UiTest;

// As in the window tests, the driver from UiTest answers each dialog while the msg call that
// opened it is still waiting.
class Messages : public UiTest {};

TEST_F(Messages, QuestionReturnsTheCaptionPressedOrNothingWhenClosed)
{
    struct Case {
        QStringList captions;
        // Serves twice: it tells the driver which caption to press and is what msg::question must
        // return, so the answer comes back as the caption itself and not as an index.
        const char* answer;
    } cases[] = {
        {{"Sim", "Não"}, "Sim"},
        {{"Sim", "Não"}, "Não"},
        {{"Sim", "Não"}, ""},
        {{"Período", "Registro", "Corrente", "Cancelar"}, "Corrente"},
        {{"Registrar", "Atualizar", "Ambos", "Cancelar"}, ""},
    };
    for (const auto& c : cases) {
        driver.expectQuestion(QStringLiteral("Deseja continuar?"), QString::fromUtf8(c.answer));
        EXPECT_EQ(msg::question(QStringLiteral("Atenção\rDeseja continuar?"), c.captions, QString()), QString::fromUtf8(c.answer));
        EXPECT_EQ(driver.seen().back().buttons, c.captions);  // in the order given
    }
    // A lone carriage return is shown as a line feed. The expectation above names only the second
    // line, since part of the text is enough to match.
    EXPECT_EQ(driver.seen()[0].shown.text, QStringLiteral("Atenção\nDeseja continuar?"));
}

TEST_F(Messages, WarningErrorPlainAndLongText)
{
    // Queued in the order of the calls below. The first is written with the same carriage return
    // as its call and still matches, though the text is recorded with a line feed.
    driver.expectWarning(QStringLiteral("Aviso: período\rbloqueado"))
        .expectError(QStringLiteral("Data informada inválida."))
        .expectPlain(QStringLiteral("Janela não encontrada!"))
        .expectLongText(QStringLiteral("SELECT"));
    msg::warning(QStringLiteral("Aviso: período\rbloqueado"));
    msg::error(QStringLiteral("Data informada inválida."));
    msg::plain(QStringLiteral("Janela não encontrada!"));
    msg::longText(QStringLiteral("Confirmação"), QStringLiteral("SELECT *\r FROM CTBLANCAMENTO"), QStringLiteral("Ok"));

    const auto& seen = driver.seen();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].shown.kind, DialogKind::Warning);
    EXPECT_EQ(seen[0].shown.title, QStringLiteral("Aviso"));
    EXPECT_EQ(seen[0].shown.text, QStringLiteral("Aviso: período\nbloqueado"));
    EXPECT_EQ(seen[1].shown.title, QStringLiteral("Erro"));
    EXPECT_EQ(seen[2].shown.title, QStringLiteral("TavoCtb"));
    // A plain message brings its own "OK", while longText shows the caption it was given, here
    // "Ok"; the two spellings are told apart on purpose.
    EXPECT_EQ(seen[2].buttons, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(seen[2].answer, QStringLiteral("OK"));
    EXPECT_EQ(seen[3].shown.title, QStringLiteral("Confirmação"));
    EXPECT_EQ(seen[3].shown.text, QStringLiteral("SELECT *\n FROM CTBLANCAMENTO"));
    EXPECT_EQ(seen[3].buttons, QStringList{QStringLiteral("Ok")});
}

TEST_F(Messages, InputBoxAndInputQuery)
{
    // A string is typed and accepted; std::nullopt closes the dialog without accepting it.
    driver.expectInput(QStringLiteral("Período"), QStringLiteral("03/2024"))
        .expectInput(QStringLiteral("Período"), std::nullopt)
        .expectInput(QStringLiteral("Saldo"), QStringLiteral("1.234,56"))
        .expectInput(QStringLiteral("Saldo"), std::nullopt);
    EXPECT_EQ(msg::inputBox(QStringLiteral("Entrada de Dados"), QStringLiteral("Período"), QStringLiteral("01/2024")),
              QStringLiteral("03/2024"));
    EXPECT_EQ(msg::inputBox(QStringLiteral("Entrada de Dados"), QStringLiteral("Período"), QStringLiteral("01/2024")),
              QStringLiteral("01/2024"));  // closing gives the default
    // Read and written by inputQuery: accepted, it takes the typed text as it stands, "1.234,56";
    // closed, the call returns false and leaves it alone, so the second query does not bring back
    // "0,00".
    QString value = QStringLiteral("0,00");
    EXPECT_TRUE(msg::inputQuery(QStringLiteral("Atualização de Saldos a Transportar"), QStringLiteral("Saldo"), value));
    EXPECT_EQ(value, QStringLiteral("1.234,56"));
    EXPECT_FALSE(msg::inputQuery(QStringLiteral("Atualização de Saldos a Transportar"), QStringLiteral("Saldo"), value));
    EXPECT_EQ(value, QStringLiteral("1.234,56"));
    // Qt's own buttons speak Portuguese.
    EXPECT_TRUE(driver.seen()[0].buttons.contains(QStringLiteral("Cancelar"))) << driver.seen()[0].buttons.join(u',').toStdString();
    EXPECT_EQ(driver.seen()[0].shown.title, QStringLiteral("Entrada de Dados"));
}

TEST_F(Messages, OpenAndSaveFileDialogs)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("extrato.txt"));
    // The dialog for opening picks a file that exists, so an empty one is made here; the temporary
    // QFile closes it at the end of the statement.
    QFile(existing).open(QIODevice::WriteOnly);

    driver.expectOpenFile(existing).expectOpenFile(std::nullopt).expectSaveFile(dir.filePath(QStringLiteral("saida")));
    // The filter is a list of label and pattern pairs split by bars. The four parts here give two
    // entries, each with its pattern in brackets after the label. No title is given, and openFile
    // then uses "Abrir".
    msg::FileDialog options{QString(), QStringLiteral("Arquivos de texto|*.txt|Todos Arquivos|*.*"), dir.path(), {}};
    EXPECT_EQ(msg::openFile(options), existing);
    EXPECT_EQ(msg::openFile(options), std::nullopt);
    EXPECT_EQ(driver.seen()[0].shown.title, QStringLiteral("Abrir"));
    EXPECT_EQ(driver.seen()[0].shown.buttons,
              QStringList({QStringLiteral("Arquivos de texto (*.txt)"), QStringLiteral("Todos Arquivos (*.*)")}));

    const auto saved = msg::saveFile({QStringLiteral("Exportar"), QStringLiteral("CSV|*.csv"), dir.path(), QStringLiteral(".CSV")});
    // The driver answers with "saida", which has no extension, and saveFile adds the default one
    // exactly as given, capitals included.
    EXPECT_EQ(saved, dir.filePath(QStringLiteral("saida.CSV")));
    EXPECT_EQ(driver.seen()[2].shown.title, QStringLiteral("Exportar"));
}

TEST_F(Messages, PrintDialog)
{
    QPrinter printer;
    // True accepts the print dialog and false cancels it; msg::print returns the same.
    driver.expectPrint(true).expectPrint(false);
    EXPECT_TRUE(msg::print(printer));
    EXPECT_FALSE(msg::print(printer));
    EXPECT_EQ(driver.seen()[0].shown.kind, DialogKind::Print);
}

TEST_F(Messages, UnexpectedDialogsFailTheTestAndAreClosed)
{
    // The macro passes only if the statement raises exactly one non-fatal failure containing this
    // text, so the driver's complaint is what is being tested and does not fail this test.
    EXPECT_NONFATAL_FAILURE(msg::warning(QStringLiteral("Surpresa")), "unexpected warning \"Surpresa\"");
    // Starts as something the call cannot return, so the check below shows that question came back
    // with no answer instead of never assigning one.
    QString answer = QStringLiteral("x");
    EXPECT_NONFATAL_FAILURE(
        answer = msg::question(QStringLiteral("Excluir?"), {QStringLiteral("Sim"), QStringLiteral("Não")}, u"Não"),
        "unexpected question");
    EXPECT_EQ(answer, QString());

    // The wrong kind, the wrong text, the wrong window: each fails.
    driver.expectQuestion(QStringLiteral("Confirma"), QStringLiteral("Sim"));
    // The text is right but the kind is wrong. Neither this dialog nor the next uses up the queued
    // question, which is why the third one, matching in both, is still answered "Sim".
    EXPECT_NONFATAL_FAILURE(msg::error(QStringLiteral("Confirma")), "expected: \"Confirma\"");
    EXPECT_NONFATAL_FAILURE(
        msg::question(QStringLiteral("Outra coisa"), {QStringLiteral("Sim")}, QString()), "unexpected question \"Outra coisa\"");
    EXPECT_EQ(msg::question(QStringLiteral("Confirma?"), {QStringLiteral("Sim")}, QString()), QStringLiteral("Sim"));

    Form fm(QStringLiteral("fmInesperada"));
    // Starts as None so that Cancel can only have come from ShowModal, which the driver ended by
    // closing the window.
    ModalResult result = ModalResult::None;
    EXPECT_NONFATAL_FAILURE(result = fm.ShowModal(), "unexpected modal window \"fmInesperada\"");
    EXPECT_EQ(result, ModalResult::Cancel);

    // A modal dialog that bypasses the service is caught too.
    QDialog raw;
    raw.setObjectName(QStringLiteral("dlgCru"));
    // exec() blocks until the dialog closes, so returning at all shows that the driver closed it.
    // The object name set above is how the message identifies it.
    EXPECT_NONFATAL_FAILURE(raw.exec(), "unexpected modal window \"dlgCru\"");

    driver.expectWarning(QStringLiteral("nunca"));
    // An expectation left unused is a failure too. verify is called by hand so that the failure is
    // raised where the macro can catch it.
    EXPECT_NONFATAL_FAILURE(driver.verify(), "expected warning \"nunca\" was never shown");
}
