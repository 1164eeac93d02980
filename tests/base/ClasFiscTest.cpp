// The base pieces the classification register stands on: a field of a ";" line,
// one statement run and committed or shown, the branch chooser, the rate-mode
// setting and the classification dataset's code rule.
#include "Abort.h"
#include "BaseFixture.h"
#include "Controls.h"
#include "Query.h"
#include "uClasFisc.h"
#include "uDados.h"
#include "uSeleciona.h"
#include "uTextos.h"

using namespace ctb;

TEST(PegaValorColuna, TheFieldCountedFromOneOrNothingPastTheLast)
{
    // An empty field still counts: in the first line column 2 is empty and "Cavalos" is column 4.
    // Column 0 and a column past the last give an empty text, not an error. Blanks within a field
    // are kept, and the separator may be longer than one character.
    const struct {
        const char* linha;
        const char* separador;
        int coluna;
        const char* valor;
    } casos[] = {
        {"01012100;;0;Cavalos;4.20", ";", 1, "01012100"}, {"01012100;;0;Cavalos;4.20", ";", 2, ""},
        {"01012100;;0;Cavalos;4.20", ";", 4, "Cavalos"},  {"01012100;;0;Cavalos;4.20", ";", 5, "4.20"},
        {"01012100;;0;Cavalos;4.20", ";", 6, ""},         {"a;b", ";", 0, ""},
        {" a ; b ", ";", 2, " b "},                       {"a||b", "||", 2, "b"},
        {"", ";", 1, ""},                                 {";", ";", 2, ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ug::PegaValorColuna(c.linha, c.separador, c.coluna), QString::fromUtf8(c.valor))
            << c.linha << " " << c.coluna;
}

TEST_F(BaseTest, ExecutaSQLCommitsOrShowsTheErrorAndKeepsWhatWentBefore)
{
    EXPECT_TRUE(ug::ExecutaSQL("update AFVC1201 set DESCRICAO_CF = :d where CODIGO = :c", {{"d", "Arroz Xyzzy"}, {"c", 1}}));
    // No pending work after a success means that ExecutaSQL committed by itself.
    EXPECT_FALSE(dm->IBTransaction1().hasPendingWork());
    driver.expectError("");
    // The null key makes the statement fail. The error is shown and the answer is false, with no
    // exception reaching the caller; the expected message is registered beforehand because it
    // comes up during the call.
    EXPECT_FALSE(ug::ExecutaSQL("update AFVC1201 set CODIGO = null where CODIGO = :c", {{"c", 2}}));
    driver.verify();
    EXPECT_EQ(scalar("select DESCRICAO_CF from AFVC1201 where CODIGO = 1").asString(), "Arroz Xyzzy");
    EXPECT_EQ(scalar("select count(*) from AFVC1201 where CODIGO = 2").asInt(), 1);
    // Another connection sees the earlier statement: it was committed.
    db::Connection outra(params);
    outra.open();
    EXPECT_EQ(outra.scalar("select DESCRICAO_CF from AFVC1201 where CODIGO = 1").asString(), "Arroz Xyzzy");
}

TEST_F(BaseTest, SelecionaFilialGivesTheChosenCodeOrNothing)
{
    dm->Database1.execute("insert into EA (CODIGO, NOME, ESTADO) values ('02', 'Filial Curitiba', 'PR')");
    const struct {
        int item;  // -1: cancelled
        bool escolheu;
        const char* filial;
    } casos[] = {{2, true, "02"}, {1, true, "01"}, {0, false, ""}, {-1, false, ""}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.item);
        QString filial = "01";
        driver.expectForm(
            "fmSelecionaFilial",
            [&c](ui::Form& f) {
                auto* combo = f.findChild<ui::ComboBox*>("cbFilial");
                // The current branch comes chosen.
                EXPECT_EQ(combo->currentIndex(), 1);
                EXPECT_EQ(combo->itemText(2), "02 - Filial Curitiba");
                if (c.item >= 0) {
                    combo->setCurrentIndex(c.item);
                    f.findChild<ui::Button*>("btOK")->click();
                }
            },
            ui::ModalResult::Cancel);
        EXPECT_EQ(ug::SelecionaFilial("Informe a Filial:", filial), c.escolheu);
        driver.verify();
        EXPECT_EQ(filial, c.filial);
    }
}

TEST_F(BaseTest, TheRateModeIsAWholeNumberElseZero)
{
    // "2,5" gives 0, not 2: a text that is not wholly a number is dropped instead of being cut.
    // Blanks around the number are accepted.
    for (const auto& [texto, modo] : {std::pair{"2", 2}, {" 2 ", 2}, {"1", 1}, {"x", 0}, {"", 0}, {"2,5", 0}}) {
        // The setting is written anew in each round, so the mode must follow the current value and
        // not one read earlier.
        dm->GravarConfigEmpresa("MODO_IBPT", texto);
        EXPECT_EQ(ug::ModoImpostoAproximado(), modo) << texto;
    }
}

TEST_F(BaseTest, AClassificationCodeIsAFreeWholeNumberOfThreeDigits)
{
    // The query is held outside this test and obtained by reference, which is why it is closed at
    // the end.
    db::Query& q = ug::quClasFisc();
    q.open();
    EXPECT_EQ(q.fieldByName("NUMERO_CF").displayLabel(), "Nº Cassificação Fiscal");
    q.append();
    // One has four digits, the other a letter. The field refuses them as they are set, with a
    // warning and then Abort, and the record being added stays open for the next value.
    for (const char* errado : {"1000", "1a"}) {
        driver.expectWarning("O código deve ser um número inteiro de até 3 dígitos.");
        EXPECT_THROW(q.fieldByName("CODIGO").setText(errado), ctb::Abort) << errado;
        driver.verify();
    }
    // Code 1 is well formed, so the field takes it; that it is already in use comes out only at
    // post. The refused record stays in insertion, and the same one is then posted as 77.
    q.fieldByName("CODIGO").setText("1");
    driver.expectWarning("Já existe um registro com o código 1.");
    EXPECT_THROW(q.post(), ctb::Abort);
    driver.verify();
    q.fieldByName("CODIGO").setText("77");
    q.fieldByName("DESCRICAO_CF").setText("Nova");
    q.post();
    // The dataset's post commits by itself, with no call from the test.
    EXPECT_FALSE(dm->IBTransaction1().hasPendingWork());
    EXPECT_EQ(scalar("select DESCRICAO_CF from AFVC1201 where CODIGO = 77").asString(), "Nova");
    q.close();
}
