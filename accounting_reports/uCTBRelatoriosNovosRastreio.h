#pragma once
// The trace of the report window's queries, whoever opens them: before a query
// opens, the mark "[" + name + "Open]" with "***INICIO" and then the statement
// with its values; once open, the mark with "***FIM".

#include "Connection.h"

#include <QString>

namespace ctb::db {
class Query;
}

namespace ctb::reports {

// A dataset query: traced at each opening.
void RastrearConsulta(db::Query& consulta, const QString& nome);

// A statement run directly: the first two lines at construction, "***FIM" when
// the caller says it is open.
class AberturaRastreada {
public:
    AberturaRastreada(const QString& nome, const QString& sql, const db::Params& valores);
    void aberta() const;

private:
    QString m_marca;
};

}  // namespace ctb::reports
