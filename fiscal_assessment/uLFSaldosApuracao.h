#pragma once
// The balance section of the ICMS and IPI assessments: credits, debits, the
// month's balance and the balance accumulated from the month before; on request
// the month stored in AUGC80SPSLTR for the next month to start from (a stored
// month that differs is corrected only after a question and a reason), and the
// list of the months stored before.

#include "ClientDataSet.h"
#include "Currency.h"
#include "uLFRelatoriosContexto.h"

#include <QDateTime>
#include <QStringList>
#include <functional>
#include <optional>

namespace ctb::db {
class Connection;
}

namespace ctb::fiscal_assessment {

// What a run reads besides its amounts: the window's values (branch untrimmed,
// the SPED box, the first SPED month and year as typed, options 0 "Outras
// Informações" and 2 "Mostrar Saldos a Transportar para o SPED"), the report
// lines it appends to (the window's cdsVertical), the clock of the notes and
// the database (dmGlobal's when none is given).
struct SecaoSaldos {
    const fiscal_reports::ContextoRelatorio& contexto;
    db::DataSet& linhas;
    std::function<QDateTime()> relogio = [] { return QDateTime::currentDateTime(); };
    db::Connection* banco = nullptr;
};

// Appends the section to the report lines and to the six balance datasets of
// frame::dmRelCTB (made when missing), stores and lists as the window asks.
// The lists are those of "Outras Informações", absent when it did not run.
// Fails with the database's or the date conversion's error, lines already
// appended kept; every store is whole or not at all.
void ImprimirSaldosRelApuracao(const SecaoSaldos& secao, Currency dEntradas1000ImpCreditado,
                               Currency dEntradas2000ImpCreditado, Currency dEntradas3000ImpCreditado,
                               Currency dSaidas5000ImpCreditado, Currency dSaidas6000ImpCreditado,
                               Currency dSaidas7000ImpCreditado, Currency dTotCreditos, Currency dTotDebitos,
                               const std::optional<QStringList>& lstCreditos,
                               const std::optional<QStringList>& lstDebitos, const QString& sTipo, int iAno, int iMes);

}  // namespace ctb::fiscal_assessment
