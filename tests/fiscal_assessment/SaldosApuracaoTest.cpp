// The ICMS and IPI balance section through the routine with amounts, over rows
// of AUGC80SPSLTR the tests write: its lines, the accumulated balance, the
// store, the corrections and the list of stored months.

#include "SecaoSaldosFixture.h"
#include "DbError.h"
#include "Statement.h"
#include "udmRelCTB.h"
#include "uLFSaldosApuracao.h"
#include "uSaldosTransportar.h"

#include <QRegularExpression>

using namespace ctb;
using namespace ctb::fiscal_assessment;
using ctb::db::Value;

namespace {

// Dereferences the parse result directly, so the text has to be a valid amount. The tests pass
// plain numbers such as "600" or "-100", not the "1.000,00" form the report prints.
Currency c(const char* texto) { return *Currency::parse(texto); }
// A label and an amount as the section lays them: 65 + 21.
QString valor(const char* rotulo, const char* quantia)
{
    // leftJustified pads but does not cut, so a label longer than 65 characters would push the
    // amount out of its column. acumulado() relies on the same 65 when it takes the amount from a
    // line.
    return QString::fromUtf8(rotulo).leftJustified(65) + QString::fromUtf8(quantia).rightJustified(21);
}
// Titles and difference lines are padded to 300, the width of Regua and Branco, and the
// comparisons are exact, trailing blanks included.
QString titulo(const QString& t) { return t.leftJustified(300); }
const QString Regua(300, u'-');
const QString Branco(300, u' ');
const QString Marca = "[TfmLFRelatorios64.ImprimirSaldosRelApuracao]";

// The month's amounts, in the routine's order.
struct Mes {
    // outrosDeb carries its sign: the section multiplies it by -1 before adding it to the exits,
    // so -100 means 100 more of debit. The other amounts are given as positive numbers. A member
    // left out counts as 0.
    Currency e1, e2, e3, s5, s6, s7, outrosCred, outrosDeb;
};
// A month balance of `v`: as entries when positive, as exits otherwise.
Mes saldoDoMes(const char* v)
{
    // Only one side is filled, so the month's balance is exactly `v`: "50" gives entries of 50,
    // "-300" gives exits of 300. "0" takes the second branch and leaves both sides at 0.
    const Currency x = c(v);
    Mes m;
    if (x.sign() > 0)
        m.e1 = x;
    else
        m.s5 = -x;
    return m;
}

// Runs the section over an in-memory dataset for the lines and the test database for the balances.
// A test sets `ctx` and seeds rows, calls rodar(), then reads the printed lines, the datasets of
// dmRelCTB, the trace or the table. Stored rows stay from one rodar() to the next within a test,
// which is how a later month finds an earlier one.
class SaldosApuracaoTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so this override has to
        // stop by itself before it goes on with the setup.
        if (IsSkipped())
            return;
        // de() reads field 0, so the text of the line has to be the first field of the dataset.
        linhas.addField("DESCRICAO", db::FieldType::String, 999);
        linhas.createDataSet();
        // The first month to store is January 2024, early enough for the 2024 months the tests
        // run. Tests about the starting month overwrite these two values.
        ctx.mesIniSaldo = "01";
        ctx.anoIniSaldo = "2024";
    }
    void TearDown() override
    {
        // The report module is a global that the section fills, so it is deleted after each test,
        // before the base class takes down its own part.
        delete frame::dmRelCTB;
        FrameTest::TearDown();
    }

    void rodar(const QString& tipo, int ano, int mes, const Mes& m, const std::optional<QStringList>& creditos = {},
               const std::optional<QStringList>& debitos = {})
    {
        SecaoSaldos secao{ctx, linhas};
        // The clock is fixed whatever month is being reported, so the stamps in SLTROBS and
        // SLTRDATAINC can be compared exactly. A run for April is also stamped
        // 01/03/2024-10:00:00.
        secao.relogio = [] { return QDateTime(QDate(2024, 3, 1), QTime(10, 0, 0)); };
        // Emptied before each run so that relatorio() and acumulado() see only the lines of the
        // last one. The database is left alone.
        linhas.emptyDataSet();
        ImprimirSaldosRelApuracao(secao, m.e1, m.e2, m.e3, m.s5, m.s6, m.s7, m.outrosCred, m.outrosDeb, creditos,
                                  debitos, tipo, ano, mes);
    }
    // Stores as the user asked: SPED box and branch.
    void gravando(const QString& filial = "01")
    {
        // Both settings are needed: with the box ticked but a blank branch nothing is stored, as
        // the test without a branch checks.
        ctx.gravarSaldosSPED = true;
        ctx.filial = filial;
    }
    // The third option turns on the list of stored months. The first one, set alone as {true} in
    // other tests, prints the lists of other credits and debits.
    void listando() { ctx.opcoes = {false, false, true}; }

    // Collects the first field of each row, in dataset order. It moves the cursor and leaves the
    // dataset at its end.
    static QStringList de(db::DataSet& ds)
    {
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next())
            out << ds.field(0).asString();
        return out;
    }
    QStringList relatorio() { return de(linhas); }
    // The line "Saldo Total Acumulado:" of the last run, its amount alone.
    QString acumulado()
    {
        // Cuts at column 65, where valor() starts the amount, and trims the padding. Without such
        // a line the function returns a text that no amount equals, so the comparison fails and
        // shows why.
        for (const QString& l : relatorio())
            if (l.startsWith("Saldo Total Acumulado:"))
                return l.mid(65).trimmed();
        return "(sem linha)";
    }

    void gravar(int codigo, const QString& periodo, const QString& filial, const char* saldoIcms, const char* saldoIpi = "0")
    {
        // Writes a row of company 1 with its two balances only; the list shows the debit, credit
        // and other amounts of such a row as 0,00. The generator is then moved by the difference
        // between the highest code and its current value, which gen_id with 0 reads. After
        // gravar(10, ...) the section's next insert therefore gets code 11.
        dm->Database1.execute("insert into AUGC80SPSLTR (PACODIGO, SLTRCODIGO, SLTRPERIODO, SLTRLOCAL, SLTRICMSSALDO, "
                              "SLTRIPISALDO) values (1, :c, :p, :l, :s, :i)",
                              {{"c", codigo}, {"p", periodo}, {"l", filial}, {"s", c(saldoIcms)}, {"i", c(saldoIpi)}});
        // As the schema seeds it: past the highest code stored.
        scalar("select gen_id(GEN_SLTRCODIGO, (select max(SLTRCODIGO) from AUGC80SPSLTR) - gen_id(GEN_SLTRCODIGO, 0)) "
               "from RDB$DATABASE");
    }
    // Takes the connection as a parameter so that a second attachment can be read too, which shows
    // only what has been committed.
    QStringList linhasTabela(db::Connection& banco) { return LinhasSaldosGravados(banco); }
    QStringList linhasTabela() { return linhasTabela(dm->Database1); }
    Value coluna(const QString& col, int codigo)
    {
        // A column name cannot be a query parameter, so it is joined into the text, while the code
        // is bound. The Value may be null, which some tests tell apart from 0.
        return scalar("select " + col + " from AUGC80SPSLTR where SLTRCODIGO = :c", {{"c", codigo}});
    }

    fiscal_reports::ContextoRelatorio ctx;
    db::ClientDataSet linhas{"cdsVertical"};
};

// ---------------------------------------------------------------- the lines

TEST_F(SaldosApuracaoTest, TheSectionPrintsItsLinesAndFillsTheBalanceDatasets)
{
    ctx.opcoes = {true};
    const QStringList creditos = {valor("Estorno de débito", "200,00")};
    const QStringList debitos = {valor("Estorno de crédito", "100,00")};
    // Credits are 600 + 400 + 200 = 1200 and debits 1000 + 500 + 100 = 1600, so the month closes
    // at -400. With no previous balance stored, a debit month accumulates 0, not -400.
    const Mes m{c("600"), c("400"), {}, c("1000"), c("500"), {}, c("200"), c("-100")};
    rodar("ICMS", 2024, 3, m, creditos, debitos);

    const QString entradas = valor("Créditos  Por   Entradas:", "1.000,00");
    const QString totalCred = valor("Total dos Créditos  Por   Entradas:", "1.200,00");
    const QString saidas = valor("Débitos  Por   Saídas:", "1.500,00");
    const QString totalDeb = valor("Total dos Débitos  Por   Saídas:", "1.600,00");
    const QString credor = valor("Saldo Credor a Tranp. do Mês:", "0,00");
    const QString devedor = valor("Saldo Devedor a Recolher do Mês:", "-400,00");
    const QString total = valor("Saldo Total Acumulado:", "0,00");
    // The first option is on, so each list's line comes right after its entries or exits line. The
    // totals include the other credits and debits.
    EXPECT_EQ(relatorio(), (QStringList{Branco, Regua, titulo("Créditos do Imposto"), Regua, entradas, creditos[0],
                                        Branco, totalCred, Branco, Regua, titulo("Débitos do Imposto"), Regua, saidas,
                                        debitos[0], Branco, totalDeb, Branco, Regua, titulo("Apuração dos Saldos"),
                                        credor, devedor, total}));
    frame::TdmRelCTB& rel = *frame::dmRelCTB;
    // The three datasets hold only the amount lines of their block, without the titles, rules and
    // blanks that the report has around them.
    EXPECT_EQ(de(rel.cdsLFApurIpiIcmsMensCred), (QStringList{entradas, creditos[0], totalCred}));
    EXPECT_EQ(de(rel.cdsLFApurIpiIcmsMensDeb), (QStringList{saidas, debitos[0], totalDeb}));
    EXPECT_EQ(de(rel.cdsLFApurIpiIcmsMensApur), (QStringList{credor, devedor, total}));
    // The list option is off and nothing is stored, so the list of months and both difference
    // datasets stay empty.
    for (db::ClientDataSet* d : {&rel.cdsLFApurIpiIcmsSaldosTransp, &rel.cdsLFApurIcmsMensDIF, &rel.cdsLFApurIpiMensDIF})
        EXPECT_EQ(d->recordCount(), 0) << d->name().toStdString();

    // The whole trace is compared, in order. Amounts appear here as plain numbers, and the
    // conditions and formulas are literal texts, so rewording one in the section breaks this test.
    EXPECT_EQ(traceOf(Marca),
              (QStringList{"***INICIO", "Entrada 1xxx:600", "Entrada 2xxx:400", "Entrada 3xxx:0", "Total Crédito:200",
                           "Saída 5xxx:1000", "Saída 6xxx:500", "Saída 7xxx:0", "Total Débito:-100",
                           "dSaldoImp := (dEntradas1000ImpCreditado + dEntradas2000ImpCreditado + "
                           "dEntradas3000ImpCreditado + dTotCreditos) - (dSaidas5000ImpCreditado + "
                           "dSaidas6000ImpCreditado + dSaidas7000ImpCreditado + (dTotDebitos * (-1)))",
                           "Saldo Devedor:-400", "Saldo Credor:0", "Tipo do Imposto:ICMS",
                           "(dSlPeriodoAntICMS >= 0) and (dSaldoCredorImp >= 0)", "Saldo Periodo Anterior:0",
                           "Saldo Credor:0", "dSaldoRestante  := dSlPeriodoAntICMS +dSaldoCredorImp",
                           "Saldo Restante:0", "***FIM"}));
}

TEST_F(SaldosApuracaoTest, OtherLinesPrintOnlyWithTheirOptionAndAbsentListsCountAsEmpty)
{
    Mes m;
    m.e1 = c("10");
    rodar("IPI", 2024, 3, m, QStringList{"credito"}, QStringList{"debito"});
    // The lists are passed but the option is off, so they are not printed. The credit dataset is
    // left with its two lines, entries and total.
    EXPECT_FALSE(relatorio().contains("credito"));
    EXPECT_FALSE(relatorio().contains("debito"));
    EXPECT_EQ(de(ctb::test::Aberta(frame::dmRelCTB).cdsLFApurIpiIcmsMensCred).size(), 2);

    ctx.opcoes = {true};
    rodar("IPI", 2024, 3, m);
    EXPECT_EQ(de(ctb::test::Aberta(frame::dmRelCTB).cdsLFApurIpiIcmsMensCred).size(), 2) << "the second run empties the datasets first";
    // 20 is the 22 lines of the full section less the one other credit and the one other debit. An
    // option that is on with no lists adds no line.
    EXPECT_EQ(relatorio().size(), 20);
}

TEST_F(SaldosApuracaoTest, TheIpiTraceNamesItsPreviousBalance)
{
    // The ICMS balance is 0 and the IPI one 100, so the expected 100 - 30 = 70 can come only from
    // the IPI column.
    gravar(1, "022024", "01", "0", "100");
    ctx.filial = "01";
    rodar("IPI", 2024, 3, saldoDoMes("-30"));
    EXPECT_EQ(acumulado(), "70,00");
    const QStringList t = traceOf(Marca);
    EXPECT_TRUE(t.contains("(dSlPeriodoAntIPI > 0) and (dSaldoDevedorImp<0)"));
    EXPECT_TRUE(t.contains("dSaldoRestante  := dSlPeriodoAntIPI - (dSaldoDevedorImp * (-1))"));
    EXPECT_TRUE(t.contains("Saldo Periodo Anterior:100"));
    EXPECT_TRUE(t.contains("Saldo Restante:70"));
}

// ---------------------------------------------------------------- accumulated balance

TEST_F(SaldosApuracaoTest, TheAccumulatedBalanceAddsThePreviousMonthOfTheBranch)
{
    struct Caso {
        const char* nome;
        std::vector<std::tuple<QString, QString, const char*>> anteriores;  // period, branch, ICMS balance
        QString filial;
        int ano, mes;
        const char* saldoMes;
        const char* esperado;
    };
    // A debit is taken from a positive previous balance even past zero: 100 - 300 gives -200. When
    // the previous balance is 0, absent or negative, a debit month gives 0. With a blank branch
    // the balances are summed before that rule applies: 30 - 50 = -20 counts as 0, so a month of
    // -50 also ends at 0. The January case stores 900 under 012023 to catch a reader that goes
    // back a year or keeps the year unchanged.
    const std::vector<Caso> casos = {
        {"credit adds", {{"022024", "01", "100"}}, "01", 2024, 3, "50", "150,00"},
        {"debit below the previous", {{"022024", "01", "100"}}, "01", 2024, 3, "-30", "70,00"},
        {"debit above the previous", {{"022024", "01", "100"}}, "01", 2024, 3, "-300", "-200,00"},
        {"no previous and a debit", {}, "01", 2024, 3, "-50", "0,00"},
        {"a month of 0 keeps the previous", {{"022024", "01", "100"}}, "01", 2024, 3, "0", "100,00"},
        {"a negative previous counts as 0", {{"022024", "01", "-20"}}, "01", 2024, 3, "-50", "0,00"},
        {"other branches and months do not count",
         {{"022024", "02", "500"}, {"012024", "01", "70"}, {"032024", "01", "80"}}, "01", 2024, 3, "10", "10,00"},
        {"no branch sums every branch", {{"022024", "01", "30"}, {"022024", "02", "45"}}, "  ", 2024, 3, "5", "80,00"},
        {"no branch, branches summing below 0", {{"022024", "01", "30"}, {"022024", "02", "-50"}}, "", 2024, 3, "-50",
         "0,00"},
        {"January reads December", {{"122023", "01", "40"}, {"012023", "01", "900"}}, "01", 2024, 1, "1", "41,00"},
    };
    for (const Caso& caso : casos) {
        // Each case starts from an empty table, so balances of the case before cannot be read as
        // previous ones and the codes can start at 1 again.
        dm->Database1.execute("delete from AUGC80SPSLTR");
        int codigo = 0;
        for (const auto& [periodo, filial, saldo] : caso.anteriores)
            gravar(++codigo, periodo, filial, saldo);
        ctx.filial = caso.filial;
        rodar("ICMS", caso.ano, caso.mes, saldoDoMes(caso.saldoMes));
        EXPECT_EQ(acumulado(), caso.esperado) << caso.nome;
        // gravando() is not called in this test, so the count has to stay at the rows the case
        // itself wrote.
        EXPECT_EQ(scalar("select count(*) from AUGC80SPSLTR").asInt(), qint64(caso.anteriores.size()))
            << caso.nome << ": the box unticked stores nothing";
    }
}

TEST_F(SaldosApuracaoTest, ANegativeAccumulatedBalanceIsStoredAndReadNextMonthAsZero)
{
    gravando();
    // Code 1 is taken here, so the March run stores its row as code 2 and the April run as code 3.
    // March gives 100 - 300 = -200.
    gravar(1, "022024", "01", "100");
    rodar("ICMS", 2024, 3, saldoDoMes("-300"));
    EXPECT_EQ(acumulado(), "-200,00");
    EXPECT_EQ(coluna("SLTRICMSSALDO", 2).asCurrency(), c("-200"));
    EXPECT_EQ(coluna("SLTRICMSSALDOANT", 2).asCurrency(), c("100"));

    // April finds -200 stored for March but starts from 0, so 0 + 25 gives 25. The previous
    // balance is stored as the 0 that was used, not as the -200 that was read.
    rodar("ICMS", 2024, 4, saldoDoMes("25"));
    EXPECT_EQ(acumulado(), "25,00");
    EXPECT_EQ(coluna("SLTRICMSSALDOANT", 3).asCurrency(), c("0"));
    EXPECT_EQ(coluna("SLTRICMSSALDO", 3).asCurrency(), c("25"));

    // A previous balance below zero and a debit month: 0 printed and stored.
    gravar(10, "022024", "03", "-20");
    // A separate branch keeps this case away from the March and April rows above. The seeded code
    // 10 makes the new row code 11.
    ctx.filial = "03";
    rodar("ICMS", 2024, 3, saldoDoMes("-50"));
    EXPECT_EQ(acumulado(), "0,00");
    EXPECT_EQ(coluna("SLTRICMSSALDO", 11).asCurrency(), c("0"));
    EXPECT_EQ(coluna("SLTRICMSSALDOANT", 11).asCurrency(), c("0"));
    EXPECT_EQ(coluna("SLTRLOCAL", 11).asString(), "03");
}

// ---------------------------------------------------------------- storing

class GravacaoSaldosTest : public SaldosApuracaoTest {
public:
    // Public so that OutraEstacao, which does not derive from the fixture, can open its own
    // attachment with the same parameters.
    const db::ConnectionParams& parametros() const { return params; }
    // Hands each trace line to `f` too, after the capture; nothing: the capture alone.
    void aoRastrear(std::function<void(const ug::LinhaLog&)> f)
    {
        // This destination pushes each line onto `trace` itself, so the capture goes on while `f`
        // is in place. `f` runs inside the section's own call, at the moment the line is traced,
        // which lets a test act between two steps of the store.
        ug::DefinirDestinoLog([this, f](const ug::LinhaLog& l) {
            trace.push_back(l);
            if (f)
                f(l);
        });
    }

protected:
    // The ICMS month of the scenario: entries 1000, exits 1500, other credits
    // 200 and debits -100; balance -400 on a previous 0.
    Mes icms(const char* outrosCred = "200")
    {
        // With the default, 1000 + 200 - 1500 - 100 = -400. Passing "250" changes just one of the
        // compared amounts, enough for the section to ask before it replaces a stored month.
        Mes m;
        m.e1 = c("1000");
        m.s5 = c("1500");
        m.outrosCred = c(outrosCred);
        m.outrosDeb = c("-100");
        return m;
    }
    QString pergunta(const char* outrosCredRelatorio)
    {
        // The stored side is fixed to the amounts of icms(), so this text fits only when that
        // month was stored first. The argument is in report form, "250,00", while icms() takes
        // "250". The lines are split by \r, as the section builds them.
        return QString("Diferença entre ICMS gravado para transportar saldos e ICMS calculado no relatório: "
                       "\r  ICMS Débito:  Gravado [1.500,00] - Relatório [1.500,00]; "
                       "\r  ICMS Crédito: Gravado [1.000,00] - Relatório [1.000,00]; "
                       "\r  Outros Créditos de ICMS: Gravado [200,00] - Relatório [%1]; "
                       "\r  Outros Débitos  de ICMS: Gravado [-100,00] - Relatório [-100,00]."
                       "\rA Atualização dos Saldos pode gerar difenças em saldos de meses posteriores já gravados. "
                       "\rAtualiza Valores?")
            .arg(outrosCredRelatorio);
    }
};

TEST_F(GravacaoSaldosTest, TheFirstRunInsertsTheIpiRunFillsAndARepeatWritesNothing)
{
    gravando();
    // Inserts the row of the month with the ICMS amounts. The previous balance is 0, so the
    // accumulated balance stored is 0 although the month closes at -400.
    rodar("ICMS", 2024, 3, icms());
    ASSERT_EQ(scalar("select count(*) from AUGC80SPSLTR").asInt(), 1);
    EXPECT_EQ(coluna("SLTRPERIODO", 1).asString(), "032024");
    EXPECT_EQ(coluna("SLTRLOCAL", 1).asString(), "01");
    EXPECT_EQ(coluna("SLTROBS", 1).asString(), "[Inc:01/03/2024-10:00:00 - Saldos de ICMS]");
    EXPECT_EQ(coluna("SLTRDATAINC", 1).asDateTime(), QDateTime(QDate(2024, 3, 1), QTime(10, 0, 0)));
    struct Esperado {
        const char* coluna;
        std::optional<const char*> valor;  // nothing: left empty
    };
    // The ICMS run writes 0 in the IPI amounts but leaves SLTRIPISALDOANT and the PIS and COFINS
    // balances null, so null and 0 are checked as different results.
    const std::vector<Esperado> aposIcms = {
        {"SLTRICMSDEBITO", "1500"},  {"SLTRICMSCREDITO", "1000"},  {"SLTRICMSSALDO", "0"},
        {"SLTRICMSSALDOANT", "0"},   {"SLTRICMSOUTROSCRED", "200"}, {"SLTRICMSOUTROSDEB", "-100"},
        {"SLTRIPIDEBITO", "0"},      {"SLTRIPICREDITO", "0"},      {"SLTRIPISALDO", "0"},
        {"SLTRIPISALDOANT", {}},     {"SLTRIPIOUTROSCRED", "0"},   {"SLTRIPIOUTROSDEB", "0"},
        {"SLTRPISSALDO", {}},        {"SLTRCOFINSSALDO", {}},
    };
    for (const Esperado& e : aposIcms) {
        const Value v = coluna(e.coluna, 1);
        // A null is turned into -1, a value no entry of the table expects, so an empty column
        // cannot pass as a stored 0.
        if (e.valor)
            EXPECT_EQ(v.isNull() ? Currency(-1) : v.asCurrency(), c(*e.valor)) << e.coluna;
        else
            EXPECT_TRUE(v.isNull()) << e.coluna;
    }
    for (const char* t : {"(Trim(edfilial.text)<>') and (ckGravarSaldosTranspSPED.Checked)",
                          "(dtDataSaldo >= dtDataFiltroSaldo)", "Vai inserir registro do saldo"})
        EXPECT_TRUE(traceOf(Marca).contains(t)) << t;

    // The row exists with its IPI amounts at 0, so this run fills them without asking: 300 + 7 -
    // 120 = 187. The ICMS columns stay as they were, and a second note is appended to SLTROBS
    // instead of replacing the first.
    Mes ipi;
    ipi.e1 = c("300");
    ipi.s6 = c("120");
    ipi.outrosCred = c("7");
    rodar("IPI", 2024, 3, ipi);
    ASSERT_EQ(scalar("select count(*) from AUGC80SPSLTR").asInt(), 1);
    EXPECT_EQ(coluna("SLTROBS", 1).asString(),
              "[Inc:01/03/2024-10:00:00 - Saldos de ICMS]; [Alt:01/03/2024-10:00:00 - Saldos de IPI]");
    EXPECT_EQ(coluna("SLTRIPIDEBITO", 1).asCurrency(), c("120"));
    EXPECT_EQ(coluna("SLTRIPICREDITO", 1).asCurrency(), c("300"));
    EXPECT_EQ(coluna("SLTRIPISALDO", 1).asCurrency(), c("187"));
    EXPECT_EQ(coluna("SLTRIPISALDOANT", 1).asCurrency(), c("0"));
    EXPECT_EQ(coluna("SLTRIPIOUTROSCRED", 1).asCurrency(), c("7"));
    EXPECT_EQ(coluna("SLTRICMSDEBITO", 1).asCurrency(), c("1500"));
    EXPECT_EQ(coluna("SLTRICMSOUTROSCRED", 1).asCurrency(), c("200"));
    EXPECT_TRUE(traceOf(Marca).contains("Vai atualizar registro do saldo"));

    // The same amounts again: no question, nothing written, no difference lines.
    const QStringList antes = linhasTabela();
    // The amounts equal the stored ones, so neither run writes. Even SLTROBS gets no new note,
    // since the whole rows are compared.
    rodar("ICMS", 2024, 3, icms());
    rodar("IPI", 2024, 3, ipi);
    EXPECT_EQ(linhasTabela(), antes);
    EXPECT_EQ(ctb::test::Aberta(frame::dmRelCTB).cdsLFApurIpiMensDIF.recordCount(), 0);
    EXPECT_TRUE(driver.seen().empty());
}

TEST_F(GravacaoSaldosTest, AnAllZeroMonthIsFilledAgainOnEveryRun)
{
    gravando();
    // Stored amounts that are all 0 look the same as a tax not filled yet, so the second run
    // updates the row instead of finding it equal. Each run therefore adds one more note to
    // SLTROBS.
    rodar("ICMS", 2024, 3, Mes{});
    rodar("ICMS", 2024, 3, Mes{});
    EXPECT_EQ(coluna("SLTROBS", 1).asString(),
              "[Inc:01/03/2024-10:00:00 - Saldos de ICMS]; [Alt:01/03/2024-10:00:00 - Saldos de ICMS]");
}

TEST_F(GravacaoSaldosTest, ADifferenceDeclinedKeepsTheRowAndPrintsItsLinesAfterTheList)
{
    gravando();
    listando();
    // Gives the list one earlier month, so that the test can check the difference lines come after
    // it.
    gravar(1, "022024", "01", "40");
    rodar("ICMS", 2024, 3, icms());
    const QStringList antes = linhasTabela();

    driver.expectQuestion(pergunta("250,00"), "Não");
    rodar("ICMS", 2024, 3, icms("250"));
    EXPECT_EQ(linhasTabela(), antes);
    ASSERT_EQ(driver.seen().size(), 1u);
    // The dialog shows line feeds where the section wrote carriage returns, hence the replacement
    // before the comparison.
    EXPECT_EQ(driver.seen()[0].shown.text, pergunta("250,00").replace(u'\r', u'\n')) << "the whole question, as shown";
    EXPECT_EQ(driver.seen()[0].buttons, (QStringList{"Sim", "Não"}));

    const QStringList dif = {
        titulo("Diferença entre ICMS gravado para transportar saldos e ICMS calculado no relatório: "),
        titulo("  ICMS Débito:  Gravado [1.500,00] - Relatório [1.500,00]; "),
        titulo("  ICMS Crédito: Gravado [1.000,00] - Relatório [1.000,00]; "),
        titulo("  Outros Créditos de ICMS: Gravado [200,00] - Relatório [250,00]; "),
        titulo("  Outros Débitos  de ICMS: Gravado [-100,00] - Relatório [-100,00]."),
    };
    const QStringList r = relatorio();
    // Guards the index r.size() - 7 used below: a shorter report stops the test here instead of
    // reading outside the list.
    ASSERT_GE(r.size(), 7);
    // The last six lines are a rule and the five difference lines, so the line seventh from the
    // end is the last of the list of months.
    EXPECT_EQ(r.mid(r.size() - 6), QStringList{Regua} + dif);
    EXPECT_TRUE(r.at(r.size() - 7).startsWith("02/2024")) << "after the list of stored months";
    EXPECT_EQ(de(ctb::test::Aberta(frame::dmRelCTB).cdsLFApurIcmsMensDIF), dif);
    EXPECT_EQ(ctb::test::Aberta(frame::dmRelCTB).cdsLFApurIpiMensDIF.recordCount(), 0);

    // The IPI run of the month fills its columns, then differs in its other debits:
    // its own words, and its lines in the IPI dataset, which the IPI template prints.
    Mes ipi;
    ipi.e1 = c("300");
    ipi.s5 = c("120");
    // This first IPI run only fills the columns, still at 0, and asks nothing. The question comes
    // from the next run, whose other debits are -4 against the stored 0.
    rodar("IPI", 2024, 3, ipi);
    ipi.outrosDeb = c("-4");
    const QStringList difIpi = {
        "Diferença entre IPI gravado para transportar saldos e IPI calculado no relatório: ",
        "  IPI Débito:  Gravado [120,00] - Relatório [120,00]; ",
        "  IPI Crédito: Gravado [300,00] - Relatório [300,00]; ",
        "  Outros Créditos de IPI: Gravado [0,00] - Relatório [0,00]; ",
        "  Outros Débitos  de IPI: Gravado [0,00] - Relatório [-4,00].",
    };
    driver.expectQuestion(difIpi.join("\r") +
                              "\rA Atualização dos Saldos pode gerar difenças em saldos de meses posteriores já "
                              "gravados. \rAtualiza Valores?",
                          "Não");
    rodar("IPI", 2024, 3, ipi);
    QStringList difIpiLinhas;
    for (const QString& l : difIpi)
        difIpiLinhas << titulo(l);
    EXPECT_EQ(de(ctb::test::Aberta(frame::dmRelCTB).cdsLFApurIpiMensDIF), difIpiLinhas);
    // The ICMS lines of the earlier run are gone because each run empties these datasets before
    // filling them.
    EXPECT_EQ(ctb::test::Aberta(frame::dmRelCTB).cdsLFApurIcmsMensDIF.recordCount(), 0);
    EXPECT_EQ(coluna("SLTRIPIOUTROSDEB", 1).asCurrency(), c("0"));
}

TEST_F(GravacaoSaldosTest, ADifferenceConfirmedReplacesTheRowKeepingTheOtherTaxes)
{
    gravando();
    rodar("ICMS", 2024, 3, icms());
    Mes ipi;
    ipi.e1 = c("300");
    ipi.outrosDeb = c("-4");
    rodar("IPI", 2024, 3, ipi);
    // The runs here handle only ICMS and IPI, so the PIS and COFINS values are written directly.
    // They are there to be lost if the replacement does not carry over the other taxes' columns.
    dm->Database1.execute("update AUGC80SPSLTR set SLTRPISDEBITO = 11, SLTRPISSALDO = 12, SLTRCOFINSCREDITO = 13, "
                          "SLTRCOFINSOUTROSDEB = -14");
    dm->Database1.shared().commitRetaining();
    // A correction is expected to change the code, the ICMS columns, the note and the inclusion
    // date. Removing those NAME=value pairs from each line leaves what has to stay equal before
    // and after.
    auto semCodigoNemIcms = [](QStringList linhas) {
        for (QString& l : linhas)
            l.remove(QRegularExpression("SLTR(CODIGO|ICMS[A-Z]*|OBS|DATAINC)=[^|]*\\|?"));
        return linhas;
    };
    const QStringList antes = semCodigoNemIcms(linhasTabela());

    const QString prompt = "Informe o Motivo da Alteração de Valores do ICMS:";
    // The reason is compulsory: the empty answer makes the section ask for it again, so one
    // question and two inputs are seen, three dialogs in all.
    driver.expectQuestion(pergunta("250,00"), "Sim").expectInput(prompt, "").expectInput(prompt, "ajuste");
    rodar("ICMS", 2024, 3, icms("250"));
    ASSERT_EQ(driver.seen().size(), 3u);
    EXPECT_EQ(driver.seen()[1].shown.title, "Atualização de Saldos a Transportar");

    ASSERT_EQ(scalar("select count(*) from AUGC80SPSLTR").asInt(), 1);
    const int codigo = int(scalar("select SLTRCODIGO from AUGC80SPSLTR").asInt());
    // The code grows because the correction removes the old row and inserts a new one. The new
    // note replaces the old ones and ends with the reason given.
    EXPECT_GT(codigo, 1);
    EXPECT_EQ(coluna("SLTROBS", codigo).asString(),
              "[Inc. Correção:01/03/2024-10:00:00 - Saldos de ICMS]; [Motivo Correção: ajuste]");
    EXPECT_EQ(coluna("SLTRICMSOUTROSCRED", codigo).asCurrency(), c("250"));
    EXPECT_EQ(coluna("SLTRICMSDEBITO", codigo).asCurrency(), c("1500"));
    EXPECT_EQ(semCodigoNemIcms(linhasTabela()), antes) << "IPI, PIS and COFINS as they were";
    EXPECT_EQ(ctb::test::Aberta(frame::dmRelCTB).cdsLFApurIcmsMensDIF.recordCount(), 0);

    // Committed: another attachment reads the new row.
    db::Connection outra(params);
    outra.open();
    EXPECT_EQ(outra.scalar("select SLTRCODIGO from AUGC80SPSLTR").asInt(), codigo);
}

TEST_F(GravacaoSaldosTest, ACorrectionWhoseInsertFailsLeavesTheOldRow)
{
    gravando();
    rodar("ICMS", 2024, 3, icms());
    dm->Database1.execute("create exception EX_TESTE_FALHA 'falha forçada'");
    // Only a correction writes a note starting with '[Inc. Correção', so the trigger lets ordinary
    // inserts through and fails exactly the second half of the replacement.
    dm->Database1.execute("create trigger TR_TESTE_FALHA for AUGC80SPSLTR before insert as begin "
                          "if (new.SLTROBS starting with '[Inc. Correção') then exception EX_TESTE_FALHA; end");
    dm->Database1.shared().commitRetaining();
    const QStringList antes = linhasTabela();

    driver.expectQuestion(pergunta("250,00"), "Sim").expectInput("", "ajuste");
    EXPECT_THROW(rodar("ICMS", 2024, 3, icms("250")), db::DbError);
    EXPECT_EQ(linhasTabela(), antes);
    // Commits whatever the failed correction may have left pending. Had the removal of the old row
    // not been undone, it would become permanent here and the second attachment would miss the
    // row.
    dm->Database1.shared().commitRetaining();
    db::Connection outra(params);
    outra.open();
    EXPECT_EQ(linhasTabela(outra), antes);
}

// Another station, on an attachment of its own, stores the scenario's ICMS month
// once, when this station has counted no row of the month and is about to insert.
struct OutraEstacao {
    explicit OutraEstacao(GravacaoSaldosTest& t) : teste(t), banco(t.parametros())
    {
        banco.open();
        t.aoRastrear([this](const ug::LinhaLog& l) {
            if (gravou || l.text != "Vai inserir registro do saldo")
                return;
            // Set before the insert, so any line traced during the insert, or by the section's
            // second attempt, cannot start another one.
            gravou = true;
            // Debits come first, then credits, the two balances at 0, other credits and other
            // debits: the same amounts as icms(). The 09:00 stamp, against the fixture's 10:00,
            // tells later whose row was kept.
            const ValoresImposto v{c("1500"), c("1000"), c("0"), c("0"), c("200"), c("-100")};
            SaldosTransportar(banco, 1).Inserir("032024", "01", Imposto::ICMS, v,
                                             QDateTime(QDate(2024, 3, 1), QTime(9, 0)),
                                             "[Inc:01/03/2024-09:00:00 - Saldos de ICMS]");
        });
    }
    // The hook captures this object, so it is removed before the object goes away. A later trace
    // line would otherwise call into a destroyed one.
    ~OutraEstacao() { teste.aoRastrear(nullptr); }
    GravacaoSaldosTest& teste;
    db::Connection banco;
    bool gravou = false;
};

TEST_F(GravacaoSaldosTest, TwoStationsStoringOneMonthAndBranchLeaveOneRow)
{
    gravando();
    OutraEstacao outra(*this);
    rodar("ICMS", 2024, 3, icms());
    EXPECT_TRUE(outra.gravou);
    EXPECT_EQ(scalar("select count(*) from AUGC80SPSLTR").asInt(), 1);
    // The note carries the 09:00 stamp alone, so the other station's row was kept and this station
    // added nothing to it.
    EXPECT_EQ(scalar("select SLTROBS from AUGC80SPSLTR").asString(), "[Inc:01/03/2024-09:00:00 - Saldos de ICMS]");
    EXPECT_TRUE(driver.seen().empty()) << "the same amounts: nothing to ask";
    EXPECT_EQ(traceOf(Marca).filter("Vai "),
              (QStringList{"Vai inserir registro do saldo", "Vai atualizar registro do saldo"}))
        << "the insert met the other row and the store ran again over it";
}

TEST_F(GravacaoSaldosTest, ASecondStationWithOtherAmountsIsAskedAfterTheConflict)
{
    gravando();
    OutraEstacao outra(*this);
    // The other station stored 200 of other credits and this one brings 250. The second attempt
    // finds the row and goes through the usual difference question. Declining leaves that row and
    // prints the five difference lines.
    driver.expectQuestion(pergunta("250,00"), "Não");
    rodar("ICMS", 2024, 3, icms("250"));
    EXPECT_EQ(scalar("select count(*) from AUGC80SPSLTR").asInt(), 1);
    EXPECT_EQ(ctb::test::Aberta(frame::dmRelCTB).cdsLFApurIcmsMensDIF.recordCount(), 5);
}

TEST_F(GravacaoSaldosTest, NoBranchOrAMonthBeforeTheFirstStoresNothingAndStillLists)
{
    listando();
    gravar(1, "022024", "01", "30");
    gravar(2, "022024", "02", "45");
    ctx.gravarSaldosSPED = true;
    ctx.filial = " ";
    // The blank branch stops the store, so the count stays at the two seeded rows. The list still
    // runs and sums February over the branches: 30 + 45 = 75.
    rodar("ICMS", 2024, 3, saldoDoMes("5"));
    EXPECT_EQ(scalar("select count(*) from AUGC80SPSLTR").asInt(), 2);
    EXPECT_TRUE(relatorio().contains(QString("02/2024").leftJustified(10) + QString("0,00").rightJustified(20).repeated(4) +
                                     QString("75,00").rightJustified(20)))
        << "every branch summed";

    ctx.filial = "01";
    // The first month is now April, so the March run stores nothing even with a branch. The
    // missing trace line shows that it stopped at the date comparison.
    ctx.mesIniSaldo = "4";
    rodar("ICMS", 2024, 3, saldoDoMes("5"));
    EXPECT_EQ(scalar("select count(*) from AUGC80SPSLTR").asInt(), 2);
    EXPECT_EQ(de(ctb::test::Aberta(frame::dmRelCTB).cdsLFApurIpiIcmsSaldosTransp).size(), 5) << "heading, rules, header, 02/2024";
    EXPECT_FALSE(traceOf(Marca).contains("(dtDataSaldo >= dtDataFiltroSaldo)"));
}

// The first SPED month as the company typed it: blanks around it, and a year of
// two digits in its century, as the date conversion reads "01/04/24".
TEST_F(GravacaoSaldosTest, StoringStartsAtTheFirstSpedMonth)
{
    gravando();
    struct Caso {
        const char *mes, *ano;
        int anoRel, mesRel;
        bool grava;
    };
    // The first month itself is stored: April with a start of 4/2024 is, March is not. "23" and
    // "25" are read as 2023 and 2025, so January 2024 stores and December 2024 does not. "0024"
    // has four digits and stays the year 24, long before the month reported.
    const std::vector<Caso> casos = {
        {"4", "2024", 2024, 3, false}, {"4", "2024", 2024, 4, true},  {" 04", "2024 ", 2024, 3, false},
        {"04", "24", 2024, 3, false},  {"4", "24", 2024, 4, true},     {"12", "23", 2024, 1, true},
        {"1", "25", 2024, 12, false},  {"3", "0024", 2024, 3, true},
    };
    for (const Caso& caso : casos) {
        dm->Database1.execute("delete from AUGC80SPSLTR");
        ctx.mesIniSaldo = caso.mes;
        ctx.anoIniSaldo = caso.ano;
        rodar("ICMS", caso.anoRel, caso.mesRel, icms());
        EXPECT_EQ(scalar("select count(*) from AUGC80SPSLTR").asInt(), caso.grava ? 1 : 0)
            << caso.mes << "/" << caso.ano << " for " << caso.mesRel << "/" << caso.anoRel;
    }
}

TEST_F(GravacaoSaldosTest, TheListShowsEarlierMonthsOfTheBranchNewestFirst)
{
    listando();
    gravando();
    // This row fills the debit, credit and other columns with different amounts, so a swapped
    // column in the list would show. Its IPI balance of 99 must not appear in an ICMS list.
    dm->Database1.execute(
        "insert into AUGC80SPSLTR (PACODIGO, SLTRCODIGO, SLTRPERIODO, SLTRLOCAL, SLTRICMSDEBITO, SLTRICMSCREDITO, "
        "SLTRICMSOUTROSDEB, SLTRICMSOUTROSCRED, SLTRICMSSALDO, SLTRIPISALDO) values "
        "(1, 1, '122023', '01', 1234.5, 2, -3, 4, 5, 99)");
    gravar(2, "012024", "01", "7");
    // This row and the next two must stay out of the list: another branch, a later month and the
    // reported month itself. The periods kept are 012024, 122023 and 022023. Sorted as text,
    // newest first, they would put 122023 ahead of 012024, so the expected order holds only if the
    // year is compared before the month.
    gravar(3, "022024", "02", "8");
    gravar(4, "042024", "01", "9");
    gravar(5, "032024", "01", "10");
    gravar(6, "022023", "01", "11");
    rodar("ICMS", 2024, 3, Mes{});
    auto linha = [](const char* mes, std::vector<const char*> v) {
        QString l = QString(mes).leftJustified(10);
        for (const char* x : v)
            l += QString(x).rightJustified(20);
        return l;
    };
    const QStringList esperado = {
        titulo("Saldos Acumulados de Meses Anteriores a Transportar para o SPED (Somente acumula e transporta saldo credor)"),
        Regua,
        QString("Mês/Ano").leftJustified(10) + QString("Débito").rightJustified(20) +
            QString("Crédito").rightJustified(20) + QString("Outros Débitos").rightJustified(20) +
            QString("Outros Créditos").rightJustified(20) + QString("Saldo Acumulado").rightJustified(20),
        Regua,
        linha("01/2024", {"0,00", "0,00", "0,00", "0,00", "7,00"}),
        linha("12/2023", {"1.234,50", "2,00", "-3,00", "4,00", "5,00"}),
        linha("02/2023", {"0,00", "0,00", "0,00", "0,00", "11,00"}),
    };
    EXPECT_EQ(de(ctb::test::Aberta(frame::dmRelCTB).cdsLFApurIpiIcmsSaldosTransp), esperado);
    const QStringList r = relatorio();
    // Nine lines: a blank and a rule that only the report has, then the seven of the dataset, four
    // of heading and three of months.
    EXPECT_EQ(r.mid(r.size() - 9), QStringList({Branco, Regua}) + esperado);
}

TEST_F(GravacaoSaldosTest, AFirstMonthThatIsNoDateStopsAfterTheLinesStoringNothing)
{
    listando();
    gravando();
    struct Caso {
        QString mes, ano, texto;
    };
    // The text in the message is "01/", the month, "/" and the year exactly as typed, so an empty
    // month leaves two slashes together and an empty year leaves one at the end.
    for (const Caso& caso : {Caso{"", "2024", "01//2024"}, Caso{"13", "2024", "01/13/2024"},
                             Caso{"ab", "2024", "01/ab/2024"}, Caso{"3", "", "01/3/"}}) {
        ctx.mesIniSaldo = caso.mes;
        ctx.anoIniSaldo = caso.ano;
        try {
            rodar("ICMS", 2024, 3, icms());
            // Reached only when the run does not throw, which would otherwise let the case pass
            // unnoticed.
            ADD_FAILURE() << caso.texto.toStdString();
        } catch (const db::DataSetError& e) {
            EXPECT_EQ(e.text(), QString("'%1' não é uma data válida.").arg(caso.texto));
        }
        // The error comes after the section's 20 lines are printed and before the store and the
        // list, so those lines remain while the list and the table stay empty.
        EXPECT_EQ(relatorio().size(), 20) << caso.texto.toStdString() << ": the section's lines, lists absent";
        EXPECT_EQ(ctb::test::Aberta(frame::dmRelCTB).cdsLFApurIpiIcmsSaldosTransp.recordCount(), 0);
        EXPECT_EQ(scalar("select count(*) from AUGC80SPSLTR").asInt(), 0);
    }
}

// ---------------------------------------------------------------- periods

TEST(PeriodosSaldos, CodesPreviousMonthsAndStamps)
{
    EXPECT_EQ(CodigoPeriodo(2024, 5), "052024");
    EXPECT_EQ(CodigoPeriodo(2024, 12), "122024");
    EXPECT_EQ(MesAnterior(2024, 3), QDate(2024, 2, 1));
    // January goes back to December of the year before, which the January case of the accumulated
    // balance depends on.
    EXPECT_EQ(MesAnterior(2024, 1), QDate(2023, 12, 1));
    EXPECT_EQ(PrimeiroDiaSaldos(" 3", "2024 "), QDate(2024, 3, 1));
    EXPECT_EQ(PrimeiroDiaSaldos("3", "24"), QDate(2024, 3, 1));
    // The century depends on the two digits: "24" is read as 2024 and "99" as 1999. A year of four
    // digits is taken as it is, so "0024" is the year 24.
    EXPECT_EQ(PrimeiroDiaSaldos("3", "99"), QDate(1999, 3, 1));
    EXPECT_EQ(PrimeiroDiaSaldos("3", "0024"), QDate(24, 3, 1));
    EXPECT_EQ(CarimboSaldos(QDateTime(QDate(2024, 3, 1), QTime(7, 5, 9))), "01/03/2024-07:05:09");
}

}  // namespace

// ---------------------------------------------------------------- companies

// Companies 1 and 3 both have a branch "01", February and March stored for each:
// each company's April reads its own March, stores its own row, and company 3's
// correction of its March leaves company 1's rows as they were.
TEST_F(GravacaoSaldosTest, CompaniesSharingABranchCarryTheirOwnBalances)
{
    dm->Database1.execute("insert into AUGC01PA (PACODIGO, PAEMPRAZAO, PAEMPLOCAL) values (3, 'Norte', '01')");
    // gravar() writes only company 1, so these rows are inserted directly, with codes from the
    // generator. Their four amounts are those of icms(), which lets the later run with 250 differ
    // in a single one.
    const QString mes = "insert into AUGC80SPSLTR (PACODIGO, SLTRCODIGO, SLTRPERIODO, SLTRLOCAL, SLTRICMSDEBITO, "
                        "SLTRICMSCREDITO, SLTRICMSOUTROSCRED, SLTRICMSOUTROSDEB, SLTRICMSSALDO, SLTRIPISALDO, "
                        "SLTRPISSALDO) values (:e, gen_id(GEN_SLTRCODIGO, 1), :p, '01', 1500, 1000, 200, -100, :s, 0, 0)";
    for (const auto& [empresa, periodo, saldo] : {std::tuple{1, "022024", "150"}, std::tuple{1, "032024", "200"},
                                                  std::tuple{3, "022024", "10"}, std::tuple{3, "032024", "30"}})
        dm->Database1.execute(mes, {{"e", empresa}, {"p", periodo}, {"s", c(saldo)}});
    // Joins the company's rows as period:balance:other credits, ordered by period, so one
    // comparison covers them all. The period is month first, which sorts correctly here because
    // every row is of 2024.
    auto daEmpresa = [&](int empresa) {
        return scalar("select list(SLTRPERIODO || ':' || SLTRICMSSALDO || ':' || SLTRICMSOUTROSCRED, ' ') from "
                      "(select * from AUGC80SPSLTR where PACODIGO = :e order by SLTRPERIODO)",
                      {{"e", empresa}})
            .asString();
    };
    const QString empresa1 = daEmpresa(1);
    gravando();

    struct Caso {
        int empresa;
        const char* acumulado;  // its own March and a month of 40
        const char* gravado;
    };
    // Company 3 goes first, 30 + 40 = 70, then company 1, 200 + 40 = 240. Reading the other's
    // March, or both together, would give different totals.
    for (const Caso& caso : {Caso{3, "70,00", "70"}, Caso{1, "240,00", "240"}}) {
        SCOPED_TRACE(caso.empresa);
        dm->AtivarEmpresa(caso.empresa);
        rodar("ICMS", 2024, 4, saldoDoMes("40"));
        EXPECT_EQ(acumulado(), caso.acumulado);
        EXPECT_EQ(scalar("select SLTRICMSSALDO from AUGC80SPSLTR where PACODIGO = :e and SLTRPERIODO = '042024'",
                         {{"e", caso.empresa}})
                      .asCurrency(),
                  c(caso.gravado));
    }
    EXPECT_EQ(daEmpresa(1), empresa1 + " 042024:240.0000:0.0000");

    // Company 3's March corrected (10 + 1000 + 250 - 1500 - 100): its own row
    // replaced, company 1's kept.
    dm->AtivarEmpresa(3);
    driver.expectQuestion(pergunta("250,00"), "Sim").expectInput("Informe o Motivo da Alteração de Valores do ICMS:",
                                                                 "ajuste");
    rodar("ICMS", 2024, 3, icms("250"));
    driver.verify();
    // Only March changes. The April row keeps the 70 computed from the old March balance, as a
    // correction does not recalculate later months, which is what the question warns about.
    EXPECT_EQ(daEmpresa(3), "022024:10.0000:200.0000 032024:-340.0000:250.0000 042024:70.0000:0.0000");
    EXPECT_EQ(daEmpresa(1), empresa1 + " 042024:240.0000:0.0000");

    // The list of stored months is the company's own.
    listando();
    // The amounts equal those just stored, so no question comes up and the run only prints.
    // February is the only month before March for company 3, and its 10,00 differs from the 150,00
    // of company 1.
    rodar("ICMS", 2024, 3, icms("250"));
    const QStringList lista = de(ctb::test::Aberta(frame::dmRelCTB).cdsLFApurIpiIcmsSaldosTransp);
    ASSERT_FALSE(lista.isEmpty());
    EXPECT_TRUE(lista.last().startsWith("02/2024")) << lista.last().toStdString();
    EXPECT_TRUE(lista.last().endsWith("10,00")) << lista.last().toStdString();
}
