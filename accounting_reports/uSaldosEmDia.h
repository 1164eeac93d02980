#pragma once
// Which months of a company's stored balances (ACBC21SC) are older than its
// entries. A trigger on the entries and on their amounts in other currencies
// leaves a mark of the month every change touches (ACBC21SD); here the marks are
// gathered into each currency's first month not known to hold the entries
// (ACBC21SE), and a rebuild that brought the months up to date clears it.

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace ctb::reports {

// Whether the company's rows in `moeda` may be older than the entries in any
// month up to `ate`'s: marks not gathered yet, no record, or a first month not
// current at or before it. Reads only.
bool SaldosPodemEstarDesatualizados(int empresa, const QString& moeda, const QDate& ate);

// Inside the caller's unit of work: takes the company's record (another user
// gathering or rebuilding waits, or this one does), gathers the marks into every
// currency's record, and returns the first month of `moeda` whose rows are not
// known to hold the entries; none when all are current.
std::optional<QDate> RecolherMarcas(int empresa, const QString& moeda);

// Inside the same unit, after the months from the one RecolherMarcas gave (or an
// earlier one) to `ate`'s were rebuilt: the rows are current up to `ate`'s month.
void MarcarEmDia(int empresa, const QString& moeda, const QDate& ate);

// The first month of the company's rows in `moeda` older than the entries, when
// it is at or before `ate`'s; gathers the marks first (a unit of its own).
std::optional<QDate> MesesDesatualizados(int empresa, const QString& moeda, const QDate& ate);

// Marks `mes` and every later month of the company as older than the entries, as
// a change of an entry does: for a writer that leaves rows a full rebuild would
// write otherwise.
void MarcarDesatualizado(int empresa, const QDate& mes);

// Runs `passo` (a unit of work that gathers and rebuilds) again when another
// user's held the company's record; after a few tries it stops with a warning.
void ComOutroUsuario(int empresa, const std::function<void()>& passo);

}  // namespace ctb::reports
