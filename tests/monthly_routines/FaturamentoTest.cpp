#include "Controls.h"
#include "DbGrid.h"
#include "FiscalFixture.h"
#include "PtBr.h"
#include "ImportacaoFixture.h"
#include "LinhasLidas.h"
#include "TestDirs.h"
#include "UiDriver.h"
#include "uCtbRotinaMensal.h"
#include "uTitulos.h"

#include <QDir>

using namespace ctb;
using namespace ctb::monthly_routines;

namespace {

const QString kSucesso = QStringLiteral("Operação efetuada com sucesso!");

// A posted row: "type account debit credit contra contra-seq origin".
QString Linha(db::Statement& s)
{
    QStringList l;
    for (int i = 0; i < 7; ++i)
        l << s.value(i).asString();
    return l.join(u' ');
}

}  // namespace

// Exits post to the customer's account against the operation's (origin "CR"),
// entries to the supplier's (origin "CP"); customer 9, supplier 21, operations
// 36 (exit) and 12 (entry), all of company 1.
class FaturamentoTest : public ImportacaoTest {
protected:
    void SetUp() override
    {
        ImportacaoTest::SetUp();
        if (IsSkipped())
            return;
        fx = std::make_unique<test::FiscalFixture>(dm->Database1);
        fx->operacao({.codigo = "501", .cfop = "05102", .tipo = "1", .contaContabil = 36});
        fx->operacao({.codigo = "101", .cfop = "01102", .tipo = "5", .contaContabil = 12});
        test::Parceiro p;
        p.codigo = "C0001";
        fx->cliente(p);
        p.codigo = "F0001";
        fx->fornecedor(p);
        exec("update AUGC0301 set CONTA_CONTABIL = '9' where CODIGO_CLIENTE = 'C0001'");
        exec("update AUGC0501 set FCTACTB = '21' where FCOD = 'F0001'");
        test::ContasAnaliticas(dm->Database1, {36});
        dm->IBTransaction1().commitRetaining();
    }
    // A document of branch 01 in March 2024; an entry from supplier F0001 under 101.
    // `denegado`: its MEDENEGADO.
    void documento(const QString& numero, const char* total, bool entrada = false, const QString& local = "01",
                   const QString& cancelado = {}, const QDate& data = QDate(2024, 3, 10),
                   const QString& denegado = {})
    {
        test::Nota n;
        n.documento = numero;
        n.cliente = entrada ? "F0001" : "C0001";
        n.operacao = entrada ? "101" : "501";
        n.entradaSaida = entrada ? "E" : "S";
        n.local = local;
        n.operacaoP = cancelado;
        n.data = n.dataSaida = data;
        n.total = *ptbr::parseCurrency(total);
        if (!denegado.isEmpty())
            n.colunas = {{"MEDENEGADO", denegado}};
        fx->nota(n);
        dm->IBTransaction1().commitRetaining();
    }
    TfmCtbRotinaMensal& abrir(int tipo = 0)
    {
        dm->dDataProcessamento = QDate(2024, 3, 1);
        ShowJanelaCtb("fmCtbRotinaMensal");
        TfmCtbRotinaMensal& f = ctb::test::Aberta(fmCtbRotinaMensal);
        f.pcRotinas->setActivePage(f.tsImportacaoFaturamento);
        f.mdFatInicial->setStoredText("01/03/24");
        f.mdFatFinal->setStoredText("31/03/24");
        f.edFatLote->setText("800");
        f.rgFatTipo->setItemIndex(tipo);
        return f;
    }
    void importar(TfmCtbRotinaMensal& f)
    {
        driver.expectWarning(kSucesso);
        f.bbExecutar->click();
        driver.verify();
    }
    QStringList listados(TfmCtbRotinaMensal& f)
    {
        f.bbPesquisar->click();
        driver.verify();
        QStringList out;
        for (f.quPesquisa.first(); !f.quPesquisa.eof(); f.quPesquisa.next())
            out << f.quPesquisa.fieldByName("DOCUMENTO").asString();
        out.sort();
        return out;
    }
    // The rows of a document, in the order posted.
    QStringList linhas(const QString& documento)
    {
        db::Statement s(dm->Database1,
                        "select LCTIPO, PCCODIGO, cast(LCVALORDEBITO as integer), cast(LCVALORCREDITO as integer), "
                        "coalesce(LCCONTRAPARTIDA, 0), coalesce(LCCONTRAPARTIDASEQ, 0), "
                        "LCMOVIMENTOTIPO from ACBM19LC where LCDOCUMENTO = :d order by LCSEQUENCIA");
        s.setParam("d", documento);
        s.execute();
        QStringList out;
        while (s.fetch())
            out << Linha(s);
        return out;
    }
    QStringList historicos()
    {
        db::Statement s(dm->Database1, "select distinct LCHISTORICO from ACBM19LC where LCLOTE = 800 order by 1");
        s.execute();
        QStringList out;
        while (s.fetch())
            out << s.value(0).asString();
        return out;
    }
    qint64 lancamentos() { return scalar("select count(*) from ACBM19LC where LCLOTE = 800").asInt(); }
};

// Only documents of the company's branch whose partner and operation both have
// an account of the company; no bounds or dates list all of them.
TEST_F(FaturamentoTest, TheSearchListsTheCompanysQualifyingDocuments)
{
    documento("000001", "10");
    documento("000002", "20", false, "02");                       // another branch
    documento("000003", "30", false, "01", {}, QDate(2024, 4, 2));  // after the period
    documento("000004", "40", true);                               // an entry
    test::Parceiro p;
    p.codigo = "C0002";
    fx->cliente(p);
    exec("insert into ACBC15PC (PACODIGO, PCCODIGO, PCDESCRICAO) values (2, 9001, 'Só na 2')");
    exec("update AUGC0301 set CONTA_CONTABIL = '9001' where CODIGO_CLIENTE = 'C0002'");
    test::Nota outra;
    outra.documento = "000005";
    outra.cliente = "C0002";
    fx->nota(outra);
    // An account that is no number names no account: left out, the search goes on.
    p.codigo = "C0003";
    fx->cliente(p);
    exec("update AUGC0301 set CONTA_CONTABIL = '9-A' where CODIGO_CLIENTE = 'C0003'");
    outra.documento = "000006";
    outra.cliente = "C0003";
    fx->nota(outra);
    dm->IBTransaction1().commitRetaining();

    TfmCtbRotinaMensal& f = abrir();
    EXPECT_EQ(listados(f), QStringList{"000001"});
    f.mdFatInicial->setStoredText("  /  /  ");
    f.mdFatFinal->setStoredText("  /  /  ");
    EXPECT_EQ(listados(f), (QStringList{"000001", "000003"}));
    f.rgFatTipo->setItemIndex(1);
    EXPECT_EQ(listados(f), QStringList{"000004"});

    // The operation's account bounds are bound whole numbers.
    struct Caso {
        const char *ini, *fim;
        QStringList esperados;
    } casos[] = {{"12", "12", {"000004"}}, {"13", "", {}}, {"", "11", {}}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ini);
        f.edFatCtaCtbInicial->setText(c.ini);
        f.edFatCtaCtbFinal->setText(c.fim);
        if (c.esperados.isEmpty())
            driver.expectWarning("Nenhum Registro Encontrado.");
        EXPECT_EQ(listados(f), c.esperados);
    }
    f.edFatCtaCtbInicial->setText("1' or '1'='1");
    driver.expectWarning("Período informado Inválido.\r");
    f.bbPesquisar->click();
    driver.verify();

    // The grid's twelve columns, by title.
    f.edFatCtaCtbInicial->clear();
    f.edFatCtaCtbFinal->clear();
    f.rgFatTipo->setItemIndex(0);
    listados(f);
    QStringList titulos;
    for (int i = 0; i < f.dbgdFatRegEnc->columnCount(); ++i)
        titulos << f.dbgdFatRegEnc->column(i).title();
    EXPECT_EQ(titulos, (QStringList{"CFOP", "Documento", "Série", "Conta", "Descrição", "Ordenação", "Data",
                                    "Valor Contábil", "Cliente/Fornecedor", "Contra Partida",
                                    "Descrição Contra Partida", "Ordenação"}));
    EXPECT_EQ(f.quPesquisa.fieldByName("CTACODIGO").displayText(), "0000009");
}

// An exit credits the operation's account and debits the customer's, origin
// "CR"; an entry is the mirror, "CP"; neither row names the other.
TEST_F(FaturamentoTest, AnExitAndAnEntryPostTwoUnlinkedRows)
{
    documento("000001", "100");
    TfmCtbRotinaMensal& f = abrir();
    importar(f);
    EXPECT_EQ(linhas("000001"), (QStringList{"P 36 0 100 0 0 CR", "C 9 100 0 0 0 CR"}));
    // Both on the document's date, in the lot, under its number and the company.
    EXPECT_EQ(scalar("select list(distinct LCDATALANCAMENTO || ' ' || LCLOTE || ' ' || LCDOCUMENTO || ' ' || PACODIGO) "
                     "from ACBM19LC where LCLOTE = 800")
                  .asString(),
              "2024-03-10 800 000001 1");

    exec("delete from ACBM19LC");
    exec("delete from ACEM14IT");
    exec("delete from ACEM1401");
    documento("000001", "100", true);
    f.rgFatTipo->setItemIndex(1);
    importar(f);
    EXPECT_EQ(linhas("000001"), (QStringList{"P 12 100 0 0 0 CP", "C 21 0 100 0 0 CP"}));
    EXPECT_EQ(auditLines("ACBM19LC"),
              (QStringList{"Importou Movimento/Faturamento para contabilidade|Data: 01/03/24 até 31/03/24 Saida0Entrada1:0",
                           "Importou Movimento/Faturamento para contabilidade|Data: 01/03/24 até 31/03/24 Saida0Entrada1:1"}));
    // A second run replaces the document's pair.
    importar(f);
    EXPECT_EQ(linhas("000001"), (QStringList{"P 12 100 0 0 0 CP", "C 21 0 100 0 0 CP"}));
}

// The history carries each instalment's due day and amount, in due order; the
// entry routine keeps 400 characters of it.
TEST_F(FaturamentoTest, TheHistoryListsTheInstalmentsAndIsCutAt400)
{
    documento("000001", "10");
    documento("000002", "1250", true);
    documento("000003", "20");
    auto pagar = [](const char* seq, const QDate& vencimento, const char* valor, const QString& serie = "1") {
        ug::DadosParcelaPagar p;
        p.fornecedor = "F0001";
        p.numero = "000002";
        p.filial = "01";
        p.serie = serie;
        p.sequencia = seq;
        p.valor = *ptbr::parseCurrency(valor);
        p.emissao = QDate(2024, 3, 10);
        p.vencimento = vencimento;
        ug::InseriParcelaPagar(p);
    };
    pagar("02", QDate(2024, 5, 10), "1.000,00");
    pagar("01", QDate(2024, 4, 10), "250,00");
    pagar("03", QDate(2024, 6, 10), "9,99", "2");  // another series
    for (int i = 1; i <= 18; ++i) {
        ug::DadosParcelaReceber r;
        r.cliente = "C0001";
        r.numero = "000003";
        r.filial = "01";
        r.sequencia = i;
        r.valor = Currency(1);
        r.vencimento = QDate(2024, 4, 1).addDays(i);
        ug::InseriParcelaReceber(r);
    }
    dm->IBTransaction1().commitRetaining();
    TfmCtbRotinaMensal& f = abrir();
    importar(f);
    f.rgFatTipo->setItemIndex(1);
    importar(f);
    const QStringList h = historicos();
    ASSERT_EQ(h.size(), 3);
    EXPECT_EQ(h[0], "Documento/Série: 000001/1");
    EXPECT_EQ(h[1], "Documento/Série: 000002/1 Vencimentos:  Data: 10/04/2024 Valor: R$ 250,00 Data: 10/05/2024 "
                    "Valor: R$ 1.000,00");
    EXPECT_EQ(h[2].size(), 400);
    EXPECT_TRUE(h[2].startsWith("Documento/Série: 000003/1 Vencimentos:  Data: 02/04/2024 Valor: R$ 1,00 Data: "
                                "03/04/2024"));
    EXPECT_FALSE(dm->quParcelas.isActive());
}

// "Exceto Cancelados" opens ticked and leaves out the documents marked "CA"
// (trimmed, in any case); unticked they post, each named in the run's list.
TEST_F(FaturamentoTest, CancelledDocumentsPostOnlyWhenAskedAndAreNamed)
{
    documento("000001", "10");
    documento("000002", "20", false, "01", "CA");
    documento("000003", "30", false, "01", "ca");
    TfmCtbRotinaMensal& f = abrir();
    EXPECT_TRUE(f.ckFatExcetoCancelado->isChecked());
    EXPECT_EQ(listados(f), QStringList{"000001"});
    importar(f);
    EXPECT_EQ(lancamentos(), 2);
    EXPECT_EQ(linhas("000002"), QStringList{});
    f.ckFatExcetoCancelado->setChecked(false);
    EXPECT_EQ(listados(f), (QStringList{"000001", "000002", "000003"}));
    driver.expectLongText("Documentos cancelados do faturamento lançados (2):\n"
                          "Documento 000002, série 1: cancelada, lançada porque 'Exceto Cancelados' está desmarcado.\n"
                          "Documento 000003, série 1: cancelada, lançada porque 'Exceto Cancelados' está desmarcado.");
    importar(f);
    EXPECT_EQ(linhas("000002").size(), 2);
    EXPECT_EQ(linhas("000003").size(), 2);
}

// A denied invoice (MEDENEGADO "S", in any case) counts in no register: no run
// posts it, whatever the movement or "Exceto Cancelados", the search leaves it
// out and each run lists it with its reason; denied over cancelled. A second
// run replaces the sound ones and still posts none of the denied.
TEST_F(FaturamentoTest, ADeniedInvoiceIsNeverPostedAndIsListedWithItsReason)
{
    const QDate dia(2024, 3, 10);
    documento("000100", "10");
    documento("000101", "801,01", false, "01", {}, dia, "S");
    documento("000102", "1.002,02", false, "01", {}, dia, "s");
    documento("000103", "5,03", false, "01", "CA", dia, "S");
    documento("000104", "20", false, "01", "CA");  // cancelled, not denied: the user's choice
    documento("000105", "40", false, "01", {}, dia, "N");
    documento("000200", "30", true);
    documento("000201", "201,11", true, "01", {}, dia, "S");
    dm->IBTransaction1().commitRetaining();
    // Rows per document of the lot, read here.
    auto postados = [this] {
        db::Statement s(dm->Database1, "select trim(LCDOCUMENTO) || ' ' || count(*) from ACBM19LC where LCLOTE = 800 "
                                       "group by LCDOCUMENTO order by LCDOCUMENTO");
        s.execute();
        QStringList out;
        while (s.fetch())
            out << s.value(0).asString();
        return out;
    };
    const struct Caso {
        int tipo;
        bool excetoCancelados;
        QStringList listados, lista, postados;  // the search, the run's list, rows per document after two runs
    } casos[] = {
        {0, false, {"000100", "000104", "000105"},
         {"Documento 000101, série 1: denegada.", "Documento 000102, série 1: denegada.",
          "Documento 000103, série 1: denegada."},
         {"000100 2", "000104 2", "000105 2"}},
        {0, true, {"000100", "000105"},
         {"Documento 000101, série 1: denegada.", "Documento 000102, série 1: denegada."},
         {"000100 2", "000105 2"}},
        {1, false, {"000200"}, {"Documento 000201, série 1: denegada."}, {"000200 2"}},
        {1, true, {"000200"}, {"Documento 000201, série 1: denegada."}, {"000200 2"}},
    };
    TfmCtbRotinaMensal& f = abrir();
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.tipo).arg(c.excetoCancelados).toStdString());
        exec("delete from ACBM19LC where LCLOTE = 800");
        dm->IBTransaction1().commitRetaining();
        f.rgFatTipo->setItemIndex(c.tipo);
        f.ckFatExcetoCancelado->setChecked(c.excetoCancelados);
        EXPECT_EQ(listados(f), c.listados);
        for (int vez = 0; vez < 2; ++vez) {
            driver.expectLongText(QStringLiteral("Documentos do faturamento não importados (%1):\n").arg(c.lista.size()) +
                                  c.lista.join(u'\n'));
            importar(f);
        }
        EXPECT_EQ(postados(), c.postados);
        // None of the denied figures reached the books.
        EXPECT_EQ(scalar("select count(*) from ACBM19LC where LCLOTE = 800 and (LCVALORDEBITO in (801.01, 1002.02, "
                         "5.03, 201.11) or LCVALORCREDITO in (801.01, 1002.02, 5.03, 201.11))")
                      .asInt(),
                  0);
    }
}

// Documents 000001 (10/03), 000002 (05/04) and 000003 (20/04), as exits and as
// entries, posted over March and April by a run that stopped at the third
// document and was run again, by a run twice in a row, and again with March
// locked meanwhile: refused over a range holding March; over April, 000001
// (moved to April since) keeps its March pair and is named, the others are
// replaced. After each, every document holds one pair of its total, on its
// date, in the lot, as the test's SQL reads the documents: none lost, none doubled.
TEST_F(FaturamentoTest, ARunRunAgainReplacesWhatEarlierRunsPostedForEachDocument)
{
    // The rows of the lot, and the rows the documents call for: 000001's pair
    // stays on 10/03 once it moved.
    auto postados = [this] {
        db::Statement s(dm->Database1,
                        "select trim(LCDOCUMENTO) || ' ' || LCTIPO || ' ' || PCCODIGO || ' ' || LCVALORDEBITO || ' ' "
                        "|| LCVALORCREDITO || ' ' || LCDATALANCAMENTO || ' ' || LCLOTE || ' ' || LCMOVIMENTOTIPO "
                        "from ACBM19LC where PACODIGO = 1 and LCMOVIMENTOTIPO in ('CR', 'CP') order by 1");
        s.execute();
        return LinhasLidas(s);
    };
    auto esperados = [this](const QStringList& documentos) {
        db::Statement s(dm->Database1,
                        "select * from (select trim(m.DOCUMENTO) || ' ' || l.LADO || ' ' || "
                        "iif(l.LADO = 'P', cast(o.CTA_CONTABIL as varchar(10)), trim(coalesce(c.CONTA_CONTABIL, f.FCTACTB))) "
                        "|| ' ' || "
                        "iif((l.LADO = 'P') = (m.ENTRADA_SAIDA = 'E'), m.TOTAL_DOC, 0 * m.TOTAL_DOC) || ' ' || "
                        "iif((l.LADO = 'P') = (m.ENTRADA_SAIDA = 'E'), 0 * m.TOTAL_DOC, m.TOTAL_DOC) || ' ' || "
                        "iif(m.DOCUMENTO = '000001' and m.DATA = '2024-04-01', cast('2024-03-10' as date), m.DATA) "
                        "|| ' 800 ' || iif(m.ENTRADA_SAIDA = 'S', 'CR', 'CP') as LINHA "
                        "from ACEM1401 m join AFVC0901 o on o.COD_OP = m.OPERACAO_DOC "
                        "cross join (select 'P' as LADO from rdb$database union all "
                        "select 'C' from rdb$database) l "
                        "left join AUGC0301 c on c.CODIGO_CLIENTE = m.COD_CLI and m.ENTRADA_SAIDA = 'S' "
                        "left join AUGC0501 f on f.FCOD = m.COD_CLI and m.ENTRADA_SAIDA = 'E') order by 1");
        s.execute();
        QStringList out;
        for (const QString& l : LinhasLidas(s))
            if (documentos.contains(l.left(6)))
                out << l;
        return out;
    };
    const QStringList todos{"000001", "000002", "000003"};
    for (int tipo : {0, 1}) {
        SCOPED_TRACE(tipo == 0 ? "exits" : "entries");
        exec("delete from AUGC03BP");
        commit();
        exec("delete from ACBM19LC where LCMOVIMENTOTIPO in ('CR', 'CP')");
        exec("delete from ACEM14IT");
        exec("delete from ACEM1401");
        const bool entrada = tipo == 1;
        documento("000001", "10,01", entrada, "01", {}, QDate(2024, 3, 10));
        documento("000002", "20,02", entrada, "01", {}, QDate(2024, 4, 5));
        documento("000003", "30,03", entrada, "01", {}, QDate(2024, 4, 20));
        TfmCtbRotinaMensal& f = abrir(tipo);
        f.mdFatFinal->setStoredText("30/04/24");

        recusarEscrita("ACBM19LC", "before insert", "new.LCDOCUMENTO = '000003' and new.LCTIPO = 'C'");
        clicarEsperando(f.bbExecutar, "falha forçada", true);
        aceitarEscritas();
        EXPECT_EQ(postados(), esperados({"000001", "000002"}));
        importar(f);
        EXPECT_EQ(postados(), esperados(todos));

        importar(f);
        EXPECT_EQ(postados(), esperados(todos));

        exec("insert into AUGC03BP (PACODIGO, BPMODULO, BPDATAINICIAL, BPDATAFINAL) "
             "values (1, 'CB', '2024-03-01', '2024-03-31')");
        commit();
        clicarEsperando(f.bbExecutar,
                        "Período bloqueado para alterações: 01/03/2024 a 31/03/2024. Nada foi lançado nem excluído.",
                        false);
        EXPECT_EQ(postados(), esperados(todos));
        exec("update ACEM1401 set DATA = '2024-04-01' where DOCUMENTO = '000001'");
        commit();
        f.mdFatInicial->setStoredText("01/04/24");
        driver.expectLongText("Documentos do faturamento não importados (1):\nDocumento 000001, série 1: lançamentos "
                              "anteriores em período bloqueado (01/03/2024 a 31/03/2024); não lançado novamente.");
        importar(f);
        EXPECT_EQ(postados(), esperados(todos));
        // Each pair carries its document's key, by which the runs found it.
        EXPECT_EQ(scalar("select count(*) from ACBM19LC l join ACEM1401 m on l.LCFATURAMENTO = rpad(m.DOCUMENTO, 6) "
                         "|| rpad(m.COD_CLI, 5) || rpad(m.SERIE_DOC, 2) || rpad(m.OPERACAO_DOC, 5) || "
                         "rpad(m.LOCAL_DOC, 2) and trim(l.LCDOCUMENTO) = trim(m.DOCUMENTO) where l.PACODIGO = 1")
                      .asInt(),
                  6);
        f.Close();
    }
}

// The checks before anything is read: a start day there, not before the
// processing date, a whole lot.
TEST_F(FaturamentoTest, TheImportRefusesAMissingOrEarlyStartAndABadLot)
{
    documento("000001", "10");
    struct Caso {
        const char *inicio, *lote, *mensagem;
        bool erro;
    } casos[] = {
        {"  /  /  ", "800", "Data informada inválida.", false},
        {"31/02/24", "800", "Data informada inválida.", false},
        {"29/02/24", "800", "Você não pode fazer lançamento com data anterior a data de processamento.", false},
        {"01/03/24", "8x", "Número do Lote Inválido.", true},
    };
    TfmCtbRotinaMensal& f = abrir();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        f.mdFatInicial->setStoredText(c.inicio);
        f.edFatLote->setText(c.lote);
        clicarEsperando(f.bbExecutar, c.mensagem, c.erro);
    }
    EXPECT_EQ(lancamentos(), 0);
    EXPECT_TRUE(auditLines("ACBM19LC").isEmpty());
}

// A failure on the second row of the third document keeps the first two
// documents whole and leaves nothing of the third.
TEST_F(FaturamentoTest, AFailureInTheThirdDocumentKeepsTheFirstTwoWhole)
{
    documento("000001", "10");
    documento("000002", "20");
    documento("000003", "30");
    recusarEscrita("ACBM19LC", "before insert", "new.LCDOCUMENTO = '000003' and new.LCTIPO = 'C'");
    TfmCtbRotinaMensal& f = abrir();
    clicarEsperando(f.bbExecutar, "falha forçada", true);
    EXPECT_EQ(linhas("000001").size(), 2);
    EXPECT_EQ(linhas("000002").size(), 2);
    EXPECT_EQ(linhas("000003"), QStringList{});
    EXPECT_FALSE(dm->quParcelas.isActive());
    aceitarEscritas();
}

// A document whose account takes no entries (another clerk made it synthetic)
// stops the run before any document is posted, each such account named with its
// first document; the run, once the account is mended, posts every document once.
TEST_F(FaturamentoTest, AnAccountThatTakesNoEntriesStopsTheRunBeforeTheFirstDocument)
{
    for (const char* numero : {"000001", "000002", "000003", "000004"})
        documento(numero, "10");
    test::Parceiro p;
    p.codigo = "C0002";
    fx->cliente(p);
    exec("update AUGC0301 set CONTA_CONTABIL = '37' where CODIGO_CLIENTE = 'C0002'");
    exec("update ACEM1401 set COD_CLI = 'C0002' where DOCUMENTO in ('000003', '000004')");
    // A third operation on account 37 as well: its document names 37 on both sides, once.
    fx->operacao({.codigo = "503", .cfop = "05103", .tipo = "1", .contaContabil = 37});
    exec("update ACEM1401 set OPERACAO_DOC = '503' where DOCUMENTO = '000004'");
    commit();
    TfmCtbRotinaMensal& f = abrir();
    clicarEsperando(f.bbExecutar,
                    "Conta Inválida. Lançamentos devem ser realizados apenas em contas analíticas.\r"
                    "Conta 37: documento 000003, série 1 e mais 1.",
                    true);
    EXPECT_EQ(lancamentos(), 0);
    exec("update AUGC0301 set CONTA_CONTABIL = '9' where CODIGO_CLIENTE = 'C0002'");
    exec("update AFVC0901 set CTA_CONTABIL = 36 where COD_OP = '503'");
    commit();
    importar(f);
    for (const char* numero : {"000001", "000002", "000003", "000004"})
        EXPECT_EQ(linhas(numero).size(), 2) << numero;
}

// The tab from the keyboard, in reading order, and its picture.
TEST_F(FaturamentoTest, TheTabWalksFromTheKeyboard)
{
    documento("000001", "10");
    TfmCtbRotinaMensal& f = abrir();
    listados(f);
    const QStringList percurso = test::tabWalk(f);
    EXPECT_EQ(percurso, QStringList({"qt_tabwidget_tabbar", "edFatCtaCtbInicial", "sbFatPesqCtaCtb",
                                     "edFatCtaCtbFinal", "mdFatInicial", "mdFatFinal", "edFatLote", "sbFatPesqLote",
                                     "rgFatTipo0", "ckFatExcetoCancelado", "dbgdFatRegEnc", "bbPesquisar",
                                     "bbExecutar", "bbRelatorio", "bbSair"}));
    EXPECT_EQ(test::notReached(f, percurso), QStringList{});
    QDir().mkpath(CTB_SCREENSHOT_DIR);
    EXPECT_TRUE(f.grab().save(QString(CTB_SCREENSHOT_DIR) + "/rotina_mensal_faturamento.png"));
}
