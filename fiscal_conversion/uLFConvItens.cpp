#include "uLFConvItens.h"

#include "DbError.h"
#include "Udatamod.h"
#include "uValores.h"

#include <QSet>

namespace ctb::fiscal_conversion {

namespace {

// Documento, Nota: 49
const QStringList ColunasDocumentoNota = {
    "FMNFCODIGO", "MEDOCUMENTO", "MEEMITENTE", "MESERIE", "MEOPERACAO", "MELOCAL", "FMNFAPURACAO",
    "FMNFCODSITUACAO", "FMNFCHAVENFE", "FMNFESPECIE", "FMNFTOTALDOCUMENTO", "FMNFTOTALDESCONTO",
    "FMNFVALORMERCADORIAS", "FMNFINDPAGAMENTO", "FMNFINDFRETE", "FMNFVALORFRETE", "FMNFVALORSEGURO",
    "FMNFVALOROUTRAS", "FMNFCANCELADO", "FMNFSERVICO", "FMNFINDEMITENTE", "FMNFINDOPERACAO", "FMNFMODELO",
    "FMNFDATADOCUMENTO", "FMNFDATAMOVIMENTO", "FMNFCAIXA", "MENFEDOCUMENTO", "FMNFNFEIDNOTAREFERENTE",
    "FMNFINDNATFRT", "FMNFDOCARRECREFCODDA", "FMNFDOCARRECREFUF", "FMNFDOCARRECREFNUMDA",
    "FMNFDOCARRECREFCODAUT", "FMNFDOCARRECREFVLDA", "FMNFDOCARRECREFDTVCTO", "FMNFDOCARRECREFDTPAGT",
    "FMNFESERIE", "FMNFTIPOCTE", "FMNFRETECFMODELO", "FMNFRETECFNUMERO", "FMNFRETECFNUMEROCOO",
    "FMNFVALORICMSUFDEST", "FMNFVALORICMSUFREMET", "FMNFVALORFCPICMS", "FMNFIMPNUMERODI", "RCCODIGOINIPREST",
    "RCCODIGOFIMPREST", "FMNFVALORFCPST", "FMNFBASEFCPST"
};
// Documento, Conhecimento: 27
const QStringList ColunasDocumentoConhecimento = {
    "FMNFCODIGO", "MEDOCUMENTO", "MEEMITENTE", "MESERIE", "MEOPERACAO", "MELOCAL", "FMNFAPURACAO",
    "FMNFCODSITUACAO", "FMNFCHAVENFE", "FMNFESPECIE", "FMNFTOTALDOCUMENTO", "FMNFTOTALDESCONTO",
    "FMNFVALORMERCADORIAS", "FMNFINDPAGAMENTO", "FMNFINDFRETE", "FMNFVALORFRETE", "FMNFVALORSEGURO",
    "FMNFVALOROUTRAS", "FMNFCANCELADO", "FMNFSERVICO", "FMNFINDEMITENTE", "FMNFINDOPERACAO", "FMNFMODELO",
    "FMNFDATADOCUMENTO", "FMNFDATAMOVIMENTO", "FMNFINDNATFRT", "FMNFTIPOCTE"
};
// Item, Nota: 75
const QStringList ColunasItemNota = {
    "FMITCODIGO", "FMNFCODIGO", "FMAGRUPA", "MEITSEQUENCIA", "MEITCFOP", "PRCODIGO", "FMITUNIDADE",
    "FMITINDMOVIMENTO", "FMITCFOP", "FMITQUANTIDADE", "FMITVALORMERCADORIAS", "FMITVALORSERVICOS",
    "FMITVALORDESCONTO", "FMITVALORCONTABIL", "FMITICMSBASE", "FMITICMSALIQUOTA", "FMITICMSVALOR",
    "FMITICMSISENTO", "FMITICMSOUTRAS", "FMITICMSSTBASE", "FMITICMSSTVALOR", "FMITIPIBASE", "FMITIPIALIQUOTA",
    "FMITIPIVALOR", "FMITIPIVALOROBS", "FMITIPIISENTO", "FMITIPIOUTRAS", "FMITPISBASE", "FMITPISALIQUOTA",
    "FMITPISVALOR", "FMITCOFINSBASE", "FMITCOFINSALIQUOTA", "FMITCOFINSVALOR", "FMITCSTICMS", "FMITCSTIPI",
    "FMITCSTPIS", "FMITCSTCOFINS", "FMITNATBCCREDITO", "FMITINDORIGCREDITO", "FMITCONTACONTABIL",
    "FMITBASEIRRF", "FMITVALORIRRF", "FMITBASEINSS", "FMITVALORINSS", "FMITBASEISSQN", "FMITVALORISSQN",
    "FMITCANCELADO", "FMITCUSTOMEDIO", "FMITICMSPERCDIF", "FMITICMSVALOROP", "FMITICMSVALORDIF",
    "FMITREFCOD_CLI", "FMITREFDOCUMENTO", "FMITREFMELOCAL", "FMITREFCOD_OP", "FMITREFSEQUENCIA", "FMITREFSERIE",
    "FMITCHAVEREFERENTE", "FMITIRBASE", "FMITIRALIQUOTA", "FMITIRVALOR", "FMITCSLLBASE", "FMITCSLLALIQUOTA",
    "FMITCSLLVALOR", "FMITVALORCONTABILGERENCIAL", "FMITGIAVALORAJUSTES", "FMITGIAVALOROUTRAS",
    "FMITVALORICMSUFDEST", "FMITVALORICMSUFREMET", "FMITVALORICMSFCPDEST", "FMITALIQICMSUFDEST",
    "FMITALIQFCPICMSUFDEST", "FMITBASEFCPST", "FMITPERCFCPST", "FMITVALORFCPST"
};
// Item, Conhecimento: 42
const QStringList ColunasItemConhecimento = {
    "FMITCODIGO", "FMNFCODIGO", "FMAGRUPA", "MEITSEQUENCIA", "MEITCFOP", "PRCODIGO", "FMITUNIDADE",
    "FMITINDMOVIMENTO", "FMITCFOP", "FMITQUANTIDADE", "FMITVALORMERCADORIAS", "FMITVALORSERVICOS",
    "FMITVALORDESCONTO", "FMITVALORCONTABIL", "FMITICMSBASE", "FMITICMSALIQUOTA", "FMITICMSVALOR",
    "FMITICMSISENTO", "FMITICMSOUTRAS", "FMITICMSSTBASE", "FMITICMSSTVALOR", "FMITIPIBASE", "FMITIPIALIQUOTA",
    "FMITIPIVALOR", "FMITIPIISENTO", "FMITIPIOUTRAS", "FMITPISBASE", "FMITPISALIQUOTA", "FMITPISVALOR",
    "FMITCOFINSBASE", "FMITCOFINSALIQUOTA", "FMITCOFINSVALOR", "FMITCSTICMS", "FMITCSTIPI", "FMITCSTPIS",
    "FMITCSTCOFINS", "FMITNATBCCREDITO", "FMITINDORIGCREDITO", "FMITCONTACONTABIL", "FMITICMSPERCDIF",
    "FMITICMSVALOROP", "FMITICMSVALORDIF"
};
// Linha, Nota: 64
const QStringList ColunasLinhaNota = {
    "CODIGO", "FMNFCODIGO", "FMAGRUPA", "FILIAL", "OPERACAO", "EMITENTE", "CODIGO_FISCAL", "SERIE",
    "NUMERO_DOCUMENTO", "DATA_MOV_ENT", "DATA_DOC_FIS", "TIPO_MOVIMENTO_ESC", "FMCANCELADO", "VALOR_CONTABIL",
    "BASE_CALCULO", "ALIQ_ICMS", "VL_ICMS", "VL_ISENTO", "VL_OUTRAS", "BASE_CALCULO_IPI", "ALIQ_IPI",
    "VALOR_IPI", "FMIPIVALOROBS", "ISENTO_IPI", "OUTRAS_IPI", "ESTADO", "A_NF", "AUX1", "AUX2",
    "RBASE_SUBSTITUICAO", "RICMS_SUBSTITUICAO", "RAUX1", "IAUX2", "SAUX3", "CODIGO_MSG", "CODIGO_CONTABIL",
    "LCSEQUENCIA", "FMHISTORICOISS", "FMHISTORICO", "HCCODIGO", "CRCODIGO", "ESPECIE", "FMICMSDIFERENCIAL",
    "FMOBSERVACAO", "FMNFEDOCUMENTO", "FMFRETE", "FMNFESERIE", "FMMODELO", "FMPISALIQ", "FMPISBC", "FMPISVLR",
    "FMCOFINSALIQ", "FMCOFINSBC", "FMCOFINSVLR", "FMINDNATFRT", "FMCSTICMS", "GIAVALORAJUSTES",
    "GIAVALOROUTRAS", "FMVALORICMSUFDEST", "FMVALORICMSUFREMET", "FMVALORFCPICMS", "FMVALORFCPST",
    "FMBASEFCPST", "FMOBSSPED"
};
// Linha, Conhecimento: 54
const QStringList ColunasLinhaConhecimento = {
    "CODIGO", "FMNFCODIGO", "FMAGRUPA", "FILIAL", "OPERACAO", "EMITENTE", "CODIGO_FISCAL", "SERIE",
    "NUMERO_DOCUMENTO", "DATA_MOV_ENT", "DATA_DOC_FIS", "TIPO_MOVIMENTO_ESC", "VALOR_CONTABIL", "BASE_CALCULO",
    "ALIQ_ICMS", "VL_ICMS", "VL_ISENTO", "VL_OUTRAS", "BASE_CALCULO_IPI", "ALIQ_IPI", "VALOR_IPI", "ISENTO_IPI",
    "OUTRAS_IPI", "ESTADO", "A_NF", "AUX1", "AUX2", "RBASE_SUBSTITUICAO", "RICMS_SUBSTITUICAO", "RAUX1",
    "IAUX2", "SAUX3", "CODIGO_MSG", "CODIGO_CONTABIL", "LCSEQUENCIA", "FMHISTORICOISS", "FMHISTORICO",
    "HCCODIGO", "CRCODIGO", "ESPECIE", "FMICMSDIFERENCIAL", "FMOBSERVACAO", "FMNFEDOCUMENTO", "FMFRETE",
    "FMNFESERIE", "FMMODELO", "FMPISALIQ", "FMPISBC", "FMPISVLR", "FMCOFINSALIQ", "FMCOFINSBC", "FMCOFINSVLR",
    "FMINDNATFRT", "FMCSTICMS"
};

QString limpo(const QString& codigo) { return codigo.trimmed().toUpper(); }

}  // namespace

QString NomeTabela(TabelaLivro tabela)
{
    switch (tabela) {
    case TabelaLivro::Documento: return QStringLiteral("ALFM20NF");
    case TabelaLivro::Item: return QStringLiteral("ALFM20IT");
    case TabelaLivro::Linha: return QStringLiteral("ALFM2001");
    }
    return {};
}

const QStringList& ColunasLivro(TabelaLivro tabela, Escritor escritor)
{
    const bool nota = escritor == Escritor::Nota;
    switch (tabela) {
    case TabelaLivro::Documento: return nota ? ColunasDocumentoNota : ColunasDocumentoConhecimento;
    case TabelaLivro::Item: return nota ? ColunasItemNota : ColunasItemConhecimento;
    case TabelaLivro::Linha: break;
    }
    return nota ? ColunasLinhaNota : ColunasLinhaConhecimento;
}

QString ChaveNaInsercao(TabelaLivro tabela, Escritor escritor)
{
    if (tabela == TabelaLivro::Item)
        return QStringLiteral("FMITCODIGO");
    if (tabela == TabelaLivro::Linha && escritor == Escritor::Nota)
        return QStringLiteral("CODIGO");
    return {};
}

QString InstrucaoInsercao(TabelaLivro tabela, Escritor escritor)
{
    const QStringList& colunas = ColunasLivro(tabela, escritor);
    const QString chave = ChaveNaInsercao(tabela, escritor);
    QStringList valores;
    for (const QString& c : colunas) {
        if (c != chave)
            valores << u':' + c;
        else
            valores << (tabela == TabelaLivro::Item ? QStringLiteral("gen_id(GEN_FMITCODIGO, 1)")
                                                     : QStringLiteral("gen_id(GEN_FMCODIGO, 1)"));
    }
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(NomeTabela(tabela), colunas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", ")));
}

int ProximoCodigoDocumento()
{
    return int(ug::dmGlobal->Database1.scalar(QStringLiteral("select gen_id(GEN_FMITCODIGO, 1) from rdb$database"))
                   .asInt());
}

int ProximoCodigoLinha()
{
    return int(
        ug::dmGlobal->Database1.scalar(QStringLiteral("select gen_id(GEN_FMCODIGO, 1) from rdb$database")).asInt());
}

RegistroLivro::RegistroLivro(TabelaLivro tabela, Escritor escritor) : m_tabela(tabela), m_escritor(escritor)
{
    const QString chave = ChaveNaInsercao(tabela, escritor);
    for (const QString& c : ColunasLivro(tabela, escritor))
        if (c != chave)
            m_valores.emplace_back(c, db::Value());
}

RegistroLivro& RegistroLivro::valor(const QString& coluna, const db::Value& valor)
{
    const QString nome = coluna.toUpper();
    for (auto& [c, v] : m_valores)
        if (c == nome) {
            v = valor;
            return *this;
        }
    throw db::UsageError(QStringLiteral("%1 não é coluna gravada em %2 por este conversor.")
                             .arg(coluna, NomeTabela(m_tabela))
                             .toStdString());
}

db::Value RegistroLivro::valor(const QString& coluna) const
{
    const QString nome = coluna.toUpper();
    for (const auto& [c, v] : m_valores)
        if (c == nome)
            return v;
    return {};
}

db::Params RegistroLivro::parametros() const { return m_valores; }

void RegistroLivro::inserir(db::Connection& conexao, db::Transaction* tx) const
{
    conexao.execute(instrucao(), m_valores, tx);
}

std::optional<QString> IndicadorFrete(const QString& frete12)
{
    const QString f = frete12.trimmed();
    if (f.isEmpty() || f == u"4")
        return QStringLiteral("9");
    if (f == u"1")
        return QStringLiteral("0");
    if (f == u"2")
        return QStringLiteral("1");
    if (f == u"3")
        return QStringLiteral("2");
    return std::nullopt;
}

Currency ValorFrete(Currency frete, const QString& freteIncluso)
{
    return limpo(freteIncluso) == u"P" ? Currency() : frete;
}

QString Cancelado(const QString& operacaoP)
{
    return limpo(operacaoP) == u"CA" ? QStringLiteral("S") : QStringLiteral("N");
}

std::optional<QString> IndicadorEmitente(const QString& entradaSaida, const QString& serie)
{
    const QString es = limpo(entradaSaida);
    if (es == u"S")
        return QStringLiteral("0");
    if (es == u"E")
        return ug::SerieNFe(serie) ? QStringLiteral("0") : QStringLiteral("1");
    return std::nullopt;
}

QDate DataDocumento(const QString& entradaSaida, const QDate& data, const QDate& dataSaida)
{
    return limpo(entradaSaida) == u"S" ? data : dataSaida;
}

QDate DataMovimento(const QString& entradaSaida, const QDate& data, const QDate& dataSaida)
{
    const QString es = limpo(entradaSaida);
    if (es == u"S")
        return dataSaida;
    if (es == u"E")
        return data;
    return {};
}

int Caixa(const db::Value& meCaixa)
{
    switch (meCaixa.kind()) {
    case db::Value::Kind::Null: return 0;
    case db::Value::Kind::Int: return int(meCaixa.asInt());
    case db::Value::Kind::Text: {
        bool ok = false;
        const int n = meCaixa.asString().trimmed().toInt(&ok);
        return ok ? n : 0;
    }
    default: {
        const Scaled s = meCaixa.asScaled();
        return s.rescaled(0, RoundMode::TowardZero) == s ? int(s.rescaled(0).units()) : 0;
    }
    }
}

QString IndicadorOrigemCredito(const QString& codNatureza)
{
    const QString c = codNatureza.trimmed();
    const bool importacao = (c.size() == 5 && c[1] == u'3') || (c.size() == 4 && c[0] == u'3');
    return importacao ? QStringLiteral("1") : QStringLiteral("0");
}

QString IndicadorMovimento(const QString& tipoOp)
{
    const QString t = limpo(tipoOp);
    return t == u"0" || t == u"C" ? QStringLiteral("1") : QStringLiteral("0");
}

QString TipoLinha(const QString& servico)
{
    return limpo(servico) == u"S" ? QStringLiteral("ISS") : QStringLiteral("IMP");
}

Currency ValorMercadorias(Currency totalProdutos, Currency valorServico)
{
    return ug::Trunc2Casas(totalProdutos + valorServico);
}

Currency ArredondaColuna(const QString& coluna, Currency valor, bool naoArredondar)
{
    // Kept as they are when the box is ticked; the rest of the ruled columns are truncated then.
    static const QSet<QString> mantidos = {"BASE_CALCULO", "BASE_CALCULO_IPI", "RBASE_SUBSTITUICAO",
                                           "RICMS_SUBSTITUICAO", "FMNFICMSBASE"};
    static const QSet<QString> truncados = {
        "VALOR_CONTABIL",   "FMNFICMSVALOR",   "FMNFICMSSTBASE",     "FMNFICMSSTVALOR",
        "FMNFIPIVALOR",     "FMNFPISBASE",     "FMNFPISVALOR",       "FMNFPISVALORRET",
        "FMNFCOFINSBASE",   "FMNFCOFINSVALOR", "FMNFCOFINSVALORRET", "FMNFISSVALOR"};
    const QString c = coluna.toUpper();
    const bool mantido = mantidos.contains(c);
    if (!mantido && !truncados.contains(c))
        throw db::UsageError(QStringLiteral("%1 não tem regra de arredondamento.").arg(coluna).toStdString());
    if (!naoArredondar)
        return ug::Arredonda2Monetario(valor);
    return mantido ? valor : ug::Trunc2Casas(valor);
}

}  // namespace ctb::fiscal_conversion
