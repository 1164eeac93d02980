/*
 * Exercises the routines the accounting screens share: company settings, SQL lookups and filters,
 * period locks, ledger entries, audit lines, messages, and text and money formatting. The database
 * tests go through the global data module of BaseTest, whose shared transaction holds uncommitted
 * work; a second Connection is opened wherever a test must tell committed rows from pending ones.
 * Dialogs are announced to the UI driver before the call that raises them. Rules with many cases
 * sit in local tables walked by one loop, and some tables depend on their order because settings
 * written by one case last into the next.
 */
#include "SanitizerBuild.h"
#include "Abort.h"
#include "DbError.h"
#include "PendingRow.h"
#include "QtPrinters.h"
#include "SampleDatabase.h"
#include "Statement.h"
#include "TavoCpr70.h"
#include "TestDatabase.h"
#include "TextoHostil.h"
#include "UiDriver.h"
#include "Udatamod.h"
#include "uBloqueio.h"
#include "uDados.h"
#include "uLancamento.h"
#include "uLog.h"
#include "uMemoria.h"
#include "uMensagens.h"
#include "uRegistro.h"
#include "uStrToInt.h"
#include "uTextos.h"
#include "uValores.h"
#include "uJanela.h"
#include "ProgressWindow.h"

#include <QProgressBar>
#include <QStandardItemModel>
#include <QTableView>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

using namespace ctb;
using namespace ctb::db;
using namespace ug;

#include "BaseFixture.h"

// Walks one company through activation, defaults and changed settings, then activates company 2,
// which has no row, to show that nothing of company 1 stays behind.
TEST_F(BaseTest, TheActiveCompanyAndItsSettings)
{
    EXPECT_EQ(dmGlobal, dm.get());
    EXPECT_EQ(dm->sEmpresaNome, "Serra Azul Comércio de Alimentos Ltda");
    EXPECT_EQ(dm->sMascaraConta, "9.9.9.99.999");
    EXPECT_EQ(dm->iNivelMaximo, 5);
    EXPECT_EQ(dm->sFilial, "01");
    EXPECT_EQ(dm->dDataProcessamento, QDate(2024, 3, 1));  // the sample company's setting
    // The database login on a server; embedded, where there is none, the system login.
    if (ctb::test::serverRun())
        EXPECT_EQ(dm->IbUserName, params.user);
    else
        EXPECT_NE(dm->IbUserName, "SYSDBA");
    EXPECT_FALSE(dm->IbUserName.isEmpty());
    EXPECT_TRUE(dm->sCaminhoSistema.endsWith("sistema/"));

    dm->AbreEmpresa();
    EXPECT_EQ(dm->quEmpresa.fieldByName("NOME").asString(), "Serra Azul Comércio de Alimentos Ltda");
    EXPECT_EQ(dm->quEmpresa.fieldByName("PAEMPRESAATIVA").asString(), "S");
    dm->AbreEmpProc();
    EXPECT_FALSE(dm->quEmpProc.isEmpty());

    // Nothing has written these settings yet in this test, so the first three checks show the
    // starting answers; the writes below then turn the first and the third round.
    EXPECT_TRUE(dm->LoteDoDiaNoLancamento());
    EXPECT_TRUE(dm->MostrarColunaContraPartida());
    EXPECT_FALSE(dm->PularContagemTotal());
    dm->GravarConfigEmpresa("LOTE_DIA", "N");
    dm->GravarConfigEmpresa("PULAR_CONTAGEM", "S");
    dm->GravarConfigEmpresa("DATA_PROCESSAMENTO", "2024-04-15");
    EXPECT_FALSE(dm->LoteDoDiaNoLancamento());
    EXPECT_TRUE(dm->PularContagemTotal());
    // Activating the company again reads the processing date from its stored text, so '2024-04-15'
    // comes back as 15 April 2024.
    dm->AtivarEmpresa(1);
    EXPECT_EQ(dm->dDataProcessamento, QDate(2024, 4, 15));
    dm->AtivarEmpresa(2);  // no such company: its settings are its own
    EXPECT_TRUE(dm->LoteDoDiaNoLancamento());
    EXPECT_TRUE(dm->sEmpresaNome.isEmpty());
    EXPECT_EQ(dm->dDataProcessamento, QDate::currentDate());  // no processing date: today
}

// The getters answer from values loaded on activation. GravarConfigEmpresa updates both the table
// and the loaded value, while a direct SQL change stays unseen until AtivarEmpresa runs again.
TEST_F(BaseTest, CompanySettingsAreReadOnActivationAndKeptByTheirWriter)
{
    // Through the API: seen at once.
    EXPECT_FALSE(dm->SemSaltoDeColunas());
    dm->GravarConfigEmpresa("SEM_SALTO", "S");
    EXPECT_TRUE(dm->SemSaltoDeColunas());
    EXPECT_EQ(scalar("select CFVALOR from AUGC02CF where PACODIGO = 1 and CFCHAVE = 'SEM_SALTO'").asString(), "S");

    // Behind the API's back: seen from the next activation on.
    dm->Database1.execute("update AUGC02CF set CFVALOR = 'N' where PACODIGO = 1 and CFCHAVE = 'SEM_SALTO'");
    dm->Database1.execute("insert into AUGC02CF values (1, 'HISTORICO_LF', 'T')");
    dm->Database1.execute("delete from AUGC02CF where PACODIGO = 1 and CFCHAVE = 'DATA_PROCESSAMENTO'");
    // The table now holds 'N' for SEM_SALTO and 'T' for HISTORICO_LF, yet the getters still give
    // the earlier answers: true and "N".
    EXPECT_TRUE(dm->SemSaltoDeColunas());
    EXPECT_EQ(dm->HistoricoLivroFiscal(), "N");
    dm->AtivarEmpresa(1);
    EXPECT_FALSE(dm->SemSaltoDeColunas());
    EXPECT_EQ(dm->HistoricoLivroFiscal(), "T");
    EXPECT_EQ(dm->dDataProcessamento, QDate::currentDate());  // the key is gone: today

    // A write belongs to the company active when it is made.
    dm->AtivarEmpresa(2);
    // Company 2 gets its own HISTORICO_LF row, so company 1 must still read "T" after the switch
    // back; a write keyed to the wrong company would show "C" there.
    dm->GravarConfigEmpresa("HISTORICO_LF", "C");
    EXPECT_EQ(dm->HistoricoLivroFiscal(), "C");
    dm->AtivarEmpresa(1);
    EXPECT_EQ(dm->HistoricoLivroFiscal(), "T");
}

// A setting has to become durable at once without carrying along whatever the user has half done.
// The test leaves two changes pending, writes a setting, and looks at the result from both sides
// of the transaction.
TEST_F(BaseTest, WritingACompanySettingCommitsThatSettingAndNothingElse)
{
    // Work of the shared transaction that nobody has committed yet.
    dm->Database1.execute("insert into AUGC19CC (CCCODIGO, CCDESCRICAO) values (90, 'Pendente')");
    // This pending change is in the same table as the setting written below, on another row, so
    // the write must neither wait for it nor commit it.
    dm->Database1.execute("update AUGC02CF set CFVALOR = '2024-05-01' where PACODIGO = 1 and CFCHAVE = 'DATA_PROCESSAMENTO'");
    // A new connection is opened for each question, so the answer can contain nothing but
    // committed data.
    auto seenByOther = [&](const QString& sql) {
        Connection other(params);
        other.open();
        return other.scalar(sql).asString();
    };
    dm->GravarConfigEmpresa("SEM_SALTO", "S");
    EXPECT_TRUE(dm->SemSaltoDeColunas());
    EXPECT_EQ(seenByOther("select CFVALOR from AUGC02CF where PACODIGO = 1 and CFCHAVE = 'SEM_SALTO'"), "S");
    EXPECT_EQ(seenByOther("select count(*) from AUGC19CC where CCCODIGO = 90"), "0");
    // The other connection still reads the old date, because the update to '2024-05-01' belongs to
    // the uncommitted shared transaction.
    EXPECT_EQ(seenByOther("select CFVALOR from AUGC02CF where PACODIGO = 1 and CFCHAVE = 'DATA_PROCESSAMENTO'"),
              "2024-03-01");
    // The shared transaction sees the setting at once and keeps its own work pending.
    EXPECT_EQ(scalar("select CFVALOR from AUGC02CF where PACODIGO = 1 and CFCHAVE = 'SEM_SALTO'").asString(), "S");
    EXPECT_TRUE(dm->IBTransaction1().hasPendingWork());
    EXPECT_EQ(scalar("select count(*) from AUGC19CC where CCCODIGO = 90").asInt(), 1);
}

// The lookup helpers build a select from a column, a table and an optional condition. Values
// travel as parameters, and a missing row or an SQL null comes back as an empty text or zero, so
// callers need no null check.
TEST_F(BaseTest, DataHelpersWithConditionsAndOnEmptyTables)
{
    const Params acc{{"c", 5}};
    EXPECT_EQ(CarregaDado("PCDESCRICAO", "ACBC15PC", "where PCCODIGO = :c", acc), "Caixa Geral");
    EXPECT_EQ(CarregaDado("PCDESCRICAO", "ACBC15PC", "where PCCODIGO = :c", {{"c", 99999}}), "");
    EXPECT_EQ(CarregaDado("LCVALORDEBITO", "ACBM19LC", "where LCSEQUENCIA = 1"), "50000");
    // Debits less credits of company 1 come to exactly zero, since the sample's books balance.
    EXPECT_EQ(CarregaNumero("sum(LCVALORDEBITO) - sum(LCVALORCREDITO)", "ACBM19LC", "where PACODIGO = 1"), Scaled());
    // A sum over an empty table is null in SQL, and the helper hands it back as zero.
    EXPECT_EQ(CarregaNumero("sum(LGCODIGO)", "AUGC04LG"), Scaled());
    EXPECT_EQ(CarregaNumeroInteiro("count(*)", "ACBM19LC", "where LCTIPO = :t", {{"t", "P"}}), 17);
    // The first argument may be an expression, even one led by a row limit, so it goes into the
    // select as written and must come from the program and not from typed text.
    EXPECT_EQ(CarregaNumeroInteiro("First 1 coalesce(LCCONTRAPARTIDASEQ, 0)", "ACBM19LC",
                                   "where LCSEQUENCIA = 1 order by LCSEQUENCIA"),
              2);
    EXPECT_EQ(CarregaNumeroInteiro("count(*)", "AUGC04LG"), 0);
    EXPECT_EQ(CarregaVariosDados("CCDESCRICAO", "AUGC19CC", "order by CCCODIGO", " ; "),
              "Administrativo ; Comercial ; Logística e Depósito");
    // With no rows the highest value is 0, so a caller that adds one starts numbering at 1.
    EXPECT_EQ(MaximoDado("LGCODIGO", "AUGC04LG"), 0);
    EXPECT_EQ(MaximoDado("LCSEQUENCIA", "ACBM19LC"), 34);
    EXPECT_EQ(MaximoDado("PCCODIGO", "ACBC15PC", "where PCTIPO = :t", {{"t", "S"}}),
              CarregaNumeroInteiro("max(PCCODIGO)", "ACBC15PC", "where PCTIPO = 'S'"));
    EXPECT_EQ(ContadorDados("LCTIPO", "ACBM19LC", "C"), 17);
    // The extra condition is appended to the column test, which is why it begins with " and".
    EXPECT_EQ(ContadorDados("LCTIPO", "ACBM19LC", "C", " and LCLOTE = :l", {{"l", 1}}), 1);
    // An empty column name drops the column test and counts the whole table: 17 entries of type C
    // and 17 of type P make 34.
    EXPECT_EQ(ContadorDados("", "ACBM19LC", Value()), 34);
    EXPECT_EQ(TotalRegistros("AUGC19CC"), 3);
    EXPECT_EQ(TotalRegistros("AUGC04LG"), 0);

    // Hostile values stay data; table and column names must be names.
    const QString hostile = "'; delete from ACBM19LC; --";
    // Bound as a value, the text is compared with the descriptions and matches none; its quote
    // does not end the literal.
    EXPECT_EQ(ContadorDados("PCDESCRICAO", "ACBC15PC", hostile), 0);
    EXPECT_EQ(CarregaDado("PCDESCRICAO", "ACBC15PC", "where PCDESCRICAO = :d", {{"d", hostile}}), "");
    // Names cannot be bound as parameters, so anything that is not a plain name is refused before
    // it reaches the database.
    EXPECT_THROW(TotalRegistros("ACBM19LC; delete from ACBM19LC"), UsageError);
    EXPECT_THROW(MaximoDado("1); delete from ACBM19LC; --", "ACBM19LC"), UsageError);
    // The count is still 34, so none of the deletes embedded in the texts above ran.
    EXPECT_EQ(TotalRegistros("ACBM19LC"), 34);

    // The primary-key check warns and aborts.
    driver.expectWarning("Já existe um registro com o código 5.");
    EXPECT_THROW(VerificaChavePrimaria("PCCODIGO", "ACBC15PC", 5), ctb::Abort);
    // No warning is announced here: a code not in use must pass without a message or an exception.
    VerificaChavePrimaria("PCCODIGO", "ACBC15PC", 99999);

    auto q = CriarIbQuery();
    q->setSql("select * from AUGC19CC where CCCODIGO > :c");
    q->setParam("c", 1);
    // The parameter is replaced by its value for display: ":c" with 1 becomes "> 1".
    EXPECT_EQ(GetSQLtextComParametros(*q), "select * from AUGC19CC where CCCODIGO > 1");
    EXPECT_EQ(DateToSQL(QDate(2024, 3, 7)), "'2024-03-07'");
    // The end-of-day form carries the last fraction of a second, so a "<=" comparison takes in the
    // whole of 7 March.
    EXPECT_EQ(DateTimeFimToSQL(QDate(2024, 3, 7)), "'2024-03-07 23:59:59.9999'");
}

// CodigoCadastralDisponivel finds a code for a new record, either the first gap from 1 up or the
// one after the highest, formats it with the mask, and returns an empty text when the result would
// pass the given limit.
TEST_F(BaseTest, TheLowestFreeCodeFillsTheFirstGap)
{
    // Cost centres 1, 2 and 3 exist; 4 and 6 are added, so 5 is the gap. Payable
    // numbers are text, beside a number of another system.
    dmGlobal->Database1.execute("insert into AUGC19CC (CCCODIGO) values (4)");
    dmGlobal->Database1.execute("insert into AUGC19CC (CCCODIGO) values (6)");
    // The table is emptied so that the five numbers inserted below are the only ones taking part
    // in the search.
    dmGlobal->Database1.execute("delete from ACPC6001");
    for (const char* numero : {"0000001", "0000002", "0000004", "NF-0003", "12"})
        dmGlobal->Database1.execute("insert into ACPC6001 (PGLOCAL, NUMERO_DOCUMENTO, CODIGO_FORNECEDOR, "
                                    "SEQUENCIA_DOCUMENTO) values ('01', :n, '00901', '01')",
                                    {{"n", numero}});
    // With codes 1, 2, 3, 4 and 6 the first gap is 5, and past the highest is 7. A limit of 4
    // leaves no gap and gives "". Leaving 3 out by condition makes 3 look free. Of the text
    // numbers, "NF-0003" does not count as a number, so 3 is the gap, while "12" does, so past the
    // highest is 13.
    struct Case {
        const char* table;
        const char* column;
        const char* mask;
        // The limit is 64 bits wide because one case passes 9999999999, which does not fit in an
        // int.
        qint64 highest;
        const char* condition;
        Params params;
        bool aposMaior;  // the flag: past the highest instead of the first gap
        const char* expected;
    } cases[] = {
        {"AUGC19CC", "CCCODIGO", "00000", 99999, "", {}, false, "00005"},
        {"AUGC19CC", "CCCODIGO", "", 99999, "where CCCODIGO <> :c", {{"c", 3}}, false, "3"},
        {"AUGC19CC", "CCCODIGO", "000", 99999, "where CCCODIGO > :c", {{"c", 1}}, false, "001"},
        {"AUGC19CC", "CCCODIGO", "00000", 4, "", {}, false, ""},
        {"AUGC19CC", "CCCODIGO", "00000", 5, "", {}, false, "00005"},
        {"AUGC19CC", "CCCODIGO", "", 9999999999LL, "where CCCODIGO < 6", {}, false, "5"},
        {"AUGC04LG", "LGCODIGO", "0000000", 9999999, "", {}, false, "0000001"},
        {"AUGC19CC", "CCCODIGO", "00000", 99999, "", {}, true, "00007"},
        {"AUGC19CC", "CCCODIGO", "", 99999, "where CCCODIGO < :c", {{"c", 4}}, true, "4"},
        {"AUGC19CC", "CCCODIGO", "", 6, "", {}, true, ""},
        {"ACPC6001", "NUMERO_DOCUMENTO", "0000000", 9999999, "", {}, false, "0000003"},
        {"ACPC6001", "numero_documento", "0000000", 9999999, "", {}, true, "0000013"},
        {"ACPC6001", "NUMERO_DOCUMENTO", "0000000", 12, "", {}, true, ""},
        {"ACPC6001", "NUMERO_DOCUMENTO", "0000000", 9999999, "where CODIGO_FORNECEDOR = :f", {{"f", "00902"}}, true,
         "0000001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.condition + (c.aposMaior ? " S" : " N"));
        EXPECT_EQ(CodigoCadastralDisponivel(c.column, c.table, c.mask, c.highest, c.condition, c.params, c.aposMaior),
                  c.expected);
    }
    // The table name is checked even when the rest of the call is in order.
    EXPECT_THROW(CodigoCadastralDisponivel("CCCODIGO", "AUGC19CC; --", "", 9), UsageError);
}

// AdicionaFiltro turns what the user typed into a condition led by " and ", with its values kept
// apart as parameters. Blank input, and zero for an integer column, mean no filter and give an
// empty text.
TEST_F(BaseTest, FiltersCarryTheirValuesAsParameters)
{
    // Mode "I" tests equality, or a caseless like when the text has a percent sign; "C" tests the
    // beginning; "F" makes a range in which either end may be missing. Typed values are converted
    // on the way: "1.234,5" is bound as 1234.5 and "15/03/24" as 2024-03-15. A text is cast to its
    // own length, so "NF 1" gives varchar(4).
    struct Case {
        const char* column;
        const char* v1;
        const char* v2;
        FieldType type;
        const char* mode;
        const char* sql;  // with "?" for each bound value
        QStringList values;
    } cases[] = {
        {"LCLOTE", "5", "", FieldType::Integer, "I", " and LCLOTE = ?", {"5"}},
        {"LCLOTE", "0", "", FieldType::Integer, "I", "", {}},
        {"LCLOTE", " ", "", FieldType::Integer, "I", "", {}},
        {"LCVALORDEBITO", "1.234,5", "", FieldType::Numeric, "I", " and LCVALORDEBITO = ?", {"1234.5"}},
        {"LCDOCUMENTO", "NF 1", "", FieldType::String, "I", " and LCDOCUMENTO = cast(? as varchar(4))", {"NF 1"}},
        {"LCHISTORICO", "%capital%", "", FieldType::String, "I", " and upper(LCHISTORICO) like upper(cast(? as varchar(9)))", {"%capital%"}},
        {"PCORDENACAO", "111", "", FieldType::String, "C", " and PCORDENACAO starting with cast(? as varchar(3))", {"111"}},
        {"LCDATALANCAMENTO", "01/03/2024", "15/03/24", FieldType::Date, "F",
         " and LCDATALANCAMENTO >= ? and LCDATALANCAMENTO <= ?", {"2024-03-01", "2024-03-15"}},
        {"LCDATALANCAMENTO", "", "15/03/2024", FieldType::Date, "F", " and LCDATALANCAMENTO <= ?", {"2024-03-15"}},
        {"LCDATALANCAMENTO", "", "", FieldType::Date, "F", "", {}},
        {"LCSEQUENCIA", "10", "0", FieldType::Integer, "F", " and LCSEQUENCIA >= ?", {"10"}},
        {"X", "o'Brien; drop table T", "", FieldType::String, "I", " and X = cast(? as varchar(21))", {"o'Brien; drop table T"}},
    };
    for (const auto& c : cases) {
        const Filtro f = AdicionaFiltro(c.column, c.v1, c.v2, c.type, c.mode);
        QString sql = f.sql;
        QStringList values;
        // Parameter names are the helper's own business, so the test swaps each one for "?" and
        // compares the values in the order they are listed.
        for (const auto& [name, value] : f.params) {
            sql.replace(":" + name, "?");
            values << value.asString();
        }
        EXPECT_EQ(sql, c.sql) << c.column << " " << c.v1;
        EXPECT_EQ(values, c.values) << c.column << " " << c.v1;
    }
    // Input that cannot be converted raises an error; dropping the filter instead would silently
    // list more rows than the user asked for.
    EXPECT_THROW(AdicionaFiltro("LCLOTE", "12a", "", FieldType::Integer, "I"), DataSetError);
    EXPECT_THROW(AdicionaFiltro("D", "31/02/2024", "", FieldType::Date, "I"), DataSetError);
}

// AlocaFiltro inserts a condition into a finished select and LimpaFiltro takes it out again. The
// place must be found in the outer statement, past subqueries, quoted texts and comments that
// contain the same keywords.
TEST_F(BaseTest, ConditionsMergeAheadOfGroupingAndOrder)
{
    // An existing condition is put in parentheses first. Without them, "A = 1 or B = 2 and X = 1"
    // would apply X = 1 to the second half alone, because "and" binds tighter than "or".
    struct Case {
        const char* sql;
        const char* merged;
    } cases[] = {
        {"select * from T order by A", "select * from T where X = 1 order by A"},
        {"select * from T where A = 1 or B = 2 order by A",
         "select * from T where (A = 1 or B = 2) and (X = 1) order by A"},
        {"select A, count(*) from T where A > 0 group by A having count(*) > 1",
         "select A, count(*) from T where (A > 0) and (X = 1) group by A having count(*) > 1"},
        {"select * from (select first 5 * from T where Y = 'where' order by B) s order by A",
         "select * from (select first 5 * from T where Y = 'where' order by B) s where X = 1 order by A"},
        {"select * from T /* order by */ where A = 1", "select * from T /* order by */ where (A = 1) and (X = 1)"},
    };
    Query q(dm->Database1, "quFiltro");
    for (const auto& c : cases) {
        q.setSql(c.sql);
        AlocaFiltro("X = 1", q);
        EXPECT_EQ(q.sql().simplified(), QString(c.merged)) << c.sql;
        // Clearing must give back the original text exactly, so this comparison is made without
        // simplified(), which the merged text above needs for its spacing.
        LimpaFiltro(q);
        EXPECT_EQ(q.sql(), c.sql);
    }

    // Merged conditions with their values, on real rows: lot 0 lists every lot.
    q.setSql("select LCSEQUENCIA from ACBM19LC where PACODIGO = 1 order by LCSEQUENCIA");
    // Lot "0" yields an empty filter, and merging that must leave the select as it is: all 34
    // entries are listed.
    AlocaFiltro(AdicionaFiltro("LCLOTE", "0", "", FieldType::Integer, "I"), q);
    q.open();
    EXPECT_EQ(q.recordCount(), 34);
    q.close();
    AlocaFiltro(AdicionaFiltro("LCLOTE", "1", "", FieldType::Integer, "I"), q);
    // A second filter is added to the first, not put in its place, and both bring their own
    // parameter; two entries of lot 1 mention "capital" in some letter case.
    AlocaFiltro(AdicionaFiltro("LCHISTORICO", "%CAPITAL%", "", FieldType::String, "I"), q);
    q.open();
    EXPECT_EQ(q.recordCount(), 2);
    q.close();
    // One call removes both merged conditions.
    LimpaFiltro(q);
    EXPECT_EQ(q.sql(), "select LCSEQUENCIA from ACBM19LC where PACODIGO = 1 order by LCSEQUENCIA");

    // Texts longer than their column compare instead of failing: a pattern still
    // matches, an exact text or a huge one matches nothing.
    const struct {
        // The last value is 9001 percent signs, which matches any text and so finds 57 accounts,
        // while 10000 fours equal no level and find none.
        QString value;
        int rows;
    } longer[] = {{"%4%", 13}, {"44", 0}, {QString(10000, u'4'), 0}, {"%" + QString(9000, u'%'), 57}};
    for (const auto& c : longer) {
        q.setSql("select PCCODIGO from ACBC15PC where PACODIGO = 1");
        AlocaFiltro(AdicionaFiltro("PCNIVEL", c.value, "", FieldType::String, "I"), q);
        q.open();
        EXPECT_EQ(q.recordCount(), c.rows) << c.value.left(10).toStdString();
        q.close();
    }
}

// The two switches use different letters: CONVERTER_CTE is on with "S" and BLOQUEIO_PERIODO with
// "T". The match is exact, so lower case leaves both off, and "S" does not turn on the period
// lock.
TEST_F(BaseTest, TheConversionSettings)
{
    struct Case {
        const char *cte, *bloqueio;
        bool converterCTe, bloqueioPeriodo;
    } cases[] = {
        {nullptr, nullptr, false, false}, {"S", "T", true, true}, {"N", "S", false, false}, {"s", "t", false, false},
    };
    for (const auto& c : cases) {  // unset first: the sample company has neither
        if (c.cte) {
            dm->GravarConfigEmpresa("CONVERTER_CTE", c.cte);
            dm->GravarConfigEmpresa("BLOQUEIO_PERIODO", c.bloqueio);
        }
        // Activating again makes the getters answer from the stored rows, and not merely from what
        // the write left in memory.
        dm->AtivarEmpresa(1);
        EXPECT_EQ(dm->ConverterCTe(), c.converterCTe) << (c.cte ? c.cte : "unset");
        EXPECT_EQ(dm->BloqueioPeriodo(), c.bloqueioPeriodo) << (c.bloqueio ? c.bloqueio : "unset");
    }
}

// DeletaRegistrosCommit deletes from several tables under one condition and commits. It works in
// the shared transaction, so the test also checks what happens to earlier pending rows and to a
// dataset open at the time.
TEST_F(BaseTest, DeletingWithCommitKeepsTheSharedTransactionAndOtherDatasets)
{
    for (int nf : {7, 8})
        dm->Database1.execute("insert into ALFM20NF (FMNFCODIGO) values (:n)", {{"n", nf}});
    // Record 7 gets two items and record 8 gets one, so a delete that ignored its condition would
    // show in the counts.
    for (auto [it, nf] : {std::pair{1, 7}, {2, 7}, {3, 8}})
        dm->Database1.execute("insert into ALFM20IT (FMITCODIGO, FMNFCODIGO) values (:i, :n)", {{"i", it}, {"n", nf}});
    // This dataset is left open on its second row; a commit that closed cursors would lose that
    // position.
    auto other = CriarIbQuery();
    other->setSql("select * from AUGC19CC order by CCCODIGO");
    other->open();
    other->next();

    // A bad table in the list undoes the deletes made before it.
    EXPECT_THROW(DeletaRegistrosCommit({"ALFM20IT", "ALFM20NF; delete from ACBM19LC"}, "where FMNFCODIGO = :c",
                                       {{"c", 7}}),
                 UsageError);
    // Both items are back although the first table in the list was valid. The undo reaches only to
    // the start of the call, since the rows inserted above, still uncommitted, survive it.
    EXPECT_EQ(scalar("select count(*) from ALFM20IT where FMNFCODIGO = 7").asInt(), 2);

    DeletaRegistrosCommit({"ALFM20IT", "ALFM20NF"}, "where FMNFCODIGO = :c", {{"c", 7}});
    Connection second(params);
    second.open();
    EXPECT_EQ(second.scalar("select count(*) from ALFM20IT where FMNFCODIGO = 7").asInt(), 0);
    EXPECT_EQ(second.scalar("select count(*) from ALFM20NF where FMNFCODIGO = 7").asInt(), 0);
    // The rest, posted before, is durable too; the open dataset stays where it was.
    EXPECT_EQ(second.scalar("select count(*) from ALFM20IT").asInt(), 1);
    EXPECT_EQ(second.scalar("select count(*) from ALFM20NF").asInt(), 1);
    EXPECT_TRUE(other->isActive());
    // Still on cost centre 2, where next() left it before the commit.
    EXPECT_EQ(other->fieldByName("CCCODIGO").asInteger(), 2);
    EXPECT_FALSE(dm->IBTransaction1().hasPendingWork());
}

// What the shared transaction still holds when the data module goes (items posted in
// a dialog that commits on closing) is committed on a normal way out, and rolled back
// when the program ends on a signal with nobody to finish it.
TEST_F(BaseTest, TheDataModuleCommitsOnItsWayOutUnlessTheProgramEndsOnASignal)
{
    // The two passes differ in policy alone: SaveFirst must leave record 7 stored (one row), Drop
    // must leave no record 8.
    for (auto [policy, nf, stored] : {std::tuple{PendingRowPolicy::SaveFirst, 7, 1}, {PendingRowPolicy::Drop, 8, 0}}) {
        SCOPED_TRACE(nf);
        // The first pass ends with the data module destroyed, so the second has to build a new one
        // on the same database.
        if (!dm)
            dm = std::make_unique<TdmGlobal>(params, dir.filePath("maquina.ini"));
        dm->Database1.execute("insert into ALFM20NF (FMNFCODIGO) values (:n)", {{"n", nf}});
        // The policy is shared by the whole process and is consulted while the module is
        // destroyed, so it is set before reset() and put back to Fail straight after, before it
        // can affect another test.
        setPendingRowPolicy(policy);
        dm.reset();
        setPendingRowPolicy(PendingRowPolicy::Fail);
        // With the module gone the fixture's scalar() cannot be used, and a separate connection
        // shows what was really stored.
        Connection second(params);
        second.open();
        EXPECT_EQ(second.scalar("select count(*) from ALFM20NF where FMNFCODIGO = :n", {{"n", nf}}).asInt(), stored);
    }
}

TEST(BaseMemory, SpareMemoryGoesBackToTheSystem)
{
    // AddressSanitizer replaces the C library's heap, which has nothing to trim then.
    if (ctb::test::sanitizerBuild)
        GTEST_SKIP() << "the sanitizer's allocator replaces the heap the trim works on";
    // Runs of small blocks freed between blocks still in use leave whole free
    // pages inside the heap, which only a trim gives back.
    std::vector<std::unique_ptr<char[]>> blocks;
    // About 20 MB in small blocks, so that they come from the heap in long neighbouring stretches.
    for (int i = 0; i < 20000; ++i)
        blocks.emplace_back(new char[1000]);
    // One block in twenty stays, which leaves gaps of 19 blocks, some 19,000 bytes, or several
    // whole 4096-byte pages between blocks in use.
    for (size_t i = 0; i < blocks.size(); ++i)
        if (i % 20 != 0)
            blocks[i].reset();
    EXPECT_TRUE(TrimAppMemorySize());
}

// A lock row names a company, a module and a first and last day, both included. The check uses the
// active company, here company 1, and warns when it finds a lock.
TEST_F(BaseTest, ThePeriodLock)
{
    auto lock = [&](int company, const char* module, QDate from, QDate to) {
        dm->Database1.execute("insert into AUGC03BP values (:c, :m, :f, :t)",
                              {{"c", company}, {"m", module}, {"f", from}, {"t", to}});
    };
    lock(1, "CB", QDate(2024, 1, 1), QDate(2024, 1, 31));
    lock(1, "", QDate(2024, 3, 1), QDate(2024, 3, 10));
    lock(2, "CB", QDate(2024, 2, 1), QDate(2024, 2, 29));
    // A lock with an empty module holds for any module, so 5 March is locked for "LF"; a question
    // with an empty module meets any module's lock, so 15 January is locked too. Module letters
    // match in either case. 15 February is open because that lock belongs to company 2, and a null
    // date is not locked.
    struct Case {
        QDate date;
        const char* module;
        bool locked;
    } cases[] = {
        {QDate(2024, 1, 15), "CB", true},  {QDate(2024, 1, 31), "CB", true}, {QDate(2024, 1, 15), "LF", false},
        {QDate(2024, 1, 15), "", true},    {QDate(2024, 2, 15), "CB", false}, {QDate(2024, 3, 5), "LF", true},
        {QDate(2024, 3, 11), "CB", false}, {QDate(2023, 12, 31), "", false},  {QDate(2024, 1, 15), "cb", true},
        {QDate(), "CB", false},
    };
    for (const auto& c : cases) {
        // A locked date is told once, with the date asked.
        if (c.locked)
            driver.expectWarning("Período bloqueado para alterações: " + c.date.toString("dd/MM/yyyy") + ".");
        EXPECT_EQ(VerificaBloqueioAlteracao(c.date, c.module), c.locked) << c.date.toString().toStdString() << c.module;
        // No announced dialog may be left over: had the warning failed to appear, it would still
        // be waiting here and upset the next case.
        EXPECT_EQ(driver.pending(), 0u);
    }
}

// A run's entry lock: the dates noted (written, or of stored entries taken out)
// are matched against the periods locked for accounting of their own company;
// a run that meets any stops before it writes, naming each period once.
TEST_F(BaseTest, ARunMeetingALockedPeriodIsRefusedNamingIt)
{
    // The entry first: once its period is locked, nothing writes into it.
    dm->Database1.execute("insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCLOTE, LCVALORDEBITO, LCVALORCREDITO, "
                          "LCDATALANCAMENTO, PACODIGO) values (99001, 5, 1, 1, 0, '2024-03-05', 1)");
    // The four locks cover the distinctions tested: accounting, every module, another module, and
    // another company.
    dm->Database1.execute("insert into AUGC03BP select 1, 'CB', date '2024-01-01', date '2024-01-31' from rdb$database "
                          "union all select 1, '', date '2024-03-01', date '2024-03-10' from rdb$database "
                          "union all select 1, 'LF', date '2024-05-01', date '2024-05-31' from rdb$database "
                          "union all select 2, 'CB', date '2024-02-01', date '2024-02-29' from rdb$database");
    const QString nada = QStringLiteral(". Nada foi lançado nem excluído.");
    struct Case {
        const char* name;
        // Dates are noted with their company, so one run can touch several companies, and each is
        // compared with its own locks.
        std::vector<std::pair<int, QDate>> dates;
        bool stored;  // entry 99001, of 05/03/2024, taken out too
        QString message;  // empty: the run goes on
        // Periods the run was asked to cover, whatever days its rows fall on.
        std::vector<std::tuple<int, QDate, QDate>> periods = {};
    } cases[] = {
        {"open days, an LF lock, another company's open day", {{1, QDate(2024, 2, 10)}, {1, QDate(2024, 5, 10)},
                                                               {2, QDate(2024, 1, 10)}}, false, {}},
        {"a locked day, twice", {{1, QDate(2024, 1, 31)}, {1, QDate(2024, 1, 1)}}, false,
         "Período bloqueado para alterações: 01/01/2024 a 31/01/2024" + nada},
        {"a stored entry of a period locked for every module", {{1, QDate(2024, 4, 1)}}, true,
         "Período bloqueado para alterações: 01/03/2024 a 10/03/2024" + nada},
        {"several, another company's named", {{2, QDate(2024, 2, 29)}, {1, QDate(2024, 1, 2)}}, true,
         "Períodos bloqueados para alterações: 01/01/2024 a 31/01/2024, 01/03/2024 a 10/03/2024, "
         "01/02/2024 a 29/02/2024 (empresa 2)" + nada},
        {"no day", {{1, QDate()}}, false, {}},
        {"a period asked over a lock, no row in it", {}, false,
         "Período bloqueado para alterações: 01/03/2024 a 10/03/2024" + nada,
         {{1, QDate(2024, 2, 15), QDate(2024, 3, 1)}}},
        {"a period asked beside the locks, and one day asked", {}, false, {},
         {{1, QDate(2024, 2, 1), QDate(2024, 2, 29)}, {1, QDate(2024, 3, 11), QDate()}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, since it gathers dates until Verificar is called and would
        // otherwise carry them over.
        BloqueioLancamentos bloqueio;
        for (const auto& [company, date] : c.dates)
            bloqueio.Data(company, date);
        // Without an end the period is a single day; 11 March, the day after the lock ends, must
        // pass.
        for (const auto& [company, from, to] : c.periods)
            bloqueio.Periodo(company, from, to.isValid() ? std::optional<QDate>(to) : std::nullopt);
        // The object looks up the date and company of stored entries itself from the condition, so
        // it has to be called while the rows still exist.
        if (c.stored)
            bloqueio.Lancamentos("LCSEQUENCIA = :s", {{"s", 99001}});
        if (c.message.isEmpty()) {
            EXPECT_NO_THROW(bloqueio.Verificar());
            continue;
        }
        driver.expectWarning(c.message);
        EXPECT_THROW(bloqueio.Verificar(), Abort);
        EXPECT_EQ(driver.pending(), 0u);
    }
}

// InserirCtbLancamento writes one ledger row from a filled structure, returns its sequence number,
// and leaves the commit to the caller, so that several entries can stand or fall together.
TEST_F(BaseTest, TheEntryRoutineStoresItsPositionsAndCommitsNothing)
{
    DadosLancamento d;
    d.conta = 5;
    d.lote = 7;
    d.historico = "Lançamento de teste";
    d.debito = *Currency::parse("123.45");
    d.data = QDate(2024, 3, 20);
    d.documento = "DOC12345XYZ";  // 8 characters kept
    d.contraPartida = 30;
    // Zero is not treated alike everywhere: here it is stored as 0, while a zero historicoCodigo
    // or centroCusto below becomes null.
    d.contraPartidaSequencia = 0;
    d.empresa = 1;
    d.historicoCodigo = 0;
    d.centroCusto = 0;
    d.filialCaixa = "02";
    d.movimentoCaixa = 9876;
    d.contraPartidaCaixa = 55;
    d.vinculoNumero = 12;
    d.vinculoTexto = "5102";
    d.tipo = "C";
    d.movimentoTipo = "FC";
    // The sample ends at sequence 34, so the next entry is 35.
    const int seq = InserirCtbLancamento(d);
    EXPECT_EQ(seq, 35);

    Statement s(dm->Database1, "select * from ACBM19LC where LCSEQUENCIA = :s");
    s.setParam("s", seq);
    s.execute();
    ASSERT_TRUE(s.fetch());
    // Stored columns are compared as text, so amounts appear with the four decimals of Currency,
    // and a null pointer stands for a column that must be null and not just empty.
    struct Expect {
        const char* column;
        const char* value;  // nullptr: null
    } expected[] = {
        {"PCCODIGO", "5"},         {"LCLOTE", "7"},           {"LCHISTORICO", "Lançamento de teste"},
        {"LCVALORDEBITO", "123.4500"}, {"LCVALORCREDITO", "0.0000"}, {"LCDATALANCAMENTO", "2024-03-20"},
        {"LCDOCUMENTO", "DOC12345"}, {"LCCONTRAPARTIDA", "30"},  {"LCCONTRAPARTIDASEQ", "0"},
        {"PACODIGO", "1"},         {"HCCODIGO", nullptr},     {"CCCODIGO", nullptr},
        {"XMCODIGO", "9876"},      {"XMCONTRAPARTIDA", "55"}, {"FMNFCODIGO", "12"},
        {"FMNFMEITCFOP", "5102"},  {"LCTIPO", "C"},           {"LCMOVIMENTOTIPO", "FC"},
        {"LCID", "N"},             {"LCLOCAL", nullptr},      {"LCRECODIGO", nullptr},
    };
    for (const auto& e : expected) {
        const Value v = s.value(e.column);
        if (!e.value)
            EXPECT_TRUE(v.isNull()) << e.column;
        else
            EXPECT_EQ(v.asString(), e.value) << e.column;
    }
    EXPECT_EQ(s.value("LCDATAINCLUSAO").asDate(), QDate::currentDate());
    s.close();

    // The same data with one change: a cost centre other than zero must reach its column, where
    // the first entry left null.
    d.centroCusto = 3;
    const int second = InserirCtbLancamento(d);
    EXPECT_EQ(scalar("select CCCODIGO from ACBM19LC where LCSEQUENCIA = :s", {{"s", second}}).asInt(), 3);

    // Nothing committed: another attachment sees the rows only after the caller commits.
    Connection other(params);
    other.open();
    const QString count = "select count(*) from ACBM19LC where LCSEQUENCIA >= 35";
    EXPECT_EQ(other.scalar(count).asInt(), 0);
    // Committing while retaining the transaction makes both rows visible outside and leaves the
    // shared transaction open for further work.
    dm->IBTransaction1().commitRetaining();
    EXPECT_EQ(other.scalar(count).asInt(), 2);
}

// A closing entry lies on the last day of its date's month with LCID "E"; the
// title key of positions 16 to 19 is stored when given, else null.
TEST_F(BaseTest, TheEntryRoutineStoresClosingEntriesAndTheTitleKey)
{
    // With fimDeMes the day is moved to the month's end: 14 February 2024 becomes the 29th, it
    // being a leap year, and 31 December stays put. Without it the date is stored as given, with
    // "N".
    struct Caso {
        QDate data;
        bool fimDeMes;
        const char *local, *emitente, *pagar, *receber;
        QDate gravada;
        const char* id;
    } casos[] = {
        {QDate(2024, 3, 1), true, "", "", "", "", QDate(2024, 3, 31), "E"},
        {QDate(2024, 2, 14), true, "", "", "", "", QDate(2024, 2, 29), "E"},
        {QDate(2024, 12, 31), true, "", "", "", "", QDate(2024, 12, 31), "E"},
        {QDate(2024, 3, 1), false, "01", "00042", "", "NF123/1", QDate(2024, 3, 1), "N"},
        {QDate(2024, 3, 5), false, "02", "77", "3", "", QDate(2024, 3, 5), "N"},
    };
    for (const auto& c : casos) {
        DadosLancamento d;
        d.conta = 5;
        d.lote = 1;
        d.debito = Currency(10);
        d.data = c.data;
        d.fimDeMes = c.fimDeMes;
        d.empresa = 1;
        d.texto16 = c.local;
        d.texto17 = c.emitente;
        d.texto18 = c.pagar;
        d.texto19 = c.receber;
        const int seq = InserirCtbLancamento(d);
        Statement s(dm->Database1, "select LCDATALANCAMENTO, LCID, LCLOCAL, LCEMITENTE, PGSEQUENCIA, CRSEQUENCIA "
                                   "from ACBM19LC where LCSEQUENCIA = :s");
        s.setParam("s", seq);
        s.execute();
        ASSERT_TRUE(s.fetch());
        const auto where = c.data.toString("dd/MM/yyyy").toStdString();
        EXPECT_EQ(s.value(0).asDate(), c.gravada) << where;
        EXPECT_EQ(s.value(1).asString(), c.id) << where;
        // The order has to match columns 2 to 5 of the select above. An empty text must be stored
        // as null, so the two outcomes are checked separately.
        const char* titulo[] = {c.local, c.emitente, c.pagar, c.receber};
        for (int i = 0; i < 4; ++i) {
            if (*titulo[i])
                EXPECT_EQ(s.value(2 + i).asString(), titulo[i]) << where << " column " << i;
            else
                EXPECT_TRUE(s.value(2 + i).isNull()) << where << " column " << i;
        }
    }
}

// GravaLog writes its line in the shared transaction, so the audit trail cannot report an action
// that was rolled back.
TEST_F(BaseTest, AuditLinesLiveAndDieWithTheirUnit)
{
    {
        // Leaving the block without a commit makes the unit's destructor roll back, and the audit
        // line goes with it.
        UnitOfWork unit(dm->IBTransaction1());
        GravaLog(dm->IbUserName, "Lançamento Incluído:35", "Lote: 1", "ACBM19LC");
    }  // ends without commit
    EXPECT_EQ(TotalRegistros("AUGC04LG"), 0);
    GravaLog("contador", "Alterou Plano de Conta 5", "Cód./Desc.: 5/Caixa", "ACBC15PC", QDate(2024, 3, 7),
             QTime(10, 30));
    Statement s(dm->Database1, "select LGUSUARIO, LGACAO, LGDETALHE, LGTABELA, LGDATA, LGHORA from AUGC04LG");
    s.execute();
    ASSERT_TRUE(s.fetch());
    // The first row fetched is the contador's, as the rolled-back line left nothing behind. The
    // date and time passed in are stored in place of the current moment.
    EXPECT_EQ(s.value(0).asString(), "contador");
    EXPECT_EQ(s.value(1).asString(), "Alterou Plano de Conta 5");
    EXPECT_EQ(s.value(2).asString(), "Cód./Desc.: 5/Caixa");
    EXPECT_EQ(s.value(3).asString(), "ACBC15PC");
    EXPECT_EQ(s.value(4).asDate(), QDate(2024, 3, 7));
    EXPECT_EQ(s.value(5).asTime(), QTime(10, 30));
}

// Covers the message helpers and how a database error becomes a sentence for the user and a line
// in the trace. The driver takes its expectations first because it must answer the dialog while
// the call is still waiting on it.
TEST_F(BaseTest, MessagesAbortsAndExceptionReports)
{
    driver.expectWarning("Valor de débito e/ou crédito inválidos.");
    MostraAviso("Valor de débito e/ou crédito inválidos.", false);
    driver.expectWarning("Centro de Custo Obrigatório");
    // The second argument decides what follows the message: true raises Abort to stop the
    // operation, false, as above, returns to the caller. The announced text need be only a part of
    // the one shown.
    EXPECT_THROW(MostraAviso("Aviso: operação abortada!\rCentro de Custo Obrigatório para Lançamento.", true),
                 ctb::Abort);
    driver.expectError("Data informada inválida.");
    EXPECT_THROW(MostraErro("Data informada inválida."), ctb::Abort);
    driver.expectQuestion("Deseja excluir contra partida?", "Sim");
    // The caption of the chosen button is returned; a question left without a choice, as in the
    // next case, gives an empty text and not the default button.
    EXPECT_EQ(MostraPergunta("Deseja excluir contra partida?", {"Sim", "Não"}, u"Não"), "Sim");
    driver.expectQuestion("Deseja atualizar", "");
    EXPECT_EQ(MostraPergunta("Deseja atualizar o lançamento de contra partida?", {"Sim", "Não"}, u"Não"), "");
    driver.expectLongText("select *");
    MostraAvisoExtenso("SQL", "select * from ACBM19LC");

    std::vector<LinhaLog> trace;
    // The sink captures a local vector by reference, so it must be removed before the test ends;
    // that happens right after the try block.
    DefinirDestinoLog([&](const LinhaLog& l) { trace.push_back(l); });
    try {
        // Cost centre 1 exists in the sample, so the insert breaks the primary key and gives a
        // real engine error to translate.
        dm->Database1.execute("insert into AUGC19CC (CCCODIGO, CCDESCRICAO) values (1, 'Duplicado')");
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(TratarExcecao(e), "Já existe um registro com esta chave.");
        driver.expectError("Erro: Já existe um registro com esta chave.");
        // TratarExcecao above just returned the sentence. This call shows it with "Erro: " in
        // front and writes it to the trace with the method name as mark and the SQL as detail.
        TratarExcecaoBanco("TdmCtb.ExcluirLancamentoContraPartida", e, "insert into AUGC19CC ...");
        EXPECT_FALSE(OperacaoAbortada(e));
    }
    DefinirDestinoLog(nullptr);
    // Exactly one line: turning the error into a sentence must not write to the trace by itself.
    ASSERT_EQ(trace.size(), 1u);
    EXPECT_EQ(trace[0].mark, "[TdmCtb.ExcluirLancamentoContraPartida]");
    EXPECT_EQ(trace[0].text, " EXCEPTION --> Já existe um registro com esta chave.");
    EXPECT_TRUE(trace[0].detail.startsWith("insert into AUGC19CC ..."));
    EXPECT_TRUE(OperacaoAbortada(ctb::Abort()));
    // A dataset error already carries a sentence fit for the user and passes through unchanged.
    EXPECT_EQ(TratarExcecao(DataSetError("Campo 'Conta' deve ter um valor.")), "Campo 'Conta' deve ter um valor.");
}

// The switch is looked at when Log is called, so turning it on takes effect without a restart, and
// while it is off not even an empty file is created.
TEST_F(BaseTest, TheTraceFileIsWrittenOnlyWhenSwitchedOn)
{
    Log("[TdmCtb.DataModuleCreate]", "***INICIO");
    EXPECT_FALSE(QFile::exists(ArquivoLog()));
    dm->ConfigMaquina().setValue("Rastreamento/Ativo", true);
    Log("[quCtbHistoricoOpen]", "select * from ACBC16HC", "");
    // The file is read straight after the call, so Log must have written the line out by the time
    // it returns. The empty third argument adds nothing after the text.
    QFile f(ArquivoLog());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains(" | [quCtbHistoricoOpen] | select * from ACBC16HC\n")) << text.toStdString();
    EXPECT_TRUE(ArquivoLog().startsWith(dm->sCaminhoSistema));
}

// Three ways to bring an amount to two decimals. Trunc2Casas cuts toward zero, Trunc2CasasPrecisao
// does so after absorbing tiny representation errors, and Arredonda2Monetario rounds to nearest
// with an exact half going to the even cent.
TEST(BaseMoney, TruncationAndTheRoundingRule)
{
    // Where they part: 10.00999999 is cut to 10.00 but counts as 10.01 with precision. 12.345
    // rounds to 12.34 and 12.355 to 12.36, both to the even cent, while 12.3451 lies past the half
    // and rounds to 12.35.
    struct Case {
        const char* in;
        const char* trunc;
        const char* precisao;
        const char* arredonda;
    } cases[] = {
        {"10.239", "10.2300", "10.2300", "10.2400"},
        {"12.345", "12.3400", "12.3400", "12.3400"},  // half: to the even cent
        {"12.355", "12.3500", "12.3500", "12.3600"},
        {"12.3451", "12.3400", "12.3400", "12.3500"},
        {"-0.019", "-0.0100", "-0.0100", "-0.0200"},
        {"0.004", "0.0000", "0.0000", "0.0000"},
        {"10.005", "10.0000", "10.0000", "10.0000"},
        {"10.00999999", "10.0000", "10.0100", "10.0100"},  // precision: representation noise absorbed
        {"-2.345", "-2.3400", "-2.3400", "-2.3400"},
    };
    for (const auto& c : cases) {
        const Scaled v = *Scaled::parse(c.in);
        EXPECT_EQ(Currency::fromScaled(Trunc2Casas(v)).toString(), c.trunc) << c.in;
        EXPECT_EQ(Trunc2CasasPrecisao(v).toString(), c.precisao) << c.in;
        EXPECT_EQ(Arredonda2Monetario(v).toString(), c.arredonda) << c.in;
    }
    // The double nearest 1.15 lies slightly below it, and cutting it directly would give 1.14;
    // going through Currency's four decimals first keeps 1.15.
    EXPECT_EQ(Trunc2Casas(Currency::fromDouble(1.15)).toString(), "1.1500");
}

TEST(BaseTexts, MonthNames)
{
    EXPECT_EQ(RetornaMesExtenso(1), "JANEIRO");
    EXPECT_EQ(RetornaMesExtenso(3), QString::fromUtf8("MARÇO"));
    EXPECT_EQ(RetornaMesExtenso(12), "DEZEMBRO");
    // A month outside 1 to 12 gives an empty text and no error.
    EXPECT_EQ(RetornaMesExtenso(0), "");
    EXPECT_EQ(RetornaMesExtenso(13), "");
}

// A text is found by code and domain together, so a valid code of one domain, an unknown code or
// an unknown domain all give an empty text.
TEST(BaseTexts, DomainTextsOfACode)
{
    struct Caso {
        const char *code, *domain, *text;
    } cases[] = {
        {"S", "SIMNAO", "Sim"},
        {"N", "SIMNAO", "Não"},
        {"0", "FRETESEFAZ", "0 - Por conta do Remetente (CIF)"},
        {"1", "FRETESEFAZ", "1 - Por conta do Destinatário (FOB)"},
        {"4", "FRETESEFAZ", "4 - Próprio por conta do Destinatário"},
        {"9", "FRETESEFAZ", "9 - Sem Ocorrência de Transporte"},
        {"5", "FRETESEFAZ", ""},
        {"", "FRETESEFAZ", ""},
        {"S", "FRETESEFAZ", ""},
        {"0", "SIMNAO", ""},
        {"S", "OUTRO", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RetornaSituacaoEquivalente(QString::fromUtf8(c.code), QString::fromUtf8(c.domain)),
                  QString::fromUtf8(c.text))
            << c.code << " " << c.domain;

    // The freight codes run from 0 to 4 and then jump to 9, so there are six entries and the
    // position in the list equals the code only up to 4.
    const QStringList fretes = TiposDeFreteSefaz();
    ASSERT_EQ(fretes.size(), 6);
    EXPECT_EQ(fretes.first(), QString::fromUtf8("0 - Por conta do Remetente (CIF)"));
    EXPECT_EQ(fretes.at(2), QString::fromUtf8("2 - Por conta de Terceiros"));
    EXPECT_EQ(fretes.at(3), QString::fromUtf8("3 - Próprio por conta do Remetente"));
    EXPECT_EQ(fretes.last(), QString::fromUtf8("9 - Sem Ocorrência de Transporte"));
}

// StrToInt accepts surrounding blanks, a single sign and leading zeros, and raises an error for
// anything else, so a mistyped number cannot turn into 0.
TEST(BaseTexts, AWholeNumberTypedOrTheConversionError)
{
    // 2147483647 is the largest int and passes; one more is refused instead of wrapping round.
    // Separators are refused as well, so "1.000" is not read as a thousand, and so are digits
    // outside ASCII.
    const struct {
        QString texto;
        std::optional<int> valor;
    } casos[] = {
        {"005", 5},     {" 7 ", 7},   {"-12", -12},  {"+3", 3},        {"2147483647", 2147483647},
        {"", {}},       {"  ", {}},   {"x", {}},     {"1,5", {}},      {"1.000", {}},
        {"7a", {}},     {"+", {}},    {"--1", {}},   {"2147483648", {}}, {"\u0661\u0662", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        if (c.valor) {
            EXPECT_EQ(StrToInt(c.texto), *c.valor);
            continue;
        }
        try {
            StrToInt(c.texto);
            ADD_FAILURE() << "accepted";
        } catch (const ctb::db::DataSetError& e) {
            // The message quotes the text as typed, blanks included.
            EXPECT_EQ(e.text(), "'" + c.texto + "' não é um valor inteiro válido.");
        }
    }
}

// The result has exactly the width asked for, because fixed-width files find a field by its
// position: short texts are filled and long ones lose their end.
TEST(BaseTexts, FixedWidthFieldsAreExactlyTheirWidth)
{
    struct Caso {
        QString obtido, esperado;
    };
    // In the form with a filler, true puts it on the left ("00012") and false on the right
    // ("12--"); an empty filler means blanks. RetornaCampoTamanhoCaracter fills on the left and
    // its Esquerda variant on the right, so "12" becomes "12000". Text that is too long keeps its
    // beginning in either case.
    const std::vector<Caso> casos = {
        {RetornaCampoTamanho("abc", 5), "abc  "},
        {RetornaCampoTamanho("abcdef", 3), "abc"},
        {RetornaCampoTamanho("", 3), "   "},
        {RetornaCampoTamanho("x", 0), ""},
        {RetornaCampoTamanho("12", "0", 5, true), "00012"},
        {RetornaCampoTamanho("12", "-", 4, false), "12--"},
        {RetornaCampoTamanho("", "-", 3, false), "---"},
        {RetornaCampoTamanho("12", "", 4, true), "  12"},
        {RetornaCampoTamanhoCaracter("123", 6, "0"), "000123"},
        {RetornaCampoTamanhoCaracter("1234567", 6, "0"), "123456"},
        {RetornaCampoTamanhoCaracterEsquerda("12", 5, "0"), "12000"},
        {RetornaCampoTamanhoCaracterEsquerda(QString::fromUtf8("ação"), 2, " "), QString::fromUtf8("aç")},
        // Counted in the code page's bytes: an accent typed as a mark is one, the rest as the file holds it.
        {RetornaCampoTamanho(QStringLiteral("e\u0301x"), 3), QString::fromUtf8("éx ")},
        {RetornaCampoTamanho(test::kTextoHostil, 40), QString::fromLatin1(test::kHostilComBrancos).leftJustified(40)},
        {RetornaCampoTamanho(test::kTextoHostil, "0", 16, true), QString::fromLatin1(test::kHostilComBrancos.left(16))},
    };
    for (const auto& c : casos)
        EXPECT_EQ(c.obtido, c.esperado) << c.esperado.toStdString();
}

// CodigosEntreAspas reads a typed list such as '01', '02' into separate codes, so the caller works
// with values and not with a piece of SQL.
TEST(BaseTexts, ListsOfQuotedCodes)
{
    struct Caso {
        QString texto;
        // No value means the text is not a well-formed list, which differs from an empty list, the
        // answer for blank input.
        std::optional<QStringList> codigos;
    };
    // A doubled quote inside a code stands for one quote, so '0''1' is the code 0'1, and '' is one
    // empty code. A missing or extra comma, an unclosed quote or any words after a code refuse the
    // whole text, not just the bad part.
    const Caso casos[] = {
        {"'01', '02'", QStringList{"01", "02"}},
        {"'05102','06102' ", QStringList{"05102", "06102"}},
        {"", QStringList{}},
        {"   ", QStringList{}},
        {"'0''1'", QStringList{"0'1"}},
        {"''", QStringList{""}},
        {"01", std::nullopt},
        {"'01' or 1=1", std::nullopt},
        {"'01',,", std::nullopt},
        {"'01',", std::nullopt},
        {",'01'", std::nullopt},
        {"'01' '02'", std::nullopt},
        {"'01", std::nullopt},
        {"'0'1'", std::nullopt},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(CodigosEntreAspas(c.texto), c.codigos) << c.texto.toStdString();
}

// Follows one cost centre through insert, save, cancel and delete with the helpers the screens
// use, then checks the display mask and the operation type lookup.
TEST_F(BaseTest, RecordActionsAndFieldHelpers)
{
    Query q(dm->Database1, "quCC");
    q.setSql("select * from AUGC19CC order by CCCODIGO");
    // The OLD_ parameters carry the key as it was when read, so a row is still found if its code
    // was edited.
    q.setUpdateSql({"update AUGC19CC set CCDESCRICAO = :CCDESCRICAO where CCCODIGO = :OLD_CCCODIGO",
                    "insert into AUGC19CC (CCCODIGO, CCDESCRICAO) values (:CCCODIGO, :CCDESCRICAO)",
                    "delete from AUGC19CC where CCCODIGO = :OLD_CCCODIGO", {}});
    q.open();
    InserirRegistro(q);
    q.fieldByName("CCDESCRICAO").setRequired(true);
    q.fieldByName("CCDESCRICAO").setDisplayLabel("Descrição");
    // The warning names the field by its display label, which the user sees on screen, and not by
    // its column name.
    driver.expectWarning("Campo obrigatório não informado: Descrição.");
    EXPECT_THROW(AvisaCamposObrigatorio(q, true), ctb::Abort);
    q.fieldByName("CCCODIGO").setValue(4);
    q.fieldByName("CCDESCRICAO").setValue("Financeiro");
    SalvarAlteracoes(q);
    EXPECT_EQ(TotalRegistros("AUGC19CC"), 4);
    q.edit();
    q.fieldByName("CCDESCRICAO").setValue("mudado");
    // Cancelling drops the edit, so the stored description "Financeiro" is back in the field.
    CancelarAlteracoes(q);
    EXPECT_EQ(q.fieldByName("CCDESCRICAO").asString(), "Financeiro");
    // Only a modified row is written: an untouched edit or insert is just cancelled.
    int posts = 0;
    q.beforePost = [&](DataSet&) { ++posts; };
    q.edit();
    SalvarAlteracoes(q);
    InserirRegistro(q);
    SalvarAlteracoes(q);
    // Neither save reached the post, yet the dataset is back in browse state, so an untouched
    // insert leaves no blank row behind.
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(q.state(), DataSetState::Browse);
    EXPECT_EQ(TotalRegistros("AUGC19CC"), 4);
    // The hook refers to the local counter, so it is taken off once the counting is done.
    q.beforePost = nullptr;

    // ExcluirRegistro asks first, and an answer other than "Sim" must leave the row; the count
    // stays at 4 here and drops to 3 after the second question.
    driver.expectQuestion("Deseja excluir o registro corrente ?", "Não");
    ExcluirRegistro(q);
    EXPECT_EQ(TotalRegistros("AUGC19CC"), 4);
    driver.expectQuestion("Deseja excluir o registro corrente ?", "Sim");
    ExcluirRegistro(q);
    EXPECT_EQ(TotalRegistros("AUGC19CC"), 3);

    Query t(dm->Database1, "quImposto");
    t.setSql("select IMCODIGO, IMALIQUOTA from ALFC30IM order by IMCODIGO");
    t.open();
    SetaMascaraField(t);
    // The mask goes to the decimal rate and not to the code, which would otherwise be shown with
    // separators and decimals.
    EXPECT_EQ(t.fieldByName("IMALIQUOTA").displayFormat(), "###,###,##0.00");
    EXPECT_TRUE(t.fieldByName("IMCODIGO").displayFormat().isEmpty());

    dm->Database1.execute("insert into AFVC0901 (COD_OP, TIPO_OP) values ('5102', 'A')");
    EXPECT_EQ(TipoOperacao("5102"), "A");
    // The code is compared as a value, so the quoted condition inside it selects no row and the
    // answer is empty.
    EXPECT_EQ(TipoOperacao("x' or '1'='1"), "");
}

// An observer, while set, receives the dataset and event name of each HalvDevVerificarEvento call.
// After nullptr the second call goes unrecorded, which also ends the use of the local vector it
// refers to.
TEST_F(BaseTest, TheSiblingHookCanBeWatched)
{
    Query q(dm->Database1, "quCtbLancVar");
    std::vector<QString> events;
    ObservarVerificarEvento([&](DataSet& d, const QString& e) { events.push_back(d.name() + ":" + e); });
    HalvDevVerificarEvento(q, "ONNEWRECORD");
    ObservarVerificarEvento(nullptr);
    HalvDevVerificarEvento(q, "AFTERPOST");
    EXPECT_EQ(events, std::vector<QString>{"quCtbLancVar:ONNEWRECORD"});
}

// Window and grid layouts are stored under the object's name, so a later object with the same name
// takes them up. The progress window is one shared instance steered by command words.
TEST_F(BaseTest, PlacementGridLayoutAndTheProgressWindow)
{
    {
        // The first form is gone before the second is made, so the size can come only from the
        // stored settings.
        ctb::ui::Form f("fmTeste");
        f.setGeometry(120, 130, 420, 300);
        SalvarConfiguracaoJanela(f);
    }
    ctb::ui::Form again("fmTeste");
    CarregarConfiguracaoJanela(again);
    EXPECT_EQ(again.size(), QSize(420, 300));

    QTableView grid;
    grid.setObjectName("dbgdTeste");
    QStandardItemModel model(2, 3);
    grid.setModel(&model);
    grid.setColumnWidth(1, 222);
    SalvarConfiguracaoDBGrid(grid, false);
    grid.setColumnWidth(1, 50);
    // The flag picks the direction: false saved the width 222 above, true loads it again over the
    // 50 set in between.
    SalvarConfiguracaoDBGrid(grid, true);
    EXPECT_EQ(grid.columnWidth(1), 222);

    // "Mostrar" shows the window and takes the first argument as the number of steps; the later
    // commands pass 0, which must leave that maximum alone.
    PreparaSplashForm(3, "Aguarde. Consultando Dados do Relatório.. ", "Mostrar");
    EXPECT_TRUE(SplashForm().isVisible());
    EXPECT_EQ(SplashForm().gauge()->maximum(), 3);
    PreparaSplashForm(0, "Passo 1", "Incrementar");
    PreparaSplashForm(0, "Passo 2", "Inc");
    // "Incrementar" and its short form "Inc" both move on by one step, so two calls give position
    // 2, and the text is that of the latest call.
    EXPECT_EQ(SplashForm().position(), 2);
    EXPECT_EQ(SplashForm().text(), "Passo 2");
    PreparaSplashForm(0, "", "Ocultar");
    EXPECT_FALSE(SplashForm().isVisible());
}

// Both settings are tidied when read: blanks are trimmed, the IPI letter is put in upper case, and
// a blank default state falls back to the state of the active company.
TEST_F(BaseTest, TheConversionIPIAndDefaultStateSettings)
{
    // " n " gives "N", and with no default state the company's RS is used. In the last case the
    // setting is blank and the company's state is null, so the answer is empty. The unset case
    // comes first because settings written by later ones stay in the database.
    struct Case {
        const char *ipi, *uf, *empresaUF;
        QString ipiLF, ufPadrao;
    } cases[] = {
        // Unset: no IPI rule, and the processed company's state.
        {nullptr, nullptr, "SC", "", "SC"},
        {"I", "PR", "SC", "I", "PR"},
        {" n ", "", "RS", "N", "RS"},
        {"x", "  ", nullptr, "X", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ipi ? c.ipi : "unset");
        if (c.ipi) {
            dm->GravarConfigEmpresa("IPI_LF", c.ipi);
            dm->GravarConfigEmpresa("UF_PADRAO", c.uf);
        }
        // The state is changed directly in the table, so the activation that follows is needed to
        // load it.
        dm->Database1.execute("update AUGC01PA set PAEMPUF = :uf where PACODIGO = 1",
                              {{"uf", c.empresaUF ? ctb::db::Value(c.empresaUF) : ctb::db::Value()}});
        dm->AtivarEmpresa(1);
        EXPECT_EQ(dm->IpiLivroFiscal(), c.ipiLF);
        EXPECT_EQ(dm->UFPadrao(), c.ufPadrao);
    }
}
