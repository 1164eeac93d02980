#include "uLFConv.h"

#include "Udatamod.h"
#include "Field.h"
#include "PtBr.h"
#include "uDados.h"
#include "uMensagens.h"
#include "uTextos.h"


#include <algorithm>

namespace ctb::fiscal_conversion {

namespace {

const QString MensagemDataInvalida = QStringLiteral("Data informada inválida.");

// The kinds of operation that make an entry.
const QString TiposEntrada = QStringLiteral("('5', '0', 'A', 'D')");

// A date the selection needs: shown as refused when it does not read as one.
void exigirData(const QString& texto)
{
    if (!ptbr::parseDate(texto))
        ug::MostraErro(MensagemDataInvalida);
}

// An optional date: blank (the mask's slashes alone) asks for nothing.
QString dataOpcional(const QString& texto)
{
    QString resto = texto;
    resto.remove(u'/');
    if (resto.trimmed().isEmpty())
        return {};
    exigirData(texto);
    return texto;
}

// " and <expression> [not] in (...)" with one bound value per code, each cast to
// its own length so that a code longer than the column compares instead of failing.
void naLista(frame::Condicoes& c, const QString& expressao, const QStringList& codigos, bool dentro)
{
    if (codigos.isEmpty())
        return;
    QStringList valores;
    for (const QString& codigo : codigos)
        valores << QStringLiteral("cast(%1 as varchar(%2))").arg(c.bind(codigo)).arg(std::max<qsizetype>(1, codigo.size()));
    c.sql += QStringLiteral("\n and %1 %2in (%3)")
                 .arg(expressao, dentro ? QString() : QStringLiteral("not "), valores.join(QStringLiteral(", ")));
}

void filtro(frame::Condicoes& c, const ug::Filtro& f)
{
    if (!f.isEmpty())
        c.add(u'\n' + f.sql, f.params);
}

// The invoice's items, as the document's key finds them.
const char* const ChaveItens = "It.DOCUMENTO = Doc.DOCUMENTO and It.COD_CLI = Doc.COD_CLI and It.SERIE = Doc.SERIE_DOC "
                               "and It.COD_OP = Doc.OPERACAO_DOC and It.MELOCAL = Doc.LOCAL_DOC";

}  // namespace

QString LegendaOperacoes(bool apenas)
{
    return apenas ? QStringLiteral("Apenas Operação/Transação") : QStringLiteral("Exceto Operação/Transação");
}
QString LegendaCFOPs(bool apenas)
{
    return apenas ? QStringLiteral("Importar Apenas CFOP's (Aleatórias)")
                  : QStringLiteral("Importar Exceto CFOP's (Aleatórias)");
}
QString LegendaSeries() { return QStringLiteral("Importar Exceto Séries (Aleatórias)"); }

QStringList CodigosDaLista(const QString& lista, const QString& legenda)
{
    const std::optional<QStringList> codigos = ug::CodigosEntreAspas(lista);
    if (!codigos)
        ug::MostraAviso(QStringLiteral("Lista inválida em \"%1\". Informe os códigos entre aspas simples e separados "
                                       "por vírgula, exemplo '01','1'.")
                            .arg(legenda),
                        true);  // stops
    return codigos.value_or(QStringList());
}

PartesMovimentoNotas RetornaSQLMovimentoNotas(const FiltroConversao& f)
{
    exigirData(f.DataInicial);
    exigirData(f.DataFinal);
    const QString saidaIni = dataOpcional(f.DataDocIni);
    const QString saidaFim = dataOpcional(f.DataDocFim);
    const QStringList operacoes = CodigosDaLista(f.Operacoes, LegendaOperacoes(f.ApenasOperacoes));
    const QStringList series = CodigosDaLista(f.Series, LegendaSeries());
    const QStringList cfops = CodigosDaLista(f.CFOPs, LegendaCFOPs(f.ApenasCFOPs));

    PartesMovimentoNotas p;
    const QString itens = QString::fromLatin1(ChaveItens);
    const QString produtoNaoServico = QStringLiteral("coalesce(Pr.COM_FAB_S_FS, '') <> '7'");
    const QString calculaPisCofins =
        QStringLiteral("(OpIt.OFCALCPIS in ('D', 'S') or OpIt.OFCALCCOFINS in ('D', 'S'))");
    p.colunas =
        QStringLiteral(
            "Doc.*, Op.ASSUME_ICMS_SN, Op.ICMS as OPERACAOICMS, Op.COD_NATUREZA, Op.TIPO_OP, Op.OFPIS, Op.OFCOFINS, "
            "Op.OFCALCPIS, Op.OFCALCCOFINS, Op.OFSRVPIS, Op.OFSRVCOFINS, Op.SERVICO, Op.CTA_CONTABIL,\n"
            " case when Doc.ENTRADA_SAIDA = 'E' then Forn.FUF else Cli.ESTADO end as UF,\n"
            " case when exists (select 1 from ACEM14IT It join ACEC1101 Pr on Pr.CODIGO = It.CODIGOPRODUTO "
            "join AFVC0901 OpIt on OpIt.COD_OP = It.MEITCFOP where %1 and %2 and %3) then 'A'\n"
            "  when exists (select 1 from ACEM14IT It join AFVC0901 OpIt on OpIt.COD_OP = It.MEITCFOP "
            "where %1 and %3) then 'P'\n"
            "  when exists (select 1 from ACEM14IT It join ACEC1101 Pr on Pr.CODIGO = It.CODIGOPRODUTO "
            "where %1 and %2) then 'I'\n"
            "  else 'N' end as FMNFAPURACAO,\n"
            " case when Tab.CODIGO is not null and Tab.QUANTAS_VEZES = 1 and trim(Tab.DIA__INICIAL) = '0' then '0'\n"
            "  when Tab.CODIGO is not null and Tab.QUANTAS_VEZES >= 1 and coalesce(trim(Tab.DIA__INICIAL), '') <> '0' "
            "then '1'\n"
            "  when Doc.DATA < date '2012-07-01' then '9' else '2' end as IND_PGTO")
            .arg(itens, produtoNaoServico, calculaPisCofins);
    p.tabela = QStringLiteral("acem1401 Doc");
    p.juncoes = QStringLiteral(
        "left join AFVC0901 Op on Op.COD_OP = Doc.OPERACAO_DOC\n"
        "left join AUGC0501 Forn on Forn.FCOD = Doc.COD_CLI\n"
        "left join AUGC0301 Cli on Cli.CODIGO_CLIENTE = Doc.COD_CLI\n"
        "left join AFVT0101 Tab on Tab.CODIGO = Doc.TAB_VENC");

    frame::Condicoes& c = p.condicoes;
    // Adjustment and stock-count series never reach the book.
    c.sql = QStringLiteral("upper(Doc.SERIE_DOC) not in ('AC', 'A', 'AE', 'F')");
    filtro(c, ug::AdicionaFiltro(QStringLiteral("Doc.DATA"), f.DataInicial, f.DataFinal, db::FieldType::Date,
                                 QStringLiteral("F")));
    filtro(c, ug::AdicionaFiltro(QStringLiteral("Doc.LOCAL_DOC"), f.Filial, {}, db::FieldType::String,
                                 QStringLiteral("I")));
    filtro(c, ug::AdicionaFiltro(QStringLiteral("Doc.DOCUMENTO"), f.Documento, {}, db::FieldType::String,
                                 QStringLiteral("C")));
    filtro(c, ug::AdicionaFiltro(QStringLiteral("Doc.DATA_SAIDA"), saidaIni, saidaFim, db::FieldType::Date,
                                 QStringLiteral("F")));
    naLista(c, QStringLiteral("Doc.OPERACAO_DOC"), operacoes, f.ApenasOperacoes);
    naLista(c, QStringLiteral("Doc.SERIE_DOC"), series, false);
    naLista(c, QStringLiteral("Op.COD_NATUREZA"), cfops, f.ApenasCFOPs);
    CondicaoMovimento(c, f.Tipo, QStringLiteral("Op.TIPO_OP"), true);
    if (f.DocNaoConvertidos)
        c.sql += QStringLiteral(
            "\n and not exists (select 1 from ALFM20NF Nf where Nf.MEDOCUMENTO = Doc.DOCUMENTO and Nf.MEEMITENTE = "
            "Doc.COD_CLI and Nf.MESERIE = Doc.SERIE_DOC and Nf.MEOPERACAO = Doc.OPERACAO_DOC and Nf.MELOCAL = "
            "Doc.LOCAL_DOC and not exists (select 1 from ALFM2001 l where l.FMNFCODIGO = Nf.FMNFCODIGO and "
            "l.IAUX2 <> %1))").arg(c.bind(ug::dmGlobal->iEmpresaAtiva));
    return p;
}

QString SQLMovimentoNotas(const PartesMovimentoNotas& p)
{
    return QStringLiteral("select %1\nfrom %2\n%3\nwhere %4\norder by Doc.DATA, Doc.LOCAL_DOC, Doc.DOCUMENTO, "
                          "Doc.SERIE_DOC, Doc.COD_CLI, Doc.OPERACAO_DOC")
        .arg(p.colunas, p.tabela, p.juncoes, p.condicoes.sql);
}

QString SQLContagemMovimentoNotas(const PartesMovimentoNotas& p)
{
    return QStringLiteral("select count(*) from %1\n%2\nwhere %3").arg(p.tabela, p.juncoes, p.condicoes.sql);
}

int PesquisarMovimentoNotas(db::Query& quMovimento, const FiltroConversao& filtro)
{
    const PartesMovimentoNotas p = RetornaSQLMovimentoNotas(filtro);
    quMovimento.close();
    quMovimento.setSql(SQLMovimentoNotas(p));
    p.condicoes.applyTo(quMovimento);
    frame::MostrarSqlSeDetectar(QStringLiteral("SQL"), ug::GetSQLtextComParametros(quMovimento));
    quMovimento.open();
    return frame::ContarRegistros(SQLContagemMovimentoNotas(p), p.condicoes.params);
}

void CondicaoLista(frame::Condicoes& c, const QString& expressao, const QStringList& codigos, bool dentro)
{
    naLista(c, expressao, codigos, dentro);
}
QString DataOpcional(const QString& texto) { return dataOpcional(texto); }
void CondicaoFiltro(frame::Condicoes& c, const QString& coluna, const QString& valor1, const QString& valor2,
                    db::FieldType tipo, const QString& modo)
{
    filtro(c, ug::AdicionaFiltro(coluna, valor1, valor2, tipo, modo));
}

void CondicaoMovimento(frame::Condicoes& c, Movimento tipo, const QString& tipoOperacao, bool saidaSemCupom)
{
    switch (tipo) {
    case Movimento::Entrada: c.sql += QStringLiteral("\n and %1 in %2").arg(tipoOperacao, TiposEntrada); break;
    case Movimento::Saida:
        c.sql += QStringLiteral("\n and coalesce(%1, '') not in %2").arg(tipoOperacao, TiposEntrada);
        if (saidaSemCupom)
            c.sql += QStringLiteral(" and upper(Doc.SERIE_DOC) not in ('03', 'RZ')");
        break;
    case Movimento::Cupom:
        c.sql += QStringLiteral("\n and coalesce(%1, '') not in %2 and upper(Doc.SERIE_DOC) in ('03', 'RZ')")
                     .arg(tipoOperacao, TiposEntrada);
        break;
    case Movimento::Todos: break;
    }
}

const QString ibsConhecimento_SQL = QStringLiteral(
    "select tc.*,\n"
    " pr.DESCRICAO as PRDESCRICAO, op.COD_NATUREZA as CFOP, op.DESC_NATUREZA as CFOP_DESCRICAO,\n"
    " '57' as MODELO_DOCFISCAL, '0' as SERIE,\n"
    " rem.NOME as REMNOME, rem.CGC_CNPJ as REMCNPJ, rem.CLIE as REMIE, rem.ENDERECO as REMENDERECO, "
    "rem.CEP as REMCEP, rem.CIDADE as REMCIDADE, '1058' as REMCODPAIS, 'BRASIL' as REMPAIS,\n"
    " tc.TCICMSBASECALCULO as ICMS_BASE, tc.TCICMSVALOR as ICMS_VALOR,\n"
    " case when tc.TCMODALIDADE = 'P' then '1' else '2' end as FRETE1_2,\n"
    " 0 as BASE_CALC_IPI, 0 as IPI_VALOR, 0 as MEITFRETERATEADO, 0 as MEITSEGURORATEADO, "
    "0 as MEITDESPESASRATEADO, 0 as MEITDESCONTORATEADO, 0 as TCTOTAL_PRODUTOS, 0 as MEITICMSPERCDIF, "
    "0 as MEITICMSVALOROP, 0 as MEITICMSVALORDIF,\n"
    " op.COD_NATUREZA, op.COD_TRIB, op.PERC_CALC, op.CTA_CONTABIL, op.OFENQUADRAIPI, op.OFENQUADRAICMS, "
    "op.OFCSTIPI, op.OFCSTPIS, op.OFCSTCOFINS, op.OFNATBCCRED, op.OFPIS, op.OFCOFINS, op.OFICMSOUTROS,\n"
    " ea.PRCODIGOFRETE, fr.PRORIGEMFISCAL, fr.UNIDADE_MEDIDA,\n"
    " cast(op.OFPIS * tc.TCVALORFRETE / 100 as numeric(9,2)) as PISVALOR,\n"
    " cast(op.OFCOFINS * tc.TCVALORFRETE / 100 as numeric(9,2)) as COFINSVALOR,\n"
    " rem.ESTADO as UF\n"
    "from ACVC03TC tc\n"
    "left join ACEC1101 pr on pr.CODIGO = tc.PRCODIGOPREDOMINANTE\n"
    "left join AFVC0901 op on op.COD_OP = tc.OFCODIGO\n"
    "left join AUGC0301 rem on rem.CODIGO_CLIENTE = tc.TCREMCODIGO\n"
    "left join EA ea on ea.CODIGO = tc.TCFILIAL\n"
    "left join ACEC1101 fr on fr.CODIGO = ea.PRCODIGOFRETE\n"
    "where 1=1");

int PesquisarConhecimentos(db::Query& quConhecimentos, const QString& dataInicial, const QString& dataFinal,
                           const QString& filial, const QString& numero)
{
    const std::optional<QDate> inicio = ptbr::parseDate(dataInicial);
    const std::optional<QDate> fim = ptbr::parseDate(dataFinal);
    if (!inicio || !fim)
        ug::MostraErro(MensagemDataInvalida);
    frame::Condicoes c;
    c.sql = QStringLiteral("\n and TCCTESTATUS = 'Autorizado o uso do CT-e'");
    // Up to the next day's midnight, not 23:59 of the last: a CT-e received in the
    // last minute of the period belongs to it.
    c.sql += QStringLiteral("\n and tc.tcdatarecebimento >= %1 and tc.tcdatarecebimento < %2")
                 .arg(c.bind(QDateTime(*inicio, QTime(0, 0))), c.bind(QDateTime(fim->addDays(1), QTime(0, 0))));
    filtro(c, ug::AdicionaFiltro(QStringLiteral("tc.tcfilial"), filial, {}, db::FieldType::String, QStringLiteral("I")));
    filtro(c, ug::AdicionaFiltro(QStringLiteral("tc.tcnumero"), numero, {}, db::FieldType::String, QStringLiteral("I")));
    quConhecimentos.close();
    quConhecimentos.setSql(ibsConhecimento_SQL + c.sql);
    c.applyTo(quConhecimentos);
    frame::MostrarSqlSeDetectar(QStringLiteral("SQL"), ug::GetSQLtextComParametros(quConhecimentos));
    quConhecimentos.open();
    return frame::ContarRegistros(QStringLiteral("select count(*) from ACVC03TC tc where 1=1") + c.sql, c.params);
}

}  // namespace ctb::fiscal_conversion
