// Leaving the chart-definition page: the checks of its fields and the writing of the chart into the
// job's target record and keys.
#include "chart/definition/GStepChartDefinition.h"

#include "ui_GStepChartDefinition.h"

#include "chart/definition/Chart.h"
#include "chart/definition/ChartCollection.h"
#include "chart/definition/ChartPageText.h"
#include "chart/definition/ChartPages.h"
#include "chart/definition/PatchPitch.h"

#include "evaluation/JobReference.h"
#include "evaluation/core/ReferenceFile.h"
#include "foundation/Logs.h"
#include "foundation/PromptService.h"
#include "foundation/RecordText.h"
#include "foundation/Utils.h"
#include "jobs/ChartTemplate.h"
#include "jobs/Job.h"
#include "wizard/GBaseWizard.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstring>
#include <exception>
#include <limits>

namespace {

void critical(const QString& text) { PromptService::critical(nullptr, chartsWizardTitle(), text); }

// A text that does not fit its field is refused with a message naming the field; nothing is cut.
template <std::size_t N>
bool storeText(char (&field)[N], const QString& text, const char* fieldName)
{
    // N is deduced from the record's char array, so the limit named in the message follows the
    // field's declared size. Passing a pointer instead of the array itself would not compile.
    if (Utils::WriteRecordText(field, text))
        return true;
    critical(Utils::RecordTextTooLong(fieldName, N));
    return false;
}

// The fit of one axis's patches to its target size: within 20 % either way, both bounds excluded.
bool patchesFit(int patches, double patchSize, double separator, double targetSize, double minimum)
{
    // A separator is counted for each patch, the last one included. Ten patches of 9 mm with 1 mm
    // separators give 100 mm: that fits a target of 120 mm (between 96 and 144) but not one of 130
    // mm, whose lower bound is 104.
    const double total = patches * separator + patches * patchSize;
    return patchSize >= minimum && patches != 0 && targetSize - 0.2 * targetSize < total && total < targetSize + 0.2 * targetSize;
}

// Puts a misfit to the user instead of refusing it outright; only an explicit Yes returns true, so
// closing the box any other way keeps him on the page. The patch count fills %1 first, which
// leaves %2 and %3 for the two sizes passed together.
bool askFit(char axis, int patches, double patchSize, double targetSize)
{
    const bool x = axis == 'x';
    QString text = (x ? QCoreApplication::translate("Tessora",
                            "%1 patches with patch size %2 mm do not fit into the specified target width (%3 mm).\n\n")
                      : QCoreApplication::translate("Tessora",
                            "%1 patches with patch size %2 mm do not fit into the specified target height (%3 mm).\n\n"))
                       .arg(patches)
                       .arg(oneDecimal(patchSize), oneDecimal(targetSize));
    text += QStringLiteral("To solve the problem you can:\n");
    text += x ? QStringLiteral("- increase the target size x\n- reduce the patch size x\n- reduce the number of patches x\n\n")
              : QStringLiteral("- increase the target size y\n- reduce the patch size y\n- reduce the number of patches y\n\n");
    text += QStringLiteral("Do you still want to continue?");
    PromptService::Message message{PromptService::Kind::Warning, nullptr, chartsWizardTitle(), text,
        QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton};
    return PromptService::ask(message) == QMessageBox::Yes;
}

} // namespace

// Tells the wizard through accepted whether the page may be left. The digit check runs before
// anything is stored, because updateJobFromWidget converts the same texts with toInt, which turns
// unreadable text into 0 without complaint. The wizard pointer is used from the first line on, so
// it must be set.
void GStepChartDefinition::leaveStep()
{
    // Going back or closing the wizard must not be held up by half-filled fields: nothing is
    // checked, and nothing from the page reaches the job.
    if (wizard->lastMoveBackward || wizard->isLeaving()) {
        accepted = true;
        return;
    }
    inputError = false;
    if (!digitsPresent()) {
        inputError = true;
        accepted = false;
        return;
    }
    if (!wizard->job || !wizard->job->target) {
        accepted = false;
        return;
    }
    try {
        if (!updateJobFromWidget()) {
            accepted = false;
            return;
        }
    } catch (const std::exception&) {
        writeErrorLog(QStringLiteral("Error: ChartsWizard::UpdateJobFromWidget"));
    }
    // Here the sizes only lead to a warning. One size of 0 is not enough for it: both must be 0,
    // or the list must stand on "<Custom>".
    if (calibrationTool) {
        if (ui->comboBoxSelectChart->currentText() == QLatin1String("<Custom>")
            || (calibrationTargetSizeX == 0 && calibrationTargetSizeY == 0))
            PromptService::warning(nullptr, QCoreApplication::translate("Tessora", "Tessora"),
                tr("Target sizes are currently set to 0. Calibration may not work."));
        return;
    }
    accepted = true;
}

bool GStepChartDefinition::digitsPresent()
{
    // The pattern refuses what toInt alone would take, such as "-5" or "+5", and an empty field as
    // well. The int conversion covers the opposite case: 3000000000 is all digits but does not
    // fit.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    for (const auto& [field, label] : digitFields) {
        bool fitsInt = false;
        field->text().toInt(&fitsInt);
        // Digits beyond an int would be stored as something else: they fail like any other text.
        if (!digits.match(field->text()).hasMatch() || !fitsInt) {
            critical(label + QStringLiteral(" field should include only digits."));
            return false;
        }
    }
    return true;
}

bool GStepChartDefinition::customPagesHoldPatches(long long patches, int perRow, int perColumn, int pages)
{
    // Patches beyond the pages would never be measured, a page without patches measured for nothing.
    // A count of 0 (jobs that never had one) is left as it was.
    if (patches <= 0)
        return true;
    // The page count must match exactly, so too many pages are refused just like too few. The
    // product of the patches per row and per column is the capacity of one page.
    const long long needed = pagesHolding(patches, perRow, perColumn);
    if (needed == pages)
        return true;
    critical(tr("Number of Pages should be %1 for %2 patches of %3 x %4 per page.\n"
                "Please check the number of patches, the numbers of patches X and Y and the number of pages.")
                 .arg(needed)
                 .arg(patches)
                 .arg(perRow)
                 .arg(perColumn));
    return false;
}

// Writes the fields into the target record first and lets the checks read them from there, so
// after a refusal the record already holds the page's values. The order matters: sizes are settled
// before the fit is judged, and the questions about the reference come only once the numbers have
// passed.
bool GStepChartDefinition::updateJobFromWidget()
{
    ZudiruvTarget& t = *wizard->job->target;
    const double m = minimumPatchSize;
    // Text that is no number counts as 0. An empty patch size therefore drops below the minimum
    // and is derived from the target size further down, while an empty separator counts as no gap.
    auto number = [](const QLineEdit* field) {
        bool ok = false;
        const double value = field->text().toDouble(&ok);
        return ok ? value : 0.0;
    };

    t.Patches_X = ui->spinBoxPatchesX->value();
    t.Patches_Y = ui->spinBoxPatchesY->value();
    t.Number_of_Pages = ui->lineEditNoOfPages->text().toInt();
    t.Number_of_Patches = ui->lineEditNoOfPatches->text().toInt();
    t.Target_Size_X = ui->lineEditTargetSizeX->text().toInt();
    t.Target_Size_Y = ui->lineEditTargetSizeY->text().toInt();
    t.Patch_Size_X_mm = number(ui->lineEditPatchSizeX);
    t.Patch_Size_Y_mm = number(ui->lineEditPatchSizeY);
    t.Separator_Size_X_mm = number(ui->lineEditSeparatorSizeX);
    t.Separator_Size_Y_mm = number(ui->lineEditSeparatorSizeY);

    if (t.Target_Size_X <= 0) {
        critical(tr("Please enter a valid target size x."));
        return false;
    }
    if (t.Target_Size_Y <= 0) {
        critical(tr("Please enter a valid target size y."));
        return false;
    }
    // A patch size below the minimum is not an error yet: it is replaced by one derived from the
    // target size and the number of patches. Only when that is too small as well is the page
    // refused. A size at or above the minimum stays as entered.
    if (t.Patch_Size_X_mm < m) {
        t.Patch_Size_X_mm = flooredPitch(t.Target_Size_X, t.Patches_X);
        if (t.Patch_Size_X_mm < m) {
            critical(patchSizeTooSmallText('x', t.Patch_Size_X_mm, m));
            return false;
        }
    }
    if (t.Patch_Size_Y_mm < m) {
        t.Patch_Size_Y_mm = flooredPitch(t.Target_Size_Y, t.Patches_Y);
        if (t.Patch_Size_Y_mm < m) {
            critical(patchSizeTooSmallText('y', t.Patch_Size_Y_mm, m));
            return false;
        }
    }
    // Both axes are judged separately, x first, and a No to either question refuses the page. An
    // axis without patches never fits, so it always leads to the question.
    if (t.Zudiruv_xy_version >= 2 && t.AutoPositioning_Mode != 106 && t.AutoPositioning_Mode != 107) {
        if (!patchesFit(t.Patches_X, t.Patch_Size_X_mm, t.Separator_Size_X_mm, t.Target_Size_X, m)
            && !askFit('x', t.Patches_X, t.Patch_Size_X_mm, t.Target_Size_X))
            return false;
        if (!patchesFit(t.Patches_Y, t.Patch_Size_Y_mm, t.Separator_Size_Y_mm, t.Target_Size_Y, m)
            && !askFit('y', t.Patches_Y, t.Patch_Size_Y_mm, t.Target_Size_Y))
            return false;
    }

    t.Number_of_Measurements_per_Patch_x = ui->lineEditNoOfMeasurementsPerPath->text().toInt();
    t.Distance_of_Measurements_per_Patch_x = ui->spinBoxDistanceOfMeasurementsPerPatch->value();
    t.Average_Method = ui->lineEditAverageMethod->text().toInt();

    // Counted in 64 bits: the record and the measurement keep the count in 32.
    const long long patches = static_cast<long long>(t.Number_of_Pages) * t.Patches_Y * t.Patches_X;
    if (patches > std::numeric_limits<int32_t>::max()) {
        critical(tr("The chart would hold %1 patches; at most %2 are possible.")
                .arg(patches)
                .arg(std::numeric_limits<int32_t>::max()));
        return false;
    }
    // Only a chart described by hand has to agree with its page count; a chart from the list is
    // taken with the figures in the fields.
    if (ui->comboBoxSelectChart->currentIndex() <= 0
        && !customPagesHoldPatches(t.Number_of_Patches, t.Patches_X, t.Patches_Y, t.Number_of_Pages))
        return false;
    // This only warns. Two pages of 100 x 100 patches make exactly 20000 and pass silently; 100 x
    // 101 on two pages makes 20200 and brings the message.
    if (patches > 20000)
        PromptService::warning(nullptr, chartsWizardTitle(), tr("Warning: Amount of patches > 20000!\nMemory problems may occur!"));

    if (!storeReferenceFile())
        return false;

    const int index = ui->comboBoxSelectChart->currentIndex();
    Chart* chart = index > 0 ? chartOfItem(index) : nullptr;
    // A chart of the user's own keeps its reference path as a job key, while a listed chart stores
    // the name of its preview image in the record.
    if (index <= 0)
        wizard->job->setValue(QStringLiteral("CustomChartReferenceFile"), ui->lineEditChartReferenceFile->text());
    else if (!storeText(t.Target_Image_Preview, previewFile, "Target_Image_Preview"))
        return false;
    checkChartForInstrument(chart);
    // The list index, not the pointer, carries the choice across the instrument check. For
    // "<Custom>" the chart is null, and then only the template's settings can apply.
    chart = index > 0 ? chartOfItem(index) : nullptr;
    if (!applyChartAndTemplateSettings(chart))
        return false;
    // Comes after the last step that can refuse, so no companion file appears for a page the user
    // has to correct.
    writeReferenceCompanion();
    // The key is the reverse of the check box: ticking "disable" stores "0".
    wizard->job->setValue(QStringLiteral("ReferenceCheck"),
        ui->chkDisableMeasWarningsOnDisplay->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
    return true;
}

// A path inside the references folder is stored with that folder replaced by "References", so with
// the folder "D:/Data/Refs" the file "D:/Data/Refs/a.txt" becomes "References/a.txt". Other paths
// are stored in full.
bool GStepChartDefinition::storeReferenceFile()
{
    QString stored = withSlashes(referencePath);
    const QString folder = withSlashes(referencesFolder());
    if (!folder.isEmpty() && stored.startsWith(folder))
        stored.replace(folder, QStringLiteral("References"));
    // The chart as the measurement's files will find it.
    const QString checked = JobReference::resolved(stored, wizard->jobKind);
    // Only a new job is asked about a missing reference, with No preselected. After a Yes the name
    // is stored all the same, even if it is empty or its file does not exist.
    if (!wizard->jobSelected && (stored.isEmpty() || !QFileInfo::exists(checked))) {
        PromptService::Message message{PromptService::Kind::Warning, nullptr, chartsWizardTitle(),
            tr("The reference file is missing. Do you want to proceed?"), QMessageBox::Yes | QMessageBox::No,
            QMessageBox::No};
        if (PromptService::ask(message) != QMessageBox::Yes)
            return false;
    }
    return storeText(wizard->job->target->Reference_File_Name, stored, "Reference_File_Name");
}

// Settles who provides the save and positioning settings, in two separate groups. A chart reaches
// an existing job only when chartChosen is set; otherwise that job keeps its own values. In a new
// job a single template key blocks the chart's whole group: with just Save_Lab in the template,
// the chart's File_Format, Save_CxF and Cloud_Connection are not taken either.
bool GStepChartDefinition::applyChartAndTemplateSettings(Chart* chart)
{
    ZudiruvTarget& t = *wizard->job->target;
    const bool existing = wizard->jobSelected;
    const ChartTemplate* tmpl = wizard->jobTemplate;
    // Only whether a key is found counts; its value is dropped. Without a template the answer is
    // false, which leaves the field to the chart.
    auto templateHasAny = [tmpl](std::initializer_list<const char*> keys) {
        QString value;
        for (const char* key : keys)
            if (tmpl && tmpl->getValue(QString::fromLatin1(key), value))
                return true;
        return false;
    };
    const bool chartApplies = chart && (!existing || chartChosen);

    // For a new job the template's save keys win over the chart's.
    if (existing || !templateHasAny({"Save_Spectral", "Save_Lab", "Save_XYZ", "Save_Density"})) {
        if (chartApplies) {
            if (!storeText(t.File_Format, chart->file_format, "File_Format"))
                return false;
            t.Save_Spectral = chart->save_spectral ? 1 : 0;
            t.Save_Lab = chart->save_lab ? 1 : 0;
            t.Save_XYZ = chart->save_xyz ? 1 : 0;
            t.Save_Density = chart->save_density ? 1 : 0;
            t.Save_CxF = chart->save_cxf ? 1 : 0;
            t.Cloud_Connection = chart->cloud_connection ? 1 : 0;
        }
        if (existing && !chartChosen)
            return true;
    }
    // The template's positioning keys win over the chart's as well; an existing job never takes them.
    if (existing || !templateHasAny({"Use_AutoRecognition", "Use_AutoPositioning_Lines", "AutoPosition"})) {
        if (chartApplies) {
            t.Use_AutoPositioning = chart->autopositioning ? 1 : 0;
            t.Use_AutoPositioning_Lines = chart->autopositioning ? 1 : 0;
        }
        if (existing)
            return true;
    }
    // Only new jobs get this far, as existing ones have returned above.
    if (tmpl) {
        QString value;
        tmpl->getValue(QStringLiteral("Use_QrCode"), value);
        t.Use_QrCode = value.toInt();
    }
    return true;
}

void GStepChartDefinition::writeReferenceCompanion()
{
    if (referencePath.isEmpty())
        return;
    // A path that does not exist is tried again by its bare file name in the references folder. A
    // name without any slash is kept whole, since lastIndexOf gives -1 and the cut then starts at
    // 0.
    QString path = withSlashes(referencePath);
    if (!QFileInfo::exists(path))
        path = withSlashes(referencesFolder()) + QLatin1Char('/') + path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    ReferenceFile reference;
    if (!reference.load(QFile::encodeName(path).toStdString()) || !reference.hasLab)
        return;
    // completeBaseName drops only the last suffix: "press.v2.txt" gets the companion
    // "press.v2.lab.ref" in the same folder.
    const QFileInfo file(path);
    // The companion keeps "/" in its path: readers accept both separators. It is named as the
    // device library looks for it when it sends the job: the reference's whole name less its suffix.
    const QString companion = file.absolutePath() + QLatin1Char('/') + file.completeBaseName() + QStringLiteral(".lab.ref");
    if (QFileInfo::exists(companion))
        return;
    if (!reference.saveCGATS(QFile::encodeName(companion).toStdString()))
        writeErrorLog(QStringLiteral("Chart definition: cannot write the Lab reference ") + companion);
}
