/*
 * Exercises the lookup forms from the outside, through the functions that open them, and checks
 * the helpers for sorting and for reading a table's structure. In the lookup tests a callback is
 * registered with driver.expectForm first, the opening function is called next, the callback works
 * on the form, and the returned bool and reference arguments are checked last. Rows inserted
 * through dm->Database1 join those the fixture already holds, so expected counts depend on both.
 */
#include "BaseFixture.h"
#include "Controls.h"
#include "DataSource.h"
#include "DbError.h"
#include "Query.h"
#include "uPesquisa.h"
#include "uDados.h"
#include "uPesquisaGeral.h"

#include <QApplication>
#include <QTest>

using namespace ctb;
using ctb::ui::Form;
using ctb::ui::ModalResult;

namespace {
ui::DbGrid* grid(Form& f) { return f.findChild<ui::DbGrid*>("dbgdPesquisa"); }

// Types a filter, goes down into the grid, takes the row with Enter.
void searchAndTake(Form& f, const QString& filter, int expectedRows)
{
    QApplication::setActiveWindow(&f);  // focus follows only in the active window
    auto* ed = f.findChild<ui::Edit*>("edFiltro");
    ed->setFocus();
    QTest::keyClicks(ed, filter);
    // The count is checked straight after typing, with no button pressed, so the keystrokes
    // themselves must have applied the filter.
    EXPECT_EQ(grid(f)->model()->rowCount(), expectedRows) << filter.toStdString();
    // Down has to move the focus from the edit to the grid, because Return is then sent to the
    // grid and takes its current row. With several matches that row decides the result:
    // "mercadorias" lists three and code 3 is the one taken.
    QTest::keyClick(ed, Qt::Key_Down);
    EXPECT_TRUE(grid(f)->hasFocus());
    QTest::keyClick(grid(f), Qt::Key_Return);
}
}  // namespace

TEST_F(BaseTest, EachLookupKindFindsReturnsAndCancels)
{
    dm->Database1.execute("insert into ALFM22ED (EDCODIGO, EDNUMREFERENCIA, PACODIGO) values (4, 'REF-44', 1)");
    dm->Database1.execute("insert into ACBC01DLPA (DLPASEQUENCIA, DLPACODHISTFATO, DLPADESCFATO) "
                          "values (7, 'F7', 'Reserva legal')");
    // Both rows carry account 5, one under company 1 and one under company 2. Only sequence 3
    // finds a description through its account, so "caixa geral" must list one row, while sequence
    // 4 can still be found by its number.
    dm->Database1.execute("insert into ACBM01DLPA (DLSEQUENCIA, PCCODIGO, PACODIGO) values (3, 5, 1)");
    dm->Database1.execute("insert into ACBM01DLPA (DLSEQUENCIA, PCCODIGO, PACODIGO) values (4, 5, 2)");
    dm->Database1.execute("insert into AFVC0901 (COD_OP, DESC_OP_NF, TIPO_OP) "
                          "values ('7949', 'Exportação em consignação', 'A')");
    dm->Database1.execute("insert into AFVC0901 (COD_OP, DESC_OP_NF, TIPO_OP) "
                          "values ('3949', 'Importação em consignação', '0')");
    // f1 and f2 are the fields asked for, r1 and r2 the values they must return. An empty f2 asks
    // for no second value and r2 must stay empty. Kind 5 is asked for both as FCOD and as fcod, so
    // field names have to match whatever their case.
    struct Case {
        int kind;
        const char* filter;
        int rows;
        const char* f1;
        const char* f2;
        const char* r1;
        const char* r2;
    } cases[] = {
        {20, "comer", 1, "ccCodigo", "CCDESCRICAO", "2", "Comercial"},
        {33, "5", 1, "hcCodigo", "hcDescricao", "5", "Pagamento de despesa conf. documento ;"},
        {33, "mercadorias", 3, "hcCodigo", "", "3", ""},
        {75, "ref-4", 1, "EdCodigo", "EDNUMREFERENCIA", "4", "REF-44"},
        {5, "transportes", 1, "FCOD", "FNOME", "00002", "Transportes Rápido Sul Ltda"},
        {5, "00903", 1, "fcod", "", "00903", ""},
        {34, "caixa geral", 1, "PCCODIGO", "PCDESCRICAO", "5", "Caixa Geral"},
        {141, "reserva", 1, "DLPASEQUENCIA", "DLPACODHISTFATO", "7", "F7"},
        {142, "caixa geral", 1, "DLSEQUENCIA", "PCDESCRICAO", "3", "Caixa Geral"},  // company 2 has no account 5
        {142, "4", 1, "DLSEQUENCIA", "PACODIGO", "4", "2"},
        {23, "brasil", 1, "codigo_banco", "NOME_BANCO", "001", "Banco do Brasil S.A."},
        {25, "exporta", 1, "cod_op", "DESC_OP_NF", "7949", "Exportação em consignação"},
        {25, "3949", 1, "COD_OP", "", "3949", ""},
    };
    for (const auto& c : cases) {
        // r1 and r2 are new for each case, so a value left by the previous one cannot pass. r3
        // starts with a marker because no third field is named, and the call must leave it alone.
        QString r1, r2, r3 = "untouched";
        driver.expectForm("fmPesquisaGeral", [&](Form& f) { searchAndTake(f, c.filter, c.rows); });
        EXPECT_TRUE(ug::SelecionaPesquisaGeral(c.kind, r1, r2, r3, c.f1, c.f2)) << c.kind;
        EXPECT_EQ(r1, c.r1) << c.kind;
        EXPECT_EQ(r2, c.r2) << c.kind;
        EXPECT_EQ(r3, "untouched");
    }
    QString r1 = "a", r2 = "b", r3 = "c";
    // Escape ends the lookup with false, and r1 must keep the value it came with rather than be
    // cleared.
    driver.expectForm("fmPesquisaGeral", [](Form& f) { QTest::keyClick(&f, Qt::Key_Escape); });
    EXPECT_FALSE(ug::SelecionaPesquisaGeral(20, r1, r2, r3, "CCCODIGO"));
    EXPECT_EQ(r1, "a");
}

TEST_F(BaseTest, AHostileFilterFindsNothingAndRaisesNothing)
{
    // The texts are a quote that would end an SQL literal, a string of 100 characters, a number
    // too large for 32 bits, and LIKE wildcards. The last is expected to list all three rows,
    // since "%_%" as a pattern matches any text of at least one character; the others must list
    // none.
    for (const QString& hostile : {QString("'; delete from AUGC19CC; --"), QString(100, QChar(u'x')),
                                   QString("99999999999999"), QString("%_%")}) {
        QString r1, r2, r3;
        driver.expectForm("fmPesquisaGeral", [&](Form& f) {
            auto* ed = f.findChild<ui::Edit*>("edFiltro");
            ed->setText(hostile);
            ed->OnChange();
            EXPECT_EQ(grid(f)->model()->rowCount(), hostile == "%_%" ? 3 : 0) << hostile.toStdString();
        }, ModalResult::Cancel);
        EXPECT_FALSE(ug::SelecionaPesquisaGeral(20, r1, r2, r3, "CCCODIGO"));
    }
    // Still three rows: the delete inside the first text was taken as text to search for, not run
    // as a statement.
    EXPECT_EQ(scalar("select count(*) from AUGC19CC").asInt(), 3);
}

TEST_F(BaseTest, TitleClickSortsOnTheServerAndKeepsTheRow)
{
    db::Query q(dm->Database1, "quContas");
    q.setSql("select PCCODIGO, PCDESCRICAO from ACBC15PC where PACODIGO = 1 order by PCCODIGO");
    q.setKeyFields("PCCODIGO");
    db::DataSource ds(&q);
    ug::TfmPesquisa* form = ug::CriarFmPesquisa();
    form->dbgdGeral->setDataSource(&ds);
    form->dbgdGeral->addColumn("PCCODIGO");
    form->dbgdGeral->addColumn("PCDESCRICAO");
    q.open();
    ASSERT_TRUE(q.locate("PCCODIGO", {5}));
    // Columns count from zero, so 1 is PCDESCRICAO. The click must rewrite the order by clause in
    // the query's own SQL and then return to account 5, the row located before it.
    form->dbgdGeralTitleClick(1);
    EXPECT_TRUE(q.sql().endsWith("order by PCDESCRICAO")) << q.sql().toStdString();
    EXPECT_EQ(q.fieldByName("PCCODIGO").asInteger(), 5);  // still on its row
    // The expected first row is asked of the database with the same ordering, so the check follows
    // the server's collation instead of a fixed name.
    q.first();
    EXPECT_EQ(q.fieldByName("PCDESCRICAO").asString(),
              scalar("select first 1 PCDESCRICAO from ACBC15PC where PACODIGO = 1 order by PCDESCRICAO").asString());
    // A second click on the same column reverses the order.
    form->dbgdGeralTitleClick(1);
    EXPECT_TRUE(q.sql().endsWith("order by PCDESCRICAO desc"));
    // ds and q are locals and the grid holds a pointer to ds, so it has to let go before they are
    // destroyed.
    form->dbgdGeral->setDataSource(nullptr);
    form->Close();
}

namespace {
// The values of one column over every row the lookup lists.
QStringList listed(Form& f, const char* field)
{
    QStringList out;
    db::DataSet* d = grid(f)->dataSet();
    // This moves the grid's own cursor and leaves it at the end. A caller that takes a row
    // afterwards gets the one the cursor rests on, which is unambiguous only when a single row is
    // listed.
    for (d->first(); !d->eof(); d->next())
        out << d->fieldByName(field).asString();
    return out;
}
}  // namespace

TEST_F(BaseTest, ACompanyScopedKindListsOnlyTheActiveCompanysRows)
{
    // Company 2's accounts hold the same texts and codes; a typed text or number
    // never widens the kind's own condition to them.
    dm->Database1.execute("insert into ACBC15PC (PACODIGO, PCCODIGO, PCDESCRICAO, PCTIPO) values (2, 5, 'Caixa da filial', 'A')");
    // Account 5 collides with the typed 5 by its code, and account 900 by the 5 in its text, so a
    // leak through either half of the filter would show.
    dm->Database1.execute("insert into ACBC15PC (PACODIGO, PCCODIGO, PCDESCRICAO, PCTIPO) values (2, 900, 'Conta 5 da filial', 'A')");
    auto company1 = [&](const char* condition, const ctb::db::Params& p) {
        QStringList out;
        db::Query q(dm->Database1);
        // The parentheses matter: without them "PACODIGO = 1 and a or b" would accept any row
        // matching b, company 2's included.
        q.setSql(QString("select PCCODIGO from ACBC15PC where PACODIGO = 1 and (%1) order by PCCODIGO").arg(condition));
        for (const auto& [n, v] : p)
            q.setParam(n, v);
        for (q.open(); !q.eof(); q.next())
            out << q.fieldByName("PCCODIGO").asString();
        return out;
    };
    // "filial" occurs only in company 2's descriptions, so its expected list is empty.
    const struct {
        const char* typed;
        QStringList codes;
    } cases[] = {
        {"x", company1("upper(PCDESCRICAO) like '%X%'", {})},
        {"5", company1("PCCODIGO = 5 or PCDESCRICAO like '%5%'", {})},
        {"filial", {}},
    };
    // If "x" matched nothing in company 1, its comparison would pass on two empty lists and prove
    // nothing.
    ASSERT_FALSE(cases[0].codes.isEmpty());
    for (const auto& c : cases) {
        QString r1, r2, r3;
        driver.expectForm("fmPesquisaGeral", [&](Form& f) {
            f.findChild<ui::Edit*>("edFiltro")->setText(c.typed);
            EXPECT_EQ(listed(f, "PCCODIGO"), c.codes) << c.typed;
            EXPECT_FALSE(listed(f, "PCDESCRICAO").join(u'|').contains("filial")) << c.typed;
        }, ModalResult::Cancel);
        EXPECT_FALSE(ug::SelecionaPesquisaGeral(34, r1, r2, r3, "PCCODIGO"));
    }
    // Another company active lists its own.
    dm->AtivarEmpresa(2);
    QString r1, r2, r3;
    driver.expectForm("fmPesquisaGeral", [&](Form& f) {
        f.findChild<ui::Edit*>("edFiltro")->setText("x");
        // "Conta 5 da filial" has no x, which leaves account 5 as the only match for company 2.
        EXPECT_EQ(listed(f, "PCCODIGO"), QStringList{"5"});
        grid(f)->OnDblClick();
    }, ModalResult::None);
    EXPECT_TRUE(ug::SelecionaPesquisaGeral(34, r1, r2, r3, "PCCODIGO", "PCDESCRICAO"));
    EXPECT_EQ(r2, "Caixa da filial");
}

TEST_F(BaseTest, TheSupplierSearchReturnsCodeAndNameWhateverItsFlag)
{
    // Both values of the flag must give the same result.
    for (bool flag : {true, false}) {
        QString codigo = "c", nome = "n";
        driver.expectForm("fmPesquisaGeral", [](Form& f) { searchAndTake(f, "prefeitura", 1); });
        EXPECT_TRUE(ug::SelecionaFornecedor(codigo, nome, flag));
        EXPECT_EQ(codigo, "00902");
        EXPECT_EQ(nome, "Prefeitura Municipal de Florianópolis");
        // The second search is cancelled while codigo holds the first result, which it must keep.
        driver.expectForm("fmPesquisaGeral", [](Form&) {}, ModalResult::Cancel);
        EXPECT_FALSE(ug::SelecionaFornecedor(codigo, nome, flag));
        EXPECT_EQ(codigo, "00902");
    }
}

TEST_F(BaseTest, ATablesFieldsWithoutItsRows)
{
    // With a row stored, an empty result shows that the rows were left out, not that the table had
    // none.
    dm->Database1.execute("insert into AFVT0101 (CODIGO, DESCRICAO, TP_FATURAMENTO) values ('01', 'A vista', 'F')");
    auto q = ug::AbreEstruturaTabela("afvt0101");
    ASSERT_TRUE(q->isActive());
    EXPECT_TRUE(q->isEmpty());
    QStringList names;
    for (const db::Field* f : q->fields())
        names << f->fieldName();
    EXPECT_EQ(names, (QStringList{"CODIGO", "DESCRICAO", "QUANTAS_VEZES", "DIA__INICIAL", "DIA_VARIAVEIL",
                                  "DIAS_3_MENSALIDADE", "DESCONTO", "ACRESCIMO", "TP_FATURAMENTO", "VALOR_MINIMO",
                                  "OBSERVACAO_DA_TABELA"}));
    EXPECT_EQ(q->fieldByName("DESCRICAO").size(), 30);
    EXPECT_EQ(q->fieldByName("QUANTAS_VEZES").dataType(), db::FieldType::Integer);
    // The billing code shows as stored, through the rule the lookups borrow.
    const db::Field& tp = q->fieldByName("TP_FATURAMENTO");
    EXPECT_TRUE(bool(tp.onGetText));
    // The counterpart: HCTIPO in another table gets no display rule.
    EXPECT_FALSE(bool(ug::AbreEstruturaTabela("ACBC16HC")->fieldByName("HCTIPO").onGetText));
    // The argument must be a bare table name; anything more is refused with an exception.
    EXPECT_THROW(ug::AbreEstruturaTabela("AFVT0101 where 1=1; --"), db::UsageError);
}
