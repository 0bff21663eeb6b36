// QR texts of target sheets, encoded by qrencode and read back by zbarimg as the camera would see
// them, placed in the record's QR field and checked against a job.
#include "chart/camera/QrCodeReader.h"

#include <kandrel/records.h>

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The text a scanner reads from a QR code made of `text`.
QByteArray throughQrCode(const QByteArray& text)
{
    QTemporaryDir dir;
    const QString png = dir.filePath("code.png");
    QProcess encode;
    encode.start("qrencode", {"-o", png, QString::fromLatin1(text)});
    if (!encode.waitForFinished(60000) || encode.exitCode() != 0)
        return "encode failed";
    QProcess scan;
    scan.start("zbarimg", {"--raw", "-q", png});
    if (!scan.waitForFinished(60000) || scan.exitCode() != 0)
        return "scan failed";
    QByteArray read = scan.readAllStandardOutput();
    while (read.endsWith('\n'))
        read.chop(1);
    return read;
}

struct PageCase {
    const char* code;
    const char* job;
    int pages;
    QrCodeReader::Result result;
    const char* message;
};

class InsertedPage : public ::testing::TestWithParam<PageCase> {};

TEST_P(InsertedPage, IsCheckedAgainstTheJob)
{
    const PageCase& c = GetParam();
    static ZudiruvTarget target; // large; zero-initialised once
    std::memset(&target, 0, sizeof target);
    target.Number_of_Pages = c.pages;
    std::strcpy(target.Job_Name, "Job1");
    const QByteArray read = throughQrCode(c.code);
    ASSERT_EQ(read, QByteArray(c.code));
    std::strncpy(target.Image_QR_Text, read.constData(), sizeof target.Image_QR_Text - 1);

    QrCodeParameters parameters;
    readQrCodeParameters(target.Image_QR_Text, parameters);
    QString message = "untouched";
    EXPECT_EQ(QrCodeReader::checkInsertedPage(&target, parameters, message, QString::fromLatin1(c.job)), c.result);
    EXPECT_EQ(message.toStdString(), c.message);
}

INSTANTIATE_TEST_SUITE_P(Codes, InsertedPage, ::testing::Values(
    PageCase{"JN=Job1%PN=2", "Job1", 3, QrCodeReader::Read, "untouched"},
    PageCase{"JN=Job1%PN=2", "job1", 3, QrCodeReader::OtherJob, "The inserted page belongs to a different job (Job1)."},
    PageCase{"JN=Job1%PN=2", "", 3, QrCodeReader::Read, "untouched"}, // the record's own job name
    PageCase{"JN=Job1%PN=x", "Job1", 3, QrCodeReader::NoPageNumber, "untouched"},
    PageCase{"JN=Job1%PN=x", "Job1", 1, QrCodeReader::Read, "untouched"},
    PageCase{"JN=Job1%PN=0", "Job1", 3, QrCodeReader::NoSuchPage, "The target has no page 0."},
    PageCase{"JN=Job1%PN=4", "Job1", 3, QrCodeReader::NoSuchPage, "The target has no page 4."},
    PageCase{"PN=2", "Job1", 3, QrCodeReader::NoJobName, "The QR-code does not contain a jobname."}));

TEST(QrCodeParameters, KeepTheFieldsTheyFind)
{
    QrCodeParameters parameters;
    ASSERT_TRUE(readQrCodeParameters("JN=Job1%PN=2", parameters));
    QString name;
    int page = 0;
    ASSERT_TRUE(qrCodeJobName(parameters, name));
    ASSERT_TRUE(qrCodePageNumber(parameters, page));
    EXPECT_EQ(name, "Job1");
    EXPECT_EQ(page, 2);

    // Existing entries are overwritten, others stay.
    ASSERT_TRUE(readQrCodeParameters("JN=Other", parameters));
    ASSERT_TRUE(qrCodeJobName(parameters, name));
    EXPECT_EQ(name, "Other");
    EXPECT_TRUE(qrCodePageNumber(parameters, page));

    // A text naming neither field is no code of a target sheet.
    QrCodeParameters none;
    EXPECT_FALSE(readQrCodeParameters("https://example.org", none));
    EXPECT_TRUE(none.isEmpty());
    EXPECT_FALSE(qrCodeJobName(none, name));
    EXPECT_FALSE(qrCodePageNumber(none, page));
}

} // namespace
