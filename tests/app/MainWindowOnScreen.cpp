// The main window under an X server, as the program builds it from its command line: a chart job
// given on the command line runs on the simulator's T50 from the job list to its end and ends the
// program with 0; the handheld synchronisation panel in the footer, photographed in its states.
// Usage (HOME an empty folder): MainWindowOnScreen <screenshot folder>
#include "TestHome.h"

#include "chart/positioning/GStepManualPositioning.h"
#include "foundation/CommandLine.h"
#include "foundation/Logs.h"
#include "foundation/ObjectRegistry.h"
#include "foundation/PromptService.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"
#include "jobs/GNoxSyncManagerBase.h"
#include "jobs/Job.h"
#include "mainwindow/InstrumentConnection.h"
#include "mainwindow/MainWindowStartup.h"
#include "mainwindow/Tessora.h"
#include "support/FileBytes.h"
#include "support/SimulatorFixture.h"
#include "wizard/GStepJobList.h"
#include "wizard/JobListWizard.h"
#include "wizard/WizardSteps.h"

#include "kandrel/link.h"
#include "kandrel/records.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using tessora::test::SimulatorProcess;
using tessora::test::fileBytes;

namespace {

QString shots;

class OnScreen : public TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            std::fprintf(stderr, "message: %s\n", qPrintable(m.text));
            messages << m.text;
            return QMessageBox::Ok;
        });
    }
    void TearDown() override
    {
        window.reset();
        PromptService::setAnswerer({});
        deactivateMeasurementLog();
    }

    Tessora& open(const CommandLine& commandLine)
    {
        window = createMainWindow(commandLine);
        prepareMainWindowData(window.get());
        return *window;
    }

    // The window as a laptop screen of 1366 x 768 shows it, its data read.
    Tessora& openOnALaptop()
    {
        Tessora& w = open(CommandLine{});
        w.resize(1366, 740);
        w.dataInitialized();
        return w;
    }

    bool connectTo(const SimulatorProcess& sim)
    {
        window->setInstrumentAddress(QStringLiteral("127.0.0.1"), QString::number(sim.tcpPort));
        startInstrumentConnection(false);
        return waitFor([] { return bool(currentInstrumentConnection->connected); }, 60000);
    }

    void shoot(QWidget* widget, const QString& name)
    {
        waitFor([] { return false; }, 300);
        widget->grab().save(shots + "/" + name);
    }

    std::unique_ptr<Tessora> window;
    QStringList messages;
};

// A one-page chart of 10 x 5 patches of 10 mm, placed by hand.
void saveChartJob(const QString& path)
{
    Job job(QFileInfo(path).absolutePath());
    job.kind = 3;
    job.name = QFileInfo(path).completeBaseName();
    job.createDefaultTarget();
    ZudiruvTarget& t = *job.target;
    t.Zudiruv_xy_version = 4;
    t.Patches_X = 10;
    t.Patches_Y = 5;
    t.Number_of_Patches = 50;
    t.Number_of_Pages = 1;
    t.Target_Size_X = 100;
    t.Target_Size_Y = 50;
    t.Patch_Size_X_mm = 10;
    t.Patch_Size_Y_mm = 10;
    t.Use_AutoPositioning = 0;
    ASSERT_TRUE(job.save(path));
}

} // namespace

// The operator starts "Tessora chart.xml": the list holds that job alone, already chosen; Next
// leads through inserting and positioning; the run measures, stores the measurement and ends the
// program with 0 by itself, the job file as it was.
TEST_F(OnScreen, ACommandLineChartJobMeasuresToItsEndAndTheProgramEndsWithZero)
{
    SimulatorProcess sim("t50");
    ASSERT_TRUE(sim.Started());
    // The sheet is pulled in at the operator's key (older firmware), and lies at x 1000..3000, y 500..1500.
    ASSERT_EQ(sim.Control("firmware 360"), "ok");
    ASSERT_EQ(sim.Control("chart 3000 500 1000 500 1000 1500 10 5 1"), "ok");

    const QString jobPath = home.path() + "/chart.xml";
    ASSERT_NO_FATAL_FAILURE(saveChartJob(jobPath));
    // A job of the chart folder, which the run does not list.
    QDir().mkpath(Utils::GetTemplateFolder(3));
    ASSERT_TRUE(QFile::copy(jobPath, Utils::GetTemplateFolder(3) + "/Other.xml"));
    const QByteArray jobBefore = fileBytes(jobPath);

    CommandLine commandLine;
    commandLine.jobFile = jobPath;
    Tessora& w = open(commandLine);
    w.resize(1366, 740);
    ASSERT_TRUE(connectTo(sim));

    int exitCode = -2;
    QString stuckAt;
    QTimer::singleShot(0, &w, [&] {
        w.dataInitialized();
        auto* chart = dynamic_cast<JobListWizard*>(w.activeWizard());
        if (!chart) {
            stuckAt = "no chart wizard";
            QCoreApplication::exit(-3);
            return;
        }
        const auto title = [&] { return chart->stepAt(chart->currentIndex)->title; };
        const auto settled = [&](const QString& t) { return title() == t && !chart->stepBusy && chart->targetIndex == -1; };
        EXPECT_EQ(chart->jobsManager().jobs.keys(), QStringList{"chart"});
        EXPECT_TRUE(chart->jobSelected) << "the job is chosen";
        shoot(&w, "command-line-job-list.png");
        // A command-line run inserts the sheet on the way, without showing the page; it comes in
        // at the key.
        w.ui.buttonNext->click();
        waitFor([&] { return chart->stepBusy; }, 10000);
        sim.Control("key 1");
        if (!waitFor([&] { return settled("Manual Positioning"); }, 60000)) {
            stuckAt = title() + " (waiting for Manual Positioning)";
            for (const std::string& sent : sim.Commands())
                stuckAt += QString::fromStdString(" " + sent);
            shoot(&w, "stuck.png");
            QCoreApplication::exit(-3);
            return;
        }
        sim.Control("key 0");
        auto* positioning = dynamic_cast<GStepManualPositioning*>(chart->stepAt(chart->currentIndex));
        positioning->ui.radioBtnPosCorners->click();
        const auto corner = [](QSpinBox* x, QSpinBox* y, int xv, int yv) {
            x->setValue(xv);
            emit x->editingFinished();
            y->setValue(yv);
            emit y->editingFinished();
        };
        corner(positioning->ui.spinBoxXUpperLeft, positioning->ui.spinBoxYUpperLeft, 1000, 500);
        positioning->ui.pushBtnNextCorner->click();
        corner(positioning->ui.spinBoxXUpperRight, positioning->ui.spinBoxYUpperRight, 3000, 500);
        positioning->ui.pushBtnNextCorner->click();
        corner(positioning->ui.spinBoxXLower, positioning->ui.spinBoxYLower, 3000, 1500);
        // Nobody presses Next after measuring: the run measures, stores the measurement and, back on
        // the first page, ends the event loop by itself.
        stuckAt = "the program did not end after measuring";
        QTimer::singleShot(300000, &w, [] { QCoreApplication::exit(-4); });
        w.ui.buttonNext->click();
    });
    exitCode = QCoreApplication::exec();
    EXPECT_EQ(exitCode, 0) << stuckAt.toStdString() << "; messages: " << messages.join(" | ").toStdString();
    EXPECT_EQ(fileBytes(jobPath), jobBefore) << "the job file stays as it was";
    const QByteArray log = fileBytes(Utils::GetDataFolder() + "/Quenvari Tessora.log");
    EXPECT_TRUE(log.contains("Measurement=OK")) << log.toStdString();
}

namespace {

// The synchronisation manager as the footer sees it: the counts of new files on the unit.
class CountingSyncManager : public GNoxSyncManagerBase {
public:
    GNoxSyncThreadBase* syncThread() override { return nullptr; }
    int execCopyDialog(int, GJobsManager*, Job*, std::function<void()>) override { return 0; }
    void setDialogTotal(int) override {}
    void setDialogFlags(bool, bool, bool) override {}
    void syncNextFoldersManager() override {}
    void setDeviceFilesCount(QObject*, int, int, bool) override {}
    void synchronize() override { ++synchronizations; }

    int synchronizations = 0;
};

} // namespace

// With a handheld unit connected, the footer's panel shows the new files the manager counted, or
// the last synchronisation, never the time of the local folder's entry (this program's start).
TEST_F(OnScreen, TheSynchronisationPanelTellsTheNewFilesOrTheLastSynchronisation)
{
    SimulatorProcess sim("nox");
    ASSERT_TRUE(sim.Started());
    const QString unitTime = QStringLiteral("2026-11-02T14:05:00");
    QVariantMap times{{QStringLiteral("Nox SN000123"), unitTime}, {QStringLiteral("Nox SN000124"), QStringLiteral("not a time")}};
    Settings::setValue(Settings::NoxFoldersDateTime, times);
    Tessora& w = openOnALaptop();
    ASSERT_TRUE(connectTo(sim));
    ASSERT_TRUE(waitFor([&] { return w.ui.SyncInfoWidget->isVisible(); }, 10000));
    // The window's own synchronisation manager reports the counts.
    GNoxSyncManagerBase* counts = GNoxSyncManagerBase::lookup();
    ASSERT_NE(counts, nullptr);

    struct Case {
        const char* name;
        bool counted;
        unsigned jobs, measurements;
        QString label1, label2;
        bool synchronized;
    };
    const QString last = QStringLiteral("Last synchronization: ") + QDateTime::fromString(unitTime, Qt::ISODate).toString(Qt::TextDate);
    const Case cases[] = {
        {"jobs", true, 3, 0, "3 new jobs ", "available on device", false},
        {"measurements", true, 0, 2, "2 new measurements", "available on device", false},
        {"both", true, 3, 2, "3 new jobs 2 new measurements", "available on device", false},
        {"one-each", true, 1, 1, "1 new job 1 new measurement", "available on device", false},
        {"uncounted", false, 0, 0, "Zudiruvnox synchronization completed", last, true},
        {"none-new", true, 0, 0, "Zudiruvnox synchronization completed", last, true},
    };
    const QImage synchronizedPicture = QPixmap(":/General/Images/Synchronized.png").scaled(50, 50).toImage();
    for (const Case& c : cases) {
        counts->deviceJobsCount = c.counted ? static_cast<int>(c.jobs) : -1;
        counts->deviceMeasurementsCount = c.counted ? static_cast<int>(c.measurements) : -1;
        emit counts->deviceFilesCounted();
        EXPECT_TRUE(w.ui.SyncInfoWidget->isVisible()) << c.name;
        EXPECT_EQ(w.ui.SyncInfoLabel1->text(), c.label1) << c.name;
        EXPECT_EQ(w.ui.SyncInfoLabel2->text(), c.label2) << c.name;
        EXPECT_EQ(w.ui.SyncInfoImage->pixmap().toImage() == synchronizedPicture, c.synchronized) << c.name;
        EXPECT_EQ(w.ui.SyncInfoImage->pixmap().size(), QSize(50, 50)) << c.name;
        EXPECT_EQ(w.ui.SyncInfoLabel1->styleSheet(),
            c.synchronized ? "font: bold; color: green;" : "font: normal; color: black;") << c.name;
        QCoreApplication::processEvents();
        EXPECT_LE(w.minimumSizeHint().width(), 1366) << c.name << ": the panel keeps the window on a laptop screen";
        shoot(w.ui.SyncInfoWidget, QStringLiteral("sync-panel-%1.png").arg(c.name));
    }
    shoot(&w, "sync-panel-window.png");

    // Synchronize asks the registered manager, whichever it is at the click.
    CountingSyncManager manager;
    objectRegistry().registerObject<GNoxSyncManagerBase>(QStringLiteral("NoxSyncManager"), &manager);
    w.ui.buttonNoxRetrieve->click();
    EXPECT_EQ(manager.synchronizations, 1);
    objectRegistry().registerObject<GNoxSyncManagerBase>(QStringLiteral("NoxSyncManager"), counts);
}

// Jobs whose names the unit cannot hold (Cyrillic) stay on this computer: the synchronisation that
// the connection starts ends with the footer saying it is incomplete and naming them, as many as its
// two lines hold and how many more, every line inside the panel; its tool tip names each with its
// reason.
TEST_F(OnScreen, ASynchronisationThatLeavesJobsOutNamesThemAllInThePanel)
{
    SimulatorProcess sim("nox");
    ASSERT_TRUE(sim.Started());
    // The unit's chart mirror exists (a known unit, synchronised on connecting) and holds jobs made
    // on this computer that are not on the unit yet.
    const QStringList refused{QStringLiteral("\u0422\u0435\u0441\u0442"), QStringLiteral("\u041f\u0440\u043e\u0431\u0430 \u0441\u0438\u043d\u0435\u0433\u043e"),
                              QStringLiteral("\u041e\u0431\u0440\u0430\u0437\u0435\u0446 \u0434\u043b\u044f \u043a\u043b\u0438\u0435\u043d\u0442\u0430"), QStringLiteral("\u0417\u0430\u043a\u0430\u0437 2026-11")};
    const QString mirror = Utils::GetJobTypeFolder(Utils::ChartKind) + QStringLiteral("/Zudiruvnox-SN000001/Template");
    ASSERT_TRUE(QDir().mkpath(mirror));
    for (const QString& name : refused) {
        Job job(mirror);
        job.kind = Utils::ChartKind;
        job.name = name;
        job.createDefaultTarget();
        ASSERT_TRUE(job.save());
    }
    Tessora& w = openOnALaptop();
    ASSERT_TRUE(connectTo(sim));
    GNoxSyncManagerBase* sync = GNoxSyncManagerBase::lookup();
    ASSERT_NE(sync, nullptr);
    ASSERT_TRUE(waitFor([&] { return sync->leftOut.size() == refused.size(); }, 180000))
        << sync->leftOut.join(QLatin1Char('|')).toStdString() << "; messages: " << messages.join(" | ").toStdString();
    ASSERT_TRUE(waitFor([&] { return w.ui.SyncInfoWidget->isVisible(); }, 10000));
    // The footer's layout takes the new texts in before anything is measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();

    EXPECT_EQ(w.ui.SyncInfoLabel1->text(), QStringLiteral("Zudiruvnox synchronization incomplete"));
    EXPECT_FALSE(w.ui.SyncInfoImage->pixmap().toImage() ==
                 QPixmap(":/General/Images/Synchronized.png").scaled(50, 50).toImage());
    const QString shown = w.ui.SyncInfoLabel2->text();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Left out: "))) << shown.toStdString();
    qsizetype named = 0;
    for (const QString& name : refused) {
        named += shown.contains(name + QStringLiteral(".xml")) ? 1 : 0;
        EXPECT_TRUE(w.ui.SyncInfoWidget->toolTip().contains(name + QStringLiteral(".xml: "))) << w.ui.SyncInfoWidget->toolTip().toStdString();
    }
    EXPECT_GE(named, 1) << shown.toStdString();
    if (named < refused.size()) {
        EXPECT_TRUE(shown.endsWith(QStringLiteral(" and %1 more").arg(refused.size() - named))) << shown.toStdString();
    }
    EXPECT_TRUE(w.ui.SyncInfoWidget->toolTip().contains(QStringLiteral("Latin-1")));
    // Every line of both texts shows: each label is as tall as its wrapped text needs, and lies
    // inside the panel, which lies inside the window.
    const QRect window = w.rect();
    for (QLabel* label : {w.ui.SyncInfoLabel1, w.ui.SyncInfoLabel2}) {
        EXPECT_TRUE(label->isVisible());
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        const QRect onWindow(label->mapTo(&w, QPoint(0, 0)), label->size());
        EXPECT_TRUE(window.contains(onWindow)) << label->text().toStdString();
        EXPECT_TRUE(QRect(QPoint(0, 0), w.ui.SyncInfoWidget->size())
                        .contains(QRect(label->mapTo(w.ui.SyncInfoWidget, QPoint(0, 0)), label->size())))
            << label->text().toStdString();
    }
    EXPECT_LE(w.minimumSizeHint().width(), 1366) << "the panel keeps the window on a laptop screen";
    shoot(w.ui.SyncInfoWidget, QStringLiteral("sync-panel-incomplete.png"));
    shoot(&w, QStringLiteral("sync-panel-incomplete-window.png"));
}

// A unit holding a chart job of 3 x 2 measured first as spectra, then as L*a*b* alone: after the
// synchronisation the connection starts, the Lab-only measurement's files hold no spectrum and no
// densities, and the spectral one keeps its spectra.
TEST_F(OnScreen, ALabOnlyUnitMeasurementAfterASpectralOneArrivesWithoutSpectrum)
{
    SimulatorProcess sim("nox");
    ASSERT_TRUE(sim.Started());
    ASSERT_EQ(sim.Control("fsfixtures twins"), "ok");
    const QString unit = Utils::GetJobTypeFolder(Utils::ChartKind) + QStringLiteral("/Zudiruvnox-SN000001");
    ASSERT_TRUE(QDir().mkpath(unit + QStringLiteral("/Template")));
    openOnALaptop();
    ASSERT_TRUE(connectTo(sim));
    const QString measurements = unit + QStringLiteral("/Measurements/");
    const auto unitHoldsMeasurements = [&] {
        bool any = false;
        for (std::string line = sim.Control("fslist"); line != "." && !line.empty(); line = sim.ReadControlLine())
            any = any || line.find("MEASUREMENTS") != std::string::npos;
        return any;
    };
    // Converted, verified and removed on the unit.
    ASSERT_TRUE(waitFor([&] {
        return QFileInfo::exists(measurements + QStringLiteral("J-p1.bin")) && QFileInfo::exists(measurements + QStringLiteral("J-p2.bin"))
            && !unitHoldsMeasurements();
    }, 180000)) << messages.join(" | ").toStdString();
    EXPECT_TRUE(QFileInfo::exists(measurements + QStringLiteral("J-p2.lab.txt")));
    EXPECT_FALSE(QFileInfo::exists(measurements + QStringLiteral("J-p2.spd.txt")));
    EXPECT_FALSE(QFileInfo::exists(measurements + QStringLiteral("J-p2.den.txt")));
    for (const QString& file : QDir(measurements).entryList({QStringLiteral("J-p2.*")}, QDir::Files)) {
        const QByteArray bytes = fileBytes(measurements + file);
        EXPECT_FALSE(bytes.contains("SPECTRAL_") || bytes.contains("ReflectanceSpectrum")) << file.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(measurements + QStringLiteral("J-p1.spd.txt")));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
}

// A unit that wrote a measurement's and a job's names in UTF-8 (Cyrillic), not its Latin-1: the
// synchronisation that the connection starts tells them once, readably, why they stay on the unit
// and without promising a retry; the panel names them readably too.
TEST_F(OnScreen, UnitNamesInUtf8AreToldOnceReadablyWithoutARetry)
{
    SimulatorProcess sim("nox");
    ASSERT_TRUE(sim.Started());
    ASSERT_EQ(sim.Control("fsfixtures names"), "ok");
    // A known unit: its chart mirror exists, so connecting synchronises it.
    ASSERT_TRUE(QDir().mkpath(Utils::GetJobTypeFolder(Utils::ChartKind) + QStringLiteral("/Zudiruvnox-SN000001/Template")));
    Tessora& w = openOnALaptop();
    ASSERT_TRUE(connectTo(sim));
    GNoxSyncManagerBase* sync = GNoxSyncManagerBase::lookup();
    ASSERT_NE(sync, nullptr);
    const QString measurement = QStringLiteral("\u0422\u0435\u0441\u0442-p1.txt");
    const QString reason = QStringLiteral(": the name cannot be used on the computer");
    ASSERT_TRUE(waitFor([&] { return !messages.filter(reason).isEmpty(); }, 180000)) << messages.join(" | ").toStdString();
    ASSERT_TRUE(waitFor([&] { return w.ui.SyncInfoWidget->isVisible() && !sync->leftOut.isEmpty(); }, 10000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();

    const QStringList told = messages.filter(reason);
    ASSERT_EQ(told.size(), 1) << messages.join(" | ").toStdString();
    EXPECT_EQ(told[0].count(measurement + reason), 1) << told[0].toStdString();
    EXPECT_EQ(told[0].count(QStringLiteral("\u0422\u0435\u0441\u0442.xml") + reason), 1) << told[0].toStdString();
    EXPECT_FALSE(told[0].contains(QChar(0xD0))) << told[0].toStdString();
    EXPECT_FALSE(told[0].contains(QLatin1String("tried again"))) << told[0].toStdString();
    EXPECT_TRUE(messages.filter(QStringLiteral("0x1106")).isEmpty()) << messages.join(" | ").toStdString();
    EXPECT_TRUE(w.ui.SyncInfoLabel2->text().contains(measurement) || w.ui.SyncInfoWidget->toolTip().contains(measurement + reason))
        << w.ui.SyncInfoLabel2->text().toStdString();
    EXPECT_FALSE(w.ui.SyncInfoLabel2->text().contains(QChar(0xD0))) << w.ui.SyncInfoLabel2->text().toStdString();
    shoot(w.ui.SyncInfoWidget, QStringLiteral("sync-panel-utf8-names.png"));
    // The closing message as the user sees it.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tessora"), told[0], QMessageBox::Ok, &w);
    box.show();
    ASSERT_TRUE(waitFor([&] { return box.isVisible(); }, 10000));
    shoot(&box, QStringLiteral("sync-message-utf8-names.png"));
}

// A laptop screen of 1366 x 768: the positioning pages of a T50 and the recognition page of a pvq
// unit fit the window's step area, so Next, Previous, Home and the step list show without scrolling,
// and the corner pictures show whole.
TEST_F(OnScreen, ThePositioningPagesFitALaptopScreen)
{
    struct Scene {
        const char* persona;
        StepKind step;
        int autoRecognition;
        const char* shot;
    };
    const Scene scenes[] = {
        {"t50", StepKind::ManualPositioning, 0, "laptop-manual-positioning-t50.png"},
        {"qmx-pvq", StepKind::RecognizeTarget, 1, "laptop-recognize-target-qmx-pvq.png"},
    };
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.persona);
        SimulatorProcess sim(scene.persona);
        ASSERT_TRUE(sim.Started());
        const QString folder = Utils::GetTemplateFolder(3);
        QDir().mkpath(folder);
        ASSERT_NO_FATAL_FAILURE(saveChartJob(folder + "/Laptop.xml"));
        Tessora& w = open(CommandLine{});
        w.resize(1366, 768);
        w.dataInitialized();
        w.show();
        ASSERT_TRUE(connectTo(sim));
        w.chartTypeJobSelected();
        auto* chart = dynamic_cast<JobListWizard*>(w.activeWizard());
        ASSERT_NE(chart, nullptr);
        Job* job = chart->jobsManager().job("Laptop");
        ASSERT_NE(job, nullptr);
        job->target->Use_AutoRecognition = scene.autoRecognition;
        auto* list = dynamic_cast<GStepJobList*>(chart->stepAt(0)->activeStep());
        ASSERT_NE(list, nullptr);
        list->JobListItemChanged(job);
        chart->gotoStep(scene.step);
        ASSERT_TRUE(waitFor([&] { return chart->targetIndex == -1 && chart->stepAt(chart->currentIndex)
            && chart->stepAt(chart->currentIndex)->stepKind() == scene.step; }, 60000));
        waitFor([] { return false; }, 500);
        const QScrollArea* area = w.ui.scrollArea;
        shoot(&w, scene.shot);

        EXPECT_EQ(area->verticalScrollBar()->maximum(), 0)
            << "contents " << area->widget()->height() << " px in a viewport of " << area->viewport()->height();
        const QRect viewport(area->viewport()->mapTo(&w, QPoint(0, 0)), area->viewport()->size());
        for (QWidget* shown : std::initializer_list<QWidget*>{w.ui.buttonNext, w.ui.buttonPrevious, w.ui.buttonHome, w.ui.listWidgetStepIcons}) {
            const QRect at(shown->mapTo(&w, QPoint(0, 0)), shown->size());
            EXPECT_TRUE(viewport.contains(at)) << shown->objectName().toStdString() << " at (" << at.x() << ", " << at.y()
                << ", " << at.width() << " x " << at.height() << ")";
        }
        // Each corner in turn: its picture shows whole, and the page still fits.
        if (auto* positioning = dynamic_cast<GStepManualPositioning*>(chart->stepAt(chart->currentIndex))) {
            for (QLabel* picture : {positioning->ui.labelUpperLeftCorner, positioning->ui.labelUpperRightCorner, positioning->ui.labelLowerCorner}) {
                ASSERT_TRUE(waitFor([&] { return picture->isVisible(); }, 10000)) << picture->objectName().toStdString();
                QCoreApplication::processEvents();
                EXPECT_GE(picture->contentsRect().width(), picture->pixmap().width()) << picture->objectName().toStdString();
                EXPECT_GE(picture->contentsRect().height(), picture->pixmap().height()) << picture->objectName().toStdString();
                EXPECT_EQ(area->verticalScrollBar()->maximum(), 0) << picture->objectName().toStdString();
                shoot(&w, QStringLiteral("laptop-manual-positioning-t50-%1.png").arg(picture->objectName()));
                positioning->ui.pushBtnNextCorner->click();
            }
        }
        chart->cancelEnhancedEasyModeExecution();
        window.reset();
    }
}

// Links lost and restored three times, on a laptop screen: the window never grows past its screen,
// whatever the footer and the instrument panel show meanwhile.
TEST_F(OnScreen, TheWindowStaysOnItsScreenThroughLostAndRestoredLinks)
{
    for (const char* persona : {"nox", "qmx-pvq"}) {
        SCOPED_TRACE(persona);
        SimulatorProcess sim(persona);
        ASSERT_TRUE(sim.Started());
        Tessora& w = open(CommandLine{});
        const QRect screen = w.screen()->availableGeometry();
        w.showMaximized();
        w.dataInitialized();
        int widest = 0, tallest = 0;
        const auto measure = [&] {
            QCoreApplication::processEvents();
            widest = std::max({widest, w.frameGeometry().width(), w.width()});
            tallest = std::max({tallest, w.frameGeometry().height(), w.height()});
        };
        ASSERT_TRUE(connectTo(sim));
        for (int round = 1; round <= 3; ++round) {
            measure();
            // The unit hangs up on the next command it answers.
            sim.Inject("hangup");
            Zudiruv_TcpSocketWrite("GV\r", 3);
            ASSERT_TRUE(sim.WaitForTranscript([](const auto& entries) {
                return std::any_of(entries.begin(), entries.end(), [](const auto& e) { return !e.empty() && e[0] == "hangup"; });
            })) << "round " << round;
            ASSERT_EQ(sim.Control("clear"), "ok");
            ASSERT_TRUE(waitFor([&] { measure(); return !currentInstrumentConnection || !currentInstrumentConnection->connected; },
                                60000)) << "round " << round;
            measure();
            // A unit that has just hung up may miss the first attempt; the user presses Connect again.
            ASSERT_TRUE(connectTo(sim) || connectTo(sim) || connectTo(sim)) << "round " << round;
            waitFor([&] { measure(); return false; }, 2000);
        }
        shoot(&w, QStringLiteral("after-three-disconnects-%1.png").arg(QLatin1String(persona)));
        EXPECT_LE(widest, screen.width());
        EXPECT_LE(tallest, screen.height());
        EXPECT_LE(w.minimumSizeHint().width(), screen.width());
        window.reset();
    }
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: MainWindowOnScreen <screenshot folder>\n");
        return 2;
    }
    shots = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(shots);
    return RUN_ALL_TESTS();
}
