// A command-line run that finds the backup a cut run left keeps it under "AbortedMeasurements"
// before it measures, asks nothing and says where (the logs, a NOTE line on the standard error,
// nothing on the standard output); two backups of one job and minute never replace each other; a
// run that cannot keep the lines measures nothing and ends with its ERROR line.
#include "MeasureTargetFixture.h"

#include "chart/measuring/InterruptedMeasurement.h"
#include "foundation/Logs.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

class CutRunBackupTest : public GStepMeasureTargetTest {
protected:
    void SetUp() override
    {
        GStepMeasureTargetTest::SetUp();
        makeJob(1, QStringLiteral("C"));
        // Nothing starts after the entry: the test looks at what the entry did with the backup.
        window->instrument.connected = false;
    }

    QStringList kept() const { return QDir(folder() + "/AbortedMeasurements").entryList(QDir::Files, QDir::Name); }

    // The message log of today: the program's own record of what it did.
    QString messageLog() const
    {
        for (const QFileInfo& file : QDir(baseFolder() + "/Log").entryInfoList(QDir::Files)) {
            QFile log(file.filePath());
            if (file.fileName().contains("Message") && log.open(QIODevice::ReadOnly))
                return QString::fromUtf8(log.readAll());
        }
        return {};
    }

    // Enters the page as a command-line run; what went to the standard output and error.
    std::pair<std::string, std::string> enterAsCommandLineRun()
    {
        wizard->commandLineRun = true;
        page()->needsRebuild = true;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        page()->enterStep();
        const std::string err = testing::internal::GetCapturedStderr();
        return {testing::internal::GetCapturedStdout(), err};
    }
};

} // namespace

TEST_F(CutRunBackupTest, TheNextCommandLineRunKeepsTheCutRunsLinesAndSaysWhere)
{
    const char* date = "March 5, 2024  14:07";
    writeBackup(backup(), 3, "<Job><JobName>C</JobName></Job>", date);
    const QString original = home.path() + "/original.bin";
    ASSERT_TRUE(QFile::copy(backup(), original));

    const auto [out, err] = enterAsCommandLineRun();

    EXPECT_FALSE(asked.contains(Question)) << "nobody is there to answer";
    EXPECT_FALSE(QFileInfo::exists(backup())) << "the run's own lines go into a fresh backup";
    ASSERT_EQ(kept(), QStringList{"aborted measurement-C-202403051407.bin"});
    const QString copy = folder() + "/AbortedMeasurements/" + kept()[0];
    EXPECT_EQ(QProcess::execute("cmp", {original, copy}), 0);
    const QString note = "The lines of an interrupted measurement were kept in " + copy;
    EXPECT_NE(err.find(("NOTE\t" + note + "\n").toStdString()), std::string::npos) << err;
    EXPECT_EQ(out.find("NOTE"), std::string::npos) << "the standard output carries the run's result alone: " << out;
    EXPECT_TRUE(messageLog().contains(note)) << messageLog().toStdString();
    EXPECT_EQ(page()->keptCopyLogLine, "Aborted_Measurement_Kept=" + copy) << "for the run's measurement log";
}

TEST_F(CutRunBackupTest, TwoCutRunsOfOneJobInOneMinuteKeepBothCopies)
{
    const char* date = "March 5, 2024  14:07";
    writeBackup(backup(), 2, "<Job><JobName>C</JobName></Job>", date);
    const QString first = home.path() + "/first.bin";
    ASSERT_TRUE(QFile::copy(backup(), first));
    enterAsCommandLineRun();
    writeBackup(backup(), 4, "<Job><JobName>C</JobName></Job>", date);
    const QString second = home.path() + "/second.bin";
    ASSERT_TRUE(QFile::copy(backup(), second));
    const auto [out, err] = enterAsCommandLineRun();

    ASSERT_EQ(kept(), (QStringList{"aborted measurement-C-202403051407-1.bin", "aborted measurement-C-202403051407.bin"}));
    const QString aside = folder() + "/AbortedMeasurements/";
    EXPECT_EQ(QProcess::execute("cmp", {first, aside + "aborted measurement-C-202403051407.bin"}), 0);
    EXPECT_EQ(QProcess::execute("cmp", {second, aside + "aborted measurement-C-202403051407-1.bin"}), 0);
    EXPECT_NE(err.find("aborted measurement-C-202403051407-1.bin\n"), std::string::npos) << err;
}

TEST_F(CutRunBackupTest, ARunThatCannotKeepTheLinesMeasuresNothing)
{
    // A file in the way of the folder: no copy can be written there (tests may run as root).
    QDir().mkpath(folder());
    QFile blocker(folder() + "/AbortedMeasurements");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    writeBackup(backup(), 3, "<Job><JobName>C</JobName></Job>", "March 5, 2024  14:07");
    const QString original = home.path() + "/original.bin";
    ASSERT_TRUE(QFile::copy(backup(), original));
    // Connected: only the failure keeps the run from measuring.
    window->instrument.connected = true;

    const auto [out, err] = enterAsCommandLineRun();

    EXPECT_EQ(window->exitCodes, std::vector<int>{1});
    ASSERT_EQ(window->outputLines.size(), 1u);
    const std::string line = window->outputLines.front().toStdString();
    EXPECT_EQ(line.rfind("ERROR\tThe lines of an interrupted measurement (" + backup().toStdString() + ") could not be kept", 0), 0u)
        << line;
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << "the program's end writes the line, once: " << out;
    EXPECT_EQ(QProcess::execute("cmp", {original, backup()}), 0) << "the lines stay where they were";
    EXPECT_EQ(page()->measureThread, nullptr) << "nothing was measured";
    EXPECT_TRUE(asked.isEmpty()) << asked.join('|').toStdString();
}

// The interactive road keeps asking: Yes resumes, the backup stays.
TEST_F(CutRunBackupTest, AnInteractiveRunStillAsks)
{
    writeBackup(backup(), 3, "<Job><JobName>C</JobName></Job>", "March 5, 2024  14:07");
    answer = QMessageBox::Yes;
    page()->enterStep();
    EXPECT_TRUE(asked.contains(Question));
    EXPECT_TRUE(QFileInfo::exists(backup()));
    EXPECT_TRUE(kept().isEmpty());
}
