/*
 * Rebuilds the stored monthly account balances in ACBC21SC from the entries in ACBM19LC, each
 * month opening with the closing balance stored for the month before. Currency "00" is written
 * set-wise with one delete and one merge; another currency first goes through the work table
 * ACBM19TM, where entries are converted, and is then written account by account. atualizarMeses
 * drives whole ranges: it gathers the marks, writes the months in ascending order and records them
 * current, all in one unit that ComOutroUsuario runs. The public functions choose the range and
 * the currency, and read the account bounds before the first write.
 */
#include "uCTBRelatoriosNovosSaldos.h"

#include "Abort.h"
#include "DbError.h"
#include "PtBr.h"
#include "Statement.h"
#include "Transaction.h"
#include "Udatamod.h"
#include "uCancelamento.h"
#include "uCotacaoMoeda.h"
#include "uDados.h"
#include "uJanela.h"
#include "uLog.h"
#include "uMensagens.h"
#include "uTextos.h"
#include "uCTBRelatoriosNovosRastreio.h"
#include "uSaldosEmDia.h"
#include "uDataCtb.h"

#include <QCoreApplication>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace ctb::reports {

namespace {

using db::Params;
using db::Value;

// The answers of MostraPergunta are compared with these same texts further down, so a changed
// label has to change in the comparisons too.
const QStringList SimNao = {QStringLiteral("Sim"), QStringLiteral("Não")};

QString dataTexto(const QDate& d) { return ptbr::formatDate(d, QStringLiteral("dd/mm/yyyy")); }
// Balance periods are timestamps at midnight.
Value periodo(const QDate& d) { return Value(QDateTime(d, QTime(0, 0))); }
int empresa() { return ug::dmGlobal->iEmpresaAtiva; }
db::Connection& banco() { return ug::dmGlobal->Database1; }
// A retaining commit makes the work durable and keeps the transaction usable for the statements
// that follow.
void commit() { ug::dmGlobal->IBTransaction1().commitRetaining(); }

// The SQL a failed statement ran, for the trace.
QString sqlDoErro(const std::exception& e, const QString& fallback)
{
    if (auto* db = dynamic_cast<const db::DbError*>(&e); db && !db->context().isEmpty())
        return db->context();
    return fallback;
}

// Gives the first or last day of a month: 2024, 2 and true give 01/02/2024 plus 28 days, so
// 29/02/2024. A month outside 1 to 12 throws, and RetornaPeriodo depends on that to refuse
// intervals that run past December.
QDate diaDoMes(int ano, int mes, bool ultimo)
{
    const QDate d(ano, mes, 1);
    if (!d.isValid())
        throw std::invalid_argument(
            QStringLiteral("Data inválida: mês %1 de %2.").arg(mes).arg(ano).toStdString());
    return ultimo ? d.addDays(d.daysInMonth() - 1) : d;
}

QString textoProgresso(const QDate& mes)
{
    return QStringLiteral("Aguarde. Atualizando Saldo das Contas (Mês: ") + ug::RetornaMesExtenso(mes.month()) +
           u'/' + QStringLiteral("%1").arg(mes.year(), 4, 10, QLatin1Char('0')) + QStringLiteral("..");
}

// The account bounds of the set-based rebuild; 0 is not applied.
struct Limites {
    qint64 codIni = 0, codFin = 0, ordIni = 0, ordFin = 0;

    // " and <col> >= :x ..." over the bounds that apply.
    QString condicao(const QString& coluna) const
    {
        // The tests here must match those in ligar: a parameter named in the SQL has to be bound,
        // and one bound has to be named. With codIni 100 and codFin 200 the text for s.PCCODIGO is
        // " and s.PCCODIGO >= :pCodIni and s.PCCODIGO <= :pCodFin". Code and classification bounds
        // are joined by "and", so where both are set the narrower one decides.
        QString c;
        if (codIni > 0)
            c += QStringLiteral(" and %1 >= :pCodIni").arg(coluna);
        if (ordIni > 0)
            c += QStringLiteral(" and %1 >= :pOrdIni").arg(coluna);
        if (codFin > 0)
            c += QStringLiteral(" and %1 <= :pCodFin").arg(coluna);
        if (ordFin > 0)
            c += QStringLiteral(" and %1 <= :pOrdFin").arg(coluna);
        return c;
    }
    // Binds the values for the text condicao builds. One call serves a statement that uses the
    // condition several times, since the parameter names repeat.
    void ligar(Params& p) const
    {
        if (codIni > 0)
            p.emplace_back(QStringLiteral("pCodIni"), codIni);
        if (ordIni > 0)
            p.emplace_back(QStringLiteral("pOrdIni"), ordIni);
        if (codFin > 0)
            p.emplace_back(QStringLiteral("pCodFin"), codFin);
        if (ordFin > 0)
            p.emplace_back(QStringLiteral("pOrdFin"), ordFin);
    }
};

// A typed account code: empty is no bound; anything but a whole number stops the
// run before it writes.
qint64 codigoDigitado(const QString& texto, const QString& nome)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return 0;
    // toInt accepts only a complete whole number in the 32-bit range: "120" passes, while "12a"
    // and "1.5" set ok to false. A typed 0 gives the same result as an empty field, no bound.
    bool ok = false;
    const qint64 codigo = t.toInt(&ok);
    if (!ok)
        ug::MostraAviso(QStringLiteral("Código reduzido %1 inválido: \"%2\" não é um número inteiro.\r"
                                       "Cálculo de Saldos Cancelado.")
                            .arg(nome, t),
                        true);
    return codigo;
}

// The code of the active company's account with exactly that classification; 0 when none.
qint64 codigoDaOrdenacao(const QString& texto)
{
    if (texto.trimmed().isEmpty())
        return 0;
    return ug::CarregaNumeroInteiro(QStringLiteral("first 1 PCCODIGO"), QStringLiteral("ACBC15PC"),
                                    QStringLiteral("where PACODIGO = :e and PCORDENACAO = :o order by PCCODIGO"),
                                    {{QStringLiteral("e"), empresa()}, {QStringLiteral("o"), texto}});
}

// Can end the run through codigoDigitado, so callers call it before they open a unit and nothing
// is left half written.
Limites lerLimites(const OpcoesSaldos& o)
{
    Limites l;
    l.codIni = codigoDigitado(o.edCodResumidoIni, QStringLiteral("inicial"));
    l.codFin = codigoDigitado(o.edCodResumidoFin, QStringLiteral("final"));
    l.ordIni = codigoDaOrdenacao(o.edOrdenacaoIni);
    l.ordFin = codigoDaOrdenacao(o.edOrdenacaoFin);
    return l;
}

// Tells a clash with another user from a real failure. A key violation counts as well, because two
// rebuilds can both find a balance row absent and both insert it. Callers let such an exception
// pass up to ComOutroUsuario instead of reporting it.
bool outroUsuario(const std::exception& e)
{
    const auto* db = dynamic_cast<const db::DbError*>(&e);
    return db && (db->kind() == db::DbError::Kind::LockConflict || db->kind() == db::DbError::Kind::UpdateConflict ||
                  db->kind() == db::DbError::Kind::KeyViolation);
}

// Currency "00": the month written from one grouped pass over its entries, every
// analytic account under "00" whatever its own currency, so a row holds amounts in
// one currency and no rebuild in another currency touches it. Rows "00" of the
// month within the bounds that are not an analytic account's go; the others are
// merged, and a row whose figures did not change is not written, so a rebuild over
// unchanged entries writes nothing. The caller's unit makes it durable; a failure
// says which month and stops.
void escreverMesMoedaPropria(int empresaSaldos, const Limites& l, const QDate& mes)
{
    // Two statements in a fixed order: the delete drops rows that no longer belong to an analytic
    // account, then the merge writes the rest. The month before must already be stored, since its
    // SCSALDOATUAL becomes the opening balance.
    const QString marca = QStringLiteral("[AtualizaSaldoContas]");
    const QDate primeiroDia = mes, ultimoDia = mes.addDays(mes.daysInMonth() - 1);
    const QString texto = textoProgresso(mes);
    // The progress window has a single step here, because the month is two statements and not a
    // loop over accounts.
    ug::PreparaSplashForm(1, texto, QStringLiteral("Mostrar"));
    QCoreApplication::processEvents();
    ug::PreparaSplashForm(0, texto, QStringLiteral("Inc"));

    // Only rows without a matching account of type 'A' go, for instance after an account was
    // changed to another type. Rows of analytic accounts stay, so the merge can compare their
    // figures and skip the equal ones. The bounds apply here too, so accounts outside them keep
    // their rows.
    const QString sqlExcluir =
        QStringLiteral("delete from ACBC21SC s where s.PACODIGO = :pEmpresa and s.SCPERIODO = :pMes "
                       "and s.MOMOEDA = '00'%1 "
                       "and not exists (select 1 from ACBC15PC pc where pc.PACODIGO = s.PACODIGO "
                       "and pc.PCCODIGO = s.PCCODIGO and pc.PCTIPO = 'A')")
            .arg(l.condicao(QStringLiteral("s.PCCODIGO")));
    // Accounts without entries come in through the chart's zero rows; the sums take
    // the month's entries by the company-and-date index in one pass.
    const QString sqlIncluir =
        QStringLiteral(
            "merge into ACBC21SC t using ("
            "select pc.PCCODIGO, pc.PACODIGO, coalesce(ant.SCSALDOATUAL, 0) ANTERIOR, "
            "coalesce(ant.SCSALDOATUAL, 0) + m.DEBITO - m.CREDITO ATUAL, m.DEBITO, m.CREDITO "
            "from (select x.PCCODIGO, sum(x.DEBITO) DEBITO, sum(x.CREDITO) CREDITO from ("
            "select pc.PCCODIGO, cast(0 as numeric(18,4)) DEBITO, cast(0 as numeric(18,4)) CREDITO "
            "from ACBC15PC pc where pc.PACODIGO = :pEmpresa and pc.PCTIPO = 'A'%1 "
            "union all "
            "select lc.PCCODIGO, coalesce(lc.LCVALORDEBITO, 0), coalesce(lc.LCVALORCREDITO, 0) "
            "from ACBM19LC lc where lc.PACODIGO = :pEmpresa "
            "and lc.LCDATALANCAMENTO between :pPrimeiroDia and :pUltimoDia%2"
            ") x group by x.PCCODIGO) m "
            "join ACBC15PC pc on pc.PACODIGO = :pEmpresa and pc.PCCODIGO = m.PCCODIGO "
            "left join ACBC21SC ant on ant.PCCODIGO = pc.PCCODIGO and ant.PACODIGO = pc.PACODIGO "
            "and ant.MOMOEDA = '00' and ant.SCPERIODO = :pMesAnterior "
            "where pc.PCTIPO = 'A'%3) s "
            "on t.PCCODIGO = s.PCCODIGO and t.PACODIGO = s.PACODIGO and t.MOMOEDA = '00' "
            "and t.SCPERIODO = :pMes "
            "when matched and (t.SCSALDOANTERIOR is distinct from s.ANTERIOR "
            "or t.SCSALDOATUAL is distinct from s.ATUAL or t.SCVALORDEBITO is distinct from s.DEBITO "
            "or t.SCVALORCREDITO is distinct from s.CREDITO) then update set SCSALDOANTERIOR = s.ANTERIOR, "
            "SCSALDOATUAL = s.ATUAL, SCVALORDEBITO = s.DEBITO, SCVALORCREDITO = s.CREDITO, "
            "UGMODIFICADO = current_timestamp "
            "when not matched then insert (PCCODIGO, PACODIGO, MOMOEDA, SCPERIODO, SCSALDOANTERIOR, "
            "SCSALDOATUAL, SCVALORDEBITO, SCVALORCREDITO, UGMODIFICADO) values (s.PCCODIGO, s.PACODIGO, "
            "'00', :pMes, s.ANTERIOR, s.ATUAL, s.DEBITO, s.CREDITO, current_timestamp)")
            .arg(l.condicao(QStringLiteral("pc.PCCODIGO")), l.condicao(QStringLiteral("lc.PCCODIGO")),
                 l.condicao(QStringLiteral("pc.PCCODIGO")));

    // The delete names fewer parameters than the merge, so each statement gets its own list, with
    // the bounds added by ligar.
    Params pExcluir{{QStringLiteral("pEmpresa"), empresaSaldos}, {QStringLiteral("pMes"), periodo(mes)}};
    l.ligar(pExcluir);
    // pMesAnterior finds the opening balance. An account that closed the month before at 100.00
    // and has debits of 50.00 and credits of 30.00 is stored with opening 100.00 and closing
    // 120.00. Without a row for that month the opening is 0. The outer join on PCTIPO = 'A' drops
    // entries posted to accounts that are not analytic.
    Params pIncluir{{QStringLiteral("pEmpresa"), empresaSaldos},
                    {QStringLiteral("pMes"), periodo(mes)},
                    {QStringLiteral("pMesAnterior"), periodo(mes.addMonths(-1))},
                    {QStringLiteral("pPrimeiroDia"), primeiroDia},
                    {QStringLiteral("pUltimoDia"), ultimoDia}};
    l.ligar(pIncluir);

    // Tells the handler below which statement was running, so the trace gets the right SQL and the
    // user the right message.
    bool excluindo = true;
    try {
        ug::Log(marca, QStringLiteral("Excluindo saldos"), sqlExcluir);
        banco().execute(sqlExcluir, pExcluir);
        excluindo = false;
        ug::Log(marca, QStringLiteral("Incluindo saldos"), sqlIncluir);
        banco().execute(sqlIncluir, pIncluir);
    } catch (const Abort&) {
        // An Abort is a stop already decided, so it passes on without being traced or shown as a
        // database failure.
        throw;
    } catch (const std::exception& e) {
        ug::PreparaSplashForm(0, QString(), QStringLiteral("Ocultar"));
        // Another user's rebuild holds the rows: the caller tries again.
        if (outroUsuario(e))
            throw;
        ug::TratarExcecaoBanco(QStringLiteral("AtualizaSaldoContas"), e,
                               sqlDoErro(e, excluindo ? sqlExcluir : sqlIncluir));
        ug::Log(marca, QStringLiteral("***FIM"));
        // This relies on MostraErro leaving by exception. If it returned, the message for the
        // insertion would follow, and the loop in atualizarMeses would go on to a month whose
        // opening balance was not written.
        if (excluindo)
            ug::MostraErro(QStringLiteral("Falha ao Excluir os Saldos de ") + dataTexto(primeiroDia) + u'\r' +
                           QStringLiteral("Cálculo de Saldos Cancelado.") + u'\r' + ug::TratarExcecao(e));
        ug::MostraErro(QStringLiteral("Falha ao Incluir os Saldos de ") + dataTexto(primeiroDia) + u'\r' +
                       ug::TratarExcecao(e));
    }
    ug::PreparaSplashForm(0, QString(), QStringLiteral("Ocultar"));
}

// One account with its converted totals of the month. The list is filled completely before the
// writing starts, which gives the progress window its number of steps and ends the query before
// the balances change.
struct ContaMoeda {
    int conta = 0;
    QString tipo, ordenacao;
    Currency debitos, creditos;
};

// Declared ahead because escreverMesOutraMoeda calls both; they are defined further down, where
// the unnamed namespace continues or is opened again.
bool inverteResultado();
void gravarMesConta(int conta, const QDate& mes, const QString& moeda, Currency creditos, Currency debitos,
                    const QString& classificacao, bool inverterResultado);

// Other currencies: every analytic account with its converted sums of the month,
// written one by one with its carry, in the caller's unit. Returns how many
// accounts could not be written (each reported).
int escreverMesOutraMoeda(const QString& moeda, const QDate& mes)
{
    const QDate primeiroDia = mes, ultimoDia = mes.addDays(mes.daysInMonth() - 1);
    // Has to run before the query below: it empties ACBM19TM and fills it with this month's
    // entries, already converted to moeda. The query joins it from the chart's side, so accounts
    // without entries are written too and carry their balance forward.
    InserirLancamentosEmMoedaTmp(primeiroDia, ultimoDia, moeda);
    std::vector<ContaMoeda> contas;
    {
        const QString sql = QStringLiteral(
            "select pc.PCCODIGO, pc.PCTIPO, pc.PCORDENACAO, sum(tm.LCVALORDEBITO) TOTDEB, "
            "sum(tm.LCVALORCREDITO) TOTCRED from ACBC15PC pc "
            "left join ACBM19TM tm on tm.PCCODIGO = pc.PCCODIGO and tm.PACODIGO = pc.PACODIGO "
            "and tm.LCDATALANCAMENTO between :pPrimeiroDia and :pUltimoDia "
            "where pc.PACODIGO = :pEmpresa and pc.PCTIPO = 'A' "
            "group by pc.PCCODIGO, pc.PCTIPO, pc.PCORDENACAO order by pc.PCCODIGO");
        const db::Params valores = {{QStringLiteral("pEmpresa"), empresa()},
                                    {QStringLiteral("pPrimeiroDia"), primeiroDia},
                                    {QStringLiteral("pUltimoDia"), ultimoDia}};
        db::Statement q(banco(), sql);
        ExecutarRastreado(q, QStringLiteral("quPesqCtbContasMoeda"), valores);
        while (q.fetch())
            contas.push_back({int(q.value(0).asInt()), q.value(1).asString(), q.value(2).asString(),
                              q.value(3).asCurrency(), q.value(4).asCurrency()});
    }

    const QString texto = textoProgresso(mes);
    ug::PreparaSplashForm(int(contas.size()), texto, QStringLiteral("Mostrar"));
    int falhas = 0, feitas = 0;
    for (const auto& c : contas) {
        if (c.tipo == u"A") {
            try {
                // Uses gravarMesConta and not VerificaSaldoAnterior, because the latter commits
                // after each account and would break up the caller's unit.
                gravarMesConta(c.conta, mes, moeda, c.creditos, c.debitos, c.ordenacao, inverteResultado());
                ++feitas;
            } catch (const Abort&) {
                throw;
            } catch (const std::exception& e) {
                // A clash ends the loop instead of counting as one failed account: the whole unit
                // has to be repeated, not continued with a gap.
                if (outroUsuario(e)) {
                    ug::PreparaSplashForm(0, QString(), QStringLiteral("Ocultar"));
                    throw;
                }
                // One account's failure is reported; the others are still written,
                // unless the connection is gone.
                ug::PararSeConexaoPerdida(
                    e, QStringLiteral("Contas atualizadas: %1 de %2.").arg(feitas).arg(contas.size()));
                // The count travels up to atualizarMeses, where a single failed account is enough
                // to keep the months from being recorded as current.
                ++falhas;
                ug::TratarExcecaoBanco(QStringLiteral("AtualizaSaldoContas"), e, sqlDoErro(e, QString()));
            }
        }
        QCoreApplication::processEvents();
        ug::PreparaSplashForm(0, QString(), QStringLiteral("Inc"));
    }
    ug::PreparaSplashForm(0, QString(), QStringLiteral("Ocultar"));
    return falhas;
}

// The active company's result-inversion flag: the EA row of its CNPJ with the highest code.
bool inverteResultado()
{
    const Value v = banco().scalar(
        QStringLiteral("select first 1 e.CBINVERTERESULT from EA e where e.CICCGC = "
                       "(select trim(p.PAEMPCNPJ) from AUGC01PA p where p.PACODIGO = :pEmpresa) "
                       "order by e.CODIGO desc"),
        {{QStringLiteral("pEmpresa"), empresa()}});
    // Only "S" turns inversion on. A missing row and a null flag both mean no inversion, and the
    // trim lets a padded column still match.
    return !v.isNull() && v.asString().trimmed() == u"S";
}

// True when the rebuild covered every account, which atualizarMeses requires before it records
// months as current.
bool semLimites(const Limites& l) { return l.codIni == 0 && l.codFin == 0 && l.ordIni == 0 && l.ordFin == 0; }

// One month in one currency, in the caller's unit; returns the accounts not written.
int escreverMes(int empresaSaldos, const QString& moeda, const Limites& l, const QDate& mes)
{
    // This branch returns 0 because a failure in it leaves by exception; there is no partial
    // result to count.
    if (moeda == u"00") {
        escreverMesMoedaPropria(empresaSaldos, l, mes);
        return 0;
    }
    // This route works on the active company through empresa() and not on empresaSaldos. The
    // callers that can ask for a currency other than "00" pass empresa() as the company, so both
    // are the same there.
    return escreverMesOutraMoeda(moeda, mes);
}

// The company's rows in `moeda` rebuilt from the first month not known to hold the
// entries (or `desde`, when earlier) to `ate`'s, in calendar order, each month
// from the one before, as one unit that records them current. Another user
// gathering or rebuilding the company's balances is waited for. `aoCalcular`
// runs after each month.
void atualizarMeses(int empresaSaldos, const QString& moeda, const std::optional<QDate>& desde, const QDate& ate,
                    const Limites& l, const std::function<void(const QDate&)>& aoCalcular = {})
{
    // Months are compared by their first day. An ate of 17/03/2024 becomes 01/03/2024, so the loop
    // includes March and stops before April.
    const QDate ultimo(ate.year(), ate.month(), 1);
    // The function passed in may run again after a clash, so the start month and the failure count
    // are declared inside it and begin afresh on each attempt.
    ComOutroUsuario(empresaSaldos, [&] {
        db::UnitOfWork unidade(ug::dmGlobal->IBTransaction1());
        // Empty means that no month is known to be out of date. With desde also empty, nothing is
        // rebuilt.
        std::optional<QDate> inicio = RecolherMarcas(empresaSaldos, moeda);
        // The earlier start wins. Marks from November 2023 with desde in January 2024 start at
        // November; marks from April with desde in January start at January. Starting later than
        // the marks would build the new months on an outdated closing balance.
        if (desde && (!inicio || *desde < *inicio))
            inicio = QDate(desde->year(), desde->month(), 1);
        if (inicio && *inicio <= ultimo) {
            int falhas = 0;
            // The order must be ascending, since each month reads the closing balance that the
            // previous pass has just stored. A closing of 120.00 in January is the opening of
            // February.
            for (QDate m = *inicio; m <= ultimo; m = m.addMonths(1)) {
                ug::Log(QStringLiteral("[AtualizaSaldoContas]"),
                        QStringLiteral("Data Inicial: %1 Data Final: %2 Mês: %3")
                            .arg(dataTexto(m), dataTexto(m.addDays(m.daysInMonth() - 1)), dataTexto(m)));
                falhas += escreverMes(empresaSaldos, moeda, l, m);
                // SaldosEmDia passes no callback, and calling an empty std::function would throw.
                // The callback runs inside the unit, before the commit.
                if (aoCalcular)
                    aoCalcular(m);
            }
            // Within account bounds, or with accounts left out, the months stay open.
            if (falhas == 0 && semLimites(l))
                MarcarEmDia(empresaSaldos, moeda, ultimo);
        }
        // Reached also when no month was written, so the work of RecolherMarcas is kept. The unit
        // is closed first and the transaction committed after it, which makes the months and their
        // record durable together.
        unidade.commit();
        commit();
    });
}

}  // namespace

// Turns a start month and a length in months into first and last day. Month 11, length 3 and
// "2024" give an end month of 13, which becomes month 1 of 2025, so the period runs from
// 01/11/2024 to 31/01/2025.
void RetornaPeriodo(QDate& inicio, QDate& fim, int mes, int meses, const QString& ano)
{
    try {
        bool ok = false;
        const int a = ano.trimmed().toInt(&ok);
        if (!ok)
            throw std::invalid_argument(QStringLiteral("Ano inválido: \"%1\".").arg(ano).toStdString());
        int mesInicio = mes, anoInicio = a;
        int mesFim = mes + meses - 1, anoFim = a;
        // For a single month, mes itself may lie past December: 13 with "2024" means January 2025,
        // and the end follows the start.
        if (meses == 1) {
            if (mes > 12) {
                mesInicio = mes - 12;
                anoInicio = a + 1;
            }
            mesFim = mesInicio;
            anoFim = anoInicio;
        } else if (meses == 3 || meses == 6 || meses == 12) {
            // Only the end can wrap here, and by one year at most. The start month is used as
            // given and has to be valid by itself.
            if (mesFim > 12) {
                mesFim -= 12;
                anoFim = a + 1;
            }
        }
        // Any other length is a free interval inside the year: past December it fails.
        const QDate i = diaDoMes(anoInicio, mesInicio, false);
        const QDate f = diaDoMes(anoFim, mesFim, true);
        // Both dates are assigned only after both were computed, so a failure leaves the caller's
        // values untouched.
        inicio = i;
        fim = f;
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        ug::TratarExcecaoBanco(QStringLiteral("RetornaPeriodo"), e, QString());
        // The last argument true makes the notice end the run, so the caller does not go on with
        // dates that were not set.
        ug::MostraAviso(QStringLiteral("Falha ao retornar período.\r") + ug::TratarExcecao(e), true);
    }
}

// Asks the user whether to rebuild, settles the range of months and hands it to atualizarMeses. It
// returns normally when there is nothing to do and leaves by Abort when the user stops the report.
void CtbVerificarSaldosPeriodo(const OpcoesSaldos& opcoes, int mes, const QString& ano, const QString& moeda)
{
    const QString marca = QStringLiteral("[CtbVerificarSaldosPeriodo]");
    // Whatever happens, the progress window goes.
    struct OcultarProgresso {
        ~OcultarProgresso() { ug::PreparaSplashForm(0, QString(), QStringLiteral("Ocultar")); }
    } ocultar;
    ug::Log(marca, QStringLiteral("***INICIO"));

    bool atualizar = false;
    // A consolidated report does not rebuild. Answering "Não" stops it, because it would read
    // individual balances the user has not confirmed; "Sim" goes on with atualizar still false.
    if (opcoes.ckEmiteConsolidados) {
        if (ug::MostraPergunta(QStringLiteral("AVISO - Emissão Consolidada: \rSaldos não serã atualizados.\r"
                                              "Saldos Individuais estão Atualizados?"),
                               SimNao, u"Não") == u"Não")
            throw Abort();
    } else if (opcoes.ckDataProc || opcoes.ckAtualizaSaldos) {
        // Declining here only skips the rebuild. The function returns and the caller continues
        // with the balances as stored.
        atualizar = ug::MostraPergunta(QStringLiteral("AVISO: \rAtualização de Saldos das Contas foi Selecionada.\r"
                                                      "Deseja Realmente Atualizar os Saldos das Contas?"),
                                       SimNao, u"Não") == u"Sim";
    }
    if (!atualizar) {
        ug::Log(marca, QStringLiteral("***FIM"));
        return;
    }

    const int iAno = ano.trimmed().toInt();  // not a number: the month dates below are invalid
    // An invalid month ends here as well: mes 13 gives no valid date, just like a year that is not
    // a number.
    QDate ultimo(iAno, mes, 1);
    if (!ultimo.isValid())
        ug::MostraAviso(QStringLiteral("Erro: \rData de Atualização Saldo das Contas Inválida!"), true);

    // From January, or the processing month; months older than the entries are
    // rebuilt first whenever they are, the year before included.
    QDate desde(iAno, 1, 1);
    if (opcoes.ckDataProc) {
        const QDate proc = ug::dmGlobal->dDataProcessamento;
        const QString aspas = QStringLiteral("\"");
        // With a processing date of 15/04/2024 and the year "2024", the rebuild starts at
        // 01/04/2024 instead of January.
        if (proc.year() == iAno) {
            desde = QDate(iAno, proc.month(), 1);
        } else if (proc.year() + 1 == iAno) {
            if (ug::MostraPergunta(
                    QStringLiteral("Aviso: Atualização de Saldos das Contas pode distorcer saldo entre exercícios.\r"
                                   "Data de Processamento ") +
                        aspas + dataTexto(proc) + aspas + u' ' + QStringLiteral(" difere um ano do exercício ") +
                        aspas + ano + aspas + u'.' + u'\r' + QStringLiteral("Tem certeza de que deseja continuar?"),
                    SimNao, u"Não") == u"Não")
                throw Abort();
            // The rest of the processing year, then the new year up to the month shown.
            desde = QDate(proc.year(), proc.month(), 1);
            // The end is only ever moved later. With a processing date in October 2023, the year
            // "2024", mes 1 and cbMes 3, the months from October 2023 to March 2024 are rebuilt.
            const QDate mostrado(iAno, opcoes.cbMes, 1);
            if (mostrado.isValid() && mostrado > ultimo)
                ultimo = mostrado;
        } else {
            // A processing year other than the chosen one or the one before it ends the run before
            // anything is written.
            ug::MostraAviso(QStringLiteral("Aviso: atualização de Saldos das Contas abortada.\r"
                                           "Data de Processamento: ") +
                                aspas + dataTexto(proc) + aspas + u' ' + u'\r' +
                                QStringLiteral("não corresponde ao Exercício selecionado ") + aspas + ano + aspas +
                                u'.',
                            true);
        }
    }
    // lerLimites is evaluated as an argument, so a wrong account code stops the run before the
    // unit opens. The notice for each month appears only while bDetectarErroSQL is on.
    atualizarMeses(empresa(), moeda, desde, ultimo, lerLimites(opcoes), [](const QDate& m) {
        if (ug::dmGlobal->bDetectarErroSQL)
            ug::MostraAviso(QStringLiteral("Calculado: ") + dataTexto(m), false);
    });
    ug::Log(marca, QStringLiteral("***FIM"));
}

void AtualizaSaldoContas(const OpcoesSaldos& opcoes, const QString& moeda, const QDate& primeiroDia,
                         const QDate& ultimoDia, const QDate& mesData)
{
    const QString marca = QStringLiteral("[AtualizaSaldoContas]");
    ug::Log(marca, QStringLiteral("***INICIO"));
    ug::Log(marca, QStringLiteral("Data Inicial: %1 Data Final: %2 Mês: %3")
                       .arg(dataTexto(primeiroDia), dataTexto(ultimoDia), dataTexto(mesData)));
    // Read before the month is checked, so a wrong account code is reported even when the month
    // would be skipped.
    const Limites limites = lerLimites(opcoes);

    const QDate mes(mesData.year(), mesData.month(), 1);
    // The period must be exactly the whole month of mesData. For February 2024 that is 01/02/2024
    // to 29/02/2024; an end of 28/02/2024 returns with a log line and no write.
    if (!mes.isValid() || primeiroDia != mes || ultimoDia != mes.addDays(mes.daysInMonth() - 1)) {
        ug::Log(marca, QStringLiteral("Não vai atualizar o saldo pois a data de processamento não é do mês corrente"));
        ug::Log(marca, QStringLiteral("***FIM"));
        return;
    }
    ug::Log(marca, QStringLiteral("efetua atualização do saldo pois a data de processamento é do mês corrente"));

    // The month alone, from the stored month before it: the record of months
    // current is left as it stands.
    ComOutroUsuario(empresa(), [&] {
        db::UnitOfWork unidade(ug::dmGlobal->IBTransaction1());
        // The count of failed accounts is not needed here: each failure was already reported, and
        // no month is recorded as current.
        escreverMes(empresa(), moeda, limites, mes);
        unidade.commit();
        commit();
    });
    ug::Log(marca, QStringLiteral("***FIM"));
}

// Brings the "00" balances of any company up to date before they are read. The start comes from
// the marks alone, as no desde is given, and the empty bounds allow the months to be recorded as
// current afterwards.
void SaldosEmDia(int empresaSaldos, const QDate& ate)
{
    if (!SaldosPodemEstarDesatualizados(empresaSaldos, QStringLiteral("00"), QDate(ate.year(), ate.month(), 1)))
        return;
    atualizarMeses(empresaSaldos, QStringLiteral("00"), std::nullopt, ate, Limites{});
}

namespace {

// The chart's balances tab, a floor below, reads the balances as the statements do.
const bool SaldosEmDiaInstalados = [] {
    // Registration happens while this constant is initialised, so no explicit call is needed; the
    // bool exists only to carry the initialiser. Inside the function the parameter empresa hides
    // the function of the same name, so the company asked for is used and not the active one.
    frame::InstalarSaldosEmDia([](int empresa, const QDate& ate) { SaldosEmDia(empresa, ate); });
    return true;
}();

}  // namespace

// Fills ACBM19TM with the entries of the period and converts them to moeda in place: copy, read
// back, look up the rates, update. filtroCopia is appended to the where clause as it stands, so it
// has to begin with " and", and its parameters come in valoresCopia under names other than the
// three bound here.
void InserirLancamentosEmMoedaTmp(const QDate& primeiroDia, const QDate& ultimoDia, const QString& moeda,
                                  const QString& filtroCopia, const db::Params& valoresCopia)
{
    const QString marca = QStringLiteral("[InserirLancamentosEmMoedaTmp]");
    ug::Log(marca, QStringLiteral("***INICIO"));
    // A temporary table of the attachment: this empties only this run's rows,
    // inside the caller's unit.
    banco().execute(QStringLiteral("delete from ACBM19TM"));

    Params dias{{QStringLiteral("pEmpresa"), empresa()},
                {QStringLiteral("pPrimeiroDia"), primeiroDia},
                {QStringLiteral("pUltimoDia"), ultimoDia}};
    dias.insert(dias.end(), valoresCopia.begin(), valoresCopia.end());
    // Whole entry rows: the work table has the entries' columns in their order.
    banco().execute(QStringLiteral("insert into ACBM19TM select lc.* from ACBM19LC lc "
                                   "where lc.PACODIGO = :pEmpresa "
                                   "and lc.LCDATALANCAMENTO between :pPrimeiroDia and :pUltimoDia "
                                   "and exists (select 1 from ACBC15PC pc where pc.PACODIGO = :pEmpresa "
                                   "and pc.PCCODIGO = lc.PCCODIGO)") +
                        filtroCopia,
                    dias);

    // An entry as copied, plus what may override it. A descarga above 0 replaces the account for
    // this currency, and a digitado amount above 0 replaces the conversion by rate.
    struct Linha {
        int sequencia = 0;
        int conta = 0;
        QDate data;
        Currency debito, credito;
        qint64 descarga = 0;
        Currency digitadoDebito, digitadoCredito;
    };
    // Read to the end before the updates start, because they change the same table this query
    // selects from.
    std::vector<Linha> linhas;
    {
        db::Statement q(banco(), QStringLiteral(
            "select tm.LCSEQUENCIA, tm.PCCODIGO, tm.LCDATALANCAMENTO, tm.LCVALORDEBITO, tm.LCVALORCREDITO, "
            "dc.DCCODIGO, vc.VCVALORDEBITO, vc.VCVALORCREDITO from ACBM19TM tm "
            "left join ACBC15DC dc on dc.DCID = 'D' and dc.PCCODIGO = tm.PCCODIGO "
            "and dc.PACODIGO = :pEmpresa and dc.MOMOEDA = :pMoeda "
            "left join ACBM19VC vc on vc.LCSEQUENCIA = tm.LCSEQUENCIA and vc.MOMOEDA = :pMoeda"));
        q.setParams({{QStringLiteral("pEmpresa"), empresa()}, {QStringLiteral("pMoeda"), moeda}});
        q.execute();
        while (q.fetch())
            linhas.push_back({int(q.value(0).asInt()), int(q.value(1).asInt()), q.value(2).asDate(),
                              q.value(3).asCurrency(), q.value(4).asCurrency(), q.value(5).asInt(),
                              q.value(6).asCurrency(), q.value(7).asCurrency()});
    }

    // Every rate first: a missing one stops the run before any row changes.
    std::map<QDate, Currency> cotacoes;
    // A rate is needed only for entries without an amount of their own in this currency, and once
    // for each date: three such entries on one day cause one lookup.
    for (const auto& l : linhas) {
        if (l.digitadoDebito > Currency() || l.digitadoCredito > Currency() || cotacoes.count(l.data))
            continue;
        const auto cotacao = ug::CotacaoMoeda(moeda, l.data);
        if (!cotacao) {
            ug::Log(marca, QStringLiteral("***FIM"));
            // The notice has to end the run here, since the line after it takes the value of
            // cotacao without another check.
            ug::MostraAviso(QStringLiteral("Cotação da moeda ") + moeda + QStringLiteral(" não encontrada em ") +
                                dataTexto(l.data) + QStringLiteral(".\rCálculo de Saldos Cancelado."),
                            true);
        }
        cotacoes.emplace(l.data, *cotacao);
    }

    // Prepared once and executed for each line with new parameters.
    db::Statement atualizar(banco(), QStringLiteral(
        "update ACBM19TM set PCCODIGO = :pConta, LCVALORDEBITO = :pDebito, LCVALORCREDITO = :pCredito "
        "where LCSEQUENCIA = :pSequencia"));
    // The work rows hold whole cents, rounded half up once from the exact value,
    // so the month's sums, the stored balances and the statements over them foot.
    const auto centavos = [](Currency v) { return v.round2(RoundMode::HalfAwayFromZero); };
    // Divides by the rate and rounds straight to two places: 100.00 at 5.25 is 19.0476 and gives
    // 19.05. Rounding in two steps could differ: 0.12496 would become 0.1250 and then 0.13, while
    // the direct way gives 0.12.
    const auto convertido = [](Currency v, Currency cotacao) {
        return Currency::fromScaled(Scaled::divide(v.toScaled(), cotacao.toScaled(), 2, RoundMode::HalfAwayFromZero));
    };
    for (const auto& l : linhas) {
        // Values come from the entry as copied, so a row met twice is converted once.
        const int conta = l.descarga > 0 ? int(l.descarga) : l.conta;
        Currency debito = l.debito, credito = l.credito;
        // An amount stored for the entry in this currency goes before the rate. A debit of 525.00
        // with a stored 100.00 is written as 100.00 whatever the day's rate is.
        if (l.digitadoDebito > Currency() || l.digitadoCredito > Currency()) {
            if (l.digitadoDebito > Currency())
                debito = l.digitadoDebito;
            else
                credito = l.digitadoCredito;
        } else {
            // at() finds a rate because the loop above loaded one for the date of each line that
            // fails the same test. If the two tests drifted apart, it would throw after some rows
            // had changed.
            const Currency cotacao = cotacoes.at(l.data);
            if (l.debito > Currency())
                debito = convertido(l.debito, cotacao);
            else
                credito = convertido(l.credito, cotacao);
        }
        // The rounding to cents matters for the stored amounts and for the side that was not
        // converted; a converted amount already has two places.
        atualizar.setParams({{QStringLiteral("pConta"), conta},
                             {QStringLiteral("pDebito"), centavos(debito)},
                             {QStringLiteral("pCredito"), centavos(credito)},
                             {QStringLiteral("pSequencia"), l.sequencia}});
        atualizar.execute();
    }
    ug::Log(marca, QStringLiteral("***FIM"));
}

// Reads the inversion flag for the active company on each call. A caller that writes many accounts
// can read it once and use the other overload.
void VerificaSaldoAnterior(int conta, const QDate& mes, const QString& moeda, Currency creditos, Currency debitos,
                           const QString& classificacao)
{
    VerificaSaldoAnterior(conta, mes, moeda, creditos, debitos, classificacao, inverteResultado());
}

// Writes one account and commits at once, so it belongs outside any larger unit that must succeed
// or fail as a whole.
void VerificaSaldoAnterior(int conta, const QDate& mes, const QString& moeda, Currency creditos, Currency debitos,
                           const QString& classificacao, bool inverterResultado)
{
    gravarMesConta(conta, mes, moeda, creditos, debitos, classificacao, inverterResultado);
    commit();
}

namespace {

// Writes one account's month in one currency and passes its closing balance to the next month. It
// does not commit the transaction; that is left to VerificaSaldoAnterior or to the unit around the
// loop.
void gravarMesConta(int conta, const QDate& mes, const QString& moeda, Currency creditos, Currency debitos,
                    const QString& classificacao, bool inverterResultado)
{
    const QDate inicio(mes.year(), mes.month(), 1);
    // pPeriodo has to stay last, because the key of the month before is made by overwriting the
    // last element of a copy.
    const Params chave{{QStringLiteral("pConta"), conta},
                       {QStringLiteral("pEmpresa"), empresa()},
                       {QStringLiteral("pMoeda"), moeda},
                       {QStringLiteral("pPeriodo"), periodo(inicio)}};
    const QString condicao = QStringLiteral(
        " where PCCODIGO = :pConta and PACODIGO = :pEmpresa and MOMOEDA = :pMoeda and SCPERIODO = :pPeriodo");

    db::UnitOfWork unidade(ug::dmGlobal->IBTransaction1());
    db::Statement linha(banco(), QStringLiteral("select SCSALDOANTERIOR from ACBC21SC") + condicao);
    linha.setParams(chave);
    linha.execute();
    const bool existe = linha.fetch();
    // The starting value is the opening balance the row already holds, or zero without a row. It
    // survives only when the month before has no closing balance, which keeps an opening stored
    // for the first month.
    Currency anterior = existe ? linha.value(0).asCurrency() : Currency();
    linha.close();
    // The month opens with the stored month before it, in this currency, where
    // there is one: a month rebuilt alone continues the months before it.
    Params chaveAnterior = chave;
    chaveAnterior.back().second = periodo(inicio.addMonths(-1));
    const Value fechamento = banco().scalar(QStringLiteral("select SCSALDOATUAL from ACBC21SC") + condicao,
                                            chaveAnterior);
    if (!fechamento.isNull())
        anterior = fechamento.asCurrency();

    // Result accounts of a company that inverts them take the movement reversed.
    const bool inverte = inverterResultado && classificacao.left(1) >= QStringLiteral("3");
    // With credits of 500.00 and debits of 200.00, an account classified "4.1" moves by +300.00
    // when inverted and by -300.00 otherwise; from an opening of 1000.00 it closes at 1300.00 or
    // 700.00. The first character is compared as text, so an empty classification is never
    // inverted.
    const Currency movimento = inverte ? creditos - debitos : debitos - creditos;
    const Currency atual = anterior + movimento;

    Params valores = chave;
    valores.emplace_back(QStringLiteral("pDebito"), debitos);
    valores.emplace_back(QStringLiteral("pCredito"), creditos);
    valores.emplace_back(QStringLiteral("pAtual"), atual);
    valores.emplace_back(QStringLiteral("pAnterior"), anterior);
    // The row found at the start decides between update and insert, so the key is not inserted
    // twice.
    if (existe)
        banco().execute(QStringLiteral("update ACBC21SC set SCSALDOANTERIOR = :pAnterior, SCVALORDEBITO = :pDebito, "
                                       "SCVALORCREDITO = :pCredito, SCSALDOATUAL = :pAtual") +
                            condicao,
                        valores);
    else
        banco().execute(QStringLiteral("insert into ACBC21SC (PCCODIGO, MOMOEDA, SCPERIODO, SCSALDOANTERIOR, "
                                       "SCSALDOATUAL, SCVALORDEBITO, SCVALORCREDITO, PACODIGO) values (:pConta, "
                                       ":pMoeda, :pPeriodo, :pAnterior, :pAtual, :pDebito, :pCredito, :pEmpresa)"),
                        valores);

    // The carry: the next month opens with this closing balance.
    Params seguinte{{QStringLiteral("pConta"), conta},
                    {QStringLiteral("pEmpresa"), empresa()},
                    {QStringLiteral("pMoeda"), moeda},
                    {QStringLiteral("pPeriodo"), periodo(inicio.addMonths(1))},
                    {QStringLiteral("pAtual"), atual}};
    // Only the next month's opening changes; its movement and closing are set when that month is
    // written itself, as the ascending loop does. When no row was updated, one is inserted with
    // this closing as its opening and zero in the other amounts.
    if (banco().execute(QStringLiteral("update ACBC21SC set SCSALDOANTERIOR = :pAtual") + condicao, seguinte) == 0)
        banco().execute(QStringLiteral("insert into ACBC21SC (PCCODIGO, MOMOEDA, SCPERIODO, SCSALDOANTERIOR, "
                                       "SCSALDOATUAL, SCVALORDEBITO, SCVALORCREDITO, PACODIGO) values (:pConta, "
                                       ":pMoeda, :pPeriodo, :pAtual, 0, 0, 0, :pEmpresa)"),
                        seguinte);
    // Reached only after the month's row and the carry were both written, so the two belong to one
    // unit.
    unidade.commit();
}

}  // namespace

}  // namespace ctb::reports
