#pragma once
// The lines of the export layouts that need nothing of the window, so that other
// callers (a benchmark) write the same file.

#include <QDate>
#include <QString>
#include <functional>

namespace ctb::monthly_routines {

// Layouts 6 and 7 of the active company: (first day, last day, lot text, branch
// text), each line handed to `escrever` as it is made.
void LinhasLayout06(const QDate& inicio, const QDate& fim, const QString& lote, const QString& filial,
                    const std::function<void(const QString&)>& escrever);
void LinhasLayout07(const QDate& inicio, const QDate& fim, const QString& lote, const QString& filial,
                    const std::function<void(const QString&)>& escrever);

}  // namespace ctb::monthly_routines
