// The report data module's registers by state and by municipality, the GARE
// payment form with its due date, and the dynamic list of the monthly routines,
// read through the preview's page model; a PDF of each under build/registers.
#include "TestDirs.h"
#include "Controls.h"
#include "FrameFixture.h"
#include "Output.h"
#include "Preview.h"
#include "Query.h"
#include "TestDatabase.h"
#include "Transaction.h"
#include "uExibirRelatorio.h"
#include "uRelDinamico.h"
#include "uRelGare.h"
#include "udmRelCTB.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <functional>

using namespace ctb;
using namespace ctb::db;
using namespace ctb::frame;

namespace {

// Every text an object printed, over all pages.
QStringList textos(const report::Document& d, const QString& objeto)
{
    // Names are matched as given and an empty list means no item of that name printed, which is
    // how the tests below check that a box stays off.
    QStringList out;
    for (const auto& p : d.pages)
        out += p.textsOf(objeto);
    return out;
}

QString tudo(const report::Document& d)
{
    // The line break after each page keeps the last word of one page from running into the first
    // of the next when the text is searched.
    QString out;
    for (const auto& p : d.pages)
        out += p.plainText() + "\n";
    return out;
}

// One line of a caller's statement by place: the place columns, the CFOP (none
// in a summary), the nine printed amounts (value; ICMS base, tax, exempt,
// other; IPI base, tax, exempt, other), the rest of the amount set 0, and for
// the entries the header values.
QString linha(const QString& lugar, const QString& cfop, const QStringList& valores, bool cabecalho)
{
    // This order is the contract with valores: amount i becomes column i, so the callers must pass
    // at least nine texts. The register test reads the printed boxes dbValor0 to dbValor8 in the
    // same order.
    const QStringList impressos = {"VLR_CONTABIL", "ICMS_BC", "ICMS", "ICMS_SENTO", "ICMS_OUTROS",
                                   "IPI_BC",       "IPI",     "IPI_ISENTO", "IPI_OUTRAS"};
    QStringList colunas = {lugar};
    // Without a CFOP the column is left out, not set to null. Lines joined by consulta must
    // therefore all have a CFOP or all lack one, and likewise agree on the header values, or the
    // union's column lists differ.
    if (!cfop.isEmpty())
        colunas << "cast('" + cfop + "' as varchar(100)) as CFOP_DESC";
    // The amounts go into the SQL as they stand, so they must be number literals with a decimal
    // point, such as 22.5, not the printed form 22,50.
    for (int i = 0; i < impressos.size(); ++i)
        colunas << "cast(" + valores[i] + " as numeric(18,4)) as " + impressos[i];
    for (const char* c : {"ICMS_ST_BC", "ICMS_ST", "PIS_BC", "PIS", "PIS_ALIQ", "COFINS_BC", "COFINS", "COFINS_ALIQ"})
        colunas << QString("cast(0 as numeric(18,4)) as ") + c;
    colunas << "cast('N' as char(1)) as CANCELADO";
    if (cabecalho)
        colunas << "cast('01/01/2025 a 31/01/2025' as varchar(100)) as PERIODO" << "cast(3 as integer) as LIVRO"
                << "cast(12 as integer) as PAGINA";
    // RDB$DATABASE is Firebird's system table with a single row, so each statement yields exactly
    // one line without any table being filled.
    return "select " + colunas.join(", ") + " from RDB$DATABASE";
}

// The name is placed between single quotes unescaped, so it must hold no apostrophe. The cast
// gives the column the same type and length whatever the city, so that several lines can be joined
// in one union.
QString municipio(const QString& cidade, const QString& uf)
{
    return "cast('" + cidade + "' as varchar(50)) as MUNICIPIO, cast('" + uf + "' as varchar(3)) as UF";
}
QString estado(const QString& uf) { return "cast('" + uf + "' as varchar(3)) as UF"; }

// Owns the report data module under test and supplies the rows and preview handling that the tests
// share. Everything drawn is checked through the document of the preview window, apart from the
// last test, which also reads a PDF back.
class RelGareEstadosTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // A skip raised in the base only leaves the base's own SetUp, so it has to be looked for
        // here. The module is then not created and rel stays null, which TearDown copes with.
        if (IsSkipped())
            return;
        rel = std::make_unique<TdmRelCTB>();
        dmRelCTB = rel.get();
    }
    void TearDown() override
    {
        // The module was created after the base was set up, so it goes before the base is torn
        // down. Nothing in this fixture sets dmRelCTB back to null; the check below relies on the
        // module's destruction doing that.
        rel.reset();
        EXPECT_EQ(dmRelCTB, nullptr);
        FrameTest::TearDown();
    }

public:
    // Runs the opener and gives the pages its preview showed.
    report::Document mostrar(const std::function<void()>& abrir)
    {
        report::Document doc;
        // The handler has to be registered before the opener runs, because the preview appears
        // during that call. It copies the document out, so the result outlives the window. The
        // cast to a reference throws if the form of that name is not a preview window.
        driver.expectForm("fmVisualizadorRelatorio",
                          [&](ui::Form& f) { doc = dynamic_cast<report::PreviewWindow&>(f).document(); });
        abrir();
        return doc;
    }
    // Runs the opener, saving what its preview shows as a PDF under build/registers.
    QString salvarPdf(const QString& nome, const std::function<void()>& abrir)
    {
        const QString pasta = QString(CTB_REGISTERS_DIR);
        QDir().mkpath(pasta);
        // The server run of the same tests may run at once: a file of its own.
        const QString pdf = QDir(pasta).filePath(nome + (test::serverRun() ? "-servidor" : "") + ".pdf");
        // A file left by an earlier run would satisfy the existence check at the end, so it is
        // deleted first.
        QFile::remove(pdf);
        // Both answers are queued before the opener runs: the click on the preview's save button
        // leads to the request for a file name, which the driver then answers with this path.
        driver.expectForm("fmVisualizadorRelatorio", [](ui::Form& f) {
            QTest::mouseClick(dynamic_cast<report::PreviewWindow&>(f).bbSalvar, Qt::LeftButton);
        });
        driver.expectSaveFile(pdf);
        abrir();
        EXPECT_TRUE(QFile::exists(pdf)) << pdf.toStdString();
        return pdf;
    }

    // Joins the lines into one statement and sets it without opening the query. "union all" keeps
    // equal lines, and "order by 1" sorts by the first column, which is the city for municipio and
    // the state for estado.
    std::unique_ptr<Query> consulta(const QStringList& linhas)
    {
        auto q = std::make_unique<Query>(dm->Database1, "quFast");
        q->setSql(linhas.join(" union all ") + " order by 1");
        return q;
    }

    // Two entry places (two CFOPs), one exit place; the summaries by place.
    void abrirPorLugar(bool porMunicipio)
    {
        // Lets both registers share the data below: by state the city is dropped and only the UF
        // column is produced.
        const auto lugar = [porMunicipio](const char* cidade, const char* uf) {
            return porMunicipio ? municipio(cidade, uf) : estado(uf);
        };
        // Only the entries carry the period, book and page columns. The second line has a
        // different value in nearly every amount, so that a swapped column shows up in the test.
        auto e = consulta({linha(lugar("Florianópolis", "SC"), "01102 - Compra para comercialização",
                                 {"1000", "1000", "170", "0", "0", "1000", "100", "0", "0"}, true),
                           linha(lugar("São Paulo", "SP"), "02102 - Compra fora do estado",
                                 {"500", "400", "48", "60", "40", "450", "22.5", "20", "30"}, true)});
        auto re = consulta({linha(lugar("Florianópolis", "SC"), "", {"1000", "1000", "170", "0", "0", "1000", "100", "0", "0"}, false),
                            linha(lugar("São Paulo", "SP"), "", {"500", "400", "48", "60", "40", "450", "22.5", "20", "30"}, false)});
        auto s = consulta({linha(lugar("Curitiba", "PR"), "06102 - Venda fora do estado",
                                 {"2000", "2000", "240", "0", "0", "2000", "200", "0", "0"}, false)});
        auto rs = consulta({linha(lugar("Curitiba", "PR"), "", {"2000", "2000", "240", "0", "0", "2000", "200", "0", "0"}, false)});
        // The queries are passed by reference and belong to this function. That is enough because
        // the preview is shown and read before the opener returns.
        if (porMunicipio)
            rel->AbreFrLFApurPorMunic(*e, *re, *s, *rs);
        else
            rel->AbreFrLFApurPorUF(*e, *re, *s, *rs);
    }

    // An ICMS-like state tax, its due day (null: none).
    void imposto(int codigo, const Value& dia)
    {
        // The due day is a Value so that 0 and null can both be stored; the tests treat them as
        // separate cases.
        dm->Database1.execute("insert into ALFC30IM (IMCODIGO, IMDESCRICAO, IMCODIGORECEITA, IMDIAVENCIMENTO, IMTIPOID) "
                              "values (:c, 'ICMS SP', '046-2', :d, 'E')",
                              {{"c", codigo}, {"d", dia}});
    }
    // A payable of the assessment's tax.
    void titulo(const QString& numero, const QDate& emissao, const QDate& vencimento, const char* valor)
    {
        // Place '01', supplier '00901' and sequence '01' are fixed and match what apuracao writes,
        // so the number alone ties a payable to its assessment. The amount must be text that
        // Scaled can parse, with a decimal point, since the result is dereferenced unchecked.
        dm->Database1.execute("insert into ACPC6001 (PGLOCAL, NUMERO_DOCUMENTO, CODIGO_FORNECEDOR, SEQUENCIA_DOCUMENTO, "
                              "DATA_EMISSAO, DATA_VCTO, VALOR_DCTO) values ('01', :n, '00901', '01', :e, :v, :valor)",
                              {{"n", numero}, {"e", emissao}, {"v", vencimento}, {"valor", *Scaled::parse(valor)}});
    }
    // An assessment of January 2025 with its lines, in the order given; its
    // payable by number (empty: none).
    void apuracao(int codigo, int impostoCodigo, const QString& numero,
                  const std::vector<std::pair<int, QString>>& linhas)
    {
        // An empty number stores null in all four payable columns, not empty text, so the
        // assessment points to no payable at all. The invalid QTime() becomes midnight in a
        // QDateTime with a valid date.
        dm->Database1.execute(
            "insert into ALFM20AP (APCODIGO, APDATA_INICIO, APDATA_FIM, APFILIAL, IMCODIGO, ASCODIGO, PGLOCAL, "
            "CODIGO_FORNECEDOR, NUMERO_DOCUMENTO, SEQUENCIA_DOCUMENTO) values (:c, :i, :f, '01', :im, 1, :local, "
            ":forn, :n, :seq)",
            {{"c", codigo},
             {"i", QDateTime(QDate(2025, 1, 1), QTime())},
             {"f", QDateTime(QDate(2025, 1, 31), QTime())},
             {"im", impostoCodigo},
             {"local", numero.isEmpty() ? Value() : Value(QString("01"))},
             {"forn", numero.isEmpty() ? Value() : Value(QString("00901"))},
             {"n", numero.isEmpty() ? Value() : Value(numero)},
             {"seq", numero.isEmpty() ? Value() : Value(QString("01"))}});
        // The lines are inserted in the order of the vector, not by sequence, so a test can store
        // them shuffled. An empty vector inserts nothing here.
        for (const auto& [seq, texto] : linhas)
            dm->Database1.execute("insert into ALFM20APIT (APITSEQUENCIA, APCODIGO, APITDESCRICAO, APITVALOR_DEBITO) "
                                  "values (:s, :c, :t, 10)",
                                  {{"s", seq}, {"c", codigo}, {"t", texto}});
    }

    // The owner of the module; the global dmRelCTB only borrows this pointer during a test.
    std::unique_ptr<TdmRelCTB> rel;
};

}  // namespace

TEST_F(RelGareEstadosTest, TheGareDueDateIsTheDueDayOfTheNextMonthMovedBackToABusinessDay)
{
    // The month comes from the clock and the day from the tax. Day 15 with a January clock gives
    // 15/02/2025, a Saturday, so Friday the 14th. Day 31 is first cut to the month's last day,
    // 28/02. Day 20 in April 2025 is Easter Sunday, and stepping back over Saturday and Good
    // Friday ends on Thursday the 17th. Day 0 gives empty text.
    struct Caso {
        const char* nome;
        int dia;
        QDate relogio;
        const char* vencimento;
    } casos[] = {
        {"day 10 in January", 10, QDate(2025, 1, 20), "10/02/2025"},
        {"day 15 falls on a Saturday", 15, QDate(2025, 1, 2), "14/02/2025"},
        {"day 31, February is shorter", 31, QDate(2025, 1, 31), "28/02/2025"},
        {"day 31 with the clock in February", 31, QDate(2025, 2, 10), "31/03/2025"},
        {"into the next year", 5, QDate(2024, 12, 10), "03/01/2025"},  // 05/01 a Sunday, 04/01 a Saturday
        {"back over Good Friday and Easter", 20, QDate(2025, 3, 3), "17/04/2025"},
        {"day 0", 0, QDate(2025, 1, 20), ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(VencimentoGare(c.dia, c.relogio), QString(c.vencimento));
    }
    // A state holiday of the table is skipped too.
    dm->Database1.execute("insert into AUGC06FE (FEDATA) values ('2025-02-10')");
    // The same arguments gave 10/02/2025 in the table above, so the insert has to stay after the
    // loop. With that Monday a holiday, the date steps back over Sunday the 9th and Saturday the
    // 8th to Friday the 7th.
    EXPECT_EQ(VencimentoGare(10, QDate(2025, 1, 20)), "07/02/2025");
}

TEST_F(RelGareEstadosTest, TheGarePrintsTwoCopiesOfTheAssessmentsFirstLineWithOneReferenceMonth)
{
    // The tax's due day leads to 10/02/2025 while the payable falls due on the 20th, so the
    // expected date shows which of the two was printed.
    imposto(90, 10);
    titulo("0000123", QDate(2025, 2, 3), QDate(2025, 2, 20), "1234.56");
    // Lines stored out of order: the first by sequence prints.
    apuracao(900, 90, "0000123", {{3, "TERCEIRA LINHA"}, {1, "ICMS A RECOLHER JANEIRO"}, {2, "SEGUNDA LINHA"}});
    // The clock is replaced before the form is opened, which keeps the due date independent of the
    // day the test runs.
    rel->relogio = [] { return QDate(2025, 1, 15); };

    const report::Document doc = mostrar([&] { rel->AbreFrGare(900); });
    ASSERT_EQ(doc.pages.size(), 1u);
    // The query returns all three lines of the assessment, yet the form is a single page: only the
    // first record is printed.
    EXPECT_EQ(rel->quGare.recordCount(), 3);
    EXPECT_EQ(rel->quGare.fieldByName("DTVCTO").asString(), "10/02/2025");

    struct Caixa {
        const char* objeto;
        QString texto;
    } caixas[] = {
        {"dbVencimento", "10/02/2025"},
        {"dbReceita", "046-2"},
        {"dbInscEstadual", "254.137.687"},
        {"dbCnpj", "34.567.891/0001-84"},
        // The assessment's month in both copies, not the payable's issue month.
        {"dbReferencia", "01/2025"},
        {"dbValorReceita", "1.234,56"},
        {"dbValorTotal", "1.234,56"},
        {"dbNome", "Serra Azul Comércio de Alimentos Ltda"},
        {"dbDescricao", "ICMS A RECOLHER JANEIRO"},
        {"lbCaixa01", "01 - MicroFilme"},
        {"lbCaixa20", "20 - Autenticação Mecânica"},
        {"lbCabecalho0", "Governo do Estado de São Paulo"},
        {"lbCabecalho1", "Secretaria de Estado dos Negócios da Fazenda"},
        {"lbCabecalho2", "Guia de Arrecadação Estadual"},
        {"lbImposto", "ICMS"},
        {"lbGare", "GARE"},
    };
    // Each object exists once per copy, with the copy's number at the end of its name. Comparing
    // with a list of one text also proves that it printed only once.
    for (const Caixa& c : caixas)
        for (int via : {1, 2}) {
            SCOPED_TRACE(std::string(c.objeto) + " copy " + std::to_string(via));
            EXPECT_EQ(textos(doc, c.objeto + QString::number(via)), QStringList{c.texto});
        }
    for (int via : {1, 2}) {
        // The address may be spread over several items, so they are joined before the parts are
        // looked for.
        const QString endereco = textos(doc, "dbEndereco" + QString::number(via)).join(" ");
        EXPECT_TRUE(endereco.contains("Rua Felipe Schmidt, 315 - Florianópolis/SC")) << endereco.toStdString();
        EXPECT_TRUE(endereco.contains("Fone: (48) 3222-4150")) << endereco.toStdString();
        EXPECT_TRUE(endereco.contains("CAE: 4639-7/01")) << endereco.toStdString();
        // The three boxes of a payable's date stay off.
        EXPECT_TRUE(textos(doc, "dbVencimentoDia" + QString::number(via)).isEmpty());
    }
    // The two copies side by side in height: the second one below the first.
    const report::Item* primeira = doc.pages[0].find("lbGare1");
    const report::Item* segunda = doc.pages[0].find("lbGare2");
    ASSERT_TRUE(primeira && segunda);
    // The gap of more than 100 units rules out copies that overlap or merely touch.
    EXPECT_GT(segunda->rect.top(), primeira->rect.bottom() + 100);
    const QString texto = tudo(doc);
    EXPECT_FALSE(texto.contains("SEGUNDA LINHA"));
    EXPECT_FALSE(texto.contains("TERCEIRA LINHA"));
    // The numbers 01 to 20 that open the box captions must each occur twice, once per copy. The
    // word boundary matters: without it the "315 - " of the address would also count as box 15.
    for (int n = 1; n <= 20; ++n)
        EXPECT_EQ(texto.count(QRegularExpression(QString("\\b%1 - ").arg(n, 2, 10, QChar('0')))), 2) << n;
}

TEST_F(RelGareEstadosTest, WithoutADueDayOrWithoutAPayableTheGareStillPrints)
{
    // The last four members are the texts expected in each copy, for the day, month, year and
    // total value. An empty list means the box prints nothing, which is not the same as printing
    // an empty text.
    struct Caso {
        const char* nome;
        Value dia;
        bool comTitulo;
        QStringList dia1, mes1, ano1, valor1;
    } casos[] = {
        {"a tax without due day: the payable's own date in three boxes", 0, true, {"20"}, {"02"}, {"2025"}, {"1.234,56"}},
        {"a tax whose due day is empty", Value(), true, {"20"}, {"02"}, {"2025"}, {"1.234,56"}},
        {"an assessment without payable", 0, false, {}, {}, {}, {}},
    };
    // All cases share one database, so each takes its own code for tax, assessment and payable
    // number: 911 with 0000911, then 912, then 913.
    int codigo = 910;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ++codigo;
        imposto(codigo, c.dia);
        const QString numero = c.comTitulo ? QString("0000%1").arg(codigo) : QString();
        if (c.comTitulo)
            titulo(numero, QDate(2025, 2, 3), QDate(2025, 2, 20), "1234.56");
        apuracao(codigo, codigo, numero, {{1, "DIFERENCIAL DE ALIQUOTA"}});
        rel->relogio = [] { return QDate(2025, 1, 15); };

        // No warning: the driver fails on any.
        const report::Document doc = mostrar([&] { rel->AbreFrGare(codigo); });
        ASSERT_EQ(doc.pages.size(), 1u);
        // No due date is calculated for a day of 0 or null, so the single date box stays off. The
        // three boxes then take 20, 02 and 2025 from the payable's due date, if there is a
        // payable.
        EXPECT_EQ(rel->quGare.fieldByName("DTVCTO").asString(), "");
        for (int via : {1, 2}) {
            const QString v = QString::number(via);
            EXPECT_TRUE(textos(doc, "dbVencimento" + v).isEmpty());
            EXPECT_EQ(textos(doc, "dbVencimentoDia" + v), c.dia1);
            EXPECT_EQ(textos(doc, "dbVencimentoMes" + v), c.mes1);
            EXPECT_EQ(textos(doc, "dbVencimentoAno" + v), c.ano1);
            EXPECT_EQ(textos(doc, "dbValorTotal" + v), c.valor1);
            // The reference month and the description come from the assessment, so they print even
            // in the case without a payable.
            EXPECT_EQ(textos(doc, "dbReferencia" + v), QStringList{"01/2025"});
            EXPECT_EQ(textos(doc, "dbDescricao" + v), QStringList{"DIFERENCIAL DE ALIQUOTA"});
        }
    }
}

TEST_F(RelGareEstadosTest, AGareThatCannotLoadWarnsAndGoesNoFurther)
{
    // A column the statement reads is gone: it no longer prepares.
    {
        // The rename runs in a transaction of its own and is committed at once, since Firebird
        // applies a change of structure at commit.
        auto tx = dm->Database1.beginTransaction();
        dm->Database1.execute("alter table ALFM20APIT alter column APITDESCRICAO to APITTEXTO", {}, tx.get());
        tx->commit();
    }
    imposto(90, 10);
    // The assessment gets no lines on purpose: apuracao's insert for a line names the column that
    // was just renamed and would itself fail.
    apuracao(900, 90, "", {});
    for (bool detectar : {false, true}) {
        SCOPED_TRACE(detectar ? "detecting SQL errors" : "plain");
        dm->bDetectarErroSQL = detectar;
        // Warnings are expected in the order they are queued: the general one in both passes, then
        // a second one naming the routine when error detection is on. No preview is registered,
        // because none may open.
        driver.expectWarning("Ocorreu um problema ao abrir dados.\r");
        if (detectar)
            driver.expectWarning("[AbreFrGare]\r");
        rel->AbreFrGare(900);
        // Checked inside the loop, so that a warning missing from the first pass is not carried
        // into the second.
        driver.verify();
        // The database's reason follows the prefix.
        ASSERT_GE(driver.seen().size(), 1u);
        const QString aviso = driver.seen().back().shown.text;
        const QString prefixo = detectar ? "[AbreFrGare]\r" : "Ocorreu um problema ao abrir dados.\r";
        // Only the part before the first carriage return is compared, for example "[AbreFrGare]".
        // The renamed column's name must then appear in the database's message that follows.
        EXPECT_TRUE(aviso.startsWith(prefixo.section('\r', 0, 0))) << aviso.toStdString();
        EXPECT_TRUE(aviso.contains("APITDESCRICAO")) << aviso.toStdString();
    }
}

TEST_F(RelGareEstadosTest, TheRegistersByMunicipalityAndByStateAreLandscapeWithEntriesExitsAndSummaries)
{
    // The expected places double as the expected summary places, since both list the same ones.
    // The titles are compared exactly, including the space that ends the first.
    struct Caso {
        const char* nome;
        bool municipio;
        QString titulo, coluna;
        QStringList entradas, saidas;
    } casos[] = {
        {"by municipality", true, "APURAÇÃO POR MUNICÍPIO ", "Município/UF", {"Florianópolis/SC", "São Paulo/SP"},
         {"Curitiba/PR"}},
        {"by state", false, "APURAÇÃO POR ESTADO", "UF", {"SC", "SP"}, {"PR"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const report::Document doc = mostrar([&] { abrirPorLugar(c.municipio); });
        ASSERT_FALSE(doc.pages.empty());
        // A4 in landscape, in millimetres.
        EXPECT_EQ(doc.pages[0].widthMm, 297);
        EXPECT_EQ(doc.pages[0].heightMm, 210);
        EXPECT_EQ(textos(doc, "lbTitulo"), QStringList{c.titulo});
        EXPECT_EQ(textos(doc, "lbLivro"), QStringList{"Livro  : 3"});
        // The page number 12 of the header columns is printed with three digits.
        EXPECT_EQ(textos(doc, "lbPagina"), QStringList{"Página : 012"});
        EXPECT_EQ(textos(doc, "lbLocalEntradas"), QStringList{c.coluna});
        EXPECT_EQ(textos(doc, "lbMovimentoEntradas"), QStringList{"ENTRADAS"});
        EXPECT_EQ(textos(doc, "lbMovimentoSaidas"), QStringList{"SAÍDAS"});
        EXPECT_EQ(textos(doc, "dbLocalEntradas"), c.entradas);
        // The same order holds for both registers, because Florianópolis sorts before São Paulo
        // just as SC sorts before SP.
        EXPECT_EQ(textos(doc, "dbCfopEntradas"),
                  (QStringList{"01102 - Compra para comercialização", "02102 - Compra fora do estado"}));
        EXPECT_EQ(textos(doc, "dbLocalResumoEntradas"), c.entradas);
        EXPECT_EQ(textos(doc, "dbLocalSaidas"), c.saidas);
        EXPECT_EQ(textos(doc, "dbCfopSaidas"), QStringList{"06102 - Venda fora do estado"});
        EXPECT_EQ(textos(doc, "dbLocalResumoSaidas"), c.saidas);
        // The second entry line across its nine amounts, and the exits' summary.
        QStringList segunda, resumoSaidas;
        // value() returns empty text when the index is out of range, so a missing amount fails the
        // comparison below instead of stopping the test run. Index 1 is the São Paulo line, index
        // 0 the only exit line.
        for (int i = 0; i < 9; ++i) {
            segunda << textos(doc, QString("dbValor%1Entradas").arg(i)).value(1);
            resumoSaidas << textos(doc, QString("dbValor%1ResumoSaidas").arg(i)).value(0);
        }
        EXPECT_EQ(segunda, (QStringList{"500,00", "400,00", "48,00", "60,00", "40,00", "450,00", "22,50", "20,00", "30,00"}));
        EXPECT_EQ(resumoSaidas, (QStringList{"2.000,00", "2.000,00", "240,00", "0,00", "0,00", "2.000,00", "200,00",
                                             "0,00", "0,00"}));
        // In order: entries, a rule and their summary, exits, a rule and theirs.
        const auto& itens = doc.pages[0].items;
        // Gives the place of the first item with that name in the page's item list, or -1 when
        // there is none.
        auto posicao = [&itens](const QString& nome) {
            for (std::size_t i = 0; i < itens.size(); ++i)
                if (itens[i].name == nome)
                    return int(i);
            return -1;
        };
        const QStringList ordem = {"dbLocalEntradas", "lnResumoEntradas", "dbLocalResumoEntradas", "lbMovimentoSaidas",
                                   "dbLocalSaidas", "lnResumoSaidas", "dbLocalResumoSaidas"};
        // An absent object must not pass as "before" with its -1, hence the first check. The last
        // name needs none: if it were absent, its -1 could not be greater than the place of the
        // one before it.
        for (int i = 1; i < ordem.size(); ++i) {
            EXPECT_GE(posicao(ordem[i - 1]), 0) << ordem[i - 1].toStdString();
            EXPECT_LT(posicao(ordem[i - 1]), posicao(ordem[i])) << ordem[i].toStdString();
        }
    }
}

TEST_F(RelGareEstadosTest, TheDynamicListGroupsItsRowsByQuebraInCallOrderAndCountsThem)
{
    rel->LimpaJvDinamico();
    // "Ativo" comes back after "Passivo" on purpose. Rows are neither sorted nor gathered, so a
    // heading prints whenever the value changes from the row before: three headings for two
    // distinct values.
    const char* const linhas[][2] = {{"1.1.01.001 - Caixa", "Ativo"},
                                     {"1.1.02.001 - Bancos", "Ativo"},
                                     {"2.1.01.001 - Fornecedores", "Passivo"},
                                     {"1.1.03.001 - Clientes", "Ativo"}};
    for (const auto& l : linhas)
        rel->AdcionaJvDinamico(l[0], l[1], "CONTAS SEM VÍNCULO COM O FLUXO DE CAIXA", "01");
    // Each call leaves one start and one end mark in the trace, so four calls give eight entries.
    EXPECT_EQ(traceOf("[TdmRelCTB.AdcionaJvDinamico]"),
              (QStringList{"***INICIO", "***FIM", "***INICIO", "***FIM", "***INICIO", "***FIM", "***INICIO", "***FIM"}));

    const report::Document doc = mostrar([&] { ug::ExibirRelatorioFR(*RelDinamico(*rel)); });
    EXPECT_EQ(textos(doc, "lbTitulo").value(0), "CONTAS SEM VÍNCULO COM O FLUXO DE CAIXA");
    EXPECT_EQ(textos(doc, "dbQuebra"), (QStringList{"Ativo", "Passivo", "Ativo"}));
    EXPECT_EQ(textos(doc, "dbDescricao"), (QStringList{"1.1.01.001 - Caixa", "1.1.02.001 - Bancos",
                                                       "2.1.01.001 - Fornecedores", "1.1.03.001 - Clientes"}));
    EXPECT_EQ(textos(doc, "dbQuantidade"), QStringList{"Quantidade de Itens sem Vínculo: 4"});

    // The rows stay after the print, until the list is emptied.
    EXPECT_EQ(rel->JvMDDinamico.recordCount(), 4);
    // A row with another title is still added to the same list; the title does not start a new
    // one.
    rel->AdcionaJvDinamico("3.1.01.001 - Receitas", "Resultado", "outro título", "02");
    EXPECT_EQ(rel->JvMDDinamico.recordCount(), 5);
    rel->LimpaJvDinamico();
    EXPECT_EQ(rel->JvMDDinamico.recordCount(), 0);
    // An empty list still opens the preview and prints its count line, with 0.
    const report::Document vazio = mostrar([&] { ug::ExibirRelatorioFR(*RelDinamico(*rel)); });
    EXPECT_EQ(textos(vazio, "dbQuantidade"), QStringList{"Quantidade de Itens sem Vínculo: 0"});
}

// A heading never ends a page: whichever row a page's foot falls on, a group's
// heading goes to the next page with its first row.
TEST_F(RelGareEstadosTest, TheDynamicListKeepsAHeadingWithItsFirstRow)
{
    rel->LimpaJvDinamico();
    // Groups of one to seven rows, so that headings fall at every place of a page.
    int linhas = 0;
    // Group g gets g % 7 + 1 rows. Eight full rounds of 28 rows and four last groups of 1, 2, 3
    // and 4 make 234 rows under 60 different headings.
    for (int grupo = 0; grupo < 60; ++grupo)
        for (int i = 0; i <= grupo % 7; ++i)
            rel->AdcionaJvDinamico(QString("%1 - Conta %2").arg(++linhas).arg(i), QString("Grupo %1").arg(grupo),
                                   "CONTAS SEM VÍNCULO COM O FLUXO DE CAIXA", "01");
    const report::Document doc = mostrar([&] { ug::ExibirRelatorioFR(*RelDinamico(*rel)); });
    // The rule can only be seen at page ends, so the list has to run over several pages for the
    // test to mean anything.
    ASSERT_GT(doc.pages.size(), 2u);
    EXPECT_EQ(textos(doc, "dbDescricao").size(), linhas);
    // Exactly one heading per group: a group that continues on the next page does not repeat it.
    EXPECT_EQ(textos(doc, "dbQuebra").size(), 60);
    for (std::size_t p = 0; p < doc.pages.size(); ++p) {
        // The page's last heading or row, as printed top to bottom.
        const report::Item* ultimo = nullptr;
        // Items are compared by their top edge, not by their place in the list; with equal tops
        // the later item wins.
        for (const report::Item& it : doc.pages[p].items)
            if ((it.name == "dbQuebra" || it.name == "dbDescricao") && (!ultimo || it.rect.top() >= ultimo->rect.top()))
                ultimo = &it;
        // A page with neither heading nor row fails here too, so the last page cannot hold the
        // count line alone.
        ASSERT_NE(ultimo, nullptr);
        EXPECT_EQ(ultimo->name, "dbDescricao") << "page " << p + 1 << ": " << ultimo->text.toStdString();
    }
}

TEST_F(RelGareEstadosTest, EachPrintIsLeftAsAPdfAndTheGareReadsBack)
{
    imposto(90, 10);
    titulo("0000123", QDate(2025, 2, 3), QDate(2025, 2, 20), "1234.56");
    apuracao(900, 90, "0000123", {{1, "ICMS A RECOLHER JANEIRO"}});
    rel->relogio = [] { return QDate(2025, 1, 15); };
    rel->LimpaJvDinamico();
    rel->AdcionaJvDinamico("1.1.01.001 - Caixa", "Ativo", "CONTAS SEM VÍNCULO", "01");
    rel->AdcionaJvDinamico("2.1.01.001 - Fornecedores", "Passivo", "CONTAS SEM VÍNCULO", "01");

    // Each call queues its own preview and file name, so the four prints run one after the other
    // and leave four separate files.
    salvarPdf("ApuracaoPorMunicipio", [&] { abrirPorLugar(true); });
    salvarPdf("ApuracaoPorEstado", [&] { abrirPorLugar(false); });
    salvarPdf("ListaDinamica", [&] { ug::ExibirRelatorioFR(*RelDinamico(*rel)); });
    const QString pdf = salvarPdf("Gare", [&] { rel->AbreFrGare(900); });

    QProcess p;
    // Needs the pdftotext program on the path; "-" sends the text to standard output. If it cannot
    // start, waitForFinished returns false and the test fails at the next line.
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished());
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    // Two of each text, one per copy. The due date 10/02/2025 does not add to the count of
    // "01/2025", as its month is 02. The amount occurs four times because each copy prints it both
    // as the tax value and as the total.
    EXPECT_EQ(texto.count("Guia de Arrecadação Estadual"), 2) << texto.toStdString();
    EXPECT_EQ(texto.count("10/02/2025"), 2);
    EXPECT_EQ(texto.count("01/2025"), 2);
    EXPECT_EQ(texto.count("1.234,56"), 4);
    EXPECT_EQ(texto.count("ICMS A RECOLHER JANEIRO"), 2);
    EXPECT_EQ(texto.count("20 - Autenticação Mecânica"), 2);
}
