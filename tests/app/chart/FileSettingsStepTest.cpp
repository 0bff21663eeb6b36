// The file-settings page's save road on a measured record: names and folders, the exports, the
// log, refusals, the profiler and the colour-QC stand-in.
#include "../TestHome.h"
#include "../wizard/TestWizard.h"

#include "chart/GStepFileSettings.h"
#include "chart/GStepMeasureTarget.h"
#include "ui_GStepFileSettings.h"

#include "evaluation/TargetUtil.h"
#include "foundation/Logs.h"
#include "foundation/PromptService.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"
#include "jobs/Job.h"
#include "wizard/ChartWizard.h"
#include "wizard/MeasuringTargetExport.h"

#include "kandrel/library.h"
#include "kandrel/target.h"
#include "kandrel/records.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <cstring>

namespace {

class SaveWizard : public GBaseWizard {
public:
    explicit SaveWizard(QWidget* mainWindow) : GBaseWizard(mainWindow, QStringLiteral("Chart wizard")) { createSteps(false); }
    void dispatchGEvent(GEvent, QObject*) override {}
    void keyPressed(int, bool) override {}
    GStepMeasureTarget* measure = nullptr;
    GStepFileSettings* files = nullptr;

protected:
    void createSteps(bool) override
    {
        addStep(measure = new GStepMeasureTarget(this), AllModes);
        addStep(files = new GStepFileSettings(this), AllModes);
    }
};

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class FileSettingsStepTest : public TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        static const bool initialised = (Zudiruv_InitLibrary_d(1), true);
        (void)initialised;
        QDir().mkpath(Utils::GetDataFolder());
        window = std::make_unique<TestMainWindow>();
        wizard = new SaveWizard(window.get());
        window->stack->addWidget(wizard);
        wizard->jobKind = 3;
        auto* job = new Job(Utils::GetChartFolder() + QStringLiteral("/Template"));
        job->name = QStringLiteral("Press");
        job->kind = Utils::ChartKind;
        ZudiruvTarget* t = Job::allocateTarget();
        t->Zudiruv_xy_version = 2;
        t->Patches_X = 10;
        t->Patches_Y = 5;
        t->Number_of_Pages = 1;
        t->Number_of_Patches = 50;
        t->Current_Page = 1;
        t->Save_Lab = 1;
        std::strcpy(t->File_Format, "QUENVARI - Horizontal (default)");
        std::strcpy(t->Reference_File_Name, "References/press.txt");
        job->setTarget(t);
        wizard->job = job;
        wizard->ownsJob = true;
        wizard->jobSelected = true;
        writeReference(false);

        // The measure page holds the measured record.
        wizard->measure->prepareMeasuringTarget();
        ASSERT_NE(wizard->measure->measuringRecord(), nullptr);
        ZudiruvTarget& measured = *wizard->measure->measuringRecord();
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 10; ++c) {
                ZudiruvData& p = measured.Row_Table[r][c];
                p.Measured = 1;
                p.Lab_L = 20 + (r * 10 + c);
                for (int k = 0; k < ZUDIRUV_SPECTRUM_COUNT; ++k)
                    p.Spectrum[k] = 0.01 * (r * 10 + c) + 0.001 * k;
            }

        folder = home.filePath(QStringLiteral("measurements"));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(activateMeasurementLog(QStringLiteral("run.log")));
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            boxes << m.text;
            kinds << m.kind;
            return QMessageBox::Ok;
        });
    }
    void TearDown() override
    {
        deactivateMeasurementLog();
        PromptService::setAnswerer({});
        window.reset();
    }

    // A CMYK (or RGB) reference of 50 rows.
    void writeReference(bool rgb)
    {
        QByteArray text = "CGATS.17\nNUMBER_OF_FIELDS " + QByteArray(rgb ? "5" : "6") + "\nBEGIN_DATA_FORMAT\nSAMPLE_ID\t"
            + (rgb ? "RGB_R\tRGB_G\tRGB_B" : "CMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K") + "\nEND_DATA_FORMAT\nNUMBER_OF_SETS 50\nBEGIN_DATA\n";
        for (int i = 1; i <= 50; ++i)
            text += QByteArray::number(i) + '\t' + QByteArray::number(i * 2) + "\t10\t20" + (rgb ? "" : "\t30") + '\n';
        text += "END_DATA\n";
        const QString references = Utils::GetReferencesFolder(3);
        QDir().mkpath(references);
        QFile file(references + QStringLiteral("/press.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    // Enters the page, types the name and folder, and leaves it forward.
    bool save(const QString& name, const QString& inFolder)
    {
        wizard->files->enterStep();
        wizard->files->form()->lineEditJobName->setText(name);
        wizard->files->form()->lineEditMeasurementPath->setText(inFolder);
        wizard->lastMoveBackward = false;
        wizard->files->leaveStep();
        return wizard->files->accepted;
    }
    QString log() const { return QString::fromLatin1(contents(measurementLogPath())); }

    std::unique_ptr<TestMainWindow> window;
    SaveWizard* wizard = nullptr; // owned by the window's page stack
    QString folder;
    QStringList boxes;
    QList<PromptService::Kind> kinds;
};

TEST_F(FileSettingsStepTest, SavesAPlainNameWithItsExportsAndLogsIt)
{
    ASSERT_TRUE(save(QStringLiteral("run"), folder)) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(wizard->files->lastSavedFile, folder + QStringLiteral("/run.txt"));
    for (const char* suffix : {".lab.txt", ".bin", ".cie", ".CIE.txt"})
        EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/run") + QLatin1String(suffix))) << suffix << " in " << QDir(folder).entryList().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("Measurement=OK")));
    EXPECT_TRUE(log().contains(QStringLiteral("Output_File_Name=") + folder + QStringLiteral("/run.txt")));
}

TEST_F(FileSettingsStepTest, ATypedPathGivesFolderNameAndExtension)
{
    const QString other = home.filePath(QStringLiteral("other"));
    ASSERT_TRUE(save(other + QStringLiteral("/run.lab.txt"), folder));
    EXPECT_EQ(wizard->files->lastSavedFile, other + QStringLiteral("/run.lab.txt"));
    EXPECT_TRUE(QFile::exists(other + QStringLiteral("/run.lab.txt")));
    EXPECT_TRUE(QFile::exists(other + QStringLiteral("/run.bin")));
}

TEST_F(FileSettingsStepTest, AnExistingNativeFileGivesTheNextFreeName)
{
    ASSERT_TRUE(save(QStringLiteral("run"), folder));
    ASSERT_TRUE(save(QStringLiteral("run"), folder));
    EXPECT_EQ(wizard->files->lastSavedFile, folder + QStringLiteral("/run-1.txt"));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/run-1.bin")));
}

TEST_F(FileSettingsStepTest, AnOnyxLayoutWritesNoExport)
{
    wizard->files->enterStep();
    wizard->files->form()->comboBoxFileFormat->setCurrentIndex(
        wizard->files->form()->comboBoxFileFormat->findText(QStringLiteral("Onyx"), Qt::MatchContains));
    ASSERT_NE(wizard->files->form()->comboBoxFileFormat->currentIndex(), -1);
    wizard->files->form()->lineEditJobName->setText(QStringLiteral("run"));
    wizard->files->form()->lineEditMeasurementPath->setText(folder);
    wizard->lastMoveBackward = false;
    wizard->files->leaveStep();
    EXPECT_TRUE(wizard->files->accepted);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/run.bin")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/run.cie")));
}

TEST_F(FileSettingsStepTest, AFolderThatCannotBeWrittenRefusesWithACriticalBoxAndLogsNoSuccess)
{
    const QString blocked = home.filePath(QStringLiteral("blocked"));
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)); // a file where the folder should be
    file.close();
    EXPECT_FALSE(save(QStringLiteral("run"), blocked + QStringLiteral("/measurements")));
    ASSERT_FALSE(kinds.isEmpty());
    EXPECT_EQ(kinds.last(), PromptService::Kind::Critical);
    EXPECT_FALSE(log().contains(QStringLiteral("Measurement=OK")));
    EXPECT_TRUE(wizard->files->lastSavedFile.isEmpty());
}

TEST_F(FileSettingsStepTest, RefusesBadFoldersAndEmptyNames)
{
    EXPECT_FALSE(save(QStringLiteral("run"), folder + QStringLiteral("/a|b")));
    EXPECT_EQ(boxes.value(0), QStringLiteral("No special characters are allowed for measurement path."));
    EXPECT_TRUE(wizard->files->inputError);
    EXPECT_FALSE(save(QStringLiteral("  "), folder));
    EXPECT_EQ(boxes.value(1), QStringLiteral("Please type a job name."));
}

TEST_F(FileSettingsStepTest, GoingBackStoresTheFormAndSavesNothing)
{
    wizard->files->enterStep();
    wizard->files->form()->checkBoxSaveXYZValues->setChecked(true);
    wizard->files->form()->lineEditJobName->setText(QStringLiteral("run"));
    wizard->files->form()->lineEditMeasurementPath->setText(folder);
    wizard->lastMoveBackward = true;
    wizard->files->leaveStep();
    EXPECT_TRUE(wizard->files->accepted);
    EXPECT_EQ(wizard->job->target->Save_XYZ, 1);
    EXPECT_TRUE(QDir(folder).isEmpty());
}

// The profiler stand-in's log: one line "<pid>\t<argument count>\t<arguments>" per run.
QStringList profilerRuns(const QString& log)
{
    return QString::fromUtf8(contents(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool processRuns(qint64 pid) { return pid > 0 && QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); }

TEST_F(FileSettingsStepTest, StartsTheProfilerOnACopyOfTheCieExportAndReenteringLeavesItRunning)
{
    const QString logged = home.filePath(QStringLiteral("profiler.log"));
    const QString release = home.filePath(QStringLiteral("profiler.release"));
    qputenv("PROFILER_STANDIN_LOG", logged.toUtf8());
    qputenv("PROFILER_STANDIN_HOLD", release.toUtf8());
    // The reference is CMYK: the four-colour program is the one started.
    Settings::setValue(Settings::CmykProfilerProgram, QStringLiteral(TESSORA_SOURCE_DIR "/simulator/profiler-standin"));
    Settings::setValue(Settings::RgbProfilerProgram, QStringLiteral("/nonexistent/rgb-profiler"));
    qint64 firstPid = 0;
    int runs = 0;
    // The second profile is named like its measurement: its .cie file is not removed or copied onto itself.
    const std::pair<QString, QString> cases[] = {{QStringLiteral("Press profile"), QStringLiteral("run")}, {QStringLiteral("second"), QStringLiteral("second")}};
    for (const auto& [profile, measurement] : cases) {
        wizard->files->enterStep();
        if (firstPid) {
            EXPECT_TRUE(processRuns(firstPid)) << "re-entering the page ends no profiler";
        }
        wizard->files->form()->groupBoxRunProfiler->setChecked(true);
        wizard->files->form()->lineEditProfileName->setText(profile);
        wizard->files->form()->lineEditJobName->setText(measurement);
        wizard->files->form()->lineEditMeasurementPath->setText(folder);
        wizard->lastMoveBackward = false;
        wizard->files->leaveStep();
        ASSERT_TRUE(wizard->files->accepted) << boxes.join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(QFileInfo(wizard->files->lastSavedFile).completeBaseName(), measurement);
        ++runs;
        ASSERT_TRUE(waitFor([&] { return profilerRuns(logged).size() == runs; }, 10000)) << profile.toStdString();
        const QStringList run = profilerRuns(logged).last().split(QLatin1Char('\t'));
        const QString name = QFileInfo(wizard->files->lastSavedFile).completeBaseName();
        const QString copy = folder + QLatin1Char('/') + profile + QStringLiteral(".cie");
        ASSERT_EQ(run.size(), 3);
        EXPECT_EQ(run[1], QStringLiteral("1")) << "the path with a blank is one argument";
        EXPECT_EQ(run[2], copy);
        EXPECT_EQ(run[0].toLongLong(), wizard->files->profilerProcessId);
        EXPECT_GT(QFileInfo(copy).size(), 0);
        EXPECT_EQ(QProcess::execute(QStringLiteral("cmp"), {copy, folder + QLatin1Char('/') + name + QStringLiteral(".cie")}), 0);
        EXPECT_TRUE(log().contains(QStringLiteral("\"%1\" \"%2\"").arg(QStringLiteral(TESSORA_SOURCE_DIR "/simulator/profiler-standin"), copy)));
        if (!firstPid)
            firstPid = wizard->files->profilerProcessId;
    }
    QFile released(release);
    ASSERT_TRUE(released.open(QIODevice::WriteOnly));
    released.close();
    EXPECT_TRUE(waitFor([&] { return !processRuns(firstPid) && !processRuns(wizard->files->profilerProcessId); }, 10000));
    qunsetenv("PROFILER_STANDIN_LOG");
    qunsetenv("PROFILER_STANDIN_HOLD");
}

TEST_F(FileSettingsStepTest, TheColourQcStandInAnswersAtOnceAndUploadsNothing)
{
    Settings::setValue(Settings::UseCloudConnection, true);
    wizard->files->enterStep();
    wizard->files->form()->groupBoxEnableCloudConnection->setChecked(true);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.value(0), QStringLiteral("Unable to download tracklist: The colour-QC service client is not available."));
    EXPECT_EQ(wizard->files->form()->comboBoxDevice->count(), 0);
    // With the box checked the measurement is saved, nothing is uploaded, no choice is recorded.
    wizard->files->form()->lineEditJobName->setText(QStringLiteral("run"));
    wizard->files->form()->lineEditMeasurementPath->setText(folder);
    wizard->lastMoveBackward = false;
    wizard->files->leaveStep();
    EXPECT_TRUE(wizard->files->accepted);
    EXPECT_EQ(wizard->files->form()->comboBoxTrackNames->count(), 0);
}
