/*
 * Tracks, for each company and currency, the first month whose stored balances may lag behind the
 * entries. RecolherMarcas folds the marks of ACBC21SD into SEPERIODO of ACBC21SE, which it only
 * lowers or fills when null; MarcarEmDia moves it forward after a rebuild. MesesDesatualizados
 * asks with a plain read first and starts a unit of work only when some month may be behind. Steps
 * that gather or rebuild run through ComOutroUsuario, because a clash with another user surfaces
 * there as a database error.
 */
#include "uSaldosEmDia.h"

#include "DbError.h"
#include "Statement.h"
#include "Transaction.h"
#include "Udatamod.h"
#include "uLog.h"
#include "uMensagens.h"

#include <vector>

namespace ctb::reports {

namespace {

using db::Params;
using db::Value;

db::Connection& banco() { return ug::dmGlobal->Database1; }
QDate primeiroDia(const QDate& d) { return QDate(d.year(), d.month(), 1); }
// Periods are compared as midnight of the month's first day: 17 March 2024 becomes 2024-03-01
// 00:00. A value built any other way would miss the comparisons with SEPERIODO.
Value periodo(const QDate& d) { return Value(QDateTime(primeiroDia(d), QTime(0, 0))); }
QDate mesDe(const Value& v) { return v.isNull() ? QDate() : primeiroDia(v.asDateTime().date()); }

// A company without a record of its own currency has none of its months known to
// hold the entries, from its first entry on; another currency without one, none
// of the months it has stored rows of (a currency never rebuilt starts where its
// first rebuild is asked to).
void criarRegistro(int empresa, const QString& moeda)
{
    // min over no rows is null, so a company without entries gets a record with a null SEPERIODO,
    // which the readers below take as nothing out of date.
    const Value primeiro =
        moeda == u"00"
            ? banco().scalar(QStringLiteral("select min(LCDATALANCAMENTO) from ACBM19LC where PACODIGO = :e"),
                             {{QStringLiteral("e"), empresa}})
            : banco().scalar(QStringLiteral("select min(SCPERIODO) from ACBC21SC where PACODIGO = :e and MOMOEDA = :m"),
                             {{QStringLiteral("e"), empresa}, {QStringLiteral("m"), moeda}});
    // The condition leaves an existing record untouched, so a repeated call adds nothing.
    // RDB$DATABASE holds a single row, which lets one insert carry that condition.
    banco().execute(QStringLiteral("insert into ACBC21SE (PACODIGO, MOMOEDA, SEPERIODO) select :e, :m, :p "
                                   "from RDB$DATABASE where not exists (select 1 from ACBC21SE "
                                   "where PACODIGO = :e and MOMOEDA = :m)"),
                    {{QStringLiteral("e"), empresa},
                     {QStringLiteral("m"), moeda},
                     {QStringLiteral("p"), primeiro.isNull() ? Value() : periodo(primeiro.asDateTime().date())}});
}

}  // namespace

bool SaldosPodemEstarDesatualizados(int empresa, const QString& moeda, const QDate& ate)
{
    // Marks are tested for the company as a whole, since they name no currency here. A null
    // SEPERIODO fails the comparison and counts as current. With `ate` 17 March, :a is 1 March: a
    // record at March answers yes, one at April no.
    const Params p{{QStringLiteral("e"), empresa}, {QStringLiteral("m"), moeda}, {QStringLiteral("a"), periodo(ate)}};
    return banco()
               .scalar(QStringLiteral(
                           "select case when exists (select 1 from ACBC21SD where PACODIGO = :e) "
                           "or not exists (select 1 from ACBC21SE where PACODIGO = :e and MOMOEDA = :m) "
                           "or exists (select 1 from ACBC21SE where PACODIGO = :e and MOMOEDA = :m "
                           "and SEPERIODO <= :a) then 1 else 0 end from RDB$DATABASE"),
                       p)
               .asInt() != 0;
}

std::optional<QDate> RecolherMarcas(int empresa, const QString& moeda)
{
    const Params e{{QStringLiteral("e"), empresa}};
    // The company's record in its own currency is the lock: written first, so a
    // second user's gathering waits here rather than halfway.
    if (banco().execute(QStringLiteral("update ACBC21SE set SEPERIODO = SEPERIODO where PACODIGO = :e "
                                       "and MOMOEDA = '00'"),
                        e) == 0)
        criarRegistro(empresa, QStringLiteral("00"));
    // The record has to exist before the marks are folded in, because the update below reaches
    // only stored rows. For "00" this second call changes nothing.
    criarRegistro(empresa, moeda);

    // Exactly the marks read go: one committed meanwhile stays for the next time.
    std::vector<qint64> codigos;
    // Invalid until the first mark is read; then the earliest month wins, so marks of May, March
    // and June give March.
    QDate primeiro;
    {
        db::Statement q(banco(), QStringLiteral("select SDCODIGO, SDPERIODO from ACBC21SD where PACODIGO = :e"));
        q.setParams(e);
        q.execute();
        while (q.fetch()) {
            codigos.push_back(q.value(0).asInt());
            const QDate mes = mesDe(q.value(1));
            if (!primeiro.isValid() || mes < primeiro)
                primeiro = mes;
        }
    }
    if (!codigos.empty()) {
        // No currency in the condition: one mark reopens the month in every currency of the
        // company. With a mark of March, a record at June goes back to March and one at January
        // stays.
        banco().execute(QStringLiteral("update ACBC21SE set SEPERIODO = :p where PACODIGO = :e "
                                       "and (SEPERIODO is null or SEPERIODO > :p)"),
                        {{QStringLiteral("e"), empresa}, {QStringLiteral("p"), periodo(primeiro)}});
        db::Statement apagar(banco(), QStringLiteral("delete from ACBC21SD where SDCODIGO = :c"));
        for (const qint64 c : codigos) {
            apagar.setParams({{QStringLiteral("c"), c}});
            apagar.execute();
        }
    }
    const Value s = banco().scalar(
        QStringLiteral("select SEPERIODO from ACBC21SE where PACODIGO = :e and MOMOEDA = :m"),
        {{QStringLiteral("e"), empresa}, {QStringLiteral("m"), moeda}});
    // Null means that no month of this currency is open.
    if (s.isNull())
        return std::nullopt;
    return mesDe(s);
}

// Moves the first open month to the one after `ate`: 31 December 2024 gives 1 January 2025. A
// record that is null or already later fails the condition, so it is not changed.
void MarcarEmDia(int empresa, const QString& moeda, const QDate& ate)
{
    // The months after `ate`'s still open on rows the rebuild did not write.
    banco().execute(QStringLiteral("update ACBC21SE set SEPERIODO = :p where PACODIGO = :e and MOMOEDA = :m "
                                   "and SEPERIODO <= :a"),
                    {{QStringLiteral("e"), empresa},
                     {QStringLiteral("m"), moeda},
                     {QStringLiteral("a"), periodo(ate)},
                     {QStringLiteral("p"), periodo(primeiroDia(ate).addMonths(1))}});
}

std::optional<QDate> MesesDesatualizados(int empresa, const QString& moeda, const QDate& ate)
{
    const QDate ultimo = primeiroDia(ate);
    // Most of the cost is avoided here: when the read finds nothing open, no record is locked and
    // no transaction is committed.
    if (!SaldosPodemEstarDesatualizados(empresa, moeda, ultimo))
        return std::nullopt;
    std::optional<QDate> desde;
    // The whole step may run again after a clash, so `desde` is assigned afresh on each try. The
    // shared commit is inside it too, so a conflict raised there is also retried.
    ComOutroUsuario(empresa, [&] {
        db::UnitOfWork unidade(ug::dmGlobal->IBTransaction1());
        desde = RecolherMarcas(empresa, moeda);
        unidade.commit();
        ug::dmGlobal->IBTransaction1().commitRetaining();
    });
    // The open month can lie beyond the range asked for: May open with `ate` in March gives none.
    if (desde && *desde <= ultimo)
        return desde;
    return std::nullopt;
}

void MarcarDesatualizado(int empresa, const QDate& mes)
{
    banco().execute(QStringLiteral("execute procedure ACBC21SD_MARCAR :e, :d"),
                    {{QStringLiteral("e"), empresa}, {QStringLiteral("d"), primeiroDia(mes)}});
}

void ComOutroUsuario(int empresa, const std::function<void()>& passo)
{
    constexpr int Tentativas = 3;
    for (int tentativa = 1;; ++tentativa) {
        try {
            passo();
            return;
        } catch (const db::DbError& e) {
            // A key violation counts as well: two users who both find no record can both insert
            // it, and the later one fails on the key. Other errors leave unchanged.
            const bool outroUsuario = e.kind() == db::DbError::Kind::LockConflict ||
                                      e.kind() == db::DbError::Kind::UpdateConflict ||
                                      e.kind() == db::DbError::Kind::KeyViolation;
            if (!outroUsuario)
                throw;
            ug::Log(QStringLiteral("[SaldosEmDia]"), QStringLiteral("Registro dos saldos em uso: tentativa %1").arg(tentativa),
                    e.engineText());
            // The loop has no exit of its own after the third failure; stopping rests on this call
            // not returning.
            if (tentativa == Tentativas)
                ug::MostraAviso(QStringLiteral("Os saldos da empresa %1 estão sendo atualizados por outro usuário.\r"
                                               "Tente novamente em instantes.")
                                    .arg(empresa),
                                true);
        }
    }
}

}  // namespace ctb::reports
