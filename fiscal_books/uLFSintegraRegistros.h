#pragma once
// The SINTEGRA file's lines for the active company and a period: records 10, 11,
// the documents' records 50 and 51, their items' 54, the stock's 74, the
// inventory's 75, the block of 88 and 90. Every line is 126 characters.

#include "Currency.h"

#include <QDate>
#include <QStringList>
#include <functional>
#include <map>
#include <stdexcept>

namespace ctb::fiscal_books {

struct OpcoesSintegra {
    QDate inicio, fim;
    bool registros54e75 = true;  // ckReg54e75
    bool registros74 = true;     // ckReg74
    bool registroPE = true;      // ckRegPE
};

struct ArquivoSintegra {
    QStringList linhas;
    std::map<QString, int> registros;  // lines per record type
    // The period's exits and entries (VALOR_CONTABIL of the records 50), for the
    // balance of the records 88.
    Currency totalSaidas, totalEntradas;
};

// An amount the file has no room for: a negative one or one wider than its
// field. Nothing is written.
class ValorForaDoRegistro : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The records 50 and 51 read the same grouped rows; 51 keeps the rows with an IPI base.
QString InstrucaoRegistro50();
QString InstrucaoRegistro51();
// One row per item of the declared documents, in the order that numbers them.
QString InstrucaoRegistro54();
// The balance rows of the period, and the latest cost of a product on a date.
QString InstrucaoRegistro74();
QString InstrucaoCustoRegistro74();
// The inventory products, by product code.
QString InstrucaoRegistro75();
// The period's partners of the records 88, by name.
QString InstrucaoParceirosRegistro88();

// The lines, read anew from the database (dmGlobal's connection, the active
// company). With bDetectarErroSQL each statement is shown before it runs.
ArquivoSintegra MontaArquivoSintegra(const OpcoesSintegra& opcoes);
// The same lines, each handed to `escrever` as it is made and none kept
// (`linhas` stays empty): a year's file is never held whole.
ArquivoSintegra MontaArquivoSintegra(const OpcoesSintegra& opcoes, const std::function<void(const QString&)>& escrever);
// The file at `caminho` (Windows-1252, CR LF), written as the lines are made;
// a run stopped by an error leaves no file.
ArquivoSintegra GravaArquivoSintegra(const OpcoesSintegra& opcoes, const QString& caminho);

// "SINTEGRA/SINTEGRA.TXT" under the system folder.
QString CaminhoArquivoSintegra();

}  // namespace ctb::fiscal_books
