// The measurement-settings page's values: leaving with its refusals and the patch-size question,
// the display values, job templates with their marks, the light box, the condition warnings and
// the spot colour libraries; the instrument is described to the page directly.
#include "../DesktopStart.h"
#include "../LibraryHome.h"
#include "MeasurementSettingsFixture.h"

#include "foundation/PromptService.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"
#include "jobs/GZudiruvNoxFS.h"
#include "mainwindow/InstrumentConnection.h"
#include "mainwindow/Tessora.h"
#include "wizard/DiagramOfSpectra.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

#include <cstring>

#include "kandrel/files.h"
#include "kandrel/settings.h"

namespace {

// A connected QMX that offers every aperture, reflection and transmission.
WizardInstrument qmxUnit()
{
    WizardInstrument i;
    i.connectionExists = i.connected = true;
    i.qmx = true;
    i.modelName = QStringLiteral("Zudiruv QMX");
    // Index 1 is transmission; a test turns that entry off to take it away from the unit.
    i.offers = {true, true, true, true, true};
    i.transmissionReferenceWidth = 235.0;
    return i;
}

// Like qmxUnit, but with the nox flag and fewer offers: index 1 is false, so this unit has no
// transmission.
WizardInstrument noxUnit()
{
    WizardInstrument i;
    i.connectionExists = i.connected = true;
    i.nox = true;
    i.modelName = QStringLiteral("Zudiruv nox");
    i.offers = {true, false, false, true, false};
    return i;
}

// Replaces every dialog by an answer held in a member and keeps the texts for comparison. The
// lambdas capture the fixture itself, so a test can change answer or chosenFile between two steps
// and the next prompt sees the new value.
class MeasurementSettingsTest : public LibraryHome {
protected:
    void SetUp() override
    {
        LibraryHome::SetUp();
        host = std::make_unique<SettingsHost>();
        // Questions are kept apart from all other messages, so a test can demand that one list is
        // empty while the other is not.
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            (m.kind == PromptService::Kind::Question ? questions : boxes) << m.text;
            return answer;
        });
        PromptService::setFileAnswerer([this](const PromptService::FileRequest& r) {
            fileRequests << r.caption;
            return chosenFile;
        });
        // The default unit. A test that needs another one replaces it before it calls wizardOf.
        host->instrument = qmxUnit();
    }
    // The answerers hold a pointer to this fixture and outlive it unless they are cleared, so a
    // later prompt would call into a destroyed object.
    void TearDown() override
    {
        PromptService::setAnswerer({});
        PromptService::setFileAnswerer({});
    }

    // Gives a wizard that stands on the settings page, which the tests have still to enter: they
    // fill the target first and then call enterStep, which brings the job's values into the
    // controls. The host must outlive the wizard, which the tests ensure by keeping the wizard in
    // a local variable.
    std::unique_ptr<MeasurementSettingsHostWizard> wizardOf(int kind, GJobsManager* manager = nullptr)
    {
        auto wizard = std::make_unique<MeasurementSettingsHostWizard>(host.get(), kind, manager);
        wizard->steps->setCurrentIndex(1);
        return wizard;
    }

    std::unique_ptr<SettingsHost> host;
    QStringList boxes;
    QStringList questions;
    QStringList fileRequests;
    QString chosenFile;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
};

// Nobody answers a command-line run's question: the run ends with exit code 1 and the message,
// and measures nothing with settings nobody accepted.
TEST_F(MeasurementSettingsTest, ACommandLineRunStopsWhereTheUserWouldBeAsked)
{
    auto wizard = wizardOf(3);
    wizard->commandLineRun = true;
    ZudiruvTarget& t = wizard->target();
    // 36 mm over 5 patches makes 7.2 mm a patch, the size that raises the question for the 6 mm
    // aperture in the next test.
    t.Patches_X = t.Patches_Y = 5;
    t.Target_Size_X = t.Target_Size_Y = 36.0;
    wizard->page()->enterStep();
    wizard->ui().btnAperture6->setChecked(true);
    wizard->page()->leaveStep();
    // Both lists stay empty because the run must end without reaching the answerer; a recorded
    // text here would mean that a dialog was opened.
    EXPECT_TRUE(questions.isEmpty()) << questions.join(u'|').toStdString();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
    EXPECT_FALSE(wizard->page()->accepted);
    EXPECT_EQ(host->exitCodes, std::vector<int>{1});
}

// One wizard is left twice with the same small patches, first answered No and then Yes. The values
// are already stored when the question comes, so No does not undo them; it only keeps the page
// from being accepted and the event from being sent.
TEST_F(MeasurementSettingsTest, ASmallPatchAsksAfterStoringEverythingAndYesKeepsIt)
{
    auto wizard = wizardOf(3);
    ZudiruvTarget& t = wizard->target();
    t.Patches_X = t.Patches_Y = 5;
    t.Target_Size_X = t.Target_Size_Y = 36.0;
    wizard->page()->enterStep();
    wizard->ui().btnAperture6->setChecked(true);
    wizard->ui().pushButtonConditionM2->setChecked(true);
    wizard->ui().comboBoxIlluminant->setCurrentIndex(2);

    answer = QMessageBox::No;
    wizard->page()->leaveStep();
    const QString expected = QStringLiteral("Warning: patch size (7.2x7.2mm) too small for 6mm aperture.\nDo you want to continue?");
    EXPECT_EQ(questions, QStringList{expected});
    EXPECT_FALSE(wizard->page()->accepted);
    // leaveDeclined tells a No from a refusal: both leave accepted false, but a refusal leaves
    // this flag false too.
    EXPECT_TRUE(wizard->page()->leaveDeclined);
    EXPECT_TRUE(wizard->events.empty());

    questions.clear();
    answer = QMessageBox::Yes;
    // Clears what the first leave stored, so the 6 expected below can only come from the second
    // one.
    t.Measuring_Aperture = 0;
    wizard->page()->leaveStep();
    EXPECT_EQ(questions, QStringList{expected});
    EXPECT_TRUE(wizard->page()->accepted);
    EXPECT_FALSE(wizard->page()->leaveDeclined);
    EXPECT_EQ(t.Measuring_Aperture, 6);
    EXPECT_EQ(t.Measurement_Condition, 2);
    // The illuminant is stored as the index of its entry in the box, here 2.
    EXPECT_EQ(t.Illuminant, 2);
    EXPECT_EQ(wizard->events, std::vector<int>{GEvent::MeasuringSetupChanged});

    // No question for large patches, for the mode that skips the check and for spot jobs.
    questions.clear();
    // 100 mm over 8 patches makes 12.5 mm, large enough for the 6 mm aperture.
    t.Patches_X = t.Patches_Y = 8;
    t.Target_Size_X = t.Target_Size_Y = 100.0;
    wizard->page()->leaveStep();
    t.Patches_X = t.Patches_Y = 5;
    t.Target_Size_X = t.Target_Size_Y = 36.0;
    // Back at 7.2 mm patches, so only this mode keeps the question away.
    t.AutoPositioning_Mode = 107;
    wizard->page()->leaveStep();
    EXPECT_TRUE(questions.isEmpty());
    // One event from the leave answered Yes and one from each of the two leaves without a
    // question; the leave answered No added none.
    EXPECT_EQ(wizard->events.size(), 3u);

    // The same 7.2 mm patches and 6 mm aperture as above, so the job kind is the only reason for
    // the silence.
    auto spot = wizardOf(2);
    spot->target().Patches_X = spot->target().Patches_Y = 5;
    spot->target().Target_Size_X = spot->target().Target_Size_Y = 36.0;
    spot->page()->enterStep();
    spot->ui().btnAperture6->setChecked(true);
    spot->page()->leaveStep();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_TRUE(spot->page()->accepted);
}

TEST_F(MeasurementSettingsTest, AutomaticApertureIsCheckedAgainstTheSmallestFixedOne)
{
    auto wizard = wizardOf(3);
    ZudiruvTarget& t = wizard->target();
    t.Patches_X = t.Patches_Y = 10;
    t.Target_Size_X = t.Target_Size_Y = 35.0; // 3.5 mm patches
    wizard->page()->enterStep();
    answer = QMessageBox::Yes;
    // No aperture button was touched, so the automatic choice stands. It is stored as 0, yet the
    // question has to name a real size, and that is the 2 mm one.
    wizard->page()->leaveStep();
    EXPECT_EQ(questions, QStringList{"Warning: patch size (3.5x3.5mm) too small for 2mm aperture.\nDo you want to continue?"});
    EXPECT_EQ(t.Measuring_Aperture, 0);
}

TEST_F(MeasurementSettingsTest, RefusalsAreBlockingAndHandNoEvent)
{
    // Each row makes one choice that the page must refuse on leaving. The choice is a function
    // because it can run only after enterStep, which sets the controls from the job and would
    // overwrite an earlier one.
    const struct {
        const char* name;
        std::function<void(MeasurementSettingsHostWizard&)> choose;
        const char* message;
    } rows[] = {
        {"M1 on a QMX", [](MeasurementSettingsHostWizard& w) { w.ui().pushButtonConditionM1->setChecked(true); },
         "Measurement condition M1 is not supported.\nPlease select a different measurement condition."},
        {"manual aperture", [](MeasurementSettingsHostWizard& w) {
             // Withdrawn after entering, so the check at leaving has to notice it by itself.
             w.page()->manualApertureAvailable = false;
             w.ui().btnApertureManual->setChecked(true);
         },
         "Current job settings are not supported. Manual aperture is not available."},
        {"three conditions", [](MeasurementSettingsHostWizard& w) { w.ui().pushButtonMultiMeasurementCondition->setChecked(true); },
         "Current job settings are not supported. M0,M1,M2 is not available."},
    };
    for (const auto& row : rows) {
        // A new wizard for each row keeps one refused choice from reaching the next.
        auto wizard = wizardOf(3);
        // Patches of 12.5 mm, so that the patch size plays no part in the outcome.
        wizard->target().Patches_X = wizard->target().Patches_Y = 8;
        wizard->target().Target_Size_X = wizard->target().Target_Size_Y = 100.0;
        wizard->page()->enterStep();
        // Drops whatever entering may have said; the single message expected below belongs to the
        // choice and the leave.
        boxes.clear();
        row.choose(*wizard);
        wizard->page()->leaveStep();
        EXPECT_EQ(boxes, QStringList{QString::fromLatin1(row.message)}) << row.name;
        EXPECT_FALSE(wizard->page()->accepted) << row.name;
        EXPECT_FALSE(wizard->page()->leaveDeclined) << row.name;
        EXPECT_TRUE(wizard->events.empty()) << row.name;
    }
}

TEST_F(MeasurementSettingsTest, GoingBackStoresWithoutMessagesAndKeepsAnApertureNotComputed)
{
    // Takes transmission away before the wizard is built, so the transmission button checked below
    // stands for a setting the unit does not offer.
    host->instrument.offers[1] = false; // no transmission
    auto wizard = wizardOf(3);
    ZudiruvTarget& t = wizard->target();
    t.Measuring_Aperture = 6;
    wizard->page()->enterStep();
    wizard->ui().pushButtonTransmission->setChecked(true);
    // The direction has to be set before leaveStep, which reads it to decide between refusing and
    // passing silently.
    wizard->lastMoveBackward = true;
    wizard->page()->leaveStep();
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(wizard->page()->accepted);
    EXPECT_EQ(t.Measuring_Aperture, 6);
    // Going back still stores and still tells the others once that the setup changed.
    EXPECT_EQ(wizard->events.size(), 1u);
}

TEST_F(MeasurementSettingsTest, AnUnavailablePositioningOptionFallsBackToManualWithItsReason)
{
    // In the first row the job asks for target recognition. In the second recognition is 0 and
    // lines is 0, which asks for autopositioning without lines. Each must give its own message and
    // end at manual positioning.
    const struct {
        const char* name;
        WizardInstrument instrument;
        int recognition, lines;
        const char* box;
    } rows[] = {
        {"QMX", qmxUnit(), 2, 1, "Automatic target recognition is not supported by the connected instrument."},
        {"QMX vq type", [] {
             // Only the connection object and the chosen type are set, so the type alone decides
             // what this row's page offers.
             WizardInstrument i;
             i.connectionExists = i.typeQmxVq = true;
             i.typeName = "Zudiruv QMX vq";
             return i;
         }(), 0, 0, "Autopositioning without lines is not supported by the connected instrument."},
    };
    for (const auto& row : rows) {
        // Set before wizardOf, so that the new page meets this row's instrument.
        host->instrument = row.instrument;
        auto wizard = wizardOf(3);
        wizard->target().Use_AutoRecognition = row.recognition;
        wizard->target().Use_AutoPositioning_Lines = row.lines;
        boxes.clear();
        wizard->page()->enterStep();
        EXPECT_EQ(boxes, QStringList{row.box}) << row.name;
        EXPECT_TRUE(wizard->ui().radioBtnManualPositioning->isChecked()) << row.name;
    }
    // The QMX vq type names both options in its notes, without a reason.
    auto wizard = wizardOf(3);
    // The host still holds the instrument of the last row, the QMX vq type, which these notes are
    // about.
    wizard->page()->enterStep();
    EXPECT_FALSE(wizard->ui().labelTargetRecognitionNotSupported->isHidden());
    EXPECT_EQ(wizard->ui().labelTargetRecognitionNotSupported->text(), "Automatic target recognition is not available.");
    EXPECT_EQ(wizard->ui().labelAutoposNotSupported->text(), "Autopositioning without lines is not available.");
    EXPECT_TRUE(wizard->ui().labelTargetRecognitionNotSupportedHint->isHidden());
}

TEST_F(MeasurementSettingsTest, NoDisplayValueChosenStoresLab)
{
    auto wizard = wizardOf(2);
    // The display values are a bit mask: 2 is XYZ and 64 is the CMYK density, so the record starts
    // at 66 and clicking XYZ off leaves 64.
    wizard->target().Display_Values = 2 | 64;
    wizard->page()->enterStep();
    EXPECT_TRUE(wizard->ui().checkBoxXYZ->isChecked());
    EXPECT_TRUE(wizard->ui().checkBoxDensityCMYK->isChecked());
    wizard->ui().checkBoxXYZ->click();
    EXPECT_EQ(wizard->target().Display_Values, 64) << "every click stores";
    // Unchecks the last box from code, so nothing is chosen any more. Leaving then checks Lab and
    // stores its bit, 1, so that the record never ends up without a display value.
    wizard->ui().checkBoxDensityCMYK->setChecked(false);
    wizard->page()->leaveStep();
    EXPECT_TRUE(wizard->ui().checkBoxLab->isChecked());
    EXPECT_EQ(wizard->target().Display_Values, 1);
}

TEST_F(MeasurementSettingsTest, SpotJobsShowFormulaAndToleranceFromTheJob)
{
    // The formula is matched with its exact case: \"delta E 2000\" finds item 4, while \"Delta E
    // 2000\" finds nothing and falls back to item 0. A tolerance that is no number, or a job
    // without one, shows 3.00; a valid 2.5 is shown with two decimals.
    const struct {
        const char* formula;
        const char* tolerance;
        int item;
        const char* shown;
    } rows[] = {
        {"delta E 2000", "2.5", 4, "2.50"},
        {"Delta E 2000", "x", 0, "3.00"},
        {nullptr, nullptr, 0, "3.00"},
    };
    for (const auto& row : rows) {
        auto wizard = wizardOf(2);
        if (row.formula) {
            wizard->job->setValue("deltaE", row.formula);
            wizard->job->setValue("deltaETolerance", row.tolerance);
        }
        // The list of formulas is complete before the page is entered; entering only picks the
        // item.
        EXPECT_EQ(wizard->ui().comboBoxCDF->count(), 5);
        wizard->page()->enterStep();
        EXPECT_EQ(wizard->ui().comboBoxCDF->currentIndex(), row.item) << (row.formula ? row.formula : "none");
        EXPECT_EQ(wizard->ui().lineEditDETolerance->text(), row.shown);
        // A spot job has no chart to position on, so the mode, positioning and light-box controls
        // give way to the colour-difference group.
        EXPECT_TRUE(wizard->ui().groupBoxMode->isHidden());
        EXPECT_TRUE(wizard->ui().groupBoxAutoposition->isHidden());
        EXPECT_TRUE(wizard->ui().checkBoxUseLightBox->isHidden());
        EXPECT_FALSE(wizard->ui().groupBoxDeltaE->isHidden());
    }
}

// The tolerance is typed in the desktop's number format, whatever language the interface shows, and
// stored in the C form the job file holds; a text that is no number is refused with a message, never
// read as something else. Each row holds on the desktop it names.
TEST_F(MeasurementSettingsTest, TheToleranceIsTypedInTheUsersLocale)
{
    // A named object, so it lives until the end of the test and covers all rows.
    const ProgramLanguage english;
    const struct {
        const char* desktop;
        const char* typed;
        const char* stored; // null: refused
    } rows[] = {
        {"de_DE", "2,5", "2.50"},
        {"ru_RU", "2,75", "2.75"},
        {"any", "2.5", "2.50"},
        {"point", "2,5", nullptr},
        {"any", "x", nullptr},
        {"any", "150", nullptr},
    };
    for (const auto& row : rows) {
        // Rows for another desktop are passed over, so one run checks only those that fit the
        // desktop it was started on.
        if (!onDesktop(row.desktop))
            continue;
        SCOPED_TRACE(std::string(row.desktop) + " " + row.typed);
        QStringList told;
        // Takes the place of the fixture's answerer and gathers questions and messages alike in
        // told, since a refused row must say something and an accepted row nothing.
        PromptService::setAnswerer([&](const PromptService::Message& m) {
            told << m.text;
            return QMessageBox::Ok;
        });
        auto wizard = wizardOf(2);
        // A known old value: a refused text must leave exactly this in the job, so the refused
        // rows expect 3.00 again.
        wizard->job->setValue("deltaETolerance", "3.00");
        wizard->page()->enterStep();
        wizard->ui().lineEditDETolerance->setText(QString::fromUtf8(row.typed));
        wizard->page()->leaveStep();
        QString stored;
        wizard->job->getValue("deltaETolerance", stored);
        // A row without a stored text is a refusal, and three things must agree: the page is not
        // accepted, the old value stays and a message was shown. The text 150 is refused this way
        // although it is a number.
        EXPECT_EQ(wizard->page()->accepted, row.stored != nullptr);
        EXPECT_EQ(stored, row.stored ? QString::fromLatin1(row.stored) : QStringLiteral("3.00"));
        EXPECT_EQ(told.isEmpty(), row.stored != nullptr) << told.join(u'\n').toStdString();
        // told belongs to this round of the loop and the lambda refers to it, so the answerer has
        // to go before the round ends.
        PromptService::setAnswerer({});
    }
}

TEST_F(MeasurementSettingsTest, TemplatesSetTheirValuesAndMarkTheirLabels)
{
    auto wizard = wizardOf(3);
    // Kept in a variable of its own because its values are exchanged twice below, to show what
    // each load changes and what it leaves from the one before.
    auto* jobTemplate = new ChartTemplate;
    wizard->jobTemplate = jobTemplate;
    GStepMeasurementSettings* page = wizard->page();
    auto& ui = wizard->ui();
    ZudiruvTarget& t = wizard->target();
    const QString blue = QStringLiteral("color: blue;");

    // The key measurement_condition is in lower case on purpose: keys are found whatever their
    // case, while the values further down are not.
    jobTemplate->values = {{"measurement_condition", "M2"}, {"Fast_Measuring_Mode", "fast"}, {"Measuring_Aperture", "8"},
                           {"Observer", "10"}, {"Illuminant", "D65"}};
    // Set beforehand so that it can be seen to survive the text \"fast\"; the label of the mode
    // still in the record is then marked.
    t.Fast_Measuring_Mode = 2;
    // Any value other than 1.0 would do: a template without a slope factor has to put it back to
    // 1.0.
    Zudiruv_Get_s_ZudiruvData()->Slope_Factor = 2.5;
    page->loadFromTemplate();
    EXPECT_TRUE(ui.pushButtonConditionM2->isChecked());
    EXPECT_EQ(t.Measurement_Condition, 2);
    EXPECT_EQ(ui.labelConditionM2->styleSheet(), blue);
    EXPECT_EQ(ui.labelConditionM0->styleSheet(), "color: black;");
    EXPECT_EQ(t.Fast_Measuring_Mode, 2) << "a value that is no number leaves the record";
    EXPECT_EQ(ui.labelModeUpDown->styleSheet(), blue);
    EXPECT_EQ(ui.labelModeFast->styleSheet(), "color: black;");
    EXPECT_EQ(ui.labelModeContactless->styleSheet(), "color: black;");
    EXPECT_EQ(t.Measuring_Aperture, 8);
    EXPECT_EQ(ui.lblAperture8->styleSheet(), blue);
    EXPECT_EQ(Zudiruv_Get_s_ZudiruvData()->Slope_Factor, 1.0) << "no slope factor in the template";
    // The observer is stored as the index of its entry, so the text 10 becomes 1, just as D65
    // becomes 2 in the illuminant.
    EXPECT_EQ(t.Observer, 1);
    EXPECT_EQ(ui.comboBoxObserver->currentText(), "10");
    EXPECT_EQ(ui.labelObserver->styleSheet(), blue);
    EXPECT_EQ(t.Illuminant, 2);
    EXPECT_EQ(ui.labelIlluminant->styleSheet(), blue);
    EXPECT_EQ(ui.labelDensity->styleSheet(), "color: black;");
    EXPECT_EQ(ui.labelHighSpeed->styleSheet(), "color: black;");

    // Lower-case condition names are no condition; a slope factor that is no number stays.
    jobTemplate->values = {{"Measurement_Condition", "m3"}, {"Slope_Factor", "steep"}, {"Density", "Status X"}};
    // Here the key is present but no number, so 1.5 stays; only a missing key gives 1.0.
    Zudiruv_Get_s_ZudiruvData()->Slope_Factor = 1.5;
    page->loadFromTemplate();
    EXPECT_TRUE(ui.pushButtonConditionM2->isChecked());
    EXPECT_EQ(t.Measurement_Condition, 2);
    // The value m3 was ignored, but the key is there, so the label of the condition still in force
    // keeps its mark.
    EXPECT_EQ(ui.labelConditionM2->styleSheet(), blue);
    EXPECT_EQ(Zudiruv_Get_s_ZudiruvData()->Slope_Factor, 1.5);
    EXPECT_EQ(ui.labelDensity->styleSheet(), blue) << "a density key marks its label also without a match";
    // Every load sets the marks anew: this template has no observer, so the blue of the first load
    // turns black again.
    EXPECT_EQ(ui.labelObserver->styleSheet(), "color: black;");

    jobTemplate->values = {{"Measurement_Condition", "M0,M1,M2"}, {"Slope_Factor", "1.25"}, {"AutoPosition", "0"},
                           {"CalibrationFrequency", "1000"}, {"Measure_Mode", "Transmission"}};
    page->loadFromTemplate();
    EXPECT_TRUE(ui.pushButtonMultiMeasurementCondition->isChecked());
    // The three conditions in one pass are stored as condition 1 together with the flag
    // Three_Conditions, not as a number of their own.
    EXPECT_EQ(t.Measurement_Condition, 1);
    EXPECT_EQ(t.Three_Conditions, 1);
    EXPECT_EQ(Zudiruv_Get_s_ZudiruvData()->Slope_Factor, 1.25);
    EXPECT_TRUE(ui.radioBtnManualPositioning->isChecked());
    EXPECT_EQ(ui.labelManualPositioning->styleSheet(), blue);
    EXPECT_EQ(t.Calibration_Frequency, 1000);
    EXPECT_EQ(ui.labelHighSpeed->styleSheet(), blue);
    // Transmission is measuring mode 0 in the job.
    EXPECT_EQ(wizard->job->measuringMode, 0);
    EXPECT_EQ(ui.labelTransmission->styleSheet(), blue);
    EXPECT_EQ(ui.labelReflection->styleSheet(), "color: black;");
    EXPECT_EQ(ui.lblAperture8->styleSheet(), "color: black;");
}

// A CGATS file with one spectrum of the given value at every wavelength.
void writeSpectrum(const QString& path, double value)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray text = "CGATS.17\r\nNUMBER_OF_FIELDS 42\r\nBEGIN_DATA_FORMAT\r\nSAMPLE_ID";
    QByteArray row = "1";
    // From 380 to 780 in steps of 10 there are 41 wavelengths; with SAMPLE_ID they make the 42
    // fields announced in the header, so the range and that number have to change together.
    for (int nm = 380; nm <= 780; nm += 10) {
        text += " SPECTRAL_" + QByteArray::number(nm);
        row += ' ' + QByteArray::number(value);
    }
    text += "\r\nEND_DATA_FORMAT\r\nNUMBER_OF_SETS 1\r\nBEGIN_DATA\r\n" + row + "\r\nEND_DATA\r\n";
    file.write(text);
}

// Turns the transmission workflow on for its tests. The setting is written after the base has
// prepared the home and before a test builds a wizard.
class LightBoxTest : public MeasurementSettingsTest {
protected:
    void SetUp() override
    {
        MeasurementSettingsTest::SetUp();
        Settings::setValue(Settings::EnableTransmissionWorkflow, true);
    }
};

TEST_F(LightBoxTest, TheDefaultSpectrumShowsAndPathsAreStoredWholeOrRefused)
{
    const QString lightbox = Utils::GetLightboxFolder();
    // Has to exist before the wizard is built, because the page shows this default spectrum before
    // it is entered.
    writeSpectrum(lightbox + "/equalenergy.spd.txt", 1.0);
    auto wizard = wizardOf(3);
    auto& ui = wizard->ui();
    // Patches of 12.5 mm keep the patch-size question out of the leaves below.
    wizard->target().Patches_X = wizard->target().Patches_Y = 8;
    wizard->target().Target_Size_X = wizard->target().Target_Size_Y = 100.0;
    EXPECT_EQ(ui.lineEditLightboxSpd->text(), "Lightbox/equalenergy.spd.txt");
    EXPECT_EQ(wizard->page()->ledspd_lightbox->spectrumCount(), 1);
    EXPECT_EQ(wizard->page()->ledspd_substrate->spectrumCount(), 1);

    wizard->page()->enterStep();
    // A real click, since the light-box choice appears as the page's reaction to it.
    ui.pushButtonTransmission->click();
    EXPECT_FALSE(ui.checkBoxUseLightBox->isHidden());
    ui.checkBoxUseLightBox->setChecked(true);
    EXPECT_FALSE(ui.groupBoxLightBox->isHidden());

    // A path is stored whole or refused: 400 bytes do not fit the field, 399 do.
    const QString head = QDir::tempPath() + "/";
    // The folder, the filling of p and the four characters of .txt add up to exactly 400.
    chosenFile = head + QString(400 - head.size() - 4, 'p') + ".txt";
    ui.lightsourcebtn->click();
    EXPECT_EQ(boxes, QStringList{"Spectral data can not be loaded from '" + chosenFile + "'. The path is too long."});
    EXPECT_EQ(std::strlen(wizard->target().Light_Box_Illumination), 0u);
    boxes.clear();
    // One character less makes 399 bytes, which leaves room for the terminating zero. The name now
    // ends in .tx and no such file exists, so the message changes from too long to not loadable.
    chosenFile.chop(1);
    ui.lightsourcebtn->click();
    EXPECT_EQ(boxes, QStringList{"Spectral data can not be loaded from '" + chosenFile
                                 + "'. Please select a different spectral data file."});
    // The path is stored although nothing could be read from it; only the display and the curve
    // are emptied.
    EXPECT_EQ(QString::fromUtf8(wizard->target().Light_Box_Illumination), chosenFile);
    EXPECT_TRUE(ui.lineEditLightboxSpd->text().isEmpty());
    EXPECT_EQ(wizard->page()->ledspd_lightbox->spectrumCount(), 0);

    // Next refuses an empty light source; Previous passes without a word.
    boxes.clear();
    // The record still holds the 399-byte path, yet the light source counts as missing because no
    // spectrum was loaded from it.
    wizard->page()->leaveStep();
    EXPECT_EQ(boxes, QStringList{"A light source is required for the transmission workflow.\nPlease select a lightsource."});
    EXPECT_FALSE(wizard->page()->accepted);
    boxes.clear();
    wizard->lastMoveBackward = true;
    wizard->page()->leaveStep();
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(wizard->page()->accepted);
    // The refused leave sent no event, so this one comes from going back.
    EXPECT_EQ(wizard->events.size(), 1u);

    // A readable file inside the data folder is kept relative and read from there.
    writeSpectrum(lightbox + "/led.txt", 1.234);
    chosenFile = lightbox + "/led.txt";
    ui.lightsourcebtn->click();
    EXPECT_EQ(ui.lineEditLightboxSpd->text(), "Lightbox/led.txt");
    EXPECT_EQ(QString::fromUtf8(wizard->target().Light_Box_Illumination), "Lightbox/led.txt");
    // The axis ends at the next tenth above the largest value: 1.234 gives 1.3.
    EXPECT_FLOAT_EQ(wizard->page()->ledspd_lightbox->axisMaximum(), 1.3f);
    // Forward again, so that the checks which going back skips have to pass this time.
    wizard->lastMoveBackward = false;
    boxes.clear();
    wizard->page()->leaveStep();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_TRUE(wizard->page()->accepted);
    EXPECT_EQ(wizard->target().Transmission_Workflow, 1);
    EXPECT_EQ(wizard->job->measuringMode, 0);
    // Three clicks gave three requests: the path too long, the one that could not be read and the
    // good one.
    EXPECT_EQ(fileRequests, (QStringList{"Select lightbox LED", "Select lightbox LED", "Select lightbox LED"}));
    // Pictures are saved only when this variable names a folder; the checks do not depend on it.
    const QByteArray folder = qgetenv("TESSORA_SCREENSHOTS");
    if (!folder.isEmpty()) {
        host->resize(1300, 1000);
        host->stack->setCurrentWidget(wizard.get());
        host->show();
        QCoreApplication::processEvents();
        host->grab().save(QString::fromLocal8Bit(folder) + "/lightbox.png");
    }
}

// On a 1366 x 768 screen the page shows all its options without scrolling. The light box keeps its
// space while hidden, so its column must never be what makes the page taller than the options.
TEST_F(LightBoxTest, TheLightBoxColumnIsNoTallerThanTheMeasuringOptions)
{
    Tessora window(false); // its style sheet sizes the group boxes as on screen
    auto* wizard = new MeasurementSettingsHostWizard(&window, 3); // the main window's page stack owns it
    wizard->steps->setCurrentIndex(1);
    window.ui.stackedWidget->setCurrentWidget(wizard);
    window.resize(1366, 768);
    window.show();
    wizard->page()->enterStep();
    Ui::StepMeasurementSettings& ui = wizard->ui();
    // The height the page's contents need, and the height the measuring options need in it.
    // A change climbs one layout level per pass of the event loop: read once the numbers settle.
    const auto heights = [&] {
        const QMargins margins = ui.rowLayout->contentsMargins();
        // No real height is negative, so the first pass can never count as settled and at least
        // two are made.
        std::pair<int, int> last(-1, -1);
        for (int pass = 0; pass < 10; ++pass) {
            QCoreApplication::processEvents();
            // The page's height includes the margins of the row layout, so they are added to the
            // options' height to make the two comparable.
            const std::pair now(ui.scrollAreaWidgetContents->minimumSizeHint().height(),
                                ui.groupBoxMeasuringMode->minimumSizeHint().height() + margins.top() + margins.bottom());
            if (now == last)
                break;
            last = now;
        }
        return last;
    };
    const auto [reflectionPage, reflectionOptions] = heights();
    // Equal heights mean that the options alone decide how tall the page is; a taller light-box
    // column would raise only the first number.
    EXPECT_EQ(reflectionPage, reflectionOptions) << "reflection, the light box hidden";
    // Without an instrument every measurement condition shows, five of them.
    EXPECT_LE(reflectionPage, ui.scrollArea->viewport()->height()) << "all options in sight";
    ui.pushButtonTransmission->click();
    ui.checkBoxUseLightBox->setChecked(true);
    // With the light box still hidden the second measurement would only repeat the first, so the
    // test stops here.
    ASSERT_FALSE(ui.groupBoxLightBox->isHidden());
    const auto [transmissionPage, transmissionOptions] = heights();
    EXPECT_EQ(transmissionPage, transmissionOptions) << "transmission with the light box";
}

TEST_F(LightBoxTest, TransmissionFallsBackFromM3AndReflectionBringsItBack)
{
    auto wizard = wizardOf(3);
    auto& ui = wizard->ui();
    wizard->page()->enterStep();
    // M3 has to be the checked condition before the click, because transmission does not offer it
    // and the page must then choose M0 instead.
    ui.pushButtonConditionM3->setChecked(true);
    ui.pushButtonTransmission->click();
    EXPECT_TRUE(ui.pushButtonConditionM0->isChecked());
    EXPECT_TRUE(ui.pushButtonConditionM3->isHidden());
    EXPECT_TRUE(ui.pushButtonMultiMeasurementCondition->isHidden());
    ui.pushButtonReflection->click();
    EXPECT_FALSE(ui.pushButtonConditionM3->isHidden());
    EXPECT_FALSE(ui.pushButtonMultiMeasurementCondition->isHidden());
    EXPECT_TRUE(ui.checkBoxUseLightBox->isHidden());
    // Going back to reflection also unchecks the light box, not just hides it, so it cannot stay
    // in force unseen.
    EXPECT_FALSE(ui.checkBoxUseLightBox->isChecked());

    // Clicking reflection shows M3 again on the QMX; on this unit the same click must not bring up
    // a condition it lacks.
    host->instrument = noxUnit();
    auto nox = wizardOf(3);
    nox->page()->enterStep();
    nox->ui().pushButtonReflection->click();
    EXPECT_TRUE(nox->ui().pushButtonConditionM3->isHidden()) << "a handheld unit has no M3";
}

TEST_F(MeasurementSettingsTest, TheConditionWarningShowsOnceOrEveryTime)
{
    const QString warning = QStringLiteral(
        "Warning: Measurement Condition M2 requires the UV cut filter.\nThe polarization filter might be mounted.\n"
        "Please mount the UV cut filter and click OK.");
    for (auto [setting, shown] : {std::pair{Settings::Always, 2}, std::pair{Settings::OnceAfterAppStart, 1}}) {
        Settings::setValue(Settings::ShowMeasurementConditionWarnings, setting);
        // Put back to 1 for each setting, so the second row does not start from what the first one
        // left.
        Zudiruv_Set_s_bMeasurementConditionWarnings(1);
        Zudiruv_Set_s_nUVCut(0);
        // The polarization filter is mounted and the UV cut filter is not, the state that the
        // warning for M2 describes.
        Zudiruv_Set_s_nPolFilter(1);
        auto wizard = wizardOf(3);
        wizard->page()->enterStep();
        boxes.clear();
        // M0 is chosen in between so that the second click on M2 is a change again. Four clicks
        // give two boxes with Always and one with OnceAfterAppStart.
        for (int round = 0; round < 2; ++round) {
            wizard->ui().pushButtonConditionM2->click();
            wizard->ui().pushButtonConditionM0->click();
        }
        EXPECT_EQ(boxes.size(), shown) << setting;
        // value returns an empty text for an empty list, so a missing box fails the comparison
        // instead of stopping the program.
        EXPECT_EQ(boxes.value(0), warning);
    }
    // The filter state is global to the program, so the mounted filter is taken off again for the
    // tests that follow.
    Zudiruv_Set_s_nPolFilter(0);
}

// A command-line job in M2 on a unit without its UV cut filter: nobody can mount it, so the run ends
// with exit code 1 and the warning instead of waiting on the box.
TEST_F(MeasurementSettingsTest, ACommandLineRunWithoutTheConditionsFilterEnds)
{
    Settings::setValue(Settings::ShowMeasurementConditionWarnings, Settings::Always);
    Zudiruv_Set_s_bMeasurementConditionWarnings(1);
    Zudiruv_Set_s_nUVCut(0);
    Zudiruv_Set_s_nPolFilter(0);
    auto wizard = wizardOf(3);
    wizard->commandLineRun = true;
    // The condition comes from the job, so the check has to happen while the page is entered,
    // without a click.
    wizard->target().Measurement_Condition = 2;
    wizard->page()->enterStep();
    ASSERT_TRUE(wizard->ui().pushButtonConditionM2->isChecked());
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
    EXPECT_EQ(host->exitCodes, std::vector<int>{1});
}

TEST_F(MeasurementSettingsTest, ANoxModelOrTypeIsFoundInEitherName)
{
    // Without a connection the answer is no, whatever the type says. When connected, the model
    // name decides and a nox type is ignored; when a connection exists but is not connected, the
    // chosen type decides and a nox model is ignored. Upper and lower case make no difference.
    const struct {
        bool exists, connected;
        const char* model;
        const char* type;
        bool nox;
    } rows[] = {
        {false, false, "", "Zudiruvnox", false},  {true, true, "Zudiruv NOX", "", true},
        {true, true, "Zudiruv QMX", "Zudiruvnox", false}, {true, false, "Zudiruv nox", "Zudiruv QMX", false},
        {true, false, "", "ZudiruvNox Quillor", true},
    };
    for (const auto& row : rows) {
        WizardInstrument i;
        i.connectionExists = row.exists;
        i.connected = row.connected;
        i.modelName = row.model;
        i.typeName = row.type;
        EXPECT_EQ(isNoxModelOrType(i), row.nox) << row.model << " / " << row.type;
    }
}

// Stands in for a connected unit: it records what would be sent and reports success every time, so
// a test can compare the transfers without a device.
class FakeUnit : public GZudiruvNoxFS {
public:
    bool unitConnected() const override { return true; }
    bool sendFiles(DeviceFileList* files) override
    {
        // The list starts with a head node that carries no file, so reading begins at the one
        // after it; a null list sends nothing. Each entry is kept as direction, local folder,
        // device folder and file name.
        for (DeviceFileList* node = files ? files->next : nullptr; node; node = node->next)
            sent << QStringList{QString::number(node->direction), node->localFolder, node->deviceFolder, node->fileName};
        return true;
    }
    QList<QStringList> sent;
};

TEST_F(MeasurementSettingsTest, SpotLibrariesOfAUnitMirrorAreListedLoadedAndSent)
{
    host->instrument = noxUnit();
    const QString root = Utils::GetSpotFolder() + "/Zudiruvnox-SN000001";
    QDir().mkpath(root + "/Template");
    QDir().mkpath(root + "/Colorlibrary");
    // Empty files are enough, because the box lists the libraries by file name.
    for (const char* name : {"Pantone.txt", "House colours.txt"}) {
        QFile file(root + "/Colorlibrary/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    GJobsManager manager;
    manager.setFolder(2, root + "/Template", true);
    // The rest of the test relies on the folder being recognised as a unit's mirror, so it stops
    // here if it is not.
    ASSERT_TRUE(manager.isNoxMirror());
    auto wizard = wizardOf(2, &manager);
    auto& ui = wizard->ui();
    // The folder is spelled ColorLibrary in the job and Colorlibrary on disk; the entry Pantone
    // must be selected all the same.
    wizard->job->setValue("ColorLibraryFile", "ColorLibrary/Pantone.txt");
    wizard->page()->enterStep();
    // Entered a second time on purpose: the list must not grow beyond <None> and the two files,
    // and the load button must not be connected twice.
    wizard->page()->enterStep();
    EXPECT_FALSE(ui.groupBoxSpotLib->isHidden());
    ASSERT_EQ(ui.comboBoxSpotcolorLibraries->count(), 3);
    EXPECT_EQ(ui.comboBoxSpotcolorLibraries->itemText(0), "<None>");
    EXPECT_EQ(ui.comboBoxSpotcolorLibraries->currentText(), "Pantone");

    // One connection however often the page is entered; a name already there is refused.
    const QString source = home.path() + "/Pantone.txt";
    QFile(source).open(QIODevice::WriteOnly);
    chosenFile = source;
    auto* unit = new FakeUnit;
    // install returns the object it replaces; it is kept so that it can be put back at the end.
    GZudiruvNoxFS* previous = GZudiruvNoxFS::install(unit);
    ui.buttonLoadSpotLib->click();
    // A second connection of the button would ask for the file twice.
    EXPECT_EQ(fileRequests, QStringList{"Load spotcolor library..."});
    EXPECT_EQ(boxes, QStringList{"WARNING: A problem occured while loading the files!"});
    EXPECT_TRUE(unit->sent.isEmpty());

    // A name that is not yet in the library: the file is copied into the mirror, selected in the
    // box and sent to the unit in one transfer.
    chosenFile = home.path() + "/Metallics.txt";
    QFile(chosenFile).open(QIODevice::WriteOnly);
    ui.buttonLoadSpotLib->click();
    EXPECT_EQ(ui.comboBoxSpotcolorLibraries->currentText(), "Metallics");
    EXPECT_TRUE(QFile::exists(root + "/Colorlibrary/Metallics.txt"));
    ASSERT_EQ(unit->sent.size(), 1);
    EXPECT_EQ(unit->sent[0], (QStringList{"1", root + "/Colorlibrary", "\\NOX\\SPOT\\COLORLIBRARY", "Metallics.txt"}));

    ui.comboBoxSpotcolorLibraries->setCurrentIndex(0);
    wizard->page()->leaveStep();
    QString value;
    // Choosing <None> takes the key out of the job; it does not store an empty text.
    EXPECT_FALSE(wizard->job->getValue("ColorLibraryFile", value)) << "<None> removes the library";
    ui.comboBoxSpotcolorLibraries->setCurrentText("House colours");
    wizard->page()->leaveStep();
    EXPECT_TRUE(wizard->job->getValue("ColorLibraryFile", value));
    EXPECT_EQ(value, "ColorLibrary/House colours.txt");
    // Puts the former object back and deletes the fake one, which this call returns.
    delete GZudiruvNoxFS::install(previous);
}

} // namespace

// The words beside a picture button choose its option as the picture does; a disabled option stays off.
TEST_F(MeasurementSettingsTest, ClickingAnOptionsLabelChoosesTheOption)
{
    host->instrument = qmxUnit();
    auto wizard = wizardOf(3);
    wizard->page()->enterStep();
    // Laid out as on screen: a click lands inside the label.
    wizard->page()->window()->resize(1366, 1200);
    wizard->page()->window()->show();
    Ui::StepMeasurementSettings& ui = wizard->ui();
    const struct {
        QLabel* label;
        QAbstractButton* button;
    } rows[] = {{ui.labelConditionM2, ui.pushButtonConditionM2}, {ui.labelConditionM0, ui.pushButtonConditionM0},
                {ui.labelManualPositioning, ui.radioBtnManualPositioning}};
    for (const auto& row : rows) {
        ASSERT_TRUE(row.button->isEnabled()) << row.label->objectName().toStdString();
        // Without a position the click goes to the middle of the label, which is why the window
        // needs its real size first.
        QTest::mouseClick(row.label, Qt::LeftButton);
        EXPECT_TRUE(row.button->isChecked()) << row.label->objectName().toStdString();
    }
    // Only the button is disabled, not its label, so the click still arrives and the page has to
    // hold it back. M0, chosen by the loop, must stay checked.
    ui.pushButtonConditionM1->setEnabled(false);
    QTest::mouseClick(ui.labelConditionM1, Qt::LeftButton);
    EXPECT_FALSE(ui.pushButtonConditionM1->isChecked());
    EXPECT_TRUE(ui.pushButtonConditionM0->isChecked());
}
