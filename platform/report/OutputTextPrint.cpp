#include "Output.h"
#include "Report.h"
#include "SaveWhole.h"

#include "Messages.h"

#include <QPrinter>
#include <QProcess>

namespace ctb::report {

namespace {
// The pages the dialog chose.
Document chosenPages(const Document& doc, const QPrinter& printer)
{
    if (printer.printRange() != QPrinter::PageRange || printer.fromPage() <= 0)
        return doc;
    Document out = doc;
    const int from = printer.fromPage() - 1, to = std::min(doc.pageCount() - 1, printer.toPage() - 1);
    out.pages.assign(doc.pages.begin() + std::min(from, doc.pageCount()), doc.pages.begin() + std::max(from, to + 1));
    return out;
}
}  // namespace

QByteArray textForPrinter(const Document& doc, const TextGrid& grid)
{
    QString text = toText(doc, grid);
    if (doc.pageCount() > 0)
        text += QStringLiteral("\n\f");
    return toWindows1252(text.replace(u'\n', QStringLiteral("\r\n")));
}

bool printText(const Document& doc, QPrinter& printer, const QString& command, const TextGrid& grid)
{
    setUpPrinter(doc, printer);
    printer.setFromTo(1, std::max(1, doc.pageCount()));
    printer.setPrintRange(QPrinter::AllPages);
    if (!ui::msg::print(printer))
        return false;
    sendText(textForPrinter(chosenPages(doc, printer), grid),
             {printer.printerName(), printer.outputFileName(), printer.copyCount()}, command);
    return true;
}

void sendText(const QByteArray& bytes, const TextTarget& target, const QString& command)
{
    const QByteArray all = bytes.repeated(std::max(1, target.copies));
    if (!target.outputFile.isEmpty()) {
        if (!detail::saveWhole(target.outputFile, all))
            throw ReportError(QStringLiteral("Não foi possível gravar a impressão em %1.").arg(target.outputFile));
        return;
    }
    if (target.printerName.isEmpty())
        throw ReportError(QStringLiteral("Nenhuma impressora escolhida."));

    QStringList args = printCommand(command, target.printerName);
    if (args.isEmpty())
        throw ReportError(QStringLiteral("Nenhum comando de impressão configurado."));
    const QString program = args.takeFirst();
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted())
        throw ReportError(QStringLiteral("Não foi possível executar o comando de impressão %1.").arg(program));
    p.write(all);
    p.closeWriteChannel();
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw ReportError(QStringLiteral("O comando de impressão %1 falhou: %2")
                              .arg(program, QString::fromLocal8Bit(p.readAllStandardError()).trimmed()));
}

QStringList printCommand(const QString& command, const QString& printerName)
{
    QStringList args = QProcess::splitCommand(command);
    for (QString& a : args)
        a.replace(QStringLiteral("%p"), printerName);
    return args;
}

}  // namespace ctb::report
