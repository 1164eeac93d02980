/*
 * Reads rows by column name and answers the item conversion's lookups about invoices. The text,
 * code and amount readers all go through the virtual valor, so a dataset row and a row built in
 * memory behave alike, a missing column included. ChaveDoItem and ChaveDaNota turn such a row into
 * the five-part invoice key, which parametros then binds into the queries. The lookups keep no
 * state between calls: each builds its own query or uses a base module loader, and those for a
 * single invoice return nullopt when no row matches.
 */
#include "uLFLinhaItem.h"

#include "DataSet.h"
#include "PtBr.h"
#include "Query.h"
#include "Udatamod.h"
#include "uDados.h"
#include "uMensagens.h"

namespace ctb::fiscal_conversion {

QString LinhaConversao::texto(const QString& coluna) const { return valor(coluna).asString().trimmed(); }

QString LinhaConversao::codigo(const QString& coluna) const { return texto(coluna).toUpper(); }

Currency LinhaConversao::moeda(const QString& coluna) const { return valor(coluna).asCurrency(); }

db::Value LinhaDataSet::valor(const QString& coluna) const
{
    // findField gives null for a column the dataset lacks, so optional columns need no check by
    // the caller.
    const db::Field* f = m_dados.findField(coluna);
    return f ? f->value() : db::Value();
}

LinhaValores::LinhaValores(std::initializer_list<std::pair<QString, db::Value>> valores)
{
    for (const auto& [c, v] : valores)
        definir(c, v);
}

LinhaValores& LinhaValores::definir(const QString& coluna, const db::Value& valor)
{
    // Stored in upper case because the lookup upper-cases too; setting a column again replaces its
    // value, in whatever case it is written.
    m_valores.insert(coluna.toUpper(), valor);
    return *this;
}

// QHash::value returns a default db::Value for an absent key, the same answer LinhaDataSet gives.
db::Value LinhaValores::valor(const QString& coluna) const { return m_valores.value(coluna.toUpper()); }

ChaveNota ChaveDoItem(const LinhaConversao& item)
{
    // The five members are all strings filled by position, so a swapped pair would compile and
    // simply find the wrong invoice or none.
    return {item.texto("DOCUMENTO"), item.texto("COD_CLI"), item.texto("SERIE"), item.texto("COD_OP"),
            item.texto("MELOCAL")};
}

ChaveNota ChaveDaNota(const LinhaConversao& nota)
{
    return {nota.texto("DOCUMENTO"), nota.texto("COD_CLI"), nota.texto("SERIE_DOC"), nota.texto("OPERACAO_DOC"),
            nota.texto("LOCAL_DOC")};
}

namespace {

// Uses the header's column names, so it fits ACEM1401 only; item rows call the same parts SERIE,
// COD_OP and MELOCAL. The placeholders must match the names in parametros.
const QString CondicaoNota = QStringLiteral(
    "where DOCUMENTO = :documento and COD_CLI = :emitente and SERIE_DOC = :serie and OPERACAO_DOC = :operacao "
    "and LOCAL_DOC = :local");

db::Params parametros(const ChaveNota& n)
{
    return {{"documento", n.documento}, {"emitente", n.emitente}, {"serie", n.serie}, {"operacao", n.operacao},
            {"local", n.local}};
}

NotaReferida referida(const db::DataSet& q)
{
    // Reads the current row, so callers check eof first and must select these three columns.
    return {q.fieldByName("DOCUMENTO").value().asString().trimmed(), q.fieldByName("DATA").value().asDate(),
            q.fieldByName("TOTAL_DOC").value().asScaled()};
}

}  // namespace

QString ConsultasBanco::CalculoAutomatico(const ChaveNota& nota)
{
    return ug::CarregaDado(QStringLiteral("MECALCULOAUTOMATICO"), QStringLiteral("ACEM1401"), CondicaoNota,
                           parametros(nota));
}

QString ConsultasBanco::FreteIncluso(const ChaveNota& nota)
{
    // A flag stored blank, not only null, counts as "S".
    return ug::CarregaDado(QStringLiteral("Coalesce(nullif(trim(MEFRETEINCLUSO),''),'S')"), QStringLiteral("ACEM1401"),
                           CondicaoNota, parametros(nota));
}

int ConsultasBanco::NotasQueReferem(const QString& chaveNFe)
{
    return int(ug::CarregaNumeroInteiro(QStringLiteral("count(*)"), QStringLiteral("ACEM1401"),
                                        QStringLiteral("where MENFEIDNOTAREFERENTE = :chave"), {{"chave", chaveNFe}}));
}

std::optional<NotaReferida> ConsultasBanco::NotaDaChave(const QString& chaveNFe, const QString& tituloSQL)
{
    const auto q = ug::CriarIbQuery();
    q->setSql(QStringLiteral("select first 1 DOCUMENTO, DATA, TOTAL_DOC from ACEM1401 where MENFEIDNOTA = :chave"));
    q->setParam(QStringLiteral("chave"), chaveNFe);
    // Comes after setParam, so the text shown carries the bound key, and before open, so it
    // appears even if the query then fails.
    if (!tituloSQL.isEmpty() && ug::dmGlobal->bDetectarErroSQL)
        ug::MostraAvisoExtenso(tituloSQL, ug::GetSQLtextComParametros(*q), false, QStringLiteral("Confirmação"));
    q->open();
    if (q->eof())
        return std::nullopt;
    return referida(*q);
}

std::optional<NotaReferida> ConsultasBanco::NotaDoPrimeiroItem(const ChaveNota& nota)
{
    const auto q = ug::CriarIbQuery();
    // The inner join yields no row for an invoice without items. Only the lowest SEQUENCIA is
    // read: if that item refers to no invoice, later items are not tried.
    q->setSql(QStringLiteral(
        "select first 1 it.MEITREFERENCIADOCUMENTO, it.MEITREFERENCIASERIE, it.MEITREFERENCIALOCAL, "
        "it.MEITREFERENCIACLCODIGO, it.MEITREFERENCIAOFCODIGO from ACEM1401 nf join ACEM14IT it on "
        "it.DOCUMENTO = nf.DOCUMENTO and it.COD_CLI = nf.COD_CLI and it.SERIE = nf.SERIE_DOC and "
        "it.COD_OP = nf.OPERACAO_DOC and it.MELOCAL = nf.LOCAL_DOC where nf.DOCUMENTO = :documento and "
        "nf.COD_CLI = :emitente and nf.SERIE_DOC = :serie and nf.OPERACAO_DOC = :operacao and "
        "nf.LOCAL_DOC = :local order by it.SEQUENCIA"));
    for (const auto& [nome, valor] : parametros(nota))
        q->setParam(nome, valor);
    q->open();
    if (q->eof())
        return std::nullopt;
    auto ref = [&](const char* coluna) { return q->fieldByName(QString::fromLatin1(coluna)).value().asString(); };
    // Copied into strings before the close below, because the same query object is reused for the
    // second lookup.
    const ChaveNota outra{ref("MEITREFERENCIADOCUMENTO"), ref("MEITREFERENCIACLCODIGO"), ref("MEITREFERENCIASERIE"),
                             ref("MEITREFERENCIAOFCODIGO"), ref("MEITREFERENCIALOCAL")};
    q->close();
    q->setSql(QStringLiteral("select DOCUMENTO, DATA, TOTAL_DOC from ACEM1401 ") + CondicaoNota);
    for (const auto& [nome, valor] : parametros(outra))
        q->setParam(nome, valor);
    q->open();
    if (q->eof())
        return std::nullopt;
    return referida(*q);
}

int ConsultasBanco::ItensDaNota(const ChaveNota& nota, bool servicos)
{
    const auto q = ug::CriarIbQuery();
    // The coalesce matters for the "<> '7'" case: a null type compared directly would be neither
    // equal nor different, and its item would drop out of both counts. The appended condition is
    // one of two fixed texts, never input.
    q->setSql(QStringLiteral("select count(*) from ACEM14IT it join ACEC1101 pr on pr.CODIGO = it.CODIGOPRODUTO "
                             "where it.DOCUMENTO = :documento and it.COD_CLI = :emitente and it.SERIE = :serie and "
                             "it.COD_OP = :operacao and it.MELOCAL = :local and coalesce(pr.COM_FAB_S_FS, '') ") +
              (servicos ? QStringLiteral("= '7'") : QStringLiteral("<> '7'")));
    for (const auto& [nome, valor] : parametros(nota))
        q->setParam(nome, valor);
    q->open();
    // No eof check is needed, as count(*) without grouping always returns one row, 0 when nothing
    // matches.
    return int(q->fields().first()->value().asInt());
}

std::optional<NotaSubstituta> ConsultasBanco::NotaQueReferencia(const QString& chaveNFe)
{
    const auto q = ug::CriarIbQuery();
    // Other invoices (a complement, a return) may refer to the same key: the substitute comes first.
    q->setSql(QStringLiteral("select first 1 MEMODO, MENFEIDNOTA from ACEM1401 where MENFEIDNOTAREFERENTE = :chave "
                             "order by case when upper(trim(MEMODO)) = 'S' then 0 else 1 end"));
    q->setParam(QStringLiteral("chave"), chaveNFe);
    q->open();
    if (q->eof())
        return std::nullopt;
    // MEMODO is handed over without the trim and upper case the ordering applies, so a caller
    // testing for "S" has to normalise it.
    return NotaSubstituta{q->fieldByName("MEMODO").value().asString(), q->fieldByName("MENFEIDNOTA").value().asString()};
}

QString TextoValor(const Scaled& valor) { return ptbr::formatNumber(valor, QStringLiteral("0.####")); }

}  // namespace ctb::fiscal_conversion
