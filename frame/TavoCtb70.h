#pragma once
// The exports of the accounting module, shared by the module and the main program.
// Plain C names and one calling convention: texts in as UTF-8; results out through
// pointers the caller owns; datasets as opaque pointers.

#ifdef __cplusplus
extern "C" {
#endif

typedef void* CtbDataSet;

void CriarDataCtb(void);
void DestruirDataCtb(void);
void ShowJanelaCtb(const char* nome);
void CarregaCtbConta(int codigoConta, int empresa);
// Loads one entry into the open journal-entry window; nothing when it is closed.
void CarregaCtbLancamento(int sequencia);
// Stores the data module's standard-history dataset into *query when nome is
// exactly "quCtbHistorico"; leaves *query as it was for any other name.
void RetornaCtbQuery(const char* nome, CtbDataSet* query);
void Initialize(void);
void Finalize(void);

#ifdef __cplusplus
}
#endif
