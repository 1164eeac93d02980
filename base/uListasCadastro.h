#pragma once
// The register lists behind the book-entry window's lookup combos (dmGlobal's
// quOperacao, quFornecedor, quCliente), reopened so that a register changed
// meanwhile shows; the client list's light form; and the text-file import of
// book lines.

#include "uDados.h"

#include <QString>

namespace ctb::ui {
class DbLookupCombo;
class DbText;
}  // namespace ctb::ui

namespace ug {

void CarregaOperacaoTransacao();
void AbrequFornecedor();
void AbrequClienteConsulta();

// With LISTA_CLIENTES "N" the client list does not load every client: the combo
// lets go of its list and hides, and a label over the same data source showing
// `campo` (the line's "EmitenteNome") takes its place in the layout. Returns
// that label, owned by the combo's parent.
ctb::ui::DbText* VerificaListagemCliente(ctb::ui::DbLookupCombo& combo, const QString& campo);

// The import of book lines from a text file ("LIVROFISCAL") is not offered
// here: it says so and changes nothing.
void SelecionaArquivoMovimento(const QString& tipo);

// Refreshes one of the suite's official code lists ("CFOP", "NCM", the GNRE
// kinds). No source for them is defined yet: it says so and changes nothing.
void CargaWebAFVC09IG(const QString& tipo, const QString& modo, bool, bool);

// Opens on the query the general tax codes (AFVC09IG) of one kind ("GNREREC",
// "GNREDET", "GNREPROD", "TABELA5.4"), in code order, narrowed by the condition
// (" and ...", its values bound).
void CarregaImpostosGerais(ctb::db::Query& query, const QString& tipo, const Filtro& condicao = {});

}  // namespace ug
