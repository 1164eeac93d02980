/*
 * Loads the PIS/COFINS, ISSQN and operation-nature movements, each as one open query. The flags
 * first pick an InstrucaoPorItem, by a fixed priority; textoPisCofins or textoISSQN then gives
 * that choice's select, own conditions and grouping as a Texto, and the loader adds company, CFOP
 * group and filter conditions. Statements over the derived table "it" go through montarItens,
 * which takes conditions for documents' items and for lines without a document; those led by "alf"
 * go through montar. The nature loader has a single statement and skips the choice. abrir opens
 * them all.
 */
#include "uLFCarregaMvtoFiscalPorItem.h"

#include "DbError.h"
#include "Query.h"
#include "Udatamod.h"
#include "uDados.h"
#include "uLFCarregaMvtoFiscal.h"
#include "uLFCarregaMvtoFiscalSql.h"
#include "uLFContaNosTotais.h"
#include "uLFRelatoriosRotinas.h"
#include "uMensagens.h"

#include <QRegularExpression>

namespace ctb::fiscal_reports {

namespace {

using namespace mvto;
using I = InstrucaoPorItem;

// Compared whole with ctx.relatorio when the detail is ordered, so it must match the report's text
// letter for letter or the entry-date order is not taken.
const QString LivroEntradaPisCofins = QStringLiteral("Livros > Entrada > PIS/COFINS");
const QString LinhaExiste = QStringLiteral("alf.CODIGO is not null");
// Stands in textoISSQN's conditions until CarregaMvtoFiscalISSQN puts the service test in its
// place; left as it is, it would be a comment where SQL expects a condition.
const QString FiltraServicos = QStringLiteral("/***FILTRA_SERVICOS***/");
// %1 is the alias and %2 the column with the partner's code; arg fills both occurrences of each,
// so "it" and "MEEMITENTE" give cli.CODIGO_CLIENTE = it.MEEMITENTE and forn.FCOD = it.MEEMITENTE.
// Both joins are outer, so a row without a customer or supplier stays.
const QString Parceiros = QStringLiteral("  left join AUGC0301 cli on (cli.CODIGO_CLIENTE = %1.%2)\n"
                                         "  left join AUGC0501 forn on (forn.FCOD = %1.%2)\n");

// The first true flag picks; none, the detail.
I primeira(const FlagsLF& f, std::initializer_list<std::pair<bool FlagsLF::*, I>> ordem)
{
    // The list's order is the priority: with two flags true the earlier pair wins and the later
    // one is ignored.
    for (const auto& [flag, instrucao] : ordem)
        if (f.*flag)
            return instrucao;
    return I::Detalhe;
}


// The amounts the detail sums, from the lines or from the items.
struct Montantes {
    // Each field holds an SQL expression, not a figure. The two sets below fill them by position,
    // so a field added or moved here must be added or moved in both.
    QString valor, pisBase, pisValor, isento, outras, cofinsBase, cofinsValor, isentoIpi, outrasIpi;
};
const Montantes MontantesLinha{"alf.VALOR_CONTABIL", "alf.FMPISBC",    "alf.FMPISVLR",
                               "alf.VL_ISENTO",      "alf.VL_OUTRAS",  "alf.FMCOFINSBC",
                               "alf.FMCOFINSVLR",    "alf.ISENTO_IPI", "alf.OUTRAS_IPI"};

// The items "ite" of the line's group through its document "nf", or the line
// itself when it has none, column by column.
QString itemOuLinha(const QString& coluna)
{
    // Fits only statements whose joins define the aliases ite, alf and nf, as deItens in
    // textoISSQN does.
    return frame::ColunaItemOuLinha(coluna, QStringLiteral("ite"), QStringLiteral("alf"), QStringLiteral("nf"));
}
Montantes montantesItem()
{
    // In the field order of Montantes: the ICMS exempt and other amounts come before COFINS, the
    // IPI ones last.
    return {itemOuLinha("FMITVALORCONTABIL"), itemOuLinha("FMITPISBASE"),     itemOuLinha("FMITPISVALOR"),
            itemOuLinha("FMITICMSISENTO"),    itemOuLinha("FMITICMSOUTRAS"),  itemOuLinha("FMITCOFINSBASE"),
            itemOuLinha("FMITCOFINSVALOR"),   itemOuLinha("FMITIPIISENTO"),   itemOuLinha("FMITIPIOUTRAS")};
}

// The detail's columns, with the amounts taken from the set passed in, so the line and item
// versions share names and order. A column listed here without soma must also be in grupoDetalhe,
// or the database refuses the statement. The series appears twice and needs the second name SERIE1
// to stay apart.
Colunas colunasDetalhe(const Montantes& m)
{
    const auto soma = [](const QString& c) { return mvto::soma(c); };
    return {{"alf.DATA_MOV_ENT", "DATA_MOV_ENT"},
            {"alf.ESPECIE", "ESPECIE"},
            {"alf.SERIE", "SERIE"},
            {"case when coalesce(nf.MENFEDOCUMENTO, '') <> '' then nf.MENFEDOCUMENTO else alf.NUMERO_DOCUMENTO end",
             "NUMERO_DOCUMENTO"},
            {"alf.DATA_DOC_FIS", "DATA_DOC_FIS"},
            {"alf.EMITENTE", "EMITENTE"},
            {"alf.ESTADO", "ESTADO"},
            {soma(m.valor), "VALOR_CONTABIL"},
            {"alf.CODIGO_FISCAL", "CODIGO_FISCAL"},
            {soma(m.pisBase), "PIS_BASE"},
            {"alf.FMPISALIQ", "PIS_ALIQ"},
            {soma(m.pisValor), "PIS_VALOR"},
            {soma(m.isento), "VL_ISENTO"},
            {soma(m.outras), "VL_OUTRAS"},
            {"alf.FMOBSERVACAO", "FMOBSERVACAO"},
            {soma(m.cofinsBase), "COFINS_BASE"},
            {"alf.FMCOFINSALIQ", "COFINS_ALIQ"},
            {soma(m.cofinsValor), "COFINS_VALOR"},
            {soma(m.isentoIpi), "ISENTO_IPI"},
            {soma(m.outrasIpi), "OUTRAS_IPI"},
            {LinhaCancelada, "CANCELADO"},
            {SituacaoLinha, "COD_SIT"},
            {"alf.FILIAL", "FILIAL"},
            {"alf.OPERACAO", "OPERACAO"},
            {"alf.SERIE", "SERIE1"}};
}

// Built when asked: it reads other units' constants.
QString grupoDetalhe()
{
    // Lines alike in all these columns merge into one row and their amounts add up: two lines of a
    // document that differ only in value print once, while a different CFOP or PIS rate splits
    // them. Both number columns are grouped because the printed number is a case over the two.
    return QStringLiteral("group by alf.DATA_MOV_ENT, alf.ESPECIE, alf.SERIE, alf.DATA_DOC_FIS, alf.EMITENTE, "
                          "alf.ESTADO, alf.CODIGO_FISCAL, alf.FMPISALIQ, alf.FMOBSERVACAO, alf.FMCOFINSALIQ, ")
           + ColunasLinhaCancelada
           + QStringLiteral(", ") + ColunasSituacaoLinha + QStringLiteral(", alf.FILIAL, alf.OPERACAO, alf.NUMERO_DOCUMENTO, nf.MENFEDOCUMENTO")
           + CampoGroup;
}

// Each case returns a complete Texto except the detail, which leaves the switch and is built at
// the end.
Texto textoPisCofins(I instrucao)
{
    // Handed to marcado, which stars a group's key when this difference passes the limit; it reads
    // the items, while the by-state-and-CFOP case below has its own over the lines.
    const QString difItens = diferenca(QStringLiteral("it."), true);
    switch (instrucao) {
    // The assessment test is given twice because the two sources store it apart: on
    // nf.FMNFAPURACAO for items of documents, and through ApuracaoDaLinha, the last member, for
    // lines without one.
    case I::PorCFOPAliquota:
        return {QStringLiteral("select\n")
                    + colunas({{"it.FMITCFOP", "CFOP"},
                               {"it.FMITCOFINSALIQUOTA", "COFINS_ALIQ"},
                               {"it.FMITPISALIQUOTA", "PIS_ALIQ"},
                               {soma("it.FMITVALORCONTABIL"), "VLR_CONTABIL"},
                               {soma("it.FMITPISBASE"), "PIS_BC"},
                               {soma("it.FMITPISVALOR"), "PIS"},
                               {soma("it.FMITCOFINSBASE"), "COFINS_BC"},
                               {soma("it.FMITCOFINSVALOR"), "COFINS"}})
                    + CamposLinha + QStringLiteral("from ") + ItensDoLivro
                    + Parceiros.arg(QStringLiteral("it"), QStringLiteral("MEEMITENTE"))
                    + QStringLiteral("  left join AFVC0901 op on (op.COD_OP = it.MEITCFOP)\n"),
                {QStringLiteral("nf.FMNFAPURACAO in ('A', 'P')"), itemConta()},
                QStringLiteral("group by it.FMITCFOP, it.FMITCOFINSALIQUOTA, it.FMITPISALIQUOTA") + CampoGroup
                    + QStringLiteral("\norder by it.FMITCFOP"),
                {ApuracaoDaLinha}};
    // first(18) cuts the nature columns by position, so inserting one among them in
    // colunasNatureza changes what this summary shows. The empty list is baseLinha, written out so
    // that the true after it reaches porEstado. "order by 1" sorts on the marked key, star
    // included.
    case I::PorUF:
        // What the summary by operation counts, by the state of each item's line.
        return {QStringLiteral("select\n") + marcado("it.ESTADO", difItens, "0", "UF")
                    + colunas(colunasNatureza().first(18)) + CamposLinha + QStringLiteral("from ") + ItensDoLivro,
                {itemConta()},
                QStringLiteral("group by it.ESTADO") + CampoGroup + QStringLiteral("\norder by 1"),
                {},
                true};
    // Rates and the cancelled flag are not grouping columns, so max picks one for the group: lines
    // at 0,65 and 1,65 in the same state and CFOP show 1,65. The order uses the bare columns, so a
    // starred key keeps its place, unlike in the summary by state.
    case I::PorUFCFOP: {
        const QString difLivro = diferenca(QStringLiteral("alf."), true);
        // Each line's amounts to the cent: the registers total these by state themselves.
        const Colunas livro = {{soma("alf.VALOR_CONTABIL"), "VLR_CONTABIL"}, {soma("alf.BASE_CALCULO"), "ICMS_BC"},
                               {soma("alf.VL_ICMS"), "ICMS"}, {soma("alf.VL_ISENTO"), "ICMS_SENTO"},
                               {soma("alf.VL_OUTRAS"), "ICMS_OUTROS"}, {soma("alf.RBASE_SUBSTITUICAO"), "ICMS_ST_BC"},
                               {soma("alf.RICMS_SUBSTITUICAO"), "ICMS_ST"}, {soma("alf.BASE_CALCULO_IPI"), "IPI_BC"},
                               {soma("alf.VALOR_IPI"), "IPI"}, {soma("alf.ISENTO_IPI"), "IPI_ISENTO"},
                               {soma("alf.OUTRAS_IPI"), "IPI_OUTRAS"}, {soma("alf.FMPISBC"), "PIS_BC"},
                               {soma("alf.FMPISVLR"), "PIS"}, {"max(alf.FMPISALIQ)", "PIS_ALIQ"},
                               {soma("alf.FMCOFINSBC"), "COFINS_BC"}, {soma("alf.FMCOFINSVLR"), "COFINS"},
                               {"max(alf.FMCOFINSALIQ)", "COFINS_ALIQ"}, {"max(alf.FMCANCELADO)", "CANCELADO"}};
        return {QStringLiteral("select\n") + marcado("alf.ESTADO", difLivro, "0", "UF")
                    + marcado("alf.CODIGO_FISCAL", difLivro, "0", "CFOP")
                    + QStringLiteral("  op.DESC_OP_NF as CFOP_DESC,\n") + colunas(livro) + CamposLinha
                    + QStringLiteral("from ALFM2001 alf\n") + DocumentoDaLinha
                    + Parceiros.arg(QStringLiteral("alf"), QStringLiteral("EMITENTE")) + JoinOperacaoLinha,
                {LinhaExiste, LinhaConta},
                QStringLiteral("group by alf.ESTADO, alf.CODIGO_FISCAL, op.DESC_OP_NF") + CampoGroup
                    + QStringLiteral("\norder by alf.ESTADO, alf.CODIGO_FISCAL, op.DESC_OP_NF")};
    }
    // The text is shared with the nature statement, so a change to that one shows here too.
    case I::PorOperacao:
        return texto(InstrucaoMvto::PorNatureza);
    case I::Detalhe:
        break;
    }
    // No order is given here: the loader appends it, as it depends on the report and its options.
    return {QStringLiteral("select\n") + colunas(colunasDetalhe(MontantesLinha)) + CamposLinha
                + QStringLiteral("from ALFM2001 alf\n") + DocumentoDaLinha
                + Parceiros.arg(QStringLiteral("alf"), QStringLiteral("EMITENTE")),
            {LinhaExiste},
            grupoDetalhe()};
}

// Builds the four ISSQN statements on one set of joins, turning the nature columns from "it" to
// the item-or-line form. The summaries add LinhaConta to their conditions; the detail does not, so
// that lines which do not count can be listed with their label.
Texto textoISSQN(I instrucao)
{
    const QString difLivro = diferenca(QStringLiteral("alf."), true);
    // The lines lead: their period and company pick few of them, while items
    // first probed the lines with those indexes once per item. A line without a
    // document is an item of its own.
    const QString deItens = QStringLiteral("from ALFM2001 alf\n") + DocumentoDaLinha
                            + QStringLiteral("  left join ALFM20IT ite on (ite.FMNFCODIGO = nf.FMNFCODIGO and "
                                             "ite.FMAGRUPA = alf.FMAGRUPA)\n")
                            + JoinOperacaoLinha;
    // The nature columns up to CANCELADO, of the items "ite" or the line.
    static const QRegularExpression doItem(QStringLiteral("\\bit\\.(\\w+)"));
    // A copy, rewritten in place below; the 18 are taken by position, as in the PIS/COFINS summary
    // by state.
    Colunas itens = colunasNatureza().first(18);
    // Walks the matches once and copies the text between them, so what itemOuLinha inserts is not
    // searched again. In "x(it.FMITPISVALOR)" the match runs from 2 to 17: "x(" is copied, the new
    // expression follows, de becomes 17 and the tail ")" is added after the loop. "ite." does not
    // match, since the pattern wants the dot right after "it".
    for (auto& [valor, nome] : itens) {
        QString mapeado;
        qsizetype de = 0;
        for (auto m = doItem.globalMatch(valor); m.hasNext();) {
            const QRegularExpressionMatch c = m.next();
            mapeado += valor.mid(de, c.capturedStart() - de) + itemOuLinha(c.captured(1));
            de = c.capturedEnd();
        }
        // With no match de is still 0 and the whole expression comes back unchanged.
        valor = mapeado + valor.mid(de);
        // These three drop the rewritten text and read the line itself. They are found by name, so
        // renaming them in colunasNatureza would leave the item expressions in place.
        if (nome == QLatin1String("PIS_ALIQ"))
            valor = QStringLiteral("max(alf.FMPISALIQ)");
        else if (nome == QLatin1String("COFINS_ALIQ"))
            valor = QStringLiteral("max(alf.FMCOFINSALIQ)");
        else if (nome == QLatin1String("CANCELADO"))
            valor = QStringLiteral("max(alf.FMCANCELADO)");
    }
    // Kept apart from the column list because the having clause tests the same expressions the
    // columns sum.
    const QString baseIss = itemOuLinha("FMITBASEISSQN"), iss = itemOuLinha("FMITVALORISSQN");
    itens += Colunas{{soma(baseIss), "ISSQN_BC"}, {soma(iss), "ISSQN"}};
    // nullif turns a blank item operation into null so that coalesce moves on: '' with OPERACAO
    // 'X1' gives 'X1'.
    const QString operacao = QStringLiteral("coalesce(nullif(alf.OFCODIGOITEM, ''), alf.OPERACAO)");
    const QStringList base = {LinhaExiste, FiltraServicos};
    // A row, or a summary's group, is listed when what it prints is not all
    // zero: items of 0,0049 print 0,00 throughout.
    const QString impressos = QStringLiteral("\nhaving %1 <> 0 or %2 <> 0 or %3 <> 0")
                                  .arg(soma(itemOuLinha("FMITVALORCONTABIL")), soma(baseIss), soma(iss));
    // In each statement the having text must stand after the whole "group by", CampoGroup
    // included, and before "order by".
    switch (instrucao) {
    case I::PorUFCFOP:
        return {QStringLiteral("select\n") + marcado("alf.ESTADO", difLivro, "0", "UF")
                    + marcado("alf.CODIGO_FISCAL", difLivro, "0", "CFOP")
                    + QStringLiteral("  op.DESC_OP_NF as CFOP_DESC,\n") + colunas(itens) + CamposLinha + deItens,
                base + QStringList{LinhaConta},
                QStringLiteral("group by alf.ESTADO, alf.CODIGO_FISCAL, op.DESC_OP_NF") + impressos
                    + QStringLiteral("\norder by alf.ESTADO, alf.CODIGO_FISCAL, op.DESC_OP_NF")};
    case I::PorUF:
        return {QStringLiteral("select\n") + marcado("alf.ESTADO", difLivro, "0", "UF") + colunas(itens)
                    + CamposLinha + deItens,
                base + QStringList{LinhaConta},
                QStringLiteral("group by alf.ESTADO") + CampoGroup + impressos + QStringLiteral("\norder by 1")};
    // The operation is the first column, so "order by 2" sorts by the marked CFOP. The grouping
    // repeats the full expression of the operation rather than its alias.
    case I::PorOperacao:
        return {QStringLiteral("select\n  %1 as OPERACAO,\n").arg(operacao)
                    + marcado("alf.CODIGO_FISCAL", difLivro, "0", "CFOP")
                    + QStringLiteral("  op.DESC_NATUREZA as DESC_NATUREZA,\n") + colunas(itens) + CamposLinha
                    + deItens,
                base + QStringList{LinhaConta},
                QStringLiteral("group by %1, alf.CODIGO_FISCAL, op.DESC_NATUREZA").arg(operacao) + impressos
                    + QStringLiteral("\norder by 2")};
    // Detalhe lands here, and so would PorCFOPAliquota, which EscolherInstrucaoISSQN does not
    // pick. Below, chopped(1) takes off the joins' last character, which has to be their newline,
    // so that JoinFast follows on the same line; the newline is put back after it.
    default:
        break;
    }
    // What counts nowhere prints its label whatever its figures.
    return {QStringLiteral("select\n")
                + colunas(colunasDetalhe(montantesItem())
                          + Colunas{{soma(baseIss), "ISSQN_BC"},
                                    {QStringLiteral("max(%1)").arg(itemOuLinha("FMITALIQUOTAISSQN")), "ISSQN_ALIQ"},
                                    {soma(iss), "ISSQN"}})
                + CamposLinha + deItens.chopped(1) + JoinFast + u'\n',
            base,
            grupoDetalhe() + impressos
                + QStringLiteral(" or %1 = 'S' or coalesce(%2, '') = '%3'")
                      .arg(LinhaCancelada, SituacaoLinha, frame::SituacaoDenegada)
                + ordemDetalhe(false)};
}

// Takes the query over and hands the same one back open; if open throws, the unique_ptr frees it
// on the way out.
std::unique_ptr<db::Query> abrir(std::unique_ptr<db::Query> q)
{
    // Shown before opening, so a statement the database refuses has already been seen.
    if (ug::dmGlobal->bDetectarErroSQL)
        ug::MostraAviso(ug::GetSQLtextComParametros(*q), false);
    q->open();
    return q;
}

}  // namespace

// The second member looks at the flags, not at the picked statement, so the two can disagree:
// bAgruparUFCFOP with bAgruparCFOPItem picks PorUFCFOP yet says item level, and the loader refuses
// that pair.
EscolhaPorItem EscolherInstrucaoPIS_COFINS(const FlagsLF& f)
{
    return {primeira(f, {{&FlagsLF::bAgruparItemAliquota, I::PorCFOPAliquota},
                         {&FlagsLF::bAgruparUF, I::PorUF},
                         {&FlagsLF::bAgruparUFCFOP, I::PorUFCFOP},
                         {&FlagsLF::bAgruparCFOPItem, I::PorOperacao}}),
            f.bAgruparItemAliquota || f.bAgruparCFOPItem || f.bAgruparUF};
}

// State and CFOP come before state alone, the reverse of PIS/COFINS: with both flags true this
// picks PorUFCFOP and the other PorUF. The filters stay at line level whatever is picked.
EscolhaPorItem EscolherInstrucaoISSQN(const FlagsLF& f)
{
    return {primeira(f, {{&FlagsLF::bAgruparUFCFOP, I::PorUFCFOP},
                         {&FlagsLF::bAgruparUF, I::PorUF},
                         {&FlagsLF::bAgruparCFOPItem, I::PorOperacao}}),
            false};
}

std::unique_ptr<db::Query> CarregaMvtoFiscalPIS_COFINS_porItem(const ContextoRelatorio& ctx, const FiltroLF& filtro,
                                                               const FlagsLF& flags)
{
    const EscolhaPorItem escolha = EscolherInstrucaoPIS_COFINS(flags);
    // The by-state-and-CFOP statement reads book lines and their documents only.
    if (escolha.instrucao == I::PorUFCFOP && escolha.nivelItem)
        throw db::UsageError("CarregaMvtoFiscalPIS_COFINS_porItem: the book-line statement cannot take item-level "
                             "filters");
    const Texto t = textoPisCofins(escolha.instrucao);
    // These three read the derived table "it", so their conditions are needed at two levels; the
    // others start from alf and take them once.
    if (escolha.instrucao == I::PorCFOPAliquota || escolha.instrucao == I::PorUF || escolha.instrucao == I::PorOperacao)
        return abrir(montarItens(
            t,
            [&](Condicoes& c, const Nivel& n, bool item) {
                // Items of documents find the company through the document's lines, a line without
                // a document on itself.
                c.empresa(!item);
                c.serieCupom(ctx, n.serie);
                c.grupos(flags, grupoCFOP(n.cfop));
                c.filtros(n, filtro);
                c.apenasDiferenca(ctx, item);
            },
            u'\n' + t.resto));
    // The book lines.
    Condicoes c;
    // Starts from the statement's own conditions; assigned later, it would wipe out those added
    // below.
    c.sql = t.base;
    c.empresa(true);
    c.serieCupom(ctx, NivelLinha.serie);
    c.grupos(flags, grupoCFOP(NivelLinha.cfop));
    c.filtros(NivelLinha, filtro);
    c.apenasDiferenca(ctx, false);

    QString resto = t.resto;
    // PorUFCFOP already carries its order, and a second one would break the statement. Entry-date
    // order needs both this report and its option 0; otherwise the detail goes by document date.
    if (escolha.instrucao == I::Detalhe)
        resto += ordemDetalhe(ctx.relatorio == LivroEntradaPisCofins && ctx.opcao(0));
    return abrir(montar(t, c, resto));
}

std::unique_ptr<db::Query> CarregaMvtoFiscalISSQN(const ContextoRelatorio& ctx, const FiltroLF& filtro,
                                                  const FlagsLF& flags)
{
    // Not const, as the placeholder in its conditions is replaced next.
    Texto t = textoISSQN(EscolherInstrucaoISSQN(flags).instrucao);
    // Service lines: their items that carry a service value, or the line itself.
    t.base.replaceInStrings(FiltraServicos, QStringLiteral("alf.AUX1 = 'ISS' and (nf.FMNFCODIGO is null or "
                                                           "coalesce(ite.FMITVALORSERVICOS, 0) > 0)"));
    Condicoes c;
    // Copied after the replacement: taken earlier, the list would still hold the placeholder.
    c.sql = t.base;
    c.empresa(true);
    c.grupos(flags, grupoCFOP(NivelLinha.cfop));
    c.filtros(NivelLinha, filtro);
    c.apenasDiferenca(ctx, false);
    return abrir(montar(t, c, t.resto));
}

std::unique_ptr<db::Query> CarregaMvtoFiscal_CFOP_porItem(const ContextoRelatorio& ctx, const FiltroLF& filtro,
                                                          const FlagsLF& flags)
{
    // One text for both the grouping and the order, which must name the same expression.
    const QString cfop = QLatin1String(CFOPDaOperacao);
    const Texto t{selecaoNatureza() + QStringLiteral("from ") + ItensDoLivro
                      + QStringLiteral("  left join AFVC0901 op on (op.COD_OP = it.MEITCFOP)\n")
                      + Parceiros.arg(QStringLiteral("it"), QStringLiteral("MEEMITENTE")),
                  {itemConta()},
                  QStringLiteral("group by it.MEITCFOP, %1, op.DESC_NATUREZA").arg(cfop) + CampoGroup
                      + QStringLiteral("\norder by %1, 1").arg(cfop)};
    // Documents throughout (a line without one by its own columns); the CFOP is
    // the operation's nature, else the item's own.
    return abrir(montarItens(
        t,
        [&](Condicoes& c, const Nivel& nivel, bool item) {
            // The level passed in is const, so a copy gets the operation's CFOP. Both the group
            // test and the CFOP filter then read it: an item with CFOP 1102 whose operation has
            // nature 1556 is filtered and grouped as 1556, and as 1102 when the nature is null.
            Nivel n = nivel;
            n.cfop = item ? CFOPDaOperacao : CFOPDaOperacaoLinha;
            c.empresa(!item);
            c.serieCupom(ctx, n.serie);
            // The flag is true for lines and false for items, as with empresa, because each branch
            // has its own columns to test.
            c.semServicos(ctx, !item);
            c.grupos(flags, grupoCFOP(n.cfop));
            c.filtros(n, filtro);
        },
        u'\n' + t.resto));
}

// Ties two loaders to their CarregadorLF keys; CarregaMvtoFiscal_CFOP_porItem gets no key here.
void RegistrarCarregaMvtoFiscalPorItem()
{
    RegistrarCarregadorLF(CarregadorLF::CarregaMvtoFiscalPIS_COFINS_porItem, CarregaMvtoFiscalPIS_COFINS_porItem);
    RegistrarCarregadorLF(CarregadorLF::CarregaMvtoFiscalISSQN, CarregaMvtoFiscalISSQN);
}

}  // namespace ctb::fiscal_reports
