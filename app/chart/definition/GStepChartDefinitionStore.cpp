/*
 * Copies the chart definition page's widgets into the job's target record in one pass. The combo
 * index decides whether the values describe a listed chart or a custom one, and a temporary chart
 * stands in for the custom case so that the later steps can treat both alike. Output flags and
 * positioning follow, taken from that chart only for a new job or a freshly chosen chart. Text
 * that does not fit its record field leaves the function as a std::length_error, after the numbers
 * have been stored.
 */
#include "chart/definition/GStepChartDefinition.h"

#include "ui_GStepChartDefinition.h"

#include "chart/definition/Chart.h"
#include "chart/definition/CustomChartDevices.h"
#include "foundation/RecordText.h"
#include "foundation/Utils.h"
#include "jobs/ChartTemplate.h"
#include "jobs/Job.h"
#include "wizard/GBaseWizard.h"
#include "wizard/WizardHost.h"

#include "kandrel/target.h"

#include <memory>
#include <stdexcept>

namespace {

// A field's number; text that is not one gives 0.
int intOf(const QLineEdit* field) { return field->text().toInt(); }
double doubleOf(const QLineEdit* field)
{
    bool ok = false;
    const double value = field->text().toDouble(&ok);
    return ok ? value : 0.0;
}

// Too long a text for its record field is an error of the page, not a cut value.
template <std::size_t N>
void storeText(char (&field)[N], const QString& text, const char* name)
{
    if (!Utils::WriteRecordText(field, text))
        throw std::length_error(name);
}

} // namespace

bool GStepChartDefinition::storeDefinitionAsShown()
{
    // The wizard must exist here; a missing job or target returns false before anything is
    // written.
    Job* job = wizard->job;
    if (!job || !job->target)
        return false;
    ZudiruvTarget& t = *job->target;
    const Ui_Step_ChartDefinition* ui = form();
    const int index = ui->comboBoxSelectChart->currentIndex();
    // Entry 0 is the custom chart, and index -1, nothing selected, is handled the same way.
    const bool custom = index <= 0;

    t.Patches_X = ui->spinBoxPatchesX->value();
    t.Patches_Y = ui->spinBoxPatchesY->value();
    t.Number_of_Pages = intOf(ui->lineEditNoOfPages);
    t.Number_of_Patches = intOf(ui->lineEditNoOfPatches);
    t.Target_Size_X = intOf(ui->lineEditTargetSizeX);
    t.Target_Size_Y = intOf(ui->lineEditTargetSizeY);
    t.Patch_Size_X_mm = doubleOf(ui->lineEditPatchSizeX);
    t.Patch_Size_Y_mm = doubleOf(ui->lineEditPatchSizeY);
    t.Separator_Size_X_mm = doubleOf(ui->lineEditSeparatorSizeX);
    t.Separator_Size_Y_mm = doubleOf(ui->lineEditSeparatorSizeY);
    t.Number_of_Measurements_per_Patch_x = intOf(ui->lineEditNoOfMeasurementsPerPath);
    t.Distance_of_Measurements_per_Patch_x = ui->spinBoxDistanceOfMeasurementsPerPatch->value();
    t.Average_Method = intOf(ui->lineEditAverageMethod);

    // A reference inside the kind's references folder is kept relative to the kind's folder.
    QString reference = QString(referencePath).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Both paths get forward slashes first, because the prefix test compares characters. With the
    // folder "D:/Charts/References", "D:\Charts\References\a.txt" is stored as "References/a.txt";
    // a path elsewhere stays whole.
    const QString folder = referencesFolder().replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!folder.isEmpty() && reference.startsWith(folder))
        reference.replace(folder, QStringLiteral("References"));
    storeText(t.Reference_File_Name, reference, "Reference_File_Name");

    if (custom)
        job->setValue(QStringLiteral("CustomChartReferenceFile"), ui->lineEditChartReferenceFile->text());
    else
        storeText(t.Target_Image_Preview, previewFile, "Target_Image_Preview");

    // Owns the temporary chart that the raw pointer below refers to, so it has to live until the
    // positioning flags are written.
    std::unique_ptr<Chart> customChart;
    Chart* chart = custom ? nullptr : chartOfItem(index);
    if (custom) {
        customChart = std::make_unique<Chart>();
        customChart->patchesx = t.Patches_X;
        customChart->patchesy = t.Patches_Y;
        customChart->numberofpatches = t.Number_of_Patches;
        customChart->numberofpages = t.Number_of_Pages;
        customChart->referencefile = ui->lineEditChartReferenceFile->text();
        const WizardHost* host = wizard->host();
        const WizardInstrument instrument = host ? host->connectedInstrument() : WizardInstrument{};
        setCustomChartDevices(*customChart, instrument.connectionExists ? instrument.modelName : QString());
        chart = customChart.get();
    }
    checkChartForInstrument(chart);

    // An existing job whose chart was not chosen again keeps its stored format, save flags and
    // positioning.
    const bool newJob = !wizard->jobSelected;
    if (chart && (newJob || chartChosen)) {
        storeText(t.File_Format, chart->file_format, "File_Format");
        t.Save_Spectral = chart->save_spectral ? 1 : 0;
        t.Save_Lab = chart->save_lab ? 1 : 0;
        t.Save_XYZ = chart->save_xyz ? 1 : 0;
        t.Save_Density = chart->save_density ? 1 : 0;
        t.Save_CxF = chart->save_cxf ? 1 : 0;
    }

    // A template's own positioning keys win over the chart's.
    bool templatePositions = false;
    if (newJob && wizard->jobTemplate) {
        QString value;
        for (const char* key : {"Use_AutoRecognition", "Use_AutoPositioning_Lines", "AutoPosition"})
            templatePositions = templatePositions || wizard->jobTemplate->getValue(QString::fromLatin1(key), value);
    }
    if (chart && !templatePositions && (newJob || chartChosen)) {
        t.Use_AutoPositioning = chart->autopositioning ? 1 : 0;
        t.Use_AutoPositioning_Lines = chart->autopositioning ? 1 : 0;
    }

    writeReferenceCompanion();
    // The value is the inverse of the box: ticking it to disable warnings stores "0".
    job->setValue(QStringLiteral("ReferenceCheck"),
        ui->chkDisableMeasWarningsOnDisplay->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
    return true;
}

