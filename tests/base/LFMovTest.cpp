// The base module's fiscal-book line dataset quLFMov: defaults, field rules,
// checks before a post, what a post leaves for other users, detached handlers,
// the loader and the ICMS differential.
#include "Abort.h"
#include "FiscalFixture.h"
#include "Statement.h"
#include "TavoCpr70.h"
#include "uLFMov.h"
#include "uLog.h"

#include <functional>

using namespace ctb;
using namespace ctb::db;
using namespace ug;

#include "BaseFixture.h"

namespace {

// These tests drive the quLFMov dataset as a form would, setting fields and posting, then read the
// outcome back from the database. The fixture registers three operations, commits them and has an
// observer list the dataset's events in hooks. A test usually opens the dataset through mov(),
// starts a valid line with fill() and changes only the fields its case is about. Results of a post
// are read through committed() or stored(), which use a connection of their own, so a post that
// failed to commit would show as missing. The dataset belongs to the shared data module, so lines
// that are not posted are cancelled.
class LFMovTest : public BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        // A skip raised in the base set-up returns only from that function, so this one has to
        // stop by itself before it uses dm.
        if (IsSkipped())
            return;
        test::FiscalFixture fx(dm->Database1);
        // The accounts 7, 9 and 11 differ so that a test can tell which operation an account came
        // from. Type "1" makes the emitter a customer and type "5" a supplier.
        fx.operacao({.codigo = "501", .cfop = "05102", .tipo = "1", .contaContabil = 7});
        fx.operacao({.codigo = "502", .cfop = "05949", .tipo = "1", .contaContabil = 9});
        fx.operacao({.codigo = "101", .cfop = "01102", .tipo = "5", .contaContabil = 11});
        dm->IBTransaction1().commitRetaining();
        // The observer captures this fixture and notes events in the order they fire, as
        // "dataset:EVENT".
        ObservarVerificarEvento([this](DataSet& d, const QString& e) { hooks << d.name() + ":" + e; });
    }
    void TearDown() override
    {
        // Removed before the base tears down: the lambda points at this fixture, and an event
        // fired after its end would write to a dead list.
        ObservarVerificarEvento(nullptr);
        BaseTest::TearDown();
    }
    // quLFMov open on no line.
    Query& mov()
    {
        // Code 0 matches no line, so the dataset comes up active and empty, ready for append().
        // The "IMP" passed here is what a new line later carries in AUX1.
        CarregaLFMovimento(0, "IMP");
        return dm->quLFMov;
    }
    // A new line: document 123, series 1, model 55 of 15/03/2024, a sale
    // (operation 501) to customer 00001.
    void fill(Query& q, const char* documento = "123")
    {
        // The order counts: the operation goes in before the emitter, because its type decides in
        // which register the emitter is looked up. Base and rate come last and leave VL_ICMS at
        // 180,00 (1.000,00 at 18%). setText takes the number as a user types it, with a decimal
        // comma.
        q.append();
        q.fieldByName("NUMERO_DOCUMENTO").setValue(documento);
        q.fieldByName("SERIE").setValue("1");
        q.fieldByName("FMMODELO").setValue("55");
        q.fieldByName("ESTADO").setValue("SC");
        q.fieldByName("DATA_DOC_FIS").setValue(QDate(2024, 3, 15));
        q.fieldByName("OPERACAO").setValue("501");
        q.fieldByName("EMITENTE").setValue("00001");
        q.fieldByName("BASE_CALCULO").setText("1.000,00");
        q.fieldByName("ALIQ_ICMS").setText("18");
    }
    // What another attachment sees: only committed work.
    Value committed(const QString& sql, const Params& p = {})
    {
        // A connection opened for this one query cannot be holding an older view of the data, so
        // it sees what was committed up to this moment and nothing still pending in dm.
        Connection other(params);
        other.open();
        return other.scalar(sql, p);
    }
    QString stored(qint64 code, const char* column)
    {
        // The column goes into the SQL as plain text, so a caller may pass a whole expression, as
        // the audit test does with its concatenation. The code is bound as a parameter.
        return committed(QString("select %1 from ALFM2001 where CODIGO = :c").arg(column), {{"c", code}}).asString();
    }
    // Grows through the whole test; a test that checks one phase by itself clears it first.
    QStringList hooks;
};

// The code is drawn when the line is appended, not when it is posted, so two users typing at once
// already hold different numbers. The test appends, cancels, draws from the same generator
// elsewhere and appends again.
TEST_F(LFMovTest, ANewLineHasItsDefaultsAndACodeNoOtherAttachmentGets)
{
    Query& q = mov();
    EXPECT_TRUE(q.isEmpty());
    q.append();
    const qint64 first = q.fieldByName("CODIGO").asInteger();
    EXPECT_GT(first, 0);
    EXPECT_EQ(q.fieldByName("AUX1").asString(), "IMP");
    EXPECT_EQ(q.fieldByName("IAUX2").asInteger(), 1);
    EXPECT_EQ(q.fieldByName("FILIAL").asString(), dm->sFilial);
    EXPECT_FALSE(dm->sFilial.isEmpty());
    EXPECT_EQ(q.fieldByName("DATA_MOV_ENT").asDate(), QDate::currentDate());
    EXPECT_EQ(q.fieldByName("DATA_DOC_FIS").asDate(), QDate::currentDate());
    for (const char* n : {"VALOR_CONTABIL", "BASE_CALCULO", "ALIQ_ICMS", "VL_ICMS", "VALOR_IPI", "VL_OUTRAS"}) {
        // Null and zero are checked apart: the defaults have to be real zeros in the line, not
        // empty fields that merely read as zero.
        EXPECT_FALSE(q.fieldByName(n).isNull()) << n;
        EXPECT_EQ(q.fieldByName(n).asCurrency(), Currency()) << n;
    }
    EXPECT_EQ(q.fieldByName("LCSEQUENCIA").asString(), "0");
    EXPECT_EQ(q.fieldByName("FMCANCELADO").asString(), "N");
    // Filling in the defaults reports the one event and no other.
    EXPECT_EQ(hooks, QStringList{"quLFMov:ONNEWRECORD"});
    q.cancel();

    // Another user's line drawn in the meantime takes a code of its own.
    const qint64 drawn = committed("select gen_id(GEN_FMCODIGO, 1) from rdb$database").asInt();
    EXPECT_NE(drawn, first);
    q.append();
    // A Firebird generator stands outside transactions and does not go back on a cancel, so the
    // second append gets a number past the one drawn above.
    EXPECT_GT(q.fieldByName("CODIGO").asInteger(), drawn);
    q.cancel();
}

// Changing the operation rewrites CODIGO_FISCAL each time but fills CODIGO_CONTABIL only while it
// is empty. Going from 501 to 502 therefore moves the CFOP from 05102 to 05949, while the account
// stays 7 and does not become 9.
TEST_F(LFMovTest, TheOperationGivesTheCfopAndTheAccountButNeverOverATypedAccount)
{
    Query& q = mov();
    q.append();
    q.fieldByName("OPERACAO").setValue("501");
    EXPECT_EQ(q.fieldByName("CODIGO_FISCAL").asString(), "05102");
    EXPECT_EQ(q.fieldByName("CODIGO_CONTABIL").asInteger(), 7);
    q.fieldByName("OPERACAO").setValue("502");
    EXPECT_EQ(q.fieldByName("CODIGO_FISCAL").asString(), "05949");
    EXPECT_EQ(q.fieldByName("CODIGO_CONTABIL").asInteger(), 7);  // the line has one
    q.fieldByName("OPERACAO").setValue("  ");                     // blank: nothing changes
    EXPECT_EQ(q.fieldByName("CODIGO_FISCAL").asString(), "05949");
    q.cancel();

    const struct Case {
        const char* name;
        std::optional<int> typed;  // the account typed before the operation
        int stored;
    } cases[] = {
        {"none typed: the operation's", std::nullopt, 7},
        {"typed: kept", 33, 33},
    };
    for (const auto& c : cases) {
        fill(q);
        // fill() has already set operation 501 and with it account 7. Both are cleared so that the
        // case starts from a line with no account, and the operation set below counts as a change.
        q.fieldByName("OPERACAO").clear();
        q.fieldByName("CODIGO_CONTABIL").clear();
        if (c.typed)
            q.fieldByName("CODIGO_CONTABIL").setValue(*c.typed);
        q.fieldByName("OPERACAO").setValue("501");
        EXPECT_EQ(q.fieldByName("CODIGO_CONTABIL").asInteger(), c.stored) << c.name;
        // Cleared again, the post takes the operation's; a typed one stays.
        if (!c.typed)
            q.fieldByName("CODIGO_CONTABIL").clear();
        // With no typed account the field is empty again at this point, so the 7 read back from
        // the table was put there by the post itself. In the other case 33 goes through unchanged.
        q.post();
        EXPECT_EQ(stored(q.fieldByName("CODIGO").asInteger(), "CODIGO_CONTABIL"), QString::number(c.stored)) << c.name;
    }
}

// Typing either the base or the rate recomputes the tax from both. For 10,01 at 5% the product is
// 0,5005 and the field ends at 0.5000, with no fraction of a cent left. The ICMS and IPI fields
// follow the same rule, each with its own base and rate.
TEST_F(LFMovTest, ATypedBaseOrRateGivesTheTaxTruncatedToTheCent)
{
    const struct Case {
        const char *base, *rate, *taxField, *baseField, *rateField;
        const char* tax;  // after typing, from 12,34
    } cases[] = {
        {"1.000,00", "18", "VL_ICMS", "BASE_CALCULO", "ALIQ_ICMS", "180.0000"},
        {"10,01", "5", "VL_ICMS", "BASE_CALCULO", "ALIQ_ICMS", "0.5000"},  // 0,5005
        {"10,01", "0", "VL_ICMS", "BASE_CALCULO", "ALIQ_ICMS", "12.3400"},  // rate 0 leaves it
        {"1.000,00", "18", "VALOR_IPI", "BASE_CALCULO_IPI", "ALIQ_IPI", "180.0000"},
        {"10,01", "5", "VALOR_IPI", "BASE_CALCULO_IPI", "ALIQ_IPI", "0.5000"},
        {"10,01", "0", "VALOR_IPI", "BASE_CALCULO_IPI", "ALIQ_IPI", "12.3400"},
    };
    Query& q = mov();
    q.append();
    for (const auto& c : cases)
        for (bool baseLast : {true, false}) {
            // The cases share one unposted line, so each round first wipes the previous one. The
            // tax is set after the two zeros, so the 12,34 is in place when typing starts; a rate
            // of 0 must leave it there.
            q.fieldByName(c.rateField).setValue(0);
            q.fieldByName(c.baseField).setValue(0);
            q.fieldByName(c.taxField).setText("12,34");
            // The flag swaps which of the two fields is typed last; either order has to end in the
            // same tax.
            q.fieldByName(baseLast ? c.rateField : c.baseField).setText(baseLast ? c.rate : c.base);
            q.fieldByName(baseLast ? c.baseField : c.rateField).setText(baseLast ? c.base : c.rate);
            EXPECT_EQ(q.fieldByName(c.taxField).asCurrency().toString(), c.tax)
                << c.taxField << " " << c.base << " at " << c.rate << (baseLast ? ", base last" : ", rate last");
        }
    q.cancel();
}

// Each refused case damages a line that fill() made valid, so the expected message can come only
// from the field it touched. The last case damages two fields, and the message about the base
// shows that the base is checked before the date. A blank document or model counts as missing,
// just as a null does. Lines that pass the checks then get their direction, which the second table
// follows into the database.
TEST_F(LFMovTest, TheChecksBeforeAPostInOrderThenTheDirection)
{
    const struct Case {
        const char* name;
        std::function<void(Query&)> setup;
        const char* message;
    } refused[] = {
        {"no document", [](Query& q) { q.fieldByName("NUMERO_DOCUMENTO").setValue(" "); }, "Documento não informado."},
        {"negative base", [](Query& q) { q.fieldByName("BASE_CALCULO").setText("-0,01"); },
         "Base de Cálculo do documento \"123\" Inválida."},
        {"no date", [](Query& q) { q.fieldByName("DATA_DOC_FIS").clear(); }, "Data do documento \"123\" não informado."},
        {"no series", [](Query& q) { q.fieldByName("SERIE").clear(); }, "Série do documento \"123\" não informada."},
        {"no model", [](Query& q) { q.fieldByName("FMMODELO").setValue(" "); }, "Modelo do documento \"123\" não informado."},
        {"no state", [](Query& q) { q.fieldByName("ESTADO").setValue(""); }, "Estado do documento \"123\" não informado."},
        {"no emitter", [](Query& q) { q.fieldByName("EMITENTE").clear(); },
         "Cliente ou Fornecedor do documento \"123\"  não informado."},
        {"the base before the date",
         [](Query& q) {
             q.fieldByName("DATA_DOC_FIS").clear();
             q.fieldByName("BASE_CALCULO").setText("-1");
         },
         "Base de Cálculo do documento \"123\" Inválida."},
    };
    Query& q = mov();
    for (const auto& c : refused) {
        fill(q);
        c.setup(q);
        // Announced before the post, because the warning comes up while post() is still running.
        driver.expectWarning(c.message);
        EXPECT_THROW(q.post(), ctb::Abort) << c.name;
        // A refused post leaves the line in insert state with its fields, so the user can correct
        // it and try again.
        EXPECT_EQ(q.state(), DataSetState::Insert) << c.name;
        q.cancel();
    }
    // The filter matches both BEFOREPOST and AFTERPOST: a line refused by a check never gets as
    // far as reporting either.
    EXPECT_TRUE(hooks.filter("POST").isEmpty());
    EXPECT_EQ(committed("select count(*) from ALFM2001").asInt(), 0);

    // The stored direction follows the line's CFOP, not what was typed before: with operation 501
    // and the CFOP retyped as 02102, the line ends as "E" although 501 alone gives "S". Only "C"
    // is kept. Operation 502's CFOP has no register row and still turns a typed "E" into "S".
    const struct Direction {
        const char* name;
        const char* operation;
        const char* cfop;       // typed over the operation's; null keeps it
        const char* direction;  // as the line had it
        const char* stored;
    } directions[] = {
        {"register 's', upper-cased", "501", nullptr, "E", "S"},
        {"register 'e'", "101", nullptr, nullptr, "E"},
        {"no register row", "502", nullptr, "E", "S"},
        {"a cancelled line keeps 'C'", "501", nullptr, "C", "C"},
        {"the line's own CFOP", "501", "02102", nullptr, "E"},
    };
    for (const auto& d : directions) {
        fill(q);
        // Set before the CFOP below, because changing the operation overwrites CODIGO_FISCAL and
        // would wipe out the typed one.
        q.fieldByName("OPERACAO").setValue(d.operation);
        if (d.cfop)
            q.fieldByName("CODIGO_FISCAL").setValue(d.cfop);
        if (d.direction)
            q.fieldByName("TIPO_MOVIMENTO_ESC").setValue(d.direction);
        q.post();
        EXPECT_EQ(stored(q.fieldByName("CODIGO").asInteger(), "TIPO_MOVIMENTO_ESC"), d.stored) << d.name;
    }
}

// Customer 00777 is not in the supplier register, so the same code is refused under operation 101
// and accepted under 501.
TEST_F(LFMovTest, TheEmitterIsASupplierOrACustomerByTheOperationType)
{
    test::FiscalFixture fx(dm->Database1);
    fx.cliente({.codigo = "00777", .nome = "Casa do Cliente"});
    dm->IBTransaction1().commitRetaining();
    Query& q = mov();
    q.append();
    q.fieldByName("OPERACAO").setValue("101");  // type "5": a supplier's document
    driver.expectWarning("Fornecedor Inválido \"00777\".");
    EXPECT_THROW(q.fieldByName("EMITENTE").setValue("00777"), ctb::Abort);
    // The refusal does not roll the field back; the wrong code remains for the user to correct.
    EXPECT_EQ(q.fieldByName("EMITENTE").asString(), "00777");  // the typed code stays
    q.fieldByName("OPERACAO").setValue("501");
    q.fieldByName("EMITENTE").setValue("00777");
    EXPECT_EQ(q.fieldByName("EmitenteNome").asString(), "Casa do Cliente");
    driver.expectWarning("Cliente Inválido \"99999\".");
    EXPECT_THROW(q.fieldByName("EMITENTE").setValue("99999"), ctb::Abort);

    // The name and account shown: by the movement first, else by the operation's type.
    const struct Case {
        const char* movement;
        const char* operation;
        const char* name;
        const char* account;
    } cases[] = {
        {"E", "501", "Cooperativa Agroindustrial Planalto Catarinense", "21"},
        {"S", "101", "Mercado Bom Preço Ltda", "9"},
        {"C", "101", "Cooperativa Agroindustrial Planalto Catarinense", "21"},
        {"C", "501", "Mercado Bom Preço Ltda", "9"},
    };
    for (const auto& c : cases) {
        q.fieldByName("OPERACAO").setValue(c.operation);
        q.fieldByName("EMITENTE").setValue("00001");
        // Set last, so the calculated name and account must follow a change of the movement alone,
        // with the emitter untouched.
        q.fieldByName("TIPO_MOVIMENTO_ESC").setValue(c.movement);
        EXPECT_EQ(q.fieldByName("EmitenteNome").asString(), c.name) << c.movement << c.operation;
        EXPECT_EQ(q.fieldByName("EmitenteContaContabil").asString(), c.account) << c.movement << c.operation;
    }
    q.cancel();
}

// No commit is called here: both the post and the delete have to make their work, and the audit
// line written with it, visible to others by themselves.
TEST_F(LFMovTest, APostedLineIsSeenByAnotherAttachmentWithItsAuditLine)
{
    Query& q = mov();
    fill(q);
    // The two clock readings enclose the post with a second to spare on each side; the time in the
    // audit line must fall between them.
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    q.post();
    const QDateTime depois = QDateTime::currentDateTime().addSecs(1);
    const qint64 code = q.fieldByName("CODIGO").asInteger();
    EXPECT_EQ(stored(code, "NUMERO_DOCUMENTO || '/' || AUX1 || '/' || IAUX2 || '/' || cast(VL_ICMS as numeric(18,2))"),
              "123/IMP/1/180.00");
    EXPECT_EQ(committed("select LGACAO || '|' || LGDETALHE from AUGC04LG where LGTABELA = 'ALFM2001'").asString(),
              QString("Alterou Movimento do LF:%1|Em/DtDoc/Op/Val:00001/15/03/24/1.000,00").arg(code));
    // When the line was posted: the schema scripts tell lines typed after a
    // change of coding by it.
    const QDateTime quando = committed("select LGDATA + LGHORA from AUGC04LG where LGTABELA = 'ALFM2001'").asDateTime();
    EXPECT_TRUE(quando >= antes && quando <= depois) << quando.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(hooks, (QStringList{"quLFMov:ONNEWRECORD", "quLFMov:BEFOREPOST", "quLFMov:AFTERPOST"}));

    // Cleared so that the list below holds the delete's events alone.
    hooks.clear();
    q.deleteRecord();
    EXPECT_EQ(committed("select count(*) from ALFM2001 where CODIGO = :c", {{"c", code}}).asInt(), 0);
    EXPECT_EQ(committed("select count(*) from AUGC04LG where LGACAO = 'Deletou Movimento do Livro Fiscal'").asInt(), 1);
    EXPECT_EQ(hooks, (QStringList{"quLFMov:BEFOREDELETE", "quLFMov:AFTERDELETE"}));
}

// DetachedHandler takes a handler off for as long as it lives and puts it back in its destructor,
// so an exception that leaves the block restores the three as well.
TEST_F(LFMovTest, AHandlerDetachedForAScopeComesBackWhenTheScopeFails)
{
    Query& q = mov();
    q.append();
    try {
        DetachedHandler operacao(q.fieldByName("OPERACAO").onChange);
        DetachedHandler antes(q.beforePost);
        DetachedHandler calculo(q.onCalcFields);
        // With its handler off, the operation is just a value: no CFOP is filled in. The emitter
        // below likewise goes in without its name being calculated.
        q.fieldByName("OPERACAO").setValue("501");
        EXPECT_TRUE(q.fieldByName("CODIGO_FISCAL").isNull());
        q.fieldByName("EMITENTE").setValue("00001");
        EXPECT_TRUE(q.fieldByName("EmitenteNome").isNull());
        throw std::runtime_error("a failed run");
    } catch (const std::runtime_error&) {
    }
    // A different operation from the one set inside the block, so the 05949 can come only from a
    // handler that runs now.
    q.fieldByName("OPERACAO").setValue("502");
    EXPECT_EQ(q.fieldByName("CODIGO_FISCAL").asString(), "05949");
    // The emitter was set while calculation was off; its name appears once the handler is back.
    EXPECT_EQ(q.fieldByName("EmitenteNome").asString(), "Mercado Bom Preço Ltda");
    // The line lacks other required fields too. The expected message relies on the document being
    // the first thing beforePost checks.
    q.fieldByName("NUMERO_DOCUMENTO").clear();
    driver.expectWarning("Documento não informado.");
    EXPECT_THROW(q.post(), ctb::Abort);
    q.cancel();
}

// The reference q stays good through the reloads, since CarregaLFMovimento reopens the same
// dataset with another filter.
TEST_F(LFMovTest, CarregaLFMovimentoOpensOneLineOrNoneAndSavesATypedLineFirst)
{
    Query& q = mov();
    fill(q, "100");
    q.post();
    const qint64 a = q.fieldByName("CODIGO").asInteger();
    fill(q, "200");
    q.post();
    const qint64 b = q.fieldByName("CODIGO").asInteger();

    std::vector<LinhaLog> trace;
    // The destination writes to a local vector, so it is taken away right after the load, before
    // later log lines or the end of the test.
    DefinirDestinoLog([&](const LinhaLog& l) { trace.push_back(l); });
    CarregaLFMovimento(int(a), "IMP");
    DefinirDestinoLog(nullptr);
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName("NUMERO_DOCUMENTO").asString(), "100");
    // Fatal on a wrong count, because the lines below index into the trace.
    ASSERT_EQ(trace.size(), 3u);
    EXPECT_EQ(trace[0].mark, "[quLFMovOpen]");
    EXPECT_TRUE(trace[1].text.endsWith(QString("where CODIGO = %1").arg(a))) << trace[1].text.toStdString();

    CarregaLFMovimento(0, "IMP");
    EXPECT_TRUE(q.isActive());
    EXPECT_TRUE(q.isEmpty());

    // A typed line is saved before the next opens; no data module: "ISS" does nothing.
    CarregaLFMovimento(int(b), "IMP");
    // The edit is left unposted on purpose: loading line a has to save line b first, or the 210
    // would be lost.
    q.edit();
    q.fieldByName("A_NF").setValue("210");
    CarregaLFMovimento(int(a), "IMP");
    EXPECT_EQ(stored(b, "A_NF"), "210");
    CarregaLFMovimento(int(b), "ISS");
    EXPECT_EQ(q.fieldByName("CODIGO").asInteger(), a);
}

// The differential is the operation's rate on the base, or on the accounting value when the base
// is zero: 4% of 1.000,00 is 40, and without a base 4% of 2.000,00 is 80. Unlike the tax, it keeps
// its four decimals: 4% of 10,01 stays 0.4004.
TEST_F(LFMovTest, TheIcmsDifferentialOfTheCurrentLine)
{
    dm->Database1.execute("update AFVC0901 set OFICMSDIFERENCIAL = 4 where COD_OP = '501'");
    const struct Case {
        const char* operation;
        const char* base;
        const char* value;
        const char* differential;
    } cases[] = {
        {"501", "1.000,00", "2.000,00", "40.0000"},  // on the base
        {"501", "0", "2.000,00", "80.0000"},         // no base: on the accounting value
        {"501", "0", "0", "0.0000"},
        {"502", "1.000,00", "2.000,00", "0.0000"},   // the operation has no rate
        {"501", "10,01", "0", "0.4004"},
    };
    Query& q = mov();
    for (const auto& c : cases) {
        fill(q);
        q.fieldByName("OPERACAO").setValue(c.operation);
        q.fieldByName("BASE_CALCULO").setText(c.base);
        q.fieldByName("VALOR_CONTABIL").setText(c.value);
        // A stray 99 goes in first, so that a 0.0000 afterwards proves the function wrote the
        // field and did not merely return the value.
        q.fieldByName("FMICMSDIFERENCIAL").setValue(99);
        EXPECT_EQ(LFMovICMSDiferencialCorrente().toString(), c.differential) << c.operation << " " << c.base;
        EXPECT_EQ(q.fieldByName("FMICMSDIFERENCIAL").asCurrency().toString(), c.differential);
        q.cancel();
    }
}

// The freight is chosen by the texts of the electronic invoice's codes and kept in
// the book's own, the invoices' code the conversions copy; a text of no choice is
// refused and the line keeps what it held.
TEST_F(LFMovTest, TheFreightIsKeptInTheBooksCodingWhateverCodeItsTextShows)
{
    // The two codings do not run in step: 0, 1 and 2 become 1, 2 and 3, but 9 becomes 4. The
    // stored code therefore cannot be worked out from the digit in the text.
    const struct Case {
        const char* text;
        const char* stored;
    } cases[] = {
        {"0 - Por conta do emitente", "1"},
        {"1 - Por conta do destinatário/remetente", "2"},
        {"2 - Por conta de terceiros", "3"},
        {"9 - Sem frete", "4"},
    };
    Query& q = mov();
    fill(q);
    Field& frete = q.fieldByName("FMFRETE");
    for (const auto& c : cases) {
        frete.setText(QString::fromUtf8(c.text));
        EXPECT_EQ(frete.asString(), c.stored) << c.text;
        EXPECT_EQ(frete.editText(), QString::fromUtf8(c.text));
    }
    driver.expectWarning("Tipo de Frete inválido: 5 - Outro.");
    EXPECT_THROW(frete.setText("5 - Outro"), ctb::Abort);
    // The 4 is left from the last case of the loop; the refused text did not disturb it.
    EXPECT_EQ(frete.asString(), "4");
    // A code stored by another way that no text names shows as it stands.
    frete.setValue("5");
    EXPECT_EQ(frete.editText(), "5");
    // An empty text is no invalid choice: it clears the field to null.
    frete.setText("");
    EXPECT_TRUE(frete.isNull());
    q.cancel();
}

}  // namespace
