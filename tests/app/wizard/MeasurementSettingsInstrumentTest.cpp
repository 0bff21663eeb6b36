// The measurement-settings page against the simulator's personas and against the instrument types
// chosen with nothing connected: which controls show and which are checked, for chart, output-control
// and spot jobs; the camera positioning options by unit firmware; the high-speed calibration value.
#include "../TestHome.h"
#include "MeasurementSettingsFixture.h"

#include "foundation/PromptService.h"
#include "mainwindow/InstrumentConnection.h"

#include "support/SimulatorFixture.h"

#include <QDir>
#include <QElapsedTimer>

#include <memory>

#include "kandrel/library.h"

namespace {

// The page's state in tokens: a token is listed when its control shows. P, Mo, C: the positioning,
// mode and calibration groups; M1, M3, Mu: the conditions M1, M3 and M0-M1-M2; Au, A2, A6, A8, Ma:
// the apertures (only while their group shows); R, N: target recognition and autopositioning
// without lines (only while the positioning group shows); DV, SL: the display-values and spot-
// library groups; T: transmission. Then the checked condition and aperture.
QString pageState(const Ui::StepMeasurementSettings& ui)
{
    QStringList tokens;
    const auto add = [&](const char* token, const QWidget* widget) {
        if (!widget->isHidden())
            tokens << QString::fromLatin1(token);
    };
    add("P", ui.groupBoxAutoposition);
    add("Mo", ui.groupBoxMode);
    add("C", ui.groupBoxCalibrationMode);
    add("M1", ui.pushButtonConditionM1);
    add("M3", ui.pushButtonConditionM3);
    add("Mu", ui.pushButtonMultiMeasurementCondition);
    if (!ui.groupBoxMeasuringAperture->isHidden()) {
        add("Au", ui.btnApertureAutomatic);
        add("A2", ui.btnAperture2);
        add("A6", ui.btnAperture6);
        add("A8", ui.btnAperture8);
        add("Ma", ui.btnApertureManual);
    }
    if (!ui.groupBoxAutoposition->isHidden()) {
        add("R", ui.radioBtnTargetRecognition);
        add("N", ui.radioBtnAutopositioningNoLines);
    }
    add("DV", ui.groupBoxDisplayValues);
    add("SL", ui.groupBoxSpotLib);
    add("T", ui.pushButtonTransmission);
    const QAbstractButton* conditions[] = {ui.pushButtonConditionM0, ui.pushButtonConditionM1, ui.pushButtonConditionM2,
                                           ui.pushButtonConditionM3, ui.pushButtonMultiMeasurementCondition};
    const char* conditionNames[] = {"M0", "M1", "M2", "M3", "Mu"};
    for (int i = 0; i < 5; ++i)
        if (conditions[i]->isChecked())
            tokens << QStringLiteral("|") + QString::fromLatin1(conditionNames[i]);
    const QAbstractButton* apertures[] = {ui.btnApertureAutomatic, ui.btnAperture2, ui.btnAperture6, ui.btnAperture8,
                                          ui.btnApertureManual};
    const char* apertureNames[] = {"Au", "A2", "A6", "A8", "Ma"};
    for (int i = 0; i < 5; ++i)
        if (apertures[i]->isChecked())
            tokens << QStringLiteral("|") + QString::fromLatin1(apertureNames[i]);
    return tokens.join(QLatin1Char(' '));
}

struct Row {
    const char* who; // persona, or "type:<display name>" with nothing connected
    int kind;
    const char* state;
};

bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class MeasurementSettingsInstrumentTest : public TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        host = std::make_unique<SettingsHost>();
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            boxes << m.text;
            return QMessageBox::Ok;
        });
        host->live = true;
        host->resize(1300, 1000);
    }
    void TearDown() override
    {
        PromptService::setAnswerer({});
        delete currentInstrumentConnection;
        currentInstrumentConnection = nullptr;
    }

    // Connects to the simulator over TCP as the program does, without a main window.
    bool connect(tessora::test::SimulatorProcess& sim)
    {
        createInstrumentConnection(nullptr);
        currentInstrumentConnection->ipAddress = QStringLiteral("127.0.0.1");
        currentInstrumentConnection->tcpPort = QString::number(sim.tcpPort);
        QObject::connect(currentInstrumentConnection, &InstrumentConnection::instrumentConnectionEnd, [this] { ended = true; });
        startInstrumentConnection(false);
        return waitFor([this] { return ended; }, 60000) && currentInstrumentConnection->connected;
    }

    // Enters a new page of the kind and gives its state after the instrument rules.
    QString stateFor(int kind, const QString& shotName)
    {
        MeasurementSettingsHostWizard wizard(host.get(), kind);
        host->stack->setCurrentWidget(&wizard);
        wizard.steps->setCurrentIndex(1);
        wizard.page()->applyInstrumentRules();
        const QString state = pageState(wizard.ui());
        const QByteArray folder = qgetenv("TESSORA_SCREENSHOTS");
        if (!folder.isEmpty()) {
            host->show();
            QCoreApplication::processEvents();
            host->grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + shotName + QStringLiteral(".png"));
        }
        return state;
    }

    void checkRows(const char* who, std::initializer_list<Row> rows)
    {
        for (const Row& row : rows) {
            if (QLatin1String(row.who) != QLatin1String(who))
                continue;
            const QString name = QString::fromLatin1(who).remove(QStringLiteral("type:")).replace(QLatin1Char(' '), QLatin1Char('_'))
                                 + QStringLiteral("-kind") + QString::number(row.kind);
            EXPECT_EQ(stateFor(row.kind, name).toStdString(), row.state) << who << " kind " << row.kind;
        }
    }

    std::unique_ptr<SettingsHost> host;
    QStringList boxes;
    bool ended = false;
};

// Expected by the instrument table of the page, first matching row: the vq spectral unit; the
// handheld units; the Pivra vq; the Pivra; every other connected instrument (QMX, pvq, QMX S2); then
// with nothing connected the Nox and Nox Quillor types, the Pivra S2 type, and every other type.
const std::initializer_list<Row> kRows = {
    {"vq", 3, "M1 M3 Mu Au A2 A6 A8 |M0 |A6"},
    {"vq", 4, "M1 M3 Mu Au A2 A6 A8 |M0 |A6"},
    {"vq", 2, "M1 M3 Mu Au A2 A6 A8 DV |M0 |A6"},
    {"nox", 3, "M1 A6 |M0 |A6"},
    {"nox", 4, "M1 A6 |M0 |A6"},
    {"nox", 2, "M1 A6 |M0 |A6"},
    {"nox-quillor", 3, "M1 A2 |M0 |A2"},
    {"nox-quillor", 4, "M1 A2 |M0 |A2"},
    {"nox-quillor", 2, "M1 A2 |M0 |A2"},
    {"pivra-vq", 3, "P M1 A2 T |M1 |A2"},
    {"pivra-vq", 4, "P M1 A2 T |M1 |A2"},
    {"pivra-vq", 2, "M1 A2 DV T |M1 |A2"},
    {"pivra", 3, "P C M3 A2 |M0 |A2"},
    {"pivra", 4, "P C M3 A2 |M0 |A2"},
    {"pivra", 2, "M3 A2 DV |M0 |A2"},
    {"qmx", 3, "P Mo C M3 Au A2 A6 Ma |M0 |Au"},
    {"qmx", 4, "P Mo C M3 Au A2 A6 Ma |M0 |Au"},
    {"qmx", 2, "M3 A2 A6 DV |M0 |Au"},
    {"qmx-s2-ktx", 3, "P Mo C M3 Au A6 A8 Ma |M0 |Au"},
    {"qmx-s2-ktx", 4, "P Mo C M3 Au A6 A8 Ma |M0 |Au"},
    {"qmx-s2-ktx", 2, "M3 A6 A8 DV |M0 |Au"},
    {"qmx-pvq", 3, "P Mo M1 M3 Mu Au A2 A6 A8 R N |M1 |Au"},
    {"qmx-pvq", 4, "P Mo M1 M3 Au A2 A6 A8 R N |M1 |Au"},
    {"qmx-pvq", 2, "M1 M3 Mu A2 A6 A8 DV |M1 |Au"},
    {"type:Zudiruvnox", 3, "M1 A6 |M0 |A6"},
    {"type:Zudiruvnox", 4, "M1 A6 |M0 |A6"},
    {"type:Zudiruvnox", 2, "M1 A6 |M0 |A6"},
    {"type:Zudiruvnox Quillor", 3, "M1 A2 |M0 |A2"},
    {"type:Zudiruvnox Quillor", 2, "M1 A2 |M0 |A2"},
    {"type:Zudiruv Pivra S2", 3, "P C M3 T |M0 |Au"},
    {"type:Zudiruv Pivra S2", 4, "P C M3 T |M0 |Au"},
    {"type:Zudiruv Pivra S2", 2, "M3 DV T |M0 |Au"},
    {"type:Zudiruv QMX", 3, "P Mo C M3 Au A2 A6 A8 Ma T |M0 |Au"},
    {"type:Zudiruv QMX", 4, "P Mo C M3 Au A2 A6 A8 Ma T |M0 |Au"},
    {"type:Zudiruv QMX", 2, "M3 A2 A6 A8 DV T |M0 |Au"},
    {"type:Zudiruv QMX vq", 3, "P Mo M1 M3 Mu Au A2 A6 A8 R N T |M1 |Au"},
    {"type:Zudiruv QMX vq", 4, "P Mo M1 M3 Au A2 A6 A8 R N T |M1 |Au"},
    {"type:Zudiruv QMX vq", 2, "M1 M3 Mu A2 A6 A8 DV T |M1 |Au"},
    {"type:", 3, "P Mo M1 M3 Mu Au A2 A6 A8 T |M1 |Au"},
    {"type:", 4, "P Mo M1 M3 Au A2 A6 A8 T |M1 |Au"},
    {"type:", 2, "M1 M3 Mu A2 A6 A8 DV T |M1 |Au"},
};

class PersonaRows : public MeasurementSettingsInstrumentTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PersonaRows, ShownAndCheckedControlsFollowTheInstrumentTable)
{
    tessora::test::SimulatorProcess sim(GetParam());
    ASSERT_TRUE(sim.Started());
    ASSERT_TRUE(connect(sim)) << GetParam();
    checkRows(GetParam(), kRows);
}

INSTANTIATE_TEST_SUITE_P(Personas, PersonaRows,
                         ::testing::Values("vq", "nox", "nox-quillor", "pivra-vq", "pivra", "qmx", "qmx-s2-ktx", "qmx-pvq"));

class TypeRows : public MeasurementSettingsInstrumentTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(TypeRows, ShownAndCheckedControlsFollowTheChosenType)
{
    createInstrumentConnection(nullptr);
    currentInstrumentConnection->instrumentTypeName = QString::fromLatin1(GetParam());
    checkRows((std::string("type:") + GetParam()).c_str(), kRows);
}

INSTANTIATE_TEST_SUITE_P(Types, TypeRows,
                         ::testing::Values("Zudiruvnox", "Zudiruvnox Quillor", "Zudiruv Pivra S2", "Zudiruv QMX",
                                           "Zudiruv QMX vq", ""));

// The camera's positioning options of a pvq unit follow its units' firmware.
TEST_F(MeasurementSettingsInstrumentTest, PvqPositioningOptionsFollowTheUnitFirmware)
{
    const struct {
        const char* persona;
        bool enabled;
        const char* hint;
        bool multiCondition;
    } rows[] = {
        {"qmx-pvq-630", false, "Please update firmware to use this option.", false},
        {"qmx-pvq-nosensing", false, "Please attach sensing unit to use this option.", true},
        {"qmx-pvq-631", true, "", true},
    };
    for (const auto& row : rows) {
        tessora::test::SimulatorProcess sim(row.persona);
        ASSERT_TRUE(sim.Started());
        ended = false;
        ASSERT_TRUE(connect(sim)) << row.persona;
        MeasurementSettingsHostWizard wizard(host.get(), 3);
        wizard.steps->setCurrentIndex(1);
        wizard.target().Use_AutoRecognition = 1;
        boxes.clear();
        wizard.page()->enterStep();
        const auto& ui = wizard.ui();
        EXPECT_EQ(ui.radioBtnTargetRecognition->isEnabled(), row.enabled) << row.persona;
        EXPECT_EQ(ui.radioBtnAutopositioningNoLines->isEnabled(), row.enabled) << row.persona;
        EXPECT_EQ(ui.labelPositioningNote->isHidden(), row.enabled) << row.persona;
        EXPECT_EQ(ui.labelTargetRecognitionNotSupported->isHidden(), row.enabled) << row.persona;
        EXPECT_EQ(ui.labelAutoposNotSupported->isHidden(), row.enabled) << row.persona;
        EXPECT_EQ(ui.labelTargetRecognitionNotSupportedHint->isHidden(), row.enabled) << row.persona;
        if (!row.enabled) {
            EXPECT_EQ(ui.labelTargetRecognitionNotSupportedHint->text(), QString::fromLatin1(row.hint));
            EXPECT_EQ(ui.labelAutoposNotSupportedHint->text(), QString::fromLatin1(row.hint));
            // The job asked for recognition: the reason is shown and manual positioning chosen.
            EXPECT_EQ(boxes, QStringList{QString::fromLatin1(row.hint)}) << row.persona;
            EXPECT_TRUE(ui.radioBtnManualPositioning->isChecked());
        } else {
            EXPECT_TRUE(boxes.isEmpty());
            EXPECT_TRUE(ui.radioBtnTargetRecognition->isChecked());
        }
        // Below spectral unit 6.95 the three conditions in one pass wait for a firmware update.
        EXPECT_EQ(ui.labelMultiMeasurementCondition->text().contains(QLatin1String("update firmware")), !row.multiCondition)
            << row.persona;
        const QByteArray folder = qgetenv("TESSORA_SCREENSHOTS");
        if (!folder.isEmpty()) {
            host->stack->setCurrentWidget(&wizard);
            host->show();
            QCoreApplication::processEvents();
            host->grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QString::fromLatin1(row.persona) + QStringLiteral(".png"));
        }
        delete currentInstrumentConnection;
        currentInstrumentConnection = nullptr;
    }
}

// High speed writes the table's calibration frequency of the model.
TEST_F(MeasurementSettingsInstrumentTest, HighSpeedStoresTheModelsCalibrationFrequency)
{
    for (auto [persona, frequency] : {std::pair{"t40", 10}, std::pair{"pivra", 10}, std::pair{"qmx", 1000}}) {
        tessora::test::SimulatorProcess sim(persona);
        ASSERT_TRUE(sim.Started());
        ended = false;
        ASSERT_TRUE(connect(sim)) << persona;
        MeasurementSettingsHostWizard wizard(host.get(), 3);
        wizard.target().Patches_X = wizard.target().Patches_Y = 8;
        wizard.target().Target_Size_X = wizard.target().Target_Size_Y = 100.0;
        wizard.page()->enterStep();
        wizard.ui().pushButtonHighSpeed->setChecked(true);
        wizard.page()->leaveStep();
        EXPECT_TRUE(wizard.page()->accepted) << persona << ": " << boxes.join(" | ").toStdString();
        EXPECT_EQ(wizard.target().Calibration_Frequency, frequency) << persona;
        wizard.ui().pushButtonHighAccuracy->setChecked(true);
        wizard.page()->leaveStep();
        EXPECT_EQ(wizard.target().Calibration_Frequency, 0) << persona;
        delete currentInstrumentConnection;
        currentInstrumentConnection = nullptr;
    }
}

// The 8 mm choice stores the unit's largest aperture, which the patch size is checked against.
TEST_F(MeasurementSettingsInstrumentTest, EightMillimetresStoreTheUnitsLargestAperture)
{
    tessora::test::SimulatorProcess sim("qmx-pvq");
    ASSERT_TRUE(sim.Started());
    ASSERT_TRUE(connect(sim));
    QStringList questions;
    PromptService::setAnswerer([&](const PromptService::Message& m) {
        questions << m.text;
        return QMessageBox::Yes;
    });
    MeasurementSettingsHostWizard wizard(host.get(), 3);
    wizard.target().Patches_X = wizard.target().Patches_Y = 10;
    wizard.target().Target_Size_X = wizard.target().Target_Size_Y = 95.0;
    wizard.page()->enterStep();
    wizard.ui().btnAperture8->setChecked(true);
    wizard.page()->leaveStep();
    EXPECT_EQ(questions, QStringList{"Warning: patch size (9.5x9.5mm) too small for 8mm aperture.\nDo you want to continue?"});
    EXPECT_TRUE(wizard.page()->accepted);
    EXPECT_EQ(wizard.target().Measuring_Aperture, 8);
    EXPECT_EQ(wizard.events, std::vector<int>{GEvent::MeasuringSetupChanged});
}

} // namespace

// Easy mode passes the page unseen on the way to measuring: on the vq unit, which shows no
// positioning choice, it changes nothing of a spot job, so saving the job after measuring asks nothing.
TEST_F(MeasurementSettingsInstrumentTest, PassingThePageOnAUnitWithoutPositioningKeepsTheJob)
{
    {
        tessora::test::SimulatorProcess sim("vq");
        ASSERT_TRUE(sim.Started());
        ASSERT_TRUE(connect(sim));
        MeasurementSettingsHostWizard wizard(host.get(), 2);
        wizard.target().Use_AutoPositioning = 0;
        wizard.target().Use_AutoRecognition = 0;
        const Job before(*wizard.job);
        wizard.page()->enterStep();
        wizard.page()->leaveStep();
        ASSERT_TRUE(wizard.page()->accepted);
        EXPECT_EQ(wizard.target().Use_AutoPositioning, 0);
        EXPECT_TRUE(Job::equalSettings(&before, wizard.job, false));
    }
}
