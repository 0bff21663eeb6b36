// The recognition files: the centres the device library writes read back, the step's own centres
// and positions files, the chart description (xmllint, in the C locale whatever the user's) and the
// guarded removal of a job's output folder.
#include "../TestHome.h"

#include "chart/camera/RecognitionFiles.h"
#include "foundation/Utils.h"

#include "kandrel/records.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <clocale>
#include <memory>

namespace {

// The three helpers work on raw bytes under the home folder that TestHome supplies, so the tests
// compare exactly what lies on disk. The reading tests write a sample and hand its path to the
// parser. The writing tests call RecognitionFiles and read the result back, and the last test
// builds folders and checks which of them survive a removal.
class RecognitionFilesTest : public TestHome {
protected:
    // Parent folders are made first, so a path several levels down works in a new home. A failed
    // ASSERT ends this helper only, not the test that called it. The file is closed on return, so
    // its content is complete for the next reader.
    static void writeText(const QString& path, const QByteArray& text)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // A file that cannot be opened gives an empty array, just as an empty file does, so compare
    // the result with non-empty text. Line ends are not translated.
    static QByteArray readText(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Takes the first element of that name without attributes or child elements, because the
    // capture stops at the next '<'. A missing element and an empty one both give an empty string,
    // so the caller's table lists only non-empty texts.
    static QString elementText(const QByteArray& xml, const char* name)
    {
        const QRegularExpression element(QStringLiteral("<%1>([^<]*)</%1>").arg(QLatin1String(name)));
        return element.match(QString::fromUtf8(xml)).captured(1);
    }
};

TEST_F(RecognitionFilesTest, CentreLinesOfSixPiecesGiveTheirSecondAndThirdPiece)
{
    const QString path = home.filePath(QStringLiteral("patch_centers.txt"));
    writeText(path, "Patch_no, Pos_x, Pos_y, R, G, B \n"
                    "12,(345),/678, 1,2,3\n"
                    "12,345,678,1,2\n"           // five pieces
                    "1, 10, 20, 0, 0, 0\r\n"
                    "2,x,30,0,0,0\n"             // not a number: 0
                    "3,1,2,3,4,5,6\n");          // seven pieces
    // The brackets and the slash in the first line are dropped, which gives 345 and 678. The
    // header also splits into six pieces and would give (0, 0) if it were read as data, so its
    // absence here shows that it is skipped.
    EXPECT_EQ(readPatchCenters(path), (QList<QPoint>{{345, 678}, {10, 20}, {0, 30}}));
    // The count takes each line after the header whatever its number of pieces: five lines here,
    // of which only three give a centre. The two functions therefore need not agree on the same
    // file.
    EXPECT_EQ(RecognitionFiles::countPatchLines(path), 5);
    EXPECT_TRUE(readPatchCenters(home.filePath(QStringLiteral("none.txt"))).isEmpty());
    EXPECT_EQ(RecognitionFiles::countPatchLines(home.filePath(QStringLiteral("none.txt"))), 0);
}

TEST_F(RecognitionFilesTest, ManualCentresAreRoundedHalfAwayFromZeroAndNeverReplaceAFile)
{
    const QString path = home.filePath(QStringLiteral("Output/image/patch_centers.txt"));
    ASSERT_TRUE(RecognitionFiles::writeManualPatchCenters(path, {{10.5, 20.4}, {-2.5, 7.5}}));
    // -2.5 tells the rounding rules apart: half away from zero gives -3, while adding a half and
    // rounding down would give -2. Each line carries patch number 1 and zero colours.
    EXPECT_EQ(readText(path), QByteArray("Patch_no, Pos_x, Pos_Y, R, G, B\n1,11,20,0,0,0\n1,-3,8,0,0,0\n"));
    EXPECT_EQ(readPatchCenters(path), (QList<QPoint>{{11, 20}, {-3, 8}}));
    // True here means that a file is in place, not that this call wrote it. The new list has one
    // centre, so a count of 2 can only come from the first file.
    ASSERT_TRUE(RecognitionFiles::writeManualPatchCenters(path, {{1, 1}}));
    EXPECT_EQ(RecognitionFiles::countPatchLines(path), 2) << "the existing file stays";
}

TEST_F(RecognitionFilesTest, TheChartDescriptionIsValidXmlWithNumbersInGeneralFormat)
{
    auto target = std::make_unique<ZudiruvTarget>();
    target->Patches_X = 6;
    target->Patches_Y = 4;
    target->Target_Size_X = 210.0;
    target->Target_Size_Y = 297.25;
    // The sizes sit on both sides of the general format's limits with six digits: 0.0004 stays
    // plain and 0.00001 becomes 1e-05, while 1e6 becomes 1e+06.
    target->Patch_Size_X_mm = 0.0004;
    target->Patch_Size_Y_mm = 0.00001;
    target->Separator_Size_X_mm = 1e6;
    target->Separator_Size_Y_mm = 2.5;
    target->ImageSection.resolution = 0.125;
    target->ImageSection.imageWidth = 4000;
    target->ImageSection.imageHeight = 3000;
    for (float& corner : target->ImageSection.frameCorners)
        corner = -1.0f;
    const double affine[6] = {0.0, 8.0, 100.0, 8.0, -0.2, 50.25};
    std::copy(std::begin(affine), std::end(affine), std::begin(target->ImageSection.affineTrans));

    // German writes a decimal comma, so 297.25 would come out as 297,25 if the writer followed the
    // user's locale. Both the C library's locale and Qt's default are switched, since numbers can
    // be formatted through either.
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        SCOPED_TRACE(locale);
        std::setlocale(LC_ALL, locale);
        QLocale::setDefault(QLocale(QString::fromLatin1(locale).section(QLatin1Char('.'), 0, 0)));
        const QString path = home.filePath(QStringLiteral("Input/chart_info.xml"));
        QDir().mkpath(home.filePath(QStringLiteral("Input")));
        ASSERT_TRUE(RecognitionFiles::writeChartInfo(path, *target));
        QProcess xmllint;
        // With --noout xmllint prints only its complaints, and its exit code is 0 when the file
        // parses. If the program cannot be started, waitForFinished returns false and the test
        // ends there.
        xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
        ASSERT_TRUE(xmllint.waitForFinished(30000));
        EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().toStdString();
        const QByteArray xml = readText(path);
        EXPECT_TRUE(xml.startsWith("<?xml version ='1.0' encoding ='UTF-8'?>\n<RecognitionData>\n <NumberPatchesX>6<"))
            << xml.left(80).toStdString();
        const struct {
            const char* element;
            const char* text;
        } rows[] = {
            {"NumberPatchesY", "4"}, {"TargetSizeX", "210"}, {"TargetSizeY", "297.25"}, {"PatchSizeX", "0.0004"},
            {"PatchSizeY", "1e-05"}, {"SeparatorSizeX", "1e+06"}, {"SeparatorSizeY", "2.5"}, {"Resolution", "0.125"},
            {"FrameCorners", "-1 -1 -1 -1 -1 -1 -1 -1"}, {"ImageSizeWeight", "4000"}, {"ImageSizeHeight", "3000"},
            {"AffineMatrix", "0 8 100 8 -0.2 50.25"},
        };
        for (const auto& row : rows)
            EXPECT_EQ(elementText(xml, row.element), QLatin1String(row.text)) << row.element;
    }
    // Both settings hold for the whole process and would otherwise reach the tests that run later.
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
}

TEST_F(RecognitionFilesTest, OnlyAPlainJobNameInsideTheRecognitionFolderLosesItsOutput)
{
    const QString root = Utils::GetChartFolder() + QStringLiteral("/RecognizedTargets");
    // Seen from the RecognizedTargets folder, the job name "../x" leads to this Output folder, so
    // a removal that merely joined the paths would delete the file.
    const QString outside = Utils::GetChartFolder() + QStringLiteral("/x/Output/keep.txt");
    writeText(outside, "mine");
    writeText(RecognitionFiles::centresFile(QStringLiteral("Job1")), "header\n");
    // A job folder that is a link to somewhere else.
    QDir().mkpath(root);
    QDir().mkpath(home.filePath(QStringLiteral("elsewhere/Output")));
    writeText(home.filePath(QStringLiteral("elsewhere/Output/keep.txt")), "mine");
    // The name "Linked" is a plain one and lies inside the folder, so checking the name is not
    // enough: the refusal has to come from where the link leads.
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("elsewhere")), root + QStringLiteral("/Linked")));

    EXPECT_FALSE(RecognitionFiles::removeOutput(QStringLiteral("../x")));
    EXPECT_FALSE(RecognitionFiles::removeOutput(QStringLiteral("..")));
    EXPECT_FALSE(RecognitionFiles::removeOutput(QStringLiteral("Linked")));
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("elsewhere/Output/keep.txt"))));

    EXPECT_TRUE(RecognitionFiles::removeOutput(QStringLiteral("Job1")));
    EXPECT_FALSE(QFile::exists(RecognitionFiles::outputFolder(QStringLiteral("Job1"))));
    // A job without an output folder counts as success, so the result tells only whether old
    // output is still in the way.
    EXPECT_TRUE(RecognitionFiles::removeOutput(QStringLiteral("Job2"))) << "nothing to remove";
}

} // namespace
