// A run of a job chosen in the job list, on the instrument simulator. The job's record is the one the
// instrument calibrates for: a translucency job on the translucency white at its own exposure, any
// other job on the white tile as before (through the chart, spot and image-quality lists, across
// what the run does to the job's record before it calibrates, and through the chart's measuring
// page). A camera picture belongs to the run that took it: left with Home, the listed job keeps none
// and its next run takes a new one.
#include "../LibraryHome.h"
#include "../wizard/TestWizard.h"

#include "chart/measuring/GStepMeasureTarget.h"
#include "chart/positioning/GStepInsertTarget.h"
#include "foundation/GEvent.h"
#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "jobs/Job.h"
#include "support/SimulatedTable.h"
#include "support/SimulatorFixture.h"
#include "support/TableChart.h"
#include "SimulatorRunTrail.h"
#include "wizard/GStepJobList.h"
#include "wizard/JobListWizard.h"
#include "wizard/WizardSteps.h"

#include "jobs/GJobsContainerWidget.h"
#include "jobs/JobButton.h"

#include <kandrel/calibration.h>
#include <kandrel/library.h>
#include <kandrel/link.h>
#include <kandrel/settings.h>
#include <kandrel/target.h>

#include <QDir>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using tessora::test::SimulatorProcess;

constexpr int kTranslucencyExposure = 150;

// The job list of a kind, then the page a test makes (none: a plain page), then "After".
class RunWizard : public JobListWizard {
public:
    using MakePage = std::function<GBaseStep*(GBaseWizard*)>;
    RunWizard(QWidget* window, int kind, const QString& folder, MakePage make)
        : JobListWizard(window, QStringLiteral("Run wizard"), kind, folder)
        , makePage(std::move(make))
    {
        createFollowingSteps();
    }

protected:
    void createFollowingSteps() override
    {
        addStep(makePage ? makePage(this) : new DummyStep(QStringLiteral("Run"), this), AllModes);
        addStep(new DummyStep(QStringLiteral("After"), this), AllModes);
    }

private:
    MakePage makePage;
};

class ListJobRun : public LibraryHome {
protected:
    void SetUp() override
    {
        LibraryHome::SetUp();
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            asked << m.text;
            return QMessageBox::Yes;
        });
        window = std::make_unique<TestMainWindow>();
        window->instrument.connectionExists = window->instrument.connected = true;
    }

    void connectTable()
    {
        sim = std::make_unique<SimulatorProcess>("t50");
        ASSERT_TRUE(tessora::test::ConnectSimulatedTable(*sim));
        window->instrument.modelName = "Zudiruv T50";
    }

    void TearDown() override
    {
        wizard = nullptr;
        window.reset();
        PromptService::setAnswerer({});
        Zudiruv_CloseTcpConnection();
    }

    // Two jobs in the kind's job folder over the simulator's chart: "Translucent" says
    // Translucency_Mode=1 with its exposure, "Plain" does not.
    QString saveJobs(int kind)
    {
        const QString folder = Utils::GetTemplateFolder(kind);
        QDir().mkpath(folder);
        for (const bool translucent : {true, false}) {
            Job job(folder);
            job.name = translucent ? QStringLiteral("Translucent") : QStringLiteral("Plain");
            job.kind = kind;
            job.measuringMode = 1;
            job.createDefaultTarget();
            tessora::test::LayTableChart(*job.target, 2, 2);
            job.target->Illuminant = 3;
            if (translucent) {
                job.target->Translucency_Mode = 1;
                job.target->Translucency_IntTime = kTranslucencyExposure;
            }
            EXPECT_TRUE(job.save());
        }
        return folder;
    }

    void open(int kind, RunWizard::MakePage make = {})
    {
        open(kind, saveJobs(kind), std::move(make));
    }
    void open(int kind, const QString& folder, RunWizard::MakePage make)
    {
        wizard = new RunWizard(window.get(), kind, folder, std::move(make));
        showOnWindow(*window, wizard);
    }

    // The job chosen in the list and Next: the run's page is shown.
    bool choose(const QString& name)
    {
        JobButton* button = wizard->jobList()->jobsContainer()->buttons.value(name);
        if (!button)
            return false;
        button->setChecked(true);
        window->next->click();
        return waitFor([this] { return wizard->currentIndex == 1 && !wizard->stepBusy; }, 20000);
    }

    std::vector<std::string> commands() const { return receivedCommands(*sim); }

    // Before the run the unit worked for a record of another kind than `translucent` names (another
    // workflow's job, the calibration tool's), which lives on.
    void workedForAnotherJob(bool translucent)
    {
        other = std::make_unique<Job>(QDir::tempPath());
        other->createDefaultTarget();
        other->target->Translucency_Mode = translucent ? 0 : 1;
        other->target->Translucency_IntTime = kTranslucencyExposure + 50;
        Zudiruv_UpdateTargetData(other->target);
    }

    bool sent(const std::string& command) const
    {
        const auto all = commands();
        return std::find(all.begin(), all.end(), command) != all.end();
    }

    bool anyExposureSet() const
    {
        const auto all = commands();
        return std::any_of(all.begin(), all.end(), [](const std::string& c) { return c.rfind("V1=", 0) == 0; });
    }

    // The translucency white of the unit (parameters 51 and 52).
    static std::string translucencyWhite()
    {
        return "GL=PA" + std::to_string(Zudiruv_Get_s_nXYTableWhiteRefXT()) + ","
            + std::to_string(Zudiruv_Get_s_nXYTableWhiteRefYT());
    }

    // The T50 brings its own white reference into the beam for a standard calibration.
    void expectCalibratedFor(bool translucent)
    {
        const std::string exposure = "V1=" + std::to_string(kTranslucencyExposure);
        if (translucent) {
            EXPECT_TRUE(sent(exposure)) << sim->TranscriptTail();
            EXPECT_TRUE(sent(translucencyWhite())) << sim->TranscriptTail();
            EXPECT_FALSE(sent("GC4")) << sim->TranscriptTail();
        } else {
            EXPECT_FALSE(anyExposureSet()) << "the unit's own exposure" << sim->TranscriptTail();
            EXPECT_TRUE(sent("GC4")) << sim->TranscriptTail();
            EXPECT_FALSE(sent(translucencyWhite())) << sim->TranscriptTail();
        }
    }

    std::unique_ptr<SimulatorProcess> sim;
    std::unique_ptr<TestMainWindow> window;
    RunWizard* wizard = nullptr; // owned by the window's page stack
    std::unique_ptr<Job> other;
    QStringList asked;
};

struct ListCase {
    int kind;
    bool translucent;
};

class ChosenInTheList : public ListJobRun, public ::testing::WithParamInterface<ListCase> {};

// The unit worked for another job before. Before it calibrates, a run writes its job aside and
// reads it back (the measuring and saving pages), and reads records for a moment (a stored
// measurement's header, a settings page's scratch copy): none of these chooses the white.
TEST_P(ChosenInTheList, TheUnitIsCalibratedForTheJob)
{
    const ListCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(connectTable());
    open(c.kind);
    workedForAnotherJob(c.translucent);
    ASSERT_TRUE(choose(c.translucent ? QStringLiteral("Translucent") : QStringLiteral("Plain")));
    ASSERT_TRUE(wizard->reloadJobFromTemporaryFile(nullptr));
    auto scratch = std::make_unique<ZudiruvTarget>();
    ASSERT_EQ(Zudiruv_ParseFile(scratch.get(), nullptr), 1);
    Zudiruv_FreeTarget(scratch.get());

    ASSERT_EQ(sim->Control("clear"), "ok");
    ASSERT_EQ(Zudiruv_Calibrate(), 1);
    expectCalibratedFor(c.translucent);
}

INSTANTIATE_TEST_SUITE_P(Workflows, ChosenInTheList,
    ::testing::Values(ListCase{Utils::ChartKind, true}, ListCase{Utils::ChartKind, false},
                      ListCase{Utils::SpotKind, true}, ListCase{Utils::SpotKind, false},
                      ListCase{Utils::PictalKind, true}, ListCase{Utils::PictalKind, false}),
    [](const ::testing::TestParamInfo<ListCase>& info) {
        const char* kind = info.param.kind == Utils::ChartKind ? "Chart" : info.param.kind == Utils::SpotKind ? "Spot" : "ImageQuality";
        return std::string(kind) + (info.param.translucent ? "Translucent" : "Plain");
    });

class ChartRun : public ListJobRun, public ::testing::WithParamInterface<bool> {};

// The chart's measuring page measures the chosen job: it calibrates on the white the job asks for,
// whatever job the unit worked for before.
TEST_P(ChartRun, TheMeasuringPageCalibratesOnTheJobsWhite)
{
    const bool translucent = GetParam();
    ASSERT_NO_FATAL_FAILURE(connectTable());
    open(Utils::ChartKind, [](GBaseWizard* w) { return new GStepMeasureTarget(w); });
    workedForAnotherJob(translucent);
    ASSERT_EQ(sim->Control("clear"), "ok");
    ASSERT_TRUE(choose(translucent ? QStringLiteral("Translucent") : QStringLiteral("Plain")));
    auto* page = dynamic_cast<GStepMeasureTarget*>(wizard->stepAt(1));
    ASSERT_NE(page, nullptr);
    const auto label = [page] { return page->ui.labelProgressInfo->text(); };
    ASSERT_TRUE(waitFor([&] {
        return label() == "Measurement successfully completed." || label().contains("error", Qt::CaseInsensitive)
            || label().contains("cancel", Qt::CaseInsensitive);
    }, 180000)) << label().toStdString() << sim->TranscriptTail();
    EXPECT_EQ(label(), "Measurement successfully completed.") << sim->TranscriptTail();
    expectCalibratedFor(translucent);
}

INSTANTIATE_TEST_SUITE_P(Jobs, ChartRun, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) { return std::string(info.param ? "Translucent" : "Plain"); });

class CameraUnitRun : public ListJobRun {
protected:
    // A QMX Pvq with its sensing unit over TCP, its camera serving a picture of a chart, and a chart
    // job whose QR code is read from the camera picture.
    void SetUp() override
    {
        ListJobRun::SetUp();
        sim = std::make_unique<SimulatorProcess>("qmx-pvq");
        ASSERT_TRUE(sim->Started());
        Zudiruv_Set_s_nEnableSocket(1);
        ASSERT_EQ(Zudiruv_OpenTcpConnection("127.0.0.1", sim->tcpPort), 1);
        ASSERT_NE(Zudiruv_Init(0, 0), 0);
        Zudiruv_Set_s_bCancel(0);
        window->instrument.qmx = window->instrument.pvq = window->instrument.pvqOrQmxVqType = true;

        const QString picture = home.path() + QStringLiteral("/chart.jpg");
        QProcess tool;
        tool.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(TESSORA_SOURCE_DIR "/tests/support/camera_images.py"), QStringLiteral("chart"), picture});
        ASSERT_TRUE(tool.waitForFinished(120000) && tool.exitCode() == 0) << tool.readAllStandardError().toStdString();
        ASSERT_EQ(sim->Control("camera_image " + picture.toStdString()), "ok");

        folder = Utils::GetTemplateFolder(Utils::ChartKind);
        QDir().mkpath(folder);
        Job job(folder);
        job.name = QStringLiteral("Camera job");
        job.kind = Utils::ChartKind;
        job.measuringMode = 1;
        job.createDefaultTarget();
        job.target->Measuring_Aperture = 2;
        job.target->Observer = Zudiruv_Get_s_nObserver();
        job.target->Illuminant = Zudiruv_Get_s_nIlluminant();
        job.target->Use_QrCode = 1;
        ASSERT_TRUE(job.save());
        open(Utils::ChartKind, folder, [](GBaseWizard* w) { return new GStepInsertTarget(w); });
    }

    // Next on the insert page: the run goes until the wizard moves on or the page is reset.
    bool insert()
    {
        auto* page = dynamic_cast<GStepInsertTarget*>(wizard->stepAt(1));
        if (!page)
            return false;
        recorder.subTypes.clear();
        page->installEventFilter(&recorder);
        window->next->click();
        return waitFor([&] {
            return wizard->currentIndex == 2 || (recorder.saw(GEvent::InsertTargetFailed) && !page->worker.isRunning() && !wizard->stepBusy);
        }, 90000) && wizard->currentIndex == 2;
    }

    bool pictureTaken() const
    {
        const auto all = commands();
        return std::any_of(all.begin(), all.end(), [](const std::string& c) { return c.rfind("GI=", 0) == 0; });
    }

    QString folder;
    SubTypeRecorder recorder;
};

// The run takes a picture; its settings are then changed and the run left with Home, the changes
// saved. The listed job holds no picture, and so its next run takes one of its own.
TEST_F(CameraUnitRun, ThePictureOfARunIsNotKeptWithTheListedJob)
{
    ASSERT_TRUE(choose(QStringLiteral("Camera job")));
    ASSERT_EQ(sim->Control("clear"), "ok");
    ASSERT_TRUE(insert()) << sim->TranscriptTail();
    ASSERT_TRUE(pictureTaken()) << sim->TranscriptTail();
    ASSERT_NE(wizard->job->target->ImageSection.imageMode, 0) << "the run holds its picture";

    const int changedColumns = wizard->job->target->Patches_X += 1;
    asked.clear();
    window->home->click();
    ASSERT_TRUE(waitFor([this] { return wizard->currentIndex == 0 && !wizard->stepBusy; }, 20000));
    EXPECT_TRUE(asked.contains(QStringLiteral("Job settings have been changed. Do you want to save changes?")))
        << asked.join(QLatin1Char('|')).toStdString();
    Job* listed = wizard->jobsManager().job(QStringLiteral("Camera job"));
    ASSERT_NE(listed, nullptr);
    ASSERT_NE(listed->target, nullptr);
    EXPECT_EQ(listed->target->Patches_X, changedColumns) << "the changes saved";
    EXPECT_EQ(listed->target->ImageSection.imageMode, 0) << "the listed job holds no picture";
    EXPECT_EQ(listed->target->QR_Code_Text[0], '\0');

    ASSERT_TRUE(choose(QStringLiteral("Camera job")));
    ASSERT_EQ(sim->Control("clear"), "ok");
    ASSERT_TRUE(insert()) << sim->TranscriptTail();
    EXPECT_TRUE(pictureTaken()) << "the next run takes its own picture" << sim->TranscriptTail();
}

} // namespace
