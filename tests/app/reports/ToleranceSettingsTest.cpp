// The program's tolerance sets: saved files read back by xmllint, python3 and the report library's
// strict reader; failed saves keep the old file.
#include "reports/ToleranceSettings.h"
#include "vltcore/ToleranceFile.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <sys/stat.h>

namespace {

// Holds the program's tolerance files to one format by reading them back in several independent
// ways. A set is saved into a temporary folder, then checked by outside programs started through
// run(), by the program's own load() and by the report library's strict reader. The remaining
// tests cover what a load does with missing keys and what a failed save leaves behind. The
// constant below leads to the schema and the checking script.
const QString Here = QStringLiteral(TESSORA_SOURCE_DIR "/tests/app/reports");

// Runs a checker; returns its exit code and keeps its output for the failure message.
int run(const QString& program, const QStringList& arguments, QString& output, const QStringList& environment = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Splits "NAME=value" at the first equals sign only, so the value may contain more of them.
    for (const QString& pair : environment)
        env.insert(pair.section('=', 0, 0), pair.section('=', 1));
    process.setProcessEnvironment(env);
    // Error output is merged in, so a checker's complaint reaches the failure message.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Also false when the program cannot be started; -1 then fails the callers' comparison with 0,
    // and output keeps its earlier text.
    if (!process.waitForFinished(30000))
        return -1;
    output = QString::fromUtf8(process.readAll());
    return process.exitCode();
}

// The numbers exercise the format: 1000 must get no thousands separator, 0.126 must round to two
// decimals, and -1.5 must keep its sign.
ToleranceSettings sampleSet()
{
    ToleranceSettings set;
    set.reportTypes = {"FOGRA_PSD", "IDEAllianceDCS_2009"};
    set.averageTotalError = 1000.0f;
    set.maximumTotalError = 0.126f;
    set.grayBalanceError = -1.5f;
    set.colorDistanceFormula = 3;
    return set;
}

} // namespace

TEST(ToleranceSettingsFile, SavedSetsPassTheSchemaAndAnIndependentReader)
{
    // Written under a locale whose decimal separator is a comma; numbers must not follow it.
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    QTemporaryDir dir;
    const QString path = dir.filePath("Press.xml");
    ASSERT_TRUE(sampleSet().save(path));
    // The locale belongs to the whole process, so it is put back before the other checks and tests
    // run.
    std::setlocale(LC_ALL, "C");

    QString output;
    EXPECT_EQ(run("xmllint", {"--noout", "--schema", Here + "/tolerance-set.xsd", path}, output), 0) << output.toStdString();
    // The last entry was not set in sampleSet(), so it shows that an untouched threshold is still
    // written, as 0.00.
    const QStringList expected = {"averageTotalError=1000.00", "maximumTotalError=0.13", "grayBalanceError=-1.50",
                                  "mr_blackpoint=0.00"};
    for (const QString& locale : {QStringLiteral("C.UTF-8"), QStringLiteral("de_DE.UTF-8")})
        EXPECT_EQ(run("/usr/bin/python3", QStringList{Here + "/check_tolerance_set.py", path} + expected, output,
                      {"LC_ALL=" + locale}),
                  0)
            << output.toStdString();
    EXPECT_TRUE(german) << "locales-all is needed for the de_DE check";

    // Both readers agree on the program's file.
    ToleranceSettings program;
    ASSERT_TRUE(program.load(path));
    vltcore::ToleranceRecord library = vltcore::ToleranceRecord::withThreshold(1000.0f);
    ASSERT_TRUE(vltcore::readToleranceFile(QFile::encodeName(path).toStdString(), library, vltcore::ToleranceReading::Strict));
    EXPECT_EQ(program.reportTypes, library.reportTypes);
    EXPECT_EQ(program.colorDistanceFormula, 3);
    EXPECT_EQ(library.colorDistanceFormula, 3);
    // The key's member pointer works on both objects, so one loop compares the same field in each.
    for (const vltcore::ThresholdKey& key : vltcore::ThresholdKeys)
        EXPECT_EQ(program.*key.field, library.*key.field) << key.name.data();
    // The file keeps two decimals, so 0.126 comes back as 0.13.
    EXPECT_FLOAT_EQ(program.maximumTotalError, 0.13f);
}

TEST(ToleranceSettingsFile, EmptySetAndMissingKeys)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Empty.xml");
    ASSERT_TRUE(ToleranceSettings().save(path));
    // Filled with other values beforehand, so that the stale report type can only vanish if load()
    // clears the list.
    ToleranceSettings back(5.0f);
    back.reportTypes = {"stale"};
    ASSERT_TRUE(back.load(path)) << "no report type loads in the program";
    EXPECT_TRUE(back.reportTypes.empty());
    vltcore::ToleranceRecord library = vltcore::ToleranceRecord::withThreshold(1000.0f);
    EXPECT_FALSE(vltcore::readToleranceFile(path.toStdString(), library, vltcore::ToleranceReading::Strict))
        << "the report library refuses a set without report type";

    // A key the file lacks reads as the creator's value.
    QFile file(dir.filePath("NoBlackpoint.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<boost_serialization><settings><reportType>FOGRA_PSD_2022</reportType>"
               "<colorDistanceFormula>4</colorDistanceFormula><mr_whitepoint>1.00</mr_whitepoint></settings></boost_serialization>");
    // Closing writes out the buffered text; the loads below open the file anew.
    file.close();
    // Two sets with different starting values read the same file: the missing mr_blackpoint stays
    // 0 in one and 1000 in the other, while the mr_whitepoint in the file replaces the 1000.
    ToleranceSettings cleared;
    ToleranceSettings thousand(1000.0f);
    ASSERT_TRUE(cleared.load(file.fileName()));
    ASSERT_TRUE(thousand.load(file.fileName()));
    EXPECT_EQ(cleared.mr_blackpoint, 0.0f);
    EXPECT_EQ(thousand.mr_blackpoint, 1000.0f);
    EXPECT_EQ(thousand.mr_whitepoint, 1.0f);
}

TEST(ToleranceSettingsFile, AFailedSaveKeepsTheOldFile)
{
    QTemporaryDir dir;
    EXPECT_FALSE(sampleSet().save(dir.filePath("removed/Press.xml"))) << "into a folder that does not exist";

    const QString path = dir.filePath("Locked.xml");
    ASSERT_TRUE(ToleranceSettings(2.0f).save(path));
    const QString copy = dir.filePath("Locked.copy");
    // Copied before the save is tried, to have the old bytes for the comparison.
    ASSERT_TRUE(QFile::copy(path, copy));
    // Read-only for everyone, while the folder stays writable: the save has to respect the file's
    // own permission and not replace it.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    EXPECT_FALSE(sampleSet().save(path));
    QString output;
    // cmp returns 0 only for identical files, so a truncated or partly written one fails here.
    EXPECT_EQ(run("cmp", {path, copy}, output), 0) << output.toStdString();
}
