#pragma once
// The postings the monthly routines share: an entry with a group of its own, a
// balanced debit and credit pair, the entry of a payable or receivable title and
// the check that a title was posted.
// Every row goes through the base entry routine; nothing here commits, so the
// run driver (uCtbRotinaMensalDocumentos.h) makes each document whole or undoes it.

#include "Currency.h"

#include <QDate>
#include <QString>

namespace ug {
struct DadosLancamento;
}

namespace ctb::monthly_routines {

// One entry through the base entry routine with a correlated group of its own,
// named on the row; its sequence.
int LancamentoComGrupoProprio(const ug::DadosLancamento& d);

// The sequences of a posted pair; both 0 when nothing was written.
struct SequenciasPar {
    int debito = 0;
    int credito = 0;
};

struct DadosPar {
    int contaDebito = 0;
    int contaCredito = 0;
    int lote = 0;
    int empresa = 0;
    QString historicoDebito, historicoCredito;
    QString documento;
    QDate data;
    Currency valor;
    int vinculoNumero = 0;   // FMNFCODIGO of both rows (0: none)
    QString vinculoTexto;    // FMNFMEITCFOP of both rows
    bool validar = false;    // both accounts must be in the company's chart
    QString origem;          // LCMOVIMENTOTIPO
    bool creditoPrimeiro = false;  // the credit row is the "P" row, posted first
    int grupoDe = 0;  // an entry whose correlated group the pair joins (0: a group of its own)
};

// A debit row "P" and a credit row "C" (with `creditoPrimeiro` the credit row is
// "P") of the value cut to cents (its sign kept), one correlated group (its own,
// or with `grupoDe` that entry's group), each
// naming the other's account. The "C" row points to the "P" row; the "P" row to
// the "C" row unless the company's contra-link setting is "C". A value of 0 once cut to cents, or with
// `validar` an account missing from the company's chart, writes nothing and says so in the trace only.
SequenciasPar LancamentoContabil(const DadosPar& p);
// The account is in the company's chart.
bool ContaNoPlano(int conta, int empresa);

// One entry of a payable ("P": PGSEQUENCIA) or receivable ("R": CRSEQUENCIA)
// title, keyed by branch, issuer and title sequence; no side and no origin. Any
// other kind raises "Erro: Identificador da Rotina não definido!" before writing.
struct DadosTitulo {
    int conta = 0;
    int lote = 0;
    QString historico;
    Currency debito, credito;
    QDate data;
    QString documento, local, emitente, sequenciaTitulo, tipo;
    bool fimDeMes = false;
    int contraPartida = 0, contraPartidaSequencia = 0, empresa = 0, historicoCodigo = 0, centroCusto = 0;
};
int InserirCtbLancamentoCPCR(const DadosTitulo& t);

// The sequence of an entry of any company already posted for the title with this
// history and value (the credit when positive, else the debit when positive), 0
// when none. Without a value and a kind "P" or "R" there is nothing to match:
// 0, read nothing.
int VerificaLctoCPCR(const QString& emitente, const QString& documento, const QString& local,
                     const QString& sequenciaTitulo, const QString& tipo, const QString& historico, Currency credito,
                     Currency debito);

}  // namespace ctb::monthly_routines
