#pragma once
// The trace log (a text file under the system folder, switched per machine) and
// the audit log (a table written in the shared transaction, so an audit line lives
// and dies with the write it describes).

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <functional>

namespace ug {

struct LinhaLog {
    QDateTime when;
    QString mark, text, detail;
};

// A trace line: mark "[Class.Method]", text "***INICIO", "***FIM" or a step, detail
// (SQL with its values). Written when the trace is on (machine setting
// Rastreamento/Ativo) and always handed to the sink, when one is set.
void Log(const QString& mark, const QString& text, const QString& detail = QString());
// Tests capture the trace here; nullptr removes the sink.
void DefinirDestinoLog(std::function<void(const LinhaLog&)> sink);
// The trace file of the day, under the system folder.
QString ArquivoLog();

// An audit line in AUGC04LG, not committed: the caller's commit makes it durable.
void GravaLog(const QString& user, const QString& action, const QString& detail, const QString& table,
              const QDate& date = QDate::currentDate(), const QTime& time = QTime::currentTime());

}  // namespace ug
