#include "Controls.h"
#include "DbGrid.h"
#include "FluxoCaixaFixture.h"
#include "Preview.h"
#include "TestDirs.h"
#include "Statement.h"
#include "UiDriver.h"
#include "uCaixa.h"
#include "udmRelCTB.h"
#include "uCtbRotinaMensal.h"
#include "uCtbRotinaMensalFluxoCaixa.h"

#include <QDir>
#include <QTest>
#include <algorithm>

using namespace ctb;
using namespace ctb::monthly_routines;

namespace {

const QString kMarca = QStringLiteral("[TfmCtbRotinaMensal.PesquisarCxMovimento]");
const QString kNada = QStringLiteral("Nenhum Registro Encontrado.");

// The start of a report line, as wide as the report lays it.
QString cabeca(const QString& texto) { return texto.leftJustified(50, u' ', true); }

QStringList textos(const report::Document& d, const QString& objeto)
{
    QStringList out;
    for (const auto& p : d.pages)
        out += p.textsOf(objeto);
    return out;
}

}  // namespace

// Cash accounts 000010 (cash), 000020 (bank), 000030 (suppliers), 000040 (no
// ledger account), 000050 (never posted), 000200 and 000300 (outside the range
// 000001-000100), each linked for branch "01" to the analytic accounts 9101
// and 9102; and movements in pairs, each side pointing at the other.
class FluxoCaixaTest : public FluxoCaixaFixture {
protected:
    void SetUp() override
    {
        FluxoCaixaFixture::SetUp();
        if (IsSkipped())
            return;
        for (auto [codigo, tipo] : {std::pair{9101, "A"}, std::pair{9102, "A"}, std::pair{9103, "S"}})
            exec("insert into ACBC15PC (PCCODIGO, PCDESCRICAO, PCTIPO, PACODIGO) values (:c, 'Conta ' || :d, :t, 1)",
                 {{"c", codigo}, {"d", codigo}, {"t", tipo}});
        struct Conta {
            const char *conta, *descricao, *contabil, *banco, *naoExporta;
        } contas[] = {
            {"000010", "Caixa", "5", "N", nullptr},       {"000020", "Banco", "6", "S", nullptr},
            {"000030", "Fornecedores", "7", "N", nullptr}, {"000040", "Sem conta", nullptr, "N", nullptr},
            {"000050", "Nunca", "8", "N", "N"},           {"000200", "Aplicação", "9", "N", nullptr},
            {"000300", "Resgate", "10", "N", nullptr},
        };
        for (const Conta& c : contas) {
            exec("insert into ACXC9001 (CONTA, DESCRICAO, CONTA_CONTABIL, CONTA_DE_BANCO, XCCTANAOEXPCONT, XCMODO) "
                 "values (:c, :d, :k, :b, :n, 'A')",
                 {{"c", c.conta},
                  {"d", c.descricao},
                  {"k", c.contabil ? db::Value(c.contabil) : db::Value()},
                  {"b", c.banco},
                  {"n", c.naoExporta ? db::Value(c.naoExporta) : db::Value()}});
            exec("insert into ACXC94XP (XPID, XPLOCAL, XCCODIGO, PCCODIGODEBITO, PCCODIGOCREDITO) "
                 "values ('F', '01', :c, 9101, 9102)",
                 {{"c", c.conta}});
        }
        par(1, "000010", "000030", "01", QDate(2024, 3, 5), "D100", "100");
        par(3, "000010", "000030", "02", QDate(2024, 3, 6), "D200", "200");
        par(5, "000020", "000030", "01", QDate(2024, 3, 20), "D300", "300");
        par(7, "000010", "000040", "01", QDate(2024, 3, 10), "D400", "400");
        par(9, "000010", "000030", "01", QDate(2024, 3, 10), "D500", "500");
        exec("update ACXM9201 set XMCONTABILIZA = 'N' where CONTROLE in (9, 10)");
        par(11, "000050", "000010", "01", QDate(2024, 3, 12), "D600", "600");
        par(13, "000200", "000030", "01", QDate(2024, 4, 10), "D700", "700");
        par(15, "000200", "000300", "01", QDate(2024, 3, 25), "D800", "800");
        commit();
    }
    // The keys of the rows the search leaves, in the order shown.
    static std::vector<int> chaves(TfmCtbRotinaMensal& f)
    {
        std::vector<int> out;
        if (!f.quPesquisa.isActive())
            return out;
        for (f.quPesquisa.first(); !f.quPesquisa.eof(); f.quPesquisa.next())
            out.push_back(int(f.quPesquisa.fieldByName("CONTROLE").asInteger()));
        return out;
    }
    std::vector<int> pesquisar(TfmCtbRotinaMensal& f, bool vazio = false)
    {
        if (vazio)
            driver.expectWarning(kNada);
        f.bbPesquisar->click();
        driver.verify();
        auto out = chaves(f);
        std::sort(out.begin(), out.end());
        return out;
    }
    // Runs a check, giving the pages its preview showed (none when it showed none).
    report::Document previa(const std::function<void()>& verificar)
    {
        report::Document doc;
        driver.expectForm("fmVisualizadorRelatorio",
                          [&](ui::Form& w) { doc = dynamic_cast<report::PreviewWindow&>(w).document(); });
        verificar();
        driver.verify();
        return doc;
    }
    QString agrupa(int controle)
    {
        return scalar("select coalesce(XMAGRUPA, '-') from ACXM9201 where CONTROLE = :k", {{"k", controle}}).asString();
    }
};

// The conditions of the search, each against the same movements.
TEST_F(FluxoCaixaTest, TheSearchKeepsTheMovementsItsConditionsAllow)
{
    struct Caso {
        const char* nome;
        int cbCxConta;
        bool semConta;
        const char *inicio, *fim, *contaIni, *contaFim, *banco, *filial, *documento;
        std::vector<int> chaves;
    } casos[] = {
        // 9/10 are never posted, 11 sits on an account never exported, 13/14 fall in April.
        {"item 0: branch 01, both accounts with a ledger account", 0, false, "01/03/24", "31/03/24", "", "", "Não", "",
         "", {1, 2, 5, 6, 12, 15, 16}},
        {"item 2: every branch, own account without ledger account", 2, false, "01/03/24", "31/03/24", "", "", "Não",
         "", "", {1, 2, 3, 4, 5, 6, 8, 12, 15, 16}},
        {"item 4: every branch", 4, false, "01/03/24", "31/03/24", "", "", "Não", "", "",
         {1, 2, 3, 4, 5, 6, 8, 12, 15, 16}},
        {"without ledger account in the counter account", 0, true, "01/03/24", "31/03/24", "", "", "Não", "", "",
         {1, 2, 5, 6, 7, 12, 15, 16}},
        {"account range, either side", 0, false, "01/03/24", "31/03/24", "000001", "000100", "Não", "", "",
         {1, 2, 5, 6, 12}},
        {"first bound alone", 0, false, "01/03/24", "31/03/24", "000001", "", "Não", "", "", {}},
        {"document", 0, false, "01/03/24", "31/03/24", "", "", "Não", "", " D300 ", {5, 6}},
        {"from a date, no end", 0, false, "15/03/24", "  /  /  ", "", "", "Não", "", "", {5, 6, 13, 14, 15, 16}},
        {"up to a date", 0, false, "  /  /  ", "10/03/24", "", "", "Não", "", "", {1, 2}},
        {"bank accounts only", 0, false, "01/03/24", "31/03/24", "", "", "Sim", "", "", {5}},
        {"origin branch typed", 0, false, "01/03/24", "31/03/24", "", "", "Não", "02", "", {3, 4}},
        {"hostile document", 0, false, "01/03/24", "31/03/24", "", "", "Não", "", "1' or '1'='1", {}},
    };
    TfmCtbRotinaMensal& f = abrir();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        f.cbCxConta->setItemIndex(c.cbCxConta);
        f.ckSemCP->setChecked(c.semConta);
        f.mdImDataIni->setStoredText(c.inicio);
        f.mdImDataFim->setStoredText(c.fim);
        f.edImContaInicio->setText(c.contaIni);
        f.edImContaFinal->setText(c.contaFim);
        f.cbContaBanco->setText(c.banco);
        f.edCxFilialOrigem->setText(c.filial);
        f.EdDocFluxo->setMaxLength(100);
        f.EdDocFluxo->setText(c.documento);
        trace.clear();
        EXPECT_EQ(pesquisar(f, c.chaves.empty()), c.chaves);
        EXPECT_EQ(traceOf(kMarca), (QStringList{"***INICIO", "***FIM"}));
    }
}

// The grid shows the ten columns with their captions and formats.
TEST_F(FluxoCaixaTest, TheGridShowsTheTenColumns)
{
    TfmCtbRotinaMensal& f = abrir();
    f.EdDocFluxo->setText("D100");
    // Watching the SQL shows the statement with its values first.
    dm->bDetectarErroSQL = true;
    driver.expectLongText("m.NUMERO_DOCUMENTO = cast('D100' as varchar(100))");
    EXPECT_EQ(pesquisar(f), (std::vector<int>{1, 2}));
    dm->bDetectarErroSQL = false;
    ui::DbGrid& g = *f.dbgdImpFluxo;
    ASSERT_EQ(g.dataSource(), &f.dsPesquisa);
    QStringList titulos;
    for (const char* campo : {"conta_contabil", "conta", "descricao", "data_mvto", "valor_saida", "valor_entrada",
                              "CODIGO_BANCO", "Historico", "NUMERO_DOCUMENTO", "CPCtaCtb"}) {
        const ui::GridColumn* c = g.columnOfField(campo);
        ASSERT_NE(c, nullptr) << campo;
        titulos << c->title();
    }
    EXPECT_EQ(titulos, (QStringList{"Conta Ctb", "Conta", "Descrição", "Data", "Valor Saída", "Valor Entrada", "Banco",
                                    "Histórico", "Documento", "Contra Partida Ctb."}));
    EXPECT_EQ(f.quPesquisa.fieldByName("VALOR_SAIDA").displayFormat(), "###,###,##0.00");
    EXPECT_EQ(f.quPesquisa.fieldByName("DATA_MVTO").editMask(), "!99/99/99;1;_");
    ASSERT_TRUE(f.quPesquisa.locate("CONTROLE", {1}));
    EXPECT_EQ(f.quPesquisa.fieldByName("CPCtaCtb").asString(), "7");
    EXPECT_EQ(f.quPesquisa.fieldByName("Descricao").asString(), "Caixa");
    EXPECT_EQ(f.quPesquisa.fieldByName("Contador").asInteger(), 0);
}

// Each row names its partner and the due date of the title it settled: the
// receivable's first, else the payable's; a sequence that is no number, or a
// title of another branch, settles nothing.
TEST_F(FluxoCaixaTest, ARowCarriesItsPartnerAndTheDueDateOfTheTitleItSettled)
{
    exec("insert into AUGC0301 (CODIGO_CLIENTE, NOME) values ('C91', 'Cliente Noventa')");
    exec("insert into AUGC0501 (FCOD, FNOME) values ('F91', 'Fornecedor Noventa')");
    exec("insert into AUGC0301 (CODIGO_CLIENTE, NOME) values ('X91', 'Ambos Cliente')");
    exec("insert into AUGC0501 (FCOD, FNOME) values ('X91', 'Ambos Fornecedor')");
    for (auto [doc, cli, seq, venc] : {std::tuple{"R1", "C91", 1, QDate(2024, 4, 10)},
                                       std::tuple{"R3", "X91", 2, QDate(2024, 4, 11)},
                                       std::tuple{"R4", "C91", 1, QDate(2024, 4, 12)}})
        exec("insert into ACRC5001 (CODIGO_FILIAL, NUMERO_DOCUMENTO, CODIGO_CLIENTE, SEQUENCIA, DATA_VENCIMENTO) "
             "values ('01', :n, :c, :s, :v)",
             {{"n", doc}, {"c", cli}, {"s", seq}, {"v", venc}});
    exec("insert into ACRC5001 (CODIGO_FILIAL, NUMERO_DOCUMENTO, CODIGO_CLIENTE, SEQUENCIA, DATA_VENCIMENTO) "
         "values ('02', 'R5', 'C91', 1, '2024-04-13')");
    for (auto [doc, forn, seq, venc] : {std::tuple{"P2", "F91", "01", QDate(2024, 4, 20)},
                                        std::tuple{"R3", "X91", "03", QDate(2024, 4, 21)}})
        exec("insert into ACPC6001 (PGLOCAL, NUMERO_DOCUMENTO, CODIGO_FORNECEDOR, SEQUENCIA_DOCUMENTO, DATA_VCTO) "
             "values ('01', :n, :f, :s, :v)",
             {{"n", doc}, {"f", forn}, {"s", seq}, {"v", venc}});
    struct Caso {
        int controle;
        const char *documento, *parceiro, *seqReceber, *seqPagar;
        QDate vencimento;
        const char *cliente, *fornecedor;
    } casos[] = {
        {41, "R1", "C91", " 1", nullptr, QDate(2024, 4, 10), "Cliente Noventa", nullptr},
        {43, "P2", "F91", nullptr, "01", QDate(2024, 4, 20), nullptr, "Fornecedor Noventa"},
        {45, "R3", "X91", "2", "03", QDate(2024, 4, 11), "Ambos Cliente", "Ambos Fornecedor"},
        {47, "R4", "C91", "1A", nullptr, QDate(), "Cliente Noventa", nullptr},
        {49, "R5", "C91", "1", nullptr, QDate(), "Cliente Noventa", nullptr},
        {51, "R6", nullptr, nullptr, nullptr, QDate(), nullptr, nullptr},
        {53, "R1", "C91", "0000000001", nullptr, QDate(2024, 4, 10), "Cliente Noventa", nullptr},
    };
    auto texto = [](const char* t) { return t ? db::Value(t) : db::Value(); };
    for (const Caso& c : casos) {
        par(c.controle, "000010", "000030", "01", QDate(2024, 3, 14), c.documento, "10");
        exec("update ACXM9201 set CLFOCODIGO = :p, CRSEQUENCIA = :r, CPSEQUENCIA = :g where CONTROLE = :k",
             {{"p", texto(c.parceiro)}, {"r", texto(c.seqReceber)}, {"g", texto(c.seqPagar)}, {"k", c.controle}});
    }
    commit();
    TfmCtbRotinaMensal& f = abrir();
    pesquisar(f);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.controle);
        ASSERT_TRUE(f.quPesquisa.locate("CONTROLE", {c.controle}));
        const db::Field& venc = f.quPesquisa.fieldByName("dataVenc");
        EXPECT_EQ(venc.isNull() ? QDate() : venc.asDate(), c.vencimento);
        EXPECT_EQ(f.quPesquisa.fieldByName("NomeCliente").asString(), QString::fromUtf8(c.cliente));
        EXPECT_EQ(f.quPesquisa.fieldByName("NomeFornecedor").asString(), QString::fromUtf8(c.fornecedor));
        EXPECT_EQ(f.quPesquisa.fieldByName("NomeCliente").isNull(), c.cliente == nullptr);
    }
}

// One row per movement comes in document order; one per group in cheque order.
TEST_F(FluxoCaixaTest, TheRowsComeInDocumentOrderOrInChequeOrder)
{
    par(41, "000020", "000030", "01", QDate(2024, 3, 26), "A900", "10", "CH3");
    par(43, "000020", "000030", "01", QDate(2024, 3, 26), "Z100", "20", "CH1");
    par(45, "000020", "000030", "01", QDate(2024, 3, 27), "M500", "30", "CH2");
    commit();
    TfmCtbRotinaMensal& f = abrir();
    f.cbContaBanco->setText("Sim");
    auto coluna = [&](const char* campo) {
        QStringList out;
        for (f.quPesquisa.first(); !f.quPesquisa.eof(); f.quPesquisa.next())
            out << f.quPesquisa.fieldByName(campo).asString();
        return out;
    };
    pesquisar(f);
    EXPECT_EQ(coluna("NUMERO_DOCUMENTO"), (QStringList{"A900", "D300", "M500", "Z100"}));
    f.ckCXAgrupaDoc->setChecked(true);
    pesquisar(f);
    EXPECT_EQ(coluna("NUMERO_DOCUMENTO"), (QStringList{"", "CH1", "CH2", "CH3"}));
}

// A date that is no date stops with its message; the grid is left alone.
TEST_F(FluxoCaixaTest, ADateThatIsNoDateStops)
{
    TfmCtbRotinaMensal& f = abrir();
    f.mdImDataFim->setStoredText("31/02/24");
    driver.expectError("31/02/24");
    driver.expectWarning("Data inválida\r");
    f.bbPesquisar->click();
    driver.verify();
    EXPECT_FALSE(f.quPesquisa.isActive());
    EXPECT_EQ(traceOf(kMarca).first(), "***INICIO");
    EXPECT_EQ(traceOf(kMarca).last(), "***FIM");
}

// A statement the database cannot run says so and stops; nothing is bound anew.
TEST_F(FluxoCaixaTest, AStatementThatFailsIsReportedAndStops)
{
    // Three amounts whose sum no longer fits the column's type.
    for (int k : {21, 23, 25})
        par(k, "000020", "000030", "01", QDate(2024, 3, 28), "P", "500000000000000", "CH1");
    commit();
    TfmCtbRotinaMensal& f = abrir();
    f.ckCXAgrupaDoc->setChecked(true);
    f.LimpaDbgrids();
    driver.expectError("Erro: ");
    driver.expectWarning("Período informado Inválido.\r");
    f.bbPesquisar->click();
    driver.verify();
    EXPECT_EQ(f.dbgdImpFluxo->dataSource(), nullptr);
    bool registrado = false;
    for (const auto& l : trace)
        registrado |= l.mark == kMarca && l.text.startsWith(" EXCEPTION --> ");
    EXPECT_TRUE(registrado);
    EXPECT_EQ(traceOf(kMarca).last(), "***FIM");
}

// Three cheque payments make one row; taken apart, the greatest key stands alone.
TEST_F(FluxoCaixaTest, GroupedChequePaymentsAndTheToggle)
{
    for (auto [k, valor] : {std::pair{21, "100"}, std::pair{23, "200"}, std::pair{25, "300"}})
        par(k, "000020", "000030", "01", QDate(2024, 3, 28), QStringLiteral("P%1").arg(k), valor, "CH1");
    commit();
    TfmCtbRotinaMensal& f = abrir();
    f.mdImDataIni->setStoredText("28/03/24");
    f.mdImDataFim->setStoredText("28/03/24");
    f.cbContaBanco->setText("Sim");
    f.ckCXAgrupaDoc->setChecked(true);
    EXPECT_EQ(pesquisar(f), std::vector<int>{25});
    db::Query& q = f.quPesquisa;
    EXPECT_EQ(q.fields()[0]->asString(), "S");
    EXPECT_EQ(q.fieldByName("VALOR_SAIDA").asString(), "600");
    EXPECT_EQ(q.fieldByName("Contador").asInteger(), 3);
    EXPECT_EQ(q.fieldByName("NUMERO_DOCUMENTO").asString(), "CH1");
    EXPECT_EQ(q.fieldByName("dataVenc").asDate(), QDate(1900, 1, 1));

    // "Sim" to take 25 apart: the search runs again by itself.
    driver.expectQuestion("Tem certeza de que deseja desagrupar lançamento?", "Sim");
    f.dbgdImpFluxo->OnDblClick();
    driver.verify();
    EXPECT_EQ(agrupa(25), "N");
    EXPECT_EQ(chaves(f).size(), 2u);
    ASSERT_TRUE(q.locate("CONTROLE", {25}));
    EXPECT_EQ(q.fieldByName("Contador").asInteger(), 1);
    ASSERT_TRUE(q.locate("CONTROLE", {23}));
    EXPECT_EQ(q.fieldByName("Contador").asInteger(), 2);
    EXPECT_EQ(q.fieldByName("VALOR_SAIDA").asString(), "300");

    // A second movement taken apart stands alone too, not with the first.
    driver.expectQuestion("Tem certeza de que deseja desagrupar lançamento?", "Sim");
    f.dbgdImpFluxo->OnDblClick();
    driver.verify();
    EXPECT_EQ(pesquisar(f), (std::vector<int>{21, 23, 25}));

    // "Não" changes nothing; "Sim" to group brings 25 back among the grouped.
    ASSERT_TRUE(q.locate("CONTROLE", {25}));
    driver.expectQuestion("Tem certeza de que deseja agrupar lançamento?", "Não");
    f.dbgdImpFluxo->OnDblClick();
    driver.verify();
    EXPECT_EQ(agrupa(25), "N");
    ASSERT_TRUE(q.locate("CONTROLE", {23}));
    driver.expectQuestion("Tem certeza de que deseja agrupar lançamento?", "Sim");
    f.dbgdImpFluxo->OnDblClick();
    driver.verify();
    EXPECT_EQ(agrupa(23), "-");
    EXPECT_EQ(pesquisar(f), (std::vector<int>{23, 25}));
    // Each mark is made durable at once.
    EXPECT_FALSE(dm->IBTransaction1().hasPendingWork());
}

// The groups read no title: their rows are those of the movements grouped with
// the settled titles joined as the one-row-per-movement shape joins them.
TEST_F(FluxoCaixaTest, TheGroupsAreTheSameWithTheTitlesJoined)
{
    exec("insert into AUGC0301 (CODIGO_CLIENTE, NOME) values ('C91', 'Cliente Noventa')");
    for (auto [k, valor] : {std::pair{21, "100.10"}, std::pair{23, "200.20"}, std::pair{25, "300.30"}}) {
        par(k, "000020", "000030", "01", QDate(2024, 3, 28), QStringLiteral("P%1").arg(k), valor, "CH1");
        exec("insert into ACRC5001 (CODIGO_FILIAL, NUMERO_DOCUMENTO, CODIGO_CLIENTE, SEQUENCIA, DATA_VENCIMENTO) "
             "values ('01', :n, 'C91', 1, '2024-04-10')",
             {{"n", QStringLiteral("P%1").arg(k)}});
        exec("update ACXM9201 set CLFOCODIGO = 'C91', CRSEQUENCIA = '1' where CONTROLE in (:a, :b)",
             {{"a", k}, {"b", k + 1}});
    }
    par(27, "000020", "000030", "01", QDate(2024, 3, 29), "P27", "70", "CH1");
    exec("update ACXM9201 set XMAGRUPA = 'N' where CONTROLE = 23");
    commit();
    TfmCtbRotinaMensal& f = abrir();
    f.ckCXAgrupaDoc->setChecked(true);
    f.cbCxConta->setItemIndex(4);
    pesquisar(f);
    const char* const campos[] = {"LOCAL", "DATA_MVTO", "CHNUMERO", "CONTA", "CODIGO_BANCO", "Contador",
                                  "VALOR_SAIDA", "VALOR_ENTRADA", "CONTROLE", "HISTORICO", "NomeCliente",
                                  "Descricao", "CPCtaCtb"};
    QStringList nossas;
    db::Query& q = f.quPesquisa;
    for (q.first(); !q.eof(); q.next()) {
        QStringList l{q.fields()[0]->value().asString()};
        for (const char* c : campos)
            l << q.fieldByName(c).value().asString();
        nossas << l.join(u'|');
    }
    db::Statement s(dm->Database1,
                    "select case when m.VALOR_ENTRADA > 0 then 'E' else 'S' end, m.LOCAL, m.DATA_MVTO, m.CHNUMERO, "
                    "m.CONTA, m.CODIGO_BANCO, count(*), sum(m.VALOR_SAIDA), sum(m.VALOR_ENTRADA), max(m.CONTROLE), "
                    "max(m.HISTORICO), max(cli.NOME), max(c.DESCRICAO), max(cc.CONTA_CONTABIL) from ACXM9201 m "
                    "left join ACXC9001 c on c.CONTA = m.CONTA left join ACXC9001 cc on cc.CONTA = m.CODIGO_BANCO "
                    "left join AUGC0301 cli on cli.CODIGO_CLIENTE = m.CLFOCODIGO "
                    "left join ACRC5001 cr on cr.NUMERO_DOCUMENTO = m.NUMERO_DOCUMENTO and cr.CODIGO_FILIAL = m.LOCAL "
                    "and cr.CODIGO_CLIENTE = m.CLFOCODIGO and cr.SEQUENCIA = cast(m.CRSEQUENCIA as integer) "
                    "where coalesce(m.XMCONTABILIZA, '') <> 'N' and coalesce(c.XCCTANAOEXPCONT, '') <> 'N' "
                    "and cc.CONTA_CONTABIL is not null and m.DATA_MVTO between '2024-03-01' and '2024-03-31' "
                    "group by 1, 2, 3, 4, 5, 6, m.XMAGRUPA, "
                    "case when m.XMAGRUPA is not null then m.CONTROLE end");
    s.execute();
    QStringList delas;
    while (s.fetch()) {
        QStringList l;
        for (int i = 0; i < 14; ++i)
            l << s.value(i).asString();
        delas << l.join(u'|');
    }
    nossas.sort();
    delas.sort();
    EXPECT_EQ(nossas, delas);
    EXPECT_TRUE(nossas.contains("S|01|2024-03-28|CH1|000020|000030|2|400.4000|0.0000|25|Hist|Cliente Noventa|Banco|7"))
        << nossas.join(u'\n').toStdString();
}

// Without grouping the double click asks nothing and changes nothing.
TEST_F(FluxoCaixaTest, ADoubleClickWithoutGroupingDoesNothing)
{
    TfmCtbRotinaMensal& f = abrir();
    EXPECT_FALSE(pesquisar(f).empty());
    trace.clear();
    f.dbgdImpFluxo->OnDblClick();
    EXPECT_EQ(agrupa(int(f.quPesquisa.fieldByName("CONTROLE").asInteger())), "-");
    EXPECT_TRUE(traceOf(kMarca).isEmpty());

    // Ticked, but the shared result holds another tab's rows and the grid is detached.
    f.ckCXAgrupaDoc->setChecked(true);
    f.LimpaDbgrids();
    f.quPesquisa.close();
    f.quPesquisa.setSql("select 1 as LINHA from rdb$database");
    f.quPesquisa.open();
    f.dbgdImpFluxo->OnDblClick();
    EXPECT_TRUE(traceOf(kMarca).isEmpty());
    EXPECT_EQ(scalar("select count(*) from ACXM9201 where XMAGRUPA is not null").asInt(), 0);
}

// The pairing check: sound pairs give no line; each fault its own line.
TEST_F(FluxoCaixaTest, TheMovementCheckListsEachPairingFault)
{
    TfmCtbRotinaMensal& f = abrir();
    EXPECT_TRUE(ValidaCXMovimento(f));

    movimento(31, 999, "000010", "000030", "01", QDate(2024, 3, 15), "X1", "10", "0");
    // Crossed: 34 sits on the bank, not on 33's counter account.
    movimento(33, 34, "000010", "000030", "01", QDate(2024, 3, 16), "X2", "10", "0");
    movimento(34, 33, "000020", "000010", "01", QDate(2024, 3, 16), "X2", "0", "10");
    par(35, "000010", "000999", "01", QDate(2024, 3, 17), "X3", "10");
    movimento(37, 37, "000010", "000030", "01", QDate(2024, 3, 18), "X4", "10", "0");
    // Outside the period, or another branch when one is typed, nothing is read.
    movimento(39, 998, "000010", "000030", "02", QDate(2024, 3, 19), "X5", "10", "0");
    movimento(41, 997, "000010", "000030", "01", QDate(2024, 4, 1), "X6", "10", "0");
    commit();

    f.edCxFilialOrigem->setText("01");
    bool resultado = true;
    const report::Document doc = previa([&] { resultado = ValidaCXMovimento(f); });
    EXPECT_FALSE(resultado);
    const QString ic = " (Lançamento incorreto)";
    EXPECT_EQ(textos(doc, "lbTitulo").value(0), "Divergências no Fluxo de Caixa");
    EXPECT_EQ(textos(doc, "dbDescricao"),
              (QStringList{
                  cabeca("Lançamento 31 Data: 15/03/2024 Doc: X1") + " não existe a contrapartida" + ic,
                  cabeca("Lançamento 33 Data: 16/03/2024 Doc: X2") + " partida e contrapartida não coincidem" + ic,
                  cabeca("Lançamento 34 Data: 16/03/2024 Doc: X2") + " partida e contrapartida não coincidem" + ic,
                  cabeca("Lançamento 35 Data: 17/03/2024 Doc: X3") + " conta 000999 não existe no plano de contas" + ic,
                  cabeca("Lançamento 36 Data: 17/03/2024 Doc: X3") + " conta 000999 não existe no plano de contas" + ic,
                  cabeca("Lançamento 37 Data: 18/03/2024 Doc: X4") +
                      " partida e contrapartida com o mesmo código de lançamento" + ic,
                  cabeca("Lançamento 37 Data: 18/03/2024 Doc: X4") + " partida e contrapartida não coincidem" + ic,
              }));
    EXPECT_EQ(frame::dmRelCTB, nullptr) << "the data module the check made is freed";
}

// A debit line of a bank statement inserted as the reconciliation inserts it
// goes in on the bank towards the destination, with its mirror on the
// destination: the search shows both sides without "Mostrar Sem Conta Contábil
// no Cadastro", and neither check objects. Position 23 stays empty here: "N"
// marks a movement never to be posted, which the search leaves out anyway.
TEST_F(FluxoCaixaTest, AMovementInsertedFromAStatementPassesTheSearchAndBothChecks)
{
    scalar("select gen_id(GEN_XMCONTROLE, 100) from rdb$database");  // past the fixture's keys
    ug::DadosCXLancamento d;
    d.conta = "000020";
    d.contaDestino = "000030";
    d.local = "01";
    d.historico = "Pagamento fornecedor";
    d.data = QDate(2024, 3, 22);
    // The suppliers' account is no bank account: A is the inflow, B the outflow.
    d.valorA = Currency();
    d.valorB = *Currency::parse("250");
    d.data21 = d.data;
    const int controle = ug::InseriCXLancamentoCompleto(d);
    const int contrapartida =
        scalar("select CONTROLE from ACXM9201 where LANCAMENTO = :k and CONTA = '000030'", {{"k", controle}}).asInt();
    commit();

    TfmCtbRotinaMensal& f = abrir();
    f.cbCxConta->setItemIndex(0);
    f.ckSemCP->setChecked(false);
    const std::vector<int> achadas = pesquisar(f);
    EXPECT_EQ(std::count(achadas.begin(), achadas.end(), controle), 1);
    EXPECT_EQ(std::count(achadas.begin(), achadas.end(), contrapartida), 1);
    for (f.quPesquisa.first(); !f.quPesquisa.eof(); f.quPesquisa.next()) {
        const int k = int(f.quPesquisa.fieldByName("CONTROLE").asInteger());
        if (k == controle || k == contrapartida)
            EXPECT_EQ(f.quPesquisa.fieldByName("CODIGO_BANCO").asString(), k == controle ? "000030" : "000020");
    }
    EXPECT_TRUE(ValidaCXMovimento(f));
    EXPECT_TRUE(ValidaCXContas(f));
}

// The account check: a missing link, a link to a non-analytic or unknown
// account, an unregistered cash account, each under its account.
TEST_F(FluxoCaixaTest, TheAccountCheckListsEachAccountFault)
{
    TfmCtbRotinaMensal& f = abrir();
    f.mdImDataIni->setStoredText("01/03/24");
    f.mdImDataFim->setStoredText("31/03/24");
    EXPECT_TRUE(ValidaCXContas(f));

    // A side the link leaves empty is no account of the chart either.
    exec("update ACXC94XP set PCCODIGODEBITO = 9999, PCCODIGOCREDITO = null where XCCODIGO = '000010'");
    exec("update ACXC94XP set PCCODIGOCREDITO = 9103 where XCCODIGO = '000020'");
    exec("delete from ACXC94XP where XCCODIGO = '000030'");
    exec("update ACXC9001 set XCMODO = 'S' where CONTA = '000200'");
    // A link of another branch is no link for this one.
    exec("update ACXC94XP set XPLOCAL = '02' where XCCODIGO = '000300'");
    par(35, "000010", "000999", "01", QDate(2024, 3, 17), "X3", "10");
    // The never-posted account has no link either, and is not listed.
    exec("delete from ACXC94XP where XCCODIGO = '000050'");
    commit();

    bool resultado = true;
    const report::Document doc = previa([&] { resultado = ValidaCXContas(f); });
    EXPECT_FALSE(resultado);
    const QString cad = " (Cadastro incorreto)";
    const QString semConfig = " não há configuração das contas contábeis" + cad;
    EXPECT_EQ(textos(doc, "lbTitulo").value(0), "Irregularidade conta do Fluxo de Caixa");
    EXPECT_EQ(textos(doc, "dbDescricao"),
              (QStringList{
                  cabeca("Conta contábil crédito: 0 Conta Fluxo: 000010") +
                      " não existe no plano de contas contábil" + cad,
                  cabeca("Conta contábil débito: 9999 Conta Fluxo: 000010") +
                      " não existe no plano de contas contábil" + cad,
                  cabeca("Conta contábil crédito 9103") + " não é uma conta análitica" + cad,
                  cabeca("Conta 000030") + semConfig,
                  cabeca("Conta 000200") + " não é uma conta análitica" + cad,
                  cabeca("Conta 000300") + semConfig,
                  cabeca("Conta do fluxo 000999 Data: 17/03/2024 Doc: X3") +
                      " lançamento sem contrapartida (Lançamento incorreto)",
                  cabeca("Conta 000999") + " não é uma conta análitica" + cad,
                  cabeca("Conta 000999") + semConfig,
              }));
    EXPECT_EQ(textos(doc, "dbQuebra"), (QStringList{"000010", "000020", "000030", "000200", "000300", "000999"}));
    EXPECT_EQ(frame::dmRelCTB, nullptr) << "the data module the check made is freed";
}

// A period date that is no date stops either check before it reads or shows anything.
TEST_F(FluxoCaixaTest, AChecksDateThatIsNoDateStops)
{
    TfmCtbRotinaMensal& f = abrir();
    movimento(31, 999, "000010", "000030", "01", QDate(2024, 3, 15), "X1", "10", "0");
    commit();
    const std::pair<const char*, std::function<bool()>> verificacoes[] = {
        {"movements", [&] { return ValidaCXMovimento(f); }},
        {"accounts", [&] { return ValidaCXContas(f); }},
    };
    for (const auto& [nome, verificar] : verificacoes)
        for (const char* data : {"31/02/24", "99/99/99"}) {
            SCOPED_TRACE(std::string(nome) + " " + data);
            f.mdImDataIni->setStoredText(data);
            driver.expectError(QStringLiteral("Data inválida\r\"%1\" não é uma data válida.").arg(data));
            EXPECT_THROW(verificar(), std::exception);
            driver.verify();
        }
    EXPECT_EQ(frame::dmRelCTB, nullptr);
}

// The tab from the keyboard in reading order; choosing "Por Filial do Cadastro"
// ticks the box that shows movements without a ledger account.
TEST_F(FluxoCaixaTest, TheTabWalksFromTheKeyboardAndItemTwoTicksTheBox)
{
    TfmCtbRotinaMensal& f = abrir();
    EXPECT_EQ(f.cbCxConta->count(), 5);
    EXPECT_EQ(f.cbCxConta->itemText(4), "Por Filial/Conta do Caixa");
    EXPECT_FALSE(f.ckSemCP->isChecked());
    f.cbCxConta->setFocus();
    QTest::keyClick(f.cbCxConta, Qt::Key_Down);
    EXPECT_FALSE(f.ckSemCP->isChecked());
    QTest::keyClick(f.cbCxConta, Qt::Key_Down);
    EXPECT_EQ(f.cbCxConta->itemIndex(), 2);
    EXPECT_TRUE(f.ckSemCP->isChecked());
    // Leaving item 2 leaves the box as it is.
    QTest::keyClick(f.cbCxConta, Qt::Key_Down);
    EXPECT_TRUE(f.ckSemCP->isChecked());

    f.pcRotinas->setFocus();
    const QStringList percurso = test::tabWalk(f);
    EXPECT_EQ(percurso, QStringList({"qt_tabwidget_tabbar", "edImContaInicio", "sbIMPesqCtaFluxo", "edImContaFinal",
                                     "mdImDataIni", "mdImDataFim", "Label13", "edImpLocalDest", "sbIMPesqDest", "cbContaBanco",
                                     "edCxFilialOrigem", "edCxFilialDestino", "EdDocFluxo", "cbCxHistorico",
                                     "ckCxDobra", "cbCxConta", "ckCXAgrupaDoc", "ckSemCP", "ckCXSaldoConta",
                                     "dbgdImpFluxo", "bbPesquisar", "bbExecutar", "bbRelatorio", "bbSair"}));
    EXPECT_EQ(test::notReached(f, percurso), QStringList{});
    EXPECT_TRUE(f.ckCXSaldoConta->text() == "Verificar Saldo do Cadastro da Conta");
    f.ckCXAgrupaDoc->setChecked(true);
    pesquisar(f);
    QDir().mkpath(CTB_SCREENSHOT_DIR);
    EXPECT_TRUE(f.grab().save(QString(CTB_SCREENSHOT_DIR) + "/rotina_mensal_fluxo_caixa.png"));
}
