// Walks the pages of the main window under an X server of 1366 x 768, as a new user without an
// instrument would, and on each page shown looks for what a screen reader or a laptop screen
// would miss: an interactive widget without an accessible name, a button announced over AT-SPI by
// anything but its own text, a widget that lies off the screen, and a scrollbar on the main
// window's own scroll area. A screenshot per page.
// The tools that need an instrument are walked on the simulator's network unit (ToolsOnUnit), and
// so are the spot pages from a new job to Manual Measure and the chart's measurement settings.
// Usage (HOME an empty folder): PageWalkOnScreen --gtest_filter=Qualify/PageWalk.*/off|on <screenshot folder>
//        PageWalkOnScreen --gtest_filter=ToolsOnUnit.* <screenshot folder>
//        PageWalkOnScreen --gtest_filter=Qualify/WorkflowsOnUnit.*/off|on <screenshot folder>
#include "HeardNames.h"
#include "MainWindowOnSimulator.h"
#include "OnScreenFaults.h"
#include "TestHome.h"

#include "foundation/CheckableButtonAccessible.h"
#include "foundation/CommandLine.h"
#include "foundation/Constants.h"
#include "foundation/LoadWindow.h"
#include "foundation/PromptService.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"
#include "jobs/Job.h"
#include "jobs/JobButton.h"
#include "mainwindow/MainWindowStartup.h"
#include "mainwindow/Tessora.h"
#include "tools/ToolTile.h"
#include "tools/ToolsWizard.h"
#include "jobs/GJobsContainerWidget.h"
#include "wizard/GBaseStep.h"
#include "wizard/GNoxFoldersView.h"
#include "wizard/GPrinterButton.h"
#include "wizard/GStepJobList.h"
#include "wizard/JobListWizard.h"
#include "wizard/WizardSteps.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

QString shots;
const QRect screenRect(0, 0, 1366, 768);

using onscreen::accessibleName;
using onscreen::offScreen;
using onscreen::unnamedControls;

QStringList mainScrollbars(Tessora& window)
{
    QStringList faults;
    for (const QScrollBar* bar : {window.ui.scrollArea->horizontalScrollBar(), window.ui.scrollArea->verticalScrollBar()})
        if (bar->isVisible())
            faults << QStringLiteral("the main window's %1 scrollbar shows, %2 px to scroll")
                          .arg(bar->orientation() == Qt::Horizontal ? "horizontal" : "vertical").arg(bar->maximum());
    return faults;
}

// Layout, the pages' slides and painting take their course before a page is looked at.
void settle()
{
    waitFor([] { return false; }, 500);
}

void press(QAbstractButton* button)
{
    button->click();
}

// A tool of the Tools page, opened by its tile as a screen reader finds it: by its name.
void openTool(Tessora& w, const QString& title)
{
    press(w.ui.buttonTools);
    auto* tools = qobject_cast<ToolsWizard*>(w.page(Constants::ToolsWizardKey));
    ASSERT_NE(tools, nullptr);
    tools->cancelWizard();
    tools->stepStack()->finishSlide();
    for (ToolTile* tile : tools->findChildren<ToolTile*>())
        if (tile->isVisible() && accessibleName(tile) == title) {
            press(tile);
            tools->stepStack()->finishSlide();
            return;
        }
    ADD_FAILURE() << "no tile " << title.toStdString();
}

// The wizard on show has come to rest on the step of that index (navigation is queued and slides).
void waitForStep(Tessora& w, int index)
{
    auto* steps = w.ui.stackedWidget->currentWidget()->findChild<WizardSteps*>();
    ASSERT_NE(steps, nullptr);
    EXPECT_TRUE(waitFor([&] {
        return steps->currentIndex() == index && !steps->isSliding() && w.ui.buttonHome->isEnabled();
    }, 20000)) << "the wizard did not reach step " << index;
}

// The chart job the walk edits: made before the program starts, as a user's earlier work.
const char* const EditedJob = "P1_Gloss";

// An output-control job of the printer "Proof", edited on its tolerance sets.
const char* const EditedVltJob = "Proof_Check";

void makeJob(int kind, const char* name, const QString& printerKey = {})
{
    const QString folder = Utils::GetTemplateFolder(kind);
    QDir().mkpath(folder);
    Job job(folder);
    job.kind = kind;
    job.name = QString::fromLatin1(name);
    if (!printerKey.isEmpty())
        job.setValue(printerKey, QStringLiteral("Proof"));
    job.createDefaultTarget();
    EXPECT_TRUE(job.save());
}

void makeChartJob()
{
    makeJob(Utils::ChartKind, EditedJob);
    makeJob(Utils::VltKind, EditedVltJob, QStringLiteral("VLTPrinter"));
}

// The button of a job or printer on the page on show, found by its accessible name.
template <typename T>
T* buttonNamed(Tessora& w, const QString& name)
{
    for (T* button : w.ui.stackedWidget->currentWidget()->findChildren<T*>())
        if (button->isVisible() && accessibleName(button) == name)
            return button;
    ADD_FAILURE() << "no button " << name.toStdString() << " on the page on show";
    return nullptr;
}

// One page of the walk: the mode it is shown in, how it is reached from the page before, and for
// a dialog, that it is one and how it is closed once looked at.
struct Page {
    const char* name;
    bool easy;
    std::function<void(Tessora&)> open;
    bool dialog = false;
    std::function<void(QWidget*)> close = [](QWidget* dialog) {
        if (auto* d = qobject_cast<QDialog*>(dialog))
            d->reject();
    };
    // What is done in the dialog before it is looked at.
    std::function<void(QWidget*)> prepare = [](QWidget*) {};
    // How each dialog that follows the first in turn is closed; each is looked at as "<name>-<n>".
    std::vector<std::function<void(QWidget*)>> thenClose = {};
    // The program's message boxes are shown while the page is walked, not answered by the walk.
    bool boxes = false;
    // Buttons that must be on show there and heard over AT-SPI by their own texts.
    QStringList heard = {};
};

// The page with the buttons it must be heard to hold.
Page hearing(Page page, const QStringList& names)
{
    page.heard = names;
    return page;
}

// Answers a message box with its button of that role, as a user's click does.
std::function<void(QWidget*)> answer(QMessageBox::StandardButton wanted)
{
    return [wanted](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        ASSERT_NE(box, nullptr) << "a message box";
        QAbstractButton* button = box->button(wanted);
        ASSERT_NE(button, nullptr) << box->text().toStdString();
        button->click();
    };
}

const std::function<void(QWidget*)> dismiss = [](QWidget* dialog) {
    if (auto* d = qobject_cast<QDialog*>(dialog))
        d->reject();
};

// The edit-job dialog of a job of the walk, on its tab of that title.
Page editJobTab(const char* name, const char* edited, const char* tabTitle)
{
    Page page{name, false, [edited](Tessora& w) {
                  if (JobButton* job = buttonNamed<JobButton>(w, QString::fromLatin1(edited)))
                      job->editAction->trigger();
              }, true};
    page.prepare = [tabTitle](QWidget* dialog) {
        auto* tabs = dialog->findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == QLatin1String(tabTitle)) {
                tabs->setCurrentIndex(i);
                return;
            }
        ADD_FAILURE() << "no tab " << tabTitle;
    };
    return page;
}

// Output control's new-printer dialog opened by keyboard: the key on the focused "Add New Printer"
// button, as a user without a mouse adds a printer.
Page newPrinterByKey(const char* name, Qt::Key key)
{
    return {name, false, [key](Tessora& w) {
                if (GPrinterButton* add = buttonNamed<GPrinterButton>(w, QStringLiteral("Add New Printer"))) {
                    add->setFocus(Qt::TabFocusReason);
                    QTest::keyClick(add, key);
                }
            }, true};
}

// The widget of that name on the page on show.
template <typename T>
T* onPage(Tessora& w, const char* name)
{
    return w.ui.stackedWidget->currentWidget()->findChild<T*>(QString::fromLatin1(name));
}

// Brings the tab of a tab widget on the page on show to the front.
void showTab(Tessora& w, const char* name)
{
    QWidget* tab = onPage<QWidget>(w, name);
    for (QWidget* up = tab ? tab->parentWidget() : nullptr; up; up = up->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(up)) {
            tabs->setCurrentWidget(tab);
            return;
        }
    ADD_FAILURE() << "no tab " << name << " on the page on show";
}

const Page pages[] = {
    {"start", false, [](Tessora&) {}},
    {"chart-advanced", false, [](Tessora& w) { press(w.ui.buttonChartMeasurement); }},
    {"chart-measurements-calendar", false, [](Tessora& w) { press(onPage<QAbstractButton>(w, "calendarButton")); }},
    {"chart-measurements", false, [](Tessora& w) { press(onPage<QAbstractButton>(w, "calendarButton")); }},
    hearing(editJobTab("chart-edit-job-chart-definition", EditedJob, "Chart Definition"), {"...", "Export Chart"}),
    editJobTab("chart-edit-job-measurement-settings", EditedJob, "Measurement Settings"),
    editJobTab("chart-edit-job-file-settings", EditedJob, "File Settings"),
    {"chart-new-job", false, [](Tessora& w) {
         if (JobButton* job = buttonNamed<JobButton>(w, QStringLiteral("New Job")))
             press(job);
         press(w.ui.buttonNext);
         waitForStep(w, 1);
     }},
    {"chart-home", false, [](Tessora& w) {
         press(w.ui.buttonHome);
         waitForStep(w, 0);
     }},
    {"output-control-advanced", false, [](Tessora& w) { press(w.ui.buttonVeltane); }},
    newPrinterByKey("output-control-new-printer", Qt::Key_Return),
    newPrinterByKey("output-control-new-printer-by-space", Qt::Key_Space),
    {"output-control-tolerances", false, [](Tessora& w) { showTab(w, "tabTolerances"); }},
    {"output-control-references", false, [](Tessora& w) { showTab(w, "tabVLTReferences"); }},
    {"output-control-spot-colour-libraries", false, [](Tessora& w) { showTab(w, "tabSpotcolorLibraries"); }},
    hearing(editJobTab("output-control-edit-job-tolerance-sets", EditedVltJob, "Tolerance Sets"),
            {"Import...", "Export...", "New...", "Save...", "Save as..."}),
    {"spot-advanced", false, [](Tessora& w) { press(w.ui.buttonSpotMeasurement); }},
    {"image-quality-advanced", false, [](Tessora& w) { press(w.ui.buttonImageQuality); }},
    {"tools-advanced", false, [](Tessora& w) { press(w.ui.buttonTools); }},
    {"tools-load-measurements", false, [](Tessora& w) { openTool(w, QStringLiteral("Load Measurements")); }},
    {"tools-measurement-analyzer", false, [](Tessora& w) { openTool(w, QStringLiteral("Measurement Analyzer")); }},
    {"about", false, [](Tessora& w) { w.ui.actionAbout->trigger(); }, true, [](QWidget*) { closeLoadWindow(); }},
    {"settings", false, [](Tessora& w) { press(w.ui.buttonSettings); }},
    // The cloud connection on: its account test shows.
    hearing({"settings-cloud", false, [](Tessora& w) {
                 auto* cloud = onPage<QCheckBox>(w, "cbUseCloudConnection");
                 ASSERT_NE(cloud, nullptr);
                 cloud->setChecked(true);
             }}, {"Test Account"}),
    // A unit on the network: the address and port fields show.
    {"settings-tcp-ip", false, [](Tessora& w) {
         auto* port = onPage<QComboBox>(w, "cmbPort");
         ASSERT_NE(port, nullptr);
         port->setCurrentIndex(port->findText(QStringLiteral("TCP/IP")));
     }},
    {"chart-easy", true, [](Tessora& w) { press(w.ui.buttonChartMeasurement); }},
    {"output-control-easy", true, [](Tessora& w) { press(w.ui.buttonVeltane); }},
    {"spot-easy", true, [](Tessora& w) { press(w.ui.buttonSpotMeasurement); }},
    {"image-quality-easy", true, [](Tessora& w) { press(w.ui.buttonImageQuality); }},
    {"tools-easy", true, [](Tessora& w) { press(w.ui.buttonTools); }},
};

// The Qualify workflow's own page, walked after the others where its button is shown.
const Page qualifyPages[] = {
    {"qualify-advanced", false, [](Tessora& w) { press(w.ui.buttonQualify); }},
    {"qualify-service-panel", false, [](Tessora& w) { press(w.ui.buttonHLG); }},
    {"qualify-easy", true, [](Tessora& w) { press(w.ui.buttonQualify); }},
};

class WalkHome : public TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        // The buttons answer a screen reader as they do in the program, whose application object
        // installs this.
        CheckableButtonAccessible::install();
        // A user who wants to go on: OK, or Yes where there is no OK (Home leaves the new job the
        // walk started).
        PromptService::setAnswerer([](const PromptService::Message& m) {
            std::fprintf(stderr, "message: %s\n", qPrintable(m.text));
            return m.buttons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::Yes;
        });
    }
    void TearDown() override
    {
        window.reset();
        PromptService::setAnswerer({});
        PromptService::setFileAnswerer({});
        PromptService::setDialogAnswerer({});
    }

    // The faults of the top-level widget on show, with a picture of the screen.
    QStringList look(const QString& name, QWidget* top, const QStringList& heardNames = {})
    {
        settle();
        QGuiApplication::primaryScreen()->grabWindow(0).copy(screenRect).save(shots + QStringLiteral("/%1.png").arg(name));
        QStringList faults = unnamedControls(top) + offScreen(top, screenRect);
        if (heard::wanted())
            faults += heard::faults(top, heardNames);
        if (top == window.get())
            faults += mainScrollbars(*window);
        return faults;
    }

    QStringList walk(const Page& page)
    {
        if (window->easyMode() != page.easy)
            press(window->ui.pushButtonAdvanced);
        if (!page.dialog) {
            page.open(*window);
            return look(QString::fromLatin1(page.name), window.get(), page.heard);
        }
        PromptService::Answerer answerer;
        if (page.boxes)
            answerer = PromptService::setAnswerer({});
        // Each dialog is looked at inside the loop it runs, in turn, by a watcher that runs in
        // whichever loop is on.
        const int expected = 1 + int(page.thenClose.size());
        int seen = 0;
        bool busy = false;
        QPointer<QWidget> last;
        QStringList faults;
        QTimer watcher;
        watcher.setInterval(50);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (busy || seen >= expected || !dialog || dialog == last || !dialog->isVisible())
                return;
            busy = true;
            last = dialog;
            const QString name = seen == 0 ? QString::fromLatin1(page.name) : QStringLiteral("%1-%2").arg(page.name).arg(seen + 1);
            if (seen == 0)
                page.prepare(dialog);
            for (const QString& fault : look(name, dialog, seen == 0 ? page.heard : QStringList()))
                faults << name + QStringLiteral(": ") + fault;
            (seen == 0 ? page.close : page.thenClose[seen - 1])(dialog);
            ++seen;
            busy = false;
        });
        watcher.start();
        page.open(*window);
        if (!waitFor([&] { return seen >= expected; }, 60000))
            faults << QStringLiteral("%1 of %2 dialogs opened").arg(seen).arg(expected);
        watcher.stop();
        if (page.boxes)
            PromptService::setAnswerer(answerer);
        return faults;
    }

    std::unique_ptr<Tessora> window;
};

// With the Qualify workflow on (a parameter) the column of workflow buttons holds a sixth button,
// the tallest the window has.
class PageWalk : public WalkHome, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        WalkHome::SetUp();
        Settings::setValue(Settings::Qualify, GetParam());
    }
};

} // namespace

// The Tools page's tools that open only with an instrument connected, in advanced mode.
const Page unitToolPages[] = {
    {"tools-firmware-update", false, [](Tessora& w) { openTool(w, QStringLiteral("Firmware Update")); }},
    {"tools-firmware-update-manual", false, [](Tessora& w) { showTab(w, "tab_manual_3"); }},
    {"tools-upload-configuration", false, [](Tessora& w) { openTool(w, QStringLiteral("Upload Instrument Configuration")); }},
    // Retrieve asks for each of the unit's two files whether to download it; with no server set,
    // the first download says why it failed, and the second is declined.
    {"tools-upload-configuration-retrieve", false, [](Tessora& w) { press(onPage<QAbstractButton>(w, "pushButtonRetrieveOriginal")); },
     true, answer(QMessageBox::Yes), [](QWidget*) {}, {dismiss, answer(QMessageBox::No)}, true},
    // A file loaded from the user's folder and uploaded: the box that tells the upload's end.
    {"tools-upload-configuration-start", false, [](Tessora& w) {
         const QString file = QDir::homePath() + QStringLiteral("/ini-walk.txt");
         QFile out(file);
         ASSERT_TRUE(out.open(QIODevice::WriteOnly));
         out.write("V80=0\n");
         out.close();
         auto chosen = PromptService::setFileAnswerer([file](const PromptService::FileRequest&) { return file; });
         press(onPage<QAbstractButton>(w, "pushButtonLoad"));
         PromptService::setFileAnswerer(chosen);
         press(onPage<QAbstractButton>(w, "pushButtonStart"));
     }, true, dismiss, [](QWidget*) {}, {}, true},
    {"tools-get-service-report", false, [](Tessora& w) { openTool(w, QStringLiteral("Get Service Report")); }},
    {"tools-service-report-analyzer", false, [](Tessora& w) { openTool(w, QStringLiteral("Service Report Analyzer")); }},
};

class ToolsOnUnit : public WalkHome {};

TEST_F(ToolsOnUnit, EveryInstrumentToolNamesItsControlsAndFitsTheScreen)
{
    tessora::test::SimulatorProcess sim("qmx-pvq");
    ASSERT_TRUE(sim.Started());
    window = mainWindowOnSimulator(sim);
    ASSERT_TRUE(mainWindowConnected(*window));
    window->dataInitialized();
    ASSERT_TRUE(waitFor([&] { return window->isVisible(); }, 20000));
    for (const Page& page : unitToolPages) {
        const QStringList faults = walk(page);
        EXPECT_TRUE(faults.isEmpty()) << page.name << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
    }
    window.reset();
}

TEST_P(PageWalk, EveryPageNamesItsControlsAndFitsTheScreen)
{
    makeChartJob();
    window = createMainWindow(CommandLine{});
    prepareMainWindowData(window.get());
    window->dataInitialized();
    ASSERT_TRUE(waitFor([&] { return window->isVisible(); }, 20000));
    std::vector<const Page*> route;
    for (const Page& page : pages)
        route.push_back(&page);
    if (GetParam())
        for (const Page& page : qualifyPages)
            route.push_back(&page);
    for (const Page* page : route) {
        const QStringList faults = walk(*page);
        EXPECT_TRUE(faults.isEmpty()) << page->name << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Qualify, PageWalk, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "on" : "off"; });

namespace {

// The workflows' pages past the job list on the unit, in both modes.
class WorkflowsOnUnit : public PageWalk {
protected:
    JobListWizard* wizard() const { return dynamic_cast<JobListWizard*>(window->activeWizard()); }
    GBaseStep* step() const { return wizard()->stepAt(wizard()->currentIndex); }
    bool idle() const { return !wizard()->stepBusy && wizard()->targetIndex == -1 && window->ui.buttonHome->isEnabled(); }
    GStepJobList* jobList() const { return dynamic_cast<GStepJobList*>(wizard()->stepAt(0)->activeStep()); }

    // The workflow's job list, in the mode asked for.
    void openWorkflow(QAbstractButton* button, bool easy)
    {
        if (window->easyMode() != easy)
            press(window->ui.pushButtonAdvanced);
        press(button);
        ASSERT_NE(wizard(), nullptr);
        ASSERT_TRUE(waitFor([&] { return wizard()->currentIndex == 0 && idle() && jobList(); }, 20000));
    }

    // The page on show looked at under "<prefix>-<its title>"; a page's own scroll area (one of
    // the pages' forms, not a list) shows no scrollbar either.
    void lookAtStep(const QString& prefix)
    {
        const QString name = prefix + u'-' + step()->title.toLower().replace(u' ', u'-');
        // Manual Measure's buttons sit in titled groups: each must still say its own text.
        const QStringList heardNames = step()->title == QLatin1String("Manual Measure")
            ? QStringList{QStringLiteral("Measure"), QStringLiteral("Add Spot")} : QStringList();
        QStringList faults = look(name, window.get(), heardNames);
        for (QScrollArea* area : step()->findChildren<QScrollArea*>(QStringLiteral("scrollArea")))
            for (const QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()})
                if (area->isVisible() && bar->isVisible())
                    faults << QStringLiteral("the page scrolls within itself, %1 px").arg(bar->maximum());
        EXPECT_TRUE(faults.isEmpty()) << name.toStdString() << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
    }

    // Next until the step `until` says it is reached (or `pages` pages later), looking at each.
    void nextUntil(const QString& prefix, const std::function<bool()>& until, int pages = 6)
    {
        for (int page = 0; page < pages && !until(); ++page) {
            GBaseStep* from = step();
            QTest::mouseClick(window->ui.buttonNext, Qt::LeftButton);
            // The page changes, or the one shown works until the unit is ready and moves on.
            waitFor([&] { return step() != from || wizard()->stepBusy; }, 5000);
            ASSERT_TRUE(waitFor([&] { return idle(); }, 120000)) << "on " << step()->title.toStdString();
            lookAtStep(prefix);
        }
        ASSERT_TRUE(until()) << "on " << step()->title.toStdString();
    }

    void home()
    {
        press(window->ui.buttonHome);
        ASSERT_TRUE(waitFor([&] { return wizard()->currentIndex == 0 && idle(); }, 20000));
    }
};

} // namespace

TEST_P(WorkflowsOnUnit, EverySpotAndMeasurementSettingsPageNamesItsControlsAndFitsTheScreen)
{
    tessora::test::SimulatorProcess sim("qmx-pvq");
    ASSERT_TRUE(sim.Started());
    window = shownMainWindowOnSimulator(sim.tcpPort);
    ASSERT_TRUE(mainWindowConnected(*window));
    const auto titled = [this](const char* title) { return [this, title] { return step()->title == QLatin1String(title); }; };
    for (const bool easy : {true, false}) {
        const QString mode = easy ? QStringLiteral("easy") : QStringLiteral("advanced");
        SCOPED_TRACE(mode.toStdString());
        // Spot: a new job to its Finalize, named and saved; the job again to Manual Measure.
        ASSERT_NO_FATAL_FAILURE(openWorkflow(window->ui.buttonSpotMeasurement, easy));
        const QString spot = QStringLiteral("spot-") + mode;
        lookAtStep(spot);
        press(jobList()->jobsContainer()->newJobButtonWidget());
        ASSERT_NO_FATAL_FAILURE(nextUntil(spot + QStringLiteral("-new"), titled("Finalize")));
        auto* name = step()->findChild<QLineEdit*>(QStringLiteral("lineEditJobName"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("Walk_") + mode);
        QTest::mouseClick(window->ui.buttonNext, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return wizard()->currentIndex == 0 && idle(); }, 60000)) << "saved, back on the job list";
        JobButton* job = jobList()->jobsContainer()->buttons.value(QStringLiteral("Walk_") + mode);
        ASSERT_NE(job, nullptr);
        press(job);
        ASSERT_NO_FATAL_FAILURE(nextUntil(spot, titled("Manual Measure")));
        ASSERT_NO_FATAL_FAILURE(home());

        // Chart: a new job's pages up to its measurement settings, where the mode shows them.
        if (easy)
            continue;
        ASSERT_NO_FATAL_FAILURE(openWorkflow(window->ui.buttonChartMeasurement, easy));
        press(jobList()->jobsContainer()->newJobButtonWidget());
        ASSERT_NO_FATAL_FAILURE(nextUntil(QStringLiteral("chart-") + mode, titled("Chart Templates")));
        auto* templates = step()->findChild<QListWidget*>(QStringLiteral("listWidgetTemplates"));
        ASSERT_NE(templates, nullptr);
        const QList<QListWidgetItem*> shipped = templates->findItems(QStringLiteral("Tessora CMYK 200"), Qt::MatchExactly);
        ASSERT_EQ(shipped.size(), 1);
        templates->setCurrentItem(shipped.first());
        ASSERT_NO_FATAL_FAILURE(nextUntil(QStringLiteral("chart-") + mode, titled("Measurement Settings")));
        ASSERT_NO_FATAL_FAILURE(home());
    }
}

// A handheld unit's spot job, fetched when the unit connects, in both modes: the job list with the
// unit's tab (its button deletes the unit's folder) and the View Measurement page that Next opens.
TEST_P(WorkflowsOnUnit, AHandheldUnitsSpotJobNamesItsControlsAndFitsTheScreen)
{
    tessora::test::SimulatorProcess sim("nox");
    ASSERT_TRUE(sim.Started());
    QByteArray bytes;
    {
        QTemporaryDir scratch;
        Job job(scratch.path());
        job.name = QStringLiteral("UNIT");
        job.kind = Utils::SpotKind;
        job.createDefaultTarget();
        ASSERT_TRUE(job.save());
        QFile file(job.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        bytes = file.readAll();
    }
    ASSERT_EQ(sim.Control("fsputhex \\NOX\\SPOT\\TEMPLATE\\UNIT.xml " + bytes.toHex().toStdString()), "ok");
    // No file is chosen and the program's own dialogs are closed, each told in the log.
    PromptService::setFileAnswerer([](const PromptService::FileRequest& request) {
        std::fprintf(stderr, "file dialog: %s\n", qPrintable(request.caption));
        return QString();
    });
    PromptService::setDialogAnswerer([](QDialog& dialog) {
        std::fprintf(stderr, "dialog: %s\n", qPrintable(dialog.windowTitle()));
        return int(QDialog::Rejected);
    });
    // The new unit's question is answered Yes: its jobs are fetched into their mirrors.
    window = shownMainWindowOnSimulator(sim.tcpPort);
    ASSERT_TRUE(mainWindowConnected(*window));
    for (const bool easy : {true, false}) {
        const QString mode = easy ? QStringLiteral("easy") : QStringLiteral("advanced");
        SCOPED_TRACE(mode.toStdString());
        ASSERT_NO_FATAL_FAILURE(openWorkflow(window->ui.buttonSpotMeasurement, easy));
        auto* view = dynamic_cast<GNoxFoldersView*>(wizard()->stepAt(0));
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(waitFor([&] {
            return !view->unitTabs.isEmpty() && view->unitTabs.first()->jobsContainer()->buttons.contains(QStringLiteral("UNIT"));
        }, 120000)) << "the unit's job fetched";
        view->tabWidget()->setCurrentWidget(view->unitTabs.first());
        press(view->unitTabs.first()->jobsContainer()->buttons.value(QStringLiteral("UNIT")));
        const QString prefix = QStringLiteral("unit-spot-") + mode;
        lookAtStep(prefix);
        // Next opens the unit's measurements for viewing; nothing on the way starts the instrument.
        ASSERT_NO_FATAL_FAILURE(nextUntil(prefix, [this] { return step()->title == QLatin1String("View Measurement"); }, 1));
        ASSERT_NO_FATAL_FAILURE(home());
    }
}

INSTANTIATE_TEST_SUITE_P(Qualify, WorkflowsOnUnit, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "on" : "off"; });

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: PageWalkOnScreen <screenshot folder>\n");
        return 2;
    }
    shots = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(shots);
    return RUN_ALL_TESTS();
}
