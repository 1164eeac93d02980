#pragma once
// The lines of the export layouts that need nothing of the window, so that other
// callers (a benchmark) write the same file.

#include "Connection.h"

#include <QDate>
#include <QString>
#include <functional>

namespace ctb::db {
class Statement;
}

namespace ctb::monthly_routines {

// Layouts 6 and 7 of the active company: (first day, last day, lot text, branch
// text), each line handed to `escrever` as it is made.
void LinhasLayout06(const QDate& inicio, const QDate& fim, const QString& lote, const QString& filial,
                    const std::function<void(const QString&)>& escrever);
void LinhasLayout07(const QDate& inicio, const QDate& fim, const QString& lote, const QString& filial,
                    const std::function<void(const QString&)>& escrever);

// The rows of the active company in the period, with the branch and, unless a
// layout reads lots its own way, the lot: typed texts go bound, never spliced.
// `l` is the entries' alias.
struct Selecao {
    QString condicao;
    db::Params parametros;
};
Selecao selecao(const QDate& inicio, const QDate& fim, const QString& lote, const QString& filial,
                bool comLote = true);
// The main statement of a layout, shown first when the SQL is being watched.
void executar(db::Statement& s, const db::Params& parametros);

}  // namespace ctb::monthly_routines
