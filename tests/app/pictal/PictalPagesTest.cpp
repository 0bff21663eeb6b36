// The image-quality wizard's own pages: the chart definition's leave, the report settings and the
// file settings, as real widgets on the offscreen platform with answered prompts.
#include "../LibraryHome.h"
#include "../chart/ChartStepFixture.h"
#include "../wizard/MeasureAndSaveWizard.h"

#include "pictal/GStepFinalizePictal.h"
#include "pictal/GStepPictalChartDefinition.h"
#include "pictal/GStepPictalReportSettings.h"

#include "ui_GStepChartDefinition.h"
#include "ui_PictalStep_Finalize.h"
#include "ui_PictalStep_ReportSettings.h"

#include "foundation/RecordText.h"
#include "foundation/UnfinishedSave.h"
#include "reports/ShippedQcTemplates.h"
#include "reports/ToleranceSettings.h"
#include "evaluationcore/ReferenceFile.h"
#include "jobs/ChartTemplate.h"
#include "chart/measuring/GStepMeasureTarget.h"
#include "jobs/GJobsManager.h"

#include "kandrel/target.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLineEdit>

#include <cstring>
#include <sys/wait.h>
#include <unistd.h>


namespace {

// Gives the entries in the order of the box, so comparisons with it check the order too.
QStringList itemsOf(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Drops getValue's result, so a missing key and an empty value look alike here. A test that has to
// tell them apart calls getValue itself.
QString jobValue(const Job* job, const char* key)
{
    QString value;
    job->getValue(QString::fromLatin1(key), value);
    return value;
}

} // namespace

// ---- chart definition ----

class PictalChartDefinitionTest : public ChartStepFixture {
protected:
    // Creates the references folder first, then the page with its wizard, and enters the page, so
    // that each test begins on an entered page.
    void SetUp() override
    {
        ChartStepFixture::SetUp();
        references = Utils::GetReferencesFolder(Utils::PictalKind);
        QDir().mkpath(references);
        // Kind and charts are put into the wizard before the page is constructed. The wizard gets
        // a plain pointer; the collection belongs to the fixture.
        page = host<GStepPictalChartDefinition>([this](GBaseWizard* w) {
            w->jobKind = Utils::PictalKind;
            charts = std::make_unique<ChartCollection>(Utils::PictalKind);
            charts->reload();
            w->chartCollection = charts.get();
            return new GStepPictalChartDefinition(w);
        });
        ui = page->form();
        page->enterStep();
        // Chosen after enterStep, so that entering the page cannot change the selection again.
        ui->comboBoxSelectChart->setCurrentIndex(0);
    }
    // Sets accepted to false first, so a true result comes from this very leave and not from an
    // earlier one.
    bool leave()
    {
        page->accepted = false;
        page->leaveStep();
        return page->accepted;
    }
    // Goes through the wizard at each call, so it follows a job or target the page may have
    // replaced.
    ZudiruvTarget& target() { return *wizard->job->target; }

    std::unique_ptr<ChartCollection> charts;
    GStepPictalChartDefinition* page = nullptr;
    Ui_Step_ChartDefinition* ui = nullptr;
    QString references;
};

// Leaves the page twice with the same unusable path, first by hand and then as a command-line run.
TEST_F(PictalChartDefinitionTest, AChartOfHisOwnNeedsAReferenceFileOutsideACommandLineRun)
{
    // A path without an extension counts as no reference file. Existence is not what is asked: the
    // next test has a path accepted at which no file was made.
    page->referencePath = QStringLiteral("noextension");
    EXPECT_FALSE(leave());
    // value(0) gives an empty string when there was no message, so a missing one fails the check
    // instead of ending the program.
    EXPECT_EQ(messages.value(0), QStringLiteral("Reference file is missing."));
    EXPECT_EQ(titles.value(0), QStringLiteral("Pictal wizard"));

    wizard->commandLineRun = true;
    EXPECT_TRUE(leave());
    // Still one message, the one of the first leave: the command-line run added none.
    EXPECT_EQ(messages.filter(QStringLiteral("Reference file is missing.")).size(), 1) << messages.join('|').toStdString();
}

TEST_F(PictalChartDefinitionTest, AReferencePathBeyondItsFieldIsRefusedWithAMessage)
{
    const int field = int(sizeof target().Reference_File_Name) - 1; // 299 bytes and the end mark
    // Tries the longest path that fits and the two lengths after it: 299 bytes pass, 300 and 301
    // do not. With 300 the text would fill the array and leave no room for its end mark.
    for (const auto& [length, accepted] : {std::pair{field, true}, {field + 1, false}, {field + 2, false}}) {
        messages.clear();
        QString path = QStringLiteral("/x/");
        // "/x/" and ".txt" take 7 characters, so a length of 299 gets 292 times "r" in between.
        path += QString(length - path.size() - 4, QLatin1Char('r')) + QStringLiteral(".txt");
        // The field is measured in bytes, so the length is checked in UTF-8; the path is plain
        // ASCII, one byte a character.
        ASSERT_EQ(path.toUtf8().size(), length);
        page->referencePath = path;
        EXPECT_EQ(leave(), accepted) << length;
        if (accepted)
            EXPECT_EQ(Utils::ReadRecordText(target().Reference_File_Name), path);
        else
            EXPECT_TRUE(messages.join('|').contains(QStringLiteral("too long"))) << length;
    }
    // The messages are cleared for each length but the log is not, so one look after the loop is
    // enough.
    EXPECT_FALSE(errorLog().filter(QStringLiteral("Error: PictalWizard::UpdateJobFromWidget")).isEmpty());
}

TEST_F(PictalChartDefinitionTest, PreviousChangesNothing)
{
    // A copy of the record's bytes, made before the widgets are touched; comparing it afterwards
    // covers every field at once.
    const QByteArray before(reinterpret_cast<const char*>(&target()), sizeof(ZudiruvTarget));
    ui->spinBoxPatchesX->setValue(17);
    page->referencePath = QStringLiteral("x");
    wizard->lastMoveBackward = true;
    // leave() is not used as it would set accepted to false; going back must not turn an accepted
    // page into a refused one.
    page->accepted = true;
    page->leaveStep();
    EXPECT_TRUE(page->accepted);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&target()), sizeof(ZudiruvTarget)), before);
    // Going forward with a reference writes this value, as the next test shows; going back must
    // not.
    EXPECT_TRUE(jobValue(wizard->job, "ReferenceCheck").isEmpty());
}

// Leaves the page twice: the first time makes the Lab companion beside the reference, the second
// time must find it and let it be.
TEST_F(PictalChartDefinitionTest, TheLabCompanionIsWrittenOnceAndTheDevicesFollowTheModel)
{
    const QString path = references + QStringLiteral("/form.txt");
    ASSERT_TRUE(write(path, labReference(12, 4)));
    page->referencePath = path;
    connectInstrument(QStringLiteral("Zudiruv nox Quillor"));
    ASSERT_TRUE(leave());
    // The path was given in full and is stored relative to the folder above the references.
    EXPECT_STREQ(target().Reference_File_Name, "References/form.txt");
    EXPECT_TRUE(messages.filter(QStringLiteral("not developed")).isEmpty()) << messages.join('|').toStdString();
    // The companion takes the reference's base name: form.txt gives form.lab.ref.
    const QString companion = references + QStringLiteral("/form.lab.ref");
    ASSERT_TRUE(QFileInfo::exists(companion));
    expectLabReferenceRows(companion, 12);
    const QDateTime stamped = QFileInfo(companion).lastModified();
    // Replaces the companion by a marker. Had the second leave written the file again, the marker
    // would be gone, even if both writes fell into the same tick of the file's time.
    ASSERT_TRUE(write(companion, QByteArray("kept")));
    ASSERT_TRUE(leave());
    QFile kept(companion);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("kept"));
    (void)stamped;
    EXPECT_EQ(jobValue(wizard->job, "ReferenceCheck"), QStringLiteral("1"));
}

// ---- report settings ----

class PictalReportSettingsTest : public ChartStepFixture {
protected:
    // The template folders and the tolerance sets are written before the page is made, so that it
    // finds them whenever it reads them.
    void SetUp() override
    {
        ChartStepFixture::SetUp();
        // A report template is a folder here, and its name is also the report type that a
        // tolerance set has to hold.
        for (const char* name : {"Fogra_M-Score", "House"})
            QDir().mkpath(Utils::GetDataFolder() + QStringLiteral("/PQReportTemplate/") + name);
        tolerances = Utils::GetPictalFolder() + QStringLiteral("/Tolerances");
        QDir().mkpath(tolerances);
        // Three sets for the filter: Wide fits one of the two templates, Both fits the two, and
        // Press fits neither.
        saveSet(tolerances + QStringLiteral("/Wide.xml"), {"Fogra_M-Score"});
        saveSet(tolerances + QStringLiteral("/Both.xml"), {"Fogra_M-Score", "House"});
        saveSet(tolerances + QStringLiteral("/Press.xml"), {"QUENVARI_VLT"});
        page = host<GStepPictalReportSettings>([](GBaseWizard* w) {
            w->jobKind = Utils::PictalKind;
            w->job->kind = Utils::PictalKind;
            return new GStepPictalReportSettings(w);
        });
        ui = page->form();
    }
    // Returns nothing because ASSERT needs a void function; a failed save ends this helper, not
    // its caller.
    static void saveSet(const QString& path, std::set<std::string> types)
    {
        ToleranceSettings set(2.0f);
        set.reportTypes = std::move(types);
        ASSERT_TRUE(set.save(path));
    }

    GStepPictalReportSettings* page = nullptr;
    Ui_PictalStep_ReportSettings* ui = nullptr;
    QString tolerances;
};

TEST_F(PictalReportSettingsTest, OnlySetsWhoseTypesHoldTheTemplateAreListed)
{
    page->enterStep();
    EXPECT_EQ(ui->comboBoxReportTemplate->currentText(), QStringLiteral("Fogra_M-Score"));
    EXPECT_EQ(ui->labelReportType->text(), QStringLiteral("Report Type: Fogra_M-Score"));
    // Press.xml is left out, and the two others come in alphabetical order.
    EXPECT_EQ(itemsOf(ui->cbToleranceSet), (QStringList{"Both.xml", "Wide.xml"}));
    // No call to the page follows: the change of the box alone has to filter the sets again.
    ui->comboBoxReportTemplate->setCurrentText(QStringLiteral("House"));
    EXPECT_EQ(itemsOf(ui->cbToleranceSet), QStringList{"Both.xml"});
}

TEST_F(PictalReportSettingsTest, LeavingStoresTemplateAndSetOrRemovesTheSetGoingBack)
{
    // No template folder has this name, so the page falls back to the first template. The stored
    // set fits that template and therefore stays selected.
    wizard->job->setValue(QStringLiteral("PQReportTemplate"), QStringLiteral("Gone"));
    wizard->job->setValue(QStringLiteral("PQSettingsFile"), QStringLiteral("Tolerances/Wide.xml"));
    page->enterStep();
    EXPECT_EQ(ui->comboBoxReportTemplate->currentText(), QStringLiteral("Fogra_M-Score"));
    EXPECT_EQ(ui->cbToleranceSet->currentText(), QStringLiteral("Wide.xml"));
    page->leaveStep();
    EXPECT_TRUE(page->accepted);
    EXPECT_EQ(jobValue(wizard->job, "PQReportTemplate"), QStringLiteral("Fogra_M-Score"));
    EXPECT_EQ(jobValue(wizard->job, "PQSettingsFile"), QStringLiteral("Tolerances/Wide.xml"));

    // A new set has no file yet, so what is stored on leaving is the folder part alone,
    // "Tolerances/" with nothing after it.
    page->onNewToleranceSet();
    page->leaveStep();
    EXPECT_EQ(jobValue(wizard->job, "PQSettingsFile"), QStringLiteral("Tolerances/"));

    // Going back removes the key. getValue is asked directly because jobValue would return an
    // empty string for a key that is present but empty as well.
    wizard->lastMoveBackward = true;
    page->leaveStep();
    EXPECT_TRUE(page->accepted);
    QString none;
    EXPECT_FALSE(wizard->job->getValue(QStringLiteral("PQSettingsFile"), none));
}

TEST_F(PictalReportSettingsTest, LoadRefusesSetsNotMadeForTheReportAndCopiesOthers)
{
    page->enterStep();
    // The process number in the name keeps test runs at the same time out of each other's folder.
    const QString outside = QDir::tempPath() + QStringLiteral("/pictal-load-") + QString::number(getpid());
    QDir().mkpath(outside);
    saveSet(outside + QStringLiteral("/Other.xml"), {"QUENVARI_VLT"});
    saveSet(outside + QStringLiteral("/Mine.xml"), {"Fogra_M-Score"});
    // The path the answered file dialog hands to the page. This set is made for a type that is not
    // the selected template's.
    chosenFile = outside + QStringLiteral("/Other.xml");
    page->OnStep2BrowseSettings();
    EXPECT_FALSE(QFileInfo::exists(tolerances + QStringLiteral("/Other.xml")));
    chosenFile = outside + QStringLiteral("/Mine.xml");
    page->OnStep2BrowseSettings();
    EXPECT_TRUE(QFileInfo::exists(tolerances + QStringLiteral("/Mine.xml")));
    EXPECT_EQ(ui->cbToleranceSet->currentText(), QStringLiteral("Mine.xml"));
    // The page goes on with the copy in its own folder, so the job does not depend on the file
    // outside.
    EXPECT_EQ(page->tolerancePath, tolerances + QStringLiteral("/Mine.xml"));
    QDir(outside).removeRecursively();
}

TEST_F(PictalReportSettingsTest, TheTemplateGivesTheTemplateAndTheSet)
{
    ChartTemplate tmpl;
    // The template names the set without its extension; the page adds ".xml", so "Both" becomes
    // "Tolerances/Both.xml" in the job.
    tmpl.values = {{QStringLiteral("pqtolerance"), QStringLiteral("Both")}, {QStringLiteral("PQReportType"), QStringLiteral("House")}};
    // The wizard gets the address of a local variable. It outlives this test body, so the pointer
    // has to be reset before the end.
    wizard->jobTemplate = &tmpl;
    page->enterStep();
    // Called after enterStep has filled the boxes. It writes to the job itself: the values are
    // checked without leaving the page.
    page->loadFromTemplate();
    EXPECT_EQ(jobValue(wizard->job, "PQReportTemplate"), QStringLiteral("House"));
    EXPECT_EQ(jobValue(wizard->job, "PQSettingsFile"), QStringLiteral("Tolerances/Both.xml"));
    wizard->jobTemplate = nullptr;
}

// A new user's image-quality job from the shipped template alone: the template names the report, its
// own shipped set and the shipped reference of its test form, and every file it names is there.
TEST_F(PictalReportSettingsTest, TheShippedTemplateGivesTheJobItsReferenceAndItsOwnSet)
{
    // Puts the shipped templates into the test's library, so the paths below lead to real files
    // and not to ones this fixture wrote.
    installShippedPqTemplates();
    ChartTemplate shipped;
    ASSERT_TRUE(shipped.ReadTemplate(Utils::GetPictalFolder() + QStringLiteral("/PQTemplates/Fogra_M-Score.xml")));
    wizard->jobTemplate = &shipped;
    page->enterStep();
    page->loadFromTemplate();
    EXPECT_EQ(ui->cbToleranceSet->currentText(), QStringLiteral("Fogra_M-Score.xml"));
    page->leaveStep();
    wizard->jobTemplate = nullptr;
    EXPECT_TRUE(page->accepted);
    EXPECT_EQ(jobValue(wizard->job, "PQReportTemplate"), QStringLiteral("Fogra_M-Score"));
    EXPECT_EQ(jobValue(wizard->job, "PQSettingsFile"), QStringLiteral("Tolerances/Fogra_M-Score.xml"));
    EXPECT_EQ(jobValue(wizard->job, "PQReferenceType"), QStringLiteral("1"));
    const QString reference = jobValue(wizard->job, "PQReferenceFile");
    // Fatal, as this path is used right away to load the file; it is relative to the folder of
    // this job kind.
    ASSERT_EQ(reference, QStringLiteral("VLTReferences/Tessora Uniformity 100.txt"));
    ReferenceFile data;
    ASSERT_TRUE(data.load((Utils::GetPictalFolder() + QLatin1Char('/') + reference).toStdString()));
    EXPECT_TRUE(data.hasLab);
    EXPECT_EQ(data.sets.size(), 100u);
    ToleranceSettings set(-1.0f);
    ASSERT_TRUE(set.load(tolerances + QStringLiteral("/Fogra_M-Score.xml")));
    // The page filters sets by type, so the shipped set has to hold the type of its own template
    // or it could not be selected.
    EXPECT_TRUE(set.hasReportType("Fogra_M-Score"));
    EXPECT_GT(set.averageTotalError, 0.0f);
}

// ---- file settings ----

namespace {

// The measure-and-save wizard with this kind's last page in it, so that the page is tested
// together with a real measuring page.
class SaveWizard : public MeasureAndSaveWizard<GStepFinalizePictal> {
public:
    explicit SaveWizard(QWidget* mainWindow) : MeasureAndSaveWizard(mainWindow, QStringLiteral("Image Quality")) {}
};

} // namespace

class PictalFinalizeTest : public ChartStepFixture {
protected:
    // Sets up the jobs folder with its manager and a reference of device colours without Lab, to
    // which the jobs made in open() refer.
    void SetUp() override
    {
        ChartStepFixture::SetUp();
        // The measuring page reads the job through the device library's target-text parser.
        initDeviceLibraryOnce();
        manager = std::make_unique<GJobsManager>();
        jobs = Utils::GetPictalFolder() + QStringLiteral("/Template");
        QDir().mkpath(jobs);
        manager->setFolder(Utils::PictalKind, jobs, true);
        QByteArray reference = "CGATS.17\nNUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nSAMPLE_ID\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\n"
                               "END_DATA_FORMAT\nNUMBER_OF_SETS 8\nBEGIN_DATA\n";
        // Eight rows, as many as the 4 x 2 patches of the job in open(): cyan runs from 10 to 80
        // and the other three inks stay the same.
        for (int i = 1; i <= 8; ++i)
            reference += QByteArray::number(i) + '\t' + QByteArray::number(i * 10) + "\t10\t20\t30\n";
        ASSERT_TRUE(write(Utils::GetPictalFolder() + QStringLiteral("/References/form.txt"), reference + "END_DATA\n"));
    }
    // The page made for the dialog refers to its wizard and so goes first; the base fixture is
    // taken down last.
    void TearDown() override
    {
        dialogPage.reset();
        saveWizardWindow.reset();
        dialogWizard.reset();
        ChartStepFixture::TearDown();
    }
    // The page in a wizard with a main window, or in the job dialog's (none).
    void open(bool withWindow, bool measuringJob)
    {
        // Clears what an earlier call made, in the same order as TearDown, so a test may open the
        // page several times.
        dialogPage.reset();
        dialogWizard.reset();
        saveWizardWindow.reset();
        // A plain pointer, since the owner differs: with a window the stack takes the wizard over
        // in addWidget, without one the fixture holds it in dialogWizard.
        SaveWizard* w = nullptr;
        if (withWindow) {
            saveWizardWindow = std::make_unique<TestMainWindow>();
            w = new SaveWizard(saveWizardWindow.get());
            saveWizardWindow->stack->addWidget(w);
        } else {
            dialogWizard = std::make_unique<SaveWizard>(nullptr);
            w = dialogWizard.get();
        }
        w->jobKind = Utils::PictalKind;
        w->hasOwnJobsManager = true;
        w->ownJobsManager = manager.get();
        auto* job = new Job(jobs);
        job->kind = Utils::PictalKind;
        // The name is built from the printer and the media set below: "P", "_" and "Old".
        job->name = QStringLiteral("P_Old");
        ZudiruvTarget* t = Job::allocateTarget();
        t->Zudiruv_xy_version = 2;
        // Rows, columns, pages and patch count have to agree: 4 x 2 on one page makes 8, the
        // number of rows in the reference.
        t->Patches_X = 4;
        t->Patches_Y = 2;
        t->Number_of_Pages = 1;
        t->Number_of_Patches = 8;
        t->Current_Page = 1;
        std::strcpy(t->File_Format, "QUENVARI - Horizontal (default)");
        std::strcpy(t->Reference_File_Name, "References/form.txt");
        // The job begins with Lab values wanted, so a 0 found later comes from the page's box.
        t->Save_Lab = 1;
        job->setTarget(t);
        job->setValue(QStringLiteral("PQPrinter"), QStringLiteral("P"));
        job->setValue(QStringLiteral("PQMedia"), QStringLiteral("Old"));
        w->job = job;
        w->jobSelected = measuringJob;
        if (measuringJob) {
            // The selected job is a copy of its own and has to be there before the measuring page
            // prepares its record from it.
            w->selectedJob = new Job(*job);
            w->measure->prepareMeasuringTarget();
            ASSERT_NE(w->measure->measuringRecord(), nullptr);
        }
        // The base fixture's pointer is cleared; the tests of this class reach their wizard
        // through saveWizard.
        wizard = nullptr;
        saveWizard = w;
        // The dialog has no wizard page to take over, so one is made here, after the job is
        // complete. With a window the wizard's own page is tested.
        if (!withWindow)
            dialogPage = std::make_unique<GStepFinalizePictal>(w);
        page = withWindow ? w->files : dialogPage.get();
    }
    // Types the name and leaves. accepted is set to false before, so the result belongs to this
    // leave.
    bool leaveWith(const QString& name)
    {
        page->form()->lineEditJobName->setText(name);
        page->accepted = false;
        page->leaveStep();
        return page->accepted;
    }

    std::unique_ptr<GJobsManager> manager;
    std::unique_ptr<TestMainWindow> saveWizardWindow;
    std::unique_ptr<SaveWizard> dialogWizard;
    std::unique_ptr<GStepFinalizePictal> dialogPage;
    SaveWizard* saveWizard = nullptr;
    GStepFinalizePictal* page = nullptr;
    QString jobs;
};

TEST_F(PictalFinalizeTest, NamesANewJobAfterPrinterAndMediaAndRefusesThePlaceholder)
{
    open(true, false);
    // The placeholder text and a name of blanks are both refused, each with its own message. The
    // list is not cleared in between, so the second message is at index 1.
    EXPECT_FALSE(leaveWith(QStringLiteral("Medianame")));
    EXPECT_EQ(messages.value(0), QStringLiteral("Please enter a job name."));
    EXPECT_FALSE(leaveWith(QStringLiteral("  ")));
    EXPECT_EQ(messages.value(1), QStringLiteral("Please type a media name."));

    ASSERT_TRUE(leaveWith(QStringLiteral(" Gloss.v2 ")));
    // The blanks around the name are cut, the dot becomes "_" and the printer is put in front. The
    // media value below gets the same cleaned text without the printer.
    EXPECT_EQ(saveWizard->job->name, QStringLiteral("P_Gloss_v2"));
    EXPECT_EQ(jobValue(saveWizard->job, "PQMedia"), QStringLiteral("Gloss_v2"));
    EXPECT_TRUE(QFileInfo::exists(jobs + QStringLiteral("/P_Gloss_v2.xml")));
    EXPECT_EQ(messages.last(), QStringLiteral("Job successfully saved."));

    // The name is taken: the unique proposal is asked about; No keeps the page.
    const QString proposal = Utils::GetUniqueName(jobs, QStringLiteral("P_Gloss_v2"));
    answers = {QMessageBox::No};
    EXPECT_FALSE(leaveWith(QStringLiteral("Gloss_v2")));
    EXPECT_TRUE(messages.last().contains(proposal)) << messages.last().toStdString();
    answers = {QMessageBox::Yes};
    EXPECT_TRUE(leaveWith(QStringLiteral("Gloss_v2")));
    // After Yes the job carries the proposed name, so the first job's file is not overwritten.
    EXPECT_EQ(saveWizard->job->name, proposal);
}

TEST_F(PictalFinalizeTest, TheJobDialogRefusesSpecialCharactersWithItsFlag)
{
    for (const char* name : {"a<b", "x|y", "a:b", "q?", "a\"b"}) {
        // Opened anew for each name, so inputError is the result of this name and not left over
        // from the one before.
        open(false, false);
        messages.clear();
        EXPECT_FALSE(leaveWith(QString::fromLatin1(name))) << name;
        EXPECT_TRUE(page->inputError) << name;
        EXPECT_EQ(messages.value(0), QStringLiteral("No special characters are allowed in job name.")) << name;
        EXPECT_EQ(titles.last(), QStringLiteral("Tessora"));
    }
    open(false, false);
    // In the dialog an unchanged media name keeps the job's name; the dialog saves the job itself.
    leaveWith(QStringLiteral("Old"));
    EXPECT_FALSE(page->inputError);
    EXPECT_EQ(saveWizard->job->name, QStringLiteral("P_Old"));
    // No file of this name was in the folder before, so this shows that the page left the saving
    // to the dialog.
    EXPECT_FALSE(QFileInfo::exists(jobs + QStringLiteral("/P_Old.xml")));
}

TEST_F(PictalFinalizeTest, StoresTheMeasurementInAFolderItNamesWithLabForANewReference)
{
    open(true, true);
    saveWizard->job->setValue(QStringLiteral("PQReferenceType"), QStringLiteral("2"));
    // The box is off, so a Lab file can come only from the rule for a new reference.
    page->form()->checkBoxSaveLabValues->setChecked(false);
    const QString folder = QDir::tempPath() + QStringLiteral("/pictal-meas-") + QString::number(getpid());
    // Removes what a broken-off run with the same process number may have left, which would change
    // the free names.
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    answers = {QMessageBox::Yes};
    // Outside a command-line run the dots of the typed name become "_": the folder part stays.
    ASSERT_TRUE(leaveWith(folder + QStringLiteral("/a/b.c.d"))) << messages.join('|').toStdString();
    // The subfolder "a" was not made by the test, so the save has to create it before it writes
    // these files.
    for (const char* file : {"b_c_d.bin", "b_c_d.CIE.txt", "b_c_d.lab.txt"})
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/a/") + QLatin1String(file)))
            << file << " in " << QDir(folder + "/a").entryList().join(' ').toStdString();
    EXPECT_EQ(page->form()->lineEditJobName->text(), folder + QStringLiteral("/a/b_c_d"));
    // The Lab values were written for the new reference; the job's choice is back.
    EXPECT_EQ(saveWizard->job->target->Save_Lab, 0);
    // Outside a command-line run the measurement is kept by its name alone; the command-line test
    // below finds the full path here.
    EXPECT_EQ(saveWizard->stepValues.value(QStringLiteral("LastMeasurement")).toString(), QStringLiteral("b_c_d"));

    // The same name once more takes the next free one: the first measurement's files stay its own.
    const QFileInfo first(folder + QStringLiteral("/a/b_c_d.bin"));
    const QDateTime firstWritten = first.lastModified();
    const qint64 firstSize = first.size();
    answers = {QMessageBox::Yes};
    ASSERT_TRUE(leaveWith(folder + QStringLiteral("/a/b.c.d"))) << messages.join('|').toStdString();
    for (const char* file : {"b_c_d-1.bin", "b_c_d-1.CIE.txt"})
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/a/") + QLatin1String(file)))
            << file << " in " << QDir(folder + "/a").entryList().join(' ').toStdString();
    EXPECT_EQ(QFileInfo(first.filePath()).lastModified(), firstWritten);
    EXPECT_EQ(QFileInfo(first.filePath()).size(), firstSize);
    EXPECT_EQ(saveWizard->stepValues.value(QStringLiteral("LastMeasurement")).toString(), QStringLiteral("b_c_d-1"));

    // A folder that cannot be made (a file stands in its place) keeps the page.
    ASSERT_TRUE(write(folder + QStringLiteral("/plain"), "x"));
    // "plain" is a file, so no folder of that name can be created; the save must fail with a
    // message and not let the user go on.
    EXPECT_FALSE(leaveWith(folder + QStringLiteral("/plain/m")));
    EXPECT_TRUE(messages.last().contains(QStringLiteral("could not be saved"))) << messages.last().toStdString();
    QDir(folder).removeRecursively();
}

// A command-line save first clears what a save killed in its folder left (its mark and its empty
// reservation), so the name is free again; once stored, the run's end is settled as a success,
// which a failed save never does.
TEST_F(PictalFinalizeTest, ACommandLineSaveClearsAKilledSaveAndSettlesTheRunsEndOnceStored)
{
    open(true, true);
    saveWizard->commandLineRun = true;
    const QString folder = QDir::tempPath() + QStringLiteral("/pictal-killed-") + QString::number(getpid());
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    // A save of another process, gone after its reservation.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child leaves through _exit, so the destructor of this object does not run and cannot
        // tidy up; the parent's test and Qt clean-up are not run a second time either.
        UnfinishedSave killed(folder);
        ::_exit(killed.reserve(QStringLiteral("m"), QStringLiteral("bin")) == QStringLiteral("m") ? 0 : 1);
    }
    int status = -1;
    // Collects the child. Without this it would stay in the process table as a zombie, and its
    // number would still look like a running process.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Exit code 0 tells that the child got the name "m" itself and not a numbered one.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(QFileInfo(folder + QStringLiteral("/m.bin")).size(), 0);

    ASSERT_TRUE(leaveWith(folder + QStringLiteral("/m"))) << messages.join('|').toStdString();
    EXPECT_EQ(saveWizard->stepValues.value(QStringLiteral("LastMeasurement")).toString(), folder + QStringLiteral("/m"));
    // The file had no content after the child's end, so a size above 0 shows that this save took
    // the freed name and wrote into it.
    EXPECT_GT(QFileInfo(folder + QStringLiteral("/m.bin")).size(), 0);
    // Hidden files are listed too, so a leftover mark is found even if its name begins with a dot.
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    EXPECT_TRUE(files.filter(QStringLiteral("unfinished")).isEmpty()) << files.join(' ').toStdString();
    EXPECT_FALSE(files.contains(QStringLiteral("m-1.bin"))) << files.join(' ').toStdString();
    // One entry with code 0: the success was settled exactly once.
    EXPECT_EQ(saveWizardWindow->settledCodes, std::vector<int>{0});

    ASSERT_TRUE(write(folder + QStringLiteral("/plain"), "x"));
    EXPECT_FALSE(leaveWith(folder + QStringLiteral("/plain/m")));
    // The list is the same as before, so the failed save settled nothing, neither a success nor a
    // failure.
    EXPECT_EQ(saveWizardWindow->settledCodes, std::vector<int>{0});
    QDir(folder).removeRecursively();
}

TEST_F(PictalFinalizeTest, GoingBackStoresTheBoxesAndSavesNothing)
{
    open(true, false);
    page->form()->checkBoxSaveXYZValues->setChecked(true);
    page->form()->checkBoxSaveDensity->setChecked(false);
    // Set before leaving: the page then stores the boxes, accepts without a question about the
    // name and writes no file.
    saveWizard->lastMoveBackward = true;
    EXPECT_TRUE(leaveWith(QStringLiteral("Anything")));
    EXPECT_EQ(saveWizard->job->target->Save_XYZ, 1);
    EXPECT_EQ(saveWizard->job->target->Save_Density, 0);
    // The folder was empty at the start, so not even the job's own file may have been written.
    EXPECT_TRUE(QDir(jobs).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(page->form()->checkBoxSaveLabValues->isEnabled());
}

// A job laid out for another program stores its measurement first: the layout's file its reference
// cannot serve (no SAMPLE_NAME, SECTION, ROW and COL for a .clb), or whose reference is gone, costs
// nothing of it, and the page says which file was not written and why: a warning box naming the
// measurement kept, or, of a reference that does not exist, the information box the chart road
// shows.
TEST_F(PictalFinalizeTest, AnOutsideLayoutsFileNotWrittenIsToldAndTheMeasurementKept)
{
    const QString references = Utils::GetPictalFolder() + QStringLiteral("/References/");
    const struct {
        const char* reference;
        bool warning;
        QString said; // after "<stem>"
    } cases[] = {
        {"References/form.txt", true,
         QStringLiteral(".clb was not written: %1form.txt, the field SAMPLE_NAME is missing.").arg(references)},
        {"References/gone.txt", false, QStringLiteral(".mxf and <stem>.clb were not written: ")},
    };
    const QString folder = QDir::tempPath() + QStringLiteral("/pictal-layout-") + QString::number(getpid());
    QDir(folder).removeRecursively();
    // Gives each case its own file name, layout1 and layout2, so the second case does not meet the
    // first one's files and get a numbered name.
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        open(true, true);
        // The job's target and the record being measured are two separate records. Both get the
        // layout and the reference, so they agree whichever one the save reads.
        for (ZudiruvTarget* t : {saveWizard->job->target, saveWizard->measure->measuringRecord()}) {
            std::strcpy(t->File_Format, "DuPont Cromanet CS");
            std::strcpy(t->Reference_File_Name, c.reference);
        }
        const QString stem = folder + QStringLiteral("/layout%1").arg(++run);
        messages.clear();
        answers = {QMessageBox::Yes};
        ASSERT_TRUE(leaveWith(stem)) << messages.join('|').toStdString();
        // The measurement itself must be there with content, although a file of the layout could
        // not be made.
        EXPECT_GT(QFileInfo(stem + QStringLiteral(".bin")).size(), 0) << QDir(folder).entryList().join(' ').toStdString();
        EXPECT_FALSE(QFile::exists(stem + QStringLiteral(".clb")));
        EXPECT_EQ(saveWizard->stepValues.value(QStringLiteral("LastMeasurement")).toString(), stem.section('/', -1));
        const QStringList told = messages.filter(QStringLiteral(".clb"));
        // Fatal because first() below needs an entry. One message is expected even where two files
        // of the layout were not written.
        ASSERT_EQ(told.size(), 1) << messages.join('|').toStdString();
        // The second text, with S for the stem, reads "S.cie, S.CIE.txt, S.mxf and S.clb were not
        // written: " and then the missing reference. Its placeholders are filled in one call, so a
        // percent sign in a path is not taken for another placeholder.
        if (c.warning)
            EXPECT_EQ(told.first(), QStringLiteral("The measurement %1.bin is stored, but %1%2").arg(stem, c.said));
        else
            EXPECT_EQ(told.first(), QStringLiteral("%2.cie, %2.CIE.txt, %2%3the reference chart %1gone.txt does not exist.")
                                        .arg(references, stem, QString(c.said).replace(QStringLiteral("<stem>"), stem)));
        // The success message still comes, and comes last, after the one about the file that was
        // not written.
        EXPECT_EQ(messages.last(), QStringLiteral("Measurement successfully saved."));
    }
    QDir(folder).removeRecursively();
}
