#pragma once
// The base module's general lookup: a modal search over one register, chosen by
// its kind number, returning fields of the chosen row.

#include <QString>

namespace ug {

// Kinds 20 cost centres, 33 standard histories, 75 DCTF records. On confirm the
// three named fields of the chosen row come back as texts (an empty name leaves
// its result alone) and the answer is true; on cancel false, results untouched.
bool SelecionaPesquisaGeral(int kind, QString& result1, QString& result2, QString& result3, const QString& field1,
                            const QString& field2 = {}, const QString& field3 = {});

}  // namespace ug
