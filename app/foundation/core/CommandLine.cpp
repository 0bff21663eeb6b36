#include "foundation/CommandLine.h"

#include "foundation/Logs.h"
#include "foundation/PromptService.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>

namespace {

const QString DefaultIpPort = QStringLiteral("9760");

} // namespace

CommandLine CommandLine::parse(const QStringList& arguments)
{
    const CommandLine line = read(arguments);
    line.tellRefusals();
    return line;
}

void CommandLine::tellRefusals() const
{
    for (const Refusal& refusal : refusals) {
        PromptService::warning(nullptr, QStringLiteral("Tessora"), refusal.boxText);
        writeLog(refusal.logText, MessageLogKind);
    }
}

CommandLine CommandLine::read(const QStringList& arguments)
{
    CommandLine line;
    // Returns the box's text.
    const auto report = [&line](const char* boxText, const QString& path, const QString& logText) {
        const QString text = QCoreApplication::translate("main", boxText).arg(path);
        line.refusals.append({text, logText + path});
        return text;
    };
    for (const QString& argument : arguments) {
        qDebug() << argument;
        if (argument.isEmpty())
            continue;
        if (argument.contains(QStringLiteral("Port:"))) {
            line.port = argument.mid(argument.indexOf(QStringLiteral("Port:")) + 5);
            continue;
        }
        if (argument.contains(QStringLiteral("IP:"))) {
            const QStringList parts = argument.mid(argument.indexOf(QStringLiteral("IP:")) + 3).split(':');
            if (parts.size() == 1) {
                line.ipAddress = parts[0];
                line.ipPort = DefaultIpPort;
            } else if (parts.size() == 2) {
                line.ipAddress = parts[0];
                line.ipPort = parts[1];
            } else {
                qDebug() << "Invalid IP:Port parameter!";
            }
            continue;
        }
        if (argument.contains(QStringLiteral("-targetidentification")))
            line.targetIdentification = true;

        const QFileInfo file(argument);
        if (!line.jobFile.isEmpty()) {
            QString refusal;
            if (file.isDir()) {
                refusal = report(QT_TRANSLATE_NOOP("main", "The measurement file passed as parameter is a folder.\n\n%1"),
                                 argument, QStringLiteral("Measurement file (a folder): "));
            } else if (!file.isFile()) {
                refusal = report(QT_TRANSLATE_NOOP("main", "The measurement file passed as parameter does not exist.\n\n%1"),
                                 argument, QStringLiteral("Measurement file (does not exist): "));
            } else if (!file.isReadable()) {
                refusal = report(QT_TRANSLATE_NOOP("main", "No read permission for the measurement file passed as parameter.\n\n%1"),
                                 argument, QStringLiteral("Measurement file (no read permission): "));
            }
            // The box's text on one line ends the run that wanted the file judged.
            line.refusedMeasurement = refusal.replace(QLatin1String("\n\n"), QLatin1String(" "));
            if (refusal.isEmpty()) {
                line.measurementFile = argument;
                writeLog(QStringLiteral("Measurement file: ") + argument, MessageLogKind);
            }
            break;
        }
        // Anything that exists is the job: a folder or an unreadable file ends the run with its error.
        if (file.exists()) {
            line.jobFile = argument;
            if (!file.isReadable()) {
                report(QT_TRANSLATE_NOOP("main", "No read permission for the jobfile passed as parameter.\n\n%1"),
                       argument, QStringLiteral("Jobfile (no read permission): "));
                break;
            }
            writeLog(QStringLiteral("Jobfile: ") + argument, MessageLogKind);
            continue;
        }
        if (argument.endsWith(QStringLiteral(".xml")) || argument.endsWith(QStringLiteral(".txt"))) {
            report(QT_TRANSLATE_NOOP("main", "The jobfile passed as parameter does not exist.\n\n%1"), argument,
                   QStringLiteral("Jobfile (does not exist): "));
            break;
        }
    }
    return line;
}
