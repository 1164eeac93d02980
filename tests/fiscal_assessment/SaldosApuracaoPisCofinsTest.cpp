// The PIS/COFINS balance section through the routine with amounts, over rows of
// AUGC80SPSLTR the tests write: its lines and template records, the accumulated
// balance, the store of both taxes in the month's row, the questions and the
// list of stored months.

#include "SecaoSaldosFixture.h"
#include "DbError.h"
#include "uLFSaldosApuracao.h"
#include "uLFSaldosApuracaoPisCofins.h"
#include "uSaldosTransportar.h"

#include <array>

using namespace ctb;
using namespace ctb::fiscal_assessment;

namespace {

Currency c(const char* texto) { return *Currency::parse(texto); }
const QString Regua(300, u'-');
const QString Branco(300, u' ');
QString titulo(const QString& t) { return t.leftJustified(300); }
// Three tagged amounts, each right-aligned in 25.
QString tres(const char* pis, const char* cofins, const char* total)
{
    return (QString::fromUtf8(pis) + "(PIS)").rightJustified(25) +
           (QString::fromUtf8(cofins) + "(COFINS)").rightJustified(25) +
           (QString::fromUtf8(total) + "(TOTAL)").rightJustified(25);
}
QString linhaTres(const char* rotulo, const QString& valores) { return QString::fromUtf8(rotulo).leftJustified(34) + valores; }
QString linhaTotal(const char* rotulo, const char* valor)
{
    return QString::fromUtf8(rotulo).leftJustified(81) + QString::fromUtf8(valor).rightJustified(21);
}
// A line of the list for 02/2024 holding only a balance.
QString mesGravado(const char* saldo)
{
    return QString("02/2024").leftJustified(10) + QString("0,00").rightJustified(20).repeated(4) +
           QString(saldo).rightJustified(20);
}
const QDateTime Agora(QDate(2024, 3, 1), QTime(10, 0, 0));
const QString Carimbo = "01/03/2024-10:00:00";

// The month's amounts of one tax: entries of groups 1-3, exits of groups 5-7.
struct Imposto3 {
    Currency e1, e2, e3, s5, s6, s7;
};
// A month as the routine takes it; the combined amounts are the sums.
struct MesPisCofins {
    Imposto3 pis, cofins;
    Currency outrosCred, outrosDeb;
};
// PIS and COFINS with the same entries and exits.
MesPisCofins iguais(const char* entradas, const char* saidas, const char* outrosCred = "0", const char* outrosDeb = "0")
{
    const Imposto3 i{c(entradas), {}, {}, c(saidas), {}, {}};
    return {i, i, c(outrosCred), c(outrosDeb)};
}

class SaldosPisCofinsTest : public SecaoSaldosTest {
protected:
    void rodar(int ano, int mes, const MesPisCofins& m, const std::optional<QStringList>& creditos = {},
               const std::optional<QStringList>& debitos = {})
    {
        SecaoSaldos secao{ctx, linhas};
        secao.relogio = [] { return Agora; };
        linhas.emptyDataSet();
        const Imposto3 &p = m.pis, &f = m.cofins;
        ImprimirSaldosRelApuracaoPIS_COFINS(secao, p.e1, p.e2, p.e3, p.s5, p.s6, p.s7, f.e1, f.e2, f.e3, f.s5, f.s6,
                                            f.s7, p.e1 + f.e1, p.e2 + f.e2, p.e3 + f.e3, p.s5 + f.s5, p.s6 + f.s6,
                                            p.s7 + f.s7, m.outrosCred, m.outrosDeb, creditos, debitos, "PISCOFINS",
                                            ano, mes);
    }
    // The report line that starts with `rotulo`, its amounts alone.
    QString valoresDe(const QString& rotulo)
    {
        for (const QString& l : relatorio())
            if (l.startsWith(rotulo))
                return l.mid(34);
        return "(sem linha)";
    }

    // A stored month as another run left it: PIS and COFINS balances only.
    void gravar(int codigo, const QString& periodo, const QString& filial, const char* pis, const char* cofins)
    {
        dm->Database1.execute("insert into AUGC80SPSLTR (PACODIGO, SLTRCODIGO, SLTRPERIODO, SLTRLOCAL, SLTRPISSALDO, "
                              "SLTRCOFINSSALDO) values (1, :c, :p, :l, :s, :f)",
                              {{"c", codigo}, {"p", periodo}, {"l", filial}, {"s", c(pis)}, {"f", c(cofins)}});
        scalar("select gen_id(GEN_SLTRCODIGO, (select max(SLTRCODIGO) from AUGC80SPSLTR) - gen_id(GEN_SLTRCODIGO, 0)) "
               "from RDB$DATABASE");
    }
    db::Value coluna(const QString& col, const QString& periodo = "032024", const QString& filial = "01")
    {
        return scalar("select " + col + " from AUGC80SPSLTR where SLTRPERIODO = :p and SLTRLOCAL = :l",
                      {{"p", periodo}, {"l", filial}});
    }
    int linhasGravadas() { return int(scalar("select count(*) from AUGC80SPSLTR").asInt()); }

};

// ---------------------------------------------------------------- the lines

// PIS 60 in, 20 out (credit 40); COFINS 100 in, 200 out (debit -100); other
// credits 50 and debits -20, which only the totals and the template's combined
// debit balance count: (160 + 50) - (220 + 20) = -30.
MesPisCofins mesDasLinhas()
{
    return {{c("10"), c("20"), c("30"), c("5"), c("6"), c("9")},
            {c("50"), c("25"), c("25"), c("120"), c("50"), c("30")},
            c("50"),
            c("-20")};
}

TEST_F(SaldosPisCofinsTest, TheSectionPrintsThreeTaxLinesAndTheTemplateRecords)
{
    const QString outra120 = QString("Crédito presumido").leftJustified(99, u'.') + QString("50,00").rightJustified(21);
    const QString outra80 = QString("Estorno").leftJustified(74) + "-20,00";
    ASSERT_EQ(outra120.size(), 120);
    ASSERT_EQ(outra80.size(), 80);
    const QStringList creditos = {outra120};
    const QStringList debitos = {outra80};

    const QString entradas = linhaTres("Créditos  Por   Entradas:", tres("60,00", "100,00", "160,00"));
    const QString totalCred = linhaTotal("Total dos Créditos  Por   Entradas:", "210,00");
    const QString saidas = linhaTres("Débitos  Por   Saídas:", tres("20,00", "200,00", "220,00"));
    const QString totalDeb = linhaTotal("Total dos Débitos  Por   Saídas:", "240,00");
    // The 35-character label keeps its first 34: the colon drops.
    const QString credor = QString("Saldo Credor a Tranp. Mês Seguinte") + tres("40,00", "0,00", "40,00");
    const QString devedor = linhaTres("Saldo Devedor a Recolher:", tres("0,00", "-100,00", "-100,00"));
    const QString acumulado = linhaTres("Saldo Total Acumulado:", tres("0,00", "0,00", "0,00"));
    auto esperado = [&](const QStringList& outrasCred, const QStringList& outrasDeb) {
        return QStringList{Branco, Regua, titulo("Créditos do Imposto"), Regua, entradas} + outrasCred +
               QStringList{totalCred, Branco, Regua, titulo("Débitos do Imposto"), Regua, saidas} + outrasDeb +
               QStringList{Branco, totalDeb, Branco, Regua, titulo("Apuração dos Saldos"), credor, devedor, acumulado};
    };
    auto registrosCred = [&](const QStringList& outras) {
        return QStringList{"Créditos  Por   Entradas:", tres("60,00", "100,00", "160,00")} + outras +
               QStringList{"Total dos Créditos  Por   Entradas:", QString("210,00").rightJustified(21)};
    };
    auto registrosDeb = [&](const QStringList& outras) {
        return QStringList{"Débitos  Por   Saídas:", tres("20,00", "200,00", "220,00")} + outras +
               QStringList{"Total dos Débitos  Por   Saídas:", QString("240,00").rightJustified(21)};
    };
    const QStringList registrosApur = {"Saldo Credor a Tranp. Mês Seguinte:", tres("40,00", "0,00", "40,00"),
                                       "Saldo Devedor a Recolher:", tres("0,00", "-100,00", "-30,00")};

    for (bool outras : {true, false}) {
        SCOPED_TRACE(outras ? "Outras Informações" : "without the other lines");
        ctx.opcoes = {outras};
        rodar(2024, 3, mesDasLinhas(), creditos, debitos);
        EXPECT_EQ(relatorio(), outras ? esperado(creditos, debitos) : esperado({}, {}));
        frame::TdmRelCTB& rel = *frame::dmRelCTB;
        EXPECT_EQ(de(rel.cdsLFApurPisCofinsMensCred),
                  registrosCred(outras ? QStringList{outra120.left(80), outra120.mid(80)} : QStringList{}));
        EXPECT_EQ(de(rel.cdsLFApurPisCofinsMensDeb), registrosDeb(outras ? QStringList{outra80, ""} : QStringList{}))
            << "an 80-character line gives an empty second record";
        EXPECT_EQ(de(rel.cdsLFApurPisCofinsMensApur), registrosApur) << "no accumulated record";
    }
    EXPECT_EQ(linhasGravadas(), 0) << "the box unticked stores nothing";

    // Option 0 with the dialog not run: no other lines, the run goes on.
    ctx.opcoes = {true};
    rodar(2024, 3, mesDasLinhas());
    EXPECT_EQ(relatorio(), esperado({}, {}));
}

// ---------------------------------------------------------------- balances

TEST_F(SaldosPisCofinsTest, AccumulatedAndStoredBalancesAgainstThePreviousMonth)
{
    // PIS and COFINS alike; the totals are the two taxes' sums.
    struct Caso {
        const char* nome;
        const char* anterior;  // stored PIS and COFINS balance of 02/2024, branch 01; nothing: no row
        const char *entradas, *saidas;
        const char *credor, *credorTotal, *devedor, *devedorTotal, *acumulado, *acumuladoTotal;
        const char *gravado, *gravadoAnt;
    };
    const std::vector<Caso> casos = {
        {"a credit month adds to the stored balance only", "100", "80", "30", "50,00", "100,00", "0,00", "0,00",
         "0,00", "0,00", "150", "100"},
        {"a debit below the previous", "100", "10", "40", "0,00", "0,00", "-30,00", "-60,00", "70,00", "140,00", "70",
         "100"},
        {"a debit above the previous", "100", "0", "300", "0,00", "0,00", "-300,00", "-600,00", "-200,00", "-400,00",
         "-200", "100"},
        {"a negative previous", "-20", "0", "50", "0,00", "0,00", "-50,00", "-100,00", "0,00", "0,00", "-50", "0"},
        {"a month of exactly 0", "100", "30", "30", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "100", "100"},
        {"no previous row", nullptr, "0", "50", "0,00", "0,00", "-50,00", "-100,00", "0,00", "0,00", "-50", "0"},
    };
    gravando();
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        dm->Database1.execute("delete from AUGC80SPSLTR");
        if (caso.anterior)
            gravar(1, "022024", "01", caso.anterior, caso.anterior);
        rodar(2024, 3, iguais(caso.entradas, caso.saidas));
        EXPECT_EQ(valoresDe("Saldo Credor a Tranp."), tres(caso.credor, caso.credor, caso.credorTotal));
        EXPECT_EQ(valoresDe("Saldo Devedor a Recolher:"), tres(caso.devedor, caso.devedor, caso.devedorTotal));
        EXPECT_EQ(valoresDe("Saldo Total Acumulado:"), tres(caso.acumulado, caso.acumulado, caso.acumuladoTotal));
        for (const char* t : {"PIS", "COFINS"}) {
            EXPECT_EQ(coluna(QString("SLTR%1SALDO").arg(t)).asCurrency(), c(caso.gravado)) << t;
            EXPECT_EQ(coluna(QString("SLTR%1SALDOANT").arg(t)).asCurrency(), c(caso.gravadoAnt)) << t;
        }
    }
}

TEST_F(SaldosPisCofinsTest, JanuaryReadsDecemberAndNoBranchSumsEveryBranchStoringNothing)
{
    gravar(1, "122023", "01", "40", "4");
    gravar(2, "012023", "01", "900", "900");
    gravar(3, "022024", "01", "30", "3");
    gravar(4, "022024", "02", "45", "-10");
    const QStringList antes = linhasTabela();
    ctx.gravarSaldosSPED = true;

    ctx.filial = "01";
    ctx.mesIniSaldo = "2";
    rodar(2024, 1, iguais("0", "10"));
    EXPECT_EQ(valoresDe("Saldo Total Acumulado:"), tres("30,00", "-6,00", "24,00"));
    EXPECT_EQ(linhasTabela(), antes) << "January is before the first balance month";

    ctx.filial = "  ";
    rodar(2024, 3, iguais("0", "10"));
    EXPECT_EQ(valoresDe("Saldo Total Acumulado:"), tres("65,00", "0,00", "65,00"))
        << "PIS 30 + 45; COFINS 3 - 10 is below 0, so no accumulated balance";
    EXPECT_EQ(linhasTabela(), antes);
}

// ---------------------------------------------------------------- storing

class GravacaoPisCofinsTest : public SaldosPisCofinsTest {
protected:
    // Other credits 50 and debits -20 in every month of these tests.
    MesPisCofins mes(const char* pisSaidas = "30")
    {
        MesPisCofins m = iguais("80", "30", "50", "-20");
        m.pis.s5 = c(pisSaidas);
        m.cofins.e2 = c("800");
        return m;
    }
    static QString pergunta(const char* imposto, const char* debitoGravado, const char* debitoRelatorio,
                            const char* credito)
    {
        return QString("Diferença entre %1 gravado para transportar saldos e %1 calculado no relatório: "
                       "\r  %1 Débito:  Gravado [%2] - Relatório [%3]; "
                       "\r  %1 Crédito: Gravado [%4] - Relatório [%4]; "
                       "\r  Outros Créditos de %1: Gravado [50,00] - Relatório [50,00]; "
                       "\r  Outros Débitos  de %1: Gravado [-20,00] - Relatório [-20,00]."
                       "\rA Atualização dos Saldos pode gerar difenças em saldos de meses posteriores já gravados. "
                       "\rAtualiza Valores?")
            .arg(imposto, debitoGravado, debitoRelatorio, credito);
    }
    static QStringList diferencaPis(const char* relatorio)
    {
        return {titulo("Diferença entre PIS gravado para transportar saldos e PIS calculado no relatório: "),
                titulo(QString("  PIS Débito:  Gravado [30,00] - Relatório [%1]; ").arg(relatorio)),
                titulo("  PIS Crédito: Gravado [80,00] - Relatório [80,00]; "),
                titulo("  Outros Créditos de PIS: Gravado [50,00] - Relatório [50,00]; "),
                titulo("  Outros Débitos  de PIS: Gravado [-20,00] - Relatório [-20,00].")};
    }
};

TEST_F(GravacaoPisCofinsTest, AnEmptyTableGetsOneRowWithBothTaxes)
{
    gravando();
    rodar(2024, 3, mes());
    ASSERT_EQ(linhasGravadas(), 1);
    EXPECT_EQ(coluna("SLTRCODIGO").asInt(), 1);
    EXPECT_EQ(coluna("SLTROBS").asString(), "[Inc:" + Carimbo + " - Saldos de PIS]");
    EXPECT_EQ(coluna("SLTRDATAINC").asDateTime(), Agora);
    struct Esperado {
        const char* coluna;
        const char* valor;  // nothing: left empty
    };
    for (const Esperado& e : std::vector<Esperado>{
             {"SLTRPISDEBITO", "30"},        {"SLTRPISCREDITO", "80"},       {"SLTRPISSALDO", "50"},
             {"SLTRPISSALDOANT", "0"},       {"SLTRPISOUTROSCRED", "50"},    {"SLTRPISOUTROSDEB", "-20"},
             {"SLTRCOFINSDEBITO", "30"},     {"SLTRCOFINSCREDITO", "880"},   {"SLTRCOFINSSALDO", "850"},
             {"SLTRCOFINSSALDOANT", "0"},    {"SLTRCOFINSOUTROSCRED", "50"}, {"SLTRCOFINSOUTROSDEB", "-20"},
             {"SLTRICMSDEBITO", nullptr},    {"SLTRICMSSALDO", nullptr},     {"SLTRIPISALDO", nullptr}}) {
        const db::Value v = coluna(e.coluna);
        if (e.valor)
            EXPECT_EQ(v.isNull() ? Currency(-1) : v.asCurrency(), c(e.valor)) << e.coluna;
        else
            EXPECT_TRUE(v.isNull()) << e.coluna;
    }
    // Committed: another attachment reads it.
    db::Connection outra(params);
    outra.open();
    EXPECT_EQ(outra.scalar("select count(*) from AUGC80SPSLTR").asInt(), 1);
}

TEST_F(GravacaoPisCofinsTest, ARowOfTheIcmsRunIsFilledAndAnUnchangedMonthAsksNothing)
{
    gravando();
    SecaoSaldos secao{ctx, linhas};
    secao.relogio = [] { return QDateTime(QDate(2024, 3, 1), QTime(9, 0, 0)); };
    ImprimirSaldosRelApuracao(secao, c("1000"), {}, {}, c("1500"), {}, {}, c("200"), c("-100"), {}, {}, "ICMS",
                              2024, 3);
    ASSERT_EQ(linhasGravadas(), 1);

    rodar(2024, 3, mes());
    ASSERT_EQ(linhasGravadas(), 1);
    EXPECT_EQ(coluna("SLTROBS").asString(), "[Inc:01/03/2024-09:00:00 - Saldos de ICMS]; [Alt:" + Carimbo +
                                                " - Saldos de PIS]; [Alt:" + Carimbo + " - Saldos de COFINS]");
    EXPECT_EQ(coluna("SLTRICMSDEBITO").asCurrency(), c("1500"));
    EXPECT_EQ(coluna("SLTRICMSOUTROSCRED").asCurrency(), c("200"));
    EXPECT_EQ(coluna("SLTRPISDEBITO").asCurrency(), c("30"));
    EXPECT_EQ(coluna("SLTRCOFINSCREDITO").asCurrency(), c("880"));
    EXPECT_EQ(coluna("SLTRCOFINSOUTROSDEB").asCurrency(), c("-20"));
    EXPECT_TRUE(driver.seen().empty());

    const QStringList antes = linhasTabela();
    listando();
    rodar(2024, 3, mes());
    EXPECT_EQ(linhasTabela(), antes);
    EXPECT_TRUE(driver.seen().empty()) << "other credits and debits stored for both taxes";
    EXPECT_FALSE(relatorio().join("").contains("Diferença"));
}

TEST_F(GravacaoPisCofinsTest, AZeroMonthIsFilledAgainOnEveryRun)
{
    gravando();
    rodar(2024, 3, iguais("0", "0"));
    rodar(2024, 3, iguais("0", "0"));
    const QString pis = "; [Alt:" + Carimbo + " - Saldos de PIS]", cofins = "; [Alt:" + Carimbo + " - Saldos de COFINS]";
    EXPECT_EQ(coluna("SLTROBS").asString(), "[Inc:" + Carimbo + " - Saldos de PIS]" + pis + cofins);
    rodar(2024, 3, iguais("0", "0"));
    EXPECT_EQ(coluna("SLTROBS").asString(), "[Inc:" + Carimbo + " - Saldos de PIS]" + pis + cofins + pis + cofins);
    EXPECT_TRUE(driver.seen().empty());
}

TEST_F(GravacaoPisCofinsTest, ADeclinedDifferenceWaitsUnderItsTaxsTableOnly)
{
    gravando();
    rodar(2024, 3, mes());
    const QStringList antes = linhasTabela();

    // Without the table the lines print nowhere.
    driver.expectQuestion(pergunta("PIS", "30,00", "35,00", "80,00"), "Não");
    rodar(2024, 3, mes("35"));
    ASSERT_EQ(driver.seen().size(), 1u);
    EXPECT_EQ(driver.seen()[0].shown.text, pergunta("PIS", "30,00", "35,00", "80,00").replace(u'\r', u'\n'));
    EXPECT_EQ(driver.seen()[0].buttons, (QStringList{"Sim", "Não"}));
    EXPECT_EQ(linhasTabela(), antes);
    EXPECT_FALSE(relatorio().join("").contains("Diferença"));

    gravar(7, "022024", "01", "12", "34");
    listando();
    driver.expectQuestion(pergunta("PIS", "30,00", "35,00", "80,00"), "Não");
    rodar(2024, 3, mes("35"));
    EXPECT_EQ(driver.seen().size(), 2u);
    const QString cabecalho = QString("Mês/Ano").leftJustified(10) + QString("Débito").rightJustified(20) +
                              QString("Crédito").rightJustified(20) + QString("Outros Débitos").rightJustified(20) +
                              QString("Outros Créditos").rightJustified(20) +
                              QString("Saldo Acumulado").rightJustified(20);
    const QStringList tabela =
        QStringList{Branco,
                    Regua,
                    titulo("Saldos Acumulados de Meses Anteriores a Transportar para o SPED (Somente acumula e "
                           "transporta saldo credor)"),
                    Regua,
                    titulo("PIS"),
                    Regua,
                    cabecalho,
                    Regua,
                    mesGravado("12,00"),
                    Regua} +
        diferencaPis("35,00") + QStringList{Regua, titulo("COFINS"), Regua, cabecalho, Regua, mesGravado("34,00")};
    const QStringList r = relatorio();
    ASSERT_GE(r.size(), tabela.size());
    EXPECT_EQ(r.mid(r.size() - tabela.size()), tabela);
}

TEST_F(GravacaoPisCofinsTest, AConfirmedDifferenceIsCorrectedInPlaceWithItsReason)
{
    gravando();
    rodar(2024, 3, mes());
    const int codigo = int(coluna("SLTRCODIGO").asInt());
    const QString prompt = "Informe o Motivo da Alteração de Valores do PIS:";
    driver.expectQuestion(pergunta("PIS", "30,00", "35,00", "80,00"), "Sim")
        .expectInput(prompt, "")
        .expectInput(prompt, "ajuste");
    listando();
    rodar(2024, 3, mes("35"));
    ASSERT_EQ(driver.seen().size(), 3u);
    EXPECT_EQ(driver.seen()[1].shown.title, "Atualização de Saldos a Transportar");
    ASSERT_EQ(linhasGravadas(), 1);
    EXPECT_EQ(coluna("SLTRCODIGO").asInt(), codigo) << "in place";
    EXPECT_EQ(coluna("SLTROBS").asString(),
              "[Alt. Correção:" + Carimbo + " - Saldos de PIS]; [Motivo Correção: ajuste]");
    EXPECT_EQ(coluna("SLTRPISDEBITO").asCurrency(), c("35"));
    EXPECT_EQ(coluna("SLTRPISSALDO").asCurrency(), c("45"));
    EXPECT_EQ(coluna("SLTRCOFINSDEBITO").asCurrency(), c("30"));
    EXPECT_FALSE(relatorio().join("").contains("Diferença")) << "a correction leaves no lines";

    // A COFINS difference asks with its own word.
    MesPisCofins m = mes("35");
    m.cofins.s6 = c("1");
    const QString promptCofins = "Informe o Motivo da Alteração de Valores do COFINS:";
    driver.expectQuestion(pergunta("COFINS", "30,00", "31,00", "880,00"), "Sim").expectInput(promptCofins, "nota");
    rodar(2024, 3, m);
    EXPECT_EQ(driver.seen().size(), 5u);
    EXPECT_EQ(coluna("SLTROBS").asString(),
              "[Alt. Correção:" + Carimbo + " - Saldos de COFINS]; [Motivo Correção: nota]");
    EXPECT_EQ(coluna("SLTRCOFINSDEBITO").asCurrency(), c("31"));
    EXPECT_EQ(coluna("SLTRCOFINSSALDO").asCurrency(), c("849"));
    EXPECT_EQ(coluna("SLTRPISDEBITO").asCurrency(), c("35"));
}

// A row holding PIS and no COFINS: the COFINS part was decided on the row as
// read before the PIS part, and its note goes after the text the PIS
// correction left. The report month is the first balance month itself.
TEST_F(GravacaoPisCofinsTest, ACofinsFillAfterAPisCorrectionAppendsToTheCorrectionNote)
{
    dm->Database1.execute("insert into AUGC80SPSLTR (PACODIGO, SLTRCODIGO, SLTRPERIODO, SLTRLOCAL, SLTRPISDEBITO, "
                          "SLTRPISCREDITO, SLTRPISSALDO, SLTRPISOUTROSCRED, SLTRPISOUTROSDEB, SLTROBS) "
                          "values (1, 1, '032024', '01', 30, 80, 50, 50, -20, '[Inc:antes - Saldos de PIS]')");
    gravando();
    ctx.mesIniSaldo = "3";
    driver.expectQuestion(pergunta("PIS", "30,00", "35,00", "80,00"), "Sim")
        .expectInput("Informe o Motivo da Alteração de Valores do PIS:", "ajuste");
    rodar(2024, 3, mes("35"));
    EXPECT_EQ(driver.seen().size(), 2u) << "no question for COFINS";
    EXPECT_EQ(coluna("SLTROBS").asString(), "[Alt. Correção:" + Carimbo +
                                                " - Saldos de PIS]; [Motivo Correção: ajuste]; [Alt:" + Carimbo +
                                                " - Saldos de COFINS]");
    EXPECT_EQ(coluna("SLTRPISDEBITO").asCurrency(), c("35"));
    EXPECT_EQ(coluna("SLTRCOFINSCREDITO").asCurrency(), c("880"));
    EXPECT_EQ(coluna("SLTRCOFINSSALDO").asCurrency(), c("850"));
    EXPECT_EQ(coluna("SLTRCOFINSOUTROSCRED").asCurrency(), c("50"));
    EXPECT_EQ(coluna("SLTRCOFINSOUTROSDEB").asCurrency(), c("-20"));
}

TEST_F(GravacaoPisCofinsTest, ACorrectionThatFailsLeavesTheRowAsItWas)
{
    gravando();
    rodar(2024, 3, mes());
    dm->Database1.execute("create exception EX_TESTE_FALHA 'falha forçada'");
    dm->Database1.execute("create trigger TR_TESTE_FALHA for AUGC80SPSLTR before update as begin "
                          "if (new.SLTROBS starting with '[Alt. Correção') then exception EX_TESTE_FALHA; end");
    dm->Database1.shared().commitRetaining();
    const QStringList antes = linhasTabela();

    driver.expectQuestion(pergunta("PIS", "30,00", "35,00", "80,00"), "Sim").expectInput("", "ajuste");
    EXPECT_THROW(rodar(2024, 3, mes("35")), db::DbError);
    EXPECT_EQ(relatorio().size(), 19) << "the lines stay";
    EXPECT_EQ(linhasTabela(), antes);
    dm->Database1.shared().commitRetaining();
    db::Connection outra(parametros());
    outra.open();
    EXPECT_EQ(LinhasSaldosGravados(outra), antes);
}

// Another station stores the month between this run's count and its insert: a
// trigger writes that station's row in a transaction of its own just before
// this run's insert, which then meets the unique key.
TEST_F(GravacaoPisCofinsTest, AnInsertThatMeetsAnotherStationsRowRunsTheStoreAgain)
{
    dm->Database1.execute(
        "create trigger TR_TESTE_OUTRA for AUGC80SPSLTR before insert as begin "
        "if (new.SLTROBS containing 'Saldos de PIS') then in autonomous transaction do "
        "insert into AUGC80SPSLTR (PACODIGO, SLTRCODIGO, SLTRPERIODO, SLTRLOCAL, SLTRICMSDEBITO, SLTROBS) "
        "values (new.PACODIGO, gen_id(GEN_SLTRCODIGO, 1), new.SLTRPERIODO, new.SLTRLOCAL, 9, '[Inc:outra - Saldos de ICMS]'); end");
    dm->Database1.shared().commitRetaining();
    gravando();
    rodar(2024, 3, mes());
    ASSERT_EQ(linhasGravadas(), 1);
    EXPECT_EQ(coluna("SLTROBS").asString(),
              "[Inc:outra - Saldos de ICMS]; [Alt:" + Carimbo + " - Saldos de PIS]; [Alt:" + Carimbo +
                  " - Saldos de COFINS]");
    EXPECT_EQ(coluna("SLTRICMSDEBITO").asCurrency(), c("9"));
    EXPECT_EQ(coluna("SLTRPISDEBITO").asCurrency(), c("30"));
}

// The list's columns of one tax in a stored month: debit, credit, other debits,
// other credits, balance.
using Lista5 = std::array<const char*, 5>;

// The other station stores both taxes (PIS debit 30) just before this run's
// insert: the second pass compares with that row, and asks only when the
// amounts differ.
TEST_F(GravacaoPisCofinsTest, AMonthAnotherStationStoredFirstIsComparedAfterTheConflict)
{
    dm->Database1.execute(
        "create trigger TR_TESTE_OUTRA for AUGC80SPSLTR before insert as begin "
        "if (new.SLTROBS starting with '[Inc:01/') then in autonomous transaction do "
        "insert into AUGC80SPSLTR (PACODIGO, SLTRCODIGO, SLTRPERIODO, SLTRLOCAL, SLTRPISDEBITO, SLTRPISCREDITO, SLTRPISSALDO, "
        "SLTRPISOUTROSCRED, SLTRPISOUTROSDEB, SLTRCOFINSDEBITO, SLTRCOFINSCREDITO, SLTRCOFINSSALDO, "
        "SLTRCOFINSOUTROSCRED, SLTRCOFINSOUTROSDEB, SLTROBS) values (new.PACODIGO, gen_id(GEN_SLTRCODIGO, 1), new.SLTRPERIODO, "
        "new.SLTRLOCAL, 30, 80, 50, 50, -20, 30, 880, 850, 50, -20, '[Inc:outra - Saldos de PIS]'); end");
    dm->Database1.shared().commitRetaining();
    struct Caso {
        int mes;
        const char* pisSaidas;
        const char* resposta;  // nothing: no question
    };
    gravando();
    for (const Caso& caso : {Caso{3, "30", nullptr}, Caso{4, "35", "Não"}}) {
        SCOPED_TRACE(caso.pisSaidas);
        const QString periodo = CodigoPeriodo(2024, caso.mes);
        if (caso.resposta)
            driver.expectQuestion(pergunta("PIS", "30,00", "35,00", "80,00"), caso.resposta);
        const size_t perguntas = driver.seen().size();
        rodar(2024, caso.mes, mes(caso.pisSaidas));
        EXPECT_EQ(scalar("select count(*) from AUGC80SPSLTR where SLTRPERIODO = :p", {{"p", periodo}}).asInt(), 1);
        EXPECT_EQ(coluna("SLTROBS", periodo).asString(), "[Inc:outra - Saldos de PIS]");
        EXPECT_EQ(coluna("SLTRPISDEBITO", periodo).asCurrency(), c("30"));
        EXPECT_EQ(driver.seen().size(), perguntas + (caso.resposta ? 1 : 0));
    }
}

TEST_F(GravacaoPisCofinsTest, AMonthBeforeTheFirstStoresNothingAndStillListsEachTaxsMonths)
{
    struct Gravado {
        int codigo;
        const char *periodo, *filial;
        Lista5 pis, cofins;
    };
    for (const Gravado& g : std::vector<Gravado>{
             {1, "022024", "01", {"1", "2", "-3", "4", "5"}, {"10", "20", "-30", "40", "50"}},
             {2, "022024", "02", {"100", "200", "-300", "400", "500"}, {"1000", "2000", "-3000", "4000", "5000"}},
             {3, "122023", "01", {"1234.5", "0", "0", "0", "7"}, {"0", "0", "0", "0", "-8"}},
             {4, "012023", "01", {"0", "0", "0", "0", "11"}, {"0", "0", "0", "0", "12"}},
             {5, "042023", "02", {"0", "0", "0", "0", "13"}, {"0", "0", "0", "0", "14"}},
             {6, "032024", "01", {"9", "9", "9", "9", "9"}, {"9", "9", "9", "9", "9"}}}) {
        QStringList sets;
        db::Params p{{"c", g.codigo}, {"p", g.periodo}, {"l", g.filial}};
        for (const auto& [imposto, v] : {std::pair{"PIS", g.pis}, std::pair{"COFINS", g.cofins}}) {
            const char* sufixos[] = {"DEBITO", "CREDITO", "OUTROSDEB", "OUTROSCRED", "SALDO"};
            for (int i = 0; i < 5; ++i) {
                const QString nome = QString("%1%2").arg(imposto, sufixos[i]);
                sets << "SLTR" + nome;
                p.push_back({nome, c(v[i])});
            }
        }
        QStringList nomes;
        for (const auto& [n, v] : p)
            nomes << ":" + n;
        dm->Database1.execute("insert into AUGC80SPSLTR (PACODIGO, SLTRCODIGO, SLTRPERIODO, SLTRLOCAL, " + sets.join(", ") +
                                  ") values (1, " + nomes.join(", ") + ")",
                              p);
    }
    const QStringList antes = linhasTabela();
    auto linha = [](const char* mes, const Lista5& v) {
        QString l = QString(mes).leftJustified(10);
        for (const char* x : v)
            l += QString::fromUtf8(x).rightJustified(20);
        return l;
    };
    // The list of a tax: the lines between its name's heading and the next rule
    // after its header.
    auto lista = [this](const char* imposto) {
        const QStringList r = relatorio();
        const int i = int(r.indexOf(titulo(imposto)));
        QStringList meses;
        for (int j = i + 4; i >= 0 && j < r.size() && r.at(j) != Regua; ++j)
            meses << r.at(j);
        return meses;
    };
    struct Caso {
        const char* filial;
        QStringList pis, cofins;
    };
    const std::vector<Caso> casos = {
        {"01",
         {linha("02/2024", {"1,00", "2,00", "-3,00", "4,00", "5,00"}),
          linha("12/2023", {"1.234,50", "0,00", "0,00", "0,00", "7,00"}),
          linha("01/2023", {"0,00", "0,00", "0,00", "0,00", "11,00"})},
         {linha("02/2024", {"10,00", "20,00", "-30,00", "40,00", "50,00"}),
          linha("12/2023", {"0,00", "0,00", "0,00", "0,00", "-8,00"}),
          linha("01/2023", {"0,00", "0,00", "0,00", "0,00", "12,00"})}},
        {"",
         {linha("02/2024", {"101,00", "202,00", "-303,00", "404,00", "505,00"}),
          linha("12/2023", {"1.234,50", "0,00", "0,00", "0,00", "7,00"}),
          linha("04/2023", {"0,00", "0,00", "0,00", "0,00", "13,00"}),
          linha("01/2023", {"0,00", "0,00", "0,00", "0,00", "11,00"})},
         {linha("02/2024", {"1.010,00", "2.020,00", "-3.030,00", "4.040,00", "5.050,00"}),
          linha("12/2023", {"0,00", "0,00", "0,00", "0,00", "-8,00"}),
          linha("04/2023", {"0,00", "0,00", "0,00", "0,00", "14,00"}),
          linha("01/2023", {"0,00", "0,00", "0,00", "0,00", "12,00"})}},
    };
    gravando();
    listando();
    ctx.mesIniSaldo = "4";
    for (const Caso& caso : casos) {
        SCOPED_TRACE(*caso.filial ? "branch 01" : "every branch");
        ctx.filial = caso.filial;
        rodar(2024, 3, mes("35"));
        EXPECT_EQ(lista("PIS"), caso.pis);
        EXPECT_EQ(lista("COFINS"), caso.cofins);
        EXPECT_EQ(linhasTabela(), antes) << "nothing stored";
        EXPECT_TRUE(driver.seen().empty()) << "nothing compared";
    }
}

TEST_F(GravacaoPisCofinsTest, AFirstMonthThatIsNoDateStopsAfterTheLines)
{
    gravando();
    ctx.mesIniSaldo = "13";
    EXPECT_THROW(rodar(2024, 3, mes()), db::DataSetError);
    EXPECT_EQ(relatorio().size(), 19) << "lines 1 to 21, no other lines";
    EXPECT_EQ(linhasGravadas(), 0);
}

}  // namespace

// Companies 1 and 3 both have a branch "01": each company's April starts from
// its own March, and company 3's stored April is its own row.
TEST_F(GravacaoPisCofinsTest, CompaniesSharingABranchCarryTheirOwnBalances)
{
    dm->Database1.execute("insert into AUGC01PA (PACODIGO, PAEMPRAZAO, PAEMPLOCAL) values (3, 'Norte', '01')");
    gravar(1, "032024", "01", "200", "300");
    dm->Database1.execute("insert into AUGC80SPSLTR (PACODIGO, SLTRCODIGO, SLTRPERIODO, SLTRLOCAL, SLTRPISSALDO, "
                          "SLTRCOFINSSALDO) values (3, gen_id(GEN_SLTRCODIGO, 1), '032024', '01', 30, 40)");
    const QStringList antes = linhasTabela();
    gravando();
    dm->AtivarEmpresa(3);
    // PIS 10 in, 50 out, COFINS the same: a debit of -40 on each previous balance.
    rodar(2024, 4, iguais("10", "50"));
    EXPECT_EQ(valoresDe("Saldo Total Acumulado:"), tres("-10,00", "0,00", "-10,00"));
    EXPECT_EQ(scalar("select SLTRPISSALDOANT || ' ' || SLTRCOFINSSALDOANT from AUGC80SPSLTR "
                     "where PACODIGO = 3 and SLTRPERIODO = '042024'")
                  .asString(),
              "30.0000 40.0000");
    QStringList depois = linhasTabela();
    ASSERT_EQ(depois.size(), 3);
    depois.removeLast();
    EXPECT_EQ(depois, antes) << "the March rows of both companies as they were";

    dm->AtivarEmpresa(1);
    rodar(2024, 4, iguais("10", "50"));
    EXPECT_EQ(valoresDe("Saldo Total Acumulado:"), tres("160,00", "260,00", "420,00"));
}
