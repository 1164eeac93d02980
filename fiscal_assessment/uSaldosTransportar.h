#pragma once
// The carried tax balances of AUGC80SPSLTR: one row per company, month
// ("mmyyyy") and branch, which the assessments store and the next month reads back. Each tax
// keeps six columns in the row; the newest row (highest SLTRCODIGO) of a month
// and branch is the one read. Every value is bound.

#include "Connection.h"
#include "Currency.h"
#include "Value.h"

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace ctb::fiscal_assessment {

// ---- periods

// "mmyyyy": May 2024 is "052024".
QString CodigoPeriodo(int ano, int mes);
// The month before: December of the year before for January.
QDate MesAnterior(int ano, int mes);
// The first day from which balances are stored: "01/" + month + "/" + year,
// the month and year read as whole numbers (ug::StrToInt: blanks around them
// and a sign allowed), a year of one or two digits in the century the date
// conversion gives it (ptbr::expandYear). A text that makes no date raises
// db::DataSetError "'<texto>' não é uma data válida.".
QDate PrimeiroDiaSaldos(const QString& mes, const QString& ano);
// "dd/mm/yyyy-hh:nn:ss", the stamp of the SLTROBS notes.
QString CarimboSaldos(const QDateTime& momento);

// ---- the table

enum class Imposto { ICMS, IPI, PIS, COFINS };
// The tax's word in the column names: "ICMS", "IPI", "PIS", "COFINS".
QString NomeImposto(Imposto imposto);

// One tax's six columns.
struct ValoresImposto {
    Currency debito, credito, saldo, saldoAnt, outrosCred, outrosDeb;
};

// The newest row of a month and branch, every column by name as stored (an
// empty column is a null Value).
struct LinhaSaldos {
    QMap<QString, db::Value> colunas;
    int codigo() const;
    QString obs() const;
    // An empty amount reads as 0.
    ValoresImposto valores(Imposto imposto) const;
};

// Some taxes' six columns, written together.
using ColunasImpostos = std::vector<std::pair<Imposto, ValoresImposto>>;

// One month of the list of stored balances: the sums of one tax's columns.
struct SaldoMes {
    QDate mesAno;  // the first day of the month
    Currency debito, credito, outrosDeb, outrosCred, saldo;
};

class SaldosTransportar {
public:
    // Reads and writes the rows of `empresa` only: two companies may both have a
    // branch "01".
    SaldosTransportar(db::Connection& banco, int empresa);

    // The sum of the tax's balance over the month's rows, of the branch when
    // one is given, else of every branch; 0 when there is none or it is below 0.
    Currency SaldoSomado(const QString& periodo, const std::optional<QString>& filial, Imposto imposto);
    // The same sum as stored: 0 when there is no row, below 0 when it is.
    Currency SomaSaldos(const QString& periodo, const std::optional<QString>& filial, Imposto imposto);
    // The tax's balance of the newest row of the month and branch; 0 when there
    // is none or it is below 0.
    Currency SaldoGravado(const QString& periodo, const QString& filial, Imposto imposto);
    int Linhas(const QString& periodo, const QString& filial);
    std::optional<LinhaSaldos> UltimaLinha(const QString& periodo, const QString& filial);
    // A new code from GEN_SLTRCODIGO: above every stored code.
    int NovoCodigo();

    // Each store below is one unit, commit-retained at its end: a failure leaves
    // the month's rows as they were and goes to the caller. A second row of a
    // month and branch of the company raises db::KeyViolation.
    //
    // The month's first row, with the run's tax columns; of the other of ICMS
    // and IPI the debit, credit and balance at 0 (and for an ICMS run the IPI
    // other credits and debits at 0 as well); the rest empty.
    void Inserir(const QString& periodo, const QString& filial, Imposto imposto, const ValoresImposto& valores,
                 const QDateTime& agora, const QString& obs);
    // The month's first row with the six columns of each tax given (PIS and
    // COFINS together); the rest empty.
    void Inserir(const QString& periodo, const QString& filial, const ColunasImpostos& impostos,
                 const QDateTime& agora, const QString& obs);
    // Sets the tax's six columns and SLTROBS on every row of the month and branch.
    void Preencher(const QString& periodo, const QString& filial, Imposto imposto, const ValoresImposto& valores,
                   const QString& obs);
    // The same with the six columns of each tax given.
    void Preencher(const QString& periodo, const QString& filial, const ColunasImpostos& impostos,
                   const QString& obs);
    // Replaces every row of the month and branch by one row with a new code:
    // the tax's columns from `valores`, every other tax's columns as `anterior`
    // holds them.
    void Corrigir(const QString& periodo, const QString& filial, Imposto imposto, const ValoresImposto& valores,
                  const LinhaSaldos& anterior, const QDateTime& agora, const QString& obs);

    // The stored months up to `ultimo` (inclusive), of the branch when given,
    // summed per month, newest first.
    std::vector<SaldoMes> SaldosAte(const QDate& ultimo, const std::optional<QString>& filial, Imposto imposto);

private:
    db::Connection& m_banco;
    int m_empresa;
};

}  // namespace ctb::fiscal_assessment
