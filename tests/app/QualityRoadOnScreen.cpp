// Output control and image quality as a new user meets them, by clicks in the program's own main
// window under an X server at 1366 x 768, from an empty data folder in easy mode, on a desktop whose
// Documents folder and locale are given: a printer added on the way, a job made from a shipped
// template, its shipped chart measured on the simulator's table and judged: the chart as printed
// passes, 15 % darker it fails, in the QC report and in the image-quality verdict alike; the PQ
// report rates the test form printed evenly high, printed unevenly low. The reports' figures are
// recomputed by independent checkers from the files and from the spectra the simulator was given.
// Usage (HOME an empty folder): QualityRoadOnScreen <screenshot folder> <Documents folder name>
#include "MainWindowRoad.h"
#include "chart/WizardEndToEnd.h"

#include "chart/definition/GStepChartTemplates.h"
#include "chart/positioning/GStepManualPositioning.h"
#include "chart/measuring/GStepMeasureTarget.h"
#include "analyzer/DualColorTable.h"
#include "chart/measuring/MeasureChartTarget.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"
#include "jobs/GJobsContainerWidget.h"
#include "jobs/JobButton.h"
#include "reports/GStepRptPQReport.h"
#include "reports/GStepRptQCReport.h"
#include "vlt/GStepToleranceSetsVLT.h"
#include "wizard/GNoxFoldersView.h"
#include "wizard/GStepJobList.h"
#include "wizard/NameInfoDialog.h"

#include "ui_GStepChartTemplates.h"
#include "ui_VLTStep_ToleranceSets.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QRegularExpression>

#include <algorithm>
#include <functional>

using endtoend::run;
using tessora::test::SimulatorProcess;

namespace {

QString shotFolder;
QString documentsName;

// The media a user of the desktop names the job by.
QString mediaName()
{
    return documentsName == QStringLiteral("Документы") ? QStringLiteral("Глянец")
         : documentsName == QStringLiteral("Dokumente") ? QStringLiteral("Glänzend")
                                                         : QStringLiteral("Gloss");
}

// The simulator's table holds the shipped chart at x 1000..3000, y 500..2500 (20 units to the millimetre).
const int ChartCorners[4] = {1000, 500, 3000, 2500};

class QualityRoad : public MainWindowRoad {
protected:
    void SetUp() override
    {
        MainWindowRoad::SetUp();
        // The desktop's Documents folder, as its user-dirs file names it, before anything looks it up.
        if (!documentsName.isEmpty()) {
            QDir().mkpath(home.path() + "/" + documentsName);
            ASSERT_TRUE(endtoend::write(home.path() + "/.config/user-dirs.dirs",
                                        "XDG_DOCUMENTS_DIR=\"$HOME/" + documentsName.toUtf8() + "\"\n"));
            ASSERT_TRUE(Utils::GetDataFolder().contains("/" + documentsName + "/")) << Utils::GetDataFolder().toStdString();
        }
        shots = shotFolder;
        // The first printer, asked for when Next finds none.
        PromptService::setDialogAnswerer([this](QDialog& dialog) {
            auto* printer = qobject_cast<PrinterInfoDlg*>(&dialog);
            if (!printer)
                return int(QDialog::Rejected);
            printer->show();
            QTest::keyClicks(printer->nameField(), "Press 1");
            dialogs << "printer";
            return int(QDialog::Accepted);
        });
        sim = std::make_unique<SimulatorProcess>("t50");
        ASSERT_TRUE(sim->Started());
        for (const char* control : {"firmware 360", "operator 1"})
            ASSERT_EQ(sim->Control(control), "ok") << control;
        Settings::setValue(Settings::WizardMode, QStringLiteral("Easy"));
        ASSERT_TRUE(openMainWindow(*sim)) << "connected";
        ASSERT_TRUE(window->easyMode());
    }

    // The shipped chart `chart` as the project's print model prints it, `darker` less light (and up to
    // `uneven` less from the first column to the last), on the table; the spectra file is the truth
    // of the run.
    QString layChart(double darker, const QString& chart = QStringLiteral("Tessora CMYK 100"), double uneven = 0.0)
    {
        const QString spectra = home.path() + (darker > 0 ? "/printed-darker.txt" : "/printed.txt");
        const QString made = run("/usr/bin/python3", {TESSORA_SOURCE_DIR "/resources/charts/make_shipped_charts.py", "--spectra",
                                                      chart, spectra, QString::number(darker), QString::number(uneven)});
        EXPECT_EQ(made, QString());
        EXPECT_EQ(sim->Control("chart 3000 500 1000 500 1000 2500 10 10 1 " + spectra.toStdString()), "ok");
        return spectra;
    }

    // The workflow's button on the left, pressed; its job list shown.
    void openWorkflow(QAbstractButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        wizard = dynamic_cast<JobListWizard*>(window->activeWizard());
        ASSERT_NE(wizard, nullptr);
        ASSERT_TRUE(waitFor([&] { return settled("Jobs List"); }, 10000));
    }

    // An item of a list, clicked where it is shown.
    static void clickItem(QListWidget* list, const QString& text)
    {
        const auto found = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        list->scrollToItem(found.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
        ASSERT_EQ(list->currentItem(), found.first());
    }

    // A name typed over the whole text of a field.
    static void typeName(QLineEdit* field, const QString& name)
    {
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->selectAll();
        // Key by key with its text, as a keyboard of the desktop's script gives it.
        for (const QChar ch : name)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        ASSERT_EQ(field->text(), name);
    }

    // A job's button on the job list, clicked.
    void clickJob(const QString& name)
    {
        auto* view = dynamic_cast<GNoxFoldersView*>(wizard->stepAt(0));
        auto* list = view ? qobject_cast<GStepJobList*>(view->localJobList()) : nullptr;
        ASSERT_NE(list, nullptr);
        JobButton* button = list->jobsContainer()->buttons.value(name);
        ASSERT_NE(button, nullptr) << name.toStdString() << " among " << list->jobsContainer()->buttons.keys().join(", ").toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return list->selectedJob() && list->selectedJob()->name == name; }, 5000));
    }

    // Every step of the breadcrumb under the page is in sight, none cut at the right.
    void expectBreadcrumbInSight()
    {
        QListWidget* crumbs = window->ui.listWidgetStepIcons;
        for (int i = 0; i < crumbs->count(); ++i) {
            const QListWidgetItem* item = crumbs->item(i);
            const QRect at = crumbs->visualItemRect(item);
            if (!item->isHidden()) {
                EXPECT_TRUE(crumbs->viewport()->rect().contains(at))
                    << "on " << title().toStdString() << ": \"" << item->text().toStdString() << "\" at " << at.x() << " + "
                    << at.width() << " of " << crumbs->viewport()->width();
            }
        }
    }

    // Next from page to page up to the page `to`, doing on each page what `onPage` does there; the
    // measuring page is left when its measurement is done. Each page on the way is shot once.
    void walkTo(const QString& to, const std::function<void(const QString&)>& onPage = {})
    {
        for (int step = 0; step < 14; ++step) {
            const QString from = title();
            clickNext();
            // The measuring page is busy while it measures.
            const bool moved = waitFor([&] { return title() != from && (idle() || title() == "Measure Target"); }, 180000);
            ASSERT_TRUE(moved) << "Next stays on \"" << from.toStdString() << "\"; boxes: " << messages.join(" | ").toStdString();
            waitFor([] { return false; }, 400);
            shoot(QString("%1-%2.png").arg(++pageCount, 2, 10, QChar('0')).arg(title().replace(' ', '-')));
            expectBreadcrumbInSight();
            if (title() == to)
                return;
            if (title() == "Manual Positioning")
                endtoend::typeCorners(current<GStepManualPositioning>(), {ChartCorners[0], ChartCorners[2], ChartCorners[2], ChartCorners[0]},
                                      {ChartCorners[1], ChartCorners[1], ChartCorners[3], ChartCorners[3]});
            if (title() == "Measure Target") {
                ASSERT_NO_FATAL_FAILURE(measure());
            }
            if (onPage)
                onPage(title());
        }
        FAIL() << "no \"" << to.toStdString() << "\" on the way";
    }

    // A new job from the shipped template `name`, as a new user makes it on an empty job list: Next
    // asks for the first printer and goes on to the templates (`templates`), the template clicked,
    // the new job's pages passed, `onPage` doing its part on each, the media typed on File Settings.
    void makeJob(QAbstractButton* workflow, const QString& templates, const QString& name, int kind, QString& job,
                 const std::function<void(const QString&)>& onPage = {})
    {
        ASSERT_NO_FATAL_FAILURE(openWorkflow(workflow));
        shoot("00-jobs-list-empty.png");
        ASSERT_NO_FATAL_FAILURE(walkTo(templates));
        EXPECT_EQ(dialogs, QStringList{"printer"});
        ASSERT_NO_FATAL_FAILURE(clickItem(current<GStepChartTemplates>()->form()->listWidgetTemplates, name));
        shoot("template-chosen.png");
        ASSERT_NO_FATAL_FAILURE(walkTo("Jobs List", [&](const QString& page) {
            if (page == "File Settings")
                typeName(wizard->stepAt(wizard->currentIndex)->findChild<QLineEdit*>("lineEditJobName"), mediaName());
            if (onPage)
                onPage(page);
        }));
        const QStringList made = QDir(Utils::GetTemplateFolder(kind)).entryList({"*.xml"});
        ASSERT_EQ(made.size(), 1) << made.join(' ').toStdString() << "; boxes: " << messages.join(" | ").toStdString();
        job = QFileInfo(made.first()).completeBaseName();
        EXPECT_EQ(job, "Press 1_" + mediaName());
    }

    // The measuring page until its measurement is done: the window keeps its size and its navigation
    // in view while the chart view fills.
    void measure()
    {
        auto* page = current<GStepMeasureTarget>();
        ASSERT_NE(page, nullptr);
        const auto label = [&] { return page->ui.labelProgressInfo->text(); };
        const auto someMeasured = [&] {
            const ZudiruvTarget* record = page->chart ? page->chart->record() : nullptr;
            return record && record->Row_Table && record->Row_Table[0] && record->Row_Table[0][0].Integration_Time != 0;
        };
        if (label() != "Measurement successfully completed." && waitFor(someMeasured, 120000))
            shoot(QString("%1-measuring.png").arg(pageCount, 2, 10, QChar('0')));
        ASSERT_TRUE(waitFor([&] { return label() == "Measurement successfully completed." || label().contains("cancel") ||
                                         label().contains("rror"); }, 300000)) << label().toStdString();
        ASSERT_EQ(label(), "Measurement successfully completed.");
        shoot(QString("%1-measured.png").arg(pageCount, 2, 10, QChar('0')));
        EXPECT_EQ(window->size(), QSize(1366, 768)) << "the chart view grew the window";
        const QRect next(window->ui.buttonNext->mapTo(window.get(), QPoint(0, 0)), window->ui.buttonNext->size());
        EXPECT_TRUE(window->rect().contains(next)) << "Next in view";
        // Every patch is compared with its reference colour. Marked as far from it is only what lies
        // more than 90 away (a wrong chart or page): neither print here.
        int compared = 0;
        double largest = 0.0;
        for (const DualColorTable* table : page->findChildren<DualColorTable*>())
            for (int column = 0; column < 10; ++column)
                for (int row = 0; row < 10; ++row)
                    if (const DualColorTable::Cell* cell = table->cell(column, row); cell && cell->difference >= 0) {
                        ++compared;
                        largest = std::max(largest, cell->difference);
                    }
        std::fprintf(stderr, "patches compared with their reference: %d, largest difference %.2f\n", compared, largest);
        EXPECT_EQ(compared, 100);
        EXPECT_LT(largest, darkerRun ? 90.0 : 2.0);
        EXPECT_FALSE(page->chart && page->chart->hasMarkedPatches()) << "patches marked far from their reference";
    }

    std::unique_ptr<SimulatorProcess> sim;
    QStringList dialogs;
    int pageCount = 0;
    bool darkerRun = false;
};

// The figure after a label in the PDF's text.
double pdfFigure(const QString& text, const QString& label)
{
    const auto match = QRegularExpression(QRegularExpression::escape(label) + "\\s+(\\d+\\.\\d\\d)").match(text);
    return match.hasMatch() ? match.captured(1).toDouble() : -1.0;
}

TEST_F(QualityRoad, OutputControlFromAShippedTemplateToQcReportsThatPassAndFail)
{
    prefix = "qc";
    QString job;
    // The job's pages: the chart's own reference judges the print.
    ASSERT_NO_FATAL_FAILURE(makeJob(window->ui.buttonVeltane, "VLT Templates", "QUENVARI_VLT", Utils::VltKind, job,
                                    [&](const QString& page) {
        if (page != "VLT Reference")
            return;
        QRadioButton* chartReference = current<GStepToleranceSetsVLT>()->form()->radioButtonUseChartRef;
        ASSERT_TRUE(chartReference->isVisible() && chartReference->isEnabled());
        QTest::mouseClick(chartReference, Qt::LeftButton, {}, QPoint(8, chartReference->height() / 2));
        ASSERT_TRUE(chartReference->isChecked());
        shoot("reference-chosen.png");
    }));

    for (const auto& [darker, verdict] : {std::pair{0.0, "Passed"}, std::pair{0.15, "Not Passed"}}) {
        SCOPED_TRACE(darker);
        darkerRun = darker > 0;
        const QString spectra = layChart(darker);
        ASSERT_NO_FATAL_FAILURE(clickJob(job));
        ASSERT_NO_FATAL_FAILURE(walkTo("QC Report"));
        auto* report = current<GStepRptQCReport>();
        ASSERT_NE(report, nullptr);
        ASSERT_TRUE(waitFor([&] { return report->reportDone == 1; }, 120000));
        shoot(darker > 0 ? "qc-report-darker.png" : "qc-report.png");
        ASSERT_FALSE(report->pdfPath.isEmpty()) << messages.join(" | ").toStdString();
        const QString base = report->pdfPath.chopped(4);
        EXPECT_EQ(run("xmllint", {"--xpath", "string(//GlobalPassed)", base + ".xml"}).trimmed(), verdict);
        // The PDF's figures: Delta E 2000 of the reference against the measurement's Lab file, and
        // against the spectra the simulator was given.
        QString reference;
        wizard->job->getValue("VLTReferenceFile", reference);
        reference = Utils::GetVltFolder() + "/" + reference;
        const QString text = run("pdftotext", {"-layout", report->pdfPath, "-"});
        const QString checked = run("/usr/bin/python3", {TESSORA_SOURCE_DIR "/tests/checkers/qc_delta_e.py", IT8DUMP_PATH, reference,
                                                         base + ".lab.txt", spectra});
        const auto figures = QRegularExpression("^average (\\d+\\.\\d\\d) maximum (\\d+\\.\\d\\d) patches 100\n"
                                                "truth average (\\d+\\.\\d\\d) maximum (\\d+\\.\\d\\d)").match(checked);
        ASSERT_TRUE(figures.hasMatch()) << checked.toStdString();
        const double average = pdfFigure(text, QString::fromUtf8("Average \u0394E, all patches"));
        const double maximum = pdfFigure(text, QString::fromUtf8("Maximum \u0394E, all patches"));
        EXPECT_NEAR(average, figures.captured(1).toDouble(), 0.011) << text.toStdString();
        EXPECT_NEAR(maximum, figures.captured(2).toDouble(), 0.011);
        EXPECT_NEAR(average, figures.captured(3).toDouble(), 0.3) << "the truth";
        EXPECT_NEAR(maximum, figures.captured(4).toDouble(), 1.0) << "the truth, within the instrument's own error";
        // Next after the report: back to the job list, the job still there.
        ASSERT_NO_FATAL_FAILURE(walkTo("Jobs List"));
    }

    // Advanced mode on the job list: its folder tabs, and the whole road of the job in the breadcrumb.
    QTest::mouseClick(window->ui.pushButtonAdvanced, Qt::LeftButton);
    ASSERT_FALSE(window->easyMode());
    ASSERT_NO_FATAL_FAILURE(clickJob(job));
    shoot("advanced-jobs-list.png");
    expectBreadcrumbInSight();
    // The folder tabs beside leave the job's button whole.
    auto* view = dynamic_cast<GNoxFoldersView*>(wizard->stepAt(0));
    auto* list = view ? qobject_cast<GStepJobList*>(view->localJobList()) : nullptr;
    ASSERT_NE(list, nullptr);
    const JobButton* button = list->jobsContainer()->buttons.value(job);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->visibleRegion().boundingRect(), button->rect()) << "the job's button cut";

    // The job measured once more in advanced mode: its report page's breadcrumb names the pages of
    // the measurement, not those of a new job.
    darkerRun = false;
    layChart(0.0);
    ASSERT_NO_FATAL_FAILURE(walkTo("QC Report"));
    auto* report = current<GStepRptQCReport>();
    ASSERT_NE(report, nullptr);
    ASSERT_TRUE(waitFor([&] { return report->reportDone == 1; }, 120000));
    shoot("advanced-qc-report.png");
    QStringList road;
    for (int i = 0; i < window->ui.listWidgetStepIcons->count(); ++i)
        if (!window->ui.listWidgetStepIcons->item(i)->isHidden())
            road << window->ui.listWidgetStepIcons->item(i)->text();
    EXPECT_FALSE(road.contains("VLT Templates")) << road.join(' ').toStdString();
    EXPECT_TRUE(road.contains("Measure Target")) << road.join(' ').toStdString();
    ASSERT_NO_FATAL_FAILURE(walkTo("Jobs List"));
}

TEST_F(QualityRoad, ImageQualityFromTheShippedTemplateToItsPqReport)
{
    prefix = "pq";
    QString job;
    ASSERT_NO_FATAL_FAILURE(makeJob(window->ui.buttonImageQuality, "Image Quality Templates", "Fogra_M-Score", Utils::PictalKind, job));

    // The test form printed evenly, then darker and unevenly: the verdict against the form's reference
    // is the pass digit of the measurement's name, the M-Score rates the evenness.
    for (const auto& [darker, passed] : {std::pair{0.0, '1'}, std::pair{0.15, '0'}}) {
        SCOPED_TRACE(darker);
        darkerRun = darker > 0;
        const QString spectra = layChart(darker, "Tessora Uniformity 100", darker > 0 ? 0.15 : 0.0);
        ASSERT_NO_FATAL_FAILURE(clickJob(job));
        ASSERT_NO_FATAL_FAILURE(walkTo("PQ Report"));
        auto* report = current<GStepRptPQReport>();
        ASSERT_NE(report, nullptr);
        ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(report->pdfPath); }, 120000)) << messages.join(" | ").toStdString();
        shoot(darker > 0 ? "pq-report-darker.png" : "pq-report.png");
        const QString base = report->pdfPath.chopped(4);
        EXPECT_EQ(base.at(base.size() - 2), QChar(passed)) << base.toStdString();
        // The M-Score of the PDF, recomputed from the stored measurement and from the spectra the
        // simulator was given.
        const QString score = run("/usr/bin/python3", {TESSORA_SOURCE_DIR "/tests/checkers/pq_mscore.py", base + ".bin"}).trimmed();
        const QString truth =
            run("/usr/bin/python3", {TESSORA_SOURCE_DIR "/tests/checkers/pq_mscore.py", "--spectra", IT8DUMP_PATH, spectra, "10"}).trimmed();
        ASSERT_TRUE(QRegularExpression("^\\d+$").match(score).hasMatch()) << score.toStdString();
        ASSERT_TRUE(QRegularExpression("^\\d+$").match(truth).hasMatch()) << truth.toStdString();
        EXPECT_EQ(report->values.value("MScore"), score);
        EXPECT_NEAR(score.toInt(), truth.toInt(), 1) << "the truth";
        if (darker > 0) {
            EXPECT_LT(score.toInt(), 80) << "a print whose last column is 15 % darker than its first";
        }
        else
            EXPECT_GE(score.toInt(), 90) << "an even print";
        const QString text = run("pdftotext", {"-layout", report->pdfPath, "-"});
        EXPECT_TRUE(QRegularExpression("M-Score\\s+" + score + "\\b").match(text).hasMatch()) << text.toStdString();
        for (const QString& shown : {QString("Press 1"), mediaName()})
            EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << " not in\n" << text.toStdString();
        ASSERT_NO_FATAL_FAILURE(walkTo("Jobs List"));
    }
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    shotFolder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    documentsName = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QDir().mkpath(shotFolder);
    return RUN_ALL_TESTS();
}
