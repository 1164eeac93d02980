#pragma once
// The stored monthly balances (ACBC21SC) rebuilt from the journal entries, and
// the period routine every statement generator turns its month, length and year
// with. Plain routines: the report window and the tests hand them the window's
// option controls as they stand.

#include "Connection.h"
#include "Currency.h"

#include <QDate>
#include <QString>

namespace ctb::reports {

// The report window's controls these routines read, as they stand.
struct OpcoesSaldos {
    bool ckEmiteConsolidados = false;
    bool ckDataProc = false;
    bool ckAtualizaSaldos = false;
    int cbMes = 0;  // the month shown, 1 to 12
    // Account bounds as typed: codes, and classification codes (PCORDENACAO).
    QString edCodResumidoIni, edCodResumidoFin, edOrdenacaoIni, edOrdenacaoFin;
};

// The first and last day of `meses` months from month `mes` of year `ano`
// ("0000"): 1 month rolls a month 13 into January of the next year; 3, 6 and 12
// end in the next year when they pass December; any other length is a free
// interval inside the year. A month that is no month shows "Falha ao retornar
// período." and aborts.
void RetornaPeriodo(QDate& inicio, QDate& fim, int mes, int meses, const QString& ano);

// Asks, then rebuilds month by month up to `mes` of `ano` in currency `moeda`
// ("00" is the company's own): from January, or with ckDataProc from the
// processing month (a year later, the rest of the processing year first), or
// from the first month older than the entries when that is earlier, the year
// before included. Without account bounds the months rebuilt are recorded current.
void CtbVerificarSaldosPeriodo(const OpcoesSaldos& opcoes, int mes, const QString& ano, const QString& moeda);

// Brings the company's stored rows in its own currency ("00") up to date up to
// `ate`'s month: from the first month a change of the entries left older than
// them, last year's included; nothing when none is. Every statement and the
// month-end transfer call it before they read the rows.
void SaldosEmDia(int empresa, const QDate& ate);

// Rebuilds one whole month (first to last day of `mesData`'s month) in one
// currency for the active company, from the stored month before it; a part month
// rebuilds nothing. "00" rebuilds the month set-based within the account bounds,
// every analytic account under "00"; other currencies account by account from the
// entries converted into the work table, under that currency.
void AtualizaSaldoContas(const OpcoesSaldos& opcoes, const QString& moeda, const QDate& primeiroDia,
                         const QDate& ultimoDia, const QDate& mesData);

// Fills the work table ACBM19TM with the active company's entries of the days,
// converted to `moeda`: a discharge account takes the entry, a value typed in the
// currency wins, else the value is divided by the currency's rate of the entry's
// date. A missing rate stops the run before any balance is written.
// `filtroCopia` (" and <cond>" over the entries as `lc`, with its values) narrows
// the entries copied.
void InserirLancamentosEmMoedaTmp(const QDate& primeiroDia, const QDate& ultimoDia, const QString& moeda,
                                  const QString& filtroCopia = {}, const db::Params& valoresCopia = {});

// Writes one account's month row in `moeda` and carries its closing balance into
// the next month's opening, as one unit: a failure leaves neither.
void VerificaSaldoAnterior(int conta, const QDate& mes, const QString& moeda, Currency creditos, Currency debitos,
                           const QString& classificacao);
// The same with the company's result inversion given by the caller.
void VerificaSaldoAnterior(int conta, const QDate& mes, const QString& moeda, Currency creditos, Currency debitos,
                           const QString& classificacao, bool inverterResultado);

}  // namespace ctb::reports
