// The conversion window's invoice selection: the ten conditions, the added
// columns (UF, FMNFAPURACAO, IND_PGTO), the typed lists and the dates.
#include "ConversaoFixture.h"

#include "Abort.h"

using namespace ctb;
using namespace ctb::fiscal_conversion;
using ctb::test::ItemNota;

namespace {

// A month of documents of every kind, and one before and one after it.
class SelecaoMesTest : public ConversaoTest {
protected:
    void SetUp() override
    {
        ConversaoTest::SetUp();
        if (IsSkipped())
            return;
        fx->operacao({.codigo = "501", .cfop = "05102", .tipo = "1"});
        fx->operacao({.codigo = "601", .cfop = "06102", .tipo = "1"});
        const char* entradas[][2] = {{"101", "5"}, {"102", "0"}, {"103", "A"}, {"104", "D"}};
        for (const auto& [op, tipo] : entradas)
            fx->operacao({.codigo = op, .cfop = "01102", .tipo = tipo});
        auto nota = [&](const char* doc, const char* serie, const char* op, const char* es, QDate data,
                        QDate saida = {}, const char* local = "01") {
            fx->nota({.documento = doc,
                      .serie = serie,
                      .operacao = op,
                      .local = local,
                      .data = data,
                      .dataSaida = saida.isValid() ? saida : data,
                      .entradaSaida = es});
        };
        nota("000010", "1", "501", "S", {2024, 3, 5}, {2024, 3, 6});
        // Adjustment and stock-count series, in any case.
        const char* nuncaSelecionadas[][2] = {{"000011", "AC"}, {"000012", "A"}, {"000013", "AE"}, {"000014", "F"},
                                              {"000015", "ae"}};
        for (const auto& [doc, serie] : nuncaSelecionadas)
            nota(doc, serie, "501", "S", {2024, 3, 5});
        nota("000020", "1", "101", "E", {2024, 3, 7}, {2024, 3, 2});
        nota("000021", "1", "102", "E", {2024, 3, 8});
        nota("000022", "1", "103", "E", {2024, 3, 9});
        nota("000023", "1", "104", "E", {2024, 3, 10});
        nota("000030", "03", "501", "S", {2024, 3, 11});
        nota("000031", "RZ", "501", "S", {2024, 3, 12});
        nota("000040", "2", "601", "S", {2024, 3, 13}, {2024, 3, 20}, "02");
        nota("123", "1", "501", "S", {2024, 3, 14});
        nota("000050", "1", "501", "S", {2024, 4, 1});
        nota("000051", "1", "501", "S", {2024, 2, 29});
    }
};

struct CasoSelecao {
    const char* nome;
    std::function<void(FiltroConversao&)> filtro;
    QStringList esperado;
};

}  // namespace

TEST_F(SelecaoMesTest, EachConditionSelectsItsDocumentsInDateOrder)
{
    const QStringList todos = {"000010/1", "000020/1", "000021/1", "000022/1", "000023/1",
                               "000030/03", "000031/RZ", "000040/2", "123/1"};
    const std::vector<CasoSelecao> casos = {
        {"Todos, empty filters", [](FiltroConversao&) {}, todos},
        {"Entrada", [](FiltroConversao& f) { f.Tipo = Movimento::Entrada; },
         {"000020/1", "000021/1", "000022/1", "000023/1"}},
        {"Saída", [](FiltroConversao& f) { f.Tipo = Movimento::Saida; }, {"000010/1", "000040/2", "123/1"}},
        {"Cupom", [](FiltroConversao& f) { f.Tipo = Movimento::Cupom; }, {"000030/03", "000031/RZ"}},
        {"branch", [](FiltroConversao& f) { f.Filial = "02"; }, {"000040/2"}},
        {"document starting with", [](FiltroConversao& f) { f.Documento = "12"; }, {"123/1"}},
        {"exit dates from", [](FiltroConversao& f) { f.DataDocIni = "15/03/24"; f.DataDocFim = "  /  /  "; },
         {"000040/2"}},
        {"exit dates up to", [](FiltroConversao& f) { f.DataDocFim = "02/03/24"; }, {"000020/1"}},
        {"exit dates between", [](FiltroConversao& f) { f.DataDocIni = "06/03/24"; f.DataDocFim = "06/03/2024"; },
         {"000010/1"}},
        {"except operation", [](FiltroConversao& f) { f.Operacoes = "'501'"; },
         {"000020/1", "000021/1", "000022/1", "000023/1", "000040/2"}},
        {"only operations", [](FiltroConversao& f) { f.Operacoes = "'501' , '601'"; f.ApenasOperacoes = true; },
         {"000010/1", "000030/03", "000031/RZ", "000040/2", "123/1"}},
        {"except CFOP", [](FiltroConversao& f) { f.CFOPs = "'06102','01102'"; },
         {"000010/1", "000030/03", "000031/RZ", "123/1"}},
        {"only CFOP", [](FiltroConversao& f) { f.CFOPs = "'06102'"; f.ApenasCFOPs = true; }, {"000040/2"}},
        {"except series", [](FiltroConversao& f) { f.Series = "'03', 'RZ', '2'"; },
         {"000010/1", "000020/1", "000021/1", "000022/1", "000023/1", "123/1"}},
        {"a code longer than the column", [](FiltroConversao& f) { f.Series = "'RZ', '0000031'"; },
         {"000010/1", "000020/1", "000021/1", "000022/1", "000023/1", "000030/03", "000040/2", "123/1"}},
    };
    for (const auto& c : casos) {
        FiltroConversao f = marco();
        c.filtro(f);
        EXPECT_EQ(selecionar(f), c.esperado) << c.nome;
    }
}

TEST_F(SelecaoMesTest, OnlyDocumentsNotConvertedLeaveOutTheOneWithABookDocument)
{
    fx->documentoLivro({});
    dm->Database1.execute("update ALFM20NF set MEDOCUMENTO = '000021', MEEMITENTE = '00001', MESERIE = '1', "
                          "MEOPERACAO = '102', MELOCAL = '01'");
    FiltroConversao f = marco();
    f.Tipo = Movimento::Entrada;
    f.DocNaoConvertidos = true;
    EXPECT_EQ(selecionar(f), (QStringList{"000020/1", "000022/1", "000023/1"}));
    f.DocNaoConvertidos = false;
    EXPECT_EQ(selecionar(f).size(), 4);
}

TEST_F(SelecaoMesTest, WithTheSqlSwitchOnTheStatementIsShownWithItsValuesBeforeItRuns)
{
    dm->bDetectarErroSQL = true;
    driver.expectLongText("from acem1401 Doc");
    FiltroConversao f = marco();
    f.Series = "'RZ'";
    EXPECT_EQ(selecionar(f).size(), 8);
    ASSERT_EQ(driver.seen().size(), 1u);
    const ui::Shown& sql = driver.seen()[0].shown;
    EXPECT_EQ(sql.title, "SQL");
    // The list's code is bound, and shown as its value.
    EXPECT_TRUE(sql.text.contains("'RZ'")) << sql.text.toStdString();
    EXPECT_FALSE(movimento->sql().contains("'RZ'")) << movimento->sql().toStdString();
}

TEST_F(ConversaoTest, UfIsTheSuppliersForAnEntryAndTheCustomersForAnExit)
{
    fx->cliente({.codigo = "00010", .uf = "PR"});
    fx->fornecedor({.codigo = "00010", .uf = "RS", .municipio = "0002"});
    fx->nota({.documento = "000001", .cliente = "00010", .operacao = "101", .entradaSaida = "E"});
    fx->nota({.documento = "000002", .cliente = "00010", .operacao = "501", .entradaSaida = "S"});
    ASSERT_EQ(selecionar(marco()).size(), 2);
    EXPECT_EQ(coluna("000001", "UF"), "RS");
    EXPECT_EQ(coluna("000002", "UF"), "PR");
    EXPECT_EQ(coluna("000002", "COD_NATUREZA"), "05102");
}

TEST_F(ConversaoTest, PaymentIndicatorComesFromThePaymentTableOrTheInvoiceDate)
{
    struct Caso {
        const char* documento;
        QDate data;
        std::optional<ctb::test::TabelaPagamento> tabela;
        const char* esperado;
    };
    const std::vector<Caso> casos = {
        {"000001", {2012, 6, 30}, std::nullopt, "9"},
        {"000002", {2012, 7, 1}, std::nullopt, "2"},
        {"000003", {2024, 3, 1}, ctb::test::TabelaPagamento{"03", 1, "0"}, "0"},
        {"000004", {2012, 6, 1}, ctb::test::TabelaPagamento{"04", 3, "30"}, "1"},
        {"000005", {2024, 3, 1}, ctb::test::TabelaPagamento{"05", 1, ""}, "1"},
        {"000006", {2024, 3, 1}, ctb::test::TabelaPagamento{"06", 0, "0"}, "2"},
        {"000007", {2012, 6, 30}, ctb::test::TabelaPagamento{"07", 0, "30"}, "9"},
    };
    for (const auto& c : casos) {
        if (c.tabela)
            fx->tabela(*c.tabela);
        fx->nota({.documento = c.documento, .data = c.data, .tabVenc = c.tabela ? c.tabela->codigo : QString()});
    }
    FiltroConversao f;
    f.DataInicial = "01/01/2012";
    f.DataFinal = "31/12/2024";
    ASSERT_EQ(selecionar(f).size(), int(casos.size()));
    for (const auto& c : casos)
        EXPECT_EQ(coluna(c.documento, "IND_PGTO"), c.esperado) << c.documento;
}

TEST_F(ConversaoTest, AssessmentKindComesFromTheItemsProductsAndOperations)
{
    fx->produto({.codigo = "MERC", .tipo = "1"});
    fx->produto({.codigo = "SERV", .tipo = "7"});
    fx->operacao({.codigo = "510", .calcPis = "S"});
    fx->operacao({.codigo = "511", .calcCofins = "D"});
    fx->operacao({.codigo = "512"});
    struct Caso {
        const char* documento;
        std::vector<ItemNota> itens;
        const char* esperado;
    };
    const std::vector<Caso> casos = {
        {"000001", {{.produto = "MERC", .operacao = "510"}}, "A"},
        {"000002", {{.produto = "SERV", .operacao = "511"}}, "P"},
        {"000003", {{.produto = "MERC", .operacao = "512"}}, "I"},
        {"000004", {{.produto = "SERV", .operacao = "512"}}, "N"},
        // Goods and PIS in different items make no "A".
        {"000005", {{.produto = "MERC", .operacao = "512"}, {.produto = "SERV", .operacao = "510"}}, "P"},
        // An item without product counts for the operation test only.
        {"000006", {{.produto = "", .operacao = "510"}}, "P"},
        {"000007", {{.produto = "", .operacao = "512"}}, "N"},
        {"000008", {}, "N"},
    };
    for (const auto& c : casos)
        fx->nota({.documento = c.documento, .operacao = "512", .itens = c.itens});
    ASSERT_EQ(selecionar(marco()).size(), int(casos.size()));
    for (const auto& c : casos)
        EXPECT_EQ(coluna(c.documento, "FMNFAPURACAO"), c.esperado) << c.documento;
}

TEST_F(ConversaoTest, ATypedListIsTakenOnlyAsQuotedCodesSeparatedByCommas)
{
    fx->nota({.documento = "000001", .serie = "1"});
    fx->nota({.documento = "000002", .serie = "01"});
    fx->nota({.documento = "000003", .serie = "2"});
    FiltroConversao aceita = marco();
    aceita.Series = "'01', '1'";
    EXPECT_EQ(selecionar(aceita), QStringList{"000003/2"});

    struct Caso {
        std::function<void(FiltroConversao&)> lista;
        const char* legenda;
    };
    const std::vector<Caso> recusadas = {
        {[](FiltroConversao& f) { f.Series = "01,1"; }, "Importar Exceto Séries (Aleatórias)"},
        {[](FiltroConversao& f) { f.Series = "'01';drop table x"; }, "Importar Exceto Séries (Aleatórias)"},
        {[](FiltroConversao& f) { f.Series = "'0'1'"; }, "Importar Exceto Séries (Aleatórias)"},
        {[](FiltroConversao& f) { f.Operacoes = "'501'; '601'"; }, "Exceto Operação/Transação"},
        {[](FiltroConversao& f) { f.Operacoes = "501"; f.ApenasOperacoes = true; }, "Apenas Operação/Transação"},
        {[](FiltroConversao& f) { f.CFOPs = "('05102')"; }, "Importar Exceto CFOP's (Aleatórias)"},
        {[](FiltroConversao& f) { f.CFOPs = "'05102',"; f.ApenasCFOPs = true; }, "Importar Apenas CFOP's (Aleatórias)"},
    };
    for (const auto& c : recusadas) {
        FiltroConversao f = marco();
        c.lista(f);
        movimento->close();
        driver.expectWarning(QString("Lista inválida em \"%1\". Informe os códigos entre aspas simples e separados "
                                     "por vírgula, exemplo '01','1'.")
                                 .arg(c.legenda));
        EXPECT_THROW(PesquisarMovimentoNotas(*movimento, f), ctb::Abort) << c.legenda;
        EXPECT_FALSE(movimento->isActive()) << c.legenda;
        driver.verify();
    }
    EXPECT_EQ(scalar("select count(*) from ACEM1401").asInt(), 3);
}

TEST_F(ConversaoTest, ADateThatDoesNotReadAsOneStopsTheSearch)
{
    const std::vector<std::function<void(FiltroConversao&)>> casos = {
        [](FiltroConversao& f) { f.DataInicial = "  /  /  "; },
        [](FiltroConversao& f) { f.DataFinal = "  /  /  "; },
        [](FiltroConversao& f) { f.DataFinal = "31/02/24"; },
        [](FiltroConversao& f) { f.DataInicial = "1/3/x"; },
        [](FiltroConversao& f) { f.DataDocIni = "32/03/24"; },
    };
    for (std::size_t i = 0; i < casos.size(); ++i) {
        FiltroConversao f = marco();
        casos[i](f);
        driver.expectError("Data informada inválida.");
        EXPECT_THROW(PesquisarMovimentoNotas(*movimento, f), ctb::Abort) << i;
        EXPECT_FALSE(movimento->isActive()) << i;
        driver.verify();
    }
}
