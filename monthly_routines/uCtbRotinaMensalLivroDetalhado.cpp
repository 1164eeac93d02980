/*
 * Finds the book lines of one branch and period and posts them to the ledger as debit and credit
 * pairs of origin "LF". Selecionar opens a grouped query in j.QuLivroDet, and that one result set,
 * with its cursor, serves the grid, the lock check, the account check and the posting. An import
 * runs Verificar, Selecionar, LinhasForaDosRegistros, VerificarBloqueio, ContasFaltando and Lancar
 * in that order, and the ledger is not written before Lancar. Lancar skips rows posted before,
 * posts the rest through Postagem, then removes earlier postings of lines that no longer count.
 * Refusals leave through Parar, which throws Abort.
 */
#include "uCtbRotinaMensalLivroDetalhado.h"

#include "Abort.h"
#include "Controls.h"
#include "DbGrid.h"
#include "Form.h"
#include "PtBr.h"
#include "Statement.h"
#include "Transaction.h"
#include "Udatamod.h"
#include "uCtbRotinaMensal.h"
#include "uCtbRotinaMensalDocumentos.h"
#include "uCtbRotinaMensalLancamento.h"
#include "uDados.h"
#include "uExibirRelatorio.h"
#include "uBloqueio.h"
#include "uLancamento.h"
#include "uLFContaNosTotais.h"
#include "uListaNaoLancados.h"
#include "uLog.h"
#include "uMensagens.h"
#include "uPesquisa.h"
#include "uPesquisaGeral.h"
#include "uTextos.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <vector>

namespace ctb::monthly_routines {

namespace {

const QString kMarca = QStringLiteral("[TfmCtbRotinaMensal.ImportarLivroDetalhado]");
// Stands inside the inner where, ahead of the grouping, so the filter decides which items are
// summed and not merely which groups are shown.
const QString kFiltro = QStringLiteral("#FILTRO#");
// Exits are dated by DATA_DOC_FIS and other lines by DATA_MOV_ENT. The same expression is
// selected, grouped and compared with the period, so a row is posted on the very date that brought
// it into the search.
const QString kDataMov =
    QStringLiteral("case when mov.TIPO_MOVIMENTO_ESC = 'S' then mov.DATA_DOC_FIS else mov.DATA_MOV_ENT end");

// The line's columns the rows are grouped by, as the inner select names them.
const char* const kLinha[][2] = {
    {"item.MEITCFOP", "MEITCFOP"},
    {"mov.FILIAL", "FILIAL"},
    {"mov.OPERACAO", "OPERACAO"},
    {"mov.SERIE", "SERIE"},
    {"mov.NUMERO_DOCUMENTO", "NUMERO_DOCUMENTO"},
    {nullptr, "DATA_MOV_ENT"},  // the movement date
    {"mov.FMNFEDOCUMENTO", "FMNFEDOCUMENTO"},
    {"mov.EMITENTE", "EMITENTE"},
    {"forn.FNOME", "FNOME"},
    {"cli.NOME", "NOME"},
    {"ope.DESC_NATUREZA", "DESC_NATUREZA"},
    {"mov.TIPO_MOVIMENTO_ESC", "TIPO_MOVIMENTO_ESC"},
    {"cli.CODIGO_CLIENTE", "CODIGO_CLIENTE"},
    {"forn.FCOD", "FCOD"},
    {"mov.CODIGO", "CODIGO"},
    {"ope.TIPO_OP", "TIPO_OP"},
    {"ope.OFTIPOOUTRO", "OFTIPOOUTRO"},
    {"forn.CLCODIGO", "CLIREFDEVOLUCAO"},
    {"cli.FOCODIGO", "FORNREFDEVOLUCAO"},
    {"nf.FMNFNFEIDNOTAREFERENTE", "FMNFNFEIDNOTAREFERENTE"},
    {"nf.MENFEDOCUMENTO", "MENFEDOCUMENTO"},
    {"ope.OFCTBHISTORICOPADRAO", "OFCTBHISTORICOPADRAO"},
    {"nf.MEDOCUMENTO", "MEDOCUMENTO"},
};

// The items' sums, in the result's order after the accounting value.
const char* const kSomas[][2] = {
    {"FMITICMSVALOR", "FMITICMSVALOR"},         {"FMITIPIVALOR", "FMITIPIVALOR"},
    {"FMITPISVALOR", "FMITPISVALOR"},           {"FMITCOFINSVALOR", "FMITCOFINSVALOR"},
    {"FMITVALORIRRF", "FMITVALORIRRF"},         {"FMITVALORISSQN", "FMITVALORISSQN"},
    {"FMITVALORINSS", "FMITVALORINSS"},         {"FMITICMSSTVALOR", "FMITICMSSTVALOR"},
    {"FMITCUSTOMEDIO", "FMITCUSTOMEDIO"},       {"FMITCUSTOCONSIDERADO", "FMITCUSTOCONSIDERADO"},
};

// One account of a mapping row of the line's branch; none when the row is absent.
// A duplicated mapping row must not double the line's sums, so it is read, not joined.
QString Mapeamento(const char* id, const char* colunaCodigo, const QString& codigo, const char* conta,
                   const char* nome)
{
    // The subselect refers to `g`, so it works only in an outer query that gives the inner one
    // that alias and exposes FILIAL. For "S", CLCODIGO and g.CODIGO_CLIENTE it reads the ACXC94XP
    // row with XPID 'S', the line's branch and x.CLCODIGO = g.CODIGO_CLIENTE. With no such row the
    // column is null, which Conta() later reads as not configured.
    return QStringLiteral("(select first 1 x.%1 from ACXC94XP x where x.XPID = '%2' and x.XPLOCAL = g.FILIAL and "
                          "x.%3 = %4) as %5")
        .arg(QString::fromLatin1(conta), QString::fromLatin1(id), QString::fromLatin1(colunaCodigo), codigo,
             QString::fromLatin1(nome));
}

// The lines of the active company's branch and period: another company may have
// a branch of the same code.
QString DoPeriodo()
{
    // The text starts with " and ", so it must follow an existing condition. A query that uses it
    // has to bind the four names that ValoresDoPeriodo supplies.
    return QStringLiteral(" and mov.FILIAL = :local and mov.IAUX2 = :empresa and ") + kDataMov +
           QStringLiteral(" >= :DataIni and ") + kDataMov + QStringLiteral(" <= :DataFim ");
}

// The query's text with the marker where the tab's filter goes: the lines the
// registers count (frame/uLFContaNosTotais.h), their items not cancelled.
QString TextoPesquisa()
{
    // Builds two levels. The inner select joins the items and sums them per line and operation;
    // the outer one replaces null sums by 0 and looks up the accounts of each finished group.
    QStringList internas, grupo;
    internas << QStringLiteral("sum(item.FMITVALORCONTABIL) as VALORCONTABIL")
             << QStringLiteral("sum(item.FMITVALORCONTABILGERENCIAL) as VALORGERENCIAL");
    for (const auto& s : kSomas)
        internas << QStringLiteral("sum(item.%1) as %2").arg(QString::fromLatin1(s[0]), QString::fromLatin1(s[1]));
    // A null expression stands for the movement date, which is computed and not a plain column.
    // Each expression goes into both the select list and the group by, so a column added to kLinha
    // keeps the two in step.
    for (const auto& l : kLinha) {
        const QString expr = l[0] ? QString::fromLatin1(l[0]) : kDataMov;
        internas << expr + QStringLiteral(" as ") + QString::fromLatin1(l[1]);
        grupo << expr;
    }
    QStringList externas;
    // The managerial value steps in when the accounting value is null or 0: 0 and 150.00 give
    // 150.00, while 120.00 and 150.00 give 120.00.
    externas << QStringLiteral("case when coalesce(g.VALORCONTABIL, 0) = 0 then coalesce(g.VALORGERENCIAL, 0) else "
                               "g.VALORCONTABIL end as FMITVALORCONTABIL");
    for (const auto& s : kSomas)
        externas << QStringLiteral("coalesce(g.%1, 0) as %1").arg(QString::fromLatin1(s[1]));
    auto g = [](const char* c) { return QStringLiteral("g.") + QString::fromLatin1(c); };
    for (const char* c : {"MEITCFOP", "FILIAL", "OPERACAO", "SERIE", "NUMERO_DOCUMENTO", "DATA_MOV_ENT",
                          "FMNFEDOCUMENTO", "EMITENTE", "FNOME", "NOME", "DESC_NATUREZA", "TIPO_MOVIMENTO_ESC",
                          "CODIGO_CLIENTE", "FCOD"})
        externas << g(c);
    // Accounts come from three kinds of mapping row: "S" by customer, "E" by supplier and "T" by
    // operation. CTACLIREFDEV starts from the customer code kept on the supplier, and
    // CTAFORNREFDEV from the supplier code kept on the customer, so that a return can reach the
    // account of the same party in its other role.
    externas << Mapeamento("S", "CLCODIGO", g("CODIGO_CLIENTE"), "PCCODIGOCREDITO", "CONTACREDITOCLI")
             << Mapeamento("S", "CLCODIGO", g("CODIGO_CLIENTE"), "PCCODIGODEBITO", "CONTADEBITOCLI")
             << Mapeamento("E", "FOCODIGO", g("FCOD"), "PCCODIGOCREDITO", "CONTACREDITOFOR")
             << Mapeamento("E", "FOCODIGO", g("FCOD"), "PCCODIGODEBITO", "CONTADEBITOFOR")
             << Mapeamento("T", "OFCODIGO", g("MEITCFOP"), "PCCODIGOCREDITO", "CONTACREDITOOPER")
             << Mapeamento("T", "OFCODIGO", g("MEITCFOP"), "PCCODIGODEBITO", "CONTADEBITOOPER")
             << Mapeamento("T", "OFCODIGO", g("MEITCFOP"), "PCCODIGOCREDITOESTOQUE", "CONTACREDITOESTOQUEOPER")
             << Mapeamento("T", "OFCODIGO", g("MEITCFOP"), "PCCODIGODEBITOESTOQUE", "CONTADEBITOESTOQUEOPER")
             << g("CODIGO") << g("TIPO_OP") << g("OFTIPOOUTRO") << g("CLIREFDEVOLUCAO")
             << Mapeamento("S", "CLCODIGO", g("CLIREFDEVOLUCAO"), "PCCODIGODEBITO", "CTACLIREFDEV")
             << g("FORNREFDEVOLUCAO")
             << Mapeamento("E", "FOCODIGO", g("FORNREFDEVOLUCAO"), "PCCODIGOCREDITO", "CTAFORNREFDEV")
             << g("FMNFNFEIDNOTAREFERENTE") << g("MENFEDOCUMENTO") << g("OFCTBHISTORICOPADRAO") << g("MEDOCUMENTO");
    // The supplier is joined only when the note's FMNFINDOPERACAO is 'E' and the customer only
    // when it is 'S', so one issuer code cannot fill both. Items and operations are inner joins: a
    // line without an item, or with an operation missing from AFVC0901, does not appear. The final
    // order is also the order of posting.
    return QStringLiteral("select ") + externas.join(QStringLiteral(", ")) + QStringLiteral(" from (select ") +
           internas.join(QStringLiteral(", ")) +
           QStringLiteral(
               " from ALFM2001 mov"
               " left join ALFM20NF nf on nf.FMNFCODIGO = mov.FMNFCODIGO"
               " join ALFM20IT item on item.FMNFCODIGO = mov.FMNFCODIGO and item.FMAGRUPA = mov.FMAGRUPA"
               " join AFVC0901 ope on ope.COD_OP = item.MEITCFOP"
               " left join AUGC0501 forn on forn.FCOD = mov.EMITENTE and nf.FMNFINDOPERACAO = 'E'"
               " left join AUGC0301 cli on cli.CODIGO_CLIENTE = mov.EMITENTE and nf.FMNFINDOPERACAO = 'S'"
               " where coalesce(item.FMITCANCELADO, 'N') <> 'S' and ") +
           frame::LinhaConta(QStringLiteral("mov"), QStringLiteral("nf")) +
           // Only entries and exits are posted: a cancelled line ("C") would otherwise post as a sale.
           QStringLiteral(" and mov.TIPO_MOVIMENTO_ESC in ('E', 'S')") + DoPeriodo() + kFiltro +
           QStringLiteral(" group by ") + grupo.join(QStringLiteral(", ")) +
           QStringLiteral(") g order by g.DATA_MOV_ENT, g.CODIGO, g.MEITCFOP");
}

// It does not return, which is why callers may read an optional or a parsed number right after the
// test that calls it.
[[noreturn]] void Parar(const QString& texto)
{
    ug::MostraAviso(texto, true);
    throw Abort();
}

// The tab's filter: the document, the picked operations and the movement, each
// typed value bound. An operation list that is not quoted codes is refused.
QString Filtro(TfmCtbRotinaMensal& j, db::Params& params)
{
    // Adds to `params`, which already holds the period's values, and returns text that starts with
    // " and " or is empty. The same text goes into the search and into LinhasForaDosRegistros, so
    // it may use only the aliases both know, `mov` and `item`.
    QString filtro;
    const QString documento = j.EdDocLivroDet->text().trimmed();
    if (!documento.isEmpty()) {
        filtro += QStringLiteral(" and mov.NUMERO_DOCUMENTO = :documento");
        params.emplace_back(QStringLiteral("documento"), documento);
    }
    // No result means the text could not be read as quoted codes and stops the run; an empty list
    // means no restriction by operation.
    const auto operacoes = ug::CodigosEntreAspas(j.edOpDet->text());
    if (!operacoes) {
        j.edOpDet->setFocus();
        j.edOpDet->selectAll();
        Parar(QStringLiteral("Lista de operações inválida."));
    }
    if (!operacoes->isEmpty()) {
        QStringList marcas;
        for (const QString& o : *operacoes) {
            // The name is taken before the list grows, so two codes become "in (:op0, :op1)" with
            // each code bound to its own name.
            const QString nome = QStringLiteral("op%1").arg(marcas.size());
            marcas << u':' + nome;
            params.emplace_back(nome, o);
        }
        filtro += QStringLiteral(" and item.MEITCFOP in (") + marcas.join(QStringLiteral(", ")) + u')';
    }
    // Index 0 keeps entries and index 1 keeps exits; with another index no condition is added and
    // both remain.
    if (j.EdTipoMovDet->itemIndex() == 0)
        filtro += QStringLiteral(" and (mov.TIPO_MOVIMENTO_ESC = 'E') ");
    else if (j.EdTipoMovDet->itemIndex() == 1)
        filtro += QStringLiteral(" and (mov.TIPO_MOVIMENTO_ESC = 'S') ");
    return filtro;
}

// Runs after the query is open because the display formats are set on its fields. A field that is
// not found still gets its column, just without a format.
void Colunas(TfmCtbRotinaMensal& j)
{
    ui::DbGrid& g = *j.DbgdLivroDet;
    g.clearColumns();
    const char* const colunas[][2] = {
        {"NUMERO_DOCUMENTO", "Documento"}, {"DATA_MOV_ENT", "Data"},      {"FMITVALORCONTABIL", "Valor Contábil"},
        {"FMITICMSVALOR", "ICMS"},         {"FMITICMSSTVALOR", "ICMS ST"}, {"FMITIPIVALOR", "IPI"},
        {"FMITPISVALOR", "PIS"},           {"FMITCOFINSVALOR", "COFINS"}, {"FMITVALORINSS", "INSS"},
        {"FMITVALORIRRF", "IRRF"},         {"FMITVALORISSQN", "ISSQN"},
    };
    for (const auto& c : colunas) {
        const QString campo = QString::fromLatin1(c[0]);
        g.addColumn(campo).setTitle(QString::fromUtf8(c[1]));
        if (db::Field* f = j.QuLivroDet.findField(campo))
            f->setDisplayFormat(campo == u"DATA_MOV_ENT" ? QStringLiteral("dd/mm/yy") : QStringLiteral("#,##0.00"));
    }
}

// The values of DoPeriodo().
db::Params ValoresDoPeriodo(const QString& local, const QDate& inicio, const QDate& fim)
{
    // The movement dates carry a time: the last day counts whole.
    return {{QStringLiteral("local"), local.trimmed()},
            {QStringLiteral("empresa"), ug::dmGlobal->iEmpresaAtiva},
            {QStringLiteral("DataIni"), QDateTime(inicio, QTime(0, 0))},
            {QStringLiteral("DataFim"), QDateTime(fim, QTime(23, 59, 59, 999))}};
}

// Checks branch, first date, last date and filter in that order. On return j.QuLivroDet is open on
// the new rows, and the import builds on this state.
void Selecionar(TfmCtbRotinaMensal& j, const QString& inicio, const QString& fim, const QString& local)
{
    if (local.trimmed().isEmpty())
        Parar(QStringLiteral("Local inválido."));
    const auto dataIni = TfmCtbRotinaMensal::DataDoTexto(inicio);
    if (!dataIni)
        Parar(QStringLiteral("Data inicial inválida."));
    const auto dataFim = TfmCtbRotinaMensal::DataDoTexto(fim);
    if (!dataFim)
        Parar(QStringLiteral("Data final inválida."));
    // A refused filter leaves the last search as it was.
    db::Params params = ValoresDoPeriodo(local, *dataIni, *dataFim);
    const QString filtro = Filtro(j, params);
    ui::WaitCursor ampulheta;
    db::Query& q = j.QuLivroDet;
    q.close();
    // The filter must be in the text before the parameters are set, since it brings names of its
    // own, such as :documento and :op0, that the unfilled text does not contain.
    q.setSql(TextoPesquisa().replace(kFiltro, filtro, Qt::CaseInsensitive));
    for (const auto& [nome, valor] : params)
        q.setParam(nome, valor);
    // Shown before the open, so the statement and its values can be read even when the database
    // then refuses it.
    if (ug::dmGlobal->bDetectarErroSQL)
        ug::MostraAvisoExtenso(QStringLiteral("[PesquisarLivroDetalhado] SQL"), ug::GetSQLtextComParametros(q), false,
                               QStringLiteral("Confirmação"));
    q.open();
    Colunas(j);
    j.LbTotal->setText(QStringLiteral("Registro encontrados:%1    ").arg(q.recordCount()));
}

// Trimmed so that comparisons with one-letter codes such as "E" do not depend on padding.
QString Texto(db::DataSet& q, const char* campo)
{
    return q.fieldByName(QString::fromLatin1(campo)).asString().trimmed();
}

// A line of the period that no register counts.
struct LinhaFora {
    // The line's CODIGO, which its postings carry in FMNFCODIGO; ApagarPostagensDaLinha finds them
    // by it.
    int codigo = 0;
    QString documento, serie;
    QString chave;  // its book document
    frame::Situacao situacao = frame::Situacao::Normal;
    bool postada = false;  // an earlier run posted some of it
};

// The lines the search leaves out because no register counts them, under the
// same branch, period and filter: the run posts none of them, lists each
// document and takes out what an earlier run posted for them. A line of
// movement "C" only when something was posted for it, as it is no entry or exit.
std::vector<LinhaFora> LinhasForaDosRegistros(TfmCtbRotinaMensal& j, const QString& inicio, const QString& fim,
                                              const QString& local)
{
    // The dates are read without a test because Selecionar has already accepted the same texts, so
    // this may be called only after it.
    db::Params params = ValoresDoPeriodo(local, *TfmCtbRotinaMensal::DataDoTexto(inicio),
                                         *TfmCtbRotinaMensal::DataDoTexto(fim));
    const QString filtro = Filtro(j, params);
    const QString mov = QStringLiteral("mov"), nf = QStringLiteral("nf");
    // An earlier posting is recognised by the line's code and the origin "LF", whatever company it
    // is in.
    const QString postada = QStringLiteral(
        "exists (select 1 from ACBM19LC lc where lc.FMNFCODIGO = mov.CODIGO and lc.LCMOVIMENTOTIPO = 'LF')");
    // The condition negates the one the search uses, so a line falls on one side or the other. The
    // %3 test appears twice, as the column behind `postada` and as the way in for movements other
    // than "E" and "S". The filter sits inside an exists, so a line with several matching items
    // still comes once, and cancelled items count as matches here. It is appended after arg(), so
    // its text is not scanned for placeholders.
    db::Statement s(ug::dmGlobal->Database1,
                    QStringLiteral("select mov.CODIGO, mov.NUMERO_DOCUMENTO, mov.SERIE, coalesce(mov.FMNFCODIGO, 0), "
                                   "%1, %2, case when %3 then 1 else 0 end from ALFM2001 mov left join ALFM20NF nf on "
                                   "nf.FMNFCODIGO = mov.FMNFCODIGO where not (%4) and (mov.TIPO_MOVIMENTO_ESC in ('E', "
                                   "'S') or %3)")
                            .arg(frame::LinhaOuDocumentoCancelado(mov, nf), frame::SituacaoDaLinha(mov, nf), postada,
                                 frame::LinhaConta(mov, nf)) +
                        DoPeriodo() +
                        QStringLiteral(" and exists (select 1 from ALFM20IT item join AFVC0901 ope on ope.COD_OP = "
                                       "item.MEITCFOP where item.FMNFCODIGO = mov.FMNFCODIGO and item.FMAGRUPA = "
                                       "mov.FMAGRUPA ") +
                        filtro + QStringLiteral(") order by ") + kDataMov + QStringLiteral(", mov.CODIGO"),
                    &ug::dmGlobal->IBTransaction1());
    s.setParams(params);
    s.execute();
    std::vector<LinhaFora> out;
    while (s.fetch()) {
        LinhaFora l;
        l.codigo = int(s.value(0).asInt());
        l.documento = s.value(1).asString().trimmed();
        l.serie = s.value(2).asString().trimmed();
        const int documento = int(s.value(3).asInt());
        // Lines of one note share a key: two lines of note 77 both give "NF77", while a line with
        // CODIGO 15 and no note gives "L15". The prefixes keep the two kinds of number apart.
        l.chave = documento > 0 ? QStringLiteral("NF%1").arg(documento) : QStringLiteral("L%1").arg(l.codigo);
        l.situacao = frame::SituacaoDoRegistro(s.value(4).asString(), s.value(5).asString());
        l.postada = s.value(6).asInt() == 1;
        out.push_back(std::move(l));
    }
    return out;
}

// Takes out everything earlier runs posted for the line, in whatever company
// holds it (a book line is the active company's, so its postings are its
// runs'). The lots they were in.
QStringList ApagarPostagensDaLinha(int codigo)
{
    // The postings are collected first and deleted afterwards, so the cursor is not being read
    // while its rows disappear. Each lot is returned once, in the order read: rows in lots 12, 12
    // and 15 return 12 and 15.
    db::Statement s(ug::dmGlobal->Database1,
                    QStringLiteral("select PACODIGO, LCSEQUENCIA, LCLOTE from ACBM19LC where FMNFCODIGO = :c and "
                                   "LCMOVIMENTOTIPO = 'LF' order by LCLOTE, LCSEQUENCIA"),
                    &ug::dmGlobal->IBTransaction1());
    s.setParam(QStringLiteral("c"), codigo);
    s.execute();
    std::vector<std::pair<int, int>> postagens;
    QStringList lotes;
    while (s.fetch()) {
        postagens.emplace_back(int(s.value(0).asInt()), int(s.value(1).asInt()));
        const QString lote = s.value(2).asString().trimmed();
        if (!lotes.contains(lote))
            lotes << lote;
    }
    for (const auto& [empresa, sequencia] : postagens)
        ug::CtbExcluirLancamentoCorrelacionado(empresa, sequencia);
    return lotes;
}

// Before anything is written, the period lock: the movement days the rows post
// on into the destination company, and those of what earlier runs posted for the
// lines that no longer count.
void VerificarBloqueio(db::Query& q, int empresa, const std::vector<LinhaFora>& fora, const QString& inicio,
                       const QString& fim)
{
    // Gathers the period, the days and the earlier postings first and tests them together in
    // Verificar(). Walking the rows leaves the cursor at the end, so later users of `q` must go
    // back to the first row themselves.
    ug::BloqueioLancamentos bloqueio;
    bloqueio.Periodo(empresa, TfmCtbRotinaMensal::DataDoTexto(inicio), TfmCtbRotinaMensal::DataDoTexto(fim));
    for (q.first(); !q.eof(); q.next())
        bloqueio.Data(empresa, q.fieldByName(QStringLiteral("DATA_MOV_ENT")).asDate());
    // Lines without earlier postings are left out because the run has nothing to delete for them.
    // No company is given, as the old postings may belong to one other than this run's
    // destination.
    for (const LinhaFora& l : fora)
        if (l.postada)
            bloqueio.Lancamentos(QStringLiteral("FMNFCODIGO = :c and LCMOVIMENTOTIPO = 'LF'"),
                                 {{QStringLiteral("c"), l.codigo}});
    bloqueio.Verificar();
}

// An account column: none when null (not configured), else its value.
std::optional<int> Conta(db::DataSet& q, const char* campo)
{
    const db::Field& f = q.fieldByName(QString::fromLatin1(campo));
    if (f.isNull())
        return std::nullopt;
    return int(f.asInteger());
}

// Configured with a code no chart has: 0 or below.
bool Faltando(db::DataSet& q, const char* campo)
{
    // A null account is not missing in this sense: null gives false, 0 gives true and 5 gives
    // false. Rows with null accounts are left to Postagem, which tries other accounts or logs that
    // it did not post.
    const auto c = Conta(q, campo);
    return c && *c < 1;
}

void Listar(db::ClientDataSet& l, const QString& tipo, const QString& codigo, const QString& descricao)
{
    // The code is cut to 5 characters and the description to 60, so a longer one is listed only by
    // its start.
    l.append();
    l.fieldByName(QStringLiteral("TIPO")).setAsString(tipo);
    l.fieldByName(QStringLiteral("CODIGO")).setAsString(codigo.left(5));
    l.fieldByName(QStringLiteral("DESCRICAO")).setAsString(descricao.left(60));
    l.post();
}

// The 'I' link of one tax in the branch.
void AbrirContaImpostos(TfmCtbRotinaMensal& j, const QString& local, const QString& imposto)
{
    // The statement is set on the first call, and later calls only bind and reopen it. The query
    // is left open on one row at most and the next call replaces it, so its values must be read
    // before another tax is opened.
    db::Query& q = j.QuContaImpostos;
    q.close();
    if (q.sql().isEmpty())
        q.setSql(QStringLiteral(
            "select first 1 XPOBSERVACAO, PCCODIGOCREDITO, PCCODIGODEBITO, PCCODIGOCREDITOESTOQUE, "
            "PCCODIGODEBITOESTOQUE, PCCODIGOCREDITODEVOLUCAO, PCCODIGODEBITODEVOLUCAO, "
            "PCCODIGOCREDITODEVOLUCAOCOMPRA, PCCODIGODEBITODEVOLUCAOCOMPRA from ACXC94XP where XPID = 'I' and "
            "XPOBSERVACAO = :obs and XPLOCAL = :Local"));
    q.setParam(QStringLiteral("Local"), local);
    q.setParam(QStringLiteral("obs"), imposto);
    q.open();
}

// One tax's link accounts by column; none when null or without a link row.
using ContasImposto = std::map<QString, std::optional<int>>;

// The eight taxes' links of the branch, read once for the whole run: a run
// would otherwise reopen them eight times a row.
std::vector<ContasImposto> LerContasImpostos(TfmCtbRotinaMensal& j, const QString& local)
{
    // The result follows the order of ug::Impostos(), and Postagem::impostos() reads it by the
    // same index. Each map receives all eight columns even when the tax has no link row, so a
    // lookup by one of these names finds an entry.
    static const char* const colunas[] = {"PCCODIGOCREDITO",
                                          "PCCODIGODEBITO",
                                          "PCCODIGOCREDITOESTOQUE",
                                          "PCCODIGODEBITOESTOQUE",
                                          "PCCODIGOCREDITODEVOLUCAO",
                                          "PCCODIGODEBITODEVOLUCAO",
                                          "PCCODIGOCREDITODEVOLUCAOCOMPRA",
                                          "PCCODIGODEBITODEVOLUCAOCOMPRA"};
    std::vector<ContasImposto> out;
    for (const QString& imposto : ug::Impostos()) {
        AbrirContaImpostos(j, local, imposto);
        db::Query& t = j.QuContaImpostos;
        ContasImposto contas;
        for (const char* c : colunas)
            contas[QString::fromLatin1(c)] = t.isEmpty() ? std::nullopt : Conta(t, c);
        out.push_back(std::move(contas));
    }
    return out;
}

// Every account the postings need and that is configured with no account:
// listed once per row that needs it. True when any is.
bool ContasFaltando(TfmCtbRotinaMensal& j)
{
    // Works in two passes, first the customer, supplier and operation accounts of each row, then
    // the tax links of the branch. The list is emptied first, so what an earlier run found does
    // not stop this one.
    db::ClientDataSet& l = j.cdsContasSemVinculo;
    if (!l.isActive())
        l.createDataSet();
    l.setIndexFieldNames(QString());
    l.emptyDataSet();
    db::Query& q = j.QuLivroDet;
    // Walking the rows under the grid would lay it out again at every row.
    db::ControlsDisabled congelada(q);
    static const char* const cliente[][2] = {{"CONTACREDITOCLI", "Conta Crédito Cliente"},
                                             {"CONTADEBITOCLI", "Conta Débito Cliente"}};
    static const char* const fornecedor[][2] = {{"CONTACREDITOFOR", "Conta Crédito Fornecedor"},
                                                {"CONTADEBITOFOR", "Conta Débito Fornecedor"}};
    static const char* const operacao[][2] = {{"CONTACREDITOOPER", "Conta Crédito Operação"},
                                              {"CONTADEBITOOPER", "Conta Débito Operação"},
                                              {"CONTACREDITOESTOQUEOPER", "Conta Crédito Estoque Operação"},
                                              {"CONTADEBITOESTOQUEOPER", "Conta Débito Estoque Operação"}};
    QString local;
    for (q.first(); !q.eof(); q.next()) {
        local = Texto(q, "FILIAL");
        const QString movimento = Texto(q, "TIPO_MOVIMENTO_ESC").toUpper();
        if (movimento == u"S")
            for (const auto& c : cliente)
                if (Faltando(q, c[0]))
                    Listar(l, QString::fromUtf8(c[1]), Texto(q, "CODIGO_CLIENTE"), Texto(q, "NOME"));
        if (movimento == u"E")
            for (const auto& c : fornecedor)
                if (Faltando(q, c[0]))
                    Listar(l, QString::fromUtf8(c[1]), Texto(q, "FCOD"), Texto(q, "FNOME"));
        for (const auto& c : operacao)
            if (Faltando(q, c[0]))
                Listar(l, QString::fromUtf8(c[1]), Texto(q, "MEITCFOP"), Texto(q, "DESC_NATUREZA"));
    }
    static const char* const impostos[][2] = {{"PCCODIGOCREDITO", "Conta Crédito de Venda "},
                                              {"PCCODIGODEBITO", "Conta Débito de Venda "},
                                              {"PCCODIGOCREDITOESTOQUE", "Conta Crédito de Compra "},
                                              {"PCCODIGODEBITOESTOQUE", "Conta Débito de Compra "},
                                              {"PCCODIGODEBITODEVOLUCAO", "Conta Débito de Devolução "},
                                              {"PCCODIGOCREDITODEVOLUCAO", "Conta Crédito de Devolução "}};
    for (const QString& imposto : ug::Impostos()) {
        // `local` holds the branch of the last row read. The search admits a single branch, so any
        // row would do, but there must be at least one row, which the caller checks.
        AbrirContaImpostos(j, local, imposto);
        db::Query& t = j.QuContaImpostos;
        // A tax with no link row is listed once for each of the six columns, whereas a link row
        // with a null account is not listed. The two purchase-return accounts are absent from the
        // table because they are optional: Postagem::impostos() keeps the sale accounts unless
        // both are set.
        for (const auto& c : impostos)
            if (t.isEmpty() || Faltando(t, c[0]))
                Listar(l, QString::fromUtf8(c[1]) + imposto, {}, {});
    }
    return !l.isEmpty();
}

// Checks before anything is read: period, lot, destination company. Returns the
// lot and the company.
std::pair<int, int> Verificar(const QString& inicio, const QString& lote, const QString& localDestino)
{
    // Only the first date is checked here; Selecionar checks the last one. The result is the lot
    // first and the company second, both plain ints, so the caller must unpack them in that order.
    const auto dataIni = TfmCtbRotinaMensal::DataDoTexto(inicio);
    if (!dataIni)
        Parar(QStringLiteral("Data inicial inválida."));
    if (*dataIni < ug::dmGlobal->dDataProcessamento)
        Parar(QStringLiteral("Você não pode fazer lançamento com data anterior a data de processamento."));
    bool ok = false;
    // An empty text or one like "12a" fails the conversion, and 0 or a negative number is refused
    // by the range test.
    const int numeroLote = lote.trimmed().toInt(&ok);
    if (!ok || numeroLote < 1)
        Parar(QStringLiteral("Lote destino inválido."));
    // Counts by lot number alone, so a lot used by any company is refused. An import that has
    // posted something therefore cannot be repeated into the same lot.
    if (ug::CarregaNumeroInteiro(QStringLiteral("count(*)"), QStringLiteral("ACBM19LC"),
                                 QStringLiteral("where LCLOTE = :l"), {{QStringLiteral("l"), numeroLote}}) > 0)
        Parar(QStringLiteral("Lote destino já existente."));
    const int destino = localDestino.trimmed().toInt(&ok);
    if (!ok || destino < 1)
        Parar(QStringLiteral("Local destino inválido."));
    if (ug::CarregaNumeroInteiro(QStringLiteral("count(*)"), QStringLiteral("AUGC01PA"),
                                 QStringLiteral("where PACODIGO = :e"), {{QStringLiteral("e"), destino}}) < 1)
        Parar(QStringLiteral("Local destino não existe."));
    return {numeroLote, destino};
}

// The postings of one result row.
class Postagem {
public:
    // Reads from the current row the texts that both posting methods share. The dataset is held by
    // reference and the amounts are read later, so the object is valid only while `q` stays on
    // this row.
    Postagem(db::DataSet& q, const std::vector<ContasImposto>& impostos, int lote, int empresa, bool validar)
        : q(q), contasImpostos(impostos), lote(lote), empresa(empresa), validar(validar)
    {
        documento = Texto(q, "NUMERO_DOCUMENTO");
        cfop = Texto(q, "MEITCFOP");
        entrada = Texto(q, "TIPO_MOVIMENTO_ESC").toUpper() == u"E";
        modelo = Texto(q, "OFCTBHISTORICOPADRAO");
        if (!modelo.isEmpty()) {
            // For a series that ug::SerieNFSe accepts, the number shown is MENFEDOCUMENTO,
            // otherwise the document number. The model "NF #NRONOTA# #NOMECLIENTE/FORNECEDOR#"
            // with document 123 and name X becomes "NF 123 X".
            modelo.replace(QStringLiteral("#NRONOTA#"),
                           ug::SerieNFSe(Texto(q, "SERIE")) ? Texto(q, "MENFEDOCUMENTO") : documento);
            modelo.replace(QStringLiteral("#NOMECLIENTE/FORNECEDOR#"), Texto(q, entrada ? "FNOME" : "NOME"));
        }
        // The replacement brings its own leading space, and on an empty model it finds nothing to
        // replace, so the model stays empty and the standard histories are used.
        modelo.replace(QStringLiteral("#REF A NF NRONOTA#"), QStringLiteral(" REF A NF NRO ") + Texto(q, "MEDOCUMENTO"));
    }

    // Chooses the account pairs by movement and operation kind. An entry other than "D" tries one
    // pair, an entry of kind "D" two, and an exit one for its value when the kind is known plus
    // one for its cost.
    void valores()
    {
        const QString tipo = Texto(q, "TIPO_OP").toUpper();
        if (entrada && tipo != u"D") {
            // The accounts are tried in a fixed order. A configured stock credit pairs only with
            // the stock debit, and if that is null nothing is posted. Without it come supplier
            // credit with stock debit, then both operation accounts, then supplier credit with
            // operation debit. With supplier credit 210, operation debit 310 and the others null,
            // the last case applies: debit 310, credit 210.
            const auto creditoEstoque = Conta(q, "CONTACREDITOESTOQUEOPER");
            const auto debitoEstoque = Conta(q, "CONTADEBITOESTOQUEOPER");
            std::optional<std::pair<int, int>> par;
            const auto creditoFor = Conta(q, "CONTACREDITOFOR");
            const auto creditoOper = Conta(q, "CONTACREDITOOPER"), debitoOper = Conta(q, "CONTADEBITOOPER");
            if (creditoEstoque) {
                if (debitoEstoque)
                    par = std::make_pair(*debitoEstoque, *creditoEstoque);
            } else if (creditoFor && debitoEstoque)
                par = std::make_pair(*debitoEstoque, *creditoFor);
            else if (creditoOper && debitoOper)
                par = std::make_pair(*debitoOper, *creditoOper);
            else if (creditoFor && debitoOper)
                par = std::make_pair(*debitoOper, *creditoFor);
            postarOuRegistrar(par, "FMITVALORCONTABIL", "Débito Estoque. Documento:", "Crédito Fornecedor. Documento:",
                              creditoEstoque ? "Conta credito estoque ou Conta debito Estoque"
                                             : "Conta crédito Fornecedor ou Conta debito Estoque");
            return;
        }
        // An entry of kind "D" posts its value against the customer account of the party, then its
        // stock at FMITCUSTOCONSIDERADO. The two pairs are independent, so a null account in one
        // does not hold back the other.
        if (entrada) {
            postarOuRegistrar(ambas("CONTADEBITOOPER", "CTACLIREFDEV"), "FMITVALORCONTABIL",
                              "Débito Faturamento. Documento:", "Crédito Cliente. Documento:",
                              "Conta crédito ou Conta débito na operação");
            postarOuRegistrar(ambas("CONTADEBITOESTOQUEOPER", "CONTACREDITOESTOQUEOPER"), "FMITCUSTOCONSIDERADO",
                              "Débito Estoque. Documento:", "Crédito CMV. Documento:",
                              "Conta crédito de estoque ou Conta débito de estoque na operação");
            return;
        }
        // Kinds "8" and "C" take their second kind for the sale and shipment cases only.
        const QString outro = Texto(q, "OFTIPOOUTRO").toUpper();
        auto ehVenda = [](const QString& k) { return k == u"1" || k == u"2" || k == u"4" || k == u"7"; };
        // Kind "8" with second kind "2" posts as a sale and with "6" as a shipment. With "9" it
        // only reaches the log line, because the return case looks at the first kind alone.
        const bool indireto = tipo == u"8" || tipo == u"C";
        if (ehVenda(tipo) || (indireto && ehVenda(outro)))
            postarOuRegistrar(ambas("CONTADEBITOCLI", "CONTACREDITOOPER"), "FMITVALORCONTABIL",
                              "Débito Conta Cliente. Documento:", "Crédito Faturamento. Documento:",
                              "Conta Debito Cliente ou Conta Crédito Operação");
        else if (tipo == u"6" || (indireto && outro == u"6"))
            postarOuRegistrar(ambas("CONTADEBITOOPER", "CONTACREDITOOPER"), "FMITVALORCONTABIL",
                              "Débito Conta Remesa. Documento:", "Crédito Faturamento. Documento:",
                              "Conta Debito ou Conta Crédito Operação");
        else if (tipo == u"9")
            postarOuRegistrar(ambas("CTAFORNREFDEV", "CONTACREDITOOPER"), "FMITVALORCONTABIL",
                              "Débito Fornecedor. Documento:", "Crédito Faturamento. Documento:",
                              "Conta crédito na operação ou a Conta Débito na coluna Crédito do Fornecedor Referenciado");
        else
            ug::Log(kMarca, QStringLiteral("#CTB# Não Fez Lançamento, pois não é operação de saída. Valor:") +
                                valorTexto("FMITVALORCONTABIL"));
        // Runs for every exit, even when the kind above was only logged, so the cost side does not
        // depend on whether the value was posted.
        postarOuRegistrar(ambas("CONTADEBITOESTOQUEOPER", "CONTACREDITOESTOQUEOPER"), "FMITCUSTOMEDIO",
                          "Débito Conta CMV. Documento:", "Crédito Estoque. Documento:",
                          "Conta Debito Estoque ou Conta Crédito Estoque");
    }

    // Makes one attempt per tax with the standard histories, not the operation's model. `tabela`
    // is matched to ug::Impostos() by position, so a tax added or moved in one must be added or
    // moved in the other, or an amount would go to another tax's accounts.
    void impostos()
    {
        struct Imposto {
            const char* rotulo;
            const char* valor;
        };
        static const Imposto tabela[] = {{"ICMS", "FMITICMSVALOR"},  {"ICMS ST", "FMITICMSSTVALOR"},
                                         {"IPI", "FMITIPIVALOR"},    {"PIS", "FMITPISVALOR"},
                                         {"COFINS", "FMITCOFINSVALOR"}, {"IR", "FMITVALORIRRF"},
                                         {"ISS", "FMITVALORISSQN"},  {"CSLL", "FMITVALORINSS"}};
        const QStringList& nomes = ug::Impostos();
        const QString tipo = Texto(q, "TIPO_OP").toUpper();
        for (int i = 0; i < nomes.size(); ++i) {
            const ContasImposto& ligacao = contasImpostos[i];
            auto conta = [&ligacao](const char* coluna) { return ligacao.at(QString::fromLatin1(coluna)); };
            const QString rotulo = QString::fromUtf8(tabela[i].rotulo);
            // The sale accounts are the starting point and the cases below replace them. An exit
            // of kind "9" takes the purchase-return accounts only when both are set: with a debit
            // of 410 and a null credit it stays on the sale pair and keeps the word "Venda" in its
            // history.
            const char *debito = "PCCODIGODEBITO", *credito = "PCCODIGOCREDITO";
            QString caso = QStringLiteral("Venda"), contas = QStringLiteral("Conta credito %1 ou Conta debito %1");
            if (entrada && tipo != u"D") {
                debito = "PCCODIGODEBITOESTOQUE";
                credito = "PCCODIGOCREDITOESTOQUE";
                caso = QStringLiteral("Compra");
            } else if (entrada) {
                debito = "PCCODIGODEBITODEVOLUCAO";
                credito = "PCCODIGOCREDITODEVOLUCAO";
                caso = QStringLiteral("Devolução");
                contas = QStringLiteral("Conta credito devolução %1 ou Conta debito devolução %1");
            } else if (tipo == u"9" && conta("PCCODIGODEBITODEVOLUCAOCOMPRA") &&
                       conta("PCCODIGOCREDITODEVOLUCAOCOMPRA")) {
                debito = "PCCODIGODEBITODEVOLUCAOCOMPRA";
                credito = "PCCODIGOCREDITODEVOLUCAOCOMPRA";
                caso = QStringLiteral("Devolução NF Compra");
            }
            std::optional<std::pair<int, int>> par;
            // A link with only one of its two accounts counts as not configured; the empty pair is
            // passed on so that postar can log it.
            if (const auto d = conta(debito), c = conta(credito); d && c)
                par = std::make_pair(*d, *c);
            const QString palavra = u' ' + rotulo + u' ' + caso + QStringLiteral(". Documento:");
            // Taxes of value 0 are not filtered here; LancamentoContabil writes nothing for them.
            postar(par, tabela[i].valor, QStringLiteral("Débito") + palavra, QStringLiteral("Crédito") + palavra,
                   contas.arg(rotulo), false);
        }
    }

private:
    // Gives the debit account first and the credit second, the order postar reads them in, or
    // nothing when either is null.
    std::optional<std::pair<int, int>> ambas(const char* debito, const char* credito)
    {
        const auto d = Conta(q, debito), c = Conta(q, credito);
        if (d && c)
            return std::pair{*d, *c};
        return std::nullopt;
    }
    QString valorTexto(const char* coluna)
    {
        return ptbr::formatNumber(q.fieldByName(QString::fromLatin1(coluna)).asCurrency(), QStringLiteral("#,##0.00"));
    }
    // The entrance for valores(): it lets the operation's model replace the histories, which
    // impostos() does not.
    void postarOuRegistrar(const std::optional<std::pair<int, int>>& par, const char* valor, const char* debito,
                           const char* credito, const char* contas)
    {
        postar(par, valor, QString::fromUtf8(debito), QString::fromUtf8(credito), QString::fromUtf8(contas), true);
    }
    // The postings of the class end here. An empty pair is logged with its amount and passed over,
    // so a missing account does not stop the document's other pairs.
    void postar(const std::optional<std::pair<int, int>>& par, const char* valor, const QString& textoDebito,
                const QString& textoCredito, const QString& contas, bool comModelo)
    {
        const QString sufixo = documento + QStringLiteral(" Oper.:") + cfop;
        if (!par) {
            ug::Log(kMarca, QStringLiteral("#CTB# Não Fez Lançamento, pois não está Configurado ") + contas +
                                QStringLiteral(". Valor:") + valorTexto(valor) + QStringLiteral("Documento:") +
                                sufixo);
            return;
        }
        // A model serves both rows, which then carry the same history. Without one, document 123
        // and operation X1 give "Débito Estoque. Documento:123 Oper.:X1" on the debit row.
        const bool usaModelo = comModelo && !modelo.isEmpty();
        DadosPar p;
        p.contaDebito = par->first;
        p.contaCredito = par->second;
        p.lote = lote;
        p.empresa = empresa;
        p.historicoDebito = usaModelo ? modelo : textoDebito + sufixo;
        p.historicoCredito = usaModelo ? modelo : textoCredito + sufixo;
        p.documento = documento;
        p.data = q.fieldByName(QStringLiteral("DATA_MOV_ENT")).asDate();
        p.valor = q.fieldByName(QString::fromLatin1(valor)).asCurrency();
        // The line's code and the operation are what Lancar later looks up to recognise a row
        // already posted, and the code with origin "LF" is what the removal searches by. These
        // values and those queries must change together.
        p.vinculoNumero = int(q.fieldByName(QStringLiteral("CODIGO")).asInteger());
        p.vinculoTexto = cfop;
        p.validar = validar;
        p.origem = QStringLiteral("LF");
        // The returned sequences are not used: a value of 0, or an account refused under
        // `validar`, leaves only a trace, and the next pair is tried.
        LancamentoContabil(p);
    }

    // The cursor and the tax accounts are references to objects of the caller and must outlive
    // this one.
    db::DataSet& q;
    const std::vector<ContasImposto>& contasImpostos;
    int lote, empresa;
    bool validar;
    QString documento, cfop, modelo;
    bool entrada = false;
};

// Posts the rows first and then clears the lines that no longer count, under one progress count.
// `nota` gathers what the user has to be told and is shown only when the run reaches its end.
void Lancar(TfmCtbRotinaMensal& j, int lote, int empresa, bool validar, const std::vector<LinhaFora>& fora)
{
    db::Query& q = j.QuLivroDet;
    const int linhas = q.recordCount();
    // Only lines with something to delete are steps of the run: 10 rows and 3 left-out lines, 2 of
    // them posted earlier, make a total of 12.
    const int total =
        linhas + int(std::count_if(fora.begin(), fora.end(), [](const LinhaFora& l) { return l.postada; }));
    q.first();
    std::vector<ContasImposto> impostos;
    // The tax accounts depend only on the branch, which is the same on all rows, so the first row
    // supplies it. Without rows there is no branch to read, and the deletions need no accounts.
    if (linhas > 0)
        impostos = LerContasImpostos(j, Texto(q, "FILIAL"));
    db::ControlsDisabled congelada(q);
    QString nota;
    ListaNaoLancados foraDosRegistros;
    bool perguntou = false;
    {
        // The enclosing block ends this object's life before the closing message is shown.
        ExecucaoDocumentos execucao(total, QStringLiteral("Processando... Aguarde..."));
        for (q.first(); !q.eof(); q.next()) {
            // Cancelling is tested between documents, so it does not interrupt one halfway. It
            // leaves without the success message.
            if (execucao.Cancelada())
                return;
            const QString documento = Texto(q, "NUMERO_DOCUMENTO");
            const qint64 anterior = ug::CarregaNumeroInteiro(
                QStringLiteral("first 1 LCLOTE"), QStringLiteral("ACBM19LC"),
                QStringLiteral("where FMNFCODIGO = :c and FMNFMEITCFOP = :o"),
                {{QStringLiteral("c"), q.fieldByName(QStringLiteral("CODIGO")).asInteger()},
                 {QStringLiteral("o"), Texto(q, "MEITCFOP")}});
            if (anterior > 0) {
                const QString texto = QStringLiteral(" Documento %1 já foi importado para a contabilidade no lote %2.\r")
                                          .arg(documento)
                                          .arg(anterior);
                // Asked once, at the first row found posted. "Sim" also covers the later ones,
                // which are skipped and noted without asking again; another answer stops the run.
                if (!perguntou) {
                    perguntou = true;
                    if (ug::MostraPergunta(texto + QStringLiteral(" Deseja continuar o lançamento dos demais registros?"),
                                           {QStringLiteral("Sim"), QStringLiteral("Não")}, u"Não") != u"Sim") {
                        ug::Log(kMarca, QStringLiteral("Importação Cancelada pelo Usuário"));
                        ug::Log(kMarca, QStringLiteral("***FIM"));
                        Parar(QStringLiteral("Importação Cancelada pelo Usuário"));
                    }
                }
                nota += texto;
                continue;
            }
            Postagem postagem(q, impostos, lote, empresa, validar);
            // Values and taxes form one document for the run driver, so a failure among the taxes
            // also takes back the value pairs of the same row.
            execucao.Documento(
                [&] {
                    postagem.valores();
                    postagem.impostos();
                },
                QStringLiteral("Processando... %1 de %2").arg(q.recNo()).arg(total));
        }
        // The count goes on from the rows: with 10 rows and 2 deletions the first deletion shows
        // "11 de 12".
        int passo = linhas;
        for (const LinhaFora& l : fora) {
            QStringList lotes;
            if (l.postada) {
                if (execucao.Cancelada())
                    return;
                execucao.Documento([&] { lotes = ApagarPostagensDaLinha(l.codigo); },
                                   QStringLiteral("Processando... %1 de %2").arg(++passo).arg(total));
            }
            // Called after the deletion because `lotes` is filled there. A line that was never
            // posted is listed too, with no lots.
            foraDosRegistros.ForaDosRegistros(l.chave, l.documento, l.serie, l.situacao, lotes);
        }
    }
    for (const QString& linha : foraDosRegistros.Linhas([](const QStringList& lotes) {
             return lotes.size() == 1 ? QStringLiteral("Lançamentos anteriores do lote %1 excluídos.").arg(lotes[0])
                                      : QStringLiteral("Lançamentos anteriores dos lotes %1 excluídos.")
                                            .arg(lotes.join(QStringLiteral(", ")));
         }))
        nota += linha + u'\r';
    ug::MostraAviso(QStringLiteral("Operação realizada com sucesso\r") + nota, false);
    ug::Log(kMarca, QStringLiteral("***FIM"));
}

}  // namespace

// Uses the same selection as the import, so for equal inputs the grid shows the rows an import
// would work through.
void PesquisarLivroDetalhado(TfmCtbRotinaMensal& j, const QString& inicio, const QString& fim, const QString& local)
{
    Selecionar(j, inicio, fim, local);
}

// The search is repeated here, so the arguments decide what is posted and not the rows left in the
// grid by an earlier search. The lot and the company are checked before it, which spares the query
// when they are refused.
void ImportarLivroDetalhado(TfmCtbRotinaMensal& j, const QString& inicio, const QString& fim, const QString& local,
                            const QString& lote, const QString& localDestino, bool validarContas)
{
    const auto [numeroLote, empresa] = Verificar(inicio, lote, localDestino);
    ug::Log(kMarca, QStringLiteral("***INICIO"));
    Selecionar(j, inicio, fim, local);
    // With nothing to post, a run still takes out what was posted for lines that no longer count.
    const std::vector<LinhaFora> fora = LinhasForaDosRegistros(j, inicio, fim, local);
    if (j.QuLivroDet.isEmpty() && fora.empty()) {
        ug::Log(kMarca, QStringLiteral("Não retornou nada na pesquisa"));
        ug::Log(kMarca, QStringLiteral("***FIM"));
        Parar(QStringLiteral("Você deve realizar a pequisa antes da importação"));
    }
    VerificarBloqueio(j.QuLivroDet, empresa, fora, inicio, fim);
    // One missing account stops the whole import: the report is shown and nothing is posted or
    // removed. With no rows the check is skipped, since deletions need no accounts and there would
    // be no branch to look the taxes up by.
    if (!j.QuLivroDet.isEmpty() && ContasFaltando(j)) {
        auto relatorio = j.frxContasSemVinculo();
        ug::ExibirRelatorioFR(*relatorio);
        return;
    }
    Lancar(j, numeroLote, empresa, validarContas, fora);
}

// The handlers hold `j` by reference and sit on its own controls, so they must not be called once
// the window is gone.
void LigarLivroDetalhado(TfmCtbRotinaMensal& j)
{
    // This only proposes a number; Verificar tests again at import time that the lot is unused.
    j.LbLote->OnClick = [&j] {
        j.EdLoteDet->setText(QString::number(ug::ProximoLoteLivre()));
    };
    j.btPesqLFConversao->OnClick = [&j] {
        QString codigo, nada1, nada2;
        if (!ug::SelecionaPesquisaGeral(25, codigo, nada1, nada2, QStringLiteral("cod_op")))
            return;
        // Quotes inside the code are doubled, so O'1 is written as 'O''1' and does not end the
        // quoted text early.
        const QString aspas = u'\'' + codigo.trimmed().replace(u'\'', QStringLiteral("''")) + u'\'';
        const QString atual = j.edOpDet->text();
        // Picked codes are added and not replaced: after 'A', picking B leaves 'A', 'B', the list
        // form that Filtro expects.
        j.edOpDet->setText(atual.isEmpty() ? aspas : atual + QStringLiteral(", ") + aspas);
    };
    j.DbgdLivroDet->OnTitleClick = [&j](int coluna) { ug::OrdenarPorColuna(*j.DbgdLivroDet, coluna); };
}

}  // namespace ctb::monthly_routines
