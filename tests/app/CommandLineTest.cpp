#include "TestHome.h"

#include "foundation/CommandLine.h"
#include "foundation/PromptService.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <unistd.h>

namespace {

struct Row {
    const char* title;
    QStringList arguments;
    QString jobFile, measurementFile, port, ipAddress, ipPort;
    bool targetIdentification;
    QStringList boxes;   // texts of the warning boxes, in order
};

} // namespace

class CommandLineTest : public TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        job = home.path() + "/job.xml";
        other = home.path() + "/job.anything";
        measurement = home.path() + "/m.bin";
        for (const QString& path : {job, other, measurement}) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        previous = PromptService::setAnswerer([this](const PromptService::Message& m) {
            EXPECT_EQ(m.kind, PromptService::Kind::Warning);
            EXPECT_EQ(m.title, "Tessora");
            EXPECT_EQ(m.parent, nullptr);
            boxes << m.text;
            return QMessageBox::Ok;
        });
    }
    void TearDown() override { PromptService::setAnswerer(previous); }

    QString messageLog() const
    {
        QFile file(baseFolder() + "/Log/" + QDate::currentDate().toString("yyyy-MM-dd") + " MessageLog.txt");
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }

    QString job, other, measurement;
    QStringList boxes;
    PromptService::Answerer previous;
};

TEST_F(CommandLineTest, Grammar)
{
    const QString missingXml = home.path() + "/missing.xml";
    const QString missingTxt = home.path() + "/missing.txt";
    const QString missingMeasurement = home.path() + "/missing.bin";
    // Folders are jobs too: their run ends with the job's error, never as a run without a job.
    const QString folder = home.path() + "/jobs";
    const QString xmlFolder = home.path() + "/x.xml";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(xmlFolder));
    const Row rows[] = {
        {"no arguments", {}, "", "", "", "", "", false, {}},
        {"IP without port", {"IP:10.0.0.5"}, "", "", "", "10.0.0.5", "9760", false, {}},
        {"IP with port", {"IP:10.0.0.5:5000"}, "", "", "", "10.0.0.5", "5000", false, {}},
        {"IP with three parts is ignored", {"IP:1:2:3"}, "", "", "", "", "", false, {}},
        {"Port", {"Port:3"}, "", "", "3", "", "", false, {}},
        {"empty arguments are skipped", {"", "Port:COM2", ""}, "", "", "COM2", "", "", false, {}},
        {"job then measurement file", {job, measurement}, job, measurement, "", "", "", false, {}},
        {"any extension is a job file", {other}, other, "", "", "", "", false, {}},
        {"no third file is read", {job, measurement, other}, job, measurement, "", "", "", false, {}},
        {"missing job file stops reading", {missingXml, "Port:7", job}, "", "", "", "", "", false,
         {"The jobfile passed as parameter does not exist.\n\n" + missingXml}},
        {"missing .txt job file stops too", {missingTxt, job}, "", "", "", "", "", false,
         {"The jobfile passed as parameter does not exist.\n\n" + missingTxt}},
        {"other missing names are ignored", {home.path() + "/nothing.dat", job}, job, "", "", "", "", false, {}},
        {"missing measurement file", {job, missingMeasurement, "Port:9"}, job, "", "", "", "", false,
         {"The measurement file passed as parameter does not exist.\n\n" + missingMeasurement}},
        {"a folder is the job", {folder, measurement}, folder, measurement, "", "", "", false, {}},
        {"a folder named like a job file is the job", {xmlFolder}, xmlFolder, "", "", "", "", false, {}},
        {"a folder after the job is no measurement file", {job, folder}, job, "", "", "", "", false,
         {"The measurement file passed as parameter is a folder.\n\n" + folder}},
        {"target identification", {"-targetidentification", "IP:h"}, "", "", "", "h", "9760", true, {}},
        {"options after the job file", {job, "Port:4", "IP:a:1", measurement}, job, measurement, "4", "a", "1",
         false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        boxes.clear();
        const CommandLine line = CommandLine::parse(row.arguments);
        EXPECT_EQ(line.jobFile, row.jobFile);
        EXPECT_EQ(line.measurementFile, row.measurementFile);
        EXPECT_EQ(line.port, row.port);
        EXPECT_EQ(line.ipAddress, row.ipAddress);
        EXPECT_EQ(line.ipPort, row.ipPort);
        EXPECT_EQ(line.targetIdentification, row.targetIdentification);
        EXPECT_EQ(line.commandLineMode(), !row.jobFile.isEmpty() || row.targetIdentification);
        EXPECT_EQ(boxes, row.boxes);
    }
    const QString log = messageLog();
    EXPECT_TRUE(log.contains(" - Jobfile: " + job + "\r\n"));
    EXPECT_TRUE(log.contains(" - Measurement file: " + measurement + "\r\n"));
    EXPECT_TRUE(log.contains(" - Jobfile (does not exist): " + missingXml + "\r\n"));
    EXPECT_TRUE(log.contains(" - Measurement file (does not exist): " + missingMeasurement + "\r\n"));
}

// A measurement file that cannot be judged is kept as refused, its cause and path on one line: the
// run it came with ends on it instead of measuring afresh.
TEST_F(CommandLineTest, ARefusedMeasurementIsKeptWithItsCause)
{
    const QString folder = home.path() + "/given.cxf";
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct {
        QString given;
        QString cause;
    } rows[] = {
        {home.path() + "/typo.cxf", "The measurement file passed as parameter does not exist."},
        {folder, "The measurement file passed as parameter is a folder."},
    };
    for (const auto& row : rows) {
        boxes.clear();
        const CommandLine line = CommandLine::parse({job, row.given});
        EXPECT_EQ(line.jobFile, job);
        EXPECT_TRUE(line.measurementFile.isEmpty());
        EXPECT_EQ(boxes, QStringList{row.cause + "\n\n" + row.given});
        EXPECT_EQ(line.refusedMeasurement, row.cause + " " + row.given);
    }
    EXPECT_TRUE(CommandLine::parse({job, measurement}).refusedMeasurement.isEmpty());
    EXPECT_TRUE(messageLog().contains(" - Measurement file (a folder): " + folder + "\r\n"));
}

TEST_F(CommandLineTest, UnreadableFilesAreReported)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    QFile::setPermissions(job, QFileDevice::WriteOwner);
    const CommandLine line = CommandLine::parse({job, other});
    EXPECT_EQ(boxes, QStringList{"No read permission for the jobfile passed as parameter.\n\n" + job});
    EXPECT_EQ(line.jobFile, job) << "its run ends with the job's error";

    boxes.clear();
    QFile::setPermissions(job, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile::setPermissions(measurement, QFileDevice::WriteOwner);
    const CommandLine measured = CommandLine::parse({job, measurement});
    const QString cause = "No read permission for the measurement file passed as parameter.";
    EXPECT_EQ(boxes, QStringList{cause + "\n\n" + measurement});
    EXPECT_EQ(measured.refusedMeasurement, cause + " " + measurement);
}
