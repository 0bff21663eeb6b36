// The output-control wizard: its pages by mode, how it compares jobs, where posted events go, and
// what Home rebuilds.
#include "../LibraryHome.h"
#include "../wizard/JobComparison.h"
#include "../wizard/PagesByMode.h"
#include "../wizard/TestWizard.h"

#include "vlt/GStepJobListVLT.h"
#include "vlt/GStepVLTChartDefinition.h"
#include "vlt/GVLTWizard.h"

#include "foundation/GEvent.h"
#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "jobs/ChartTemplate.h"
#include "jobs/Job.h"
#include "reports/GStepRptQCReport.h"
#include "reports/ShippedQcTemplates.h"
#include "wizard/GNoxFoldersView.h"
#include "wizard/GPrinterButton.h"

#include "ui_VLTJobList.h"

#include <QDir>
#include <QPointer>
#include "support/StepClassName.h"

namespace {

// Counts the events a page is handed.
class RecordingStep : public DummyStep {
public:
    using DummyStep::DummyStep;
    void onGEvent(GEvent* event, QObject*) override { received << event->subType; }
    QList<int> received;
};

// The wizard with recording pages after its own.
class RecordingVltWizard : public GVLTWizard {
public:
    explicit RecordingVltWizard(QWidget* window)
        : GVLTWizard(window)
    {
        for (int i = 1; i < 4; ++i) {
            auto* step = new RecordingStep(QStringLiteral("Recorder %1").arg(i), this);
            recorders << step;
            addStep(step, AllModes);
        }
    }
    QList<RecordingStep*> recorders;
};

} // namespace

class VltWizardTest : public LibraryHome {
protected:
    void SetUp() override
    {
        LibraryHome::SetUp();
        QDir().mkpath(Utils::GetTemplateFolder(Utils::VltKind));
        PromptService::setAnswerer([](const PromptService::Message&) { return QMessageBox::Ok; });
    }
    void TearDown() override
    {
        window.reset();
        PromptService::setAnswerer({});
    }

    GVLTWizard* build(bool commandLine)
    {
        window = std::make_unique<TestMainWindow>();
        window->commandLine = commandLine;
        auto* wizard = new GVLTWizard(window.get());
        window->stack->addWidget(wizard);
        return wizard;
    }

    std::unique_ptr<TestMainWindow> window;
};

TEST_F(VltWizardTest, ShowsItsPagesByModeAsTheMasksSay)
{
    const QString list = QStringLiteral("Jobs List"), templates = QStringLiteral("VLT Templates"),
                  definition = QStringLiteral("Chart Definition"), reference = QStringLiteral("VLT Reference"),
                  settings = QStringLiteral("Measurement Settings"), insert = QStringLiteral("Insert Target"),
                  manual = QStringLiteral("Manual Positioning"), recognize = QStringLiteral("Recognize Target"),
                  measure = QStringLiteral("Measure Target"), files = QStringLiteral("File Settings"),
                  report = QStringLiteral("QC Report");
    // By run: from the program's window, then from the command line.
    const std::vector<PagesInMode> byRun[] = {
        {
            {true, false, false, {list, templates, reference, files}},
            {false, false, false, {list, templates, definition, reference, settings, files}},
            {true, true, false, {list, insert, manual, recognize, measure, files, report}},
            {false, true, false, {list, reference, settings, insert, manual, recognize, measure, files, report}},
            {true, true, true, {list, insert, recognize, measure, report}},
        },
        {
            {true, true, false, {list, insert, manual, recognize, measure}},
            {false, true, false, {list, reference, settings, insert, manual, recognize, measure, files, report}},
            {true, false, false, {list, templates, reference}},
        },
    };
    for (bool commandLine : {false, true}) {
        SCOPED_TRACE(commandLine ? "command line" : "window");
        GVLTWizard* wizard = build(commandLine);
        ASSERT_EQ(wizard->stepCount(), 11);
        EXPECT_EQ(wizard->title(), QStringLiteral("Veltane"));
        EXPECT_EQ(wizard->jobKind, Utils::VltKind);
        expectPagesByMode(*window, *wizard, byRun[commandLine]);
    }
}

TEST_F(VltWizardTest, BuildsItsPagesFromTheChartWorkflowsAndTheReportStep)
{
    GVLTWizard* wizard = build(false);
    const struct {
        int index;
        const char* className;
        quint16 mask;
    } pages[] = {
        {0, "class GNoxFoldersView", 79},
        {1, "class GStepChartTemplates", 3},
        {2, "class GStepVLTChartDefinition", 2},
        {3, "class GStepToleranceSetsVLT", 11},
        {4, "class GStepMeasurementSettings", 10},
        {5, "class GStepInsertTarget", 76},
        {6, "class GStepManualPositioning", 12},
        {7, "class GStepRecognizeTarget", 76},
        {8, "class GStepMeasureTarget", 76},
        {9, "class GStepFinalizeVLT", 15},
        {10, "class GStepRptQCReport", 76},
    };
    for (const auto& page : pages) {
        EXPECT_EQ(stepClassName(wizard->stepAt(page.index)), QLatin1String(page.className)) << page.index;
        EXPECT_EQ(wizard->stepAt(page.index)->modeMask, page.mask) << page.index;
    }
    auto* view = dynamic_cast<GNoxFoldersView*>(wizard->stepAt(0));
    ASSERT_NE(view, nullptr);
    EXPECT_NE(qobject_cast<GStepJobListVLT*>(view->localJobList()), nullptr);
    EXPECT_EQ(wizard->findStep(StepKind::JobList), view->localJobList());
    EXPECT_EQ(TemplateLists::instance().selectedKind, int(TemplateLists::Vlt));
    // The chart page keeps its printer and media group and its patch-measurement group hidden.
    auto* chart = dynamic_cast<GStepVLTChartDefinition*>(wizard->stepAt(2));
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->findChild<QWidget*>(QStringLiteral("groupBoxPrinterMediaProfile"))->isHidden());
}

TEST_F(VltWizardTest, TheBreadcrumbHidesThePagesOfOtherModes)
{
    GVLTWizard* wizard = build(true);
    window->easy = true;
    wizard->jobSelected = true;
    wizard->buildStepList();
    QStringList shown;
    for (int i = 0; i < window->list->count(); ++i)
        if (!window->list->item(i)->isHidden())
            shown << window->list->item(i)->text();
    EXPECT_EQ(shown, (QStringList{"Jobs List", "|", "Insert Target", "|", "Manual Positioning", "|", "Recognize Target",
                         "|", "Measure Target"}));
}

TEST_F(VltWizardTest, ComparesJobsBySettingsReferenceToleranceAndReportTemplate)
{
    GVLTWizard* wizard = build(false);
    expectComparisons(*wizard, Utils::VltKind, {
        {{}, {}, true},
        {{{"ReferenceType", "1"}}, {{"ReferenceType", "2"}}, false},
        {{{"ReferenceType", "1"}}, {}, false},
        // The first job's reference counts only when it names one.
        {{{"VLTReferenceFile", ""}}, {{"VLTReferenceFile", "VLTReferences/a.txt"}}, true},
        {{{"VLTReferenceFile", "VLTReferences/a.txt"}}, {{"VLTReferenceFile", "VLTReferences/b.txt"}}, false},
        {{{"VLTReferenceFile", "VLTReferences/a.txt"}}, {{"VLTReferenceFile", "VLTReferences/a.txt"}}, true},
        {{{"VLTSettingsFile", "Tolerances/x.xml"}}, {{"VLTSettingsFile", "Tolerances/X.xml"}}, false},
        // The report template is "VLTReportTemplate", else "VLTReportType".
        {{{"VLTReportType", "FOGRA_PSD"}}, {{"VLTReportTemplate", "FOGRA_PSD"}}, true},
        {{{"VLTReportTemplate", "FOGRA_PSD"}, {"VLTReportType", "QUENVARI_VLT"}}, {{"VLTReportType", "FOGRA_PSD"}}, true},
        {{{"VLTReportTemplate", "FOGRA_PSD"}}, {{"VLTReportTemplate", "FOGRA_PSD_REL"}}, false},
    });
    // Settings that differ outside the VLT keys make the jobs differ as well.
    Job a(Utils::GetTemplateFolder(Utils::VltKind)), b(Utils::GetTemplateFolder(Utils::VltKind));
    a.createDefaultTarget();
    b.createDefaultTarget();
    b.target->Patches_X = a.target->Patches_X + 1;
    EXPECT_FALSE(wizard->compareJobs(&a, &b, false));
}

TEST_F(VltWizardTest, AnEventOfSubTypeZeroReachesTheFirstPageOnlyOthersEveryPageOnce)
{
    window = std::make_unique<TestMainWindow>();
    auto* wizard = new RecordingVltWizard(window.get());
    window->stack->addWidget(wizard);
    ASSERT_EQ(wizard->recorders.size(), 3);
    auto* view = dynamic_cast<GNoxFoldersView*>(wizard->stepAt(0));
    auto* list = qobject_cast<GStepJobListVLT*>(view->localJobList());
    ASSERT_NE(list, nullptr);

    // The first page hears of a release on the printer column: the printer choice is cleared.
    auto choosePrinter = [&] {
        GPrinterButton* printer = GPrinterButton::createPrinterButton(QStringLiteral("P1"), list);
        printer->setChecked(true);
        ASSERT_EQ(list->selectedPrinter, QStringLiteral("P1"));
    };
    for (int subType : {0, int(GEvent::MeasuringSetupChanged)}) {
        choosePrinter();
        for (RecordingStep* step : wizard->recorders)
            step->received.clear();
        wizard->dispatchGEvent(GEvent(subType, nullptr, QEvent::MouseButtonRelease), list->ui->widgetPrinters);
        EXPECT_EQ(list->selectedPrinter, QStringLiteral("<All>")) << subType;
        for (RecordingStep* step : wizard->recorders)
            EXPECT_EQ(step->received, subType == 0 ? QList<int>{} : QList<int>{subType}) << subType;
        delete list->printerButtons.take(QStringLiteral("P1"));
    }
}

TEST_F(VltWizardTest, HomeRebuildsTheTenPagesAfterTheListAndTheVltTemplatesAgain)
{
    GVLTWizard* wizard = build(false);
    GBaseStep* first = wizard->stepAt(0);
    QList<QPointer<GBaseStep>> before;
    for (int i = 1; i < wizard->stepCount(); ++i)
        before << QPointer<GBaseStep>(wizard->stepAt(i));
    TemplateLists::instance().selectedKind = TemplateLists::Standard;

    wizard->resetWizard();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_EQ(wizard->stepCount(), 11);
    EXPECT_EQ(wizard->stepAt(0), first);
    for (const QPointer<GBaseStep>& page : before)
        EXPECT_TRUE(page.isNull());
    EXPECT_EQ(wizard->stepAt(2)->title, QStringLiteral("Chart Definition"));
    EXPECT_EQ(wizard->stepAt(10)->title, QStringLiteral("QC Report"));
    EXPECT_EQ(TemplateLists::instance().selectedKind, int(TemplateLists::Vlt));
}

TEST_F(VltWizardTest, WithoutAMainWindowItHasNoPages)
{
    GVLTWizard holder(nullptr);
    EXPECT_EQ(holder.stepCount(), 0);
    EXPECT_EQ(holder.jobKind, Utils::VltKind);
    holder.dispatchGEvent(GEvent(GEvent::MeasuringSetupChanged), nullptr);
}

TEST_F(VltWizardTest, TheInstallerShipsOneJobTemplatePerReportTypeAndKeepsTheUsers)
{
    const QString folder = Utils::GetVltFolder() + QStringLiteral("/VLTTemplates");
    QDir().mkpath(folder);
    QFile mine(folder + QStringLiteral("/FOGRA_PSD.xml"));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("<StandardTemplate><Category>Mine</Category><VLTReportType>FOGRA_PSD</VLTReportType></StandardTemplate>");
    mine.close();

    installShippedQcTemplates();
    GVLTWizard* wizard = build(false);
    (void)wizard;
    loadTemplateLists(TemplateLists::instance());
    const QList<ChartTemplate*>& templates = TemplateLists::instance().vltTemplates;
    QStringList types;
    for (const ChartTemplate* t : templates) {
        QString type;
        EXPECT_TRUE(t->getValue(QStringLiteral("VLTReportType"), type)) << t->name.toStdString();
        types << type;
    }
    types.sort();
    EXPECT_EQ(types, (QStringList{"FOGRA_PSD", "FOGRA_PSD_2022", "FOGRA_PSD_2022_Side-by-Side", "FOGRA_PSD_2022_mediarelative",
                         "FOGRA_PSD_REL", "IDEAllianceCW_2013", "IDEAllianceDCS_2009",
                         "IDEAllianceG7MasterPassFail-Colorspace-Press", "IDEAllianceG7MasterPassFail-Colorspace-Proof",
                         "IDEAllianceG7MasterPassFail-Targeted", "QUENVARI_VLT"}));
    EXPECT_EQ(TemplateLists::instance().vltCategories, (QStringList{"Quenvari", "FOGRA", "Idealliance"}));
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_TRUE(mine.readAll().contains("<Category>Mine</Category>"));
}
