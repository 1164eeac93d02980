// The conversion window's book lines of a period: the earlier conversions the
// driver asks about and the "Livro Fiscal" list.
#include "ConversaoFixture.h"

#include "Abort.h"
#include "uLFConvLivro.h"

using namespace ctb;
using namespace ctb::fiscal_conversion;

namespace {

class LivroConversaoTest : public ConversaoTest {
protected:
    void SetUp() override
    {
        ConversaoTest::SetUp();
        if (IsSkipped())
            return;
        // code, branch, series, number, move date, document date, kind, document code
        linha(1, "01", "1", "000010", {2024, 3, 5}, {2024, 3, 4}, "S", 7);
        linha(2, "01", "03", "000030", {2024, 3, 31}, {2024, 3, 31}, "S");
        linha(3, "01", "RZ", "000031", {2024, 3, 12}, {2024, 3, 12}, "S");
        linha(4, "01", "1", "000020", {2024, 3, 31}, {2024, 2, 28}, "E");
        linha(5, "02", "2", "000040", {2024, 3, 13}, {2024, 3, 13}, "S");
        // Moved in April, issued in March: an exit is listed by its document date.
        linha(6, "01", "1", "000011", {2024, 4, 1}, {2024, 3, 30}, "S");
        linha(7, "01", "1", "000050", {2024, 4, 1}, {2024, 4, 1}, "E");
        // Company 2's exit of the same branch and month: neither counted, listed nor deleted here.
        linha(8, "01", "1", "000060", {2024, 3, 14}, {2024, 3, 14}, "S", 0, 2);
    }
    void linha(int codigo, const char* filial, const char* serie, const char* numero, QDate movimento, QDate documento,
               const char* tipo, int nf = 0, int empresa = 1)
    {
        dm->Database1.execute(
            "insert into ALFM2001 (CODIGO, FILIAL, SERIE, NUMERO_DOCUMENTO, DATA_MOV_ENT, DATA_DOC_FIS, "
            "TIPO_MOVIMENTO_ESC, FMNFCODIGO, IAUX2) values (:c, :f, :s, :n, :m, :d, :t, :nf, :e)",
            {{"c", codigo},
             {"e", empresa},
             {"f", filial},
             {"s", serie},
             {"n", numero},
             {"m", QDateTime(movimento, QTime(15, 30))},
             {"d", QDateTime(documento, QTime(9, 0))},
             {"t", tipo},
             {"nf", nf ? db::Value(nf) : db::Value()}});
    }
    // The listed lines' codes, and the document code of each ("code:nf").
    QStringList listar(const FiltroConversao& f)
    {
        db::Query quLFiscal(dm->Database1, "quLFiscal");
        PesquisarMovimentoFiscal(quLFiscal, f);
        QStringList out;
        for (quLFiscal.first(); !quLFiscal.eof(); quLFiscal.next())
            out << quLFiscal.fieldByName("CODIGO").asString() + ":" + quLFiscal.fieldByName("FMNFCODIGO").asString();
        return out;
    }
};

struct Caso {
    const char* nome;
    std::function<void(FiltroConversao&)> filtro;
    int convertidos;
    QStringList listados;
};

TEST_F(LivroConversaoTest, EarlierConversionsAndTheListByKindBranchDocumentAndPeriod)
{
    using M = Movimento;
    const Caso casos[] = {
        {"every kind", [](FiltroConversao&) {}, 5, {"1:7", "2:0", "3:0", "4:0", "5:0", "6:0"}},
        {"entries", [](FiltroConversao& f) { f.Tipo = M::Entrada; }, 1, {"4:0"}},
        {"exits", [](FiltroConversao& f) { f.Tipo = M::Saida; }, 2, {"1:7", "5:0", "6:0"}},
        {"coupons", [](FiltroConversao& f) { f.Tipo = M::Cupom; }, 2, {"2:0", "3:0"}},
        {"branch", [](FiltroConversao& f) { f.Filial = "02"; }, 1, {"5:0"}},
        {"branch typed with a blank", [](FiltroConversao& f) { f.Filial = "02 "; }, 1, {"5:0"}},
        {"document", [](FiltroConversao& f) { f.Documento = "000030"; }, 5, {"2:0"}},
        {"company 2's document", [](FiltroConversao& f) { f.Documento = "000060"; }, 5, {}},
        {"last day only", [](FiltroConversao& f) { f.DataInicial = "31/03/24"; }, 2, {"2:0", "4:0"}},
        {"hostile document", [](FiltroConversao& f) { f.Documento = "x' or ''='"; }, 5, {}},
        {"hostile branch", [](FiltroConversao& f) { f.Filial = "' or ''='"; }, 0, {}},
    };
    for (const auto& c : casos) {
        FiltroConversao f = marco();
        c.filtro(f);
        EXPECT_EQ(ContarConvertidos(f), c.convertidos) << c.nome;
        EXPECT_EQ(listar(f), c.listados) << c.nome;
    }
    EXPECT_EQ(scalar("select count(*) from ALFM2001").asInt(), 8);
}

TEST_F(LivroConversaoTest, ADateThatDoesNotReadLeavesTheListClosed)
{
    db::Query quLFiscal(dm->Database1, "quLFiscal");
    PesquisarMovimentoFiscal(quLFiscal, marco());
    ASSERT_TRUE(quLFiscal.isActive());
    for (const char* data : {"  /  /  ", "31/02/24"}) {
        FiltroConversao f = marco();
        f.DataFinal = data;
        driver.expectWarning("Data informada inválida.");
        EXPECT_THROW(PesquisarMovimentoFiscal(quLFiscal, f), ctb::Abort) << data;
        EXPECT_FALSE(quLFiscal.isActive()) << data;
        EXPECT_EQ(driver.pending(), 0u);
    }
}

// The lines left, by code, and the audit lines written (action | detail).
class ExclusaoTest : public LivroConversaoTest {
protected:
    QStringList restantes()
    {
        QStringList out;
        db::Connection second(params);  // what the deletions made durable
        second.open();
        db::Query q(second, "q");
        q.setSql("select CODIGO from ALFM2001 order by CODIGO");
        for (q.open(); !q.eof(); q.next())
            out << q.fieldByName("CODIGO").asString();
        return out;
    }
    QStringList auditoria()
    {
        QStringList out;
        db::Query q(dm->Database1, "q");
        q.setSql("select LGACAO, LGDETALHE from AUGC04LG where LGTABELA = 'ALFM2001' order by LGCODIGO");
        for (q.open(); !q.eof(); q.next())
            out << q.fieldByName("LGACAO").asString() + " | " + q.fieldByName("LGDETALHE").asString();
        return out;
    }
    void bloquear(QDate de, QDate ate)
    {
        dm->GravarConfigEmpresa("BLOQUEIO_PERIODO", "T");
        dm->Database1.execute("insert into AUGC03BP values (1, '', :f, :t)", {{"f", de}, {"t", ate}});
    }
};

TEST_F(ExclusaoTest, ThePeriodOfOneBranchByEachLinesOwnDate)
{
    FiltroConversao f = marco();
    driver.expectWarning("Filial inválida!");
    EXPECT_THROW(ExcluirPeriodo(f), ctb::Abort);
    EXPECT_EQ(scalar("select count(*) from ALFM2001").asInt(), 8);

    f.Filial = "01";
    ExcluirPeriodo(f);
    // Line 6 (an exit issued in March) goes; 5 is branch 02's, 7 an entry moved in April, 8 company 2's.
    EXPECT_EQ(restantes(), QStringList({"5", "7", "8"}));
    EXPECT_EQ(auditoria(), QStringList({"Excluiu período dos livros fiscais | Periodo: 01/03/24 até 31/03/24"}));
    EXPECT_EQ(driver.pending(), 0u);
}

TEST_F(ExclusaoTest, ALockedPeriodDeletesNothingWhenTheSwitchIsOn)
{
    dm->Database1.execute("insert into AUGC03BP values (1, '', '2024-03-31', '2024-03-31')");
    FiltroConversao f = marco();
    f.Filial = "02";
    ExcluirPeriodo(f);  // the switch is off: the lock is not asked
    EXPECT_EQ(restantes().size(), 7);
    dm->GravarConfigEmpresa("BLOQUEIO_PERIODO", "T");
    f.Filial = "01";
    driver.expectWarning("Período bloqueado para alterações: 31/03/2024 a 31/03/2024. Nada foi lançado nem excluído.");
    EXPECT_THROW(ExcluirPeriodo(f), ctb::Abort);
    EXPECT_EQ(restantes().size(), 7);
    EXPECT_EQ(auditoria().size(), 1);
}

TEST_F(ExclusaoTest, TheCurrentLineAndTheListedLinesUpToALockedOne)
{
    db::Query quLFiscal(dm->Database1, "quLFiscal");
    FiltroConversao f = marco();
    PesquisarMovimentoFiscal(quLFiscal, f);
    quLFiscal.next();  // line 2
    ExcluirRegistro(quLFiscal);
    EXPECT_EQ(auditoria(), QStringList({"Excluiu registro atual dos livros fiscais | Registro: 2"}));

    // Listed now: 1, 3, 4, 5, 6; the third (4) moved on a locked day.
    bloquear({2024, 3, 31}, {2024, 3, 31});
    PesquisarMovimentoFiscal(quLFiscal, f);
    driver.expectWarning("Período bloqueado para alterações: 31/03/2024.");
    EXPECT_THROW(ExcluirCorrentes(quLFiscal, f), ctb::Abort);
    EXPECT_EQ(restantes(), QStringList({"4", "5", "6", "7", "8"}));
    EXPECT_EQ(auditoria().last(), "Excluiu registro atual dos livros fiscais | Periodo: 01/03/24 até 31/03/24");

    // A locked current line stays.
    PesquisarMovimentoFiscal(quLFiscal, f);
    driver.expectWarning("Período bloqueado para alterações: 31/03/2024.");
    EXPECT_THROW(ExcluirRegistro(quLFiscal), ctb::Abort);
    EXPECT_EQ(restantes(), QStringList({"4", "5", "6", "7", "8"}));
    EXPECT_EQ(driver.pending(), 0u);
}

// Before each document: one converted at item level whose book lines are gone
// is removed with its items; one whose lines exist stops the run, keeping its rows.
TEST_F(ConversaoTest, AnOldBookDocumentIsRemovedOnlyWhenItsLinesAreGone)
{
    for (const char* doc : {"000001", "000002", "000003"})
        fx->nota({.documento = doc});
    auto documento = [&](int nf, const char* doc) {
        dm->Database1.execute("insert into ALFM20NF (FMNFCODIGO, MEDOCUMENTO, MEEMITENTE, MESERIE, MEOPERACAO, "
                              "MELOCAL) values (:nf, :d, '00001', '1', '501', '01')",
                              {{"nf", nf}, {"d", doc}});
        for (int i : {1, 2})
            dm->Database1.execute("insert into ALFM20IT (FMITCODIGO, FMNFCODIGO) values (:i, :nf)",
                                  {{"i", nf * 10 + i}, {"nf", nf}});
    };
    documento(7, "000002");
    documento(8, "000003");
    dm->Database1.execute("insert into ALFM2001 (CODIGO, FMNFCODIGO) values (1, 8)");
    // Another emitter's document of the same number is not this one.
    dm->Database1.execute("insert into ALFM20NF (FMNFCODIGO, MEDOCUMENTO, MEEMITENTE, MESERIE, MEOPERACAO, MELOCAL) "
                          "values (9, '000001', '00002', '1', '501', '01')");
    ASSERT_EQ(selecionar(marco()), QStringList({"000001/1", "000002/1", "000003/1"}));

    auto& quMovimento = *movimento;
    quMovimento.first();
    EXPECT_EQ(PrepararDocumento(quMovimento), 0);
    quMovimento.next();
    EXPECT_EQ(PrepararDocumento(quMovimento), 7);
    db::Connection second(params);
    second.open();
    EXPECT_EQ(second.scalar("select count(*) from ALFM20NF where FMNFCODIGO = 7").asInt(), 0);
    EXPECT_EQ(second.scalar("select count(*) from ALFM20IT where FMNFCODIGO = 7").asInt(), 0);
    EXPECT_TRUE(quMovimento.isActive());

    quMovimento.next();
    for (bool detectar : {false, true}) {
        dm->bDetectarErroSQL = detectar;
        driver.expectError(QString("Documento [000003 - 1] já convertido. Operação Cancelada. ") +
                           (detectar ? "\nselect count(*) from ALFM2001 where FMNFCODIGO = 8" : ""));
        EXPECT_THROW(PrepararDocumento(quMovimento), ctb::Abort);
        EXPECT_EQ(driver.pending(), 0u);
    }
    dm->bDetectarErroSQL = false;
    EXPECT_EQ(scalar("select count(*) from ALFM20IT where FMNFCODIGO = 8").asInt(), 2);
    EXPECT_EQ(scalar("select count(*) from ALFM20NF").asInt(), 2);
}

}  // namespace
