/*
 * Drives the correlated-entries window through its memory tables, grids, status bars and message
 * boxes, then checks what reached the database. Legs are typed into a main table and a counter
 * table; per-leg rules act while typing and at post, and group rules act when Executar runs.
 * Executar has to find the debits and credits of both tables equal before it asks for confirmation
 * and writes. Dialogs are queued on the driver before the call that raises them, so the order of
 * those lines matters. Database checks look past the fixture's base sequence or count rows through
 * its helpers.
 */
#include "Abort.h"
#include "Connection.h"
#include "Controls.h"
#include "DbGrid.h"
#include "CorrelacionadosFixture.h"
#include "PtBr.h"
#include "uLancamento.h"

#include <QApplication>
#include <QTest>

using namespace ctb;
using namespace ctb::ledger;

using namespace correlacionados_teste;

namespace {

// The same text is expected twice: when a synthetic account is typed, and when a row still holding
// it is posted.
const QString kSintetica = kAbortada + QStringLiteral("A Conta para Lançamento Contábil deve ser Analítica!");

// Reads the panels from left to right, so comparing the list also catches a panel added, removed
// or moved.
QStringList paineis(const ui::StatusBar& s)
{
    QStringList out;
    for (int i = 0; i < s.panelCount(); ++i)
        out << s.panelText(i);
    return out;
}

}  // namespace

using LancamentoCorrelacionadoTest = CorrelacionadosTest;

// Each case passes the checks before its own and fails there, which fixes the order company,
// account, value, date. The first case breaks all four at once and must still report the company.
// Both tables go through the same cases.
TEST_F(LancamentoCorrelacionadoTest, LegChecksInOrder)
{
    struct Caso {
        const char* nome;
        Perna perna;
        int empresa;
        QString mensagem;
    };
    const QString anterior = QStringLiteral("Você não pode fazer lançamento com data anterior a data de processamento.");
    // The value check works on whole cents: 0.009 truncates to 0.00 and is refused like a zero. A
    // negative debit with a zero credit also leaves no positive side.
    const Caso casos[] = {
        // Company 0 comes first even with nothing else typed.
        {"company 0", {0, "0", "0", QDate()}, 0, kAbortada + QStringLiteral("Código da Empresa Processada é Inválido!")},
        {"account 0", {0, "10", "0"}, 1, kAbortada + QStringLiteral("Conta Contábil não informada!")},
        {"no positive side", {5, "0", "0"}, 1,
         kAbortada + QStringLiteral("Valor do Lançamento CRÉDITO/DÉBITO deve ser maior que Zero!")},
        {"a cent's fraction only", {5, "0.009", "0"}, 1,
         kAbortada + QStringLiteral("Valor do Lançamento CRÉDITO/DÉBITO deve ser maior que Zero!")},
        {"negative value", {5, "-5", "0"}, 1,
         kAbortada + QStringLiteral("Valor do Lançamento CRÉDITO/DÉBITO deve ser maior que Zero!")},
        {"date before processing", {5, "10", "0", QDate(2024, 2, 29)}, 1, anterior},
        {"empty date", {5, "10", "0", QDate()}, 1, anterior},
    };
    for (db::DataSet* d : {static_cast<db::DataSet*>(&w->cdsCtbLctosPartida), static_cast<db::DataSet*>(&w->cdsCtbLctosCtaPartida)})
        for (const Caso& c : casos) {
            digitar(*d, c.perna);
            // Set after the leg is typed, so that the case's company replaces whatever the row
            // held before the post is tried.
            d->fieldByName("PACODIGO").setAsInteger(c.empresa);
            expectRefusedPost(*d, c.nome, c.mensagem);
        }
    // The processing date itself is accepted, and a main leg's date is remembered.
    lancar(w->cdsCtbLctosPartida, {5, "10", "0", QDate(2024, 3, 1)});
    EXPECT_EQ(w->dataLancamento, QDate(2024, 3, 1));
    // A new counter leg starts from defaults: the date of the last main leg, company 1 and the
    // kind shown as "Normal". The row is cancelled afterwards so that nothing half typed stays
    // behind.
    w->cdsCtbLctosCtaPartida.append();
    EXPECT_EQ(w->cdsCtbLctosCtaPartida.fieldByName("LCDATALANCAMENTO").asDate(), QDate(2024, 3, 1));
    EXPECT_EQ(w->cdsCtbLctosCtaPartida.fieldByName("PACODIGO").asInteger(), 1);
    EXPECT_EQ(w->cdsCtbLctosCtaPartida.fieldByName("LCID").displayText(), "Normal");
    w->cdsCtbLctosCtaPartida.cancel();
}

// Setting a code fills its description within the same assignment, before any post. An account
// that may not take entries is refused at two points, since the warning while typing does not
// clear the code from the row.
TEST_F(LancamentoCorrelacionadoTest, FieldRulesAndSyntheticAccount)
{
    db::DataSet& d = w->cdsCtbLctosCtaPartida;
    d.append();
    d.fieldByName("PCCODIGO").setAsInteger(5);
    d.fieldByName("HCCODIGO").setAsInteger(1);
    d.fieldByName("CCCODIGO").setAsInteger(2);
    EXPECT_EQ(d.fieldByName("PCDESCRICAO").asString(), "Caixa Geral");
    EXPECT_EQ(d.fieldByName("LCHISTORICO").asString(), "Recebimento de cliente conf. documento ;");
    EXPECT_EQ(d.fieldByName("CCDESCRICAO").asString(), "Comercial");
    // setText takes the text as the user sees it and the field keeps the one-letter code, so
    // "Encerramento" is stored as "E".
    d.fieldByName("LCID").setText("Encerramento");
    EXPECT_EQ(d.fieldByName("LCID").asString(), "E");

    // Typed: the warning, the description left as it was.
    driver.expectWarning(kSintetica);
    // The refused assignment throws, yet code 4 stays in the row beside the description of account
    // 5. That is why the post has to check the account again.
    EXPECT_THROW(d.fieldByName("PCCODIGO").setAsInteger(4), Abort);
    EXPECT_EQ(d.fieldByName("PCDESCRICAO").asString(), "Caixa Geral");
    // Kept in the row, it is refused at post with the same message.
    d.fieldByName("LCVALORDEBITO").setValue(*Scaled::parse("10"));
    // With a positive value and an accepted date in place, the account is what is left to refuse.
    d.fieldByName("LCDATALANCAMENTO").setValue(kDia);
    expectRefusedPost(d, "synthetic", kSintetica);
}

// A leg typed from the keyboard in either grid: Enter after a code goes on to the
// next column that takes input, never to the name the code looks up; the date
// keeps the four-digit year typed; Enter at the row's end posts the leg as typed.
TEST_F(LancamentoCorrelacionadoTest, EnterPassesTheLookedUpNamesAndTheDateKeepsItsYear)
{
    w->Show();
    // Keys are sent to the application's focus widget, which is null while no window of the
    // application is active, so the test cannot go on without this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    struct Caso {
        ui::DbGrid* grade;
        db::DataSet* dados;
        // The opposite value column is missing from each walk: in the main grid it turns read-only
        // once a debit is typed, and the lookup names take no input.
        QStringList colunas;  // Enter's walk from the account to the row's end
    } casos[] = {
        {w->dbgdCtbLancamentoCorrelacionadosPart, &w->cdsCtbLctosPartida,
         {"PCCODIGO", "LCDATALANCAMENTO", "LCVALORDEBITO", "LCLOTE", "CCCODIGO", "LCDOCUMENTO", "HCCODIGO",
          "LCHISTORICO", "PACODIGO", "LCID"}},
        // Against a debit, the counter legs' debit column is hidden.
        {w->dbgdCtbLancamentoCorrelacionadosCP, &w->cdsCtbLctosCtaPartida,
         {"PCCODIGO", "LCDATALANCAMENTO", "LCVALORCREDITO", "LCLOTE", "CCCODIGO", "LCDOCUMENTO", "HCCODIGO",
          "LCHISTORICO", "PACODIGO", "LCID"}},
    };
    // Types the text and then Enter. The focus widget is asked for again at each key, because
    // typing or Enter may move the focus to another widget.
    auto teclas = [](const QString& texto) {
        for (QChar c : texto)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.grade->objectName().toStdString());
        c.grade->setFocus();
        c.dados->append();
        c.grade->setSelectedIndex(0);
        QStringList andadas;
        // Ends when Enter at the last column posts the leg and moves to row 1. The limit of 20
        // steps, twice the ten columns expected, stops the loop if Enter never leaves the row.
        for (int i = 0; i < 20 && c.grade->currentRow() == 0; ++i) {
            const QString campo = c.grade->selectedField()->fieldName();
            andadas << campo;
            // Fields without a branch of their own get Enter alone, so they keep what defaults and
            // lookups put there.
            if (campo == "PCCODIGO")
                teclas("5");
            else if (campo == "LCDATALANCAMENTO")
                teclas("25/03/2024");
            else if (campo.startsWith("LCVALOR"))
                teclas("100");
            else if (campo == "CCCODIGO")
                teclas("2");
            else
                teclas("");
        }
        EXPECT_EQ(andadas, c.colunas);
        ASSERT_EQ(c.grade->currentRow(), 1);  // posted, and a new row begun
        // Drops the new row that the last Enter began, so that first() returns to the leg just
        // posted.
        c.dados->cancel();
        c.dados->first();
        EXPECT_EQ(c.dados->fieldByName("PCDESCRICAO").asString(), "Caixa Geral");
        EXPECT_EQ(c.dados->fieldByName("CCDESCRICAO").asString(), "Comercial");
        // The display shows a two-digit year, so the stored date is checked apart from it:
        // "25/03/24" on screen must still be 2024 underneath.
        EXPECT_EQ(c.dados->fieldByName("LCDATALANCAMENTO").asDate(), QDate(2024, 3, 25));
        EXPECT_EQ(c.dados->fieldByName("LCDATALANCAMENTO").displayText(), "25/03/24");
    }
}

// Follows one half cent through the totals. Panel totals add each leg cut to cents, while the
// difference uses the stored values, so equal totals can stand beside a difference that is not
// zero.
TEST_F(LancamentoCorrelacionadoTest, TotalsTruncateEachLegAndColourTheBalance)
{
    EXPECT_EQ(paineis(*w->stbrPartida), QStringList({"Lançamentos: 0", "Valor Lançamento R$ 0,00"}));
    EXPECT_EQ(paineis(*w->stbrCtbLctosCorrelacionados),
              QStringList({"Total Lançamentos: 0", "Total Débitos R$ 0,00", "Total Créditos R$ 0,00", "Diferença R$ 0,00"}));

    // This leg counts as 10.00 in the total, giving 1010.00 with the next one, but the stored sum
    // is 1010.005. Against a credit of 1010.00 that leaves 0.005.
    lancar(w->cdsCtbLctosPartida, {12, "10.005", "0"});
    lancar(w->cdsCtbLctosPartida, {12, "1000", "0"});
    lancar(w->cdsCtbLctosCtaPartida, {21, "0", "1010.00"});
    EXPECT_EQ(w->totaisPartida().debito, *Currency::parse("1010.00"));
    EXPECT_EQ(paineis(*w->stbrPartida), QStringList({"Lançamentos: 2", "Valor Débito R$ 1.010,00"}));
    EXPECT_EQ(paineis(*w->stbrCtaPartida), QStringList({"Lançamentos: 1", "Valor Crédito R$ 1.010,00"}));
    // The totals truncate each leg; the difference is that of the values stored.
    EXPECT_EQ(paineis(*w->stbrCtbLctosCorrelacionados),
              QStringList({"Total Lançamentos: 3", "Total Débitos R$ 1.010,00", "Total Créditos R$ 1.010,00",
                           "Diferença R$ 0,005"}));

    // Calls the grid's style handler directly for the first cell, so the colour can be read
    // without painting. It also checks that the text stays black for each background.
    auto cor = [&](bool selected) {
        ui::CellStyle s;
        w->dbgdCtbLancamentoCorrelacionadosCP->OnCellStyle(0, 0, selected, s);
        EXPECT_EQ(s.text, QColor(Qt::black));
        return s.background;
    };
    EXPECT_EQ(cor(false), QColor(255, 170, 170));
    // The balance check goes by the stored difference, so Executar stops although both totals read
    // R$ 1.010,00.
    driver.expectWarning(kAbortada + QStringLiteral("Verifique a diferença R$ 0,005 nos Lançamentos Contábeis!"));
    EXPECT_THROW(w->Executar(), Abort);

    // Half a cent on the other side too: balanced, green, and "Executar" asks.
    w->cdsCtbLctosCtaPartida.edit();
    w->cdsCtbLctosCtaPartida.fieldByName("LCVALORCREDITO").setValue(*Scaled::parse("1010.005"));
    w->cdsCtbLctosCtaPartida.post();
    EXPECT_EQ(paineis(*w->stbrCtaPartida), QStringList({"Lançamentos: 1", "Valor Crédito R$ 1.010,00"}));
    EXPECT_EQ(paineis(*w->stbrCtbLctosCorrelacionados).last(), "Diferença R$ 0,00");
    EXPECT_EQ(cor(false), QColor(0, 206, 103));
    EXPECT_EQ(cor(true), QColor(198, 255, 198));
    // The empty answer stands for a box closed without a choice. Executar then returns without
    // throwing and stores nothing.
    driver.expectQuestion("Confirma os dados abaixo?", "");
    w->Executar();
    EXPECT_EQ(legsStored(), 0);

    // The difference is debits minus credits, so a surplus on the credit side is negative:
    // 1010.005 - 1010.505 = -0.50.
    lancar(w->cdsCtbLctosCtaPartida, {21, "0", "0.5"});
    EXPECT_EQ(paineis(*w->stbrCtbLctosCorrelacionados).last(), "Diferença R$ -0,50");
    EXPECT_EQ(cor(false), QColor(255, 170, 170));
    EXPECT_EQ(cor(true), QColor(255, 179, 179));
    w->cdsCtbLctosCtaPartida.last();
    // Removing the extra leg must refresh both panels and colour; a recalculation tied to posting
    // alone would leave them stale.
    w->cdsCtbLctosCtaPartida.deleteRecord();
    EXPECT_EQ(paineis(*w->stbrCtaPartida).first(), "Lançamentos: 1");
    EXPECT_EQ(cor(false), QColor(0, 206, 103));
}

// Column 3 is the debit and column 4 the credit in both grids. While a main leg is being typed,
// its other side is locked; once it is posted, the columns that no longer apply are hidden.
TEST_F(LancamentoCorrelacionadoTest, MainLegHoldsOneSide)
{
    ui::DbGrid& part = *w->dbgdCtbLancamentoCorrelacionadosPart;
    ui::DbGrid& cp = *w->dbgdCtbLancamentoCorrelacionadosCP;
    db::DataSet& d = w->cdsCtbLctosPartida;
    d.append();
    d.fieldByName("LCVALORDEBITO").setValue(*Scaled::parse("50"));
    EXPECT_TRUE(part.column(4).readOnly());
    EXPECT_FALSE(part.column(3).readOnly());
    ui::CellStyle s;
    // A locked cell takes the palette's button colour, which shows the user that it accepts no
    // input.
    part.OnCellStyle(0, 4, false, s);
    EXPECT_EQ(s.background, part.palette().color(QPalette::Button));
    // A second side typed goes back to zero.
    d.fieldByName("LCVALORCREDITO").setValue(*Scaled::parse("10"));
    // The side typed first wins: the debit keeps its 50 and the late credit of 10 falls back to
    // zero.
    EXPECT_TRUE(d.fieldByName("LCVALORCREDITO").asCurrency().isZero());
    EXPECT_EQ(d.fieldByName("LCVALORDEBITO").asCurrency(), *Currency::parse("50"));
    d.fieldByName("PCCODIGO").setAsInteger(12);
    d.fieldByName("LCDATALANCAMENTO").setValue(kDia);
    d.post();
    // Debits only: the columns that cannot apply are hidden.
    EXPECT_FALSE(part.column(4).visible());
    // The grids mirror each other. Main legs on the debit side leave the counter legs the credit
    // side, so the main grid loses column 4 and the counter grid column 3.
    EXPECT_FALSE(cp.column(3).visible());
    EXPECT_TRUE(part.column(3).visible());
    EXPECT_TRUE(cp.column(4).visible());
    // Clearing the legs also has to undo the hiding and locking; otherwise the next group could
    // not start on the other side.
    w->Novo();
    EXPECT_EQ(d.recordCount(), 0);
    for (ui::DbGrid* g : {&part, &cp})
        for (int c : {3, 4}) {
            EXPECT_TRUE(g->column(c).visible());
            EXPECT_FALSE(g->column(c).readOnly());
        }
}

// Takes Executar through its stops in turn: balance, document value, confirmation. Whatever the
// stop, no leg and no audit line may be written, and the remembered date has to survive so that
// the user can carry on.
TEST_F(LancamentoCorrelacionadoTest, ExecutarStopsBeforeWriting)
{
    // The box lists main and counter legs apart. Here the group balances across both tables:
    // debits of 100 against credits of 60 + 40.
    const QString confirmacao = QStringLiteral(
        "Confirma os dados abaixo?\r-----------------------------------------------------------\r"
        "Lançamentos Partida: 2\rTotal Débitos R$ 100,00\rTotal Créditos R$ 60,00\r"
        "-----------------------------------------------------------\r"
        "Lançamentos Cta. Partida: 1\rTotal Débitos R$ 0,00\rTotal Créditos R$ 40,00\r"
        "-----------------------------------------------------------");
    struct Caso {
        const char* nome;
        std::vector<Perna> partidas, ctaPartidas;
        const char* valorDocumento;
        // Queues the dialogs that this case must raise, and has to run before Executar.
        std::function<void(test::UiDriver&)> espera;
    };
    // In the second case the legs balance and the debit matches the document's 100, but the main
    // credit is 60, so the document check fails. In the last case both main totals are 100 and the
    // run gets as far as the question.
    const Caso casos[] = {
        {"main legs only stop at the balance",
         {{12, "30", "0"}},
         {},
         "0",
         [](test::UiDriver& d) {
             d.expectWarning(kAbortada + QStringLiteral("Verifique a diferença R$ 30,00 nos Lançamentos Contábeis!"));
         }},
        {"document value against both main totals",
         {{12, "100", "0"}, {21, "0", "60"}},
         {{24, "0", "40"}},
         "100",
         [](test::UiDriver& d) {
             d.expectError(QStringLiteral("Valor de débito/crédito não confere com valor do documento!\r"
                                          "Valor documento: 100,00\rValor Débito: 100,00\rValor Crédito: 60,00"));
         }},
        {"document value 0 skips its check; \"Não\" cancels",
         {{12, "100", "0"}, {21, "0", "60"}},
         {{24, "0", "40"}},
         "0",
         [&](test::UiDriver& d) {
             d.expectQuestion(confirmacao, "Não");
             d.expectWarning(kAbortada + QStringLiteral("Cancelada pelo usuário!"));
         }},
        {"the box closed without an answer does nothing",
         {{12, "100", "0"}, {21, "0", "100"}},
         {},
         "100",
         [](test::UiDriver& d) { d.expectQuestion("Confirma os dados abaixo?", ""); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Drops the legs of the case before, which would otherwise count in this one's totals.
        w->Novo();
        w->valorDocumento = *Currency::parse(c.valorDocumento);
        for (const Perna& p : c.partidas)
            lancar(w->cdsCtbLctosPartida, p);
        for (const Perna& p : c.ctaPartidas)
            lancar(w->cdsCtbLctosCtaPartida, p);
        c.espera(driver);
        // Some cases end in Abort and others return normally. Both are accepted here; the expected
        // dialogs and the empty tables tell whether the case went right.
        try {
            w->Executar();
        } catch (const Abort&) {
        }
        // Verified inside the loop, so that a dialog which never came is reported under its own
        // case.
        driver.verify();
        EXPECT_EQ(legsStored(), 0);
        EXPECT_EQ(audits("ACBM19LC"), 0);
        EXPECT_TRUE(w->dataLancamento.isValid());
    }
}

// One leg inside a locked period is enough to stop the whole group, and it does so before the
// confirmation question.
TEST_F(LancamentoCorrelacionadoTest, LockedDateStopsWithTheLockMessageOnly)
{
    dm->Database1.execute("insert into AUGC03BP (PACODIGO, BPMODULO, BPDATAINICIAL, BPDATAFINAL) "
                          "values (1, 'CB', '2024-03-10', '2024-03-20')");
    // The main leg's 5 March lies outside the lock of 10 to 20 March. The counter leg's 12 March
    // lies inside, so the message names that date.
    lancar(w->cdsCtbLctosPartida, {12, "10", "0", QDate(2024, 3, 5)});
    lancar(w->cdsCtbLctosCtaPartida, {21, "0", "10", kDia});
    driver.expectWarning("Período bloqueado para alterações: 12/03/2024.");
    EXPECT_THROW(w->Executar(), Abort);
    EXPECT_EQ(legsStored(), 0);
}

// Registers 10 + 20 + 30.005 against 60.005 and reads back legs, links and audit. Each table has
// its own reference: a counter leg points to the last main leg, while the link rows point to the
// first.
TEST_F(LancamentoCorrelacionadoTest, RegistersThreeMainLegsAgainstOneCounterLeg)
{
    for (const char* v : {"10", "20", "30.005"})
        lancar(w->cdsCtbLctosPartida, {12, v, "0"});
    lancar(w->cdsCtbLctosCtaPartida, {21, "0", "60.005", QDate(2024, 3, 13)});
    driver.expectQuestion("Confirma os dados abaixo?", "Sim");
    driver.expectWarning("Lançamentos Registrados com Sucesso!");
    w->Executar();

    // Executar commits its own work, and success also clears the remembered date, unlike the runs
    // that stop early.
    EXPECT_FALSE(dm->IBTransaction1().hasPendingWork());
    EXPECT_FALSE(w->dataLancamento.isValid());
    const int codigo = int(scalar("select max(LCRECODIGO) from ACBM19LCRE").asInt());
    ASSERT_GT(codigo, 0);
    // Sequence numbers differ from run to run, so the first and last main legs are looked up among
    // the rows above base instead of being written into the test.
    const int primeira = int(scalar("select min(LCSEQUENCIA) from ACBM19LC where LCSEQUENCIA > :b", {{"b", base}}).asInt());
    const int ultimaPartida =
        int(scalar("select max(LCSEQUENCIA) from ACBM19LC where LCSEQUENCIA > :b and LCTIPO = 'P'", {{"b", base}}).asInt());

    QStringList linhas;
    db::Statement s(dm->Database1,
                    "select LCSEQUENCIA, PCCODIGO, LCTIPO, LCCONTRAPARTIDASEQ, LCRECODIGO, LCVALORDEBITO, LCVALORCREDITO, "
                    "LCCONTRAPARTIDA, LCLOTE, LCMOVIMENTOTIPO from ACBM19LC where LCSEQUENCIA > :b order by LCSEQUENCIA");
    s.setParam("b", base);
    s.execute();
    std::vector<int> sequencias;
    while (s.fetch()) {
        sequencias.push_back(int(s.value(0).asInt()));
        // Shows at least two and at most four decimals, so the half cent in 30.005 stays visible
        // while 10 reads "10,00".
        auto valor = [&](int i) { return ptbr::formatNumber(s.value(i).asCurrency(), QStringLiteral("0.00##")); };
        // Replaces changing keys with fixed words: "last" for the last main leg's sequence,
        // "group" for the new group code, and "?" for an unexpected value, which makes the
        // comparison fail.
        linhas << QStringList{QString::number(s.value(1).asInt()), s.value(2).asString(),
                              s.value(3).asInt() == 0 ? "0" : s.value(3).asInt() == ultimaPartida ? "last" : "?",
                              s.value(4).asInt() == codigo ? "group" : "?", valor(5), valor(6),
                              QString::number(s.value(7).asInt()), QString::number(s.value(8).asInt()), s.value(9).asString()}
                      .join('|');
    }
    EXPECT_EQ(linhas, QStringList({"12|P|0|group|10,00|0,00|0|7|MA", "12|P|0|group|20,00|0,00|0|7|MA",
                                   "12|P|0|group|30,005|0,00|0|7|MA", "21|C|last|group|0,00|60,005|0|7|MA"}));
    EXPECT_EQ(scalar("select count(*) from ACBM19LCRE where LCRECODIGO = :c and PACODIGO = 1 and LCCONTRAPARTIDASEQ = :p",
                     {{"c", codigo}, {"p", primeira}})
                  .asInt(),
              4);
    // Counted over the whole table: four different leg codes, so no leg is linked twice in place
    // of another.
    EXPECT_EQ(scalar("select count(distinct LCCODIGO) from ACBM19LCRE").asInt(), 4);
    // One audit line covers the whole group, with the main legs' date, although the counter leg is
    // dated a day later.
    EXPECT_EQ(auditLines("ACBM19LC"),
              QStringList({QStringLiteral("Lançamento(s) Correlacionado(s) inserido(s):%1|Lote: 7 Data Lcto.: 12/03/2024")
                               .arg(codigo)}));

    // The grid rows now stand for the stored legs.
    std::vector<int> naGrade;
    for (auto* d : {&w->cdsCtbLctosPartida, &w->cdsCtbLctosCtaPartida})
        for (d->first(); !d->eof(); d->next()) {
            naGrade.push_back(int(d->fieldByName("LCSEQUENCIA").asInteger()));
            EXPECT_EQ(d->fieldByName("LCRECODIGO").asInteger(), codigo);
            EXPECT_EQ(d->fieldByName("LCCONTRAPARTIDASEQ").asInteger(), d == &w->cdsCtbLctosPartida ? 0 : ultimaPartida);
        }
    // Main legs followed by counter legs must give the same order in which the sequences were
    // stored.
    EXPECT_EQ(naGrade, sequencias);

    // Run again: the stored legs are rewritten, not written twice.
    driver.expectQuestion("Confirma os dados abaixo?", "Sim");
    driver.expectWarning("Lançamentos Atualizados com Sucesso!");
    w->Executar();
    EXPECT_EQ(legsStored(), 4);
    EXPECT_EQ(linksStored(), 4);
}

// The third of four inserts fails, after two have already gone through, so the test shows that the
// group is written as a whole or not at all.
TEST_F(LancamentoCorrelacionadoTest, AFailedLegLeavesNothingAndASecondRunRegistersOnce)
{
    dm->Database1.execute("create exception E_FALHA_TESTE 'falha no terceiro lançamento'");
    dm->Database1.execute("create trigger TR_FALHA_TESTE for ACBM19LC before insert as begin "
                          "if (new.LCHISTORICO = 'FALHA') then exception E_FALHA_TESTE; end");
    // The trigger has to be committed before the run: a rollback by Executar would otherwise take
    // it away too.
    dm->IBTransaction1().commitRetaining();

    lancar(w->cdsCtbLctosPartida, {12, "10", "0"});
    lancar(w->cdsCtbLctosPartida, {12, "20", "0"});
    lancar(w->cdsCtbLctosPartida, {12, "30", "0", kDia, "FALHA"});
    lancar(w->cdsCtbLctosCtaPartida, {21, "0", "60"});
    driver.expectQuestion("Confirma os dados abaixo?", "Sim");
    driver.expectError("Erro: ");
    EXPECT_THROW(w->Executar(), Abort);
    driver.verify();
    // The expectation gives just the start of the message, so the database's own text is looked
    // for in the box that was shown.
    EXPECT_NE(driver.seen().back().shown.text.indexOf("falha no terceiro lançamento"), -1);
    EXPECT_EQ(legsStored(), 0);
    EXPECT_EQ(linksStored(), 0);
    EXPECT_EQ(audits("ACBM19LC"), 0);
    for (auto* d : {&w->cdsCtbLctosPartida, &w->cdsCtbLctosCtaPartida})
        for (d->first(); !d->eof(); d->next()) {
            // Keys left over from the failed run would mark these rows as already stored. At zero,
            // the next run registers them, as its message confirms.
            EXPECT_EQ(d->fieldByName("LCSEQUENCIA").asInteger(), 0);
            EXPECT_EQ(d->fieldByName("LCRECODIGO").asInteger(), 0);
        }

    // The failing leg was entered last. A new history text gets it past the trigger; the other
    // legs are run again untouched.
    w->cdsCtbLctosPartida.last();
    w->cdsCtbLctosPartida.edit();
    w->cdsCtbLctosPartida.fieldByName("LCHISTORICO").setAsString("Pagamento");
    w->cdsCtbLctosPartida.post();
    driver.expectQuestion("Confirma os dados abaixo?", "Sim");
    driver.expectWarning("Lançamentos Registrados com Sucesso!");
    w->Executar();
    EXPECT_EQ(legsStored(), 4);
    EXPECT_EQ(linksStored(), 4);
    // All four legs share one code, so the failed attempt left no second group among them.
    EXPECT_EQ(scalar("select count(distinct LCRECODIGO) from ACBM19LC where LCSEQUENCIA > :b", {{"b", base}}).asInt(), 1);
    EXPECT_EQ(audits("ACBM19LC"), 1);
}

// The second argument is the leg and the third its reference leg. A leg that refers to itself
// opens a new group; one that refers to an earlier leg takes over that leg's code.
TEST_F(LancamentoCorrelacionadoTest, GroupCodesFromTheGeneratorAcrossAttachments)
{
    const int primeiro = ug::CtbInserirRegistroCorrelacionado(1, 9001, 9001);
    // Another attachment draws a code while this one's work is still open.
    db::Connection outra(params);
    outra.open();
    // Firebird generators work outside transactions, so this draw counts at once for both
    // attachments. A code taken from the table's highest value could repeat, as neither side sees
    // the other's uncommitted rows.
    const int outro = int(outra.scalar("select gen_id(GEN_LCRECODIGO, 1) from rdb$database").asInt());
    outra.close();
    const int segundo = ug::CtbInserirRegistroCorrelacionado(1, 9002, 9002);
    EXPECT_GT(primeiro, 0);
    EXPECT_NE(primeiro, outro);
    EXPECT_NE(segundo, outro);
    EXPECT_NE(segundo, primeiro);
    // A later leg joins its reference leg's group.
    EXPECT_EQ(ug::CtbInserirRegistroCorrelacionado(1, 9003, 9001), primeiro);
    EXPECT_EQ(scalar("select LCRECODIGO from ACBM19LCRE where LCCODIGO = 9003").asInt(), primeiro);
    EXPECT_EQ(scalar("select LCCONTRAPARTIDASEQ from ACBM19LCRE where LCCODIGO = 9003").asInt(), 9001);
    // Nothing committed: the caller's work decides.
    EXPECT_TRUE(dm->IBTransaction1().hasPendingWork());
}

// The first click on a title sorts ascending and a second click on the same title turns the order
// round.
TEST_F(LancamentoCorrelacionadoTest, TitleClickOrdersTheMemoryTable)
{
    for (int conta : {21, 5, 12})
        lancar(w->cdsCtbLctosCtaPartida, {conta, "0", "1"});
    // Reads the accounts in the table's present order. It moves the cursor to the end, which does
    // no harm here as each call starts again from first().
    auto contas = [&] {
        QList<qint64> out;
        for (w->cdsCtbLctosCtaPartida.first(); !w->cdsCtbLctosCtaPartida.eof(); w->cdsCtbLctosCtaPartida.next())
            out << w->cdsCtbLctosCtaPartida.fieldByName("PCCODIGO").asInteger();
        return out;
    };
    w->dbgdCtbLancamentoCorrelacionadosCP->OnTitleClick(0);
    EXPECT_EQ(contas(), QList<qint64>({5, 12, 21}));
    w->dbgdCtbLancamentoCorrelacionadosCP->OnTitleClick(0);
    EXPECT_EQ(contas(), QList<qint64>({21, 12, 5}));
}

TEST_F(LancamentoCorrelacionadoTest, CriaJanelaCtbKeepsOneWindow)
{
    // The fixture's window has to be gone first, so that the two calls below start with none open.
    w->Close();
    QApplication::processEvents();
    CriaJanelaCtb("fmCtbLancamentoCorrelacionados");
    CriaJanelaCtb("fmCtbLancamentoCorrelacionados");
    int janelas = 0;
    // Counts visible windows by object name, since a second instance would not show in the global
    // pointer alone.
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->objectName() == "fmCtbLancamentoCorrelacionados" && t->isVisible())
            ++janelas;
    EXPECT_EQ(janelas, 1);
    ASSERT_TRUE(fmCtbLancamentoCorrelacionados);
    EXPECT_EQ(fmCtbLancamentoCorrelacionados->windowTitle(), "Pcb18 - Lançamentos Contábeis Correlacionados");
    // A name that matches no window brings up a plain message and creates nothing.
    driver.expectPlain("Janela não encontrada!");
    CriaJanelaCtb("fmNaoExiste");
}

// The question depends on legs not yet registered: a posted leg or a row still being typed raises
// it, a stored group does not.
TEST_F(LancamentoCorrelacionadoTest, ClosingAsksBeforeLegsNotRegisteredAreLost)
{
    const QString pergunta = QStringLiteral("Deseja sair sem registrá-los?");
    // A posted leg: "Não" keeps the window and the leg.
    lancar(w->cdsCtbLctosPartida, {12, "10", "0"});
    driver.expectQuestion(pergunta, "Não");
    w->Close();
    QApplication::processEvents();
    // Fatal if it fails, because the rest of the test still uses w, which would then point to a
    // closed window.
    ASSERT_EQ(fmCtbLancamentoCorrelacionados.get(), w);
    EXPECT_EQ(w->cdsCtbLctosPartida.recordCount(), 1);

    // Registered: nothing is pending, so no question.
    registrar({{12, "10", "0"}}, {{21, "0", "10", QDate(2024, 3, 13)}});
    w->Close();
    QApplication::processEvents();
    EXPECT_EQ(fmCtbLancamentoCorrelacionados.get(), nullptr);

    // A row typed and not yet posted counts; "Sim" closes and drops it.
    w = static_cast<TfmCtbLancamentoCorrelacionados*>(InstanciaCtbLancamentoCorrelacionados());
    // Unlike lancar, this leaves the row unposted, which is the state under test.
    digitar(w->cdsCtbLctosCtaPartida, {21, "0", "5"});
    driver.expectQuestion(pergunta, "Sim");
    w->Close();
    QApplication::processEvents();
    EXPECT_EQ(fmCtbLancamentoCorrelacionados.get(), nullptr);
    // These are the two legs registered above; the row dropped on closing added none.
    EXPECT_EQ(legsStored(), 2);
}
