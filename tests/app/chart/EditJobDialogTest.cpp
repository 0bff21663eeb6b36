// The "Edit job" dialog on chart jobs: its tabs, OK in tab order with the first refusal keeping it
// open, the output-control settings file copied into the record, and the job button's edit action
// end to end on job files read back by xmllint and cmp.
#include "../LibraryHome.h"
#include "../wizard/EditJobByDialog.h"
#include "../wizard/TestWizard.h"

#include "chart/definition/ChartCollection.h"
#include "chart/wizards/ChartJobEditing.h"
#include "chart/wizards/GChartWizard.h"
#include "chart/definition/GStepChartDefinition.h"
#include "chart/files/GStepFileSettings.h"

#include "foundation/PromptService.h"
#include "foundation/RecordText.h"
#include "foundation/Utils.h"
#include "jobs/GJobsContainerWidget.h"
#include "jobs/Job.h"
#include "jobs/JobButton.h"
#include "wizard/GEditJobDialog.h"
#include "wizard/GStepJobList.h"
#include "wizard/GStepMeasurementSettings.h"
#include "wizard/JobListWizard.h"

#include "ui_GStepChartDefinition.h"
#include "ui_GStepFileSettings.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>

#include <functional>
#include <memory>

namespace {

// A chart job that passes every tab: 10 x 10 patches of 5 mm with 0.5 mm separators on 55 mm.
void shapeValid(Job& job)
{
    ZudiruvTarget& t = *job.target;
    t.Patches_X = 10;
    t.Patches_Y = 10;
    t.Number_of_Pages = 1;
    // The product of the three values above: 10 x 10 patches on 1 page make 100. Change them
    // together.
    t.Number_of_Patches = 100;
    t.Target_Size_X = 55;
    t.Target_Size_Y = 55;
    // Ten patches of 5 mm and the nine separators between them take 50 + 4.5 = 54.5 mm, and a
    // tenth separator fills the 55 mm exactly. Larger patches or separators need a larger target
    // size.
    t.Patch_Size_X_mm = 5.0;
    t.Patch_Size_Y_mm = 5.0;
    t.Separator_Size_X_mm = 0.5;
    t.Separator_Size_Y_mm = 0.5;
    t.Number_of_Measurements_per_Patch_x = 1;
    t.Average_Method = 1;
}

// Compares byte for byte through the exit code of cmp, which is 0 only for equal files. A missing
// file, or a cmp that cannot be started, gives another code and so counts as different.
bool sameFile(const QString& a, const QString& b)
{
    return QProcess::execute(QStringLiteral("cmp"), {QStringLiteral("-s"), a, b}) == 0;
}

// Gives each test a chart folder of its own and installs the process-wide hooks the dialog works
// through: the registered job kind, the prompt answerers and the job editor. They outlive a single
// test, so whatever SetUp or a test installs has to be taken back in TearDown.
class EditJobDialogTest : public LibraryHome {
protected:
    void SetUp() override
    {
        LibraryHome::SetUp();
        registerChartJobEditing();
        folder = jobs.path() + QStringLiteral("/Chart/Template");
        QDir().mkpath(folder);
        // No message box waits for a user: each text is recorded, and the answer is Yes where that
        // button is offered, otherwise Ok. Tests that expect a refusal look for its text in the
        // record.
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            messages << m.text;
            return (m.buttons & QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
        });
    }
    void TearDown() override
    {
        // The answerer holds a pointer to this fixture, so it must be gone before the fixture is.
        PromptService::setAnswerer({});
        PromptService::setDialogAnswerer({});
        JobButton::setJobEditor({});
        GEditJobDialog::registerKind(Utils::ChartKind, {});
        // A test may have registered a collection from its own stack. Clearing the pointer keeps
        // the next test from reaching it.
        registerChartCollection(Utils::ChartKind, nullptr);
    }

    // The job exists in memory only until a test saves it. Its default target has to be created
    // before the shape is filled in, since shapeValid writes through that pointer.
    std::unique_ptr<Job> chartJob(const QString& name)
    {
        auto job = std::make_unique<Job>(folder);
        job->name = name;
        job->kind = Utils::ChartKind;
        job->createDefaultTarget();
        shapeValid(*job);
        return job;
    }

    // Null when the index has no tab or the tab holds another page type. Most callers use the
    // result unchecked and rely on the order the first test pins: 0 chart definition, 1
    // measurement settings, 2 file settings.
    template <class Step>
    static Step* tab(GEditJobDialog& dialog, int index)
    {
        return dynamic_cast<Step*>(dialog.ui.tabSteps->widget(index));
    }
    // The click runs its handlers before it returns, so the dialog's result and visibility can be
    // checked on the next line.
    static void pressOk(GEditJobDialog& dialog) { dialog.ui.buttonBox->button(QDialogButtonBox::Ok)->click(); }

    QTemporaryDir jobs;
    QString folder;
    QStringList messages;
};

} // namespace

TEST_F(EditJobDialogTest, AChartJobShowsItsThreeSettingsPagesOnAHiddenChartWizard)
{
    ChartCollection charts(Utils::ChartKind);
    registerChartCollection(Utils::ChartKind, &charts);
    auto job = chartJob(QStringLiteral("Press"));
    GEditJobDialog dialog(job.get());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit job"));
    // Constructing the dialog builds no tabs; addStepTabs does, so each test has to call it before
    // it reaches for a page.
    EXPECT_EQ(dialog.ui.tabSteps->count(), 0);
    dialog.addStepTabs();

    QStringList titles;
    for (int i = 0; i < dialog.ui.tabSteps->count(); ++i)
        titles << dialog.ui.tabSteps->tabText(i);
    EXPECT_EQ(titles, QStringList({"Chart Definition", "Measurement Settings", "File Settings"}));
    EXPECT_NE(tab<GStepChartDefinition>(dialog, 0), nullptr);
    EXPECT_NE(tab<GStepMeasurementSettings>(dialog, 1), nullptr);
    ASSERT_NE(tab<GStepFileSettings>(dialog, 2), nullptr);
    EXPECT_EQ(tab<GStepFileSettings>(dialog, 2)->form()->lineEditJobName->text(), QStringLiteral("Press"))
        << "each tab entered with the job's values";

    auto* wizard = dynamic_cast<GChartWizard*>(dialog.hostingWizard());
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(wizard->parent(), nullptr);
    EXPECT_FALSE(wizard->isVisible());
    // The pages work on the very job handed to the dialog, not on a copy, which is why the tests
    // below can read the outcome from their own job.
    EXPECT_EQ(wizard->job, job.get());
    EXPECT_EQ(wizard->jobKind, Utils::ChartKind);
    EXPECT_FALSE(wizard->jobSelected);
    EXPECT_TRUE(wizard->hasOwnJobsManager);
    EXPECT_EQ(wizard->chartCollection, &charts);
}

TEST_F(EditJobDialogTest, ARefusingSecondTabKeepsTheDialogOpenWithTheFirstTabsValuesInTheJob)
{
    auto job = chartJob(QStringLiteral("Press"));
    GEditJobDialog dialog(job.get());
    dialog.addStepTabs();
    dialog.show();
    // One change on each side of the refusing tab: 60 must reach the job, the new name must not.
    tab<GStepChartDefinition>(dialog, 0)->form()->lineEditTargetSizeX->setText(QStringLiteral("60"));
    auto* settings = tab<GStepMeasurementSettings>(dialog, 1);
    settings->transmissionAvailable = false;
    settings->ui.pushButtonTransmission->setChecked(true);
    tab<GStepFileSettings>(dialog, 2)->form()->lineEditJobName->setText(QStringLiteral("Renamed"));

    pressOk(dialog);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(job->target->Target_Size_X, 60) << "the first tab stored its values";
    EXPECT_EQ(job->name, QStringLiteral("Press")) << "the tab after the refusal was not left";
    EXPECT_TRUE(messages.contains(QStringLiteral("Current job settings are not supported. Transmission is not available.")))
        << messages.join('\n').toStdString();

    // The same dialog is used again, to show that a refusal leaves it usable: the name typed
    // before the first OK is still in its field and is stored now.
    settings->transmissionAvailable = true;
    settings->ui.pushButtonTransmission->setChecked(false);
    settings->ui.pushButtonReflection->setChecked(true);
    pressOk(dialog);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(job->name, QStringLiteral("Renamed"));
}

TEST_F(EditJobDialogTest, TheOutputControlSettingsFileGoesIntoTheRecordOrIsRefusedWhenTooLong)
{
    // 404 plain ASCII characters, so 404 bytes, well above the 299 the message allows.
    const QString longName = QString(400, QLatin1Char('t')) + QStringLiteral(".xml");
    const struct {
        const char* what;
        std::function<void(Job&)> property;
        QString stored; // after OK
        bool accepted;
    } cases[] = {
        {"no property clears the field", [](Job&) {}, QString(), true},
        {"a name is copied", [](Job& j) { j.setValue("VLTSettingsFile", "Tolerances/Offset \u00e9.xml"); },
         QStringLiteral("Tolerances/Offset \u00e9.xml"), true},
        {"400 characters are refused", [&](Job& j) { j.setValue("VLTSettingsFile", longName); },
         QStringLiteral("Earlier/settings.xml"), false},
    };
    for (const auto& c : cases) {
        messages.clear();
        auto job = chartJob(QStringLiteral("Press"));
        // The field starts with a value of its own. Were it empty, the first case would pass
        // without anything being cleared, and the last could not show that a refused name leaves
        // the old one in place.
        ASSERT_TRUE(Utils::WriteRecordText(job->target->Control_Settings_File, QStringLiteral("Earlier/settings.xml")));
        c.property(*job);
        GEditJobDialog dialog(job.get());
        dialog.addStepTabs();
        dialog.show();
        pressOk(dialog);
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.what;
        EXPECT_EQ(dialog.isVisible(), !c.accepted) << c.what;
        EXPECT_EQ(Utils::ReadRecordText(job->target->Control_Settings_File), c.stored) << c.what;
        if (!c.accepted) {
            ASSERT_FALSE(messages.isEmpty());
            EXPECT_EQ(messages.last(), QStringLiteral("The text for VLTSettingsFile is too long (at most 299 bytes)."));
        }
    }
}

TEST_F(EditJobDialogTest, WithoutARowForItsKindNothingOpens)
{
    // Registering an empty entry takes back what SetUp registered for this kind.
    GEditJobDialog::registerKind(Utils::ChartKind, {});
    auto job = chartJob(QStringLiteral("Press"));
    GEditJobDialog dialog(job.get());
    dialog.addStepTabs();
    EXPECT_EQ(dialog.hostingWizard(), nullptr);
    EXPECT_EQ(dialog.ui.tabSteps->count(), 0);

    int dialogsRun = 0;
    // Counts the dialogs that are run and would accept them, so the false expected below cannot
    // come from a cancelled dialog.
    PromptService::setDialogAnswerer([&](QDialog&) { return ++dialogsRun, int(QDialog::Accepted); });
    EXPECT_FALSE(editJobInDialog(job.get(), nullptr));
    EXPECT_EQ(dialogsRun, 0);
    // Compares the whole record: this one message and no other.
    EXPECT_EQ(messages, QStringList{QStringLiteral("Editing this kind of job is not available yet.")});
}

// The job button's edit action with the dialog installed, on job files in a job list.
class EditJobActionTest : public EditJobDialogTest {
protected:
    void SetUp() override
    {
        EditJobDialogTest::SetUp();
        // Both jobs are saved before the list wizard is made on the folder, so their files are
        // there for it to list. "Taken" provides the name for the clash.
        for (const char* name : {"Press", "Taken"}) {
            auto job = chartJob(QString::fromLatin1(name));
            ASSERT_TRUE(job->save());
        }
        JobButton::setJobEditor(editJobInDialog);
        window = std::make_unique<TestMainWindow>();
        wizard = new JobListWizard(window.get(), QStringLiteral("Chart Measurement"), Utils::ChartKind, folder);
        // Untouched copies in a separate folder, against which the tests compare the job files
        // after an edit.
        saved = work.path() + QStringLiteral("/saved");
        QDir().mkpath(saved);
        for (const char* name : {"Press.xml", "Taken.xml"})
            ASSERT_TRUE(QFile::copy(folder + '/' + name, saved + '/' + name));
    }
    void TearDown() override
    {
        // The window goes before the base class clears the hooks, so a prompt raised while it
        // closes would still find the answerer.
        wizard = nullptr;
        window.reset();
        EditJobDialogTest::TearDown();
    }

    // Edits the job "Press" through its button: the answerer changes the tabs and presses OK or
    // Cancel as the user would.
    void edit(const std::function<void(GEditJobDialog&)>& user)
    {
        // The button is looked up by the name "Press" on each call, so a second edit in one test
        // works only if the first left the job under that name.
        editJobByDialog(wizard->jobList()->jobsContainer()->buttons.value(QStringLiteral("Press")), user);
    }
    static void rename(GEditJobDialog& dialog, const char* name)
    {
        tab<GStepFileSettings>(dialog, 2)->form()->lineEditJobName->setText(QString::fromLatin1(name));
    }

    std::unique_ptr<TestMainWindow> window;
    JobListWizard* wizard = nullptr;
    QTemporaryDir work;
    QString saved;
};

TEST_F(EditJobActionTest, ANameOfAnotherJobIsRefusedAndBothFilesStay)
{
    edit([](GEditJobDialog& dialog) {
        rename(dialog, "Taken");
        // A valid change next to the refused name: if it were saved on its own, Press.xml would
        // differ from its copy.
        tab<GStepChartDefinition>(dialog, 0)->form()->lineEditTargetSizeX->setText(QStringLiteral("60"));
        dialog.accept();
    });
    EXPECT_TRUE(messages.contains(QStringLiteral("Modifications were not saved. A job with the same name already exists!")))
        << messages.join('\n').toStdString();
    for (const char* name : {"/Press.xml", "/Taken.xml"})
        EXPECT_TRUE(sameFile(folder + name, saved + name)) << name;
}

TEST_F(EditJobActionTest, AValidChangeIsSavedUnderTheNewName)
{
    edit([](GEditJobDialog& dialog) {
        rename(dialog, "Press B");
        tab<GStepChartDefinition>(dialog, 0)->form()->lineEditTargetSizeX->setText(QStringLiteral("60"));
        dialog.accept();
    });
    const QString renamed = folder + QStringLiteral("/Press B.xml");
    ASSERT_TRUE(QFile::exists(renamed)) << messages.join('\n').toStdString();
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/Press.xml")));
    // An outside parser checks that the file is well-formed XML, independently of the program's
    // own reader.
    EXPECT_EQ(QProcess::execute(QStringLiteral("xmllint"), {QStringLiteral("--noout"), renamed}), 0);
    // A fresh job loaded from the file, so the values compared come from the disk and not from the
    // objects that were edited.
    Job reread(folder);
    ASSERT_TRUE(reread.load(renamed));
    EXPECT_EQ(reread.name, QStringLiteral("Press B"));
    EXPECT_EQ(reread.target->Target_Size_X, 60);
    EXPECT_TRUE(sameFile(folder + QStringLiteral("/Taken.xml"), saved + QStringLiteral("/Taken.xml")));
}

TEST_F(EditJobActionTest, CancelLeavesTheFileAsItWas)
{
    edit([](GEditJobDialog& dialog) {
        rename(dialog, "Press B");
        tab<GStepChartDefinition>(dialog, 0)->form()->lineEditTargetSizeX->setText(QStringLiteral("60"));
        dialog.reject();
    });
    EXPECT_TRUE(sameFile(folder + QStringLiteral("/Press.xml"), saved + QStringLiteral("/Press.xml")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/Press B.xml")));

    // A refused OK followed by Cancel: the tabs that passed wrote into the copy only.
    edit([](GEditJobDialog& dialog) {
        tab<GStepChartDefinition>(dialog, 0)->form()->lineEditTargetSizeX->setText(QStringLiteral("60"));
        auto* settings = tab<GStepMeasurementSettings>(dialog, 1);
        settings->transmissionAvailable = false;
        settings->ui.pushButtonTransmission->setChecked(true);
        dialog.accept();
        // The refused accept leaves the dialog open, so the reject that follows is what ends this
        // edit.
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        dialog.reject();
    });
    EXPECT_TRUE(sameFile(folder + QStringLiteral("/Press.xml"), saved + QStringLiteral("/Press.xml")));
}
