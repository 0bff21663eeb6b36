#include "TestHome.h"

#include "foundation/Logs.h"
#include "foundation/Utils.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <thread>
#include <vector>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class LogsTest : public TestHome {
protected:
    QString dayLog(const char* word) const
    {
        return baseFolder() + "/Log/" + QDate::currentDate().toString("yyyy-MM-dd") + ' ' + word + ".txt";
    }
    void TearDown() override { deactivateMeasurementLog(); }
};

TEST_F(LogsTest, KindsGoToTheirDailyFilesAsUtf8Lines)
{
    writeLog(QStringLiteral("first"), 1);
    writeErrorLog(QStringLiteral("failure ä 色"));
    writeLog(QStringLiteral("two"), 2);
    writeLog(QStringLiteral("seven"), 7);
    writeLog(QStringLiteral("firmware"), 3);

    const QByteArray message = readAll(dayLog("MessageLog"));
    EXPECT_TRUE(message.endsWith(" - first\r\n")) << message.toStdString();
    EXPECT_TRUE(message.startsWith(QDate::currentDate().toString(Qt::TextDate).toLatin1() + ' '));
    EXPECT_TRUE(readAll(dayLog("ErrorLog")).endsWith(" - failure ä 色\r\n"));
    const QByteArray zudiruv = readAll(dayLog("ZudiruvLog"));
    EXPECT_TRUE(zudiruv.contains(" - two\r\n") && zudiruv.contains(" - seven\r\n"));
    EXPECT_TRUE(readAll(dayLog("FirwareUpdate")).contains("firmware"));
}

// The data folder lies in a localised Documents folder. Whoever reads a log line that names a file
// opens the bytes after the key as they stand, and finds that file.
class LogsInLocalisedFolderTest : public LogsTest {
protected:
    void SetUp() override
    {
        LogsTest::SetUp();
        const QString config = home.path() + QStringLiteral("/.config");
        ASSERT_TRUE(QDir().mkpath(config));
        QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Документы\"\n");
        dirs.close();
        ASSERT_TRUE(Utils::GetDataFolder().contains(QStringLiteral("/Документы/")));
        ASSERT_TRUE(QDir().mkpath(Utils::GetDataFolder() + QStringLiteral("/Измерения")));
        file = Utils::GetDataFolder() + QStringLiteral("/Измерения/Печать 東京 Prüfung.txt");
        QFile made(file);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }
    // The bytes after "key" up to the line's end, opened as a path the way a C program would.
    static bool opensNamedFile(const QByteArray& log, const QByteArray& key)
    {
        const qsizetype at = log.lastIndexOf(key);
        if (at < 0)
            return false;
        const qsizetype from = at + key.size();
        const QByteArray name = log.mid(from, log.indexOf("\r\n", from) - from);
        std::FILE* opened = std::fopen(name.constData(), "rb");
        if (opened)
            std::fclose(opened);
        return opened != nullptr;
    }
    QString dayLogHere(const char* word) const
    {
        return Utils::GetDataFolder() + "/Log/" + QDate::currentDate().toString("yyyy-MM-dd") + ' ' + word + ".txt";
    }

    QString file;
};

TEST_F(LogsInLocalisedFolderTest, EveryLogNamesItsFilesSoThatAReaderFindsThem)
{
    // A command-line run's measurement log.
    ASSERT_TRUE(activateMeasurementLog(QString()));
    EXPECT_TRUE(writeMeasurementLog(QStringLiteral("Output_File_Name=") + file, false));
    EXPECT_TRUE(opensNamedFile(readAll(measurementLogPath()), "Output_File_Name=")) << readAll(measurementLogPath()).toStdString();
    deactivateMeasurementLog();

    // The same line in the message log when no measurement log runs.
    EXPECT_TRUE(writeMeasurementLog(QStringLiteral("Output_File_Name=") + file, false));
    EXPECT_TRUE(opensNamedFile(readAll(dayLogHere("MessageLog")), "Output_File_Name=")) << readAll(dayLogHere("MessageLog")).toStdString();

    // The device library reports the path it was given, UTF-8, and the error log keeps it as such.
    const QByteArray error = "0x1102 Error: Unable to open file <" + file.toUtf8() + ">. Code 2.\n (Kandrel)\n";
    Utils::ZudiruvErrorCallback(error.constData());
    EXPECT_TRUE(Utils::lastZudiruvError().contains(file));
    const QByteArray errors = readAll(dayLogHere("ErrorLog"));
    EXPECT_TRUE(errors.contains("<" + file.toUtf8() + ">")) << errors.toStdString();
    writeErrorLog(QStringLiteral("Copied: ") + file);
    EXPECT_TRUE(opensNamedFile(readAll(dayLogHere("ErrorLog")), "Copied: "));
}

TEST_F(LogsTest, ErrorHandlerKeepsTheTextLogsItAndEndsTheChain)
{
    EXPECT_EQ(Utils::ZudiruvErrorCallback("0x1102 Error: Unable to open file <x>. Code 2.\n (Kandrel)\n"), 1);
    EXPECT_TRUE(Utils::lastZudiruvError().startsWith("0x1102"));
    EXPECT_TRUE(readAll(dayLog("ErrorLog")).contains("Zudiruv error: 0x1102"));

    QString redirected;
    Utils::setErrorRedirect([&](const QString& text) { redirected = text; });
    Utils::ZudiruvErrorCallback("second");
    Utils::setErrorRedirect(nullptr);
    EXPECT_EQ(redirected, "second");
    EXPECT_FALSE(readAll(dayLog("ErrorLog")).contains("second"));
    Utils::clearLastZudiruvError();
    EXPECT_TRUE(Utils::lastZudiruvError().isEmpty());

    EXPECT_EQ(Utils::VltErrorCallback("Job is null"), 1);
    EXPECT_EQ(Utils::lastVltError(), "Job is null");
    EXPECT_TRUE(readAll(dayLog("ErrorLog")).contains("ZudiruvVLT error: Job is null"));
}

// A library's report ends in a line feed and has one before its library word; a stalled unit's reply
// inside it ends in a carriage return. Logged, or on a line of a run's output, it is one line.
TEST_F(LogsTest, ALibraryTextIsOneLogLine)
{
    struct Text {
        const char* given;
        const char* line;
    };
    const Text texts[] = {
        {"0x1203 Error: Command failed: V79=8\r.\n (Kandrel)\n", "0x1203 Error: Command failed: V79=8 . (Kandrel)"},
        {"\r\nfirst\r\n\r\n  second\n\tthird\r", "first second third"},
        {"tab\tand  two blanks stay", "tab\tand  two blanks stay"},
    };
    for (const Text& text : texts)
        EXPECT_EQ(oneLogLine(QString::fromUtf8(text.given)).toStdString(), text.line) << text.given;
}

// Errors the program's handler passes on to the boxes are still logged; they are not the text a
// step shows after a library call of its own.
TEST_F(LogsTest, AnErrorPassedOnToTheBoxesIsLogged)
{
    Utils::clearLastZudiruvError();
    EXPECT_EQ(Utils::ZudiruvErrorPassedOnCallback("0x1203 Error: Command failed: V79=8\r.\n (Kandrel)\n"), 0);
    const QByteArray log = readAll(dayLog("ErrorLog"));
    EXPECT_TRUE(log.endsWith(" - Zudiruv error: 0x1203 Error: Command failed: V79=8 . (Kandrel)\r\n")) << log.toStdString();
    EXPECT_EQ(log.count('\r'), 1) << log.toStdString();
    EXPECT_TRUE(Utils::lastZudiruvError().isEmpty());
}

// A note of the report library is no error: the message log has it, the error a failed report shows
// does not.
TEST_F(LogsTest, AReportLibraryNoteGoesToTheMessageLog)
{
    Utils::clearLastVltError();
    Utils::VltNoteCallback("the chart layout \"No such layout\" has no placement of its own; placed row by row");
    EXPECT_TRUE(readAll(dayLog("MessageLog"))
                    .endsWith(" - ZudiruvVLT note: the chart layout \"No such layout\" has no placement of its own; placed row by row\r\n"));
    EXPECT_FALSE(QFile::exists(dayLog("ErrorLog")));
    EXPECT_TRUE(Utils::lastVltError().isEmpty());
}

TEST_F(LogsTest, LastErrorIsSafeToReadWhileWorkersWrite)
{
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([] {
            for (int i = 0; i < 200; ++i)
                Utils::ZudiruvErrorCallback("worker error");
        });
    Utils::setErrorRedirect([](const QString&) {});
    for (int i = 0; i < 200; ++i) {
        const QString text = Utils::lastZudiruvError();
        EXPECT_TRUE(text.isEmpty() || text == "worker error");
    }
    for (auto& w : writers)
        w.join();
    Utils::setErrorRedirect(nullptr);
}

TEST_F(LogsTest, MeasurementLogOffGoesToTheMessageLog)
{
    EXPECT_TRUE(writeMeasurementLog(QStringLiteral("header"), true));
    EXPECT_TRUE(readAll(dayLog("MessageLog")).contains(" - header\r\n"));
    EXPECT_FALSE(QFile::exists(baseFolder() + "/Quenvari Tessora.log"));
}

TEST_F(LogsTest, MeasurementLogTruncatesAppendsAndRefusesPathsOutsideTheDataFolder)
{
    ASSERT_TRUE(activateMeasurementLog(QString()));
    QDir().mkpath(baseFolder());
    EXPECT_EQ(measurementLogPath(), baseFolder() + "/Quenvari Tessora.log");
    EXPECT_TRUE(writeMeasurementLog("JOB=1", true));
    EXPECT_TRUE(writeMeasurementLog(";row 1", false));
    EXPECT_EQ(readAll(measurementLogPath()), "JOB=1\r\n;row 1\r\n");
    EXPECT_TRUE(writeMeasurementLog("JOB=2", true));
    EXPECT_EQ(readAll(measurementLogPath()), "JOB=2\r\n");

    for (const char* refused : {"/tmp/evil.log", "../evil.log", "sub/evil.log", "..", "a\\b.log"}) {
        EXPECT_FALSE(activateMeasurementLog(refused)) << refused;
    }
    EXPECT_EQ(measurementLogPath(), baseFolder() + "/Quenvari Tessora.log");
    ASSERT_TRUE(activateMeasurementLog("run.log"));
    EXPECT_EQ(measurementLogPath(), baseFolder() + "/run.log");

    ASSERT_TRUE(activateMeasurementLog("missing-folder-is-fine.log"));
    QDir(baseFolder()).removeRecursively();
    EXPECT_FALSE(writeMeasurementLog("lost", false));
}

TEST_F(LogsTest, InstrumentJobLogNeedsTheUnitsMirrorFolder)
{
    // Without an identified unit (empty serial number) nothing is written.
    EXPECT_FALSE(writeInstrumentJobLog(3, "copied"));
    EXPECT_FALSE(writeInstrumentJobLog(7, "not logged"));
}
