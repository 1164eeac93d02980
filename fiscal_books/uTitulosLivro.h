#pragma once
#include <QString>

namespace ctb::fiscal_books {

// The history of the titles a book line generates, and so the mark of the ones
// its deletion takes along: both book windows write and read the same text.
inline const QString HistoricoTitulosLivro = QStringLiteral("Gerado pelo Livro Fiscal");

}  // namespace ctb::fiscal_books
