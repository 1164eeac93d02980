#pragma once
// Domain routines of the base module that insert journal entries, read
// operation types and name the codes of its domains.

#include "Currency.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace ug {

// The 28 positions of the entry routine, by name. Positions that the routine
// does not store are kept so callers pass what they have.
struct DadosLancamento {
    int conta = 0;                        // 1 PCCODIGO
    int lote = 0;                         // 2 LCLOTE
    QString historico;                    // 3 LCHISTORICO
    ctb::Currency debito;                 // 4 LCVALORDEBITO
    ctb::Currency credito;                // 5 LCVALORCREDITO
    QDate data;                           // 6 LCDATALANCAMENTO
    QString documento;                    // 7 LCDOCUMENTO
    bool fimDeMes = false;                // 8 closing entry: last day of the month, LCID "E"
    int contraPartida = 0;                // 9 LCCONTRAPARTIDA (0: none)
    int contraPartidaSequencia = 0;       // 10 LCCONTRAPARTIDASEQ (0: none)
    int empresa = 0;                      // 11 PACODIGO
    int historicoCodigo = 0;              // 12 HCCODIGO (0: none, stored null)
    int centroCusto = -1;                 // 13 CCCODIGO (0 or -1: none, stored null)
    QString texto14, filialCaixa;         // 14, 15 (not stored)
    // 16-19 the payable or receivable title an entry came from: LCLOCAL,
    // LCEMITENTE, PGSEQUENCIA, CRSEQUENCIA (empty: null).
    QString texto16, texto17, texto18, texto19;
    double movimentoCaixa = 0;            // 20 XMCODIGO
    double valor21 = 0, valor22 = 0;      // 21, 22 (not stored)
    int contraPartidaCaixa = 0;           // 23 XMCONTRAPARTIDA
    int inteiro24 = 0;                    // 24 (not stored)
    int vinculoNumero = 0;                // 25 FMNFCODIGO
    QString vinculoTexto;                 // 26 FMNFMEITCFOP
    QString tipo;                         // 27 LCTIPO "P", "C" or ""
    QString movimentoTipo;                // 28 LCMOVIMENTOTIPO
    // LCFATURAMENTO: the key of the billing document the billing import posts
    // the entry from (empty: null), by which a later run replaces it.
    QString faturamento;
};

// The field rule's message for an account that is not the company's or takes
// no entries.
QString ContaInvalida();
// The company's chart holds an account of that code (of either kind).
bool ContaNoPlano(int empresa, int conta);
// The company's chart holds an analytic account of that code: one entries may lie on.
bool ContaAnalitica(int empresa, int conta);

// Inserts one ACBM19LC row on the shared transaction and returns its sequence
// (from GEN_LCSEQUENCIA). It commits nothing: the caller makes the row durable
// or undoes it with its own work. LCDATAINCLUSAO is today and LCID "N"; with
// the month-end flag the entry closes its month: dated on the month's last day
// (where the income statements look for closing entries), LCID "E". The
// account, and the contra account when there is one, must be analytic accounts
// of the company's chart as the row is written (the chart may have changed since
// they were read): otherwise nothing is written and ContaInvalida() is raised,
// naming the account.
int InserirCtbLancamento(const DadosLancamento& d);

// A lot no entry has and no one else was given: the next value of the lots'
// generator, moved past the highest lot stored when it is behind. Two users who
// ask at once, before either posts, get two lots.
int ProximoLoteLivre();

// Links an entry to a correlated group (ACBM19LCRE). With reference == sequence
// it opens a group, its code drawn from GEN_LCRECODIGO, and returns that code;
// otherwise it adds the entry to the reference entry's group and returns the
// group's code. The caller writes ACBM19LC.LCRECODIGO; nothing is committed.
int CtbInserirRegistroCorrelacionado(int empresa, int sequencia, int referencia);

// Rewrites a stored entry of the company found by its sequence: account, lot,
// cost centre, values, date, document, history, history code and `id` ("N" or
// "E"). A sequence that no longer exists, or an account the company's chart
// lacks, raises; nothing is committed.
void CtbAtualizarLancamentoCorrelacionado(const DadosLancamento& d, int sequencia, const QString& id);

// Deletes a stored entry of the company with its correlated-group link rows;
// nothing is committed.
void CtbExcluirLancamentoCorrelacionado(int empresa, int sequencia);

// Registers kept by branch (cash movements, "PR" documents, titles) point to the
// entry that posted them, and two companies may keep books of one branch. The
// company of the entry `sequencia` when it is another company's (neither the
// active one nor `destino`, where a run posts; 0 for none): such a register row
// is that company's, and is left alone with JaContabilizado() said. 0 otherwise,
// also when the entry is gone.
int EmpresaAlheia(qint64 sequencia, int destino = 0);
// "<oque> já contabilizado na empresa <n>."
QString JaContabilizado(const QString& oque, int empresa);

// The one-character fiscal type of an operation (AFVC0901.TIPO_OP); "" when unknown.
QString TipoOperacao(const QString& operation);
// The operation types whose emitter is a supplier ("0", "5", "A", "D"); the
// others' is a customer.
const QStringList& TiposOperacaoFornecedor();
bool EmitenteFornecedor(const QString& tipoOperacao);

// The text a code shows in a domain of the suite ("SIMNAO": "S" is "Sim", "N"
// is "Não"; "FRETESEFAZ": the freight type of TiposDeFreteSefaz() that starts
// with the code); "" for a code or domain it does not know.
QString RetornaSituacaoEquivalente(const QString& code, const QString& domain);

// The six freight types of an electronic invoice, each "code - text", in code order.
const QStringList& TiposDeFreteSefaz();

}  // namespace ug
