// The patch-size editor of Edit job, typed into with real keys on an X display, started as a desktop
// starts the program (its locale from the environment, the interface language set up as at start):
// it opens on the sizes the job holds and the job stores what was typed, in the desktop's number
// format or in the C form; a key that is no part of a number is refused where the user sees it.
#include "../DesktopStart.h"
#include "../LibraryHome.h"
#include "../wizard/TestWizard.h"

#include "chart/definition/GEditPatchSize.h"
#include "chart/definition/GStepChartDefinition.h"
#include "chart/wizards/ChartJobEditing.h"

#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "jobs/GJobsContainerWidget.h"
#include "jobs/Job.h"
#include "jobs/JobButton.h"
#include "wizard/GEditJobDialog.h"
#include "wizard/GStepJobList.h"
#include "wizard/JobListWizard.h"

#include "ui_GEditPatchSize.h"
#include "ui_GStepChartDefinition.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// What the user sees in the editor when it opens, and what a key sequence leaves in a box.
struct Seen {
    QString patchX;
    QString separatorX;
};

class PatchSizeTypingTest : public LibraryHome {
protected:
    void SetUp() override
    {
        LibraryHome::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "runs on an X display";
        language = std::make_unique<ProgramLanguage>();
        registerChartJobEditing();
        JobButton::setJobEditor(editJobInDialog);
        folder = Utils::GetTemplateFolder(Utils::ChartKind);
        QDir().mkpath(folder);
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            messages << m.text;
            return m.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
        });
    }
    void TearDown() override
    {
        wizard = nullptr;
        window.reset();
        PromptService::setAnswerer({});
        PromptService::setDialogAnswerer({});
        JobButton::setJobEditor({});
        GEditJobDialog::registerKind(Utils::ChartKind, {});
    }

    // 10 x 10 patches on 100 mm, a pitch of 10 mm: 9.0 mm patches with 0.5 mm separators leave
    // 0.5 mm of each pitch unused, so the separator held is not the pitch less the patch size.
    void saveJob()
    {
        Job job(folder);
        job.name = QStringLiteral("Press");
        job.kind = Utils::ChartKind;
        job.createDefaultTarget();
        ZudiruvTarget& t = *job.target;
        t.Patches_X = 10;
        t.Patches_Y = 10;
        t.Number_of_Pages = 1;
        t.Number_of_Patches = 100;
        t.Target_Size_X = 100;
        t.Target_Size_Y = 100;
        t.Patch_Size_X_mm = 9.0;
        t.Patch_Size_Y_mm = 9.0;
        t.Separator_Size_X_mm = 0.5;
        t.Separator_Size_Y_mm = 0.5;
        t.Number_of_Measurements_per_Patch_x = 1;
        t.Average_Method = 1;
        ASSERT_TRUE(job.save());
        window = std::make_unique<TestMainWindow>();
        wizard = new JobListWizard(window.get(), QStringLiteral("Chart Measurement"), Utils::ChartKind, folder);
    }

    static void showActive(QWidget& window)
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Edit job on the job's button, Edit beside the patch sizes, the keys typed into "Patch size x"
    // after selecting its text, then OK in the editor and OK in Edit job, each by a click.
    void typeIntoTheEditor(const QString& keys)
    {
        PromptService::setDialogAnswerer([&](QDialog& shown) {
            if (auto* editor = qobject_cast<GEditPatchSize*>(&shown)) {
                showActive(*editor);
                QDoubleSpinBox* box = editor->form()->spinbox_patchsize_x;
                opened = {box->text(), editor->form()->spinbox_separatorsize_x->text()};
                box->setFocus();
                QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(box, keys);
                typed = {box->text(), editor->form()->spinbox_separatorsize_x->text()};
                QTest::mouseClick(editor->form()->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
                return editor->result();
            }
            auto* edit = dynamic_cast<GEditJobDialog*>(&shown);
            EXPECT_NE(edit, nullptr);
            if (!edit)
                return int(QDialog::Rejected);
            showActive(*edit);
            auto* page = dynamic_cast<GStepChartDefinition*>(edit->ui.tabSteps->widget(0));
            EXPECT_NE(page, nullptr);
            if (page)
                QTest::mouseClick(page->form()->pushButtonEditPatchSize, Qt::LeftButton);
            QTest::mouseClick(edit->ui.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
            return edit->result();
        });
        JobButton* button = wizard->jobList()->jobsContainer()->buttons.value(QStringLiteral("Press"));
        ASSERT_NE(button, nullptr);
        button->EditJob();
        PromptService::setDialogAnswerer({});
    }

    QString jobFileText() const
    {
        QFile file(folder + QStringLiteral("/Press.xml"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    std::unique_ptr<ProgramLanguage> language;
    std::unique_ptr<TestMainWindow> window;
    JobListWizard* wizard = nullptr;
    QString folder;
    QStringList messages;
    Seen opened;
    Seen typed;
};

} // namespace

TEST_F(PatchSizeTypingTest, OpensOnTheJobsSizesAndStoresWhatIsTyped)
{
    // Which desktops a row runs on ("point": those that write a decimal point), the keys typed,
    // what the box shows after them, and the sizes the job file holds after OK, OK.
    const struct {
        const char* desktop;
        const char* keys;
        const char* shownPatch;
        const char* shownSeparator;
        const char* patchSize;
        const char* separatorSize;
    } rows[] = {
        {"de_DE", "9,5", "9,5", "0,5", "9.50", "0.50"},
        {"ru_RU", "9,5", "9,5", "0,5", "9.50", "0.50"},
        {"de_DE", "9.5", "9.5", "0,5", "9.50", "0.50"}, // the C form on a desktop that writes a comma
        {"ru_RU", "9.5", "9.5", "0,5", "9.50", "0.50"},
        {"point", "9.5", "9.5", "0.5", "9.50", "0.50"},
        // A comma is no decimal sign here: it is refused as it is typed, and so is the 5 that
        // would make 95 mm of a 10 mm pitch; the 9 the box keeps is the size it held, and what
        // the boxes show is what is stored.
        {"point", "9,5", "9", "0.5", "9.00", "0.50"},
    };
    const QString here = desktopLocale();
    const bool comma = here != QStringLiteral("C") && here != QStringLiteral("en_US");
    int run = 0;
    for (const auto& row : rows) {
        if (!onDesktop(row.desktop))
            continue;
        SCOPED_TRACE(std::string(row.desktop) + " typed " + row.keys);
        ++run;
        messages.clear();
        saveJob();
        typeIntoTheEditor(QString::fromLatin1(row.keys));
        EXPECT_EQ(opened.patchX, comma ? QStringLiteral("9,0") : QStringLiteral("9.0"));
        EXPECT_EQ(opened.separatorX, comma ? QStringLiteral("0,5") : QStringLiteral("0.5")) << "the job holds 0.50";
        EXPECT_EQ(typed.patchX, QString::fromLatin1(row.shownPatch)) << "the box keeps the keys as typed";
        EXPECT_EQ(typed.separatorX, QString::fromLatin1(row.shownSeparator)) << "the separator follows";
        const QString stored = jobFileText();
        EXPECT_TRUE(stored.contains(QStringLiteral("Patch_Size_X_mm=%1").arg(QLatin1String(row.patchSize))))
            << stored.toStdString();
        EXPECT_TRUE(stored.contains(QStringLiteral("Separator_Size_X_mm=%1").arg(QLatin1String(row.separatorSize))))
            << stored.toStdString();
        EXPECT_TRUE(stored.contains(QStringLiteral("Separator_Size_Y_mm=0.50"))) << "the other axis as it was";
        wizard = nullptr;
        window.reset();
    }
    EXPECT_GT(run, 0) << "no row for the desktop " << here.toStdString();
}
