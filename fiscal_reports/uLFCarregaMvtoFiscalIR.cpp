/*
 * Builds and opens a grouped query over document items for either of two taxes, one row per item
 * CFOP and rate with the sums of accounting value, base and tax. Both public loaders run the same
 * function and differ in the Tributo constant they hand it, so a change to the statement touches
 * both taxes. That function writes the text, collects conditions and bound values in a Condicoes,
 * has montar join them and opens the result.
 */
#include "uLFCarregaMvtoFiscalIR.h"
#include "uLFCarregaMvtoFiscalSql.h"

#include "Query.h"
#include "uLFRelatoriosRotinas.h"

namespace ctb::fiscal_reports {

using namespace mvto;

namespace {

// What tells the two taxes apart: their item columns and their result names.
struct Tributo {
    // Goes to abrirMostrando as the title and takes no part in the SQL.
    const char* rotina;
    const char* base;
    const char* aliquota;
    const char* valor;
    const char* nome;  // IR_BC, IR_ALIQ, IR
};
const Tributo IR{"CarregaMvtoFiscalIR", "FMITIRBASE", "FMITIRALIQUOTA", "FMITIRVALOR", "IR"};
const Tributo CSLL{"CarregaMvtoFiscalCSLL", "FMITCSLLBASE", "FMITCSLLALIQUOTA", "FMITCSLLVALOR", "CSLL"};

std::unique_ptr<db::Query> carregar(const Tributo& t, const ContextoRelatorio& ctx, const FiltroLF& filtro,
                                    const FlagsLF& flags)
{
    // Prefix of the result names: "CSLL" gives CSLL_ALIQ, CSLL_BC and CSLL.
    const QString nome = QString::fromLatin1(t.nome);
    // The two keys must stay first and in this order: the statement groups and sorts by positions
    // 1 and 2, not by name.
    const Colunas c = {{"it.FMITCFOP", "CFOP"},
                       {QStringLiteral("it.%1").arg(QLatin1String(t.aliquota)), nome + QStringLiteral("_ALIQ")},
                       {soma("it.FMITVALORCONTABIL"), "VLR_CONTABIL"},
                       {soma(QStringLiteral("it.") + QLatin1String(t.base)), nome + QStringLiteral("_BC")},
                       {soma(QStringLiteral("it.") + QLatin1String(t.valor)), nome}};
    // In the condition below a null tax turns to 0 and drops the item, while a negative one stays.
    const Texto texto{QStringLiteral("select\n") + colunas(c) + CamposLinha
                          // An item without an operation still counts.
                          + QStringLiteral("from ALFM20NF nf\n"
                                           "  join ALFM20IT it on (it.FMNFCODIGO = nf.FMNFCODIGO)\n"
                                           "  left join AFVC0901 op on (op.COD_OP = it.MEITCFOP)\n"),
                      {QStringLiteral("coalesce(it.%1, 0) <> 0").arg(QLatin1String(t.valor)), itemConta()},
                      QStringLiteral("group by 1, 2\norder by 1")};
    Condicoes cond;
    // Assigning replaces the whole list, so it comes before the calls that add conditions.
    cond.sql = texto.base;
    cond.empresa(false);
    cond.serieCupom(ctx, NivelItem.serie);
    cond.grupos(flags, grupoCFOP(NivelItem.cfop));
    cond.filtros(NivelItem, filtro);

    std::unique_ptr<db::Query> q = montar(texto, cond, texto.resto);
    abrirMostrando(*q, QString::fromLatin1(t.rotina));
    return q;
}

}  // namespace

std::unique_ptr<db::Query> CarregaMvtoFiscalIR(const ContextoRelatorio& ctx, const FiltroLF& filtro,
                                               const FlagsLF& flags)
{
    return carregar(IR, ctx, filtro, flags);
}

std::unique_ptr<db::Query> CarregaMvtoFiscalCSLL(const ContextoRelatorio& ctx, const FiltroLF& filtro,
                                                 const FlagsLF& flags)
{
    return carregar(CSLL, ctx, filtro, flags);
}

void RegistrarCarregaMvtoFiscalIR()
{
    RegistrarCarregadorLF(CarregadorLF::CarregaMvtoFiscalIR, CarregaMvtoFiscalIR);
    RegistrarCarregadorLF(CarregadorLF::CarregaMvtoFiscalCSLL, CarregaMvtoFiscalCSLL);
}

}  // namespace ctb::fiscal_reports
