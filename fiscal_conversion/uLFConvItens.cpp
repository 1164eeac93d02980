/*
 * Turns one invoice or one transport document into three levels of fiscal book rows: a document in
 * ALFM20NF, its items in ALFM20IT and one line per group of items in ALFM2001. The document goes
 * in first, because items and lines carry its code; each item is numbered into a group through the
 * shared dataset cdsLFApuracao; the lines and the document's totals are then summed by SQL from
 * the stored items. The writing steps list most failures in `mensagens` instead of stopping, and
 * the two entry functions compare the list's size before and after to choose between commit and
 * rollback.
 */
#include "uLFConvItens.h"
#include "uLFLinhasDaNota.h"

#include "DbError.h"
#include "Transaction.h"
#include "Udatamod.h"
#include "uCancelamento.h"
#include "uDados.h"
#include "uDataCtb.h"
#include "uFreteLivro.h"
#include "uLog.h"
#include "uMensagens.h"
#include "uValores.h"

#include <QSet>

#include <algorithm>

namespace ctb::fiscal_conversion {

namespace {

// Each table's columns in the order the writers name them. A leading '+' marks a
// column only an invoice's writer fills; a transport document's leaves it to the
// table's default.
QStringList colunasDoEscritor(const QStringList& marcadas, bool nota)
{
    // The order of the marked list is kept. For an invoice "+FMNFCAIXA" comes out as "FMNFCAIXA";
    // for a transport document the name is dropped, so its insert does not mention the column at
    // all.
    QStringList colunas;
    for (const QString& c : marcadas)
        if (!c.startsWith(u'+'))
            colunas << c;
        else if (nota)
            colunas << c.mid(1);
    return colunas;
}

// Tax totals such as FMNFICMSBASE are not in this list: AtualizarApuracaoDocumento sets them by
// update once the items are stored. A column added to the insert has to be named here first, since
// RegistroLivro::valor refuses a name it does not find.
const QStringList ColunasDocumento = {
    "FMNFCODIGO", "MEDOCUMENTO", "MEEMITENTE", "MESERIE", "MEOPERACAO", "MELOCAL", "FMNFAPURACAO", "FMNFCODSITUACAO",
    "FMNFCHAVENFE", "FMNFESPECIE", "FMNFTOTALDOCUMENTO", "FMNFTOTALDESCONTO", "FMNFVALORMERCADORIAS",
    "FMNFINDPAGAMENTO", "FMNFINDFRETE", "FMNFVALORFRETE", "FMNFVALORSEGURO", "FMNFVALOROUTRAS", "FMNFCANCELADO",
    "FMNFSERVICO", "FMNFINDEMITENTE", "FMNFINDOPERACAO", "FMNFMODELO", "FMNFDATADOCUMENTO", "FMNFDATAMOVIMENTO",
    "+FMNFCAIXA", "+MENFEDOCUMENTO", "+FMNFNFEIDNOTAREFERENTE", "FMNFINDNATFRT", "+FMNFDOCARRECREFCODDA",
    "+FMNFDOCARRECREFUF", "+FMNFDOCARRECREFNUMDA", "+FMNFDOCARRECREFCODAUT", "+FMNFDOCARRECREFVLDA",
    "+FMNFDOCARRECREFDTVCTO", "+FMNFDOCARRECREFDTPAGT", "+FMNFESERIE", "FMNFTIPOCTE", "+FMNFRETECFMODELO",
    "+FMNFRETECFNUMERO", "+FMNFRETECFNUMEROCOO", "+FMNFVALORICMSUFDEST", "+FMNFVALORICMSUFREMET",
    "+FMNFVALORFCPICMS", "+FMNFIMPNUMERODI", "+RCCODIGOINIPREST", "+RCCODIGOFIMPREST", "+FMNFVALORFCPST",
    "+FMNFBASEFCPST"
};
// Objects of one source file are initialised in the order they are defined, so each marked list
// has to stay above the two lists derived from it; placed below, it would still be empty when
// colunasDoEscritor reads it.
const QStringList ColunasDocumentoNota = colunasDoEscritor(ColunasDocumento, true);  // 49 columns
const QStringList ColunasDocumentoConhecimento = colunasDoEscritor(ColunasDocumento, false);  // 27

// FMITCODIGO is filled by the database's generator inside the insert. FMITCUSTOCONSIDERADO is not
// listed, as AtualizarApuracaoDocumento writes it afterwards, for returns only.
const QStringList ColunasItem = {
    "FMITCODIGO", "FMNFCODIGO", "FMAGRUPA", "MEITSEQUENCIA", "MEITCFOP", "PRCODIGO", "FMITUNIDADE",
    "FMITINDMOVIMENTO", "FMITCFOP", "FMITQUANTIDADE", "FMITVALORMERCADORIAS", "FMITVALORSERVICOS",
    "FMITVALORDESCONTO", "FMITVALORCONTABIL", "FMITICMSBASE", "FMITICMSALIQUOTA", "FMITICMSVALOR", "FMITICMSISENTO",
    "FMITICMSOUTRAS", "FMITICMSSTBASE", "FMITICMSSTVALOR", "FMITIPIBASE", "FMITIPIALIQUOTA", "FMITIPIVALOR",
    "+FMITIPIVALOROBS", "FMITIPIISENTO", "FMITIPIOUTRAS", "FMITPISBASE", "FMITPISALIQUOTA", "FMITPISVALOR",
    "FMITCOFINSBASE", "FMITCOFINSALIQUOTA", "FMITCOFINSVALOR", "FMITCSTICMS", "FMITCSTIPI", "FMITCSTPIS",
    "FMITCSTCOFINS", "FMITNATBCCREDITO", "FMITINDORIGCREDITO", "FMITCONTACONTABIL", "+FMITBASEIRRF",
    "+FMITVALORIRRF", "+FMITBASEINSS", "+FMITVALORINSS", "+FMITBASEISSQN", "+FMITVALORISSQN", "+FMITCANCELADO",
    "+FMITCUSTOMEDIO", "FMITICMSPERCDIF", "FMITICMSVALOROP", "FMITICMSVALORDIF", "+FMITREFCOD_CLI",
    "+FMITREFDOCUMENTO", "+FMITREFMELOCAL", "+FMITREFCOD_OP", "+FMITREFSEQUENCIA", "+FMITREFSERIE",
    "+FMITCHAVEREFERENTE", "+FMITIRBASE", "+FMITIRALIQUOTA", "+FMITIRVALOR", "+FMITCSLLBASE", "+FMITCSLLALIQUOTA",
    "+FMITCSLLVALOR", "+FMITVALORCONTABILGERENCIAL", "+FMITGIAVALORAJUSTES", "+FMITGIAVALOROUTRAS",
    "+FMITVALORICMSUFDEST", "+FMITVALORICMSUFREMET", "+FMITVALORICMSFCPDEST", "+FMITALIQICMSUFDEST",
    "+FMITALIQFCPICMSUFDEST", "+FMITBASEFCPST", "+FMITPERCFCPST", "+FMITVALORFCPST"
};
const QStringList ColunasItemNota = colunasDoEscritor(ColunasItem, true);  // 75 columns
const QStringList ColunasItemConhecimento = colunasDoEscritor(ColunasItem, false);  // 42

// CODIGO gets its value in two ways: the generator inside the insert for an invoice's line, a
// bound number drawn beforehand for a transport document's. ChaveNaInsercao holds that difference.
const QStringList ColunasLinha = {
    "CODIGO", "FMNFCODIGO", "FMAGRUPA", "FILIAL", "OPERACAO", "EMITENTE", "CODIGO_FISCAL", "SERIE",
    "NUMERO_DOCUMENTO", "DATA_MOV_ENT", "DATA_DOC_FIS", "TIPO_MOVIMENTO_ESC", "+FMCANCELADO", "VALOR_CONTABIL",
    "BASE_CALCULO", "ALIQ_ICMS", "VL_ICMS", "VL_ISENTO", "VL_OUTRAS", "BASE_CALCULO_IPI", "ALIQ_IPI", "VALOR_IPI",
    "+FMIPIVALOROBS", "ISENTO_IPI", "OUTRAS_IPI", "ESTADO", "A_NF", "AUX1", "AUX2", "RBASE_SUBSTITUICAO",
    "RICMS_SUBSTITUICAO", "RAUX1", "IAUX2", "SAUX3", "CODIGO_MSG", "CODIGO_CONTABIL", "LCSEQUENCIA",
    "FMHISTORICOISS", "FMHISTORICO", "HCCODIGO", "CRCODIGO", "ESPECIE", "FMICMSDIFERENCIAL", "FMOBSERVACAO",
    "FMNFEDOCUMENTO", "FMFRETE", "FMNFESERIE", "FMMODELO", "FMPISALIQ", "FMPISBC", "FMPISVLR", "FMCOFINSALIQ",
    "FMCOFINSBC", "FMCOFINSVLR", "FMINDNATFRT", "FMCSTICMS", "+GIAVALORAJUSTES", "+GIAVALOROUTRAS",
    "+FMVALORICMSUFDEST", "+FMVALORICMSUFREMET", "+FMVALORFCPICMS", "+FMVALORFCPST", "+FMBASEFCPST", "+FMOBSSPED"
};
const QStringList ColunasLinhaNota = colunasDoEscritor(ColunasLinha, true);  // 64 columns
const QStringList ColunasLinhaConhecimento = colunasDoEscritor(ColunasLinha, false);  // 54

// Flags are compared through this so that "s " and "S" count as the same answer; a blank column
// comes out as empty text and matches none of the letters tested.
QString limpo(const QString& codigo) { return codigo.trimmed().toUpper(); }

}  // namespace

// The switch has no default, so a compiler that checks enum switches can point here when a table
// is added.
QString NomeTabela(TabelaLivro tabela)
{
    switch (tabela) {
    case TabelaLivro::Documento: return QStringLiteral("ALFM20NF");
    case TabelaLivro::Item: return QStringLiteral("ALFM20IT");
    case TabelaLivro::Linha: return QStringLiteral("ALFM2001");
    }
    // Reached only by a value outside the three enumerators; the empty name would then make a
    // statement the database rejects.
    return {};
}

const QStringList& ColunasLivro(TabelaLivro tabela, Escritor escritor)
{
    const bool nota = escritor == Escritor::Nota;
    switch (tabela) {
    case TabelaLivro::Documento: return nota ? ColunasDocumentoNota : ColunasDocumentoConhecimento;
    case TabelaLivro::Item: return nota ? ColunasItemNota : ColunasItemConhecimento;
    // Leaves the switch for the return below, which gives the function a result on every path.
    case TabelaLivro::Linha: break;
    }
    return nota ? ColunasLinhaNota : ColunasLinhaConhecimento;
}

// Names the column whose value the insert itself draws from a generator; an empty answer means
// that every column is bound. The document's code is bound because items and lines need to know
// it, and the transport document's line code because RetornaHistorico receives it before the
// insert.
QString ChaveNaInsercao(TabelaLivro tabela, Escritor escritor)
{
    if (tabela == TabelaLivro::Item)
        return QStringLiteral("FMITCODIGO");
    if (tabela == TabelaLivro::Linha && escritor == Escritor::Nota)
        return QStringLiteral("CODIGO");
    return {};
}

// Every column becomes a parameter of its own name except the generated key. For an item the text
// starts "insert into ALFM20IT (FMITCODIGO, FMNFCODIGO, ..." with the values
// "gen_id(GEN_FMITCODIGO, 1), :FMNFCODIGO, ...". RegistroLivro leaves the same key out of its
// values, so the parameters and the bound names match.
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

// Documents and items draw from the one generator GEN_FMITCODIGO, so document codes are not
// consecutive: one with three items is normally followed by a code at least four higher.
// Generators stand outside transactions, so a document undone leaves its number unused.
int ProximoCodigoDocumento()
{
    return int(ug::dmGlobal->Database1.scalar(QStringLiteral("select gen_id(GEN_FMITCODIGO, 1) from rdb$database"))
                   .asInt());
}

// The same generator that numbers an invoice's lines inside their insert, so lines of both writers
// share one sequence of codes.
int ProximoCodigoLinha()
{
    return int(
        ug::dmGlobal->Database1.scalar(QStringLiteral("select gen_id(GEN_FMCODIGO, 1) from rdb$database")).asInt());
}

// Each column starts as null and is bound in the insert even when nobody sets it, so a forgotten
// column is stored as null, not as the table's default. The generated key gets no entry, because
// the statement has no parameter for it.
RegistroLivro::RegistroLivro(TabelaLivro tabela, Escritor escritor) : m_tabela(tabela), m_escritor(escritor)
{
    const QString chave = ChaveNaInsercao(tabela, escritor);
    for (const QString& c : ColunasLivro(tabela, escritor))
        if (c != chave)
            m_valores.emplace_back(c, db::Value());
}

// Overwrites the value set before, and the item writer relies on that: later steps replace the ST,
// PIS and COFINS amounts already put in the record. Returns the record so that calls can be
// chained.
RegistroLivro& RegistroLivro::valor(const QString& coluna, const db::Value& valor)
{
    const QString nome = coluna.toUpper();
    for (auto& [c, v] : m_valores)
        if (c == nome) {
            v = valor;
            return *this;
        }
    // A name that is not one of this writer's columns, the generated key included, fails here at
    // once, instead of the value being lost without a trace.
    throw db::UsageError(QStringLiteral("%1 não é coluna gravada em %2 por este conversor.")
                             .arg(coluna, NomeTabela(m_tabela))
                             .toStdString());
}

// Reads back a value set earlier, as the coupon step does with its PIS and COFINS bases. Unlike
// the setter, an unknown column answers null and raises nothing, so a misspelt name goes unnoticed
// here.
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

QString RegistroLivro::instrucaoComValores() const { return InstrucaoComValores(instrucao(), m_valores); }

// The query is built only to turn the statement and its values into readable text for the trace
// and the error messages; it is never opened or executed here.
QString InstrucaoComValores(const QString& instrucao, const db::Params& valores)
{
    db::Query q(ug::dmGlobal->Database1);
    q.setSql(instrucao);
    for (const auto& [c, v] : valores)
        q.setParam(c, v);
    return ug::GetSQLtextComParametros(q);
}

// A flag of "P", in either case and with spaces around it, makes the freight 0; any other flag,
// blank included, passes the amount through. So 150.00 with "p " gives 0 and 150.00 with a blank
// flag stays 150.00.
Currency ValorFrete(Currency frete, const QString& freteIncluso)
{
    return limpo(freteIncluso) == u"P" ? Currency() : frete;
}

// Answers "S" for "CA" and "N" for everything else, blank included. The document's flag, its
// situation code and the lines' flag all come from this one test, so they agree with each other.
// An item has its own flag, taken from BAIXA.
QString Cancelado(const QString& operacaoP)
{
    return limpo(operacaoP) == u"CA" ? QStringLiteral("S") : QStringLiteral("N");
}

// The situation rule is shared with the transport documents, which pass "N" and blanks for the
// flags they do not have; here each one comes from the invoice.
QString SituacaoNota(const LinhaConversao& nota)
{
    return RetornaCodigoSituacaoDocumento(Cancelado(nota.texto(QStringLiteral("OPERACAOP"))), nota.texto(QStringLiteral("MEMODO")),
                                          nota.texto(QStringLiteral("MEDENEGADO")),
                                          nota.texto(QStringLiteral("MENFEIDNOTAREFERENTE")),
                                          nota.texto(QStringLiteral("MENOTAAVULSA")));
}

// An exit gives "0". An entry gives "0" when its series counts as an NF-e series and "1"
// otherwise. Any other direction gives no value, which `opcional` stores as null.
std::optional<QString> IndicadorEmitente(const QString& entradaSaida, const QString& serie)
{
    const QString es = limpo(entradaSaida);
    if (es == u"S")
        return QStringLiteral("0");
    if (es == u"E")
        return ug::SerieNFe(serie) ? QStringLiteral("0") : QStringLiteral("1");
    return std::nullopt;
}

// DATA for an exit and DATA_SAIDA for everything else. DataMovimento swaps the two: with DATA 10
// March and DATA_SAIDA 12 March, an exit is dated the 10th and moved on the 12th, an entry dated
// the 12th and moved on the 10th.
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
    // Without a known direction there is no movement date: the invalid date is turned into null by
    // `dataHora`, although DataDocumento still answers DATA_SAIDA for the same row.
    return {};
}

// The column may come as a number or as text, and whatever is not a whole number is stored as 0
// instead of failing the invoice.
int Caixa(const db::Value& meCaixa)
{
    switch (meCaixa.kind()) {
    case db::Value::Kind::Null: return 0;
    case db::Value::Kind::Int: return int(meCaixa.asInt());
    case db::Value::Kind::Text: {
        bool ok = false;
        // `ok` is false for blank text, for "12A" and for a number too large for an int; each of
        // these gives 0.
        const int n = meCaixa.asString().trimmed().toInt(&ok);
        return ok ? n : 0;
    }
    default: {
        // The value is compared with itself cut to no decimals, so only whole numbers pass: 3.00
        // gives 3, while 3.50 becomes 3, differs from the original and gives 0.
        const Scaled s = meCaixa.asScaled();
        return s.rescaled(0, RoundMode::TowardZero) == s ? int(s.rescaled(0).units()) : 0;
    }
    }
}

// The nature comes in two forms, five characters with a leading digit or four without it, and the
// digit tested moves accordingly: "03102" and "3102" both give "1", "05102" and "5102" give "0".
// Any other length gives "0".
QString IndicadorOrigemCredito(const QString& codNatureza)
{
    const QString c = codNatureza.trimmed();
    const bool importacao = (c.size() == 5 && c[1] == u'3') || (c.size() == 4 && c[0] == u'3');
    return importacao ? QStringLiteral("1") : QStringLiteral("0");
}

// The IND_MOV expression in AbrirItensNota tests the same two operation types in SQL, so a change
// to the rule belongs in both places.
QString IndicadorMovimento(const QString& tipoOp)
{
    const QString t = limpo(tipoOp);
    return t == u"0" || t == u"C" ? QStringLiteral("1") : QStringLiteral("0");
}

// The answer goes to AUX1 of the book line. An invoice takes it from the operations of the group's
// items; a transport document's line is written with "IMP" directly.
QString TipoLinha(const QString& servico)
{
    return limpo(servico) == u"S" ? QStringLiteral("ISS") : QStringLiteral("IMP");
}

// The sum is made first and cut to two places once: 100.126 + 50.126 = 150.252 gives 150.25, where
// cutting each part first would give 150.24.
Currency ValorMercadorias(Currency totalProdutos, Currency valorServico)
{
    return ug::Trunc2Casas(totalProdutos + valorServico);
}

// The column's name picks the rule. With the box unticked, 10.126 becomes 10.13 for every ruled
// column; with it ticked, BASE_CALCULO keeps 10.126 and VALOR_CONTABIL is cut to 10.12.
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
    // A column in neither set throws, so a total added to a book line or to
    // AtualizarApuracaoDocumento needs its rule listed above before it can be passed here.
    if (!mantido && !truncados.contains(c))
        throw db::UsageError(QStringLiteral("%1 não tem regra de arredondamento.").arg(coluna).toStdString());
    if (!naoArredondar)
        return ug::Arredonda2Monetario(valor);
    return mantido ? valor : ug::Trunc2Casas(valor);
}

// ---- One invoice converted item by item

namespace {

const QString MarcaConversao = QStringLiteral("[ConversaoItensPorOperacaoAliquotas]");
const QString MarcaDocumento = QStringLiteral("[InserirRegistroDctoFiscal]");
const QString MarcaItem = QStringLiteral("[InserirRegistroItemDctoFiscal]");
const QString MarcaGrupo = QStringLiteral("[TotalizarApuracaoItem]");
const QString MarcaLinhas = QStringLiteral("[GravarRegistrosApuracaoItens]");
const QString MarcaTotais = QStringLiteral("[AtualizarApuracaoDocumento]");

// Trace marks "***INICIO" at entry and "***FIM" however the routine ends.
class Rastro {
public:
    explicit Rastro(const QString& marca) : m_marca(marca) { ug::Log(m_marca, QStringLiteral("***INICIO")); }
    ~Rastro() { ug::Log(m_marca, QStringLiteral("***FIM")); }
    // A copy would write a second "***FIM" when it is destroyed, so the trace would no longer pair
    // each entry with one end.
    Rastro(const Rastro&) = delete;
    Rastro& operator=(const Rastro&) = delete;
    void operator()(const QString& texto, const QString& detalhe = {}) const { ug::Log(m_marca, texto, detalhe); }

private:
    QString m_marca;
};

// An invalid date becomes null, so a missing date is never stored as some default day; a valid one
// is stored at midnight.
db::Value dataHora(const QDate& d) { return d.isValid() ? db::Value(QDateTime(d, QTime(0, 0))) : db::Value(); }
db::Value opcional(const std::optional<QString>& t) { return t ? db::Value(*t) : db::Value(); }
// The first characters of a column's text, null kept.
db::Value inicio(const LinhaConversao& linha, const QString& coluna, int tamanho)
{
    const db::Value v = linha.valor(coluna);
    return v.isNull() ? v : db::Value(v.asString().left(tamanho));
}
// p percent of x, kept to the column's four places.
Currency percentual(Currency p, Currency x)
{
    // Two amounts of four places multiply exactly in eight, so the only rounding is that of the
    // division: 1.65 percent of 33.33 is 54.9945 / 100 = 0.549945, stored as 0.5499.
    const Scaled produto = Scaled::multiply(p.toScaled(), x.toScaled(), 8, RoundMode::HalfAwayFromZero);
    return Currency::fromScaled(Scaled::divide(produto, Scaled(100, 0), Currency::Scale, RoundMode::HalfAwayFromZero));
}

// Reports a failure (TratarExcecaoBanco with the statement) and lists it after
// its prefix. Called while the failure is handled: the silent abort goes on up.
void falha(const QString& rotina, const QString& prefixo, const std::exception& e, const QString& instrucao,
           QStringList& mensagens)
{
    // The bare `throw` raises again the exception being handled, so this function may only be
    // called from inside a catch block; elsewhere it would end the program. An abort passes
    // upwards without being shown or listed.
    if (ug::OperacaoAbortada(e))
        throw;
    // Every further record would fail too: the conversion stops, told once.
    ug::PararSeConexaoPerdida(e, QStringLiteral("As notas convertidas antes desta ficam gravadas; a nota em "
                                                "conversão foi desfeita."));
    ug::TratarExcecaoBanco(rotina, e, instrucao);
    // This entry is what undoes the document: the callers see the list grow and roll back. A
    // failure that is shown but not added here, like the item's reference columns, lets the
    // conversion go on.
    mensagens << prefixo + ug::TratarExcecao(e);
}

// The record's insert, traced with its values.
void inserir(const RegistroLivro& r, const Rastro& log)
{
    // Traced before it runs, so that a statement the database rejects is already in the log.
    log(r.instrucaoComValores());
    r.inserir(ug::dmGlobal->Database1);
}

// The invoice's key as the item query binds it.
db::Params chaveItens(const LinhaConversao& nota)
{
    const ChaveNota n = ChaveDaNota(nota);
    return {{"MEDOCUMENTO", n.documento}, {"MEEMITENTE", n.emitente}, {"MESERIE", n.serie},
            {"MEOPERACAO", n.operacao},   {"MELOCAL", n.local}};
}

}  // namespace

// Both queries live as long as the converter and are opened again for each document, so each user
// closes them however it ends. QuMovApu serves first the groups for the lines and then the
// document's totals, one after the other.
ConversaoNotaItens::ConversaoNotaItens(ConsultasConversao& consultas, bool naoArredondar_, bool icmsOutrosST)
    : conversao{consultas, icmsOutrosST, {}},
      naoArredondar(naoArredondar_),
      QuMovItem(ug::dmGlobal->Database1, QStringLiteral("QuMovItem")),
      QuMovApu(ug::dmGlobal->Database1, QStringLiteral("QuMovApu"))
{
}

ConversaoNotaItens::~ConversaoNotaItens() = default;

// True only when the whole invoice is stored and committed; false means that nothing of it was
// kept and that the reasons are in `mensagens`. The unnamed last argument has no effect.
bool ConversaoItensPorOperacaoAliquotas(ConversaoNotaItens& c, const LinhaConversao& nota, QStringList& mensagens,
                                        bool)
{
    Rastro log(MarcaConversao);
    // The list may already hold messages of earlier invoices, so only its growth counts: 3 entries
    // before and 5 after mean two failures of this invoice.
    const qsizetype antes = mensagens.size();
    // The invoice is one unit: a listed failure, or one that escapes, leaves
    // nothing of it, so a partial document never reads as converted.
    db::UnitOfWork unidade(ug::dmGlobal->IBTransaction1());
    // Its lines without a book document (typed, or another mode's) give way to the document.
    const QString titulos = SubstituirLinhasDaNota(nota);

    const int documento = InserirRegistroDctoFiscal(c, nota, mensagens);
    // 0 means that the insert failed and is already listed. Leaving without a commit also brings
    // back the lines that SubstituirLinhasDaNota had removed.
    if (documento == 0)
        return false;
    // The dataset is shared by all conversions. Groups left by the previous document would match
    // this one's items and give them that document's numbers; emptied, the numbering starts again
    // at 1.
    frame::dmCtb->cdsLFApuracao.emptyDataSet();
    {
        // QuMovItem outlives this invoice, so it has to be closed even when reading a row throws.
        struct Fechar {
            db::Query& q;
            ~Fechar() { q.close(); }
        } fechar{c.QuMovItem};
        AbrirItensNota(c.QuMovItem, nota);
        // One object serves all the rows: it reads whatever row the query stands on, so moving the
        // query with `next` is enough to change the item.
        const LinhaDataSet item(c.QuMovItem);
        for (; !c.QuMovItem.eof(); c.QuMovItem.next())
            InserirRegistroItemDctoFiscal(c, nota, item, documento, mensagens);
    }
    // Both steps read the items back from ALFM20IT, so they have to follow the loop. They run even
    // when an item has failed, so that one attempt reports as many of the invoice's failures as it
    // can; the rollback below then removes everything.
    GravarRegistrosApuracaoItens(c, documento, nota, mensagens);
    AtualizarApuracaoDocumento(c, documento, mensagens);

    const bool inteira = mensagens.size() == antes;
    log(inteira ? QStringLiteral("Documento %1 gravado").arg(documento)
                : QStringLiteral("Documento %1 desfeito: %2 falha(s)").arg(documento).arg(mensagens.size() - antes));
    if (!inteira) {
        unidade.rollback();
        return false;
    }
    // The titles kept aside when the old lines went are linked again now that the new lines exist.
    // It stays inside the unit, so an error here undoes the invoice with it.
    VincularTitulos(nota, titulos);
    unidade.commit();
    // Makes the invoice permanent while the transaction stays open for the next one, so a later
    // invoice that fails cannot undo this one.
    ug::dmGlobal->IBTransaction1().commitRetaining();
    return true;
}

// Returns the code of the new document, or 0 when the insert failed and was listed.
int InserirRegistroDctoFiscal(ConversaoNotaItens& c, const LinhaConversao& nota, QStringList& mensagens)
{
    Rastro log(MarcaDocumento);
    // Drawn before the insert because the items and lines carry this number as FMNFCODIGO. It
    // stands outside the try, so a failure here goes up to the caller instead of being listed.
    const int codigo = int(ug::CarregaNumeroInteiro(QStringLiteral("GEN_ID(GEN_FMITCODIGO, 1)"),
                                                    QStringLiteral("RDB$DATABASE")));
    RegistroLivro r(TabelaLivro::Documento, Escritor::Nota);
    try {
        const QString es = nota.codigo("ENTRADA_SAIDA");
        const QDate data = nota.valor("DATA").asDate();
        const QDate dataSaida = nota.valor("DATA_SAIDA").asDate();
        const QString cancelado = Cancelado(nota.texto("OPERACAOP"));
        // VendaEntregaFutura works on the figures it is handed, so the document stores the total
        // as that call leaves it, not TOTAL_DOC as read. The observation it may give is dropped
        // here, since the text used for the book lines is collected while the items are written.
        ValoresEntregaFutura total;
        total.valorContabil = nota.moeda("TOTAL_DOC");
        QString descartada;
        VendaEntregaFutura(c.conversao.consultas, nota, total, descartada);

        // A column of the document's list that is set neither here nor in the copies below is
        // stored as null. The two invoice keys are cut to 44 characters, the length of an NF-e
        // access key.
        r.valor("FMNFCODIGO", codigo)
            .valor("MEDOCUMENTO", nota.valor("DOCUMENTO"))
            .valor("MEEMITENTE", nota.valor("COD_CLI"))
            .valor("MESERIE", nota.valor("SERIE_DOC"))
            .valor("MEOPERACAO", nota.valor("OPERACAO_DOC"))
            .valor("MELOCAL", nota.valor("LOCAL_DOC"))
            .valor("FMNFAPURACAO", nota.valor("FMNFAPURACAO"))
            .valor("FMNFCODSITUACAO", SituacaoNota(nota))
            .valor("FMNFCHAVENFE", inicio(nota, "MENFEIDNOTA", 44))
            .valor("FMNFESPECIE", RetornaEspecieDocumento(nota.texto("SERIE_DOC"), nota.texto("MEMODELO")))
            .valor("FMNFTOTALDOCUMENTO", total.valorContabil)
            .valor("FMNFTOTALDESCONTO", nota.valor("MEVALORTOTALDESCONTO"))
            .valor("FMNFVALORMERCADORIAS", ValorMercadorias(nota.moeda("TOTAL_PRODUTOS"), nota.moeda("MEVALORSERVICO")))
            .valor("FMNFINDPAGAMENTO", nota.valor("IND_PGTO"))
            .valor("FMNFINDFRETE", opcional(ug::IndicadorFrete(nota.texto("FRETE1_2"))))
            .valor("FMNFVALORFRETE", ValorFrete(nota.moeda("FRETE"), nota.texto("MEFRETEINCLUSO")))
            .valor("FMNFVALORSEGURO", nota.valor("VALOR_SEGURO"))
            .valor("FMNFVALOROUTRAS", nota.valor("DESPESAS"))
            .valor("FMNFCANCELADO", cancelado)
            .valor("FMNFSERVICO", VerificaNotaConjugada(c.conversao.consultas, nota))
            .valor("FMNFINDEMITENTE", opcional(IndicadorEmitente(es, nota.texto("SERIE_DOC"))))
            .valor("FMNFINDOPERACAO", nota.valor("ENTRADA_SAIDA"))
            .valor("FMNFMODELO", nota.valor("MEMODELO"))
            .valor("FMNFDATADOCUMENTO", dataHora(DataDocumento(es, data, dataSaida)))
            .valor("FMNFDATAMOVIMENTO", dataHora(DataMovimento(es, data, dataSaida)))
            .valor("FMNFCAIXA", Caixa(nota.valor("MECAIXA")))
            .valor("FMNFNFEIDNOTAREFERENTE", inicio(nota, "MENFEIDNOTAREFERENTE", 44));
        // Copied as the invoice holds them.
        static const std::pair<const char*, const char*> copias[] = {
            {"MENFEDOCUMENTO", "MENFEDOCUMENTO"},
            {"FMNFINDNATFRT", "MEINDNATFRT"},
            {"FMNFDOCARRECREFCODDA", "MEDOCARRECREFCODDA"},
            {"FMNFDOCARRECREFUF", "MEDOCARRECREFUF"},
            {"FMNFDOCARRECREFNUMDA", "MEDOCARRECREFNUMDA"},
            {"FMNFDOCARRECREFCODAUT", "MEDOCARRECREFCODAUT"},
            {"FMNFDOCARRECREFVLDA", "MEDOCARRECREFVLDA"},
            {"FMNFESERIE", "MENFESERIE"},
            {"FMNFTIPOCTE", "METIPOCTE"},
            {"FMNFRETECFMODELO", "MERETECFMODELO"},
            {"FMNFRETECFNUMERO", "MERETECFNUMERO"},
            {"FMNFRETECFNUMEROCOO", "MERETECFNUMEROCOO"},
            {"FMNFVALORICMSUFDEST", "MEVALORICMSUFDEST"},
            {"FMNFVALORICMSUFREMET", "MEVALORICMSUFREMET"},
            {"FMNFVALORFCPICMS", "MEVALORFCPICMS"},
            {"FMNFIMPNUMERODI", "MEIMPNUMERODI"},
            {"RCCODIGOINIPREST", "RCCODIGOINIPREST"},
            {"RCCODIGOFIMPREST", "RCCODIGOFIMPREST"},
            {"FMNFVALORFCPST", "MEVALORFCPST"},
            {"FMNFBASEFCPST", "MEBASEFCPST"}};
        // The first name is the book's column and the second the invoice's. A book name missing
        // from ColunasDocumento throws, and the invoice is then listed as failed.
        for (const auto& [coluna, origem] : copias)
            r.valor(QLatin1String(coluna), nota.valor(QLatin1String(origem)));
        // These two dates are not in the plain copies because they are rebuilt as midnight of
        // their day, or null when the invoice has none.
        r.valor("FMNFDOCARRECREFDTVCTO", dataHora(nota.valor("MEDOCARRECREFDTVCTO").asDate()))
            .valor("FMNFDOCARRECREFDTPAGT", dataHora(nota.valor("MEDOCARRECREFDTPAGT").asDate()));

        inserir(r, log);
    } catch (const std::exception& e) {
        // The record is declared outside the try so that the message can show the statement with
        // the values set up to the failure; columns not reached yet appear as null.
        falha(QStringLiteral("InserirRegistroDctoFiscal"), QStringLiteral("Falha ao Inserir Registro do Dcto Fiscal - "),
              e, r.instrucaoComValores(), mensagens);
        return 0;
    }
    return codigo;
}

// "N" stands for no service item, "S" for services alone and "M" for both. An invoice with
// services alone still becomes "M" when its series starts with "E" and the NotaServicoComoProdutos
// setting is on.
QString VerificaNotaConjugada(ConsultasConversao& consultas, const LinhaConversao& nota)
{
    const ChaveNota chave = ChaveDaNota(nota);
    QString flag = QStringLiteral("N");
    const bool servicos = VerificaNFPossuiServico(consultas, chave);
    if (servicos)
        flag = QStringLiteral("S");
    // The question about products is asked only after services were found, since without services
    // the answer is "N" either way.
    if (servicos && VerificaNFPossuiProduto(consultas, chave))
        flag = QStringLiteral("M");
    if (flag == u"S" && nota.texto("SERIE_DOC").left(1).toUpper() == u"E" &&
        ug::dmGlobal->NotaServicoComoProdutos())
        flag = QStringLiteral("M");
    return flag;
}

// Opens the invoice's items in sequence order with the columns of each item's operation and
// product. The caller closes the query.
void AbrirItensNota(db::Query& q, const LinhaConversao& nota)
{
    q.close();
    // The operation joined is the item's own, MEITCFOP, not the invoice's, so items of one invoice
    // can follow different tax rules. The left joins keep an item whose operation or product is
    // not registered; its flags then read null. Aliases such as ICMS_BASE and ICMS_ALIQUOTA give
    // the items the names under which the tax calculation also reads a transport document.
    q.setSql(QStringLiteral(
        "select it.DOCUMENTO, it.COD_CLI, it.COD_OP, it.MELOCAL, it.SEQUENCIA, it.SERIE, it.CODIGOPRODUTO, "
        "it.VALOR_UNITARIOPRODUTO, it.VALOR_TOTAL_UNIT as TOTAL_ITEM, it.MEITVALORBRUTOITEM, it.DESCONTOPRODUTO, "
        "it.TOTAL_IPI_ITEM, it.MEITCFOP, it.MEITBASEICMS as ICMS_BASE, it.ICMS_ITEM as ICMS_ALIQUOTA, "
        "it.MEITVALORICMS as ICMS_VALOR, it.MEITBASESUBST, it.MEITVALORSUBST, it.MEITBASEIPI as IPI_BASE, "
        "it.IPI_ITEM as IPI_ALIQUOTA, it.TOTAL_IPI_ITEM as IPI_VALOR, it.MEITBASEPIS, it.MEITPISALIQ, it.MEITPIS, "
        "it.MEITBASECOFINS, it.MEITCOFINSALIQ, it.MEITCOFINS, it.QUNATIDADEPRODUTO, it.UNIDADE_MEDIDA, "
        "it.MEITFRETERATEADO, it.MEITSEGURORATEADO, it.MEITDESPESASRATEADO, it.MEITVALORDESCONTO, "
        "it.MEITDESCONTORATEADO, it.MEITBASEIRRF, it.MEITIRSUB, it.MEITBASEINSS, it.MEITINSSSUB, it.MEITBASEISSQN, "
        "it.MEITVALORISSQN, it.MEITVALORBRUTOSERVICO, it.MEITIMPIMPOSTO, it.MEITPCOMEDIO, it.MEITCUSTOMEDIO, "
        "it.MEITICMSPERCDIF, it.MEITICMSVALOROP, it.MEITICMSVALORDIF, it.MEITOPCAOMANUAL, "
        "it.MEITQUANTIDADEIMPRESSA, it.BAIXA, it.MEITREFERENCIACLCODIGO, it.MEITREFERENCIADOCUMENTO, "
        "it.MEITREFERENCIALOCAL, it.MEITREFERENCIAOFCODIGO, it.MEITREFERENCIASEQUENCIA, it.MEITREFERENCIASERIE, "
        "it.MEITICMSVALORREDUCAO, it.MEITCHAVEREFERENTE, it.MEITIR, it.MEITCSLL, it.MEITVALORICMSUFDEST, "
        "it.MEITVALORICMSUFREMET, it.MEITVALORICMSFCPDEST, it.MEITALIQICMSUFDEST, it.MEITALIQFCPICMSUFDEST, "
        "it.MEITBASEFCPST, it.MEITPERCFCPST, it.MEITVALORFCPST,\n"
        " op.COD_NATUREZA, op.COD_TRIB, op.OFORIGEM, op.OFENQUADRAIPI, op.OFENQUADRAICMS, op.PERC_CALC, "
        "op.OFCSTIPI, op.OFCSTPIS, op.OFCSTCOFINS, op.OFNATBCCRED, op.OFSOMARFRETE, op.CTA_CONTABIL, op.OFIPIFRETE, "
        "op.OFIPIDESCONTO, op.OFENQUADRAICMSRED, op.BASE_CALC_IPI, op.OFCALCPISBASE, op.OFCALCCOFINSBASE, "
        "coalesce(op.OFPERCPISDESQNAOCUMULATIVO, 0) as OFPERCPISDESQNAOCUMULATIVO, "
        "coalesce(op.OFPERCCOFINSDESQNAOCUMULATIVO, 0) as OFPERCCOFINSDESQNAOCUMULATIVO, op.OFICMSOUTROS, "
        "op.OFICMSFRETE, op.OFICMSDESCONTO, op.OFIRRF, op.OFCSLL, op.OFGIAOUTRAS, op.OFICMSSEGURO, "
        "op.OFGIASOMAIPIEXCLUIDAS, op.OFGIASOMASTEXCLUIDAS, op.OFGIASOMAFRETEEXCLUIDAS, "
        "op.OFGIASOMADESPESASSEXCLUIDAS, op.OFGIASOMAVALORCONTABIL, op.OFGIASOMASEGUROEXCLUIDAS, "
        "op.OFNAOCONTRIBUINTEIPI,\n"
        " coalesce(pr.PRORIGEMFISCAL, '') as PRORIGEMFISCAL,\n"
        " case when coalesce(op.TIPO_OP, '') in ('0', 'C') then '1' else '0' end as IND_MOV\n"
        "from ACEM14IT it\n"
        "left outer join AFVC0901 op on op.COD_OP = it.MEITCFOP\n"
        "left outer join ACEC1101 pr on it.CODIGOPRODUTO = pr.CODIGO\n"
        "where coalesce(it.OBSERVACAO_PRODUTO, '') <> 'COLECAO FECHADA' and it.DOCUMENTO = :MEDOCUMENTO and "
        "it.COD_CLI = :MEEMITENTE and it.SERIE = :MESERIE and it.COD_OP = :MEOPERACAO and it.MELOCAL = :MELOCAL\n"
        "order by it.SEQUENCIA"));
    for (const auto& [nome, valor] : chaveItens(nota))
        q.setParam(nome, valor);
    q.open();
}

namespace {

// The PIS or COFINS of an item: base, rate and value.
struct Contribuicao {
    Currency base, aliquota, valor;
};

// Works out one contribution for an item; PIS and COFINS differ only in the column names passed.
// With "D", a rate of 7.60, no percentage in the operation and a base of 1000.00, the rate becomes
// 6.60 and the value 66.00; a percentage of 5 gives 50.00 instead. Without "D" the item's own rate
// and `valorSemD` are kept.
Contribuicao contribuicao(const LinhaConversao& item, Currency base, const char* calculoBase, const char* percentualD,
                          const char* aliquotaItem, const char* cst, Currency valorSemD, bool cancelado)
{
    Contribuicao r{base, {}, {}};
    const Currency aliquota = item.moeda(QLatin1String(aliquotaItem));
    if (item.codigo(QLatin1String(calculoBase)) == u"D") {
        // Non-cumulative: the operation's percentage, or the item's rate less one point.
        const Currency p = item.moeda(QLatin1String(percentualD));
        r.aliquota = p > Currency() ? p : aliquota - Currency(1);
        r.valor = percentual(r.aliquota, base);
    } else {
        r.aliquota = aliquota;
        r.valor = valorSemD;
    }
    // A cancelled item loses base, rate and value alike.
    if (cancelado)
        r = {};
    // CST "70" clears the value alone; base and rate stay on the item.
    if (item.texto(QLatin1String(cst)) == u"70")
        r.valor = Currency();
    return r;
}

}  // namespace

// Writes one item. The accounting value V comes first, because both tax calculations receive it;
// VendaEntregaFutura may then change V and the taxes, cancellation zeroes them, and only after
// that is the item grouped and its amounts stored. Moving the grouping earlier would number the
// item by a rate it does not keep.
void InserirRegistroItemDctoFiscal(ConversaoNotaItens& c, const LinhaConversao& nota, const LinhaConversao& item,
                                   int documento, QStringList& mensagens)
{
    Rastro log(MarcaItem);
    RegistroLivro r(TabelaLivro::Item, Escritor::Nota);
    try {
        // Looked up for each item; it and the rounding choice go into TrataValor through TV, so
        // the item's amounts are treated under the same two flags.
        const bool manter = c.conversao.consultas.CalculoAutomatico(ChaveDoItem(item)).trimmed().toUpper() == u"S";
        const bool truncar = c.naoArredondar;
        auto TV = [&](Currency x) { return TrataValor(x, manter, truncar); };
        // Reads a column of the item and treats it in one step. Where the raw amount is wanted, as
        // in the GIA adjustments, the code calls item.moeda instead.
        auto tv = [&](const char* coluna) { return TV(item.moeda(QLatin1String(coluna))); };

        // A reference that cannot be read does not refuse the item: the problem is reported but
        // not listed, and the item goes in without it.
        try {
            r.valor("FMITREFCOD_CLI", item.valor("MEITREFERENCIACLCODIGO"))
                .valor("FMITREFDOCUMENTO", item.valor("MEITREFERENCIADOCUMENTO"))
                .valor("FMITREFMELOCAL", item.valor("MEITREFERENCIALOCAL"))
                .valor("FMITREFCOD_OP", item.valor("MEITREFERENCIAOFCODIGO"))
                .valor("FMITREFSERIE", item.valor("MEITREFERENCIASERIE"));
            const db::Value sequencia = item.valor("MEITREFERENCIASEQUENCIA");
            // A null sequence is passed on as null, so an item without a reference does not seem
            // to refer to item 0.
            r.valor("FMITREFSEQUENCIA", sequencia.isNull() ? sequencia : db::Value(sequencia.asInt()));
        } catch (const std::exception& e) {
            ug::TratarExcecaoBanco(QStringLiteral("InserirRegistroItemDctoFiscal"), e, QStringLiteral("1) Referências"));
            // All six are cleared together, including those set before the failure, so that half a
            // reference is never stored.
            for (const char* coluna : {"FMITREFCOD_CLI", "FMITREFDOCUMENTO", "FMITREFMELOCAL", "FMITREFCOD_OP",
                                       "FMITREFSERIE", "FMITREFSEQUENCIA"})
                r.valor(QLatin1String(coluna), db::Value());
        }
        // Kept apart from the block above, so that a failure in the key leaves the six reference
        // columns as they are, and the other way round.
        try {
            r.valor("FMITCHAVEREFERENTE", inicio(item, "MEITCHAVEREFERENTE", 44));
        } catch (const std::exception& e) {
            ug::TratarExcecaoBanco(QStringLiteral("InserirRegistroItemDctoFiscal"), e,
                                   QStringLiteral("2) Chave Referência"));
            r.valor("FMITCHAVEREFERENTE", db::Value());
        }
        // Decided by the item's own BAIXA, so one item can be cancelled inside an invoice that is
        // not.
        const bool cancelado = item.codigo("BAIXA") == u"C";
        // FMITCUSTOMEDIO receives the cost of the whole quantity, not of one unit: 3 pieces at an
        // average of 12.50 are stored as 37.50.
        const Scaled custo = Scaled::multiply(item.valor("QUNATIDADEPRODUTO").asScaled(),
                                              item.valor("MEITCUSTOMEDIO").asScaled(), 6, RoundMode::HalfAwayFromZero);
        // MEITSEQUENCIA ties the row to its invoice item, and with FMNFCODIGO it is how
        // AtualizarApuracaoDocumento finds the row again to set the cost of a return.
        r.valor("FMNFCODIGO", documento)
            .valor("FMITCUSTOMEDIO", custo)
            .valor("MEITSEQUENCIA", item.valor("SEQUENCIA"))
            .valor("PRCODIGO", item.valor("CODIGOPRODUTO"))
            .valor("FMITCFOP", item.valor("COD_NATUREZA"))
            .valor("FMITCANCELADO", cancelado ? QStringLiteral("S") : QStringLiteral("N"));

        // Freight counts unless the series or the operation says no.
        const QString natureza = item.texto("COD_NATUREZA");
        const bool somaFrete = item.codigo("SERIE") != u"CN" && item.codigo("OFSOMARFRETE") != u"N";
        // The freight that counts towards V and the coupon's base. When it is left out here it is
        // 0 in both, but the GIA adjustment below still reads the item's raw freight.
        const Currency F = TV(somaFrete ? item.moeda("MEITFRETERATEADO") : Currency());
        const Currency U = tv("TOTAL_ITEM");
        r.valor("FMITIRBASE", U)
            .valor("FMITIRALIQUOTA", item.valor("OFIRRF"))
            .valor("FMITIRVALOR", item.valor("MEITIR"))
            .valor("FMITCSLLBASE", U)
            .valor("FMITCSLLALIQUOTA", item.valor("OFCSLL"))
            .valor("FMITCSLLVALOR", item.valor("MEITCSLL"));

        const Currency seguro = tv("MEITSEGURORATEADO"), despesas = tv("MEITDESPESASRATEADO"),
                       ipiItem = tv("TOTAL_IPI_ITEM"), st = tv("MEITVALORSUBST"), desconto = tv("MEITDESCONTORATEADO"),
                       fcpST = tv("MEITVALORFCPST");
        // Each term has already been treated, and the sum is treated once more. With freight 10,
        // total 100, insurance 2, expenses 3, IPI 5, ST 8, discount 4 and FCP ST 1, V is 125.
        Currency V = TV(F + U + seguro + despesas + ipiItem + st - desconto + fcpST);
        auto t = [](Currency x) { return TextoValor(x.toScaled()); };
        log(QStringLiteral("rVlrContabil[%1] := Frete[%2] + Total[%3] + Seguro[%4] + Despesas[%5] + IPI[%6] + ST[%7] "
                           "- Desconto[%8] + FCP ST[%9]")
                .arg(t(V), t(F), t(U), t(seguro), t(despesas), t(ipiItem), t(st), t(desconto), t(fcpST)));

        // An import adds its ICMS and import tax.
        if (natureza.size() > 1 && natureza[1] == u'3') {
            log(QStringLiteral("Nota de Importação"));
            // Natures such as "03102", with "3" as second character, come here; the size test
            // before it keeps a blank or one-character nature from being indexed. A V of 125 with
            // 18 of ICMS and 14 of import tax becomes 157.
            V = V + tv("ICMS_VALOR") + tv("MEITIMPIMPOSTO");
        }

        // ICMS CST: the product's origin and the operation's situation.
        const QString codTrib = item.texto("COD_TRIB");
        const QString origem = item.texto("PRORIGEMFISCAL");
        // Origin "1" with situation "00" gives "100". A product without an origin, or not
        // registered, adds nothing in front, so the code is then just "00".
        QString cst = origem + codTrib;
        // For an invoice dated before 2013 the origins 3, 4 and 5 are written as 0, 6 as 1 and 7
        // as 2, so "500" becomes "000". Other origins are left as they are.
        if (nota.valor("DATA").asDate() < QDate(2013, 1, 1)) {
            if (origem == u"3" || origem == u"4" || origem == u"5")
                cst = u'0' + codTrib;
            else if (origem == u"6")
                cst = u'1' + codTrib;
            else if (origem == u"7")
                cst = u'2' + codTrib;
        }
        // Placed after the date rule so that it wins over it: on series "RZ" the origin digit is 0
        // whatever the product and the date say.
        if (item.codigo("SERIE") == u"RZ")
            cst = u'0' + codTrib;

        ImpostoICMS icms;
        // The ST amounts go in with the item's figures, and what the structure holds after the
        // call is what gets stored.
        icms.rBaseST = tv("MEITBASESUBST");
        icms.rValorST = tv("MEITVALORSUBST");
        ApurarImpostoICMS(c.conversao, item, icms, V,
                          {item.texto("OFENQUADRAICMS"), cst, item.texto("OFENQUADRAICMSRED"), item.moeda("PERC_CALC")});
        // Stored before the cancellation step, which changes `icms` but no longer touches these
        // five columns.
        r.valor("FMITICMSPERCDIF", icms.rPercentualDiferimento)
            .valor("FMITICMSVALOROP", TV(icms.rValorOperacao))
            .valor("FMITICMSVALORDIF", TV(icms.rValorDiferido))
            .valor("FMITICMSSTBASE", TV(icms.rBaseST))
            .valor("FMITICMSSTVALOR", TV(icms.rValorST));

        // Comes after the ICMS step and receives V and the operation's own classification and CST.
        ImpostoIPI ipi;
        ApurarImpostoIPI(item, ipi, V, item.texto("OFENQUADRAIPI"), item.texto("OFCSTIPI"));
        r.valor("FMITIPIVALOROBS", ipi.rValorObs);

        // A return of ST books none.
        if (nota.codigo("TIPO_OP") == u"C" && natureza == u"06603")
            r.valor("FMITICMSSTBASE", Currency()).valor("FMITICMSSTVALOR", Currency());

        // Future delivery, consignment and coupon references.
        ValoresEntregaFutura v{V,          Currency(),   icms.rBase, icms.rValor, icms.rIsento,
                               icms.rOutras, ipi.rBase, ipi.rValor, ipi.rIsento, ipi.rOutras};
        // The call works on `v`, and the next lines copy the figures back so that every later step
        // sees the adjusted amounts. The observation lands in the converter's shared text, which
        // ObservacaoLinha hands on when the book lines are written.
        VendaEntregaFutura(c.conversao.consultas, nota, v, c.conversao.sObservacaoReferencia);
        V = v.valorContabil;
        icms.rBase = v.icmsBase, icms.rValor = v.icmsValor, icms.rIsento = v.icmsIsento, icms.rOutras = v.icmsOutras;
        ipi.rBase = v.ipiBase, ipi.rValor = v.ipiValor, ipi.rIsento = v.ipiIsento, ipi.rOutras = v.ipiOutras;

        // A cancelled item books no amounts; ST, deferral and managerial values stay.
        if (cancelado) {
            log(QStringLiteral("Nota Cancelada vai zerar valores"));
            // Zeroed before the grouping, so a cancelled item has no base and falls into the group
            // of rate 0 for its CST and nature, instead of the group of the rate it had.
            V = Currency();
            icms.rBase = icms.rAliquota = icms.rValor = icms.rIsento = icms.rOutras = Currency();
            ipi.rBase = ipi.rAliquota = ipi.rValor = ipi.rIsento = ipi.rOutras = Currency();
        }

        // An item whose base is under a cent keeps no rate; it is grouped by the rate
        // it keeps, so that its group number names the one book line it sums into.
        const bool comBase = ug::Trunc2Casas(icms.rBase) > Currency();
        r.valor("FMAGRUPA", TotalizarApuracaoItem(cst, natureza, mensagens, comBase ? icms.rAliquota : Currency()));

        // V is stored as VendaEntregaFutura and the cancellation left it, while the managerial
        // value still comes from `v` and so survives a cancellation.
        r.valor("FMITVALORCONTABIL", V)
            .valor("FMITVALORCONTABILGERENCIAL", v.valorContabilGerencial)
            .valor("FMITICMSBASE", TV(icms.rBase))
            .valor("FMITICMSALIQUOTA", comBase ? db::Value(icms.rAliquota) : db::Value())
            .valor("FMITICMSVALOR", icms.rValor)
            .valor("FMITICMSISENTO", icms.rIsento)
            .valor("FMITICMSOUTRAS", icms.rOutras);

        // The unrounded amounts the operation adds to the GIA's adjustments.
        Currency J;
        // Each pair names the operation's flag and the amount it adds. With only the IPI and ST
        // flags at "S", an IPI of 5 and an ST of 8 give J = 13.
        const std::pair<const char*, Currency> ajustes[] = {
            {"OFGIASOMAIPIEXCLUIDAS", item.moeda("TOTAL_IPI_ITEM")},
            {"OFGIASOMASTEXCLUIDAS", item.moeda("MEITVALORSUBST")},
            {"OFGIASOMADESPESASSEXCLUIDAS", item.moeda("MEITDESPESASRATEADO")},
            {"OFGIASOMAVALORCONTABIL", V},
            {"OFGIASOMAFRETEEXCLUIDAS", item.moeda("MEITFRETERATEADO")},
            {"OFGIASOMASEGUROEXCLUIDAS", item.moeda("MEITSEGURORATEADO")}};
        for (const auto& [flag, valor] : ajustes)
            if (item.codigo(QLatin1String(flag)) == u"S")
                J += valor;
        Currency O;
        // The number selects the formula. With V = 125, an ICMS base of 100, nothing exempt and J
        // = 13, choice 1 gives 12, choice 2 gives 25, choice 3 gives -87 and choice 4 gives 125.
        // Negative results are kept, and any other number leaves 0.
        switch (item.valor("OFGIAOUTRAS").asInt()) {
        case 1: O = V - (icms.rBase + icms.rIsento + J); break;
        case 2: O = V - icms.rBase; break;
        case 3: O = J - icms.rBase; break;
        case 4: O = V; break;
        default: break;
        }
        r.valor("FMITGIAVALORAJUSTES", J).valor("FMITGIAVALOROUTRAS", O);

        // As with ICMS, an IPI base under a cent keeps no rate. The null does not disturb the book
        // line, which takes the highest rate of its group and so passes over nulls.
        r.valor("FMITIPIBASE", TV(ipi.rBase))
            .valor("FMITIPIALIQUOTA", ug::Trunc2Casas(ipi.rBase) > Currency() ? db::Value(ipi.rAliquota) : db::Value())
            .valor("FMITIPIVALOR", ipi.rValor)
            .valor("FMITIPIISENTO", ipi.rIsento)
            .valor("FMITIPIOUTRAS", ipi.rOutras);

        const Contribuicao pis = contribuicao(item, tv("MEITBASEPIS"), "OFCALCPISBASE", "OFPERCPISDESQNAOCUMULATIVO",
                                              "MEITPISALIQ", "OFCSTPIS", tv("MEITPIS"), cancelado);
        const Contribuicao cofins =
            contribuicao(item, tv("MEITBASECOFINS"), "OFCALCCOFINSBASE", "OFPERCCOFINSDESQNAOCUMULATIVO",
                         "MEITCOFINSALIQ", "OFCSTCOFINS", ug::Trunc2Casas(item.moeda("MEITCOFINS")), cancelado);
        r.valor("FMITPISBASE", pis.base)
            .valor("FMITPISALIQUOTA", pis.aliquota)
            .valor("FMITPISVALOR", pis.valor)
            .valor("FMITCOFINSBASE", cofins.base)
            .valor("FMITCOFINSALIQUOTA", cofins.aliquota)
            .valor("FMITCOFINSVALOR", cofins.valor);

        // FMITCSTICMS has to be the same `cst` that was given to TotalizarApuracaoItem:
        // AbrirApuracaoItens groups by the group number and by this column, so a difference would
        // spread one number over several book lines.
        r.valor("FMITBASEIRRF", tv("MEITBASEIRRF"))
            .valor("FMITVALORIRRF", tv("MEITIRSUB"))
            .valor("FMITBASEINSS", tv("MEITBASEINSS"))
            .valor("FMITVALORINSS", tv("MEITINSSSUB"))
            .valor("FMITBASEISSQN", tv("MEITBASEISSQN"))
            .valor("FMITVALORISSQN", tv("MEITVALORISSQN"))
            .valor("FMITVALORSERVICOS", tv("MEITVALORBRUTOSERVICO"))
            .valor("FMITCSTICMS", cst)
            .valor("FMITCSTIPI", item.valor("OFCSTIPI"))
            .valor("FMITCSTPIS", item.valor("OFCSTPIS"))
            .valor("FMITCSTCOFINS", item.valor("OFCSTCOFINS"));

        // A coupon takes PIS and COFINS from the product's fiscal classification.
        if (nota.codigo("SERIE_DOC") == u"03" && nota.codigo("MEMODELO") == u"2D") {
            // Finds the AFVC1201 row through the product's CLASSIFICACAO_FISCAL; the four lookups
            // below share this condition and its parameter.
            const QString classificacao = QStringLiteral(
                "where CODIGO = (select CLASSIFICACAO_FISCAL from ACEC1101 where CODIGO = :produto)");
            const db::Params produto = {{"produto", item.texto("CODIGOPRODUTO")}};
            const Currency flpis = Currency::fromScaled(
                ug::CarregaNumero(QStringLiteral("FLPIS"), QStringLiteral("AFVC1201"), classificacao, produto));
            const Currency flcofins = Currency::fromScaled(
                ug::CarregaNumero(QStringLiteral("FLCOFINS"), QStringLiteral("AFVC1201"), classificacao, produto));
            r.valor("FMITPISALIQUOTA", flpis)
                .valor("FMITCOFINSALIQUOTA", flcofins)
                .valor("FMITCSTPIS",
                       ug::CarregaDado(QStringLiteral("FLCSTPIS"), QStringLiteral("AFVC1201"), classificacao, produto))
                .valor("FMITCSTCOFINS", ug::CarregaDado(QStringLiteral("FLCSTCOFINS"), QStringLiteral("AFVC1201"),
                                                        classificacao, produto));
            // Total plus freight less the apportioned discount, with no insurance, expenses or
            // taxes: 100 + 10 - 4 = 106.
            const Currency base = TV(item.moeda("TOTAL_ITEM") + F) - tv("MEITDESCONTORATEADO");
            // A zero rate leaves the base that was set above from the item; the value computed
            // below is then 0 all the same.
            if (!flpis.isZero())
                r.valor("FMITPISBASE", base);
            if (!flcofins.isZero())
                r.valor("FMITCOFINSBASE", base);
            // The bases are read back from the record, so this has to follow the two conditions
            // above. With a rate of 1.65 and a base of 106, the PIS value is 1.7490.
            r.valor("FMITPISVALOR", percentual(flpis, r.valor("FMITPISBASE").asCurrency()))
                .valor("FMITCOFINSVALOR", percentual(flcofins, r.valor("FMITCOFINSBASE").asCurrency()));
        }

        // FMITVALORDESCONTO joins MEITVALORDESCONTO and the apportioned discount, while V was
        // lowered by the apportioned part alone.
        r.valor("MEITCFOP", item.valor("MEITCFOP"))
            .valor("FMITINDMOVIMENTO", item.valor("IND_MOV"))
            .valor("FMITUNIDADE", item.valor("UNIDADE_MEDIDA"))
            .valor("FMITQUANTIDADE", item.valor("QUNATIDADEPRODUTO"))
            .valor("FMITVALORMERCADORIAS", U)
            .valor("FMITVALORDESCONTO", tv("MEITVALORDESCONTO") + desconto)
            .valor("FMITNATBCCREDITO", item.valor("OFNATBCCRED"))
            .valor("FMITINDORIGCREDITO", IndicadorOrigemCredito(natureza))
            .valor("FMITCONTACONTABIL", item.valor("CTA_CONTABIL"));

        // A cancelled item again: this also undoes the coupon's amounts.
        if (cancelado) {
            log(QStringLiteral("FMITCANCELADO = \"S\""));
            for (const char* coluna : {"FMITPISBASE", "FMITPISALIQUOTA", "FMITPISVALOR", "FMITCOFINSBASE",
                                       "FMITCOFINSALIQUOTA", "FMITCOFINSVALOR"})
                r.valor(QLatin1String(coluna), Currency());
        }

        // Eight columns whose names differ only in the prefix: MEITVALORFCPST feeds
        // FMITVALORFCPST. A name added here must also be in ColunasItem and in the select of
        // AbrirItensNota.
        for (const char* coluna : {"VALORICMSUFDEST", "VALORICMSUFREMET", "VALORICMSFCPDEST", "ALIQICMSUFDEST",
                                   "ALIQFCPICMSUFDEST", "BASEFCPST", "PERCFCPST", "VALORFCPST"})
            r.valor(QStringLiteral("FMIT") + QLatin1String(coluna), item.valor(QStringLiteral("MEIT") + QLatin1String(coluna)));

        // A failed insert undoes itself; the invoice's unit decides the rest.
        inserir(r, log);
    } catch (const std::exception& e) {
        // The failure is listed and the function returns normally, so the caller goes on with the
        // next item; the list's growth undoes the invoice at the end.
        falha(QStringLiteral("InserirRegistroItemDctoFiscal"), QStringLiteral("Falha ao Inserir Item do Dcto Fiscal - "),
              e, r.instrucaoComValores(), mensagens);
    }
}

// Gives the number of the item's group, creating the group when it is new. Items of CST "000" and
// nature "05102" at 18, 12 and 18 percent get the numbers 1, 2 and 1. Despite the name no amount
// is added here; the sums come later from AbrirApuracaoItens.
int TotalizarApuracaoItem(const QString& cst, const QString& cfop, QStringList& mensagens, Currency aliquota)
{
    Rastro log(MarcaGrupo);
    db::ClientDataSet& grupos = frame::dmCtb->cdsLFApuracao;
    // The filter refers to this function's own variables and the dataset is shared, so it has to
    // be removed on every way out; left in place it would read variables that no longer exist.
    struct SemFiltro {
        db::ClientDataSet& d;
        ~SemFiltro()
        {
            d.onFilterRecord = nullptr;
            d.setFiltered(false);
        }
    } semFiltro{grupos};
    try {
        // Both forms of a nature have to meet in the same group: "05102" is compared and stored as
        // "5102", and a four-character one as it is.
        const QString chave = cfop.size() == 5 ? cfop.right(4) : cfop;
        grupos.onFilterRecord = [&](db::DataSet& d) {
            return d.fieldByName(QStringLiteral("CST_ICMS")).asString() == cst &&
                   d.fieldByName(QStringLiteral("CFOP")).asString() == chave &&
                   d.fieldByName(QStringLiteral("ALIQ_ICMS")).asCurrency() == aliquota;
        };
        grupos.setFiltered(true);
        // With the filter on, only rows of the same CST, nature and rate are visible, so any row
        // left is the group looked for.
        if (!grupos.isEmpty()) {
            grupos.first();
            return int(grupos.fieldByName(QStringLiteral("SEQ")).asInteger());
        }
        // The filter has to be off before counting: with it on, recordCount would see none of the
        // other groups and every new group would be number 1.
        grupos.setFiltered(false);
        const int seq = grupos.recordCount() + 1;
        grupos.append();
        grupos.fieldByName(QStringLiteral("SEQ")).setValue(seq);
        grupos.fieldByName(QStringLiteral("CST_ICMS")).setValue(cst);
        grupos.fieldByName(QStringLiteral("CFOP")).setValue(chave);
        grupos.fieldByName(QStringLiteral("ALIQ_ICMS")).setValue(aliquota);
        grupos.post();
        return seq;
    } catch (const std::exception& e) {
        // Drops a row that was appended but not posted, so the shared dataset is not left in edit
        // mode for the next item.
        if (grupos.isActive() && grupos.isEditing())
            grupos.cancel();
        falha(QStringLiteral("TotalizarApuracaoItem"), QStringLiteral("Falha ao Totalizar Apuracao do Item - "), e,
              QString(), mensagens);
        // 0 is no group number, as numbering starts at 1. The item is still written with it, but
        // the listed failure undoes the whole document.
        return 0;
    }
}

// Sums the stored items into one row for each book line: same group number, ICMS rate, CST and
// nature. The caller closes the query.
void AbrirApuracaoItens(db::Query& q, int documento)
{
    static const char* const somas[] = {
        "FMITICMSISENTO", "FMITICMSOUTRAS", "FMITICMSSTBASE", "FMITICMSSTVALOR", "FMITIPIISENTO", "FMITIPIOUTRAS",
        "FMITPISBASE", "FMITPISVALOR", "FMITCOFINSBASE", "FMITCOFINSVALOR", "FMITBASEIRRF", "FMITVALORIRRF",
        "FMITBASEINSS", "FMITVALORINSS", "FMITBASEISSQN", "FMITVALORISSQN", "FMITGIAVALORAJUSTES",
        "FMITGIAVALOROUTRAS", "FMITVALORICMSUFDEST", "FMITVALORICMSUFREMET", "FMITVALORICMSFCPDEST",
        "FMITVALORFCPST", "FMITBASEFCPST"};
    QStringList colunas;
    // Each name becomes a sum under its own name, such as "sum(ite.FMITPISBASE) as FMITPISBASE",
    // which is how the line writers then read it.
    for (const char* c : somas)
        colunas << QStringLiteral("sum(ite.%1) as %1").arg(QLatin1String(c));
    q.close();
    // What is not part of the group is taken with max, because the line holds a single value:
    // items at 5 and 10 percent of IPI give a line with rate 10 and the sum of both IPI values.
    // The order is group number, rate, CST and nature.
    q.setSql(QStringLiteral(
                 "select ite.FMNFCODIGO, ite.FMAGRUPA, ite.FMITICMSALIQUOTA as ICMS_ALIQUOTA, ite.FMITCSTICMS, "
                 "op.COD_NATUREZA,\n"
                 " max(ite.FMITIPIALIQUOTA) as IPI_ALIQUOTA, max(ite.FMITCSTIPI) as FMITCSTIPI, "
                 "max(op.CTA_CONTABIL) as CTA_CONTABIL, max(op.SERVICO) as SERVICO, "
                 "max(ite.FMITPISALIQUOTA) as FMITPISALIQUOTA, max(ite.FMITCOFINSALIQUOTA) as FMITCOFINSALIQUOTA,\n"
                 " sum(ite.FMITVALORCONTABIL) as TOTAL_ITEM, sum(ite.FMITICMSBASE) as ICMS_BASE, "
                 "sum(ite.FMITICMSVALOR) as ICMS_VALOR, sum(ite.FMITIPIBASE) as IPI_BASE, "
                 "sum(ite.FMITIPIVALOR) as IPI_VALOR, sum(ite.FMITIPIVALOROBS) as IPI_VALOROBS,\n %1\n"
                 "from ALFM20IT ite\n"
                 "left outer join AFVC0901 op on ite.MEITCFOP = op.COD_OP\n"
                 "where ite.FMNFCODIGO = :FMNFCODIGO\n"
                 "group by ite.FMNFCODIGO, ite.FMAGRUPA, ite.FMITICMSALIQUOTA, ite.FMITCSTICMS, op.COD_NATUREZA\n"
                 "order by 2, 3, 4, 5")
                 .arg(colunas.join(QStringLiteral(", "))));
    q.setParam(QStringLiteral("FMNFCODIGO"), documento);
    q.open();
}

// The percentage is applied to the ICMS base, or to the total when there is no base. At 6 percent,
// a base of 1000 gives 60; a base of 0 with a total of 500 gives 30. A percentage of 0 or less, or
// neither amount above 0, gives 0.
Currency DiferencialICMS(Currency p, Currency base, Currency total)
{
    if (p <= Currency())
        return {};
    if (base > Currency())
        return percentual(p, base);
    if (total > Currency())
        return percentual(p, total);
    return {};
}

QString ObservacaoLinha(ConversaoNotaItens& c, const LinhaConversao& grupo, const LinhaConversao& nota)
{
    // For this kind of return the items are stored with ST base and value 0, so the invoice's own
    // ST amounts are told in the observation instead.
    const bool devolucaoST = nota.codigo("TIPO_OP") == u"C" && nota.texto("COD_NATUREZA") == u"06603";
    const QString sufixo =
        devolucaoST ? QStringLiteral("Base  ST R$ ") + TextoValor(nota.valor("SUBST_TRIB").asScaled()) +
                          QStringLiteral(" Valor ST R$ ") + TextoValor(nota.valor("ICMS_SUBST").asScaled())
                    : RetornaObservacaoDocumento(c.conversao.consultas, grupo, nota, c.conversao.sObservacaoReferencia);
    // The column holds 500 characters and the invoice's note as many: a long note
    // gives way to the line's own amounts rather than refusing the invoice.
    constexpr qsizetype largura = 500;
    // An observation of 80 characters leaves 420 for the invoice's note. When the observation
    // alone passes 500, max keeps the length from going negative, the note disappears and the
    // final cut shortens the observation.
    const QString observacao = nota.texto("OBSERVACAO_NF").left(std::max<qsizetype>(0, largura - sufixo.size()));
    return (observacao + sufixo).left(largura);
}

// Gives the accounting history for exits only, and only while the HistoricoLivroFiscal setting is
// not "N"; otherwise the text is empty. The unnamed last argument has no effect.
QString RetornaHistorico(const QString& movimento, const QString& operacao, const QString& emitente,
                         const QString& documento, int)
{
    try {
        if (movimento.trimmed().toUpper() != u"S" || ug::dmGlobal->HistoricoLivroFiscal().trimmed().toUpper() == u"N")
            return {};
        return frame::dmCtb->RetornaLFHistoricoContabil(QString(), operacao, emitente, documento);
    } catch (const std::exception& e) {
        // An abort goes on upwards. Any other failure costs only the history text: the line is
        // written with it blank and the document is not counted as failed.
        if (ug::OperacaoAbortada(e))
            throw;
        return {};
    }
}

namespace {

// The first SPED observation of the document's items in the group: same rate
// (none read as 0), CST and CFOP of the item's operation.
QString ObservacaoSPED(int documento, const LinhaConversao& grupo)
{
    // Items whose operation has no observation are passed over, and the lowest FMITCODIGO wins,
    // which is the item written first. The rate is compared with null as 0 on both sides, since an
    // item without a base is stored with a null rate.
    const db::Value obs = ug::dmGlobal->Database1.scalar(
        QStringLiteral("select first 1 op.OFOBSSPED from ALFM20IT ite join AFVC0901 op on op.COD_OP = ite.MEITCFOP "
                       "where ite.FMNFCODIGO = :d and coalesce(ite.FMITICMSALIQUOTA, 0) = :aliquota and "
                       "ite.FMITCSTICMS = :cst and op.COD_NATUREZA = :cfop and trim(coalesce(op.OFOBSSPED, '')) <> '' "
                       "order by ite.FMITCODIGO"),
        {{QStringLiteral("d"), documento},
         {QStringLiteral("aliquota"), grupo.moeda("ICMS_ALIQUOTA")},
         {QStringLiteral("cst"), grupo.valor("FMITCSTICMS")},
         {QStringLiteral("cfop"), grupo.valor("COD_NATUREZA")}});
    return obs.isNull() ? QString() : obs.asString();
}

// The active company for IAUX2; without the company dataset open on its row
// (none activated) the run stops.
int EmpresaDaLinha()
{
    // IAUX2 tells the companies' lines apart, and ConversoesAnteriores relies on it to leave
    // another company's documents alone, so a line must not be written without an active company.
    if (!ug::dmGlobal->quEmpresa.isActive() || ug::dmGlobal->quEmpresa.isEmpty())
        ug::MostraAviso(QStringLiteral("Aviso: operação abortada.\rEmpresa Processada não foi Ativada!"), true);
    return ug::dmGlobal->iEmpresaAtiva;
}

// The document's groups open on QuMovApu (traced) for a line writer, closed
// however the writer ends.
class GruposDoDocumento {
public:
    GruposDoDocumento(db::Query& q, int documento, const Rastro& log) : m_q(q)
    {
        AbrirApuracaoItens(m_q, documento);
        log(ug::GetSQLtextComParametros(m_q));
    }
    ~GruposDoDocumento() { m_q.close(); }
    // A copy would close the query when destroyed, while the writer may still be walking through
    // its rows.
    GruposDoDocumento(const GruposDoDocumento&) = delete;
    GruposDoDocumento& operator=(const GruposDoDocumento&) = delete;

private:
    db::Query& m_q;
};

// What a book line takes from its group and the columns the conversion leaves
// unused, alike for an invoice's line and a transport document's.
void ValoresDoGrupo(RegistroLivro& r, int documento, const LinhaConversao& grupo)
{
    // The first name is the book line's column and the second the one read from the group's row.
    // Both writers call this before setting their own columns, so a value a writer sets afterwards
    // is the one that stands.
    static const std::pair<const char*, const char*> doGrupo[] = {
        {"FMAGRUPA", "FMAGRUPA"},         {"CODIGO_FISCAL", "COD_NATUREZA"}, {"ALIQ_ICMS", "ICMS_ALIQUOTA"},
        {"VL_ICMS", "ICMS_VALOR"},        {"VL_ISENTO", "FMITICMSISENTO"},   {"VL_OUTRAS", "FMITICMSOUTRAS"},
        {"ALIQ_IPI", "IPI_ALIQUOTA"},     {"VALOR_IPI", "IPI_VALOR"},        {"ISENTO_IPI", "FMITIPIISENTO"},
        {"OUTRAS_IPI", "FMITIPIOUTRAS"},  {"FMPISBC", "FMITPISBASE"},        {"FMPISVLR", "FMITPISVALOR"},
        {"FMCOFINSBC", "FMITCOFINSBASE"}, {"FMCOFINSVLR", "FMITCOFINSVALOR"}, {"FMCSTICMS", "FMITCSTICMS"}};
    r.valor("FMNFCODIGO", documento);
    for (const auto& [coluna, origem] : doGrupo)
        r.valor(QLatin1String(coluna), grupo.valor(QLatin1String(origem)));
    // These columns are given empty text or 0 because a column left alone in a RegistroLivro would
    // be inserted as null.
    for (const char* texto : {"A_NF", "SAUX3", "CODIGO_MSG", "FMHISTORICOISS", "CRCODIGO"})
        r.valor(QLatin1String(texto), QString());
    for (const char* zero : {"AUX2", "RAUX1", "LCSEQUENCIA", "HCCODIGO"})
        r.valor(QLatin1String(zero), 0);
}

// An update or a return cost's statement, traced with its values first.
void executar(const Rastro& log, const QString& instrucao, const db::Params& valores)
{
    log(InstrucaoComValores(instrucao, valores));
    ug::dmGlobal->Database1.execute(instrucao, valores);
}

}  // namespace

// Writes one book line for each group of the document's items. It runs after the last item, since
// the groups are read from ALFM20IT.
void GravarRegistrosApuracaoItens(ConversaoNotaItens& c, int documento, const LinhaConversao& nota,
                                  QStringList& mensagens)
{
    Rastro log(MarcaLinhas);
    const GruposDoDocumento grupos(c.QuMovApu, documento, log);
    const LinhaDataSet grupo(c.QuMovApu);
    const QString es = nota.codigo("ENTRADA_SAIDA");
    const QDate data = nota.valor("DATA").asDate();
    const QDate dataSaida = nota.valor("DATA_SAIDA").asDate();
    // Taken from the invoice's operation, not from the items', and so read once for all the lines.
    const Currency pDiferencial = Currency::fromScaled(
        ug::CarregaNumero(QStringLiteral("OFICMSDIFERENCIAL"), QStringLiteral("AFVC0901"),
                          QStringLiteral("where COD_OP = :op"), {{QStringLiteral("op"), nota.valor("OPERACAO_DOC")}}));
    const bool checked = c.naoArredondar;
    // The first name selects the rounding rule and the second the group's sum it is applied to.
    auto arredondado = [&](const char* coluna, const char* origem) {
        return ArredondaColuna(QLatin1String(coluna), grupo.moeda(QLatin1String(origem)), checked);
    };
    for (; !c.QuMovApu.eof(); c.QuMovApu.next()) {
        RegistroLivro r(TabelaLivro::Linha, Escritor::Nota);
        try {
            r.valor("FMOBSSPED", ObservacaoSPED(documento, grupo));
            r.valor("IAUX2", EmpresaDaLinha());
            ValoresDoGrupo(r, documento, grupo);
            // Document data is repeated on every line, while the amounts belong to the group.
            // OPERACAO is the invoice's operation, whereas CODIGO_FISCAL, set in ValoresDoGrupo,
            // is the nature of the items' operation, so the lines of one invoice can differ in it.
            r.valor("FILIAL", nota.valor("LOCAL_DOC"))
                .valor("OPERACAO", nota.valor("OPERACAO_DOC"))
                .valor("EMITENTE", nota.valor("COD_CLI"))
                .valor("SERIE", RetornaSerieLivroFiscal(nota.texto("SERIE_DOC")))
                .valor("NUMERO_DOCUMENTO", nota.valor("DOCUMENTO"))
                .valor("DATA_MOV_ENT", dataHora(DataMovimento(es, data, dataSaida)))
                .valor("DATA_DOC_FIS", dataHora(DataDocumento(es, data, dataSaida)))
                .valor("TIPO_MOVIMENTO_ESC", nota.valor("ENTRADA_SAIDA"))
                .valor("FMCANCELADO", Cancelado(nota.texto("OPERACAOP")))
                .valor("VALOR_CONTABIL", arredondado("VALOR_CONTABIL", "TOTAL_ITEM"))
                .valor("BASE_CALCULO", arredondado("BASE_CALCULO", "ICMS_BASE"))
                .valor("BASE_CALCULO_IPI", arredondado("BASE_CALCULO_IPI", "IPI_BASE"))
                .valor("FMIPIVALOROBS", grupo.valor("IPI_VALOROBS"))
                .valor("ESTADO", nota.valor("UF"))
                .valor("AUX1", TipoLinha(grupo.texto("SERVICO")))
                .valor("RBASE_SUBSTITUICAO", arredondado("RBASE_SUBSTITUICAO", "FMITICMSSTBASE"))
                .valor("RICMS_SUBSTITUICAO", arredondado("RICMS_SUBSTITUICAO", "FMITICMSSTVALOR"))
                .valor("CODIGO_CONTABIL", grupo.valor("CTA_CONTABIL"))
                .valor("FMHISTORICO", RetornaHistorico(es, nota.texto("OPERACAO_DOC"), nota.texto("COD_CLI"),
                                                       nota.texto("DOCUMENTO"), 0))
                .valor("ESPECIE", RetornaEspecieDocumento(nota.texto("SERIE_DOC"), nota.texto("MEMODELO")))
                .valor("FMICMSDIFERENCIAL",
                       DiferencialICMS(pDiferencial, grupo.moeda("ICMS_BASE"), grupo.moeda("TOTAL_ITEM")))
                .valor("FMOBSERVACAO", ObservacaoLinha(c, grupo, nota))
                .valor("FMFRETE", nota.valor("FRETE1_2"))
                .valor("FMNFESERIE", nota.valor("MENFESERIE"))
                .valor("FMMODELO", nota.valor("MEMODELO"))
                .valor("FMPISALIQ", grupo.valor("FMITPISALIQUOTA"))
                .valor("FMCOFINSALIQ", grupo.valor("FMITCOFINSALIQUOTA"))
                .valor("FMINDNATFRT", nota.valor("MEINDNATFRT"))
                .valor("GIAVALORAJUSTES", grupo.valor("FMITGIAVALORAJUSTES"))
                .valor("GIAVALOROUTRAS", grupo.valor("FMITGIAVALOROUTRAS"))
                .valor("FMVALORICMSUFDEST", grupo.valor("FMITVALORICMSUFDEST"))
                .valor("FMVALORICMSUFREMET", grupo.valor("FMITVALORICMSUFREMET"))
                .valor("FMVALORFCPICMS", grupo.valor("FMITVALORICMSFCPDEST"))
                .valor("FMVALORFCPST", grupo.valor("FMITVALORFCPST"))
                .valor("FMBASEFCPST", grupo.valor("FMITBASEFCPST"));
            inserir(r, log);
        } catch (const std::exception& e) {
            const QString chave =
                QStringLiteral("[Gravar Registros Apuracao Itens] Erro: \rEntrada ou Saída:%1\rFilial:%2\rOperação:%3"
                               "\rEmitente:%4\rSerie:%5\rDocumento:%6\r\r")
                    .arg(nota.valor("ENTRADA_SAIDA").asString(), nota.valor("LOCAL_DOC").asString(),
                         nota.valor("OPERACAO_DOC").asString(), nota.valor("COD_CLI").asString(),
                         nota.valor("SERIE_DOC").asString(), nota.valor("DOCUMENTO").asString());
            // The message carries the invoice's whole key, and the loop goes on to the next group,
            // so each line that fails is reported.
            falha(QStringLiteral("GravarRegistrosApuracaoItens"), chave, e, r.instrucaoComValores(), mensagens);
        }
    }
}

// Serves invoices and transport documents. It first writes the tax totals, summed from the items
// and not from the already rounded lines, and then, for a return, the cost of each item.
void AtualizarApuracaoDocumento(ConversaoNotaItens& c, int documento, QStringList& mensagens)
{
    Rastro log(MarcaTotais);
    const db::Params doc = {{QStringLiteral("FMNFCODIGO"), documento}};
    // The totals in the update's order, each the sum that feeds it.
    static const std::pair<const char*, const char*> totais[] = {
        {"FMNFICMSBASE", "sum(ite.FMITICMSBASE)"},
        {"FMNFICMSVALOR", "sum(ite.FMITICMSVALOR)"},
        {"FMNFICMSSTBASE", "sum(ite.FMITICMSSTBASE)"},
        {"FMNFICMSSTVALOR", "sum(ite.FMITICMSSTVALOR)"},
        {"FMNFIPIVALOR", "sum(ite.FMITIPIVALOR)"},
        {"FMNFPISBASE", "sum(case when coalesce(op.OFCALCPIS, '') <> 'S' then ite.FMITPISBASE end)"},
        {"FMNFPISVALOR", "sum(case when coalesce(op.OFCALCPIS, '') <> 'S' then ite.FMITPISVALOR end)"},
        {"FMNFPISVALORRET", "sum(case when op.OFCALCPIS = 'S' then ite.FMITPISVALOR end)"},
        {"FMNFCOFINSBASE", "sum(case when coalesce(op.OFCALCCOFINS, '') <> 'S' then ite.FMITCOFINSBASE end)"},
        {"FMNFCOFINSVALOR", "sum(case when coalesce(op.OFCALCCOFINS, '') <> 'S' then ite.FMITCOFINSVALOR end)"},
        {"FMNFCOFINSVALORRET", "sum(case when op.OFCALCCOFINS = 'S' then ite.FMITCOFINSVALOR end)"},
        {"FMNFISSVALOR", "sum(ite.FMITVALORISSQN)"}};
    // Declared outside the try so that the message can show the update; it stays empty when the
    // failure came before the statement was built.
    QString instrucaoTotais;
    try {
        QStringList somas, atribuicoes;
        // An operation with OFCALCPIS "S" sends its PIS value to the column ending in RET and its
        // base nowhere. With one item of 1.65 without the flag and one of 3.30 with it,
        // FMNFPISVALOR is 1.65 and FMNFPISVALORRET is 3.30. COFINS follows OFCALCCOFINS in the
        // same way.
        for (const auto& [coluna, soma] : totais) {
            // A document without items totals 0.
            somas << QStringLiteral("coalesce(%1, 0) as %2").arg(QLatin1String(soma), QLatin1String(coluna));
            atribuicoes << QStringLiteral("%1 = :%1").arg(QLatin1String(coluna));
        }
        db::Query& q = c.QuMovApu;
        struct Fechar {
            db::Query& q;
            ~Fechar() { q.close(); }
        } fechar{q};
        q.close();
        q.setSql(QStringLiteral("select %1\nfrom ALFM20IT ite\nleft outer join AFVC0901 op on op.COD_OP = ite.MEITCFOP\n"
                                "where ite.FMNFCODIGO = :FMNFCODIGO")
                     .arg(somas.join(QStringLiteral(", "))));
        q.setParam(QStringLiteral("FMNFCODIGO"), documento);
        log(ug::GetSQLtextComParametros(q));
        q.open();
        // Starts from the document's key, so the list binds both the values set and the where
        // clause of the update.
        db::Params valores = doc;
        for (const auto& [coluna, soma] : totais) {
            const QString nome = QLatin1String(coluna);
            // Rounded under the column's own name, so each entry of `totais` also needs a rule in
            // ArredondaColuna; without one the update is listed as failed.
            valores.emplace_back(nome, ArredondaColuna(nome, q.fieldByName(nome).asCurrency(), c.naoArredondar));
        }
        const QString instrucao = QStringLiteral("update ALFM20NF set %1 where FMNFCODIGO = :FMNFCODIGO")
                                      .arg(atribuicoes.join(QStringLiteral(", ")));
        instrucaoTotais = InstrucaoComValores(instrucao, valores);
        executar(log, instrucao, valores);
    } catch (const std::exception& e) {
        falha(QStringLiteral("AtualizarApuracaoDocumento"), QStringLiteral("Falha ao Atualizar Apuracao do Documento - "),
              e, instrucaoTotais, mensagens);
    }

    // Return costs: the referenced item's average cost for the quantity returned.
    const QString tipo = ug::CarregaDado(
        QStringLiteral("TIPO_OP"), QStringLiteral("AFVC0901"),
        QStringLiteral("where COD_OP = (select MEOPERACAO from ALFM20NF where FMNFCODIGO = :FMNFCODIGO)"), doc);
    // Only operations of type "D" have return costs. This part runs even when the totals above
    // failed, so its own failures are reported too.
    if (tipo.trimmed().toUpper() != u"D")
        return;
    // A query of its own, since its rows are read while the updates are being executed.
    db::Query itens(ug::dmGlobal->Database1, QStringLiteral("quItensDevolucao"));
    // Starts from the book document and finds the invoice's items by the five columns of its key,
    // because the reference of each item is read from ACEM14IT.
    itens.setSql(QStringLiteral(
        "select it.SEQUENCIA, it.MEITREFERENCIALOCAL, it.MEITREFERENCIADOCUMENTO, it.MEITREFERENCIACLCODIGO, "
        "it.MEITREFERENCIASERIE, it.MEITREFERENCIAOFCODIGO, it.MEITREFERENCIASEQUENCIA\n"
        "from ALFM20NF nf join ACEM14IT it on it.MELOCAL = nf.MELOCAL and it.DOCUMENTO = nf.MEDOCUMENTO and "
        "it.COD_CLI = nf.MEEMITENTE and it.SERIE = nf.MESERIE and it.COD_OP = nf.MEOPERACAO\n"
        "where nf.FMNFCODIGO = :FMNFCODIGO order by it.SEQUENCIA"));
    itens.setParam(QStringLiteral("FMNFCODIGO"), documento);
    log(ug::GetSQLtextComParametros(itens));
    itens.open();
    const LinhaDataSet item(itens);
    static const char* const referencias[] = {"MEITREFERENCIALOCAL",  "MEITREFERENCIADOCUMENTO",
                                              "MEITREFERENCIACLCODIGO", "MEITREFERENCIASERIE",
                                              "MEITREFERENCIAOFCODIGO", "MEITREFERENCIASEQUENCIA"};
    for (; !itens.eof(); itens.next()) {
        // All six parts are needed to find one item; when any is blank the item is skipped and its
        // FMITCUSTOCONSIDERADO is not touched.
        if (std::any_of(std::begin(referencias), std::end(referencias),
                        [&](const char* r) { return item.texto(QLatin1String(r)).isEmpty(); }))
            continue;
        // The database multiplies by the quantity stored on the book item: an average cost of
        // 12.50 for 3 pieces returned gives 37.50.
        const QString instrucao = QStringLiteral(
            "update ALFM20IT set FMITCUSTOCONSIDERADO = :custo * FMITQUANTIDADE where FMNFCODIGO = :FMNFCODIGO and "
            "MEITSEQUENCIA = :sequencia");
        // Filled only after the cost has been read, so an empty list tells the handler below that
        // the lookup failed and there is no statement to show.
        db::Params valores;
        try {
            const Scaled custo = ug::CarregaNumero(
                QStringLiteral("MEITCUSTOMEDIO"), QStringLiteral("ACEM14IT"),
                QStringLiteral("where MELOCAL = :local and DOCUMENTO = :documento and COD_CLI = :emitente and "
                               "SERIE = :serie and COD_OP = :operacao and SEQUENCIA = :sequencia"),
                {{QStringLiteral("local"), item.valor("MEITREFERENCIALOCAL")},
                 {QStringLiteral("documento"), item.valor("MEITREFERENCIADOCUMENTO")},
                 {QStringLiteral("emitente"), item.valor("MEITREFERENCIACLCODIGO")},
                 {QStringLiteral("serie"), item.valor("MEITREFERENCIASERIE")},
                 {QStringLiteral("operacao"), item.valor("MEITREFERENCIAOFCODIGO")},
                 {QStringLiteral("sequencia"), item.valor("MEITREFERENCIASEQUENCIA")}});
            valores = {{QStringLiteral("custo"), custo},
                       {QStringLiteral("FMNFCODIGO"), documento},
                       {QStringLiteral("sequencia"), item.valor("SEQUENCIA")}};
            executar(log, instrucao, valores);
        } catch (const std::exception& e) {
            // Listed and passed over: the other items are still tried, and the caller undoes the
            // document afterwards.
            falha(QStringLiteral("AtualizarApuracaoDocumento"),
                  QStringLiteral("Falha ao Atualizar Custo Considerado - "), e,
                  valores.empty() ? QString() : InstrucaoComValores(instrucao, valores), mensagens);
        }
    }
}

// ---- Transport documents

namespace {

const QString MarcaConhecimento = QStringLiteral("[ConversaoItensPorOperacaoAliquotasConhecimentos]");

// The CT-e as ApurarImpostoICMS reads an item. It has no invoice key, so no
// invoice is found and the row counts as typed by hand: regime "A" keeps the
// CT-e's own base and value. No physical movement; the operation flags the row
// lacks read blank and the reduction 0; the rate is the CT-e's value over its base.
class LinhaConhecimentoICMS final : public LinhaConversao {
public:
    // Keeps a reference, not a copy, so the CT-e row has to outlive this object; it is made for
    // the length of one ApurarImpostoICMS call.
    explicit LinhaConhecimentoICMS(const LinhaConversao& cte) : m_cte(cte) {}
    db::Value valor(const QString& coluna) const override
    {
        const QString c = coluna.toUpper();
        if (c == u"ICMS_ALIQUOTA")
            return AliquotaConhecimento(m_cte.moeda("ICMS_VALOR"), m_cte.moeda("ICMS_BASE"));
        if (c == u"IND_MOV")
            return QStringLiteral("1");
        static const QSet<QString> ausentes = {"DOCUMENTO", "COD_CLI", "SERIE", "COD_OP", "MELOCAL",
                                               "OFICMSFRETE", "OFICMSDESCONTO", "OFICMSSEGURO",
                                               "OFNAOCONTRIBUINTEIPI", "MEITICMSVALORREDUCAO"};
        // These columns are answered with null here, so the CT-e row is never asked for them;
        // names outside the set go through to that row.
        if (ausentes.contains(c))
            return {};
        return m_cte.valor(coluna);
    }

    // R2(value / base x 100); 0 without a base.
    static Currency AliquotaConhecimento(Currency valor, Currency base)
    {
        // Without this test a CT-e with no base would lead to a division by zero.
        if (base.isZero())
            return {};
        // Multiplied by 100 before dividing, so the quotient keeps its places: a value of 36.00
        // over a base of 200.00 is 3600 / 200 = 18.00, and 12.34 over 102.80 is 12.0038...,
        // rounded to 12.00.
        const Scaled cem = Scaled::multiply(valor.toScaled(), Scaled(100, 0), Currency::Scale, RoundMode::HalfAwayFromZero);
        return ug::Arredonda2Monetario(Scaled::divide(cem, base.toScaled(), 8, RoundMode::HalfAwayFromZero));
    }

private:
    const LinhaConversao& m_cte;
};

// A book date: the calendar day the CT-e was received.
db::Value diaRecebimento(const LinhaConversao& cte) { return dataHora(cte.valor("TCDATARECEBIMENTO").asDateTime().date()); }

// The codes of the CT-e's earlier conversions. The typed keys are cast wide, so a
// value longer than its book column finds nothing instead of failing.
QList<int> ConversoesAnteriores(const LinhaConversao& cte)
{
    // The five columns compared are the ones InserirRegistroDctoFiscalConhecimentos fills, from
    // the same fields of the CT-e; if one side changes, a second conversion no longer finds the
    // first and both stay in the book.
    db::Query q(ug::dmGlobal->Database1, QStringLiteral("quConhecimentoAnterior"));
    q.setSql(QStringLiteral(
        "select FMNFCODIGO from ALFM20NF where MEDOCUMENTO = cast(:d as varchar(60)) and "
        "MEEMITENTE = cast(:e as varchar(60)) and MESERIE = cast(:s as varchar(60)) and "
        "MEOPERACAO = cast(:o as varchar(60)) and MELOCAL = cast(:l as varchar(60)) and FMNFCODIGO > 0 and "
        // Another company's conversion of the same CT-e is its own.
        "not exists (select 1 from ALFM2001 l where l.FMNFCODIGO = ALFM20NF.FMNFCODIGO and l.IAUX2 <> :empresa)"));
    q.setParam(QStringLiteral("empresa"), ug::dmGlobal->iEmpresaAtiva);
    q.setParam(QStringLiteral("d"), cte.valor("TCNUMERO"));
    q.setParam(QStringLiteral("e"), cte.valor("CLEXPEDIDOR"));
    q.setParam(QStringLiteral("s"), cte.valor("TCSERIE"));
    q.setParam(QStringLiteral("o"), cte.valor("OFCODIGO"));
    q.setParam(QStringLiteral("l"), cte.valor("TCFILIAL"));
    q.open();
    // Collected into a list so that the query is closed before the caller starts deleting the rows
    // it was reading.
    QList<int> codigos;
    for (; !q.eof(); q.next())
        codigos << int(q.fieldByName(QStringLiteral("FMNFCODIGO")).asInteger());
    q.close();
    return codigos;
}

}  // namespace

// True only when the CT-e is stored and committed. It follows the invoice's path, except that it
// first checks the model and removes the CT-e's earlier conversions, and that a failure which
// escapes the steps is listed here instead of going up.
bool ConversaoItensPorOperacaoAliquotasConhecimentos(ConversaoNotaItens& c, const LinhaConversao& cte,
                                                     QStringList& mensagens)
{
    Rastro log(MarcaConhecimento);
    const qsizetype antes = mensagens.size();
    try {
        // Checked before anything is deleted: a CT-e refused keeps its earlier rows.
        ValidaCamposObrigatoriosSPEDConhecimentos(cte, mensagens);
        if (mensagens.size() != antes)
            return false;
        // The deletion and the new rows are one unit, as an invoice is; the lines
        // typed for the CT-e give way to it as an invoice's do.
        db::UnitOfWork unidade(ug::dmGlobal->IBTransaction1());
        // The CT-e dressed as an invoice, so that the two functions that remove typed lines and
        // link the titles again serve both kinds of document.
        const LinhaValores nota = NotaDoConhecimento(cte);
        const QString titulos = SubstituirLinhasDaNota(nota);
        for (const int anterior : ConversoesAnteriores(cte)) {
            log(QStringLiteral("Excluindo conversão anterior %1").arg(anterior));
            const db::Params codigo = {{QStringLiteral("c"), anterior}};
            // The document, its lines and its items all carry FMNFCODIGO, so the one code removes
            // the three levels.
            for (const char* tabela : {"ALFM20NF", "ALFM2001", "ALFM20IT"})
                ug::dmGlobal->Database1.execute(
                    QStringLiteral("delete from %1 where FMNFCODIGO = :c").arg(QLatin1String(tabela)), codigo);
        }
        const int documento = InserirRegistroDctoFiscalConhecimentos(cte, mensagens);
        if (documento > 0) {
            // Needed for the same reason as with an invoice: groups left by the document before
            // would lend their numbers to this item.
            frame::dmCtb->cdsLFApuracao.emptyDataSet();
            InserirRegistroItemDctoFiscalConhecimentos(c, cte, documento, mensagens);
            GravarRegistrosApuracaoItensConhecimentos(c, documento, cte, mensagens);
            AtualizarApuracaoDocumento(c, documento, mensagens);
        }
        // The rollback also brings back the earlier conversion and the typed lines deleted above,
        // so a failed attempt leaves the book as it was.
        if (documento <= 0 || mensagens.size() != antes) {
            log(QStringLiteral("Conhecimento %1 desfeito").arg(cte.texto("TCNUMERO")));
            unidade.rollback();
            return false;
        }
        VincularTitulos(nota, titulos);
        unidade.commit();
        ug::dmGlobal->IBTransaction1().commitRetaining();
        log(QStringLiteral("Documento %1 gravado").arg(documento));
        return true;
    } catch (const std::exception& e) {
        // By now the unit of work has gone out of scope, and what it had not committed is undone.
        // An abort or a lost connection still leaves through `falha`.
        falha(QStringLiteral("ConversaoItensPorOperacaoAliquotasConhecimentos"),
              QStringLiteral("Falha na conversão do Conhecimento %1 - ").arg(cte.texto("TCNUMERO")), e, QString(),
              mensagens);
        return false;
    }
}

// Adds a message when the CT-e has no model and otherwise leaves the list alone; the caller takes
// the list's growth as a refusal.
void ValidaCamposObrigatoriosSPEDConhecimentos(const LinhaConversao& cte, QStringList& mensagens)
{
    try {
        if (!cte.texto("TCMODELO").isEmpty())
            return;
        const QString tracos(114, u'-');
        // The lines are joined by carriage returns into a single entry, so a refused CT-e counts
        // as one message and not nine.
        mensagens << QStringList{tracos,
                                 QStringLiteral("Conhecimento: ") + cte.texto("TCNUMERO"),
                                 QStringLiteral("Emitente: ") + cte.texto("CLCODIGOREMETENTE"),
                                 QStringLiteral("Cod. Operação: ") + cte.texto("OFCODIGO"),
                                 QStringLiteral("Local: ") + cte.texto("TCFILIAL"),
                                 tracos,
                                 QStringLiteral("Verifique os campos obrigatórios Conversão Livro Fiscal: "),
                                 tracos,
                                 QStringLiteral("Campo Modelo não informado.")}
                         .join(u'\r');
    } catch (const std::exception& e) {
        falha(QStringLiteral("ValidaCamposObrigatoriosSPEDConhecimentos"),
              QStringLiteral("Falha ao Validar Campos Obrigatorios do SPED - "), e, QString(), mensagens);
    }
}

// Returns the new document's code, or 0 after a failure that has been listed. Much of the row is
// fixed, as a CT-e is always booked here as an exit with species "CTR".
int InserirRegistroDctoFiscalConhecimentos(const LinhaConversao& cte, QStringList& mensagens)
{
    Rastro log(QStringLiteral("[InserirRegistroDctoFiscalConhecimentos]"));
    RegistroLivro r(TabelaLivro::Documento, Escritor::Conhecimento);
    try {
        // Inside the try, unlike the invoice's code, so a failure to get the number is listed
        // under this routine.
        const int codigo = ProximoCodigoDocumento();
        const QString cancelado = cte.codigo("TCANULADO") == u"S" ? QStringLiteral("S") : QStringLiteral("N");
        // MEEMITENTE takes CLEXPEDIDOR, and ConversoesAnteriores searches by the same field. The
        // book line takes its EMITENTE from CLCODIGOREMETENTE, so the two columns need not be
        // equal.
        r.valor("FMNFCODIGO", codigo)
            .valor("MEDOCUMENTO", cte.valor("TCNUMERO"))
            .valor("MEEMITENTE", cte.valor("CLEXPEDIDOR"))
            .valor("MESERIE", cte.valor("TCSERIE"))
            .valor("MEOPERACAO", cte.valor("OFCODIGO"))
            .valor("MELOCAL", cte.valor("TCFILIAL"))
            .valor("FMNFAPURACAO", QStringLiteral("A"))
            .valor("FMNFCODSITUACAO", RetornaCodigoSituacaoDocumento(cancelado, QStringLiteral("N"),
                                                                     QStringLiteral("N"), QString(), QStringLiteral("N")))
            .valor("FMNFCHAVENFE", cte.valor("TCCTECHAVE"))
            .valor("FMNFESPECIE", QStringLiteral("CTR"))
            .valor("FMNFTOTALDOCUMENTO", cte.valor("TCVPRESTVREC"))
            .valor("FMNFTOTALDESCONTO", 0)
            .valor("FMNFVALORMERCADORIAS", cte.valor("TCVPRESTVTPREST"))
            .valor("FMNFINDPAGAMENTO", QStringLiteral("1"))
            .valor("FMNFINDFRETE", QStringLiteral("9"))
            .valor("FMNFVALORFRETE", 0)
            .valor("FMNFVALORSEGURO", 0)
            .valor("FMNFVALOROUTRAS", 0)
            .valor("FMNFCANCELADO", cancelado)
            .valor("FMNFSERVICO", QStringLiteral("N"))
            .valor("FMNFINDEMITENTE", QStringLiteral("0"))
            .valor("FMNFINDOPERACAO", QStringLiteral("S"))
            .valor("FMNFMODELO", cte.valor("TCMODELO"))
            .valor("FMNFDATADOCUMENTO", diaRecebimento(cte))
            .valor("FMNFDATAMOVIMENTO", diaRecebimento(cte))
            .valor("FMNFINDNATFRT", cte.valor("TCINDNATFRT"))
            .valor("FMNFTIPOCTE", cte.valor("TCTPCTE"));
        inserir(r, log);
        return codigo;
    } catch (const std::exception& e) {
        falha(QStringLiteral("InserirRegistroDctoFiscalConhecimentos"),
              QStringLiteral("Falha ao Inserir Dcto Fiscal de Conhecimento - "), e, r.instrucaoComValores(), mensagens);
        return 0;
    }
}

// A CT-e has a single item, with sequence and quantity 1, which stands for the whole service.
void InserirRegistroItemDctoFiscalConhecimentos(ConversaoNotaItens& c, const LinhaConversao& cte, int documento,
                                                QStringList& mensagens)
{
    Rastro log(QStringLiteral("[InserirRegistroItemDctoFiscalConhecimentos]"));
    RegistroLivro r(TabelaLivro::Item, Escritor::Conhecimento);
    try {
        // There is no product origin to put in front, so the first digit is always 0: situation
        // "00" gives "000".
        const QString cst = u'0' + cte.texto("COD_TRIB");
        const QString natureza = cte.texto("COD_NATUREZA");
        ImpostoICMS icms;
        // The CT-e's ICMS base is passed where an invoice passes the item's accounting value. The
        // adapter answers for the columns that the calculation reads and the CT-e does not have.
        ApurarImpostoICMS(c.conversao, LinhaConhecimentoICMS(cte), icms, cte.moeda("ICMS_BASE"),
                          {cte.texto("OFENQUADRAICMS"), cst, QString(), cte.moeda("PERC_CALC")});
        // The amount to receive is both the accounting value and the base of PIS and COFINS. Only
        // the goods value is cut to two places: 100.129 is stored there as 100.12 and in the other
        // columns in full.
        const Currency valorReceber = cte.moeda("TCVPRESTVREC");
        // The rate given to the group is the one stored in FMITICMSALIQUOTA, so the group number
        // and the grouping by rate in AbrirApuracaoItens agree.
        r.valor("FMNFCODIGO", documento)
            .valor("FMAGRUPA", TotalizarApuracaoItem(cst, natureza, mensagens, icms.rAliquota))
            .valor("MEITSEQUENCIA", 1)
            .valor("MEITCFOP", cte.valor("OFCODIGO"))
            .valor("PRCODIGO", cte.valor("PRCODIGOPREDOMINANTE"))
            .valor("FMITUNIDADE", cte.valor("UNIDADE_MEDIDA"))
            .valor("FMITINDMOVIMENTO", QStringLiteral("1"))
            .valor("FMITCFOP", cte.valor("COD_NATUREZA"))
            .valor("FMITQUANTIDADE", 1)
            .valor("FMITVALORMERCADORIAS", ug::Trunc2Casas(valorReceber))
            .valor("FMITVALORDESCONTO", 0)
            .valor("FMITVALORCONTABIL", valorReceber)
            .valor("FMITICMSBASE", icms.rBase)
            .valor("FMITICMSALIQUOTA", icms.rAliquota)
            .valor("FMITICMSVALOR", icms.rValor)
            .valor("FMITICMSISENTO", icms.rIsento)
            .valor("FMITICMSOUTRAS", icms.rOutras)
            .valor("FMITICMSSTBASE", 0)
            .valor("FMITICMSSTVALOR", 0)
            .valor("FMITPISBASE", valorReceber)
            .valor("FMITPISALIQUOTA", cte.valor("OFPIS"))
            .valor("FMITPISVALOR", cte.valor("PISVALOR"))
            .valor("FMITCOFINSBASE", valorReceber)
            .valor("FMITCOFINSALIQUOTA", cte.valor("OFCOFINS"))
            .valor("FMITCOFINSVALOR", cte.valor("COFINSVALOR"))
            .valor("FMITCSTICMS", cst)
            .valor("FMITCSTIPI", cte.valor("OFCSTIPI"))
            .valor("FMITCSTPIS", cte.valor("OFCSTPIS"))
            .valor("FMITCSTCOFINS", cte.valor("OFCSTCOFINS"))
            .valor("FMITNATBCCREDITO", cte.valor("OFNATBCCRED"))
            .valor("FMITINDORIGCREDITO", IndicadorOrigemCredito(natureza))
            .valor("FMITCONTACONTABIL", cte.valor("CTA_CONTABIL"))
            .valor("FMITICMSPERCDIF", icms.rPercentualDiferimento)
            .valor("FMITICMSVALOROP", ug::Arredonda2Monetario(icms.rValorOperacao))
            .valor("FMITICMSVALORDIF", ug::Arredonda2Monetario(icms.rValorDiferido));
        inserir(r, log);
    } catch (const std::exception& e) {
        falha(QStringLiteral("InserirRegistroItemDctoFiscalConhecimentos"),
              QStringLiteral("Falha ao Inserir Item do Dcto Fiscal de Conhecimento - "), e, r.instrucaoComValores(),
              mensagens);
    }
}

// Writes the CT-e's book line in the manner of the invoice's writer, reading the same grouped
// query. As the CT-e has one item, there is one group and the loop runs once.
void GravarRegistrosApuracaoItensConhecimentos(ConversaoNotaItens& c, int documento, const LinhaConversao& cte,
                                               QStringList& mensagens)
{
    Rastro log(QStringLiteral("[GravarRegistrosApuracaoItensConhecimentos]"));
    const GruposDoDocumento grupos(c.QuMovApu, documento, log);
    const LinhaDataSet grupo(c.QuMovApu);
    const QString serie = cte.texto("TCSERIE");
    const QString modelo = cte.texto("TCMODELO");
    for (; !c.QuMovApu.eof(); c.QuMovApu.next()) {
        RegistroLivro r(TabelaLivro::Linha, Escritor::Conhecimento);
        try {
            // Drawn before the insert because this writer binds CODIGO as a parameter and hands
            // the number to RetornaHistorico as well.
            const int codigo = ProximoCodigoLinha();
            r.valor("IAUX2", EmpresaDaLinha());
            ValoresDoGrupo(r, documento, grupo);
            // The accounting value and the ICMS and IPI bases are stored as summed; of the amounts
            // set here, only the two ST ones go through ArredondaColuna.
            r.valor("CODIGO", codigo)
                .valor("FILIAL", cte.valor("TCFILIAL"))
                .valor("OPERACAO", cte.valor("OFCODIGO"))
                .valor("EMITENTE", cte.valor("CLCODIGOREMETENTE"))
                .valor("SERIE", RetornaSerieLivroFiscal(serie))
                .valor("NUMERO_DOCUMENTO", cte.valor("TCNUMERO"))
                .valor("DATA_MOV_ENT", diaRecebimento(cte))
                .valor("DATA_DOC_FIS", diaRecebimento(cte))
                .valor("TIPO_MOVIMENTO_ESC", QStringLiteral("S"))
                .valor("VALOR_CONTABIL", grupo.valor("TOTAL_ITEM"))
                .valor("BASE_CALCULO", grupo.valor("ICMS_BASE"))
                .valor("BASE_CALCULO_IPI", grupo.valor("IPI_BASE"))
                .valor("ESTADO", cte.valor("UF"))
                .valor("AUX1", QStringLiteral("IMP"))
                .valor("RBASE_SUBSTITUICAO",
                       ArredondaColuna(QStringLiteral("RBASE_SUBSTITUICAO"), grupo.moeda("FMITICMSSTBASE"), c.naoArredondar))
                .valor("RICMS_SUBSTITUICAO",
                       ArredondaColuna(QStringLiteral("RICMS_SUBSTITUICAO"), grupo.moeda("FMITICMSSTVALOR"), c.naoArredondar))
                .valor("CODIGO_CONTABIL", cte.valor("CTA_CONTABIL"))
                .valor("FMHISTORICO", RetornaHistorico(QStringLiteral("S"), cte.texto("OFCODIGO"),
                                                       cte.texto("CLCODIGOREMETENTE"), cte.texto("TCNUMERO"), codigo))
                .valor("ESPECIE", RetornaEspecieDocumento(serie, modelo))
                .valor("FMICMSDIFERENCIAL", 0)
                .valor("FMOBSERVACAO", QString())
                .valor("FMFRETE", cte.valor("FRETE1_2"))
                .valor("FMNFESERIE", cte.valor("TCSERIE"))
                .valor("FMMODELO", cte.valor("TCMODELO"));
            inserir(r, log);
        } catch (const std::exception& e) {
            falha(QStringLiteral("GravarRegistrosApuracaoItensConhecimentos"),
                  QStringLiteral("Falha ao Gravar Apuracao dos Itens de Conhecimento - "), e, r.instrucaoComValores(),
                  mensagens);
            return;  // the CT-e's other groups are not written
        }
    }
}

}  // namespace ctb::fiscal_conversion
