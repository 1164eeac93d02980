#pragma once
// The bank statement reader: OFX 1.x (SGML), OFX 2 (XML) and OFC files, read by
// libofx, which detects the format and converts the declared charset to UTF-8.

#include "Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <stdexcept>

namespace ug {

struct TTransacaoBancaria {
    QString Tipo;          // the transaction type as the file names it ("CREDIT", "DEBIT", "CHECK"...)
    QDate Data;            // the date posted, as the file writes it
    ctb::Currency Valor;   // the amount's absolute value, to the cent
    QString FITID;
    QString NumeroCheque;
    QString Memo;
    int Natureza = 0;      // 0 credit, 1 debit: from the amount's sign
};
using TListaTransacaoBancaria = QList<TTransacaoBancaria>;

// A file that is not a statement the reader can read: "Arquivo <name>, linha
// <n>: <reason>.", or without the line when the fault has none; the parser's own
// words, when it gave any, after it on a line of their own ("Detalhe: ...").
class ErroExtrato : public std::runtime_error {
public:
    ErroExtrato(const QString& arquivo, int linha, const QString& motivo, const QString& detalhe = {});
    QString Arquivo;
    int Linha;  // 0: no line
    QString Motivo;
    QString Detalhe;  // the parser's text, in English; empty when the reason is all
};

// A credit card or investment statement: its lines are not a bank account's.
class ExtratoNaoBancario : public std::runtime_error {
public:
    ExtratoNaoBancario(const QString& arquivo, const QString& tipo);
    QString Arquivo;
    QString Tipo;  // "cartão de crédito" or "investimentos"
};

class TOFXReader {
public:
    // (lines read so far, lines in the file); false stops the reading.
    using Andamento = std::function<bool(int lidas, int total)>;

    // Reads the file. Raises ErroExtrato for a file it cannot read whole, and
    // ExtratoNaoBancario for a card or investment statement; nothing is kept then.
    void ParseOFXFile(const QString& arquivo);
    // The same, telling `andamento` how far it is (first with 0 read); when that
    // answers false, stops and returns false with nothing kept.
    bool ParseOFXFile(const QString& arquivo, const Andamento& andamento);
    // Appends the transactions read, in file order: only those with a date.
    void PegaTransacoesBancarias(TListaTransacaoBancaria& lista) const;
    // The file's transactions left out for want of a date (none, or no valid one).
    int TransacoesSemData() const { return m_semData; }

private:
    TListaTransacaoBancaria m_transacoes;
    int m_semData = 0;
};

}  // namespace ug
