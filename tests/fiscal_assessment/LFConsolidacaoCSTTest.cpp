// "Consolidação > PIS/COFINS por CST": the header alone without a query, the
// zero subtotal of an empty month, the blocks by PIS CST (COFINS CSTs and CFOPs
// inside one block, each empty CST a block of its own), the sums truncated on
// each addition, the template's copy, and a failure's message.
#include "LFApuracaoJanela.h"

#include "Abort.h"
#include "Query.h"
#include "uDados.h"

using namespace ctb;
using ctb::test::ItemApuracao;

namespace {

const QString Relatorio = QStringLiteral("Consolidação > PIS/COFINS por CST");

QString cabecalho()
{
    return QStringLiteral("CST     CFOP    ") + QStringLiteral("Valor Total do Item").rightJustified(22)
           + QStringLiteral("Base PIS").rightJustified(22) + QStringLiteral("Base COFINS").rightJustified(22)
           + QStringLiteral("Valor PIS").rightJustified(22) + QStringLiteral("Valor COFINS").rightJustified(22);
}

// Five amounts, each right-aligned in 22.
QString cinco(const QStringList& v)
{
    QString out;
    for (const QString& s : v)
        out += s.rightJustified(22);
    return out;
}
QString detalhe(const QString& cst, const QString& cfop, const QStringList& v)
{
    return cst.leftJustified(8) + cfop.leftJustified(8) + cinco(v);
}
QString subtotal(const QStringList& v) { return QString(16, u' ') + cinco(v); }

ItemApuracao item(const char* pis, const char* cofins, const char* cfop, Currency valor)
{
    return {.cfop = cfop,
            .colunas = {{"FMITCSTPIS", pis ? db::Value(pis) : db::Value()},
                        {"FMITCSTCOFINS", cofins},
                        {"FMITVALORMERCADORIAS", valor},
                        {"FMITPISBASE", valor},
                        {"FMITCOFINSBASE", valor},
                        {"FMITPISVALOR", Currency(1)},
                        {"FMITCOFINSVALOR", Currency(2)}}};
}

}  // namespace

class LFConsolidacaoCSTTest : public LFApuracaoTest {};

TEST_F(LFConsolidacaoCSTTest, WithoutAQueryTheHeaderAloneAndAnEmptyMonthOneZeroSubtotal)
{
    fiscal_assessment::MontarRelConsolidacaoPISCOFINSporCST(fm(), nullptr);
    EXPECT_EQ(linhas(), QStringList({regua(), cabecalho(), regua()}));

    pesquisar(Relatorio);
    const QString zero = QStringLiteral("0,00");
    EXPECT_EQ(linhas(), QStringList({regua(), cabecalho(), regua(), subtotal({zero, zero, zero, zero, zero})}));
}

TEST_F(LFConsolidacaoCSTTest, BlocksByPisCstWithTheirSubtotals)
{
    lancar({.numero = "000001",
            .itens = {item("01", "01", "05102", Currency(10)), item("01", "02", "05102", Currency(20))}});
    lancar({.numero = "000002", .itens = {item("01", "01", "05405", Currency(5)), item("50", "50", "06102", Currency(40))}});
    lancar({.numero = "000003", .itens = {item(nullptr, "01", "05102", Currency(1)), item(nullptr, "01", "05405", Currency(2))}});
    pesquisar(Relatorio);

    const auto v = [](const char* a, const char* p, const char* c) {
        return QStringList{a, a, a, p, c};
    };
    EXPECT_EQ(linhas(), QStringList({regua(), cabecalho(), regua(),
                                     // Each row with an empty PIS CST is a block of its own.
                                     detalhe("", "05102", v("1,00", "1,00", "2,00")), subtotal(v("1,00", "1,00", "2,00")),
                                     detalhe("", "05405", v("2,00", "1,00", "2,00")), subtotal(v("2,00", "1,00", "2,00")),
                                     // Two COFINS CSTs and two CFOPs under PIS CST 01: one block.
                                     detalhe("01", "05102", v("10,00", "1,00", "2,00")),
                                     detalhe("01", "05405", v("5,00", "1,00", "2,00")),
                                     detalhe("01", "05102", v("20,00", "1,00", "2,00")),
                                     subtotal(v("35,00", "3,00", "6,00")),
                                     detalhe("50", "06102", v("40,00", "1,00", "2,00")),
                                     subtotal(v("40,00", "1,00", "2,00"))}))
        << linhas().join('\n').toStdString();

    // The block's goods value is the month's for its CST.
    const Currency soma = scalar("select sum(it.FMITVALORMERCADORIAS) from ALFM20IT it join ALFM20NF nf on "
                                 "nf.FMNFCODIGO = it.FMNFCODIGO where it.FMITCSTPIS = '01'",
                                 {})
                              .asCurrency();
    EXPECT_EQ(soma, Currency(35));

    // The template's slot holds a copy of the statement, not opened.
    ASSERT_EQ(fm().quFastConsolidacao.size(), 1u);
    EXPECT_FALSE(fm().quFastConsolidacao.front()->isActive());
    EXPECT_TRUE(fm().quFastConsolidacao.front()->sql().contains("CST_PIS"));
}

TEST_F(LFConsolidacaoCSTTest, EachAdditionIsTruncatedToTheCent)
{
    const Currency v = Currency::fromDouble(10.004);
    lancar({.numero = "000001", .itens = {item("01", "01", "05102", v), item("01", "01", "05405", v)}});
    pesquisar(Relatorio);
    const QStringList l = linhas();
    ASSERT_EQ(l.size(), 6);
    EXPECT_EQ(l.at(3).mid(16, 22).trimmed(), "10,00");
    EXPECT_EQ(l.at(4).mid(16, 22).trimmed(), "10,00");
    // 10.00 + 10.004 = 20.004, cut to 20.00; summed whole it would be 20,01.
    EXPECT_EQ(l.at(5), subtotal({"20,00", "20,00", "20,00", "2,00", "4,00"}));
}

TEST_F(LFConsolidacaoCSTTest, AFailureWhileBuildingIsShownAndStopsTheSearch)
{
    std::unique_ptr<db::Query> q = ug::CriarIbQuery();
    q->setSql("select 1 as N from RDB$DATABASE");
    q->open();
    driver.expectWarning("Erro: ao gerar Relatório de Apuração.\r");
    EXPECT_THROW(fiscal_assessment::MontarRelConsolidacaoPISCOFINSporCST(fm(), q.get()), ctb::Abort);
    driver.verify();
    ASSERT_FALSE(driver.seen().empty());
    EXPECT_TRUE(driver.seen().back().shown.text.contains("CST_PIS")) << driver.seen().back().shown.text.toStdString();
}
