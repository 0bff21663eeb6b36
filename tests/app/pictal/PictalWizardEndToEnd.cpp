// The image-quality workflow from end to end under an X server, on the simulator's table: a stored
// job of printer "Press 7" on a 12 x 2 test form is chosen from the job list, the form is measured,
// stored on File Settings and scored on the PQ page, whose PDF beside the kept ".bin" is read back
// by pdftotext against the M-Score an independent checker recomputes from the ".bin". Screenshots
// of the pages go to the folder given.
// Usage: PictalWizardEndToEnd <screenshot folder>; HOME must be an empty folder.
#include "../LibraryHome.h"
#include "../chart/WizardDriver.h"
#include "../reports/PqReportFixture.h"

#include "pictal/GPictalWizard.h"
#include "pictal/GStepFinalizePictal.h"
#include "pictal/GStepJobListPictal.h"

#include "ui_PictalStep_Finalize.h"

#include "evaluationcore/UniformityMeans.h"
#include "foundation/ColourTransforms.h"
#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "jobs/Job.h"
#include "reports/GStepRptPQReport.h"
#include "reports/QcVerdictEvaluator.h"
#include "reports/ShippedQcTemplates.h"
#include "support/SimulatedTable.h"
#include "support/SimulatorFixture.h"
#include "wizard/GNoxFoldersView.h"
#include "wizard/GPrinterButton.h"

#include <kandrel/link.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using tessora::test::SimulatorProcess;

namespace {

QString shots;

using endtoend::run;
using endtoend::waitUntil;

class PictalWizardEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        initDeviceLibraryOnce();
        GBaseWizard::useNativeMeasurementFiles();
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            std::fprintf(stderr, "message: %s\n", qPrintable(m.text));
            drive.messages << m.text;
            if (m.text.contains("Would you like to continue the aborted measurement?"))
                return QMessageBox::No;
            return (m.buttons & QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
        });
        // As the program starts: the shipped PQ template, and the verdict that gives names their pass digit.
        installShippedPqTemplates();
        installReportVerdictEvaluator();
        // The fixture job "Form": its references, tolerance set and PQ values; the test form is the
        // simulator's strip, 120 x 20 mm in patches of 10 mm.
        folder = std::make_unique<PqReportFolder>(2, 12, [](int, int column, double lab[3]) {
            lab[0] = 90 - 3 * column;
            lab[1] = 0;
            lab[2] = 0;
        });
        ASSERT_NE(folder->job, nullptr);
        Job form(*folder->job);
        form.target->Target_Size_X = 120000;
        form.target->Target_Size_Y = 20000;
        form.target->Patch_Size_X_mm = 10;
        form.target->Patch_Size_Y_mm = 10;
        ASSERT_TRUE(form.save());
        ASSERT_EQ(form.folder, Utils::GetTemplateFolder(Utils::PictalKind));

        sim = std::make_unique<SimulatorProcess>("t50");
        ASSERT_TRUE(sim->Started());
        ASSERT_EQ(sim->Control("firmware 360"), "ok");
        ASSERT_TRUE(tessora::test::ConnectSimulatedTable(sim->tcpPort));
        // A nearly even grey form: the second row a little lighter, the columns lighter still bit by
        // bit, so that the M-Score is neither 0 nor 100.
        const QString spectra = endtoend::writeStripSpectra("form.txt", [](int i, int) { return 0.5 + 0.004 * (i / 12) + 0.0005 * (i % 12); });
        ASSERT_FALSE(spectra.isEmpty());
        // The strip at x 1000..3400, y 500..900: 20 table units to the millimetre.
        ASSERT_EQ(sim->Control("chart 3400 500 1000 500 1000 900 12 2 1 " + spectra.toStdString()), "ok");

        window = std::make_unique<endtoend::TableWindow>(1366, 768);
        wizard = new GPictalWizard(window.get());
        drive.show(window.get(), wizard);
        drive.shots = shots;
    }

    void TearDown() override
    {
        PromptService::setAnswerer({});
        GBaseWizard::setVerdictEvaluator({});
        window.reset();
        Zudiruv_CloseTcpConnection();
    }

    GStepJobListPictal* jobList() const
    {
        auto* view = dynamic_cast<GNoxFoldersView*>(wizard->stepAt(0));
        return view ? qobject_cast<GStepJobListPictal*>(view->localJobList()) : nullptr;
    }

    std::unique_ptr<PqReportFolder> folder;
    std::unique_ptr<SimulatorProcess> sim;
    std::unique_ptr<endtoend::TableWindow> window;
    GPictalWizard* wizard = nullptr; // owned by the window's page stack
    endtoend::WizardDriver drive;
};

TEST_F(PictalWizardEndToEnd, AStoredJobsFormIsMeasuredStoredAndScoredOnThePqPage)
{
    ASSERT_EQ(drive.currentTitle(), "Jobs List");
    GStepJobListPictal* list = jobList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->printerButtons.contains("Press 7")) << list->printerButtons.keys().join(',').toStdString();
    list->printerButtons.value("Press 7")->setChecked(true);
    drive.shoot("job-list.png");
    Job* job = wizard->jobsManager().job("Form");
    ASSERT_NE(job, nullptr);
    list->JobListItemChanged(job);
    ASSERT_TRUE(drive.nextTo("Report Settings"));
    ASSERT_TRUE(drive.nextTo("Measurement Settings"));
    ASSERT_NO_FATAL_FAILURE(drive.measureStrip(*sim));

    auto* files = drive.current<GStepFinalizePictal>();
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->form()->groupBox->title(), "Measurement name");
    const QString name = files->form()->lineEditJobName->text();
    ASSERT_TRUE(QRegularExpression("^Form-\\d{14}\\d{2}$").match(name).hasMatch()) << name.toStdString();
    drive.shoot("file-settings.png");
    ASSERT_TRUE(drive.nextTo("PQ Report", 120000));
    EXPECT_TRUE(drive.messages.contains("Measurement successfully saved.")) << drive.messages.join(" | ").toStdString();
    auto* report = drive.current<GStepRptPQReport>();
    ASSERT_NE(report, nullptr);
    // The measuring pages grew the window; the report is looked at on a screen of 1366 x 768.
    window->resize(1366, 768);
    ASSERT_TRUE(waitUntil([&] { return window->height() == 768; }, 5000)) << window->height();
    drive.shoot("pq-report.png");

    // The PDF beside the measurement, which stays.
    const QString stem = wizard->jobsManager().measurementsFolder(false) + "/" + name;
    EXPECT_EQ(report->pdfPath, stem + ".pdf");
    ASSERT_TRUE(QFileInfo::exists(stem + ".pdf")) << QDir(QFileInfo(stem).path()).entryList().join(' ').toStdString();
    EXPECT_TRUE(QFileInfo::exists(stem + ".bin"));

    // The score the checker recomputes from the ".bin" is the one printed, with its date and time
    // from the measurement's name.
    const QString score = run("/usr/bin/python3", {TESSORA_SOURCE_DIR "/tests/checkers/pq_mscore.py", stem + ".bin"}).trimmed();
    ASSERT_TRUE(QRegularExpression("^\\d+$").match(score).hasMatch()) << score.toStdString();
    EXPECT_EQ(report->values.value("MScore"), score);
    EXPECT_GT(score.toInt(), 0);
    EXPECT_LT(score.toInt(), 100);
    const QString text = run("pdftotext", {"-layout", stem + ".pdf", "-"});
    const QString stamp = name.mid(name.size() - 16, 14);
    const QString dateTime = stamp.left(4) + "-" + stamp.mid(4, 2) + "-" + stamp.mid(6, 2) + " / " + stamp.mid(8, 2) + "." + stamp.mid(10, 2);
    for (const QString& shown : {QString("M-Score"), score, QString::fromLatin1(pqMScoreRating(score.toInt())), dateTime,
             QString("Press 7"), QString("Matt"), QString("Wide.xml"), name})
        EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << " not in\n" << text.toStdString();
}

} // namespace

int main(int argc, char** argv)
{
    return endtoend::runTests(argc, argv, shots);
}
