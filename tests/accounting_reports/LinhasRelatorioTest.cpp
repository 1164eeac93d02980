// The statement rows of the accounting reports: the report window's datasets,
// clearing, parents, the roll-up of a block, lettered sums, page skips and the
// selection filters.
#include "Abort.h"
#include "FrameFixture.h"
#include "ProgressWindow.h"
#include "uJanela.h"
#include "uCTBRelatoriosNovosLinhas.h"

#include <optional>

using namespace ctb;
using namespace ctb::db;
using namespace ctb::reports;

namespace {

Currency R(const char* text) { return *Currency::parse(text); }

// A statement row as a generator appends it. superior 0: left empty.
struct Linha {
    qint64 codigo;
    const char* ordenacao;
    const char* tipo;
    const char* nivel;
    qint64 superior = 0;
    const char* anterior = "0";
    const char* debito = "0";
    const char* credito = "0";
    const char* atual = "0";
    int mes = 3;
    const char* ano = "2024";
    const char* letraConta = "";
};

class LinhasRelatorioTest : public FrameTest {
protected:
    void preencher(ClientDataSet& d, const std::vector<Linha>& linhas)
    {
        for (const Linha& l : linhas) {
            d.append();
            d.fieldByName("PACODIGO").setValue(1);
            d.fieldByName("PCCODIGO").setValue(l.codigo);
            if (l.superior != 0)
                d.fieldByName("CONTA_SUPERIOR").setValue(l.superior);
            d.fieldByName("PCORDENACAO").setValue(l.ordenacao);
            d.fieldByName("PCTIPO").setValue(l.tipo);
            d.fieldByName("PCNIVEL").setValue(l.nivel);
            d.fieldByName("SLD_ANTERIOR").setAsCurrency(R(l.anterior));
            d.fieldByName("SLD_ATUAL").setAsCurrency(R(l.atual));
            if (d.findField("MVTO_DEBITO")) {
                d.fieldByName("MVTO_DEBITO").setAsCurrency(R(l.debito));
                d.fieldByName("MVTO_CREDITO").setAsCurrency(R(l.credito));
            }
            if (d.findField("MES")) {
                d.fieldByName("MES").setValue(l.mes);
                d.fieldByName("ANO").setValue(l.ano);
            }
            if (d.findField("PCLETRACONTA")) {
                d.fieldByName("PCLETRACONTA").setValue(l.letraConta);
                // Each row its own place in the income-statement order.
                d.fieldByName("PCORDENACAODRE").setValue(QString("%1").arg(d.fetchedCount(), 3, 10, QChar('0')));
            }
            d.post();
        }
    }
    // "code: previous debits credits current [sides]" for each row the dataset
    // shows, in its order; amounts as the grid shows them.
    QStringList saldos(ClientDataSet& d)
    {
        QStringList out;
        for (d.first(); !d.eof(); d.next()) {
            QString s = d.fieldByName("PCCODIGO").asString() + ":";
            for (const char* f : {"SLD_ANTERIOR", "MVTO_DEBITO", "MVTO_CREDITO", "SLD_ATUAL"})
                if (d.findField(f))
                    s += " " + d.fieldByName(f).displayText();
            s += " [" + d.fieldByName("ID_SLD_ANTERIOR").asString() + "|" + d.fieldByName("ID_SLD_ATUAL").asString() +
                 "]";
            out << s;
        }
        return out;
    }
    QList<qint64> codigos(DataSet& d)
    {
        QList<qint64> out;
        for (d.first(); !d.eof(); d.next())
            out << d.fieldByName("PCCODIGO").asInteger();
        return out;
    }

    void SetUp() override
    {
        FrameTest::SetUp();
        if (!IsSkipped())
            dados = std::make_unique<DadosRelatorio>();  // reads the active company's mask
    }
    void TearDown() override
    {
        dados.reset();
        FrameTest::TearDown();
    }

    std::unique_ptr<DadosRelatorio> dados;
};

// ---------------------------------------------------------------- datasets

TEST_F(LinhasRelatorioTest, DatasetsHoldTheirColumnsInOrderWithLabelsMasksAndFormats)
{
    const struct {
        ClientDataSet* d;
        QStringList campos;
        QStringList ocultos;
    } casos[] = {
        {&dados->cdsBalancete,
         QString("SEQUENCIA PACODIGO PCCODIGO CONTA_SUPERIOR PCORDENACAO PCORDENACAODRE PCLETRA PCLETRACONTA "
                 "PCDESCRICAO PCTIPO PCNIVEL SLD_ANTERIOR ID_SLD_ANTERIOR MVTO_DEBITO MVTO_CREDITO SLD_ATUAL "
                 "ID_SLD_ATUAL MES ANO SALTO VALORPREVISAO Periodo PRINT")
             .split(' '),
         {"PACODIGO", "PCORDENACAODRE", "PCLETRA", "PCLETRACONTA", "PRINT"}},
        {&dados->cdsDRE,
         QString("SEQUENCIA PACODIGO PCCODIGO CONTA_SUPERIOR PCORDENACAO PCORDENACAODRE PCLETRA PCLETRACONTA "
                 "PCDESCRICAO PCTIPO PCNIVEL SLD_ANTERIOR ID_SLD_ANTERIOR MVTO_DEBITO MVTO_CREDITO SLD_ATUAL "
                 "ID_SLD_ATUAL MES ANO PRINT VALORPREVISAO")
             .split(' '),
         {"PACODIGO", "PCORDENACAODRE", "PCLETRA", "PCLETRACONTA", "SLD_ANTERIOR", "PRINT"}},
        {&dados->cdsDREComparativo,
         QString("SEQUENCIA PACODIGO PCCODIGO CONTA_SUPERIOR PCORDENACAO PCORDENACAODRE PCLETRA PCLETRACONTA "
                 "PCDESCRICAO PCTIPO PCNIVEL MVTO_DEBITO MVTO_CREDITO MES ANO SLD_ATUAL ID_SLD_ATUAL SLD_ANTERIOR "
                 "ID_SLD_ANTERIOR PRINT VALORPREVISAO")
             .split(' '),
         {"PACODIGO", "PCORDENACAODRE", "PCLETRA", "PCLETRACONTA", "SLD_ANTERIOR", "PRINT"}},
        {&dados->cdsBalanco,
         QString("SEQUENCIA PACODIGO PCCODIGO CONTA_SUPERIOR PCORDENACAO PCDESCRICAO PCTIPO PCNIVEL SLD_ANTERIOR "
                 "ID_SLD_ANTERIOR SLD_ATUAL ID_SLD_ATUAL")
             .split(' '),
         {"PACODIGO"}},
        {&dados->cdsBalancoComparativo,
         QString("SEQUENCIA PACODIGO PCCODIGO CONTA_SUPERIOR PCORDENACAO PCDESCRICAO PCTIPO PCNIVEL SLD_ATUAL "
                 "ID_SLD_ATUAL SLD_ANTERIOR ID_SLD_ANTERIOR")
             .split(' '),
         {"PACODIGO"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.d->name().toStdString());
        EXPECT_TRUE(c.d->isActive());
        QStringList nomes, ocultos;
        for (Field* f : c.d->fields()) {
            nomes << f->fieldName();
            if (!f->visible())
                ocultos << f->fieldName();
        }
        EXPECT_EQ(nomes, c.campos);
        EXPECT_EQ(ocultos, c.ocultos);
        EXPECT_EQ(c.d->fieldByName("PCORDENACAO").editMask(), "9.9.9.99.999;0;_");
        EXPECT_EQ(c.d->fieldByName("PCORDENACAO").displayLabel(), "Ordenação");
        EXPECT_EQ(c.d->fieldByName("SLD_ATUAL").displayFormat(), "###,###,##0.00");
        EXPECT_EQ(c.d->fieldByName("SLD_ATUAL").dataType(), FieldType::Numeric);
        if (Field* dre = c.d->findField("PCORDENACAODRE")) {
            EXPECT_EQ(dre->editMask(), "9.99.99.99.99;0;_");
        }
    }
    Field& codigo = dados->cdsBalancete.fieldByName("PCCODIGO");
    EXPECT_EQ(codigo.displayLabel(), "Código");
    EXPECT_EQ(dados->cdsBalancete.fieldByName("CONTA_SUPERIOR").displayLabel(), "Código Sup.");
    EXPECT_EQ(dados->cdsBalancete.fieldByName("PCDESCRICAO").size(), 60);
    EXPECT_EQ(dados->cdsBalancete.fieldByName("Periodo").size(), 800);
    EXPECT_EQ(dados->cdsBalancete.fieldByName("Periodo").displayLabel(), "Período");
    EXPECT_EQ(dados->cdsBalancete.fieldByName("PRINT").dataType(), FieldType::Boolean);
    EXPECT_EQ(dados->cdsDRE.fieldByName("PRINT").displayLabel(), "Imprimir");
    EXPECT_EQ(dados->cdsDRE.indexFieldNames(), "PCORDENACAODRE");
    EXPECT_FALSE(dados->cdsTmp.isActive());
    EXPECT_EQ(dados->cdsTmp.fieldCount(), 0);

    // New rows are numbered in the order they come; a cost-centre line shows "CC".
    ClientDataSet& b = dados->cdsBalancete;
    preencher(b, {{5, "11101001", "A", "5"}, {6, "11101002", "A", "5"}});
    b.append();
    EXPECT_EQ(b.fieldByName("SEQUENCIA").asInteger(), 3);
    EXPECT_EQ(codigo.displayText(), "CC");
    b.post();
    b.first();
    EXPECT_EQ(b.fieldByName("SEQUENCIA").asInteger(), 1);
    EXPECT_EQ(codigo.displayText(), "5");
}

// ---------------------------------------------------------------- clearing

TEST_F(LinhasRelatorioTest, ClearingSwitchesTheFilterOffAndRemovesEveryRow)
{
    ClientDataSet& b = dados->cdsBalancete;
    preencher(b, {{1, "1", "S", "1"}, {5, "11101001", "A", "5"}});
    b.setFilter("PCTIPO = 'A'");
    b.setFiltered(true);
    LimparClientDataSet(b);
    EXPECT_FALSE(b.filtered());
    EXPECT_EQ(b.recordCount(), 0);
    EXPECT_EQ(traceOf("[LimparClientDataSet]"), QStringList({"***INICIO", "***FIM"}));
    // Numbering starts again.
    preencher(b, {{1, "1", "S", "1"}});
    EXPECT_EQ(b.fieldByName("SEQUENCIA").asInteger(), 1);
}

TEST_F(LinhasRelatorioTest, ClearingADatasetThatCannotBeClearedShowsTheFailureAndAborts)
{
    driver.expectError("fechado");
    driver.expectWarning("Falha ao limpar o objeto \"cdsTmp\".\rcdsTmp: Operação não permitida");
    EXPECT_THROW(LimparClientDataSet(dados->cdsTmp), Abort);
    EXPECT_EQ(traceOf("[LimparClientDataSet]"), QStringList({"***INICIO", " EXCEPTION --> cdsTmp: Operação não "
                                                                           "permitida com o conjunto de dados fechado.",
                                                             "***FIM"}));
}

// ---------------------------------------------------------------- parents

// Each account adds into the synthetic account whose classification its own
// extends, the longest such, wherever the rows' order lists it.
TEST_F(LinhasRelatorioTest, EachAccountGetsItsParent)
{
    // A company whose chart has only level 3 and 4 synthetic accounts, under 111.
    for (const char* row : {"1, 2, '111', 'S', '3'", "2, 2, '11101', 'S', '4'"})
        dm->Database1.execute(
            QString("insert into ACBC15PC (PCCODIGO, PACODIGO, PCORDENACAO, PCTIPO, PCNIVEL) values (%1)").arg(row));

    auto conta = [](qint64 codigo, const char* ordenacao, const char* tipo, const char* nivel) {
        ContaConsulta c;
        c.codigo = codigo;
        c.ordenacao = ordenacao;
        c.tipo = tipo;
        c.nivel = nivel;
        return c;
    };
    // The sample company's chart as the account query reads it, in part.
    const std::vector<ContaConsulta> amostra = {
        conta(1, "1", "S", "1"),         conta(2, "11", "S", "2"),        conta(3, "111", "S", "3"),
        conta(4, "11101", "S", "4"),     conta(5, "11101001", "A", "5"),  conta(6, "11101002", "A", "5"),
        conta(7, "112", "S", "3"),       conta(17, "2", "S", "1"),        conta(18, "21", "S", "2"),
        conta(90, "113", "S", "X"),      conta(91, "114", "T", "3"),
    };
    const std::vector<ContaConsulta> doisNiveis = {conta(1, "1", "S", "1"), conta(60, "1901", "A", "3"),
                                                   conta(61, "1902", "A", "3")};
    const std::vector<ContaConsulta> analiticas = {conta(70, "1", "A", "1"), conta(71, "2", "A", "1")};
    const std::vector<ContaConsulta> soNiveisAltos = {conta(7, "112", "S", "3")};
    // Mercadorias para Revenda moved to 114 is listed after MERCADORIAS (11301):
    // it still adds into 11, whose classification its own extends.
    const std::vector<ContaConsulta> foraDaOrdem = {conta(10, "113", "S", "3"), conta(11, "11301", "S", "4"),
                                                    conta(12, "114", "A", "3"), conta(11, "11301", "S", "2")};
    const struct {
        const char* nome;
        int empresa;
        const std::vector<ContaConsulta>& contas;
        std::size_t atual;
        qint64 superior;
    } casos[] = {
        {"analytic after analytic: the same parent", 1, amostra, 5, 4},
        {"analytic after its synthetic", 1, amostra, 4, 4},
        {"analytic after analytic, parent two levels up", 1, doisNiveis, 2, 1},
        {"analytic first row", 1, analiticas, 0, 0},
        {"an analytic row before it is no parent", 1, analiticas, 1, 0},
        {"level 3 after level 4: the nearest above its classification", 1, amostra, 6, 2},
        {"level 2: its level-1 account", 1, amostra, 8, 17},
        {"level 1", 1, amostra, 7, 0},
        {"level that is no number: its classification's", 1, amostra, 9, 2},
        {"neither analytic nor synthetic: its classification's", 1, amostra, 10, 2},
        {"listed after another branch", 1, foraDaOrdem, 2, 2},
        {"a synthetic account whose level says otherwise", 1, foraDaOrdem, 3, 10},
        {"only level 3 and 4 accounts, none above it", 2, soNiveisAltos, 0, 0},
        {"no synthetic account at all", 3, soNiveisAltos, 0, 0},
    };
    for (const auto& c : casos)
        EXPECT_EQ(RetornaCodContaSuperiorPlano(c.empresa, c.contas, c.atual), c.superior) << c.nome;
    EXPECT_EQ(traceOf("[TfmCTBRelatoriosNovos.RetornaCodContaSuperiorPlano]").size(), 2 * std::size(casos));
    EXPECT_FALSE(dm->quGeral.isActive());
}

TEST_F(LinhasRelatorioTest, ABlankOrZeroClassificationWarnsAndGivesNoParent)
{
    for (const char* ordenacao : {"  ", "0"}) {
        ContaConsulta c;
        c.codigo = 5;
        c.ordenacao = ordenacao;
        c.tipo = "A";
        c.nivel = "5";
        const std::vector<ContaConsulta> contas = {c, c};
        driver.expectWarning("AVISO: Verifique se não existe uma Conta do Plano de Contas \rsem o campo Ordenação "
                             "Informado!");
        EXPECT_EQ(RetornaCodContaSuperiorPlano(1, contas, 1), 0) << ordenacao;
    }
}

// ---------------------------------------------------------------- roll-up

TEST_F(LinhasRelatorioTest, EachSyntheticRowEndsWithTheSumOfItsSubtree)
{
    ClientDataSet& b = dados->cdsBalancete;
    preencher(b, {
                     {1, "1", "S", "1"},
                     {2, "11", "S", "2", 1},
                     {3, "11101", "A", "3", 2, "100", "50", "20", "130"},
                     {4, "11102", "A", "3", 2, "10", "5", "40", "-25"},
                     {5, "12", "S", "2", 1},
                     {6, "12101", "A", "3", 5, "7.5", "0", "0", "7.5"},
                     {7, "2", "S", "1"},
                     {8, "21101", "A", "3", 7, "-300", "0", "100", "-400"},
                     {9, "3", "A", "1", 0, "1", "0", "0", "1"},
                     {10, "4", "A", "1", -1, "0", "0", "2", "-2"},
                 });
    b.setFilter("PCTIPO = 'A'");
    b.setFiltered(true);
    QString progresso;
    b.afterPost = [&](DataSet&) {
        if (progresso.isEmpty())
            progresso = ug::SplashForm().text();
    };
    CalcularSaldosContas(b, 3, 2024);
    EXPECT_EQ(progresso, "Aguarde. Consultando Saldo das Contas (MARÇO/2024).. ");
    EXPECT_FALSE(b.filtered());
    EXPECT_EQ(b.filter(), "");
    // Rows that receive, and rows without a parent, get their sides; an analytic
    // row with a parent keeps the sides it had (none here).
    EXPECT_EQ(saldos(b), QStringList({
                             "1: 117,50 55,00 60,00 112,50 [D|D]",
                             "2: 110,00 55,00 60,00 105,00 [D|D]",
                             "3: 100,00 50,00 20,00 130,00 [|]",
                             "4: 10,00 5,00 40,00 -25,00 [|]",
                             "5: 7,50 0,00 0,00 7,50 [D|D]",
                             "6: 7,50 0,00 0,00 7,50 [|]",
                             "7: -300,00 0,00 100,00 -400,00 [C|C]",
                             "8: -300,00 0,00 100,00 -400,00 [|]",
                             "9: 1,00 0,00 0,00 1,00 [D|D]",
                             "10: 0,00 0,00 2,00 -2,00 [ |C]",
                         }));
    b.first();
    EXPECT_TRUE(b.fieldByName("CONTA_SUPERIOR").isNull());
    EXPECT_EQ(traceOf("[TfmCTBRelatoriosNovos.CalcularSaldosContas]"), QStringList({"***INICIO", "***FIM"}));
    EXPECT_FALSE(ug::SplashForm().isVisible());
}

TEST_F(LinhasRelatorioTest, RollingUpOneBlockLeavesTheOthersUntouched)
{
    const struct {
        const char* nome;
        Linha primeiro, segundo;  // the analytic row of each block
        int mes;
        int ano;
    } casos[] = {
        {"two months", {2, "11", "A", "2", 1, "0", "0", "0", "10", 1}, {2, "11", "A", "2", 1, "0", "0", "0", "20", 2},
         2, 2024},
        {"two years, same month", {2, "11", "A", "2", 1, "0", "0", "0", "10", 12, "2023"},
         {2, "11", "A", "2", 1, "0", "0", "0", "20", 12, "2024"}, 12, 2023},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ClientDataSet& b = dados->cdsBalancete;
        LimparClientDataSet(b);
        Linha pai1{1, "1", "S", "1"}, pai2 = pai1;
        pai1.mes = c.primeiro.mes;
        pai1.ano = c.primeiro.ano;
        pai2.mes = c.segundo.mes;
        pai2.ano = c.segundo.ano;
        preencher(b, {pai1, c.primeiro, pai2, c.segundo});
        CalcularSaldosContas(b, c.mes, c.ano);
        const QStringList rows = saldos(b);
        const bool primeiro = c.mes == c.primeiro.mes && QString::number(c.ano) == c.primeiro.ano;
        const QString somado = QString("1: 0,00 0,00 0,00 %1 [ |D]").arg(primeiro ? "10,00" : "20,00");
        const QString intocado = "1: 0,00 0,00 0,00 0,00 [|]";
        EXPECT_EQ(rows[0], primeiro ? somado : intocado);
        EXPECT_EQ(rows[2], primeiro ? intocado : somado);
    }
}

TEST_F(LinhasRelatorioTest, AChildBeforeItsParentAddsNothing)
{
    // The income-statement order can put an account before its parent.
    ClientDataSet& b = dados->cdsBalancete;
    preencher(b, {{21, "3101", "A", "2", 20, "0", "5", "0", "5"}, {20, "31", "S", "1"}});
    CalcularSaldosContas(b, 3, 2024);
    EXPECT_EQ(saldos(b), QStringList({"21: 0,00 5,00 0,00 5,00 [|]", "20: 0,00 0,00 0,00 0,00 [ | ]"}));
}

TEST_F(LinhasRelatorioTest, BalanceSheetComparativesRollUpWholeAndOnlyBalances)
{
    for (ClientDataSet* d : {&dados->cdsBalanco, &dados->cdsBalancoComparativo}) {
        SCOPED_TRACE(d->name().toStdString());
        preencher(*d, {{1, "1", "S", "1"},
                       {2, "11", "A", "2", 1, "10", "0", "0", "-20"},
                       {3, "12", "A", "2", 1, "5", "0", "0", "4"}});
        CalcularSaldosContas(*d, 12, 2024);
        EXPECT_EQ(saldos(*d), QStringList({"1: 15,00 -16,00 [D|C]", "2: 10,00 -20,00 [|]", "3: 5,00 4,00 [|]"}));
    }
}

// ---------------------------------------------------------------- letters

TEST_F(LinhasRelatorioTest, ALetterSumsEveryRowCarryingIt)
{
    ClientDataSet& dre = dados->cdsDRE;
    preencher(dre, {
                       {1, "31", "A", "2", 0, "10", "1", "2", "9", 1, "2024", "A"},
                       {2, "32", "A", "2", 0, "100", "100", "100", "100", 1, "2024", "B"},
                       {1, "31", "A", "2", 0, "9", "3", "0", "12", 2, "2024", "A"},
                       {3, "33", "S", "2", 0, "1", "2", "3", "5", 2, "2024", "'"},
                       {4, "34", "S", "2", 0, "7", "7", "7", "7", 2, "2024", ""},
                   });
    const struct {
        const char* letra;
        const char* valores[5];  // current, debits, previous, credits, debits again
    } casos[] = {
        {" ", {"0", "0", "0", "0", "0"}},
        {"Z", {"0", "0", "0", "0", "0"}},
        {"A", {"21", "4", "19", "2", "4"}},
        {" A ", {"21", "4", "19", "2", "4"}},
        {"'", {"5", "2", "1", "3", "2"}},
    };
    // The statement's print filter hides the first month; the sums see it.
    const struct {
        bool filtrado;
        int linha;
    } estados[] = {{true, 2}, {false, 3}};
    for (const auto& e : estados)
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(c.letra) + (e.filtrado ? " filtered" : " unfiltered"));
            dre.setFiltered(false);
            dre.setFilter("MES = 2");
            dre.setFiltered(e.filtrado);
            dre.setRecNo(e.linha);
            const QString linha = dre.fieldByName("PCORDENACAODRE").asString();
            const ValoresLetra v = RetornaValorLetra(c.letra, dre);
            EXPECT_EQ(v.sldAtual, R(c.valores[0]));
            EXPECT_EQ(v.mvtoDebito, R(c.valores[1]));
            EXPECT_EQ(v.sldAnterior, R(c.valores[2]));
            EXPECT_EQ(v.mvtoCredito, R(c.valores[3]));
            EXPECT_EQ(v.mvtoDebito2, R(c.valores[4]));
            EXPECT_EQ(dre.filter(), "MES = 2");
            EXPECT_EQ(dre.filtered(), e.filtrado);
            EXPECT_EQ(dre.fieldByName("PCORDENACAODRE").asString(), linha);
            EXPECT_FALSE(dre.controlsDisabled());
        }
}

TEST_F(LinhasRelatorioTest, AnEmptyStatementGivesZeros)
{
    const ValoresLetra v = RetornaValorLetra("A", dados->cdsDRE);
    EXPECT_EQ(v.sldAtual, Currency());
    EXPECT_EQ(v.mvtoDebito, Currency());
    EXPECT_EQ(dados->cdsDRE.filter(), "");
}

// ---------------------------------------------------------------- page skips

TEST_F(LinhasRelatorioTest, APageSkipFollowsAnAnalyticRowBeforeASyntheticOne)
{
    ClientDataSet& b = dados->cdsBalancete;
    preencher(b, {{1, "1", "S", "1"},
                  {2, "11", "A", "2"},
                  {3, "12", "A", "2"},
                  {4, "2", "S", "1"},
                  {5, "21", "A", "2"},
                  {6, "3", "S", "1"},
                  {7, "31", "A", "2"}});
    VerificaSaltoGrupoContas(b);
    QString saltos;
    for (b.first(); !b.eof(); b.next())
        saltos += b.fieldByName("SALTO").asString();
    EXPECT_EQ(saltos, "NNSNSNN");
    b.last();
    b.prior();
    VerificaSaltoGrupoContas(b);
    EXPECT_EQ(b.recNo(), 1);
    EXPECT_FALSE(b.controlsDisabled());
}

// ---------------------------------------------------------------- selection

class SelecaoRelatorioTest : public LinhasRelatorioTest {
protected:
    // Account 10 with its children, grandchildren and a great-grandchild (13),
    // account 20, and account 40 naming a parent (99) that no row carries; only
    // 13 has values. Rolled up.
    ClientDataSet& balancete()
    {
        ClientDataSet& b = dados->cdsBalancete;
        preencher(b, {
                         {1, "1", "S", "1"},
                         {10, "11", "S", "2", 1},
                         {11, "111", "S", "3", 10},
                         {12, "11101", "S", "4", 11},
                         {13, "11101001", "A", "5", 12, "100", "0", "0", "100"},
                         {14, "112", "S", "3", 10},
                         {15, "11201", "A", "4", 14},
                         {20, "12", "S", "2", 1},
                         {21, "121", "A", "3", 20},
                         {40, "19", "A", "2", 99},
                     });
        CalcularSaldosContas(b, 3, 2024);
        return b;
    }
};

TEST_F(SelecaoRelatorioTest, TheSelectionNarrowsTheRolledUpRows)
{
    ClientDataSet& b = balancete();
    auto reduzido = [](qint64 de, qint64 ate) {
        SelecaoRelatorio s;
        s.edCodResumidoIni = de;
        s.edCodResumidoFin = ate;
        return s;
    };
    auto ordenacao = [](const char* de, const char* ate) {
        SelecaoRelatorio s;
        s.cbCodConta = "Ordenação";
        s.edOrdenacaoIni = de;
        s.edOrdenacaoFin = ate;
        return s;
    };
    SelecaoRelatorio nivelSinteticas;
    nivelSinteticas.cbNivel = 2;
    nivelSinteticas.cbTipoConta = "Contas Sintéticas";
    SelecaoRelatorio analiticas;
    analiticas.cbTipoConta = "Contas Analíticas";
    SelecaoRelatorio comMovimento;
    comMovimento.cbLancamentos = "Com Movimento";
    SelecaoRelatorio semMovimento;
    semMovimento.cbLancamentos = "Sem Movimento";
    SelecaoRelatorio tudo = reduzido(10, 10);
    tudo.cbNivel = 4;
    tudo.cbLancamentos = "Com Movimento";
    tudo.cbTipoConta = "Contas Sintéticas";
    SelecaoRelatorio nivel = nivelSinteticas;
    nivel.cbTipoConta = "Todas as Contas";

    const struct {
        const char* nome;
        const char* tipo;
        SelecaoRelatorio selecao;
        const char* filtroAntes;
        const char* filtro;
        QList<qint64> linhas;
    } casos[] = {
        {"reduced 10 to 10: children and grandchildren", "Balancete", reduzido(10, 10), "",
         "PCCODIGO in(10, 11, 12, 14, 15)", {10, 11, 12, 14, 15}},
        {"reduced 10 to 11", "Balancete Acumulativo", reduzido(10, 11), "", "PCCODIGO in(10, 11, 12, 13, 14, 15)",
         {10, 11, 12, 13, 14, 15}},
        {"a code no row carries", "Balanço", reduzido(99, 99), "", "PCCODIGO in(40)", {40}},
        {"one reduced bound only", "Balancete", reduzido(10, 0), "", "", {1, 10, 11, 12, 13, 14, 15, 20, 21, 40}},
        {"level and synthetic accounts", "DRE Gerencial", nivelSinteticas, "", "PCNIVEL <= '2' and PCTIPO = 'S'",
         {1, 10, 20}},
        {"analytic accounts", "Balancete", analiticas, "", "PCTIPO = 'A'", {13, 15, 21, 40}},
        {"with movement, after the roll-up", "Balancete", comMovimento, "",
         "((SLD_ANTERIOR <> 0) or (MVTO_DEBITO <> 0) or (MVTO_CREDITO <> 0) or (SLD_ATUAL <> 0))",
         {1, 10, 11, 12, 13}},
        {"without movement, after the roll-up", "Balancete", semMovimento, "",
         "(SLD_ANTERIOR = 0 and MVTO_DEBITO = 0 and MVTO_CREDITO = 0 and SLD_ATUAL = 0)", {14, 15, 20, 21, 40}},
        {"classification range, compared as text", "Balancete", ordenacao("11", "112"), "",
         "PCORDENACAO >= '11' and PCORDENACAO <= '112'", {10, 11, 12, 13, 14}},
        {"a classification bound holding a quote", "Balancete", ordenacao("11'", ""), "", "PCORDENACAO >= '11'''",
         {11, 12, 13, 14, 15, 20, 21, 40}},
        {"every condition, in order", "Balancete", tudo, "",
         "PCNIVEL <= '4' and PCCODIGO in(10, 11, 12, 14, 15) and ((SLD_ANTERIOR <> 0) or (MVTO_DEBITO <> 0) or "
         "(MVTO_CREDITO <> 0) or (SLD_ATUAL <> 0)) and PCTIPO = 'S'",
         {10, 11, 12}},
        {"after a filter already set", "Balancete", nivel, "PCTIPO = 'A'", "PCTIPO = 'A' and PCNIVEL <= '2'", {40}},
        {"other kinds: no condition, the filter set switched on", "DRE Acumulativo", nivel, "PCTIPO = 'A'",
         "PCTIPO = 'A'", {13, 15, 21, 40}},
        {"other kinds without a filter", "Previsão", nivel, "", "", {1, 10, 11, 12, 13, 14, 15, 20, 21, 40}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        b.setFiltered(false);
        b.setFilter(c.filtroAntes);
        trace.clear();
        AplicarFiltrosRelatorios(c.tipo, b, c.selecao);
        EXPECT_EQ(b.filter(), c.filtro);
        EXPECT_EQ(b.filtered(), !QString(c.filtro).isEmpty());
        EXPECT_EQ(codigos(b), c.linhas);
        EXPECT_EQ(traceOf("[TfmCTBRelatoriosNovos.AplicarFiltrosRelatorios]"),
                  QStringList({"***INICIO", QString("oDataset.filter:") + c.filtro, "***FIM"}));
    }
}

TEST_F(SelecaoRelatorioTest, ASelectionTheDatasetRejectsAbortsAndKeepsTheOldFilter)
{
    ClientDataSet& b = balancete();
    SelecaoRelatorio nada;
    nada.edCodResumidoIni = nada.edCodResumidoFin = 500;
    SelecaoRelatorio invertido;
    invertido.edCodResumidoIni = 11;
    invertido.edCodResumidoFin = 10;
    SelecaoRelatorio movimento;
    movimento.cbLancamentos = "Com Movimento";
    const struct {
        const char* nome;
        ClientDataSet* dados;
        SelecaoRelatorio selecao;
        const char* motivo;
    } casos[] = {
        {"a range matching nothing", &b, nada, "Filtro inválido: lista vazia em 'in'\rPCTIPO = 'A' and PCCODIGO in()"},
        {"last code below the first", &b, invertido,
         "Filtro inválido: lista vazia em 'in'\rPCTIPO = 'A' and PCCODIGO in()"},
        {"a field the dataset lacks", &dados->cdsBalanco, movimento,
         "Filtro inválido: campo 'MVTO_DEBITO' não encontrado\rPCTIPO = 'A' and ((SLD_ANTERIOR"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        c.dados->setFiltered(false);
        c.dados->setFilter("PCTIPO = 'A'");
        c.dados->setFiltered(true);
        const QList<qint64> antes = codigos(*c.dados);
        trace.clear();
        driver.expectError(c.motivo);
        driver.expectWarning(QString("Falha ao Aplicar filtros no relatório.\rOperação abortada.\r") + c.motivo);
        EXPECT_THROW(AplicarFiltrosRelatorios("Balancete", *c.dados, c.selecao), Abort);
        EXPECT_EQ(c.dados->filter(), "PCTIPO = 'A'");
        EXPECT_TRUE(c.dados->filtered());
        EXPECT_EQ(codigos(*c.dados), antes);
        const QStringList marcas = traceOf("[TfmCTBRelatoriosNovos.AplicarFiltrosRelatorios]");
        EXPECT_EQ(marcas.value(0), "***INICIO");
        EXPECT_EQ(marcas.value(marcas.size() - 1), "***FIM");
    }
}

TEST_F(LinhasRelatorioTest, AFilterConditionIsAddedToTheTextAlreadySet)
{
    ClientDataSet& b = dados->cdsBalancete;
    AcrescentarFiltroRelatorio("  MES = 3 ", b);
    EXPECT_EQ(b.filter(), "MES = 3");
    AcrescentarFiltroRelatorio(" ANO = '2024' ", b);
    EXPECT_EQ(b.filter(), "MES = 3 and ANO = '2024'");
}

}  // namespace
