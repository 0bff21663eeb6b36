// "Edit job" on spot jobs, local and in a unit's mirror: the dialog shows the measurement settings
// and the file settings, and OK keeps or renames the job file with the edited settings, read back
// by xmllint and the job reader; the finish page writes nothing of its own there.
#include "../LibraryHome.h"
#include "EditJobByDialog.h"
#include "TestWizard.h"

#include "spot/GSpotWizard.h"
#include "spot/GStepSpotFinalize.h"
#include "spot/SpotJobEditing.h"

#include "ui_SpotFinalize.h"

#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "jobs/GJobsContainerWidget.h"
#include "jobs/Job.h"
#include "jobs/JobButton.h"
#include "wizard/GEditJobDialog.h"
#include "wizard/GStepJobList.h"
#include "wizard/GStepMeasurementSettings.h"
#include "wizard/JobListWizard.h"

#include "kandrel/target.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>

#include <functional>
#include <memory>

namespace {

struct Place {
    const char* what;
    const char* folder; // below the test's work folder
};

// Both tests loop over these rows and call listJobs for each, so a row's folder is created below
// the temporary work folder and starts out with the same two jobs.
const Place places[] = {{"local", "Spot/Template"}, {"a unit's mirror", "Zudiruvnox-A1234/Template"}};

// SetUp puts process-wide hooks in place and TearDown takes them out again. The message answerer
// captures this fixture, so leaving it installed would let a later prompt call into a destroyed
// object.
class SpotJobEditing : public LibraryHome {
protected:
    void SetUp() override
    {
        LibraryHome::SetUp();
        registerSpotJobEditing();
        JobButton::setJobEditor(editJobInDialog);
        // Prompts are answered in code, so no message box waits for a user. Yes is given where the
        // box offers it, Ok otherwise, and the text is kept so a test can tell which message came
        // up.
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            messages << m.text;
            return (m.buttons & QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
        });
        window = std::make_unique<TestMainWindow>();
    }
    void TearDown() override
    {
        // The wizard was built on window.get() and is held by a raw pointer, so it is deleted
        // while the window still exists. Resetting the window first would leave this delete
        // working on a wizard whose window is gone.
        delete wizard;
        wizard = nullptr;
        window.reset();
        PromptService::setAnswerer({});
        PromptService::setDialogAnswerer({});
        JobButton::setJobEditor({});
        GEditJobDialog::registerKind(Utils::SpotKind, {});
    }

    // The spot jobs "Press" and "Taken" in the place's folder, listed by a job-list page.
    void listJobs(const Place& place)
    {
        // Tests call this several times in one run, so the wizard of the previous round goes
        // first. In the first round the pointer is null and the delete does nothing.
        delete wizard;
        folder = work.path() + u'/' + QString::fromLatin1(place.folder);
        // A renaming round leaves "Press B.xml" behind. Without emptying the folder the next round
        // would list three files and its comparison of file names would fail.
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const char* name : {"Press", "Taken"}) {
            Job job(folder);
            job.name = QString::fromLatin1(name);
            job.kind = Utils::SpotKind;
            job.createDefaultTarget();
            job.target->Spot_Measurement = 1;
            // Observer 0 is the starting value that the OK test changes to 1, so a 1 read back
            // later can come only from the edit. "Taken" exists to collide with a typed name.
            job.target->Observer = 0;
            ASSERT_TRUE(job.save(folder + u'/' + job.name + QStringLiteral(".xml")));
        }
        wizard = new JobListWizard(window.get(), QStringLiteral("Spot Measurement"), Utils::SpotKind, folder);
        // Cleared last, so that a test sees just the messages that follow the building of the
        // list.
        messages.clear();
    }
    // Gives null for a name the list doesn't hold, which the rename test uses to check that the
    // button is found under the new name.
    JobButton* button(const char* name) const
    {
        return wizard->jobList()->jobsContainer()->buttons.value(QString::fromLatin1(name));
    }
    // Sorted by name, so the result can be compared with a literal list: "Press B.xml" comes
    // before "Taken.xml".
    QStringList jobFiles() const { return QDir(folder).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name); }

    // Gives null both for an index without a page and for a page of another type, so a non-null
    // result checks the order of the tabs too.
    template <class Step>
    static Step* tab(GEditJobDialog& dialog, int index)
    {
        return dynamic_cast<Step*>(dialog.ui.tabSteps->widget(index));
    }

    std::unique_ptr<TestMainWindow> window;
    JobListWizard* wizard = nullptr;
    QTemporaryDir work;
    QString folder;
    QStringList messages;
};

TEST_F(SpotJobEditing, EditJobShowsTheMeasurementAndFileSettingsOnAHiddenSpotWizard)
{
    for (const Place& place : places) {
        SCOPED_TRACE(place.what);
        listJobs(place);
        // Counts the runs of the callback. Its expectations are skipped silently if the dialog
        // never opens, and the check for exactly one run catches that.
        int shown = 0;
        editJobByDialog(button("Press"), [&](GEditJobDialog& dialog) {
            ++shown;
            QStringList titles;
            for (int i = 0; i < dialog.ui.tabSteps->count(); ++i)
                titles << dialog.ui.tabSteps->tabText(i);
            EXPECT_EQ(titles, QStringList({"Measurement Settings", "File Settings"}));
            EXPECT_NE(tab<GStepMeasurementSettings>(dialog, 0), nullptr);
            auto* file = tab<GStepSpotFinalize>(dialog, 1);
            ASSERT_NE(file, nullptr);
            EXPECT_EQ(file->ui->lineEditJobName->text(), QStringLiteral("Press")) << "the job's own name, not a new one";
            EXPECT_EQ(file->ui->groupBox->title(), QStringLiteral("Job name"));
            EXPECT_FALSE(file->ui->groupBox->isHidden());
            EXPECT_TRUE(file->ui->buttonmeasurements->isHidden()) << "no measurement to open here";

            auto* hosting = dynamic_cast<GSpotWizard*>(dialog.hostingWizard());
            ASSERT_NE(hosting, nullptr);
            // No parent, host, chart collection or selected job: the wizard behind the dialog
            // stands apart from the one that lists the jobs.
            EXPECT_EQ(hosting->parent(), nullptr);
            EXPECT_EQ(hosting->host(), nullptr);
            EXPECT_EQ(hosting->chartCollection, nullptr);
            EXPECT_EQ(hosting->jobKind, Utils::SpotKind);
            EXPECT_FALSE(hosting->jobSelected);
            dialog.reject();
        });
        EXPECT_EQ(shown, 1) << messages.join('\n').toStdString();
        EXPECT_EQ(jobFiles(), QStringList({"Press.xml", "Taken.xml"})) << "entering the pages writes nothing";
    }
}

TEST_F(SpotJobEditing, OkStoresTheSettingsAndKeepsOrRenamesTheJob)
{
    // The name is expected without its outer blanks: "  Press B " gives "Press B.xml", and three
    // blanks count as no name. The two refusals differ: a taken name closes the dialog, while a
    // missing name leaves it open for another try.
    const struct {
        const char* what;
        const char* typed;     // into the job name
        QStringList files;     // after the edit
        const char* stored;    // the file holding the edited settings, or none
        const char* refusal;   // the message of a refused edit
        bool closes;           // OK closes the dialog
    } cases[] = {
        {"the same name", "Press", {"Press.xml", "Taken.xml"}, "Press", nullptr, true},
        {"a new name", "  Press B ", {"Press B.xml", "Taken.xml"}, "Press B", nullptr, true},
        {"another job's name", "Taken", {"Press.xml", "Taken.xml"}, nullptr,
         "Modifications were not saved. A job with the same name already exists!", true},
        {"no name", "   ", {"Press.xml", "Taken.xml"}, nullptr, "Please enter a job name.", false},
    };
    for (const Place& place : places) {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << place.what << ", " << c.what);
            listJobs(place);
            // The bytes before the edit, for the refused cases, where even a rewrite with equal
            // settings but another layout would count as a change.
            QByteArray before;
            {
                QFile press(folder + QStringLiteral("/Press.xml"));
                ASSERT_TRUE(press.open(QIODevice::ReadOnly));
                before = press.readAll();
            }
            bool stayedOpen = false;
            editJobByDialog(button("Press"), [&](GEditJobDialog& dialog) {
                // Shown explicitly, because isVisible() after the click is what tells an open
                // dialog from a closed one. On a dialog that was never shown it would be false in
                // all cases.
                dialog.show();
                auto* settings = tab<GStepMeasurementSettings>(dialog, 0);
                settings->ui.comboBoxObserver->setCurrentIndex(1);
                tab<GStepSpotFinalize>(dialog, 1)->ui->lineEditJobName->setText(QString::fromLatin1(c.typed));
                dialog.ui.buttonBox->button(QDialogButtonBox::Ok)->click();
                stayedOpen = dialog.isVisible();
                if (stayedOpen)
                    dialog.reject();
            });
            EXPECT_EQ(stayedOpen, !c.closes);
            EXPECT_EQ(jobFiles(), c.files);
            // Compares whole messages, so the wording has to match exactly and a longer text
            // holding the phrase doesn't count.
            if (c.refusal) {
                EXPECT_TRUE(messages.contains(QString::fromLatin1(c.refusal))) << messages.join('\n').toStdString();
            }
            EXPECT_FALSE(messages.contains(QStringLiteral("Job successfully saved."))) << "the dialog's caller saves";
            if (!c.stored) {
                QFile press(folder + QStringLiteral("/Press.xml"));
                ASSERT_TRUE(press.open(QIODevice::ReadOnly));
                EXPECT_EQ(press.readAll(), before) << "a refused edit leaves the file as it was";
                continue;
            }
            const QString path = folder + u'/' + QString::fromLatin1(c.stored) + QStringLiteral(".xml");
            // Exit code 0 means well-formed XML. QProcess::execute returns a negative value if the
            // program can't be started or crashes, so a missing xmllint fails the test as well.
            EXPECT_EQ(QProcess::execute(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path}), 0);
            // A fresh job is filled from the disk, so the values checked below are those in the
            // file and not those left in the edited object.
            Job reread(folder);
            ASSERT_TRUE(reread.load(path));
            EXPECT_EQ(reread.name, QString::fromLatin1(c.stored));
            EXPECT_EQ(reread.kind, Utils::SpotKind);
            ASSERT_NE(reread.target, nullptr);
            EXPECT_EQ(reread.target->Observer, 1) << "the measurement settings went into the job";
            EXPECT_EQ(reread.target->Spot_Measurement, 1);
            EXPECT_NE(button(c.stored), nullptr) << "the list shows the job under its name";
        }
    }
}

} // namespace
