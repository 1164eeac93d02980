/*
 * Drives the correlated-entries window and compares its grids with the legs stored in ACBM19LC and
 * the links in ACBM19LCRE. A test writes a group through registrar, then edits the grids or loads
 * the group again from the day tree, the search or its number, and reads the tables back to see
 * what really changed. CorrelacionadosGrupoTest holds the shared readers and balance checks;
 * CorrelacionadosDocumentoTest builds on it and enters through SelecionaCtbLancamentoDocumento
 * instead. The windows and messages are modal, so the expected answers are queued on driver before
 * the call that raises them.
 */
#include "Abort.h"
#include "Controls.h"
#include "CorrelacionadosFixture.h"
#include "DbGrid.h"
#include "PtBr.h"
#include "Statement.h"
#include "uPesqCtbLanc.h"

#include <QSplitter>
#include <QTreeWidgetItem>

using namespace ctb;
using namespace ctb::ledger;
using namespace correlacionados_teste;

namespace {

// Expected once dDataProcessamento is later than the legs' date, as with legs of 12/03/2024 and a
// processing date of 20/03/2024.
const QString kAnterior = QStringLiteral("Você não pode fazer lançamento com data anterior a data de processamento.");
// The date in the text is the stored one. A leg edited to 25/03/2024 must still be refused with
// 12/03/2024.
const QString kBloqueado = QStringLiteral("Período bloqueado para alterações: 12/03/2024.");

// Walks depth first, a parent before its children, indenting two spaces per level. Root, day and
// lot are levels 0, 1 and 2, so a lot reads "    7 - R$100,00" and one flat list pins both order
// and nesting.
void dump(const QTreeWidgetItem* no, int nivel, QStringList& out)
{
    out << QString(nivel * 2, u' ') + no->text(0);
    for (int i = 0; i < no->childCount(); ++i)
        dump(no->child(i), nivel + 1, out);
}

}  // namespace

// Helpers that read the tree and the stored legs, plus the edit and confirm steps that several
// tests repeat.
class CorrelacionadosGrupoTest : public CorrelacionadosTest {
protected:
    QStringList arvore()
    {
        QStringList out;
        for (int i = 0; i < w->tvLctos->topLevelItemCount(); ++i)
            dump(w->tvLctos->topLevelItem(i), 0, out);
        return out;
    }
    // Takes the node text without the indentation dump adds. Lot nodes carry only lot and amount,
    // so the first match wins if two days show the same text; nullptr means no match.
    QTreeWidgetItem* no(const QString& texto)
    {
        const auto achados = w->tvLctos->findItems(texto, Qt::MatchExactly | Qt::MatchRecursive);
        return achados.isEmpty() ? nullptr : achados.first();
    }
    // The tree of 12/03/2024 with the group's node opened from it.
    void abrirDaArvore(const QString& texto)
    {
        // Lot 0 filters nothing, so each lot of the day gets a node.
        w->MontarArvore(kDia, kDia, 0);
        QTreeWidgetItem* n = no(texto);
        // A failed ASSERT leaves only this helper, not the calling test, so callers check the
        // grids' record counts afterwards.
        ASSERT_TRUE(n) << texto.toStdString();
        w->AbrirNodo(n);
    }
    // "account|side|contra|debit|credit" of each stored leg of a group, by sequence;
    // contra reads "first" or "last" for the group's first and last main leg.
    QStringList legs(int grupo)
    {
        // Sequence numbers differ from run to run, so contra accounts are compared by position
        // among the main legs ('P') and not by number.
        const qint64 primeira =
            scalar("select min(LCSEQUENCIA) from ACBM19LC where LCRECODIGO = :g and LCTIPO = 'P'", {{"g", grupo}}).asInt();
        const qint64 ultima =
            scalar("select max(LCSEQUENCIA) from ACBM19LC where LCRECODIGO = :g and LCTIPO = 'P'", {{"g", grupo}}).asInt();
        QStringList out;
        db::Statement s(dm->Database1, "select PCCODIGO, LCTIPO, LCCONTRAPARTIDASEQ, LCVALORDEBITO, LCVALORCREDITO "
                                       "from ACBM19LC where LCRECODIGO = :g order by LCSEQUENCIA");
        s.setParam("g", grupo);
        s.execute();
        while (s.fetch()) {
            const qint64 contra = s.value(2).asInt();
            // Two decimals are enough for these groups. Amounts with half a cent need the longer
            // format used in GroupsAreCheckedAsStoredAndLoadWithTheirSides.
            auto valor = [&](int i) { return ptbr::formatNumber(s.value(i).asCurrency(), QStringLiteral("0.00")); };
            // "first" is tested before "last", so a group with a single main leg, where both are
            // the same row, reads "first". A "?" means the contra names something other than those
            // two legs.
            out << QStringList{QString::number(s.value(0).asInt()), s.value(1).asString(),
                               contra == 0 ? "0" : contra == primeira ? "first" : contra == ultima ? "last" : "?",
                               valor(3), valor(4)}
                       .join('|');
        }
        return out;
    }
    // Each link row of the group: its leg is stored in the group and it names the first main leg.
    void expectLinks(int grupo, int quantos)
    {
        // Callers pass the number of legs in the group: two main and two counter legs make 4. This
        // count catches missing or surplus rows, and the joined count below catches rows whose leg
        // or first main leg is wrong. Both must give the same number.
        EXPECT_EQ(scalar("select count(*) from ACBM19LCRE where LCRECODIGO = :g", {{"g", grupo}}).asInt(), quantos);
        EXPECT_EQ(scalar("select count(*) from ACBM19LCRE r join ACBM19LC l on l.LCSEQUENCIA = r.LCCODIGO "
                         "and l.LCRECODIGO = r.LCRECODIGO where r.LCRECODIGO = :g and r.LCCONTRAPARTIDASEQ = "
                         "(select min(LCSEQUENCIA) from ACBM19LC where LCRECODIGO = :g and LCTIPO = 'P')",
                         {{"g", grupo}})
                      .asInt(),
                  quantos);
    }
    // Debits equal credits in every group of the company, and over the company.
    void expectBalanced(const char* passo)
    {
        // Entries outside any group share one LCRECODIGO value, so the grouping checks them
        // together as if they were one group.
        EXPECT_EQ(scalar("select count(*) from (select LCRECODIGO from ACBM19LC where PACODIGO = 1 group by LCRECODIGO "
                         "having sum(LCVALORDEBITO) <> sum(LCVALORCREDITO)) g")
                      .asInt(),
                  0)
            << passo;
        // Not redundant: if all debits of a group were null, its comparison above would be unknown
        // and the group would not be counted, but the company total would still be off.
        EXPECT_EQ(scalar("select sum(LCVALORDEBITO) - sum(LCVALORCREDITO) from ACBM19LC where PACODIGO = 1").asCurrency(),
                  Currency())
            << passo;
    }
    void executarAtualizacao()
    {
        // Both answers are queued first because Executar raises the dialogs before it returns;
        // verify then checks that the script was used up.
        driver.expectQuestion("Confirma os dados abaixo?", "Sim");
        driver.expectWarning("Lançamentos Atualizados com Sucesso!");
        w->Executar();
        driver.verify();
    }
    // Changes the row the data set stands on, so the caller has to position it with first or
    // locate.
    void editar(db::DataSet& d, const char* campo, const db::Value& valor)
    {
        d.edit();
        d.fieldByName(campo).setValue(valor);
        d.post();
    }
};

TEST_F(CorrelacionadosGrupoTest, TreeOfDaysGroupsAndLots)
{
    // Shown: today's groups of every lot.
    w->Show();
    EXPECT_EQ(w->deFiltDataIni->date(), QDate::currentDate());
    EXPECT_EQ(w->deFiltDataFin->date(), QDate::currentDate());
    EXPECT_EQ(arvore(), QStringList({"Lançamentos Correlacionados"}));

    // Both legs take the default day and lot 7. The node must show R$100,00, one side of the group
    // and not the 200 of both added.
    const int a = registrar({{12, "100", "0"}}, {{21, "0", "100"}});
    // Lot 9 holds only the credit of its group.
    const int b = registrar({{12, "40", "0", kDia, "", 8}}, {{21, "0", "40", kDia, "", 9}});
    // Group b is registered last, which is why the grids hold it when the tree is opened further
    // down.
    ASSERT_LT(a, b);
    struct Caso {
        QDate de, ate;
        int lote;
        QStringList esperada;
    };
    // The first case shows days and lots in ascending order. With lot 9 the whole day 06/03
    // disappears, since it has no such lot. The last case asks for lot 4, which exists only on
    // 12/03, outside its dates, and leaves the root alone.
    const Caso casos[] = {
        {QDate(2024, 3, 6), kDia, 0,
         {"Lançamentos Correlacionados", "  06/03/2024", "    3 - R$15.045,00", "  12/03/2024", "    4 - R$10.974,00",
          "    7 - R$100,00", "    8 - R$40,00", "    9 - R$40,00"}},
        {QDate(2024, 3, 6), kDia, 9, {"Lançamentos Correlacionados", "  12/03/2024", "    9 - R$40,00"}},
        {QDate(2024, 3, 1), QDate(2024, 3, 5), 4, {"Lançamentos Correlacionados"}},
    };
    for (const Caso& c : casos) {
        w->deFiltDataIni->setDate(c.de);
        w->deFiltDataFin->setDate(c.ate);
        w->spLote->setValue(c.lote);
        w->btOk->click();
        EXPECT_EQ(arvore(), c.esperada) << c.lote;
        // The root is there and expanded even when nothing was found under it.
        EXPECT_TRUE(w->tvLctos->topLevelItem(0)->isExpanded());
    }

    // The last case left a tree with only its root, so it is built again for the day before nodes
    // are looked up.
    w->MontarArvore(kDia, kDia, 0);
    // The sample's entries have no group: their node does nothing, the grids keep group b.
    w->AbrirNodo(no("4 - R$10.974,00"));
    EXPECT_EQ(w->cdsCtbLctosPartida.fieldByName("LCRECODIGO").asInteger(), b);
    w->AbrirNodo(no("7 - R$100,00"));
    ASSERT_EQ(w->cdsCtbLctosPartida.recordCount(), 1);
    EXPECT_EQ(w->cdsCtbLctosPartida.fieldByName("LCRECODIGO").asInteger(), a);
    EXPECT_EQ(w->cdsCtbLctosCtaPartida.fieldByName("PCCODIGO").asInteger(), 21);
}

TEST_F(CorrelacionadosGrupoTest, LoadingFromTheTreeAndFromTheSearch)
{
    // One debit of 100 against credits of 60 and 40: a main leg on account 12 and two counter legs
    // that name it as contra.
    const int g = registrar({{12, "100", "0"}}, {{21, "0", "60"}, {24, "0", "40"}});
    // Legs of no known type: the sides come from the contra sequence; the stored history wins over the standard one.
    dm->Database1.execute("update ACBM19LC set LCTIPO = 'X' where LCRECODIGO = :g", {{"g", g}});
    // With type 'X' the contra decides the side: account 12 has contra 0 and belongs in the main
    // grid, while 21 and 24 carry its sequence and belong in the counter grid.
    dm->Database1.execute(
        "update ACBM19LC set HCCODIGO = 1, LCHISTORICO = 'Histórico próprio' where LCRECODIGO = :g and PCCODIGO = 12",
        {{"g", g}});
    dm->IBTransaction1().commitRetaining();
    // Later than the legs' 12/03, so a load that ran the date check would be refused. That is what
    // sets the tree apart from the search below.
    dm->dDataProcessamento = QDate(2024, 3, 20);

    // From the tree the old-dated legs load, the checks suspended.
    w->Novo();
    abrirDaArvore("7 - R$100,00");
    db::DataSet& part = w->cdsCtbLctosPartida;
    db::DataSet& cp = w->cdsCtbLctosCtaPartida;
    ASSERT_EQ(part.recordCount(), 1);
    ASSERT_EQ(cp.recordCount(), 2);
    const qint64 primeira = part.fieldByName("LCSEQUENCIA").asInteger();
    EXPECT_EQ(part.fieldByName("LCHISTORICO").asString(), "Histórico próprio");
    EXPECT_EQ(part.fieldByName("HCCODIGO").asInteger(), 1);
    EXPECT_EQ(part.fieldByName("LCCONTRAPARTIDASEQ").asInteger(), 0);
    EXPECT_EQ(part.fieldByName("PCDESCRICAO").asString(),
              scalar("select PCDESCRICAO from ACBC15PC where PACODIGO = 1 and PCCODIGO = 12").asString());
    // Left on the first row.
    EXPECT_EQ(cp.fieldByName("PCCODIGO").asInteger(), 21);
    EXPECT_EQ(cp.fieldByName("LCCONTRAPARTIDASEQ").asInteger(), primeira);
    EXPECT_FALSE(cp.fieldByName("PCDESCRICAO").asString().isEmpty());
    // The total covers both counter legs, 60 + 40, although the grid stands on the first.
    EXPECT_EQ(w->totaisCtaPartida().credito, *Currency::parse("100"));

    // From the search the checks run: the first leg stops the loading.
    auto pesquisar = [&](qint64 sequencia) {
        // Queues the search window only; it opens when Pesquisar runs. The double click picks the
        // located row and ends the window, so no modal result is forced.
        driver.expectForm(
            "fmPesquisaCtbLancamento",
            [sequencia](ui::Form& form) {
                auto& f = static_cast<TfmPesquisaCtbLancamento&>(form);
                f.bbPesquisa->click();
                ASSERT_TRUE(f.quConsulta.locate("LCSEQUENCIA", {sequencia}));
                f.dbgdPesquisaCtbLancamento->OnDblClick();
            },
            ui::ModalResult::None);
    };
    pesquisar(primeira + 1);
    driver.expectWarning(kAnterior);
    // The grids held 1 and 2 rows from the tree. The refused load must leave them empty, not
    // showing the earlier content.
    EXPECT_THROW(w->Pesquisar(), Abort);
    EXPECT_EQ(part.recordCount(), 0);
    EXPECT_EQ(cp.recordCount(), 0);

    // Within the processing date the search loads the whole group.
    dm->dDataProcessamento = QDate(2024, 3, 1);
    // A counter leg is picked here, and still the main leg and both counter legs arrive.
    pesquisar(primeira + 2);
    w->Pesquisar();
    EXPECT_EQ(part.recordCount(), 1);
    EXPECT_EQ(cp.recordCount(), 2);

    // An entry outside any group.
    pesquisar(11);
    driver.expectWarning(kAbortada + QStringLiteral("Lançamento não possui registros correlacionados!"));
    EXPECT_THROW(w->Pesquisar(), Abort);

    // An account that became synthetic stops the loading on every road.
    dm->Database1.execute("update ACBC15PC set PCTIPO = 'S' where PACODIGO = 1 and PCCODIGO = 24");
    driver.expectWarning(kAbortada + QStringLiteral("A Conta para Lançamento Contábil deve ser Analítica!"));
    EXPECT_THROW(abrirDaArvore("7 - R$100,00"), Abort);
    // Account 21 was already in the grid when 24 was refused, so one row remains. The date refusal
    // above left none because it fell on the first leg.
    EXPECT_EQ(cp.recordCount(), 1);
}

TEST_F(CorrelacionadosGrupoTest, UpdateRewritesInsertsAndDeletesLegs)
{
    // Debits 60 + 40 against credits 60 + 40. After the edits both sides come to 150: 110 + 40 in
    // each grid.
    const int g = registrar({{12, "60", "0"}, {12, "40", "0"}}, {{21, "0", "60"}, {24, "0", "40"}});
    db::DataSet& part = w->cdsCtbLctosPartida;
    db::DataSet& cp = w->cdsCtbLctosCtaPartida;
    // An amount changed on both sides, a leg removed and a new one typed.
    part.first();
    editar(part, "LCVALORDEBITO", *Scaled::parse("110"));
    cp.first();
    editar(cp, "LCVALORCREDITO", *Scaled::parse("110"));
    // Deletes a leg that is already stored, so the update has a row to remove from the table and
    // not only from the grid.
    ASSERT_TRUE(cp.locate("PCCODIGO", {24}));
    cp.deleteRecord();
    lancar(cp, {5, "0", "40"});
    executarAtualizacao();

    // Leg 21 names the last main leg, while the newly typed leg on account 5 names the first, the
    // row the main grid was put on before the edits.
    EXPECT_EQ(legs(g), QStringList({"12|P|0|110,00|0,00", "12|P|0|40,00|0,00", "21|C|last|0,00|110,00",
                                    "5|C|first|0,00|40,00"}));
    // One leg deleted and one inserted, so the count stays at four.
    EXPECT_EQ(legsStored(), 4);
    expectLinks(g, 4);
    EXPECT_EQ(auditLines("ACBM19LC").last(),
              QStringLiteral("Lançamento(s) Correlacionado(s) atualizado(s):%1|Lote: 7 Data Lcto.: 12/03/2024").arg(g));
    // The new leg now stands for its stored row.
    cp.last();
    EXPECT_GT(cp.fieldByName("LCSEQUENCIA").asInteger(), 0);
    EXPECT_EQ(cp.fieldByName("LCRECODIGO").asInteger(), g);
    // The update has to commit its own work and leave nothing for the caller to commit.
    EXPECT_FALSE(dm->IBTransaction1().hasPendingWork());

    // Twice in a row: rewritten, not added to; the SQL switch names the update and each main leg's group.
    ug::dmGlobal->bDetectarErroSQL = true;
    // The two LCRECODIGO messages stand for the two main legs; the counter legs raise none.
    driver.expectQuestion("Confirma os dados abaixo?", "Sim");
    driver.expectWarning("Atualizar Lançamentos");
    driver.expectWarning(QStringLiteral("LCRECODIGO=%1").arg(g));
    driver.expectWarning(QStringLiteral("LCRECODIGO=%1").arg(g));
    driver.expectWarning("Lançamentos Atualizados com Sucesso!");
    w->Executar();
    driver.verify();
    // The switch sits on a global object, so left on it would add SQL messages to later runs and
    // upset their scripts.
    ug::dmGlobal->bDetectarErroSQL = false;
    EXPECT_EQ(legsStored(), 4);
    expectLinks(g, 4);
    // One line for the registration and one for each of the two updates.
    EXPECT_EQ(audits("ACBM19LC"), 3);
}

TEST_F(CorrelacionadosGrupoTest, AFailedStatementLeavesTheGroupAsStored)
{
    dm->Database1.execute("create exception E_FALHA_TESTE 'falha na atualização'");
    // Fires on updates only, so registering the group passes. Just the leg whose history is FALHA
    // fails, while the main leg's change raises nothing by itself.
    dm->Database1.execute("create trigger TR_FALHA_TESTE for ACBM19LC before update as begin "
                          "if (new.LCHISTORICO = 'FALHA') then exception E_FALHA_TESTE; end");
    // Firebird makes new objects usable once their transaction commits, so the exception and the
    // trigger are committed before the group is written.
    dm->IBTransaction1().commitRetaining();
    const int g = registrar({{12, "100", "0"}}, {{21, "0", "100"}});
    // Both sides go to 150 so that the difference check passes and the run gets as far as the SQL.
    editar(w->cdsCtbLctosPartida, "LCVALORDEBITO", *Scaled::parse("150"));
    w->cdsCtbLctosCtaPartida.edit();
    w->cdsCtbLctosCtaPartida.fieldByName("LCVALORCREDITO").setValue(*Scaled::parse("150"));
    w->cdsCtbLctosCtaPartida.fieldByName("LCHISTORICO").setAsString("FALHA");
    w->cdsCtbLctosCtaPartida.post();
    driver.expectQuestion("Confirma os dados abaixo?", "Sim");
    driver.expectError("Erro: ");
    EXPECT_THROW(w->Executar(), Abort);
    driver.verify();
    EXPECT_NE(driver.seen().back().shown.text.indexOf("falha na atualização"), -1);
    // Both legs are back at 100. A main leg left at 150 would mean that half of the update had
    // been kept.
    EXPECT_EQ(legs(g), QStringList({"12|P|0|100,00|0,00", "21|C|first|0,00|100,00"}));
    // Only the registration is audited; the failed update must not leave a line.
    EXPECT_EQ(audits("ACBM19LC"), 1);
}

TEST_F(CorrelacionadosGrupoTest, LockedPeriodStopsDeleteAndUpdate)
{
    const int g = registrar({{12, "100", "0"}}, {{21, "0", "100"}});
    // Inserted after the registration, which would otherwise fall inside the locked days 10/03 to
    // 20/03.
    dm->Database1.execute("insert into AUGC03BP (PACODIGO, BPMODULO, BPDATAINICIAL, BPDATAFINAL) "
                          "values (1, 'CB', '2024-03-10', '2024-03-20')");
    // Moved out of the locked month: stopped by the stored date, nothing written.
    for (db::DataSet* d : {static_cast<db::DataSet*>(&w->cdsCtbLctosPartida), static_cast<db::DataSet*>(&w->cdsCtbLctosCtaPartida)})
        editar(*d, "LCDATALANCAMENTO", QDate(2024, 3, 25));
    // No question is queued: the update is refused before it asks for confirmation. The delete
    // below asks first and is refused after "Sim".
    driver.expectWarning(kBloqueado);
    EXPECT_THROW(w->Executar(), Abort);
    EXPECT_EQ(scalar("select count(*) from ACBM19LC where LCRECODIGO = :g and LCDATALANCAMENTO = '2024-03-12'", {{"g", g}})
                  .asInt(),
              2);

    driver.expectQuestion("Confirma exlusão dos Lançamentos Contábeis Correlacionados?", "Sim");
    driver.expectWarning(kBloqueado);
    EXPECT_THROW(w->Excluir(), Abort);
    EXPECT_EQ(legsStored(), 2);
    expectLinks(g, 2);
    EXPECT_EQ(audits("ACBM19LC"), 1);
}

TEST_F(CorrelacionadosGrupoTest, DeleteRemovesLegsAndLinks)
{
    const int g = registrar({{12, "60", "0"}, {12, "40", "0"}}, {{21, "0", "100"}});
    const int outro = registrar({{12, "5", "0"}}, {{21, "0", "5"}});
    // Registering the other group left it in the grids, so g has to be loaded again before it can
    // be deleted.
    w->CarregarGrupo(g, false);

    driver.expectQuestion("Confirma exlusão dos Lançamentos Contábeis Correlacionados?", "Não");
    // Answering "Não" returns normally, without Abort, and keeps both the 3 + 2 stored legs and
    // the loaded rows.
    w->Excluir();
    EXPECT_EQ(legsStored(), 5);
    EXPECT_EQ(w->cdsCtbLctosPartida.recordCount(), 2);

    driver.expectQuestion("Confirma exlusão dos Lançamentos Contábeis Correlacionados?", "Sim");
    w->Excluir();
    EXPECT_EQ(legs(g), QStringList());
    expectLinks(g, 0);
    EXPECT_EQ(legsStored(), 2);  // the other group stays
    expectLinks(outro, 2);
    EXPECT_EQ(w->cdsCtbLctosPartida.recordCount(), 0);
    EXPECT_EQ(w->cdsCtbLctosCtaPartida.recordCount(), 0);
    EXPECT_EQ(auditLines("ACBM19LC").last(),
              QStringLiteral("Lançamento(s) Correlacionado(s) excluído(s):%1|Lote: 7 Data Lcto.: 12/03/2024").arg(g));
    EXPECT_FALSE(dm->IBTransaction1().hasPendingWork());

    // Nothing stored in the grids: nothing written, no audit line.
    lancar(w->cdsCtbLctosPartida, {12, "1", "0"});
    driver.expectQuestion("Confirma exlusão dos Lançamentos Contábeis Correlacionados?", "Sim");
    w->Excluir();
    EXPECT_EQ(legsStored(), 2);
    // Two registrations and one delete; the run over the typed leg adds nothing.
    EXPECT_EQ(audits("ACBM19LC"), 3);
}

TEST_F(CorrelacionadosGrupoTest, OneRunKeepsDebitsEqualToCredits)
{
    // Shows that the sample data balances by itself, so a later failure belongs to the step named
    // in its message.
    expectBalanced("start");
    const int g = registrar({{12, "100", "0"}}, {{21, "0", "60"}, {24, "0", "40"}});
    expectBalanced("registered");
    // Empties the grids so that the legs that follow come from the tables and not from what was
    // typed.
    w->Novo();
    abrirDaArvore("7 - R$100,00");
    ASSERT_EQ(w->cdsCtbLctosCtaPartida.recordCount(), 2);
    expectBalanced("reopened");
    editar(w->cdsCtbLctosPartida, "LCVALORDEBITO", *Scaled::parse("150"));
    w->cdsCtbLctosCtaPartida.first();
    // The main leg grows from 100 to 150 and this one from 60 to 110. With the untouched 40 on
    // account 24 the credits are 150 as well.
    editar(w->cdsCtbLctosCtaPartida, "LCVALORCREDITO", *Scaled::parse("110"));
    executarAtualizacao();
    EXPECT_EQ(legs(g), QStringList({"12|P|0|150,00|0,00", "21|C|first|0,00|110,00", "24|C|first|0,00|40,00"}));
    expectBalanced("updated");
    driver.expectQuestion("Confirma exlusão dos Lançamentos Contábeis Correlacionados?", "Sim");
    w->Excluir();
    EXPECT_EQ(legs(g), QStringList());
    expectBalanced("deleted");
}

// Debits against credits as they are stored, an empty window and a group of
// counter legs only: what "Executar" writes, read back from the table, and the
// sides the group has when it is loaded again.
TEST_F(CorrelacionadosGrupoTest, GroupsAreCheckedAsStoredAndLoadWithTheirSides)
{
    struct Caso {
        const char* nome;
        std::vector<Perna> partidas, ctaPartidas;
        QString recusa;  // empty: registered
        const char* gravado;  // debits|credits of the legs written
        int partidasCarregadas, ctaPartidasCarregadas;
    };
    // 10,005 against 10 is refused for a difference of 0,005, so amounts are not rounded to cents
    // before they are compared. The same 10,005 on both sides is stored whole. With counter legs
    // only, 25 against 25 is accepted, and both must come back in the counter grid though there is
    // no main leg.
    const Caso casos[] = {
        {"half a cent apart", {{12, "10.005", "0"}}, {{21, "0", "10"}},
         kAbortada + QStringLiteral("Verifique a diferença R$ 0,005 nos Lançamentos Contábeis!"), "0,00|0,00", 0, 0},
        {"both grids empty", {}, {}, kAbortada + QStringLiteral("Nenhum Lançamento Contábil informado!"), "0,00|0,00", 0,
         0},
        {"counter legs only", {}, {{5, "25", "0"}, {21, "0", "25"}}, {}, "25,00|25,00", 0, 2},
        {"half a cent on both sides", {{12, "10.005", "0"}}, {{21, "0", "10.005"}}, {}, "10,005|10,005", 1, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Raised for each case so that the sums below cover only the legs this case wrote;
        // coalesce covers an empty table.
        base = int(scalar("select coalesce(max(LCSEQUENCIA), 0) from ACBM19LC").asInt());
        const qint64 auditadas = audits("ACBM19LC");
        // A refused case leaves its typed rows in the grids, and they would otherwise be counted
        // with the next one.
        w->Novo();
        for (const Perna& p : c.partidas)
            lancar(w->cdsCtbLctosPartida, p);
        for (const Perna& p : c.ctaPartidas)
            lancar(w->cdsCtbLctosCtaPartida, p);
        if (!c.recusa.isEmpty()) {
            // A refusal comes before the confirmation, so no question is queued.
            driver.expectWarning(c.recusa);
            EXPECT_THROW(w->Executar(), Abort);
        } else {
            driver.expectQuestion("Confirma os dados abaixo?", "Sim");
            driver.expectWarning("Lançamentos Registrados com Sucesso!");
            w->Executar();
        }
        driver.verify();
        db::Statement s(dm->Database1, "select coalesce(sum(LCVALORDEBITO), 0), coalesce(sum(LCVALORCREDITO), 0) "
                                       "from ACBM19LC where LCSEQUENCIA > :b");
        s.setParam("b", base);
        s.execute();
        ASSERT_TRUE(s.fetch());
        // Shows up to four decimals but at least two: 10,005 stays visible and zero still reads
        // 0,00.
        const QString formato = QStringLiteral("0.00##");
        EXPECT_EQ(ptbr::formatNumber(s.value(0).asCurrency(), formato) + "|"
                      + ptbr::formatNumber(s.value(1).asCurrency(), formato),
                  c.gravado);
        s.close();
        EXPECT_EQ(audits("ACBM19LC"), auditadas + (c.recusa.isEmpty() ? 1 : 0));
        // A refused case wrote no group, so there is nothing to load back.
        if (!c.recusa.isEmpty())
            continue;
        // Taken before Novo clears the window; afterwards the number is the only way back to the
        // group.
        const int g = w->grupoCarregado();
        ASSERT_GT(g, 0);
        w->Novo();
        w->CarregarGrupo(g, true);
        EXPECT_EQ(w->cdsCtbLctosPartida.recordCount(), c.partidasCarregadas);
        EXPECT_EQ(w->cdsCtbLctosCtaPartida.recordCount(), c.ctaPartidasCarregadas);
        EXPECT_EQ(w->grupoCarregado(), g);
    }
}

// Adds the participants and the operation from which the export takes a default account, and a
// helper that runs the export with its modal window.
class CorrelacionadosDocumentoTest : public CorrelacionadosGrupoTest {
protected:
    void SetUp() override
    {
        CorrelacionadosGrupoTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this test the
        // inserts would run with the base setup cut short.
        if (IsSkipped())
            return;
        dm->Database1.execute("insert into AUGC0501 (FCOD, FNOME, FCTACTB) values ('00300', 'Fornecedor 300', '300')");
        // The doubled quote stores the code O'B, which must be found again as one plain value.
        dm->Database1.execute("insert into AUGC0501 (FCOD, FNOME, FCTACTB) values ('O''B', 'Fornecedor com aspa', '21')");
        dm->Database1.execute("insert into AFVC0901 (COD_OP, DESC_OP_NF, CTA_CONTABIL) values ('V01', 'Venda', 12)");
    }
    // The export as the suite calls it; `act` runs on the modal window, which then closes with Cancel.
    int documento(const char* tipo, const char* participante, const char* operacao, int grupo,
                  std::function<void(TfmCtbLancamentoCorrelacionados&)> act, int64_t valor = 0)
    {
        driver.expectForm(
            "fmCtbLancamentoCorrelacionados",
            [act](ui::Form& f) { act(static_cast<TfmCtbLancamentoCorrelacionados&>(f)); }, ui::ModalResult::Cancel);
        const int r = ::SelecionaCtbLancamentoDocumento(0, valor, "NF123", participante, operacao, tipo, "2024-03-12", grupo);
        driver.verify();
        // The window pointer has to be empty once the export returns, whatever the handler did.
        EXPECT_FALSE(fmCtbLancamentoCorrelacionados);
        return r;
    }
};

TEST_F(CorrelacionadosDocumentoTest, DefaultAccountOfTheParticipant)
{
    struct Caso {
        const char *tipo, *participante, *operacao;
        int conta;
    };
    // Type E takes the participant's account (00300 gives 300) and S the operation's (V01 gives
    // 12). An unknown participant, another type, or a blank participant even with a known
    // operation gives 0. Quotes count as part of the code: O'B finds 21, and the last text matches
    // no participant.
    const Caso casos[] = {
        {"E", "00300", "V01", 300}, {"S", "00300", "V01", 12}, {"E", "99999", "V01", 0}, {"X", "00300", "V01", 0},
        {"S", "  ", "V01", 0},      {"E", "O'B", "", 21},      {"E", "x' or '1'='1", "", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + " " + c.participante);
        EXPECT_EQ(documento(c.tipo, c.participante, c.operacao, 0,
                            [&](TfmCtbLancamentoCorrelacionados& f) {
                                EXPECT_TRUE(f.paPesqLctos->isHidden());
                                // QSplitter keeps handle 0 hidden in any case, so handle 1, the
                                // one between the first two panes, is the one that tells.
                                EXPECT_TRUE(f.SplitterV->handle(1)->isHidden());
                                EXPECT_FALSE(f.btPesquisar->isEnabled());
                                EXPECT_FALSE(f.btExcluir->isEnabled());
                                EXPECT_TRUE(f.btExecutar->isEnabled());
                                // Appending fills in the defaults. The row is cancelled after the
                                // checks, because a leg left typed would bring up the exit
                                // question when the window closes.
                                f.cdsCtbLctosPartida.append();
                                EXPECT_EQ(f.cdsCtbLctosPartida.fieldByName("PCCODIGO").asInteger(), c.conta);
                                EXPECT_EQ(f.cdsCtbLctosPartida.fieldByName("LCDOCUMENTO").asString(), "NF123");
                                EXPECT_EQ(f.cdsCtbLctosPartida.fieldByName("LCDATALANCAMENTO").asDate(), kDia);
                                f.cdsCtbLctosPartida.cancel();
                                // Counter legs take no default account.
                                f.cdsCtbLctosCtaPartida.append();
                                EXPECT_EQ(f.cdsCtbLctosCtaPartida.fieldByName("PCCODIGO").asInteger(), 0);
                                f.cdsCtbLctosCtaPartida.cancel();
                            }),
                  0);
    }
}

TEST_F(CorrelacionadosDocumentoTest, ReturnsTheGroupWrittenOrLoaded)
{
    // Written in the window, checked against the document's value.
    const int escrito = documento(
        "E", "00300", "", 0,
        [&](TfmCtbLancamentoCorrelacionados& f) {
            lancar(f.cdsCtbLctosPartida, {12, "100", "0"});
            lancar(f.cdsCtbLctosCtaPartida, {21, "0", "100"});
            driver.expectQuestion("Confirma os dados abaixo?", "Sim");
            driver.expectWarning("Lançamentos Registrados com Sucesso!");
            f.Executar();
        },
        1000000);
    EXPECT_GT(escrito, 0);
    // Ties the returned number to the link table and not just to the window's own state.
    EXPECT_EQ(escrito, scalar("select max(LCRECODIGO) from ACBM19LCRE").asInt());
    EXPECT_EQ(scalar("select count(*) from ACBM19LC where LCRECODIGO = :g and LCDOCUMENTO = 'NF123'", {{"g", escrito}})
                  .asInt(),
              2);

    // Named by the caller: loaded with the checks, returned as loaded.
    EXPECT_EQ(documento("E", "00300", "", escrito,
                        [](TfmCtbLancamentoCorrelacionados& f) {
                            EXPECT_EQ(f.cdsCtbLctosPartida.recordCount(), 1);
                            EXPECT_EQ(f.cdsCtbLctosCtaPartida.recordCount(), 1);
                        }),
              escrito);

    // A new document closed without "Executar": asked first, then nothing returned.
    EXPECT_EQ(documento("E", "00300", "", 0,
                        [&](TfmCtbLancamentoCorrelacionados& f) {
                            lancar(f.cdsCtbLctosPartida, {12, "100", "0"});
                            driver.expectQuestion("Deseja sair sem registrá-los?", "Sim");
                        }),
              0);
    // Only the two legs of the first call are stored; the leg abandoned in the last call never
    // reached the table.
    EXPECT_EQ(legsStored(), 2);
}

TEST_F(CorrelacionadosDocumentoTest, AGroupThatCannotLoadFreesTheWindow)
{
    const int g = registrar({{12, "100", "0"}}, {{21, "0", "100"}});
    dm->dDataProcessamento = QDate(2024, 3, 20);
    // The checks stop the loading before the window shows; the export answers 0.
    driver.expectWarning(kAnterior);
    // Called directly because documento expects a window to open, and here the load is refused
    // before one is shown.
    EXPECT_EQ(::SelecionaCtbLancamentoDocumento(0, 0, "NF123", "00300", "", "E", "2024-03-12", g), 0);
    driver.verify();
    EXPECT_FALSE(fmCtbLancamentoCorrelacionados);
    EXPECT_EQ(legsStored(), 2);
}
