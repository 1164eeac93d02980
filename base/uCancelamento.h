#pragma once
// "&Cancelar" of the progress window, read between the documents or lines of a
// long run: what was done before stays done.

#include <QString>

namespace ug {

// Lets the progress window take a press; when "&Cancelar" (or Esc) was pressed,
// hides it, says "Operação cancelada pelo usuário." and what was done
// ("Documentos lançados: 2 de 5."), and returns true.
bool CanceladoPeloUsuario(const QString& feito);

}  // namespace ug
