// "Apuração > PIS/COFINS", "Apuração > IR" and "Apuração > CSLL" searched
// through the window over a month of book items (two PIS/COFINS rate pairs, a
// group-3 entry, a group-7 exit, an item whose operation is missing, a cancelled
// document); the sections with and without the description, the template rows,
// the deductions block with the returns of two branches, the IR/CSLL balance
// sections over given amounts, and the PIS/COFINS register read back from PDF.
#include "LFApuracaoJanela.h"
#include "LFConsultas.h"

#include "Abort.h"
#include "Connection.h"
#include "Controls.h"
#include "PtBr.h"
#include "Query.h"
#include "TextWidth.h"
#include "uLFCarregaMvtoFiscalIR.h"
#include "uLFSaldosApuracaoIR.h"
#include "udmRelCTB.h"

#include <array>

using namespace ctb;
using ctb::fiscal_reports::ArgumentosLF;
using ctb::test::DocumentoApuracao;
using ctb::test::Colunas;
using ctb::test::ItemApuracao;

namespace {

// These captions are handed to selecionar as they stand, so they must match the report entries of
// the window letter for letter, accents included.
const QString PisCofins = QStringLiteral("Apuração > PIS/COFINS");
const QString IR = QStringLiteral("Apuração > IR");
const QString CSLL = QStringLiteral("Apuração > CSLL");
// The rule line of the register. Its 300 characters match the width to which section titles and
// blank lines are padded in the expected text.
const QString R(300, u'-');

// The last argument makes leftJustified cut as well as pad, so a text longer than w loses its tail
// and the columns after it stay in place.
QString l(const QString& t, int w) { return t.leftJustified(w, u' ', true); }
// Unlike l, this does not cut: an amount wider than its column keeps its digits and pushes the
// rest of the line to the right.
QString r(const QString& t, int w) { return t.rightJustified(w); }
QString fmt(Currency v) { return ptbr::formatNumber(v, QStringLiteral("###,###,##0.00")); }
// Right-aligns the amounts in their columns and joins them. The loop runs over the widths, so v
// needs at least that many texts; extra texts would be dropped without notice.
QString blocos(const QStringList& v, const std::vector<int>& larguras)
{
    QString out;
    for (size_t i = 0; i < larguras.size(); ++i)
        out += r(v.at(int(i)), larguras[i]);
    return out;
}

// A section as the register lays it out: title, header, details, subtotals, total.
struct Layout {
    // This and the next three members are widths in characters. A section's lines are compared
    // whole, so a width that is off by one fails each line that uses it.
    int cfop;                 // the CFOP column, before the description
    std::vector<int> detalhe;  // the detail's amount widths
    int rotulo;               // subtotal label
    std::vector<int> soma;     // subtotal amount widths
};
// Builds the text expected of one section, entries or exits. The d argument is the extra room
// given to the description: it widens the header and the detail's first column, but not the
// subtotal label, whose width must already be right in f.rotulo. Amounts come ready formatted, so
// nothing is summed here and a wrong total in a test's own figures is not noticed.
QStringList secao(bool saida, const Layout& f, const QStringList& cabecalhos, int d,
                  const std::vector<std::pair<QString, QStringList>>& detalhes,
                  const std::array<QStringList, 3>& grupos, const QStringList& totais)
{
    QStringList out = {R, l(saida ? "SAÍDAS" : "ENTRADAS", 300), R,
                       l("FISCAL", f.cfop) + QString(d, u' ') + blocos(cabecalhos, f.detalhe), R};
    // A CFOP's description longer than its column: the words that fit, a blank
    // left before the amounts, and the rest below at the column.
    for (const auto& [cfop, v] : detalhes) {
        // With f.cfop 15 and d 10 the column is 25 wide: a text of up to 25 characters stays
        // whole, and a longer one is wrapped at 24 so that a blank remains before the first
        // amount.
        const QStringList pedacos =
            cfop.size() <= f.cfop + d ? QStringList{cfop} : report::wrapColumns(cfop, f.cfop + d - 1);
        // The amounts go on the first piece alone. For a text that fits, mid(1) is empty and adds
        // no line.
        out << l(pedacos[0], f.cfop + d) + blocos(v, f.detalhe) << pedacos.mid(1);
    }
    out << R << l(saida ? "SUBTOTAIS SAÍDAS" : "SUBTOTAIS ENTRADAS", 300) << R;
    const QStringList rotulos = saida ? QStringList{"5 PARA O ESTADO", "6 OUT ESTADOS", "7 EXTERIOR"}
                                      : QStringList{"1 DO ESTADO", "2 OUT ESTADOS", "3 EXTERIOR"};
    // The three groups are printed in fixed order and even when zero, so grupos must hold 1, 2, 3
    // for entries or 5, 6, 7 for exits, with zeros for a group without rows.
    for (int g = 0; g < 3; ++g)
        out << l(rotulos[g], f.rotulo) + blocos(grupos[g], f.soma);
    out << R << l("TOTAIS", f.rotulo) + blocos(totais, f.soma) << R;
    return out;
}

// The detail has seven amounts and the sums five, because the two rates at the end are not
// totalled. The label stays 15 wide with the description on, so the sums then stand d columns left
// of the detail amounts.
Layout pisCofins() { return {15, {20, 18, 18, 18, 18, 9, 12}, 15, {20, 18, 18, 18, 18}}; }
// The CFOP column and the first amount differ by direction but end at the same place: 25 + 30 for
// entries and 30 + 25 for exits both give 55. The subtotals reach it as 30 + 25, with d added to
// the label. The fourth detail amount is the rate, which has no sum.
Layout imposto(bool saida, int d)
{
    return {saida ? 30 : 25, {saida ? 25 : 30, 30, 30, 30}, 30 + d, {25, 30, 30}};
}

// The item columns of PIS and COFINS. The order of the arguments is book value, then rate, base
// and value of PIS, then the same three of COFINS. Value and rate are stored independently, with
// no check that one follows from the other.
Colunas pis(const char* vc, const char* pisAliq, const char* pisBase, const char* pisVlr, const char* cofAliq,
            const char* cofBase, const char* cofVlr)
{
    const auto c = [](const char* v) { return Currency::fromDouble(QString::fromLatin1(v).toDouble()); };
    return {{"FMITVALORCONTABIL", c(vc)},  {"FMITPISALIQUOTA", c(pisAliq)},    {"FMITPISBASE", c(pisBase)},
            {"FMITPISVALOR", c(pisVlr)},   {"FMITCOFINSALIQUOTA", c(cofAliq)}, {"FMITCOFINSBASE", c(cofBase)},
            {"FMITCOFINSVALOR", c(cofVlr)}};
}
// One base serves both taxes, and the rates are fixed at 1,5 for IR and 1 for CSLL. The tax values
// are given apart and need not equal base times rate: 1000 at 1,5 is stored with 10.004, so a
// register that recalculated the tax would show another figure.
Colunas irCsll(const char* vc, const char* base, const char* ir, const char* csll)
{
    const auto c = [](const char* v) { return Currency::fromDouble(QString::fromLatin1(v).toDouble()); };
    return {{"FMITVALORCONTABIL", c(vc)}, {"FMITIRBASE", c(base)},   {"FMITIRALIQUOTA", Currency::fromDouble(1.5)},
            {"FMITIRVALOR", c(ir)},       {"FMITCSLLBASE", c(base)}, {"FMITCSLLALIQUOTA", Currency(1)},
            {"FMITCSLLVALOR", c(csll)}};
}

}  // namespace

// Each test writes its documents first, with item or one of the month helpers, then searches with
// buscar and compares the lines returned. The documents must be in place before the search, since
// the lines are read from its result.
class LFApuracaoTributosTest : public LFApuracaoTest {
protected:
    void SetUp() override
    {
        LFApuracaoTest::SetUp();
        // A skip raised in the base SetUp ends only that function, not this one, so it has to be
        // tested here before the operations are written.
        if (IsSkipped())
            return;
        ctb::fiscal_reports::RegistrarCarregaMvtoFiscalIR();
        // Operation 999, used by one exit of mesIR, must stay out of this list: that item stands
        // for one whose operation row is missing. Operation 902 has type "D", the mark of a
        // return, which the deductions tests rely on.
        fx->operacao({.codigo = "101", .cfop = "01102"});
        fx->operacao({.codigo = "201", .cfop = "02102"});
        fx->operacao({.codigo = "301", .cfop = "03102"});
        fx->operacao({.codigo = "701", .cfop = "07102"});
        fx->operacao({.codigo = "902", .cfop = "01202", .tipo = "D"});
    }

    // Writes a document with a single item, so a test can tie each amount to one document number.
    // Unless told otherwise it is not cancelled and belongs to branch 01.
    void item(const char* mov, const char* numero, const char* operacao, const char* cfop, const Colunas& c,
              const char* cancelado = "N", const char* local = "01")
    {
        lancar(DocumentoApuracao{.numero = numero,
                                 .local = local,
                                 .movimento = mov,
                                 .cancelado = cancelado,
                                 .itens = {ItemApuracao{.operacao = operacao, .cfop = cfop, .colunas = c}}});
    }

    // The month of IR and CSLL: two group-1 entries of one rate (IR 10.004 each),
    // a group-3 entry, a group-5 and a group-7 exit, an exit whose operation row
    // is missing, a cancelled exit and an exit without either tax.
    void mesIR()
    {
        // The third decimal matters: 10.004 + 10.004 is 20.008, which would print as 20,01 if it
        // were rounded after the sum. Rounding each item first gives 10,00 + 10,00 = 20,00.
        item("E", "000001", "101", "01102", irCsll("500", "1000", "10.004", "10"));
        item("E", "000002", "101", "01102", irCsll("500", "1000", "10.004", "10"));
        item("E", "000003", "301", "03102", irCsll("300", "300", "5", "6"));
        item("S", "000010", "501", "05102", irCsll("2000", "2000", "30", "20"));
        item("S", "000011", "701", "07102", irCsll("700", "700", "7", "8"));
        item("S", "000012", "999", "05949", irCsll("100", "100", "100", "100"));
        // The amounts are large so that a cancelled document counted by mistake stands out: the IR
        // of group 5 would read 1.030,00 instead of 130,00.
        item("S", "000013", "501", "05102", irCsll("9000", "9000", "900", "900"), "S");
        // Its book value of 50 must stay out too. With it group 5 would show 2.150,00 where
        // 2.100,00 is expected.
        item("S", "000014", "501", "05102", irCsll("50", "0", "0", "0"));
    }

    // PIS/COFINS: entries at 1,65/7,60 and (group 2) 0,65/3,00, exits in groups 5 and 7.
    void mesPisCofins()
    {
        // Each CFOP has one item, so a detail row carries that item's own amounts and a group's
        // subtotal equals its single row.
        item("E", "000001", "101", "01102", pis("1000", "1.65", "1000", "16.5", "7.6", "1000", "76"));
        item("E", "000002", "201", "02102", pis("200", "0.65", "200", "1.3", "3", "200", "6"));
        item("E", "000003", "301", "03102", pis("300", "1.65", "300", "4.95", "7.6", "300", "22.8"));
        item("S", "000010", "501", "05102", pis("2000", "1.65", "2000", "33", "7.6", "2000", "152"));
        item("S", "000011", "701", "07102", pis("700", "0.65", "700", "4.55", "3", "700", "21"));
    }

    // The CFOP's nature text as the fixture wrote it.
    QString natureza(const char* cfop)
    {
        // The text is read back from the table so that the tests need not repeat it. A CFOP
        // without a row gives an empty text, which leaves the label ending in " - ".
        std::unique_ptr<db::Query> q = ug::CriarIbQuery();
        q->setSql("select DESCRICAO from ALFC2101 where CODIGO_OPERACAO = :c");
        q->setParam("c", QString::fromLatin1(cfop));
        q->open();
        return q->eof() ? QString() : q->fields().at(0)->asString();
    }
    // Options are addressed by position, counted from 0, and the positions depend on the report
    // chosen and on the SPED box.
    void marcar(int opcao, bool sim = true) { fm().cklsOpcoesRel->setChecked(opcao, sim); }
    // The search with its options set after the report is chosen.
    QStringList buscar(const QString& relatorio, std::initializer_list<int> opcoes = {})
    {
        // The report is chosen before the options are ticked, because the option list is laid out
        // for the chosen report.
        selecionar(relatorio);
        for (int o : opcoes)
            marcar(o);
        // The dates are set to March 2024 on each call and replace what a test set before. A test
        // of another month has to set its dates and press the search itself.
        fm().deDataDe->setDate(QDate(2024, 3, 1));
        fm().deDataAte->setDate(QDate(2024, 3, 31));
        fm().btPesquisar->click();
        return linhas();
    }
    // Finds the first line with this beginning, or -1. Subtotal labels such as "5 PARA O ESTADO"
    // cannot be taken for a detail row, as the CFOPs here begin with a zero.
    static qsizetype indice(const QStringList& ls, const QString& inicio)
    {
        for (qsizetype i = 0; i < ls.size(); ++i)
            if (ls[i].startsWith(inicio))
                return i;
        return -1;
    }
    // The amount of the first line beginning with the caption.
    static QString valorDe(const QStringList& ls, const QString& rotulo)
    {
        const qsizetype i = indice(ls, rotulo);
        return i < 0 ? QStringLiteral("<none>") : ls[i].mid(rotulo.size()).trimmed();
    }
    // A dataset's rows as "DESCRICAO|VALOR_CTB|...".
    static QStringList linhasDe(ctb::db::ClientDataSet& ds)
    {
        QStringList out;
        // The walk leaves the dataset past its last row. Amounts are written with four decimals
        // and a point, as in 1000.0000, and not in the form printed on the register.
        for (ds.first(); !ds.eof(); ds.next()) {
            QStringList v = {ds.fieldByName("DESCRICAO").asString()};
            for (const char* c : {"VALOR_CTB", "BASE_PIS", "BASE_COFINS", "VALOR_PIS", "VALOR_COFINS"})
                v << QString::fromStdString(ds.fieldByName(c).asCurrency().toString());
            out << v.join('|');
        }
        return out;
    }
};

// ---- IR and CSLL

TEST_F(LFApuracaoTributosTest, IRSectionsCountGroupsThreeAndSevenAndTheItemWithoutOperation)
{
    mesIR();
    const QStringList ls = buscar(IR);
    const QStringList cabE = {"VALORES CONTÁBEIS", "BASE IR", "VALOR IR", "ALQ IR"};
    // The tax column is headed "IMPOSTO IR" for exits and "VALOR IR" for entries. The rate comes
    // last because it takes no part in the sums.
    const QStringList cabS = {"VALORES CONTÁBEIS", "BASE IR", "IMPOSTO IR", "ALQ IR"};
    // Two items of one CFOP and rate, 10.004 each: each to the cent, so the row,
    // its subtotal and the balance all read 20,00.
    const QStringList entradas = secao(false, imposto(false, 0), cabE, 0,
                                       {{"01102", {"1.000,00", "2.000,00", "20,00", "1,50"}},
                                        {"03102", {"300,00", "300,00", "5,00", "1,50"}}},
                                       {QStringList{"1.000,00", "2.000,00", "20,00"}, {"0,00", "0,00", "0,00"},
                                        {"300,00", "300,00", "5,00"}},
                                       {"1.300,00", "2.300,00", "25,00"});
    // The item of an operation not registered (999) counts under its own CFOP.
    const QStringList saidas = secao(true, imposto(true, 0), cabS, 0,
                                     {{"05102", {"2.000,00", "2.000,00", "30,00", "1,50"}},
                                      {"05949", {"100,00", "100,00", "100,00", "1,50"}},
                                      {"07102", {"700,00", "700,00", "7,00", "1,50"}}},
                                     {QStringList{"2.100,00", "2.100,00", "130,00"}, {"0,00", "0,00", "0,00"},
                                      {"700,00", "700,00", "7,00"}},
                                     {"2.800,00", "2.800,00", "137,00"});
    // Stops here when the register is too short, with no need to compare sections that are not
    // whole.
    ASSERT_GE(ls.size(), entradas.size() + saidas.size());
    EXPECT_EQ(ls.mid(0, entradas.size()), entradas) << ls.join('\n').toStdString();
    // The exits start right after the entries' closing rule with no line between: 16 lines for two
    // entry rows, then 17 for three exit rows.
    EXPECT_EQ(ls.mid(entradas.size(), saidas.size()), saidas) << ls.join('\n').toStdString();
    // The balance takes the rows' sums, the subtotals' 25,00.
    EXPECT_EQ(valorDe(ls, "Créditos  Por   Entradas:"), "25,00");
    EXPECT_EQ(valorDe(ls, "Débitos  Por   Saídas:"), "137,00");
    EXPECT_TRUE(ls.contains(l("Créditos do IR", 300)));
    // Credits less debits, 25,00 - 137,00 = -112,00. A balance to be paid is printed with its
    // minus sign.
    EXPECT_EQ(valorDe(ls, "Saldo Devedor a Recolher:"), "-112,00");
}

TEST_F(LFApuracaoTributosTest, CSLLKeepsTheItemWithoutOperationAndItsTotalsAddUp)
{
    mesIR();
    const QStringList ls = buscar(CSLL, {1});  // with the description: labels 40 wide
    const qsizetype sub = indice(ls, "5 PARA O ESTADO");
    // An index of -1 would make the reads below fall outside the list, so the test ends here with
    // the whole register as its message.
    ASSERT_GT(sub, 0) << ls.join('\n').toStdString();
    // 05102 20,00 and the item without operation 100,00 under 05949.
    EXPECT_EQ(ls[sub], l("5 PARA O ESTADO", 40) + blocos({"2.100,00", "2.100,00", "120,00"}, {25, 30, 30}));
    // Offsets from the label of group 5: +1 is group 6, +2 group 7, +3 the rule and +4 the totals.
    // The entries below are read the same way from group 1.
    EXPECT_EQ(ls[sub + 2], l("7 EXTERIOR", 40) + blocos({"700,00", "700,00", "8,00"}, {25, 30, 30}));
    EXPECT_EQ(ls[sub + 4], l("TOTAIS", 40) + blocos({"2.800,00", "2.800,00", "128,00"}, {25, 30, 30}));
    const qsizetype ent = indice(ls, "1 DO ESTADO");
    EXPECT_EQ(ls[ent + 2], l("3 EXTERIOR", 40) + blocos({"300,00", "300,00", "6,00"}, {25, 30, 30}));
    // The CSLL of the three entries, 10 + 10 + 6 = 26,00, over a base of 1000 + 1000 + 300 =
    // 2.300,00.
    EXPECT_EQ(ls[ent + 4], l("TOTAIS", 40) + blocos({"1.300,00", "2.300,00", "26,00"}, {25, 30, 30}));
    // The detail's first column is 40: CFOP, " - " and its nature text, cut.
    EXPECT_TRUE(ls.contains(l("05949 - ", 40) + blocos({"100,00", "100,00", "100,00", "1,00"}, {25, 30, 30, 30})))
        << ls.join('\n').toStdString();
    // This CFOP has a nature text, "CFOP 07102", while 05949 above has none and its label stops
    // after the separator. The rate 1,00 is the one fixed in irCsll.
    EXPECT_TRUE(ls.contains(l("07102 - CFOP 07102", 40) + blocos({"700,00", "700,00", "8,00", "1,00"}, {25, 30, 30, 30})));
    EXPECT_TRUE(ls.contains(l("Débitos do CSLL", 300)));
    // The sum of the exit rows, 20 + 100 + 8. The item without a registered operation reaches the
    // balance as well as the detail.
    EXPECT_EQ(valorDe(ls, "Débitos  Por   Saídas:"), "128,00");
}

TEST_F(LFApuracaoTributosTest, TheLoadersAgreeWithTheItemsAndEmptyMonthsGiveZeroSections)
{
    mesIR();
    // An exit of the coupon series, which the loaders leave out.
    lancar(DocumentoApuracao{.numero = "000015", .serie = "03", .itens = {ItemApuracao{
                                 .operacao = "501", .cfop = "05102", .colunas = irCsll("400", "400", "40", "40")}}});
    const ctb::fiscal_reports::FiltroLF f{QDate(2024, 3, 1), QDate(2024, 3, 31)};
    const ctb::fiscal_reports::ContextoRelatorio ctx;
    for (bool csll : {false, true}) {
        const QString imp = csll ? "CSLL" : "IR";
        // Both loaders are called through one expression, which needs them to keep the same
        // parameters and result type. The flags ask for exits, grouped by CFOP and by rate.
        auto q = (csll ? &ctb::fiscal_reports::CarregaMvtoFiscalCSLL : &ctb::fiscal_reports::CarregaMvtoFiscalIR)(
            ctx, f, {.bSaida = true, .bAgruparCFOPItem = true, .bAgruparItemAliquota = true});
        // Names and order of the columns are both checked. Only the prefix of the tax changes
        // between the two loaders.
        EXPECT_EQ(test::campos(*q), (QStringList{"CFOP", imp + "_ALIQ", "VLR_CONTABIL", imp + "_BC", imp}));
        // Against the items themselves: exits not cancelled nor of the coupon series, tax not 0, with an
        // operation registered or not.
        const QString sql = QStringLiteral(
            "select it.FMITCFOP, sum(it.FMIT%1VALOR) from ALFM20IT it join ALFM20NF nf on nf.FMNFCODIGO = it.FMNFCODIGO "
            "where nf.FMNFINDOPERACAO = 'S' and nf.FMNFCANCELADO = 'N' and nf.MESERIE <> '03' and it.FMIT%1VALOR <> 0 "
            "group by 1")
            .arg(imp);
        // The expected sums are read straight from the item table. That query has no date
        // condition, so it agrees with the loader only while the documents written by this test
        // lie inside the filter's month.
        std::map<QString, Currency> esperado;
        std::unique_ptr<db::Query> itens = ug::CriarIbQuery();
        itens->setSql(sql);
        itens->open();
        for (; !itens->eof(); itens->next())
            esperado[itens->fields().at(0)->asString()] = itens->fields().at(1)->asCurrency();
        // The loader's rows are summed by CFOP to match. For IR that is 30 under 05102, 100 under
        // 05949 and 7 under 07102; the coupon exit would raise the first to 70.
        EXPECT_EQ(test::somas(*q, "CFOP", imp), esperado) << imp.toStdString();
        // If both sides lost the item without an operation, the comparison above would still pass.
        // This makes sure it is among the expected sums.
        EXPECT_EQ(esperado.count("05949"), 1u);
    }

    // A month without the tax: both sections whole with zeros, the balance zero.
    fm().deDataDe->setDate(QDate(2024, 4, 1));
    fm().deDataAte->setDate(QDate(2024, 4, 30));
    selecionar(IR);
    fm().btPesquisar->click();
    const QStringList ls = linhas();
    const QStringList zeros = {"0,00", "0,00", "0,00"};
    // A section without detail rows has 14 lines: five of heading, three around the subtotals
    // caption, three groups, and the totals between two rules.
    EXPECT_EQ(ls.mid(0, 14), secao(false, imposto(false, 0), {"VALORES CONTÁBEIS", "BASE IR", "VALOR IR", "ALQ IR"}, 0,
                                   {}, {zeros, zeros, zeros}, zeros));
    EXPECT_EQ(valorDe(ls, "Saldo Credor a Tranp. Mês Seguinte"), "0,00");
    EXPECT_EQ(valorDe(ls, "Saldo Devedor a Recolher:"), "0,00");
}

// ---- the IR and CSLL balance sections over given amounts

TEST_F(LFApuracaoTributosTest, BalanceSectionsSplitTheMonthAndListOtherLinesOnlyWhenTicked)
{
    struct Caso {
        const char* nome;
        // outrosDeb is given as a negative amount and increases the debits: in the "other debits"
        // case 100 - (-20) gives 120,00. outrosCred is positive and is added to the credits.
        Currency entradas, saidas, outrosCred, outrosDeb;
        bool outras;
        const char* totalDebitos;
        const char* credor;
        const char* devedor;
    };
    // In "credit", 300 + 5 - 100 = 205,00 goes to the credit balance and the debit balance is
    // 0,00. In "debit", 100 - 250 = -150,00 goes to the debit balance and the credit one is 0,00.
    // At most one of the two lines is other than zero.
    const Caso casos[] = {{"debit", Currency(100), Currency(250), {}, {}, false, "250,00", "0,00", "-150,00"},
                          {"other debits", {}, Currency(100), {}, Currency(-20), false, "120,00", "0,00", "-120,00"},
                          {"credit", Currency(300), Currency(100), Currency(5), {}, true, "100,00", "205,00", "0,00"},
                          {"nil", {}, {}, {}, {}, true, "0,00", "0,00", "0,00"}};
    // These ready-made lines are passed in each case but expected only where outras is set. Their
    // amounts do not enter the totals: "nil" lists 5,00 and 20,00 and still totals 0,00, because
    // the totals come from outrosCred and outrosDeb.
    const std::optional<QStringList> creditos = QStringList{l("Crédito extra", 81) + r("5,00", 21)};
    const std::optional<QStringList> debitos = QStringList{l("Débito extra", 81) + r("20,00", 21)};
    for (const Caso& c : casos) {
        for (const bool csll : {false, true}) {
            fiscal_reports::ContextoRelatorio ctx;
            // The first option decides whether the lines of other credits and debits are listed.
            ctx.opcoes = {c.outras, false};
            // The sections are added to this dataset, so the lines of the previous pass have to go
            // before the whole text is compared.
            fm().cdsVertical.emptyDataSet();
            const Currency z;
            // The first six amounts say nothing: they are set apart from the read ones.
            const Currency lixo(999);
            (csll ? &fiscal_assessment::ImprimirSaldosRelApuracaoCSLL : &fiscal_assessment::ImprimirSaldosRelApuracaoIR)(
                {ctx, fm().cdsVertical}, lixo, lixo, lixo, lixo, lixo, lixo, c.entradas, z, z, c.saidas, z, z,
                c.outrosCred, c.outrosDeb, creditos, debitos, "X", 2024, 3);
            const QString imp = csll ? "CSLL" : "IR";
            const QString rotC = QStringLiteral("Créditos  Por   Entradas:");
            const QStringList ls = linhas();
            // The credits part opens with a blank line and a rule. Captions are 81 wide and
            // amounts 21, here and in the debits part.
            QStringList esperado = {QString(300, u' '), R, l("Créditos do " + imp, 300), R,
                                    l(rotC, 81) + r(fmt(c.entradas), 21)};
            if (c.outras)
                esperado << *creditos;
            // The other credits count in this total even when their lines are not listed, which is
            // why it is built from the amounts and not from the lines above it.
            esperado << l("Total dos Créditos  Por   Entradas:", 81) + r(fmt(c.entradas + c.outrosCred), 21)
                     << QString(300, u' ') << R << l("Débitos do " + imp, 300) << R
                     << l("Débitos  Por   Saídas:", 81) + r(fmt(c.saidas), 21);
            if (c.outras)
                esperado << *debitos;
            // The debits have a blank line before their total and the credits have none. In the
            // balance lines the amounts are 25 wide; the credit caption is itself 34 characters
            // long, so only the debit one needs padding.
            esperado << QString(300, u' ') << l("Total dos Débitos  Por   Saídas:", 81) + r(c.totalDebitos, 21)
                     << QString(300, u' ') << R << l("Apuração dos Saldos", 300)
                     << "Saldo Credor a Tranp. Mês Seguinte" + r(c.credor, 25)
                     << l("Saldo Devedor a Recolher:", 34) + r(c.devedor, 25);
            EXPECT_EQ(ls, esperado) << c.nome << " " << imp.toStdString() << "\n" << ls.join('\n').toStdString();
        }
    }
}

// ---- PIS/COFINS

TEST_F(LFApuracaoTributosTest, PisCofinsSectionsWithAndWithoutTheDescriptionAndTheirTemplateRows)
{
    mesPisCofins();
    const QStringList cabE = {"VALORES CONTÁBEIS", "BASE PIS", "BASE COFINS", "VALOR PIS", "VALOR COFINS",
                              "ALQ PIS", "ALQ COFINS"};
    // The exits share the entries' headings except for the two tax values, which read "IMPOSTO" in
    // place of "VALOR".
    QStringList cabS = cabE;
    cabS[3] = "IMPOSTO PIS";
    cabS[4] = "IMPOSTO COFINS";
    const QStringList zero5 = {"0,00", "0,00", "0,00", "0,00", "0,00"};
    for (const int d : {0, 10}) {
        const QStringList ls = d ? buscar(PisCofins, {1}) : buscar(PisCofins);
        const auto cfop = [&](const char* c) { return QString::fromLatin1(c) + (d ? " - " + natureza(c) : QString()); };
        const QStringList entradas =
            secao(false, pisCofins(), cabE, d,
                  {{cfop("01102"), {"1.000,00", "1.000,00", "1.000,00", "16,50", "76,00", "1,65", "7,60"}},
                   {cfop("02102"), {"200,00", "200,00", "200,00", "1,30", "6,00", "0,65", "3,00"}},
                   {cfop("03102"), {"300,00", "300,00", "300,00", "4,95", "22,80", "1,65", "7,60"}}},
                  {QStringList{"1.000,00", "1.000,00", "1.000,00", "16,50", "76,00"},
                   {"200,00", "200,00", "200,00", "1,30", "6,00"}, {"300,00", "300,00", "300,00", "4,95", "22,80"}},
                  {"1.500,00", "1.500,00", "1.500,00", "22,75", "104,80"});
        const QStringList saidas =
            secao(true, pisCofins(), cabS, d,
                  {{cfop("05102"), {"2.000,00", "2.000,00", "2.000,00", "33,00", "152,00", "1,65", "7,60"}},
                   {cfop("07102"), {"700,00", "700,00", "700,00", "4,55", "21,00", "0,65", "3,00"}}},
                  {QStringList{"2.000,00", "2.000,00", "2.000,00", "33,00", "152,00"}, zero5,
                   {"700,00", "700,00", "700,00", "4,55", "21,00"}},
                  {"2.700,00", "2.700,00", "2.700,00", "37,55", "173,00"});
        ASSERT_GE(ls.size(), entradas.size() + saidas.size());
        EXPECT_EQ(ls.mid(0, entradas.size()), entradas) << d << "\n" << ls.join('\n').toStdString();
        EXPECT_EQ(ls.mid(entradas.size(), saidas.size()), saidas) << d;
    }
    // A second search replaced the rows.
    frame::TdmRelCTB& rel = *frame::dmRelCTB;
    EXPECT_EQ(linhasDe(rel.cdsLFApurPisCofinsSubEnt),
              (QStringList{"1 DO ESTADO|1000.0000|1000.0000|1000.0000|16.5000|76.0000",
                           "2 OUT ESTADOS|200.0000|200.0000|200.0000|1.3000|6.0000",
                           "3 EXTERIOR|300.0000|300.0000|300.0000|4.9500|22.8000"}));
    // One row closes the entries: PIS 16.5 + 1.3 + 4.95 = 22.75 and COFINS 76 + 6 + 22.8 = 104.8.
    EXPECT_EQ(linhasDe(rel.cdsLFApurPisCofinsTotEnt), QStringList{"TOTAIS|1500.0000|1500.0000|1500.0000|22.7500|104.8000"});
    // Group 7 is the third row because group 6 keeps its place with zeros, although no exit
    // belongs to it.
    EXPECT_EQ(linhasDe(rel.cdsLFApurPisCofinsSubSAI).at(2), "7 EXTERIOR|700.0000|700.0000|700.0000|4.5500|21.0000");
    EXPECT_EQ(linhasDe(rel.cdsLFApurPisCofinsTotSAI), QStringList{"TOTAIS|2700.0000|2700.0000|2700.0000|37.5500|173.0000"});
}

TEST_F(LFApuracaoTributosTest, PisCofinsWithoutEntriesPrintsZerosAndAGroupFourRowCountsNowhere)
{
    const QStringList colunas = {"CFOP", "VLR_CONTABIL", "PIS_BC", "COFINS_BC", "PIS", "COFINS", "PIS_ALIQ", "COFINS_ALIQ"};
    std::unique_ptr<db::Query> ent = test::literal({"CFOP"}, colunas, {});
    // The group comes from the digit after the leading zero, so 04102 belongs to none of 5, 6 and
    // 7. Its amounts of 900 are far from the 100 of the other row, which makes them easy to see in
    // a sum.
    std::unique_ptr<db::Query> sai = test::literal({"CFOP"}, colunas, {{"05102", "100", "100", "100", "1.65", "7.6", "1.65", "7.6"},
                                                                        {"04102", "900", "900", "900", "9", "9", "1", "1"}});
    ArgumentosLF a;
    // The order is fixed: the entries query first, then the exits query.
    a.consultas = {ent.get(), sai.get()};
    a.contexto.dataAte = QDate(2024, 3, 31);
    fm().cdsVertical.emptyDataSet();
    fiscal_assessment::MontarRelApuracaoPISCOFINS(fm(), a);
    const QStringList ls = linhas();
    const QStringList z = {"0,00", "0,00", "0,00", "0,00", "0,00"};
    const QStringList cab = {"VALORES CONTÁBEIS", "BASE PIS", "BASE COFINS", "VALOR PIS", "VALOR COFINS", "ALQ PIS", "ALQ COFINS"};
    EXPECT_EQ(ls.mid(0, 14), secao(false, pisCofins(), cab, 0, {}, {z, z, z}, z));
    const qsizetype s = indice(ls, "5 PARA O ESTADO");
    ASSERT_GT(s, 0);
    // The row is still printed in the detail with its own amounts and rates; only the subtotals
    // and the totals pass it over.
    EXPECT_TRUE(ls.contains(l("04102", 15) + blocos({"900,00", "900,00", "900,00", "9,00", "9,00", "1,00", "1,00"},
                                                    pisCofins().detalhe)));
    // The total is 100,00 and not 1.000,00: it adds up the three groups and not the detail rows.
    EXPECT_EQ(ls[s + 4], l("TOTAIS", 15) + blocos({"100,00", "100,00", "100,00", "1,65", "7,60"}, pisCofins().soma));
    // An entries query without rows still fills the three group rows of the template, and the
    // totals row below is written with zeros.
    EXPECT_EQ(linhasDe(ctb::test::Aberta(frame::dmRelCTB).cdsLFApurPisCofinsSubEnt).size(), 3);
    EXPECT_EQ(linhasDe(ctb::test::Aberta(frame::dmRelCTB).cdsLFApurPisCofinsTotEnt), QStringList{"TOTAIS|0.0000|0.0000|0.0000|0.0000|0.0000"});
}

// ---- the deductions block

class LFDeducoesTest : public LFApuracaoTributosTest {
protected:
    // A return of a sale typed in the book: an entry of operation 902 (type "D").
    void devolucao(const char* numero, const char* filial, const char* valor, QDate dia = QDate(2024, 3, 10),
                   const char* operacao = "902", const Colunas& colunas = {}, int empresa = 1)
    {
        // The amount is parsed and used at once, so valor has to be a valid number. The extra
        // columns let a caller set a status on the line, such as cancelled.
        fx->linhaLivro({.cfop = "01202", .movimento = "E", .valor = *Currency::parse(valor), .empresa = empresa,
                        .numero = numero, .emitente = "00050", .operacao = operacao, .dataMovimento = dia, .serie = "1",
                        .filial = filial, .colunas = colunas});
    }
    // Exits of 1.000,00 with IPI 50, ICMS ST 30 and ICMS 120 in branch 01; returns
    // of 300,00 in branch 01 and 500,00 in branch 02 in the book.
    void mes()
    {
        // These items give the register its exit totals of 37,55 PIS and 173,00 COFINS. The book
        // lines written below set no PIS or COFINS, so they change the deductions block and not
        // those totals.
        mesPisCofins();
        const QDate dia(2024, 3, 10);
        // Both branches get the same exit, numbered 000901 and 000902, so a search over both shows
        // twice the revenue, IPI, ICMS ST and ICMS of one.
        for (const char* filial : {"01", "02"}) {
            const QString numero = QStringLiteral("0009") + filial;
            const int doc = fx->documentoLivro({.documento = numero, .emitente = "00050", .serie = "1",
                                                .dataDocumento = dia, .dataMovimento = dia,
                                                .colunas = {{"FMNFAPURACAO", "A"}, {"MELOCAL", filial}}});
            // The line hangs on the document made just above through its key, so the document has
            // to be written first.
            fx->linhaLivro({.documento = doc, .valor = Currency(1000), .data = dia, .icms = Currency(120),
                            .numero = numero, .emitente = "00050", .operacao = "501", .dataMovimento = dia,
                            .serie = "1", .filial = filial, .ipi = Currency(50), .substituicao = Currency(30)});
        }
        // The two valid returns make 800. The ones that must not count have amounts of their own,
        // so a wrong sum tells which slipped in: 840 would mean the one dated in April.
        devolucao("000500", "01", "300");
        devolucao("000501", "02", "500");
        // Not a return, a return of another month, a cancelled one, a denied one and
        // another company's: none counts. An invoice of a return is read through its book line alone.
        devolucao("000502", "01", "70", dia, "101");
        devolucao("000503", "01", "40", QDate(2024, 4, 2));
        devolucao("000504", "01", "60", dia, "902", {{"FMCANCELADO", "S"}});
        devolucao("000505", "01", "80", dia, "902", {{"FMCODSITUACAO", "04"}});
        devolucao("000506", "01", "90", dia, "902", {}, 2);
        fx->nota({.documento = "000507", .serie = "1", .operacao = "902", .local = "01", .entradaSaida = "E",
                  .total = Currency(110)});
    }
    // The register searched with its deductions option ticked, the SPED box as
    // given: the option stands third, or fourth after the SPED box's own.
    QStringList comDeducoes(bool sped = false, const QString& filial = QString())
    {
        // The box is set before the report is chosen, since it decides which options the list
        // holds. Choosing IR first makes the return to PIS/COFINS a real change, so the list is
        // built again.
        fm().ckGravarSaldosTranspSPED->setChecked(sped);
        selecionar(IR);  // the options are laid out again on the next choice
        selecionar(PisCofins);
        fm().edFilial->setText(filial);
        // Positions start at 0, so the third option is 2 and the fourth is 3. The caption is
        // checked before ticking, because a shifted list would otherwise tick another option
        // without a word.
        const int esperada = sped ? 3 : 2;
        EXPECT_EQ(fm().cklsOpcoesRel->itemText(esperada), "Mostrar Outras Deduções da Base PIS/COFINS");
        return buscar(PisCofins, {esperada});
    }
    // Returns the block from the blank line and the rule above its title down to the end of the
    // register, or an empty list if there is no block. The title is matched as a whole line, so it
    // must come without padding.
    QStringList bloco(const QStringList& ls)
    {
        const qsizetype i = ls.indexOf(QStringLiteral("OUTRAS DEDUÇÕES DA BASE DE CÁLCULO"));
        return i < 0 ? QStringList() : ls.mid(i - 2);
    }
    static QString v(const char* rotulo, const char* valor) { return l(QString::fromUtf8(rotulo), 81) + r(valor, 21); }
};

TEST_F(LFDeducoesTest, TheBlockOverOneBranchTakesOnlyItsReturns)
{
    mes();
    const QStringList b = bloco(comDeducoes(false, "01"));
    // Revenue 1.000 - (50 + 30 + 120 + 300) = 500: PIS 3,25, COFINS 15,00.
    const QStringList esperado = {
        QString(300, u' '), R, "OUTRAS DEDUÇÕES DA BASE DE CÁLCULO", R,
        v("(=)  Total da Receita Bruta (Faturamento Mensal)", "1.000,00"), R,
        v("(-)  IPI Sobre Venda", "50,00"), v("(-)  ICMS ST", "30,00"), v("(-)  ICMS Sobre Vendas", "120,00"),
        v("(-)  Devoluções", "300,00"), R, v("(=)  Total das Deduções", "500,00"), R,
        v("(=)  Base PIS/COFINS com Deduções", "500,00"), R, QString(),
        v("(=) PIS com Dedução do ICMS Sobre Vendas = Base de Cálculo X 0,65%", "3,25"),
        v("(=) COFINS com Dedução do ICMS Sobre Vendas = Base de Cálculo X 3%", "15,00"), R, QString(300, u' '),
        // The register's own exit totals of PIS and COFINS.
        v("(=) PIS Devido Apuração Normal = Base de Cálculo X 0,65%", "37,55"),
        v("(=) COFINS Devido Apuração Normal = Base de Cálculo X 3%", "173,00"), R, QString(300, u' '),
        v("(=)  PIS Diferença = Base de Cálculo X 0,65%", "34,30"),
        v("(=)  COFINS Diferença = Base de Cálculo X 3%", "158,00")};
    // The "Normal" amounts are the register's totals and not a share of this base, whatever their
    // captions say. The differences are subtractions: 37,55 - 3,25 = 34,30 for PIS and 173,00 -
    // 15,00 = 158,00 for COFINS.
    EXPECT_EQ(b, esperado) << b.join('\n').toStdString();
}

TEST_F(LFDeducoesTest, WithoutTheBranchEveryReturnCountsAndTheOptionMovesWithTheSpedBox)
{
    mes();
    const QStringList b = bloco(comDeducoes());
    // With an empty branch field both exits of 1.000,00 count, and the returns below are 300 +
    // 500.
    EXPECT_EQ(valorDe(b, "(=)  Total da Receita Bruta (Faturamento Mensal)"), "2.000,00");
    EXPECT_EQ(valorDe(b, "(-)  Devoluções"), "800,00");
    // 2.000 - (100 + 60 + 240 + 800) = 800; 800 x 0,65% = 5,20.
    EXPECT_EQ(valorDe(b, "(=)  Base PIS/COFINS com Deduções"), "800,00");
    EXPECT_EQ(valorDe(b, "(=) PIS com Dedução do ICMS Sobre Vendas = Base de Cálculo X 0,65%"), "5,20");

    // With the SPED box its option stands third and the block's fourth.
    EXPECT_EQ(valorDe(bloco(comDeducoes(true)), "(-)  Devoluções"), "800,00");
    // The next search ticks nothing itself, so the block must vanish once its option is off, even
    // with the SPED box still set.
    marcar(3, false);
    EXPECT_TRUE(bloco(buscar(PisCofins)).isEmpty());
}

TEST_F(LFDeducoesTest, WithoutExitsTheBlockShowsOnlyTheReturns)
{
    // Only the return is written, without mes, so neither revenue nor exit totals exist. The block
    // must appear all the same.
    devolucao("000500", "01", "300");
    const QStringList ls = comDeducoes();
    const QStringList b = bloco(ls);
    ASSERT_FALSE(b.isEmpty()) << ls.join('\n').toStdString();
    EXPECT_EQ(valorDe(b, "(=)  Total da Receita Bruta (Faturamento Mensal)"), "0,00");
    EXPECT_EQ(valorDe(b, "(-)  ICMS Sobre Vendas"), "0,00");
    EXPECT_EQ(valorDe(b, "(-)  Devoluções"), "300,00");
    EXPECT_EQ(valorDe(b, "(=) PIS Devido Apuração Normal = Base de Cálculo X 0,65%"), "0,00");
    // The base goes below zero: 0 - 300 = -300, whose 0,65% is -1,95. The difference is then 0,00
    // - (-1,95) = 1,95.
    EXPECT_EQ(valorDe(b, "(=)  PIS Diferença = Base de Cálculo X 0,65%"), "1,95");
}

TEST_F(LFDeducoesTest, TheRegisterWithItsDeductionsPreviewedAndSavedAsPdfReadsBack)
{
    mes();
    // The returned lines are not needed here; the call fills the window with the register that is
    // then previewed and saved.
    comDeducoes();
    const QString texto = textoDoPdf();
    // One text is taken from each part: the sections, the column headings, the block and the
    // amounts. They are looked up separately, so the test does not depend on how the PDF spaces
    // its columns.
    for (const QString& t : {QStringLiteral("SUBTOTAIS ENTRADAS"), QStringLiteral("7 EXTERIOR"),
                             QStringLiteral("IMPOSTO COFINS"), QStringLiteral("OUTRAS DEDUÇÕES DA BASE DE CÁLCULO"),
                             QStringLiteral("Devoluções"), QStringLiteral("800,00"), QStringLiteral("173,00")})
        EXPECT_TRUE(texto.contains(t)) << t.toStdString() << "\n" << texto.toStdString();
}

TEST_F(LFApuracaoTributosTest, APisCofinsFailureIsTracedShownAndStopsTheSearch)
{
    // The exits lack the COFINS rate.
    const QStringList colunas = {"CFOP", "VLR_CONTABIL", "PIS_BC", "COFINS_BC", "PIS", "COFINS", "PIS_ALIQ"};
    std::unique_ptr<db::Query> sai = test::literal({"CFOP"}, colunas, {{"05102", "100", "100", "100", "1", "7", "1"}});
    ArgumentosLF a;
    // A null entries query is allowed and means no entries section. The exits stay in second
    // place.
    a.consultas = {nullptr, sai.get()};
    // Emptied so that the marks gathered below come from this call alone.
    trace.clear();
    // The warning is announced before the call, since it is shown while the call runs; verify then
    // checks that it came.
    driver.expectWarning("Erro: ao gerar Relatório de Apuração.\r");
    EXPECT_THROW(fiscal_assessment::MontarRelApuracaoPISCOFINS(fm(), a), ctb::Abort);
    driver.verify();
    // The last message shown must also name the column that could not be read, so the user sees
    // the cause along with the general text.
    EXPECT_TRUE(driver.seen().back().shown.text.contains("COFINS_ALIQ", Qt::CaseInsensitive));
    QStringList rastro;
    for (const ug::LinhaLog& l : trace)
        if (l.mark == "[TfmLFRelatorios64.MontarRelApuracaoPISCOFINS]")
            rastro << l.text.left(14);
    // The lines are cut to 14 characters, the length of " EXCEPTION -->", which drops the error
    // text after it. The closing mark is expected even though the call ends with an exception.
    EXPECT_EQ(rastro, (QStringList{"***INICIO", " EXCEPTION -->", "***FIM"}));
    // No entries query, no entries section; the exits' lines made before the failure stay.
    const QStringList ls = linhas();
    ASSERT_GE(ls.size(), 2);
    EXPECT_EQ(ls[1], l("SAÍDAS", 300));
}

TEST_F(LFApuracaoTributosTest, AnIROrCSLLFailureIsShownUntracedAndStopsTheSearch)
{
    using Montar = void (*)(fiscal_reports::TfmLFRelatorios64&, const ArgumentosLF&);
    // Both registers are run through one table, so the same expectations hold for IR and CSLL. A
    // third register with this signature could be added as a row.
    const struct {
        const char* imposto;
        Montar montar;
    } casos[] = {{"IR", &fiscal_assessment::MontarRelApuracaoIR}, {"CSLL", &fiscal_assessment::MontarRelApuracaoCSLL}};
    for (const auto& c : casos) {
        const QString imp = QString::fromLatin1(c.imposto);
        // The entries lack the rate column.
        std::unique_ptr<db::Query> ent =
            test::literal({"CFOP"}, {"CFOP", "VLR_CONTABIL", imp + "_BC", imp}, {{"01102", "100", "100", "2"}});
        ArgumentosLF a;
        // The reverse of the PIS/COFINS case: the entries query is the one that fails, so the
        // exits query can be null.
        a.consultas = {ent.get(), nullptr};
        // Without this the second pass would find the title left by the first one and prove
        // nothing about CSLL.
        fm().cdsVertical.emptyDataSet();
        trace.clear();
        driver.expectWarning("Erro: ao gerar Relatório de Apuração.\r");
        EXPECT_THROW(c.montar(fm(), a), ctb::Abort) << c.imposto;
        driver.verify();
        // The list of messages grows over the two passes, so back() picks the one shown in this
        // pass.
        EXPECT_TRUE(driver.seen().back().shown.text.contains(imp + "_ALIQ", Qt::CaseInsensitive)) << c.imposto;
        // These registers keep no trace of their own.
        for (const ug::LinhaLog& t : trace)
            EXPECT_FALSE(t.mark.contains("MontarRelApuracao")) << c.imposto << " " << t.mark.toStdString();
        // The lines made before the failure stay.
        const QStringList ls = linhas();
        ASSERT_GE(ls.size(), 2) << c.imposto;
        // The section's title is written before the row that needs the rate is read, so it remains
        // after the failure.
        EXPECT_EQ(ls[1], l("ENTRADAS", 300)) << c.imposto;
    }
}
