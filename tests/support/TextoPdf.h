#pragma once
// The text of a PDF a test wrote, as pdftotext lays it out.

#include <QProcess>
#include <QString>

namespace ctb::test {

inline QString TextoPdf(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace ctb::test
