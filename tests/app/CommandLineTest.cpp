/*
 * Runs argument lists through CommandLine and compares the parsed fields, the warning boxes and
 * the day's message log with what is expected. The fixture creates three empty files in the test's
 * home and answers the boxes itself, storing their texts; read() parses and then reports, in that
 * order. A refused job is expected as an ERROR line without a box, a refused measurement file as a
 * box and a kept ERROR line. The later tests turn from the arguments to the files behind them:
 * names that are not text, and files replaced after the check. The last two need no command line
 * and test the naming of job files and the folding of error lines.
 */
#include "TestHome.h"

#include "foundation/CommandLine.h"
#include "foundation/ErrorLine.h"
#include "foundation/GivenJob.h"
#include "foundation/JobFileName.h"
#include "foundation/PromptService.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// One argument list with everything expected of it. An empty field demands an empty result, so it
// is compared too and does not mean "not checked".
struct Row {
    const char* title;
    QStringList arguments;
    QString jobFile, measurementFile, port, ipAddress, ipPort;
    bool targetIdentification;
    QString refusedJob;  // the refused job's ERROR line, without its line end
    QStringList boxes;   // texts of the warning boxes, in order
};

// CommandLine::parse takes the file system's bytes, not text, so the paths are encoded here as Qt
// encodes file names.
QList<QByteArray> bytesOf(const QStringList& arguments)
{
    QList<QByteArray> bytes;
    for (const QString& argument : arguments)
        bytes << QFile::encodeName(argument);
    return bytes;
}

} // namespace

class CommandLineTest : public TestHome {
protected:
    // The base class has to run first, because the paths are built from its home folder. An ASSERT
    // that fails in here makes GoogleTest skip the test body.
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
        // Answers at once, so that no test waits for a user. The lambda holds the fixture's
        // address, which is why TearDown has to put the earlier answerer back before the fixture
        // goes away.
        previous = PromptService::setAnswerer([this](const PromptService::Message& m) {
            EXPECT_EQ(m.kind, PromptService::Kind::Warning);
            EXPECT_EQ(m.title, "Tessora");
            EXPECT_EQ(m.parent, nullptr);
            boxes << m.text;
            return QMessageBox::Ok;
        });
    }
    void TearDown() override { PromptService::setAnswerer(previous); }

    // Read and reported, as the program's start does.
    CommandLine read(const QList<QByteArray>& arguments)
    {
        const CommandLine line = CommandLine::parse(arguments);
        line.report();
        return line;
    }

    QString messageLog() const
    {
        QFile file(baseFolder() + "/Log/" + QDate::currentDate().toString("yyyy-MM-dd") + " MessageLog.txt");
        // A log that cannot be opened reads as empty text, so a check for a line in it fails in
        // the ordinary way.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QString job, other, measurement;
    // Texts gathered since the last clear(), in the order shown. Tests that loop over rows clear
    // it before each row.
    QStringList boxes;
    PromptService::Answerer previous;
};

// The rows are independent of each other except for the message log, which gathers the lines of
// them all and is therefore checked once after the loop.
TEST_F(CommandLineTest, Grammar)
{
    // None of these files is created. The four ending in .xml or .txt, in whatever case, are
    // refused as jobs when missing; missing.bin is given after a job and so is refused as a
    // measurement file.
    const QString missingXml = home.path() + "/missing.xml";
    const QString missingTxt = home.path() + "/missing.txt";
    const QString missingXmlUpper = home.path() + "/typo.XML";
    const QString missingTxtMixed = home.path() + "/Typo.Txt";
    const QString missingMeasurement = home.path() + "/missing.bin";
    const QString folder = home.path() + "/jobs";
    // A folder with a job file's extension: the refusal has to come from what the path is, not
    // from its name.
    const QString xmlFolder = home.path() + "/x.xml";
    const QString fifo = home.path() + "/fifo.xml";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(xmlFolder));
    // A plain open of a FIFO for reading blocks until somebody opens it for writing, so code that
    // opened this one that way would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Both texts end in a blank because the path follows directly: notThere + missingXml is the
    // whole expected line but for its line end.
    const QString notThere = "ERROR\tThe jobfile passed as parameter does not exist. ";
    const QString aFolder = "ERROR\tThe jobfile passed as parameter is a folder. ";
    const Row rows[] = {
        {"no arguments", {}, "", "", "", "", "", false, "", {}},
        {"IP without port", {"IP:10.0.0.5"}, "", "", "", "10.0.0.5", "9760", false, "", {}},
        {"IP with port", {"IP:10.0.0.5:5000"}, "", "", "", "10.0.0.5", "5000", false, "", {}},
        {"IP with three parts is ignored", {"IP:1:2:3"}, "", "", "", "", "", false, "", {}},
        {"Port", {"Port:3"}, "", "", "3", "", "", false, "", {}},
        {"empty arguments are skipped", {"", "Port:COM2", ""}, "", "", "COM2", "", "", false, "", {}},
        {"job then measurement file", {job, measurement}, job, measurement, "", "", "", false, "", {}},
        {"any extension is a job file", {other}, other, "", "", "", "", false, "", {}},
        {"no third file is read", {job, measurement, other}, job, measurement, "", "", "", false, "", {}},
        // A job file that cannot be read ends the run at once: no box waits for anybody.
        {"missing job file stops reading", {missingXml, "Port:7", job}, "", "", "", "", "", false, notThere + missingXml, {}},
        {"missing .txt job file stops too", {missingTxt, job}, "", "", "", "", "", false, notThere + missingTxt, {}},
        {"a job name's extension in capitals", {missingXmlUpper, job}, "", "", "", "", "", false, notThere + missingXmlUpper, {}},
        {"in mixed case", {missingTxtMixed, job}, "", "", "", "", "", false, notThere + missingTxtMixed, {}},
        {"other missing names are ignored", {home.path() + "/nothing.dat", job}, job, "", "", "", "", false, "", {}},
        {"missing measurement file", {job, missingMeasurement, "Port:9"}, job, "", "", "", "", false, "",
         {"The measurement file passed as parameter does not exist.\n\n" + missingMeasurement}},
        {"a folder is refused", {folder, measurement}, "", "", "", "", "", false, aFolder + folder, {}},
        {"a folder named like a job file is refused", {xmlFolder}, "", "", "", "", "", false, aFolder + xmlFolder, {}},
        {"a FIFO is refused, never read", {fifo}, "", "", "", "", "", false,
         "ERROR\tThe jobfile passed as parameter is not a regular file. " + fifo, {}},
        {"a folder after the job is no measurement file", {job, folder}, job, "", "", "", "", false, "",
         {"The measurement file passed as parameter is a folder.\n\n" + folder}},
        {"a FIFO after the job is no measurement file", {job, fifo}, job, "", "", "", "", false, "",
         {"The measurement file passed as parameter is not a regular file.\n\n" + fifo}},
        {"target identification", {"-targetidentification", "IP:h"}, "", "", "", "h", "9760", true, "", {}},
        {"options after the job file", {job, "Port:4", "IP:a:1", measurement}, job, measurement, "4", "a", "1",
         false, "", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        // Without this, the boxes of earlier rows would be compared with this row's list.
        boxes.clear();
        const CommandLine line = read(bytesOf(row.arguments));
        EXPECT_EQ(line.jobFile, row.jobFile);
        EXPECT_EQ(line.measurementFile, row.measurementFile);
        // Also shows that reading stops at a refused file: Port:7 after missing.xml and Port:9
        // after missing.bin both leave the port empty, while Port:4 after a good job is taken.
        EXPECT_EQ(line.port, row.port);
        EXPECT_EQ(line.ipAddress, row.ipAddress);
        EXPECT_EQ(line.ipPort, row.ipPort);
        EXPECT_EQ(line.targetIdentification, row.targetIdentification);
        // The refusal is optional, so it is tested before it is dereferenced, and none counts as
        // empty text. outputLine() ends in a line end that the rows leave out; it is added back
        // here.
        EXPECT_EQ(line.refusedJob ? QString::fromLocal8Bit(line.refusedJob->outputLine()) : QString(),
                  row.refusedJob.isEmpty() ? QString() : row.refusedJob + "\n");
        // An accepted job, a refused job or target identification puts the program in command line
        // mode. A port or an address alone does not: the row with just Port:3 expects false.
        EXPECT_EQ(line.commandLineMode(), !row.jobFile.isEmpty() || !row.refusedJob.isEmpty() || row.targetIdentification);
        EXPECT_EQ(boxes, row.boxes);
    }
    // Log lines end in a carriage return and a line feed. A refused file is logged with its cause
    // in brackets before the path.
    const QString log = messageLog();
    EXPECT_TRUE(log.contains(" - Jobfile: " + job + "\r\n"));
    EXPECT_TRUE(log.contains(" - Measurement file: " + measurement + "\r\n"));
    EXPECT_TRUE(log.contains(" - Jobfile (does not exist): " + missingXml + "\r\n"));
    EXPECT_TRUE(log.contains(" - Jobfile (a folder): " + folder + "\r\n"));
    EXPECT_TRUE(log.contains(" - Measurement file (does not exist): " + missingMeasurement + "\r\n"));
}

// A measurement file that cannot be judged is kept as refused, its cause and path on one line: the
// run it came with ends on it instead of measuring afresh.
TEST_F(CommandLineTest, ARefusedMeasurementIsKeptWithItsCause)
{
    const QString folder = home.path() + "/given.cxf";
    ASSERT_TRUE(QDir().mkpath(folder));
    // The cause is written once per row and used for both the box and the kept line.
    const struct {
        QString given;
        QString cause;
    } rows[] = {
        {home.path() + "/typo.cxf", "The measurement file passed as parameter does not exist."},
        {folder, "The measurement file passed as parameter is a folder."},
    };
    for (const auto& row : rows) {
        boxes.clear();
        // The job goes first, since the first plain path is read as the job; given alone, the
        // folder would be refused as a job file instead.
        const CommandLine line = read(bytesOf({job, row.given}));
        EXPECT_EQ(line.jobFile, job);
        EXPECT_TRUE(line.measurementFile.isEmpty());
        // The box separates cause and path by an empty line, the ERROR line further down by one
        // blank.
        EXPECT_EQ(boxes, QStringList{row.cause + "\n\n" + row.given});
        ASSERT_TRUE(line.refusedMeasurement);
        EXPECT_EQ(line.refusedMeasurement->outputLine(), ("ERROR\t" + row.cause + " " + row.given + "\n").toUtf8());
    }
    // The counterpart: a measurement file that can be read must leave no refusal behind, or a good
    // run would end on it.
    EXPECT_FALSE(CommandLine::parse(bytesOf({job, measurement})).refusedMeasurement);
    EXPECT_TRUE(messageLog().contains(" - Measurement file (a folder): " + folder + "\r\n"));
}

TEST_F(CommandLineTest, UnreadableFilesAreReported)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    // The file still exists and is a regular file, so the missing read permission is the one cause
    // left for refusing it.
    QFile::setPermissions(job, QFileDevice::WriteOwner);
    const CommandLine line = read(bytesOf({job, other}));
    EXPECT_TRUE(boxes.isEmpty()) << "a refused job ends its run at once";
    ASSERT_TRUE(line.refusedJob);
    EXPECT_EQ(line.refusedJob->outputLine(),
              ("ERROR\tNo read permission for the jobfile passed as parameter. " + job + "\n").toUtf8());
    EXPECT_TRUE(line.jobFile.isEmpty());

    // The job has to be readable again first, because a refused job would stop the reading before
    // the measurement file is reached.
    QFile::setPermissions(job, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile::setPermissions(measurement, QFileDevice::WriteOwner);
    const CommandLine measured = read(bytesOf({job, measurement}));
    const QString cause = "No read permission for the measurement file passed as parameter.";
    EXPECT_EQ(boxes, QStringList{cause + "\n\n" + measurement});
    ASSERT_TRUE(measured.refusedMeasurement);
    EXPECT_EQ(measured.refusedMeasurement->outputLine(), ("ERROR\t" + cause + " " + measurement + "\n").toUtf8());
}

// Names are the file system's bytes: a job whose name is no UTF-8 is found and read all the same, and
// a refusal names it byte for byte.
TEST_F(CommandLineTest, NamesThatAreNotTextAreFound)
{
    const QByteArray folder = QFile::encodeName(home.path());
    // In UTF-8 the byte E9 opens a three-byte character, but a dot follows, so the name is no
    // valid text. The dot also ends the hex escape, not being a hex digit.
    const QByteArray name = folder + "/caf\xe9.xml";
    const QByteArray content = "<Job>the job's own bytes</Job>";
    {
        QFile file(QFile::decodeName(folder) + "/written");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Qt takes names as text and could not write this one, so the file is created under an
    // ordinary name and renamed through the C library.
    ASSERT_EQ(::rename(QFile::encodeName(home.path() + "/written").constData(), name.constData()), 0);
    const CommandLine line = read({"IP:h", name, QFile::encodeName(measurement)});
    EXPECT_FALSE(line.refusedJob);
    EXPECT_EQ(line.job.readAll(), content) << "read from the descriptor, no name needed";
    // Two forms of one name: jobFile is the decoded text, which need not encode back to the same
    // bytes, and givenJob holds the bytes as given. Output that must name the file exactly needs
    // the second.
    EXPECT_EQ(line.jobFile, QFile::decodeName(name)) << "the name as the program reads it";
    EXPECT_EQ(line.givenJob, name);
    EXPECT_EQ(line.measurementFile, measurement);

    const QByteArray missing = folder + "/na\xefve.xml";
    const CommandLine refused = CommandLine::parse({missing});
    ASSERT_TRUE(refused.refusedJob);
    EXPECT_EQ(refused.refusedJob->outputLine(), "ERROR\tThe jobfile passed as parameter does not exist. " + missing + "\n");
    // The test's home goes through Qt, which cannot name this file either.
    ::unlink(name.constData());
}

// What the command line checked is what the run reads: a file put under the job's or the
// measurement's name afterwards (another file, a FIFO nobody writes to) is never opened.
TEST_F(CommandLineTest, GivenFilesAreReadFromTheDescriptorThatWasChecked)
{
    const QByteArray jobBytes = "<Job>checked</Job>";
    const QByteArray measured = "<cc:CxF>checked</cc:CxF>";
    // The fixture left both files empty; they get known contents before parse, so that old and new
    // contents can be told apart later.
    for (const auto& [path, bytes] : {std::pair{job, jobBytes}, std::pair{measurement, measured}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const CommandLine line = CommandLine::parse(bytesOf({job, measurement}));
    ASSERT_TRUE(line.job.isOpen());
    ASSERT_TRUE(line.measurement.isOpen());
    // Removing a file takes away its name, while an open descriptor keeps its contents within
    // reach. The checks below rely on that.
    ASSERT_TRUE(QFile::remove(job));
    ASSERT_EQ(::mkfifo(QFile::encodeName(job).constData(), 0600), 0);
    ASSERT_TRUE(QFile::remove(measurement));
    {
        QFile other(measurement);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("another file");
    }
    const CommandLine copy = line; // copies share the file; each reads it whole
    EXPECT_EQ(line.job.readAll(), jobBytes);
    // The second whole read through the shared file gives the same bytes, so readAll must not
    // depend on where the first read stopped.
    EXPECT_EQ(copy.job.readAll(), jobBytes);
    EXPECT_EQ(line.measurement.readAll(), measured);
    // The contents are 24 bytes long and the limit is 23: the result is nothing at all, not the
    // first 23 bytes.
    EXPECT_FALSE(line.measurement.readAll(measured.size() - 1)) << "more than the limit";
    EXPECT_FALSE(CheckedFile().readAll());
    ::unlink(QFile::encodeName(job).constData());
}

// One rule for what names a job file, for every reader.
TEST_F(CommandLineTest, AJobFileIsNamedXmlOrTxtInAnyCase)
{
    // The last extension decides: a.xml.bak is no job file, and axml has no dot and so no
    // extension.
    const struct {
        const char* name;
        JobFileForm form;
    } rows[] = {
        {"/j/a.xml", JobFileForm::Version4}, {"/j/JOB.XML", JobFileForm::Version4}, {"a.Xml", JobFileForm::Version4},
        {"/j/a.txt", JobFileForm::Version3}, {"Typo.Txt", JobFileForm::Version3}, {"B.TXT", JobFileForm::Version3},
        {"/j/a.xml.bak", JobFileForm::None},  {"/j/axml", JobFileForm::None},      {"/j/a.cxf", JobFileForm::None},
        {"", JobFileForm::None},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(jobFileFormOf(QString::fromUtf8(row.name)), row.form) << row.name;
        // The yes-or-no question has to agree with the form: true for Version3 and Version4, false
        // for None.
        EXPECT_EQ(isJobFileName(QString::fromUtf8(row.name)), row.form != JobFileForm::None) << row.name;
    }
}

// A line names the job as given, byte for byte, whatever its name holds and however the line folds
// into one; the program's own reading of a name that is no text never shows.
TEST_F(CommandLineTest, ALineNamesTheJobAsGiven)
{
    const struct {
        const char* title;
        QByteArray given;
    } rows[] = {
        {"a byte that is no UTF-8", "/data/caf\xe9.xml"},
        {"blanks that a folded line would lose", "/data/two  blanks\t.xml"},
        {"a line end", "/data/line\nend.xml"},
        {"plain", "run/J.XML"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.title);
        const QString shown = QFile::decodeName(row.given);
        // The name stands in the text twice, and the text around it has a line break and double
        // blanks of its own. Folding may shrink those, "measured:\n  no  unit" becoming "measured:
        // no unit", but must leave the blanks inside the name alone.
        const QString failure = QStringLiteral("The job %1 was not measured:\n  no  unit at %1.").arg(shown);
        // A line end is the one thing replaced in a name, as the result must stay on one line:
        // "/data/line\nend.xml" shows as "/data/line end.xml".
        const QByteArray oneLine = QByteArray(row.given).replace('\n', ' ');
        EXPECT_EQ(ErrorLine::naming(failure, row.given),
                  "ERROR\tThe job " + oneLine + " was not measured: no unit at " + oneLine + ".\n");
        // ErrorLine::of is not handed a name and takes it from GivenJob, so once the name is set
        // here both functions must give the same line.
        GivenJob::set(row.given);
        EXPECT_EQ(GivenJob::text(), shown);
        EXPECT_EQ(ErrorLine::of(failure), ErrorLine::naming(failure, row.given));
        // The given job is kept between calls. Clearing it keeps this row's name out of the next
        // row and out of the check after the loop, which expects plain folding with no job set.
        GivenJob::set({});
    }
    EXPECT_EQ(ErrorLine::of(QStringLiteral("The target identification:  no sheet.")),
              "ERROR\tThe target identification: no sheet.\n");
}
