/*
 * Writes each log line as UTF-8, opening and closing the file every time, and keeps the state the
 * library handlers share. A library text is decoded first and folded to one line before it reaches
 * a daily log; some handlers also store it as the last error. One structure behind one mutex holds
 * the last errors, the redirect and the measurement log's switch and path, while the file work
 * runs outside that lock. The measurement log has to be activated before writeMeasurementLog
 * reaches a file of its own.
 */
#include "foundation/Logs.h"

#include "foundation/Constants.h"
#include "foundation/RecordText.h"
#include "foundation/Utils.h"

#include "kandrel/settings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QTextStream>

#include <cstring>
#include <exception>

namespace {

// Log files are Windows text files: explicit CR LF on every platform.
const QByteArray LineEnd = QByteArrayLiteral("\r\n");

// Lines name files, and a reader must find them by that name: host paths are UTF-8, so every line is.
QByteArray logLine(const QString& text)
{
    return text.toUtf8() + LineEnd;
}

// The libraries' texts carry the paths they were given, UTF-8; an older text in Latin-1 still reads.
QString libraryText(const char* text)
{
    // The size counts the terminator, as a record field's does: "abc" is passed as 4 bytes and
    // read up to the zero. A null text gives an empty string.
    return text ? Utils::ReadRecordText(text, std::strlen(text) + 1) : QString();
}

QString kindWord(int kind)
{
    switch (kind) {
    case ErrorLogKind: return Constants::ErrorLogName;
    case MessageLogKind: return Constants::MessageLogName;
    case FirmwareUpdateLogKind: return Constants::FirmwareUpdateLogName;
    default: return Constants::ZudiruvLogName;
    }
}

// Read and written only under lock, since a library handler may run in another thread. The
// functions below hand out copies, because a value may be replaced as soon as the lock is
// released.
struct SharedState {
    QMutex lock;
    QString lastZudiruvError;
    QString lastVltError;
    std::function<void(const QString&)> redirect;
    bool measurementLogActive = false;
    QString measurementLogPath;
};

SharedState& state()
{
    static SharedState shared;
    return shared;
}

// An empty word marks a kind without a job log; writeInstrumentJobLog stops on it.
QString jobLogWord(int kind)
{
    switch (kind) {
    case Utils::SpotKind: return Constants::SpotJobLogWord;
    case Utils::ChartKind: return Constants::ChartJobLogWord;
    case Utils::VltKind: return Constants::VltJobLogWord;
    default: return {};
    }
}

} // namespace

QString oneLogLine(const QString& text)
{
    // Both patterns need at least one CR or LF, so blanks in a text without breaks stay as they
    // are. "a \r\n  b" becomes "a b".
    static const QRegularExpression atEnds(QStringLiteral("^[ \\t]*[\\r\\n][ \\t\\r\\n]*|[ \\t]*[\\r\\n][ \\t\\r\\n]*$"));
    static const QRegularExpression inside(QStringLiteral("[ \\t]*[\\r\\n][ \\t\\r\\n]*"));
    // The ends go first: with the inner breaks replaced before, "\nabc\n" would turn into " abc ",
    // and atEnds, which needs a break, would leave the blanks.
    return QString(text).remove(atEnds).replace(inside, QStringLiteral(" "));
}

void writeLog(const QString& text, int kind)
{
    try {
        const QString dataFolder = Utils::GetDataFolder();
        // On a fresh system the data folder does not exist yet; the first line creates it too.
        QDir data(dataFolder);
        if (!data.exists(Constants::LogFolderName))
            data.mkpath(Constants::LogFolderName);
        // One clock reading gives both the file name and the time in the line, so a line written
        // around midnight cannot carry another day than its file.
        const QDateTime now = QDateTime::currentDateTime();
        const QString path = dataFolder + '/' + Constants::LogFolderName + '/' + now.date().toString(QStringLiteral("yyyy-MM-dd"))
            + ' ' + kindWord(kind) + QStringLiteral(".txt");
        QFile file(path);
        // Opened without QIODevice::Text, which on Windows would turn the CR LF of logLine into CR
        // CR LF.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        file.write(logLine(now.date().toString(Qt::TextDate) + ' ' + now.time().toString(Qt::TextDate) + QStringLiteral(" - ") + text));
    } catch (const std::exception&) {
    }
}

void writeErrorLog(const QString& text)
{
    writeLog(text, ErrorLogKind);
}

bool activateMeasurementLog(const QString& logFileName)
{
    const QString dataFolder = Utils::GetDataFolder();
    QString path = dataFolder + QStringLiteral("/Quenvari Tessora.log");
    if (!logFileName.isEmpty()) {
        // The name comes from a job file: it may only name a file in the data folder.
        const bool plainName = !QDir::isAbsolutePath(logFileName) && !logFileName.contains('/')
            && !logFileName.contains('\\') && logFileName != QStringLiteral("..") && logFileName != QStringLiteral(".");
        // A refusal returns before the shared state is touched: "run.log" passes, "sub/run.log"
        // and ".." do not.
        if (!plainName) {
            writeErrorLog(QStringLiteral("LogError: measurement log name refused: ") + logFileName);
            return false;
        }
        path = dataFolder + '/' + logFileName;
    }
    SharedState& s = state();
    QMutexLocker locker(&s.lock);
    // The file is not opened here, so true says only that the name was accepted; a path that
    // cannot be written shows at the first writeMeasurementLog.
    s.measurementLogActive = true;
    s.measurementLogPath = path;
    return true;
}

void deactivateMeasurementLog()
{
    SharedState& s = state();
    QMutexLocker locker(&s.lock);
    s.measurementLogActive = false;
    s.measurementLogPath.clear();
}

bool measurementLogActive()
{
    SharedState& s = state();
    QMutexLocker locker(&s.lock);
    return s.measurementLogActive;
}

QString measurementLogPath()
{
    SharedState& s = state();
    QMutexLocker locker(&s.lock);
    return s.measurementLogPath;
}

bool writeMeasurementLog(const QString& text, bool truncate)
{
    // Without a measurement log, truncate has no effect and the answer is true even if the daily
    // log could not be written.
    if (!measurementLogActive()) {
        writeLog(text, MessageLogKind);
        return true;
    }
    const QString path = measurementLogPath();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | (truncate ? QIODevice::Truncate : QIODevice::Append))) {
        writeErrorLog(QStringLiteral("LogError: Couldn't open file '") + path + QStringLiteral("'\n") + file.errorString());
        return false;
    }
    file.write(logLine(text));
    return true;
}

bool writeInstrumentJobLog(int kind, const QString& text)
{
    const QString word = jobLogWord(kind);
    if (word.isEmpty())
        return false;
    const QDateTime now = QDateTime::currentDateTime();
    const QString baseName = Constants::InstrumentJobLogPattern.arg(
        Constants::InstrumentJobLogPrefix, word, now.date().toString(Constants::InstrumentJobLogDateFormat));
    // The serial number comes from the instrument: it may not lead out of the job folder.
    const QString serial = Utils::InstrumentTextForFileName(QString::fromUtf8(Zudiruv_Get_s_pSerialNumber2()));
    if (serial.isEmpty() || serial == QStringLiteral("."))
        return false;
    const QString jobFolder = Utils::GetJobTypeFolder(kind);
    const QString unitFolder = jobFolder + QStringLiteral("/Zudiruvnox") + Constants::UnitFolderSeparator + serial;
    // With an empty job folder unitFolder would start at the file system's root, hence the first
    // test. The unit's folder has to exist already; only the log folder in it is made here.
    if (jobFolder.isEmpty() || !QFileInfo(jobFolder).isDir() || !QFileInfo(unitFolder).isDir())
        return false;
    QDir unit(unitFolder);
    if (!unit.exists(Constants::LogFolderName))
        unit.mkdir(Constants::LogFolderName);
    QFile file(unitFolder + '/' + Constants::LogFolderName + '/' + baseName + Constants::TextJobFileExtension);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        file.write(logLine(now.toString(Qt::TextDate) + Constants::InstrumentJobLogSeparator + text));
    }
    // True also when the file could not be opened: the answer tells that the unit's folder was
    // found.
    return true;
}

namespace Utils {

QString lastZudiruvError()
{
    SharedState& s = state();
    QMutexLocker locker(&s.lock);
    return s.lastZudiruvError;
}

void clearLastZudiruvError()
{
    SharedState& s = state();
    QMutexLocker locker(&s.lock);
    s.lastZudiruvError.clear();
}

QString lastVltError()
{
    SharedState& s = state();
    QMutexLocker locker(&s.lock);
    return s.lastVltError;
}

void clearLastVltError()
{
    SharedState& s = state();
    QMutexLocker locker(&s.lock);
    s.lastVltError.clear();
}

void setErrorRedirect(std::function<void(const QString&)> redirect)
{
    SharedState& s = state();
    QMutexLocker locker(&s.lock);
    s.redirect = std::move(redirect);
}

// Keeps the message before passing it on, so that a redirect can already read it with
// lastZudiruvError.
int ZudiruvErrorCallback(const char* text)
{
    const QString message = libraryText(text);
    std::function<void(const QString&)> redirect;
    {
        SharedState& s = state();
        QMutexLocker locker(&s.lock);
        s.lastZudiruvError = message;
        // Copied to be called after the lock is released: QMutex is not recursive, and a redirect
        // that calls lastZudiruvError or setErrorRedirect would otherwise block for ever.
        redirect = s.redirect;
    }
    if (redirect)
        redirect(message);
    else
        writeErrorLog(QStringLiteral("Zudiruv error: ") + oneLogLine(message));
    return 1;
}

// Neither stores the text as the last error nor uses the redirect.
int ZudiruvErrorPassedOnCallback(const char* text)
{
    writeErrorLog(QStringLiteral("Zudiruv error: ") + oneLogLine(libraryText(text)));
    return 0;
}

int VltErrorCallback(const char* text)
{
    const QString message = libraryText(text);
    {
        SharedState& s = state();
        QMutexLocker locker(&s.lock);
        s.lastVltError = message;
    }
    writeErrorLog(QStringLiteral("ZudiruvVLT error: ") + oneLogLine(message));
    return 1;
}

void VltNoteCallback(const char* text)
{
    writeLog(QStringLiteral("ZudiruvVLT note: ") + oneLogLine(libraryText(text)), MessageLogKind);
}

void DebugMessageCallback(const char* text)
{
    writeLog(oneLogLine(libraryText(text)), ZudiruvLogKind);
}

} // namespace Utils
