#pragma once
// The lookup provider of the fixed-asset module: its datasets by name, for the
// field lists of the general lookup's fixed-asset kinds.

#include <QString>

namespace ctb::db {
class DataSet;
}

namespace ug {

// Puts the module's dataset called `nome` into `query`: "quPatEspecie",
// "quPatLocal", "quPatGrupo", "quPatPlanta", "quPatApolice", "quPatContasAF",
// "quPatAtivoFixo", "quPatTransBaixa", "quPatTransTransferencia" or "quPatRazao"
// (exactly so written). Any other name leaves `query` as it was. The dataset stays
// the module's.
void RetornaPatQuery(const QString& nome, ctb::db::DataSet*& query);

}  // namespace ug
