/*
 * Opens a query that sums book lines by CFOP, from accounting value and ICMS through IPI, PIS and
 * COFINS to the destination and sender amounts. The loader first refuses a switch set other than
 * its own, then takes the select text from selecao, adds its fixed conditions and grouping, and
 * lets Condicoes supply the company, series, CFOP group and filter conditions. montar turns text
 * and conditions into a query, which is opened before it goes to the caller.
 */
#include "uLFCarregaMvtoFiscalPartilhaICMS.h"
#include "uLFCarregaMvtoFiscalSql.h"

#include "DbError.h"
#include "Query.h"
#include "uLFRelatoriosRotinas.h"

namespace ctb::fiscal_reports {

using namespace mvto;

namespace {

// Plain sums: the register reads them as the database keeps them.
QString selecao()
{
    const char* const somas[][2] = {
        {"VALOR_CONTABIL", "VLR_CONTABIL"}, {"BASE_CALCULO", "ICMS_BC"},
        {"VL_ICMS", "ICMS"},                {"VL_ISENTO", "ICMS_SENTO"},
        {"VL_OUTRAS", "ICMS_OUTROS"},       {"RBASE_SUBSTITUICAO", "ICMS_ST_BC"},
        {"RICMS_SUBSTITUICAO", "ICMS_ST"},  {"BASE_CALCULO_IPI", "IPI_BC"},
        {"VALOR_IPI", "IPI"},               {"ISENTO_IPI", "IPI_ISENTO"},
        {"OUTRAS_IPI", "IPI_OUTRAS"},       {"FMPISBC", "PIS_BC"},
        {"FMPISVLR", "PIS"},                {"FMCOFINSBC", "COFINS_BC"},
        {"FMCOFINSVLR", "COFINS"}};
    // CFOP has to stay the first column: the loader's "order by 1" sorts on it.
    Colunas c = {{"alf.CODIGO_FISCAL", "CFOP"}};
    for (const auto& [coluna, nome] : somas)
        c.push_back({soma(QStringLiteral("alf.") + QLatin1String(coluna)), QString::fromLatin1(nome)});
    // max gives the group one flag out of its lines' flags, since the flag is not a grouping
    // column.
    c += Colunas{{"max(alf.FMCANCELADO)", "CANCELADO"},
                 {soma("alf.GIAVALORAJUSTES"), "GIAAJUSTES"},
                 {soma("alf.GIAVALOROUTRAS"), "GIAOUTRAS"},
                 {soma("alf.FMVALORICMSUFDEST"), "FMVALORICMSUFDEST"},
                 {soma("alf.FMVALORICMSUFREMET"), "FMVALORICMSUFREMET"},
                 {soma("alf.FMVALORFCPICMS"), "FMVALORFCPICMS"}};
    return QStringLiteral("select\n") + colunas(c) + CamposLinha + QStringLiteral("from ALFM2001 alf\n")
           + DocumentoDaLinha + JoinOperacaoLinha;
}

}  // namespace

std::unique_ptr<db::Query> CarregaMvtoFiscalPartilhaICMS(const ContextoRelatorio& ctx, const FiltroLF& filtro,
                                                         const FlagsLF& flags)
{
    // The whole struct is compared, so one switch too many fails like one missing: with bEntrada
    // also true the call is refused before a query is built.
    if (!(flags == FlagsLF{.bSaida = true, .bAgruparCFOP = true}))
        throw db::UsageError("CarregaMvtoFiscalPartilhaICMS: only exits grouped by CFOP");

    // The share is stated on series "01" documents only.
    const Texto t{selecao(),
                  {QStringLiteral("alf.CODIGO is not null"), QStringLiteral("alf.SERIE = '01'"), LinhaConta},
                  QStringLiteral("group by alf.CODIGO_FISCAL") + CampoGroup + QStringLiteral("\norder by 1")};
    Condicoes c;
    c.sql = t.base;
    c.empresa(true);
    c.serieCupom(ctx, NivelLinha.serie);
    // After the check above the flags ask for exits alone, so this keeps the lines to the exit
    // CFOP groups.
    c.grupos(flags, grupoCFOP(NivelLinha.cfop));
    c.filtros(NivelLinha, filtro);
    c.apenasDiferenca(ctx, false);

    std::unique_ptr<db::Query> q = montar(t, c, t.resto);
    abrirMostrando(*q, QStringLiteral("CarregaMvtoFiscalPartilhaICMS"));
    return q;
}

void RegistrarCarregaMvtoFiscalPartilhaICMS()
{
    RegistrarCarregadorLF(CarregadorLF::CarregaMvtoFiscalPartilhaICMS, CarregaMvtoFiscalPartilhaICMS);
}

}  // namespace ctb::fiscal_reports
