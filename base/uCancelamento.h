#pragma once
// "&Cancelar" of the progress window, read between the documents or lines of a
// long run, and a lost connection in the middle of one: what was done before
// stays done.

#include <QString>
#include <exception>

namespace ug {

// Lets the progress window take a press; when "&Cancelar" (or Esc) was pressed,
// hides it, says "Operação cancelada pelo usuário." and what was done
// ("Documentos lançados: 2 de 5."), and returns true.
bool CanceladoPeloUsuario(const QString& feito);

// A run that goes on past a row's or an account's failure ends instead when the
// connection was lost, as every further row would fail too: hides the progress
// window, says "A conexão com o banco de dados foi perdida." once with what was
// done ("Contas atualizadas: 5 de 19."), and stops the run (the silent abort).
// Any other failure returns, for the run's own handling.
void PararSeConexaoPerdida(const std::exception& e, const QString& feito);

}  // namespace ug
