#include "Connection.h"
#include "Controls.h"
#include "DbGrid.h"
#include "FiscalFixture.h"
#include "ImportacaoFixture.h"
#include "TestDirs.h"
#include "UiDriver.h"
#include "uCtbRotinaMensal.h"
#include "uTextos.h"

using namespace ctb;
using namespace ctb::monthly_routines;

namespace {

const QString kMarca = QStringLiteral("[TfmCtbRotinaMensal.ImportarLivroDetalhado]");

}  // namespace

class LivroDetalhadoTest : public ImportacaoTest {
protected:
    void SetUp() override
    {
        ImportacaoTest::SetUp();
        if (IsSkipped())
            return;
        livroComParceiros();
        livroDetalhadoConfigurado();
    }
    TfmCtbRotinaMensal& abrir() { return abrirLivroDetalhado(); }
    void pesquisar(TfmCtbRotinaMensal& f)
    {
        f.bbPesquisar->click();
        driver.verify();
    }
    void importar(TfmCtbRotinaMensal& f, const QString& nota = {})
    {
        driver.expectWarning("Operação realizada com sucesso\r" + nota);
        f.bbExecutar->click();
        driver.verify();
    }
    // The postings of the lot as "debit/credit=cents", in posting order.
    QStringList postagens(int lote)
    {
        db::Statement s(dm->Database1,
                        "select d.PCCODIGO, c.PCCODIGO, cast(d.LCVALORDEBITO * 100 as integer) from ACBM19LC d join "
                        "ACBM19LC c on c.LCRECODIGO = d.LCRECODIGO and c.PACODIGO = d.PACODIGO and c.LCVALORCREDITO "
                        "> 0 where d.LCLOTE = :l and d.LCVALORDEBITO > 0 order by d.LCSEQUENCIA");
        s.setParam("l", lote);
        s.execute();
        QStringList out;
        while (s.fetch())
            out << QStringLiteral("%1/%2=%3").arg(s.value(0).asInt()).arg(s.value(1).asInt()).arg(s.value(2).asInt());
        return out;
    }
    QStringList historicos(int lote)
    {
        db::Statement s(dm->Database1, "select LCHISTORICO from ACBM19LC where LCLOTE = :l and LCVALORDEBITO > 0 "
                                       "order by LCSEQUENCIA");
        s.setParam("l", lote);
        s.execute();
        QStringList out;
        while (s.fetch())
            out << s.value(0).asString();
        return out;
    }
    // The report's rows of missing links as "TIPO|CODIGO".
    QStringList semVinculo(TfmCtbRotinaMensal& f)
    {
        QStringList out;
        db::ClientDataSet& l = f.cdsContasSemVinculo;
        for (l.first(); !l.eof(); l.next())
            out << l.fieldByName("TIPO").asString() + "|" + l.fieldByName("CODIGO").asString();
        return out;
    }
    // Runs the import expecting the report of missing links.
    void importarComFaltas(TfmCtbRotinaMensal& f)
    {
        driver.expectForm("fmVisualizadorRelatorio", [](ui::Form&) {});
        f.bbExecutar->click();
        driver.verify();
    }
    int lote(TfmCtbRotinaMensal& f) { return f.EdLoteDet->text().toInt(); }
    qint64 lancamentosLF() { return scalar("select count(*) from ACBM19LC where LCMOVIMENTOTIPO = 'LF'").asInt(); }
};

TEST_F(LivroDetalhadoTest, TheSearchSumsTheItemsPerLineAndCfopUnderTheTabsFilters)
{
    const int venda = documento("S", "C0001", "501", "000100");
    documento("E", "F0001", "101", "000200");
    // A second item of the sale under another CFOP, and a third that is cancelled.
    const int nf = int(scalar("select FMNFCODIGO from ALFM2001 where CODIGO = :c", {{"c", venda}}).asInt());
    for (const char* cancelado : {"N", "S"}) {
        test::ItemLivro i;
        i.documento = nf;
        const int item = fx->itemLivro(i);
        exec("update ALFM20IT set MEITCFOP = '909', FMITVALORCONTABIL = 0, FMITVALORCONTABILGERENCIAL = 70, "
             "FMITCANCELADO = :x where FMITCODIGO = :k",
             {{"x", cancelado}, {"k", item}});
    }
    commit();
    TfmCtbRotinaMensal& f = abrir();
    pesquisar(f);
    db::Query& q = f.QuLivroDet;
    EXPECT_FALSE(q.sql().contains("#FILTRO#", Qt::CaseInsensitive));
    EXPECT_EQ(q.fieldCount(), 44);
    QStringList linhas;
    for (q.first(); !q.eof(); q.next())
        linhas << q.fieldByName("NUMERO_DOCUMENTO").asString() + "/" + q.fieldByName("MEITCFOP").asString() + "=" +
                      QString::number(q.fieldByName("FMITVALORCONTABIL").asCurrency().raw() / 10000) + " " +
                      q.fieldByName("DATA_MOV_ENT").asDate().toString("dd") + " " +
                      q.fieldByName("CONTACREDITOESTOQUEOPER").asString();
    // By movement date: the entry's DATA_MOV_ENT (11th), the exit's DATA_DOC_FIS (12th); the
    // item whose accounting values sum to 0 shows its management value.
    EXPECT_EQ(linhas, (QStringList{"000200/101=100 11 ", "000100/501=100 12 13", "000100/909=70 12 13"}));
    EXPECT_EQ(f.LbTotal->text(), "Registro encontrados:3    ");
    EXPECT_EQ(f.DbgdLivroDet->column(2).title(), "Valor Contábil");
    EXPECT_EQ(q.fieldByName("FMITVALORCONTABIL").displayText(), "70,00");

    struct Caso {
        const char* nome;
        QString documento, operacoes;
        int movimento;
        QStringList esperadas;
    } casos[] = {
        {"documento", "000200", "", 2, {"000200/101"}},
        {"duas operações", "", "'501', '909'", 2, {"000100/501", "000100/909"}},
        {"saídas", "", "", 1, {"000100/501", "000100/909"}},
        {"entradas", "", "", 0, {"000200/101"}},
        {"operação inexistente", "", "'999'", 2, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        f.EdDocLivroDet->setText(c.documento);
        f.edOpDet->setText(c.operacoes);
        f.EdTipoMovDet->setItemIndex(c.movimento);
        pesquisar(f);
        QStringList achadas;
        for (q.first(); !q.eof(); q.next())
            achadas << q.fieldByName("NUMERO_DOCUMENTO").asString() + "/" + q.fieldByName("MEITCFOP").asString();
        EXPECT_EQ(achadas, c.esperadas);
    }

    // A hostile list never reaches the statement: refused, the last rows stay.
    f.edOpDet->setText("'501') or 1=1 --");
    driver.expectWarning("Lista de operações inválida.");
    pesquisar(f);
    EXPECT_EQ(q.recordCount(), 0);
    f.edOpDet->clear();

    const struct {
        QString inicio, fim, local, mensagem;
    } recusas[] = {
        {"01/03/24", "31/03/24", " ", "Local inválido."},
        {"  /  /  ", "31/03/24", "01", "Data inicial inválida."},
        {"01/03/24", "32/03/24", "01", "Data final inválida."},
    };
    for (const auto& r : recusas) {
        f.DeDataIniDet->setStoredText(r.inicio);
        f.DeDataFimDet->setStoredText(r.fim);
        f.edLocalDet->setText(r.local);
        driver.expectWarning(r.mensagem);
        pesquisar(f);
    }
}

// The pick list appends quoted codes; the label proposes the lot after the highest
// of any company; the title click sorts.
TEST_F(LivroDetalhadoTest, ThePickListTheLotLabelAndTheTitleClick)
{
    documento("S", "C0001", "501", "000100");
    documento("S", "C0001", "909", "000300");
    TfmCtbRotinaMensal& f = abrir();
    for (const char* codigo : {"501", "909"}) {
        driver.expectForm("fmPesquisaGeral", [codigo](ui::Form& s) {
            EXPECT_EQ(s.caption(), "Pesquisa de Operações");
            s.findChild<ui::Edit*>("edFiltro")->setText(codigo);
            s.findChild<ui::DbGrid*>("dbgdPesquisa")->OnDblClick();
        }, ui::ModalResult::None);
        f.btPesqLFConversao->click();
        driver.verify();
    }
    EXPECT_EQ(f.edOpDet->text(), "'501', '909'");

    exec("insert into ACBM19LC (LCSEQUENCIA, PACODIGO, PCCODIGO, LCLOTE, LCDATALANCAMENTO, LCVALORDEBITO) "
         "values (gen_id(GEN_LCSEQUENCIA, 1), 2, 1, 4711, '2024-03-01', 1)");
    commit();
    f.LbLote->OnClick();
    EXPECT_EQ(f.EdLoteDet->text(), "4712");

    pesquisar(f);
    ASSERT_EQ(f.QuLivroDet.recordCount(), 2);
    f.DbgdLivroDet->OnTitleClick(0);
    f.DbgdLivroDet->OnTitleClick(0);
    f.QuLivroDet.first();
    EXPECT_EQ(f.QuLivroDet.fieldByName("NUMERO_DOCUMENTO").asString(), "000300");
}

TEST_F(LivroDetalhadoTest, TheImportRefusesItsArgumentsInOrder)
{
    documento("S", "C0001", "501");
    TfmCtbRotinaMensal& f = abrir();
    exec("insert into ACBM19LC (LCSEQUENCIA, PACODIGO, PCCODIGO, LCLOTE, LCDATALANCAMENTO, LCVALORDEBITO) "
         "values (gen_id(GEN_LCSEQUENCIA, 1), 2, 1, 900, '2024-03-01', 1)");
    commit();
    const struct {
        QString inicio, lote, destino, mensagem;
    } casos[] = {
        {"  /  /  ", "901", "1", "Data inicial inválida."},
        {"29/02/24", "901", "1", "Você não pode fazer lançamento com data anterior a data de processamento."},
        {"01/03/24", "", "1", "Lote destino inválido."},
        {"01/03/24", "9x", "1", "Lote destino inválido."},
        {"01/03/24", "900", "1", "Lote destino já existente."},  // another company's lot
        {"01/03/24", "901", "0", "Local destino inválido."},
        {"01/03/24", "901", "a", "Local destino inválido."},
        {"01/03/24", "901", "77", "Local destino não existe."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensagem.toStdString());
        f.DeDataIniDet->setStoredText(c.inicio);
        f.EdLoteDet->setText(c.lote);
        f.EdLocalDestinoDet->setText(c.destino);
        driver.expectWarning(c.mensagem);
        f.bbExecutar->click();
        driver.verify();
    }
    EXPECT_EQ(lancamentosLF(), 0);
    // Nothing selected: said, nothing posted.
    f.DeDataIniDet->setStoredText("01/03/24");
    f.EdLocalDestinoDet->setText("1");
    f.LbLote->OnClick();
    EXPECT_EQ(f.EdLoteDet->text(), "901");
    f.EdDocLivroDet->setText("999999");
    driver.expectWarning("Você deve realizar a pequisa antes da importação");
    f.bbExecutar->click();
    driver.verify();
    EXPECT_TRUE(traceOf(kMarca).contains("Não retornou nada na pesquisa"));
    // The label's lot is accepted.
    f.EdDocLivroDet->clear();
    importar(f);
    EXPECT_EQ(postagens(901).size(), 4);
}

TEST_F(LivroDetalhadoTest, MissingAccountsAreListedAndNothingIsPosted)
{
    // One customer with a zero account on three documents; a supplier without any link.
    for (const char* n : {"000001", "000002", "000003"})
        documento("S", "C0001", "501", n);
    fx->fornecedor({.codigo = "F0009", .nome = "Sem Vínculo"});
    documento("E", "F0009", "101", "000004");
    exec("update ACXC94XP set PCCODIGODEBITO = 0, PCCODIGOCREDITO = null where XPID = 'S'");
    // The sale's stock credit 0; ICMS without any link; PIS with a zero purchase debit.
    exec("update ACXC94XP set PCCODIGOCREDITOESTOQUE = 0 where XPID = 'T' and OFCODIGO = '501'");
    exec("delete from ACXC94XP where XPID = 'I' and XPOBSERVACAO = 'ICMS'");
    exec("update ACXC94XP set PCCODIGODEBITOESTOQUE = 0, PCCODIGODEBITODEVOLUCAOCOMPRA = 0 where XPID = 'I' and "
         "XPOBSERVACAO = 'PIS'");
    commit();
    TfmCtbRotinaMensal& f = abrir();
    importarComFaltas(f);
    QStringList esperadas;
    for (const char* n : {"000001", "000002", "000003"}) {
        Q_UNUSED(n);
        esperadas << "Conta Débito Cliente|C0001" << "Conta Crédito Estoque Operação|501";
    }
    esperadas << "Conta Crédito de Venda ICMS|" << "Conta Débito de Venda ICMS|" << "Conta Crédito de Compra ICMS|"
              << "Conta Débito de Compra ICMS|" << "Conta Débito de Devolução ICMS|"
              << "Conta Crédito de Devolução ICMS|" << "Conta Débito de Compra PIS|";
    EXPECT_EQ(semVinculo(f), esperadas);
    EXPECT_EQ(lancamentosLF(), 0);
}

TEST_F(LivroDetalhadoTest, EachCaseIsPostedOnItsOwnAccounts)
{
    struct Caso {
        const char* nome;
        QString movimento, emitente, operacao;
        QString ajuste;  // run before the import
        QStringList postagens;
        QString rastro;  // a trace line of a posting not made
    } casos[] = {
        {"venda", "S", "C0001", "501", "", {"22/11=10000", "14/13=6000", "42/41=1800", "42/41=200"}, ""},
        {"compra sem crédito de estoque", "E", "F0001", "101", "", {"14/31=10000", "44/43=1800", "44/43=200"}, ""},
        {"devolução de venda", "E", "F0001", "201", "", {"12/22=10000", "14/13=5500", "46/45=1800", "46/45=200"}, ""},
        {"saída 9 sem contas de devolução de compra", "S", "C0001", "909", "",
         {"31/11=10000", "14/13=6000", "42/41=1800", "42/41=200"}, ""},
        {"saída 9 com contas de devolução de compra", "S", "C0001", "909",
         "update ACXC94XP set PCCODIGODEBITODEVOLUCAOCOMPRA = 48, PCCODIGOCREDITODEVOLUCAOCOMPRA = 47 where XPID = 'I'",
         {"31/11=10000", "14/13=6000", "48/47=1800", "48/47=200"}, ""},
        {"saída 8 com segundo tipo 9", "S", "C0001", "808", "", {"14/13=6000", "42/41=1800", "42/41=200"},
         "#CTB# Não Fez Lançamento, pois não é operação de saída. Valor:100,00"},
        {"venda sem conta do cliente", "S", "C0001", "501", "update ACXC94XP set PCCODIGODEBITO = null where XPID = 'S'",
         {"14/13=6000", "42/41=1800", "42/41=200"},
         "#CTB# Não Fez Lançamento, pois não está Configurado Conta Debito Cliente ou Conta Crédito Operação. "
         "Valor:100,00Documento:000100 Oper.:501"},
        {"PIS sem conta de débito de venda", "S", "C0001", "501",
         "update ACXC94XP set PCCODIGODEBITO = null where XPID = 'I' and XPOBSERVACAO = 'PIS'",
         {"22/11=10000", "14/13=6000", "42/41=1800"},
         "#CTB# Não Fez Lançamento, pois não está Configurado Conta credito PIS ou Conta debito PIS. "
         "Valor:2,00Documento:000100 Oper.:501"},
    };
    int linha = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("delete from ALFM2001");
        if (!c.ajuste.isEmpty())
            exec(c.ajuste);
        linha = documento(c.movimento, c.emitente, c.operacao);
        TfmCtbRotinaMensal& f = abrir();
        trace.clear();
        importar(f);
        EXPECT_EQ(postagens(lote(f)), c.postagens);
        if (!c.rastro.isEmpty())
            EXPECT_TRUE(traceOf(kMarca).contains(c.rastro)) << traceOf(kMarca).join('\n').toStdString();
        // Every entry of the lot: the destination company, the movement date, origin and links.
        EXPECT_EQ(scalar("select count(*) from ACBM19LC where LCLOTE = :l and (PACODIGO <> 1 or LCMOVIMENTOTIPO <> "
                         "'LF' or FMNFCODIGO <> :c or FMNFMEITCFOP <> :o or LCDATALANCAMENTO <> :d)",
                         {{"l", lote(f)}, {"c", linha}, {"o", c.operacao},
                          {"d", c.movimento == "S" ? QDate(2024, 3, 12) : QDate(2024, 3, 11)}})
                      .asInt(),
                  0);
        f.Close();
        // Each case's links as they were.
        exec("update ACXC94XP set PCCODIGODEBITODEVOLUCAOCOMPRA = null, PCCODIGOCREDITODEVOLUCAOCOMPRA = null where "
             "XPID = 'I'");
        exec("update ACXC94XP set PCCODIGODEBITO = 42 where XPID = 'I'");
        exec("update ACXC94XP set PCCODIGODEBITO = 22 where XPID = 'S'");
        exec("delete from ACBM19LC");
        commit();
    }
}

// A sale of two items against the items' own sums: its value, its cost and the eight
// taxes, each on its own link and with its own figure; every posting balances.
TEST_F(LivroDetalhadoTest, ThePostingsCarryTheItemsSums)
{
    const int linha = documento("S", "C0001", "501", "000100");
    const int nf = int(scalar("select FMNFCODIGO from ALFM2001 where CODIGO = :c", {{"c", linha}}).asInt());
    test::ItemLivro i;
    i.documento = nf;
    const int item = fx->itemLivro(i);
    exec("update ALFM20IT set MEITCFOP = '501', FMITVALORCONTABIL = 250.5, FMITCUSTOMEDIO = 120.25, "
         "FMITCUSTOCONSIDERADO = 99 where FMITCODIGO = :k",
         {{"k", item}});
    exec("update ALFM20IT set FMITICMSVALOR = coalesce(FMITICMSVALOR, 0) + 1.01, FMITICMSSTVALOR = 2.02, "
         "FMITIPIVALOR = 3.03, FMITPISVALOR = coalesce(FMITPISVALOR, 0) + 4.04, FMITCOFINSVALOR = 5.05, "
         "FMITVALORIRRF = 6.06, FMITVALORISSQN = 7.07, FMITVALORINSS = 8.08 where FMNFCODIGO = :n",
         {{"n", nf}});
    // Each tax's sale accounts of its own: debit 201.., credit 101.. in the list's
    // order, in the chart (an entry lands only on an account the chart holds).
    const QStringList nomes = ug::Impostos();
    for (int k = 0; k < nomes.size(); ++k) {
        exec("update ACXC94XP set PCCODIGODEBITO = :d, PCCODIGOCREDITO = :c where XPID = 'I' and XPOBSERVACAO = :n",
             {{"d", 201 + k}, {"c", 101 + k}, {"n", nomes[k]}});
        for (int conta : {201 + k, 101 + k})
            exec("insert into ACBC15PC (PCCODIGO, PCDESCRICAO, PCTIPO, PACODIGO) values (:c, 'Imposto', 'A', 1)",
                 {{"c", conta}});
    }
    commit();
    // The eighth tax posts the items' INSS value.
    const char* const colunas[] = {"FMITVALORCONTABIL", "FMITCUSTOMEDIO",  "FMITICMSVALOR",   "FMITICMSSTVALOR",
                                   "FMITIPIVALOR",      "FMITPISVALOR",    "FMITCOFINSVALOR", "FMITVALORIRRF",
                                   "FMITVALORISSQN",    "FMITVALORINSS"};
    QStringList contas{"22/11", "14/13"};
    for (int k = 0; k < nomes.size(); ++k)
        contas << QStringLiteral("%1/%2").arg(201 + k).arg(101 + k);
    QStringList esperadas;
    for (int k = 0; k < contas.size(); ++k)
        esperadas << contas[k] + "=" +
                         QString::number(scalar(QStringLiteral("select cast(sum(%1) * 100 as integer) from ALFM20IT "
                                                               "where FMNFCODIGO = :n and MEITCFOP = '501'")
                                                    .arg(colunas[k]),
                                                {{"n", nf}})
                                             .asInt());
    TfmCtbRotinaMensal& f = abrir();
    importar(f);
    EXPECT_EQ(postagens(lote(f)), esperadas);
    EXPECT_EQ(scalar("select count(*) from (select LCRECODIGO from ACBM19LC where LCLOTE = :l group by LCRECODIGO "
                     "having sum(coalesce(LCVALORDEBITO, 0)) <> sum(coalesce(LCVALORCREDITO, 0)))",
                     {{"l", lote(f)}})
                  .asInt(),
              0);
}

// A cancelled line (movement "C") is neither listed nor posted, with "Ambos" too.
TEST_F(LivroDetalhadoTest, ACancelledLineIsNeitherListedNorPosted)
{
    documento("S", "C0001", "501", "000100");
    const int cancelada = documento("C", "C0001", "501", "000300");
    exec("update ALFM20NF set FMNFINDOPERACAO = 'S'");
    commit();
    TfmCtbRotinaMensal& f = abrir();
    f.EdTipoMovDet->setItemIndex(2);
    pesquisar(f);
    ASSERT_EQ(f.QuLivroDet.recordCount(), 1);
    EXPECT_EQ(f.QuLivroDet.fieldByName("NUMERO_DOCUMENTO").asString(), "000100");
    importar(f);
    EXPECT_EQ(postagens(lote(f)).size(), 4);
    EXPECT_EQ(scalar("select count(*) from ACBM19LC where FMNFCODIGO = :c", {{"c", cancelada}}).asInt(), 0);
}

// A month of four sales of which the registers count one: a sound document, one
// denied later, one cancelled later and one whose line is flagged cancelled later
// (its document and items left sound). Posted while sound, then rerun into new
// lots: value, cost and every tax on each account are what the registers count,
// the rerun having taken out what the first run posted for the others, each
// listed with its reason; once the last sound one is denied too, a run with
// nothing to post still takes its postings out.
TEST_F(LivroDetalhadoTest, DocumentsThatDoNotCountAreNotPostedAndARerunTakesThemOut)
{
    const int sa = documento("S", "C0001", "501", "000100");
    const int denegada = documento("S", "C0001", "501", "000101");
    const int cancelada = documento("S", "C0001", "501", "000102");
    const int linhaCancelada = documento("S", "C0001", "501", "000103");
    auto nf = [this](int linha) {
        return scalar("select FMNFCODIGO from ALFM2001 where CODIGO = :c", {{"c", linha}}).asInt();
    };
    // Each account of a sale and the items' figure it carries: customer / revenue,
    // cost of sales / stock, and the eight taxes all on the links 42 / 41.
    const QString impostos = "coalesce(i.FMITICMSVALOR, 0) + coalesce(i.FMITICMSSTVALOR, 0) + "
                             "coalesce(i.FMITIPIVALOR, 0) + coalesce(i.FMITPISVALOR, 0) + "
                             "coalesce(i.FMITCOFINSVALOR, 0) + coalesce(i.FMITVALORIRRF, 0) + "
                             "coalesce(i.FMITVALORISSQN, 0) + coalesce(i.FMITVALORINSS, 0)";
    const struct {
        int conta;
        const char* lado;
        QString figura;
    } contas[] = {{22, "LCVALORDEBITO", "i.FMITVALORCONTABIL"}, {11, "LCVALORCREDITO", "i.FMITVALORCONTABIL"},
                  {14, "LCVALORDEBITO", "i.FMITCUSTOMEDIO"},    {13, "LCVALORCREDITO", "i.FMITCUSTOMEDIO"},
                  {42, "LCVALORDEBITO", impostos},              {41, "LCVALORCREDITO", impostos}};
    // The books against the registers in cents, account by account; the registers' rule
    // written out here: neither line nor document cancelled, the document not denied.
    auto conferir = [&](const char* quando) {
        SCOPED_TRACE(quando);
        QStringList livros, registros;
        for (const auto& c : contas) {
            livros << QStringLiteral("%1 %2").arg(c.conta).arg(
                scalar(QStringLiteral("select cast(coalesce(sum(%1), 0) * 100 as bigint) from ACBM19LC where "
                                      "LCMOVIMENTOTIPO = 'LF' and PCCODIGO = :c")
                           .arg(c.lado),
                       {{"c", c.conta}})
                    .asInt());
            registros << QStringLiteral("%1 %2").arg(c.conta).arg(
                scalar(QStringLiteral("select cast(coalesce(sum(%1), 0) * 100 as bigint) from ALFM20IT i join ALFM2001 l on l.FMNFCODIGO = "
                                      "i.FMNFCODIGO and l.FMAGRUPA = i.FMAGRUPA join ALFM20NF n on n.FMNFCODIGO = "
                                      "l.FMNFCODIGO where coalesce(l.FMCANCELADO, 'N') <> 'S' and "
                                      "coalesce(n.FMNFCANCELADO, 'N') <> 'S' and coalesce(n.FMNFCODSITUACAO, "
                                      "l.FMCODSITUACAO, '') <> '04'")
                           .arg(c.figura))
                    .asInt());
        }
        EXPECT_EQ(livros, registros);
    };
    TfmCtbRotinaMensal& f = abrir();
    const int primeiro = lote(f);
    importar(f);
    conferir("todos sãos");
    EXPECT_EQ(scalar("select sum(LCVALORCREDITO) from ACBM19LC where LCMOVIMENTOTIPO = 'LF' and PCCODIGO = 11").asString(),
              "400.0000");

    exec("update ALFM20NF set FMNFCODSITUACAO = '04' where FMNFCODIGO = :n", {{"n", nf(denegada)}});
    exec("update ALFM20NF set FMNFCANCELADO = 'S' where FMNFCODIGO = :n", {{"n", nf(cancelada)}});
    exec("update ALFM2001 set FMCANCELADO = 'S' where CODIGO = :c", {{"c", linhaCancelada}});
    commit();
    const QString jaImportado = QStringLiteral(" Documento 000100 já foi importado para a contabilidade no lote %1.\r")
                                    .arg(primeiro);
    const QString lista = "Documento 000101, série 1: denegada.%1\r"
                          "Documento 000102, série 1: cancelada.%1\r"
                          "Documento 000103, série 1: cancelada.%1\r";
    const QString excluidos = QStringLiteral(" Lançamentos anteriores do lote %1 excluídos.").arg(primeiro);
    for (int vez = 2; vez <= 3; ++vez) {
        SCOPED_TRACE(vez);
        f.LbLote->OnClick();
        driver.expectQuestion(jaImportado + " Deseja continuar o lançamento dos demais registros?", "Sim");
        importar(f, jaImportado + lista.arg(vez == 2 ? excluidos : QString()));
        conferir("três fora dos registros");
        EXPECT_EQ(scalar("select count(*) from ACBM19LC where LCLOTE = :l", {{"l", lote(f)}}).asInt(), 0);
        for (int linha : {denegada, cancelada, linhaCancelada})
            EXPECT_EQ(scalar("select count(*) from ACBM19LC where FMNFCODIGO = :c", {{"c", linha}}).asInt(), 0);
        EXPECT_EQ(scalar("select count(*) from ACBM19LC where FMNFCODIGO = :c", {{"c", sa}}).asInt(), 8);
    }

    // Nothing left to post: the run still takes the last one's postings out.
    exec("update ALFM20NF set FMNFCODSITUACAO = '04' where FMNFCODIGO = :n", {{"n", nf(sa)}});
    commit();
    f.LbLote->OnClick();
    importar(f, "Documento 000100, série 1: denegada." + excluidos + "\r" + lista.arg(QString()));
    conferir("nenhum nos registros");
    EXPECT_EQ(scalar("select count(*) from ACBM19LC where LCMOVIMENTOTIPO = 'LF'").asInt(), 0);
}

// The template's markers in the value and cost histories; the taxes keep their fixed texts.
TEST_F(LivroDetalhadoTest, TheTemplateGivesTheValueAndCostHistories)
{
    exec("update AFVC0901 set OFCTBHISTORICOPADRAO = 'NF #NRONOTA# #NOMECLIENTE/FORNECEDOR##REF A NF NRONOTA#' "
         "where COD_OP = '501'");
    dm->GravarConfigEmpresa("SERIES_NFSE", "S1");
    const int linha = documento("S", "C0001", "501", "000100", "S1");
    exec("update ALFM20NF set MENFEDOCUMENTO = 'NFSE77' where FMNFCODIGO = (select FMNFCODIGO from ALFM2001 where "
         "CODIGO = :c)",
         {{"c", linha}});
    commit();
    TfmCtbRotinaMensal& f = abrir();
    importar(f);
    const QString modelo = "NF NFSE77 Cliente Um REF A NF NRO 000100";
    EXPECT_EQ(historicos(lote(f)), (QStringList{modelo, modelo, "Débito ICMS Venda. Documento:000100 Oper.:501",
                                                "Débito PIS Venda. Documento:000100 Oper.:501"}));
    f.Close();

    // Without a template, the fixed texts; a series that is no service series keeps the document number.
    exec("update AFVC0901 set OFCTBHISTORICOPADRAO = null where COD_OP = '501'");
    exec("delete from ACBM19LC");
    commit();
    TfmCtbRotinaMensal& g = abrir();
    importar(g);
    EXPECT_EQ(historicos(lote(g)).mid(0, 2),
              (QStringList{"Débito Conta Cliente. Documento:000100 Oper.:501",
                           "Débito Conta CMV. Documento:000100 Oper.:501"}));
}

TEST_F(LivroDetalhadoTest, RowsAlreadyImportedAreAskedOnceAndSkipped)
{
    documento("S", "C0001", "501", "000001");
    documento("S", "C0001", "501", "000002");
    TfmCtbRotinaMensal& f = abrir();
    const int primeiro = lote(f);
    importar(f);
    EXPECT_EQ(postagens(primeiro).size(), 8);
    documento("S", "C0001", "501", "000003");
    f.LbLote->OnClick();
    const int segundo = lote(f);
    driver.expectQuestion(" Documento 000001 já foi importado para a contabilidade no lote " +
                              QString::number(primeiro) + ".\r Deseja continuar o lançamento dos demais registros?",
                          "Sim");
    importar(f, " Documento 000001 já foi importado para a contabilidade no lote " + QString::number(primeiro) +
                    ".\r Documento 000002 já foi importado para a contabilidade no lote " + QString::number(primeiro) +
                    ".\r");
    EXPECT_EQ(postagens(segundo).size(), 4);

    // "Não": stops, the rows posted before stay.
    documento("S", "C0001", "501", "000000");  // earlier in the order? same date: by code, posted first
    exec("update ALFM2001 set DATA_DOC_FIS = '2024-03-05' where NUMERO_DOCUMENTO = '000000'");
    commit();
    f.LbLote->OnClick();
    const int terceiro = lote(f);
    driver.expectQuestion("Deseja continuar o lançamento dos demais registros?", "Não");
    driver.expectWarning("Importação Cancelada pelo Usuário");
    f.bbExecutar->click();
    driver.verify();
    EXPECT_EQ(postagens(terceiro).size(), 4);
    EXPECT_TRUE(traceOf(kMarca).contains("Importação Cancelada pelo Usuário"));
}

// A failure at a row's fourth posting leaves none of that row; the rerun posts it without asking.
TEST_F(LivroDetalhadoTest, ARowsPostingsStandOrFallTogether)
{
    const int linha = documento("S", "C0001", "501", "000001");
    recusarEscrita("ACBM19LC", "before insert", "new.LCHISTORICO starting with 'Débito PIS'");
    TfmCtbRotinaMensal& f = abrir();
    driver.expectError("falha forçada");
    f.bbExecutar->click();
    driver.verify();
    EXPECT_EQ(scalar("select count(*) from ACBM19LC where FMNFCODIGO = :c", {{"c", linha}}).asInt(), 0);

    aceitarEscritas();
    f.LbLote->OnClick();
    importar(f);
    EXPECT_EQ(postagens(lote(f)).size(), 4);
}

// The tab from the keyboard in reading order, and its picture.
TEST_F(LivroDetalhadoTest, TheTabWalksFromTheKeyboard)
{
    documento("S", "C0001", "501");
    TfmCtbRotinaMensal& f = abrir();
    pesquisar(f);
    const QStringList percurso = test::tabWalk(f);
    // The last of ten tabs is active: the tab bar's left scroll arrow is a stop of its own.
    EXPECT_EQ(percurso, QStringList({"qt_tabwidget_tabbar", "ScrollLeftButton", "DeDataIniDet", "DeDataFimDet", "edLocalDet",
                                     "EdDocLivroDet", "EdTipoMovDet", "edOpDet", "btPesqLFConversao", "LbLote", "EdLoteDet",
                                     "EdLocalDestinoDet", "DbgdLivroDet", "bbPesquisar", "bbExecutar", "bbRelatorio",
                                     "bbSair"}));
    EXPECT_TRUE(test::notReached(f, percurso).isEmpty()) << test::notReached(f, percurso).join(", ").toStdString();
    EXPECT_TRUE(f.grab().save(QString(CTB_SCREENSHOT_DIR) + "/livro_fiscal_detalhado.png"));
}

// Two clerks starting imports at once, each taking the "next free lot" before
// either has posted (the other's rows not committed yet): two lots, each above
// every lot stored, so neither import nor a deletion by lot touches the other's rows.
TEST_F(LivroDetalhadoTest, TwoImportsStartedAtOnceTakeTwoLots)
{
    exec("insert into ACBM19LC (LCSEQUENCIA, PACODIGO, PCCODIGO, LCLOTE, LCDATALANCAMENTO, LCVALORDEBITO) "
         "values (gen_id(GEN_LCSEQUENCIA, 1), 1, 5, 4711, '2024-03-01', 1)");
    commit();
    TfmCtbRotinaMensal& f = abrir();
    f.LbLote->OnClick();
    const int primeiro = f.EdLoteDet->text().toInt();
    EXPECT_GT(primeiro, 4711);
    // The first clerk's import under way, on another attachment.
    db::Connection b(params);
    b.open();
    b.execute("insert into ACBM19LC (LCSEQUENCIA, PACODIGO, PCCODIGO, LCLOTE, LCDATALANCAMENTO, LCVALORDEBITO) "
              "values (gen_id(GEN_LCSEQUENCIA, 1), 1, 5, :l, '2024-03-01', 1)",
              {{"l", primeiro}});
    // The fiscal-book import's label and this one's again: lots of their own.
    f.Label13->OnClick();
    const int segundo = f.edImpLocalDest->text().toInt();
    f.LbLote->OnClick();
    const int terceiro = f.EdLoteDet->text().toInt();
    EXPECT_GT(segundo, primeiro);
    EXPECT_GT(terceiro, segundo);
    b.shared().commit();
    // Lots stored later by hand are passed over too.
    exec("insert into ACBM19LC (LCSEQUENCIA, PACODIGO, PCCODIGO, LCLOTE, LCDATALANCAMENTO, LCVALORDEBITO) "
         "values (gen_id(GEN_LCSEQUENCIA, 1), 1, 5, 9000, '2024-03-01', 1)");
    commit();
    f.LbLote->OnClick();
    EXPECT_GT(f.EdLoteDet->text().toInt(), 9000);
}
