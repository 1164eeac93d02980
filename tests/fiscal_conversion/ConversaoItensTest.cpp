// The item-level conversion of an invoice over the sample database: the book
// document and its items as the selection's rows give them, the groups, and the
// invoice written as one unit, seen from a second attachment.
#include "FiscalFixture.h"
#include "FrameFixture.h"

#include "Controls.h"
#include "DbGrid.h"
#include "Guard.h"
#include "Statement.h"
#include "uDataCtb.h"
#include "uLFConv.h"
#include "uLFConvItens.h"
#include "uLFConvJanela.h"
#include "uValores.h"

#include <functional>
#include <map>
#include <optional>
#include <set>

using namespace ctb;
using namespace ctb::fiscal_conversion;
using ctb::test::Colunas;
using ctb::test::ItemNota;
using ctb::test::Nota;
using ctb::test::Operacao;
using ctb::test::Produto;
using ctb::test::ReferenciaItem;

namespace {

// The parse result is dereferenced unchecked, so the literal has to be a well-formed amount. It
// takes a point as decimal mark ("1.65"), unlike the comma of the texts `numeros` gives.
Currency v(const char* texto) { return *Currency::parse(texto); }

// Each test puts operations, products and invoices into the database through `fx`, converts an
// invoice by its number, and reads the result back from three tables: ALFM20NF (the document),
// ALFM20IT (its items) and ALFM2001 (its lines). FMNFCODIGO ties the three together. `doc`,
// `item`, `itens`, `linha` and `linhas` read on the test's connection and also see uncommitted
// rows; `vistoDeFora` and `linhasDeFora` open a connection of their own and count only committed
// ones. Since lookups go by document number, each invoice in a test needs its own number.
class ConversaoItensTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be tested
        // here; without this return the lines below would run on a `dm` that may not have been set
        // up.
        if (IsSkipped())
            return;
        data();
        // As the window's converter opens it for the run.
        dm->AbreEmpresa();
        fx = std::make_unique<ctb::test::FiscalFixture>(dm->Database1);
    }
    void TearDown() override
    {
        // Released in the reverse order of use, and before the base class takes down what its
        // SetUp made: the run first, then the selection query and the fixture, both built on
        // `dm->Database1`.
        conversao.reset();
        movimento.reset();
        fx.reset();
        FrameTest::TearDown();
    }

    // The invoice selected as the window selects it (its number typed, every
    // date from 2012 on), on `conexao`.
    static std::unique_ptr<db::Query> selecao(const QString& documento, db::Connection& conexao)
    {
        // The dates are day/month/two-digit year text. The span covers both the 2012 and the 2024
        // invoices of the tests, so the number alone does the selecting.
        FiltroConversao f;
        f.DataInicial = "01/01/12";
        f.DataFinal = "31/12/25";
        f.Documento = documento;
        auto q = std::make_unique<db::Query>(conexao, "quMovimento");
        // Exactly one row must come back. A number already present in the sample database would
        // make the count 2 and be reported here, instead of showing up later as a puzzling value
        // in the book.
        EXPECT_EQ(PesquisarMovimentoNotas(*q, f), 1) << documento.toStdString();
        // `LinhaDataSet` is built on this query, so it has to stand on the invoice's row before it
        // is handed on.
        q->first();
        return q;
    }
    db::Query& selecionar(const QString& documento)
    {
        // The new selection replaces the one held, so a reference from an earlier call is dead
        // once this runs. Take what is needed from a row before selecting the next invoice.
        movimento = selecao(documento, dm->Database1);
        return *movimento;
    }
    // The run's state, made once as the converter makes it.
    ConversaoNotaItens& run(bool naoArredondar = false)
    {
        // Only the first call builds the run; a later `naoArredondar` is ignored while `conversao`
        // exists. Tests that compare both settings therefore go through `converterComCaixa`, which
        // builds a run for each call. Keeping one run across invoices also shows that nothing of
        // one invoice, not even a failed one, leaks into the next.
        if (!conversao)
            conversao = std::make_unique<ConversaoNotaItens>(consultas, naoArredondar, false);
        return *conversao;
    }
    bool converter(const QString& documento, QStringList& mensagens)
    {
        // This overload checks nothing beyond the selection: the failure tests need the returned
        // flag and the messages as they are. `mensagens` is appended to by the conversion, so each
        // caller starts with an empty list.
        db::Query& q = selecionar(documento);
        return ConversaoItensPorOperacaoAliquotas(run(), LinhaDataSet(q), mensagens, true);
    }
    // Converts, expecting no message and a sound book document.
    void converter(const QString& documento)
    {
        // These are EXPECTs, so a failed conversion is reported with its number and the test goes
        // on. `livroSao` then also reports the missing document.
        QStringList mensagens;
        EXPECT_TRUE(converter(documento, mensagens)) << documento.toStdString();
        EXPECT_EQ(mensagens, QStringList()) << documento.toStdString();
        livroSao(documento);
    }
    // Converts in a run of its own with "Não Arrendondar Pelas Regras ABNT" as given.
    void converterComCaixa(const QString& documento, bool naoArredondar)
    {
        // The run is local, so `conversao` is neither used nor changed and the setting cannot
        // carry over to the next call. The selection is still the shared `movimento`.
        ConversaoNotaItens c(consultas, naoArredondar, false);
        QStringList mensagens;
        EXPECT_TRUE(ConversaoItensPorOperacaoAliquotas(c, LinhaDataSet(selecionar(documento)), mensagens, true))
            << documento.toStdString();
        EXPECT_EQ(mensagens, QStringList()) << documento.toStdString();
        livroSao(documento);
    }
    void livroSao(const QString& documento)
    {
        // The code is null when the invoice has no document in the book. The ASSERT leaves only
        // this helper, before the null would be turned into an integer; the calling test
        // continues.
        const db::Value codigo = doc(documento, "FMNFCODIGO");
        ASSERT_FALSE(codigo.isNull()) << documento.toStdString();
        // The verifier returns a list of texts, one that must be empty for the book to be
        // accepted. Comparing with an empty list, rather than testing for emptiness, prints the
        // findings when it fails.
        EXPECT_EQ(ctb::test::VerificaLivroFiscal(dm->Database1, int(codigo.asInt())), QStringList())
            << documento.toStdString();
    }
    // A column of the invoice's book lines, by group and CFOP.
    std::vector<db::Value> linhas(const QString& documento, const QString& coluna)
    {
        // The order text is placed right after "order by r." in `doLivro`, so the first column
        // goes without the prefix and the following ones must bring their own. The line's CODIGO
        // comes last to settle ties, which keeps positions stable when two lines share a group and
        // a CFOP.
        return doLivro("ALFM2001", coluna, "FMAGRUPA, r.CODIGO_FISCAL, r.CODIGO", documento);
    }
    db::Value linha(const QString& documento, const QString& coluna)
    {
        // For invoices that must give exactly one line. Any other number is reported, and with
        // none a null value is returned so that the caller's comparison fails instead of reading
        // past the end.
        const auto todas = linhas(documento, coluna);
        EXPECT_EQ(todas.size(), 1u) << documento.toStdString() << " " << coluna.toStdString();
        return todas.empty() ? db::Value() : todas.front();
    }
    // Amounts as plain pt-BR numbers ("18", "100,5"), null as "null".
    static QStringList numeros(const std::vector<db::Value>& valores)
    {
        // Null is spelled out so that a missing rate and a rate of 0 stay apart: the line of an
        // ICMS base of 0 is expected to show "null", not "0".
        QStringList out;
        for (const db::Value& x : valores)
            out << (x.isNull() ? QStringLiteral("null") : TextoValor(x.asScaled()));
        return out;
    }
    QStringList textos(const std::vector<db::Value>& valores)
    {
        QStringList out;
        for (const db::Value& x : valores)
            out << texto(x);
        return out;
    }

    // A column of the invoice's book document.
    db::Value doc(const QString& documento, const QString& coluna)
    {
        // The column name is spliced into the statement because a name cannot be a parameter; the
        // number is bound. Null comes back both for a null column and when there is no such
        // document, and the failure tests rely on the second: a null FMNFCODIGO means the invoice
        // is gone on this connection too.
        return scalar(QStringLiteral("select %1 from ALFM20NF where MEDOCUMENTO = :d").arg(coluna), {{"d", documento}});
    }
    // A column of the invoice's book items, in their sequence.
    std::vector<db::Value> itens(const QString& documento, const QString& coluna)
    {
        // Ordered by item sequence, so position 0 is the invoice's first item; several tests
        // compare items by index.
        return doLivro("ALFM20IT", coluna, "MEITSEQUENCIA", documento);
    }
    // A column of the rows of a book table that belong to the invoice's document, in order.
    std::vector<db::Value> doLivro(const QString& tabela, const QString& coluna, const QString& ordem,
                                   const QString& documento)
    {
        // Table, column and order are spliced in and must come from the test code. The join
        // through FMNFCODIGO finds rows by the document they belong to, so a row whose document is
        // missing does not appear here.
        db::Statement s(dm->Database1, QStringLiteral("select r.%1 from %2 r join ALFM20NF nf on "
                                                      "nf.FMNFCODIGO = r.FMNFCODIGO where nf.MEDOCUMENTO = :d "
                                                      "order by r.%3")
                                           .arg(coluna, tabela, ordem));
        s.setParam("d", documento);
        s.execute();
        std::vector<db::Value> out;
        while (s.fetch())
            out.push_back(s.value(0));
        return out;
    }
    db::Value item(const QString& documento, const QString& coluna)
    {
        // The single-item counterpart of `linha`: other than one item is reported, and none gives
        // a null value.
        const auto todos = itens(documento, coluna);
        EXPECT_EQ(todos.size(), 1u) << documento.toStdString() << " " << coluna.toStdString();
        return todos.empty() ? db::Value() : todos.front();
    }
    // Trimming makes fixed-width columns comparable with short literals. Null and blank remain
    // different results: "null" against an empty text.
    static QString texto(const db::Value& x) { return x.isNull() ? QStringLiteral("null") : x.asString().trimmed(); }

    // What an attachment of its own sees of the book: documents and items of the invoice.
    std::pair<qint64, qint64> vistoDeFora(const QString& documento)
    {
        // The connection is opened for each call, so it starts after whatever was committed so far
        // and sees nothing still pending on the shared transaction. A whole invoice of two items
        // reads {1, 2}; one that was undone, or not yet committed, reads {0, 0}.
        db::Connection outra(params);
        outra.open();
        const qint64 docs =
            outra.scalar("select count(*) from ALFM20NF where MEDOCUMENTO = :d", {{"d", documento}}).asInt();
        // Items are counted through their document, so items left behind without one would not
        // show in this number. The last test therefore counts leftovers by code instead.
        const qint64 its = outra.scalar("select count(*) from ALFM20IT it join ALFM20NF nf on nf.FMNFCODIGO = "
                                        "it.FMNFCODIGO where nf.MEDOCUMENTO = :d",
                                        {{"d", documento}})
                               .asInt();
        return {docs, its};
    }
    qint64 contar(const QString& tabela) { return scalar("select count(*) from " + tabela).asInt(); }
    // The invoice's book lines another attachment sees.
    qint64 linhasDeFora(const QString& documento)
    {
        // No join here: the line carries the invoice number itself, so a line that outlived its
        // document would still be counted.
        db::Connection outra(params);
        outra.open();
        return outra.scalar("select count(*) from ALFM2001 where NUMERO_DOCUMENTO = :d", {{"d", documento}}).asInt();
    }

    // A trigger that refuses a row of the table when the condition holds, with its message.
    void recusar(const QString& tabela, const QString& condicao, const QString& mensagem,
                 const QString& quando = "insert")
    {
        // Exception and trigger are named after the table alone, so a test can call this once per
        // table; a second call would clash on the names. The message stands between single quotes
        // in the statement and must not contain one. The trigger can only raise an exception that
        // exists by name, which is why it is created first.
        dm->Database1.execute("create exception E_RECUSA_" + tabela + " '" + mensagem + "'");
        dm->Database1.execute("create trigger T_RECUSA_" + tabela + " for " + tabela + " before " + quando +
                              " as begin if (" + condicao + ") then exception E_RECUSA_" + tabela + "; end");
        // In Firebird a new trigger takes effect once its transaction commits. The retaining form
        // keeps the shared transaction open for the rest of the test, but whatever was pending on
        // it is committed too.
        dm->IBTransaction1().commitRetaining();
    }

    std::unique_ptr<ctb::test::FiscalFixture> fx;
    std::unique_ptr<db::Query> movimento;
    // Handed to every run built here. Declared ahead of `conversao`, it is destroyed after it, so
    // it is there for as long as the run is.
    ConsultasBanco consultas;
    // Empty until `run` is first called; tests that only use `converterComCaixa` never fill it.
    std::unique_ptr<ConversaoNotaItens> conversao;
};

// The document's text columns as the record rules give them from the invoice.
TEST_F(ConversaoItensTest, DocumentColumnsFollowTheInvoice)
{
    fx->operacao({.codigo = "101", .cfop = "01102", .tipo = "5"});
    // One instalment due on day 0: an invoice with this term counts as paid in cash and is
    // expected to get payment indicator 0.
    fx->tabela({.codigo = "01", .parcelas = 1, .diaInicial = "0"});
    struct Caso {
        const char* nome;
        Nota nota;
        const char* coluna;
        const char* esperado;
    };
    // One invoice per case, each checked on a single column, so a failure names one rule. Some
    // cases sit on both sides of a limit: 30 June 2012 gives payment indicator 9 and 1 July gives
    // 2, with nothing else changed. The freight cases show that the stored value is not the
    // invoice's own: 2 becomes 1, blank becomes 9, and 5 leaves the column null.
    const std::vector<Caso> casos = {
        {"freight payer 5", {.documento = "100001", .frete12 = "5"}, "FMNFINDFRETE", "null"},
        {"freight payer blank", {.documento = "100002"}, "FMNFINDFRETE", "9"},
        {"freight payer 2", {.documento = "100003", .frete12 = "2"}, "FMNFINDFRETE", "1"},
        {"entry of a series that is not NF-e",
         {.documento = "100004", .serie = "7", .operacao = "101", .entradaSaida = "E"},
         "FMNFINDEMITENTE",
         "1"},
        {"exit", {.documento = "100005"}, "FMNFINDEMITENTE", "0"},
        {"neither entry nor exit: no movement date", {.documento = "100006", .entradaSaida = "X"}, "FMNFDATAMOVIMENTO",
         "null"},
        {"neither entry nor exit: no issuer", {.documento = "100007", .entradaSaida = "X"}, "FMNFINDEMITENTE", "null"},
        {"payment before July 2012", {.documento = "100008", .data = QDate(2012, 6, 30)}, "FMNFINDPAGAMENTO", "9"},
        {"payment from July 2012", {.documento = "100009", .data = QDate(2012, 7, 1)}, "FMNFINDPAGAMENTO", "2"},
        {"cash term", {.documento = "100010", .tabVenc = "01"}, "FMNFINDPAGAMENTO", "0"},
        {"cancelled", {.documento = "100011", .operacaoP = "CA"}, "FMNFCANCELADO", "S"},
        {"cancelled situation", {.documento = "100012", .operacaoP = "CA"}, "FMNFCODSITUACAO", "02"},
        {"regular situation", {.documento = "100013"}, "FMNFCODSITUACAO", "00"},
        {"species", {.documento = "100014"}, "FMNFESPECIE", "NF"},
        {"movement", {.documento = "100015"}, "FMNFINDOPERACAO", "S"},
        {"key", {.documento = "100016", .chaveNFe = QString(44, u'7')}, "FMNFCHAVENFE", "77777777777777777777777777777777777777777777"},
    };
    for (const Caso& c : casos) {
        fx->nota(c.nota);
        // Besides the column compared below, each conversion must also give no message and a book
        // document the verifier accepts, so every case checks the whole invoice.
        converter(c.nota.documento);
        EXPECT_EQ(texto(doc(c.nota.documento, c.coluna)), QString::fromUtf8(c.esperado)) << c.nome;
    }
    // An invoice of neither kind is dated by its exit date.
    fx->nota({.documento = "100017", .data = QDate(2024, 3, 5), .dataSaida = QDate(2024, 3, 9), .entradaSaida = "X"});
    converter("100017");
    // The two dates differ on purpose, the 5th and the 9th; with equal dates the check could not
    // tell which one was taken.
    EXPECT_EQ(doc("100017", "FMNFDATADOCUMENTO").asDate(), QDate(2024, 3, 9));
}

TEST_F(ConversaoItensTest, DocumentAmountsAndCodes)
{
    // The pair differs only in `freteIncluso`: with "P" the document's freight is 0, without it
    // the 30 typed on the invoice is booked.
    fx->nota({.documento = "200001", .frete = v("30"), .freteIncluso = "P", .total = v("250")});
    fx->nota({.documento = "200002", .frete = v("30"), .total = v("250")});
    converter("200001");
    converter("200002");
    EXPECT_EQ(doc("200001", "FMNFVALORFRETE").asCurrency(), Currency());
    EXPECT_EQ(doc("200002", "FMNFVALORFRETE").asCurrency(), v("30"));
    EXPECT_EQ(doc("200002", "FMNFTOTALDOCUMENTO").asCurrency(), v("250"));
    EXPECT_EQ(texto(doc("200002", "MEDOCUMENTO")), "200002");
    EXPECT_EQ(texto(doc("200002", "FMNFAPURACAO")), "I");
    // The document's code and its item's come from the same generator.
    const qint64 codigo = doc("200002", "FMNFCODIGO").asInt();
    // The document is written before its items and both draw from one ascending generator, so the
    // item's code has to be the greater. The next check ties the item to its document.
    EXPECT_GT(item("200002", "FMITCODIGO").asInt(), codigo);
    EXPECT_EQ(item("200002", "FMNFCODIGO").asInt(), codigo);
    // The trace marks the routines and shows the insert with its values.
    EXPECT_EQ(traceOf("[ConversaoItensPorOperacaoAliquotas]").first(), "***INICIO");
    // The start and end marks must enclose everything the routine logs, including what the second
    // conversion added to the same trace.
    EXPECT_EQ(traceOf("[ConversaoItensPorOperacaoAliquotas]").last(), "***FIM");
    const QStringList documento = traceOf("[InserirRegistroDctoFiscal]");
    // Both invoices are in the trace by now, so the insert is looked for by its number; the quoted
    // value shows that the parameters are written out as literals.
    EXPECT_TRUE(std::any_of(documento.begin(), documento.end(), [](const QString& t) {
        return t.startsWith("insert into ALFM20NF") && t.contains("'200002'");
    }));
}

// The flag is N for products only, S for services only and M for both. One exception: with
// NOTA_SERVICO at "P", a services-only invoice of series E1 is M. The last two cases change one of
// these two conditions each, and both return to S.
TEST_F(ConversaoItensTest, ServiceFlag)
{
    // Type 7 is what makes this product count as a service in the cases below; the default item of
    // the fixture counts as a product.
    fx->produto({.codigo = "S01", .tipo = "7"});
    struct Caso {
        const char* nome;
        Nota nota;
        bool notaServicoP;
        const char* esperado;
    };
    const std::vector<Caso> casos = {
        {"products only", {.documento = "300001"}, false, "N"},
        {"services only", {.documento = "300002", .itens = {ItemNota{.produto = "S01"}}}, false, "S"},
        {"both", {.documento = "300003", .itens = {ItemNota{.produto = "S01"}, ItemNota{}}}, false, "M"},
        {"electronic services under P", {.documento = "300004", .serie = "E1", .itens = {ItemNota{.produto = "S01"}}},
         true, "M"},
        {"electronic services otherwise", {.documento = "300005", .serie = "E1", .itens = {ItemNota{.produto = "S01"}}},
         false, "S"},
        {"another series under P", {.documento = "300006", .serie = "1", .itens = {ItemNota{.produto = "S01"}}}, true,
         "S"},
    };
    for (const Caso& c : casos) {
        // Written for every case, also when it is to be blank: the setting stays in the database,
        // and the "P" of the fourth case would otherwise decide the fifth.
        dm->GravarConfigEmpresa("NOTA_SERVICO", c.notaServicoP ? "P" : "");
        fx->nota(c.nota);
        db::Query& q = selecionar(c.nota.documento);
        // The rule is checked twice, by calling it on the selected row and by the column the
        // conversion stores. The call has to come first, because `converter` selects again and
        // that replaces the query `q` refers to.
        EXPECT_EQ(VerificaNotaConjugada(consultas, LinhaDataSet(q)), QString::fromUtf8(c.esperado)) << c.nome;
        converter(c.nota.documento);
        EXPECT_EQ(texto(doc(c.nota.documento, "FMNFSERVICO")), QString::fromUtf8(c.esperado)) << c.nome;
    }
}

// Freight 50, insurance 10, expenses 20, IPI 100, ST 30, discount 40 and FCP ST 5 on an item of 1000.
Colunas parcelas()
{
    // On an item of 1000: 1000 + 50 + 10 + 20 + 100 + 30 - 40 + 5 = 1175. The discount is the only
    // part that is subtracted. Leaving out the freight gives 1125, the figure expected for series
    // CN and for an operation that does not add it.
    return {{"MEITFRETERATEADO", v("50")},     {"MEITSEGURORATEADO", v("10")},   {"MEITDESPESASRATEADO", v("20")},
            {"TOTAL_IPI_ITEM", v("100")},      {"MEITVALORSUBST", v("30")},      {"MEITDESCONTORATEADO", v("40")},
            {"MEITVALORFCPST", v("5")}};
}

TEST_F(ConversaoItensTest, AccountingValue)
{
    // Operation 502 differs from the default only in OFSOMARFRETE, so the 50 missing from its
    // result can only be the freight.
    fx->operacao({.codigo = "502", .colunas = {{"OFSOMARFRETE", "N"}}});
    fx->operacao({.codigo = "310", .cfop = "03102", .tipo = "5"});
    struct Caso {
        const char* nome;
        Nota nota;
        const char* valor;
    };
    // 1000 + 180 + 100 = 1280. On the other cases ICMS is not part of the value, so this only
    // comes out when the operation is taken as an import.
    Colunas importacao = {{"MEITVALORICMS", v("180")}, {"MEITIMPIMPOSTO", v("100")}};
    const std::vector<Caso> casos = {
        {"every part", {.documento = "400001", .itens = {ItemNota{.total = v("1000"), .colunas = parcelas()}}}, "1175"},
        {"series CN has no freight",
         {.documento = "400002", .serie = "CN", .itens = {ItemNota{.total = v("1000"), .colunas = parcelas()}}},
         "1125"},
        {"the operation adds no freight",
         {.documento = "400003", .operacao = "502", .itens = {ItemNota{.total = v("1000"), .colunas = parcelas()}}},
         "1125"},
        {"an import adds its ICMS and import tax",
         {.documento = "400004", .operacao = "310", .entradaSaida = "E",
          .itens = {ItemNota{.total = v("1000"), .colunas = importacao}}},
         "1280"},
    };
    for (const Caso& c : casos) {
        fx->nota(c.nota);
        converter(c.nota.documento);
        EXPECT_EQ(item(c.nota.documento, "FMITVALORCONTABIL").asCurrency(), v(c.valor)) << c.nome;
    }
    // The trace gathers the steps of all four invoices, so the checks look for a step anywhere in
    // it. The logged sum is that of the first case, 1175 with its freight of 50 and discount of
    // 40.
    const QStringList passos = traceOf("[InserirRegistroItemDctoFiscal]");
    EXPECT_TRUE(passos.contains("Nota de Importação"));
    EXPECT_TRUE(std::any_of(passos.begin(), passos.end(), [](const QString& t) {
        return t.startsWith("rVlrContabil[1175]") && t.contains("Frete[50]") && t.contains("Desconto[40]");
    })) << passos.join("\n").toStdString();
}

// The CST is the product's origin digit followed by the operation's two-digit code. For documents
// before 2013 the origins 5, 6 and 7 turn into 0, 1 and 2, while 1 stays: origin 6 with code "10"
// on 15 December 2012 gives "110". From 2013 on origin 5 is kept ("500"), except in series RZ,
// where it becomes 0 even in 2024.
TEST_F(ConversaoItensTest, IcmsCstByOriginDateAndSeries)
{
    struct Caso {
        const char* nome;
        QDate data;
        const char* origem;
        const char* codTrib;
        const char* serie;
        const char* cst;
    };
    const std::vector<Caso> casos = {
        {"origin 5 before 2013", QDate(2012, 12, 15), "5", "00", "1", "000"},
        {"origin 5 from 2013", QDate(2013, 1, 2), "5", "00", "1", "500"},
        {"origin 6 before 2013", QDate(2012, 12, 15), "6", "10", "1", "110"},
        {"origin 7 before 2013", QDate(2012, 12, 15), "7", "20", "1", "220"},
        {"origin 1 before 2013", QDate(2012, 12, 15), "1", "00", "1", "100"},
        {"series RZ", QDate(2024, 3, 10), "5", "00", "RZ", "000"},
    };
    int n = 0;
    for (const Caso& c : casos) {
        // `n` is raised only on the third line, so operation, product and document of one case
        // share an index: the first case uses 600, O0 and 500001. Each case needs its own
        // operation and product, since the code and the origin are stored there.
        const QString codigo = QString::number(600 + n);
        const QString produto = "O" + QString::number(n);
        const QString documento = QString::number(500001 + n++);
        fx->operacao({.codigo = codigo, .colunas = {{"COD_TRIB", c.codTrib}}});
        fx->produto({.codigo = produto, .colunas = {{"PRORIGEMFISCAL", c.origem}}});
        // Both dates are set to the case's date, so the year limit is tested the same way
        // whichever of the two the rule reads.
        fx->nota({.documento = documento, .serie = c.serie, .operacao = codigo, .data = c.data, .dataSaida = c.data,
                  .itens = {ItemNota{.produto = produto}}});
        converter(documento);
        EXPECT_EQ(texto(item(documento, "FMITCSTICMS")), QString::fromUtf8(c.cst)) << c.nome;
    }
}

TEST_F(ConversaoItensTest, CancelledItemKeepsStDeferralAndManagerialValues)
{
    // A consignment sale of another invoice (the managerial value), deferred ICMS
    // of CST 51, ST, and a coupon whose classification gives PIS and COFINS.
    dm->Database1.execute("insert into AFVC1201 (CODIGO, FLPIS, FLCOFINS, FLCSTPIS, FLCSTCOFINS) "
                          "values (7, 0.65, 3, '01', '02')");
    // The classification code links the product to the AFVC1201 row inserted above, from which a
    // coupon takes its PIS and COFINS.
    fx->produto({.codigo = "C01", .colunas = {{"CLASSIFICACAO_FISCAL", 7}}});
    // CFOP 05114 together with the key of another invoice makes this the consignment sale, and
    // COD_TRIB 51 brings in the deferral. OFCSTPIS is given here too, but the CSTs expected at the
    // end are those of the classification.
    fx->operacao({.codigo = "514",
                  .cfop = "05114",
                  .colunas = {{"COD_TRIB", "51"}, {"OFENQUADRAICMS", "A"}, {"OFENQUADRAICMSRED", "I"},
                              {"PERC_CALC", v("100")}, {"OFENQUADRAIPI", "A"}, {"OFCSTPIS", "01"}}});
    // The invoice referred to has to exist with this key: 600002 names it in `chaveReferente`. It
    // is not converted itself.
    fx->nota({.documento = "600001", .chaveNFe = "CHAVE-REMESSA"});
    // BAIXA "C" is what marks the item as cancelled. All amounts are set to something other than
    // 0, so each zero expected below is the work of the cancellation and not a value that was
    // missing from the start.
    const Colunas cancelado = {{"BAIXA", "C"},
                    {"ICMS_ITEM", v("18")},
                    {"MEITBASEICMS", v("1000")},
                    {"MEITVALORICMS", v("180")},
                    {"MEITICMSPERCDIF", v("50")},
                    {"MEITBASESUBST", v("100")},
                    {"MEITVALORSUBST", v("18")},
                    {"MEITBASEIPI", v("1000")},
                    {"TOTAL_IPI_ITEM", v("50")},
                    {"MEITBASEPIS", v("1000")},
                    {"MEITPISALIQ", v("1.65")},
                    {"MEITPIS", v("16.5")}};
    fx->nota({.documento = "600002",
              .serie = "03",
              .operacao = "514",
              .itens = {ItemNota{.produto = "C01", .total = v("1000"), .colunas = cancelado}},
              .chaveReferente = "CHAVE-REMESSA",
              .colunas = {{"MEMODELO", "2D"}}});
    converter("600002");
    const QString d = "600002";
    EXPECT_EQ(texto(item(d, "FMITCANCELADO")), "S");
    // Amounts are set to 0 for a cancelled item, whereas the two rates checked after the loop
    // become null. The PIS and COFINS rates belong to the first kind and are 0.
    for (const char* zero : {"FMITVALORCONTABIL", "FMITICMSBASE", "FMITICMSVALOR", "FMITICMSISENTO", "FMITICMSOUTRAS",
                             "FMITIPIBASE", "FMITIPIVALOR", "FMITIPIISENTO", "FMITIPIOUTRAS", "FMITPISBASE",
                             "FMITPISALIQUOTA", "FMITPISVALOR", "FMITCOFINSBASE", "FMITCOFINSALIQUOTA",
                             "FMITCOFINSVALOR"})
        EXPECT_EQ(item(d, zero).asCurrency(), Currency()) << zero;
    EXPECT_TRUE(item(d, "FMITICMSALIQUOTA").isNull());
    EXPECT_TRUE(item(d, "FMITIPIALIQUOTA").isNull());
    // The substitution pair and the deferral outlive the cancellation. The tax of the operation is
    // the full 1000 at 18 %, 180, and half of it is deferred, 90, although FMITICMSVALOR itself is
    // 0.
    EXPECT_EQ(item(d, "FMITICMSSTBASE").asCurrency(), v("100"));
    EXPECT_EQ(item(d, "FMITICMSSTVALOR").asCurrency(), v("18"));
    EXPECT_EQ(item(d, "FMITICMSPERCDIF").asCurrency(), v("50"));
    EXPECT_EQ(item(d, "FMITICMSVALOROP").asCurrency(), v("180"));
    EXPECT_EQ(item(d, "FMITICMSVALORDIF").asCurrency(), v("90"));
    // 1000, IPI 50 and ST 18, as the accounting value stood before the consignment zeroed it.
    EXPECT_EQ(item(d, "FMITVALORCONTABILGERENCIAL").asCurrency(), v("1068"));
    // The coupon's CSTs stay; the amounts it set are undone.
    EXPECT_EQ(texto(item(d, "FMITCSTPIS")), "01");
    EXPECT_EQ(texto(item(d, "FMITCSTCOFINS")), "02");
    // These two steps show that the zeros came by way of the cancellation, not because the
    // consignment or some other rule happened to leave nothing.
    EXPECT_TRUE(traceOf("[InserirRegistroItemDctoFiscal]").contains("Nota Cancelada vai zerar valores"));
    EXPECT_TRUE(traceOf("[InserirRegistroItemDctoFiscal]").contains("FMITCANCELADO = \"S\""));
}

// The item always has base 100, PIS 1.65 / 1.6575 and COFINS 7.6575 / 7.6575. Without a percentage
// on the operation, calculation "D" lowers the rate by one point, 1.65 to 0.65, and takes the tax
// from the base again: 100 at 0.65 % is 0.65. A percentage given replaces the rate outright. CST
// 70 keeps the rate but sets the tax to 0.
TEST_F(ConversaoItensTest, PisAndCofins)
{
    struct Caso {
        const char* nome;
        Colunas operacao;
        const char* automatico;
        const char *pisAliquota, *pisValor, *cofinsAliquota, *cofinsValor;
    };
    const std::vector<Caso> casos = {
        {"non-cumulative without a percentage", {{"OFCALCPISBASE", "D"}, {"OFCALCCOFINSBASE", "D"}}, "",
         "0.65", "0.65", "6.6575", "6.6575"},
        {"non-cumulative with a percentage",
         {{"OFCALCPISBASE", "D"}, {"OFPERCPISDESQNAOCUMULATIVO", v("1.2")}, {"OFCALCCOFINSBASE", "D"},
          {"OFPERCCOFINSDESQNAOCUMULATIVO", v("5.5")}},
         "", "1.2", "1.2", "5.5", "5.5"},
        {"CST 70", {{"OFCSTPIS", "70"}, {"OFCSTCOFINS", "70"}}, "", "1.65", "0", "7.6575", "0"},
        {"automatic: PIS kept, COFINS truncated", {}, "S", "1.65", "1.6575", "7.6575", "7.65"},
        {"manual: PIS rounded, COFINS truncated", {}, "", "1.65", "1.66", "7.6575", "7.65"},
    };
    int n = 0;
    for (const Caso& c : casos) {
        const QString codigo = QString::number(700 + n);
        const QString documento = QString::number(700001 + n++);
        fx->operacao({.codigo = codigo, .colunas = c.operacao});
        // The amounts are chosen so that the ways of rounding differ. 1.6575 stays as it is on an
        // automatic invoice and rounds to 1.66 on a manual one; truncating would have given 1.65.
        // COFINS 7.6575 is truncated to 7.65 in both, where rounding would have given 7.66.
        fx->nota({.documento = documento,
                  .operacao = codigo,
                  .itens = {ItemNota{.colunas = {{"MEITBASEPIS", v("100")},
                                                 {"MEITPISALIQ", v("1.65")},
                                                 {"MEITPIS", v("1.6575")},
                                                 {"MEITBASECOFINS", v("100")},
                                                 {"MEITCOFINSALIQ", v("7.6575")},
                                                 {"MEITCOFINS", v("7.6575")}}}},
                  .calculoAutomatico = c.automatico});
        converter(documento);
        EXPECT_EQ(item(documento, "FMITPISBASE").asCurrency(), v("100")) << c.nome;
        EXPECT_EQ(item(documento, "FMITPISALIQUOTA").asCurrency(), v(c.pisAliquota)) << c.nome;
        EXPECT_EQ(item(documento, "FMITPISVALOR").asCurrency(), v(c.pisValor)) << c.nome;
        EXPECT_EQ(item(documento, "FMITCOFINSALIQUOTA").asCurrency(), v(c.cofinsAliquota)) << c.nome;
        EXPECT_EQ(item(documento, "FMITCOFINSVALOR").asCurrency(), v(c.cofinsValor)) << c.nome;
    }
}

// OFGIAOUTRAS selects the formula, and the IPI flag turns the IPI of 100 into an adjustment. With
// value 1100, base 800 and nothing exempt: option 1 gives 1100 - 800 - 0 - 100 = 200, option 2
// gives 1100 - 800 = 300, option 4 the whole 1100. Option 3 starts from 0 and gives -800, or -700
// with the adjustment added, so a negative amount is a valid result here.
TEST_F(ConversaoItensTest, GiaOtherAmount)
{
    // Accounting value 1100 (1000 and IPI 100); ICMS base 800.
    const Colunas itemGia = {{"TOTAL_IPI_ITEM", v("100")}, {"MEITBASEICMS", v("800")}, {"MEITVALORICMS", v("144")},
                             {"ICMS_ITEM", v("18")}};
    struct Caso {
        const char* nome;
        int outras;
        bool somaIPI;
        const char *ajustes, *valor;
    };
    const std::vector<Caso> casos = {
        {"3 without flags: minus the base", 3, false, "0", "-800"},
        {"3 with the IPI flag", 3, true, "100", "-700"},
        {"1: value less base, exempt and adjustments", 1, true, "100", "200"},
        {"2: value less base", 2, true, "100", "300"},
        {"4: the value", 4, true, "100", "1100"},
        {"other: none", 0, true, "100", "0"},
    };
    int n = 0;
    for (const Caso& c : casos) {
        const QString codigo = QString::number(800 + n);
        const QString documento = QString::number(800001 + n++);
        fx->operacao({.codigo = codigo,
                      .colunas = {{"OFENQUADRAICMS", "A"},
                                  {"OFGIAOUTRAS", c.outras},
                                  {"OFGIASOMAIPIEXCLUIDAS", c.somaIPI ? "S" : "N"}}});
        fx->nota({.documento = documento, .operacao = codigo, .itens = {ItemNota{.total = v("1000"), .colunas = itemGia}}});
        converter(documento);
        // Checked first because the formulas start from it: a base other than 800 would make every
        // amount below wrong for a reason that has nothing to do with the option.
        EXPECT_EQ(item(documento, "FMITICMSBASE").asCurrency(), v("800")) << c.nome;
        EXPECT_EQ(item(documento, "FMITGIAVALORAJUSTES").asCurrency(), v(c.ajustes)) << c.nome;
        EXPECT_EQ(item(documento, "FMITGIAVALOROUTRAS").asCurrency(), v(c.valor)) << c.nome;
    }
}

// A coupon's base is worked out from the item, 200 + 10 - 30 = 180, and the classification's rates
// are applied to it: 0.65 % gives 1.17 and 3 % gives 5.4. The base, rate and tax typed on the item
// are dropped, as are the operation's CSTs of 50.
TEST_F(ConversaoItensTest, CouponTakesPisAndCofinsFromTheClassification)
{
    dm->Database1.execute("insert into AFVC1201 (CODIGO, FLPIS, FLCOFINS, FLCSTPIS, FLCSTCOFINS) "
                          "values (9, 0.65, 3, '01', '02')");
    fx->produto({.codigo = "K01", .colunas = {{"CLASSIFICACAO_FISCAL", 9}}});
    fx->operacao({.codigo = "590", .colunas = {{"OFCSTPIS", "50"}, {"OFCSTCOFINS", "50"}}});
    const Colunas colunas = {{"MEITFRETERATEADO", v("10")},  {"MEITDESCONTORATEADO", v("30")},
                             {"MEITBASEPIS", v("200")},      {"MEITPISALIQ", v("1.65")},
                             {"MEITPIS", v("3.3")},          {"MEITBASECOFINS", v("200")},
                             {"MEITCOFINSALIQ", v("7.6")},   {"MEITCOFINS", v("15.2")}};
    fx->nota({.documento = "900001", .serie = "03", .operacao = "590",
              .itens = {ItemNota{.produto = "K01", .total = v("200"), .colunas = colunas}},
              .colunas = {{"MEMODELO", "2D"}}});
    // The same item on an invoice of another model keeps the operation's.
    fx->nota({.documento = "900002", .serie = "03", .operacao = "590",
              .itens = {ItemNota{.produto = "K01", .total = v("200"), .colunas = colunas}},
              .colunas = {{"MEMODELO", "65"}}});
    converter("900001");
    converter("900002");
    EXPECT_EQ(texto(item("900001", "FMITCSTPIS")), "01");
    EXPECT_EQ(texto(item("900001", "FMITCSTCOFINS")), "02");
    EXPECT_EQ(item("900001", "FMITPISALIQUOTA").asCurrency(), v("0.65"));
    EXPECT_EQ(item("900001", "FMITCOFINSALIQUOTA").asCurrency(), v("3"));
    // 200 + freight 10 - discount 30.
    EXPECT_EQ(item("900001", "FMITPISBASE").asCurrency(), v("180"));
    EXPECT_EQ(item("900001", "FMITCOFINSBASE").asCurrency(), v("180"));
    EXPECT_EQ(item("900001", "FMITPISVALOR").asCurrency(), v("1.17"));
    EXPECT_EQ(item("900001", "FMITCOFINSVALOR").asCurrency(), v("5.4"));
    EXPECT_EQ(texto(item("900002", "FMITCSTPIS")), "50");
    EXPECT_EQ(item("900002", "FMITPISBASE").asCurrency(), v("200"));
    EXPECT_EQ(item("900002", "FMITPISVALOR").asCurrency(), v("3.3"));
}

TEST_F(ConversaoItensTest, GroupsByCstCfopAndRate)
{
    // Both operations have the same regime and code and differ only in how the CFOP is written, so
    // whether their items meet in one group depends on the CFOP alone.
    const Colunas regime = {{"OFENQUADRAICMS", "A"}, {"COD_TRIB", "00"}};
    fx->operacao({.codigo = "501", .cfop = "05102", .colunas = regime});
    fx->operacao({.codigo = "503", .cfop = "5102", .colunas = regime});
    auto aliquota = [](const char* a) {
        return ItemNota{.colunas = {{"ICMS_ITEM", v(a)}, {"MEITBASEICMS", v("100")}, {"MEITVALORICMS", v("10")}}};
    };
    fx->nota({.documento = "110001", .itens = {aliquota("18"), aliquota("18"), aliquota("12")}});
    ItemNota quatroDigitos = aliquota("18");
    quatroDigitos.operacao = "503";
    // The rates come in the opposite order to the first invoice. Had the group table been carried
    // over, 12 would still be group 2 and 18 group 1, giving 2, 1, 1 instead of 1, 2, 2.
    fx->nota({.documento = "110002", .itens = {aliquota("12"), aliquota("18"), quatroDigitos}});
    converter("110001");
    converter("110002");
    auto grupos = [&](const QString& d) {
        QList<qint64> out;
        for (const db::Value& g : itens(d, "FMAGRUPA"))
            out << g.asInt();
        return out;
    };
    EXPECT_EQ(grupos("110001"), (QList<qint64>{1, 1, 2}));
    // Numbering starts again per invoice; 05102 and 5102 share a group.
    EXPECT_EQ(grupos("110002"), (QList<qint64>{1, 2, 2}));
    // The table holds the groups of the last invoice only: two for its three items.
    EXPECT_EQ(frame::dmCtb->cdsLFApuracao.recordCount(), 2);
}

// Calls the grouping directly, without an invoice. The number returned is the position at which a
// combination of CST, CFOP and rate was first seen.
TEST_F(ConversaoItensTest, GroupTable)
{
    db::ClientDataSet& grupos = frame::dmCtb->cdsLFApuracao;
    EXPECT_TRUE(grupos.isActive());
    // The numbers expected below start at 1, so the table must be empty first.
    grupos.emptyDataSet();
    struct Chamada {
        const char *cst, *cfop, *aliquota;
        int grupo;
    };
    // Seven calls, five groups. The second and the last call repeat earlier combinations and must
    // get their old numbers back, the second in spite of its four-digit CFOP. A change of CST,
    // CFOP or rate alone opens a new group, and a rate of 0 counts as a rate like the others.
    const std::vector<Chamada> chamadas = {
        {"000", "05102", "18", 1}, {"000", "5102", "18", 1}, {"000", "05102", "12", 2}, {"060", "05102", "18", 3},
        {"000", "06102", "18", 4}, {"000", "05102", "0", 5},  {"000", "05102", "12", 2},
    };
    QStringList mensagens;
    for (const Chamada& c : chamadas) {
        EXPECT_EQ(TotalizarApuracaoItem(c.cst, c.cfop, mensagens, v(c.aliquota)), c.grupo) << c.cst << c.cfop << c.aliquota;
        // The table is shared, and a filter left on it would hide groups from whoever reads it
        // next, so this is checked after each call.
        EXPECT_FALSE(grupos.filtered());
    }
    EXPECT_EQ(grupos.recordCount(), 5);
    EXPECT_EQ(mensagens, QStringList());
    // A table that cannot be searched: group 0, listed, and no filter left.
    grupos.close();
    driver.expectError("");
    // A failure does not throw: the caller gets 0, which is no group number since those start at
    // 1, and has to look at the list of messages.
    EXPECT_EQ(TotalizarApuracaoItem("000", "05102", mensagens, v("18")), 0);
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith("Falha ao Totalizar Apuracao do Item - ")) << mensagens[0].toStdString();
    EXPECT_FALSE(grupos.filtered());
    // The test closed a table that is not its own, so it is made available again, with no rows.
    grupos.createDataSet();
}

// The item is left out without this being a failure: `converter` expects success and no message.
// The document is written all the same, with no item and no line.
TEST_F(ConversaoItensTest, ClosedCollectionItemIsSkipped)
{
    fx->nota({.documento = "120001", .itens = {ItemNota{.colunas = {{"OBSERVACAO_PRODUTO", "COLECAO FECHADA"}}}}});
    converter("120001");
    EXPECT_EQ(vistoDeFora("120001"), std::make_pair(qint64(1), qint64(0)));
    EXPECT_EQ(linhasDeFora("120001"), 0);
    // Its totals are 0, not null.
    for (const char* total : {"FMNFICMSBASE", "FMNFICMSVALOR", "FMNFICMSSTBASE", "FMNFICMSSTVALOR", "FMNFIPIVALOR",
                              "FMNFPISBASE", "FMNFPISVALOR", "FMNFPISVALORRET", "FMNFCOFINSBASE", "FMNFCOFINSVALOR",
                              "FMNFCOFINSVALORRET", "FMNFISSVALOR"}) {
        const db::Value x = doc("120001", total);
        // Null is tested on its own, so a total that was never written cannot pass for a total of
        // 0.
        EXPECT_FALSE(x.isNull()) << total;
        EXPECT_EQ(x.asCurrency(), Currency()) << total;
    }
}

// The second of three items is refused. The first was accepted and the third is still tried, yet
// nothing of the invoice may remain, while rows that others have pending on the same transaction
// must be neither lost nor committed.
TEST_F(ConversaoItensTest, ItemFailureLeavesNothingOfTheInvoice)
{
    recusar("ALFM20IT", "new.MEITSEQUENCIA = 2", "item recusado");
    fx->nota({.documento = "130001", .itens = {ItemNota{}, ItemNota{}, ItemNota{}}});
    fx->nota({.documento = "130002"});
    // The trigger, the invoices and the fixture's rows are committed here, so the row inserted
    // next is the only work pending when the conversion starts.
    dm->IBTransaction1().commitRetaining();
    // A row another window posted and left uncommitted on the shared transaction.
    dm->Database1.execute("insert into ALFM20NF (FMNFCODIGO, MEDOCUMENTO) values (GEN_ID(GEN_FMITCODIGO, 1), "
                          "'139999')");
    // What another attachment sees while the failure is reported.
    std::optional<std::pair<qint64, qint64>> durante;
    // Replaces the log destination, so it has to feed `trace` itself for `traceOf` to find
    // anything later. The look from outside is taken once, at the first exception line of the item
    // routine, while the conversion is still running: this shows that the document and the first
    // item were not visible to others even for a moment.
    ug::DefinirDestinoLog([&](const ug::LinhaLog& l) {
        trace.push_back(l);
        if (!durante && l.mark == "[InserirRegistroItemDctoFiscal]" && l.text.startsWith(" EXCEPTION -->"))
            durante = vistoDeFora("130001");
    });
    driver.expectError("item recusado");
    QStringList mensagens;
    EXPECT_FALSE(converter("130001", mensagens));
    // Only one message although two items went in: the refusal is listed once and the third item
    // adds nothing to it.
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0], "Falha ao Inserir Item do Dcto Fiscal - item recusado");
    // Stops the test if the log line never came, since the optional is dereferenced next.
    ASSERT_TRUE(durante);
    EXPECT_EQ(*durante, std::make_pair(qint64(0), qint64(0)));
    EXPECT_EQ(vistoDeFora("130001"), std::make_pair(qint64(0), qint64(0)));
    // Read on the test's own connection, where pending rows are visible too. So the document was
    // undone, not merely left uncommitted.
    EXPECT_TRUE(doc("130001", "FMNFCODIGO").isNull());
    // The loop went on with the third item.
    EXPECT_EQ(traceOf("[InserirRegistroItemDctoFiscal]").count("***INICIO"), 3);
    // Undoing the invoice keeps what others had pending.
    EXPECT_FALSE(doc("139999", "FMNFCODIGO").isNull());
    EXPECT_EQ(vistoDeFora("139999").first, 0);

    // The next invoice, in a new call with an empty list, is written.
    converter("130002");
    // The same run object is used as in the failed conversion, so this also shows that it can go
    // on after a failure.
    EXPECT_EQ(vistoDeFora("130002"), std::make_pair(qint64(1), qint64(1)));
}

// Unlike a refused item, a refused document ends the invoice at once: with no document to belong
// to, the items are not even tried. The empty trace of the item routine shows this, and the
// unchanged count confirms it.
TEST_F(ConversaoItensTest, DocumentFailureWritesNothingMore)
{
    recusar("ALFM20NF", "new.MEDOCUMENTO = '140001'", "documento recusado");
    fx->nota({.documento = "140001", .itens = {ItemNota{}, ItemNota{}}});
    fx->nota({.documento = "140002"});
    // Counted over the whole table and not by invoice: an item written without its document could
    // not be found through the join.
    const qint64 itensAntes = contar("ALFM20IT");
    driver.expectError("documento recusado");
    QStringList mensagens;
    EXPECT_FALSE(converter("140001", mensagens));
    // The whole list is compared, so the document's failure has to be its only entry, with none
    // for the two items.
    EXPECT_EQ(mensagens, QStringList{"Falha ao Inserir Registro do Dcto Fiscal - documento recusado"});
    EXPECT_EQ(contar("ALFM20IT"), itensAntes);
    EXPECT_EQ(traceOf("[InserirRegistroItemDctoFiscal]"), QStringList());
    const QStringList relatado = traceOf("[InserirRegistroDctoFiscal]");
    EXPECT_TRUE(relatado.contains(" EXCEPTION --> documento recusado"));
    converter("140002");
    EXPECT_EQ(vistoDeFora("140002"), std::make_pair(qint64(1), qint64(1)));
}

// Two attachments converting at once: one invoice is converted whole by a second
// attachment while the first has written its document and not yet its items.
TEST_F(ConversaoItensTest, CodesNeverCoincide)
{
    fx->nota({.documento = "150001", .itens = {ItemNota{}, ItemNota{}}});
    fx->nota({.documento = "150002", .itens = {ItemNota{}, ItemNota{}}});
    // The second attachment can only select invoice 150002 once it is committed.
    dm->IBTransaction1().commitRetaining();
    ug::TdmGlobal* primeiro = ug::dmGlobal;
    auto segundo = std::make_unique<ug::TdmGlobal>(params, dir.filePath("maquina.ini"));
    // The second data module needs its own active company and open company dataset, as SetUp did
    // for the first one; the conversion refuses to run without them.
    segundo->AtivarEmpresa(1);
    segundo->AbreEmpresa();
    // The conversion of 150001 has to start on the first attachment, so the global is set to it
    // whatever the making of the second one did.
    ug::dmGlobal = primeiro;
    bool feito = false;
    ug::DefinirDestinoLog([&](const ug::LinhaLog& l) {
        trace.push_back(l);
        if (feito || l.mark != "[InserirRegistroDctoFiscal]" || l.text != "***FIM")
            return;
        // Set before the nested conversion, which logs the same closing mark: otherwise this
        // handler would enter itself again at that point.
        feito = true;
        // The moment chosen is the end of the document routine, when 150001 has taken its code but
        // none for its items. For the nested run the global is switched to the second attachment,
        // as the conversion code reaches its data module through it.
        ug::dmGlobal = segundo.get();
        {
            // The block ends the life of the second query and its run while their data module is
            // still the global one; only then is the first put back.
            const auto q = selecao("150002", segundo->Database1);
            ConversaoNotaItens outra(consultas, false, false);
            QStringList mensagens;
            EXPECT_TRUE(ConversaoItensPorOperacaoAliquotas(outra, LinhaDataSet(*q), mensagens, true));
            EXPECT_EQ(mensagens, QStringList());
        }
        ug::dmGlobal = primeiro;
    });
    converter("150001");
    ASSERT_TRUE(feito);
    // The second attachment is released before the results are read, so the counts below no longer
    // depend on it.
    segundo.reset();
    // Document and item codes go into one set, because they share a generator. Each invoice brings
    // one document and two items, so six codes are put in; a single coincidence would leave fewer
    // than six.
    std::set<qint64> codigos;
    int total = 0;
    for (const char* d : {"150001", "150002"}) {
        EXPECT_EQ(vistoDeFora(d), std::make_pair(qint64(1), qint64(2))) << d;
        codigos.insert(doc(d, "FMNFCODIGO").asInt());
        for (const db::Value& c : itens(d, "FMITCODIGO"))
            codigos.insert(c.asInt());
        total += 3;
    }
    EXPECT_EQ(int(codigos.size()), total);
}

// Through the window in mode "O": the converter it holds writes each invoice
// whole; a failure shows the list and stops the run, and nothing of that invoice
// stays in the book.
TEST_F(ConversaoItensTest, TheWindowConvertsEachInvoiceAsOneUnit)
{
    // Tells the window to convert by items; it is stored before the window is shown and so is
    // already in place when the window is made.
    dm->GravarConfigEmpresa("LFOPERACAOITEM", "O");
    // The condition hits only an invoice with a second item. 160001 gets through, 160002 fails,
    // and 160003, which has nothing wrong with it, shows whether the run stopped.
    recusar("ALFM20IT", "new.MEITSEQUENCIA = 2", "item recusado");
    fx->nota({.documento = "160001"});
    fx->nota({.documento = "160002", .itens = {ItemNota{}, ItemNota{}}});
    fx->nota({.documento = "160003"});
    ::ShowJanelaCtb("fmLFConversao");
    ASSERT_TRUE(fmLFConversao);
    TfmLFConversao& w = *fmLFConversao;
    w.mdDataInicial->setDate(QDate(2024, 3, 1));
    w.mdDataFinal->setDate(QDate(2024, 3, 31));
    w.bbPesquisar->click();
    // The SPED checks have their own tests; these invoices carry no model.
    w.ckNaoValidaSPED->setChecked(true);
    // The dialogs have to be announced before the click, because they appear while the click is
    // being handled. `pending()` at 0 afterwards means that each one did appear.
    driver.expectError("item recusado");
    driver.expectLongText("Falha ao Inserir Item do Dcto Fiscal - item recusado");
    w.bbConverter->click();
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_EQ(vistoDeFora("160001"), std::make_pair(qint64(1), qint64(1)));
    EXPECT_EQ(vistoDeFora("160002"), std::make_pair(qint64(0), qint64(0)));
    // Not converted, for the sole reason that the run ended at 160002. 160001 above stays in the
    // book, as each invoice is committed by itself.
    EXPECT_EQ(vistoDeFora("160003"), std::make_pair(qint64(0), qint64(0)));
    w.Close();
}

// ---- Book lines, totals and return costs

// An item of ICMS regime "A" at the rate, base and tax given.
ItemNota icms(const char* aliquota, const char* base, const char* valor, const char* total = "100")
{
    // The default total of 100 is independent of the base, so a test can give an item a value but
    // no base, as in `icms("18", "0", "0")`.
    return ItemNota{.total = v(total),
                    .colunas = {{"ICMS_ITEM", v(aliquota)}, {"MEITBASEICMS", v(base)}, {"MEITVALORICMS", v(valor)}}};
}
// Shared by the tests below as a starting point. It is constant: a test that needs one more column
// copies it and adds to the copy.
const Colunas RegimeProprio = {{"OFENQUADRAICMS", "A"}, {"COD_TRIB", "00"}};

// A line stands for a group and a CFOP as written. In 170001 the two items at 18 add up to 200 in
// one line and the item at 12 makes a second. In 170002 the items share group 1, but "05102" and
// "5102" are kept as two lines of 100.
TEST_F(ConversaoItensTest, OneLinePerGroup)
{
    fx->operacao({.codigo = "501", .cfop = "05102", .colunas = RegimeProprio});
    fx->operacao({.codigo = "503", .cfop = "5102", .colunas = RegimeProprio});
    ItemNota quatroDigitos = icms("18", "100", "18");
    quatroDigitos.operacao = "503";
    fx->nota({.documento = "170001", .itens = {icms("18", "100", "18"), icms("18", "100", "18"), icms("12", "100", "12")}});
    fx->nota({.documento = "170002", .itens = {icms("18", "100", "18"), quatroDigitos}});
    // The base comes out 0: no rate on the item, none on its line.
    fx->nota({.documento = "170003", .itens = {icms("18", "0", "0")}});
    struct Caso {
        const char* nome;
        const char* documento;
        QStringList grupos, cfops, aliquotas, valores;
    };
    const std::vector<Caso> casos = {
        {"two rates", "170001", {"1", "2"}, {"05102", "05102"}, {"18", "12"}, {"200", "100"}},
        {"05102 and 5102 share a group, not a line", "170002", {"1", "1"}, {"05102", "5102"}, {"18", "18"},
         {"100", "100"}},
        {"base 0", "170003", {"1"}, {"05102"}, {"null"}, {"100"}},
    };
    // The four lists come in the same order, by group and CFOP, so equal positions belong to the
    // same line.
    for (const Caso& c : casos) {
        converter(c.documento);
        EXPECT_EQ(textos(linhas(c.documento, "FMAGRUPA")), c.grupos) << c.nome;
        EXPECT_EQ(textos(linhas(c.documento, "CODIGO_FISCAL")), c.cfops) << c.nome;
        EXPECT_EQ(numeros(linhas(c.documento, "ALIQ_ICMS")), c.aliquotas) << c.nome;
        EXPECT_EQ(numeros(linhas(c.documento, "VALOR_CONTABIL")), c.valores) << c.nome;
    }
    EXPECT_TRUE(item("170003", "FMITICMSALIQUOTA").isNull());
    // The columns the line copies from the invoice.
    EXPECT_EQ(textos(linhas("170001", "NUMERO_DOCUMENTO")), (QStringList{"170001", "170001"}));
    EXPECT_EQ(textos(linhas("170001", "IAUX2")), (QStringList{"1", "1"}));
    EXPECT_EQ(textos(linhas("170001", "AUX1")), (QStringList{"IMP", "IMP"}));
    EXPECT_EQ(textos(linhas("170001", "FMCSTICMS")), (QStringList{"000", "000"}));
    EXPECT_EQ(textos(linhas("170001", "LCSEQUENCIA")), (QStringList{"0", "0"}));
    EXPECT_EQ(linhas("170001", "DATA_DOC_FIS")[0].asDate(), QDate(2024, 3, 10));
}

// On an automatic invoice (amounts kept as typed) the line's sums are the items'
// unrounded sums; the line rounds them once.
TEST_F(ConversaoItensTest, LineSumsAndRounding)
{
    fx->operacao({.codigo = "501", .colunas = RegimeProprio});
    // The ICMS split rounds its base and tax; the ST pair and PIS are the invoice's.
    const Colunas terceira = {{"ICMS_ITEM", v("18")},          {"MEITBASEICMS", v("50.0635")},
                              {"MEITVALORICMS", v("9.0114")},  {"MEITBASESUBST", v("50.0635")},
                              {"MEITVALORSUBST", v("9.0114")}, {"MEITBASEPIS", v("50.0635")},
                              {"MEITPIS", v("0.8265")}};
    // Two numbers for the same invoice, so each setting of the box gets an invoice that was not
    // converted before.
    const auto nota = [&](const char* documento) {
        return Nota{.documento = documento,
                    // Each item's value: 41.0521 and its ST 9.0114.
                    .itens = {ItemNota{.total = v("41.0521"), .colunas = terceira},
                              ItemNota{.total = v("41.0521"), .colunas = terceira}},
                    .calculoAutomatico = "S"};
    };
    fx->nota(nota("180001"));
    fx->nota(nota("180002"));
    // Checked: the value truncated, the bases as summed; unchecked: all rounded.
    const std::pair<const char*, bool> casos[] = {{"180001", true}, {"180002", false}};
    for (const auto& [documento, marcado] : casos) {
        converterComCaixa(documento, marcado);
        EXPECT_EQ(linha(documento, "VALOR_CONTABIL").asCurrency(), v(marcado ? "100.12" : "100.13")) << documento;
        EXPECT_EQ(linha(documento, "RBASE_SUBSTITUICAO").asCurrency(), v(marcado ? "100.127" : "100.13"))
            << documento;
        EXPECT_EQ(linha(documento, "RICMS_SUBSTITUICAO").asCurrency(), v(marcado ? "18.0228" : "18.02")) << documento;
        EXPECT_EQ(linha(documento, "BASE_CALCULO").asCurrency(), v("100.12")) << documento;
        // The rest is the items' sum as it stands.
        EXPECT_EQ(linha(documento, "VL_ICMS").asCurrency(), v("18.02")) << documento;
        EXPECT_EQ(linha(documento, "FMPISBC").asCurrency(), v("100.127")) << documento;
        EXPECT_EQ(linha(documento, "FMPISVLR").asCurrency(), v("1.653")) << documento;
    }
    // Every line of the two documents against its items.
    const char* const somas[][2] = {{"VL_ICMS", "FMITICMSVALOR"},       {"VL_ISENTO", "FMITICMSISENTO"},
                                    {"VL_OUTRAS", "FMITICMSOUTRAS"},    {"VALOR_IPI", "FMITIPIVALOR"},
                                    {"FMPISBC", "FMITPISBASE"},         {"FMPISVLR", "FMITPISVALOR"},
                                    {"FMCOFINSVLR", "FMITCOFINSVALOR"}, {"GIAVALOROUTRAS", "FMITGIAVALOROUTRAS"}};
    // Counts the lines that disagree with their items. "Is distinct from" treats two nulls as
    // equal and a null against a number as different; a plain "<>" would pass over the nulls. The
    // prefix 18000 takes in both invoices of this test.
    for (const auto& [coluna, origem] : somas)
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from ALFM2001 l where l.NUMERO_DOCUMENTO starting '18000' "
                                        "and l.%1 is distinct from (select sum(i.%2) from ALFM20IT i where "
                                        "i.FMNFCODIGO = l.FMNFCODIGO and i.FMAGRUPA = l.FMAGRUPA)")
                             .arg(QLatin1String(coluna), QLatin1String(origem)))
                      .asInt(),
                  0)
            << coluna;
}

// Only an exit with HISTORICO_LF at "C" gets a history. The second case changes the setting and
// the third the kind of invoice, and each alone is enough to leave the text empty.
TEST_F(ConversaoItensTest, LineHistory)
{
    fx->operacao({.codigo = "101", .cfop = "01102", .tipo = "5"});
    fx->fornecedor({.codigo = "00001"});
    const QString cliente = scalar("select NOME from AUGC0301 where CODIGO_CLIENTE = '00001'").asString();
    // The expected text is built from this name, so an empty one would weaken the comparison
    // without anyone noticing.
    ASSERT_FALSE(cliente.isEmpty());
    struct Caso {
        const char* nome;
        Nota nota;
        const char* historicoLF;
        QString esperado;
    };
    // The first number has leading zeros, which must appear in the text as they are.
    const std::vector<Caso> casos = {
        {"exit, C", {.documento = "000123"}, "C", "NF de Saída No 000123 Cliente 00001 - " + cliente},
        {"exit, N", {.documento = "190002"}, "N", ""},
        {"entry", {.documento = "190003", .operacao = "101", .entradaSaida = "E"}, "C", ""},
    };
    for (const Caso& c : casos) {
        dm->GravarConfigEmpresa("HISTORICO_LF", c.historicoLF);
        fx->nota(c.nota);
        converter(c.nota.documento);
        EXPECT_EQ(linha(c.nota.documento, "FMHISTORICO").asString(), c.esperado) << c.nome;
    }
}

// The percentage is applied to the base, or to the total when the base is 0: 5 % of 1000 is 50,
// and with no base 5 % of 800 is 40. A percentage of 0 or below gives 0, not a negative amount.
TEST_F(ConversaoItensTest, IcmsDifferential)
{
    struct Caso {
        const char *p, *base, *total, *esperado;
    };
    const Caso casos[] = {{"5", "1000", "1000", "50"}, {"5", "0", "800", "40"}, {"0", "1000", "1000", "0"},
                          {"5", "0", "0", "0"},        {"-5", "1000", "1000", "0"}};
    for (const Caso& c : casos)
        EXPECT_EQ(DiferencialICMS(v(c.p), v(c.base), v(c.total)), v(c.esperado)) << c.p << " " << c.base;
    // Through the invoice's own operation.
    const std::tuple<const char*, const char*, ItemNota, const char*> notas[] = {
        {"210001", "5", icms("18", "1000", "180", "1000"), "50"},
        {"210002", "5", icms("18", "0", "0", "800"), "40"},
        {"210003", "0", icms("18", "1000", "180", "1000"), "0"}};
    int n = 0;
    for (const auto& [documento, p, it, esperado] : notas) {
        const QString codigo = QString::number(520 + n++);
        // A copy, since `emplace_back` would otherwise need to change the shared constant; each
        // operation gets its own percentage.
        Colunas colunas = RegimeProprio;
        colunas.emplace_back("OFICMSDIFERENCIAL", v(p));
        fx->operacao({.codigo = codigo, .colunas = colunas});
        fx->nota({.documento = documento, .operacao = codigo, .itens = {it}});
        converter(documento);
        EXPECT_EQ(linha(documento, "FMICMSDIFERENCIAL").asCurrency(), v(esperado)) << documento;
    }
}

// Three forms of the text. An ordinary line with substitution has the trimmed note, then base and
// value each after a carriage return, with thousands separators (1.234,50). A return of
// substitution has them joined straight to the note, in plain numbers (1234,5). A future delivery
// has its own sentence after the note.
TEST_F(ConversaoItensTest, LineObservation)
{
    const Colunas st = {{"MEITBASESUBST", v("1234.5")}, {"MEITVALORSUBST", v("222.21")}};
    fx->nota({.documento = "220001", .itens = {ItemNota{.colunas = st}}, .colunas = {{"OBSERVACAO_NF", " Obs "}}});
    // The return of ST: the invoice's own ST, in plain numbers, and none on the item.
    fx->operacao({.codigo = "663", .cfop = "06603", .tipo = "C"});
    fx->nota({.documento = "220002", .operacao = "663", .itens = {ItemNota{.colunas = st}},
              .colunas = {{"OBSERVACAO_NF", "Obs"}, {"SUBST_TRIB", v("1234.5")}, {"ICMS_SUBST", v("222.21")}}});
    // A future delivery: the note of the last item on every line (its items book
    // no ICMS base, so keep no rate: one group, one line).
    fx->operacao({.codigo = "592", .cfop = "05922", .colunas = RegimeProprio});
    fx->nota({.documento = "220003", .operacao = "592", .itens = {icms("18", "100", "18"), icms("12", "100", "12")},
              .chaveNFe = "CHAVE-FUTURA", .colunas = {{"OBSERVACAO_NF", "Obs"}}});
    // Never converted; it is there as the delivery that names the key of 220003, which is what
    // ties the two together.
    fx->nota({.documento = "220004", .chaveReferente = "CHAVE-FUTURA"});
    converter("220001");
    converter("220002");
    converter("220003");
    EXPECT_EQ(linha("220001", "FMOBSERVACAO").asString(), "Obs\rBase  ST R$ 1.234,50\rValor ST R$ 222,21");
    EXPECT_EQ(linha("220002", "FMOBSERVACAO").asString(), "ObsBase  ST R$ 1234,5 Valor ST R$ 222,21");
    EXPECT_EQ(linha("220002", "RICMS_SUBSTITUICAO").asCurrency(), Currency());
    EXPECT_EQ(textos(linhas("220003", "FMOBSERVACAO")), QStringList{"Obs\rVENDA ENTREGA FUTURA."});
}

// The observation column holds 500 characters, as does the invoice's note: a full
// note gives way to the line's amounts, and the invoice still converts.
TEST_F(ConversaoItensTest, LongInvoiceNoteGivesWayToTheLineAmounts)
{
    // The last character differs from the rest so that cutting shows: when the note is kept whole
    // the text ends in "xxxy", and when it had to give way the "y" is gone.
    const QString nota500 = QString(499, u'x') + u'y';
    const Colunas st = {{"MEITBASESUBST", v("1234.5")}, {"MEITVALORSUBST", v("222.21")}};
    fx->operacao({.codigo = "663", .cfop = "06603", .tipo = "C"});
    struct Caso {
        const char* nome;
        Nota nota;
        QString fim;
    };
    // The room for the note is 500 less the suffix. The first suffix has 40 characters, which
    // leaves 460 of the note; that of the return has 37 and leaves 463.
    const std::vector<Caso> casos = {
        {"ST suffix", {.documento = "225001", .itens = {ItemNota{.colunas = st}}, .colunas = {{"OBSERVACAO_NF", nota500}}},
         "\rBase  ST R$ 1.234,50\rValor ST R$ 222,21"},
        {"return of ST",
         {.documento = "225002", .operacao = "663", .itens = {ItemNota{.colunas = st}},
          .colunas = {{"OBSERVACAO_NF", nota500}, {"SUBST_TRIB", v("1234.5")}, {"ICMS_SUBST", v("222.21")}}},
         "Base  ST R$ 1234,5 Valor ST R$ 222,21"},
        {"no suffix", {.documento = "225003", .colunas = {{"OBSERVACAO_NF", nota500}}}, "xxxy"},
    };
    for (const Caso& c : casos) {
        fx->nota(c.nota);
        converter(c.nota.documento);
        const QString obs = linha(c.nota.documento, "FMOBSERVACAO").asString();
        // The size is exact, not just a limit: the note is cut by no more than the suffix needs.
        // Start and end are then checked to show that it is the note that was shortened and not
        // the amounts.
        EXPECT_EQ(obs.size(), 500) << c.nome;
        EXPECT_TRUE(obs.startsWith("xxxx")) << c.nome;
        EXPECT_TRUE(obs.endsWith(c.fim)) << c.nome << ": " << obs.right(60).toStdString();
    }
}

// A group takes the text of its own items' operations, passing over blank ones: the first line has
// 531, with only spaces, and 532, and gets the text of 532. The invoice's own operation is the
// blank 531, so a text taken from there would be noticed.
TEST_F(ConversaoItensTest, SpedObservationFromTheGroupsOwnOperation)
{
    auto operacao = [](const char* codigo, const char* cfop, const char* obs) {
        Colunas colunas = RegimeProprio;
        // Without a text the column is left out of the operation altogether, which makes 534 a
        // different case from 531 with its two spaces.
        if (obs)
            colunas.emplace_back("OFOBSSPED", QString::fromUtf8(obs));
        return ctb::test::Operacao{.codigo = codigo, .cfop = cfop, .colunas = colunas};
    };
    fx->operacao(operacao("531", "05102", "  "));
    fx->operacao(operacao("532", "05102", "Obs da 532"));
    fx->operacao(operacao("533", "05405", "Obs da 533"));
    fx->operacao(operacao("534", "05949", nullptr));
    // The item is taken by value, so the caller's is not changed and the altered copy is returned.
    auto comOperacao = [](ItemNota i, const char* op) {
        i.operacao = op;
        return i;
    };
    fx->nota({.documento = "230001",
              .operacao = "531",
              .itens = {comOperacao(icms("18", "100", "18"), "531"), comOperacao(icms("18", "100", "18"), "532"),
                        comOperacao(icms("12", "100", "12"), "533"), comOperacao(icms("18", "100", "18"), "534"),
                        comOperacao(icms("12", "100", "12"), "532")}});
    converter("230001");
    // By group and CFOP: 05102 at 18 (531 blank, then 532), 05405 at 12, 05949 at 18, 05102 at 12.
    EXPECT_EQ(textos(linhas("230001", "CODIGO_FISCAL")), (QStringList{"05102", "05405", "05949", "05102"}));
    // The third entry is an empty text and not "null": a group whose operation has nothing to say
    // still gets its column written.
    EXPECT_EQ(textos(linhas("230001", "FMOBSSPED")), (QStringList{"Obs da 532", "Obs da 533", "", "Obs da 532"}));
}

// Operation 541 withholds PIS and COFINS and 542 does not, so each has one item: its tax goes to
// the VALORRET totals for the first and to the plain totals for the second. The PIS and COFINS
// bases count only the item not withheld, 100 and not 200.
TEST_F(ConversaoItensTest, DocumentTotals)
{
    fx->operacao({.codigo = "541", .calcPis = "S", .calcCofins = "S", .colunas = RegimeProprio});
    fx->operacao({.codigo = "542", .colunas = RegimeProprio});
    // The amounts end in half a cent to show that sums are made before rounding. The substitution
    // base is 10.005 twice, 20.01; rounding each item first would give 20.02. The same holds for
    // ISS: 2.005 twice is 4.01, not 4.02.
    auto item = [](const char* op) {
        return ItemNota{.operacao = op,
                        .total = v("100"),
                        .colunas = {{"ICMS_ITEM", v("18")},         {"MEITBASEICMS", v("100")},
                                    {"MEITVALORICMS", v("18.0009")}, {"MEITBASEPIS", v("100")},
                                    {"MEITPISALIQ", v("1.65")},      {"MEITPIS", v("1.6575")},
                                    {"MEITBASECOFINS", v("100")},    {"MEITCOFINSALIQ", v("7.6")},
                                    {"MEITCOFINS", v("7.6")},        {"MEITVALORISSQN", v("2.005")},
                                    {"MEITBASESUBST", v("10.005")},  {"MEITVALORSUBST", v("1.805")}}};
    };
    const auto nota = [&](const char* documento) {
        return Nota{.documento = documento, .operacao = "542", .itens = {item("541"), item("542")},
                    .calculoAutomatico = "S"};
    };
    fx->nota(nota("240001"));
    fx->nota(nota("240002"));
    struct Caso {
        const char* coluna;
        const char *marcado, *desmarcado;
    };
    // Sums: ICMS base 200, value 36.0018, ST 20.01 / 3.61, ISS 4.01; PIS 1.6575 and COFINS 7.6 each side.
    const std::vector<Caso> casos = {
        {"FMNFICMSBASE", "200", "200"},      {"FMNFICMSVALOR", "36", "36"},
        {"FMNFICMSSTBASE", "20.01", "20.01"},      {"FMNFICMSSTVALOR", "3.61", "3.61"},
        {"FMNFPISBASE", "100", "100"},             {"FMNFPISVALOR", "1.65", "1.66"},
        {"FMNFPISVALORRET", "1.65", "1.66"},       {"FMNFCOFINSBASE", "100", "100"},
        {"FMNFCOFINSVALOR", "7.6", "7.6"},         {"FMNFCOFINSVALORRET", "7.6", "7.6"},
        {"FMNFISSVALOR", "4.01", "4.01"},          {"FMNFIPIVALOR", "0", "0"},
    };
    const std::pair<const char*, bool> execucoes[] = {{"240001", true}, {"240002", false}};
    for (const auto& [documento, marcado] : execucoes) {
        converterComCaixa(documento, marcado);
        for (const Caso& k : casos)
            EXPECT_EQ(doc(documento, k.coluna).asCurrency(), v(marcado ? k.marcado : k.desmarcado))
                << documento << " " << k.coluna;
    }
    EXPECT_TRUE(traceOf("[AtualizarApuracaoDocumento]").first() == "***INICIO");
}

// A converted invoice of several groups, checked and unchecked, against sums made
// here from its items: each line's sums and maxima with the line's rounding, and the
// document's twelve totals with PIS and COFINS withheld apart.
TEST_F(ConversaoItensTest, LinesAndTotalsAgreeWithTheItems)
{
    fx->operacao({.codigo = "551", .calcPis = "S", .calcCofins = "S", .colunas = RegimeProprio});
    fx->operacao({.codigo = "552", .colunas = RegimeProprio});
    fx->operacao({.codigo = "553", .cfop = "06102", .colunas = RegimeProprio});
    // PIS, COFINS, ISS and the ICMS of the destination state are the same on every item and have
    // four decimals, so the sums depend on how many items meet and no total is a round figure by
    // chance.
    auto item = [](const char* op, const char* aliquota, const char* base, const char* icms, const char* total,
                   const char* st) {
        return ItemNota{.operacao = op,
                        .total = v(total),
                        .colunas = {{"ICMS_ITEM", v(aliquota)},    {"MEITBASEICMS", v(base)},
                                    {"MEITVALORICMS", v(icms)},    {"MEITBASEPIS", v(total)},
                                    {"MEITPISALIQ", v("1.65")},    {"MEITPIS", v("1.6575")},
                                    {"MEITBASECOFINS", v(total)},  {"MEITCOFINSALIQ", v("7.6")},
                                    {"MEITCOFINS", v("7.6075")},   {"MEITVALORISSQN", v("0.3333")},
                                    {"MEITBASESUBST", v(st)},      {"MEITVALORSUBST", v("1.8057")},
                                    {"MEITVALORICMSUFDEST", v("0.1234")}}};
    };
    const auto nota = [&](const char* documento) {
        // The five items give four groups: the first two share 05102 at 18 across two operations,
        // the third is 05102 at 12, the fourth 06102 at 12, and the last has no base and so no
        // rate. The header's operation is 552, so withholding has to be read from each item's
        // operation.
        return Nota{.documento = documento,
                    .operacao = "552",
                    .itens = {item("551", "18", "100.4567", "18.0822", "100.4567", "10.0055"),
                              item("552", "18", "50.1234", "9.0222", "50.1234", "20.0077"),
                              item("552", "12", "33.3333", "4.0001", "33.3333", "5.0011"),
                              item("553", "12", "70.7777", "8.4933", "70.7777", "7.1117"),
                              item("551", "18", "0", "0", "20.5555", "0")},
                    .calculoAutomatico = "S"};
    };
    fx->nota(nota("290001"));
    fx->nota(nota("290002"));
    // Line column, item column, and its rounding: T truncated when checked, K kept
    // when checked (both R2 otherwise), M the maximum, blank the plain sum.
    const char* const colunas[][3] = {
        {"VALOR_CONTABIL", "FMITVALORCONTABIL", "T"}, {"BASE_CALCULO", "FMITICMSBASE", "K"},
        {"VL_ICMS", "FMITICMSVALOR", ""},            {"VL_ISENTO", "FMITICMSISENTO", ""},
        {"VL_OUTRAS", "FMITICMSOUTRAS", ""},         {"BASE_CALCULO_IPI", "FMITIPIBASE", "K"},
        {"VALOR_IPI", "FMITIPIVALOR", ""},           {"ALIQ_IPI", "FMITIPIALIQUOTA", "M"},
        {"ISENTO_IPI", "FMITIPIISENTO", ""},         {"OUTRAS_IPI", "FMITIPIOUTRAS", ""},
        {"RBASE_SUBSTITUICAO", "FMITICMSSTBASE", "K"}, {"RICMS_SUBSTITUICAO", "FMITICMSSTVALOR", "K"},
        {"FMPISALIQ", "FMITPISALIQUOTA", "M"},       {"FMPISBC", "FMITPISBASE", ""},
        {"FMPISVLR", "FMITPISVALOR", ""},            {"FMCOFINSALIQ", "FMITCOFINSALIQUOTA", "M"},
        {"FMCOFINSBC", "FMITCOFINSBASE", ""},        {"FMCOFINSVLR", "FMITCOFINSVALOR", ""},
        {"GIAVALORAJUSTES", "FMITGIAVALORAJUSTES", ""}, {"GIAVALOROUTRAS", "FMITGIAVALOROUTRAS", ""},
        {"FMVALORICMSUFDEST", "FMITVALORICMSUFDEST", ""}};
    // Null stays null, and plain sums and maxima pass unchanged. For the others the box decides:
    // unchecked, all are rounded to two decimals; checked, "T" is truncated and "K" keeps its four
    // decimals.
    const auto arredondar = [](const std::optional<Currency>& x, char regra, bool marcado) -> std::optional<Currency> {
        if (!x || regra == 0 || regra == 'M')
            return x;
        if (!marcado)
            return ug::Arredonda2Monetario(x->toScaled());
        return regra == 'T' ? ug::Trunc2Casas(*x) : *x;
    };
    // Keeps null apart from 0, so that a line with null where its items have 0, or the reverse, is
    // found.
    const auto opcional = [](const db::Value& x) { return x.isNull() ? std::optional<Currency>() : x.asCurrency(); };
    const std::pair<const char*, bool> execucoes[] = {{"290001", true}, {"290002", false}};
    for (const auto& [documento, marcado] : execucoes) {
        converterComCaixa(documento, marcado);
        const db::Value codigo = doc(documento, "FMNFCODIGO");

        // The items, summed here by group, rate, CST and the CFOP of their operation.
        QStringList lidas;
        // Appended after the ten fixed columns of the statement, so the item column of
        // `colunas[k]` is read at position 10 + k. Adding a fixed column means changing that 10
        // wherever it is used.
        for (const auto& c3 : colunas)
            lidas << QStringLiteral("i.%1").arg(QLatin1String(c3[1]));
        // The CFOP of a group is that of the item's operation, hence the join; being a left join,
        // it keeps an item whose operation is not found, and such an item would still be counted.
        db::Statement it(dm->Database1,
                         "select i.FMAGRUPA, i.FMITICMSALIQUOTA, i.FMITCSTICMS, op.COD_NATUREZA, op.OFCALCPIS, "
                         "op.OFCALCCOFINS, i.FMITICMSSTBASE, i.FMITICMSSTVALOR, i.FMITIPIVALOR, i.FMITVALORISSQN, " +
                             lidas.join(", ") +
                             " from ALFM20IT i left join AFVC0901 op on op.COD_OP = i.MEITCFOP where i.FMNFCODIGO = :d");
        it.setParam("d", codigo);
        it.execute();
        std::map<QString, std::vector<std::optional<Currency>>> grupos;
        std::map<QString, Currency> totais;
        int nItens = 0;
        while (it.fetch()) {
            ++nItens;
            // Group, rate, CST and CFOP as text, with "null" for a missing rate. The key of the
            // lines below must be put together in the same order and form, or nothing would match.
            const QString chave = QStringList{it.value(0).asString(), texto(it.value(1)), texto(it.value(2)),
                                              texto(it.value(3))}
                                      .join('|');
            auto& soma = grupos[chave];
            soma.resize(std::size(colunas));
            for (size_t k = 0; k < std::size(colunas); ++k) {
                // A null item value is passed over: the sum stays null if no item has one, and a
                // single value is enough to make it a number. The lines are expected to follow the
                // same rule.
                const std::optional<Currency> x = opcional(it.value(int(10 + k)));
                if (!x)
                    continue;
                if (colunas[k][2][0] == 'M')
                    soma[k] = soma[k] ? std::max(*soma[k], *x) : *x;
                else
                    soma[k] = soma[k].value_or(Currency()) + *x;
            }
            const bool retidoPis = texto(it.value(4)) == "S", retidoCofins = texto(it.value(5)) == "S";
            // Here, unlike in the lines, null counts as 0, because the document's totals are
            // numbers even when no item has a value.
            auto somar = [&](const QString& total, int coluna) { totais[total] += opcional(it.value(coluna)).value_or(Currency()); };
            // The offsets point into `colunas`: 1 and 2 are ICMS base and tax, 13 and 14 PIS, 16
            // and 17 COFINS. Putting a new entry ahead of these moves them, so add new ones at the
            // end or adjust the numbers.
            somar("FMNFICMSBASE", 10 + 1);
            somar("FMNFICMSVALOR", 10 + 2);
            somar("FMNFICMSSTBASE", 6);
            somar("FMNFICMSSTVALOR", 7);
            somar("FMNFIPIVALOR", 8);
            somar("FMNFISSVALOR", 9);
            // The base of a withheld item goes to the name "-", which is not compared with
            // anything: the document has a total for the tax withheld but none for its base.
            somar(retidoPis ? "-" : "FMNFPISBASE", 10 + 13);
            somar(retidoPis ? "FMNFPISVALORRET" : "FMNFPISVALOR", 10 + 14);
            somar(retidoCofins ? "-" : "FMNFCOFINSBASE", 10 + 16);
            somar(retidoCofins ? "FMNFCOFINSVALORRET" : "FMNFCOFINSVALOR", 10 + 17);
        }
        // Guards the comparison itself: with no items read, there would be no sums to hold the
        // lines against.
        ASSERT_EQ(nItens, 5) << documento;
        // 05102 at 18 (both operations; the item of base 0 has no rate), 05102 at 12, 06102 at 12.
        EXPECT_EQ(grupos.size(), 4u) << documento;

        // Four key columns come first, so the line's value for `colunas[k]` is at 4 + k, against
        // 10 + k for the items.
        QStringList lerLinha = {"FMAGRUPA", "ALIQ_ICMS", "FMCSTICMS", "CODIGO_FISCAL"};
        for (const auto& c3 : colunas)
            lerLinha << QLatin1String(c3[0]);
        db::Statement ln(dm->Database1, "select " + lerLinha.join(", ") + " from ALFM2001 where FMNFCODIGO = :d");
        ln.setParam("d", codigo);
        ln.execute();
        size_t nLinhas = 0;
        while (ln.fetch()) {
            ++nLinhas;
            const QString chave = QStringList{ln.value(0).asString(), texto(ln.value(1)), texto(ln.value(2)),
                                              texto(ln.value(3))}
                                      .join('|');
            // A line of an unknown group ends the test here; indexing the map with it would add an
            // empty entry and then read past it.
            ASSERT_TRUE(grupos.count(chave)) << chave.toStdString();
            for (size_t k = 0; k < std::size(colunas); ++k) {
                const auto esperado = arredondar(grupos[chave][k], colunas[k][2][0], marcado);
                EXPECT_EQ(opcional(ln.value(int(4 + k))), esperado)
                    << documento << " " << chave.toStdString() << " " << colunas[k][0];
            }
        }
        // The loop above shows that every line has its items; the equal count is what reveals a
        // group without a line.
        EXPECT_EQ(nLinhas, grupos.size()) << documento;

        for (const char* total : {"FMNFICMSBASE", "FMNFICMSVALOR", "FMNFICMSSTBASE", "FMNFICMSSTVALOR", "FMNFIPIVALOR",
                                  "FMNFPISBASE", "FMNFPISVALOR", "FMNFPISVALORRET", "FMNFCOFINSBASE",
                                  "FMNFCOFINSVALOR", "FMNFCOFINSVALORRET", "FMNFISSVALOR"}) {
            const Currency soma = totais[total];
            // With the box checked the ICMS base is the one total kept at four decimals, and the
            // others are truncated. Unchecked, all twelve are rounded to two.
            const Currency esperado = !marcado ? ug::Arredonda2Monetario(soma.toScaled())
                                      : QString(total) == "FMNFICMSBASE" ? soma
                                                                          : ug::Trunc2Casas(soma);
            EXPECT_EQ(doc(documento, total).asCurrency(), esperado) << documento << " " << total;
        }
        // Figures an accountant reads off the items: the withheld PIS of the two items of 551.
        EXPECT_EQ(doc(documento, "FMNFPISVALORRET").asCurrency(), v(marcado ? "3.31" : "3.32")) << documento;
        EXPECT_EQ(doc(documento, "FMNFPISBASE").asCurrency(), v("154.23")) << documento;
    }
}

// An item whose ICMS base is under a cent keeps no rate, and is grouped by the
// rate it keeps: its group number names one book line (`livroSao`), whether the
// box truncates or rounds, not a second line beside its rate's.
TEST_F(ConversaoItensTest, AnItemOfABaseUnderACentIsAGroupAndALineOfItsOwn)
{
    fx->operacao({.codigo = "152", .cfop = "01102", .tipo = "5", .colunas = RegimeProprio});
    auto item = [](const char* total, const char* icms) {
        return ItemNota{.operacao = "152",
                        .total = v(total),
                        .colunas = {{"ICMS_ITEM", v("7")}, {"MEITBASEICMS", v(total)}, {"MEITVALORICMS", v(icms)}}};
    };
    // Exempt from ICMS but with IPI of 10 % on 2129.33, 212.933, so the invoice also has an item
    // with no ICMS base at all next to the one of 0.009.
    const ItemNota isento{.operacao = "152",
                          .total = v("2129.33"),
                          .colunas = {{"ICMS_ITEM", v("0")}, {"MEITBASEICMS", v("0")}, {"MEITVALORICMS", v("0")},
                                      {"MEITBASEIPI", v("2129.33")}, {"IPI_ITEM", v("10")},
                                      {"TOTAL_IPI_ITEM", v("212.933")}}};
    // Both settings are needed because they treat the small base differently: 0.009 truncates to
    // 0.00 but rounds to 0.01. The rate has to be missing in both.
    for (const auto& [documento, marcado] : {std::pair{"291001", true}, std::pair{"291002", false}}) {
        fx->nota({.documento = documento, .operacao = "152", .entradaSaida = "E",
                  .itens = {isento, item("2652.87", "185.7009"), item("0.009", "0.0006")}});
        converterComCaixa(documento, marcado);
        // Index 2 is the item of 0.009, the third in sequence.
        EXPECT_TRUE(itens(documento, "FMITICMSALIQUOTA")[2].isNull()) << documento;
        // Each group number on one line: items meet their line by it.
        EXPECT_EQ(scalar("select count(*) from (select FMAGRUPA from ALFM2001 where FMNFCODIGO = :d group by FMAGRUPA "
                         "having count(*) > 1)",
                         {{"d", doc(documento, "FMNFCODIGO")}})
                      .asInt(),
                  0)
            << documento;
    }
}

// The cost is the returned quantity times the average cost of the item sold: 2 at 12.5 is 25 and 3
// at 7 is 21. It needs a full reference; without the series, or without the sequence of the sold
// item, the cost stays null and the conversion still succeeds.
TEST_F(ConversaoItensTest, ReturnCosts)
{
    fx->operacao({.codigo = "201", .cfop = "01202", .tipo = "D"});
    fx->nota({.documento = "250001", .itens = {ItemNota{.colunas = {{"MEITCUSTOMEDIO", v("12.5")}}},
                                              ItemNota{.colunas = {{"MEITCUSTOMEDIO", v("7")}}}}});
    // The number, series and further keys of the sale are common to all the items; the sequence,
    // given for each item below, tells which of the two sold items is meant.
    const ReferenciaItem vendida{"250001", "1", "01", "00001", "501"};
    ReferenciaItem semSerie = vendida;
    semSerie.serie = "";
    fx->nota({.documento = "250002", .operacao = "201", .entradaSaida = "E",
              .itens = {ItemNota{.referencia = vendida, .colunas = {{"QUNATIDADEPRODUTO", v("2")},
                                                                     {"MEITREFERENCIASEQUENCIA", 1}}},
                        ItemNota{.referencia = vendida, .colunas = {{"QUNATIDADEPRODUTO", v("3")},
                                                                     {"MEITREFERENCIASEQUENCIA", 2}}},
                        ItemNota{.referencia = semSerie, .colunas = {{"QUNATIDADEPRODUTO", v("2")},
                                                                      {"MEITREFERENCIASEQUENCIA", 1}}},
                        ItemNota{.referencia = vendida, .colunas = {{"QUNATIDADEPRODUTO", v("2")}}}}});
    // The sale is converted for the sake of the last check. The cost does not wait for it: the
    // next test but one reaches the cost update from a sale that was not converted.
    converter("250001");
    converter("250002");
    const auto custos = itens("250002", "FMITCUSTOCONSIDERADO");
    ASSERT_EQ(custos.size(), 4u);
    EXPECT_EQ(custos[0].asCurrency(), v("25"));
    EXPECT_EQ(custos[1].asCurrency(), v("21"));
    EXPECT_TRUE(custos[2].isNull());
    EXPECT_TRUE(custos[3].isNull());
    // A sale has none.
    for (const db::Value& custo : itens("250001", "FMITCUSTOCONSIDERADO"))
        EXPECT_TRUE(custo.isNull());
}

// A closed company dataset ends the conversion with an exception and not with a message in the
// list, so the document already begun must be undone on that way out too.
TEST_F(ConversaoItensTest, ClosedCompanyStopsAndLeavesNothingOfTheInvoice)
{
    fx->nota({.documento = "260001"});
    fx->nota({.documento = "260002"});
    converter("260001");
    // Closed only after the first invoice went through, so that there is an earlier one whose rows
    // must survive.
    dm->quEmpresa.close();
    driver.expectWarning("Aviso: operação abortada.\rEmpresa Processada não foi Ativada!");
    QStringList mensagens;
    EXPECT_THROW(converter("260002", mensagens), ctb::Abort);
    EXPECT_EQ(driver.pending(), 0u);
    // Opened again before the checks, which puts the data module back as SetUp left it.
    dm->AbreEmpresa();
    EXPECT_EQ(vistoDeFora("260002"), std::make_pair(qint64(0), qint64(0)));
    EXPECT_EQ(linhasDeFora("260002"), 0);
    // Read on the test's own connection, so it would also find a document that was left pending
    // when the exception passed through.
    EXPECT_TRUE(doc("260002", "FMNFCODIGO").isNull());
    // The invoice before stays.
    EXPECT_EQ(vistoDeFora("260001"), std::make_pair(qint64(1), qint64(1)));
    EXPECT_EQ(linhasDeFora("260001"), 1);
}

// Three failures that come after document and items have been written: inserting a line, updating
// the document's totals and updating an item's cost. Each must take the whole invoice with it.
TEST_F(ConversaoItensTest, FailedLineTotalsOrCostLeaveNothingOfTheInvoice)
{
    fx->operacao({.codigo = "501", .colunas = RegimeProprio});
    recusar("ALFM2001", "new.NUMERO_DOCUMENTO = '270001' and new.FMAGRUPA = 1", "linha recusada");
    // These two refuse updates and leave the first insert alone, so the invoice gets as far as the
    // step under test. The conditions look at a column that this step fills in: an ISS total, or
    // the cost of a returned item.
    recusar("ALFM20NF", "new.MEDOCUMENTO = '270002' and new.FMNFISSVALOR is not null", "totais recusados", "update");
    recusar("ALFM20IT", "new.FMITCUSTOCONSIDERADO is not null", "custo recusado", "update");
    // Two rates make two lines; the trigger refuses group 1 only, so the second line can show
    // whether the routine goes on after a failure.
    fx->nota({.documento = "270001", .itens = {icms("18", "100", "18"), icms("12", "100", "12")}});
    fx->nota({.documento = "270002"});
    fx->nota({.documento = "270003"});
    // A return whose item refers to one of a sale.
    fx->operacao({.codigo = "201", .cfop = "01202", .tipo = "D"});
    fx->nota({.documento = "270004", .itens = {ItemNota{.colunas = {{"MEITCUSTOMEDIO", v("12.5")}}}}});
    fx->nota({.documento = "270005", .operacao = "201", .entradaSaida = "E",
              .itens = {ItemNota{.referencia = ReferenciaItem{"270004", "1", "01", "00001", "501"},
                                 .colunas = {{"MEITREFERENCIASEQUENCIA", 1}}}}});
    struct Caso {
        const char* documento;
        QString mensagem, erro;
    };
    // A refused line is described by the keys of its invoice, with carriage returns between them
    // and the database's own text at the end; the other two failures give only a short prefix and
    // that text.
    const Caso casos[] = {
        {"270001",
         "[Gravar Registros Apuracao Itens] Erro: \rEntrada ou Saída:S\rFilial:01\rOperação:501\rEmitente:00001\r"
         "Serie:1\rDocumento:270001\r\rlinha recusada",
         "linha recusada"},
        {"270002", "Falha ao Atualizar Apuracao do Documento - totais recusados",
         "totais recusados"},
        {"270005", "Falha ao Atualizar Custo Considerado - custo recusado",
         "custo recusado"},
    };
    for (const Caso& c : casos) {
        driver.expectError(c.erro);
        QStringList mensagens;
        EXPECT_FALSE(converter(c.documento, mensagens)) << c.documento;
        ASSERT_EQ(mensagens.size(), 1) << c.documento;
        EXPECT_EQ(mensagens[0], c.mensagem);
        EXPECT_EQ(vistoDeFora(c.documento), std::make_pair(qint64(0), qint64(0))) << c.documento;
        EXPECT_EQ(linhasDeFora(c.documento), 0) << c.documento;
        EXPECT_TRUE(doc(c.documento, "FMNFCODIGO").isNull()) << c.documento;
    }
    // The line after the refused one was still tried.
    const QStringList linhasTentadas = traceOf("[GravarRegistrosApuracaoItens]").filter("insert into ALFM2001");
    // Two inserts for 270001, the refused one and the one after it. That the second was accepted
    // does not save it: the count from outside above is 0.
    EXPECT_EQ(linhasTentadas.filter("'270001'").size(), 2);
    // The run that failed three times converts the next invoice with the triggers still in place,
    // as none of their conditions applies to it.
    converter("270003");
    EXPECT_EQ(linhasDeFora("270003"), 1);
}

// With no company activated the run converts nothing: the first line stops it,
// and nothing of that invoice stays (the window may open the company dataset, on no row).
TEST_F(ConversaoItensTest, NoActiveCompanyStopsTheWindowsRun)
{
    dm->GravarConfigEmpresa("LFOPERACAOITEM", "O");
    fx->nota({.documento = "280001"});
    // Both parts are needed: the dataset is closed and the active company number is 0, so opening
    // the dataset again would not find a company.
    dm->quEmpresa.close();
    dm->iEmpresaAtiva = 0;
    ::ShowJanelaCtb("fmLFConversao");
    ASSERT_TRUE(fmLFConversao);
    TfmLFConversao& w = *fmLFConversao;
    w.mdDataInicial->setDate(QDate(2024, 3, 1));
    w.mdDataFinal->setDate(QDate(2024, 3, 31));
    w.ckNaoValidaSPED->setChecked(true);
    w.bbPesquisar->click();
    // One warning and no list of failures: the abort ends the run by itself, which `pending()`
    // confirms together with the absence of any other dialog announced.
    driver.expectWarning("Aviso: operação abortada.\rEmpresa Processada não foi Ativada!");
    w.bbConverter->click();
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_EQ(vistoDeFora("280001"), std::make_pair(qint64(0), qint64(0)));
    EXPECT_EQ(linhasDeFora("280001"), 0);
    w.Close();
}

// The main road through the window in mode "O": a month converted, a second run
// refused at its first invoice, and a third one after the book lines were deleted
// converting again under new codes.
TEST_F(ConversaoItensTest, TheMainRoad)
{
    // Activating the company closes its dataset; the run opens it again.
    dm->AtivarEmpresa(1);
    // Makes sure the test begins as described. With the dataset already open it could not show
    // that the run opens it.
    ASSERT_FALSE(dm->quEmpresa.isActive());
    dm->GravarConfigEmpresa("LFOPERACAOITEM", "O");
    fx->operacao({.codigo = "501", .colunas = RegimeProprio});
    // Two items at different rates give two lines, while the two items at 18 of the third invoice
    // meet in one. This is why the items and lines expected below are counted separately.
    fx->nota({.documento = "000001", .itens = {icms("18", "100", "18"), icms("12", "100", "12")}});
    fx->nota({.documento = "000002", .data = QDate(2024, 3, 15), .dataSaida = QDate(2024, 3, 15)});
    fx->nota({.documento = "000003", .data = QDate(2024, 3, 20), .dataSaida = QDate(2024, 3, 20),
              .itens = {icms("18", "100", "18"), icms("18", "50", "9", "50")}});
    const QStringList notas = {"000001", "000002", "000003"};
    ::ShowJanelaCtb("fmLFConversao");
    ASSERT_TRUE(fmLFConversao);
    TfmLFConversao& w = *fmLFConversao;
    w.mdDataInicial->setDate(QDate(2024, 3, 1));
    w.mdDataFinal->setDate(QDate(2024, 3, 31));
    // Together with the dates this limits the search to the three invoices made here, as the total
    // in the status bar confirms before anything is converted.
    w.edFilial->setText("01");
    w.ckNaoValidaSPED->setChecked(true);  // the SPED checks have their own tests
    w.bbPesquisar->click();
    EXPECT_EQ(w.stInfo->panelText(0), "Total de Documentos: 3");
    driver.expectWarning("Operação efetuada com sucesso!");
    w.bbConverter->click();
    EXPECT_EQ(driver.pending(), 0u);
    std::map<QString, qint64> codigos;
    const std::map<QString, std::pair<qint64, qint64>> esperado = {
        {"000001", {1, 2}}, {"000002", {1, 1}}, {"000003", {1, 2}}};
    const std::map<QString, qint64> linhasEsperadas = {{"000001", 2}, {"000002", 1}, {"000003", 1}};
    for (const QString& d : notas) {
        EXPECT_EQ(vistoDeFora(d), esperado.at(d)) << d.toStdString();
        EXPECT_EQ(linhasDeFora(d), linhasEsperadas.at(d)) << d.toStdString();
        livroSao(d);
        // Kept for the third run, which has to give other codes and leave no row under these.
        codigos[d] = doc(d, "FMNFCODIGO").asInt();
    }

    // Again, "Sim" to the earlier conversions: the first invoice stops the run.
    driver.expectQuestion("Já existem registros convertidos nesse período! Tem certeza de que deseja continuar?",
                          "Sim");
    // The question is answered first and the error follows, so they are announced in that order.
    // The search is not repeated: the invoices from the first selection are still listed.
    driver.expectError("Documento [000001 - 1] já convertido. Operação Cancelada. ");
    w.bbConverter->click();
    EXPECT_EQ(driver.pending(), 0u);
    // The refused run must leave the book as it was: neither a second set of rows nor any loss of
    // the first.
    for (const QString& d : notas)
        EXPECT_EQ(vistoDeFora(d), esperado.at(d)) << d.toStdString();

    // The period's lines deleted from "Livro Fiscal", a third run converts anew.
    w.pcConversao->setCurrentWidget(w.tsFiscal);
    // Two dialogs come before the deletion: one asks for its extent, here the whole period, and
    // the other asks for confirmation.
    driver.expectQuestion("Deseja excluir movimento do livro fiscal: ", "Período");
    driver.expectQuestion("Efetuando a exclusão do período", "Sim");
    driver.expectWarning("Operação efetuada com sucesso!");
    ui::guard(w.dbgdLFiscal->OnDblClick);
    for (const QString& d : notas)
        EXPECT_EQ(linhasDeFora(d), 0) << d.toStdString();
    // Back on the first tab, the search is run again before the third conversion. No question
    // about earlier conversions is announced this time, since the lines of the period are gone.
    w.pcConversao->setCurrentWidget(w.tsMovimento);
    w.bbPesquisar->click();
    driver.expectWarning("Operação efetuada com sucesso!");
    w.bbConverter->click();
    EXPECT_EQ(driver.pending(), 0u);
    for (const QString& d : notas) {
        EXPECT_EQ(vistoDeFora(d), esperado.at(d)) << d.toStdString();
        EXPECT_EQ(linhasDeFora(d), linhasEsperadas.at(d)) << d.toStdString();
        livroSao(d);
        // A different code proves that the document was written anew; equal counts alone would
        // also be met by rows that had never been removed.
        EXPECT_NE(doc(d, "FMNFCODIGO").asInt(), codigos.at(d)) << d.toStdString();
    }
    // Looks for leftovers by the old codes in all three tables. The number would not do, since the
    // new documents carry the same ones, and the joined counts would miss items without a
    // document. RDB$DATABASE is Firebird's one-row system table, used here to add up the three
    // counts in a single select.
    qint64 antigos = 0;
    for (const auto& [d, codigo] : codigos)
        antigos += scalar("select (select count(*) from ALFM20NF where FMNFCODIGO = :c) + (select count(*) from "
                          "ALFM20IT where FMNFCODIGO = :c) + (select count(*) from ALFM2001 where FMNFCODIGO = :c) "
                          "from RDB$DATABASE",
                          {{"c", codigo}})
                       .asInt();
    EXPECT_EQ(antigos, 0);
    w.Close();
}

}  // namespace
