// What a screen reader says for the fields of the forms: a field is named by its label, a group by
// its title or purpose, a picture button by what it is. Read through Qt's accessibility interface,
// the same one the AT-SPI bridge serves.
#include "mainwindow/MainWindowForm.h"
#include "ui_GStepChartDefinition.h"
#include "ui_GStepFileSettings.h"
#include "ui_GStepManualPositioning.h"
#include "ui_StepMeasurementSettings.h"

#include <QAccessible>
#include <QApplication>
#include <QMainWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One row of an expectation table: the object name to look up, then the texts its accessibility
// interface must return. A row that leaves out the description keeps it null, and expectNames then
// doesn't compare it, so a null here doesn't mean that the description must be empty.
struct Named {
    const char* widget;
    const char* name;
    const char* description = nullptr;
};

class AccessibleNames : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // QApplication keeps a reference to argc and uses argv for as long as it lives, so these
        // are static and outlast this function.
        static int argc = 1;
        static char name[] = "accessible-names-test";
        static char* argv[] = {name, nullptr};
        // Widgets need an application object first. One that already exists in the process is
        // kept, since Qt allows only one; the one made here is never deleted and stays until the
        // process ends.
        if (!QCoreApplication::instance())
            new QApplication(argc, argv);
    }

    // Looks up each row's widget below the form and compares what Qt's accessibility interface
    // says of it. A missing widget or interface ends the call at that row, leaving later rows
    // unchecked, while a wrong text is only recorded and the loop goes on.
    static void expectNames(QWidget& form, std::initializer_list<Named> table)
    {
        for (const Named& row : table) {
            // Adds the widget's name to a failure message, as the lines below are the same for
            // every row.
            SCOPED_TRACE(row.widget);
            // The search is recursive and goes by objectName, so a field renamed in the form fails
            // here until its row is renamed too.
            auto* widget = form.findChild<QWidget*>(QString::fromLatin1(row.widget));
            ASSERT_NE(widget, nullptr);
            // Qt owns the interface and keeps it in its cache; it must not be deleted here.
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
            ASSERT_NE(accessible, nullptr);
            // The whole text must match, with its colons and spaces: "Chart" would not pass for
            // "Chart:".
            EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), row.name);
            if (row.description) {
                EXPECT_EQ(accessible->text(QAccessible::Description).toStdString(), row.description);
            }
        }
    }
};

TEST_F(AccessibleNames, ChartDefinitionFieldsCarryTheirLabels)
{
    // The page owns the widgets that setupUi creates; the ui object only points to them, so the
    // page has to live until the checks are done.
    QWidget page;
    Ui::Step_ChartDefinition ui;
    ui.setupUi(&page);
    expectNames(page, {
        {"comboBoxSelectChart", "Chart"},
        {"lineEditChartReferenceFile", "Reference File (CMYK values)"},
        {"spinBoxPatchesX", "Number of Patches X:"},
        {"spinBoxPatchesY", "Number of Patches Y:"},
        {"lineEditNoOfPages", "Number of Pages:"},
        {"lineEditNoOfPatches", "Number of Patches:"},
        {"comboBoxPrinters", "Printer"},
        {"comboBoxMedia", "Media"},
        {"lineEditTargetSizeX", "Target size X (mm):"},
        {"lineEditTargetSizeY", "Target size Y (mm):"},
        {"lineEditPatchSizeX", "Patch size X (mm):"},
        {"lineEditPatchSizeY", "Patch size Y (mm):"},
        {"lineEditSeparatorSizeX", "Separator size X (mm):"},
        {"lineEditSeparatorSizeY", "Separator size Y (mm):"},
        {"lineEditNoOfMeasurementsPerPath", "Number of measurements per patch:"},
        {"spinBoxDistanceOfMeasurementsPerPatch", "Distance of measurements per patch:"},
        {"lineEditAverageMethod", "Average method:"},
    });
}

TEST_F(AccessibleNames, ManualPositioningCornerFieldsCarryTheirLabels)
{
    QWidget page;
    Ui::StepManualPosition ui;
    ui.setupUi(&page);
    // Three fields share the name "X =" and three "Y =". Since rows find their widget by object
    // name, each field is still checked on its own.
    expectNames(page, {
        {"spinBoxXUpperLeft", "X ="},
        {"spinBoxYUpperLeft", "Y ="},
        {"spinBoxXUpperRight", "X ="},
        {"spinBoxYUpperRight", "Y ="},
        {"spinBoxXLower", "X ="},
        {"spinBoxYLower", "Y ="},
    });
}

TEST_F(AccessibleNames, FileSettingsFieldsCarryTheirLabels)
{
    QWidget page;
    Ui::ChartStep_FileSettings ui;
    ui.setupUi(&page);
    // The step names the file field "Job Name:" while it saves a new job.
    ui.labelJobName->setText(QStringLiteral("Job Name:"));
    // The label's text was changed after setupUi, so the "Job Name:" row also shows that the name
    // follows the label's current text. The space at the end of "Measurement path: " is part of
    // the expected name.
    expectNames(page, {
        {"lineEditMeasurementPath", "Measurement path: "},
        {"lineEditJobName", "Job Name:"},
        {"comboBoxFileFormat", "File Format:"},
        {"lineEditProfileName", "Profile Name:"},
        {"comboBoxInspector", "Inspector:"},
        {"comboBoxDevice", "Device:"},
        {"comboBoxTrackNames", "Track Name:"},
        {"comboBoxTarget", "Target:"},
    });
}

TEST_F(AccessibleNames, MeasurementSettingsGroupsAndFieldsSayWhatTheyHold)
{
    QWidget page;
    Ui::StepMeasurementSettings ui;
    ui.setupUi(&page);
    expectNames(page, {
        {"groupBoxMeasuringMode", "Measuring Mode"},
        {"groupBox_Type", "Reflection or transmission"},
        {"groupBoxMode", "Head movement"},
        {"groupBoxSpotLib", "Spotcolor Libraries"},
        {"groupBoxMeasuringAperture", "Measuring aperture"},
        {"groupBoxCalibrationMode", "Calibration mode"},
        {"groupBoxCondition", "Measurement Condition"},
        {"groupBoxAutoposition", "Positioning"},
        {"groupBoxWhatToSave", "Measurement file"},
        {"groupBoxDisplayValues", "Display values"},
        {"comboBoxIlluminant", "Illuminant"},
        {"comboBoxObserver", "Observer"},
        {"comboBoxDensity", "Density"},
        {"comboBoxCDF", "Formula:"},
        {"lineEditDETolerance", "Tolerance:"},
        {"lineEditAutoposMode", "Mode:"},
        {"lineEditLightboxSpd", "Light source:"},
        {"lineEditSubstrateSpd", "Substrate:"},
    });
}

TEST_F(AccessibleNames, TheModeSwitchAndTheInstrumentButtonSayWhatTheyAreAndDo)
{
    QMainWindow window;
    MainWindowForm ui;
    ui.setupUi(&window);
    // These rows fill the third member, so the description is compared as well: the name says what
    // the control is, the description what pressing it does.
    expectNames(window, {
        {"pushButtonAdvanced", "Advanced mode", "Switches between the easy and the advanced mode"},
        {"deviceImage", "Connected instrument", "Disconnects the instrument"},
    });
}

} // namespace
