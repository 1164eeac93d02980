/*
 * Builds and opens the SQL that reads a period's fiscal book, either from book lines or from
 * document items. The loader switches choose a statement, texto supplies its select list, fixed
 * conditions and grouping, and a Condicoes collects the filters as SQL text plus named parameter
 * values. Book-line statements get their conditions in one where clause through montar. Item
 * statements go through montarItens, which puts the conditions inside the two branches of a union:
 * document items, and book lines that have no document. The text constants are initialised from
 * top to bottom, so one that uses another must stand below it.
 */
#include "uLFCarregaMvtoFiscal.h"
#include "uLFCarregaMvtoFiscalSql.h"
#include "uLFMarcasFast.h"

#include "uLFContaNosTotais.h"

#include "DbError.h"
#include "Query.h"
#include "Udatamod.h"
#include "uDados.h"
#include "uLFRelatoriosRotinas.h"
#include "uLog.h"
#include "uMensagens.h"
#include "uTextos.h"

#include <QDateTime>
#include <QRegularExpression>

namespace ctb::fiscal_reports {

namespace mvto {

const QString Marca = QStringLiteral("[TfmLFRelatorios64.CarregaMvtoFiscal]");

// These texts are compared letter by letter with the report name in the context. They decide
// whether service operations are left out, whether the difference-only option applies and how the
// detail is sorted, so a change in one accent or blank silently turns those rules off.
const QString LivroEntrada = QStringLiteral("Livros > Entrada > ICMS/IPI");
const QString LivroSaida = QStringLiteral("Livros > Saída > ICMS/IPI");

// The field markers take a line of their own, while the join and group markers begin with a blank
// because they are appended to the end of an existing line.
const QString CamposLinha = QStringLiteral("  %1\n").arg(QLatin1String(marcas::CamposLinha));
const QString CamposBloco = QStringLiteral("  %1\n").arg(QLatin1String(marcas::CamposBloco));
const QString JoinFast = u' ' + QLatin1String(marcas::JoinFast);
const QString CampoGroup = u' ' + QLatin1String(marcas::CampoGroup);

// The operation comes from the item code on the line when there is one. An empty OFCODIGOITEM
// becomes null through nullif, so coalesce falls back to OPERACAO. The left join keeps lines whose
// operation is not registered, with every op column null.
const QString JoinOperacaoLinha =
    QStringLiteral("  left join AFVC0901 op on (op.COD_OP = coalesce(nullif(alf.OFCODIGOITEM, ''), alf.OPERACAO))\n");

const QString DocumentoConta = frame::DocumentoConta(QStringLiteral("nf"));
const QString LinhaNaoCancelada = frame::LinhaNaoCancelada(QStringLiteral("alf"));
const QString LinhaConta = frame::LinhaConta(QStringLiteral("alf"), QStringLiteral("nf"));
// A left join, because a book line may have no document. Its nf columns are then null, and
// montarItens relies on that to find such lines.
const QString DocumentoDaLinha = QStringLiteral("  left join ALFM20NF nf on (nf.FMNFCODIGO = alf.FMNFCODIGO)\n");

// Placeholder for the derived table "it". It is written as an SQL comment and montarItens swaps it
// for the union of items and lines, so it belongs only in the item statements.
const QString ItensDoLivro = QStringLiteral("/***ITENS_DO_LIVRO***/");
const QString ApuracaoDaLinha =
    frame::ColunaDaLinhaSemDocumento(QStringLiteral("FMNFAPURACAO")) + QStringLiteral(" in ('A', 'P')");
const QString LinhaCancelada = frame::LinhaOuDocumentoCancelado(QStringLiteral("alf"), QStringLiteral("nf"));
// The detail statement groups by these columns so that the LinhaCancelada expression can stand in
// its select list without an aggregate. If that expression comes to read another column, the
// column must be added here; SituacaoLinha and ColunasSituacaoLinha pair up in the same way.
const QString ColunasLinhaCancelada = QStringLiteral("alf.FMCANCELADO, alf.TIPO_MOVIMENTO_ESC, nf.FMNFCANCELADO");
const QString SituacaoLinha = frame::SituacaoDaLinha(QStringLiteral("alf"), QStringLiteral("nf"));
const QString ColunasSituacaoLinha = QStringLiteral("nf.FMNFCODSITUACAO, alf.FMCODSITUACAO");

QString itemConta(const QString& it)
{
    return DocumentoConta + QStringLiteral(" and ") + frame::GrupoDoItemNaoCancelado(it);
}

QString centavos(const QString& coluna) { return frame::Centavos(coluna); }
QString soma(const QString& coluna) { return frame::SomaCentavos(coluna); }

// The two sides as printed: each stored amount to the cent, then added. The
// wide numeric keeps line and group totals past 9,999,999.99 valid.
QString diferenca(const QString& p, bool somar)
{
    // Builds one side of the subtraction. Each column gets its own coalesce, since a single null
    // would make the whole addition null. With somar the row's addition is wrapped in sum, for use
    // in a grouped select; without it the expression works on one row and can stand in a where
    // clause.
    const auto lado = [somar](const QStringList& colunas) {
        QStringList e;
        for (const QString& c : colunas)
            e << centavos(QStringLiteral("coalesce(%1, 0)").arg(c));
        const QString linha = e.join(QStringLiteral(" + "));
        return QStringLiteral("cast(%1 as numeric(18,2))").arg(somar ? QStringLiteral("sum(%1)").arg(linha) : linha);
    };
    // Book lines and items hold the same seven amounts under different column names, so a change
    // to one list needs its counterpart in the other. Example: a book value of 100.00 against a
    // base of 80.00, other amounts of 10.00 and IPI of 5.00 leaves a difference of 5.00.
    if (p == QLatin1String("alf."))
        return lado({QStringLiteral("alf.VALOR_CONTABIL")}) + QStringLiteral(" - ")
               + lado({QStringLiteral("alf.RICMS_SUBSTITUICAO"), QStringLiteral("alf.BASE_CALCULO"),
                       QStringLiteral("alf.VL_ISENTO"), QStringLiteral("alf.VL_OUTRAS"), QStringLiteral("alf.VALOR_IPI"),
                       QStringLiteral("alf.FMIPIVALOROBS")});
    return lado({QStringLiteral("it.FMITVALORCONTABIL")}) + QStringLiteral(" - ")
           + lado({QStringLiteral("it.FMITICMSSTVALOR"), QStringLiteral("it.FMITICMSBASE"),
                   QStringLiteral("it.FMITICMSISENTO"), QStringLiteral("it.FMITICMSOUTRAS"),
                   QStringLiteral("it.FMITIPIVALOR"), QStringLiteral("it.FMITIPIVALOROBS")});
}

QString marcado(const QString& chave, const QString& diferencaGrupo, const char* limite, const QString& nome)
{
    // A star marks a group whose book value exceeds the sum of its parts by more than the limit:
    // with limit 0, state SP and a difference of 0.01 give "*SP", while zero or a negative
    // difference gives "SP". The text ends in a comma, so another column has to follow.
    return QStringLiteral("  case when %1 > %2 then '*' || %3 else %3 end as %4,\n")
        .arg(diferencaGrupo, QLatin1String(limite), chave, nome);
}

QString colunas(const Colunas& lista)
{
    // No comma follows the last column. A set therefore closes the select list unless the text
    // appended after it brings its own comma.
    QStringList out;
    for (const auto& [valor, nome] : lista)
        out << QStringLiteral("  %1 as %2").arg(valor, nome);
    return out.join(QStringLiteral(",\n")) + u'\n';
}

// The sums the book-line sets take alike.
const Colunas ContabilBase = {{soma("alf.VALOR_CONTABIL"), "VLR_CONTABIL"}, {soma("alf.BASE_CALCULO"), "ICMS_BC"}};
// The aliases are the names readers of the result look up, so even the odd spelling ICMS_SENTO has
// to stay. These sets are joined into several statements, and renaming one alias changes all of
// them.
const Colunas IsentoAteIPI = {{soma("alf.VL_ISENTO"), "ICMS_SENTO"},
                              {soma("alf.VL_OUTRAS"), "ICMS_OUTROS"},
                              {soma("alf.RBASE_SUBSTITUICAO"), "ICMS_ST_BC"},
                              {soma("alf.RICMS_SUBSTITUICAO"), "ICMS_ST"},
                              {soma("alf.BASE_CALCULO_IPI"), "IPI_BC"},
                              {soma("alf.VALOR_IPI"), "IPI"},
                              {soma("alf.ISENTO_IPI"), "IPI_ISENTO"},
                              {soma("alf.OUTRAS_IPI"), "IPI_OUTRAS"}};
const Colunas UFsLinha = {{soma("alf.FMVALORICMSUFDEST"), "ICMSDEST"},
                          {soma("alf.FMVALORICMSUFREMET"), "ICMSREM"},
                          {soma("alf.FMVALORFCPICMS"), "ICMSFCP"}};
const Colunas GiaLinha = {{soma("alf.GIAVALORAJUSTES"), "GIAAJUSTES"}, {soma("alf.GIAVALOROUTRAS"), "GIAOUTRAS"}};
const Colunas PisCofinsLinha = {{soma("alf.FMPISBC"), "PIS_BC"}, {soma("alf.FMPISVLR"), "PIS"},
                                {soma("alf.FMCOFINSBC"), "COFINS_BC"}, {soma("alf.FMCOFINSVLR"), "COFINS"}};

QString conjuntoLivro()
{
    // Rates and the cancellation mark cannot be added up over a group, so the highest value stands
    // for it: lines at 0.65 and 1.65 show 1.65.
    const Colunas pisCofins = {{soma("alf.FMPISBC"), "PIS_BC"},         {soma("alf.FMPISVLR"), "PIS"},
                               {"max(alf.FMPISALIQ)", "PIS_ALIQ"},     {soma("alf.FMCOFINSBC"), "COFINS_BC"},
                               {soma("alf.FMCOFINSVLR"), "COFINS"},     {"max(alf.FMCOFINSALIQ)", "COFINS_ALIQ"},
                               {"max(alf.FMCANCELADO)", "CANCELADO"}};
    return colunas(ContabilBase + Colunas{{soma("alf.VL_ICMS"), "ICMS"}} + IsentoAteIPI + pisCofins + UFsLinha
                   + GiaLinha);
}

QString conjuntoCFOP()
{
    // Each amount is brought to the cent and cleared of nulls before the addition, so ICMSTOTAL
    // equals ICMS plus ICMSUFREM on every row: 10.00 and 2.50 give 12.50. Without the coalesce, a
    // line with only one of the two amounts would drop out of the total.
    const QString icms = centavos(QStringLiteral("coalesce(alf.VL_ICMS, 0)"));
    const QString remetente = centavos(QStringLiteral("coalesce(alf.FMVALORICMSUFREMET, 0)"));
    const Colunas icmsTotal = {{QStringLiteral("sum(%1 + %2)").arg(icms, remetente), "ICMSTOTAL"},
                               {QStringLiteral("sum(%1)").arg(icms), "ICMS"},
                               {QStringLiteral("sum(%1)").arg(remetente), "ICMSUFREM"}};
    return colunas(ContabilBase + icmsTotal + IsentoAteIPI + PisCofinsLinha
                   + Colunas{{"max(alf.FMCANCELADO)", "CANCELADO"}} + GiaLinha + UFsLinha);
}

Colunas colunasNatureza()
{
    // Uses the same aliases in the same order as conjuntoLivro, without the two GIA columns, so a
    // reader finds the item amounts under the names it knows from the book-line statements.
    return {{soma("it.FMITVALORCONTABIL"), "VLR_CONTABIL"},
            {soma("it.FMITICMSBASE"), "ICMS_BC"},
            {soma("it.FMITICMSVALOR"), "ICMS"},
            {soma("it.FMITICMSISENTO"), "ICMS_SENTO"},
            {soma("it.FMITICMSOUTRAS"), "ICMS_OUTROS"},
            {soma("it.FMITICMSSTBASE"), "ICMS_ST_BC"},
            {soma("it.FMITICMSSTVALOR"), "ICMS_ST"},
            {soma("it.FMITIPIBASE"), "IPI_BC"},
            {soma("it.FMITIPIVALOR"), "IPI"},
            {soma("it.FMITIPIISENTO"), "IPI_ISENTO"},
            {soma("it.FMITIPIOUTRAS"), "IPI_OUTRAS"},
            {soma("it.FMITPISBASE"), "PIS_BC"},
            {soma("it.FMITPISVALOR"), "PIS"},
            {"max(it.FMITPISALIQUOTA)", "PIS_ALIQ"},
            {soma("it.FMITCOFINSBASE"), "COFINS_BC"},
            {soma("it.FMITCOFINSVALOR"), "COFINS"},
            {"max(it.FMITCOFINSALIQUOTA)", "COFINS_ALIQ"},
            {"max(it.FMNFCANCELADO)", "CANCELADO"},
            {soma("coalesce(it.FMITVALORICMSUFDEST, 0)"), "ICMSDEST"},
            {soma("coalesce(it.FMITVALORICMSUFREMET, 0)"), "ICMSREM"},
            {soma("coalesce(it.FMITVALORICMSFCPDEST, 0)"), "ICMSFCP"}};
}

QString selecaoNatureza()
{
    // The operation must stay first and the marked CFOP second, because the statement ends in
    // "order by 1, 2". The CFOP key is the expression CFOPDaOperacao, which texto repeats in the
    // group by; the two have to remain identical.
    return QStringLiteral("select\n  it.MEITCFOP as OPERACAO,\n")
           + marcado(QLatin1String(CFOPDaOperacao), diferenca(QStringLiteral("it."), true), "0", "CFOP")
           + QStringLiteral("  op.DESC_NATUREZA as DESC_NATUREZA,\n") + colunas(colunasNatureza()) + CamposLinha;
}

// The PIS/COFINS template replaces "it.fmitcfop as CFOP," with the CFOP and its
// nature text; the grouping by position keeps that statement valid.
QString conjuntoAliquota()
{
    // CFOP and the two rates must remain the first three columns, as the statement groups by
    // positions 1, 2 and 3. A column inserted before them would shift the grouping onto the wrong
    // values.
    return QStringLiteral("  it.fmitcfop as CFOP,\n")
           + colunas({{"it.FMITCOFINSALIQUOTA", "COFINS_ALIQ"},
                      {"it.FMITPISALIQUOTA", "PIS_ALIQ"},
                      {soma("it.FMITVALORCONTABIL"), "VLR_CONTABIL"},
                      {soma("it.FMITPISBASE"), "PIS_BC"},
                      {soma("it.FMITPISVALOR"), "PIS"},
                      {soma("it.FMITCOFINSBASE"), "COFINS_BC"},
                      {soma("it.FMITCOFINSVALOR"), "COFINS"},
                      {soma("it.FMITIRBASE"), "IR_BC"},
                      {"sum(it.FMITIRALIQUOTA)", "IR_ALIQ"},
                      {soma("it.FMITIRVALOR"), "IR"},
                      {soma("it.FMITCSLLBASE"), "CSLL_BC"},
                      {"sum(it.FMITCSLLALIQUOTA)", "CSLL_ALIQ"},
                      {soma("it.FMITCSLLVALOR"), "CSLL"}});
}

QString conjuntoDetalhe()
{
    // The document number comes from the document when MENFEDOCUMENTO is filled, and otherwise
    // from the line, which also covers lines without a document. A column added here without a sum
    // must also go into the detail's group by at the end of texto, or the database rejects the
    // statement.
    const Colunas documento = {{"alf.DATA_MOV_ENT", "DATA_MOV_ENT"},
                               {"alf.ESPECIE", "ESPECIE"},
                               {"alf.SERIE", "SERIE"},
                               {"case when coalesce(nf.MENFEDOCUMENTO, '') <> '' then nf.MENFEDOCUMENTO "
                                "else alf.NUMERO_DOCUMENTO end",
                                "NUMERO_DOCUMENTO"},
                               {"alf.DATA_DOC_FIS", "DATA_DOC_FIS"},
                               {"alf.EMITENTE", "EMITENTE"},
                               {"alf.ESTADO", "ESTADO"},
                               {soma("alf.VALOR_CONTABIL"), "VLR_CONTABIL"},
                               {"alf.CODIGO_FISCAL", "CODIGO_FISCAL"},
                               {soma("alf.BASE_CALCULO"), "BASE_CALCULO"},
                               {"coalesce(alf.ALIQ_ICMS, 0)", "ALIQ_ICMS"},
                               {soma("alf.VL_ICMS"), "VL_ICMS"},
                               {soma("alf.VL_ISENTO"), "VL_ISENTO"},
                               {soma("alf.VL_OUTRAS"), "VL_OUTRAS"},
                               {"alf.FMOBSERVACAO", "FMOBSERVACAO"},
                               {soma("alf.BASE_CALCULO_IPI"), "BASE_CALCULO_IPI"},
                               {"coalesce(alf.ALIQ_IPI, 0)", "ALIQ_IPI"},
                               {soma("alf.VALOR_IPI"), "VALOR_IPI"},
                               {soma("alf.ISENTO_IPI"), "ISENTO_IPI"},
                               {soma("alf.OUTRAS_IPI"), "OUTRAS_IPI"},
                               {LinhaCancelada, "CANCELADO"},
                               {SituacaoLinha, "COD_SIT"},
                               {"alf.FILIAL", "FILIAL"},
                               {"alf.OPERACAO", "OPERACAO"},
                               {"alf.SERIE", "SERIE"},
                               {soma("alf.RBASE_SUBSTITUICAO"), "BASE_ICMSST"},
                               {soma("alf.RICMS_SUBSTITUICAO"), "VL_ICMSST"},
                               {soma("alf.FMVALORICMSUFREMET"), "VL_ICMSREM"}};
    return colunas(documento + UFsLinha + GiaLinha + Colunas{{soma("alf.VALOR_CONTABIL"), "VALOR_CONTABIL"}});
}

// Takes the city from the supplier when the movement type is 'E' and from the customer otherwise,
// a null type included. It needs both partner joins, and the same text goes into the select list
// and the group by.
const QString Municipio =
    QStringLiteral("case when alf.TIPO_MOVIMENTO_ESC = 'E' then forn.FCIDADE else cli.CIDADE end");

// Returns the statement in pieces: the select with its joins, the fixed conditions, and the
// grouping with its order. The where clause is left out, since montar and montarItens add it in
// different places. Item statements may also carry fixed conditions for lines without a document.
Texto texto(InstrucaoMvto instrucao)
{
    const QString livro = QStringLiteral("from ALFM2001 alf\n") + DocumentoDaLinha + JoinOperacaoLinha;
    const QString linhaExiste = QStringLiteral("alf.CODIGO is not null");
    const QString difLivro = diferenca(QStringLiteral("alf."), true);
    const QString parceiros = QStringLiteral("  left join AUGC0301 cli on (cli.CODIGO_CLIENTE = alf.EMITENTE)\n"
                                             "  left join AUGC0501 forn on (forn.FCOD = alf.EMITENTE)\n");
    switch (instrucao) {
    // The assessment test is given twice, because the item branch can read nf.FMNFAPURACAO while a
    // line without a document has no such value and needs ApuracaoDaLinha instead.
    case InstrucaoMvto::PorCFOPAliquota:
        return {QStringLiteral("select\n") + conjuntoAliquota() + CamposLinha + QStringLiteral("from ") + ItensDoLivro
                    + QStringLiteral("  left join AFVC0901 op on (op.COD_OP = it.MEITCFOP)\n"),
                {QStringLiteral("nf.FMNFAPURACAO in ('A', 'P')"), itemConta()},
                QStringLiteral("group by 1, 2, 3\norder by 1"),
                {ApuracaoDaLinha}};
    case InstrucaoMvto::PorUF:
        return {QStringLiteral("select\n") + marcado("alf.ESTADO", difLivro, "0", "UF") + conjuntoLivro() + CamposBloco
                    + livro,
                {linhaExiste, LinhaConta},
                QStringLiteral("group by alf.ESTADO\norder by 1")};
    // Both keys test the same difference, taken over the state and CFOP group, so on any row
    // either both carry the star or neither does.
    case InstrucaoMvto::PorUFCFOP:
        return {QStringLiteral("select\n") + marcado("alf.ESTADO", difLivro, "0", "UF")
                    + marcado("alf.CODIGO_FISCAL", difLivro, "0", "CFOP")
                    + QStringLiteral("  op.DESC_OP_NF as CFOP_DESC,\n") + conjuntoLivro() + CamposBloco + livro,
                {linhaExiste, LinhaConta},
                QStringLiteral("group by alf.ESTADO, alf.CODIGO_FISCAL, op.DESC_OP_NF\n"
                               "order by alf.ESTADO, alf.CODIGO_FISCAL, op.DESC_OP_NF")};
    case InstrucaoMvto::PorMunicipioUF:
        return {QStringLiteral("select\n  %1 as MUNICIPIO,\n").arg(Municipio)
                    + marcado("alf.ESTADO", difLivro, "0", "UF") + conjuntoLivro() + CamposLinha + livro + parceiros,
                {linhaExiste, LinhaConta},
                QStringLiteral("group by %1, alf.ESTADO\norder by 1, alf.ESTADO").arg(Municipio)};
    case InstrucaoMvto::PorMunicipioUFCFOP:
        return {QStringLiteral("select\n  %1 as MUNICIPIO,\n").arg(Municipio)
                    + marcado("alf.ESTADO", difLivro, "0", "UF") + marcado("alf.CODIGO_FISCAL", difLivro, "0", "CFOP")
                    + QStringLiteral("  op.DESC_OP_NF as CFOP_DESC,\n") + conjuntoLivro() + CamposBloco + livro
                    + parceiros,
                {linhaExiste, LinhaConta},
                QStringLiteral("group by %1, alf.ESTADO, alf.CODIGO_FISCAL, op.DESC_OP_NF\n"
                               "order by 1, alf.ESTADO, alf.CODIGO_FISCAL, op.DESC_OP_NF")
                    .arg(Municipio)};
    // Operation, partners and nature join on columns of the derived table "it", so every column
    // used here must be one that ramo delivers in both branches.
    case InstrucaoMvto::PorNatureza:
        return {selecaoNatureza()
                    // Documents first: the period, always there, needs the document.
                    + QStringLiteral("from ") + ItensDoLivro
                    + QStringLiteral("  left join AUGC0301 cli on (cli.CODIGO_CLIENTE = it.MEEMITENTE)\n"
                                     "  left join AUGC0501 forn on (forn.FCOD = it.MEEMITENTE)\n"
                                     "  left join AFVC0901 op on (op.COD_OP = it.MEITCFOP)\n"),
                {itemConta()},
                QStringLiteral("group by it.MEITCFOP, %1, op.DESC_NATUREZA").arg(QLatin1String(CFOPDaOperacao))
                    + CampoGroup + QStringLiteral("\norder by 1, 2")};
    // The limit is 0.005 here and 0 elsewhere, but both sides of the difference are cast to two
    // decimals. A difference of 0.01 therefore gets the star under either limit, and 0.00 under
    // neither.
    case InstrucaoMvto::PorCFOP:
        return {QStringLiteral("select\n") + marcado("alf.CODIGO_FISCAL", difLivro, "0.005", "CFOP") + conjuntoCFOP()
                    + CamposLinha + livro,
                {linhaExiste, LinhaConta},
                QStringLiteral("group by alf.CODIGO_FISCAL") + CampoGroup + QStringLiteral("\norder by 1")};
    case InstrucaoMvto::Detalhe:
        break;
    }
    // The detail does not ask for LinhaConta as the grouped book-line statements do; it shows
    // CANCELADO and COD_SIT on the row instead. Chopping the final newline lets the join marker
    // follow the last join on the same line. There is no order by yet: CarregaMvtoFiscal appends
    // it.
    return {QStringLiteral("select\n") + conjuntoDetalhe() + CamposLinha + livro.chopped(1) + JoinFast + u'\n',
            {linhaExiste},
            QStringLiteral("group by alf.DATA_MOV_ENT, alf.ESPECIE, alf.SERIE, alf.DATA_DOC_FIS, alf.EMITENTE, "
                           "alf.ESTADO, alf.CODIGO_FISCAL, alf.ALIQ_ICMS, alf.FMOBSERVACAO, alf.ALIQ_IPI, ")
                + ColunasLinhaCancelada
                + QStringLiteral(", ") + ColunasSituacaoLinha + QStringLiteral(", alf.FILIAL, alf.OPERACAO, alf.NUMERO_DOCUMENTO, nf.MENFEDOCUMENTO")
                + CampoGroup};
}

// A typed text as long as it is: taken as the column's own size, a longer one
// would fail the statement where it can only compare unequal.
QString parametroTexto(const QString& nome, const QString& texto)
{
    // UTF8 takes up to four bytes per character, so 8191 characters need at most 32764 bytes, just
    // within the varchar limit. Longer text has to be compared as a blob.
    if (texto.size() > 8191)  // past the longest UTF8 varchar
        return QStringLiteral("cast(:%1 as blob sub_type text)").arg(nome);
    // "ABC" becomes varchar(3). The minimum of 1 is there because varchar(0) is not a valid type.
    // QString counts UTF-16 units, which are never fewer than the characters, so the declared size
    // is not too short.
    return QStringLiteral("cast(:%1 as varchar(%2))").arg(nome).arg(std::max<qsizetype>(1, texto.size()));
}

void Condicoes::comparar(const char* coluna, const char* op, const QString& nome, const QString& texto)
{
    // Trimming only decides whether there is a filter at all; the value is bound as typed, with
    // its outer blanks. Condition and value are added together, so the statement has no parameter
    // without a value.
    if (texto.trimmed().isEmpty())
        return;
    sql << QStringLiteral("%1 %2 %3").arg(QLatin1String(coluna), QLatin1String(op), parametroTexto(nome, texto));
    valor(nome, texto);
}

void Condicoes::lista(const char* coluna, const QString& nome, const QString& texto, const QString& rotulo)
{
    // A list that cannot be read is an error and stops the load, whereas a readable list with no
    // codes means no filter. Dropping the bad list quietly would return more rows than the user
    // asked for.
    const std::optional<QStringList> codigos = ug::CodigosEntreAspas(texto);
    if (!codigos)
        throw db::UsageError(QStringLiteral("Lista de %1 inválida: %2").arg(rotulo, texto).toStdString());
    // Needed because "in ()" is not valid SQL.
    if (codigos->isEmpty())
        return;
    QStringList marcas;
    // Each code gets its own numbered parameter, so two codes under the name "cfop" become :cfop0
    // and :cfop1, each cast to its own length. The codes themselves never enter the SQL text.
    for (qsizetype i = 0; i < codigos->size(); ++i) {
        marcas << parametroTexto(nome + QString::number(i), codigos->at(i));
        valor(nome + QString::number(i), codigos->at(i));
    }
    sql << QStringLiteral("%1 in (%2)").arg(QLatin1String(coluna), marcas.join(QStringLiteral(", ")));
}

// One database holds every company's books: the active company's lines only,
// and the documents and items under them.
void Condicoes::empresa(bool naLinha)
{
    // In the document's probe the company must not take the (IAUX2, date) index:
    // ANDed with the document's, it read every line of the company per document.
    sql << (naLinha ? QStringLiteral("alf.IAUX2 = :empresa")
                    : QStringLiteral("exists (select 1 from ALFM2001 doc where doc.FMNFCODIGO = "
                                     "nf.FMNFCODIGO and doc.IAUX2 + 0 = :empresa)"));
    // Both forms of the condition use the same parameter name, so the two branches of an item
    // statement share one company value.
    valor(QStringLiteral("empresa"), ug::dmGlobal->iEmpresaAtiva);
}

void Condicoes::serieCupom(const ContextoRelatorio& ctx, const char* coluna)
{
    // Only one of the two series is left out: RZ when the context asks for 03, and 03 in every
    // other case, including an empty setting. The coalesce keeps rows without a series, which a
    // plain comparison with null would drop.
    const QString excluida = ctx.serieCupom == QLatin1String("03") ? QStringLiteral("RZ") : QStringLiteral("03");
    sql << QStringLiteral("coalesce(%1, '') <> :serieCupom").arg(QLatin1String(coluna));
    valor(QStringLiteral("serieCupom"), excluida);
}

void Condicoes::semServicos(const ContextoRelatorio& ctx, bool linha)
{
    // The GIA, its file and its balance too, so that they declare the ICMS the assessment assesses.
    if (ctx.relatorio == LivroSaida || ctx.relatorio == LivroEntrada || ctx.relatorio == "Apuração > ICMS"
        || ctx.relatorio == "Apuração > IPI" || ctx.relatorio == "Apuração > GIA") {
        // An operation is dropped when it is a service or when it is marked 'N' for both ICMS and
        // IPI; 'N' for just one of them keeps it. A row whose operation is not registered has null
        // in all three columns and stays, thanks to the coalesce. The statement must have joined
        // "op".
        sql << QStringLiteral("coalesce(op.SERVICO, '') <> 'S' and "
                              "(coalesce(op.OFENQUADRAICMS, '') <> 'N' or coalesce(op.OFENQUADRAIPI, '') <> 'N')");
        // A service line keeps its ISSQN in the ICMS and IPI columns, whatever its
        // operation says (the ISSQN window's "01" may be unregistered).
        if (linha)
            sql << QStringLiteral("coalesce(alf.AUX1, '') <> 'ISS'");
    }
}

void Condicoes::grupos(const FlagsLF& flags, const QString& grupo)
{
    // With neither direction set there is no restriction, so CFOP groups outside the six listed
    // also pass. Entries alone give '1', '2' and '3', and both flags together give all six.
    if (!flags.bEntrada && !flags.bSaida)
        return;
    QStringList lista;
    if (flags.bEntrada)
        lista << "'1'" << "'2'" << "'3'";
    if (flags.bSaida)
        lista << "'5'" << "'6'" << "'7'";
    sql << QStringLiteral("%1 in (%2)").arg(grupo, lista.join(QStringLiteral(", ")));
}

void Condicoes::filtros(const Nivel& n, const FiltroLF& filtro)
{
    // The period as two ranges, one per date column, so each can use its index;
    // "before the day after" keeps a time of day on the last day.
    sql << QStringLiteral("((%1 = 'S' and %2 >= :dataDe and %2 < :dataAposAte) or "
                          "(%1 is distinct from 'S' and %3 >= :dataDe and %3 < :dataAposAte))")
               .arg(QLatin1String(n.saida), QLatin1String(n.dataSaida), QLatin1String(n.dataEntrada));
    // Both ranges in the condition use the same two parameter names, so one binding serves them.
    // "is distinct from" sends rows with a null movement type to the entry date, where a plain
    // "<>" would lose them.
    datas(filtro);
    semPeriodo(n, filtro);
}

void Condicoes::periodo(const char* coluna, const FiltroLF& filtro)
{
    // A simpler period on one date column, without the choice that filtros makes by movement type.
    // It uses the same parameter names as filtros.
    sql << QStringLiteral("%1 >= :dataDe and %1 < :dataAposAte").arg(QLatin1String(coluna));
    datas(filtro);
}

void Condicoes::datas(const FiltroLF& filtro)
{
    // The upper bound is midnight after the last day and is excluded. For 1 to 31 January the
    // values are 1 January 00:00 and 1 February 00:00, so a row stamped 31 January 18:30 is still
    // included.
    valor(QStringLiteral("dataDe"), QDateTime(filtro.dataDe, QTime(0, 0)));
    valor(QStringLiteral("dataAposAte"), QDateTime(filtro.dataAte.addDays(1), QTime(0, 0)));
}

void Condicoes::semPeriodo(const Nivel& n, const FiltroLF& filtro)
{
    // Each filter stands alone and a blank one adds nothing, so a range may be open at one end: a
    // first document number without a last one gives only the ">=" condition. The column names
    // come from the level, while the parameter names are the same for both levels.
    comparar(n.documento, ">=", QStringLiteral("nroDctoDe"), filtro.nroDctoDe);
    comparar(n.documento, "<=", QStringLiteral("nroDctoAte"), filtro.nroDctoAte);
    comparar(n.cliFor, ">=", QStringLiteral("cliForDe"), filtro.cliForDe);
    comparar(n.cliFor, "<=", QStringLiteral("cliForAte"), filtro.cliForAte);
    lista(n.serie, QStringLiteral("serie"), filtro.serie, QStringLiteral("Séries"));
    comparar(n.filial, "=", QStringLiteral("filial"), filtro.filial);
    lista(n.cfop, QStringLiteral("cfop"), filtro.cfop, QStringLiteral("CFOPs"));
}

void Condicoes::apenasDiferenca(const ContextoRelatorio& ctx, bool itens)
{
    // The size is checked before option 1 is read. The difference is taken per row, without sum,
    // because it goes into a where clause; rows without a positive difference are removed before
    // grouping, so the totals then cover only the remaining rows.
    if (ctx.opcoes.size() > 1 && ctx.opcao(1) && (ctx.relatorio == LivroEntrada || ctx.relatorio == LivroSaida))
        sql << QStringLiteral("(%1) > 0").arg(diferenca(itens ? QStringLiteral("it.") : QStringLiteral("alf."), false));
}

QString ordemDetalhe(bool porEntrada)
{
    // Starts with a newline because the detail's group by ends without one. The sort columns must
    // also appear in that group by.
    return QStringLiteral("\norder by alf.%1, alf.SERIE, alf.NUMERO_DOCUMENTO")
        .arg(porEntrada ? QStringLiteral("DATA_MOV_ENT") : QStringLiteral("DATA_DOC_FIS"));
}

namespace {

// The items of one book line that agree in every column the statement reads
// (`fora`: their operation above all) are one row: the cent rule then cuts them
// as the line's detail cuts the line, so a summary over items foots with the
// lines. A column the statement does not read is no key.
QString ramo(bool item, const QStringList& condicoes, bool estado, const QString& fora = QString())
{
    // Three lists grow side by side: the columns read from the tables, the columns of the merged
    // row, and the grouping keys. Both branches walk the same column list in the same order, which
    // matters because a union pairs columns by position, not by name.
    QStringList colunas, nomes, chaves;
    // A column counts as read when "it." and its name occur in the outer statement in any letter
    // case, so "it.fmitcfop" is found too. The word boundaries keep a search for FMITIPIVALOR from
    // matching FMITIPIVALOROBS.
    for (const frame::ColunaItemDoLivro& c : frame::ColunasItemDoLivro(estado)) {
        colunas << QStringLiteral("%1 as %2").arg(item ? c.doItem : c.daLinha, c.nome);
        // The line itself is always a key: items of two lines are never one row.
        const bool chave = c.nome == u"FMNFCODIGO" || c.nome == u"FMAGRUPA" ||
                           fora.contains(QRegularExpression(QStringLiteral("\\bit\\.%1\\b").arg(c.nome),
                                                            QRegularExpression::CaseInsensitiveOption));
        // Amounts are added up and never serve as keys, even though the statement reads them. A
        // column that is neither amount nor key still needs an aggregate to be valid beside the
        // group by; max will do, since the outer statement does not use its value.
        if (c.montante)
            nomes << QStringLiteral("sum(%1) as %1").arg(c.nome);
        else if (chave)
            nomes << c.nome;
        else
            nomes << QStringLiteral("max(%1) as %1").arg(c.nome);
        if (!c.montante && chave)
            chaves << c.nome;
    }
    // The item branch uses an inner join, so a document without items yields no rows. Both
    // branches join "op", since the service filter reads its columns inside the branch.
    const QString de = item ? QStringLiteral("from ALFM20NF nf\n    join ALFM20IT it on (it.FMNFCODIGO = nf.FMNFCODIGO)\n"
                                             "    left join AFVC0901 op on (op.COD_OP = it.MEITCFOP)\n")
                            : QStringLiteral("from ALFM2001 alf\n  ") + DocumentoDaLinha + u' ' + JoinOperacaoLinha;
    const QString linhas = QStringLiteral("  select %1\n  %2  where %3\n")
                               .arg(colunas.join(QStringLiteral(", ")), de, condicoes.join(QStringLiteral("\n    and ")));
    // Book lines are returned as they are, because each one is already a single row of the book.
    if (!item)
        return linhas;
    // Merging comes before the cent rule. Two items of 10.006 in the same group reach it as 20.012
    // and give 20.01; taken to the cent separately they would give a different total.
    return QStringLiteral("  select %1 from (\n%2  ) itl\n  group by %3\n")
        .arg(nomes.join(QStringLiteral(", ")), linhas, chaves.join(QStringLiteral(", ")));
}

}  // namespace

std::unique_ptr<db::Query> montarItens(const Texto& t, const Condicionar& condicionar, const QString& resto)
{
    // The same filters are built twice, once with the item level's column names and once with the
    // line level's. The line branch takes only rows without a document and the item branch only
    // rows with one, so no movement is counted in both.
    Condicoes doItem, daLinha;
    doItem.sql = t.base;
    // A line without a book document, counting by its own marks.
    daLinha.sql = QStringList{QStringLiteral("nf.FMNFCODIGO is null"), LinhaConta} + t.baseLinha;
    condicionar(doItem, NivelItem, true);
    condicionar(daLinha, NivelLinha, false);
    // The grouping and order are passed along with the select, so that a column used only there is
    // also recognised as a key.
    const QString itens = QStringLiteral("(\n%1  union all\n%2) it\n")
                              .arg(ramo(true, doItem.sql, t.porEstado, t.selecao + resto), ramo(false, daLinha.sql, t.porEstado));
    std::unique_ptr<db::Query> q = ug::CriarIbQuery();
    // The placeholder is replaced in a copy, as the Texto is constant. No outer where is added,
    // because every condition already sits inside its branch.
    q->setSql(QString(t.selecao).replace(ItensDoLivro, itens) + resto);
    // A name present in both branches is set twice, with the same value, since both were built
    // from one filter.
    for (const Condicoes* c : {&doItem, &daLinha})
        for (const auto& [nome, v] : c->valores)
            q->setParam(nome, v);
    return q;
}

std::unique_ptr<db::Query> montar(const Texto& t, const Condicoes& c, const QString& resto)
{
    std::unique_ptr<db::Query> q = ug::CriarIbQuery();
    // The fixed conditions of the statement must put at least one entry in the list, otherwise
    // "where" would be followed directly by the grouping.
    q->setSql(t.selecao + QStringLiteral("where ") + c.sql.join(QStringLiteral("\n  and ")) + u'\n' + resto);
    for (const auto& [nome, v] : c.valores)
        q->setParam(nome, v);
    return q;
}

void abrirMostrando(db::Query& q, const QString& titulo)
{
    // The text is shown before the query opens, so it can be read even when opening fails. The
    // parameters must already be set, as they are part of what is displayed.
    if (ug::dmGlobal->bDetectarErroSQL)
        ug::MostraAvisoExtenso(titulo, ug::GetSQLtextComParametros(q), false, QStringLiteral("Confirmação"));
    q.open();
}

QString grupoCFOP(const char* coluna)
{
    // Takes the second character of the stored code, so 05102 belongs to group 5. A null code
    // becomes '00000' and gives '0', which matches none of the entry or exit groups.
    return QStringLiteral("substring(coalesce(%1, '00000') from 2 for 1)").arg(QLatin1String(coluna));
}

}  // namespace mvto

using namespace mvto;

EscolhaMvto EscolherInstrucaoMvto(const FlagsLF& f)
{
    // The order is the priority: the first switch that is set wins and later ones are ignored.
    // With both bAgruparUF and bAgruparCFOP set, the result is PorUF.
    const std::pair<bool FlagsLF::*, InstrucaoMvto> ordem[] = {
        {&FlagsLF::bAgruparItemAliquota, InstrucaoMvto::PorCFOPAliquota},
        {&FlagsLF::bAgruparUF, InstrucaoMvto::PorUF},
        {&FlagsLF::bAgruparUFCFOP, InstrucaoMvto::PorUFCFOP},
        {&FlagsLF::bAgruparMunicipioUF, InstrucaoMvto::PorMunicipioUF},
        {&FlagsLF::bAgruparMunicipioUFCFOP, InstrucaoMvto::PorMunicipioUFCFOP},
        {&FlagsLF::bAgruparCFOPItem, InstrucaoMvto::PorNatureza},
        {&FlagsLF::bAgruparCFOP, InstrucaoMvto::PorCFOP}};
    InstrucaoMvto escolhida = InstrucaoMvto::Detalhe;
    for (const auto& [flag, instrucao] : ordem)
        if (f.*flag) {
            escolhida = instrucao;
            break;
        }
    // The level is taken from the switches, not from the chosen statement, so the two can
    // disagree: bAgruparUF with bAgruparCFOPItem picks PorUF yet reports item level.
    // CarregaMvtoFiscal depends on this to refuse the combination.
    return {escolhida, f.bAgruparItemAliquota || f.bAgruparCFOPItem};
}

std::unique_ptr<db::Query> CarregaMvtoFiscal(const ContextoRelatorio& ctx, const FiltroLF& filtro,
                                             const FlagsLF& flags, const QString& sImportacao)
{
    const EscolhaMvto escolha = EscolherInstrucaoMvto(flags);
    const bool instrucaoDeItens =
        escolha.instrucao == InstrucaoMvto::PorCFOPAliquota || escolha.instrucao == InstrucaoMvto::PorNatureza;
    // Checked before anything is logged or built, so a refused combination leaves no start entry
    // in the log.
    if (escolha.nivelItem && !instrucaoDeItens)
        throw db::UsageError("CarregaMvtoFiscal: a book-line statement cannot take item-level filters");

    ug::Log(Marca, QStringLiteral("***INICIO"));
    const Texto t = texto(escolha.instrucao);
    // One recipe for both levels: the item flag selects the form of the company, service and
    // difference conditions, and the level supplies the column names. montarItens calls it once
    // per branch, the book-line path once in all.
    const Condicionar condicionar = [&](Condicoes& c, const Nivel& n, bool item) {
        c.empresa(!item);
        c.serieCupom(ctx, n.serie);
        c.semServicos(ctx, !item);
        c.grupos(flags, grupoCFOP(n.cfop));
        c.filtros(n, filtro);
        // Any other value, the empty default included, adds no condition. "S" together with exits
        // alone asks for group 3 and for groups 5 to 7 at once, so nothing is found. With "N",
        // rows without a CFOP stay, as their group is '0'.
        if (sImportacao == QLatin1String("S"))
            c.sql << grupoCFOP(n.cfop) + QStringLiteral(" = '3'");
        else if (sImportacao == QLatin1String("N"))
            c.sql << grupoCFOP(n.cfop) + QStringLiteral(" <> '3'");
        c.apenasDiferenca(ctx, item);
    };

    QString resto = t.resto;
    // Only the detail lacks an order of its own. It is sorted by entry date for the entry book
    // with option 2 on, and by document date in all other cases.
    if (escolha.instrucao == InstrucaoMvto::Detalhe)
        resto += ordemDetalhe(ctx.relatorio == LivroEntrada && ctx.opcao(2));

    std::unique_ptr<db::Query> q;
    if (instrucaoDeItens) {
        q = montarItens(t, condicionar, u'\n' + resto);
    } else {
        Condicoes c;
        c.sql = t.base;
        condicionar(c, NivelLinha, false);
        q = montar(t, c, resto);
    }
    abrirMostrando(*q, QStringLiteral("CarregaMvtoFiscal"));
    ug::Log(Marca, QStringLiteral("***FIM"));
    return q;
}

void RegistrarCarregaMvtoFiscal()
{
    // The lambda passes no import choice, so loads started through the window's search use the
    // empty default and are not restricted to or from CFOP group 3.
    RegistrarCarregadorLF(CarregadorLF::CarregaMvtoFiscal,
                          [](const ContextoRelatorio& c, const FiltroLF& f, const FlagsLF& fl) {
                              return CarregaMvtoFiscal(c, f, fl);
                          });
}

}  // namespace ctb::fiscal_reports
