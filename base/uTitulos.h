#pragma once
// Payable and receivable titles and cash-flow forecasts as the base module makes
// them for other modules, and the current payable and receivable records that the
// main program positions. Every routine writes on the shared transaction and
// commits nothing: the caller makes the rows durable, or undoes them with its own
// unit of work.

#include "Currency.h"

#include <QDate>
#include <QString>

namespace ug {

// The 21 positions of InseriParcelaPagar, by name. Positions the routine does not
// store are kept so callers pass what they have.
struct DadosParcelaPagar {
    QString fornecedor;                               // 1 CODIGO_FORNECEDOR
    QString numero;                                   // 2 NUMERO_DOCUMENTO
    QString filial;                                   // 3 PGLOCAL
    QString serie;                                    // 4 SERIE_DCTO
    QString situacao;                                 // 5 SITUACAO (" " open, "V" ...)
    QString texto6, texto7, texto8, texto9;           // 6-9 (not stored)
    QString historico;                                // 10 OBSERVACAO
    QString sequencia = QStringLiteral("1");          // 11 SEQUENCIA_DOCUMENTO
    ctb::Currency valor;                              // 12 VALOR_DCTO and PGVALORORIGINAL
    ctb::Currency valor13, valor14, valor15, valor16; // 13-16 (not stored)
    QDate emissao;                                    // 17 DATA_EMISSAO
    QDate vencimento;                                 // 18 DATA_VCTO
    QDate inclusao;                                   // 19 (not stored)
    ctb::Currency valor20;                            // 20 (not stored)
    QString texto21;                                  // 21 (not stored)
};
// Inserts one ACPC6001 row. A number already taken by the supplier raises
// ctb::db::KeyViolation and writes nothing.
void InseriParcelaPagar(const DadosParcelaPagar& d);

// The 20 positions of DesdobraContasPagar, by name.
struct DadosDesdobraPagar {
    QString filial;                      // 1 PGLOCAL
    QString numero;                      // 2 NUMERO_DOCUMENTO
    QString fornecedor;                  // 3 CODIGO_FORNECEDOR
    QString tabela;                      // 4 the due-date table (AFVT0101.CODIGO)
    QString texto5;                      // 5 (not used)
    QDate emissao;                       // 6 DATA_EMISSAO, where the due dates count from
    ctb::Currency valor;                 // 7 the document's value, split
    QString texto8;                      // 8 (not used)
    QString historico;                   // 9 OBSERVACAO
    QDate movimento;                     // 10 (not used)
    QString texto11;                     // 11 (not used)
    ctb::Currency valor12;               // 12 (not used)
    QString serie;                       // 13 SERIE_DCTO
    QString operacao;                    // 14 (not used)
    ctb::Currency valor15;               // 15 (not used)
    bool flag16 = false;                 // 16 (not used)
    QString texto17;                     // 17 (not used)
    ctb::Currency valor18, valor19;      // 18, 19 (not used)
    QString texto20;                     // 20 (not used)
};
// Splits the document into the table's QUANTAS_VEZES payable instalments (at
// least one), sequences "01", "02" ...: the first due DIA__INICIAL days after the
// issue date, then one every DIA_VARIAVEIL days (30 when blank); equal amounts
// to the cent, the remainder on the last. Written through InseriParcelaPagar,
// nothing committed; returns how many. An unknown table aborts with a warning.
int DesdobraContasPagar(const DadosDesdobraPagar& d);

// Opens dmGlobal->quParcelas on the payable instalments of the supplier's
// document (of that series, when one is given), by due date and sequence.
void CarregaParcelasPagar(const QString& fornecedor, const QString& numero, const QString& serie = {});

// The 38 positions of InseriParcelaReceber, by name.
struct DadosParcelaReceber {
    QString cliente;                                      // 1 CODIGO_CLIENTE
    QString numero;                                       // 2 NUMERO_DOCUMENTO
    QString texto3;                                       // 3 (not stored)
    QString filial;                                       // 4 CODIGO_FILIAL
    QString texto5;                                       // 5 (not stored)
    QString situacao;                                     // 6 SITUACAO_DOCUMENTO
    QString texto7, texto8, texto9, texto10, texto11;     // 7-11 (not stored)
    QString historico;                                    // 12 OBS10
    int sequencia = 1;                                    // 13 SEQUENCIA
    ctb::Currency valor;                                  // 14 VALOR_DOCUMENTO and PAG10
    ctb::Currency valor15, valor16, valor17, valor18, valor19, valor20, valor21;  // 15-21 (not stored)
    QDate emissao;                                        // 22 DATA_EMISSAO
    QDate vencimento;                                     // 23 DATA_VENCIMENTO
    QDate inclusao;                                       // 24 (not stored)
    ctb::Currency valor25;                                // 25 (not stored)
    QString texto26, texto27, texto28;                    // 26-28 (not stored)
    int inteiro29 = 0;                                    // 29 (not stored)
    QString texto30, texto31, texto32;                    // 30-32 (not stored)
    int inteiro33 = 0, inteiro34 = 0, inteiro35 = 0;      // 33-35 (not stored)
    QString texto36, texto37;                             // 36, 37 (not stored)
    int inteiro38 = 0;                                    // 38 (not stored)
};
// Inserts one ACRC5001 row; a taken number raises ctb::db::KeyViolation.
void InseriParcelaReceber(const DadosParcelaReceber& d);

// The 28 positions of DesdobraContasReceber, by name.
struct DadosDesdobraReceber {
    ctb::Currency valor;                 // 1 the document's value, split
    QString tabela;                      // 2 the due-date table (AFVT0101.CODIGO)
    QString numero;                      // 3 NUMERO_DOCUMENTO
    QString cliente;                     // 4 CODIGO_CLIENTE
    QString texto5, texto6;              // 5, 6 (not used)
    QDate emissao;                       // 7 DATA_EMISSAO, where the due dates count from
    bool flag8 = false;                  // 8 (not used)
    QString operacao9;                   // 9 (not used)
    ctb::Currency valor10;               // 10 (not used)
    QString serie;                       // 11 (not used: receivables keep no series)
    QString filial;                      // 12 CODIGO_FILIAL
    QString operacao13;                  // 13 (not used)
    QString texto14, texto15;            // 14, 15 (not used)
    bool flag16 = false, flag17 = true, flag18 = true;  // 16-18 (not used)
    QString texto19;                     // 19 (not used)
    ctb::Currency valor20, valor21, valor22, valor23, valor24;  // 20-24 (not used)
    QString texto25;                     // 25 (not used)
    ctb::Currency valor26;               // 26 (not used)
    QString texto27, texto28;            // 27, 28 (not used)
};
// The receivable instalments of the document, split as DesdobraContasPagar
// splits payables (SEQUENCIA 1, 2 ...), through InseriParcelaReceber, nothing
// committed; returns how many. An unknown table aborts with a warning.
int DesdobraContasReceber(const DadosDesdobraReceber& d);

// Opens dmGlobal->quParcelas on the receivable instalments of the client's
// document, by due date and sequence (the last two arguments are not used).
void CarregaParcelasReceber(const QString& cliente, const QString& numero, const QString& = {}, const QString& = {});

// The 13 positions of InserirCXPrevisao, by name; every one is stored.
struct DadosPrevisaoCaixa {
    QString documento;        // 1 PXDOCUMENTO
    QString parceiro;         // 2 PXPARCEIRO: supplier or customer
    QString filial;           // 3 PXFILIAL
    QString tipo;             // 4 PXTIPO: "P" payable, "R" receivable
    QString sequencia;        // 5 PXSEQUENCIA
    QString contaContabil;    // 6 PXCONTACONTABIL
    QString texto;            // 7 PXTEXTO
    ctb::Currency quantia;    // 8 PXQUANTIA
    ctb::Currency valor;      // 9 PXVALOR
    bool ativa = true;        // 10 PXATIVA "S"/"N"
    QString observacao;       // 11 PXOBSERVACAO
    int numero1 = 0;          // 12 PXNUMERO1
    int numero2 = 0;          // 13 PXNUMERO2
};
// Inserts one forecast into AUGM10PX (code from GEN_PXCODIGO, inclusion date today).
void InserirCXPrevisao(const DadosPrevisaoCaixa& d);

// Positions dmGlobal's current payable (quPagarCorrente) on the title of that key,
// or the current receivable (quReceberCorrente); the other one is closed. False
// when there is no such title (the dataset is left open and empty). A receivable's
// sequence that is no whole number finds nothing.
bool CarregaPagarCorrente(const QString& filial, const QString& numero, const QString& fornecedor,
                          const QString& sequencia);
bool CarregaReceberCorrente(const QString& filial, const QString& numero, const QString& cliente,
                            const QString& sequencia);

}  // namespace ug
