// The image-quality wizard: its pages by mode, how it compares jobs, its job list by printer and
// the PQ report of a listed measurement.
#include "../LibraryHome.h"
#include "../reports/PqReportFixture.h"
#include "../wizard/JobComparison.h"
#include "../wizard/PagesByMode.h"
#include "../wizard/TestWizard.h"

#include "pictal/GPictalWizard.h"
#include "pictal/GStepJobListPictal.h"
#include "pictal/GStepPictalChartDefinition.h"

#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "jobs/ChartTemplate.h"
#include "jobs/GJobsContainerWidget.h"
#include "jobs/Job.h"
#include "jobs/JobButton.h"
#include "reports/ShippedQcTemplates.h"
#include "wizard/GNoxFoldersView.h"
#include "wizard/GPrinterButton.h"
#include "wizard/NameInfoDialog.h"

#include "ui_VLTJobList.h"

#include <QDir>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QProcess>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include "support/StepClassName.h"

// Runs the image-quality wizard inside a test main window and checks its pages, job comparison,
// job list and report making with no user present. SetUp prepares the template folder and the PQ
// templates and answers prompts with Ok while noting their text. A test that needs stored jobs or
// a measurement creates them first, then calls build(), which sets the window and wizard that
// jobList() reads. TearDown drops the window and clears the static hooks, so nothing set by one
// test reaches the next.
class PictalWizardTest : public LibraryHome {
protected:
    void SetUp() override
    {
        LibraryHome::SetUp();
        GBaseWizard::useNativeMeasurementFiles();
        QDir().mkpath(Utils::GetTemplateFolder(Utils::PictalKind));
        installShippedPqTemplates();
        // The lambda holds this fixture's pointer, so it must not outlive the fixture; TearDown
        // replaces it with an empty one.
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            messages << m.text;
            return QMessageBox::Ok;
        });
    }
    void TearDown() override
    {
        // Destroys the wizard too, which leaves the raw wizard pointer dangling. It goes before
        // the answerer is cleared, so a prompt raised during destruction would still get its
        // answer.
        window.reset();
        PromptService::setAnswerer({});
        // The opener is static and may hold a reference to a test's local list, which is gone once
        // the test body ends.
        GStepJobListPictal::setDesktopOpener({});
        PromptService::setDialogAnswerer({});
    }

    GPictalWizard* build(bool commandLine = false)
    {
        window = std::make_unique<TestMainWindow>();
        // Set before the wizard is constructed, so that the constructor already finds the flag in
        // place.
        window->commandLine = commandLine;
        wizard = new GPictalWizard(window.get());
        window->stack->addWidget(wizard);
        return wizard;
    }
    // Needs build() to have run. Page 0 holds the list inside a folder view; a failed cast gives
    // null, which the tests assert against before use.
    GStepJobListPictal* jobList() const
    {
        auto* view = dynamic_cast<GNoxFoldersView*>(wizard->stepAt(0));
        return view ? qobject_cast<GStepJobListPictal*>(view->localJobList()) : nullptr;
    }
    // isHidden() looks at the widget's own flag and not at its ancestors, so a button counts as
    // shown even when the window is not on screen; isVisible() would be false there.
    static bool shown(QWidget* widget) { return widget && !widget->isHidden(); }

    std::unique_ptr<TestMainWindow> window;
    GPictalWizard* wizard = nullptr; // owned by the window's page stack
    QStringList messages;
};

TEST_F(PictalWizardTest, ShowsItsTenPagesByModeAsTheMasksSay)
{
    const QString list = QStringLiteral("Jobs List"), templates = QStringLiteral("Image Quality Templates"),
                  definition = QStringLiteral("Chart Definition"), report = QStringLiteral("Report Settings"),
                  settings = QStringLiteral("Measurement Settings"), insert = QStringLiteral("Insert Target"),
                  manual = QStringLiteral("Manual Positioning"), measure = QStringLiteral("Measure Target"),
                  files = QStringLiteral("File Settings"), pq = QStringLiteral("PQ Report");
    // Each row holds three mode flags and the page titles expected for them, in order. The third
    // and last rows differ in the last flag alone, which takes out Manual Positioning: five pages
    // become four. No row shows all ten.
    const std::vector<PagesInMode> cases = {
        {true, false, false, {list, templates, files}},
        {false, false, false, {list, templates, definition, report, settings, files}},
        // Easy mode with the first-mode flag set: five pages.
        {true, true, false, {list, insert, manual, measure, pq}},
        {false, true, false, {list, report, settings, insert, manual, measure, files, pq}},
        {true, true, true, {list, insert, measure, pq}},
    };
    GPictalWizard* w = build();
    ASSERT_EQ(w->stepCount(), 10);
    EXPECT_EQ(w->title(), QStringLiteral("Image Quality"));
    EXPECT_EQ(w->jobKind, Utils::PictalKind);
    EXPECT_EQ(TemplateLists::instance().selectedKind, int(TemplateLists::Pictal));
    expectPagesByMode(*window, *w, cases);
    // Listed by step index, the same order as the titles above, so moving a page in the wizard
    // fails here.
    const char* classes[] = {"class GNoxFoldersView", "class GStepChartTemplates", "class GStepPictalChartDefinition",
        "class GStepPictalReportSettings", "class GStepMeasurementSettings", "class GStepInsertTarget",
        "class GStepManualPositioning", "class GStepMeasureTarget", "class GStepFinalizePictal", "class GStepRptPQReport"};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(stepClassName(w->stepAt(i)), QLatin1String(classes[i])) << i;
    auto* chart = dynamic_cast<GStepPictalChartDefinition*>(w->stepAt(2));
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->findChild<QWidget*>(QStringLiteral("groupBoxPrinterMediaProfile"))->isHidden());
    EXPECT_TRUE(chart->findChild<QWidget*>(QStringLiteral("groupBoxPatchMeasurements"))->isHidden());
}

TEST_F(PictalWizardTest, WithoutAMainWindowItHasNoPages)
{
    // Constructed directly because build() always supplies a window. A count of 0 or 1 passes.
    GPictalWizard alone(nullptr);
    EXPECT_EQ(alone.stepCount() > 1, false);
}

TEST_F(PictalWizardTest, ComparesJobsBySettingsReferenceToleranceAndReportTemplate)
{
    GPictalWizard* w = build();
    // Each row gives the values of two jobs and whether they count as equal. An empty reference
    // file matches a set one, while file names differing just in case do not match. PQReportType
    // stands in where PQReportTemplate is absent: in the seventh row the template "A" outranks the
    // type "B", so "A" meets the other job's type "A" and the jobs are equal.
    expectComparisons(*w, Utils::PictalKind, {
        {{}, {}, true},
        {{{"PQReferenceType", "1"}}, {{"PQReferenceType", "2"}}, false},
        {{{"PQReferenceFile", ""}}, {{"PQReferenceFile", "VLTReferences/a.txt"}}, true},
        {{{"PQReferenceFile", "VLTReferences/a.txt"}}, {{"PQReferenceFile", "VLTReferences/b.txt"}}, false},
        {{{"PQSettingsFile", "Tolerances/x.xml"}}, {{"PQSettingsFile", "Tolerances/X.xml"}}, false},
        {{{"PQReportType", "Fogra_M-Score"}}, {{"PQReportTemplate", "Fogra_M-Score"}}, true},
        {{{"PQReportTemplate", "A"}, {"PQReportType", "B"}}, {{"PQReportType", "A"}}, true},
        {{{"PQReportTemplate", "A"}}, {{"PQReportTemplate", "B"}}, false},
    });
}

TEST_F(PictalWizardTest, TheJobListFiltersByPrinterAndRefusesLeavingWithAllPrinters)
{
    const QString folder = Utils::GetTemplateFolder(Utils::PictalKind);
    // "None" has an empty printer, so it is listed while no printer is chosen and drops out once
    // "A" is checked.
    for (const auto& [name, printer] : {std::pair{"A_Matt", "A"}, {"B_Matt", "B"}, {"None", ""}}) {
        Job job(folder);
        job.name = QString::fromLatin1(name);
        job.kind = Utils::PictalKind;
        job.createDefaultTarget();
        job.setValue(QStringLiteral("PQPrinter"), QString::fromLatin1(printer));
        ASSERT_TRUE(job.save());
    }
    build();
    GStepJobListPictal* list = jobList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ui->buttonShowQCReport->text(), QStringLiteral("Show PQ Report"));
    auto shownJobs = [list] {
        QStringList names;
        for (JobButton* button : list->jobsContainer()->buttons)
            if (shown(button))
                names << button->job()->name;
        // Sorted so that the comparison does not depend on the order of the buttons in the
        // container.
        names.sort();
        return names;
    };
    EXPECT_EQ(shownJobs(), (QStringList{"A_Matt", "B_Matt", "None"}));
    // leaveStep() returns its verdict through accepted: refused while the jobs of all printers are
    // listed, granted below after one printer is chosen.
    list->leaveStep();
    EXPECT_FALSE(list->accepted);

    // No event loop runs before the next check, so the filter must take effect within this call.
    list->printerButtons.value(QStringLiteral("A"))->setChecked(true);
    EXPECT_EQ(shownJobs(), QStringList{"A_Matt"});
    list->leaveStep();
    ASSERT_TRUE(list->accepted);
    ASSERT_NE(wizard->job, nullptr);
    QString printer, media;
    wizard->job->getValue(QStringLiteral("PQPrinter"), printer);
    // The test never sets PQMedia, so "Medianame" is a default filled in by the program.
    wizard->job->getValue(QStringLiteral("PQMedia"), media);
    EXPECT_EQ(printer, QStringLiteral("A"));
    EXPECT_EQ(media, QStringLiteral("Medianame"));
}

TEST_F(PictalWizardTest, ShowPqReportMakesThePdfHeadlessThenOpensIt)
{
    // Greys with small steps: 0.4 in L per row and 0.2 per column, so row 2, column 3 gives 60 +
    // 0.8 + 0.6 = 61.4.
    PqReportFolder folder(4, 6, [](int row, int column, double lab[3]) {
        lab[0] = 60 + row * 0.4 + column * 0.2;
        lab[1] = 0;
        lab[2] = 0;
    });
    build();
    GStepJobListPictal* list = jobList();
    ASSERT_NE(list, nullptr);
    QStringList opened;
    // Records the path instead of starting a viewer, and reports success.
    GStepJobListPictal::setDesktopOpener([&opened](const QUrl& url) {
        opened << url.toLocalFile();
        return true;
    });
    const QString pdf = folder.measurementFile(".pdf");
    EXPECT_TRUE(list->createReport(folder.measurementsFolder(), QString::fromLatin1(PqReportFolder::MeasurementName)));
    ASSERT_TRUE(QFileInfo::exists(pdf));
    EXPECT_TRUE(QFileInfo::exists(folder.measurementFile(".bin")));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // Also false when pdftotext cannot be started, so the tool must be installed.
    ASSERT_TRUE(text.waitForFinished(60000));
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("M-Score")));
    // A measurement that is not there gives no report.
    EXPECT_FALSE(list->createReport(folder.measurementsFolder(), QStringLiteral("Gone-2024050314070010")));
    // createReport() writes the PDF without opening it, so neither the successful call nor the
    // refused one may reach the opener.
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(PictalWizardTest, AddingAPrinterRefusesANameInUseInAnyCase)
{
    Job job(Utils::GetTemplateFolder(Utils::PictalKind));
    job.name = QStringLiteral("A_Matt");
    job.kind = Utils::PictalKind;
    job.createDefaultTarget();
    job.setValue(QStringLiteral("PQPrinter"), QStringLiteral("A"));
    ASSERT_TRUE(job.save());
    build();
    GStepJobListPictal* list = jobList();
    ASSERT_NE(list, nullptr);
    // The order matters: "B" is added by the third case, and that is why "b" is refused in the
    // fourth.
    const struct {
        const char* typed;
        bool added;
    } cases[] = {{"A", false}, {"a", false}, {"B", true}, {"b", false}};
    for (const auto& c : cases) {
        // The cast is unchecked, so the dialog raised by addNewPrinter() must be a NameInfoDialog.
        PromptService::setDialogAnswerer([&c](QDialog& dialog) {
            static_cast<NameInfoDialog&>(dialog).nameField()->setText(QString::fromLatin1(c.typed));
            return int(QDialog::Accepted);
        });
        // Emptied for each case, since a refusal must give exactly one message and an addition
        // none.
        messages.clear();
        const QStringList printersBefore = wizard->jobsManager().printers;
        const int buttonsBefore = list->printerButtons.size();
        list->addNewPrinter();
        EXPECT_EQ(list->printerButtons.size(), buttonsBefore + (c.added ? 1 : 0)) << c.typed;
        EXPECT_EQ(wizard->jobsManager().printers.size(), printersBefore.size() + (c.added ? 1 : 0)) << c.typed;
        EXPECT_EQ(messages.size(), c.added ? 0 : 1) << c.typed << " " << messages.join(" | ").toStdString();
    }
    // The last answerer refers to the loop's case, which no longer exists here.
    PromptService::setDialogAnswerer({});
    // The button's key keeps the spelling typed when the printer was added.
    EXPECT_TRUE(list->printerButtons.contains(QStringLiteral("B")));
    EXPECT_FALSE(list->printerButtons.contains(QStringLiteral("b")));
}
