// The measure-target page in a test wizard: a two-page chart measured on the simulator's T50 over
// TCP, the crash backup kept or resumed on entry, loading files, the re-measure choice, rotation
// and the read-only viewer.
#include "MeasureTargetFixture.h"
#include "analyzer/DualColorTable.h"
#include "chart/measuring/GStepMeasureTarget.h"
#include "chart/measuring/InterruptedMeasurement.h"
#include "chart/measuring/MeasuringLines.h"
#include "chart/measuring/RemeasurePageOptionsDlg.h"
#include "evaluation/TargetUtil.h"
#include "evaluation/core/ReferenceFile.h"
#include "foundation/Constants.h"
#include "foundation/LinkLoss.h"
#include "foundation/PromptService.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"
#include "jobs/Job.h"
#include "support/SimulatorFixture.h"

#include <kandrel/dark.h>
#include <kandrel/errors.h>
#include <kandrel/library.h>
#include <kandrel/link.h>
#include <kandrel/records.h>
#include <kandrel/session.h>
#include <kandrel/settings.h>
#include <kandrel/table.h>
#include <kandrel/target.h>

#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>

#include <cstdio>
#include <memory>

using tessora::test::ConnectSimulatedTable;
using tessora::test::SimulatorProcess;

namespace {

TEST_F(GStepMeasureTargetTest, TwoPageJobMeasuredOnTheSimulatorOverTcp)
{
    SimulatorProcess sim("t50");
    ASSERT_TRUE(ConnectSimulatedTable(sim));
    makeJob(2);
    window->show();
    page()->resize(1113, 789);
    page()->show();

    // The page is entered before the instrument is there; the job's reload through its temporary
    // file keeps the sheet's corners, and Start begins page 1.
    window->instrument.connected = false;
    page()->enterStep();
    EXPECT_EQ(asked.value(0), "Please connect the instrument.");
    const ZudiruvTarget& r = *page()->chart->record();
    const int xs[4] = {1000, 3000, 3000, 1000}, ys[4] = {500, 500, 2500, 2500};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(r.Corner_X[k], xs[k]);
        EXPECT_EQ(r.Corner_Y[k], ys[k]);
    }
    window->instrument.connected = true;
    page()->ui.pushButtonStart->click();
    EXPECT_EQ(page()->ui.labelProgressInfo->text(), "Starting measurement...");
    EXPECT_EQ(page()->ui.tabWidgetMain->count(), 2);
    ASSERT_TRUE(waitForLabel("Measurement of page 1 is completed. Insert Page 2 and press \"Start\" to continue."))
        << page()->ui.labelProgressInfo->text().toStdString();
    EXPECT_EQ(page()->ui.tabWidgetMain->currentIndex(), 1);
    EXPECT_TRUE(page()->ui.pushButtonStart->isEnabled());
    page()->ui.tabWidgetMain->setCurrentIndex(0);
    QCoreApplication::processEvents();
    {
        // Measured colours, not the paper: the patch lies on the chart.
        const ZudiruvData& p = page()->chart->record()->Row_Table[4][3];
        EXPECT_LT(p.Lab_L, 80.0);
        EXPECT_EQ(page()->chart->pageTable(0)->cell(3, 4)->reference, page()->chart->patchColor(p, nullptr, Qt::black));
    }
    shoot("measure-target-page1.png");

    // Page 1 again, now full: the page asks before its data are overwritten; No starts nothing.
    asked.clear();
    answer = QMessageBox::No;
    page()->targetPositioned = true;
    page()->ui.pushButtonStart->click();
    EXPECT_EQ(asked, QStringList{"The selected page has already been measured. Are you sure you want overwrite the existing data?"});
    EXPECT_FALSE(page()->measureThread->isRunning());
    EXPECT_TRUE(page()->ui.pushButtonStart->isEnabled());
    EXPECT_FALSE(page()->ui.pushButtonCancel->isEnabled());
    EXPECT_EQ(page()->ui.labelProgressInfo->text(),
              "Measurement of page 1 is completed. Insert Page 2 and press \"Start\" to continue.");
    // A command-line run has nobody to answer: it ends with exit code 1 and starts nothing.
    asked.clear();
    wizard->commandLineRun = true;
    page()->targetPositioned = true;
    page()->ui.pushButtonStart->click();
    EXPECT_TRUE(asked.isEmpty()) << asked.join('|').toStdString();
    EXPECT_EQ(window->exitCodes, std::vector<int>{1});
    EXPECT_FALSE(page()->measureThread->isRunning());
    wizard->commandLineRun = false;
    page()->ui.tabWidgetMain->setCurrentIndex(1);

    page()->targetPositioned = true;
    page()->ui.pushButtonStart->click();
    ASSERT_TRUE(waitForLabel("Measurement successfully completed.")) << page()->ui.labelProgressInfo->text().toStdString();
    EXPECT_TRUE(page()->complete);
    EXPECT_TRUE(QFileInfo::exists(backup())) << "kept until the measurement is saved";

    // A folder that cannot be written (a file stands where it should be: tests run as root): both
    // saves fail and keep the backup and the name of the measured job.
    QFile blocker(home.path() + "/blocked");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(page()->saveMeasurementBinary(home.path() + "/blocked/sub", "two-pages", "bin"));
    EXPECT_FALSE(page()->saveMeasurementFile(home.path() + "/blocked/sub", "two-pages", "txt"));
    EXPECT_TRUE(QFileInfo::exists(backup()));
    QProcess ini;
    ini.start("/usr/bin/python3", {"-c", "import configparser,sys\nc=configparser.ConfigParser()\nc.read(sys.argv[1])\n"
                                         "print(c['General']['CurrentMeasureJob'])",
                                   Utils::GetSettingsFilePath()});
    ASSERT_TRUE(ini.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(ini.readAllStandardOutput()).trimmed(), "Chart job");

    // The export with its CxF3 document, valid against the schema.
    const QString saved = home.path() + "/saved";
    page()->chart->record()->Save_CxF = 1;
    ASSERT_TRUE(page()->saveMeasurementFile(saved, "two-pages", "txt"));
    EXPECT_FALSE(QFileInfo::exists(backup())) << "a successful export removes the backup";
    const QStringList cxf = QDir(saved).entryList({"*.cxf", "*.CxF", "*.CXF"}, QDir::Files);
    ASSERT_EQ(cxf.size(), 1) << QDir(saved).entryList().join(' ').toStdString();
    QProcess lint;
    lint.setProcessChannelMode(QProcess::MergedChannels);
    lint.start("xmllint", {"--noout", "--schema", QStringLiteral(TESSORA_SHARED_DIR) + "/data/schemas/CxF3_Core.xsd",
                           saved + "/" + cxf[0]});
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAll().toStdString();

    // The saved native file: every patch of both pages carries its integration-time word.
    ASSERT_TRUE(page()->saveMeasurementBinary(saved, "two-pages", "bin"));
    const QString script = "import struct,sys\n"
                           "b=open(sys.argv[1],'rb').read()\n"
                           "w=[struct.unpack_from('<I',b,2000+20688+k*15120+5776)[0] for k in range(200)]\n"
                           "print(sum(1 for v in w if v!=0), len(b))\n";
    QProcess python;
    python.start("/usr/bin/python3", {"-c", script, saved + "/two-pages.bin"});
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(QString::fromLatin1(python.readAllStandardOutput()).trimmed(), "200 " + QString::number(2000 + 20688 + 200 * 15120));
    Zudiruv_CloseTcpConnection();
}

// Patches measured far from their reference's colour are marked, and the page says what the marks
// mean: every reference patch here is a strong orange, which the simulator's patches of other hues
// are far from.
TEST_F(GStepMeasureTargetTest, MarkedPatchesGetTheirLegend)
{
    SimulatorProcess sim("t50");
    ASSERT_TRUE(ConnectSimulatedTable(sim));
    makeJob(1);
    QByteArray reference = "CGATS.17\r\nNUMBER_OF_FIELDS 4\r\nBEGIN_DATA_FORMAT\r\nSAMPLE_ID LAB_L LAB_A LAB_B\r\n"
                           "END_DATA_FORMAT\r\nNUMBER_OF_SETS 100\r\nBEGIN_DATA\r\n";
    for (int i = 1; i <= 100; ++i)
        reference += QByteArray::number(i) + " 60 90 90\r\n";
    reference += "END_DATA\r\n";
    QFile file(Utils::GetReferencesFolder(Utils::ChartKind) + "/orange.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reference);
    file.close();
    std::snprintf(wizard->job->target->Reference_File_Name, sizeof wizard->job->target->Reference_File_Name,
                  "References\\orange.txt");
    window->show();
    page()->enterStep();
    ASSERT_TRUE(page()->chart->hasReferenceData());
    EXPECT_FALSE(page()->ui.labelMarkerLegend->isVisibleTo(page()));
    page()->targetPositioned = true;
    page()->ui.pushButtonStart->click();
    ASSERT_TRUE(waitForLabel("Measurement successfully completed.")) << page()->ui.labelProgressInfo->text().toStdString();
    ASSERT_TRUE(page()->chart->hasMarkedPatches());
    EXPECT_TRUE(page()->ui.labelMarkerLegend->isVisibleTo(page()));
    EXPECT_TRUE(page()->ui.labelMarkerLegend->text().contains("measured colour far from the reference colour"));
    int marked = 0;
    const DualColorTable* table = page()->chart->pageTable(0);
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 10; ++column)
            if (table->cell(column, row)->outOfTolerance) {
                ++marked;
                EXPECT_TRUE(table->cell(column, row)->toolTip.contains("Red triangle: the measured colour is far from"));
            }
    EXPECT_GT(marked, 0);
    EXPECT_LT(marked, 100) << "patches of the reference's own hue are not marked";
    shoot("measure-target-marked.png");
}

TEST_F(GStepMeasureTargetTest, BackupOnEntryIsKeptUnderAbortedMeasurementsWhenDeclined)
{
    makeJob(1);
    window->instrument.connected = false; // nothing starts after the question
    QDir().mkpath(Utils::GetChartFolder() + "/Measurements");
    writeBackup(Utils::GetChartFolder() + "/Measurements/currentMeasurement.bin", 3,
                "<Job><JobName>../../x</JobName></Job>", "March 5, 2024  14:07");
    const QString original = home.path() + "/original.bin";
    ASSERT_TRUE(QFile::copy(Utils::GetChartFolder() + "/Measurements/currentMeasurement.bin", original));
    answer = QMessageBox::No;
    page()->enterStep();
    ASSERT_TRUE(asked.contains(Question));
    EXPECT_FALSE(QFileInfo::exists(backup()));
    const QStringList kept = QDir(folder() + "/AbortedMeasurements").entryList(QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0], "aborted measurement-..#2f#..#2f#x-202403051407.bin") << "the name stays inside the folder";
    EXPECT_EQ(QProcess::execute("cmp", {original, folder() + "/AbortedMeasurements/" + kept[0]}), 0);
}

// While the page is shown the library's errors go on to the measuring worker's boxes. One raised while
// no worker runs has no box to go to: it is logged, and stderr (a command-line run's NOTE lines) stays
// clean.
TEST_F(GStepMeasureTargetTest, ALibraryReportWithNoWorkerRunningIsLoggedNotWrittenToStderr)
{
    makeJob(1);
    window->instrument.connected = false; // nothing starts
    page()->enterStep();
    testing::internal::CaptureStderr();
    Zudiruv_Savedark(1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    page()->leaveStep();
    QFile log(Utils::GetDataFolder() + "/Log/" + QDate::currentDate().toString("yyyy-MM-dd") + " ErrorLog.txt");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains(" - Zudiruv error: 0xA002 Actual Spectrum saved as dark! (Kandrel)\r\n"));
}

TEST_F(GStepMeasureTargetTest, AnsweredYesResumesAfterTheLastMeasuredRow)
{
    makeJob(1);
    window->instrument.connected = false;
    QDir().mkpath(Utils::GetChartFolder() + "/Measurements");
    writeBackup(Utils::GetChartFolder() + "/Measurements/currentMeasurement.bin", 3, "", "March 5, 2024  14:07");
    answer = QMessageBox::Yes;
    page()->enterStep();
    EXPECT_TRUE(QFileInfo::exists(backup()));
    EXPECT_TRUE(page()->resumed);
    EXPECT_EQ(page()->chart->record()->Current_Row, 3);
    EXPECT_EQ(page()->chart->record()->Positions_Valid, 1) << "calibrate before the first line";
    EXPECT_TRUE(asked.contains("Please connect the instrument."));
}

// The question on a backup names what cut the measurement off: a run of this page stopped before
// its end, or one whose link was lost while it ran; a backup no run of this program left behind
// keeps the question about the program's own end.
TEST_F(GStepMeasureTargetTest, TheResumeQuestionNamesWhatEndedTheRun)
{
    struct Case {
        const char* what;
        bool thisRun;
        bool linkLost;
        const char* question;
    };
    const Case cases[] = {
        {"stopped", true, false, "The last measurement of this job was stopped before every patch was measured.\n"},
        {"link lost", true, true, "The last measurement of this job was interrupted: the connection to the instrument was lost.\n"},
        {"program ended", false, true, Question},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeJob(1);
        page()->needsRebuild = true;
        window->instrument.connected = false;
        QDir().mkpath(Utils::GetChartFolder() + "/Measurements");
        writeBackup(Utils::GetChartFolder() + "/Measurements/currentMeasurement.bin", 3, "", "March 5, 2024  14:07");
        // A loss noted before the run began is not what ended it.
        const QDateTime started = QDateTime::currentDateTime().addSecs(c.linkLost ? -5 : 1);
        if (c.thisRun)
            InterruptedMeasurement::noteUnfinishedRun(QStringLiteral("Chart job"), started);
        else
            InterruptedMeasurement::forgetUnfinishedRun();
        if (c.linkLost)
            LinkLoss::noteLost();
        asked.clear();
        answer = QMessageBox::Yes;
        page()->enterStep();
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_TRUE(asked.first().startsWith(QLatin1String(c.question))) << asked.first().toStdString();
        EXPECT_FALSE(c.thisRun && asked.first().contains("force close")) << asked.first().toStdString();
        EXPECT_TRUE(page()->resumed);
    }
}

TEST_F(GStepMeasureTargetTest, ContinuousModeFiveCopiesWithoutAsking)
{
    makeJob(1);
    wizard->job->target->Continuous_Measurement_Mode = 5;
    window->instrument.connected = false;
    QDir().mkpath(Utils::GetChartFolder() + "/Measurements");
    writeBackup(Utils::GetChartFolder() + "/Measurements/currentMeasurement.bin", 2, "", "");
    page()->enterStep();
    EXPECT_FALSE(asked.contains(Question));
    EXPECT_FALSE(QFileInfo::exists(backup()));
    // The writer dates a record without a date, so the copy carries the stamp of the backup's writing.
    const QStringList kept = QDir(folder() + "/AbortedMeasurements").entryList(QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(kept[0].startsWith("aborted measurement--20")) << kept[0].toStdString();
}

TEST_F(GStepMeasureTargetTest, BackupStaysWhenNoCopyCanBeMade)
{
    makeJob(1);
    window->instrument.connected = false;
    const QString measurements = Utils::GetChartFolder() + "/Measurements";
    QDir().mkpath(measurements);
    // A file in the way of the folder: no copy can be written there (tests may run as root, whom a
    // read-only folder does not stop).
    QFile blocker(measurements + "/AbortedMeasurements");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    writeBackup(measurements + "/currentMeasurement.bin", 2, "", "");
    page()->enterStep();
    EXPECT_TRUE(QFileInfo::exists(backup()));
}

TEST(InterruptedMeasurementTables, StampsAndResumePoints)
{
    using InterruptedMeasurement::timeStamp;
    EXPECT_EQ(timeStamp("March 5, 2024  14:07"), "202403051407");
    EXPECT_EQ(timeStamp("December 31, 2025  09:59"), "202512310959");
    EXPECT_EQ(timeStamp("Frimaire 5, 2024  14:07"), "202400051407");
    EXPECT_EQ(timeStamp(""), "");

    ZudiruvTarget t{};
    t.Patches_X = 4;
    t.Patches_Y = 5;
    t.Number_of_Pages = 2;
    ASSERT_EQ(Zudiruv_InitTarget(&t), 1);
    const auto measureRows = [&](int page, int rows) {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < 4; ++c)
                t.Row_Table[(page - 1) * 5 + r][c].Measured = 1;
    };
    measureRows(1, 3);
    auto point = InterruptedMeasurement::resumePoint(t, false);
    EXPECT_EQ(point.page, 1);
    EXPECT_EQ(point.startLine, 3);
    measureRows(1, 5);
    point = InterruptedMeasurement::resumePoint(t, false);
    EXPECT_EQ(point.page, 2);
    EXPECT_EQ(point.startLine, 0);
    Zudiruv_FreeTarget(&t);
}

// Column scans (a T40 in fast mode, every Pivra table) fill the columns from the first one, the one
// next to corner A: line l is column l. Resuming and clearing a cut line both follow that.
TEST(MeasuringLinesTables, ColumnScansFillFromTheFirstColumn)
{
    ZudiruvTarget t{};
    t.Patches_X = 4;
    t.Patches_Y = 5;
    t.Number_of_Pages = 2;
    ASSERT_EQ(Zudiruv_InitTarget(&t), 1);

    struct Kind {
        bool t40, pivra;
        int fast;
        bool columns;
    };
    for (const Kind& k : {Kind{true, false, 1, true}, Kind{true, false, 2, true}, Kind{true, false, 0, false},
                          Kind{false, true, 0, true}, Kind{false, false, 1, false}}) {
        t.Fast_Measuring_Mode = k.fast;
        EXPECT_EQ(MeasuringLines::linesAreColumns(k.t40, k.pivra, t), k.columns) << k.t40 << k.pivra << k.fast;
    }
    t.Fast_Measuring_Mode = 1;
    EXPECT_TRUE(MeasuringLines::linesAreColumns(QStringLiteral("Zudiruv T40"), t));
    EXPECT_TRUE(MeasuringLines::linesAreColumns(QStringLiteral("PIVRA-VQ"), t));
    EXPECT_FALSE(MeasuringLines::linesAreColumns(QStringLiteral("Zudiruv T50"), t));
    // Column scans file line l in the record's column l, as row scans file their patches.
    EXPECT_EQ(MeasuringLines::columnOfLine(t, 0), 0);
    EXPECT_EQ(MeasuringLines::columnOfLine(t, 3), 3);

    const auto measureLines = [&](int page, int lines) {
        for (int line = 0; line < lines; ++line)
            for (int r = 0; r < 5; ++r)
                t.Row_Table[(page - 1) * 5 + r][MeasuringLines::columnOfLine(t, line)].Measured = 1;
    };
    struct Resume {
        int page1Lines, page2Lines;
        int page, startLine;
    };
    for (const Resume& c : {Resume{2, 0, 1, 2}, Resume{1, 0, 1, 1}, Resume{4, 0, 2, 0}, Resume{4, 3, 2, 3}}) {
        for (int row = 0; row < 10; ++row)
            for (int column = 0; column < 4; ++column)
                t.Row_Table[row][column].Measured = 0;
        measureLines(1, c.page1Lines);
        measureLines(2, c.page2Lines);
        const auto point = InterruptedMeasurement::resumePoint(t, true);
        EXPECT_EQ(std::make_pair(point.page, point.startLine), std::make_pair(c.page, c.startLine))
            << c.page1Lines << " " << c.page2Lines;
    }

    // The cut line on one page only: a column of column scans, a row otherwise.
    measureLines(1, 4);
    measureLines(2, 4);
    MeasuringLines::markUnmeasured(t, 2, 1, true);
    MeasuringLines::markUnmeasured(t, 1, 4, false);
    MeasuringLines::markUnmeasured(t, 3, 0, true);  // no such page
    MeasuringLines::markUnmeasured(t, 1, 4, true);  // no such column line
    MeasuringLines::markUnmeasured(t, 1, -1, false); // no line
    for (int page = 1; page <= 2; ++page)
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 4; ++column) {
                const bool cleared = (page == 2 && column == 1) || (page == 1 && row == 4);
                EXPECT_EQ(t.Row_Table[(page - 1) * 5 + row][column].Measured, cleared ? 0 : 1)
                    << "page " << page << " row " << row << " column " << column;
            }
    Zudiruv_FreeTarget(&t);
}

TEST_F(GStepMeasureTargetTest, PageChoiceOnlyInQrModeWithoutAPageNumber)
{
    makeJob(3);
    struct Case {
        bool qr;
        int pages;
        bool parameters;
        bool pageNumber;
        bool needed;
    };
    const Case cases[] = {
        {false, 3, false, false, false}, {true, 1, false, false, false}, {true, 3, false, false, true},
        {true, 3, true, false, true},    {true, 3, true, true, false},
    };
    for (const Case& c : cases) {
        wizard->qrPageTracking = c.qr;
        wizard->job->target->Number_of_Pages = c.pages;
        wizard->stepValues.remove(Constants::QrCodeParametersKey);
        if (c.parameters) {
            QVariantMap parameters{{"JN=", "Chart job"}};
            if (c.pageNumber)
                parameters.insert("PN=", 2);
            wizard->stepValues.insert(Constants::QrCodeParametersKey, parameters);
        }
        EXPECT_EQ(page()->pageChoiceNeeded(), c.needed) << c.qr << c.pages << c.parameters << c.pageNumber;
    }
}

TEST_F(GStepMeasureTargetTest, UpperCaseCxfSuffixIsReadAsNativeAndCxfWithoutLabIsRefused)
{
    makeJob(1);
    window->instrument.connected = false;
    page()->enterStep();
    // A native file under an upper-case suffix.
    const QString native = home.path() + "/m.CXF";
    writeBackup(home.path() + "/m.bin", 10, "", "March 5, 2024  14:07");
    ASSERT_TRUE(QFile::rename(home.path() + "/m.bin", native));
    page()->resumeMeasurement(native);
    EXPECT_EQ(page()->ui.labelProgressInfo->text(), "Measurement file loaded. All patches are measured.");

    // A CxF without Lab: refused before anything is written.
    makeJob(1);
    page()->needsRebuild = true;
    page()->enterStep();
    const QString cxf = home.path() + "/nolab.cxf";
    QFile file(cxf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<cc:CxF xmlns:cc=\"http://colorexchangeformat.com/CxF3-core\"><cc:Resources><cc:ObjectCollection>"
               "<cc:Object ObjectType=\"Target\" Name=\"1\" Id=\"1\"><cc:ColorValues><cc:ColorCMYK>"
               "<cc:Cyan>100</cc:Cyan><cc:Magenta>0</cc:Magenta><cc:Yellow>0</cc:Yellow><cc:Black>0</cc:Black>"
               "</cc:ColorCMYK></cc:ColorValues></cc:Object></cc:ObjectCollection></cc:Resources></cc:CxF>\n");
    file.close();
    asked.clear();
    page()->resumeMeasurement(cxf);
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(asked.last() == "Measurement file does not contain Lab data" || asked.last() == "Error loading measurement file.")
        << asked.last().toStdString();
    const ZudiruvTarget& t = *page()->chart->record();
    for (int c = 0; c < 10; ++c)
        EXPECT_EQ(t.Row_Table[0][c].Measured, 0);
}

TEST_F(GStepMeasureTargetTest, RemeasureDialogDecidesTheStartLine)
{
    makeJob(1);
    page()->prepareMeasuringTarget();
    struct Case {
        int dialog;
        bool remeasure;
        QMessageBox::StandardButton confirm;
        int startLine;
    };
    const Case cases[] = {
        {QDialog::Accepted, false, QMessageBox::Yes, 4}, // continue
        {QDialog::Accepted, true, QMessageBox::Yes, 0},  // re-measure, confirmed
        {QDialog::Accepted, true, QMessageBox::No, 4},   // re-measure, declined
        {QDialog::Rejected, false, QMessageBox::No, 0},  // closed
    };
    for (const Case& c : cases) {
        ZudiruvTarget& t = *page()->chart->record();
        t.Current_Row = 4;
        t.Positions_Valid = 0;
        dialogResult = c.dialog;
        remeasureChoice = c.remeasure;
        answer = c.confirm;
        page()->askStartLine();
        EXPECT_EQ(t.Current_Row, c.startLine) << c.dialog << c.remeasure << c.confirm;
        EXPECT_EQ(t.Positions_Valid, 1);
    }
}

// Next from a page left with patches that have no reading (a cancel, a lost link) never passes the
// measurement on to be saved: it asks to measure them (the page stays, its Start ready for the
// first incomplete page) or to leave the job (Home, nothing saved). A chart whose patches all have
// a reading goes on without a question, also when the cells after its last patch have none.
TEST_F(GStepMeasureTargetTest, NextWithUnmeasuredPatchesOffersToMeasureThemOrToLeaveTheJob)
{
    struct Case {
        const char* what;
        int patches;          // of the chart's 200 cells
        bool lastRowMeasured; // row 10 of page 2
        QMessageBox::StandardButton answer;
        bool asks;
    };
    const Case cases[] = {
        {"measured whole", 200, true, QMessageBox::Retry, false},
        {"the cells after the last patch empty", 190, false, QMessageBox::Retry, false},
        {"a row cut off, measured again", 200, false, QMessageBox::Retry, true},
        {"a row cut off, the job left", 200, false, QMessageBox::Close, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeJob(2);
        wizard->job->target->Number_of_Patches = c.patches;
        page()->needsRebuild = true;
        page()->prepareMeasuringTarget();
        ZudiruvTarget& t = *page()->chart->record();
        for (int row = 0; row < 2 * t.Patches_Y; ++row)
            for (int column = 0; column < t.Patches_X; ++column)
                t.Row_Table[row][column].Measured = row < 2 * t.Patches_Y - 1 || c.lastRowMeasured ? 1 : 0;
        page()->ui.tabWidgetMain->setCurrentIndex(0);
        asked.clear();
        answer = c.answer;
        wizard->lastNavigation = 0;
        wizard->lastMoveBackward = false;
        page()->leaveStep();
        QCoreApplication::processEvents();
        EXPECT_EQ(page()->accepted, !c.asks);
        ASSERT_EQ(asked.size(), c.asks ? 1 : 0) << asked.join(" | ").toStdString();
        if (!c.asks)
            continue;
        EXPECT_TRUE(asked.first().startsWith("Not every patch of this chart has been measured: page 2 is incomplete."))
            << asked.first().toStdString();
        if (c.answer == QMessageBox::Retry) {
            EXPECT_EQ(page()->ui.tabWidgetMain->currentIndex(), 1);
            EXPECT_EQ(page()->ui.labelProgressInfo->text(), "Page 2 is not completely measured. Press 'Start' to measure it.");
            EXPECT_TRUE(page()->ui.pushButtonStart->isEnabled());
            EXPECT_EQ(wizard->lastNavigation, 0) << "the wizard stays";
        } else {
            EXPECT_EQ(wizard->lastNavigation, 3) << "Home leaves the job";
        }
    }
    // Previous leaves without a question.
    asked.clear();
    wizard->lastMoveBackward = true;
    page()->leaveStep();
    EXPECT_TRUE(page()->accepted);
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(GStepMeasureTargetTest, RotateWritesTheJobProperty)
{
    makeJob(1);
    window->instrument.connected = true;
    page()->needsRebuild = true;
    page()->prepareMeasuringTarget();
    page()->ui.checkBoxUpsidedown->setChecked(true);
    QString value;
    ASSERT_TRUE(wizard->job->getValue(Constants::Rotate180Key, value));
    EXPECT_EQ(value, "1");
    EXPECT_TRUE(page()->chart->isMirrored());
    EXPECT_TRUE(page()->chart->pageTable(0)->isRotated());
    // The job file keeps it, as another reader sees it.
    const QString path = home.path() + "/rotated.xml";
    ASSERT_TRUE(wizard->job->save(path, true));
    QProcess xpath;
    xpath.start("xmllint", {"--xpath", "string(/Job/Rotate180)", path});
    ASSERT_TRUE(xpath.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(xpath.readAllStandardOutput()).trimmed(), "1");
    page()->ui.checkBoxUpsidedown->setChecked(false);
    wizard->job->getValue(Constants::Rotate180Key, value);
    EXPECT_EQ(value, "0");
}

TEST_F(GStepMeasureTargetTest, ReadOnlyViewerHasNoButtons)
{
    GStepMeasureTarget viewer(nullptr);
    viewer.resize(700, 400);
    EXPECT_EQ(viewer.ui.labelProgressInfo->text(), "Read only mode");
    auto data = std::make_unique<ReferenceFile>();
    ASSERT_TRUE(data->loadCgatsFromMemory("viewer.txt",
                                          "CGATS.17\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B\n"
                                          "END_DATA_FORMAT\nNUMBER_OF_SETS 6\nBEGIN_DATA\n1 50 60 10\n2 60 -40 30\n"
                                          "3 70 0 0\n4 30 10 -50\n5 90 -5 80\n6 40 40 40\nEND_DATA\n"));
    viewer.showMeasurementData(std::move(data));
    viewer.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(viewer.ui.pushButtonStart->isVisible());
    EXPECT_FALSE(viewer.ui.pushButtonLoad->isVisible());
    EXPECT_FALSE(viewer.ui.pushButtonCancel->isVisible());
    EXPECT_EQ(viewer.ui.tabWidgetMain->count(), 1);
    const QString shots = qEnvironmentVariable("TESSORA_SCREENSHOTS");
    if (!shots.isEmpty())
        viewer.grab().save(shots + "/measure-target-read-only.png");
}

} // namespace
