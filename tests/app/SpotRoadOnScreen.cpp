// The spot road of a new user, by clicks and keys in the program's own main window under an X server
// at 1366 x 768, from an empty data folder in a localised Documents folder, in the locale the test is
// started in: a new spot job, the same name saved again over it, the job measured (the unit asks to be
// calibrated first), its spots named in Cyrillic and Latin letters, Finalize; the job opened again
// and measured again. Every stored spot is the simulator's true colour under the job's illuminant and
// observer (D50, 2 degrees); the CGATS files are read by Little CMS and the CxF3 file passes its schema.
// The road runs on a unit of each family: the program moves the head of a table or a pvq unit, the
// operator takes the readings at a vq unit.
// Usage (HOME an empty folder, LC_ALL the locale): SpotRoadOnScreen <screenshot folder>
#include "MainWindowOnSimulator.h"
#include "TestHome.h"

#include "foundation/CommandLine.h"
#include "foundation/PromptService.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"
#include "jobs/GJobsContainerWidget.h"
#include "jobs/GJobsManager.h"
#include "jobs/Job.h"
#include "jobs/JobButton.h"
#include "mainwindow/InstrumentConnection.h"
#include "mainwindow/MainWindowStartup.h"
#include "mainwindow/Tessora.h"
#include "spot/GStepManualMeasure.h"
#include "spot/GStepSpotFinalize.h"
#include "spot/PatchItem.h"
#include "support/ChartTruth.h"
#include "support/SimulatorFixture.h"
#include "wizard/GStepJobList.h"
#include "wizard/JobListWizard.h"

#include "ui_SpotFinalize.h"

#include "kandrel/settings.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest/QTest>

#include <cstdio>
#include <ostream>

#include <csignal>
#include <sys/wait.h>

using tessora::test::SimulatorProcess;

// A place on the table as a failed comparison shows it.
void PrintTo(const QPoint& point, std::ostream* out)
{
    *out << point.x() << "/" << point.y();
}

namespace {

// The device library's numbers of the job's conditions.
constexpr int D50 = 3;
constexpr int TwoDegrees = 0;

QString shots;

struct Desktop {
    const char* label;
    const char* language;  // QLocale's language of the locale the test runs in ("C": none)
    const char* documents; // the Documents folder's name on that desktop
    bool easy;             // the wizard mode: easy, or advanced with every page shown
    const char* persona;   // the simulator's unit
};

// A place on the simulator's sheet: where the program moves the head, and the chart patch there,
// which the operator reads at a unit in spot mode.
struct Place {
    int x, y;
    int column, row;
};

QString run(const QString& program, const QStringList& arguments, int* code)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.waitForFinished(60000);
    *code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAll());
}

class SpotRoad : public TestHome, public ::testing::WithParamInterface<Desktop> {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        // The desktop's own name for the Documents folder, as its user-dirs file gives it.
        documents = home.path() + u'/' + QString::fromUtf8(GetParam().documents);
        ASSERT_TRUE(QDir().mkpath(documents));
        ASSERT_TRUE(QDir().mkpath(home.path() + QStringLiteral("/.config")));
        QFile dirs(home.path() + QStringLiteral("/.config/user-dirs.dirs"));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/" + QByteArray(GetParam().documents) + "\"\n");
        dirs.close();
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            std::fprintf(stderr, "box: %s\n", qPrintable(m.text));
            messages << m.text;
            return m.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
        });
    }
    void TearDown() override
    {
        window.reset();
        PromptService::setAnswerer({});
    }

    void clickNext() { QTest::mouseClick(window->ui.buttonNext, Qt::LeftButton); }
    GBaseStep* currentStep() const { return wizard->stepAt(wizard->currentIndex); }
    template <typename Step> Step* current() const { return dynamic_cast<Step*>(currentStep()); }
    template <typename Step> bool settledOn() const
    {
        return current<Step>() && !wizard->stepBusy && wizard->targetIndex == -1;
    }
    bool onJobList() const { return wizard->currentIndex == 0 && !wizard->stepBusy && wizard->targetIndex == -1; }
    GStepJobList* jobList() const { return dynamic_cast<GStepJobList*>(wizard->stepAt(0)->activeStep()); }

    void shoot(const QString& name)
    {
        waitFor([] { return false; }, 300);
        window->grab().save(shots + u'/' + QString::fromLatin1(GetParam().label) + u'-' + name);
    }

    // Types into a field as the user does: click, select all, the text, Enter.
    static void type(QWidget* field, const QString& text)
    {
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        // Letters beyond ASCII come as the keyboard layout gives them: a key the test tool cannot
        // name, carrying its text.
        for (const QChar c : text) {
            if (c.unicode() < 0x80)
                QTest::keyClick(field, char(c.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        QTest::keyClick(field, Qt::Key_Return);
    }

    // A new job under `name` from the job list: the "new job" button, Next, the name, Next.
    void saveNewJob(const QString& name, const QString& shot)
    {
        QTest::mouseClick(jobList()->jobsContainer()->newJobButtonWidget(), Qt::LeftButton);
        // In advanced mode the measurement settings come first.
        for (int step = 0; step < 3 && !settledOn<GStepSpotFinalize>(); ++step) {
            GBaseStep* from = currentStep();
            clickNext();
            waitFor([&] { return currentStep() != from && !wizard->stepBusy && wizard->targetIndex == -1; }, 60000);
            if (!settledOn<GStepSpotFinalize>())
                shoot(QStringLiteral("new-job-on-the-way-%1.png").arg(step));
        }
        ASSERT_TRUE(settledOn<GStepSpotFinalize>()) << "Finalize of a new job, not " << currentStep()->title.toStdString();
        auto* page = current<GStepSpotFinalize>();
        type(page->ui->lineEditJobName, name);
        shoot(shot);
        messages.clear();
        clickNext();
        ASSERT_TRUE(waitFor([&] { return onJobList(); }, 60000)) << "back on the job list";
        EXPECT_TRUE(messages.contains(QStringLiteral("Job successfully saved."))) << messages.join(u'|').toStdString();
    }

    // From the job list with the job chosen, Next until Manual Measure.
    void openJob(const QString& name)
    {
        JobButton* button = jobList()->jobsContainer()->buttons.value(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return jobList()->selectedJob() && jobList()->selectedJob()->name == name; }, 5000));
        for (int step = 0; step < 6 && !settledOn<GStepManualMeasure>(); ++step) {
            GBaseStep* from = currentStep();
            clickNext();
            // The page changes, or the one shown works until the unit is ready and moves on.
            waitFor([&] { return currentStep() != from || wizard->stepBusy; }, 5000);
            waitFor([&] { return !wizard->stepBusy && wizard->targetIndex == -1; }, 120000);
            shoot(QStringLiteral("on-the-way-%1.png").arg(step));
        }
        ASSERT_TRUE(settledOn<GStepManualMeasure>()) << "on " << currentStep()->title.toStdString();
    }

    // A reading of the place, the new spot named; returns the true colour there under D50 and the
    // 2 degree observer, the job's conditions. The program moves the head by the position fields and
    // reads on Measure; at a vq unit the operator reads the patch, again until the page has it (the
    // unit drops what it sent before the library listened).
    // `typed` false measures where the head stands, the fields left as the page shows them.
    tessora::test::Lab measureSpot(const Place& place, const QString& name, bool typed = true)
    {
        auto* page = current<GStepManualMeasure>();
        const std::size_t before = page->spotList().size();
        std::vector<double> spectrum;
        if (operatorReads()) {
            const std::string patch = std::to_string(place.column) + " " + std::to_string(place.row);
            QTimer operatorHand;
            operatorHand.setInterval(500);
            QObject::connect(&operatorHand, &QTimer::timeout, [&] {
                if (page->spotList().size() == before)
                    sim->Control("spot " + patch);
            });
            operatorHand.start();
            waitFor([&] { return page->spotList().size() > before; }, 120000);
            operatorHand.stop();
            spectrum = tessora::test::Numbers(sim->Control("patchspectrum " + patch));
        } else {
            if (typed) {
                type(page->ui.spinBoxXValue, QString::number(place.x));
                type(page->ui.spinBoxYValue, QString::number(place.y));
            }
            waitFor([&] { return !wizard->stepBusy; }, 30000);
            QTest::mouseClick(page->ui.pushButtonMeasure, Qt::LeftButton);
            const QPoint at = headPosition();
            EXPECT_NE(at, QPoint(-1, -1));
            spectrum = tessora::test::Numbers(
                sim->Control("spectrum " + std::to_string(at.x()) + " " + std::to_string(at.y())));
        }
        if (!waitFor([&] { return page->spotList().size() == before + 1 && !wizard->stepBusy; }, 120000)) {
            ADD_FAILURE() << "not one new spot but " << page->spotList().size() - before << "; boxes: "
                          << messages.join(u'|').toStdString();
            return {};
        }
        PatchItem* item = page->itemAt(page->itemCount() - 1);
        if (!item) {
            ADD_FAILURE() << "no item for the new spot";
            return {};
        }
        type(item->form().spotName, name);
        return tessora::test::TrueLab(spectrum, D50, TwoDegrees);
    }

    bool operatorReads() const { return std::string(GetParam().persona) == "vq"; }

    // Where the head stands, in the simulator's own words: "head=.. light=.. x=<x> y=<y>".
    QPoint headPosition()
    {
        const QRegularExpressionMatch at =
            QRegularExpression(QStringLiteral("x=(-?\\d+) y=(-?\\d+)")).match(QString::fromStdString(sim->Control("mechanics")));
        return at.hasMatch() ? QPoint(at.captured(1).toInt(), at.captured(2).toInt()) : QPoint(-1, -1);
    }
    QPoint shownPosition() const
    {
        auto* page = current<GStepManualMeasure>();
        return page ? QPoint(page->ui.spinBoxXValue->value(), page->ui.spinBoxYValue->value()) : QPoint(-1, -1);
    }
    // The place the page files its newest spot under.
    QPoint lastSpotPosition() const
    {
        auto* page = current<GStepManualMeasure>();
        if (!page || page->spotList().empty())
            return {-1, -1};
        const ZudiruvData& spot = *page->spotList().back();
        return {int(spot.Position_X), int(spot.Position_Y)};
    }

    // Finalize entered from Manual Measure saves; the files of `job` then hold `expected`.
    void finalizeAndCheck(const QString& job, const QMap<QString, tessora::test::Lab>& expected, const QString& shot);

    QString documents;
    std::unique_ptr<SimulatorProcess> sim;
    std::unique_ptr<Tessora> window;
    JobListWizard* wizard = nullptr;
    QStringList messages;
};

void SpotRoad::finalizeAndCheck(const QString& job, const QMap<QString, tessora::test::Lab>& expected, const QString& shot)
{
    messages.clear();
    clickNext();
    ASSERT_TRUE(waitFor([&] { return settledOn<GStepSpotFinalize>(); }, 60000)) << "on " << currentStep()->title.toStdString();
    shoot(shot);
    EXPECT_FALSE(messages.contains(QStringLiteral("Job settings have been changed. Do you want to save changes?")))
        << "nothing was changed";

    const QString folder = wizard->getJobsManager()->measurementsFolder(false);
    EXPECT_TRUE(folder.startsWith(documents + u'/')) << folder.toStdString() << " in " << documents.toStdString();
    const QString base = folder + u'/' + job;
    int cgats = 0;
    for (const char* suffix : {".lab.txt", ".xyz.txt", ".den.txt", ".spd.txt"}) {
        const QString file = base + QLatin1String(suffix);
        if (!QFileInfo::exists(file))
            continue;
        ++cgats;
        int code = -1;
        const QString dump = run(QStringLiteral(IT8DUMP_PATH), {file}, &code);
        ASSERT_EQ(code, 0) << file.toStdString() << "\n" << dump.toStdString();
        for (const QString& name : expected.keys())
            EXPECT_TRUE(dump.contains(name)) << name.toStdString() << " in " << file.toStdString();
        if (QLatin1String(suffix) != QLatin1String(".lab.txt"))
            continue;
        // Computed in the job's conditions, and its header says so.
        QFile labFile(file);
        ASSERT_TRUE(labFile.open(QIODevice::ReadOnly));
        const QString header = QString::fromUtf8(labFile.readAll()).section(QStringLiteral("BEGIN_DATA_FORMAT"), 0, 0);
        EXPECT_TRUE(header.contains(QRegularExpression(QStringLiteral("\\nILLUMINANT\\s+\"D50\""))) &&
                    header.contains(QRegularExpression(QStringLiteral("\\nOBSERVER\\s+\"2\""))))
            << header.toStdString();
        // The Lab file: every spot within dE 1 of the truth, read back through Little CMS.
        QStringList fields;
        for (const QString& line : dump.split(u'\n'))
            if (line.startsWith(QStringLiteral("field ")))
                fields << line.mid(6);
        const auto column = [&](const char* field) { return int(fields.indexOf(QLatin1String(field))); };
        ASSERT_GE(column("SAMPLE_NAME"), 0) << dump.toStdString();
        ASSERT_GE(column("LAB_B"), 0) << dump.toStdString();
        int rows = 0;
        for (const QString& line : dump.split(u'\n')) {
            if (!line.startsWith(QStringLiteral("row ")))
                continue;
            ++rows;
            const QStringList values = line.mid(4).split(u'\t');
            const QString name = values.value(column("SAMPLE_NAME")).remove(u'"');
            ASSERT_TRUE(expected.contains(name)) << name.toStdString() << "\n" << dump.toStdString();
            const tessora::test::Lab stored{values.value(column("LAB_L")).toDouble(), values.value(column("LAB_A")).toDouble(),
                                            values.value(column("LAB_B")).toDouble()};
            const tessora::test::Lab truth = expected.value(name);
            if (tessora::test::DeltaEab(stored, truth) >= 1.0)
                for (const auto& event : sim->Transcript()) {
                    std::string line;
                    for (const std::string& word : event)
                        line += word + ' ';
                    std::fprintf(stderr, "transcript: %s\n", line.c_str());
                }
            EXPECT_LT(tessora::test::DeltaEab(stored, truth), 1.0)
                << name.toStdString() << ": " << stored[0] << "/" << stored[1] << "/" << stored[2] << " against " << truth[0]
                << "/" << truth[1] << "/" << truth[2];
        }
        EXPECT_EQ(rows, expected.size());
    }
    EXPECT_EQ(cgats, 4) << "the Lab, XYZ, density and spectral files of " << base.toStdString();
    int code = -1;
    const QString lint = run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"),
                                                         QStringLiteral(CXF3_SCHEMA), base + QStringLiteral(".cxf")}, &code);
    EXPECT_EQ(code, 0) << lint.toStdString();

    clickNext();
    ASSERT_TRUE(waitFor([&] { return onJobList(); }, 60000)) << "back on the job list";
}

} // namespace

TEST_P(SpotRoad, NewJobOverwrittenMeasuredReopenedAndMeasuredAgain)
{
    const Desktop& desktop = GetParam();
    ASSERT_EQ(QLocale().language(), QString::fromLatin1(desktop.language) == QLatin1String("C")
                                         ? QLocale::C
                                         : QLocale::codeToLanguage(QString::fromLatin1(desktop.language)))
        << "started in the locale of " << desktop.label;
    sim = std::make_unique<SimulatorProcess>(desktop.persona);
    ASSERT_TRUE(sim->Started());
    // At a table the operator lays the sheet and presses the unit's key when the table asks for it.
    if (desktop.persona[0] == 't') {
        ASSERT_EQ(sim->Control("operator 1"), "ok");
    }

    Settings::setValue(Settings::WizardMode, desktop.easy ? QStringLiteral("Easy") : QStringLiteral("Advanced"));
    window = shownMainWindowOnSimulator(sim->tcpPort);
    ASSERT_TRUE(window->statusTimer().isActive()) << "connected";
    ASSERT_EQ(window->easyMode(), desktop.easy);
    ASSERT_TRUE(Utils::GetDataFolder().startsWith(documents + u'/')) << Utils::GetDataFolder().toStdString();

    QTest::mouseClick(window->ui.buttonSpotMeasurement, Qt::LeftButton);
    wizard = dynamic_cast<JobListWizard*>(window->activeWizard());
    ASSERT_NE(wizard, nullptr);
    ASSERT_TRUE(waitFor([&] { return onJobList() && jobList(); }, 10000));
    shoot("jobs-list-empty.png");

    // A new job, then the same name again: the question, Yes, saved over it, no crash.
    const QString jobName = QStringLiteral("Проба Ä");
    saveNewJob(jobName, QStringLiteral("finalize-new-job.png"));
    saveNewJob(jobName, QStringLiteral("finalize-same-name.png"));
    EXPECT_TRUE(messages.contains(QStringLiteral("Job name already exists, do you want to overwrite?")))
        << messages.join(u'|').toStdString();
    const QString stored = wizard->getJobsManager()->job(jobName) ? wizard->getJobsManager()->job(jobName)->name : QString();
    ASSERT_EQ(stored, jobName) << "the job list holds the job";
    const ZudiruvTarget* conditions = wizard->getJobsManager()->job(jobName)->target;
    ASSERT_NE(conditions, nullptr);
    ASSERT_EQ(conditions->Illuminant, D50) << "a new job's illuminant";
    ASSERT_EQ(conditions->Observer, TwoDegrees) << "a new job's observer";
    shoot("jobs-list-job.png");

    // Measured (an uncalibrated unit is calibrated first: on the way, or after the question, answered Yes).
    ASSERT_NO_FATAL_FAILURE(openJob(jobName));
    shoot("manual-measure-empty.png");
    messages.clear();
    QMap<QString, tessora::test::Lab> spots;
    const QString cyrillic = QStringLiteral("Эталон_1");
    const QString latin = QStringLiteral("Probe_Gelb");
    spots[cyrillic] = measureSpot({1550, 1050, 2, 1}, cyrillic);
    spots[latin] = measureSpot({2550, 2050, 6, 5}, latin);
    shoot("manual-measure-two-spots.png");
    // The first spot as reference: the second's delta E and verdict are shown on the page too.
    if (auto* page = current<GStepManualMeasure>(); page && page->itemAt(0)) {
        QTest::mouseClick(page->itemAt(0)->form().setReference, Qt::LeftButton);
        shoot("manual-measure-reference.png");
    }
    ASSERT_NO_FATAL_FAILURE(finalizeAndCheck(jobName, spots, QStringLiteral("finalize-measured.png")));

    // Opened again and measured again: the new run's spot is saved alike.
    ASSERT_NO_FATAL_FAILURE(openJob(jobName));
    const QString second = QStringLiteral("Второй");
    const QMap<QString, tessora::test::Lab> again{{second, measureSpot({3550, 1050, 8, 2}, second)}};
    shoot("manual-measure-again.png");
    ASSERT_NO_FATAL_FAILURE(finalizeAndCheck(jobName, again, QStringLiteral("finalize-again.png")));
    shoot("jobs-list-after.png");
}

// Two spots measured, the unit killed and started again on its port, Connect on the page: the
// fields show where the restarted head stands, a spot measured there without typing and one typed
// are each the simulator's truth under the job's conditions, filed under the place the page shows.
class SpotRoadReconnected : public SpotRoad {};

TEST_P(SpotRoadReconnected, ReconnectedMidJobMeasuresRightWhereTheFieldsSay)
{
    const Desktop& desktop = GetParam();
    sim = tessora::test::simulatorOnAPortOfItsOwn(desktop.persona);
    ASSERT_TRUE(sim->Started());
    if (desktop.persona[0] == 't') {
        ASSERT_EQ(sim->Control("operator 1"), "ok");
    }
    Settings::setValue(Settings::WizardMode, desktop.easy ? QStringLiteral("Easy") : QStringLiteral("Advanced"));
    window = shownMainWindowOnSimulator(sim->tcpPort);
    ASSERT_TRUE(window->statusTimer().isActive()) << "connected";
    QTest::mouseClick(window->ui.buttonSpotMeasurement, Qt::LeftButton);
    wizard = dynamic_cast<JobListWizard*>(window->activeWizard());
    ASSERT_NE(wizard, nullptr);
    ASSERT_TRUE(waitFor([&] { return onJobList() && jobList(); }, 10000));

    const QString jobName = QStringLiteral("Wiederverbunden");
    ASSERT_NO_FATAL_FAILURE(saveNewJob(jobName, QStringLiteral("reconnect-new-job.png")));
    ASSERT_NO_FATAL_FAILURE(openJob(jobName));
    QMap<QString, tessora::test::Lab> spots;
    spots[QStringLiteral("Vorher_1")] = measureSpot({1550, 1050, 2, 1}, QStringLiteral("Vorher_1"));
    spots[QStringLiteral("Vorher_2")] = measureSpot({2550, 2050, 6, 5}, QStringLiteral("Vorher_2"));
    ASSERT_EQ(shownPosition(), QPoint(2550, 2050));

    // The unit dies; the program says so and offers Connect.
    const int port = sim->tcpPort;
    ::kill(sim->Pid(), SIGKILL);
    ::waitpid(sim->Pid(), nullptr, 0);
    sim.reset();
    ASSERT_TRUE(waitFor([&] { return !mainWindowConnected(*window) && window->ui.buttonConnect->isVisible(); }, 120000))
        << messages.join(u'|').toStdString();

    // Started again on its port, as the operator leaves it, and Connect clicked on the page.
    sim = std::make_unique<SimulatorProcess>(desktop.persona, port);
    ASSERT_TRUE(sim->Started());
    if (desktop.persona[0] == 't') {
        ASSERT_EQ(sim->Control("operator 1"), "ok");
    }
    QTest::mouseClick(window->ui.buttonConnect, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return mainWindowConnected(*window) && settledOn<GStepManualMeasure>(); }, 60000));
    shoot("manual-measure-reconnected.png");
    EXPECT_EQ(shownPosition(), headPosition()) << "the fields show where the restarted head stands";

    spots[QStringLiteral("Danach_hier")] = measureSpot({}, QStringLiteral("Danach_hier"), false);
    EXPECT_EQ(lastSpotPosition(), shownPosition());
    EXPECT_EQ(shownPosition(), headPosition());
    spots[QStringLiteral("Danach_getippt")] = measureSpot({1900, 2000, 0, 0}, QStringLiteral("Danach_getippt"));
    EXPECT_EQ(lastSpotPosition(), QPoint(1900, 2000));
    EXPECT_EQ(shownPosition(), headPosition());
    shoot("manual-measure-after-reconnect.png");
    ASSERT_NO_FATAL_FAILURE(finalizeAndCheck(jobName, spots, QStringLiteral("finalize-reconnected.png")));
}

INSTANTIATE_TEST_SUITE_P(Desktops, SpotRoad,
    ::testing::Values(Desktop{"C", "C", "Documents", true, "qmx-pvq"}, Desktop{"de_DE", "de", "Dokumente", true, "qmx-pvq"},
                      Desktop{"ru_RU", "ru", "Документы", true, "qmx-pvq"},
                      Desktop{"ru_RU_advanced", "ru", "Документы", false, "qmx-pvq"},
                      Desktop{"t50_ru_RU", "ru", "Документы", true, "t50"}, Desktop{"vq_de_DE", "de", "Dokumente", true, "vq"}),
    [](const ::testing::TestParamInfo<Desktop>& info) { return std::string(info.param.label); });

// The reconnect on the T50 table and on the pvq unit, each on a German desktop.
INSTANTIATE_TEST_SUITE_P(Desktops, SpotRoadReconnected,
    ::testing::Values(Desktop{"t50_de_DE", "de", "Dokumente", true, "t50"}, Desktop{"de_DE", "de", "Dokumente", true, "qmx-pvq"}),
    [](const ::testing::TestParamInfo<Desktop>& info) { return std::string(info.param.label); });

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    shots = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    QDir().mkpath(shots);
    return RUN_ALL_TESTS();
}
