/*
 * Selects, lists and deletes the active company's lines in the fiscal book table ALFM2001, and
 * clears leftovers before a document is converted again. The count and the list build their where
 * clause in a frame::Condicoes that starts with the company condition and gains optional fragments
 * with bound values. The deletions refuse locked dates first, then delete, then write an audit
 * entry and commit through one shared transaction. Bad input and locks leave a routine by way of
 * the message helpers or ctb::Abort, so the order of checks before deletes is what protects the
 * data.
 */
#include "uLFConvLivro.h"

#include "Abort.h"
#include "PtBr.h"
#include "uBloqueio.h"
#include "uLFMov.h"
#include "uLog.h"
#include "Udatamod.h"
#include "uDados.h"
#include "uMensagens.h"

namespace ctb::fiscal_conversion {

namespace {

// The kind of movement, on the book line's own columns.
QString condicaoTipo(Movimento tipo)
{
    switch (tipo) {
    case Movimento::Entrada: return QStringLiteral("\n and TIPO_MOVIMENTO_ESC = 'E'");
    case Movimento::Saida: return QStringLiteral("\n and TIPO_MOVIMENTO_ESC = 'S' and SERIE <> '03' and SERIE <> 'RZ'");
    case Movimento::Cupom: return QStringLiteral("\n and TIPO_MOVIMENTO_ESC = 'S' and (SERIE = '03' or SERIE = 'RZ')");
    case Movimento::Todos: break;
    }
    return {};
}

void filtro(frame::Condicoes& c, const ug::Filtro& f)
{
    if (!f.isEmpty())
        c.add(u'\n' + f.sql, f.params);
}

// " and FILIAL = <branch>" unless blank, the value cast to its own length: a
// branch longer than the column finds nothing.
void porFilial(frame::Condicoes& c, const QString& filial)
{
    // The placeholder comes from bind, so the typed text never enters the SQL; only its length
    // does. Typing "001" yields a cast to varchar(3).
    if (!filial.trimmed().isEmpty())
        c.sql += QStringLiteral("\n and FILIAL = cast(%1 as varchar(%2))").arg(c.bind(filial)).arg(filial.size());
}

void exigirData(const QString& texto)
{
    if (!ptbr::parseDate(texto))
        ug::MostraAviso(QStringLiteral("Data informada inválida."), true);
}

}  // namespace

int ContarConvertidos(const FiltroConversao& f)
{
    // As the selection that follows refuses them, before the question is asked on them.
    for (const QString& data : {f.DataInicial, f.DataFinal})
        if (!ptbr::parseDate(data))
            ug::MostraErro(QStringLiteral("Data informada inválida."));
    // The company condition goes first and unconditionally: it keeps the where clause from being
    // empty and gives the later "and" fragments something to follow.
    frame::Condicoes c;
    // The run writes the active company's lines: another company's are no earlier conversion of ours.
    c.sql = QStringLiteral("IAUX2 = %1").arg(c.bind(ug::dmGlobal->iEmpresaAtiva));
    // Every kind is dated by DATA_MOV_ENT here, exits included, whereas the list and the period
    // deletion date exits by DATA_DOC_FIS. The two can therefore cover different lines for the
    // same period.
    filtro(c, ug::AdicionaFiltro(QStringLiteral("DATA_MOV_ENT"), f.DataInicial, f.DataFinal, db::FieldType::DateTime,
                                 QStringLiteral("F")));
    c.sql += condicaoTipo(f.Tipo);
    porFilial(c, f.Filial.trimmed());
    return frame::ContarRegistros(QStringLiteral("select count(*) from ALFM2001 where ") + c.sql, c.params);
}

frame::Condicoes CondicoesMovimentoFiscal(const FiltroConversao& f)
{
    exigirData(f.DataInicial);
    exigirData(f.DataFinal);
    frame::Condicoes c;
    // IAUX2 holds the company on every line: another company's lines are not ours to list.
    c.sql = QStringLiteral("IAUX2 = %1").arg(c.bind(ug::dmGlobal->iEmpresaAtiva));
    filtro(c, ug::AdicionaFiltro(QStringLiteral("NUMERO_DOCUMENTO"), f.Documento, {}, db::FieldType::String,
                                 QStringLiteral("C")));
    porFilial(c, f.Filial);
    // An exit with document date 31/03 and move date 02/04 is listed under March, not April.
    // ExcluirPeriodo uses the same case expression; keep both alike so that a period deletes by
    // the dates it lists by.
    filtro(c, ug::AdicionaFiltro(
                  QStringLiteral("case when TIPO_MOVIMENTO_ESC = 'S' then DATA_DOC_FIS else DATA_MOV_ENT end"),
                  f.DataInicial, f.DataFinal, db::FieldType::DateTime, QStringLiteral("F")));
    c.sql += condicaoTipo(f.Tipo);
    return c;
}

QString SQLMovimentoFiscal(const frame::Condicoes& c)
{
    // The conditions are placed directly after "where", so they must not be empty. The order by
    // CODIGO also sets the order in which ExcluirCorrentes walks this list.
    return QStringLiteral("select coalesce(lf.FMNFCODIGO, 0) as FMNFCODIGO, lf.* from ALFM2001 lf where ") + c.sql +
           QStringLiteral("\norder by lf.CODIGO");
}

void PesquisarMovimentoFiscal(db::Query& quLFiscal, const FiltroConversao& f)
{
    // Closing comes before the conditions are built, because a bad date leaves from there and must
    // not leave the previous period's lines on show.
    quLFiscal.close();
    const frame::Condicoes c = CondicoesMovimentoFiscal(f);
    quLFiscal.setSql(SQLMovimentoFiscal(c));
    c.applyTo(quLFiscal);
    quLFiscal.open();
}

namespace {

const QString TabelaLivro = QStringLiteral("ALFM2001");

QDate dataExigida(const QString& texto)
{
    // The dereference below is valid only because the warning, called with true, does not return
    // on an unreadable date.
    const auto data = ptbr::parseDate(texto);
    if (!data)
        ug::MostraAviso(QStringLiteral("Data informada inválida."), true);
    return *data;
}

// True when the list's current line lies, by its day in the book (an exit's
// document date), in a locked period: one locked for the fiscal books, as the
// book-entry window refuses it, and under the switch "T" one of any module (the
// lock routine has shown it).
bool bloqueada(const db::DataSet& quLFiscal)
{
    // An empty module name stands for any module; otherwise only locks for "LF" count.
    const QString modulo = ug::dmGlobal->BloqueioPeriodo() ? QString() : QStringLiteral("LF");
    return ug::VerificaBloqueioAlteracao(ug::DiaNoLivro(quLFiscal), modulo);
}

// Does not commit: the caller must, either through auditar or directly.
void excluirLinha(const db::Value& codigo)
{
    ug::dmGlobal->Database1.execute(QStringLiteral("delete from ALFM2001 where CODIGO = :c"),
                                    {{QStringLiteral("c"), codigo}});
}

void auditar(const QString& acao, const QString& detalhe)
{
    ug::GravaLog(ug::dmGlobal->IbUserName, acao, detalhe, TabelaLivro);
    // This commit also makes the caller's preceding delete durable, so auditar has to run after
    // the delete. Retaining keeps the transaction context open for further work.
    ug::dmGlobal->IBTransaction1().commitRetaining();
}

QString periodo(const FiltroConversao& f)
{
    return QStringLiteral("Periodo: ") + f.DataInicial + QStringLiteral(" até ") + f.DataFinal;
}

}  // namespace

void ExcluirPeriodo(const FiltroConversao& f)
{
    const QDate inicio = dataExigida(f.DataInicial);
    const QDate fim = dataExigida(f.DataFinal);
    // Trimmed before use because its length also sizes the cast in the delete.
    const QString filial = f.Filial.trimmed();
    if (filial.isEmpty())
        ug::MostraAviso(QStringLiteral("Filial inválida!"), true);
    // Read after the questions: a lock committed while they waited counts.
    if (ug::dmGlobal->BloqueioPeriodo())
        BloqueioDoPeriodo(f).Verificar();
    // Both bounds are inclusive, so the end is taken to the last millisecond of its day. With
    // 10/03 to 20/03, a line stamped 20/03 at 15:00 is deleted too.
    ug::dmGlobal->Database1.execute(
        QStringLiteral("delete from ALFM2001 where IAUX2 = :empresa and FILIAL = cast(:f as varchar(%1)) and case "
                       "when TIPO_MOVIMENTO_ESC = 'S' then DATA_DOC_FIS else DATA_MOV_ENT end between :ini and :fim")
            .arg(filial.size()),
        {{QStringLiteral("empresa"), ug::dmGlobal->iEmpresaAtiva},
         {QStringLiteral("f"), filial},
         {QStringLiteral("ini"), QDateTime(inicio, QTime(0, 0))},
         {QStringLiteral("fim"), QDateTime(fim, QTime(23, 59, 59, 999))}});
    auditar(QStringLiteral("Excluiu período dos livros fiscais"), periodo(f));
}

void ExcluirRegistro(const db::DataSet& quLFiscal)
{
    if (bloqueada(quLFiscal))
        throw ctb::Abort();
    // Copied before the delete, since the audit text needs the code afterwards.
    const db::Value codigo = quLFiscal.fieldByName(QStringLiteral("CODIGO")).value();
    excluirLinha(codigo);
    auditar(QStringLiteral("Excluiu registro atual dos livros fiscais"), QStringLiteral("Registro: ") + codigo.asString());
}

void ExcluirCorrentes(db::DataSet& quLFiscal, const FiltroConversao& f)
{
    int excluidas = 0;
    for (quLFiscal.first(); !quLFiscal.eof(); quLFiscal.next()) {
        if (bloqueada(quLFiscal)) {
            // The lines already deleted are durable: they keep their audit line.
            if (excluidas > 0)
                auditar(QStringLiteral("Excluiu registro atual dos livros fiscais"), periodo(f));
            throw ctb::Abort();
        }
        excluirLinha(quLFiscal.fieldByName(QStringLiteral("CODIGO")).value());
        // Committed line by line so that a lock met later cannot undo earlier deletions. With five
        // lines and the third locked, two stay deleted, one audit entry covers them and the run
        // aborts.
        ug::dmGlobal->IBTransaction1().commitRetaining();
        ++excluidas;
    }
    auditar(QStringLiteral("Excluiu registro atual dos livros fiscais"), periodo(f));
}

ug::BloqueioLancamentos BloqueioDoPeriodo(const FiltroConversao& f)
{
    ug::BloqueioLancamentos bloqueio{QString()};
    // The parsed dates are passed on unchecked; ExcluirPeriodo validates both before it calls
    // this.
    bloqueio.Periodo(ug::dmGlobal->iEmpresaAtiva, ptbr::parseDate(f.DataInicial), ptbr::parseDate(f.DataFinal));
    return bloqueio;
}

int PrepararDocumento(const db::DataSet& quMovimento)
{
    // The selection's current row supplies the whole key, so the dataset must be positioned on the
    // document to convert.
    auto coluna = [&](const char* nome) { return quMovimento.fieldByName(QLatin1String(nome)).value(); };
    const db::Params chave = {{QStringLiteral("doc"), coluna("DOCUMENTO")},
                              {QStringLiteral("emit"), coluna("COD_CLI")},
                              {QStringLiteral("serie"), coluna("SERIE_DOC")},
                              {QStringLiteral("op"), coluna("OPERACAO_DOC")},
                              {QStringLiteral("local"), coluna("LOCAL_DOC")},
                              {QStringLiteral("empresa"), ug::dmGlobal->iEmpresaAtiva}};
    // A document whose lines are another company's is that company's conversion.
    const int codigo = int(ug::CarregaNumeroInteiro(
        QStringLiteral("first 1 FMNFCODIGO"), QStringLiteral("ALFM20NF"),
        QStringLiteral("where MEDOCUMENTO = :doc and MEEMITENTE = :emit and MESERIE = :serie and MEOPERACAO = :op "
                       "and MELOCAL = :local and not exists (select 1 from ALFM2001 l where l.FMNFCODIGO = "
                       "ALFM20NF.FMNFCODIGO and l.IAUX2 <> :empresa) order by FMNFCODIGO"),
        chave));
    // No matching document means nothing to clear, and the conversion can go ahead.
    if (codigo <= 0)
        return 0;
    const db::Params nf = {{QStringLiteral("nf"), codigo}};
    const QString condicao = QStringLiteral("where FMNFCODIGO = :nf");
    // Book lines point to their document through FMNFCODIGO. This count must come before the
    // delete, which would otherwise remove a document still in use by the book.
    if (ug::CarregaNumeroInteiro(QStringLiteral("count(*)"), QStringLiteral("ALFM2001"), condicao, nf) > 0) {
        QString texto = QStringLiteral("Documento [%1 - %2] já convertido. Operação Cancelada. ")
                            .arg(coluna("DOCUMENTO").asString(), coluna("SERIE_DOC").asString());
        if (ug::dmGlobal->bDetectarErroSQL)
            texto += QStringLiteral("\nselect count(*) from ALFM2001 where FMNFCODIGO = %1").arg(codigo);
        ug::MostraErro(texto);
    }
    // Items are named before their document, so no item is left pointing to a removed header.
    ug::DeletaRegistrosCommit({QStringLiteral("ALFM20IT"), QStringLiteral("ALFM20NF")}, condicao, nf);
    return codigo;
}

}  // namespace ctb::fiscal_conversion
