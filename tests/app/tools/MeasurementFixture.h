// A stored measurement for the load-measurements page: a record of two pages of 6 x 4 patches with
// spectra from 0.02 to 0.92 (from 430 nm on), its CMYK reference in the Chart References folder and
// its native file in the data folder's "A" folder; answers for the page's dialogs and boxes, and
// the independent readers the tests check files with.
#pragma once

#include "../LibraryHome.h"

#include "evaluation/TargetUtil.h"
#include "foundation/PromptService.h"
#include "foundation/RecordText.h"
#include "foundation/Utils.h"

#include "kandrel/records.h"
#include "kandrel/target.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

// Gives each test a filled ZudiruvTarget, the file saved from it and a matching CMYK reference,
// and takes over the prompts. The record is filled before storeRecord runs, because that writes
// whatever the record holds at the moment; a test that changes the record has to call it again.
// Box texts collect in boxes and file requests in requests, while the replies come from answers.
// The static helpers read raw bytes or run outside programs and use no state of the fixture.
class MeasurementFixture : public LibraryHome {
protected:
    static constexpr int Columns = 6, Lines = 4, Pages = 2, Patches = Columns * Lines * Pages;

    void SetUp() override
    {
        LibraryHome::SetUp();
        ASSERT_EQ(Zudiruv_ParseFile(&record, nullptr), 1);
        // The sizes must be in the record before Zudiruv_InitTarget, and Row_Table is filled only
        // after it.
        record.Patches_X = Columns;
        record.Patches_Y = Lines;
        record.Number_of_Pages = Pages;
        record.Number_of_Patches = Patches;
        ASSERT_EQ(Zudiruv_InitTarget(&record), 1);
        for (int page = 0; page < Pages; ++page)
            for (int line = 0; line < Lines; ++line)
                for (int column = 0; column < Columns; ++column) {
                    ZudiruvData& p = record.Row_Table[line + Lines * page][column];
                    const int n = page * Columns * Lines + line * Columns + column;
                    p.Measured = 1;
                    // n makes Lab_L different for each patch, from 20 to 67, so a swapped patch
                    // shows; the last one, n = 47, gets 67, 5 and -2.
                    p.Lab_L = 20 + n;
                    p.Lab_a = n % 7;
                    p.Lab_b = -(n % 5);
                    // The spectrum moves on one step per patch and repeats after 11: patch 0
                    // starts 0.02, 0.11, 0.20, and patch 11 has the same values.
                    for (int k = 0; k < ZUDIRUV_SPECTRUM_COUNT; ++k)
                        p.Spectrum[k] = 0.02 + 0.9 * ((n + k) % 11) / 10.0;
                }
        record.Row_Table[0][0].Spectrum[2] = 0.01; // 400 nm: below the judged range
        Utils::WriteRecordText(record.Reference_File_Name, QStringLiteral("References/press.txt"));
        Utils::WriteRecordText(record.File_Format, QStringLiteral("QUENVARI - Horizontal (default)"));
        Utils::WriteRecordText(record.Job_Text, QStringLiteral("Customer=Press,File_Format=QUENVARI - Horizontal (default),"));
        writeReference(Utils::GetReferencesFolder(Utils::ChartKind));
        folderA = baseFolder() + QStringLiteral("/A");
        folderB = baseFolder() + QStringLiteral("/B");
        ASSERT_TRUE(QDir().mkpath(folderB));
        storeRecord();
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            boxes << m.text;
            return QMessageBox::Ok;
        });
        // Replies are used up in order; with none left the answer is an empty path.
        PromptService::setFileAnswerer([this](const PromptService::FileRequest& request) {
            requests << request;
            return answers.isEmpty() ? QString() : answers.takeFirst();
        });
    }
    void TearDown() override
    {
        // The handlers hold this fixture's address, so they are taken out before it goes away.
        PromptService::setAnswerer({});
        PromptService::setFileAnswerer({});
        Zudiruv_FreeTarget(&record);
    }

    // (Re)writes the record as A/Press.bin.
    void storeRecord()
    {
        QFile::remove(folderA + QStringLiteral("/Press.bin"));
        ASSERT_TRUE(TargetUtil::saveMeasurement(folderA, QStringLiteral("Press"), QStringLiteral("bin"), &record));
        measurement = folderA + QStringLiteral("/Press.bin");
    }

    void writeReference(const QString& folder, const QString& name = QStringLiteral("press.txt"))
    {
        QByteArray text = "CGATS.17\nNUMBER_OF_FIELDS 6\nBEGIN_DATA_FORMAT\nSAMPLE_ID\tSAMPLE_NAME\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\n"
                          "END_DATA_FORMAT\nNUMBER_OF_SETS " + QByteArray::number(Patches) + "\nBEGIN_DATA\n";
        // CMYK_C is i * 2, from 2 to 96, and tells the samples apart; the other three are
        // constant.
        for (int i = 1; i <= Patches; ++i)
            text += QByteArray::number(i) + "\tP" + QByteArray::number(i) + '\t' + QByteArray::number(i * 2) + "\t10\t20\t30\n";
        text += "END_DATA\n";
        QDir().mkpath(folder);
        QFile file(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    static bool writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    }
    // A file that cannot be opened gives the same empty array as an empty one.
    static QByteArray contents(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // With exitCode the caller judges the result; without it a code other than 0 fails the test
    // and shows the program's error output.
    static QString run(const QString& program, const QStringList& arguments, int* exitCode = nullptr)
    {
        QProcess p;
        p.start(program, arguments);
        p.waitForFinished(60000);
        if (exitCode)
            *exitCode = p.exitCode();
        else
            EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    static QString python(const char* script, const QStringList& arguments)
    {
        return run(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + arguments);
    }
    static QString it8dump(const QString& path) { return run(QStringLiteral(IT8DUMP_PATH), {path}); }
    static void expectValidCxf(const QString& path)
    {
        int code = -1;
        // Passing &code keeps run from adding its own failure, so the one below names the file.
        run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"),
                                         QStringLiteral(TESSORA_SHARED_DIR "/data/schemas/CxF3_Core.xsd"), path},
            &code);
        EXPECT_EQ(code, 0) << path.toStdString();
    }

    ZudiruvTarget record{};
    QString folderA, folderB, measurement;
    QStringList boxes;
    QStringList answers;
    QList<PromptService::FileRequest> requests;
};
