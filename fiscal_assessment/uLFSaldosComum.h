#pragma once
// What the balance sections of the assessments (ICMS/IPI and PIS/COFINS) print
// alike: the question and the five lines of a stored month that differs from the
// report, the reason of a correction, and the lines of the list of stored months.

#include "DbError.h"
#include "uSaldosTransportar.h"

#include <QString>
#include <QStringList>

namespace ctb::frame {
class TdmRelCTB;
}

namespace ctb::fiscal_assessment {

// The report's amount pattern.
extern const QString FormatoSaldos;

// 300 blanks; the text left-aligned in 300.
QString LinhaBranca();
QString TituloSaldos(const QString& texto);

// The report data module, made when no caller made it.
frame::TdmRelCTB& ModuloRelatoriosSaldos();

// Debit, credit, other credits and other debits equal to the cent; the balances
// take no part.
bool MesmosValoresGravados(const ValoresImposto& gravado, const ValoresImposto& relatorio);

// A stored month that differs from the report, for the tax word `palavra`: the
// question (pieces separated by "\r") and its five lines, each a title of 300.
struct DiferencaSaldos {
    QString pergunta;
    QStringList linhas;
};
DiferencaSaldos TextosDiferenca(const QString& palavra, const ValoresImposto& gravado,
                                const ValoresImposto& relatorio);

// The reason of a correction, asked again until it is given.
QString MotivoCorrecao(const QString& palavra);

// Runs a store once more when it met the unique key of the month and branch:
// another station stored the month between the count and the insert, the
// failed unit undid itself, and the second pass finds the row.
template <typename F>
auto RepetindoNaChave(F&& gravar)
{
    for (int tentativa = 0;; ++tentativa) {
        try {
            return gravar();
        } catch (const db::KeyViolation&) {
            if (tentativa > 0)
                throw;
        }
    }
}

// The list of stored months: its title, its header ("Mês/Ano" 10, five columns of 20) and
// one month.
extern const QString TituloSaldosMeses;
QString CabecalhoSaldosMeses();
QString LinhaSaldoMes(const SaldoMes& mes);

}  // namespace ctb::fiscal_assessment
