// The job-list page: leaving it with or without a job, mirror folders, one-click runs, the icon
// strip, deleting jobs, the measurement filter and its calendar, keys, binding and a drawn page.
#include "../LibraryHome.h"
#include "EditJobByDialog.h"
#include "TestWizard.h"

#include "wizard/GStepJobList.h"
#include "wizard/JobListWizard.h"

#include "chart/positioning/GStepManualPositioning.h"
#include "chart/recognition/GStepRecognizeTarget.h"
#include "chart/wizards/ChartJobEditing.h"

#include "jobs/GJobsContainerWidget.h"
#include "jobs/GJobsMeasurementsManager.h"
#include "jobs/GZudiruvNoxFS.h"
#include "jobs/Job.h"
#include "jobs/JobButton.h"

#include "foundation/GDeleteNoxJobsDlg.h"
#include "foundation/PromptService.h"
#include "foundation/RecordText.h"
#include "foundation/Utils.h"

#include "reports/GStepRptQCReport.h"

#include "ui_VLTJobList.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>

#include <cstring>
#include <memory>

namespace {

// The job list followed by the pages it sets the masks of.
class ListWizard : public JobListWizard {
public:
    ListWizard(QWidget* window, int kind, const QString& folder)
        : JobListWizard(window, QStringLiteral("Jobs wizard"), kind, folder)
    {
        createFollowingSteps();
    }

protected:
    void createFollowingSteps() override
    {
        addStep(new GStepManualPositioning(this), AllModes);
        addStep(new GStepRecognizeTarget(this), AllModes);
        addStep(new GStepRptQCReport(false, this), AllModes);
    }
};

// A list of output-control jobs with a printer chosen.
class PrinterJobList : public GStepJobList {
public:
    using GStepJobList::GStepJobList;
    QAbstractButton* selectedPrinterButton() const override { return printer; }
    QString printerPropertyName() const override { return QStringLiteral("VLTPrinter"); }
    QAbstractButton* printer = nullptr;
};

// A connected handheld unit that records the deletes asked of it.
class RecordingUnit : public GZudiruvNoxFS {
public:
    bool unitConnected() const override { return true; }
    void deleteJobFile(int, const QString& fileName) override { calls << "job " + fileName; }
    void deleteReferenceFile(int, const QString& fileName) override { calls << "reference " + fileName; }
    QStringList deleteMeasurementFiles(int, const QString& jobName, const QMap<QString, NoxFileInfo>&) override
    {
        calls << "measurements " + jobName;
        return {};
    }
    QStringList calls;
};

class JobListPageTest : public LibraryHome {
protected:
    void SetUp() override
    {
        LibraryHome::SetUp();
        window = std::make_unique<TestMainWindow>();
    }

    void TearDown() override
    {
        PromptService::setAnswerer({});
        PromptService::setDialogAnswerer({});
        JobButton::setInstrumentTests({});
        wizard = nullptr;
        window.reset();
    }

    QString makeFolder(const QString& relative)
    {
        const QString path = root.path() + '/' + relative;
        QDir().mkpath(path);
        return path;
    }

    static Job* saveJob(const QString& folder, const QString& name, int kind, void (*shape)(Job&) = nullptr)
    {
        Job job(folder);
        job.name = name;
        job.kind = kind;
        job.createDefaultTarget();
        if (shape)
            shape(job);
        EXPECT_TRUE(job.save());
        return nullptr;
    }

    ListWizard* openWizard(int kind, const QString& folder)
    {
        wizard = new ListWizard(window.get(), kind, folder);
        return wizard;
    }

    // What the folders watcher does with a job folder written since its last look: every held job
    // is deleted and the folder read anew.
    static void readFolderAnew(GJobsManager& manager, const QString& folder)
    {
        manager.clear();
        manager.loadFolder(QDir(folder));
    }

    GStepJobList* page() const { return wizard->jobList(); }
    Job* held(const QString& name) const { return wizard->jobsManager().job(name); }

    void select(const QString& name)
    {
        page()->jobsContainer()->buttons.value(name)->setChecked(true);
        ASSERT_EQ(page()->selectedJob(), held(name));
    }

    static void addMeasurement(GJobsMeasurementsManager& manager, const QString& name, const QDate& date)
    {
        auto* item = new QStandardItem(name);
        item->setData(name, GJobsMeasurementsManager::BaseNameRole);
        item->setData(date, GJobsMeasurementsManager::DateRole);
        item->appendRow(new QStandardItem(name + QStringLiteral(".bin")));
        manager.measurementsModel.appendRow({item, new QStandardItem(date.toString(Qt::ISODate))});
    }

    // Types a name into the box of a running rename and leaves the box, as a user does.
    static void renameInline(JobButton* button, const QString& typed)
    {
        button->RenameJob();
        button->nameText()->editor()->setPlainText(typed);
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(button->nameText()->editor(), &out);
    }

    static QStringList shownMeasurements(GStepJobList* list)
    {
        QStringList names;
        auto& filter = list->measurementFilter();
        for (int row = 0; row < filter.rowCount(); ++row)
            names << filter.index(row, 0).data(GJobsMeasurementsManager::BaseNameRole).toString();
        names.sort();
        return names;
    }

    QTemporaryDir root;
    std::unique_ptr<TestMainWindow> window;
    ListWizard* wizard = nullptr;
};

} // namespace

TEST_F(JobListPageTest, WithoutAJobNextMakesANewJobOfTheKindWithDefaults)
{
    for (int kind : {Utils::SpotKind, Utils::ChartKind}) {
        const QString folder = makeFolder(QStringLiteral("Kind%1/Template").arg(kind));
        openWizard(kind, folder);
        page()->JobListItemChanged(nullptr);
        EXPECT_EQ(page()->ui->labelJobFilter->text(), QStringLiteral("all"));
        EXPECT_EQ(page()->ui->propertiesListWidget->count(), 0);
        EXPECT_EQ(wizard->findStep(StepKind::ManualPositioning)->modeMask, 0);

        page()->leaveStep();
        ASSERT_TRUE(page()->accepted);
        ASSERT_NE(wizard->job, nullptr);
        EXPECT_EQ(wizard->job->kind, kind);
        EXPECT_EQ(wizard->job->folder, folder);
        EXPECT_EQ(wizard->selectedJob, nullptr);
        ASSERT_NE(wizard->job->target, nullptr);
        Job defaults(folder);
        defaults.createDefaultTarget();
        EXPECT_EQ(wizard->job->target->Save_CxF, kind == Utils::SpotKind ? 1 : defaults.target->Save_CxF) << kind;
        delete wizard;
    }
}

// The title names the job of the run only: a job left for another (refused, or back on the list)
// leaves no trace in it.
TEST_F(JobListPageTest, TheTitleNamesOnlyTheJobOfTheRun)
{
    const QString folder = makeFolder(QStringLiteral("Chart/Template"));
    saveJob(folder, QStringLiteral("F huge"), Utils::ChartKind);
    saveJob(folder, QStringLiteral("G negative"), Utils::ChartKind);
    openWizard(Utils::ChartKind, folder);
    window->label->setText(wizard->title());
    for (const char* name : {"F huge", "G negative"}) {
        page()->enterStep();
        EXPECT_EQ(window->label->text(), wizard->title());
        select(QString::fromLatin1(name));
        page()->leaveStep();
        ASSERT_TRUE(page()->accepted);
        EXPECT_EQ(window->label->text(), wizard->title() + QStringLiteral(" - ") + QString::fromLatin1(name));
    }
    delete wizard;
}

TEST_F(JobListPageTest, AJobOfAMirrorMustBeCopiedFirstButSpotJobsOpen)
{
    const QString folder = makeFolder(QStringLiteral("Zudiruvnox_4711/Template"));
    saveJob(folder, QStringLiteral("Chart"), Utils::ChartKind);
    openWizard(Utils::ChartKind, folder);
    select(QStringLiteral("Chart"));
    EXPECT_FALSE(window->next->isEnabled());
    EXPECT_FALSE(window->previous->isEnabled());
    EXPECT_FALSE(window->home->isEnabled());
    page()->leaveStep();
    EXPECT_FALSE(page()->accepted);
    EXPECT_EQ(wizard->job, nullptr);
    delete wizard;

    const QString spotFolder = makeFolder(QStringLiteral("Zudiruvnox_4711/Spot"));
    saveJob(spotFolder, QStringLiteral("Spot"), Utils::SpotKind);
    openWizard(Utils::SpotKind, spotFolder);
    select(QStringLiteral("Spot"));
    EXPECT_TRUE(window->next->isEnabled());
    EXPECT_TRUE(wizard->noxSpotJobSelected);
    page()->leaveStep();
    ASSERT_TRUE(page()->accepted);
    EXPECT_EQ(wizard->job->name, QStringLiteral("Spot"));
    EXPECT_NE(wizard->job, held(QStringLiteral("Spot"))) << "the wizard works on a copy";
    EXPECT_EQ(wizard->selectedJob, held(QStringLiteral("Spot")));
}

TEST_F(JobListPageTest, OneClickOnAPvqUnitSkipsTheQcPageWhenTheReferenceIsMeasuredInTheRun)
{
    JobButton::setInstrumentTests({[] { return false; }, [] { return true; }});
    const QString folder = makeFolder(QStringLiteral("VLT/Template"));
    struct Case {
        const char* reference;
        bool skipped;
    };
    for (const Case& c : {Case{"<Next measure>", true}, Case{"<Current measure>", true}, Case{"", true},
                          Case{"Paper.txt", false}}) {
        Job job(folder);
        job.name = QStringLiteral("Press");
        job.kind = Utils::VltKind;
        job.createDefaultTarget();
        job.setValue(QStringLiteral("ReferenceType"), QStringLiteral("2"));
        job.setValue(QStringLiteral("VLTReferenceFile"), QString::fromLatin1(c.reference));
        ASSERT_TRUE(job.save());
        openWizard(Utils::VltKind, folder);
        GBaseStep* report = wizard->findStep(StepKind::QcReport);
        select(QStringLiteral("Press"));
        wizard->oneClickRun = true;
        page()->leaveStep();
        ASSERT_TRUE(page()->accepted);
        EXPECT_EQ(report->modeMask == 0, c.skipped) << c.reference;
        delete wizard;
    }
}

TEST_F(JobListPageTest, TheIconStripDescribesTheSelectedJob)
{
    struct Case {
        int autoPositioning, autoRecognition, aperture, measuringMode;
        QStringList toolTips;
        bool firstIconEmpty;
    };
    const Case cases[] = {
        {1, 0, 0, 1, {"Automatic positioning", "Automatic aperture", "Reflection measuring mode"}, false},
        {0, 0, -1, 0, {"Manual positioning", "Manual aperture", "Transmission measuring mode"}, false},
        {0, 1, 2, 1, {"Automatic recognition", "2mm aperture", "Reflection measuring mode"}, true},
        {0, 2, 6, 1, {"Automatic recognition", "6mm aperture", "Reflection measuring mode"}, true},
        {0, 0, 4, 1, {"Manual positioning", "8mm aperture", "Reflection measuring mode"}, false},
    };
    const QString folder = makeFolder(QStringLiteral("Chart/Template"));
    openWizard(Utils::ChartKind, folder);
    for (const Case& c : cases) {
        Job job(folder);
        job.createDefaultTarget();
        job.target->Use_AutoPositioning = c.autoPositioning;
        job.target->Use_AutoRecognition = c.autoRecognition;
        job.target->Measuring_Aperture = c.aperture;
        job.measuringMode = c.measuringMode;
        page()->updateJobProperties(&job);
        QListWidget* strip = page()->ui->propertiesListWidget;
        ASSERT_EQ(strip->count(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(strip->item(i)->toolTip(), c.toolTips[i]);
            EXPECT_EQ(strip->item(i)->sizeHint(), QSize(25, 25));
            EXPECT_EQ(strip->item(i)->icon().isNull(), i == 0 && c.firstIconEmpty) << c.toolTips[i].toStdString();
        }
        // Manual positioning is a page of its own only for a manually positioned job.
        const bool manual = c.autoPositioning == 0 && c.autoRecognition == 0;
        EXPECT_EQ(wizard->findStep(StepKind::ManualPositioning)->modeMask != 0, manual);
    }
}

TEST_F(JobListPageTest, DeletingAUnitJobPassesTheDialogsChoices)
{
    auto* unit = new RecordingUnit;
    std::unique_ptr<GZudiruvNoxFS> previous(GZudiruvNoxFS::install(unit));
    JobButton::setInstrumentTests({[] { return true; }, [] { return false; }});
    const QString folder = makeFolder(QStringLiteral("Chart/Template"));

    struct Case {
        bool computer, jobFile, measurements;
        int result;
        QStringList unitCalls;
        bool localGone;
    };
    const Case cases[] = {
        {true, true, false, QDialog::Accepted, {"job J.xml"}, true},
        {false, false, true, QDialog::Accepted, {"measurements J"}, false},
        {true, false, false, QDialog::Accepted, {}, true},
        {true, true, true, QDialog::Rejected, {}, false},
    };
    for (const Case& c : cases) {
        saveJob(folder, QStringLiteral("J"), Utils::ChartKind);
        openWizard(Utils::ChartKind, folder);
        held(QStringLiteral("J"))->onUnit = true;
        unit->calls.clear();
        QString title;
        bool referenceShown = true;
        PromptService::setDialogAnswerer([&](QDialog& dialog) {
            auto& choice = static_cast<GDeleteNoxJobsDlg&>(dialog);
            title = dialog.windowTitle();
            referenceShown = !choice.findChild<QCheckBox*>(QStringLiteral("ckbDevRef"))->isHidden();
            EXPECT_TRUE(choice.deleteOnComputer && choice.deleteJobOnNox);
            choice.findChild<QCheckBox*>(QStringLiteral("ckbComp"))->setChecked(c.computer);
            choice.findChild<QCheckBox*>(QStringLiteral("ckbDevJob"))->setChecked(c.jobFile);
            choice.findChild<QCheckBox*>(QStringLiteral("ckbDevMeas"))->setChecked(c.measurements);
            return c.result;
        });
        page()->DeleteJob(held(QStringLiteral("J")));
        EXPECT_EQ(title, QStringLiteral("J"));
        EXPECT_FALSE(referenceShown);
        EXPECT_EQ(unit->calls, c.unitCalls);
        EXPECT_EQ(!QFile::exists(folder + QStringLiteral("/J.xml")), c.localGone);
        delete wizard;
        QFile::remove(folder + QStringLiteral("/J.xml"));
    }

    // Without a unit the question decides, and only about the computer's copy.
    JobButton::setInstrumentTests({});
    for (auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        saveJob(folder, QStringLiteral("J"), Utils::ChartKind);
        openWizard(Utils::ChartKind, folder);
        held(QStringLiteral("J"))->onUnit = true;
        unit->calls.clear();
        QString asked;
        PromptService::setAnswerer([&](const PromptService::Message& m) {
            asked = m.text;
            return answer;
        });
        page()->DeleteJob(held(QStringLiteral("J")));
        EXPECT_EQ(asked, QStringLiteral("Delete job 'J' ?"));
        EXPECT_TRUE(unit->calls.isEmpty());
        EXPECT_EQ(QFile::exists(folder + QStringLiteral("/J.xml")), answer == QMessageBox::No);
        delete wizard;
    }
    GZudiruvNoxFS::install(previous.release());
}

TEST_F(JobListPageTest, TheFilterFollowsTheJobTheRangeAndThePrinter)
{
    const QString folder = makeFolder(QStringLiteral("Chart/Template"));
    saveJob(folder, QStringLiteral("Test"), Utils::ChartKind);
    saveJob(folder, QStringLiteral("Spot"), Utils::SpotKind);
    openWizard(Utils::ChartKind, folder);
    GJobsMeasurementsManager& manager = wizard->jobsManager();
    const QDate today = QDate::currentDate();
    const auto fill = [&] {
        manager.measurementsModel.clear();
        for (const char* name : {"Test-2024050110000000", "TEST-2024050210000000", "Test2-2024050110000000",
                                 "Test", "Test-notes", "lastMeasurement-Test", "spot.a.b", "Spotlight",
                                 "Spot-20240501100000"})
            addMeasurement(manager, QString::fromLatin1(name), today.addDays(-10));
        addMeasurement(manager, QStringLiteral("Test-2024050310000000"), today.addDays(-1));
        page()->measurementFilter().resetFilter();
    };

    page()->JobListItemChanged(held(QStringLiteral("Test")));
    fill();
    // "TEST-…" is the measurement of a job TEST: the job's name as written.
    EXPECT_EQ(shownMeasurements(page()), (QStringList{"Test", "Test-2024050110000000", "Test-2024050310000000"}));
    // The files of a shown measurement are shown with it.
    EXPECT_EQ(page()->measurementFilter().rowCount(page()->measurementFilter().index(0, 0)), 1);

    Job* spot = held(QStringLiteral("Spot"));
    spot->kind = Utils::SpotKind;
    page()->JobListItemChanged(spot);
    fill();
    EXPECT_EQ(shownMeasurements(page()), QStringList{"Spot-20240501100000"});

    // No job: everything but the last measurement, each day marked blue, bold, 18 px.
    page()->JobListItemChanged(nullptr);
    fill();
    EXPECT_EQ(shownMeasurements(page()).size(), 9);
    // The popup is built when first asked for, with the days marked before it existed.
    EXPECT_EQ(page()->findChild<QCalendarWidget*>(), nullptr);
    const QTextCharFormat day = page()->calendar()->dateTextFormat(today.addDays(-10));
    EXPECT_EQ(day.foreground().color(), QColor(Qt::blue));
    EXPECT_EQ(day.fontWeight(), QFont::Bold);
    EXPECT_EQ(day.font().pixelSize(), 18);

    // A range chosen on the calendar: from that day through today.
    page()->ui->calendarButton->setChecked(true);
    page()->CalendarDateSelected(today.addDays(-2));
    EXPECT_EQ(page()->ui->labelDateFilter->text(),
              today.addDays(-2).toString(Qt::TextDate) + QStringLiteral(" - ") + today.toString(Qt::TextDate));
    EXPECT_FALSE(page()->ui->calendarButton->isChecked());
    EXPECT_EQ(shownMeasurements(page()), QStringList{"Test-2024050310000000"});
    page()->ClearCalendarClick();
    EXPECT_EQ(page()->ui->labelDateFilter->text(), QStringLiteral("all"));
    EXPECT_TRUE(page()->jobsContainer()->newJobButtonWidget()->isChecked());
    fill(); // the new selection has read its measurements folder again
    EXPECT_EQ(shownMeasurements(page()).size(), 9);
}

// A save that found its name taken appends "-1" (two saves in one second): the measurement stays
// under its job, read from the folder as after a restart, and never under a job whose name merely
// begins like it.
TEST_F(JobListPageTest, AMeasurementNumberedToKeepItsNameFreeIsListedUnderItsJob)
{
    const QString folder = makeFolder(QStringLiteral("Chart/Template"));
    for (const char* name : {"A", "A-1"})
        saveJob(folder, QString::fromLatin1(name), Utils::ChartKind);
    openWizard(Utils::ChartKind, folder);
    GJobsMeasurementsManager& manager = wizard->jobsManager();
    const QString measurements = manager.measurementsFolder(true);
    for (const char* name : {"A-2026121410000000", "A-2026121410000000-1", "a-2026121410000000-12", "A-p2026121410000011-2",
                             "A-1-2026121410000000", "A-1-2026121410000000-1", "A-2026121410000000-0"}) {
        QFile file(measurements + '/' + QLatin1String(name) + QStringLiteral(".bin"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    manager.scanListFolder(measurements);
    const struct {
        const char* job;
        QStringList shown;
    } cases[] = {
        {"A", {"A-2026121410000000", "A-2026121410000000-1", "A-p2026121410000011-2"}},
        {"A-1", {"A-1-2026121410000000", "A-1-2026121410000000-1"}},
    };
    for (const auto& c : cases) {
        page()->JobListItemChanged(held(QString::fromLatin1(c.job)));
        page()->measurementFilter().resetFilter();
        EXPECT_EQ(shownMeasurements(page()), c.shown) << c.job;
    }
}

// Every list of a job's measurements, of each kind and of a handheld unit's folder, goes by the one
// rule: job A lists the measurements its saves name after it (the spot save's own name and dated
// copy, the stamped names with the "-N" of a taken name) and none of a's, A-p1's, A.B's, A-1's or
// AB's, whose names begin like A's. In a unit's folder, whose file system does not tell capitals
// apart, a job's name counts in any case and the unit's numbers ("-p3", "-p3_2") are its job's;
// "A-p1" is then the job A-p1's, which bears the whole name, not A's.
TEST_F(JobListPageTest, EachJobsListShowsTheMeasurementsOfItsWholeNameAlone)
{
    const struct {
        int kind;
        const char* folder;
    } lists[] = {
        {Utils::SpotKind, "Spot/Template"},
        {Utils::ChartKind, "Chart/Template"},
        {Utils::VltKind, "VLT/Template"},
        {Utils::PictalKind, "Pictal/Template"},
        {Utils::SpotKind, "Spot/Zudiruvnox-4711/Template"},
        {Utils::ChartKind, "Chart/Zudiruvnox-4711/Template"},
    };
    struct JobMeasurements {
        const char* job;
        QStringList measurements;
    };
    const JobMeasurements computerJobs[] = {
        {"A", {"A", "A-20261201100000", "A-2026120110000000", "A-2026120110000011-1"}},
        {"a", {"a", "a-2026120110000011-1"}},
        {"A-p1", {"A-p1", "A-p1-2026120110000000"}},
        {"A.B", {"A.B", "A.B-20261201100000", "A.B-2026120110000000"}},
        {"A-1", {"A-1", "A-1-2026120110000000"}},
        {"AB", {"AB", "AB-2026120110000000"}},
    };
    const QStringList computerOfNoJob{"A-notes", "A-2026120110000000-0", "A_2026120110000000", "A-p3", "A-p3_2", "A-1-p2",
                                      "AB-p3", "ab-2026120110000000"};
    const JobMeasurements unitJobs[] = {
        {"A", {"A", "A-20261201100000", "A-2026120110000000", "a-2026120110000011-1", "A-p3", "A-p3_2"}},
        {"A-p1", {"A-p1", "A-p1-2026120110000000", "A-p1-p2"}},
        {"A.B", {"A.B", "A.B-20261201100000", "A.B-2026120110000000"}},
        {"A-1", {"A-1", "A-1-2026120110000000", "A-1-p2"}},
        {"AB", {"AB", "ab-2026120110000000", "AB-p3"}},
    };
    const QStringList unitOfNoJob{"A-notes", "A-2026120110000000-0", "A_2026120110000000"};
    for (const auto& list : lists) {
        SCOPED_TRACE(list.folder);
        const bool unitFolder = QString::fromLatin1(list.folder).contains(QLatin1String("Zudiruvnox"));
        const auto jobs = unitFolder ? QList<JobMeasurements>(std::begin(unitJobs), std::end(unitJobs))
                                     : QList<JobMeasurements>(std::begin(computerJobs), std::end(computerJobs));
        const QString folder = makeFolder(QString::fromLatin1(list.folder));
        for (const auto& job : jobs)
            saveJob(folder, QString::fromLatin1(job.job), list.kind);
        delete wizard;
        openWizard(list.kind, folder);
        const QString measurements = wizard->jobsManager().measurementsFolder(true);
        QStringList all = unitFolder ? unitOfNoJob : computerOfNoJob;
        for (const auto& job : jobs)
            all << job.measurements;
        for (const QString& name : std::as_const(all)) {
            QFile file(measurements + '/' + name + QStringLiteral(".bin"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        ASSERT_EQ(wizard->jobsManager().isNoxMirror(), unitFolder);
        for (const auto& job : jobs) {
            page()->JobListItemChanged(held(QString::fromLatin1(job.job)));
            QStringList expected = job.measurements;
            expected.sort();
            EXPECT_EQ(shownMeasurements(page()).join(' ').toStdString(), expected.join(' ').toStdString()) << job.job;
        }
        page()->JobListItemChanged(nullptr);
        EXPECT_EQ(shownMeasurements(page()).size(), all.size());
    }
}

// The job filter's label and list follow the chosen job as it is named now: after an inline rename
// its new name and the measurements of that name, at once; after a rename refused (the name is
// another job's) the name it kept.
TEST_F(JobListPageTest, TheJobFilterNamesTheChosenJobAsItIsNamedAfterAnInlineRename)
{
    const QString folder = makeFolder(QStringLiteral("Chart/Template"));
    for (const char* name : {"R", "Other"})
        saveJob(folder, QString::fromLatin1(name), Utils::ChartKind);
    const QString measurements = makeFolder(QStringLiteral("Chart/Measurements"));
    for (const char* name : {"R-2026120110000000", "R2-2026120110000000", "Other-2026120110000000"}) {
        QFile file(measurements + '/' + QLatin1String(name) + QStringLiteral(".bin"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    openWizard(Utils::ChartKind, folder);
    select(QStringLiteral("R"));
    Job* chosen = held(QStringLiteral("R"));
    EXPECT_EQ(page()->ui->labelJobFilter->text(), QStringLiteral("R"));
    EXPECT_EQ(shownMeasurements(page()), QStringList{"R-2026120110000000"});
    PromptService::setAnswerer([](const PromptService::Message&) { return QMessageBox::Ok; });
    JobButton* button = page()->jobsContainer()->buttons.value(QStringLiteral("R"));
    ASSERT_NE(button, nullptr);

    renameInline(button, QStringLiteral("R2"));
    ASSERT_EQ(chosen->name, QStringLiteral("R2"));
    EXPECT_EQ(page()->ui->labelJobFilter->text(), QStringLiteral("R2"));
    EXPECT_EQ(shownMeasurements(page()), QStringList{"R2-2026120110000000"});
    renameInline(button, QStringLiteral("Other"));
    ASSERT_EQ(chosen->name, QStringLiteral("R2"));
    EXPECT_EQ(page()->ui->labelJobFilter->text(), QStringLiteral("R2"));
    EXPECT_EQ(shownMeasurements(page()), QStringList{"R2-2026120110000000"});
    // Another job's rename leaves the label to the chosen one.
    Job* other = held(QStringLiteral("Other"));
    ASSERT_TRUE(other->rename(QStringLiteral("Other2")));
    EXPECT_EQ(page()->ui->labelJobFilter->text(), QStringLiteral("R2"));
}

// Back from a run, the list shows the measurement the run saved without the job being chosen
// again: in the manager's folder when the run's job changes were dropped, in the folder the run chose.
TEST_F(JobListPageTest, TheMeasurementOfAFinishedRunIsListedAtOnce)
{
    const QString folder = makeFolder(QStringLiteral("Chart/Template"));
    saveJob(folder, QStringLiteral("Test"), Utils::ChartKind);
    openWizard(Utils::ChartKind, folder);
    select(QStringLiteral("Test"));
    page()->enterStep();
    ASSERT_TRUE(shownMeasurements(page()).isEmpty());
    const struct {
        const char* chosenFolder;
        bool discard;
        const char* measurement;
    } runs[] = {{"", true, "Test-2026121410000000"}, {"Chosen", false, "Test-2026121411000000"}};
    for (const auto& run : runs) {
        page()->leaveStep();
        ASSERT_TRUE(page()->accepted);
        QString storage = wizard->jobsManager().measurementsFolder(true);
        if (run.chosenFolder[0]) {
            storage = makeFolder(QString::fromLatin1(run.chosenFolder));
            ASSERT_TRUE(Utils::WriteRecordText(wizard->job->target->Last_Storage_Path, storage));
        }
        QFile file(storage + '/' + QString::fromLatin1(run.measurement) + QStringLiteral(".lab.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        wizard->discardJob = run.discard;
        // Next on the last page enters the first one; the end of the slide ends the run.
        page()->enterStep();
        wizard->returnToStart();
        EXPECT_TRUE(shownMeasurements(page()).contains(QString::fromLatin1(run.measurement))) << run.measurement;
    }
}

TEST_F(JobListPageTest, PrintersFilterThroughTheHooksAndCommandLineRunsShowEverything)
{
    const QString folder = makeFolder(QStringLiteral("VLT/Template"));
    saveJob(folder, QStringLiteral("P1"), Utils::VltKind, [](Job& j) { j.setValue(QStringLiteral("VLTPrinter"), QStringLiteral("Alpha")); });
    saveJob(folder, QStringLiteral("P2"), Utils::VltKind, [](Job& j) { j.setValue(QStringLiteral("VLTPrinter"), QStringLiteral("Beta")); });
    openWizard(Utils::VltKind, folder);
    GJobsMeasurementsManager& manager = wizard->jobsManager();

    PrinterJobList list(wizard);
    list.setJobsManager(&manager);
    QToolButton alpha;
    alpha.setProperty("printerName", QStringLiteral("Alpha"));
    list.printer = &alpha;
    list.JobListItemChanged(nullptr);
    manager.measurementsModel.clear();
    for (const char* name : {"P1-2026120110000011", "p1-p4", "P2-2026120110000011", "P1-1", "P1x-2026120110000011",
                             "Unknown-2026120110000011", "NoDash"})
        addMeasurement(manager, QString::fromLatin1(name), QDate::currentDate());
    list.measurementFilter().resetFilter();
    // "p1-p4" is of no job of the computer's: a job p1's name, a unit's number.
    EXPECT_EQ(shownMeasurements(&list), (QStringList{"P1-2026120110000011"}));
    list.printer = nullptr;
    list.measurementFilter().resetFilter();
    EXPECT_EQ(shownMeasurements(&list).size(), 7);

    // A command-line run of an output-control job that names its output file shows every
    // measurement but the last one, whatever its job.
    window->commandLine = true;
    ListWizard commandLineWizard(window.get(), Utils::VltKind, folder);
    GStepJobList* run = commandLineWizard.jobList();
    Job* p1 = commandLineWizard.jobsManager().job(QStringLiteral("P1"));
    std::strcpy(p1->target->Output_File_Name, "out.txt");
    run->JobListItemChanged(p1);
    commandLineWizard.jobsManager().measurementsModel.clear();
    for (const char* name : {"P1-1", "P2-1", "lastMeasurement"})
        addMeasurement(commandLineWizard.jobsManager(), QString::fromLatin1(name), QDate(2001, 1, 1));
    run->CalendarDateSelected(QDate::currentDate());
    EXPECT_EQ(shownMeasurements(run), (QStringList{"P1-1", "P2-1"}));
    EXPECT_EQ(run->jobsContainer()->newJobButtonWidget(), nullptr);
    EXPECT_TRUE(run->ui->measurementsArea->isHidden());
}

TEST_F(JobListPageTest, DownOnAMeasurementMovesOneRowAndKeepsOneSelected)
{
    const QString folder = makeFolder(QStringLiteral("Chart/Template"));
    openWizard(Utils::ChartKind, folder);
    GJobsMeasurementsManager& manager = wizard->jobsManager();
    page()->JobListItemChanged(nullptr);
    manager.measurementsModel.clear();
    for (const char* name : {"A-1", "B-1", "C-1"})
        addMeasurement(manager, QString::fromLatin1(name), QDate::currentDate());
    page()->measurementFilter().resetFilter();
    QTreeView* tree = page()->ui->treeMeasurements;
    tree->sortByColumn(0, Qt::AscendingOrder);
    tree->setCurrentIndex(tree->model()->index(0, 0));

    page()->processKey(2);
    EXPECT_EQ(tree->currentIndex().data().toString(), QStringLiteral("B-1"));
    EXPECT_EQ(tree->selectionModel()->selectedRows().size(), 1);
    tree->expandAll();
    page()->processKey(2);
    EXPECT_EQ(tree->currentIndex().data().toString(), QStringLiteral("B-1.bin")) << "into the measurement's files";
    page()->processKey(2);
    EXPECT_EQ(tree->currentIndex().data().toString(), QStringLiteral("C-1"));
    page()->processKey(1);
    page()->processKey(1);
    EXPECT_EQ(tree->currentIndex().data().toString(), QStringLiteral("B-1"));
    EXPECT_EQ(tree->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(tree->selectionModel()->selectedRows().first(), tree->currentIndex());
}

TEST_F(JobListPageTest, BindingAnotherManagerLetsGoOfTheOldOne)
{
    const QString folder = makeFolder(QStringLiteral("Chart/Template"));
    saveJob(folder, QStringLiteral("A"), Utils::ChartKind);
    openWizard(Utils::ChartKind, folder);
    auto other = std::make_unique<GJobsMeasurementsManager>();
    auto* first = new GJobsMeasurementsManager;
    first->setFolder(Utils::ChartKind, folder, true);
    page()->setJobsManager(first);
    EXPECT_EQ(page()->jobsContainer()->buttons.keys(), QStringList{"A"});
    page()->setJobsManager(other.get());
    EXPECT_TRUE(page()->jobsContainer()->buttons.isEmpty());
    delete first;
    EXPECT_EQ(page()->stepJobsManager(), other.get()) << "the old manager's end is not heard";
    EXPECT_EQ(page()->jobsContainer()->boundManager(), other.get());
}

TEST_F(JobListPageTest, TabsFollowTheModeAndTheKind)
{
    struct Case {
        const char* folder;
        int kind;
        bool easy;
        QStringList tabs;
        bool libraryTabsMade; // the lists of the other tabs exist only where a kind has them
    };
    const Case cases[] = {
        {"VLT/Template", Utils::VltKind, false, {"Measurements", "Tolerances", "VLTReferences"}, true},
        {"VLT/Template", Utils::VltKind, true, {"Measurements"}, true},
        {"Zudiruvnox_9/Spot", Utils::SpotKind, false, {"Measurements", "Spotcolor Libraries"}, true},
        {"Spot/Template", Utils::SpotKind, false, {"Measurements"}, false},
        {"Chart/Template", Utils::ChartKind, false, {"Measurements"}, false},
    };
    for (const Case& c : cases) {
        openWizard(c.kind, makeFolder(QString::fromLatin1(c.folder)));
        window->setEasy(c.easy);
        QStringList tabs;
        for (int i = 0; i < page()->ui->tabWidget->count(); ++i)
            tabs << page()->ui->tabWidget->tabText(i);
        EXPECT_EQ(tabs, c.tabs) << c.folder << " easy " << c.easy;
        EXPECT_EQ(page()->ui->tabWidget->currentIndex(), 0);
        EXPECT_EQ(page()->findChild<QTreeView*>(QStringLiteral("treeTolerances")) != nullptr, c.libraryTabsMade)
            << c.folder << " easy " << c.easy;
        delete wizard;
    }
}

TEST_F(JobListPageTest, PostedRequestsOfTheButtonsAndTheEditorReachTheJob)
{
    const QString folder = makeFolder(QStringLiteral("Chart/Template"));
    saveJob(folder, QStringLiteral("J"), Utils::ChartKind);
    openWizard(Utils::ChartKind, folder);
    JobButton* button = page()->jobsContainer()->buttons.value(QStringLiteral("J"));

    // Delete through the posted request: the question comes once the event is handled.
    QStringList asked;
    PromptService::setAnswerer([&](const PromptService::Message& m) {
        asked << m.text;
        return QMessageBox::No;
    });
    button->DeleteJob();
    EXPECT_TRUE(asked.isEmpty());
    QCoreApplication::sendPostedEvents(page());
    EXPECT_EQ(asked, QStringList{"Delete job 'J' ?"});
    EXPECT_NE(held(QStringLiteral("J")), nullptr);

    // The editor edits a copy; the page is told of the changed job.
    JobButton::setJobEditor([](Job* copy, GJobsManager*) {
        copy->target->Measuring_Aperture = 6;
        return true;
    });
    select(QStringLiteral("J"));
    button->EditJob();
    JobButton::setJobEditor({});
    EXPECT_EQ(held(QStringLiteral("J"))->target->Measuring_Aperture, 6);
    EXPECT_EQ(page()->ui->propertiesListWidget->item(1)->toolTip(), QStringLiteral("6mm aperture"));
    Job reread(folder);
    ASSERT_TRUE(reread.load(folder + QStringLiteral("/J.xml")));
    EXPECT_EQ(reread.target->Measuring_Aperture, 6);
}

// The folders watcher reloads a job folder that changed while a run goes on (the run itself may
// have written into it): the manager then deletes every job it held and the list lets its
// selection go. The run keeps its job, its unchanged copy of it and its modes.
TEST_F(JobListPageTest, AReloadOfTheFolderDuringARunLeavesTheRunItsJob)
{
    const QString folder = makeFolder(QStringLiteral("Spot/Template"));
    saveJob(folder, QStringLiteral("Press"), Utils::SpotKind, [](Job& j) { j.target->Illuminant = 3; });
    openWizard(Utils::SpotKind, folder);
    select(QStringLiteral("Press"));
    page()->JobListItemChanged(held(QStringLiteral("Press")));
    page()->leaveStep();
    ASSERT_TRUE(page()->accepted);
    wizard->currentIndex = 2;

    readFolderAnew(wizard->jobsManager(), folder);
    // A tab change of the folders view tells the list its (now empty) selection again.
    page()->JobListItemChanged(page()->selectedJob());

    EXPECT_TRUE(wizard->jobSelected) << "the run goes on with its job";
    ASSERT_NE(wizard->selectedJob.get(), nullptr);
    EXPECT_NE(wizard->selectedJob.get(), held(QStringLiteral("Press"))) << "the wizard's own copy";
    EXPECT_EQ(wizard->selectedJob->name, QStringLiteral("Press"));
    ASSERT_NE(wizard->selectedJob->target, nullptr);
    EXPECT_EQ(wizard->selectedJob->target->Illuminant, 3);
    EXPECT_TRUE(wizard->compareJobs(wizard->selectedJob, wizard->job, false));

    // Back on the list, the wizard's modes follow what the list shows.
    page()->enterStep();
    EXPECT_EQ(wizard->jobSelected, page()->selectedJob() != nullptr);
    delete wizard;
}

// The edit dialog runs an event loop. Meanwhile another window saves the same job, or a
// synchronisation with the unit writes the unit's copy into the folder, and the folders watcher
// reads the list anew, which deletes the job and its button under the dialog. OK then saves over
// the newer file only when the user says so, the question says what becomes of the edit, and the
// file stays whole.
TEST_F(JobListPageTest, AJobWrittenElsewhereWhileItsEditDialogIsOpenIsAskedAboutNotFreedUnderIt)
{
    registerChartJobEditing();
    JobButton::setJobEditor(editJobInDialog);
    enum Writer { AnotherWindow, UnitCopy, AnotherJob, Removed };
    const struct {
        const char* what;
        Writer writer;
        bool reload;
        QMessageBox::StandardButton answer;
        const char* asked; // the start of the question; empty: none
        const char* note;  // in the file after OK; empty: no file
    } cases[] = {
        {"another window, list read anew, Yes", AnotherWindow, true, QMessageBox::Yes, "The job \"J\" was changed elsewhere", "mine"},
        {"another window, list read anew, No", AnotherWindow, true, QMessageBox::No, "The job \"J\" was changed elsewhere", "theirs"},
        {"another window, list not read yet, No", AnotherWindow, false, QMessageBox::No, "The job \"J\" was changed elsewhere", "theirs"},
        {"unit copy taken in place, Yes", UnitCopy, false, QMessageBox::Yes, "The job \"J\" was changed elsewhere", "mine"},
        {"another job of the folder, list read anew", AnotherJob, true, QMessageBox::No, "", "mine"},
        {"removed elsewhere, list read anew, Yes", Removed, true, QMessageBox::Yes, "The job \"J\" was deleted elsewhere", "mine"},
        {"removed elsewhere, list read anew, No", Removed, true, QMessageBox::No, "The job \"J\" was deleted elsewhere", ""},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = makeFolder(QStringLiteral("Round%1/Chart/Template").arg(++round));
        const QString file = folder + QStringLiteral("/J.xml");
        saveJob(folder, QStringLiteral("J"), Utils::ChartKind, [](Job& j) { shapeSmallStrip(*j.target); });
        openWizard(Utils::ChartKind, folder);
        GJobsManager& manager = wizard->jobsManager();
        select(QStringLiteral("J"));
        JobButton* button = page()->jobsContainer()->buttons.value(QStringLiteral("J"));
        const QPointer<JobButton> buttonLives(button);
        const QPointer<Job> jobLives(held(QStringLiteral("J")));

        // The chart pages ask to go on without a reference file; the questions about the job are
        // counted and answered as the case says.
        QStringList asked;
        PromptService::setAnswerer([&](const PromptService::Message& m) {
            if (!m.text.startsWith(QLatin1String("The job \"J\"")))
                return m.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
            asked << m.text;
            return c.answer;
        });
        editJobByDialog(button, [&](GEditJobDialog& dialog) {
            if (c.writer == AnotherWindow || c.writer == UnitCopy) {
                Job theirs(folder);
                ASSERT_TRUE(theirs.load(file));
                theirs.setValue(QStringLiteral("Note"), QStringLiteral("theirs"));
                ASSERT_TRUE(theirs.save());
            } else if (c.writer == AnotherJob) {
                saveJob(folder, QStringLiteral("Other"), Utils::ChartKind);
            } else {
                ASSERT_TRUE(QFile::remove(file));
            }
            if (c.writer == UnitCopy)
                manager.takeUnitCopy(QStringLiteral("J.xml"));
            if (c.reload)
                readFolderAnew(manager, folder);
            dialog.hostingWizard()->job->setValue(QStringLiteral("Note"), QStringLiteral("mine"));
            dialog.accept();
        });

        EXPECT_EQ(jobLives.isNull(), c.reload) << "the job under the dialog goes with a reload";
        EXPECT_EQ(buttonLives.isNull(), c.reload) << "and so does its button";
        if (*c.asked) {
            ASSERT_EQ(asked.size(), 1) << asked.join('\n').toStdString();
            EXPECT_TRUE(asked[0].startsWith(QLatin1String(c.asked))) << asked[0].toStdString();
        } else {
            EXPECT_TRUE(asked.isEmpty()) << asked.join('\n').toStdString();
        }
        if (!*c.note) {
            EXPECT_FALSE(QFile::exists(file));
            EXPECT_EQ(held(QStringLiteral("J")), nullptr);
        } else {
            EXPECT_EQ(QProcess::execute(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file}), 0);
            Job reread(folder);
            ASSERT_TRUE(reread.load(file));
            QString note;
            reread.getValue(QStringLiteral("Note"), note);
            EXPECT_EQ(note, QLatin1String(c.note));
            ASSERT_NE(held(QStringLiteral("J")), nullptr) << "the list holds the job";
            if (c.reload || c.answer == QMessageBox::Yes) {
                QString listed;
                held(QStringLiteral("J"))->getValue(QStringLiteral("Note"), listed);
                EXPECT_EQ(listed, QLatin1String(c.note)) << "the list shows what the file holds";
            }
        }
        delete wizard;
        wizard = nullptr;
    }
    JobButton::setJobEditor({});
    GEditJobDialog::registerKind(Utils::ChartKind, {});
}

// A save from the edit that fails (the folder removed elsewhere, a folder standing where the file
// goes, a folder without write rights) is told with its reason, and the dialog opens again with the
// edit: the user mends the cause and saves, or cancels. The list shows the jobs whose files exist.
TEST_F(JobListPageTest, AFailedSaveFromTheEditIsToldWithItsReasonAndTheEditOpensAgain)
{
    registerChartJobEditing();
    JobButton::setJobEditor(editJobInDialog);
    enum Cause { FolderRemoved, FolderInPlaceOfTheFile, ReadOnlyFolder };
    const struct {
        const char* what;
        Cause cause;
        bool mendAndSave; // else cancel at the second opening
        const char* asked; // the question before the save
    } cases[] = {
        {"folder removed, then cancelled", FolderRemoved, false, "The job \"J\" was deleted elsewhere"},
        {"folder removed, made again and saved", FolderRemoved, true, "The job \"J\" was deleted elsewhere"},
        {"a folder in place of the file, removed and saved", FolderInPlaceOfTheFile, true, "The job \"J\" was changed elsewhere"},
        {"a read-only folder, cancelled", ReadOnlyFolder, false, ""},
    };
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner;
    const QFile::Permissions writable = readOnly | QFile::WriteOwner;
    // The system's administrator writes into a read-only folder too: that row needs a plain user.
    const bool writesIntoReadOnlyFolders = [&] {
        const QString probe = makeFolder(QStringLiteral("Probe"));
        QFile(probe).setPermissions(readOnly);
        QFile file(probe + QStringLiteral("/written"));
        const bool wrote = file.open(QIODevice::WriteOnly);
        file.close();
        QFile(probe).setPermissions(writable);
        return wrote;
    }();
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.cause == ReadOnlyFolder && writesIntoReadOnlyFolders)
            continue;
        const QString folder = makeFolder(QStringLiteral("Round%1/Chart/Template").arg(++round));
        const QString file = folder + QStringLiteral("/J.xml");
        saveJob(folder, QStringLiteral("J"), Utils::ChartKind, [](Job& j) { shapeSmallStrip(*j.target); });
        openWizard(Utils::ChartKind, folder);
        QStringList asked, told;
        PromptService::setAnswerer([&](const PromptService::Message& m) {
            if (!m.text.startsWith(QLatin1String("The job \"J\"")))
                return m.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
            (m.kind == PromptService::Kind::Question ? asked : told) << m.text;
            return m.kind == PromptService::Kind::Question ? QMessageBox::Yes : QMessageBox::Ok;
        });
        int openings = 0;
        QString noteAtSecondOpening;
        editJobByDialog(page()->jobsContainer()->buttons.value(QStringLiteral("J")), [&](GEditJobDialog& dialog) {
            Job* edited = dialog.hostingWizard()->job;
            if (++openings == 1) {
                if (c.cause == FolderRemoved) {
                    ASSERT_TRUE(QDir(folder).removeRecursively());
                } else if (c.cause == FolderInPlaceOfTheFile) {
                    ASSERT_TRUE(QFile::remove(file));
                    ASSERT_TRUE(QDir().mkdir(file));
                } else {
                    ASSERT_TRUE(QFile(folder).setPermissions(readOnly));
                }
                edited->setValue(QStringLiteral("Note"), QStringLiteral("mine"));
                dialog.accept();
                return;
            }
            edited->getValue(QStringLiteral("Note"), noteAtSecondOpening);
            if (!c.mendAndSave) {
                dialog.reject();
                return;
            }
            if (c.cause == FolderRemoved) {
                ASSERT_TRUE(QDir().mkpath(folder));
            } else if (c.cause == FolderInPlaceOfTheFile) {
                ASSERT_TRUE(QDir(file).removeRecursively());
            }
            dialog.accept();
        });
        QFile(folder).setPermissions(writable);

        EXPECT_EQ(openings, 2) << "the dialog opens again after the failed save";
        EXPECT_EQ(noteAtSecondOpening, QStringLiteral("mine")) << "with the edit kept";
        ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
        const QString reasonStart = QStringLiteral("The job \"J\" could not be saved: ");
        EXPECT_TRUE(told[0].startsWith(reasonStart)) << told[0].toStdString();
        EXPECT_FALSE(told[0].mid(reasonStart.size()).section('\n', 0, 0).trimmed().isEmpty()) << "a reason is given";
        EXPECT_TRUE(told[0].contains(QLatin1String("Your changes are kept"))) << told[0].toStdString();
        if (*c.asked) {
            ASSERT_FALSE(asked.isEmpty());
            EXPECT_TRUE(asked[0].startsWith(QLatin1String(c.asked))) << asked[0].toStdString();
        }
        if (c.mendAndSave) {
            EXPECT_TRUE(QFileInfo(file).isFile());
            EXPECT_EQ(QProcess::execute(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file}), 0);
            ASSERT_NE(held(QStringLiteral("J")), nullptr) << "the saved job is listed";
            QString note;
            held(QStringLiteral("J"))->getValue(QStringLiteral("Note"), note);
            EXPECT_EQ(note, QStringLiteral("mine"));
        } else if (c.cause == FolderRemoved) {
            EXPECT_EQ(held(QStringLiteral("J")), nullptr) << "a job whose file is gone is not listed";
            EXPECT_EQ(page()->jobsContainer()->buttons.value(QStringLiteral("J")), nullptr);
        } else {
            ASSERT_NE(held(QStringLiteral("J")), nullptr);
            QString note;
            held(QStringLiteral("J"))->getValue(QStringLiteral("Note"), note);
            EXPECT_TRUE(note.isEmpty()) << "the list shows what the file holds, not the unsaved edit";
        }
        delete wizard;
        wizard = nullptr;
    }
    JobButton::setJobEditor({});
    GEditJobDialog::registerKind(Utils::ChartKind, {});
}

// A new name given in the edit that the folder refuses (a folder already stands under it): the
// settings are saved under the old name, the failed rename is told with its reason, and the dialog
// opens again with the new name for another try.
TEST_F(JobListPageTest, ARenameFromTheEditThatFailsIsToldAndOpensAgainWithTheNewName)
{
    const QString folder = makeFolder(QStringLiteral("Chart/Template"));
    const QString blocker = folder + QStringLiteral("/K.xml");
    saveJob(folder, QStringLiteral("J"), Utils::ChartKind);
    ASSERT_TRUE(QDir().mkdir(blocker));
    openWizard(Utils::ChartKind, folder);
    QStringList told;
    PromptService::setAnswerer([&](const PromptService::Message& m) {
        told << m.text;
        return QMessageBox::Ok;
    });
    int openings = 0;
    QString nameAtSecondOpening, savedNoteMeanwhile;
    JobButton::setJobEditor([&](Job* edited, GJobsManager*) {
        if (++openings == 1) {
            edited->name = QStringLiteral("K");
            edited->setValue(QStringLiteral("Note"), QStringLiteral("mine"));
            return true;
        }
        nameAtSecondOpening = edited->name;
        Job saved(folder);
        if (saved.load(folder + QStringLiteral("/J.xml")))
            saved.getValue(QStringLiteral("Note"), savedNoteMeanwhile);
        EXPECT_TRUE(QDir(blocker).removeRecursively());
        return true;
    });
    page()->jobsContainer()->buttons.value(QStringLiteral("J"))->EditJob();
    JobButton::setJobEditor({});

    EXPECT_EQ(openings, 2);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith(QLatin1String("The changes to the job \"J\" are saved, but it could not be renamed to \"K\": ")))
        << told[0].toStdString();
    EXPECT_EQ(nameAtSecondOpening, QStringLiteral("K")) << "the new name is kept for another try";
    EXPECT_EQ(savedNoteMeanwhile, QStringLiteral("mine")) << "the settings were saved under the old name";
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/J.xml")));
    EXPECT_TRUE(QFileInfo(blocker).isFile());
    ASSERT_NE(held(QStringLiteral("K")), nullptr);
    EXPECT_EQ(held(QStringLiteral("J")), nullptr);
    QString note;
    held(QStringLiteral("K"))->getValue(QStringLiteral("Note"), note);
    EXPECT_EQ(note, QStringLiteral("mine"));
    delete wizard;
}

// The delete question, too, runs an event loop: a job list read anew meanwhile has replaced the
// job, and Yes deletes the job of that name.
TEST_F(JobListPageTest, ADeleteAnsweredAfterTheListWasReadAnewDeletesTheJobOfThatName)
{
    const QString folder = makeFolder(QStringLiteral("Chart/Template"));
    saveJob(folder, QStringLiteral("J"), Utils::ChartKind);
    saveJob(folder, QStringLiteral("K"), Utils::ChartKind);
    openWizard(Utils::ChartKind, folder);
    GJobsManager& manager = wizard->jobsManager();
    QStringList asked;
    PromptService::setAnswerer([&](const PromptService::Message& m) {
        asked << m.text;
        readFolderAnew(manager, folder);
        return QMessageBox::Yes;
    });
    page()->jobsContainer()->buttons.value(QStringLiteral("J"))->DeleteJob();
    QCoreApplication::sendPostedEvents(page());
    EXPECT_EQ(asked, QStringList{"Delete job 'J' ?"});
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/J.xml")));
    EXPECT_EQ(held(QStringLiteral("J")), nullptr);
    EXPECT_NE(held(QStringLiteral("K")), nullptr);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/K.xml")));

    // A request still queued when the list is read anew names a job that is gone: nothing happens.
    asked.clear();
    page()->jobsContainer()->buttons.value(QStringLiteral("K"))->DeleteJob();
    readFolderAnew(manager, folder);
    QCoreApplication::sendPostedEvents(page());
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/K.xml")));
    delete wizard;
}

// The box that refuses a name typed into a job's button runs an event loop too: a job list read
// anew meanwhile deletes the button with its name box, and the job keeps its name and file.
TEST_F(JobListPageTest, ARefusedNameAnsweredAfterTheListWasReadAnewKeepsTheJob)
{
    const QString folder = makeFolder(QStringLiteral("Chart/Template"));
    saveJob(folder, QStringLiteral("J"), Utils::ChartKind);
    openWizard(Utils::ChartKind, folder);
    JobButton* button = page()->jobsContainer()->buttons.value(QStringLiteral("J"));
    const QPointer<JobButton> buttonLives(button);
    QStringList told;
    PromptService::setAnswerer([&](const PromptService::Message& m) {
        told << m.text;
        readFolderAnew(wizard->jobsManager(), folder);
        return QMessageBox::Ok;
    });
    renameInline(button, QStringLiteral("a/b"));

    EXPECT_EQ(told, QStringList{"No special characters are allowed for job name."});
    EXPECT_TRUE(buttonLives.isNull());
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/J.xml")));
    ASSERT_NE(page()->jobsContainer()->buttons.value(QStringLiteral("J")), nullptr);
    EXPECT_EQ(page()->jobsContainer()->buttons.value(QStringLiteral("J"))->nameText()->fullText(), QStringLiteral("J"));
    delete wizard;
}
