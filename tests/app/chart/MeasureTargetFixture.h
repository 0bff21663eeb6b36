// The measure-target page in a test wizard: the wizard holding only that page, a job over the
// simulator's chart, stored measurements and the answers to the page's questions.
#pragma once

#include "../LibraryHome.h"
#include "../wizard/TestWizard.h"
#include "chart/measuring/GStepMeasureTarget.h"
#include "chart/measuring/RemeasurePageOptionsDlg.h"
#include "evaluation/TargetUtil.h"
#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "jobs/Job.h"
#include "support/SimulatedTable.h"
#include "support/SimulatorFixture.h"
#include "support/TableChart.h"

#include <kandrel/errors.h>
#include <kandrel/link.h>
#include <kandrel/records.h>
#include <kandrel/session.h>
#include <kandrel/settings.h>
#include <kandrel/table.h>
#include <kandrel/target.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>

#include <cstdio>
#include <memory>

class MeasureWizard : public GBaseWizard {
public:
    explicit MeasureWizard(QWidget* mainWindow) : GBaseWizard(mainWindow, QStringLiteral("Test chart wizard"))
    {
        jobKind = Utils::ChartKind;
        createSteps(false);
    }
    GStepMeasureTarget* page() const { return static_cast<GStepMeasureTarget*>(stepAt(0)); }
    void dispatchGEvent(GEvent, QObject*) override {}
    void setStepModeMask(StepKind kind, int mask) override
    {
        stepMasks[kind] = mask;
        GBaseWizard::setStepModeMask(kind, mask);
    }
    QMap<StepKind, int> stepMasks;
    void keyPressed(int, bool) override {}

protected:
    void createSteps(bool) override { addStep(new GStepMeasureTarget(this), AllModes); }
};

class GStepMeasureTargetTest : public TestHome {
protected:
    // What the page asks on entry when a crash backup of an earlier measurement is there.
    static constexpr const char* Question =
        "Quenvari Tessora has detected that the last measurement was interrupted unexpectedly "
        "(eg. by a force close).\nThe already measured data was backed up.\nWould you like to "
        "continue the aborted measurement?\n";

    void SetUp() override
    {
        TestHome::SetUp();
        // A measuring process started by a test works in the folders of that test.
        if (const QByteArray parentHome = qgetenv("TESSORA_MEASURE_CHILD_HOME"); !parentHome.isEmpty())
            qputenv("HOME", parentHome);
        initDeviceLibraryOnce();
        window = std::make_unique<TestMainWindow>();
        window->instrument.connected = true;
        window->instrument.connectionExists = true;
        window->instrument.modelName = "Zudiruv T50";
        wizard = std::make_unique<MeasureWizard>(window.get());
        previousAnswerer = PromptService::setAnswerer([this](const PromptService::Message& m) {
            asked << m.text;
            return answer;
        });
        PromptService::setDialogAnswerer([this](QDialog& dialog) {
            if (auto* options = dynamic_cast<RemeasurePageOptionsDlg*>(&dialog)) {
                options->ui.rBtnRemeasure->setChecked(remeasureChoice);
                if (const QString shots = qEnvironmentVariable("TESSORA_SCREENSHOTS"); !shots.isEmpty())
                    options->grab().save(shots + (remeasureChoice ? "/remeasure-options-remeasure.png"
                                                                  : "/remeasure-options-continue.png"));
                return dialogResult;
            }
            return static_cast<int>(QDialog::Rejected);
        });
    }

    void TearDown() override
    {
        PromptService::setAnswerer(previousAnswerer);
        PromptService::setDialogAnswerer({});
        Zudiruv_SetProgressor(nullptr);
        wizard.reset();
        window.reset();
    }

    // Starts this test program again as a measuring process (`MeasuresUntilKilled`) on the simulated
    // table at `port`, in this test's folders, for a test that kills or freezes it.
    // With `sessionEnd` it ends as the program does when the session ends (SIGTERM).
    void startMeasuringChild(QProcess& child, int port, bool sessionEnd = false, const QProcessEnvironment& extra = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& key : extra.keys())
            environment.insert(key, extra.value(key));
        environment.insert("TESSORA_MEASURE_CHILD_PORT", QString::number(port));
        if (sessionEnd)
            environment.insert("TESSORA_MEASURE_CHILD_SESSION_END", "1");
        environment.insert("TESSORA_MEASURE_CHILD_HOME", home.path());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=GStepMeasureTargetTest.MeasuresUntilKilled"});
    }

    // Measures page 1 of "Killed job" in a measuring process on a simulated T50 and ends that process
    // once a line is in the backup: by SIGTERM, as a session's end does, or by SIGKILL.
    void measureInChildAndEndIt(QProcess& child, bool sessionEnd)
    {
        tessora::test::SimulatorProcess sim("t50");
        ASSERT_TRUE(sim.Started());
        makeJob(1, "Killed job");
        startMeasuringChild(child, sim.tcpPort, sessionEnd);
        ASSERT_TRUE(child.waitForStarted(60000));
        ASSERT_TRUE(waitFor([&] { return backupHoldsAMeasuredLine() || child.state() == QProcess::NotRunning; }, 90000));
        if (sessionEnd)
            child.terminate();
        else
            child.kill(); // nothing of the program runs after it
        ASSERT_TRUE(child.waitForFinished(60000));
    }

    // The backup is written before the first line and after every line: true once a line is in it.
    bool backupHoldsAMeasuredLine() const
    {
        QFile file(backup());
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = file.readAll();
        for (int k = 0; k < 100; ++k) {
            const qsizetype at = 2000 + 20688 + k * 15120 + 5776;
            if (bytes.size() >= at + 4 && bytes.mid(at, 4) != QByteArray(4, '\0'))
                return true;
        }
        return false;
    }

    // The next entry offers the backup; Yes goes on after its last measured row.
    void resumeIsOffered(int rows)
    {
        window->instrument.connected = false;
        answer = QMessageBox::Yes;
        page()->enterStep();
        ASSERT_TRUE(asked.contains(Question));
        EXPECT_TRUE(page()->resumed);
        EXPECT_EQ(page()->chart->record()->Current_Row, rows);
    }

    // A job of `pages` pages of 10 x 10 patches over the simulator's chart, every page in the same place.
    void makeJob(int pages, const QString& name = QStringLiteral("Chart job"))
    {
        auto* job = new Job(Utils::GetChartFolder());
        job->name = name;
        job->kind = Utils::ChartKind;
        job->measuringMode = 1;
        ZudiruvTarget* t = Job::allocateTarget();
        t->Zudiruv_xy_version = 2;
        tessora::test::LayTableChart(*t, 10, 10, pages);
        t->Current_Page = 1;
        std::snprintf(t->File_Format, sizeof t->File_Format, "QUENVARI - Horizontal (default)");
        job->setTarget(t);
        wizard->job = job;
        wizard->ownsJob = true;
    }

    GStepMeasureTarget* page() const { return wizard->page(); }
    QString folder() const { return page()->measurementsFolder(); }
    QString backup() const { return folder() + "/currentMeasurement.bin"; }

    bool waitForLabel(const QString& text, int ms = 120000)
    {
        QDeadlineTimer bound(ms);
        while (page()->ui.labelProgressInfo->text() != text && !bound.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return page()->ui.labelProgressInfo->text() == text;
    }

    // A stored measurement of the job's geometry with the first `rows` rows of page 1 measured.
    void writeBackup(const QString& path, int rows, const char* jobText, const char* date)
    {
        const ZudiruvTarget& job = *wizard->job->target;
        ZudiruvTarget t{};
        t.Zudiruv_xy_version = 2;
        t.Patches_X = job.Patches_X;
        t.Patches_Y = job.Patches_Y;
        t.Number_of_Pages = job.Number_of_Pages;
        t.Number_of_Patches = job.Number_of_Patches;
        t.Current_Page = 1;
        ASSERT_EQ(Zudiruv_InitTarget(&t), 1);
        ASSERT_LE(rows, t.Patches_Y) << t.Patches_X << "x" << t.Patches_Y;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < t.Patches_X; ++c) {
                t.Row_Table[r][c].Measured = 1;
                t.Row_Table[r][c].Lab_L = 50.0 + r;
            }
        std::snprintf(t.Job_Text, sizeof t.Job_Text, "%s", jobText);
        std::snprintf(t.Created_Text, sizeof t.Created_Text, "%s", date);
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(TargetUtil::saveMeasurement(QFileInfo(path).path(), QFileInfo(path).completeBaseName(), "bin", &t));
        Zudiruv_FreeTarget(&t);
    }

    void shoot(const QString& name)
    {
        const QString shots = qEnvironmentVariable("TESSORA_SCREENSHOTS");
        if (shots.isEmpty())
            return;
        // The page takes the size its wizard gives it: show the wizard at the form's size.
        QWidget* top = page()->window();
        top->resize(1113 + top->width() - page()->width(), 789 + top->height() - page()->height());
        top->show();
        QCoreApplication::processEvents();
        page()->grab().save(shots + "/" + name);
    }

    std::unique_ptr<TestMainWindow> window;
    std::unique_ptr<MeasureWizard> wizard;
    PromptService::Answerer previousAnswerer;
    QStringList asked;
    QMessageBox::StandardButton answer = QMessageBox::No;
    bool remeasureChoice = false;
    int dialogResult = QDialog::Accepted;
};
