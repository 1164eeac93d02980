// The checks before the item-level conversion, on the sample database with
// fixture invoices: what each finds and how it lays it out, the window's
// restrictions it follows, and its place in the conversion window's driver.
#include "ConversorGravador.h"
#include "FiscalFixture.h"
#include "FrameFixture.h"
#include "JanelaConversao.h"

#include "Abort.h"
#include "Controls.h"
#include "ProgressWindow.h"
#include "Query.h"
#include "TavoCtb70.h"
#include "uJanela.h"
#include "uLFConvJanela.h"
#include "uLFConvSPED.h"

#include <QProgressBar>
#include <optional>

using namespace ctb;
using namespace ctb::fiscal_conversion;

namespace {

// Writes invoices, operations and suppliers to the sample database, runs the SPED checks on them
// and compares the texts, box titles and trace lines that come out. The first fixture calls the
// checks directly: some add to a message list, some return a text, and some show a list and stop
// with Abort. The second presses the window's search and convert buttons and records what the
// converter was asked to do. A box has to be announced to the scripted driver before the call or
// click that opens it, and a search has to come before the conversion.
const QString Regra = QString(114, '-');
// Pads to the width of Regra. The trailing blanks belong to the expected text, so a heading padded
// to another width would not compare equal.
QString preenchido(const QString& s) { return s.leftJustified(114, ' '); }
const QString TituloLista = "Validações SPED EFD";

// The codes of an operation that the checks read; complete and consistent by default.
struct Tributacao {
    // An empty text here, or an unset perc, is stored as null by operacao(), while a single blank
    // is stored as a blank. The tests use both forms of a code left out.
    QString trib = "00", ipi = "50", pis = "01", cofins = "01";
    std::optional<double> perc;  // PERC_CALC
    QString calcPis = "S", calcCofins = "S";
};

// Base of the tests. It holds the data builders, the March 2024 filter and the two helpers that
// tell a check that stops from one that goes on.
class ValidacaoSPEDTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // A skip raised in the base ends only the base's SetUp, so it is asked for again here
        // before the fixture touches the database.
        if (IsSkipped())
            return;
        fx = std::make_unique<ctb::test::FiscalFixture>(dm->Database1);
    }
    void TearDown() override
    {
        // Taken down in the reverse order of use: the window first, then the query and the data
        // fixture, and the base last, because both of those were built on its database.
        if (fmLFConversao)
            fmLFConversao->Close();
        movimento.reset();
        fx.reset();
        FrameTest::TearDown();
    }

    // An operation of exits ("1") or entries ("5") with its codes.
    void operacao(const QString& codigo, const Tributacao& t = {}, const QString& tipo = "1")
    {
        ctb::test::Operacao o;
        o.codigo = codigo;
        o.tipo = tipo;
        // Only type "5" gets the entry nature 01102; any other type gets 05102, the nature that
        // the expected texts of the exit tests carry.
        o.cfop = tipo == "5" ? "01102" : "05102";
        fx->operacao(o);
        // Turns an empty text into null but keeps a blank, so pis = "" and pis = " " reach the
        // checks as different values.
        auto texto = [](const QString& s) { return s.isEmpty() ? db::Value() : db::Value(s); };
        // Runs after the fixture has written the operation, since it updates that row by its code.
        // It rewrites all seven codes, so calling operacao() again for the same operation undoes
        // what an earlier case changed in them.
        dm->Database1.execute("update AFVC0901 set COD_TRIB = :t, OFCSTIPI = :i, OFCSTPIS = :p, OFCSTCOFINS = :c, "
                              "PERC_CALC = :r, OFCALCPIS = :cp, OFCALCCOFINS = :cc where COD_OP = :o",
                              {{"t", texto(t.trib)},
                               {"i", texto(t.ipi)},
                               {"p", texto(t.pis)},
                               {"c", texto(t.cofins)},
                               {"r", t.perc ? db::Value(*t.perc) : db::Value()},
                               {"cp", texto(t.calcPis)},
                               {"cc", texto(t.calcCofins)},
                               {"o", codigo}});
    }
    // An operation whose nature the CFOP register does not have.
    void semNatureza(const QString& codigo, const QString& cfop)
    {
        // Updates an existing row, so operacao() has to come first; for an unknown code it would
        // change nothing and raise no error.
        dm->Database1.execute("update AFVC0901 set COD_NATUREZA = :n where COD_OP = :o", {{"n", cfop}, {"o", codigo}});
    }
    // An entry from `fornecedor` under operation `op` (made as an entry operation when missing).
    void entrada(const QString& documento, const QString& fornecedor, const QString& op = "101")
    {
        // Created only when absent. Calling operacao() regardless would put the default codes over
        // those that a test had already set for this operation.
        if (!scalar("select count(*) from AFVC0901 where COD_OP = :o", {{"o", op}}).asInt())
            operacao(op, {}, "5");
        fx->nota({.documento = documento, .cliente = fornecedor, .operacao = op, .entradaSaida = "E"});
    }
    void cidade(const QString& codigo, std::optional<int> ibge, std::optional<int> uf, std::optional<int> pais)
    {
        // Keeps "not known" (null) apart from zero; the municipality test needs both, as in city
        // 0904 against city 0902.
        auto v = [](std::optional<int> i) { return i ? db::Value(*i) : db::Value(); };
        dm->Database1.execute("insert into AUGC1601 (CODIGO, NOME, ESTADO, CODIGO_IBGE, CODIGO_IBGE_UF, "
                              "CODIGO_IBGE_PAIS) values (:c, :n, 'SC', :i, :u, :p)",
                              {{"c", codigo}, {"n", "Cidade " + codigo}, {"i", v(ibge)}, {"u", v(uf)}, {"p", v(pais)}});
    }

    static FiltroConversao marco(Movimento tipo = Movimento::Todos)
    {
        // The month is given as day/month/two-digit-year text. An invoice dated 1 April 2024 falls
        // outside it, which the nature test uses.
        FiltroConversao f;
        f.DataInicial = "01/03/24";
        f.DataFinal = "31/03/24";
        f.Tipo = tipo;
        return f;
    }
    db::Query& selecao(const FiltroConversao& f)
    {
        // The reference returned points into this member. The next call destroys the earlier
        // query, so a reference kept from before must not be used again.
        movimento = std::make_unique<db::Query>(dm->Database1, "quMovimento");
        PesquisarMovimentoNotas(*movimento, f);
        return *movimento;
    }
    // The long message a check showed and stopped with.
    QString listaMostrada(const std::function<void()>& verificar)
    {
        // The count is taken first so that a check that shows no box gives "(nothing shown)",
        // instead of the text of some older box that back() would return.
        const std::size_t antes = driver.seen().size();
        driver.expectLongText("");
        EXPECT_THROW(verificar(), ctb::Abort);
        if (driver.seen().size() == antes)
            return "(nothing shown)";
        // The title is compared here, so callers compare only the text. This helper therefore fits
        // the checks that show their own list, not the box of collected findings, which has
        // another title.
        EXPECT_EQ(driver.seen().back().shown.title, TituloLista);
        return driver.seen().back().shown.text;
    }
    // A check that finds nothing shows nothing and goes on.
    void nadaMostrado(const std::function<void()>& verificar)
    {
        // Comparing the counts also catches a box that was shown without stopping the check, which
        // the absence of an exception alone would not reveal.
        const std::size_t antes = driver.seen().size();
        EXPECT_NO_THROW(verificar());
        EXPECT_EQ(driver.seen().size(), antes);
    }

    std::unique_ptr<ctb::test::FiscalFixture> fx;
    std::unique_ptr<db::Query> movimento;
};

// Builds the header that precedes a required-field finding. The defaults are the values the
// fixture gives an invoice when the test names none, so most callers pass just the document
// number.
QString cabecalho(const QString& documento, const QString& emitente = "00001", const QString& serie = "1",
                  const QString& op = "501")
{
    return Regra + "\nDocumento: " + documento + "\nEmitente: " + emitente + "\nSérie: " + serie +
           "\nCod. Operação: " + op + "\nLocal: 01\n" + Regra +
           "\nVerifique os campos obrigatórios Conversão Livro Fiscal: \n" + Regra;
}

TEST_F(ValidacaoSPEDTest, RequiredFieldsListOnlyTheDocumentThatLacksItsModel)
{
    for (const char* doc : {"000001", "000002", "000003"})
        fx->nota({.documento = doc});
    // Gives a model to two of the three invoices, leaving 000003 as the one to be reported.
    dm->Database1.execute("update ACEM1401 set MEMODELO = '55' where DOCUMENTO <> '000003'");
    db::Query& q = selecao(marco());
    QStringList mensagens;
    // The check looks at the current row only, so the loop moves the query and the list gathers
    // the findings across calls.
    for (q.first(); !q.eof(); q.next())
        ValidaCamposObrigatoriosSPED(q, mensagens);
    EXPECT_EQ(mensagens, QStringList({cabecalho("000003") + "\nCampo Modelo não informado."}));
    // Three pairs of start and end lines show that the check ran for the two complete documents
    // too, and did not merely skip them.
    EXPECT_EQ(traceOf("[ValidaCamposObrigatoriosSPED]"),
              QStringList({"***INICIO", "***FIM", "***INICIO", "***FIM", "***INICIO", "***FIM"}));
}

// The key is demanded by the series, and the freight code by its value: 1 to 4 and blank pass,
// while 0, 7 and 9 are refused.
TEST_F(ValidacaoSPEDTest, RequiredFieldsOfKeyAndFreight)
{
    // Makes "55" the electronic series. That is why the first case lacks a key while the third,
    // with series "1" and no key either, is accepted.
    dm->GravarConfigEmpresa("SERIES_NFE", "55");
    struct Caso {
        const char* nome;
        QString serie, chave, frete;
        QStringList linhas;
    };
    const QString semChave = "Campo Chave NFe/CTe não informado.";
    const Caso casos[] = {
        {"electronic series without key", "55", "", "", {semChave}},
        {"electronic series with key", "55", "42240300000000000000550010000000011000000010", "", {}},
        {"other series without key", "1", "", "", {}},
        {"freight 7", "1", "", "7", {"Tipo de Frete: [7] Inválido."}},
        {"freight 0", "1", "", "0", {"Tipo de Frete: [0] Inválido."}},
        {"freight 1", "1", "", "1", {}},
        {"freight 2", "1", "", "2", {}},
        {"freight 3", "1", "", "3", {}},
        {"freight 4", "1", "", "4", {}},
        {"freight blank", "1", "", " ", {}},
        {"both", "55", "", "9", {semChave, "Tipo de Frete: [9] Inválido."}},
    };
    int numero = 100;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Numbers run from 000101 upwards, one for each case, because the invoices of earlier
        // cases stay in the database.
        const QString doc = QString::number(++numero).rightJustified(6, '0');
        fx->nota({.documento = doc, .serie = c.serie, .frete12 = c.frete, .chaveNFe = c.chave});
        // The model is filled in so that its own message does not mix with those of the key and
        // the freight.
        dm->Database1.execute("update ACEM1401 set MEMODELO = '55' where DOCUMENTO = :d", {{"d", doc}});
        FiltroConversao f = marco();
        f.Documento = doc;
        db::Query& q = selecao(f);
        // Stops here when the search finds no row; the cases that expect no message could
        // otherwise pass without a document having been checked.
        ASSERT_FALSE(q.isEmpty());
        QStringList mensagens;
        ValidaCamposObrigatoriosSPED(q, mensagens);
        QStringList esperadas;
        // Each finding is an entry of its own with the header repeated. The case "both" thus
        // expects two entries for one document: first the key, then "Tipo de Frete: [9] Inválido."
        for (const QString& linha : c.linhas)
            esperadas << cabecalho(doc, "00001", c.serie) + "\n" + linha;
        EXPECT_EQ(mensagens, esperadas);
    }
}

TEST_F(ValidacaoSPEDTest, AFailureWhileCheckingRequiredFieldsBecomesItsEntry)
{
    fx->nota({});
    // A selection without the model's column: reading it fails.
    db::Query q(dm->Database1, "quMovimento");
    q.setSql("select DOCUMENTO, COD_CLI, SERIE_DOC, OPERACAO_DOC, LOCAL_DOC from ACEM1401");
    q.open();
    QStringList mensagens;
    // The failure reaches the user as an error box and the log as an exception line, and the
    // caller as one more entry in the list. The call itself returns normally, which lets a loop
    // over documents continue.
    driver.expectError("MEMODELO");
    ValidaCamposObrigatoriosSPED(q, mensagens);
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith("Falha ao Validar Campos Obrigatorios do SPED - ")) << mensagens[0].toStdString();
    EXPECT_TRUE(mensagens[0].contains("MEMODELO")) << mensagens[0].toStdString();
    const QStringList rastro = traceOf("[ValidaCamposObrigatoriosSPED]");
    // The exception is the middle one of three lines, so the trace does not break off at the
    // failure.
    ASSERT_EQ(rastro.size(), 3);
    EXPECT_TRUE(rastro[1].startsWith(" EXCEPTION --> ")) << rastro[1].toStdString();
}

// A reduction percentage and the CST have to agree. 10 with "00" is listed, since that code has no
// reduction; 0 or null with "20" or "70" is listed, since those need one. 5 with "90" and 0 with
// "00" pass.
TEST_F(ValidacaoSPEDTest, ICMSReductionAgainstItsCST)
{
    struct Caso {
        std::optional<double> perc;
        QString trib;
        bool listada;
    };
    const Caso casos[] = {
        {10, "00", true}, {10, "20", false}, {0, "70", true},  {5, "90", false},
        {0, "20", true},  {{}, "70", true},  {0, "00", false}, {10, "70", false},
    };
    int numero = 600;
    for (const Caso& c : casos) {
        // The operation number also forms the document number: the first case is operation 601 on
        // document 000601. The filter on that document keeps the other cases' operations out of
        // the text.
        const QString op = QString::number(++numero);
        SCOPED_TRACE((op + " " + c.trib).toStdString());
        Tributacao t;
        t.trib = c.trib;
        t.perc = c.perc;
        operacao(op, t);
        fx->nota({.documento = "000" + op, .operacao = op});
        FiltroConversao f = marco();
        f.Documento = "000" + op;
        const QString texto = RetornaValidacaoSPEDReducaoICMS(f);
        if (!c.listada) {
            EXPECT_EQ(texto, "");
            continue;
        }
        EXPECT_EQ(texto, Regra + "\n" + preenchido("Cadastro de Operações - Redução Base ICMS.") + "\n\n" +
                             preenchido("Verifique as Operações para a Conversão Livro Fiscal:") +
                             "\n\n-Cod. Operação: " + op + "-CFOP: 05102-Descrição: Operação " + op);
    }
    // The document matches by equality: a part of its number finds nothing.
    FiltroConversao f = marco();
    // "000" begins the number of every invoice made above, faulty ones included, so a match on
    // part of the number would return a text here.
    f.Documento = "000";
    EXPECT_EQ(RetornaValidacaoSPEDReducaoICMS(f), "");
    EXPECT_FALSE(ug::SplashForm().isVisible());
}

TEST_F(ValidacaoSPEDTest, OperationsWithoutCSTsAreCountedAsTheyAreFound)
{
    Tributacao semPis;
    // One operation has a blank PIS code and the other a null ICMS code. Both count as not filled
    // in, and 503 stays out because it is complete.
    semPis.pis = " ";
    Tributacao semTrib;
    semTrib.trib = "";
    operacao("501", semPis);
    operacao("502", semTrib);
    operacao("503");
    fx->nota({.documento = "000001", .operacao = "501"});
    fx->nota({.documento = "000002", .operacao = "502"});
    fx->nota({.documento = "000003", .operacao = "503"});
    // The progress window is opened by the test because the check only writes its step into it;
    // the check neither opens nor closes it.
    ug::PreparaSplashForm(10, "Verificando regras do SPED...", "Mostrar");
    const QString texto = RetornaValidacaoSPEDCSTs(marco());
    EXPECT_EQ(texto, Regra + "\n" +
                         preenchido("Cadastro de Operações - Preenchimento CST (ICMS, IPI, PIS e COFINS).") + "\n\n" +
                         preenchido("Verifique as Operações para a Conversão Livro Fiscal:") +
                         "\n\n-Cod. Operação: 501-CFOP: 05102-Descrição: Operação 501"
                         "\n\n-Cod. Operação: 502-CFOP: 05102-Descrição: Operação 502");
    // The number in brackets at the end is the count of operations found so far, here 501 and 502.
    EXPECT_EQ(ug::SplashForm().text(), "Verificando regras do SPED...(3 - CST ICMS, IPI, PIS e COFINS) -  [2]");
    EXPECT_TRUE(ug::SplashForm().isVisible());
    // The progress window is shared by the whole program, so it is hidden again before the test
    // ends.
    ug::PreparaSplashForm(0, "", "Ocultar");
    EXPECT_EQ(traceOf("[RetornaValidacaoSPEDCSTs]"), QStringList({"***INICIO", "***FIM"}));

    // Nothing missing: an empty text.
    dm->Database1.execute("update AFVC0901 set COD_TRIB = '00', OFCSTPIS = '01'");
    // The update fills the two gaps in every operation at once, so the heading must vanish along
    // with the rows: no finding means no text at all.
    EXPECT_EQ(RetornaValidacaoSPEDCSTs(marco()), "");
}

TEST_F(ValidacaoSPEDTest, SuppliersMunicipalities)
{
    cidade("0901", 0, 42, 1058);        // Brazil without the city's code
    cidade("0902", 0, 0, 249);          // abroad: no city or state codes needed
    cidade("0903", 4205407, 0, 1058);   // Brazil without the state's code
    cidade("0904", {}, {}, {});         // nothing known: no country
    cidade("0905", 4205407, 42, 1058);  // complete
    struct Fornecedor {
        QString codigo, municipio;
    };
    // 00706 has no municipality, and 00707 names 0999, which is not among the cities inserted.
    // Both must be reported, so a supplier without a matching city row may not drop out of the
    // result.
    const Fornecedor fornecedores[] = {{"00701", "0901"}, {"00702", "0902"}, {"00703", "0903"}, {"00704", "0904"},
                                       {"00705", "0905"}, {"00706", ""},     {"00707", "0999"}};
    int numero = 0;
    for (const Fornecedor& fo : fornecedores) {
        fx->fornecedor({.codigo = fo.codigo, .municipio = fo.municipio});
        // Supplier and document advance together: 00701 is on 000001 and 00707 on 000007. The
        // expected list therefore skips 000002 (abroad) and 000005 (complete).
        entrada(QString::number(++numero).rightJustified(6, '0'), fo.codigo);
    }
    // The sample's supplier in Lages has its codes; an exit is never checked.
    entrada("000010", "00001");
    // Uses 00706, which has no municipality, so that only its being an exit keeps it off the list.
    fx->nota({.documento = "000011", .cliente = "00706"});

    const QString esperada = QStringList({
                                             "Verifique o Município do Fornecedor  00701 que consta no documento de entrada 000001.",
                                             "Verifique o Município do Fornecedor  00703 que consta no documento de entrada 000003.",
                                             "Verifique o Município do Fornecedor  00704 que consta no documento de entrada 000004.",
                                             "Verifique o Município do Fornecedor  00706 que consta no documento de entrada 000006.",
                                             "Verifique o Município do Fornecedor  00707 que consta no documento de entrada 000007.",
                                         })
                                 .join("\n");
    for (Movimento tipo : {Movimento::Todos, Movimento::Entrada})
        EXPECT_EQ(listaMostrada([&] { LFMovLacoVerificarCadastroCidadesIBGE(marco(tipo)); }), esperada);
    // The check is about entries, so a filter for exits or coupons leaves it nothing to do.
    for (Movimento tipo : {Movimento::Saida, Movimento::Cupom})
        nadaMostrado([&] { LFMovLacoVerificarCadastroCidadesIBGE(marco(tipo)); });
    // Four calls were made but only two left lines: for exits and coupons the check returns before
    // it starts its trace. The end line is written even though the check stops with Abort.
    EXPECT_EQ(traceOf("[LFMovLacoVerificarCadastroCidadesIBGE]"),
              QStringList({"***INICIO", "LFOPERACAOITEM=\"O\"", "***FIM", "***INICIO", "LFOPERACAOITEM=\"O\"", "***FIM"}));

    // With the switch on, the statement is shown first with its values.
    dm->bDetectarErroSQL = true;
    // The warning is announced before listaMostrada() announces the list, in the order in which
    // the boxes appear. The list is then the last box seen, which is the one the helper reads.
    driver.expectWarning("Valida Município dos Emitente - Entradas\nselect Doc.COD_CLI");
    EXPECT_EQ(listaMostrada([&] { LFMovLacoVerificarCadastroCidadesIBGE(marco()); }), esperada);
}

// The natures are read from the operation of each item, not from the invoice as a whole, so one
// document can be reported more than once.
TEST_F(ValidacaoSPEDTest, RegisteredNaturesAtItemLevel)
{
    operacao("501");
    operacao("502");
    semNatureza("502", "05999");
    // Two of the three items use operation 502, so 000002 appears twice. It is entered before
    // 000001 to show that the list follows the document number, not the order of entry.
    fx->nota({.documento = "000002", .itens = {{.operacao = "502"}, {.operacao = "501"}, {.operacao = "502"}}});
    fx->nota({.documento = "000001", .operacao = "502"});
    // Left out: adjustment series, closed collections, another month.
    fx->nota({.documento = "000003", .serie = "AC", .operacao = "502"});
    fx->nota({.documento = "000004", .operacao = "502"});
    dm->Database1.execute("update ACEM14IT set OBSERVACAO_PRODUTO = 'COLECAO FECHADA' where DOCUMENTO = '000004'");
    fx->nota({.documento = "000005", .operacao = "502", .data = QDate(2024, 4, 1)});

    db::Query& q = selecao(marco());
    const QString falta = "Não foi possível encontrar natureza de operação 05999 que consta no documento ";
    // Opened beforehand so that the later test for a hidden window means something: the check has
    // to close it when it shows its list.
    ug::PreparaSplashForm(5, "Verificando regras do SPED...", "Mostrar");
    EXPECT_EQ(listaMostrada([&] { LFMovLacoVerificarCadastroCFOP(q, marco(), "O"); }),
              falta + "000001\n" + falta + "000002\n" + falta + "000002");
    EXPECT_FALSE(ug::SplashForm().isVisible());
    EXPECT_EQ(traceOf("[TfmLFConversao.LFMovLacoVerificarCadastroCFOP]"),
              QStringList({"***INICIO", "LFOPERACAOITEM=\"O\"", "***FIM"}));

    // The CFOP list, on the item operation's nature: all but the natures listed, or only them.
    FiltroConversao f = marco();
    f.CFOPs = "'05102'";
    // Without ApenasCFOPs the list excludes. Leaving out 05102 keeps the three faulty rows, hence
    // two line breaks; leaving out 05999 removes them all.
    EXPECT_EQ(listaMostrada([&] { LFMovLacoVerificarCadastroCFOP(q, f, "O"); }).count('\n'), 2);
    f.CFOPs = "'05999'";
    nadaMostrado([&] { LFMovLacoVerificarCadastroCFOP(q, f, "O"); });
    // The same list now includes: with only 05102 wanted, the rows of nature 05999 are outside the
    // selection and nothing is found.
    f.ApenasCFOPs = true;
    f.CFOPs = "'05102'";
    nadaMostrado([&] { LFMovLacoVerificarCadastroCFOP(q, f, "O"); });

    dm->bDetectarErroSQL = true;
    driver.expectWarning("Valida CFOPs Cadastradas\nselect OpIt.COD_NATUREZA, It.DOCUMENTO");
    EXPECT_NE(listaMostrada([&] { LFMovLacoVerificarCadastroCFOP(q, marco(), "O"); }), "");
}

TEST_F(ValidacaoSPEDTest, AnOperationListNarrowsEveryCheck)
{
    Tributacao errada;
    // One operation is made to fail several checks: no PIS code for the CSTs, 10 percent under CST
    // "00" for the reduction, and below it an unregistered nature. The supplier without a
    // municipality covers the fourth check.
    errada.pis = "";
    errada.perc = 10;
    for (const char* op : {"01", "02"}) {
        operacao(op, errada, "5");
        semNatureza(op, "01999");
    }
    fx->fornecedor({.codigo = "00701", .municipio = ""});
    fx->nota({.documento = "000001", .cliente = "00701", .operacao = "01", .entradaSaida = "E"});
    fx->nota({.documento = "000002", .cliente = "00701", .operacao = "02", .entradaSaida = "E"});
    for (bool apenas : {true, false}) {
        // The list stays '01' in both rounds. Taken as "only these" it leaves operation 01 and
        // document 000001; taken as "all but these" it leaves 02 and 000002.
        const QString op = apenas ? "01" : "02", doc = apenas ? "000001" : "000002";
        SCOPED_TRACE(op.toStdString());
        FiltroConversao f = marco();
        f.Operacoes = "'01'";
        f.ApenasOperacoes = apenas;
        db::Query& q = selecao(f);
        EXPECT_EQ(listaMostrada([&] { LFMovLacoVerificarCadastroCFOP(q, f, "O"); }),
                  "Não foi possível encontrar natureza de operação 01999 que consta no documento " + doc);
        const QString linha = "-Cod. Operação: " + op + "-CFOP: 01999-Descrição: Operação " + op;
        // Only the ending is compared, since the headings are compared in full in the tests of
        // these two checks.
        EXPECT_TRUE(RetornaValidacaoSPEDCSTs(f).endsWith("\n\n" + linha));
        EXPECT_TRUE(RetornaValidacaoSPEDReducaoICMS(f).endsWith("\n\n" + linha));
        EXPECT_EQ(listaMostrada([&] { LFMovLacoVerificarCadastroCidadesIBGE(f); }),
                  "Verifique o Município do Fornecedor  00701 que consta no documento de entrada " + doc + ".");
    }
}

TEST_F(ValidacaoSPEDTest, ServicesWhoseOperationLacksPisCofins)
{
    // Type "7" marks the product as a service. The invoices also carry product 1001, which must
    // not show up under the same operation.
    fx->produto({.codigo = "S01", .tipo = "7"});
    Tributacao semCalculo;
    semCalculo.calcPis = "N";
    semCalculo.calcCofins = "";
    // To be listed, an operation needs both conditions: CSTs with tax due, and neither PIS nor
    // COFINS computed. The next two operations each lift one of them.
    operacao("701", semCalculo);  // due by its CSTs, computed by neither: listed
    Tributacao calcula;
    calcula.calcPis = "N";        // COFINS computed: not listed
    operacao("702", calcula);
    Tributacao isento = semCalculo;
    isento.pis = "07";
    isento.cofins = "07";
    operacao("703", isento);      // CSTs of no tax due: not listed
    for (const char* op : {"701", "702", "703"})
        fx->nota({.documento = QString("000") + op, .operacao = op, .itens = {{.produto = "S01"}, {.produto = "1001"}}});
    fx->nota({.documento = "000711", .operacao = "701", .itens = {{.produto = "S01"}}});
    const QString texto = RetornaValidacaoAPURACOES(marco());
    // Each row closed by a line break, the next one right under it.
    EXPECT_EQ(texto, Regra +
                         "\nEnquadramento de PIS e COFINS - Para Documentos com Produtos de Origem 7 (serviços) a "
                         "operação/transação correspondente deve possuir enquadramento PIS/COFINS. \n\n" +
                         preenchido("Verifique os Documentos para a Conversão Livro Fiscal:") +
                         "\n-Documento: 000701\n-Cod. Operação: 701\n-CFOP: 05102\n-Descrição: Operação 701"
                         "\n-Cód.Produto: S01\n"
                         "-Documento: 000711\n-Cod. Operação: 701\n-CFOP: 05102\n-Descrição: Operação 701"
                         "\n-Cód.Produto: S01\n");
    EXPECT_EQ(traceOf("[RetornaValidacaoAPURACOES]"), QStringList({"***INICIO", "***FIM"}));
    EXPECT_FALSE(ug::SplashForm().isVisible());
    // "D" counts as computed as well as "S". Changing PIS alone is enough to clear both documents
    // of operation 701, though COFINS stays null.
    dm->Database1.execute("update AFVC0901 set OFCALCPIS = 'D' where COD_OP = '701'");
    EXPECT_EQ(RetornaValidacaoAPURACOES(marco()), "");
}

// A converter that records the documents it converts and runs the real checks.
class ConversorVerificador : public ConversorGravador {
public:
    void VerificarSPED(db::DataSet& q, const FiltroConversao& f, const QString& modo, QStringList& m) override
    {
        // Recorded before the real checks run, because they may stop with an exception and the
        // call would then leave no entry.
        chamadas << "SPED " + modo;
        ConversorLivro::VerificarSPED(q, f, modo, m);
    }
};

class ValidacaoSPEDJanelaTest : public ValidacaoSPEDTest {
protected:
    // Stores the conversion mode before building the window, and gives it a new converter.
    // conversor then refers to the converter of the latest window, whose record starts empty.
    TfmLFConversao& janela(const QString& modo)
    {
        dm->GravarConfigEmpresa("LFOPERACAOITEM", modo);
        conversor = new ConversorVerificador;
        return JanelaConversaoMarco(conversor);
    }
    ConversorVerificador* conversor = nullptr;
};

// Trace marks of the five checks of an item-level run. The same list serves to prove that they ran
// and, with the checks switched off, that none did.
const QStringList MarcasDasVerificacoes = {
    "[TfmLFConversao.LFMovLacoVerificarCadastroCFOP]", "[ValidaCamposObrigatoriosSPED]",
    "[RetornaValidacaoSPEDCSTs]",                      "[RetornaValidacaoSPEDReducaoICMS]",
    "[LFMovLacoVerificarCadastroCidadesIBGE]",
};

TEST_F(ValidacaoSPEDJanelaTest, AtItemLevelAFindingStopsTheRunBeforeTheFirstDocument)
{
    operacao("501");
    for (const char* doc : {"000001", "000002", "000003"})
        fx->nota({.documento = doc});
    dm->Database1.execute("update ACEM1401 set MEMODELO = '55' where DOCUMENTO <> '000003'");
    TfmLFConversao& w = janela("O");
    w.bbPesquisar->click();
    // This box has a title of its own, unlike the lists that a check shows itself: the run gathers
    // the findings of several checks and shows them together.
    driver.expectLongText(cabecalho("000003") + "\nCampo Modelo não informado.");
    w.bbConverter->click();
    EXPECT_EQ(driver.seen().back().shown.title, "Validação dos Campos Obrigatórios na Conversão");
    // The request for the checks is the sole entry, so no document reached the converter.
    EXPECT_EQ(conversor->chamadas, QStringList({"SPED O"}));
    // All five checks have started although the required fields already had a finding; that
    // finding does not cut the later checks short.
    for (const QString& marca : MarcasDasVerificacoes)
        EXPECT_EQ(traceOf(marca).first(), "***INICIO") << marca.toStdString();
    EXPECT_EQ(traceOf("[TfmLFConversao.bbConverterClick]").mid(1, 2),
              QStringList({"LFOPERACAOITEM=\"O\"", "Vai fazer as validações do SPED"}));
    EXPECT_FALSE(ug::SplashForm().isVisible());

    // "NÃO Efetuar as Validações SPED": no check runs and the conversion starts.
    trace.clear();
    conversor->chamadas.clear();
    w.ckNaoValidaSPED->setChecked(true);
    driver.expectWarning("Operação efetuada com sucesso!");
    w.bbConverter->click();
    // The entry "SPED O" is absent, so the checks were not even requested, and the documents are
    // converted although 000003 still has no model.
    EXPECT_EQ(conversor->chamadas, QStringList({"O 000001 sem SPED", "O 000002 sem SPED", "O 000003 sem SPED"}));
    for (const QString& marca : MarcasDasVerificacoes)
        EXPECT_TRUE(traceOf(marca).isEmpty()) << marca.toStdString();

    // Corrected, the checks find nothing and every document is converted.
    dm->Database1.execute("update ACEM1401 set MEMODELO = '55'");
    // The three documents were converted just above. ALFM2001 is emptied before they are converted
    // a second time.
    dm->Database1.execute("delete from ALFM2001");
    w.ckNaoValidaSPED->setChecked(false);
    conversor->chamadas.clear();
    // The search is repeated so that the selection is read again, with the model that 000003 has
    // just received.
    w.bbPesquisar->click();
    driver.expectWarning("Operação efetuada com sucesso!");
    w.bbConverter->click();
    EXPECT_EQ(conversor->chamadas, QStringList({"SPED O", "O 000001 SPED", "O 000002 SPED", "O 000003 SPED"}));
}

// Each case adds one fault to otherwise correct data. Nature and municipality stop with their own
// list, while CSTs and reduction come out in the box of gathered findings, which the differing
// titles show.
TEST_F(ValidacaoSPEDJanelaTest, AtItemLevelTheChecksStopInTheirOrder)
{
    struct Caso {
        const char* nome;
        std::function<void()> preparar;
        QString titulo, inicio;  // the message shown and how its text starts
    };
    const Caso casos[] = {
        {"nature", [this] { semNatureza("501", "05999"); }, TituloLista,
         "Não foi possível encontrar natureza de operação 05999 que consta no documento 000001"},
        {"CSTs", [this] { dm->Database1.execute("update AFVC0901 set OFCSTIPI = null"); },
         "Validação dos Campos Obrigatórios na Conversão", Regra + "\n" + preenchido("Cadastro de Operações - Preenchimento CST (ICMS, IPI, PIS e COFINS).")},
        {"reduction", [this] { dm->Database1.execute("update AFVC0901 set PERC_CALC = 10"); },
         "Validação dos Campos Obrigatórios na Conversão", Regra + "\n" + preenchido("Cadastro de Operações - Redução Base ICMS.")},
        {"municipality",
         [this] {
             fx->fornecedor({.codigo = "00701", .municipio = ""});
             entrada("000002", "00701", "101");
             // Repeated because the entry 000002 is created after the loop gave a model to the
             // invoices; without it the required fields would be reported in place of the
             // municipality.
             dm->Database1.execute("update ACEM1401 set MEMODELO = '55'");
         },
         TituloLista, "Verifique o Município do Fornecedor  00701 que consta no documento de entrada 000002."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Items are removed before the invoices they belong to, and the data is then built anew,
        // so that the fault of one case does not reach the next.
        dm->Database1.execute("delete from ACEM14IT");
        dm->Database1.execute("delete from ACEM1401");
        // Besides making the operations available, these two calls restore the codes that earlier
        // cases changed, such as the null IPI code and the 10 percent.
        operacao("501");
        operacao("101", {}, "5");
        fx->nota({.documento = "000001"});
        dm->Database1.execute("update ACEM1401 set MEMODELO = '55'");
        c.preparar();
        TfmLFConversao& w = janela("O");
        w.bbPesquisar->click();
        driver.expectLongText(c.inicio);
        w.bbConverter->click();
        EXPECT_EQ(driver.seen().back().shown.title, c.titulo);
        EXPECT_TRUE(driver.seen().back().shown.text.startsWith(c.inicio));
        EXPECT_EQ(conversor->chamadas, QStringList({"SPED O"}));
        EXPECT_EQ(driver.pending(), 0u);
        // Closed inside the loop because the next case builds another window; TearDown would close
        // just the last one.
        fmLFConversao->Close();
    }
}

// A check whose statement fails: the failure is what the user sees, the progress
// window goes and no document is converted.
TEST_F(ValidacaoSPEDJanelaTest, AFailingCheckEndsTheRunWithItsError)
{
    operacao("501");
    fx->nota({.documento = "000001"});
    dm->Database1.execute("update ACEM1401 set MEMODELO = '55'");
    // The municipality check reads this column, so its statement fails in the database while the
    // checks before it still find nothing.
    dm->Database1.execute("alter table AUGC1601 drop CODIGO_IBGE_PAIS");
    // The change to the table is committed before the window is opened, so that the run works
    // against the altered table.
    dm->IBTransaction1().commitRetaining();
    TfmLFConversao& w = janela("O");
    w.bbPesquisar->click();
    const std::size_t antes = driver.seen().size();
    driver.expectError("Erro no banco de dados.");
    w.bbConverter->click();
    EXPECT_EQ(driver.pending(), 0u);
    // Exactly one more box: the error is shown once, with no list or success message after it.
    ASSERT_EQ(driver.seen().size(), antes + 1);
    // The engine's words, naming the column, are the box's detail.
    EXPECT_TRUE(driver.seen().back().shown.detail.contains("CODIGO_IBGE_PAIS"));
    EXPECT_EQ(conversor->chamadas, QStringList({"SPED O"}));
    // No end line here, unlike a check that stops after showing its list: the failure leaves the
    // check before that line is written.
    EXPECT_EQ(traceOf("[LFMovLacoVerificarCadastroCidadesIBGE]"), QStringList({"***INICIO", "LFOPERACAOITEM=\"O\""}));
    EXPECT_FALSE(ug::SplashForm().isVisible());
}

// In this mode the nature is checked document by document and the first fault ends the run: 000001
// passes, 000002 is named, and 000003, with the same fault, is never mentioned.
TEST_F(ValidacaoSPEDJanelaTest, InTheClassicModeAMissingNatureStopsAtItsDocument)
{
    operacao("501");
    operacao("502");
    semNatureza("502", "05999");
    fx->nota({.documento = "000001", .operacao = "501"});
    fx->nota({.documento = "000002", .operacao = "502"});
    fx->nota({.documento = "000003", .operacao = "502"});
    TfmLFConversao& w = janela("");
    w.bbPesquisar->click();
    // A plain warning, not the long text box of the item-level run, since it speaks of a single
    // document.
    driver.expectWarning("Não foi possível encontrar natureza de operação 05999 que consta no documento 000002");
    w.bbConverter->click();
    EXPECT_EQ(driver.seen().back().shown.text,
              "Não foi possível encontrar natureza de operação 05999 que consta no documento 000002");
    EXPECT_EQ(conversor->chamadas, QStringList({"SPED "}));
    // The trace shows the other branch of the same check, and has no end line because the run
    // stops inside it.
    EXPECT_EQ(traceOf("[TfmLFConversao.LFMovLacoVerificarCadastroCFOP]"), QStringList({"***INICIO", "ELSE"}));
    // The required fields are not looked at once a nature has stopped the run, although these
    // invoices were given no model.
    EXPECT_EQ(traceOf("[ValidaCamposObrigatoriosSPED]"), QStringList());
}

}  // namespace
