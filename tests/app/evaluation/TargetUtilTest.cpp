// The native file from the program's side: the questions about foreign headers, answered through
// the prompt service; saving into missing folders; the companion CxF file of a measurement.
#include "TestHome.h"

#include "evaluation/TargetUtil.h"

#include "foundation/PromptService.h"

#include "evaluationcore/NativeMeasurementFile.h"
#include "evaluationcore/ReferenceFile.h"

#include "kandrel/library.h"
#include "kandrel/target.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstring>

namespace {

// Drives TargetUtil's saving and loading of measurements and checks which questions the user would
// see on the way. The fixture builds a small target and replaces the prompt with a recorder; the
// tests write files below the home folder and load them back. Each question is added to questions,
// and answer decides whether the load goes on, so a test sets answer before loading and reads the
// list afterwards. The two CxF tests use neither: they only look for the file lying beside a
// measurement.
class TargetUtilTest : public TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        // The lambda reads answer when a question comes, not when it is installed, so a test may
        // still change it after SetUp.
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            questions << m.text;
            return answer;
        });
        target.Patches_X = 3;
        target.Patches_Y = 2;
        target.Number_of_Pages = 1;
        target.Number_of_Patches = 6;
        // The dimensions have to be set before this call and agree with each other: 3 x 2 patches
        // on 1 page make 6. The assertion ends SetUp on failure, so the table is not written to
        // unless the target was initialised.
        ASSERT_EQ(Zudiruv_InitTarget(&target), 1);
        target.Row_Table[1][2].Lab_L = 77;
    }
    void TearDown() override
    {
        // The answerer holds this, and gtest destroys the fixture after the test, so it is removed
        // before a later prompt could call into a dead object.
        PromptService::setAnswerer({});
        Zudiruv_FreeTarget(&target);
    }

    // Writes a file whose header is `header` and whose record and patches are the test target's.
    QString writeWithHeader(const QString& header)
    {
        const QString path = home.path() + "/foreign.bin";
        // Saving through NativeMeasurementFile lets the header be any text, while the rest of the
        // file stays valid. EXPECT is used because gtest's ASSERT macros cannot leave a function
        // that returns a value.
        EXPECT_TRUE(NativeMeasurementFile::save(QFile::encodeName(path).toStdString(), target, header.toStdString()));
        return path;
    }

    // The library's own version text as second header line: with it in place that line matches,
    // and only the mismatch under test can raise a question.
    QString line2() const { return QString::fromLatin1(Zudiruv_Get_s_pDllVersion()); }

    ZudiruvTarget target{};
    QStringList questions;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
};

} // namespace

TEST_F(TargetUtilTest, OwnFilesLoadWithoutQuestions)
{
    const QString folder = home.path() + "/new/nested/folder";
    ASSERT_TRUE(TargetUtil::saveMeasurement(folder, "m", "bin", &target));
    ZudiruvTarget loaded{};
    ASSERT_TRUE(TargetUtil::loadMeasurement(folder + "/m.bin", &loaded, false));
    EXPECT_TRUE(questions.isEmpty()) << questions.join("|").toStdString();
    // The value set in SetUp comes back, which shows that the patches were read and not just the
    // header.
    EXPECT_DOUBLE_EQ(loaded.Row_Table[1][2].Lab_L, 77);
    Zudiruv_FreeTarget(&loaded);
    EXPECT_TRUE(TargetUtil::measurementHeaderText().startsWith("Quenvari Tessora\t4.7.19 WIN\r\n"));
}

TEST_F(TargetUtilTest, ForeignHeadersAskOnceForEachMismatch)
{
    // Takes the version out of the program's own header, so the cases follow it: after the tab
    // comes "4.7.19 WIN" and the rest, and the first word of that is "4.7.19".
    const QString version = TargetUtil::measurementHeaderText().section('\t', 1).section(' ', 0, 0);
    struct Case {
        QString header;
        int questions;
        QString first;
    };
    // The first two cases match although a "(b)" stands before the system word or that word is in
    // lower case. The last one differs in both program and library version, hence two questions,
    // the program's first.
    const QList<Case> cases{
        {QString("Quenvari Tessora\t%1 (b) WIN\r\n%2\r\nZudiruvdata Version: 2\r\nx\r\n").arg(version, line2()), 0, ""},
        {QString("Quenvari Tessora\t%1 win\r\n%2\r\nZudiruvdata Version: 2\r\nx\r\n").arg(version.toUpper(), line2()), 0, ""},
        {QString("Quenvari Tessora\t%1 LINUX\r\n%2\r\nZudiruvdata Version: 2\r\nx\r\n").arg(version, line2()), 1,
            "The file was Created under UNIX/Linux"},
        {QString("Quenvari Tessora\t%1 MAC\r\n%2\r\nZudiruvdata Version: 2\r\nx\r\n").arg(version, line2()), 1,
            "The file was Created under Macintosh"},
        {QString("Quenvari Tessora\t%1 UNKNOWN\r\n%2\r\nZudiruvdata Version: 2\r\nx\r\n").arg(version, line2()), 1,
            "The file has an unknown OsVersion"},
        // Without a blank the whole text is the OS word and the version is empty.
        {QString("Quenvari Tessora\t%1\r\n%2\r\nZudiruvdata Version: 2\r\nx\r\n").arg(version, line2()), 1,
            "The file was written under a different Program version:\nFile version: \n"},
        {QString("Quenvari Tessora\t1.0.0 WIN\r\nKandrel Version: 0.1\r\nZudiruvdata Version: 2\r\nx\r\n"), 2,
            "The file was written under a different Program version:\nFile version: 1.0.0"},
    };
    for (const Case& c : cases) {
        // The recorder keeps adding to one list for the whole test, so without this the counts of
        // earlier cases would be included.
        questions.clear();
        ZudiruvTarget loaded{};
        EXPECT_TRUE(TargetUtil::loadMeasurement(writeWithHeader(c.header), &loaded, false)) << c.header.toStdString();
        EXPECT_EQ(questions.size(), c.questions) << c.header.toStdString() << questions.join("|").toStdString();
        if (c.questions) {
            // value(0) gives an empty string for an empty list, so a missing question fails the
            // check instead of reading out of range.
            EXPECT_TRUE(questions.value(0).startsWith(c.first)) << questions.value(0).toStdString();
        }
        Zudiruv_FreeTarget(&loaded);
    }
}

TEST_F(TargetUtilTest, NoStopsReadingAndLeavesTheTargetAlone)
{
    const QString path = writeWithHeader("Quenvari Tessora\t0.0 LINUX\r\nKandrel Version: 0.1\r\nx\r\nx\r\n");
    ZudiruvTarget loaded{};
    // A marker that the refused load must not overwrite. The header differs in program version,
    // system and library version, so the single question counted below shows that the first No
    // ends the reading.
    loaded.Patches_X = 42;
    answer = QMessageBox::No;
    EXPECT_FALSE(TargetUtil::loadMeasurement(path, &loaded, false));
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(loaded.Patches_X, 42);
}

TEST_F(TargetUtilTest, ShortFilesAskAboutTheInvalidHeaderFirstAndThenFail)
{
    const QString path = home.path() + "/short.bin";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One header line and no patch data. The answers are Yes, so reading goes on past the invalid
    // header to the question about LINUX, and the load still has to fail.
    file.write("Quenvari Tessora\t4.7.19 LINUX\r\n");
    file.close();
    ZudiruvTarget loaded{};
    EXPECT_FALSE(TargetUtil::loadMeasurement(path, &loaded, false));
    ASSERT_GE(questions.size(), 2);
    EXPECT_TRUE(questions[0].startsWith("Error: The file has an invalid header."));
    EXPECT_TRUE(questions[1].contains("UNIX/Linux"));
    EXPECT_FALSE(TargetUtil::loadMeasurement(home.path() + "/missing.bin", &loaded, false));
}

TEST_F(TargetUtilTest, CompanionCxfFileIsFoundByItsExactName)
{
    const QString folder = home.path() + "/m";
    QDir().mkpath(folder);
    const QByteArray cxf = "<?xml version=\"1.0\"?><cc:CxF><cc:Resources><cc:ObjectCollection>"
                           "<cc:Object ObjectType=\"Target\" Id=\"A\"><cc:ColorValues><cc:ColorCIELab><cc:L>50</cc:L>"
                           "<cc:a>1</cc:a><cc:b>2</cc:b></cc:ColorCIELab></cc:ColorValues></cc:Object>"
                           "</cc:ObjectCollection></cc:Resources></cc:CxF>";
    auto write = [&](const QString& name) {
        QFile f(folder + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(cxf);
    };
    write("job-1.CXF");
    ReferenceFile upper;
    // Only the upper-case extension exists so far, and that is not accepted as the companion.
    EXPECT_FALSE(TargetUtil::loadCompanionCxf(folder + "/job-1.bin", &upper, "default"));
    write("job-1.cxf");
    ReferenceFile lower;
    EXPECT_TRUE(TargetUtil::loadCompanionCxf(folder + "/job-1.bin", &lower, "QUENVARI - Horizontal (default)"));
    ASSERT_EQ(lower.sets.size(), 1u);
    // The type name passed in decides the class of the rows: with this QUENVARI name they are
    // QuenvariReferenceFileSet objects.
    EXPECT_NE(dynamic_cast<const QuenvariReferenceFileSet*>(lower.sets[0].get()), nullptr);
    EXPECT_FALSE(TargetUtil::loadCompanionCxf(home.path() + "/none/job-1.bin", &lower, "default"));
}

// A measurement named without its extension whose name holds a dot has its own CxF, never the file
// of the name before the dot; that file failing says why, as does a companion that is no CxF.
TEST_F(TargetUtilTest, ADottedMeasurementNameLoadsItsOwnCxfOrSaysWhyNot)
{
    const QString folder = home.path() + "/dotted";
    QDir().mkpath(folder);
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(folder + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    auto lab = [](int l) {
        return "<?xml version=\"1.0\"?><cc:CxF><cc:Resources><cc:ObjectCollection><cc:Object ObjectType=\"Target\" "
               "Id=\"A\"><cc:ColorValues><cc:ColorCIELab><cc:L>" + QByteArray::number(l)
            + "</cc:L><cc:a>1</cc:a><cc:b>2</cc:b></cc:ColorCIELab></cc:ColorValues></cc:Object>"
              "</cc:ObjectCollection></cc:Resources></cc:CxF>";
    };
    // Two valid files that differ in L*. If ".2026" were cut off as an extension, run.cxf would be
    // loaded and labL would be 10 instead of 90.
    write("run.cxf", lab(10));
    write("run.2026.cxf", lab(90));
    ReferenceFile own;
    ASSERT_TRUE(TargetUtil::loadCompanionCxf(folder + "/run.2026", &own, "default"));
    ASSERT_EQ(own.sets.size(), 1u);
    EXPECT_EQ(own.sets[0]->labL, 90);

    const struct {
        QByteArray bytes;
        ReferenceFile::LoadFailure failure;
    } spoilt[] = {{"", ReferenceFile::LoadFailure::Empty},
                  {"\x89PNG\r\n\x1a\n", ReferenceFile::LoadFailure::NotCxf},
                  {"<cc:CxF><cc:L>", ReferenceFile::LoadFailure::NotCxf}};
    // The valid run.cxf still lies in the folder, so a fallback to it would show up as a
    // successful load or a filled set. Each round overwrites run.2026.cxf, since opening with
    // WriteOnly truncates it.
    for (const auto& s : spoilt) {
        write("run.2026.cxf", s.bytes);
        ReferenceFile refused;
        EXPECT_FALSE(TargetUtil::loadCompanionCxf(folder + "/run.2026", &refused, "default")) << s.bytes.constData();
        EXPECT_EQ(refused.loadFailure, s.failure) << s.bytes.constData();
        EXPECT_TRUE(refused.sets.empty()) << "run.cxf is another measurement's";
    }
}
