#pragma once
// The bank statement reader: OFX 1.x (SGML), OFX 2 (XML) and OFC files, read by
// libofx, which detects the format and converts the declared charset to UTF-8.

#include "Currency.h"

#include <QDate>
#include <QList>
#include <QString>

namespace ug {

struct TTransacaoBancaria {
    QString Tipo;          // the transaction type as the file names it ("CREDIT", "DEBIT", "CHECK"...)
    QDate Data;            // the date posted
    ctb::Currency Valor;   // the amount's absolute value, to the cent
    QString FITID;
    QString NumeroCheque;
    QString Memo;
    int Natureza = 0;      // 0 credit, 1 debit: from the amount's sign
};
using TListaTransacaoBancaria = QList<TTransacaoBancaria>;

class TOFXReader {
public:
    // Reads the file; a file the library cannot read whole raises with its text.
    void ParseOFXFile(const QString& arquivo);
    // Appends the transactions read, in file order.
    void PegaTransacoesBancarias(TListaTransacaoBancaria& lista) const;

private:
    TListaTransacaoBancaria m_transacoes;
};

}  // namespace ug
