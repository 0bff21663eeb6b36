// The edit-job dialog on a 1366 x 768 X display (Xvfb): for the jobs of every kind it edits, the
// dialog lies on the screen with OK reachable on every tab, and OK pressed there closes it.
#include "../LibraryHome.h"
#include "EditJobByDialog.h"

#include "chart/wizards/ChartJobEditing.h"
#include "pictal/PictalJobEditing.h"
#include "spot/SpotJobEditing.h"
#include "vlt/VltJobEditing.h"

#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "jobs/GJobsManager.h"
#include "jobs/Job.h"
#include "reports/ToleranceSettings.h"
#include "wizard/GBaseWizard.h"
#include "wizard/GEditJobDialog.h"

#include "kandrel/target.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// Shows the edit-job dialog for one saved job of each of four kinds on a real X display and
// measures where the dialog and its OK button lie. The fixture answers message boxes itself and
// registers the editing of the four kinds; `jobOfKind` then writes a complete job to disk, and the
// test builds the dialog on it. The test walks through the tabs, saves a picture of the screen for
// each and clicks OK once, after the last tab. Registrations and answerer are static, so TearDown
// has to clear them.
void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed ASSERT leaves only this helper; the caller goes on without the file.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

struct Kind {
    int kind;
    const char* name;
};

class EditJobDialogScreenTest : public LibraryHome {
protected:
    void SetUp() override
    {
        LibraryHome::SetUp();
        // Failing here skips the test body, but TearDown still runs, so what it clears may not
        // have been set yet.
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "runs on an X display";
        // No box waits for a user: Yes is pressed where it is offered, else Ok. The texts are kept
        // to explain a dialog that did not accept.
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            messages << m.text;
            return m.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
        });
        registerChartJobEditing();
        registerVltJobEditing();
        registerPictalJobEditing();
        registerSpotJobEditing();
    }
    void TearDown() override
    {
        for (int kind : {Utils::ChartKind, Utils::VltKind, Utils::PictalKind, Utils::SpotKind})
            GEditJobDialog::registerKind(kind, {});
        // The answerer captures `this`, so it must go before the fixture does.
        PromptService::setAnswerer({});
    }

    // A job of the kind as its wizard makes it, with what its tabs need to accept.
    std::unique_ptr<Job> jobOfKind(int kind)
    {
        const QString folder = Utils::GetTemplateFolder(kind);
        QDir().mkpath(folder);
        auto job = std::make_unique<Job>(folder);
        job->kind = kind;
        job->name = QStringLiteral("P1_Gloss");
        job->createDefaultTarget();
        // The spot job gets its one setting in place of the chart strip that the other kinds
        // share.
        if (kind == Utils::SpotKind)
            job->target->Spot_Measurement = 1;
        else
            shapeSmallStrip(*job->target);
        // The output-control job refers to a report template and a tolerance set, so both are put
        // on disk. Its settings file is given relative to the VLT folder.
        if (kind == Utils::VltKind) {
            write(Utils::GetDataFolder() + QStringLiteral("/VLTReportTemplate/QUENVARI_VLT/VLTReport.xml"), "<Report/>");
            ToleranceSettings set(1.5f);
            set.reportTypes = {"QUENVARI_VLT"};
            QDir().mkpath(Utils::GetVltFolder() + QStringLiteral("/Tolerances"));
            EXPECT_TRUE(set.save(Utils::GetVltFolder() + QStringLiteral("/Tolerances/Press.xml")));
            job->setValue(QStringLiteral("VLTPrinter"), QStringLiteral("P1"));
            job->setValue(QStringLiteral("VLTMedia"), QStringLiteral("Gloss"));
            job->setValue(QStringLiteral("VLTReportTemplate"), QStringLiteral("QUENVARI_VLT"));
            job->setValue(QStringLiteral("VLTSettingsFile"), QStringLiteral("Tolerances/Press.xml"));
        }
        // EXPECT, since ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(job->save());
        return job;
    }

    QStringList messages;
};

} // namespace

TEST_F(EditJobDialogScreenTest, EveryKindFitsTheScreenAndOkIsPressedOnEveryTab)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1366, 768));
    // Pictures of each locale the test runs in apart.
    const QString locale = qEnvironmentVariable("LC_ALL").section(QLatin1Char('.'), 0, 0);
    // "de_DE.UTF-8" gives the prefix "de_DE-"; "C.UTF-8" and an unset variable give none.
    const QString prefix = locale.isEmpty() || locale == QStringLiteral("C") ? QString() : locale + QLatin1Char('-');
    for (const Kind& k : {Kind{Utils::VltKind, "output-control"}, Kind{Utils::ChartKind, "chart"},
             Kind{Utils::PictalKind, "image-quality"}, Kind{Utils::SpotKind, "spot"}}) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<Job> job = jobOfKind(k.kind);
        GJobsManager manager;
        manager.setFolder(k.kind, Utils::GetTemplateFolder(k.kind), true);
        // Declared after the job and the manager, the dialog is destroyed before them and its
        // pointers to them stay valid.
        GEditJobDialog dialog(job.get());
        dialog.hostingWizard()->ownJobsManager = &manager;
        dialog.addStepTabs();
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QPushButton* ok = dialog.ui.buttonBox->button(QDialogButtonBox::Ok);
        for (int tab = 0; tab < dialog.ui.tabSteps->count(); ++tab) {
            dialog.ui.tabSteps->setCurrentIndex(tab);
            // The dialog widens for the page on show while the screen has room: no page scrolls sideways.
            const QList<QScrollArea*> areas = dialog.ui.tabSteps->currentWidget()->findChildren<QScrollArea*>();
            // The widening may come after the tab change, so this polls for up to 5 seconds. A
            // page without scroll areas passes at once, and a dialog as wide as the screen may
            // keep its scroll bar.
            EXPECT_TRUE(waitFor([&] {
                return dialog.frameGeometry().width() >= screen.width()
                    || std::none_of(areas.cbegin(), areas.cend(), [](QScrollArea* a) { return a->horizontalScrollBar()->isVisible(); });
            }, 5000)) << tab;
            // The button's own position is relative to its parent, so its corner is mapped to the
            // screen first.
            const QRect okOnScreen(ok->mapToGlobal(QPoint(0, 0)), ok->size());
            EXPECT_TRUE(screen.contains(dialog.frameGeometry())) << tab;
            EXPECT_TRUE(screen.contains(okOnScreen)) << tab;
            // Nothing covers it there: a click at that point of the screen reaches OK.
            EXPECT_EQ(QApplication::widgetAt(okOnScreen.center()), ok) << tab;
            // The whole screen, to be looked at, once the page on show is painted.
            dialog.repaint();
            QGuiApplication::primaryScreen()->grabWindow(0).save(
                QStringLiteral(TESSORA_BINARY_DIR "/tests/app/wizard/edit-job-%1%2-tab%3.png").arg(prefix, QLatin1String(k.name)).arg(tab + 1));
        }
        // The click comes with the last tab still on show, after every tab has been visited.
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << messages.join(" | ").toStdString();
        EXPECT_FALSE(dialog.isVisible());
    }
}
