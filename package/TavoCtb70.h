#pragma once
// The exports of the accounting module, shared by the module and the main program.
// Plain C names and one calling convention: texts in as UTF-8; results out through
// pointers the caller owns; datasets as opaque pointers; dates as "yyyy-mm-dd"
// texts; amounts as 64-bit counts of ten-thousandths (Currency::raw(): 1234.5 is
// 12345000), never a binary float.

#include "TiposPesquisaCtb.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void* CtbDataSet;

void CriarDataCtb(void);
void DestruirDataCtb(void);
void ShowJanelaCtb(const char* nome);
// The windows the main program creates itself ("fmCtbLancamentoCorrelacionados"):
// made into the module's variable when empty and shown modeless, an open one
// brought forward; an unknown name shows "Janela não encontrada!".
void CriaJanelaCtb(const char* nome);
// The dispatcher's window at `indice` (from 0, in its order): its name for
// ShowJanelaCtb and its initial caption, UTF-8 texts the module keeps for its
// life. Returns 1, or 0 past the last window with both left as they were.
int JanelaCtb(int indice, const char** nome, const char** titulo);
void CarregaCtbConta(int codigoConta, int empresa);
// Opens the chart-of-accounts window (or brings it forward) and appends a new
// account described `descricao` (UTF-8), left in insert for the user to complete;
// an account still being typed there is saved first. Nothing without the data module.
void AbreCtbContas(const char* descricao);
// Opens the data module's ISSQN line of that code, a typed line saved first (a
// refused save leaves it as it was); nothing without the data module.
void CarregaCtbISS(int codigo);
// Loads one entry into the open journal-entry window; nothing when it is closed.
void CarregaCtbLancamento(int sequencia);
// Stores the data module's standard-history dataset into *query when nome is
// exactly "quCtbHistorico"; leaves *query as it was for any other name.
void RetornaCtbQuery(const char* nome, CtbDataSet* query);
// Modal account search. On confirm *codigoConta takes the account and descricao
// its description (UTF-8, cut to descricaoSize - 1 bytes and ended by NUL); returns
// 1. On cancel returns 0 and leaves both as they were. descricao may carry the
// caller's current text in.
int SelecionaCtbConta(int* codigoConta, char* descricao, int descricaoSize);
// Modal entry search. On confirm *sequencia takes the entry's sequence and the
// result is 1; on cancel 0, *sequencia as it was.
int SelecionaCtbLancamento(int* sequencia);
// Modal search of EPP guides. On confirm with a guide listed *codigo takes its
// number and the result is 1; otherwise 0, *codigo as it was.
int SelecionaLFGuiaEPP(int* codigo);
// The correlated-entries window, modal, for one document of the suite: new legs
// take the document's number (UTF-8) and start on `data` ("yyyy-mm-dd"; none when
// empty or no date), new main legs the default account of the participant (the
// supplier's for tipoMovimento "E", the operation's for "S"; none for a blank
// participant); a valorDocumento above 0 (ten-thousandths) must match the main
// legs' totals; `grupo` above 0 is loaded. Returns the group of the current main
// leg when the window closes, 0 when none was written. `montante` is not used.
int SelecionaCtbLancamentoDocumento(int64_t montante, int64_t valorDocumento, const char* documento,
                                    const char* participante, const char* operacao, const char* tipoMovimento,
                                    const char* data, int grupo);
// The DARF date of `tipo` ("A" the end of the assessment period, "V" the due
// date) under the tax's rule code `periodicidade` ("1" or "2") for `data`,
// written into resultado as "yyyy-mm-dd" with its NUL (11 bytes). A kind or rule
// code outside the rules gives the date value zero, "1899-12-30". Returns 1; 0
// when `data` is no "yyyy-mm-dd" date or resultadoSize is under 11, with
// resultado left as it was.
int CalcularDatasDARF(const char* tipo, const char* periodicidade, const char* data, char* resultado,
                      int resultadoSize);
// Fills the DARF dialog for a withholding: field 02 from dataApuracao under the
// assessment rule, field 06 from dataVencimento under the due-date rule, the
// revenue code, the value in fields 07 and 10, and the document, complement and
// CNPJ of its message line; shows it modal unless it is showing. A date that is
// no "yyyy-mm-dd" date shows a message instead of the dialog.
void ImprimirDARF(const char* codigoReceita, const char* documento, const char* complemento, int64_t valor,
                  const char* dataVencimento, const char* dataApuracao, const char* cnpj,
                  const char* periodicidadeApuracao, const char* periodicidadeVencimento);
// The taxes withheld on one payable (tipo other than "R": sequencia as text) or
// receivable (tipo "R": sequencia a whole number) in a modal grid where the user
// keeps them.
void LFAbrirRetencaoConta(const char* documento, const char* emitente, const char* sequencia, const char* local,
                          const char* tipo);
// The document's withheld total, an amount; 0 when it has none.
int64_t LFRetornaValorRetidoImposto(const char* documento, const char* emitente, const char* sequencia,
                                    const char* local, const char* tipo);
// Turns each withholding of the current payable or receivable (positioned by the
// base module's UgPosicionarTitulo) not yet turned into a title into one: a
// payable to the tax's supplier with its DARF, or a receivable from the tax's
// customer, each with its cash forecast.
void LFGerarContaRetencaoCorrente(void);
// Modal general lookup of the kind `tipo` (a TTipoPesquisa value, TiposPesquisaCtb.h). On confirm the
// columns named campoCodigo, campoDescricao and campoExtra (any case; a name may
// come twice) of the chosen row go into codigo, descricao and extra as UTF-8, each
// cut to its size - 1 bytes and ended by NUL, and the result is 1; a confirmed
// empty result gives three empty texts. On cancel, and at once for a kind without
// a configuration, 0 with the three as they were.
int SelecionaPesquisaGeralCtb(int tipo, char* codigo, int codigoSize, char* descricao, int descricaoSize,
                              char* extra, int extraSize, const char* campoCodigo, const char* campoDescricao,
                              const char* campoExtra);
// Modal fiscal-book line search. On confirm *codigo takes the chosen line's code
// (in the conversion mode LFOPERACAOITEM "O" its document's, FMNFCODIGO, 0 for a
// line without one) and tipo its kind (AUX1, UTF-8, cut to tipoSize - 1 bytes and
// ended by NUL); returns 1. On cancel 0, both as they were.
int SelecionaLFMovimento(int* codigo, char* tipo, int tipoSize);
void Initialize(void);
void Finalize(void);

#ifdef __cplusplus
}
#endif
