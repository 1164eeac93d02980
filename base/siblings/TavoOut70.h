#pragma once
// The lookup provider of the other-registers module: its datasets by name, for
// the field lists of the general lookup's vehicle and request kinds.

#include <QString>

namespace ctb::db {
class DataSet;
}

namespace ug {

// Puts the module's dataset called `nome` into `query`: "quVeiculo" (vehicles),
// "quVerificaIt" (their verification items) or "quInfo" (information requests),
// exactly so written. Any other name leaves `query` as it was. The dataset stays
// the module's.
void RetornaOutQuery(const QString& nome, ctb::db::DataSet*& query);

}  // namespace ug
