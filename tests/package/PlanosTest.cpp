// The plans of the heavy statements, on a database with every schema script
// and two years of data: the SINTEGRA records with the stock and cost lookups
// of record 74, the register and assessment loaders (by line and by item; the
// GIA's totals by CFOP among them), the entry and book-line searches, the
// conversion's selection, the stored balances' rebuild of both report
// windows and every layout of the entry export. Each statement the routines send the engine is
// watched as it is prepared, and its plan must read no large table whole and
// must not AND an index pair known to be slow. A schema script that turns a
// plan bad fails here, not in a month's file.
#include "FrameFixture.h"

#include "Controls.h"
#include "Plans.h"

#include "uLFCarregaMvtoFiscal.h"
#include "uLFCarregaMvtoFiscalIR.h"
#include "uLFCarregaMvtoFiscalPartilhaICMS.h"
#include "uLFCarregaMvtoFiscalPorItem.h"
#include "uLFCarregaUmaInstrucao.h"
#include "uLFConv.h"
#include "uLFSintegraRegistros.h"
#include "TavoCtb70.h"
#include "uArquivoTexto.h"
#include "uCTBRelatoriosNovosSaldos.h"
#include "uCtbRelatorios.h"
#include "uCtbRotinaMensal.h"
#include "uPesqCtbLanc.h"
#include "uPesqLFMov.h"

#include <QCoreApplication>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <set>

using namespace ctb;
using namespace ctb::fiscal_reports;

namespace {

// Entries, book lines, documents, their items, the invoices and their items: a
// year of a company holds hundreds of thousands of each. The stored balances
// hold a row per account and month of every company of the office, and the
// rebuild reads and writes them a month at a time.
const std::set<QString> TabelasGrandes = {"ACBM19LC", "ALFM2001", "ALFM20NF", "ALFM20IT",
                                          "ACEM1401", "ACEM14IT", "ACBC21SC"};

// Index pairs the engine must not AND: the date index of the invoice items
// beside their product index turns a per-product lookup into a read of every
// item up to the date (15 ms and 1,659 fetches against 1 ms and 108 on a year).
const std::vector<std::pair<QString, QString>> ParesLentos = {
    {"IX_ACEM14IT_DATA", "IX_ACEM14IT_PRODUTO"},
};

struct Instrucao {
    QString sql, plano;
};

// Faults of one detailed plan, each a sentence; none when sound.
QStringList faltas(const QString& plano)
{
    QStringList out;
    static const QRegularExpression inteira(QStringLiteral(R"re(Table "(\w+)"(?: as "[^"]*")? Full Scan)re"));
    for (auto m = inteira.globalMatch(plano); m.hasNext();) {
        const QString tabela = m.next().captured(1);
        if (TabelasGrandes.count(tabela))
            out << QStringLiteral("reads the whole of %1").arg(tabela);
    }
    // Each "Bitmap And" with the indexes under it, up to the next line back at
    // its depth or above.
    const QStringList linhas = plano.split(u'\n');
    static const QRegularExpression indice(QStringLiteral(R"re(Index "(\w+)")re"));
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        if (!linhas[i].contains(QLatin1String("Bitmap And")))
            continue;
        const qsizetype recuo = linhas[i].indexOf(QLatin1String("->"));
        std::set<QString> juntos;
        for (qsizetype j = i + 1; j < linhas.size() && linhas[j].indexOf(QLatin1String("->")) > recuo; ++j)
            if (const auto m = indice.match(linhas[j]); m.hasMatch())
                juntos.insert(m.captured(1));
        for (const auto& [a, b] : ParesLentos)
            if (juntos.count(a) && juntos.count(b))
                out << QStringLiteral("ANDs %1 with %2").arg(a, b);
    }
    return out;
}

}  // namespace

class PlanosTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        if (IsSkipped())
            return;
        volume();
        db::watchPlans([this](const QString& sql, const QString& plano) { vistas.push_back({sql, plano}); });
    }
    // Two years of two companies in the proportions of an office's: 4,000
    // documents of four branches with two book lines and two items each, one
    // line in ten of services, 4,000 invoices with 8,000 items of 400 products
    // and 8,000 entries; then every index's selectivity measured, as a database in use
    // has it. An empty database has no figures, and the engine plans it
    // otherwise than a year of data.
    void volume()
    {
        dm->Database1.execute(QStringLiteral(R"(
execute block as declare i integer = 0; declare j integer; declare dt date; declare op char(1); begin
  while (i < 4000) do begin
    dt = dateadd(mod(i, 730) day to date '2023-01-01');
    op = iif(mod(i, 3) = 0, 'E', 'S');
    insert into ALFM20NF (FMNFCODIGO, MEDOCUMENTO, MEEMITENTE, MESERIE, FMNFMODELO, FMNFINDOPERACAO, FMNFCANCELADO,
                          FMNFDATADOCUMENTO, FMNFDATAMOVIMENTO, FMNFTOTALDOCUMENTO)
      values (:i + 100000, lpad(:i + 1, 6, '0'), lpad(mod(:i, 200) + 1, 5, '0'), '1', '55', :op,
              iif(mod(:i, 50) = 7, 'S', 'N'), :dt, :dt, 100);
    j = 1;
    while (j <= 2) do begin
      insert into ALFM2001 (CODIGO, FMNFCODIGO, FMAGRUPA, FILIAL, CODIGO_FISCAL, SERIE, NUMERO_DOCUMENTO, EMITENTE,
                            ESTADO, OPERACAO, DATA_MOV_ENT, DATA_DOC_FIS, TIPO_MOVIMENTO_ESC, FMCANCELADO, AUX1,
                            VALOR_CONTABIL, IAUX2)
        values (gen_id(GEN_FMCODIGO, 1), :i + 100000, :j, '0' || (mod(:i, 4) + 1), iif(:op = 'E', '01102', '05102'),
                '1', lpad(:i + 1, 6, '0'), lpad(mod(:i, 200) + 1, 5, '0'), 'SC', iif(:op = 'E', '101', '501'), :dt,
                :dt, :op, 'N', iif(mod(:i, 10) = 0, 'ISS', 'IMP'), 50, iif(mod(:i, 8) = 0, 2, 1));
      insert into ALFM20IT (FMITCODIGO, FMNFCODIGO, FMAGRUPA, PRCODIGO, MEITCFOP, FMITQUANTIDADE,
                            FMITVALORMERCADORIAS, FMITVALORSERVICOS)
        values (gen_id(GEN_FMITCODIGO, 1), :i + 100000, :j, lpad(mod(:i * 2 + :j, 400) + 1, 6, '0'),
                iif(:op = 'E', '1102', '5102'), 1, 50, iif(mod(:i, 10) = 0, 50, 0));
      if (j = 1) then
        insert into ACEM1401 (DOCUMENTO, COD_CLI, SERIE_DOC, OPERACAO_DOC, LOCAL_DOC, DATA, DATA_SAIDA, ENTRADA_SAIDA,
                              TOTAL_DOC)
          values (lpad(:i + 1, 6, '0'), '01001', '1', iif(:op = 'E', '1102', '5102'), '0' || (mod(:i, 4) + 1), :dt,
                  :dt, :op, 100);
      insert into ACEM14IT (DOCUMENTO, COD_CLI, SERIE, COD_OP, MELOCAL, SEQUENCIA, DATA, CODIGOPRODUTO,
                            QUNATIDADEPRODUTO, MEITCMV, BAIXA)
        values (lpad(:i + 1, 6, '0'), '01001', '1', iif(:op = 'E', '1102', '5102'), '01', :j, :dt,
                lpad(mod(:i * 2 + :j, 400) + 1, 6, '0'), 3, 2.5, 'S');
      insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCLOTE, LCVALORDEBITO, LCVALORCREDITO, LCDATALANCAMENTO,
                            LCDATAINCLUSAO, LCDOCUMENTO, FMNFCODIGO, PACODIGO)
        values (1000000 + 2 * :i + :j, 1000 + mod(:i, 300), mod(:i, 20) + 1, iif(:j = 1, 50, 0), iif(:j = 2, 50, 0),
                :dt, :dt, 'D' || :i, :i + 100000, iif(mod(:i, 8) = 0, 2, 1));
      j = j + 1;
    end
    i = i + 1;
  end
end)"));
        // The entries' 300 accounts in each company's chart, analytic, and their
        // balance of every month of the two years in the company's currency.
        dm->Database1.execute(QStringLiteral(R"(
execute block as declare e integer = 1; declare c integer; declare m integer; begin
  while (e <= 2) do begin
    c = 1000;
    while (c < 1300) do begin
      insert into ACBC15PC (PCCODIGO, PACODIGO, PCDESCRICAO, PCTIPO, PCNIVEL, PCORDENACAO, MOMOEDA)
        values (:c, :e, 'Conta ' || :c, 'A', '5', iif(mod(:c, 3) = 0, '31101', '11201') || lpad(:c, 4, '0'), '00');
      m = 0;
      while (m < 24) do begin
        insert into ACBC21SC (PCCODIGO, PACODIGO, MOMOEDA, SCPERIODO, SCSALDOANTERIOR, SCSALDOATUAL, SCVALORDEBITO,
                              SCVALORCREDITO)
          values (:c, :e, '00', dateadd(:m month to timestamp '2023-01-01 00:00'), 0, 0, 0, 0);
        m = m + 1;
      end
      c = c + 1;
    end
    e = e + 1;
  end
end)"));
        db::Statement indices(dm->Database1, QStringLiteral("select trim(RDB$INDEX_NAME) from RDB$INDICES "
                                                            "where coalesce(RDB$SYSTEM_FLAG, 0) = 0"));
        QStringList nomes;
        for (indices.execute(); indices.fetch();)
            nomes << indices.value(0).asString();
        for (const QString& n : nomes)
            dm->Database1.execute(QStringLiteral("set statistics index ") + n);
        dm->Database1.shared().commitRetaining();
    }
    void TearDown() override
    {
        db::watchPlans(nullptr);
        ug::DefinirMostrarArquivo(nullptr);
        // The windows' queries go before the connection they run on.
        if (reports::fmCtbRelatorios)
            reports::fmCtbRelatorios->Close();
        if (monthly_routines::fmCtbRotinaMensal)
            monthly_routines::fmCtbRotinaMensal->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FrameTest::TearDown();
    }
    // Every statement watched so far sound; then the list starts again. A
    // table's total ("select count(*) from T", the searches' "Total de
    // Registros") reads it whole by its nature and is not held to it.
    void conferir(const std::string& rotina)
    {
        static const QRegularExpression total(QStringLiteral(R"re(^\s*select\s+count\(\*\)\s+from\s+\w+\s*$)re"),
                                              QRegularExpression::CaseInsensitiveOption);
        for (const Instrucao& i : vistas)
            if (!total.match(i.sql).hasMatch())
                for (const QString& f : faltas(i.plano))
                    ADD_FAILURE() << rotina << ": " << f.toStdString() << "\n" << i.sql.toStdString() << "\n"
                                  << i.plano.toStdString();
        vistas.clear();
    }
    void exec(const char* sql) { dm->Database1.execute(QString::fromLatin1(sql)); }
    // Some statement watched reads from `trecho`, as its text says.
    bool lidas(const char* trecho) const
    {
        return std::any_of(vistas.begin(), vistas.end(),
                           [&](const Instrucao& i) { return i.sql.contains(QLatin1String(trecho)); });
    }
    bool vista(const QString& sql) const
    {
        return std::any_of(vistas.begin(), vistas.end(), [&](const Instrucao& i) { return i.sql == sql; });
    }

    std::vector<Instrucao> vistas;
};

TEST_F(PlanosTest, TheCheckFindsAWholeReadOfALargeTableAndTheSlowIndexPair)
{
    // The check itself, on plans the engine gives for statements built to be bad.
    struct Caso {
        const char* sql;
        QStringList esperadas;
    };
    const std::vector<Caso> casos = {
        {"select count(*) from ACBM19LC", {"reads the whole of ACBM19LC"}},
        {"select count(*) from ACBC15PC", {}},
        {"select count(*) from ACEM14IT I where upper(I.CODIGOPRODUTO) = upper(:p) and I.DATA <= :d",
         {"ANDs IX_ACEM14IT_DATA with IX_ACEM14IT_PRODUTO"}},
        {"select count(*) from ACEM14IT I where upper(I.CODIGOPRODUTO) = upper(:p) and I.DATA + 0 <= :d", {}},
    };
    for (const Caso& c : casos) {
        const QString plano = db::planOf(dm->Database1, QString::fromLatin1(c.sql));
        EXPECT_EQ(faltas(plano), c.esperadas) << c.sql << "\n" << plano.toStdString();
    }
    vistas.clear();
}

TEST_F(PlanosTest, TheSintegraRecordsAndTheStockAndCostLookups)
{
    // One product with stock and cost at a balance date, so record 74 runs its
    // two lookups.
    // The volume's two item operations registered with their CFOPs: a record 54
    // takes its CFOP from its item's operation.
    exec("insert into AFVC0901 (COD_OP, TIPO_OP, COD_NATUREZA) values ('1102', '5', '01102')");
    exec("insert into AFVC0901 (COD_OP, TIPO_OP, COD_NATUREZA) values ('5102', '1', '05102')");
    exec("insert into ACEC1101 (CODIGO, DESCRICAO, UNIDADE_MEDIDA) values ('P1', 'Produto 1', 'UN')");
    exec("insert into ACEM14IT (DOCUMENTO, COD_CLI, SERIE, COD_OP, MELOCAL, SEQUENCIA, DATA, CODIGOPRODUTO, "
         "QUNATIDADEPRODUTO, MEITCMV, BAIXA) values ('E00001', '01001', '1', '1102', '01', 1, '2024-03-10', 'P1', 10, "
         "2.5, 'S')");
    exec("insert into ACEC11BL (BLDATA, BLCODIGOPRODUTO) values ('2024-03-31', 'P1')");
    // The volume's 400 products registered: every product a record 54 names has its 75.
    exec("execute block as declare p integer = 1; begin while (p <= 400) do begin "
         "insert into ACEC1101 (CODIGO, DESCRICAO, UNIDADE_MEDIDA) values (lpad(:p, 6, '0'), 'Produto ' || :p, 'UN'); "
         "p = p + 1; end end");
    fiscal_books::OpcoesSintegra o;
    o.inicio = QDate(2024, 3, 1);
    o.fim = QDate(2024, 3, 31);
    const fiscal_books::ArquivoSintegra a = fiscal_books::MontaArquivoSintegra(o);
    EXPECT_EQ(a.registros.at("74"), 1);
    for (const QString& sql : {fiscal_books::InstrucaoRegistro50(), fiscal_books::InstrucaoRegistro54(), fiscal_books::InstrucaoRegistro74(),
                               fiscal_books::InstrucaoCustoRegistro74(), fiscal_books::InstrucaoRegistro75(),
                               fiscal_books::InstrucaoParceirosRegistro88(true)})
        EXPECT_TRUE(vista(sql)) << sql.toStdString();
    EXPECT_TRUE(std::any_of(vistas.begin(), vistas.end(),
                            [](const Instrucao& i) { return i.sql.contains("QUNATIDADEPRODUTO"); }))
        << "the stock position was not read";
    // Record 54 reaches each document from its declared line and group, so no
    // statement reads a large table whole.
    conferir("SINTEGRA");
}

TEST_F(PlanosTest, TheRegisterAndAssessmentLoaders)
{
    ContextoRelatorio ctx;
    ctx.dataDe = QDate(2024, 3, 1);
    ctx.dataAte = QDate(2024, 3, 31);
    FiltroLF filtro{.dataDe = QDate(2024, 3, 1), .dataAte = QDate(2024, 3, 31), .movimento = "A", .filial = "01"};
    // One switch set per statement of the loaders, each direction.
    std::vector<FlagsLF> conjuntos;
    for (bool entrada : {true, false}) {
        const FlagsLF d{.bEntrada = entrada, .bSaida = !entrada};
        conjuntos.push_back(d);
        for (bool FlagsLF::*agrupar : {&FlagsLF::bAgruparCFOPItem, &FlagsLF::bAgruparCFOP, &FlagsLF::bAgruparUF,
                                       &FlagsLF::bAgruparItemAliquota, &FlagsLF::bAgruparUFCFOP,
                                       &FlagsLF::bAgruparMunicipioUFCFOP, &FlagsLF::bAgruparMunicipioUF}) {
            FlagsLF f = d;
            f.*agrupar = true;
            conjuntos.push_back(f);
        }
    }
    std::set<InstrucaoMvto> porLinha;
    for (const FlagsLF& f : conjuntos) {
        porLinha.insert(EscolherInstrucaoMvto(f).instrucao);
        const FiltroLF mov = filtro.comMovimento(f.bEntrada ? "E" : "S");
        auto linhas = CarregaMvtoFiscal(ctx, mov, f);
        auto pis = CarregaMvtoFiscalPIS_COFINS_porItem(ctx, mov, f);
        auto iss = CarregaMvtoFiscalISSQN(ctx, mov, f);
        auto cfop = CarregaMvtoFiscal_CFOP_porItem(ctx, mov, f);
    }
    // The assessment's loaders, each direction.
    for (bool entrada : {true, false}) {
        const FlagsLF f{.bEntrada = entrada, .bSaida = !entrada};
        const FiltroLF mov = filtro.comMovimento(entrada ? "E" : "S");
        auto ir = CarregaMvtoFiscalIR(ctx, mov, f);
        auto csll = CarregaMvtoFiscalCSLL(ctx, mov, f);
    }
    auto partilha =
        CarregaMvtoFiscalPartilhaICMS(ctx, filtro.comMovimento("S"), {.bSaida = true, .bAgruparCFOP = true});
    auto consolidado = CarregaMvtoConsolidadoPisCofins(ctx, filtro);
    auto adjudicacao = CarregaAdjudicacaoCreditoICMS(ctx, filtro);
    auto dirf = CarregaDIRF(ctx, filtro);
    // Every statement of the line loader was picked by some set.
    EXPECT_EQ(porLinha.size(), 8u);
    EXPECT_TRUE(lidas("ALFM20IT"));
    // The PIS/COFINS registers' summary by state, over the book's items and the lines without a document.
    EXPECT_TRUE(lidas("group by it.ESTADO"));
    conferir("register loaders");
}

TEST_F(PlanosTest, TheEntryAndBookLineSearches)
{
    struct Lanc {
        const char *nome, *conta, *dataIni, *dataFim, *historico;
        int valorIni;
    };
    const std::vector<Lanc> lancamentos = {
        {"nenhum filtro", "", "  /  /  ", "  /  /  ", "", 0},
        {"um mês", "", "01/03/24", "31/03/24", "", 0},
        {"conta e histórico", "conta", "  /  /  ", "  /  /  ", "venda", 0},
        {"valor", "", "  /  /  ", "  /  /  ", "", 40},
    };
    driver.expectForm(
        "fmPesquisaCtbLancamento",
        [&](ui::Form& janela) {
            auto& f = static_cast<ledger::TfmPesquisaCtbLancamento&>(janela);
            for (const Lanc& l : lancamentos)
                f.Pesquisar(QString::fromUtf8(l.conta), l.dataIni, l.dataFim, "  /  /  ", "  /  /  ", "",
                            QString::fromUtf8(l.historico), Currency(l.valorIni), Currency());
        },
        ui::ModalResult::Cancel);
    int sequencia = -1;
    ledger::SelecionaCtbLancamento(sequencia);
    EXPECT_TRUE(lidas("from ACBM19LC Lanc"));
    conferir("entry search");

    struct Livro {
        const char *nome, *documento, *emitente, *dataIni, *dataFim;
    };
    // A pattern contained in a text reads every line by its nature; a period
    // narrows the lines and must take its index, whatever comes with it.
    const std::vector<Livro> linhas = {
        {"um mês", "", "", "01/03/24", "31/03/24"},
        {"um mês e um documento", "000101", "", "01/03/24", "31/03/24"},
        {"um mês e um nome", "", "mercado", "01/03/24", "31/03/24"},
    };
    driver.expectForm(
        "fmPesquisaLFMovimento",
        [&](ui::Form& janela) {
            auto& f = static_cast<fiscal_books::TfmPesquisaLFMovimento&>(janela);
            for (const Livro& l : linhas) {
                f.edDocumento->setText(l.documento);
                f.edNome->setText(l.emitente);
                f.mdDataInicio->setText(l.dataIni);
                f.mdDataFinal->setText(l.dataFim);
                f.Pesquisar();
            }
        },
        ui::ModalResult::Cancel);
    fiscal_books::LinhaLFMovimento escolhida;
    fiscal_books::SelecionaLFMovimentoLinha(escolhida);
    EXPECT_TRUE(lidas("from ALFM2001 Mov"));
    conferir("book-line search");
}

TEST_F(PlanosTest, TheConversionSelection)
{
    // A month of every kind and of each kind, of one branch and of all.
    struct Caso {
        const char* nome;
        fiscal_conversion::Movimento tipo;
        const char* filial;
    };
    const Caso casos[] = {{"todos", fiscal_conversion::Movimento::Todos, ""},
                          {"entradas da filial", fiscal_conversion::Movimento::Entrada, "01"},
                          {"saídas", fiscal_conversion::Movimento::Saida, ""}};
    for (const Caso& c : casos) {
        fiscal_conversion::FiltroConversao f;
        f.DataInicial = "01/03/24";
        f.DataFinal = "31/03/24";
        f.Tipo = c.tipo;
        f.Filial = c.filial;
        db::Query q(dm->Database1);
        const int notas = fiscal_conversion::PesquisarMovimentoNotas(q, f);
        if (c.tipo == fiscal_conversion::Movimento::Todos) {
            EXPECT_GT(notas, 0) << c.nome;
        }
    }
    EXPECT_TRUE(lidas("acem1401 Doc"));
    conferir("conversion selection");
}

TEST_F(PlanosTest, TheBalanceRebuild)
{
    // The new report window's rebuild of January to March: the company's currency
    // over the whole chart and within code and classification bounds, another
    // currency from the processing month (March) through the work table.
    struct Caso {
        const char* nome;
        reports::OpcoesSaldos opcoes;
        const char* moeda;
    };
    reports::OpcoesSaldos todas, limites, processamento;
    todas.ckAtualizaSaldos = limites.ckAtualizaSaldos = true;
    limites.edCodResumidoIni = "1000";
    limites.edCodResumidoFin = "1200";
    limites.edOrdenacaoIni = "112011001";
    limites.edOrdenacaoFin = "311011200";
    processamento.ckDataProc = true;
    const Caso casos[] = {{"moeda própria", todas, "00"},
                          {"moeda própria nos limites", limites, "00"},
                          {"outra moeda", processamento, "02"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        driver.expectQuestion("Deseja Realmente Atualizar os Saldos das Contas?", "Sim");
        reports::CtbVerificarSaldosPeriodo(c.opcoes, 3, "2024", c.moeda);
    }
    EXPECT_TRUE(lidas("merge into ACBC21SC")) << "the month's sums were not watched";
    EXPECT_TRUE(lidas("insert into ACBM19TM select")) << "the copy into the work table was not watched";
    conferir("balance rebuild");

    // The legacy report window's: month by month over the entry dates in the
    // company's currency, then March in another currency within its selection.
    ::CriarDataCtb();
    reports::InstanciaCtbRelatorios();
    auto& fm = *reports::fmCtbRelatorios.get();
    fm.Show();
    fm.activateWindow();
    // Its first activation fills the dates; only then the test types.
    test::waitFor([&] { return fm.caption().contains("da Empresa"); });
    fm.mdDataLInicio->setDate(QDate(2024, 1, 1));
    fm.mdDataLFinal->setDate(QDate(2024, 3, 31));
    driver.expectQuestion("Seleção da data de lançamento refere-se a meses distinto", "Sim");
    EXPECT_EQ(fm.CtbVerificarSaldosPeriodo(), 0);
    fm.mdDataLInicio->setDate(QDate(2024, 3, 1));
    fm.edMoeda->setText("02");
    fm.edOrdIni->setText("11201");
    fm.edOrdFim->setText("31101999");
    fm.edLoteI->setText("1");
    fm.edLoteF->setText("10");
    EXPECT_EQ(fm.AtualizaSaldoContas(QDate(2024, 3, 1), QDate(2024, 3, 31), QDate(2024, 3, 1), "02"), 0);
    EXPECT_TRUE(lidas("from ACBM19LC lc where lc.PACODIGO = :pEmpresa and lc.LCDATALANCAMENTO between :pDataIni"))
        << "the month's sums by account were not watched";
    EXPECT_TRUE(lidas("from ACBC15PC o where o.PACODIGO = lc.PACODIGO")) << "the selection's copy was not watched";
    conferir("legacy balance rebuild");

    // The rebuild wrote what the entries say: a row of March for every analytic
    // account of company 1 in its own currency, with the month's debits.
    EXPECT_EQ(scalar("select count(*) from ACBC21SC where PACODIGO = 1 and MOMOEDA = '00' "
                     "and SCPERIODO = '2024-03-01'").asInt(),
              scalar("select count(*) from ACBC15PC where PACODIGO = 1 and PCTIPO = 'A'").asInt());
    EXPECT_EQ(scalar("select count(*) from ACBC21SC s where s.PACODIGO = 1 and s.MOMOEDA = '00' "
                     "and s.SCPERIODO = '2024-03-01' and s.SCVALORDEBITO is distinct from "
                     "(select coalesce(sum(l.LCVALORDEBITO), 0) from ACBM19LC l where l.PACODIGO = 1 "
                     "and l.PCCODIGO = s.PCCODIGO and l.LCDATALANCAMENTO between '2024-03-01' and '2024-03-31')")
                  .asInt(),
              0);
    EXPECT_GT(scalar("select count(*) from ACBC21SC where PACODIGO = 1 and MOMOEDA = '02' "
                     "and SCPERIODO = '2024-03-01' and SCVALORDEBITO > 0").asInt(),
              0);
}

TEST_F(PlanosTest, TheEntryExportLayouts)
{
    // March of company 1 as the layouts that name both accounts need it: each
    // document's debit and credit rows a posting that mirrors (each on the
    // other's account), every account an export code.
    exec("update ACBM19LC set LCCONTRAPARTIDA = iif(PCCODIGO between 1000 and 1298, PCCODIGO + 1, 1000) where "
         "PACODIGO = 1 and LCDATALANCAMENTO between '2024-03-01' and '2024-03-31' and "
         "(PCCODIGO between 1000 and 1299 or coalesce(LCCONTRAPARTIDA, 0) = 0)");
    exec("update ACBM19LC set PCCODIGO = LCCONTRAPARTIDA, LCCONTRAPARTIDA = PCCODIGO where PACODIGO = 1 and "
         "LCDATALANCAMENTO between '2024-03-01' and '2024-03-31' and PCCODIGO between 1000 and 1299 and "
         "LCVALORCREDITO > 0");
    exec("update ACBC15PC set PCCODIGOEXPORTACAO = PCCODIGO where PACODIGO = 1 and "
         "coalesce(trim(PCCODIGOEXPORTACAO), '') = ''");
    dm->Database1.shared().commitRetaining();
    ug::DefinirMostrarArquivo([](const QString&) {});
    ShowJanelaCtb("fmCtbRotinaMensal");
    auto& j = ctb::test::Aberta(monthly_routines::fmCtbRotinaMensal);
    j.pcRotinas->setActivePage(j.tsCtbExportarTXT);
    const QString gerado = QString::fromUtf8("Arquivo de exportação gerado com sucesso: [");
    using J = monthly_routines::TfmCtbRotinaMensal;
    struct Layout {
        const char* nome;
        QRadioButton* J::*botao;
        std::function<void()> respostas;  // what the run asks and announces
    };
    const auto arquivos = [&](int n) {
        return [this, gerado, n] {
            for (int i = 0; i < n; ++i)
                driver.expectWarning(gerado);
        };
    };
    const Layout layouts[] = {
        {"layout 1", &J::opLayout01, arquivos(1)},
        {"layout 2", &J::opLayout02,
         [&] {
             driver.expectInputDefault(QString::fromUtf8("Informe o Código da Empresa."))
                 .expectInputDefault(QString::fromUtf8("Informe o Tipo de Exportação."))
                 .expectInputDefault("Informe o Sistema.")
                 .expectInputDefault(QString::fromUtf8("Informe o código da filial ou matriz na dominio."))
                 .expectInputDefault(QString::fromUtf8("Informe o Nome do Usuário"))
                 .expectWarning(gerado);
         }},
        {"layout 3", &J::opLayout03, arquivos(1)},
        {"layout 4", &J::opLayout04, arquivos(2)},
        {"layout 5", &J::opLayout05,
         [&] {
             for (const char* codigo : {"1", "2"})
                 driver.expectInput(QString::fromUtf8("Informe o Código Cadastrado na Questor."), codigo);
             driver.expectWarning(gerado);
         }},
        {"layout 6", &J::opLayout06, arquivos(1)},
        {"layout 7", &J::opLayout07,
         [&] { driver.expectWarning(QString::fromUtf8("Arquivo de Exportação Contábil Gerado Com Sucesso: [")); }},
        {"layout 9", &J::opLayout09, arquivos(4)},
        {"layout 10", &J::opLayout10, arquivos(2)},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.nome);
        l.respostas();
        (j.*l.botao)->setChecked(true);
        j.mdEXPDataINI->setText("01/03/24");
        j.mdEXPDataFIN->setText("31/03/24");
        QTest::mouseClick(j.btnExpTXT, Qt::LeftButton);
        driver.verify();
        // Layout 7 runs layout 6's statements, prepared already and taken again unwatched.
        if (l.botao != &J::opLayout07)
            EXPECT_TRUE(lidas("from ACBM19LC l")) << l.nome << ": the entries were not read";
        conferir(l.nome);
    }
}
