#pragma once
// What the sibling modules' lookup providers share: their dataset of a name is
// a query over the table it reads that returns no row, kept by dmGlobal.

#include <QString>

namespace ctb::db {
class DataSet;
}

namespace ug {

// The dataset called `nome` over `tabela`, made on its first request and open.
ctb::db::DataSet* ConsultaModuloIrmao(const QString& nome, const QString& tabela);

}  // namespace ug
