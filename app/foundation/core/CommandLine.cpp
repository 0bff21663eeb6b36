/*
 * Turns the raw arguments into one CommandLine value and later reports it. parse() walks the
 * arguments once: port and address options are taken out first, and what remains is checked as a
 * file, the first accepted one being the job and the next the measurement. Refusals carry a row's
 * texts from the cause table together with the bytes given. Since parse() only collects lines,
 * report() has to be called afterwards to write the logs and show the box.
 */
#include "foundation/CommandLine.h"

#include "foundation/ErrorLine.h"
#include "foundation/JobFileName.h"
#include "foundation/Logs.h"
#include "foundation/PromptService.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>

namespace {

const QString DefaultIpPort = QStringLiteral("9760");

// Qt holds paths as text: bytes that are no text in the local encoding come back as other bytes.
bool nameIsText(const QByteArray& path)
{
    // Decoding and encoding again gives the same bytes only when nothing was lost on the way.
    return QFile::encodeName(QFile::decodeName(path)) == path;
}

struct Cause {
    const char* text;
    const char* log;
};

// Why a file given as the job or as the measurement cannot be used, by what it is.
struct Causes {
    GivenFile file;
    Cause job;
    Cause measurement;
};

// One row for each kind of file that is refused. A kind without a row counts as usable in
// refusalOf(), so a new kind of failure needs its row here. The texts are only marked for
// translation; boxText() looks them up later.
const Causes CauseTable[] = {
    {GivenFile::Missing,
     {QT_TRANSLATE_NOOP("main", "The jobfile passed as parameter does not exist.\n\n%1"), "Jobfile (does not exist): "},
     {QT_TRANSLATE_NOOP("main", "The measurement file passed as parameter does not exist.\n\n%1"),
      "Measurement file (does not exist): "}},
    {GivenFile::Folder,
     {QT_TRANSLATE_NOOP("main", "The jobfile passed as parameter is a folder.\n\n%1"), "Jobfile (a folder): "},
     {QT_TRANSLATE_NOOP("main", "The measurement file passed as parameter is a folder.\n\n%1"), "Measurement file (a folder): "}},
    {GivenFile::NotRegular,
     {QT_TRANSLATE_NOOP("main", "The jobfile passed as parameter is not a regular file.\n\n%1"), "Jobfile (not a regular file): "},
     {QT_TRANSLATE_NOOP("main", "The measurement file passed as parameter is not a regular file.\n\n%1"),
      "Measurement file (not a regular file): "}},
    {GivenFile::Unreadable,
     {QT_TRANSLATE_NOOP("main", "No read permission for the jobfile passed as parameter.\n\n%1"), "Jobfile (no read permission): "},
     {QT_TRANSLATE_NOOP("main", "No read permission for the measurement file passed as parameter.\n\n%1"),
      "Measurement file (no read permission): "}},
};

// Nothing for a readable file.
std::optional<Cause> refusalOf(GivenFile file, bool asJob)
{
    for (const Causes& row : CauseTable) {
        if (row.file == file)
            return asJob ? row.job : row.measurement;
    }
    return std::nullopt;
}

CommandLine::Refusal refusal(const Cause& cause, const QByteArray& given)
{
    return {cause.text, given, QString::fromLatin1(cause.log)};
}

} // namespace

QString CommandLine::Refusal::path() const
{
    return QFile::decodeName(given);
}

QString CommandLine::Refusal::boxText() const
{
    // The path goes in after the lookup, because the translation is found by the source text with
    // its %1 still in place.
    return QCoreApplication::translate("main", cause).arg(path());
}

QByteArray CommandLine::Refusal::outputLine() const
{
    // Callers read the line: it says the same whatever the desktop's language.
    return ErrorLine::naming(QString::fromLatin1(cause).arg(path()), given);
}

QList<QByteArray> CommandLine::argumentsOf(int argc, char** argv)
{
    QList<QByteArray> arguments;
    // Starts at 1, as argv[0] is the program's name.
    for (int i = 1; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    return arguments;
}

CommandLine CommandLine::parse(const QList<QByteArray>& arguments)
{
    CommandLine line;
    for (const QByteArray& given : arguments) {
        const QString argument = QFile::decodeName(given);
        line.debugLines << argument;
        if (argument.isEmpty())
            continue;
        // The marker counts anywhere in the argument, and the 5 skips its length: "-Port:8080"
        // gives "8080". This test precedes the file check, so a path containing the marker is read
        // as a port.
        if (argument.contains(QStringLiteral("Port:"))) {
            line.port = argument.mid(argument.indexOf(QStringLiteral("Port:")) + 5);
            continue;
        }
        if (argument.contains(QStringLiteral("IP:"))) {
            // "IP:host" splits into one part and gets port 9760; "IP:host:9000" splits into two.
            // With more colons, as in "IP:a:b:c", the address and port keep their earlier values
            // and only a debug line is added.
            const QStringList parts = argument.mid(argument.indexOf(QStringLiteral("IP:")) + 3).split(':');
            if (parts.size() == 1) {
                line.ipAddress = parts[0];
                line.ipPort = DefaultIpPort;
            } else if (parts.size() == 2) {
                line.ipAddress = parts[0];
                line.ipPort = parts[1];
            } else {
                line.debugLines << QStringLiteral("Invalid IP:Port parameter!");
            }
            continue;
        }
        // There is no continue here: the argument still goes through the file check, so a job file
        // whose path holds this word sets the flag and is opened as well.
        if (argument.contains(QStringLiteral("-targetidentification")))
            line.targetIdentification = true;

        // Checked by the bytes given, not by the decoded text, so that a name Qt cannot hold is
        // still found.
        const CheckedGivenFile checked = checkGivenFile(given);
        const GivenFile file = checked.kind;
        // Once a job is accepted, the next argument that is no port or address is the measurement,
        // whatever its name looks like.
        if (!line.jobFile.isEmpty()) {
            if (const std::optional<Cause> cause = refusalOf(file, false)) {
                line.refusedMeasurement = refusal(*cause, given);
            } else if (!nameIsText(given)) {
                // The report goes beside the measurement under its name: a name Qt cannot hold has none.
                line.refusedMeasurement = refusal({QT_TRANSLATE_NOOP("main", "The name of the measurement file passed as "
                                                                             "parameter cannot be read as text.\n\n%1"),
                                                   "Measurement file (name not text): "},
                                                  given);
            } else {
                line.measurementFile = argument;
                line.measurement = checked.file;
                line.acceptedFiles << QStringLiteral("Measurement file: ") + argument;
            }
            // Accepted or refused, the measurement ends the reading; arguments after it reach
            // neither the options nor the debug lines.
            break;
        }
        const std::optional<Cause> cause = refusalOf(file, true);
        // The job needs no nameIsText() test, unlike the measurement. Reading goes on, as a
        // measurement may follow.
        if (!cause) {
            // Read from the descriptor checked: a name that is not text needs to be opened by no one.
            line.jobFile = argument;
            line.givenJob = given;
            line.job = checked.file;
            line.acceptedFiles << QStringLiteral("Jobfile: ") + argument;
            continue;
        }
        // Another name that is not there is no job file: only one that looks like one is refused.
        if (file == GivenFile::Missing && !isJobFileName(argument))
            continue;
        // jobFile stays empty here, yet commandLineMode() is true because of the refusal.
        line.refusedJob = refusal(*cause, given);
        break;
    }
    return line;
}

void CommandLine::report() const
{
    for (const QString& text : debugLines)
        qDebug().noquote() << text;
    for (const QString& accepted : acceptedFiles)
        writeLog(accepted, MessageLogKind);
    // At most one of the two is set: a refused job ends the reading before any measurement is
    // looked at.
    for (const std::optional<Refusal>* refused : {&refusedJob, &refusedMeasurement}) {
        if (*refused)
            writeLog((*refused)->logStart + (*refused)->path(), MessageLogKind);
    }
    if (refusedMeasurement)
        PromptService::warning(nullptr, QStringLiteral("Tessora"), refusedMeasurement->boxText());
}
