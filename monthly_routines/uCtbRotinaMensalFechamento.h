#pragma once
// The month-end tabs: the transfer of result accounts' balances into the
// company's DRE account ("TS"), the deletion of entries by lot and dates, and
// the apportionment of a lot's expenses into another branch ("RD").

#include "Currency.h"

#include <QDate>
#include <QString>
#include <optional>

namespace ctb::db {
class Query;
}

namespace ctb::monthly_routines {

class TfmCtbRotinaMensal;

// The month's stored balances of the company's result accounts in its own
// currency ("MM/YY"); `dre` 1 keeps the accounts closed monthly only.
void PesquisarCtbSaldos(TfmCtbRotinaMensal& j, const QString& mesAno, int dre);
// Each non-zero balance listed becomes a closing pair: the account's "P" row and
// the DRE account's "C" row, both one unit.
void TransferirCtbSaldos(TfmCtbRotinaMensal& j, const QString& lote, const QString& mesAno,
                         const QString& historico, int dre);

// The company's entries by lot, entry days and inclusion days (each optional).
void PesquisarCtbMovimento(TfmCtbRotinaMensal& j, const QString& lctoIni, const QString& lctoFim,
                           const QString& inclusaoIni, const QString& inclusaoFim, const QString& lote);
// Deletes what the tab's selection lists, with the link rows, in units of 20 rows
// that never part the two rows of a pair; each unit is durable when it ends.
void ExclusaoCtbMovimento(TfmCtbRotinaMensal& j, const QString& lctoIni, const QString& lctoFim,
                          const QString& inclusaoIni, const QString& inclusaoFim, const QString& lote);

// The source branch's entries (of a lot, when given) on an apportionable account
// or against one, both accounts in that branch's chart.
void PesquisarRatDespesa(TfmCtbRotinaMensal& j, const QString& loteOrigem, const QString& filialOrigem);
// Copies what the tab's search lists into the target branch and lot at the
// percentage, each copy durable as it is posted. `pesquisa` is searched again
// with the tab's source fields, so another tab's list is never walked.
void RatearDespesa(TfmCtbRotinaMensal& j, db::Query& pesquisa, const QString& loteDestino,
                   const QString& filialDestino, Currency percentual, std::optional<QDate> data);

// A debit or credit at the percentage, rounded to cents.
Currency ValorRateado(Currency valor, Currency percentual);

}  // namespace ctb::monthly_routines
