#pragma once
// The SINTEGRA file's lines for the active company and a period: records 10, 11,
// the documents' records 50 and 51, their items' 54, the transport documents' 70,
// the stock's 74, the products' 75, the block of 88 and 90. Every line is 126
// characters.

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
    bool registros70 = true;     // ckReg70
    bool registroPE = true;      // ckRegPE
};

struct ArquivoSintegra {
    QStringList linhas;
    std::map<QString, int> registros;  // lines per record type
    // The period's exits and entries (VALOR_CONTABIL of the records 50), for the
    // balance of the records 88.
    Currency totalSaidas, totalEntradas;
};

// What the file cannot declare as the book holds it (a document without model,
// an amount its field cannot hold, a numeric field the book gives no number for,
// ...), every case in one text that says what and why. Nothing is written.
class ArquivoRecusado : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The declared documents, by document, CFOP and ICMS rate, with or without a book
// document (the classic and per-CFOP conversions write only lines): records 50,
// their records 51 by document and CFOP, and the transport documents' 70. Every
// amount is the sum of its lines' cents, as the registers print them.
QString InstrucaoRegistro50();
// One row per item of the declared documents, in the order that numbers them;
// its amounts in cents.
QString InstrucaoRegistro54();
// The balance rows of the period, and the latest cost of a product on a date.
QString InstrucaoRegistro74();
QString InstrucaoCustoRegistro74();
// Every product, by product code: the records 75 are those of the products that
// records 54 and 74 name.
QString InstrucaoRegistro75();
// The period's partners of the records 88, by name: those of the records 50,
// and of the 70 when they are written.
QString InstrucaoParceirosRegistro88(bool registros70);

// The lines, read anew from the database (dmGlobal's connection, the active
// company). With bDetectarErroSQL each statement is shown before it runs.
ArquivoSintegra MontaArquivoSintegra(const OpcoesSintegra& opcoes);
// The same lines, each handed to `escrever` as it is made and none kept
// (`linhas` stays empty): a year's file is never held whole.
ArquivoSintegra MontaArquivoSintegra(const OpcoesSintegra& opcoes, const std::function<void(const QString&)>& escrever);
// The file at `caminho` (Windows-1252, CR LF), written as the lines are made;
// a run stopped by an error leaves no file.
ArquivoSintegra GravaArquivoSintegra(const OpcoesSintegra& opcoes, const QString& caminho);

// "SINTEGRA/SINTEGRA.TXT" under the folder of the data in use ($CTB_DATA_DIR when
// set, else the system folder), so two data folders keep their own file.
QString CaminhoArquivoSintegra();

}  // namespace ctb::fiscal_books
