#include "Controls.h"
#include "DbGrid.h"
#include "FiscalFixture.h"
#include "ImportacaoFixture.h"
#include "Preview.h"
#include "ProcessoRotina.h"
#include "TestDirs.h"
#include "UiDriver.h"

#include <QDir>
#include "uContaFilial.h"
#include "uCtbRotinaMensal.h"

using namespace ctb;
using namespace ctb::monthly_routines;

namespace {

const QString kMarca = QStringLiteral("[TfmCtbRotinaMensal.ImportarLFMovimento]");
const QString kSucesso = QStringLiteral("Operação efetuada com sucesso!");

// A posted row as "type account debit credit contra-account origin date".
struct Linha {
    QString tipo;
    int conta;
    QString debito, credito;
    int contra;
};

}  // namespace

class LivroFiscalTest : public ImportacaoTest {
protected:
    void SetUp() override
    {
        ImportacaoTest::SetUp();
        if (IsSkipped())
            return;
        livroComParceiros();
        contasDoLivroFiscal();
        // The operations' and branches' links of these tests.
        test::ContasAnaliticas(dm->Database1, {13, 14, 20, 22, 40, 45, 46, 47});
        commit();
    }
    void configurar(const QString& chave, const QString& valor)
    {
        dm->GravarConfigEmpresa(chave, valor);
    }
    // An item of the book document, with its operation and account (none: null).
    void item(int documento, const QString& operacao, std::optional<int> conta, int valor)
    {
        test::ItemLivro i;
        i.documento = documento;
        i.valor = Currency(valor);
        const int codigo = fx->itemLivro(i);
        exec("update ALFM20IT set MEITCFOP = :o, FMITCONTACONTABIL = :c where FMITCODIGO = :k",
             {{"o", operacao}, {"c", conta ? db::Value(*conta) : db::Value()}, {"k", codigo}});
        dm->IBTransaction1().commitRetaining();
    }
    // A "PR" document of the customer on 15 March, items of 70,00 and 30,00, and
    // the 'T' mapping of its operation 501 to accounts 40 and 41.
    void documentoPR(const QString& numero)
    {
        test::Nota n;
        n.documento = numero;
        n.cliente = "C0001";
        n.serie = "PR";
        n.data = n.dataSaida = QDate(2024, 3, 15);
        test::ItemNota a, b;
        a.total = Currency(70);
        b.total = Currency(30);
        n.itens = {a, b};
        fx->nota(n);
        exec("insert into ACXC94XP (XPID, XPLOCAL, OFCODIGO, PCCODIGODEBITO, PCCODIGOCREDITO) values ('T', '01', "
             "'501', 40, 41)");
        commit();
    }
    // The distinct pointers of the "PR" document 000900 and its items, listed.
    QString ponteiros()
    {
        return scalar("select list(distinct coalesce(LCRECODIGO, 0)) from (select LCRECODIGO from ACEM1401 where "
                      "DOCUMENTO = '000900' union all select LCRECODIGO from ACEM14IT where DOCUMENTO = '000900')")
            .asString();
    }
    TfmCtbRotinaMensal& abrir() { return abrirLivroFiscal(); }
    void importar(TfmCtbRotinaMensal& f)
    {
        driver.expectWarning(kSucesso);
        f.bbExecutar->click();
        driver.verify();
    }
    int ponteiro(int codigo)
    {
        return int(scalar("select coalesce(LCSEQUENCIA, 0) from ALFM2001 where CODIGO = :c", {{"c", codigo}}).asInt());
    }
    qint64 lancamentos(int empresa = 1)
    {
        return scalar("select count(*) from ACBM19LC where LCMOVIMENTOTIPO = 'LF' and PACODIGO = :e", {{"e", empresa}})
            .asInt();
    }
    // The pair whose "P" row is `sequencia`: "P" first.
    std::vector<Linha> par(int sequencia, int empresa = 1)
    {
        db::Statement s(dm->Database1,
                        "select LCTIPO, PCCODIGO, LCVALORDEBITO, LCVALORCREDITO, LCCONTRAPARTIDA from ACBM19LC where "
                        "PACODIGO = :e and (LCSEQUENCIA = :s or LCCONTRAPARTIDASEQ = :s2) order by LCTIPO desc");
        s.setParams({{"e", empresa}, {"s", sequencia}, {"s2", sequencia}});
        s.execute();
        std::vector<Linha> out;
        while (s.fetch())
            out.push_back({s.value(0).asString(), int(s.value(1).asInt()), s.value(2).asString(),
                           s.value(3).asString(), int(s.value(4).asInt())});
        return out;
    }
};

// The accounts a row is posted with, and the two rows "P" and "C".
TEST_F(LivroFiscalTest, TheAccountsOfARowFollowTheTabsOptions)
{
    struct Caso {
        const char* nome;
        QString movimento, emitente;
        int cbLFConta;
        bool porFilial;
        int contraOperacao;  // PCCODIGOCONTRAPARTIDA of the row's operation
        QString vinculo;     // VINCULO_CONTRAPARTIDA
        int debito, credito;  // the P row is the debit for exits, the credit for entries
        bool contaForaDoPlano = false;  // the line's account is in no chart: asked, not posted
    } casos[] = {
        {"saída: cliente e conta da linha", "S", "C0001", 0, false, 0, "", 9, 30},
        {"saída: a contrapartida da operação vence a conta do cliente", "S", "C0001", 0, false, 20, "", 20, 30},
        {"saída sem conta do cliente: contrapartida da operação", "S", "C0002", 0, false, 20, "C", 20, 30},
        {"entrada: conta da linha e fornecedor", "E", "F0001", 0, false, 0, "", 30, 25},
        {"entrada: a contrapartida da operação vence a do fornecedor", "E", "F0001", 0, false, 22, "C", 30, 22},
        {"mapeamento 'T' sem troca", "S", "C0001", 1, false, 20, "", 40, 41},
        {"conta pela filial", "S", "C0001", 0, true, 20, "", 45, 46},
        {"entrada pela filial", "E", "F0001", 0, true, 0, "", 48, 47},
        {"entrada com a conta da linha fora do plano", "E", "F0001", 0, false, 0, "", 0, 25, true},
    };
    fx->cliente({.codigo = "C0002", .nome = ""});
    exec("insert into ACXC94XP (XPID, XPLOCAL, OFCODIGO, PCCODIGODEBITO, PCCODIGOCREDITO) values ('T', '01', '501', 40, "
         "41)");
    dm->IBTransaction1().commitRetaining();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("delete from ACXC94XP where XPID in ('S', 'E') or OFCODIGO = '101'");
        exec("delete from ALFM2001");
        exec("update AFVC0901 set PCCODIGOCONTRAPARTIDA = :c where COD_OP = :o",
             {{"c", c.contraOperacao}, {"o", c.movimento == "E" ? "101" : "501"}});
        if (c.porFilial) {
            exec("insert into ACXC94XP (XPID, XPLOCAL, CLCODIGO, PCCODIGODEBITO) values ('S', '01', 'C0001', 45)");
            exec("insert into ACXC94XP (XPID, XPLOCAL, FOCODIGO, PCCODIGOCREDITO) values ('E', '01', 'F0001', 47)");
            exec("insert into ACXC94XP (XPID, XPLOCAL, OFCODIGO, PCCODIGODEBITO) values ('T', '01', '101', 48)");
            exec("update ACXC94XP set PCCODIGOCREDITO = 46 where XPID = 'T'");
        } else {
            exec("update ACXC94XP set PCCODIGOCREDITO = 41 where XPID = 'T'");
        }
        configurar("VINCULO_CONTRAPARTIDA", c.vinculo);
        configurar("LF_CONTA_FILIAL", c.porFilial ? "S" : "N");
        const int codigo = linha(c.movimento, c.emitente, "123.459", "000100", c.movimento == "E" ? "101" : "501");
        if (c.contaForaDoPlano) {
            exec("update ALFM2001 set CODIGO_CONTABIL = 3099 where CODIGO = :c", {{"c", codigo}});
            dm->IBTransaction1().commitRetaining();
        }
        TfmCtbRotinaMensal& f = abrir();
        f.cbLFConta->setItemIndex(c.cbLFConta);
        if (c.contaForaDoPlano) {
            driver.expectQuestion("No Documento nº \"000100\", o Fornecedor código \"F0001\"-Fornecedor Um não possui "
                                  "conta contábil válida! Tem certeza de que deseja continuar?",
                                  "Sim");
            const qint64 antes = lancamentos();
            importar(f);
            EXPECT_EQ(ponteiro(codigo), 0);
            EXPECT_EQ(lancamentos(), antes);
            f.Close();
            continue;
        }
        importar(f);
        const int seq = ponteiro(codigo);
        ASSERT_GT(seq, 0);
        const bool saida = c.movimento == "S";
        const auto rows = par(seq);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].tipo, "P");
        EXPECT_EQ(rows[0].conta, saida ? c.debito : c.credito);
        EXPECT_EQ(rows[0].contra, saida ? c.credito : c.debito);
        EXPECT_EQ(rows[1].tipo, "C");
        // Outside item level the pair is dated by the line's movement date.
        EXPECT_EQ(scalar("select LCDATALANCAMENTO from ACBM19LC where LCSEQUENCIA = :s", {{"s", seq}}).asDate(),
                  QDate(2024, 3, 11));
        EXPECT_EQ(rows[1].conta, saida ? c.credito : c.debito);
        // Values cut to cents, on the P row's side: the debit of an exit, the credit of an entry.
        EXPECT_EQ(saida ? rows[0].debito : rows[0].credito, "123.4500");
        EXPECT_EQ(saida ? rows[1].credito : rows[1].debito, "123.4500");
        EXPECT_EQ(scalar("select LCCONTRAPARTIDASEQ from ACBM19LC where LCSEQUENCIA = :s", {{"s", seq}}).asInt(),
                  scalar("select LCSEQUENCIA from ACBM19LC where LCCONTRAPARTIDASEQ = :s", {{"s", seq}}).asInt());
        f.Close();
    }
}

// A second run replaces every pair; rows that are not posted lose theirs.
TEST_F(LivroFiscalTest, ARerunReplacesThePairsAndDropsTheCancelledOnes)
{
    const int saida = linha("S", "C0001", "10");
    const int entrada = linha("E", "F0001", "20", "000200", "101");
    const int semCliente = linha("S", "", "30", "000300");
    const int movimentoC = linha("C", "C0001", "40", "000400");
    // No movement at all: listed on the tab, neither entry nor exit, never posted.
    const int semMovimento = linha("S", "C0001", "50", "000500");
    exec("update ALFM2001 set TIPO_MOVIMENTO_ESC = null where CODIGO = :c", {{"c", semMovimento}});
    dm->IBTransaction1().commitRetaining();
    TfmCtbRotinaMensal& f = abrir();
    // The rows not posted are listed once, with their reason, before the success;
    // the line of movement "C" is a cancelled document's.
    const QString lista = "Linhas do livro fiscal não importadas (3):\n"
                          "Documento 000300, série 1: saída sem cliente\n"
                          "Documento 000400, série 1: cancelada.\n"
                          "Documento 000500, série 1: sem tipo de movimento";
    driver.expectLongText(lista);
    importar(f);
    EXPECT_EQ(f.quPesquisa.recordCount(), 5);
    EXPECT_EQ(lancamentos(), 4);
    EXPECT_EQ(ponteiro(semMovimento), 0);
    const int antes = ponteiro(saida);
    EXPECT_GT(antes, 0);
    EXPECT_GT(ponteiro(entrada), 0);
    EXPECT_EQ(ponteiro(semCliente), 0);
    EXPECT_EQ(ponteiro(movimentoC), 0);
    auto listado = [this] {
        for (const auto& d : driver.seen())
            if (d.shown.text.startsWith("Linhas do livro fiscal não importadas"))
                return d.shown.text;
        return QString();
    };
    EXPECT_EQ(listado(), lista);

    driver.expectLongText(lista);
    importar(f);
    EXPECT_EQ(lancamentos(), 4);
    EXPECT_NE(ponteiro(saida), antes);
    EXPECT_EQ(scalar("select count(*) from ACBM19LC where LCSEQUENCIA = :s", {{"s", antes}}).asInt(), 0);

    // Cancelled since: the pair goes, nothing is posted, the pointer is cleared.
    exec("update ALFM2001 set FMCANCELADO = 'S' where CODIGO = :c", {{"c", saida}});
    dm->IBTransaction1().commitRetaining();
    const int anterior = ponteiro(saida);
    driver.expectLongText("Documento 000100, série 1: cancelada. Lançamento anterior " + QString::number(anterior) +
                          " excluído.");
    importar(f);
    EXPECT_EQ(lancamentos(), 2);
    EXPECT_EQ(ponteiro(saida), 0);
    EXPECT_EQ(auditLines("ACBM19LC").last(), "Importou livro fiscal para contabilidade|Data: 01/03/24 até 31/03/24");
}

// A month of four exits of which the registers count one: a sound document
// (10,00), a document denied later (two lines, 200,00 and 300,00), a line
// converted without a document that carries the denial itself (600,00) and a
// document cancelled later whose line keeps no flag (700,00). Posted while
// sound, then rerun: the books hold what the registers count, the rerun having
// taken out what the first run posted, each document listed once with its reason.
TEST_F(LivroFiscalTest, DocumentsThatDoNotCountAreNotPostedAndARerunTakesThemOut)
{
    auto documento = [this](const QString& numero) {
        return fx->documentoLivro({.operacao = "S", .documento = numero, .emitente = "C0001", .serie = "1",
                                   .colunas = {{"FMNFCODSITUACAO", "00"}}});
    };
    const int nfSa = documento("000100"), nfDenegada = documento("000101"), nfCancelada = documento("000103");
    linha("S", "C0001", "10", "000100", "501", "1", nfSa);
    const int denegadaA = linha("S", "C0001", "200", "000101", "501", "1", nfDenegada);
    const int denegadaB = linha("S", "C0001", "300", "000101", "501", "1", nfDenegada);
    exec("update ALFM2001 set FMAGRUPA = 2 where CODIGO = :c", {{"c", denegadaB}});
    const int semDocumento = linha("S", "C0001", "600", "000102");
    const int cancelada = linha("S", "C0001", "700", "000103", "501", "1", nfCancelada);
    commit();
    // What the registers count, by their rule written out here: neither the line
    // nor its document cancelled, the situation (the document's, else the line's) not denied.
    auto registros = [this] {
        return scalar("select coalesce(sum(l.VALOR_CONTABIL), 0) from ALFM2001 l left join ALFM20NF n on "
                      "n.FMNFCODIGO = l.FMNFCODIGO where l.FILIAL = '01' and coalesce(l.FMCANCELADO, 'N') <> 'S' and "
                      "coalesce(l.TIPO_MOVIMENTO_ESC, '') <> 'C' and coalesce(n.FMNFCANCELADO, 'N') <> 'S' and "
                      "coalesce(n.FMNFCODSITUACAO, l.FMCODSITUACAO, '') <> '04'")
            .asString();
    };
    // Revenue on the line's account 30 and the customer's debit on 9, as the books hold them.
    auto livros = [this](int conta, const char* lado) {
        return scalar(QStringLiteral("select coalesce(sum(%1), 0) from ACBM19LC where LCMOVIMENTOTIPO = 'LF' and "
                                     "PACODIGO = 1 and PCCODIGO = :c")
                          .arg(lado),
                      {{"c", conta}})
            .asString();
    };
    TfmCtbRotinaMensal& f = abrir();
    importar(f);
    EXPECT_EQ(registros(), "1810.0000");
    EXPECT_EQ(livros(30, "LCVALORCREDITO"), "1810.0000");
    const int antes[] = {ponteiro(denegadaA), ponteiro(denegadaB), ponteiro(semDocumento), ponteiro(cancelada)};
    for (int p : antes)
        ASSERT_GT(p, 0);

    exec("update ALFM20NF set FMNFCODSITUACAO = '04' where FMNFCODIGO = :n", {{"n", nfDenegada}});
    exec("update ALFM2001 set FMCODSITUACAO = '04' where CODIGO = :c", {{"c", semDocumento}});
    exec("update ALFM20NF set FMNFCANCELADO = 'S' where FMNFCODIGO = :n", {{"n", nfCancelada}});
    commit();
    const QString lista = "Linhas do livro fiscal não importadas (3):\n"
                          "Documento 000101, série 1: denegada. Lançamentos anteriores %1, %2 excluídos.\n"
                          "Documento 000102, série 1: denegada. Lançamento anterior %3 excluído.\n"
                          "Documento 000103, série 1: cancelada. Lançamento anterior %4 excluído.";
    driver.expectLongText(lista.arg(antes[0]).arg(antes[1]).arg(antes[2]).arg(antes[3]));
    importar(f);
    EXPECT_EQ(registros(), "10.0000");
    EXPECT_EQ(livros(30, "LCVALORCREDITO"), registros());
    EXPECT_EQ(livros(9, "LCVALORDEBITO"), registros());
    EXPECT_EQ(lancamentos(), 2);
    for (int codigo : {denegadaA, denegadaB, semDocumento, cancelada})
        EXPECT_EQ(ponteiro(codigo), 0);
    for (int p : antes)
        EXPECT_EQ(scalar("select count(*) from ACBM19LC where LCSEQUENCIA = :s or LCCONTRAPARTIDASEQ = :s2",
                         {{"s", p}, {"s2", p}})
                      .asInt(),
                  0);

    // A plain rerun: the same list, nothing left to take out, nothing posted twice.
    driver.expectLongText("Linhas do livro fiscal não importadas (3):\n"
                          "Documento 000101, série 1: denegada.\n"
                          "Documento 000102, série 1: denegada.\n"
                          "Documento 000103, série 1: cancelada.");
    importar(f);
    EXPECT_EQ(livros(30, "LCVALORCREDITO"), registros());
    EXPECT_EQ(livros(9, "LCVALORDEBITO"), registros());
    EXPECT_EQ(lancamentos(), 2);

    // "Exceto Cancelados" hides cancelled lines never posted, never the earlier
    // pair of a line that no longer counts: flagged, or of movement "C".
    exec("update ALFM20NF set FMNFCANCELADO = 'N' where FMNFCODIGO = :n", {{"n", nfCancelada}});
    commit();
    f.ckLFExcetoCancelado->setChecked(true);
    for (const char* marca : {"FMCANCELADO = 'S'", "TIPO_MOVIMENTO_ESC = 'C'"}) {
        SCOPED_TRACE(marca);
        exec("update ALFM2001 set FMCANCELADO = 'N', TIPO_MOVIMENTO_ESC = 'S' where CODIGO = :c", {{"c", cancelada}});
        commit();
        driver.expectLongText("Linhas do livro fiscal não importadas (2):\n");
        importar(f);
        const int reposta = ponteiro(cancelada);
        ASSERT_GT(reposta, 0);
        EXPECT_EQ(livros(30, "LCVALORCREDITO"), "710.0000");
        exec(QStringLiteral("update ALFM2001 set %1 where CODIGO = :c").arg(marca), {{"c", cancelada}});
        commit();
        driver.expectLongText("Documento 000103, série 1: cancelada. Lançamento anterior " + QString::number(reposta) +
                              " excluído.");
        importar(f);
        EXPECT_EQ(livros(30, "LCVALORCREDITO"), registros());
        EXPECT_EQ(ponteiro(cancelada), 0);
        driver.expectLongText("Linhas do livro fiscal não importadas (2):\n"
                              "Documento 000101, série 1: denegada.\n"
                              "Documento 000102, série 1: denegada.");
        importar(f);
        EXPECT_EQ(livros(30, "LCVALORCREDITO"), registros());
        EXPECT_EQ(lancamentos(), 2);
    }
}

// Item level: a denied document whose line gives a row per operation is one
// line of the list, and both its pairs go.
TEST_F(LivroFiscalTest, ItemLevelListsADeniedDocumentOnceAndTakesOutItsPairs)
{
    configurar("LFOPERACAOITEM", "O");
    fx->operacao({.codigo = "502", .cfop = "05405", .tipo = "1"});
    const int nf = fx->documentoLivro({.operacao = "S", .documento = "000101", .emitente = "C0001", .serie = "1"});
    const int codigo = linha("S", "C0001", "0", "000101", "501", "1", nf);
    item(nf, "501", 12, 10);
    item(nf, "502", 13, 20);
    TfmCtbRotinaMensal& f = abrir();
    importar(f);
    EXPECT_EQ(lancamentos(), 4);
    const int antes = ponteiro(codigo);
    exec("update ALFM20NF set FMNFCODSITUACAO = '04' where FMNFCODIGO = :n", {{"n", nf}});
    commit();
    driver.expectLongText("Linhas do livro fiscal não importadas (1):\nDocumento 000101, série 1: denegada. "
                          "Lançamento anterior " +
                          QString::number(antes) + " excluído.");
    importar(f);
    EXPECT_EQ(lancamentos(), 0);
    EXPECT_EQ(ponteiro(codigo), 0);
}

// The question: "Sim" keeps the row's earlier pair; "Não" ends the run quietly.
TEST_F(LivroFiscalTest, AnAccountOutsideTheChartAsksAndNeverLosesTheEarlierPair)
{
    const int primeira = linha("S", "C0001", "10", "000100");
    const int segunda = linha("S", "C0001", "50", "000200");
    TfmCtbRotinaMensal& f = abrir();
    importar(f);
    const int antes = ponteiro(primeira);
    ASSERT_GT(antes, 0);
    // Account 9 now only in another company's chart: refused in company 1.
    exec("insert into AUGC01PA (PACODIGO, PAEMPRAZAO, PAEMPRESAATIVA) values (2, 'Filial 2', 'S')");
    exec("insert into ACBC15PC (PACODIGO, PCCODIGO, PCDESCRICAO) values (2, 9999, 'Só na 2')");
    exec("update AUGC0301 set CONTA_CONTABIL = '9999' where CODIGO_CLIENTE = 'C0001'");
    dm->IBTransaction1().commitRetaining();
    const QString pergunta = "No Documento nº \"000100\", o Cliente código \"C0001\"-Cliente Um não possui conta "
                             "contábil válida! Tem certeza de que deseja continuar?";
    driver.expectQuestion(pergunta, "Sim");
    driver.expectQuestion("No Documento nº \"000200\"", "Sim");
    importar(f);
    EXPECT_EQ(ponteiro(primeira), antes);
    EXPECT_EQ(lancamentos(), 4);
    QStringList botoes;
    for (const auto& d : driver.seen())
        if (d.shown.text == pergunta)
            botoes = d.buttons;
    EXPECT_EQ(botoes, (QStringList{"Não", "Sim"}));

    // A smaller row of a customer with a valid account comes first and stays posted.
    fx->cliente({.codigo = "C0003", .nome = "Cliente Tres"});
    exec("update AUGC0301 set CONTA_CONTABIL = '9' where CODIGO_CLIENTE = 'C0003'");
    const int menor = linha("S", "C0003", "5", "000050");
    driver.expectQuestion(pergunta, "Não");
    f.bbExecutar->click();
    driver.verify();
    EXPECT_GT(ponteiro(menor), 0);
    EXPECT_EQ(ponteiro(primeira), antes);
    EXPECT_GT(ponteiro(segunda), 0);
    EXPECT_EQ(lancamentos(), 6);
    EXPECT_EQ(auditLines("ACBM19LC").size(), 2);
}

// A line that posts nothing (0, or less than a cent) asks nothing of its
// accounts: the run goes on to the lines after it, whatever a partner lacks.
TEST_F(LivroFiscalTest, ALineOfLessThanACentAsksNothingAndTheRunGoesOn)
{
    exec("update AUGC0301 set CONTA_CONTABIL = '9999' where CODIGO_CLIENTE = 'C0001'");
    fx->cliente({.codigo = "C0003", .nome = "Cliente Tres"});
    exec("update AUGC0301 set CONTA_CONTABIL = '9' where CODIGO_CLIENTE = 'C0003'");
    commit();
    const int nada = linha("S", "C0001", "0.0040", "000050");
    const int zero = linha("S", "C0001", "0", "000060");
    const int posta = linha("S", "C0003", "10", "000100");
    TfmCtbRotinaMensal& f = abrir();
    importar(f);
    EXPECT_EQ(ponteiro(nada), 0);
    EXPECT_EQ(ponteiro(zero), 0);
    EXPECT_GT(ponteiro(posta), 0);
    EXPECT_EQ(lancamentos(), 2);

    // Run again once the posted line is under a cent and its customer's account
    // gone: its earlier pair goes, nothing is asked and nothing posted.
    exec("update ALFM2001 set VALOR_CONTABIL = 0.004 where CODIGO = :c", {{"c", posta}});
    exec("update AUGC0301 set CONTA_CONTABIL = '9999' where CODIGO_CLIENTE = 'C0003'");
    commit();
    importar(f);
    EXPECT_EQ(ponteiro(posta), 0);
    EXPECT_EQ(scalar("select count(*) from ACBM19LC where LCMOVIMENTOTIPO = 'LF'").asInt(), 0);
}

// Rows come by ascending value; a series list excludes its series, a malformed one is refused.
TEST_F(LivroFiscalTest, TheSelectionOrdersByValueAndBindsItsSeriesList)
{
    linha("S", "C0001", "300", "000001", "501", "A1");
    linha("S", "C0001", "100", "000002", "501", "B2");
    linha("S", "C0001", "200", "000003", "501", "C3");
    linha("S", "C0001", "50", "000004", "501", "D4");
    TfmCtbRotinaMensal& f = abrir();
    auto numeros = [&f] {
        QStringList out;
        for (f.quPesquisa.first(); !f.quPesquisa.eof(); f.quPesquisa.next())
            out << f.quPesquisa.fieldByName("NUMERO_DOCUMENTO").asString();
        return out;
    };
    f.bbPesquisar->click();
    EXPECT_EQ(numeros(), (QStringList{"000004", "000002", "000003", "000001"}));
    EXPECT_EQ(f.dbgdLFRegEnc->columnOfField("LCSEQUENCIA")->title(), "Lcto.Gerado");
    QStringList campos;
    for (int i = 0; i < f.dbgdLFRegEnc->columnCount(); ++i)
        campos << f.dbgdLFRegEnc->column(i).fieldName().toUpper();
    EXPECT_EQ(campos, (QStringList{"CODIGO_FISCAL", "NUMERO_DOCUMENTO", "SERIE", "PCCODIGO", "PCDESCRICAO", "PCORDENACAO",
                                   "DATA_MOV_ENT", "VALOR_CONTABIL", "BASE_CALCULO", "LCSEQUENCIA"}));
    EXPECT_FALSE(f.dbgdLFRegEnc->columnOfField("BASE_CALCULO")->visible());
    f.quPesquisa.first();
    EXPECT_EQ(f.quPesquisa.fieldByName("VALOR_CONTABIL").displayText(), "50,00");
    EXPECT_EQ(f.quPesquisa.fieldByName("PCCODIGO").displayText(), "0000030");
    EXPECT_EQ(f.quPesquisa.fieldByName("DATA_MOV_ENT").editMask(), "!99/99/99;1;_");

    f.edExcetoSeries->setText("'A1', 'B2'");
    f.bbPesquisar->click();
    EXPECT_EQ(numeros(), (QStringList{"000004", "000003"}));

    // Typed bounds and series reach the statement only as bound values; the
    // watched SQL shows them written in.
    f.edExcetoSeries->setText("'Z9'");
    f.edLFDocIni->setText("000002");
    f.edLFContaFinal->setText("9999");
    dm->bDetectarErroSQL = true;
    driver.expectLongText("'Z9'");
    f.bbPesquisar->click();
    driver.verify();
    dm->bDetectarErroSQL = false;
    EXPECT_EQ(numeros(), (QStringList{"000004", "000002", "000003"}));
    for (const char* digitado : {"Z9", "000002", "9999"})
        EXPECT_FALSE(f.quPesquisa.sql().contains(digitado)) << digitado;

    f.edExcetoSeries->setText("A1; drop");
    driver.expectWarning("Lista de séries inválida.");
    f.bbPesquisar->click();
    driver.verify();
    EXPECT_EQ(f.edExcetoSeries->selectedText(), "A1; drop");
}

// Another destination company gets the pair; its chart is copied first when asked.
TEST_F(LivroFiscalTest, ADestinationCompanyGetsThePairsAndTheChart)
{
    const int codigo = linha("S", "C0001", "10");
    TfmCtbRotinaMensal& f = abrir();
    f.edLFFilialDestino->setText("7");
    driver.expectError("Filial Destino Inválida.");
    f.bbExecutar->click();
    driver.verify();
    EXPECT_EQ(lancamentos(), 0);

    exec("insert into AUGC01PA (PACODIGO, PAEMPRAZAO, PAEMPRESAATIVA) values (7, 'Filial 7', 'S')");
    dm->IBTransaction1().commitRetaining();
    configurar("LF_COPIAR_PLANO", "S");
    driver.expectQuestion("Deseja importar Plano de Conta Contábil para filial destino?", "Sim");
    importar(f);
    EXPECT_EQ(scalar("select count(*) from ACBC15PC where PACODIGO = 7").asInt(),
              scalar("select count(*) from ACBC15PC where PACODIGO = 1").asInt());
    EXPECT_EQ(lancamentos(7), 2);
    EXPECT_EQ(par(ponteiro(codigo), 7).size(), 2u);

    // Posted back to the active company: the pair in company 7 goes.
    f.edLFFilialDestino->setText("");
    importar(f);
    EXPECT_EQ(lancamentos(7), 0);
    EXPECT_EQ(lancamentos(1), 2);
}

// A failure in the third row's back-pointer: two rows durable, nothing of the third.
TEST_F(LivroFiscalTest, AFailureInTheThirdRowKeepsTheFirstTwoWhole)
{
    const int a = linha("S", "C0001", "10", "000001");
    const int b = linha("S", "C0001", "20", "000002");
    const int c = linha("S", "C0001", "30", "000003");
    recusarEscrita("ALFM2001", "before update", "new.NUMERO_DOCUMENTO = '000003' and new.LCSEQUENCIA > 0");
    TfmCtbRotinaMensal& f = abrir();
    clicarEsperando(f.bbExecutar, "falha forçada", true);
    EXPECT_GT(ponteiro(a), 0);
    EXPECT_GT(ponteiro(b), 0);
    EXPECT_EQ(ponteiro(c), 0);
    EXPECT_EQ(lancamentos(), 4);

    aceitarEscritas();
    importar(f);
    EXPECT_GT(ponteiro(c), 0);
    EXPECT_EQ(lancamentos(), 6);
}

// A "PR" document of the commercial module: its accounts from the 'T' mapping,
// its pointer on the document and its items, replaced by a rerun.
TEST_F(LivroFiscalTest, APRDocumentIsPostedFromTheMappingAndReplacedByARerun)
{
    documentoPR("000900");
    TfmCtbRotinaMensal& f = abrir();
    f.cbLFConta->setItemIndex(1);
    importar(f);
    const int seq = ponteiros().toInt();
    ASSERT_GT(seq, 0);
    const auto rows = par(seq);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].conta, 40);
    EXPECT_EQ(rows[0].debito, "100.0000");
    EXPECT_EQ(rows[1].conta, 41);
    EXPECT_EQ(scalar("select LCDATALANCAMENTO from ACBM19LC where LCSEQUENCIA = :s", {{"s", seq}}).asDate(),
              QDate(2024, 3, 15));

    importar(f);
    EXPECT_EQ(lancamentos(), 2);
    EXPECT_NE(ponteiros().toInt(), seq);
    EXPECT_GT(ponteiros().toInt(), 0);
}

// A "PR" document is the commercial module's invoice: denied (MEDENEGADO "S",
// any case) or cancelled (OPERACAOP "CA") it counts in no register, so no run
// posts it, whatever "Exceto Cancelados" says; one posted while sound loses its
// pair and the pointers of the document and its items to the rerun, and each
// run lists it once, denied over cancelled.
TEST_F(LivroFiscalTest, APRDocumentDeniedOrCancelledIsNotPostedAndARerunTakesItOut)
{
    documentoPR("000900");
    const struct {
        const char *marca, *motivo;
    } casos[] = {{"MEDENEGADO = 'S'", "denegada"},
                 {"MEDENEGADO = 's', OPERACAOP = 'CA'", "denegada"},
                 {"OPERACAOP = 'ca'", "cancelada"}};
    TfmCtbRotinaMensal& f = abrir();
    f.cbLFConta->setItemIndex(1);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.marca);
        exec("update ACEM1401 set MEDENEGADO = null, OPERACAOP = null where DOCUMENTO = '000900'");
        commit();
        f.ckLFExcetoCancelado->setChecked(false);
        importar(f);
        const int seq = ponteiros().toInt();
        ASSERT_GT(seq, 0);
        EXPECT_EQ(lancamentos(), 2);

        exec(QStringLiteral("update ACEM1401 set %1 where DOCUMENTO = '000900'").arg(c.marca));
        commit();
        const QString lista =
            QStringLiteral("Linhas do livro fiscal não importadas (1):\nDocumento 000900, série PR: %1.").arg(c.motivo);
        driver.expectLongText(lista + QStringLiteral(" Lançamento anterior %1 excluído.").arg(seq));
        importar(f);
        EXPECT_EQ(lancamentos(), 0);
        EXPECT_EQ(ponteiros(), "0");
        for (bool excetoCancelados : {false, true}) {
            f.ckLFExcetoCancelado->setChecked(excetoCancelados);
            driver.expectLongText(lista);
            importar(f);
            EXPECT_EQ(lancamentos(), 0);
            EXPECT_EQ(ponteiros(), "0");
        }
    }
}

// Item level: one row per line and operation of its items; items whose
// operation has no account are listed once each and the list is previewed.
TEST_F(LivroFiscalTest, ItemLevelPostsPerOperationAndListsTheMissingLinksOnce)
{
    configurar("LFOPERACAOITEM", "O");
    fx->operacao({.codigo = "502", .cfop = "05405", .tipo = "1"});
    auto linhaComItens = [&](const QString& numero, std::vector<std::pair<QString, std::optional<int>>> itens) {
        const int documento = 800 + numero.toInt();
        linha("S", "C0001", "0", numero, "501", "1", documento);
        int valor = 10;
        for (const auto& [operacao, conta] : itens) {
            item(documento, operacao, conta, valor);
            valor *= 2;
        }
    };
    linhaComItens("000001", {{"501", 12}, {"501", 12}, {"502", 13}});
    linhaComItens("000002", {{"502", std::nullopt}, {"501", 12}});
    linhaComItens("000003", {{"502", std::nullopt}});
    TfmCtbRotinaMensal& f = abrir();
    f.bbPesquisar->click();
    QStringList grupos;
    for (f.quPesquisa.first(); !f.quPesquisa.eof(); f.quPesquisa.next())
        grupos << f.quPesquisa.fieldByName("NUMERO_DOCUMENTO").asString() + "/" +
                      f.quPesquisa.fieldByName("MEITCFOP").asString() + "=" +
                      f.quPesquisa.fieldByName("VALOR_CONTABIL").asString();
    // By ascending value (the two of 10 in either order).
    ASSERT_EQ(grupos.size(), 5);
    EXPECT_EQ(grupos.mid(2), (QStringList{"000002/501=20", "000001/501=30", "000001/502=40"}));
    EXPECT_EQ(QSet<QString>(grupos.begin(), grupos.begin() + 2), (QSet<QString>{"000002/502=10", "000003/502=10"}));

    f.ckExcetoItemSemCtaContab->setChecked(true);
    report::Document lista;
    driver.expectForm("fmVisualizadorRelatorio",
                      [&](ui::Form& w) { lista = dynamic_cast<report::PreviewWindow&>(w).document(); });
    importar(f);
    ASSERT_EQ(lista.pageCount(), 1);
    EXPECT_EQ(lista.pages[0].textsOf("dbItem"), QStringList{"Operação: 502 - Operação 502"});
    // Three rows posted, each on the document date of the exit, debit the customer's, credit the item's account.
    EXPECT_EQ(lancamentos(), 6);
    EXPECT_EQ(scalar("select count(*) from ACBM19LC where LCTIPO = 'P' and PCCODIGO = 9 and LCCONTRAPARTIDA in (12, "
                     "13) and LCDATALANCAMENTO = '2024-03-12'")
                  .asInt(),
              3);
}

// Item level, a line without items (typed, or converted in another mode) is an
// item of its own: its value on its own account, or on its operation's 'T'
// mapping as an item's would be; an earlier run's pairs are replaced.
TEST_F(LivroFiscalTest, ItemLevelPostsALineWithoutItemsAsItsOwnItem)
{
    configurar("LFOPERACAOITEM", "O");
    linha("S", "C0001", "300", "000301");
    linha("S", "C0001", "0", "000302", "501", "1", 902);
    item(902, "501", 12, 100);
    exec("insert into ACXC94XP (XPID, XPLOCAL, OFCODIGO, PCCODIGODEBITO, PCCODIGOCREDITO) values ('T', '01', '501', "
         "40, 45)");
    commit();
    // Each account's credits of the run, "account:value".
    auto creditos = [this] {
        return scalar("select list(c, ' ') from (select PCCODIGO || ':' || cast(sum(LCVALORCREDITO) as numeric(18, 2)) "
                      "c from ACBM19LC where LCMOVIMENTOTIPO = 'LF' and PACODIGO = 1 and LCVALORCREDITO > 0 group by "
                      "PCCODIGO order by PCCODIGO)")
            .asString();
    };
    for (const auto& [mapeamento, esperado] : {std::pair{"N", "12:100.00 30:300.00"}, {"S", "45:400.00"}}) {
        SCOPED_TRACE(mapeamento);
        configurar("LF_CONTA_MAPEAMENTO", mapeamento);
        TfmCtbRotinaMensal& f = abrir();
        importar(f);
        EXPECT_EQ(creditos(), esperado);
        // The customer's debit is the whole book.
        EXPECT_EQ(scalar("select sum(LCVALORDEBITO) from ACBM19LC where LCMOVIMENTOTIPO = 'LF' and PCCODIGO = 9")
                      .asCurrency(),
                  Currency(400));
    }
}

// The tab from the keyboard, in reading order; opening it brings the processed
// company's branch.
TEST_F(LivroFiscalTest, TheTabWalksFromTheKeyboardAndBringsTheBranch)
{
    TfmCtbRotinaMensal& f = abrir();
    f.edLFFilial->clear();
    f.pcRotinas->setActivePage(f.tsTransf);
    f.pcRotinas->setActivePage(f.tsImportacaoLFiscal);
    f.pcRotinas->OnChange();
    EXPECT_EQ(f.edLFFilial->text(), scalar("select PAEMPLOCAL from AUGC01PA where PACODIGO = 1").asString().trimmed());
    const QStringList percurso = test::tabWalk(f);
    EXPECT_EQ(percurso, QStringList({"qt_tabwidget_tabbar", "edLFContaInicial", "sbLFPesqCta",
                                     "edLFContaFinal", "mdLFInicio", "mdLFFinal", "edLFDocIni", "edLFDocFim",
                                     "edLFLoteDestino", "sbLFPesqDest", "cbTipoImpostos", "edLFFilial",
                                     "edLFFilialDestino", "cbLFMovimento", "cbLFConta", "edExcetoSeries",
                                     "ckLFContasOperacao", "ckLFExcetoCancelado", "ckExcetoItemSemCtaContab",
                                     "dbgdLFRegEnc", "bbPesquisar", "bbExecutar", "bbRelatorio", "bbSair"}));
    EXPECT_EQ(test::notReached(f, percurso), QStringList{});
    EXPECT_TRUE(f.ckInverterLcto->isHidden());
    QDir().mkpath(CTB_SCREENSHOT_DIR);
    EXPECT_TRUE(f.grab().save(QString(CTB_SCREENSHOT_DIR) + "/rotina_mensal_livro_fiscal.png"));
}

// The checks before anything is selected, each stopping with its message.
TEST_F(LivroFiscalTest, TheImportRefusesABadStartALotOrAnEarlierDate)
{
    linha("S", "C0001", "10");
    struct Caso {
        const char *inicio, *lote, *mensagem;
    } casos[] = {
        {"  /  /  ", "700", "Data informada inválida."},
        {"31/02/24", "700", "Data informada inválida."},
        {"29/02/24", "700", "Você não pode fazer lançamento com data anterior a data de processamento."},
        {"01/03/24", "7a", "Número do Lote Inválido."},
        {"01/03/24", "", "Número do Lote Inválido."},
    };
    TfmCtbRotinaMensal& f = abrir();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        trace.clear();
        f.mdLFInicio->setStoredText(c.inicio);
        f.edLFLoteDestino->setText(c.lote);
        driver.expectError(c.mensagem);
        f.bbExecutar->click();
        driver.verify();
        EXPECT_EQ(traceOf(kMarca), (QStringList{"***INICIO", "***FIM"}));
    }
    EXPECT_EQ(lancamentos(), 0);
    EXPECT_TRUE(auditLines("ACBM19LC").isEmpty());
}

// Watching the SQL at item level also shows each row's accounts as read.
TEST_F(LivroFiscalTest, WatchingTheSQLShowsAnItemRowsAccounts)
{
    configurar("LFOPERACAOITEM", "O");
    const int codigo = linha("S", "C0001", "0", "000901", "501", "1", 901);
    item(901, "501", 12, 100);
    TfmCtbRotinaMensal& f = abrir();
    dm->bDetectarErroSQL = true;
    driver.expectLongText("from ALFM2001 mov");
    driver.expectLongText("Débito: 12\rCrédito: 9\rConta_Contabil: 9\rfctactb: \rfmitcontacontabil: 12");
    importar(f);
    dm->bDetectarErroSQL = false;
    EXPECT_GT(ponteiro(codigo), 0);
}

// What the search says when it finds nothing or cannot run; an import of
// nothing still ends with its audit line and success.
TEST_F(LivroFiscalTest, TheSearchSaysWhyItFindsNothingOrStops)
{
    linha("S", "C0001", "10", "000100");
    struct Caso {
        const char *docIni, *contaIni, *fim, *mensagem;
        bool erro;
    } casos[] = {
        {"000900", "", "31/03/24", "Nenhum Registro Encontrado.", false},
        {"", "3a", "31/03/24", "Período informado Inválido.", true},
        {"", "", "31/13/24", "Data informada inválida.", true},
    };
    TfmCtbRotinaMensal& f = abrir();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        f.edLFDocIni->setText(c.docIni);
        f.edLFContaInicial->setText(c.contaIni);
        f.mdLFFinal->setStoredText(c.fim);
        clicarEsperando(f.bbPesquisar, c.mensagem, c.erro);
    }
    f.edLFDocIni->setText("000900");
    f.edLFContaInicial->setText("");
    f.mdLFFinal->setStoredText("31/03/24");
    driver.expectWarning("Nenhum Registro Encontrado.");
    importar(f);
    EXPECT_EQ(lancamentos(), 0);
    EXPECT_EQ(auditLines("ACBM19LC"), QStringList{"Importou livro fiscal para contabilidade|Data: 01/03/24 até 31/03/24"});
}

// Item level: a line gives one pair per operation (and per item account without
// the mapping), and the line keeps one pointer. Every rerun, also after a run
// stopped inside the line, leaves exactly what one whole run posts.
TEST_F(LivroFiscalTest, ItemLevelRerunsPostWhatTheFirstRunPosted)
{
    configurar("LFOPERACAOITEM", "O");
    fx->operacao({.codigo = "502", .cfop = "05405", .tipo = "1"});
    struct Caso {
        const char* nome;
        std::vector<std::pair<QString, int>> itens;  // operation, item account; values 10,00 and 20,00
        bool interrompida;                           // the first run stops before the line's second pair
        QStringList esperado;                        // "account D|C value", sorted
    };
    const QStringList duasOperacoes{"12 C 10.0000", "13 C 20.0000", "9 D 10.0000", "9 D 20.0000"};
    const Caso casos[] = {
        {"duas operações", {{"501", 12}, {"502", 13}}, false, duasOperacoes},
        {"duas contas", {{"501", 12}, {"501", 14}}, false, {"12 C 10.0000", "14 C 20.0000", "9 D 10.0000", "9 D 20.0000"}},
        {"primeira execução interrompida", {{"501", 12}, {"502", 13}}, true, duasOperacoes},
    };
    int numero = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        exec("delete from ACBM19LCRE");
        exec("delete from ACBM19LC where LCMOVIMENTOTIPO = 'LF'");
        exec("delete from ALFM2001");
        exec("delete from ALFM20IT");
        commit();
        const int documento = 900 + ++numero;
        const int codigo = linha("S", "C0001", "0", "000001", "501", "1", documento);
        int valor = 10;
        for (const auto& [operacao, conta] : caso.itens) {
            item(documento, operacao, conta, valor);
            valor += 10;
        }
        auto postado = [this] {
            QStringList l;
            db::Statement s(dm->Database1,
                            "select PCCODIGO, LCVALORDEBITO, LCVALORCREDITO from ACBM19LC where LCMOVIMENTOTIPO = 'LF' "
                            "and PACODIGO = 1");
            s.execute();
            while (s.fetch())
                l << QStringLiteral("%1 %2 %3")
                         .arg(s.value(0).asInt())
                         .arg(s.value(1).asCurrency().isZero() ? "C" : "D")
                         .arg(s.value(1).asCurrency().isZero() ? s.value(2).asString() : s.value(1).asString());
            l.sort();
            return l;
        };
        TfmCtbRotinaMensal& f = abrir();
        if (caso.interrompida) {
            recusarEscrita("ACBM19LC", "before insert", "new.LCVALORDEBITO = 20 or new.LCVALORCREDITO = 20");
            clicarEsperando(f.bbExecutar, "falha forçada", true);
            aceitarEscritas();
            EXPECT_EQ(postado(), (QStringList{"12 C 10.0000", "9 D 10.0000"}));
        } else {
            importar(f);
            EXPECT_EQ(postado(), caso.esperado);
        }
        const int primeiro = ponteiro(codigo);
        for (int vez = 2; vez <= 3; ++vez) {
            SCOPED_TRACE(vez);
            importar(f);
            EXPECT_EQ(postado(), caso.esperado);
            EXPECT_EQ(scalar("select sum(LCVALORDEBITO) from ACBM19LC where LCMOVIMENTOTIPO = 'LF' and PCCODIGO = 9")
                          .asString(),
                      "30.0000");
            // The pointer names a row of this run; the earlier run's rows are all gone.
            EXPECT_GT(ponteiro(codigo), 0);
            EXPECT_EQ(scalar("select count(*) from ACBM19LC where LCSEQUENCIA = :s", {{"s", primeiro}}).asInt(), 0);
            // No link row is left behind by a deleted entry.
            EXPECT_EQ(scalar("select count(*) from ACBM19LCRE r where not exists (select 1 from ACBM19LC l where "
                             "l.PACODIGO = r.PACODIGO and l.LCSEQUENCIA = r.LCCODIGO)")
                          .asInt(),
                      0);
        }
        fmCtbRotinaMensal->Close();
    }
}

// Item level, the first run killed inside the unit of the line's second pair (a
// process of its own, as the program would be): the first pair stays whole, and
// each rerun leaves what one whole run posts.
TEST_F(LivroFiscalTest, ItemLevelRerunsAfterAKilledRunPostWhatOneRunPosts)
{
    configurar("LFOPERACAOITEM", "O");
    fx->operacao({.codigo = "502", .cfop = "05405", .tipo = "1"});
    const int codigo = linha("S", "C0001", "0", "000001", "501", "1", 952);
    item(952, "501", 12, 10);
    item(952, "502", 13, 20);
    commit();
    dm.reset();  // embedded: one process at a time may hold the file
    auto rodar = [this](const QStringList& parar) {
        test::RodarProcessoRotina(params, dir.filePath("maquina.ini"), QStringList{"rotina=livro", "empresa=1"} + parar,
                                  !parar.isEmpty());
    };
    auto postado = [this] {
        db::Connection c(params);
        c.open();
        return c.scalar("select list(PCCODIGO || ' ' || cast(LCVALORDEBITO as integer) || '/' || "
                        "cast(LCVALORCREDITO as integer), ', ') from (select * from ACBM19LC where LCMOVIMENTOTIPO = "
                        "'LF' order by PCCODIGO, LCVALORDEBITO, LCVALORCREDITO)")
            .asString();
    };
    rodar({"parar=par"});
    EXPECT_EQ(postado(), "9 10/0, 12 0/10");
    for (int vez = 2; vez <= 3; ++vez) {
        SCOPED_TRACE(vez);
        rodar({});
        EXPECT_EQ(postado(), "9 10/0, 9 20/0, 12 0/10, 13 0/20");
    }
    db::Connection c(params);
    c.open();
    EXPECT_GT(c.scalar("select LCSEQUENCIA from ALFM2001 where CODIGO = :c", {{"c", codigo}}).asInt(), 0);
}

// Item level, a line posted before whose second operation has lost its account:
// "Sim" leaves that row, and since the line's other row deletes all the line's
// earlier pairs, the row is listed with that loss.
TEST_F(LivroFiscalTest, ARowLeftAtTheQuestionIsListedWhenItsLinesPairsGo)
{
    configurar("LFOPERACAOITEM", "O");
    fx->operacao({.codigo = "502", .cfop = "05405", .tipo = "1"});
    linha("S", "C0001", "0", "000001", "501", "1", 951);
    item(951, "501", 12, 10);
    item(951, "502", 13, 20);
    TfmCtbRotinaMensal& f = abrir();
    importar(f);
    EXPECT_EQ(lancamentos(), 4);
    exec("update ALFM20IT set FMITCONTACONTABIL = 99999 where MEITCFOP = '502'");
    commit();
    driver.expectQuestion("No Documento nº \"000001\", o Cliente código \"C0001\"-Cliente Um não possui conta contábil "
                          "válida! Tem certeza de que deseja continuar?",
                          "Sim");
    driver.expectLongText("Linhas do livro fiscal não importadas (1):\nDocumento 000001, série 1: sem conta contábil "
                          "válida (operação 502), não lançada; lançamento anterior da linha excluído");
    importar(f);
    EXPECT_EQ(scalar("select list(PCCODIGO || ':' || cast(LCVALORDEBITO + LCVALORCREDITO as integer), ' ') from "
                     "(select * from ACBM19LC where LCMOVIMENTOTIPO = 'LF' order by PCCODIGO)")
                  .asString(),
              "9:10 12:10");
}

// A "PR" document whose items carry two dates is two rows of the selection with
// one pointer on the document: a rerun replaces both pairs.
TEST_F(LivroFiscalTest, APRDocumentOnTwoDatesIsReplacedWhole)
{
    documentoPR("000901");
    exec("update ACEM14IT set DATA = '2024-03-16' where DOCUMENTO = '000901' and VALOR_TOTAL_UNIT = 30");
    commit();
    auto postado = [this] {
        return scalar("select list(PCCODIGO || ' ' || cast(LCVALORDEBITO as integer) || '/' || "
                      "cast(LCVALORCREDITO as integer) || ' ' || LCDATALANCAMENTO, ';') from (select * from ACBM19LC "
                      "where LCMOVIMENTOTIPO = 'LF' order by LCDATALANCAMENTO, PCCODIGO)")
            .asString();
    };
    const QString esperado = "40 70/0 2024-03-15;41 0/70 2024-03-15;40 30/0 2024-03-16;41 0/30 2024-03-16";
    TfmCtbRotinaMensal& f = abrir();
    f.cbLFConta->setItemIndex(1);
    for (int vez = 1; vez <= 3; ++vez) {
        SCOPED_TRACE(vez);
        importar(f);
        EXPECT_EQ(postado(), esperado);
        const int ponteiro =
            int(scalar("select LCRECODIGO from ACEM1401 where DOCUMENTO = '000901'").asInt());
        EXPECT_EQ(scalar("select count(*) from ACBM19LC where LCSEQUENCIA = :s", {{"s", ponteiro}}).asInt(), 1);
    }
}

// Whatever conversion made the book, a cancelled invoice's line (of movement "C"
// after the classic and per-CFOP ones, flagged after the item-level one) is read
// and named in the run's list, and nothing of it is posted.
TEST_F(LivroFiscalTest, ACancelledInvoiceIsNamedAfterEveryConversion)
{
    test::Nota n;
    n.documento = "000002";
    n.cliente = "C0001";
    n.operacaoP = "CA";
    fx->nota(n);
    // The line's account, from its operation.
    exec("update AFVC0901 set CTA_CONTABIL = 30 where COD_OP = '501'");
    commit();
    for (const char* modo : {"", "S", "O"}) {
        SCOPED_TRACE(modo);
        // Each conversion on a book of its own.
        for (const char* tabela : {"ALFM20IT", "ALFM20NF", "ALFM2001"})
            exec(QStringLiteral("delete from ") + QLatin1String(tabela));
        commit();
        converterMarco(modo);
        ASSERT_GT(scalar("select count(*) from ALFM2001 where NUMERO_DOCUMENTO = '000002'").asInt(), 0);

        TfmCtbRotinaMensal& f = abrir();
        driver.expectLongText("Linhas do livro fiscal não importadas (1):\nDocumento 000002, série 1: cancelada.");
        importar(f);
        EXPECT_EQ(lancamentos(), 0);
        f.Close();
    }
}
