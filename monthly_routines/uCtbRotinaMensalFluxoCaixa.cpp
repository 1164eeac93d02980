/*
 * Searches the cash-flow movements to be posted, runs two consistency checks over the same tab's
 * period, and sets single movements apart from their group or returns them. Typed fields become a
 * selection that carries its SQL and bound values together, and the search opens it on the form's
 * shared query and binds the grid to it. The checks use the tab's dates and source branch on
 * borrowed queries of their own, return true when nothing is wrong, and otherwise show a report
 * and return false. The double-click relies on the rows of a grouped search still being in the
 * shared query.
 */
#include "uCtbRotinaMensalFluxoCaixa.h"

#include "Abort.h"
#include "Controls.h"
#include "DbGrid.h"
#include "Form.h"
#include "PtBr.h"
#include "Transaction.h"
#include "Udatamod.h"
#include "uCtbRotinaMensal.h"
#include "uDados.h"
#include "uExibirRelatorio.h"
#include "uLog.h"
#include "uMensagens.h"
#include "uRelDinamico.h"
#include "uTextos.h"
#include "udmRelCTB.h"
#include "uPesquisaCtb.h"

#include <stdexcept>

namespace ctb::monthly_routines {

namespace {

const QString kRotina = QStringLiteral("TfmCtbRotinaMensal.PesquisarCxMovimento");

// Typed texts are compared through a parameter wider than any column they meet,
// so a long text finds nothing rather than failing on the column's width.
constexpr int kLarguraTexto = 100;

using Montagem = SelecaoFluxo;

// Returns only the SQL expression; the value itself goes into `m`, so the result must be used in
// the same selection's statement. The text is cut to 100 characters before binding, since a longer
// one would not fit the cast.
QString ligarTexto(Montagem& m, const QString& t)
{
    return QStringLiteral("cast(%1 as varchar(%2))").arg(m.bind(t.left(kLarguraTexto))).arg(kLarguraTexto);
}

// The untouched mask needs its own test: trimming "  /  /  " still leaves the slashes, so the
// blank test alone would take it for a typed date.
bool MascaraVazia(const QString& texto) { return texto == u"  /  /  " || texto.trimmed().isEmpty(); }

// A bound of the period: none for the empty mask; a text that is no date stops.
std::optional<QDate> DataDoLimite(const QString& texto)
{
    if (MascaraVazia(texto))
        return std::nullopt;
    const auto d = TfmCtbRotinaMensal::DataDoTexto(texto);
    // The message is carried as UTF-8 inside the exception, and both catchers turn it back with
    // fromStdString. Throwing keeps a mistyped bound from passing as an absent one, which would
    // silently widen the period.
    if (!d)
        throw std::invalid_argument(QStringLiteral("\"%1\" não é uma data válida.").arg(texto).toStdString());
    return d;
}

// A ledger account in a text column: none when null, blank or zero.
QString TemConta(const QString& coluna)
{
    // Null, blanks and a lone '0' all count as no account; '00' would count as one. The column
    // must be qualified with its alias, because the text is dropped into the statement as it
    // stands.
    return QStringLiteral("coalesce(trim(%1), '') not in ('', '0')").arg(coluna);
}

// The account table is joined twice, `c` for the movement's account and `cc` for its counter
// account. All joins are outer, so a movement without a match survives until a condition on `c` or
// `cc` drops it. CLFOCODIGO is looked up among both customers and suppliers, so either name can
// come back null.
const char* const kJuncoes =
    " from ACXM9201 m"
    " left join ACXC9001 c on c.CONTA = m.CONTA"
    " left join ACXC9001 cc on cc.CONTA = m.CODIGO_BANCO"
    " left join AUGC0301 cli on cli.CODIGO_CLIENTE = m.CLFOCODIGO"
    " left join AUGC0501 f on f.FCOD = m.CLFOCODIGO";

// The titles a movement settled, for its due date: each joined by its whole key,
// so at most one row, and left out of the groups, which read no title.
const char* const kJuncoesTitulos =
    // A sequence that is no number settles no receivable (its key is a number).
    " left join ACRC5001 cr on cr.NUMERO_DOCUMENTO = m.NUMERO_DOCUMENTO and cr.CODIGO_FILIAL = m.LOCAL"
    // Read as a wide number: a sequence kept with leading zeros fills the column's ten places.
    " and cr.CODIGO_CLIENTE = m.CLFOCODIGO and cr.SEQUENCIA = case when trim(m.CRSEQUENCIA) similar to"
    " '[0-9]{1,18}' then cast(trim(m.CRSEQUENCIA) as bigint) end"
    " left join ACPC6001 cpg on cpg.NUMERO_DOCUMENTO = m.NUMERO_DOCUMENTO and cpg.SEQUENCIA_DOCUMENTO = m.CPSEQUENCIA"
    " and cpg.PGLOCAL = m.LOCAL and cpg.CODIGO_FORNECEDOR = m.CLFOCODIGO";

// Column names match those of the grouped select, so grid and readers work with either, but
// CONTROLES exists only there. Contador 0 marks an ungrouped row; a grouped one counts at least 1.
const char* const kUmPorMovimento =
    "select m.CONTA, m.CODIGO_BANCO, m.CLFOCODIGO, m.CONTROLE, m.HISTORICO, m.HCCODIGO, m.CODIGO_HISTORICO, m.COD, "
    "m.LANCAMENTO, m.LCSEQUENCIA, m.CPSEQUENCIA, m.CRSEQUENCIA, m.LOCAL, m.DATA_MVTO, m.NUMERO_DOCUMENTO, m.CHNUMERO, "
    "m.VALOR_SAIDA, m.VALOR_ENTRADA, c.DESCRICAO as Descricao, c.CONTA_CONTABIL as Conta_contabil, c.PCCODIGODEBITO, "
    "cc.CONTA_CONTABIL as CPCtaCtb, cc.PCCODIGODEBITO as CPPCCODIGODEBITO, cli.NOME as NomeCliente, "
    "f.FNOME as NomeFornecedor, 0 as Contador, m.XMDEPOSITO, "
    "coalesce(cr.DATA_VENCIMENTO, cpg.DATA_VCTO) as dataVenc";

// Anything without a positive entry value counts as 'S', including a movement whose entry is null
// or zero.
const char* const kDirecao = "case when m.VALOR_ENTRADA > 0 then 'E' else 'S' end";

// A movement kept apart stands alone: its own key joins the group's.
const char* const kAparte = "case when coalesce(trim(m.XMAGRUPA), '') <> '' then m.CONTROLE end";

// %1 is the direction expression, which must be repeated word for word in the group by. CONTA and
// CODIGO_BANCO are grouping keys too, so their max is simply the group's own value, while for
// CONTROLE or HISTORICO it picks one among the members. The cheque number stands in as
// NUMERO_DOCUMENTO, and dataVenc is a fixed date because the title tables are not joined here.
const char* const kUmPorGrupo =
    "select %1, max(m.CONTA) as CONTA, max(m.CODIGO_BANCO) as CODIGO_BANCO, max(m.CLFOCODIGO) as CLFOCODIGO, "
    "max(m.CONTROLE) as CONTROLE, max(m.HISTORICO) as HISTORICO, max(m.HCCODIGO) as HCCODIGO, "
    "max(m.CODIGO_HISTORICO) as CODIGO_HISTORICO, max(m.COD) as COD, max(m.LANCAMENTO) as LANCAMENTO, "
    "max(m.LCSEQUENCIA) as LCSEQUENCIA, max(m.CPSEQUENCIA) as CPSEQUENCIA, max(m.CRSEQUENCIA) as CRSEQUENCIA, "
    "m.LOCAL, m.DATA_MVTO, m.CHNUMERO as NUMERO_DOCUMENTO, m.CHNUMERO, sum(m.VALOR_SAIDA) as VALOR_SAIDA, "
    "sum(m.VALOR_ENTRADA) as VALOR_ENTRADA, max(c.DESCRICAO) as Descricao, max(c.CONTA_CONTABIL) as Conta_contabil, "
    "max(c.PCCODIGODEBITO) as PCCODIGODEBITO, max(cc.CONTA_CONTABIL) as CPCtaCtb, "
    "max(cc.PCCODIGODEBITO) as CPPCCODIGODEBITO, max(cli.NOME) as NomeCliente, max(f.FNOME) as NomeFornecedor, "
    "count(*) as Contador, max(m.XMDEPOSITO) as XMDEPOSITO, cast('1900-01-01' as date) as dataVenc, "
    // Every movement of the group: a rerun replaces the entries each of them got before.
    "list(m.CONTROLE) as CONTROLES";

// Null and blank both come back as an empty text, so comparisons made through this helper treat
// them as equal.
QString Texto(db::DataSet& q, const char* campo)
{
    const db::Field& f = q.fieldByName(QString::fromLatin1(campo));
    return f.isNull() ? QString() : f.asString().trimmed();
}

QString DataTexto(db::DataSet& q, const char* campo)
{
    const db::Field& f = q.fieldByName(QString::fromLatin1(campo));
    return f.isNull() ? QString() : ptbr::formatDate(f.asDate(), QStringLiteral("dd/mm/yyyy"));
}

// Builds the columns afresh on each search and sets the formats on the query's fields, so it has
// to run after the query is opened. Binding the grid to dsPesquisa here is also what the
// double-click later tests.
void MostrarNaGrade(TfmCtbRotinaMensal& j)
{
    j.LimpaDbgrids();
    ui::DbGrid& g = *j.dbgdImpFluxo;
    g.setDataSource(&j.dsPesquisa);
    g.clearColumns();
    const char* const colunas[][2] = {
        {"conta_contabil", "Conta Ctb"}, {"conta", "Conta"},
        {"descricao", "Descrição"},      {"data_mvto", "Data"},
        {"valor_saida", "Valor Saída"},  {"valor_entrada", "Valor Entrada"},
        {"CODIGO_BANCO", "Banco"},       {"Historico", "Histórico"},
        {"NUMERO_DOCUMENTO", "Documento"}, {"CPCtaCtb", "Contra Partida Ctb."},
    };
    for (const auto& c : colunas)
        g.addColumn(QString::fromLatin1(c[0])).setTitle(QString::fromUtf8(c[1]));
    for (const char* campo : {"valor_saida", "valor_entrada"})
        if (db::Field* f = j.quPesquisa.findField(QString::fromLatin1(campo)))
            f->setDisplayFormat(QStringLiteral("###,###,##0.00"));
    if (db::Field* f = j.quPesquisa.findField(QStringLiteral("data_mvto")))
        f->setEditMask(QStringLiteral("!99/99/99;1;_"));
}

// The period and branch of the checks, as whole days.
struct Periodo {
    // An absent date leaves that side of the period open, and an empty branch means all branches.
    std::optional<QDate> inicio, fim;
    QString filial;
};

Periodo PeriodoDaAba(TfmCtbRotinaMensal& j)
{
    Periodo p;
    try {
        p.inicio = DataDoLimite(j.mdImDataIni->storedText());
        p.fim = DataDoLimite(j.mdImDataFim->storedText());
    } catch (const std::invalid_argument& e) {
        ug::MostraErro(QStringLiteral("Data inválida\r") + QString::fromStdString(e.what()));
    }
    p.filial = j.edCxFilialOrigem->text().trimmed();
    return p;
}

// Appends only " and ..." pieces, so the statement must already have a where clause, with any "or"
// list in it bracketed. Both dates are inclusive. Each call binds its values anew, so a statement
// that needs the conditions twice calls it twice.
void CondicoesDoPeriodo(Montagem& m, const Periodo& p, const QString& alias)
{
    if (p.inicio)
        m.sql += QStringLiteral(" and %1.DATA_MVTO >= %2").arg(alias, m.bind(*p.inicio));
    if (p.fim)
        m.sql += QStringLiteral(" and %1.DATA_MVTO <= %2").arg(alias, m.bind(*p.fim));
    if (!p.filial.isEmpty())
        m.sql += QStringLiteral(" and %1.LOCAL = %2").arg(alias, ligarTexto(m, p.filial));
}

// Opens the check's statement on a borrowed query; the caller reads its rows.
std::unique_ptr<db::Query> AbrirVerificacao(const Montagem& m)
{
    // The text is set before the values are applied to it. The caller owns the returned query,
    // already open, and must test it for emptiness before reading fields.
    auto q = ug::CriarIbQuery();
    q->setSql(m.sql);
    m.applyTo(*q);
    q->open();
    return q;
}

// The report of a check: its lines, its preview; the data module made here is
// freed here.
class Relatorio {
public:
    // An existing report module is borrowed and only one created here is owned. Its lines are
    // cleared either way, since a module already in use may still hold those of another report.
    explicit Relatorio(QString titulo) : m_titulo(std::move(titulo))
    {
        if (!frame::dmRelCTB) {
            m_proprio = std::make_unique<frame::TdmRelCTB>();
            frame::dmRelCTB = m_proprio.get();
        }
        frame::dmRelCTB->LimpaJvDinamico();
    }
    // The global pointer is cleared in the body, before the member that owns the module is
    // destroyed, so it never points at a freed object. A borrowed module is left in place.
    ~Relatorio()
    {
        if (m_proprio)
            frame::dmRelCTB = nullptr;
    }
    Relatorio(const Relatorio&) = delete;
    Relatorio& operator=(const Relatorio&) = delete;

    // `inicio` is padded or cut to exactly 50 characters so that the messages line up. "Lançamento
    // 123 Data: 05/03/2024 Doc: 4567" has 41 and gains 9 spaces; with a 20-digit document it would
    // have 57 and lose the last 7 digits.
    void linha(const QString& inicio, const QString& resto, const QString& quebra)
    {
        // A preview line, not a file: the text as typed, nothing in a code page.
        frame::dmRelCTB->AdcionaJvDinamico(inicio.leftJustified(50, u' ', true) + resto, quebra, m_titulo,
                                           QStringLiteral("DT"));
    }
    void exibir() { ug::ExibirRelatorioFR(*frame::RelDinamico(*frame::dmRelCTB)); }

private:
    QString m_titulo;
    std::unique_ptr<frame::TdmRelCTB> m_proprio;
};

// The first suffix marks a fault in a movement, the second a fault in how an account or its ledger
// link is registered.
const QString kIncorreto = QStringLiteral(" (Lançamento incorreto)");
const QString kCadastro = QStringLiteral(" (Cadastro incorreto)");

}  // namespace

// Works from its arguments alone, touching neither form nor database, and throws
// std::invalid_argument on a bad date. Conditions are appended one by one after the fixed where
// clause, so each must begin with " and ", and grouping and order come last.
SelecaoFluxo MontarSelecaoFluxo(const OpcoesFluxo& o, const QString& dataIni, const QString& dataFim,
                                const QString& contaIni, const QString& contaFim, const QString& contaBanco,
                                const QString& filialOrigem, const QString& documento)
{
    const auto inicio = DataDoLimite(dataIni);
    const auto fim = DataDoLimite(dataFim);
    const QString filial = filialOrigem.trimmed();
    const QString doc = documento.trimmed();

    Montagem m;
    m.sql = o.agrupar ? QString::fromLatin1(kUmPorGrupo).arg(QString::fromLatin1(kDirecao))
                      : QString::fromLatin1(kUmPorMovimento);
    m.sql += QString::fromLatin1(kJuncoes);
    // The aliases `cr` and `cpg` are read only by the ungrouped select, for the due date; the two
    // choices on `agrupar` must stay in step or the statement names an unknown alias.
    if (!o.agrupar)
        m.sql += QString::fromLatin1(kJuncoesTitulos);
    // A null flag counts as "to be posted"; only an explicit 'N' leaves the movement out.
    m.sql += QStringLiteral(" where coalesce(m.XMCONTABILIZA, '') <> 'N'");
    // The default scope: the account must have a ledger account and the movement must belong to
    // the active company's own branch, its number padded to two digits (7 gives "07", 12 gives
    // "12"). Options 2 and 4, or a typed branch, lift both conditions at once.
    if (o.conta != 2 && o.conta != 4 && filial.isEmpty())
        m.sql += QStringLiteral(" and ") + TemConta(QStringLiteral("c.CONTA_CONTABIL")) +
                 QStringLiteral(" and m.LOCAL = ") + ligarTexto(m, QStringLiteral("%1").arg(o.empresa, 2, 10, QChar(u'0')));
    // Besides blank or zero ledger accounts, this drops movements whose counter account is not in
    // the cash-flow chart, as the outer join leaves their column null.
    if (!o.semConta)
        m.sql += QStringLiteral(" and ") + TemConta(QStringLiteral("cc.CONTA_CONTABIL"));
    if (!doc.isEmpty())
        m.sql += QStringLiteral(" and m.NUMERO_DOCUMENTO = ") + ligarTexto(m, doc);
    // Tests the movement's own account only; the counter account's flag is not looked at. An
    // account missing from the chart passes, its flag being null.
    m.sql += QStringLiteral(" and coalesce(c.XCCTANAOEXPCONT, '') <> 'N'");
    if (!contaIni.trimmed().isEmpty() || !contaFim.trimmed().isEmpty()) {
        // Compared as texts: a blank bound is an empty text, so one bound alone selects nothing.
        const QString a = ligarTexto(m, contaIni.trimmed()), b = ligarTexto(m, contaFim.trimmed());
        // A movement qualifies when either of its two accounts lies in the range. The order is
        // that of text, not of numbers: "1" to "2" takes in "15", while "2" to "10" takes nothing.
        // Each bound is bound once and its placeholder used twice.
        m.sql += QStringLiteral(" and ((m.CONTA between %1 and %2) or (m.CODIGO_BANCO between %1 and %2))").arg(a, b);
    }
    if (!filial.isEmpty())
        m.sql += QStringLiteral(" and m.LOCAL = ") + ligarTexto(m, filial);
    if (inicio)
        m.sql += QStringLiteral(" and m.DATA_MVTO >= ") + m.bind(*inicio);
    if (fim)
        m.sql += QStringLiteral(" and m.DATA_MVTO <= ") + m.bind(*fim);
    if (contaBanco == u"Sim")
        m.sql += QStringLiteral(" and c.CONTA_DE_BANCO = 'S'");
    // Entries of 100 and 50 with the same cheque, day, branch and accounts become one row of 150
    // with Contador 2. Setting one of them apart gives it its CONTROLE as an extra key, so two
    // rows of Contador 1 result; for the others that key is null and they stay together.
    if (o.agrupar)
        m.sql += QStringLiteral(" group by %1, m.LOCAL, m.DATA_MVTO, m.CHNUMERO, m.CONTA, m.CODIGO_BANCO, m.XMAGRUPA, %2"
                                " order by m.CHNUMERO")
                     .arg(QString::fromLatin1(kDirecao), QString::fromLatin1(kAparte));
    else
        m.sql += QStringLiteral(" order by m.NUMERO_DOCUMENTO");
    return m;
}

// Fills the form's shared query and then the grid. A database failure is logged with its SQL,
// reported, and ends the search before the grid is rebound.
void PesquisarCxMovimento(TfmCtbRotinaMensal& j, const QString& dataIni, const QString& dataFim,
                          const QString& contaIni, const QString& contaFim, const QString& contaBanco,
                          const QString& filialOrigem, const QString& documento)
{
    const QString marca = u'[' + kRotina + u']';
    ug::Log(marca, QStringLiteral("***INICIO"));
    // Logging the end from a destructor covers every way out, the early return and exceptions
    // included.
    struct Fim {
        QString marca;
        ~Fim() { ug::Log(marca, QStringLiteral("***FIM")); }
    } fim{marca};
    ui::WaitCursor ampulheta;
    // Closed before the fields are read, so a search that stops on a bad date does not leave the
    // previous rows open as if they were its result.
    j.quPesquisa.close();
    const OpcoesFluxo o{j.ckCXAgrupaDoc->isChecked(), j.ckSemCP->isChecked(), j.cbCxConta->itemIndex(),
                        ug::dmGlobal->iEmpresaAtiva};
    SelecaoFluxo s;
    try {
        s = MontarSelecaoFluxo(o, dataIni, dataFim, contaIni, contaFim, contaBanco, filialOrigem, documento);
    } catch (const std::invalid_argument& e) {
        ug::TratarExcecaoBanco(kRotina, e, QString());
        ug::MostraAviso(QStringLiteral("Data inválida\r") + QString::fromStdString(e.what()), true);
    }
    try {
        j.quPesquisa.setSql(s.sql);
        s.applyTo(j.quPesquisa);
        frame::MostrarSqlSeDetectar(QStringLiteral("SQL"), ug::GetSQLtextComParametros(j.quPesquisa));
        j.quPesquisa.open();
    } catch (const std::exception& e) {
        // A deliberate abort goes on to the caller unchanged instead of being reported as an
        // invalid period.
        if (ug::OperacaoAbortada(e))
            throw;
        ug::TratarExcecaoBanco(kRotina, e, s.sql);
        ug::MostraAviso(QStringLiteral("Período informado Inválido.\r") + ug::TratarExcecao(e), false);
        return;
    }
    if (j.quPesquisa.isEmpty())
        ug::MostraAviso(QStringLiteral("Nenhum Registro Encontrado."), false);
    MostrarNaGrade(j);
}

// Movements come in crossed pairs: if number 10 has account A, counter account B and LANCAMENTO
// 11, then number 11 must have account B and counter account A. The SQL returns only movements
// that break this or use an account outside the chart, and the loop works out which rule failed.
// One movement can produce several lines.
bool ValidaCXMovimento(TfmCtbRotinaMensal& j)
{
    const Periodo p = PeriodoDaAba(j);
    Montagem m;
    // "is distinct from" treats null as a value, so a null account against a filled one counts as
    // a mismatch, where "<>" would give unknown and hide the row. The outer brackets keep the
    // period conditions appended below applying to all the alternatives.
    m.sql = QStringLiteral(
        "select cx.CONTROLE, cx.LANCAMENTO, cx.CONTA, cx.CODIGO_BANCO, cx.DATA_MVTO, cx.NUMERO_DOCUMENTO, "
        "cp.CONTROLE as CP_CONTROLE, cp.CONTA as CP_CONTA, cp.CODIGO_BANCO as CP_BANCO, r1.CONTA as R_CONTA, "
        "r2.CONTA as R_BANCO from ACXM9201 cx left join ACXM9201 cp on cp.CONTROLE = cx.LANCAMENTO "
        "left join ACXC9001 r1 on r1.CONTA = cx.CONTA left join ACXC9001 r2 on r2.CONTA = cx.CODIGO_BANCO "
        "where (cp.CONTROLE is null or cp.CONTA is distinct from cx.CODIGO_BANCO "
        "or cp.CODIGO_BANCO is distinct from cx.CONTA or r1.CONTA is null or r2.CONTA is null)");
    CondicoesDoPeriodo(m, p, QStringLiteral("cx"));
    m.sql += QStringLiteral(" order by cx.DATA_MVTO, cx.CONTROLE");
    auto q = AbrirVerificacao(m);
    if (q->isEmpty())
        return true;

    Relatorio r(QStringLiteral("Divergências no Fluxo de Caixa"));
    for (q->first(); !q->eof(); q->next()) {
        const QString controle = Texto(*q, "CONTROLE"), conta = Texto(*q, "CONTA"), banco = Texto(*q, "CODIGO_BANCO");
        const QString inicio = QStringLiteral("Lançamento ") + controle + QStringLiteral(" Data: ") +
                               DataTexto(*q, "DATA_MVTO") + QStringLiteral(" Doc: ") + Texto(*q, "NUMERO_DOCUMENTO");
        const bool semContrapartida = q->fieldByName(QStringLiteral("CP_CONTROLE")).isNull();
        if (semContrapartida)
            r.linha(inicio, QStringLiteral(" não existe a contrapartida") + kIncorreto, QString());
        // A movement that names itself is joined to itself, so when its two accounts differ it
        // gets this line and the mismatch line as well.
        if (Texto(*q, "LANCAMENTO") == controle)
            r.linha(inicio, QStringLiteral(" partida e contrapartida com o mesmo código de lançamento") + kIncorreto,
                    QString());
        // The pair crosses: the counterpart sits on the counter account and points back.
        if (!semContrapartida && (Texto(*q, "CP_CONTA") != banco || Texto(*q, "CP_BANCO") != conta))
            r.linha(inicio, QStringLiteral(" partida e contrapartida não coincidem") + kIncorreto, QString());
        // The account lookups do not depend on the counterpart, so they are reported even when it
        // is missing.
        if (q->fieldByName(QStringLiteral("R_CONTA")).isNull())
            r.linha(inicio, QStringLiteral(" conta ") + conta + QStringLiteral(" não existe no plano de contas") + kIncorreto,
                    QString());
        if (q->fieldByName(QStringLiteral("R_BANCO")).isNull())
            r.linha(inicio, QStringLiteral(" conta ") + banco + QStringLiteral(" não existe no plano de contas") + kIncorreto,
                    QString());
    }
    q->close();
    r.exibir();
    return false;
}

// Checks each cash-flow account used in the period, on either side of a movement: it must be in
// the chart, have mode 'A', and be linked for the company's PAEMPLOCAL to a debit and a credit
// ledger account of type 'A' in the active company's chart. Accounts flagged 'N' in
// XCCTANAOEXPCONT are skipped.
bool ValidaCXContas(TfmCtbRotinaMensal& j)
{
    const Periodo p = PeriodoDaAba(j);
    const QString local = ug::CarregaDado(QStringLiteral("PAEMPLOCAL"), QStringLiteral("AUGC01PA"),
                                          QStringLiteral("where PACODIGO = :e"),
                                          {{QStringLiteral("e"), ug::dmGlobal->iEmpresaAtiva}})
                              .trimmed();
    Montagem m;
    // "where 1 = 1" gives the optional conditions a clause to attach to when dates and branch are
    // all empty.
    m.sql = QStringLiteral("select t.CONTA from ACXM9201 t where 1 = 1");
    CondicoesDoPeriodo(m, p, QStringLiteral("t"));
    // "union" without "all" removes duplicates, so an account used a hundred times is checked
    // once.
    QString contas = m.sql + QStringLiteral(" union select t.CODIGO_BANCO as CONTA from ACXM9201 t where 1 = 1");
    // Only the text is cleared, its first half being already in `contas`; the values bound so far
    // must stay in `m`, because the final statement still refers to them.
    m.sql.clear();
    CondicoesDoPeriodo(m, p, QStringLiteral("t"));
    contas += m.sql;
    // The where clause repeats in SQL the tests the loop makes, so a rule added to one must be
    // added to the other: without the SQL part its rows never arrive, without the loop part a row
    // arrives and prints nothing.
    m.sql = QStringLiteral(
                "select t.CONTA, r.CONTA as R_CONTA, r.XCMODO, x.XPID, x.PCCODIGODEBITO, x.PCCODIGOCREDITO, "
                "pd.PCCODIGO as PD_CODIGO, pd.PCTIPO as PD_TIPO, pc.PCCODIGO as PC_CODIGO, pc.PCTIPO as PC_TIPO from (") +
            contas +
            QStringLiteral(") t left join ACXC9001 r on r.CONTA = t.CONTA "
                           "left join ACXC94XP x on x.XPID = 'F' and x.XCCODIGO = t.CONTA and x.XPLOCAL = ") +
            ligarTexto(m, local) + QStringLiteral(" left join ACBC15PC pd on pd.PCCODIGO = x.PCCODIGODEBITO and pd.PACODIGO = ") +
            m.bind(ug::dmGlobal->iEmpresaAtiva) +
            QStringLiteral(" left join ACBC15PC pc on pc.PCCODIGO = x.PCCODIGOCREDITO and pc.PACODIGO = ") +
            m.bind(ug::dmGlobal->iEmpresaAtiva) +
            QStringLiteral(
                " where t.CONTA is not null and coalesce(r.XCCTANAOEXPCONT, '') <> 'N' and ("
                "(coalesce(x.PCCODIGOCREDITO, 0) <> 0 and (pc.PCCODIGO is null or coalesce(pc.PCTIPO, '') <> 'A')) "
                "or (coalesce(x.PCCODIGODEBITO, 0) <> 0 and (pd.PCCODIGO is null or coalesce(pd.PCTIPO, '') <> 'A')) "
                "or coalesce(x.PCCODIGODEBITO, 0) = 0 or coalesce(x.PCCODIGOCREDITO, 0) = 0 "
                "or coalesce(r.XCMODO, '') <> 'A' or x.XPID is null) order by t.CONTA");
    auto q = AbrirVerificacao(m);
    if (q->isEmpty())
        return true;

    Relatorio r(QStringLiteral("Irregularidade conta do Fluxo de Caixa"));
    for (q->first(); !q->eof(); q->next()) {
        const QString conta = Texto(*q, "CONTA");
        if (q->fieldByName(QStringLiteral("R_CONTA")).isNull()) {
            // The account's first movement in the period names it.
            Montagem primeiro;
            // Uses the same period and branch as the main query, from which the account came, so
            // the movement shown is one inside the checked range. CONTROLE settles ties within a
            // day.
            primeiro.sql = QStringLiteral("select first 1 t.DATA_MVTO, t.NUMERO_DOCUMENTO from ACXM9201 t where "
                                          "(t.CONTA = %1 or t.CODIGO_BANCO = %1)")
                               .arg(ligarTexto(primeiro, conta));
            CondicoesDoPeriodo(primeiro, p, QStringLiteral("t"));
            primeiro.sql += QStringLiteral(" order by t.DATA_MVTO, t.CONTROLE");
            auto mov = AbrirVerificacao(primeiro);
            r.linha(QStringLiteral("Conta do fluxo ") + conta + QStringLiteral(" Data: ") + DataTexto(*mov, "DATA_MVTO") +
                        QStringLiteral(" Doc: ") + Texto(*mov, "NUMERO_DOCUMENTO"),
                    QStringLiteral(" lançamento sem contrapartida") + kIncorreto, conta);
        }
        // An account missing from the chart has a null mode, so it gets this line in addition to
        // the one above.
        if (Texto(*q, "XCMODO") != u"A")
            r.linha(QStringLiteral("Conta ") + conta, QStringLiteral(" não é uma conta análitica") + kCadastro, conta);
        if (q->fieldByName(QStringLiteral("XPID")).isNull()) {
            r.linha(QStringLiteral("Conta ") + conta, QStringLiteral(" não há configuração das contas contábeis") + kCadastro,
                    conta);
            // Without a link row both ledger codes are null, and going on would add two lines that
            // only repeat the missing configuration.
            continue;
        }
        // A side the link leaves at 0 is in no chart either: said, not left silent.
        struct Lado {
            const char *vinculo, *codigo, *tipo;
            QString nome;
        } lados[] = {{"PCCODIGOCREDITO", "PC_CODIGO", "PC_TIPO", QStringLiteral("Conta contábil crédito")},
                     {"PCCODIGODEBITO", "PD_CODIGO", "PD_TIPO", QStringLiteral("Conta contábil débito")}};
        for (const Lado& l : lados) {
            const QString vinculo = Texto(*q, l.vinculo);
            // The joined chart code is null both when the link holds null or 0 and when it holds a
            // number absent from this company's chart. The line prints the linked number, or "0"
            // for null, which tells the cases apart.
            if (q->fieldByName(QString::fromLatin1(l.codigo)).isNull())
                r.linha(l.nome + QStringLiteral(": ") + (vinculo.isEmpty() ? QStringLiteral("0") : vinculo) +
                            QStringLiteral(" Conta Fluxo: ") + conta,
                        QStringLiteral(" não existe no plano de contas contábil") + kCadastro, conta);
            else if (Texto(*q, l.tipo) != u"A")
                r.linha(l.nome + u' ' + Texto(*q, l.codigo), QStringLiteral(" não é uma conta análitica") + kCadastro,
                        conta);
        }
    }
    q->close();
    r.exibir();
    return false;
}

// Toggles XMAGRUPA on the one movement whose CONTROLE the row shows, the highest of its group.
// From a group of 101, 102 and 103 the first double-click sets 103 apart and leaves a row of two;
// a double-click on the row of 103 puts it back.
void dbgdImpFluxoDblClick(TfmCtbRotinaMensal& j)
{
    // quPesquisa may hold another tab's rows by now; the grid is bound only while it holds ours.
    if (!j.ckCXAgrupaDoc->isChecked() || j.dbgdImpFluxo->dataSource() != &j.dsPesquisa ||
        !j.quPesquisa.isActive() || j.quPesquisa.isEmpty())
        return;
    const QString conta = Texto(j.quPesquisa, "CONTA");
    const qint64 controle = j.quPesquisa.fieldByName(QStringLiteral("CONTROLE")).asInteger();
    const QString onde = QStringLiteral("where CONTA = :c and CONTROLE = :k");
    const db::Params chave{{QStringLiteral("c"), conta}, {QStringLiteral("k"), controle}};
    // The flag is read from the table because the grouped select does not return it. Whatever is
    // not blank counts as set apart, the same test that the grouping uses.
    const bool aparte = !ug::CarregaDado(QStringLiteral("XMAGRUPA"), QStringLiteral("ACXM9201"), onde, chave)
                             .trimmed()
                             .isEmpty();
    const QString pergunta = aparte ? QStringLiteral("Tem certeza de que deseja agrupar lançamento?")
                                    : QStringLiteral("Tem certeza de que deseja desagrupar lançamento?");
    auto& tx = ug::dmGlobal->IBTransaction1();
    // One statement on one movement: it undoes itself when it fails.
    if (ug::MostraPergunta(pergunta, {QStringLiteral("Sim"), QStringLiteral("Não")}, u"Não") == u"Sim")
        ug::UpdateCampoValor(QStringLiteral("ACXM9201"), QStringLiteral("XMAGRUPA"),
                             aparte ? db::Value() : db::Value(QStringLiteral("N")), onde, chave);
    // Runs after either answer and keeps the transaction usable. It comes before the new search,
    // which rebuilds the groups with the changed flag.
    tx.commitRetaining();
    j.bbPesquisar->click();
}

}  // namespace ctb::monthly_routines
