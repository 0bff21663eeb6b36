// The output-control job list: the printer filter, a new job under the chosen printer, renaming and
// deleting printers from their buttons, and the headless QC report of a stored measurement.
#include "../LibraryHome.h"
#include "../wizard/TestWizard.h"
#include "support/AccessibleMenu.h"

#include "vlt/GStepJobListVLT.h"
#include "vlt/GVLTWizard.h"

#include "evaluation/TargetUtil.h"
#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "jobs/GJobsContainerWidget.h"
#include "jobs/GJobsMeasurementsManager.h"
#include "jobs/Job.h"
#include "jobs/JobButton.h"
#include "wizard/GNoxFoldersView.h"
#include "wizard/GPrinterButton.h"
#include "wizard/NameInfoDialog.h"

#include "ui_VLTJobList.h"

#include "kandrel/target.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>
#include <QUrl>

#include <cstring>

namespace {

// Runs the real output-control wizard on four small jobs saved to disk and checks its job list
// from the outside. SetUp writes the jobs and their reference files, open() then builds window and
// wizard and hands back the list, and the tests act on its printer and job buttons. Results are
// read in three places that must agree: the buttons, the manager's printers and jobs, and the
// files in the folder. Prompts, report runs and desktop calls go to replaceable functions that
// TearDown resets.
struct JobRow {
    const char* name;
    const char* printer;
    const char* reference; // in the VLT references folder; none: no reference
};

// Two jobs of P1 (one named after it), one of p1 and one of Q; Q shares MyP1_Paper's reference.
const JobRow Jobs[] = {
    {"P1_Paper", "P1", "own.txt"},
    {"MyP1_Paper", "P1", "shared.txt"},
    {"p1_Paper", "p1", nullptr},
    {"Q_Paper", "Q", "shared.txt"},
};

// A missing file and an empty one both give an empty array, so tests that care about presence ask
// QFile::exists() as well.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file below the folder with its bytes.
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    // Takes the files directly in the folder, as entryInfoList() does not descend. Comparing two
    // such maps shows an added, a removed and a changed file in one go.
    QMap<QString, QByteArray> files;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files))
        files.insert(f.fileName(), bytesOf(f.filePath()));
    return files;
}

// What assistive technology reads of a widget.
QString accessible(QWidget* widget, QAccessible::Text text)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    // The marker text makes a failed name comparison say that the interface is missing, instead of
    // showing an empty string.
    return face ? face->text(text) : QStringLiteral("<no accessible interface>");
}

QString xpath(const QString& file, const QString& expression)
{
    QProcess xmllint;
    // Asks xmllint rather than the program's own reader, so a saved job is judged independently of
    // the code that wrote it. An expression such as string(/Job/VLTPrinter) gives the bare text,
    // and trimmed() drops the line end after it.
    xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), expression, file});
    if (!xmllint.waitForFinished(10000))
        return QStringLiteral("<xmllint did not finish>");
    return QString::fromUtf8(xmllint.readAllStandardOutput()).trimmed();
}

} // namespace

// Fixture for the job list: the data folders are filled before a wizard exists, so a test must
// call open() before it uses held() or `wizard`.
class VltJobListTest : public LibraryHome {
protected:
    void SetUp() override
    {
        LibraryHome::SetUp();
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            messages << m.text;
            // Queued replies are taken in order. Without one the prompt is answered Ok, and its
            // text is in `messages` either way.
            return answers.isEmpty() ? QMessageBox::Ok : answers.takeFirst();
        });
        folder = Utils::GetTemplateFolder(Utils::VltKind);
        QDir().mkpath(folder);
        // The references lie beside the jobs folder, not in it: cleanPath() turns
        // "<base>/<jobs>/../VLTReferences" into "<base>/VLTReferences". The jobs name their
        // reference relative to that same base.
        references = QDir::cleanPath(folder + QStringLiteral("/../VLTReferences"));
        QDir().mkpath(references);
        // P1_Paper and p1_Paper become two files whose names differ only in case, so these tests
        // need a file system that tells case apart. shared.txt is written twice with the same
        // content, once for each job that names it.
        for (const JobRow& row : Jobs) {
            Job job(folder);
            job.name = QString::fromLatin1(row.name);
            job.kind = Utils::VltKind;
            job.createDefaultTarget();
            job.setValue(QStringLiteral("VLTPrinter"), QString::fromLatin1(row.printer));
            job.setValue(QStringLiteral("VLTMedia"), QStringLiteral("Paper"));
            if (row.reference) {
                job.setValue(QStringLiteral("VLTReferenceFile"), QStringLiteral("VLTReferences/") + QLatin1String(row.reference));
                QFile reference(references + '/' + QLatin1String(row.reference));
                ASSERT_TRUE(reference.open(QIODevice::WriteOnly));
                reference.write("CGATS.17\n");
            }
            ASSERT_TRUE(job.save());
        }
    }
    void TearDown() override
    {
        // The window goes first and takes the wizard and its list with it, while the replaced
        // functions below are still in place.
        window.reset();
        PromptService::setAnswerer({});
        PromptService::setDialogAnswerer({});
        // These setters are static, so what a test installs would outlive it. Some of the
        // installed functions refer to the test's local variables and must not be called after it
        // ends.
        GStepJobListVLT::setReportRunner({});
        GStepJobListVLT::setDesktopOpener({});
        JobButton::setInstrumentTests({});
    }

    // The mirror of a unit (<unit>/Template beside the jobs folder) holding the job "M_Paper" of
    // printer M, read by `manager` as a unit's mirror.
    void readUnitMirror(const QString& unit, GJobsMeasurementsManager& manager)
    {
        // For the unit "ZudiruvnoxAB12" this gives "<base>/ZudiruvnoxAB12/Template", a sibling of
        // the local jobs folder, so M_Paper does not appear among the local jobs.
        const QString mirror = QDir::cleanPath(folder + QStringLiteral("/../") + unit + QStringLiteral("/Template"));
        QDir().mkpath(mirror);
        Job job(mirror);
        job.name = QStringLiteral("M_Paper");
        job.kind = Utils::VltKind;
        job.createDefaultTarget();
        job.setValue(QStringLiteral("VLTPrinter"), QStringLiteral("M"));
        ASSERT_TRUE(job.save());
        manager.setFolder(Utils::VltKind, mirror, true);
        // A failed ASSERT only leaves this helper. Callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE so that the test stops as well.
        ASSERT_TRUE(manager.isNoxMirror());
    }

    GStepJobListVLT* open(bool commandLine = false)
    {
        window = std::make_unique<TestMainWindow>();
        // Set before the wizard is built, because the tests look at the list straight after open()
        // and take no further step that could apply the flag.
        window->commandLine = commandLine;
        wizard = new GVLTWizard(window.get());
        window->stack->addWidget(wizard);
        auto* view = dynamic_cast<GNoxFoldersView*>(wizard->stepAt(0));
        // Gives null when the first step is not the folders view or its local list has another
        // type. Tests that check for this stop before using the pointer.
        return view ? qobject_cast<GStepJobListVLT*>(view->localJobList()) : nullptr;
    }

    // Returns the manager's own object, so tests can compare addresses and see that the list uses
    // that very job and not a copy.
    Job* held(const QString& name) const { return wizard->jobsManager().job(name); }
    // Looks at the widget's own hidden flag, which is set even when the window was never shown. A
    // null widget counts as not shown.
    static bool shown(QWidget* widget) { return widget && !widget->isHidden(); }
    static QStringList shownJobs(GStepJobListVLT* list)
    {
        QStringList names;
        for (JobButton* button : list->jobsContainer()->buttons)
            if (shown(button))
                names << button->job()->name;
        // Sorting removes any dependence on the order of the button map. The comparison is by
        // character code, so capitals come first: MyP1_Paper, P1_Paper, Q_Paper, p1_Paper.
        names.sort();
        return names;
    }

    std::unique_ptr<TestMainWindow> window;
    GVLTWizard* wizard = nullptr; // owned by the window's page stack
    QString folder;
    QString references;
    QStringList messages;
    QList<QMessageBox::StandardButton> answers;
};

TEST_F(VltJobListTest, ThePrinterColumnListsAddNewPrinterThenThePrintersAsTheManagerLearnedThem)
{
    GStepJobListVLT* list = open();
    ASSERT_NE(list, nullptr);
    QStringList column;
    QLayout* layout = list->ui->listWidgetPrinters->layout();
    // Walks the layout instead of the button map, since the order on screen is what is tested.
    // Items that are not printer buttons, spacers among them, fail the cast and are passed over.
    for (int i = 0; i < layout->count(); ++i)
        if (auto* button = qobject_cast<GPrinterButton*>(layout->itemAt(i)->widget()))
            column << button->printerName();
    QStringList expected{QStringLiteral("<All>")};
    expected += wizard->jobsManager().printers;
    EXPECT_EQ(column, expected);
    // Four jobs give three printers: P1 is named twice but counted once, and p1 is a printer of
    // its own because case matters.
    EXPECT_EQ(wizard->jobsManager().printers.size(), 3);
    EXPECT_TRUE(list->printerButtons.value(QStringLiteral("<All>"))->isChecked());
    EXPECT_TRUE(shown(list->ui->widgetPrinters));
    EXPECT_TRUE(shown(list->ui->buttonShowQCReport));
    // The report button is in sight from the start but cannot be pressed, as no measurement has
    // been chosen yet.
    EXPECT_FALSE(list->ui->buttonShowQCReport->isEnabled());
    EXPECT_EQ(list->ui->labelPrinterFilter->text(), QStringLiteral("all"));
}

TEST_F(VltJobListTest, AllPrintersShowEveryJobHideNewJobAndRefuseLeaving)
{
    GStepJobListVLT* list = open();
    EXPECT_EQ(shownJobs(list), (QStringList{"MyP1_Paper", "P1_Paper", "Q_Paper", "p1_Paper"}));
    EXPECT_FALSE(shown(list->jobsContainer()->newJobButtonWidget()));
    list->leaveStep();
    // With all printers showing there is no printer to put on a new job, so the step must neither
    // accept nor leave a job in the wizard.
    EXPECT_FALSE(list->accepted);
    EXPECT_EQ(wizard->job, nullptr);
    // Next says what to choose.
    EXPECT_EQ(messages, QStringList{"Please choose a printer for a new job, or a job. To add a printer, double-click \"Add New Printer\" or press Enter on it."});
    EXPECT_EQ(list->printerButtons.value(QStringLiteral("<All>"))->toolTip(), QStringLiteral("Double-click, or press Enter, to add a printer."));
}

// Without any printer, Next asks for the first one and goes on with a new job of it.
TEST_F(VltJobListTest, NextWithoutAnyPrinterAddsOneAndMakesANewJobOfIt)
{
    GStepJobListVLT* list = open();
    // Empties just the manager's list. The buttons that open() made for P1, p1 and Q are still in
    // the column.
    wizard->jobsManager().printers.clear();
    int asked = 0;
    PromptService::setDialogAnswerer([&](QDialog& dialog) {
        ++asked;
        // The cast is unchecked, so this answerer suits only a run in which the name dialog is the
        // one dialog to appear. The count below confirms that it was asked once.
        static_cast<NameInfoDialog&>(dialog).nameField()->setText(QStringLiteral("Press"));
        return int(QDialog::Accepted);
    });
    list->leaveStep();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    ASSERT_TRUE(list->accepted);
    ASSERT_NE(wizard->job, nullptr);
    QString printer;
    wizard->job->getValue(QStringLiteral("VLTPrinter"), printer);
    EXPECT_EQ(printer, QStringLiteral("Press"));
    EXPECT_TRUE(list->printerButtons.value(QStringLiteral("Press"))->isChecked());
}

TEST_F(VltJobListTest, APrinterShowsItsJobsAndANewJobTakesItWithThePlaceholderMedia)
{
    GStepJobListVLT* list = open();
    list->printerButtons.value(QStringLiteral("P1"))->setChecked(true);
    EXPECT_EQ(list->ui->labelPrinterFilter->text(), QStringLiteral("P1"));
    EXPECT_EQ(shownJobs(list), (QStringList{"MyP1_Paper", "P1_Paper"}));
    ASSERT_TRUE(shown(list->jobsContainer()->newJobButtonWidget()));
    // Choosing a printer also checks the new-job button, which is why leaveStep() below makes a
    // job without another click.
    EXPECT_TRUE(list->jobsContainer()->newJobButtonWidget()->isChecked());
    // isVisibleTo() asks whether the arrow would be seen if the list were shown, so the test needs
    // no visible window.
    EXPECT_TRUE(list->printerButtons.value(QStringLiteral("P1"))->arrowLabel()->isVisibleTo(list));

    list->leaveStep();
    ASSERT_TRUE(list->accepted);
    ASSERT_NE(wizard->job, nullptr);
    QString printer, media;
    wizard->job->getValue(QStringLiteral("VLTPrinter"), printer);
    wizard->job->getValue(QStringLiteral("VLTMedia"), media);
    EXPECT_EQ(printer, QStringLiteral("P1"));
    EXPECT_EQ(media, QStringLiteral("Medianame"));
    EXPECT_EQ(wizard->job->kind, Utils::VltKind);
}

TEST_F(VltJobListTest, ChoosingAJobChecksItsPrinterChoosingAPrinterClearsTheJob)
{
    GStepJobListVLT* list = open();
    list->printerButtons.value(QStringLiteral("P1"))->setChecked(true);
    // Q_Paper is filtered out while P1 is chosen, yet its button stays in the map and can be
    // checked. That is how a job can pull the printer selection over to its own printer.
    list->jobsContainer()->buttons.value(QStringLiteral("Q_Paper"))->setChecked(true);
    EXPECT_TRUE(list->printerButtons.value(QStringLiteral("Q"))->isChecked());
    EXPECT_FALSE(list->printerButtons.value(QStringLiteral("P1"))->arrowLabel()->isVisibleTo(list));
    EXPECT_EQ(list->currentJob, held(QStringLiteral("Q_Paper")));
    EXPECT_EQ(list->selectedJob(), held(QStringLiteral("Q_Paper")));

    // The other direction: a new printer choice must drop the job, or leaving would continue with
    // a job that is no longer in sight.
    list->printerButtons.value(QStringLiteral("p1"))->setChecked(true);
    EXPECT_EQ(list->currentJob, nullptr);
    EXPECT_EQ(list->selectedJob(), nullptr);
    EXPECT_TRUE(list->jobsContainer()->newJobButtonWidget()->isChecked());
    EXPECT_EQ(shownJobs(list), QStringList{"p1_Paper"});

    // A release on the empty printer column shows all printers again.
    list->clearPrinterSelection();
    EXPECT_EQ(list->selectedPrinter, QStringLiteral("<All>"));
    // The filter is back to "<All>", but no button stays checked, not even the one of that name.
    // This differs from deleting a printer, which does check it.
    for (GPrinterButton* button : std::as_const(list->printerButtons))
        EXPECT_FALSE(button->isChecked()) << button->printerName().toStdString();
}

TEST_F(VltJobListTest, RenamingAPrinterCarriesTheNameIntoItsJobsAndRenamesJobsNamedAfterIt)
{
    GStepJobListVLT* list = open();
    // Taken before the rename as the baseline for printer p1, whose name differs from P1 only in
    // case and whose job must keep every byte.
    const QByteArray lowerBefore = bytesOf(folder + QStringLiteral("/p1_Paper.xml"));
    GPrinterButton* p1 = list->printerButtons.value(QStringLiteral("P1"));
    EXPECT_EQ(accessible(p1, QAccessible::Name), QStringLiteral("P1"));
    EXPECT_FALSE(accessible(p1, QAccessible::Description).isEmpty());
    EXPECT_EQ(accessible(list->printerButtons.value(QStringLiteral("<All>")), QAccessible::Name), QStringLiteral("Add New Printer"));
    EXPECT_FALSE(accessible(list->printerButtons.value(QStringLiteral("<All>")), QAccessible::Description).isEmpty());
    EXPECT_EQ(accessible(list->jobsContainer()->buttons.value(QStringLiteral("P1_Paper")), QAccessible::Name), QStringLiteral("P1_Paper"));
    p1->setChecked(true);
    // Renaming takes three steps, as for a user: the action starts the editing, the text is
    // replaced, and commitName() takes it over. Without the last step the typed text would not be
    // applied.
    p1->RenamePrinterAction();
    p1->nameText()->editor()->setPlainText(QStringLiteral("P2"));
    p1->nameText()->commitName();

    // The printer and its renamed job read their new names at once: label, tool-tip and what
    // assistive technology reads (the tool-tip is the job button's description).
    EXPECT_EQ(p1->nameText()->fullText(), QStringLiteral("P2"));
    EXPECT_EQ(accessible(p1, QAccessible::Name), QStringLiteral("P2"));
    // P1_Paper begins with the printer's name and becomes P2_Paper. MyP1_Paper only contains it,
    // so that job keeps its name and just gets the new printer value.
    JobButton* renamed = list->jobsContainer()->buttons.value(QStringLiteral("P2_Paper"));
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->nameText()->fullText(), QStringLiteral("P2_Paper"));
    EXPECT_TRUE(renamed->toolTip().startsWith(QStringLiteral("Name: P2_Paper\n"))) << renamed->toolTip().toStdString();
    EXPECT_EQ(accessible(renamed, QAccessible::Name), QStringLiteral("P2_Paper"));
    EXPECT_TRUE(accessible(renamed, QAccessible::Description).startsWith(QStringLiteral("Name: P2_Paper\n")));

    EXPECT_EQ(p1->printerName(), QStringLiteral("P2"));
    // The same button object is filed under the new name. Pointers to it stay valid, and the old
    // key must be gone from the map.
    EXPECT_EQ(list->printerButtons.value(QStringLiteral("P2")), p1);
    EXPECT_FALSE(list->printerButtons.contains(QStringLiteral("P1")));
    EXPECT_TRUE(wizard->jobsManager().printers.contains(QStringLiteral("P2")));
    EXPECT_FALSE(wizard->jobsManager().printers.contains(QStringLiteral("P1")));
    EXPECT_EQ(list->ui->labelPrinterFilter->text(), QStringLiteral("P2"));

    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/P1_Paper.xml")));
    ASSERT_TRUE(QFile::exists(folder + QStringLiteral("/P2_Paper.xml")));
    ASSERT_TRUE(QFile::exists(folder + QStringLiteral("/MyP1_Paper.xml")));
    EXPECT_EQ(bytesOf(folder + QStringLiteral("/p1_Paper.xml")), lowerBefore);
    // Both jobs of the printer must carry the new name on disk, whether or not the job itself was
    // renamed.
    for (const char* file : {"/P2_Paper.xml", "/MyP1_Paper.xml"})
        EXPECT_EQ(xpath(folder + QLatin1String(file), QStringLiteral("string(/Job/VLTPrinter)")), QStringLiteral("P2")) << file;
    EXPECT_EQ(shownJobs(list), (QStringList{"MyP1_Paper", "P2_Paper"}));

    // A job of the renamed printer checks the button that now reads P2.
    list->printerButtons.value(QStringLiteral("Q"))->setChecked(true);
    // Checks that the way from a job to its printer's button follows the new name. Q is chosen
    // first so that P2 has to become checked anew.
    list->jobsContainer()->buttons.value(QStringLiteral("P2_Paper"))->setChecked(true);
    EXPECT_TRUE(p1->isChecked());
}

TEST_F(VltJobListTest, APrinterMenuListsItsItemsToAssistiveTechnologyEachTimeItOpens)
{
    GStepJobListVLT* list = open();
    window->show();
    GPrinterButton* p1 = list->printerButtons.value(QStringLiteral("P1"));
    // The menu is opened three times because its items must be readable on each opening, not
    // merely on the first.
    for (int opening = 1; opening <= 3; ++opening)
        EXPECT_EQ(readContextMenu(p1), (QStringList{"Rename Printer", "Delete Printer"})) << "opening " << opening;
    EXPECT_EQ(readContextMenu(list->printerButtons.value(QStringLiteral("<All>")), 500), QStringList())
        << "the Add New Printer button has no menu";
}

TEST_F(VltJobListTest, ANameThatCannotBeAFileNameIsRefusedAndNoFileIsTouched)
{
    GStepJobListVLT* list = open();
    const auto before = snapshot(folder);
    GPrinterButton* p1 = list->printerButtons.value(QStringLiteral("P1"));
    // One name with a slash, one that climbs a folder with a backslash, and an empty one. In each
    // case the button must fall back to P1.
    for (const char* typed : {"a/b", "..\\x", ""}) {
        messages.clear();
        p1->RenamePrinterAction();
        p1->nameText()->editor()->setPlainText(QString::fromLatin1(typed));
        p1->nameText()->commitName();
        EXPECT_EQ(p1->printerName(), QStringLiteral("P1")) << typed;
        EXPECT_EQ(p1->nameText()->fullText(), QStringLiteral("P1")) << typed;
        // `*typed` is zero for the empty name. For that one only the unchanged name is checked,
        // not the message.
        if (*typed) {
            EXPECT_EQ(messages, QStringList{"No special characters are allowed for job name."}) << typed;
        }
    }
    EXPECT_EQ(snapshot(folder), before);
    EXPECT_EQ(list->printerButtons.value(QStringLiteral("P1")), p1);
}

TEST_F(VltJobListTest, DeletingAPrinterTakesItsJobsAndTheirOwnReferencesAndChecksAddNewPrinter)
{
    GStepJobListVLT* list = open();
    // A QPointer turns null once the button is destroyed, so the test can wait for the deletion
    // without touching a dead object.
    QPointer<GPrinterButton> p1 = list->printerButtons.value(QStringLiteral("P1"));
    p1->setChecked(true);
    ASSERT_NE(p1->contextMenu(), nullptr);
    EXPECT_TRUE(p1->deleteAction->isEnabled());
    EXPECT_EQ(list->printerButtons.value(QStringLiteral("<All>"))->contextMenu(), nullptr);

    answers << QMessageBox::No;
    p1->DeletePrinterAction();
    // Gives pending events a chance to run, so a removal that had been queued in spite of the No
    // could show before the checks.
    QCoreApplication::processEvents();
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/P1_Paper.xml")));
    ASSERT_FALSE(p1.isNull());

    answers << QMessageBox::Yes;
    p1->DeletePrinterAction();
    // The button does not have to be gone when the action returns, hence the wait, which runs for
    // at most five seconds.
    ASSERT_TRUE(waitFor([&] { return p1.isNull(); }, 5000));
    EXPECT_EQ(messages.last(), QStringLiteral("Delete printer P1 and its jobs?"));
    EXPECT_FALSE(list->printerButtons.contains(QStringLiteral("P1")));
    EXPECT_FALSE(wizard->jobsManager().printers.contains(QStringLiteral("P1")));
    EXPECT_TRUE(list->printerButtons.value(QStringLiteral("<All>"))->isChecked());
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/P1_Paper.xml")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/MyP1_Paper.xml")));
    // own.txt was named by P1_Paper alone and goes with it. shared.txt was named by MyP1_Paper
    // too, but a remaining job still needs it.
    EXPECT_FALSE(QFile::exists(references + QStringLiteral("/own.txt")));
    // Q_Paper still names this one.
    EXPECT_TRUE(QFile::exists(references + QStringLiteral("/shared.txt")));
    EXPECT_EQ(shownJobs(list), (QStringList{"Q_Paper", "p1_Paper"}));

    // A printer of the same name can be added again and works (once "p1", which the name dialog
    // counts as the same name, is gone as well).
    QPointer<GPrinterButton> lower = list->printerButtons.value(QStringLiteral("p1"));
    answers << QMessageBox::Yes;
    lower->DeletePrinterAction();
    ASSERT_TRUE(waitFor([&] { return lower.isNull(); }, 5000));
    // Deleting the printer leaves the add button checked again, although p1 was not the chosen
    // printer this time.
    EXPECT_TRUE(list->printerButtons.value(QStringLiteral("<All>"))->isChecked());
    PromptService::setDialogAnswerer([](QDialog& dialog) {
        static_cast<NameInfoDialog&>(dialog).nameField()->setText(QStringLiteral("P1"));
        return int(QDialog::Accepted);
    });
    list->addNewPrinter();
    GPrinterButton* again = list->printerButtons.value(QStringLiteral("P1"));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(wizard->jobsManager().printers.contains(QStringLiteral("P1")));
    again->setChecked(true);
    EXPECT_EQ(list->selectedPrinter, QStringLiteral("P1"));
    EXPECT_TRUE(shown(list->jobsContainer()->newJobButtonWidget()));
}

TEST_F(VltJobListTest, AddingAPrinterRefusesANameThatCannotBeAFileName)
{
    GStepJobListVLT* list = open();
    PromptService::setDialogAnswerer([](QDialog& dialog) {
        static_cast<NameInfoDialog&>(dialog).nameField()->setText(QStringLiteral("a/b"));
        return int(QDialog::Accepted);
    });
    const int before = list->printerButtons.size();
    list->addNewPrinter();
    // An unchanged count shows that no button was added under any name, not just none called
    // "a/b".
    EXPECT_EQ(list->printerButtons.size(), before);
    EXPECT_FALSE(wizard->jobsManager().printers.contains(QStringLiteral("a/b")));
}

TEST_F(VltJobListTest, ACommandLineRunHasNoPrinterColumnAndShowsEveryJob)
{
    GStepJobListVLT* list = open(true);
    // The printer buttons are not merely hidden in this mode, they are not made at all. With no
    // filter to choose, all four jobs show.
    EXPECT_TRUE(list->printerButtons.isEmpty());
    EXPECT_FALSE(shown(list->ui->widgetPrinters));
    EXPECT_FALSE(shown(list->ui->labelPrinter));
    EXPECT_FALSE(shown(list->ui->buttonShowQCReport));
    EXPECT_EQ(shownJobs(list), (QStringList{"MyP1_Paper", "P1_Paper", "Q_Paper", "p1_Paper"}));
}

TEST_F(VltJobListTest, TheHeadlessReportLoadsTheJobTheMeasurementNamesAndNoJobOutsideTheFolder)
{
    GStepJobListVLT* list = open();
    struct Run {
        QString jobName;
        QString printer;
        int kind = 0;
        QString file;
        QString condition;
    };
    QList<Run> runs;
    // The runner notes what it needs as copies while the call lasts, because nothing here
    // guarantees that the job outlives the call.
    GStepJobListVLT::setReportRunner([&](GBaseWizard*, Job* job, const QString& file, const QString& condition) {
        Run run;
        run.jobName = job->name;
        job->getValue(QStringLiteral("VLTPrinter"), run.printer);
        run.kind = job->kind;
        run.file = file;
        run.condition = condition;
        runs << run;
    });
    GBaseWizard::useNativeMeasurementFiles();
    const QString measurements = wizard->jobsManager().measurementsFolder(true);
    // Writes a measurement whose job text names the job to load. The patch counts are set before
    // Zudiruv_InitTarget(), and the record is freed after saving. The text is copied without a
    // length check and so has to fit Job_Text.
    auto store = [&](const QString& name, const char* jobText) {
        ZudiruvTarget record{};
        ASSERT_EQ(Zudiruv_ParseFile(&record, nullptr), 1);
        record.Patches_X = 2;
        record.Number_of_Patches = 2;
        ASSERT_EQ(Zudiruv_InitTarget(&record), 1);
        std::strcpy(record.Job_Text, jobText);
        ASSERT_TRUE(TargetUtil::saveMeasurement(measurements, name, QStringLiteral("bin"), &record));
        Zudiruv_FreeTarget(&record);
    };
    // "../x" would lead out of the jobs folder if it were joined to it as a path. A report for
    // such a name must not run, so `runs` stays empty.
    store(QStringLiteral("outside"), "<JobName>../x</JobName>, <Type>eVLTJob</Type>, Measurement_Condition=M1, ");
    store(QStringLiteral("inside"), "<JobName>Q_Paper</JobName>, <Type>eVLTJob</Type>, Measurement_Condition=M2, ");

    list->createQCReport(measurements, QStringLiteral("outside"));
    EXPECT_TRUE(runs.isEmpty());
    list->createQCReport(measurements, QStringLiteral("missing"));
    EXPECT_TRUE(runs.isEmpty());

    list->createQCReport(measurements, QStringLiteral("inside"));
    // Exactly one run after three calls: neither the outside name nor the missing measurement led
    // to a report.
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].jobName, QStringLiteral("Q_Paper"));
    EXPECT_EQ(runs[0].printer, QStringLiteral("Q"));
    EXPECT_EQ(runs[0].kind, Utils::VltKind);
    // The call names the measurement without an ending, and the runner receives it with one:
    // "inside" becomes "inside.bin". The condition M2 comes from the job text stored with that
    // measurement.
    EXPECT_EQ(runs[0].file, QStringLiteral("inside.bin"));
    EXPECT_EQ(runs[0].condition, QStringLiteral("M2"));
}

TEST_F(VltJobListTest, OnAUnitsMirrorDeletePrinterNeedsTheUnitConnected)
{
    open();
    GJobsMeasurementsManager manager;
    ASSERT_NO_FATAL_FAILURE(readUnitMirror(QStringLiteral("ZudiruvnoxAB12"), manager));
    // Declared after `manager`, so it is destroyed before it, and before TearDown removes the
    // wizard it was given.
    GStepJobListVLT tab(wizard);
    tab.setJobsManager(&manager);
    GPrinterButton* printer = tab.printerButtons.value(QStringLiteral("M"));
    ASSERT_NE(printer, nullptr);

    for (bool unit : {false, true}) {
        // The first function answers whether a unit is connected. The same button is looked at in
        // both passes, so its menu is asked for again after the switch and before the actions are
        // read.
        JobButton::setInstrumentTests({[unit] { return unit; }, [] { return false; }});
        ASSERT_NE(printer->contextMenu(), nullptr);
        EXPECT_TRUE(printer->renameAction->isEnabled());
        EXPECT_EQ(printer->deleteAction->isEnabled(), unit);
    }
}

// In advanced mode the job list shows the jobs, the tolerance sets and the references: on a laptop
// screen every tab is in sight, none behind scroll arrows.
TEST_F(VltJobListTest, EveryFolderTabIsInSightOnALaptopScreen)
{
    GStepJobListVLT* list = open();
    ASSERT_NE(list, nullptr);
    // The size is set before the window is shown, and the events are processed after updateTabs(),
    // so the tab positions read below belong to the final layout.
    window->resize(1366, 768);
    window->stack->setCurrentWidget(wizard);
    window->show();
    list->updateTabs(false);
    QApplication::processEvents();
    QTabBar* tabs = list->ui->tabWidget->tabBar();
    ASSERT_EQ(tabs->count(), 3);
    // A tab that had been scrolled away would have a rectangle reaching outside the bar.
    for (int i = 0; i < tabs->count(); ++i)
        EXPECT_TRUE(tabs->rect().contains(tabs->tabRect(i))) << tabs->tabText(i).toStdString();
    // QTabBar keeps its scroll arrows as child buttons, so either there are no such buttons or
    // scrolling is switched off.
    EXPECT_TRUE(tabs->findChildren<QAbstractButton*>().isEmpty() || !tabs->usesScrollButtons());
}

TEST_F(VltJobListTest, RenamingAPrinterOnAUnitsMirrorRecountsWhatIsNewOnTheUnit)
{
    open();
    GJobsMeasurementsManager manager;
    ASSERT_NO_FATAL_FAILURE(readUnitMirror(QStringLiteral("ZudiruvnoxCD34"), manager));
    GStepJobListVLT tab(wizard);
    tab.setJobsManager(&manager);
    JobButton::setInstrumentTests({[] { return true; }, [] { return false; }});
    // The baseline: the panel is still hidden here, so its appearance below can only come from the
    // rename.
    ASSERT_TRUE(tab.ui->widgetZudiruvnox->isHidden()) << "nothing counted yet";

    GPrinterButton* printer = tab.printerButtons.value(QStringLiteral("M"));
    ASSERT_NE(printer, nullptr);
    printer->RenamePrinterAction();
    printer->nameText()->editor()->setPlainText(QStringLiteral("N"));
    printer->nameText()->commitName();
    EXPECT_EQ(printer->printerName(), QStringLiteral("N"));
    EXPECT_FALSE(tab.ui->widgetZudiruvnox->isHidden()) << "the list counted the unit's files again";
    // M_Paper was already in the mirror when it was read, so renaming its printer must not make it
    // count as a new job.
    EXPECT_EQ(tab.ui->labelNewJobs->text(), QStringLiteral("No new jobs on device"));
}

// "Show QC Report" on a measurement whose PDF is there but which no program of the desktop can
// open: the user is told where the PDF lies instead of seeing nothing happen.
TEST_F(VltJobListTest, ShowQcReportWithoutAViewerSaysWhereThePdfIs)
{
    GStepJobListVLT* list = open();
    ASSERT_NE(list, nullptr);
    const QString measurements = wizard->jobsManager().measurementsFolder(true);
    // The .bin and the .pdf share this name, which is how the report is found for a measurement.
    // The content is mere filler.
    const QString name = QStringLiteral("Q_Paper-2024051714032211");
    for (const char* ending : {".bin", ".pdf"}) {
        QFile file(measurements + '/' + name + QLatin1String(ending));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("data");
    }
    QList<QUrl> asked;
    GStepJobListVLT::setDesktopOpener([&asked](const QUrl& url) {
        asked << url;
        return false;
    });
    // The files were written after open() had built the list, so the measurements are read anew
    // before the tree is searched.
    list->JobListItemChanged(nullptr);
    QTreeView* tree = list->ui->treeMeasurements;
    tree->expandAll();
    const QModelIndexList found =
        tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    // The report is made for the selected row, so the selection has to be in place before
    // ShowQCReport() is called.
    tree->selectionModel()->select(found.first(), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    messages.clear();
    list->ShowQCReport();
    const QString pdf = measurements + '/' + name + QStringLiteral(".pdf");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().toLocalFile(), pdf);
    ASSERT_EQ(messages.size(), 1);
    // The message shows the path in the platform's own notation, hence the conversion before
    // comparing.
    EXPECT_TRUE(messages.first().contains(QDir::toNativeSeparators(pdf))) << messages.first().toStdString();

    // A desktop that opens it says nothing more.
    GStepJobListVLT::setDesktopOpener([](const QUrl&) { return true; });
    messages.clear();
    list->ShowQCReport();
    EXPECT_TRUE(messages.isEmpty());
}
