/*
 * Builds six fixed SQL statements over the book's documents and items and hands each back as an
 * open query. A loader puts its select, fixed conditions and tail into a Texto, adds the company
 * and window filters through a Condicoes, has the statement assembled by montar or montarItens,
 * and opens it. The DIRF loaders share their joins, tax sums and withholding condition, so the
 * rows and the totals pick the same items and must change together. Nothing is kept between calls;
 * the last function hands the loaders over for registration.
 */
#include "uLFCarregaUmaInstrucao.h"
#include "uLFMarcasFast.h"

#include "Query.h"
#include "Udatamod.h"
#include "uDados.h"
#include "uLFCarregaMvtoFiscalSql.h"
#include "uLFRelatoriosRotinas.h"
#include "uMensagens.h"

namespace ctb::fiscal_reports {

namespace mvto {

// One flag at 'S' is enough, and a null flag never matches. The statement that uses it must join
// the operation as `op`. uLFForaDosItens.cpp tests book lines with the same text, so a change here
// also changes which lines its DIRF warning names.
const QString OperacaoRetencao = QStringLiteral(
    "(op.OFCALCIRRF = 'S' or op.OFCALCINSS = 'S' or op.OFCALCCOFINS = 'S' or op.OFCALCCSLL = 'S' or "
    "op.OFCALCPIS = 'S' or op.OFCALCISSQN = 'S')");

}  // namespace mvto

namespace {

using namespace mvto;

// The mark begins with "--", which comments out the rest of its line in SQL: without the line
// break after it, the "from" that follows would vanish from the statement.
const QString CamposCabecalho = QStringLiteral("  %1\n").arg(QLatin1String(marcas::CamposCabecalho));

// Documents first: the period, always there, reads the document.
const QString DocumentosItens = QStringLiteral("from ALFM20NF nf\n"
                                               "  join ALFM20IT it on (it.FMNFCODIGO = nf.FMNFCODIGO)\n");

// An item's invoice item is the one of its own document (number, issuer, series,
// branch), operation, product and sequence: two items of one product never meet
// each other's row, which would count both twice.
const QString DocumentosRetencao =
    DocumentosItens
    + QStringLiteral("  join AFVC0901 op on (op.COD_OP = it.MEITCFOP)\n"
                     "  left join ACEM14IT mi on (mi.DOCUMENTO = nf.MEDOCUMENTO and mi.COD_CLI = nf.MEEMITENTE\n"
                     "    and mi.SERIE = nf.MESERIE and mi.MELOCAL = nf.MELOCAL and mi.COD_OP = it.MEITCFOP\n"
                     "    and mi.CODIGOPRODUTO = it.PRCODIGO and mi.SEQUENCIA = it.MEITSEQUENCIA)\n");

// Entries take the movement date; the others, a null indicator included, take the document date.
// An entry dated 30 January and moved on 2 February is listed on 2 February. The same text serves
// as column and as grouping key, which SQL needs to match.
const QString DataDIRF =
    QStringLiteral("case when nf.FMNFINDOPERACAO = 'E' then nf.FMNFDATAMOVIMENTO else nf.FMNFDATADOCUMENTO end");

// The six withheld taxes, as the DIRF sums them.
const char* const Retidos[] = {"it.FMITVALORIRRF", "it.FMITVALORINSS",   "it.FMITCOFINSVALOR",
                               "mi.MEITCSLL",      "it.FMITPISVALOR",    "it.FMITVALORISSQN"};

// The amount to subtract: a tax no item carries counts as 0, never blanks the sum.
QString totalSubtrair()
{
    // Yields one term per tax joined by " + ". The coalesce goes around each sum, since one null
    // term makes an SQL addition null; CSLL is the likeliest, as it comes from the left-joined
    // `mi` and is null where no invoice item matches.
    QStringList partes;
    for (const char* c : Retidos)
        partes << QStringLiteral("coalesce(%1, 0)").arg(soma(QLatin1String(c)));
    return partes.join(QStringLiteral(" + "));
}

// The value and the six taxes, each named with `fim` after its name.
Colunas somasDIRF(const QStringList& nomes, const QString& fim)
{
    // `nomes` needs seven entries: the first names the value and entry i + 1 names Retidos[i]. At
    // i = 3, mi.MEITCSLL takes entry 4, so with NomesDIRFFast and "ENT" its column is CSLLENT.
    Colunas out = {{soma("it.FMITVALORCONTABIL"), nomes.at(0) + fim}};
    for (int i = 0; i < 6; ++i)
        out.append({soma(QLatin1String(Retidos[i])), nomes.at(i + 1) + fim});
    return out;
}

// Value first, then the taxes in the order of Retidos. Moving an entry in one list alone would put
// a tax under another one's name, with no error to show it.
const QStringList NomesDIRF = {"VALORCONTAB", "VALORIRRF", "VALORINSS", "VALORCOFINS",
                               "VALORCSLL",   "VALORPIS",  "VALORISSQN"};
const QStringList NomesDIRFFast = {"VALORCONTABIL", "IRRF", "INSS", "COFINS", "CSLL", "PIS", "ISSQN"};

// Documents with the same number and date but another issuer or series stay apart.
const QString ChaveDIRF = QStringLiteral("nf.FMNFINDOPERACAO, nf.MEDOCUMENTO, %1, nf.MEEMITENTE, nf.MESERIE").arg(DataDIRF);

// Conditions common to the DIRF statements. `sql` receives the base text before any condition is
// added, as at each use of Condicoes here. empresa(false) is the form for statements that read
// documents; book lines without a document take empresa(true).
Condicoes condicoes(const Texto& t, const FiltroLF& filtro)
{
    Condicoes c;
    c.sql = t.base;
    c.empresa(false);
    c.filtros(NivelItem, filtro);
    return c;
}

// Takes the query over and gives the same one back, open. If open() throws, the query is freed on
// the way out and the error goes on to the caller.
std::unique_ptr<db::Query> abrir(std::unique_ptr<db::Query> q, bool mostrar)
{
    // Shown before open(), so that a statement the database rejects can still be read with its
    // parameters. Both `mostrar` and the global switch must be on.
    if (mostrar && ug::dmGlobal->bDetectarErroSQL)
        ug::MostraAviso(ug::GetSQLtextComParametros(*q), false);
    q->open();
    return q;
}

// The tail travels apart from the select because group by and order by have to come after the
// where conditions; for the totals it is empty.
std::unique_ptr<db::Query> dirf(const Texto& t, const FiltroLF& filtro, bool mostrar)
{
    return abrir(montar(t, condicoes(t, filtro), t.resto), mostrar);
}

// The one-row totals of one side.
std::unique_ptr<db::Query> totaisDIRF(const FiltroLF& filtro, const QString& fim, const QString& lado)
{
    // With no group by, SQL gives a single row even when no item matches, with a count of 0. The
    // joins yield a row per item, hence the distinct: a document with three items counts once.
    // `fim` ends each column name, as in DOCUMENTOENT, and `lado` is the condition that picks the
    // side.
    const Texto t{QStringLiteral("select\n")
                      + colunas(Colunas{{"count(distinct nf.FMNFCODIGO)", "DOCUMENTO" + fim}}
                                + somasDIRF(NomesDIRFFast, fim)
                                + Colunas{{totalSubtrair(), "TOTALSUBTRAIR" + fim}})
                      + CamposCabecalho + DocumentosRetencao,
                  {OperacaoRetencao, itemConta(), lado},
                  QString()};
    return dirf(t, filtro, true);
}

}  // namespace

std::unique_ptr<db::Query> CarregaMvtoConsolidadoPisCofins(const ContextoRelatorio&, const FiltroLF& filtro)
{
    // Repeats the first three columns exactly, null handling included, so null and empty codes
    // fall into one group instead of two rows that look alike.
    const QString chave = QStringLiteral("coalesce(it.FMITCSTPIS, ''), coalesce(it.FMITCSTCOFINS, ''), "
                                         "coalesce(it.FMITCFOP, '')");
    const Texto t{QStringLiteral("select\n")
                      + colunas({{"coalesce(it.FMITCSTPIS, '')", "CST_PIS"},
                                 {"coalesce(it.FMITCSTCOFINS, '')", "CST_COFINS"},
                                 {"coalesce(it.FMITCFOP, '')", "CFOP"},
                                 {"coalesce(" + soma("it.FMITVALORMERCADORIAS") + ", 0)", "TOTAL_ITEM"},
                                 {"coalesce(" + soma("it.FMITPISBASE") + ", 0)", "PIS_BASE"},
                                 {"coalesce(" + soma("it.FMITCOFINSBASE") + ", 0)", "COFINS_BASE"},
                                 {"coalesce(" + soma("it.FMITPISVALOR") + ", 0)", "PIS_VALOR"},
                                 {"coalesce(" + soma("it.FMITCOFINSVALOR") + ", 0)", "COFINS_VALOR"}})
                      + CamposLinha + QStringLiteral("from ") + ItensDoLivro,
                  {QStringLiteral("coalesce(nf.FMNFAPURACAO, '') in ('A', 'P')"), itemConta()},
                  QStringLiteral("group by %1\norder by %1").arg(chave),
                  {ApuracaoDaLinha}};
    // The documents' items and each line without a document, as the PIS/COFINS registers count them.
    return abrir(montarItens(
                     t,
                     [&](Condicoes& c, const Nivel& n, bool item) {
                         // Runs for items and for lines without a document. The company test flips
                         // between them, and `n` carries the columns of the level being built, so
                         // the window's filters read the right table.
                         c.empresa(!item);
                         c.filtros(n, filtro);
                     },
                     u'\n' + t.resto),
                 true);
}

std::unique_ptr<db::Query> CarregaAdjudicacaoCreditoICMS(const ContextoRelatorio&, const FiltroLF& filtro)
{
    // A sale counts whether its product and customer are registered or not: the
    // customer's state, else the one its book line keeps.
    const QString uf = QStringLiteral("coalesce(cli.ESTADO, (select max(lg.ESTADO) from ALFM2001 lg where "
                                      "lg.FMNFCODIGO = it.FMNFCODIGO and lg.FMAGRUPA = it.FMAGRUPA))");
    // The branch's state must differ from the sale's. When neither the customer nor the book line
    // gives a state, `uf` is null, the comparison is not true and the sale drops out. The CST test
    // reads the second and third characters: '010' gives '10' and stays, '060' gives '60' and
    // goes. Number and series are coalesced because a null part would blank the whole NOTA_VENDA.
    const Texto t{QStringLiteral("select\n")
                      + colunas({{"nf.MEOPERACAO", "MEOPERACAO"},
                                 {"it.MEITCFOP", "MEITCFOP"},
                                 {"it.PRCODIGO", "COD_PRODUTO"},
                                 {"pr.DESCRICAO", "DESC_PRODUTO"},
                                 {"coalesce(nf.MEDOCUMENTO, '') || ' ' || coalesce(nf.MESERIE, '')", "NOTA_VENDA"},
                                 {"it.FMITQUANTIDADE", "QTD_VENDA"},
                                 {"cli.NOME", "CLIENTE"},
                                 {uf, "UF_VENDA"},
                                 {"nf.FMNFDATADOCUMENTO", "DATA_VENDA"}})
                      + CamposBloco + DocumentosItens
                      + QStringLiteral("  join AFVC0901 op on (op.COD_OP = it.MEITCFOP)\n"
                                       "  left join ACEC1101 pr on (pr.CODIGO = it.PRCODIGO)\n"
                                       "  left join AUGC0301 cli on (cli.CODIGO_CLIENTE = nf.MEEMITENTE)\n"
                                       "  join EA par on (par.CODIGO = nf.MELOCAL)\n"),
                  {QStringLiteral("op.TIPO_OP in ('1', '2', '4', '7')"),
                   QStringLiteral("par.ESTADO <> ") + uf,
                   QStringLiteral("substring(it.FMITCSTICMS from 2 for 2) in ('00', '10', '20', '70')"), itemConta()},
                  QStringLiteral("order by it.PRCODIGO")};
    // Does not go through condicoes(): the period is set by itself on the document's date, and
    // semPeriodo brings the other filters.
    Condicoes c;
    c.sql = t.base;
    c.empresa(false);
    c.periodo("nf.FMNFDATADOCUMENTO", filtro);
    c.semPeriodo(NivelItem, filtro);
    std::unique_ptr<db::Query> q = montar(t, c, t.resto);
    abrirMostrando(*q, QStringLiteral("Sql Consulta"));
    return q;
}

std::unique_ptr<db::Query> CarregaDIRF(const ContextoRelatorio&, const FiltroLF& filtro)
{
    // The plain columns are all part of ChaveDIRF, as the grouping demands. Issuer and series are
    // in the key but not in the select, so two rows may show the same number and date. arg() fills
    // both %1 with the key.
    const Texto t{QStringLiteral("select\n")
                      + colunas(Colunas{{"nf.FMNFINDOPERACAO", "FMNFINDOPERACAO"},
                                        {"nf.MEDOCUMENTO", "MEDOCUMENTO"},
                                        {DataDIRF, "DATA"}}
                                + somasDIRF(NomesDIRF, QString()))
                      + DocumentosRetencao,
                  {OperacaoRetencao, itemConta()},
                  QStringLiteral("group by %1\norder by %1").arg(ChaveDIRF)};
    // Unlike the other DIRF loaders, this one does not show its statement, even with the global
    // switch on.
    return dirf(t, filtro, false);
}

std::unique_ptr<db::Query> CarregaDIRFFAST(const ContextoRelatorio&, const FiltroLF& filtro)
{
    // ICONT is the constant 1 on each row and needs no place in the grouping. OPERACAO repeats
    // FMNFINDOPERACAO under a second name, and TOTALSUBTRAIR adds up the same six taxes that have
    // their own columns.
    const Texto t{QStringLiteral("select\n")
                      + colunas(Colunas{{"nf.FMNFINDOPERACAO", "FMNFINDOPERACAO"},
                                        {"nf.MEDOCUMENTO", "NRODOCUMENTO"},
                                        {DataDIRF, "DATADOCUMENTO"},
                                        {"1", "ICONT"},
                                        {"nf.FMNFINDOPERACAO", "OPERACAO"}}
                                + somasDIRF(NomesDIRFFast, QString())
                                + Colunas{{totalSubtrair(), "TOTALSUBTRAIR"}})
                      + CamposCabecalho + DocumentosRetencao,
                  {OperacaoRetencao, itemConta()},
                  QStringLiteral("group by %1\norder by %1").arg(ChaveDIRF)};
    return dirf(t, filtro, true);
}

// The ENT suffix here and SAI in its twin keep the two one-row results from sharing a column name.
std::unique_ptr<db::Query> CarregaDIRFFAST_TotEnt(const ContextoRelatorio&, const FiltroLF& filtro)
{
    return totaisDIRF(filtro, QStringLiteral("ENT"), QStringLiteral("nf.FMNFINDOPERACAO = 'E'"));
}

std::unique_ptr<db::Query> CarregaDIRFFAST_TotSai(const ContextoRelatorio&, const FiltroLF& filtro)
{
    // Every document that is not an entry, as the grid counts it, so the totals foot with the rows.
    return totaisDIRF(filtro, QStringLiteral("SAI"), QStringLiteral("nf.FMNFINDOPERACAO is distinct from 'E'"));
}

// The wrapper drops the flags, which none of these loaders takes. It captures the function pointer
// by value, so it does not depend on the local table after this returns.
void RegistrarCarregaUmaInstrucao()
{
    using Rotina = std::unique_ptr<db::Query> (*)(const ContextoRelatorio&, const FiltroLF&);
    const std::pair<CarregadorLF, Rotina> rotinas[] = {
        {CarregadorLF::CarregaMvtoConsolidadoPisCofins, &CarregaMvtoConsolidadoPisCofins},
        {CarregadorLF::CarregaAdjudicacaoCreditoICMS, &CarregaAdjudicacaoCreditoICMS},
        {CarregadorLF::CarregaDIRF, &CarregaDIRF},
        {CarregadorLF::CarregaDIRFFAST, &CarregaDIRFFAST},
        {CarregadorLF::CarregaDIRFFAST_TotEnt, &CarregaDIRFFAST_TotEnt},
        {CarregadorLF::CarregaDIRFFAST_TotSai, &CarregaDIRFFAST_TotSai}};
    for (const auto& [nome, rotina] : rotinas)
        RegistrarCarregadorLF(nome, [rotina](const ContextoRelatorio& c, const FiltroLF& f, const FlagsLF&) {
            return rotina(c, f);
        });
}

}  // namespace ctb::fiscal_reports
