#pragma once
// The exports of the base module that the main program calls: open (or create)
// the company database and make a company active. Plain C names; texts in UTF-8.

#ifdef __cplusplus
extern "C" {
#endif

// Opens the database named in <dataFolder>/ctb.ini (embedded ctb.fdb there by
// default) and applies the scripts not yet applied from schemaFolder. Only the
// default file is created, with the schema and the sample company, when it is
// missing; a file the settings name must exist. The machine settings live in
// machineSettings. Returns 0, or -1 with UgUltimoErro() saying why.
int UgIniciar(const char* dataFolder, const char* schemaFolder, const char* machineSettings);
// The database opened: a file path, or "host[/port]:path".
const char* UgBancoDeDados(void);
// Makes `empresa` active with the processing date "yyyy-mm-dd" (empty: the company's own).
int UgAtivarEmpresa(int empresa, const char* dataProcessamento);
// The active company's name, and its processing date as "yyyy-mm-dd".
const char* UgEmpresaNome(void);
const char* UgDataProcessamento(void);
// Positions the current payable (tipo "P") or receivable (tipo "R") on the title of
// that key, for the module's withholding exports. Returns 0, or -1 with
// UgUltimoErro() saying why (no such title).
int UgPosicionarTitulo(const char* tipo, const char* filial, const char* numero, const char* emitente,
                       const char* sequencia);
// The main program's handler of the register commands that module windows run
// ("Fornecedores", UTF-8); null removes it.
void UgDefinirCadastroPrincipal(void (*handler)(const char* cadastro));
// The last error, for the main program to show. Texts returned are UTF-8, owned
// by the module and valid until the next call of the same function.
const char* UgUltimoErro(void);
// Its detail, for whoever looks into it (the engine's words), or empty: a box
// shows it behind "Mostrar detalhes...".
const char* UgUltimoErroDetalhe(void);
// An orderly exit: commits the shared transaction and closes the database.
void UgFinalizar(void);

#ifdef __cplusplus
}
#endif
