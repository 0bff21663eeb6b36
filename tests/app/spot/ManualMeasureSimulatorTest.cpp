// The "Manual Measure" page against the instrument simulator: a command list on a QMX Pvq over TCP
// and over the COM port, spot mode on handheld and vq units, Measure, the head, eject and the
// transmission calibration. The simulator's transcript shows what reached the instrument.
#include "ManualMeasureFixture.h"

#include "spot/SpotTexts.h"

#include "wizard/InstrumentParking.h"

#include "jobs/Job.h"

#include "support/ChartTruth.h"
#include "support/SimulatorFixture.h"

#include "kandrel/calibration.h"
#include "kandrel/library.h"
#include "kandrel/link.h"
#include "kandrel/session.h"
#include "kandrel/settings.h"
#include "kandrel/target.h"
#include "kandrel/table.h"

#include <QDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

using tessora::test::SimulatorProcess;

std::string stripped(std::string c)
{
    for (const std::string end : {"\\r", "\r"})
        if (c.size() >= end.size() && c.compare(c.size() - end.size(), end.size(), end) == 0)
            c.erase(c.size() - end.size());
    return c;
}

class ManualMeasureOnSimulator : public ManualMeasureFixture {
protected:
    void TearDown() override
    {
        ManualMeasureFixture::TearDown();
        Zudiruv_Close();
        Zudiruv_InitLibrary_d(1);
    }

    void connect(const std::string& persona, bool overTcp = true)
    {
        sim = std::make_unique<SimulatorProcess>(persona);
        ASSERT_TRUE(sim->Started());
        if (overTcp) {
            Zudiruv_Set_s_nEnableSocket(1);
            ASSERT_EQ(Zudiruv_OpenTcpConnection("127.0.0.1", sim->tcpPort), 1);
            ASSERT_NE(Zudiruv_Init(0, 0), 0);
        } else {
            ::setenv("KANDREL_COM1", sim->ptyPath.c_str(), 1);
            Zudiruv_Set_s_nEnableSocket(0);
            ASSERT_EQ(Zudiruv_Init(1, 0), 1);
        }
        setHeadLowered(false);
    }

    // The commands since the last clear, without line ends and status polls.
    std::vector<std::string> commands()
    {
        std::vector<std::string> texts;
        for (const std::string& c : sim->Commands())
            if (!stripped(c).empty())
                texts.push_back(stripped(c));
        return texts;
    }

    int count(const std::string& command)
    {
        const auto all = commands();
        return int(std::count(all.begin(), all.end(), command));
    }

    tessora::test::Lab truthAt(int x, int y)
    {
        return tessora::test::TrueLab(tessora::test::Numbers(
            sim->Control("spectrum " + std::to_string(x) + " " + std::to_string(y))));
    }

    // The page entered on a unit in spot mode, its worker waiting for the operator.
    void enterSpotMode(const std::string& persona, const WizardInstrument& unit)
    {
        connect(persona);
        makePage(deviceLibrarySpotCalls(), unit);
        ASSERT_EQ(Zudiruv_Calibrate(), 1);
        ASSERT_EQ(sim->Control("clear"), "ok");
        page->enterStep();
        ASSERT_TRUE(page->spotModeRunning());
        EXPECT_TRUE(page->ui.groupBoxPositionOnPatch->isHidden());
        EXPECT_FALSE(page->ui.groupBoxCommandList->isVisibleTo(page));
        EXPECT_FALSE(page->ui.groupBoxCalibrate->isVisibleTo(page));
        EXPECT_EQ(count("AUTOPRINT=BINARY"), 1) << "spot mode on entry";
    }

    void leaveSpotMode()
    {
        const auto sent = commands();
        EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const std::string& c) {
            return c.rfind("GL=", 0) == 0 || c == "D" || (c.size() == 2 && c[0] == 'M');
        }), 0) << "no move or reading of the page's own";
        page->leaveStep();
        EXPECT_FALSE(page->spotModeRunning());
        EXPECT_EQ(count("AUTOPRINT=OFF"), 1);
    }

    std::unique_ptr<SimulatorProcess> sim;
};

class CommandListOnQmxPvq : public ManualMeasureOnSimulator, public ::testing::WithParamInterface<bool> {};

TEST_P(CommandListOnQmxPvq, MovesMeasuresAndNamesTheSpots)
{
    connect("qmx-pvq", GetParam());
    WizardInstrument pvq = connected();
    pvq.qmx = pvq.pvq = pvq.pvqOrQmxVqType = true;
    makePage(deviceLibrarySpotCalls(), pvq);
    ASSERT_EQ(Zudiruv_Calibrate(), 1);
    job->commandList = {";c", "DOWN", "PA100,200", "OBJECT_NAME=Left", "M", "PR50,0", "M", "UP"};
    page->enterStep();
    EXPECT_TRUE(page->ui.groupBoxCommandList->isVisibleTo(page));
    // Offsets that put the list's target coordinates on the chart: without them the head reads paper.
    const int offsetX = 1020;
    const int offsetY = 510;
    Zudiruv_Set_s_nXYTablePositionOffsetX(offsetX);
    Zudiruv_Set_s_nXYTablePositionOffsetY(offsetY);
    ASSERT_EQ(sim->Control("clear"), "ok");

    page->startCmdListExecution();
    ASSERT_TRUE(waitFor([&] { return !page->commandInterpreter().isRunning() && !wizard->stepBusy; }, 60000));
    EXPECT_EQ(page->commandInterpreter().state, 1) << page->commandInterpreter().errorText.toStdString();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();

    // What reached the instrument, in order: the head, the move, the reference out of the beam and
    // the reading, the relative move, again, the head up.
    std::vector<std::string> seen;
    for (const auto& e : sim->Transcript()) {
        if (e.size() > 2 && e[0] == "cmd" && !stripped(e[2]).empty())
            seen.push_back(stripped(e[2]));
        else if (!e.empty() && e[0] == "reading")
            seen.push_back("reading");
    }
    std::string all;
    for (const auto& s : seen)
        all += s + " | ";
    const auto find = [&](auto from, const std::string& prefix) {
        return std::find_if(from, seen.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
    };
    auto at = find(seen.begin(), "D");
    ASSERT_NE(at, seen.end()) << all;
    for (const std::string step : {"GL=PA1120,710", "GC5", "reading", "GL=PA1170,710", "GC5", "reading", "U"}) {
        at = find(at, step);
        ASSERT_NE(at, seen.end()) << step << " in " << all;
    }
    ASSERT_EQ(Zudiruv_get_xpos(), 150 + offsetX);

    ASSERT_EQ(page->spotList().size(), 2u);
    const ZudiruvData& left = *page->spotList()[0];
    const ZudiruvData& second = *page->spotList()[1];
    EXPECT_EQ(SpotTexts::name(left), "Left");
    EXPECT_EQ(SpotTexts::name(second), "Sample_1");
    EXPECT_EQ(left.Position_X, 100);
    EXPECT_EQ(left.Position_Y, 200);
    EXPECT_EQ(second.Position_X, 150);
    EXPECT_EQ(second.Position_Y, 200);
    EXPECT_LT(tessora::test::DeltaEab(tessora::test::LabOf(left), truthAt(100 + offsetX, 200 + offsetY)), 1.0);
    EXPECT_LT(tessora::test::DeltaEab(tessora::test::LabOf(second), truthAt(150 + offsetX, 200 + offsetY)), 1.0);
    EXPECT_FALSE(headLowered());
}

INSTANTIATE_TEST_SUITE_P(Transports, CommandListOnQmxPvq, ::testing::Bool(),
    [](const auto& info) { return std::string(info.param ? "tcp" : "pty"); });

// The operator takes readings of three chart patches at the unit; each becomes a spot of its own
// colour, and the page's keys start nothing in the library meanwhile.
TEST_F(ManualMeasureOnSimulator, SpotModeOnHandheldTurnsReadingsIntoSpots)
{
    WizardInstrument nox = connected();
    nox.nox = true;
    enterSpotMode("nox", nox);

    const std::vector<std::pair<int, int>> patches{{2, 3}, {7, 1}, {4, 8}};
    std::size_t pushed = 0;
    QTimer operatorHand;
    operatorHand.setInterval(50);
    // The library asks the unit for its calibration tag ("GCT") right before it waits for the
    // operator's reading: a reading taken before the library has acknowledged that answer would be
    // read as the answer.
    const auto unitWaits = [&] {
        std::size_t answered = 0;
        bool asked = false;
        for (const auto& e : sim->Transcript()) {
            if (e.size() > 2 && e[0] == "cmd")
                asked = stripped(e[2]) == "GCT";
            else if (asked && !e.empty() && e[0] == "ack") {
                ++answered;
                asked = false;
            }
        }
        return answered > pushed;
    };
    QObject::connect(&operatorHand, &QTimer::timeout, [&] {
        if (pushed < patches.size() && unitWaits()) {
            const auto [column, row] = patches[pushed++];
            EXPECT_EQ(sim->Control("spot " + std::to_string(column) + " " + std::to_string(row)), "ok");
        }
        // Keys and Measure while the worker waits in the library.
        EXPECT_FALSE(page->keyPressed(Qt::Key_Return));
        EXPECT_FALSE(page->keyPressed(4));
        page->Measure();
    });
    operatorHand.start();
    ASSERT_TRUE(waitFor([&] { return page->spotList().size() == patches.size(); }, 30000)) << page->spotList().size();
    operatorHand.stop();

    for (std::size_t i = 0; i < patches.size(); ++i) {
        const auto truth = tessora::test::ChartPatchLab(*sim, patches[i].first, patches[i].second);
        EXPECT_LT(tessora::test::DeltaEab(tessora::test::LabOf(*page->spotList()[i]), truth), 0.5) << "spot " << i;
        EXPECT_EQ(SpotTexts::name(*page->spotList()[i]), QStringLiteral("Sample_%1").arg(i + 1));
    }
    leaveSpotMode();
}

// The vq unit gives no sign that the library listens (it drops what came before), so the operator
// repeats the reading until one arrives; every spot is that patch.
TEST_F(ManualMeasureOnSimulator, SpotModeOnVqUnitTurnsReadingsIntoSpots)
{
    WizardInstrument vq = connected();
    vq.vqSpectralUnit = true;
    enterSpotMode("vq", vq);
    QTimer operatorHand;
    operatorHand.setInterval(50);
    QObject::connect(&operatorHand, &QTimer::timeout, [&] {
        EXPECT_EQ(sim->Control("spot 6 2"), "ok");
        EXPECT_FALSE(page->keyPressed(Qt::Key_Return));
    });
    operatorHand.start();
    ASSERT_TRUE(waitFor([&] { return !page->spotList().empty(); }, 30000));
    operatorHand.stop();
    const auto truth = tessora::test::ChartPatchLab(*sim, 6, 2);
    for (const auto& spot : page->spotList())
        EXPECT_LT(tessora::test::DeltaEab(tessora::test::LabOf(*spot), truth), 0.5);
    leaveSpotMode();
}


// A D50/2 degree job measured on a session left at D65/10 degrees (another job's, or the
// instrument's own): every unit family gives the job's colours, and the panel shows them so.
struct ColourFamily {
    const char* persona;
    bool spotMode; // readings are taken at the unit
};

class JobColourConditions : public ManualMeasureOnSimulator, public ::testing::WithParamInterface<ColourFamily> {};

TEST_P(JobColourConditions, SpotsAreInTheJobsIlluminantAndObserver)
{
    const ColourFamily family = GetParam();
    connect(family.persona);
    WizardInstrument unit = connected();
    const std::string persona = family.persona;
    unit.vqSpectralUnit = persona == "vq";
    unit.qmx = unit.pvq = unit.pvqOrQmxVqType = persona == "qmx-pvq";
    makePage(deviceLibrarySpotCalls(), unit);
    ASSERT_EQ(Zudiruv_Calibrate(), 1);
    constexpr int D65 = 2, D50 = 3, TwoDegrees = 0, TenDegrees = 1;
    Zudiruv_Set_s_nIlluminant(D65);
    Zudiruv_Set_s_nObserver(TenDegrees);
    job->target->Illuminant = D50;
    job->target->Observer = TwoDegrees;
    page->enterStep();

    tessora::test::Lab truth{};
    if (family.spotMode) {
        QTimer operatorHand;
        operatorHand.setInterval(50);
        QObject::connect(&operatorHand, &QTimer::timeout, [&] { EXPECT_EQ(sim->Control("spot 6 2"), "ok"); });
        operatorHand.start();
        ASSERT_TRUE(waitFor([&] { return !page->spotList().empty(); }, 30000));
        operatorHand.stop();
        page->leaveStep();
        Zudiruv_Set_s_nIlluminant(D50);
        Zudiruv_Set_s_nObserver(TwoDegrees);
        truth = tessora::test::ChartPatchLab(*sim, 6, 2);
    } else {
        Zudiruv_Set_s_nXYTablePositionOffsetX(0);
        Zudiruv_Set_s_nXYTablePositionOffsetY(0);
        ASSERT_EQ(Zudiruv_moveabsxy(1550, 1050), 1);
        page->Measure();
        ASSERT_EQ(page->spotList().size(), 1u);
        Zudiruv_Set_s_nIlluminant(D50);
        Zudiruv_Set_s_nObserver(TwoDegrees);
        truth = truthAt(1550, 1050);
    }
    const tessora::test::Lab measured = tessora::test::LabOf(*page->spotList().front());
    EXPECT_LT(tessora::test::DeltaEab(measured, truth), 1.0)
        << measured[0] << "/" << measured[1] << "/" << measured[2] << " against " << truth[0] << "/" << truth[1] << "/"
        << truth[2];
}

INSTANTIATE_TEST_SUITE_P(Families, JobColourConditions,
    ::testing::Values(ColourFamily{"qmx-pvq", false}, ColourFamily{"t50", false}, ColourFamily{"vq", true}),
    [](const auto& info) {
        std::string name = info.param.persona;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// A T50 that was never calibrated: Measure asks to calibrate first. No reads nothing; Yes
// calibrates, and the reading is then the patch's colour.
TEST_F(ManualMeasureOnSimulator, MeasureWithoutAWhiteCalibrationAsksToCalibrateFirst)
{
    connect("t50");
    makePage(deviceLibrarySpotCalls(), connected());
    page->enterStep();
    Zudiruv_Set_s_nXYTablePositionOffsetX(0);
    Zudiruv_Set_s_nXYTablePositionOffsetY(0);
    ASSERT_EQ(Zudiruv_moveabsxy(1550, 1050), 1);
    ASSERT_EQ(sim->Control("clear"), "ok");
    const QString question = QStringLiteral("The instrument has no valid white calibration: a reading now would give "
                                            "wrong colours.\nDo you want to calibrate it now?");

    answer = QMessageBox::No;
    page->Measure();
    EXPECT_EQ(boxes, QStringList{question});
    EXPECT_TRUE(page->spotList().empty());
    for (const auto& e : sim->Transcript())
        EXPECT_FALSE(!e.empty() && e[0] == "reading") << "nothing read";
    EXPECT_FALSE(wizard->stepBusy);

    boxes.clear();
    answer = QMessageBox::Yes;
    page->Measure();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0], question);
    EXPECT_EQ(boxes[1], QStringLiteral("The calibration has finished successfully."));
    ASSERT_EQ(page->spotList().size(), 1u);
    EXPECT_LT(tessora::test::DeltaEab(tessora::test::LabOf(*page->spotList().front()), truthAt(1550, 1050)), 1.0);

    boxes.clear();
    page->Measure();
    EXPECT_TRUE(boxes.isEmpty()) << "calibrated once, asked once";
    EXPECT_EQ(page->spotList().size(), 2u);
}

// A record filled from job text for a moment (a settings page's scratch copy, a job read while the
// list is scanned) does not choose how the unit is calibrated once it is given back: it may be gone
// by then. The scratch record, given back as every such record is, keeps saying "translucency,
// exposure 0" here as freed memory may; the white is still taken the standard way, with the unit's
// own exposure, and a spot read then has its colour.
TEST_F(ManualMeasureOnSimulator, ARecordParsedForAMomentDoesNotChooseTheCalibration)
{
    connect("qmx-pvq");
    WizardInstrument unit = connected();
    unit.qmx = unit.pvq = unit.pvqOrQmxVqType = true;
    makePage(deviceLibrarySpotCalls(), unit);
    auto scratch = std::make_unique<ZudiruvTarget>();
    ASSERT_EQ(Zudiruv_ParseFile(scratch.get(), nullptr), 1);
    scratch->Translucency_Mode = 1;
    scratch->Translucency_IntTime = 0;
    Zudiruv_FreeTarget(scratch.get());
    ASSERT_EQ(sim->Control("clear"), "ok");
    ASSERT_EQ(Zudiruv_Calibrate(), 1);
    EXPECT_EQ(count("V1=0"), 0) << "no exposure of 0 set for the white";
    page->enterStep();
    Zudiruv_Set_s_nXYTablePositionOffsetX(0);
    Zudiruv_Set_s_nXYTablePositionOffsetY(0);
    ASSERT_EQ(Zudiruv_moveabsxy(1550, 1050), 1);
    page->Measure();
    ASSERT_EQ(page->spotList().size(), 1u);
    EXPECT_LT(tessora::test::DeltaEab(tessora::test::LabOf(*page->spotList().front()), truthAt(1550, 1050)), 1.0);
}

// A new job's record is made the device's current target; once the job gives its record back (the
// job deleted, or given another record) the record must not choose how the unit is calibrated: the
// block is gone, and what lies there may say "translucency, exposure 0", as these records do.
TEST_F(ManualMeasureOnSimulator, ARecordAJobGaveBackDoesNotChooseTheCalibration)
{
    connect("t50");
    for (const bool deleted : {true, false}) {
        SCOPED_TRACE(deleted ? "job deleted" : "record replaced");
        auto job = std::make_unique<Job>(QDir::tempPath());
        job->createDefaultTarget();
        ASSERT_NE(job->target, nullptr);
        job->target->Translucency_Mode = 1;
        job->target->Translucency_IntTime = 0;
        Zudiruv_UpdateTargetData(job->target);
        if (deleted)
            job.reset();
        else
            job->setTarget(Job::allocateTarget());
        ASSERT_EQ(sim->Control("clear"), "ok");
        EXPECT_EQ(Zudiruv_Calibrate(), 1);
        EXPECT_EQ(count("V1=0"), 0) << "no exposure of 0 set for the white";
    }
}

// A reading no sample can give (a white lost on the way, a block that parsed but was garbled) is
// not stored, and the user is told.
TEST_F(ManualMeasureOnSimulator, AnImpossibleReadingIsNotStored)
{
    connect("t50");
    makePage(deviceLibrarySpotCalls(), connected());
    page->enterStep();
    auto wild = QSharedPointer<ZudiruvData>::create();
    wild->Measured = 1;
    wild->Lab_L = 1379.5;
    for (double& factor : wild->Spectrum)
        factor = 27.6;
    page->addNewSpotMeasurement(0, 0, QString(), wild);
    EXPECT_TRUE(page->spotList().empty());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("L* 1379.5"))) << boxes[0].toStdString();
    EXPECT_FALSE(wizard->job->spotMeasurementsPending);
}

// A T50 without a position query: after Insert Target stepped the head back from the sheet's edge,
// the fields show where the head stands, and Measure reads the colour under the place they name.
TEST_F(ManualMeasureOnSimulator, AfterInsertTargetTheFieldsShowTheHeadAndMeasureReadsThere)
{
    connect("t50");
    ASSERT_EQ(sim->Control("operator 1"), "ok");
    makePage(deviceLibrarySpotCalls(), connected());
    page->enterStep();
    ASSERT_EQ(Zudiruv_Calibrate(), 1);
    page->InsertTarget();
    int headX = -1, headY = -1;
    const std::string mechanics = sim->Control("mechanics");
    ASSERT_EQ(std::sscanf(mechanics.c_str(), "head=%*s light=%*d x=%d y=%d", &headX, &headY), 2) << mechanics;
    EXPECT_EQ(page->ui.spinBoxXValue->value(), headX);
    EXPECT_EQ(page->ui.spinBoxYValue->value(), headY);
    EXPECT_EQ(page->ui.verticalScrollBar->maximum() - page->ui.verticalScrollBar->value(), headY);

    page->Measure();
    ASSERT_EQ(page->spotList().size(), 1u);
    const ZudiruvData& spot = *page->spotList().front();
    EXPECT_EQ(spot.Position_X, headX);
    EXPECT_EQ(spot.Position_Y, headY);
    const tessora::test::Lab truth = truthAt(headX + Zudiruv_Get_s_nXYTablePositionOffsetX(),
                                             headY + Zudiruv_Get_s_nXYTablePositionOffsetY());
    EXPECT_LT(tessora::test::DeltaEab(tessora::test::LabOf(spot), truth), 1.0)
        << tessora::test::LabOf(spot)[0] << " against " << truth[0];
}

TEST_F(ManualMeasureOnSimulator, MeasureOnQmxLowersTheHeadOnceAndLeavesItDown)
{
    connect("qmx");
    WizardInstrument qmx = connected();
    qmx.qmx = true;
    makePage(deviceLibrarySpotCalls(), qmx);
    page->enterStep();
    // The bars span the table less its position offsets.
    EXPECT_EQ(page->ui.horizontalScrollBar->maximum(),
              Zudiruv_Get_s_nXYTableMaxX() - Zudiruv_Get_s_nXYTablePositionOffsetX());
    EXPECT_EQ(page->ui.pushButtonMeasuringHead->text(), "Move head down");
    ASSERT_EQ(Zudiruv_Calibrate(), 1);
    setHeadLowered(false);
    ASSERT_EQ(sim->Control("clear"), "ok");
    page->Measure();
    page->Measure();
    EXPECT_EQ(count("D"), 1);
    EXPECT_EQ(count("U"), 0);
    EXPECT_TRUE(headLowered());
    EXPECT_EQ(page->ui.pushButtonMeasuringHead->text(), "Move head up");
    EXPECT_EQ(page->spotList().size(), 2u);
    EXPECT_EQ(count("GC5"), 0) << "only a pvq unit takes its reference out first";
}

// The vertical bar shows Y upside down: Down raises the bar's value and lowers Y.
TEST_F(ManualMeasureOnSimulator, KeysMoveTheT100TableAlongTheBars)
{
    connect("t100");
    makePage(deviceLibrarySpotCalls(), connected());
    page->enterStep();
    const int maxX = Zudiruv_Get_s_nXYTableMaxX();
    const int maxY = Zudiruv_Get_s_nXYTableMaxY();
    EXPECT_EQ(page->ui.horizontalScrollBar->maximum(), maxX);
    EXPECT_EQ(page->ui.verticalScrollBar->maximum(), maxY);
    ASSERT_EQ(Zudiruv_moveabsxy(500, 600), 1);
    page->setXYControlsPos(500, 600);
    ASSERT_EQ(sim->Control("clear"), "ok");

    EXPECT_TRUE(page->keyPressed(2));
    EXPECT_EQ(Zudiruv_get_ypos(), 595);
    EXPECT_EQ(page->ui.spinBoxYValue->value(), 595);
    EXPECT_TRUE(page->keyPressed(4));
    EXPECT_EQ(Zudiruv_get_xpos(), 505);
    // The bar's own arrow that raises its value moves the head up in Y, as its picture shows.
    page->ui.verticalScrollBar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(Zudiruv_get_ypos(), 595 + page->ui.verticalScrollBar->singleStep());
    EXPECT_FALSE(page->keyPressed(Qt::Key_Escape));
}

TEST_F(ManualMeasureOnSimulator, T40ReturnsItsSheetHomeWhateverThePosition)
{
    connect("t40");
    makePage(deviceLibrarySpotCalls(), connected());
    page->enterStep();
    const int home = Zudiruv_Get_s_nXYTableHomeX();
    ASSERT_EQ(Zudiruv_moveabsxy(300, 400), 1);
    ASSERT_EQ(sim->Control("clear"), "ok");
    page->moveTo(1234, 567);
    auto sent = commands();
    sent.erase(std::remove(sent.begin(), sent.end(), "GXY"), sent.end()); // position queries
    EXPECT_EQ(sent, (std::vector<std::string>{"GL=PR-300,0", "GL=PR" + std::to_string(home) + ",0"}));
}

TEST_F(ManualMeasureOnSimulator, EjectOnPivraStopsWhileTheKeyStaysHeld)
{
    connect("pivra");
    WizardInstrument pivra = connected();
    pivra.pivra = true;
    makePage(deviceLibrarySpotCalls(), pivra);
    page->enterStep();
    EXPECT_EQ(page->ui.verticalScrollBar->maximum(), 3000);
    ASSERT_EQ(sim->Control("clear"), "ok");
    ASSERT_EQ(sim->Control("key 1"), "ok");
    page->EjectTarget();
    EXPECT_EQ(count("RESET"), 11);
    EXPECT_TRUE(page->ui.pushButtonInsertTarget->isVisibleTo(page));
}

TEST_F(ManualMeasureOnSimulator, TransmissionCalibrationAsksFirst)
{
    connect("t100");
    makePage(deviceLibrarySpotCalls(), connected());
    job->measuringMode = 0;
    page->enterStep();
    ASSERT_EQ(sim->Control("clear"), "ok");
    answer = QMessageBox::Cancel;
    page->AbsoluteCalibration();
    EXPECT_EQ(boxes, QStringList{"Please remove the target with the sample holder and press <OK> to continue."});
    EXPECT_TRUE(commands().empty());
    EXPECT_FALSE(wizard->stepBusy);

    boxes.clear();
    answer = QMessageBox::Ok;
    page->AbsoluteCalibration();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[1], "The calibration has finished successfully.");
    EXPECT_FALSE(commands().empty());
}

} // namespace
