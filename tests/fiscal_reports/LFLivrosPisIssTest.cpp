// The PIS/COFINS and ISSQN registers of entries and exits: golden lines of a
// normal row with and without the name, long numbers, cancelled and denied
// rows at their columns, the totals and their tests, the tax debited or
// withheld by the operation, which summary follows, a failure; the four keys
// through the window over the loaders' month, and the ISSQN exits on paper.
#include "LFConsultas.h"
#include "LFMesPorItem.h"
#include "LFRelatoriosJanela.h"
#include "PtBr.h"
#include "Query.h"
#include "Udatamod.h"
#include "uJanelasRelatoriosFiscais.h"
#include "uLFCarregaMvtoFiscalPorItem.h"
#include "uLFRelatorios64LivrosPisIss.h"
#include "uLFRelatoriosRotinas.h"

#include <QRegularExpression>

using namespace ctb;
using namespace ctb::fiscal_reports;

namespace {

// The register writes this rule between its detail lines and its totals, so with no rows it comes
// out as the first line.
const QString Regua(300, u'-');
const QString EntradaPis = QStringLiteral("Livros > Entrada > PIS/COFINS");
const QString SaidaPis = QStringLiteral("Livros > Saída > PIS/COFINS");
const QString EntradaIss = QStringLiteral("Livros > Entrada > ISSQN");
const QString SaidaIss = QStringLiteral("Livros > Saída > ISSQN");
const QString Cancelada = QStringLiteral(" C A N C E L A D A ");
// Padded to 19 characters, the width of the cancelled label: the 17 characters of the denied one
// get two more spaces in front, so both labels fill the same columns.
const QString Denegada = QStringLiteral(" D E N E G A D A ").rightJustified(19);

// One detail row with the columns of both loaders' details; amounts as SQL decimals.
struct Linha {
    // The movement date and the document date differ by a day on purpose: a register that printed
    // the wrong one would show 05 where the golden lines expect 04.
    QString mov = "2024-03-05", doc = "2024-03-04";
    QString especie = "NF", serie = "1", numero = "000123", emitente = "00001", estado = "SC", cfop = "05102";
    QString contabil = "1000", pisBase = "1000", pisAliq = "1.65", pis = "16.5";
    QString cofinsBase = "1000", cofinsAliq = "7.6", cofins = "76";
    QString issBase = "1000", issAliq = "5", iss = "50";
    QString obs, cancelado = "N", codSit = "00", filial = "01", operacao = "501";
};

// The order must match valores() position by position. The first 13 columns are dates, codes and
// texts, the last 10 amounts and rates; rodar() hands those 13 to test::literal separately through
// mid(0, 13), so a new text column belongs before VALOR_CONTABIL and changes that count.
const QStringList Colunas = {"DATA_MOV_ENT", "ESPECIE",      "SERIE",       "NUMERO_DOCUMENTO", "DATA_DOC_FIS",
                             "EMITENTE",     "ESTADO",       "CODIGO_FISCAL", "FMOBSERVACAO",   "CANCELADO",
                             "COD_SIT",      "FILIAL",       "OPERACAO",    "VALOR_CONTABIL",   "PIS_BASE",
                             "PIS_ALIQ",     "PIS_VALOR",    "COFINS_BASE", "COFINS_ALIQ",      "COFINS_VALOR",
                             "ISSQN_BC",     "ISSQN_ALIQ",   "ISSQN"};

// One value for each name in Colunas, in the same order; two swapped here would put, say, a rate
// under a base without any error from the compiler.
QStringList valores(const Linha& l)
{
    return {l.mov,     l.especie,   l.serie,    l.numero,     l.doc,        l.emitente, l.estado,   l.cfop,
            l.obs,     l.cancelado, l.codSit,   l.filial,     l.operacao,   l.contabil, l.pisBase,  l.pisAliq,
            l.pis,     l.cofinsBase, l.cofinsAliq, l.cofins,  l.issBase,    l.issAliq,  l.iss};
}

QString direita(const QString& t, int largura) { return t.rightJustified(largura); }
QString esq(const QString& t, int largura) { return t.leftJustified(largura); }
QString valor(Currency v) { return ptbr::formatNumber(v, "###,###,##0.00"); }

using Opcoes = std::initializer_list<int>;

}  // namespace

// Runs the register builders directly over literal detail rows, so each test controls amounts and
// flags to the fraction of a cent. The summaries still come from the real loaders over the month
// that SetUp enters.
class LFLivrosPisIssTest : public LFLivrosJanelaTest {
protected:
    void SetUp() override
    {
        // A skip in the base SetUp returns from that function alone, so it has to be asked for
        // here before anything touches the database.
        LFLivrosJanelaTest::SetUp();
        if (IsSkipped())
            return;
        RegistrarJanelasRelatoriosFiscais();
        test::MesPorItem(*fx);
        // Supplier and customer share the code 00001 under different names, so the name line shows
        // which of the two tables a register read.
        fx->fornecedor({.codigo = "00001", .nome = "Fornecedor Um Ltda"});
        fx->cliente({.codigo = "00001", .nome = "Cliente Um SA"});
        // The month's book lines with PIS and COFINS of their own, in whole cents.
        dm->Database1.execute("update ALFM2001 set FMPISALIQ = 2, FMPISVLR = FMPISBC * 0.02, FMCOFINSALIQ = 8, "
                              "FMCOFINSBC = FMPISBC, FMCOFINSVLR = FMPISBC * 0.08");
    }

    static bool entradas(const QString& r) { return r == EntradaPis || r == EntradaIss; }
    static ContextoRelatorio contexto(const QString& relatorio, Opcoes opcoes)
    {
        // The three options start off and the listed indexes, 0 to 2, are switched on. Their
        // meaning changes with the register: the name line is option 2 in the PIS/COFINS entries
        // and option 1 in the other three.
        ContextoRelatorio c{.relatorio = relatorio,
                            .opcoes = QList<bool>(3, false),
                            .dataDe = QDate(2024, 3, 1),
                            .dataAte = QDate(2024, 3, 31),
                            .movimento = "A",
                            .serieCupom = "RZ"};
        for (const int o : opcoes)
            c.opcoes[o] = true;
        return c;
    }
    // Returns a pointer to the builder of the register named; a name that matches none of the
    // first three comparisons falls to the ISSQN exits.
    static void (*construtor(const QString& r))(TfmLFRelatorios64&, const ArgumentosLF&)
    {
        if (r == EntradaPis)
            return MontarRelLivroEntradaPIS_COFINS;
        if (r == SaidaPis)
            return MontarRelLivroSaidaPIS_COFINS;
        return r == EntradaIss ? MontarRelLivroEntradaISSQN : MontarRelLivroSaidaISSQN;
    }
    // The register over the literal rows, its summaries over the loader's month.
    QStringList rodar(const QString& relatorio, const std::vector<Linha>& linhas, Opcoes opcoes = {})
    {
        const ContextoRelatorio c = contexto(relatorio, opcoes);
        const FiltroLF f{*c.dataDe, *c.dataAte, "", "", "", "", "A"};
        // One side flag is set from the register's name and copied into the three summary filters,
        // so details and summaries stay on the same direction. The copies are made before the
        // grouping flags are added, which keeps each grouping out of the others.
        FlagsLF lado{.bEntrada = entradas(relatorio), .bSaida = !entradas(relatorio)};
        FlagsLF porOperacao = lado, porUF = lado, porUFCFOP = lado;
        porOperacao.bAgruparCFOPItem = porUF.bAgruparCFOPItem = true;
        porUF.bAgruparUF = true;
        porUFCFOP.bAgruparUFCFOP = true;
        const bool iss = relatorio.endsWith("ISSQN");
        std::vector<QStringList> v;
        for (const Linha& l : linhas)
            v.push_back(valores(l));
        // The queries of an earlier run are dropped first, then the new ones go in by position:
        // details at 0, then the summaries by operation, by state, and by state and CFOP. The loop
        // below has to keep that order, because the builder receives a plain list.
        consultas.clear();
        consultas.push_back(test::literal(Colunas.mid(0, 13), Colunas, v));
        for (const FlagsLF& fl : {porOperacao, porUF, porUFCFOP})
            consultas.push_back(iss ? CarregaMvtoFiscalISSQN(c, f, fl) : CarregaMvtoFiscalPIS_COFINS_porItem(c, f, fl));
        ArgumentosLF a;
        // ArgumentosLF gets raw pointers while the fixture's member keeps ownership, so the
        // queries outlive the builder and the first can still be asked below whether it was
        // closed.
        for (const auto& q : consultas)
            a.consultas.push_back(q.get());
        a.contexto = c;
        // The window and its line set are shared by all runs of a test, so they are emptied before
        // each build and the lines read back belong to this run.
        fm().cdsVertical.emptyDataSet();
        construtor(relatorio)(fm(), a);
        EXPECT_FALSE(consultas[0]->isActive());
        return linhasDe(fm().cdsVertical);
    }
    void motivo(const QString& serie, const QString& texto)
    {
        // The key repeats the defaults of Linha (document 000123, branch 01, party 00001,
        // operation 501), leaving the series as the one part that varies. A row with another
        // number or operation would not match this reason.
        dm->Database1.execute("insert into ACEM14NE (MEDOCUMENTO, MESERIE, MEFILIAL, CLCODIGO, OFCODIGO, NEMOTIVO, "
                              "NEAUTORIZADO) values ('000123', :s, '01', '00001', '501', :m, 'D')",
                              {{"s", serie}, {"m", texto}});
    }

    // Owner of the queries whose raw pointers the builder is given; rodar() refills it on each
    // call.
    std::vector<std::unique_ptr<db::Query>> consultas;
};

TEST_F(LFLivrosPisIssTest, EntriesPisCofinsWriteTheGoldenLinesOfANormalRow)
{
    // The first text is filled with dots to exactly 40 characters, the part that fits on the PIS
    // line. What follows moves to the COFINS line, where the carriage return between its two words
    // becomes a space.
    const QString obs = QString("Frete incluso").leftJustified(40, u'.') + "segunda\rparte";
    const Linha l{.cfop = "01102", .obs = obs};
    // The fields up to the CFOP take 87 characters and the PIS label 13, so it ends at column 100.
    // The COFINS line reaches the same column with 85 + 1 + 14, which lines up the amounts of
    // both. The PIS base has three decimals here, the COFINS base two.
    const QString pis = "05/03/2024    " "NF     " "1    " "000123    " "  " "04/03/2024    " "00001     " "SC  "
                        "     1.000,00" "   01102" "         PIS:" "   1.000,000" "    1,65" "       16,50" "  "
                        + obs.left(40);
    const QString cofins = "       COFINS:" "    1.000,00" "    7,60" "       76,00" "  " "segunda parte";
    const QStringList sem = corpoDe(rodar(EntradaPis, {l}));
    ASSERT_EQ(sem.size(), 2);
    EXPECT_EQ(sem[0], pis);
    EXPECT_EQ(sem[1], QString(85, u' ') + u' ' + cofins);
    const QStringList com = corpoDe(rodar(EntradaPis, {l}, {2}));
    EXPECT_EQ(com[0], pis);
    // The name takes 60 of the 85 blank columns and 25 spaces make up the rest, so turning the
    // option on moves nothing to its right.
    EXPECT_EQ(com[1], esq("Fornecedor Um Ltda", 60) + QString(25, u' ') + u' ' + cofins);

    // A number of 12 characters widens its field on the PIS line only.
    const QStringList longo = corpoDe(rodar(EntradaPis, {Linha{.numero = "123456789012", .cfop = "01102", .obs = obs}}));
    // The number's field grows from 10 to 20 characters: 12 digits and 8 spaces. Everything after
    // it on this line moves 10 columns to the right, while the COFINS line is the same as for the
    // short number.
    EXPECT_EQ(longo[0], QString(pis).replace("000123    ", "123456789012        "));
    EXPECT_EQ(longo[1], sem[1]);
}

TEST_F(LFLivrosPisIssTest, ExitsPisCofinsWriteTheGoldenLinesOfANormalRow)
{
    const Linha l{.obs = "Pedido 77"};
    // The exits print just the day of the document date, 04, and no movement date. The PIS label
    // ends at column 84, as does the COFINS one below with 50 + 34.
    const QString pis = esq("NF", 10) + u' ' + esq("1", 6) + u' ' + esq("000123", 20) + u' ' + esq("04", 5) + u' ' + "SC"
                        + "        1.000,00" "       05102     PIS:" "      1.000,00" "      1,65" "           16,50"
                        + QString(10, u' ') + "Pedido 77";
    const QString cofins = direita("  COFINS:", 34) + "      1.000,00" "      7,60" "           76,00" "     ";
    const QStringList sem = corpoDe(rodar(SaidaPis, {l}));
    ASSERT_EQ(sem.size(), 2);
    EXPECT_EQ(sem[0], pis);
    EXPECT_EQ(sem[1], QString(50, u' ') + cofins);
    // In the exits the name field has 50 characters, all the space before the COFINS label, so the
    // name replaces the blanks exactly.
    const QStringList com = corpoDe(rodar(SaidaPis, {l}, {1}));
    EXPECT_EQ(com[1], esq("Cliente Um SA", 50) + cofins);
}

// The entries count PIS and COFINS only from a cent up, "Geral" any value;
// the exits every sign, the PIS base a plain sum and the rest truncated.
TEST_F(LFLivrosPisIssTest, PisCofinsTotalsOfEachRegister)
{
    // Amounts chosen to tell the rules apart: 0.009 is under a cent, -2.5 is negative, and 100.005
    // and 7.605 end in half a cent. The cancelled row carries 900 everywhere, which would stand
    // out in any total that counted it.
    const std::vector<Linha> linhas = {
        Linha{.contabil = "100", .pisBase = "100.005", .pis = "0.009", .cofinsBase = "100.005", .cofins = "7.605"},
        Linha{.contabil = "-40", .pisBase = "100.005", .pis = "-2.5", .cofinsBase = "100.005", .cofins = "7.605"},
        Linha{.contabil = "900", .pis = "900", .cofins = "900", .cancelado = "S"},
    };
    // Geral is 100 - 40 = 60,00. PIS is zero because neither 0.009 nor -2.5 reaches a cent. COFINS
    // gives 15,20, since 7.605 loses its half cent on each of the two rows; a plain sum would be
    // 15,21.
    const QStringList e = totaisDe(rodar(EntradaPis, linhas), 3);
    EXPECT_EQ(e, (QStringList{esq("Geral R$ 60,00", 44), esq("Total PIS: R$ 0,00", 44),
                              esq("Total COFINS: R$ 15,20", 44)}));
    const QStringList s = totaisDe(rodar(SaidaPis, linhas), 2);
    // PIS base 200.01; PIS -2.49 (0.00 after the first, then -2.50); COFINS base 200.00, COFINS 15.20.
    EXPECT_EQ(s[0], esq("Total PIS R$", 46) + QString(25, u' ') + direita("200,01", 15) + QString(9, u' ')
                        + direita("-2,50", 17));
    EXPECT_EQ(s[1], esq("Total  COFINS R$", 46) + QString(25, u' ') + direita("200,00", 15) + QString(9, u' ')
                        + direita("15,20", 17));
}

TEST_F(LFLivrosPisIssTest, IssqnGoesToTheWithheldColumnWhenTheOperationSaysS)
{
    // 701 withholds and 702 does not. Operation 501, used by the third row, comes from the month
    // without this column being set, and its ISSQN must count as debited too.
    fx->operacao({.codigo = "701", .cfop = "05933", .colunas = {{"OFCALCISSQN", "S"}}});
    fx->operacao({.codigo = "702", .cfop = "05933", .colunas = {{"OFCALCISSQN", "N"}}});
    const std::vector<Linha> linhas = {
        Linha{.cfop = "05933", .obs = "Retido", .operacao = "701"},
        Linha{.cfop = "05933", .issBase = "200.005", .iss = "10.005", .operacao = "702"},
        Linha{.cfop = "05933", .issBase = "200.005", .iss = "-4.5", .operacao = "501"},
        Linha{.iss = "70", .cancelado = "S", .operacao = "701"},
    };
    const QString inicio = esq("NF", 10) + u' ' + esq("1", 6) + u' ' + esq("000123", 20) + u' ' + esq("04", 5) + u' '
                           + "SC" + "        1.000,00" + "       05933      ISSQN:";
    for (const QString& r : {SaidaIss, EntradaIss}) {
        SCOPED_TRACE(r.toStdString());
        // With the name option on, each of the three valid rows takes two lines (0 to 5) and the
        // cancelled one a single line (6), which puts the rule at 7 and the total at 8.
        const QStringList l = rodar(r, linhas, {1});
        ASSERT_GE(l.size(), 9);
        EXPECT_EQ(l[0], inicio + "      1.000,00" "      5,00" + direita("0,00", 16) + direita("50,00", 16) + "  Retido");
        EXPECT_EQ(l[1], esq(entradas(r) ? "Fornecedor Um Ltda" : "Cliente Um SA", 60));
        // Columns 112 to 127 hold the debited ISSQN and 128 to 143 the withheld one. The row
        // prints 10.005 rounded to 10,01, yet the total below adds it as 10.00: 10.00 - 4.50 =
        // 5,50.
        EXPECT_EQ(col(l[2], 112, 127), "10,01");
        EXPECT_EQ(col(l[2], 128, 143), "0,00");
        EXPECT_EQ(col(l[4], 112, 127), "-4,50");
        // The cancelled row: its label line and no name line.
        EXPECT_EQ(l[6], "NF         1      000123   04    SC" + QString(21, u' ') + Cancelada + QString(20, u' ')
                            + Cancelada + QString(18, u' ') + Cancelada);
        EXPECT_EQ(l[7], Regua);
        // Base a plain sum (1400.01), debited 10.00 - 4.50, withheld 50.
        EXPECT_EQ(l[8], esq("Total ISSQN R$", 46) + QString(40, u' ') + direita("1.400,01", 15) + QString(9, u' ')
                            + direita("5,50", 17) + direita("50,00", 17));
    }
    // Without the option no name line.
    EXPECT_EQ(corpoDe(rodar(SaidaIss, linhas)).size(), 4);
}

// Denied wins over cancelled; the entries' PIS/COFINS read the reason for the
// row's series, every other register for any series beginning with "E".
TEST_F(LFLivrosPisIssTest, CancelledAndDeniedRowsPrintTheirLabelsAtTheirColumns)
{
    // The rows are of series 1 and both reasons exist for the same document, so the text printed
    // tells which lookup the register made.
    motivo("1", "Motivo da serie 1");
    motivo("E1", "Motivo da serie E");
    // The first row is both cancelled and denied (situation 04), which makes it the one that
    // proves which label wins; the second is just cancelled.
    const std::vector<Linha> linhas = {Linha{.contabil = "500", .cancelado = "S", .codSit = "04"},
                                       Linha{.contabil = "700", .cancelado = "S"}};
    struct Caso {
        QString relatorio, identidade, motivo;
        // Column where the first label's field starts: 21 blanks after the identity, so 31 + 21 +
        // 1 = 53 in the PIS/COFINS entries and 35 + 21 + 1 = 57 in the others.
        int rotulo;
    };
    const QString saidas = "NF         1      000123   04    SC";
    const Caso casos[] = {{EntradaPis, "NF      1     000123     04  SC", "Motivo da serie 1", 53},
                          {SaidaPis, saidas, "Motivo da serie E", 57},
                          {EntradaIss, saidas, "Motivo da serie E", 57},
                          {SaidaIss, saidas, "Motivo da serie E", 57}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.relatorio.toStdString());
        const QStringList l = rodar(c.relatorio, linhas, {entradas(c.relatorio) && !c.relatorio.endsWith("ISSQN") ? 2 : 1});
        ASSERT_GE(l.size(), 4);
        EXPECT_EQ(l[0], c.identidade + QString(21, u' ') + Denegada + QString(20, u' ') + Denegada + QString(18, u' ')
                            + direita(c.motivo, 70));
        EXPECT_EQ(col(l[1], c.rotulo, c.rotulo + 18), Cancelada.trimmed());
        // The third label starts 76 columns after the first: 19 + 20 for the first label and its
        // gap, 19 + 18 for the second. On the denied row that place is taken by the reason,
        // aligned right in 70 characters.
        EXPECT_EQ(col(l[1], c.rotulo + 76, c.rotulo + 94), Cancelada.trimmed());
        EXPECT_EQ(l[2], Regua);
        // Neither the 500 and 700 of the rows nor their default taxes reach the totals.
        EXPECT_TRUE(l[3].contains(" 0,00")) << l[3].toStdString();
    }
}

// No rows: the rule and zero totals, then the summary the option picks; a
// summary that fails stops the register with its message, the lines kept.
TEST_F(LFLivrosPisIssTest, NoRowsGiveZeroTotalsAndTheOptionPicksTheSummary)
{
    struct Caso {
        QString relatorio;
        // Index of the option that swaps the CFOP summary for the list by state and CFOP: 1 in the
        // PIS/COFINS entries, 0 in the other registers.
        int opcaoUFCFOP;
        QStringList totais;
    };
    const QString zerosPis = QString(25, u' ') + direita("0,00", 15) + QString(9, u' ') + direita("0,00", 17);
    const QString zerosIss =
        esq("Total ISSQN R$", 46) + QString(40, u' ') + direita("0,00", 15) + QString(9, u' ') + direita("0,00", 17) + direita("0,00", 17);
    const Caso casos[] = {
        {EntradaPis, 1, {esq("Geral R$ 0,00", 44), esq("Total PIS: R$ 0,00", 44), esq("Total COFINS: R$ 0,00", 44)}},
        {SaidaPis, 0, {esq("Total PIS R$", 46) + zerosPis, esq("Total  COFINS R$", 46) + zerosPis}},
        {EntradaIss, 0, {zerosIss}},
        {SaidaIss, 0, {zerosIss}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.relatorio.toStdString());
        const QStringList sem = rodar(c.relatorio, {});
        EXPECT_EQ(sem[0], Regua);
        EXPECT_EQ(sem.mid(1, c.totais.size()), c.totais);
        // The CFOP summary, headed "Operação"; the list by state and CFOP instead.
        EXPECT_EQ(sem.filter(QRegularExpression("^Operação")).size(), 1) << sem.join("\n").toStdString();
        EXPECT_EQ(sem.filter("Cód. Fiscal").size(), 0);
        const QStringList com = rodar(c.relatorio, {}, {c.opcaoUFCFOP});
        EXPECT_EQ(com.filter(QRegularExpression("^Operação")).size(), 0) << com.join("\n").toStdString();
        EXPECT_EQ(com.filter("Cód. Fiscal").size(), 1);

        const std::unique_ptr<db::Query> d = test::literal(Colunas.mid(0, 13), Colunas, {valores(Linha{})});
        ArgumentosLF a;
        // The details are valid and the summaries null, so the failure comes after the detail
        // lines and totals are written. The warning names Consulta 2, the first null position
        // counted from 1.
        a.consultas = {d.get(), nullptr, nullptr, nullptr};
        a.contexto = contexto(c.relatorio, {});
        fm().cdsVertical.emptyDataSet();
        // Cleared here so that the loop at the end looks at the entries of the failing build
        // alone.
        trace.clear();
        driver.expectWarning(QString("Erro: ao gerar Relatório dos Livros de %1.\rConsulta 2")
                                 .arg(entradas(c.relatorio) ? "Entrada" : "Saída"));
        EXPECT_ANY_THROW(construtor(c.relatorio)(fm(), a));
        driver.verify();
        // The detail query must be closed even when the build ends in an exception.
        EXPECT_FALSE(d->isActive());
        // Lines kept from before the failure: details, rule and totals. That is 1 + 1 + 1 for
        // ISSQN, 2 + 1 + 3 for the PIS/COFINS entries and 2 + 1 + 2 for the exits.
        EXPECT_EQ(linhasDe(fm().cdsVertical).size(), c.relatorio.endsWith("ISSQN") ? 3 : c.relatorio == EntradaPis ? 6 : 5);
        for (const auto& t : trace)
            EXPECT_FALSE(t.text.contains("EXCEPTION")) << t.mark.toStdString();
    }
}

// The four keys through the window over the loaders' month, each register's
// lines and totals against our own sums over the book.
class LFLivrosPisIssJanelaTest : public LFLivrosPisIssTest {
protected:
    // Our own sum over the month's book lines of one movement that are not
    // cancelled (the month has no denied one) and not of the series left out.
    Currency soma(const QString& expressao, const QString& mov, const QString& deItens = QString(),
                  const QString& semSerie = QString())
    {
        // deItens is spliced between the table and the where, so it can bring a join and, after
        // it, further conditions of that join. It must end in a space, or it would run into the
        // word where. The coalesce turns a sum over no lines into zero.
        return scalar("select coalesce(sum(" + expressao + "), 0) from ALFM2001 alf " + deItens
                          + "where alf.TIPO_MOVIMENTO_ESC = :m and alf.FMCANCELADO = 'N' and alf.SERIE <> :s "
                            "and alf.DATA_MOV_ENT between '2024-03-01' and '2024-03-31'",
                      {{"m", mov}, {"s", semSerie}})
            .asCurrency();
    }
};

TEST_F(LFLivrosPisIssJanelaTest, PisCofinsOfEachDirectionThroughTheWindow)
{
    const QStringList s = pesquisar(SaidaPis, {1});
    const QStringList cs = corpoDe(s);
    // The two-line document prints two PIS and COFINS pairs; the cancelled one its label.
    EXPECT_EQ(cs.filter(QRegularExpression("^NF +01 +000100 ")).size(), 2) << s.join("\n").toStdString();
    EXPECT_EQ(cs.filter("000600").size(), 1);
    EXPECT_TRUE(cs.filter("000600").first().contains("C A N C E L A D A"));
    // Every valid book line gives two lines, the second starting with the customer's name, and the
    // cancelled document gives one. Taking that one off and halving leaves the number of COFINS
    // lines.
    EXPECT_EQ(cs.filter(QRegularExpression("^Cliente Um SA +COFINS:")).size(), (cs.size() - 1) / 2);
    // The PIS/COFINS registers leave out the coupon series the company does not use.
    const QString cupom = fm().Contexto().serieCupom == u"03" ? "RZ" : "03";
    const QStringList ts = totaisDe(s, 2);
    // The month's exits have PIS bases of 150 + 30 + 20 + 40 + 11 = 251, plus 7 from series RZ or
    // 8 from series 03, whichever the company uses. The cancelled 70 stays out.
    EXPECT_EQ(col(ts[0], 72, 86), valor(soma("alf.FMPISBC", "S", {}, cupom))) << s.join("\n").toStdString();
    EXPECT_EQ(col(ts[0], 96, 112), valor(soma("alf.FMPISVLR", "S", {}, cupom)));
    EXPECT_EQ(col(ts[1], 72, 86), valor(soma("alf.FMCOFINSBC", "S", {}, cupom)));
    EXPECT_EQ(col(ts[1], 96, 112), valor(soma("alf.FMCOFINSVLR", "S", {}, cupom)));
    EXPECT_EQ(s.filter(QRegularExpression("^Operação")).size(), 1);

    const QStringList e = pesquisar(EntradaPis);
    const QStringList ce = corpoDe(e);
    ASSERT_EQ(ce.size(), 4) << e.join("\n").toStdString();
    // Document 000800 is dated in February and belongs to March by its movement date. It also
    // comes before 000900, although that one was entered four days earlier.
    EXPECT_TRUE(ce[0].startsWith("10/03/2024    NF     01   000800      28/02/2024")) << ce[0].toStdString();
    EXPECT_TRUE(ce[2].startsWith("06/03/2024    NF     01   000900")) << ce[2].toStdString();
    const QStringList te = totaisDe(e, 3);
    EXPECT_EQ(te[0].trimmed(), "Geral R$ " + valor(soma("alf.VALOR_CONTABIL", "E", {}, cupom)));
    // Both entries have a base of 90, and 2% of it is 1.80, well over a cent, so the register's
    // lower limit drops nothing and the plain SQL sum agrees: 3,60.
    EXPECT_EQ(te[1].trimmed(), "Total PIS: R$ " + valor(soma("alf.FMPISVLR", "E", {}, cupom)));
    EXPECT_EQ(te[2].trimmed(), "Total COFINS: R$ " + valor(soma("alf.FMCOFINSVLR", "E", {}, cupom)));
}

// The service items of the two-line document count once, on their own line;
// operation 601 withholds.
TEST_F(LFLivrosPisIssJanelaTest, IssqnOfEachDirectionThroughTheWindow)
{
    // Has to run before the search, since the register decides between debited and withheld from
    // the operation as stored at that moment.
    dm->Database1.execute("update AFVC0901 set OFCALCISSQN = 'S' where COD_OP = '601'");
    // Repeats the conditions for a line to be in the ISSQN register: items matched by document and
    // group, book lines marked ISS, and a service value above zero. Without the group, each item
    // of document 000100 would count under both of its book lines.
    const QString itens = "join ALFM20IT ite on (ite.FMNFCODIGO = alf.FMNFCODIGO and ite.FMAGRUPA = alf.FMAGRUPA "
                          "and alf.AUX1 = 'ISS' and ite.FMITVALORSERVICOS > 0) ";
    const QStringList s = pesquisar(SaidaIss, {0});
    const QStringList cs = corpoDe(s);
    const QStringList doc = cs.filter(QRegularExpression("^NF +01 +000100 "));
    ASSERT_EQ(doc.size(), 2) << s.join("\n").toStdString();
    const QStringList debitada = doc.filter("05102"), retida = doc.filter("06102");
    ASSERT_EQ(debitada.size(), 1);
    ASSERT_EQ(retida.size(), 1);
    // Group 1 of the document has two items with services of 10 and 5, added into one line of
    // 15,00. Group 2 has a single one of 3 under operation 601, so it goes to the withheld column.
    EXPECT_EQ(col(debitada[0], 112, 127), "15,00");
    EXPECT_EQ(col(debitada[0], 128, 143), "0,00");
    EXPECT_EQ(col(retida[0], 112, 127), "0,00");
    EXPECT_EQ(col(retida[0], 128, 143), "3,00");
    const QString t = totaisDe(s, 1).value(0);
    // No series is left out this time, so both coupon documents count: 10 + 5 + 3 + 7 + 8 = 33,00.
    // Document 000300 is marked IMP, 000600 is cancelled, and 000200 and 000700 have no service
    // value.
    EXPECT_EQ(col(t, 87, 101), valor(soma("ite.FMITBASEISSQN", "S", itens)));
    // The extra condition lands after the closing parenthesis of the join and narrows it to
    // operation 601. The 3,00 found is then taken from the 33,00 to give the debited 30,00.
    const Currency retido = soma("ite.FMITVALORISSQN", "S", itens + "and alf.OPERACAO = '601' ");
    EXPECT_EQ(col(t, 111, 127), valor(soma("ite.FMITVALORISSQN", "S", itens) - retido));
    EXPECT_EQ(col(t, 128, 144), valor(retido));
    EXPECT_EQ(s.filter("Cód. Fiscal").size(), 1);

    // The month's entries carry no service value: one that does, debited,
    // with the supplier's name after it.
    const QStringList vazio = pesquisar(EntradaIss);
    EXPECT_EQ(vazio[0], Regua);
    EXPECT_EQ(col(vazio[1], 87, 101), "0,00");
    // The line leaves the state out and so takes the default RS, checked below together with day
    // 12. Operation 101 is not marked as withholding, which puts the 6 of services in the debited
    // column.
    test::LancarPorItem(*fx, {.numero = "001000",
                              .mov = "E",
                              .dataDoc = test::dia(12),
                              .dataMov = test::dia(12),
                              .linhas = {{.cfop = "01102", .operacao = "101"}},
                              .itens = {{.cfop = "01102", .operacao = "101", .valor = Currency(60),
                                         .servicos = Currency(6)}}});
    const QStringList e = pesquisar(EntradaIss, {1});
    const QStringList ce = corpoDe(e);
    ASSERT_EQ(ce.size(), 2) << e.join("\n").toStdString();
    EXPECT_TRUE(ce[0].startsWith("NF         01     001000               12    RS")) << ce[0].toStdString();
    EXPECT_EQ(col(ce[0], 112, 127), valor(soma("ite.FMITVALORISSQN", "E", itens)));
    EXPECT_EQ(col(ce[0], 128, 143), "0,00");
    EXPECT_EQ(ce[1], QString("Fornecedor Um Ltda").leftJustified(60));
    const QString te = totaisDe(e, 1).value(0);
    EXPECT_EQ(col(te, 87, 101), valor(soma("ite.FMITBASEISSQN", "E", itens)));
    EXPECT_EQ(col(te, 111, 127), valor(soma("ite.FMITVALORISSQN", "E", itens)));
    EXPECT_EQ(col(te, 128, 144), "0,00");
}

TEST_F(LFLivrosPisIssJanelaTest, TheIssqnExitsPreviewedAndSavedAsPdfReadBack)
{
    const QStringList s = pesquisar(SaidaIss);
    // Runs of spaces are collapsed on both sides of the comparison, because text read back from a
    // PDF need not keep the column spacing of the printed line.
    const QString texto = textoDoPdf().simplified();
    for (const QString& t : {QStringLiteral("REGISTRO DE SAÍDAS (ISSQN)"), corpoDe(s)[0].simplified(),
                             totaisDe(s, 1)[0].simplified()})
        EXPECT_TRUE(texto.contains(t)) << t.toStdString() << "\n" << texto.toStdString();
}
