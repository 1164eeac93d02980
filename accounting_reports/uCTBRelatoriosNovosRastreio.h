#pragma once
// The trace of the report window's queries, whoever opens them: before a query
// opens, the mark "[" + name + "Open]" with "***INICIO" and then the statement
// with its values; once open, the mark with "***FIM".

#include "Connection.h"
#include "Statement.h"

#include <QString>

namespace ctb::db {
class Query;
}

namespace ctb::reports {

// A dataset query: traced at each opening.
void RastrearConsulta(db::Query& consulta, const QString& nome);

// A statement run directly: `valores` bound, the first two lines, the run, then
// "***FIM".
void ExecutarRastreado(db::Statement& instrucao, const QString& nome, const db::Params& valores);

}  // namespace ctb::reports
