/*
 * Runs the wizard page on which the user picks a chart from the collection or describes one by
 * grid, pages and sizes. The list box leads: entry 0 is the custom chart, entry n stands for chart
 * n - 1, and a change of entry fills the form through ChartTargetChanged. Entering the page
 * forward reloads the collection; the values then come from the template's chart or from the job's
 * target. Two flags keep these steps apart: chartChangeActive lets a change of entry fill the
 * form, and fillingForm stops customGridChanged from reworking numbers that code has just set.
 */
#include "chart/definition/GStepChartDefinition.h"

#include "ui_GStepChartDefinition.h"

#include "chart/definition/Chart.h"
#include "chart/definition/ChartCollection.h"
#include "chart/definition/ChartPageText.h"
#include "chart/definition/ChartPages.h"
#include "chart/definition/ChartInfo.h"
#include "chart/definition/ChartSuitability.h"
#include "chart/definition/GEditPatchSize.h"
#include "chart/definition/PatchPitch.h"

#include "evaluation/ColourFileFailure.h"
#include "evaluation/core/ReferenceFile.h"
#include "foundation/Constants.h"
#include "foundation/InstrumentModelWords.h"
#include "foundation/PromptService.h"
#include "foundation/RecordText.h"
#include "foundation/RunNote.h"
#include "foundation/Utils.h"
#include "foundation/VersionTexts.h"
#include "jobs/ChartTemplate.h"
#include "jobs/Job.h"
#include "wizard/GBaseWizard.h"
#include "wizard/WizardHost.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QTransform>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// More than a caption: referenceFileStringChanged compares the list box's text with it to
// recognise a custom chart.
const QString kCustom = QStringLiteral("<Custom>");
const QString kPreviewNotFound = QStringLiteral(":/General/Images/PreviewImageNotFound.png");

} // namespace

QString GStepChartDefinition::pageTitle()
{
    return QCoreApplication::translate("Tessora", "Chart Definition");
}

GStepChartDefinition::GStepChartDefinition(GBaseWizard* wizard, QWidget* /*parent: pages are made without one*/)
    : GBaseStep(pageTitle(), wizard)
    , ui(std::make_unique<Ui_Step_ChartDefinition>())
{
    // Settled before fillChartList runs, which uses it to choose the entry the list opens on.
    calibrationTool = wizard && wizard->title() == Constants::CalibrationToolTitle;
    ui->setupUi(this);
    ui->groupBoxPrinterMediaProfile->hide();
    ui->lblTargetCalibrationInformation->hide();
    ui->lineEditChartReferenceFile->setEnabled(false);
    ui->label->setPixmap(QPixmap(kPreviewNotFound));
    ui->label_3->setPixmap(QPixmap(QStringLiteral(":/General/Images/arrow_x.png")));
    ui->label_4->setPixmap(QPixmap(QStringLiteral(":/General/Images/arrow_y.png")));
    // Only a chosen chart with its files at hand can be exported.
    ui->pushButtonSaveChart->setEnabled(false);

    connect(ui->lineEditChartReferenceFile, &QLineEdit::textChanged, this, &GStepChartDefinition::referenceFileStringChanged);
    connect(ui->pushButtonSaveChart, &QToolButton::clicked, this, &GStepChartDefinition::TemplateSettSaveChart);
    connect(ui->comboBoxSelectChart, &QComboBox::currentIndexChanged, this, &GStepChartDefinition::ChartTargetChanged);
    ui->comboBoxSelectChart->setMaximumHeight(ui->comboBoxSelectChart->minimumSizeHint().height());
    connect(ui->pushButtonChartDefinitionBrowse, &QToolButton::clicked, this, &GStepChartDefinition::OnChartDefinitionBrowse);
    ui->pushButtonGetCharts->hide();
    connect(ui->pushButtonChartInfo, &QToolButton::clicked, this, &GStepChartDefinition::OnChartInfo);
    // The size and grid fields are connected after this call, so values set while the list is
    // filled for the first time do not pass through the slots that derive sizes and page counts.
    fillChartList();
    connect(ui->lineEditTargetSizeX, &QLineEdit::textChanged, this, &GStepChartDefinition::targetSizeXChanged);
    connect(ui->lineEditTargetSizeY, &QLineEdit::textChanged, this, &GStepChartDefinition::targetSizeYChanged);
    connect(ui->spinBoxPatchesX, &QSpinBox::valueChanged, this,
        [this](int value) { numberOfPatchesXChanged(QString::number(value)); });
    connect(ui->spinBoxPatchesY, &QSpinBox::valueChanged, this,
        [this](int value) { numberOfPatchesYChanged(QString::number(value)); });
    connect(ui->pushButtonEditPatchSize, &QToolButton::clicked, this, &GStepChartDefinition::showPatchSizeEditDialog);
    // A second slot on the same signal. Qt calls slots in the order of their connection, so a new
    // count first derives the patch size and then adjusts pages and patches.
    connect(ui->spinBoxPatchesX, &QSpinBox::valueChanged, this, [this] { customGridChanged(GridChange::Grid); });
    connect(ui->spinBoxPatchesY, &QSpinBox::valueChanged, this, [this] { customGridChanged(GridChange::Grid); });
    connect(ui->lineEditNoOfPages, &QLineEdit::textChanged, this, [this] { customGridChanged(GridChange::Pages); });
    connect(ui->lineEditNoOfPatches, &QLineEdit::textChanged, this, [this] { customGridChanged(GridChange::Patches); });

    digitFields = {
        {ui->lineEditNoOfPages, QStringLiteral("Number of Pages")},
        {ui->lineEditNoOfPatches, QStringLiteral("Number of Patches")},
        {ui->lineEditTargetSizeX, QStringLiteral("Target size X")},
        {ui->lineEditTargetSizeY, QStringLiteral("Target size Y")},
        {ui->lineEditNoOfMeasurementsPerPath, QStringLiteral("Number of measurements per patch")},
        {ui->lineEditAverageMethod, QStringLiteral("Average method")},
    };
}

GStepChartDefinition::~GStepChartDefinition() = default;

ChartCollection* GStepChartDefinition::collection() const { return wizard ? wizard->chartCollection : nullptr; }

Chart* GStepChartDefinition::chartOfItem(int index) const
{
    ChartCollection* charts = collection();
    // Entry 0 is the custom chart and -1 means no entry; both give null. Entry 1 is chart 0, and
    // chartAt answers null past the end of the list.
    return charts && index >= 1 ? charts->chartAt(index - 1) : nullptr;
}

QString GStepChartDefinition::referencesFolder() const { return Utils::GetReferencesFolder(wizard ? wizard->jobKind : 0); }

void GStepChartDefinition::fillChartList()
{
    ChartCollection* charts = collection();
    if (!charts)
        return;
    QComboBox* box = ui->comboBoxSelectChart;
    // Emptying and refilling the box changes its current entry, so ChartTargetChanged is called on
    // the way, with -1 for the empty box.
    box->clear();
    box->addItem(kCustom, QString());
    for (const ChartNameDate& entry : charts->nameDateList(false)) {
        QString text = entry.name;
        text.replace(QLatin1Char('/'), QLatin1Char('\\'));
        // The entry shows only the part after the last separator, while the item data keeps the
        // full name: "set/a" appears as "a".
        box->addItem(text.mid(text.lastIndexOf(QLatin1Char('\\')) + 1), entry.name);
    }
    // The calibration tool opens on the first chart of its collection, other wizards on the custom
    // entry. loadFromTemplate comes afterwards, because it looks for the template's chart among
    // the filled entries.
    box->setCurrentIndex(calibrationTool && charts->count() > 0 ? 1 : 0);
    loadFromTemplate();
    updateChartMarks();
}

void GStepChartDefinition::enterStep()
{
    // Remembered now because the search below falls back to entry 0 when no chart matches the
    // target; the calibration tool gets this entry back near the end.
    const int shownChart = ui->comboBoxSelectChart->currentIndex();
    if (!wizard->lastMoveBackward && collection()) {
        // The reload deletes the earlier Chart objects, so the list box is refilled at once,
        // before an entry is matched to a chart again. Moving backward keeps charts and entries as
        // they are.
        collection()->reload();
        fillChartList();
    }
    // When the template names a chart that is in the list, the target's numbers must not replace
    // that chart's.
    if (!chartFromTemplate)
        fillFormFromTarget();
    fillMeasurementFields();
    // From here the entry can change without ChartTargetChanged clearing or refilling the form,
    // which would wipe out the numbers just taken from the target.
    chartChangeActive = false;

    const ZudiruvTarget* target = wizard->job ? wizard->job->target : nullptr;
    if (!chartFromTemplate && target) {
        const QString reference = withSlashes(Utils::ReadRecordText(target->Reference_File_Name));
        bool matched = false;
        if (!reference.isEmpty() && collection()) {
            for (const Chart* chart : collection()->charts) {
                // Separators are evened out on both sides before comparing, so "a\b.txt" in the
                // definition matches "a/b.txt" in the job. The first chart that names the
                // reference wins.
                if (withSlashes(chart->referencefile) != reference)
                    continue;
                const int item = ui->comboBoxSelectChart->findText(chart->name, Qt::MatchFixedString);
                ui->comboBoxSelectChart->setCurrentIndex(item < 0 ? 0 : item);
                referencePath = Chart::fileInFolder(Utils::GetJobTypeFolder(wizard->jobKind), withSlashes(chart->referencefile));
                ui->pushButtonChartDefinitionBrowse->setEnabled(false);
                ui->pushButtonSaveChart->setEnabled(chartFilesPresent(chart));
                matched = true;
                break;
            }
        }
        // No chart in the collection names this reference, so the job is shown as a custom chart.
        // Its path comes from the target or, when that is empty, from the value the job keeps
        // under CustomChartReferenceFile.
        if (!matched) {
            ui->comboBoxSelectChart->setCurrentIndex(0);
            if (!reference.isEmpty()) {
                referencePath = reference;
            } else {
                QString custom;
                wizard->job->getValue(QStringLiteral("CustomChartReferenceFile"), custom);
                referencePath = custom;
            }
            ui->lineEditChartReferenceFile->setText(referencePath);
        }
        // The preview name is the target's own, for a matched chart as well as for a custom one.
        previewFile = Utils::ReadRecordText(target->Target_Image_Preview);
        showChartPreview(Utils::GetJobTypeFolder(wizard->job->kind), previewFile);
    }

    // Only the shown text is shortened: with the folder "D:/x/References", the path
    // "D:/x/References/a.txt" reads "References/a.txt". referencePath stays as it is.
    QString shown = withSlashes(referencePath);
    const QString folder = withSlashes(referencesFolder());
    if (!folder.isEmpty() && shown.startsWith(folder))
        shown = QStringLiteral("References") + shown.mid(folder.size());
    ui->lineEditChartReferenceFile->setText(shown);

    // Switched on again before the entry is restored below, since that step relies on
    // ChartTargetChanged to fill the form.
    chartChangeActive = true;
    // The calibration charts name no reference file, and each pass gives the tool a fresh target:
    // coming back keeps the chart on show instead of falling to "<Custom>" with empty sizes.
    if (calibrationTool && wizard->lastMoveBackward && target && ui->comboBoxSelectChart->currentIndex() < 1
        && shownChart >= 1 && Utils::ReadRecordText(target->Reference_File_Name).isEmpty())
        ui->comboBoxSelectChart->setCurrentIndex(shownChart);
    fillMeasurementFields();
    ui->groupBoxPatchMeasurements->setVisible(!ModelWords::hasNox(deviceModelText(), ModelWords::Case::Exact));
    updateChartMarks();
    if (wizard->job) {
        QString check;
        wizard->job->getValue(QStringLiteral("ReferenceCheck"), check);
        // Only a stored "0" ticks the box; any other value leaves it unticked.
        ui->chkDisableMeasWarningsOnDisplay->setChecked(check == QLatin1String("0"));
    }
    // Cleared last, because the restored entry above can set it through ChartTargetChanged.
    // Afterwards a true value means that a chart was chosen since the page was entered.
    chartChosen = false;
}

void GStepChartDefinition::fillFormFromTarget()
{
    const ZudiruvTarget* t = wizard->job ? wizard->job->target : nullptr;
    if (!t)
        return;
    // Without this flag customGridChanged would recompute pages and patches between two of these
    // setters and replace the job's numbers.
    const QScopedValueRollback filling(fillingForm, true);
    ui->spinBoxPatchesX->setValue(t->Patches_X);
    ui->spinBoxPatchesY->setValue(t->Patches_Y);
    ui->lineEditNoOfPages->setText(QString::number(t->Number_of_Pages));
    ui->lineEditNoOfPatches->setText(QString::number(t->Number_of_Patches));
    ui->lineEditTargetSizeX->setText(QString::number(static_cast<long long>(t->Target_Size_X)));
    ui->lineEditTargetSizeY->setText(QString::number(static_cast<long long>(t->Target_Size_Y)));
    // The patch sizes follow the grid and the target sizes, because the slots of those fields
    // write a derived patch size that would otherwise overwrite the stored one.
    ui->lineEditPatchSizeX->setText(t->Patch_Size_X_mm > 0 ? oneDecimal(t->Patch_Size_X_mm) : QString());
    ui->lineEditPatchSizeY->setText(t->Patch_Size_Y_mm > 0 ? oneDecimal(t->Patch_Size_Y_mm) : QString());
    // Unlike a patch size, a separator of 0 is a real value and is shown; only a negative one
    // leaves the field empty.
    ui->lineEditSeparatorSizeX->setText(t->Separator_Size_X_mm >= 0 ? oneDecimal(t->Separator_Size_X_mm) : QString());
    ui->lineEditSeparatorSizeY->setText(t->Separator_Size_Y_mm >= 0 ? oneDecimal(t->Separator_Size_Y_mm) : QString());
}

void GStepChartDefinition::fillMeasurementFields()
{
    const ZudiruvTarget* t = wizard->job ? wizard->job->target : nullptr;
    if (!t)
        return;
    // The fields show the x values; the y values that loadFromTemplate can store in the target are
    // not displayed by this method.
    ui->lineEditNoOfMeasurementsPerPath->setText(QString::number(t->Number_of_Measurements_per_Patch_x));
    ui->spinBoxDistanceOfMeasurementsPerPatch->setValue(t->Distance_of_Measurements_per_Patch_x);
    ui->lineEditAverageMethod->setText(QString::number(t->Average_Method));
}

void GStepChartDefinition::showChartPreview(const QString& folder, const QString& file)
{
    // Names come from chart files and jobs that may have been downloaded: only files inside the folder.
    const QString path = Chart::fileInFolder(folder, file);
    showPreview(!path.isEmpty() && QFileInfo::exists(path) ? path : kPreviewNotFound);
}

void GStepChartDefinition::ChartTargetChanged(int index)
{
    // These two states follow the entry even while chartChangeActive is off, so enterStep can move
    // the entry and still get them right.
    ui->lineEditChartReferenceFile->setEnabled(index < 1);
    // A chart of the user's own has no information to show.
    ui->pushButtonChartInfo->setEnabled(index >= 1);
    if (!chartChangeActive)
        return;
    // Covers clearing as well as filling: each setter below fires signals, and customGridChanged
    // must not work on a form that is half old and half new.
    const QScopedValueRollback filling(fillingForm, true);
    Chart* chart = index < ui->comboBoxSelectChart->count() ? chartOfItem(index) : nullptr;
    if (!chart) {
        referencePath.clear();
        for (QLineEdit* field : {ui->lineEditChartReferenceFile, ui->lineEditNoOfPages, ui->lineEditNoOfPatches,
                 ui->lineEditTargetSizeX, ui->lineEditTargetSizeY, ui->lineEditPatchSizeX, ui->lineEditPatchSizeY,
                 ui->lineEditSeparatorSizeX, ui->lineEditSeparatorSizeY})
            field->clear();
        ui->spinBoxPatchesX->setValue(0);
        ui->spinBoxPatchesY->setValue(0);
        ui->pushButtonChartDefinitionBrowse->setEnabled(true);
        ui->pushButtonSaveChart->setEnabled(false);
        showPreview(kPreviewNotFound);
        ui->lblTargetCalibrationInformation->clear();
        return;
    }
    ui->pushButtonChartDefinitionBrowse->setEnabled(false);
    referencePath = chart->referencefile;
    checkChartForInstrument(chart);
    // The warning box may have let a reload run; take the chart again by its item.
    chart = chartOfItem(index);
    if (!chart)
        return;
    previewFile = chart->previewfile;
    showChartPreview(Utils::GetJobTypeFolder(collection()->kind), previewFile);
    ui->pushButtonSaveChart->setEnabled(chartFilesPresent(chart));
    ui->spinBoxPatchesX->setValue(chart->patchesx);
    ui->spinBoxPatchesY->setValue(chart->patchesy);
    ui->lineEditNoOfPages->setText(QString::number(chart->numberofpages));
    ui->lineEditNoOfPatches->setText(QString::number(chart->numberofpatches));
    ui->lineEditTargetSizeX->setText(QString::number(chart->targetsize.x));
    ui->lineEditTargetSizeY->setText(QString::number(chart->targetsize.y));
    // Written after the grid and the target sizes, whose slots have just put a derived size into
    // these fields; the chart's own patch size has to win.
    ui->lineEditPatchSizeX->setText(oneDecimal(chart->patchsizex));
    ui->lineEditPatchSizeY->setText(oneDecimal(chart->patchsizey));
    ui->lineEditSeparatorSizeX->setText(oneDecimal(chart->patchmarginx));
    ui->lineEditSeparatorSizeY->setText(oneDecimal(chart->patchmarginy));
    ui->lineEditChartReferenceFile->setText(referencePath);
    chartChosen = true;
    if (calibrationTool) {
        calibrationTargetSizeX = chart->targetsize.x;
        calibrationTargetSizeY = chart->targetsize.y;
        // The category alone decides, and the collection takes it from the standard template of
        // the same name. A chart without such a template therefore counts as fit for verification
        // only.
        calibrationTargetChosen = chart->category == ChartCollection::CalibrationCategory;
        ui->lblTargetCalibrationInformation->setText(calibrationTargetChosen
                ? tr("*Verification and calibration are supported with this template.")
                : tr("*Only verification is supported with this template."));
        ui->lblTargetCalibrationInformation->show();
    }
}

void GStepChartDefinition::referenceFileStringChanged(QString)
{
    // The grid and the counts can be edited for a custom chart only. The check runs when the text
    // of the reference field changes, not directly on a change of entry.
    const bool custom = ui->comboBoxSelectChart->currentText() == kCustom;
    for (QWidget* field : {static_cast<QWidget*>(ui->spinBoxPatchesX), static_cast<QWidget*>(ui->spinBoxPatchesY),
             static_cast<QWidget*>(ui->lineEditNoOfPages), static_cast<QWidget*>(ui->lineEditNoOfPatches)})
        field->setEnabled(custom);
}

void GStepChartDefinition::derivePatchSize(QLineEdit* targetSize, int patches, QLineEdit* patchSize)
{
    bool ok = false;
    const double t = targetSize->text().toDouble(&ok);
    // The result is the whole pitch, target size over patch count; the separator field is not
    // touched. Text that is no number, a size not above 0 or a count of 0 empties the field, which
    // also avoids a division by zero.
    patchSize->setText(ok && t > 0 && patches != 0 ? oneDecimal(flooredPitch(t, patches)) : QString());
}

void GStepChartDefinition::targetSizeXChanged(QString)
{
    derivePatchSize(ui->lineEditTargetSizeX, ui->spinBoxPatchesX->value(), ui->lineEditPatchSizeX);
}

void GStepChartDefinition::targetSizeYChanged(QString)
{
    derivePatchSize(ui->lineEditTargetSizeY, ui->spinBoxPatchesY->value(), ui->lineEditPatchSizeY);
}

void GStepChartDefinition::numberOfPatchesXChanged(QString text)
{
    // Text that is no whole number reads as 0, which derivePatchSize answers with an empty field.
    derivePatchSize(ui->lineEditTargetSizeX, text.toInt(), ui->lineEditPatchSizeX);
}

void GStepChartDefinition::numberOfPatchesYChanged(QString text)
{
    derivePatchSize(ui->lineEditTargetSizeY, text.toInt(), ui->lineEditPatchSizeY);
}

void GStepChartDefinition::customGridChanged(GridChange change)
{
    // A chart from the collection keeps its own numbers. The flag also stops re-entry, as the
    // setText calls below fire the very signals that lead here.
    if (fillingForm || ui->comboBoxSelectChart->currentIndex() > 0)
        return;
    const QScopedValueRollback filling(fillingForm, true);
    const long long perRow = ui->spinBoxPatchesX->value();
    const long long perColumn = ui->spinBoxPatchesY->value();
    bool pagesOk = false;
    const int pages = ui->lineEditNoOfPages->text().toInt(&pagesOk);
    bool patchesOk = false;
    const long long patches = ui->lineEditNoOfPatches->text().toLongLong(&patchesOk);
    // Without a reference file the patch count follows from grid and pages: 10 by 8 on 2 pages
    // gives 160. With a file, or when the user types the patch count, that count is given and the
    // pages follow: 170 patches on the same grid take (170 + 79) / 80 = 3 pages.
    if (referencePath.isEmpty() && change != GridChange::Patches) {
        // Only the user's own typing of pages that are no number is left for the digits check.
        if (change == GridChange::Pages && (!pagesOk || pages <= 0))
            return;
        // A change of the grid without a usable page count starts from one page.
        const int shownPages = pagesOk && pages > 0 ? pages : 1;
        const long long all = perRow * perColumn * shownPages;
        // The product is formed in long long and held against int, as the target keeps these
        // counts in 32 bits. Too large a product leaves both fields as they are.
        if (all > std::numeric_limits<int>::max())
            return;
        ui->lineEditNoOfPages->setText(QString::number(shownPages));
        ui->lineEditNoOfPatches->setText(QString::number(all));
        return;
    }
    // Pages typed while a reference file is set stay as typed. For an empty grid pagesHolding
    // gives 0, and that is what the field then shows.
    if (change != GridChange::Pages && patchesOk && patches > 0)
        ui->lineEditNoOfPages->setText(QString::number(pagesHolding(patches, perRow, perColumn)));
}

void GStepChartDefinition::OnChartDefinitionBrowse()
{
    setReferenceFile(PromptService::getOpenFileName(
        {nullptr, tr("Load chart reference file ..."), referencesFolder(), QString()}));
}

void GStepChartDefinition::setReferenceFile(const QString& chosen)
{
    const QString folder = referencesFolder();
    QString path = chosen;
    // A name that starts with "References" is the short form this page shows; its 10 letters are
    // exchanged for the real folder, so "References/a.txt" becomes the folder followed by
    // "/a.txt".
    if (path.startsWith(QLatin1String("References")))
        path.replace(0, 10, folder);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    ReferenceFile reference;
    // The file is loaded before any field changes, so a failed load leaves the earlier chart
    // description in place.
    if (!reference.load(QFile::encodeName(path).toStdString())) {
        PromptService::warning(nullptr, tr("VLT wizard"),
            loadFailureMessage(tr("The reference file is invalid."),
                colourFileFailure(reference.loadFailure, QFileInfo(path).fileName(), reference.loadFault)));
        return;
    }
    const QScopedValueRollback filling(fillingForm, true);
    referencePath = path;
    ui->lineEditChartReferenceFile->setText(path);
    const int rowLength = reference.rowLength;
    const long long rows = static_cast<long long>(reference.sets.size());
    // A row length of 0 or less counts as 1, which avoids a division by zero and puts the patches
    // in one column.
    const long long r = rowLength <= 0 ? 1 : rowLength;
    const int x = static_cast<int>(std::min<long long>(r, ui->spinBoxPatchesX->maximum()));
    // Rounds down to full rows: 100 patches in rows of 9 give 11 rows, and pagesHolding then needs
    // 2 pages of 99. Both counts are capped at what their spin boxes accept, and the pages are
    // worked out from the capped grid.
    const int y = static_cast<int>(std::min<long long>(rows / r, ui->spinBoxPatchesY->maximum()));
    ui->spinBoxPatchesX->setValue(x);
    ui->spinBoxPatchesY->setValue(y);
    ui->lineEditNoOfPatches->setText(QString::number(rows));
    ui->lineEditNoOfPages->setText(QString::number(pagesHolding(rows, x, y)));
    // A target size the user entered stays: the reference names the patches, not the print's size.
    const auto keepTargetSize = [this](QLineEdit* targetSize, int patches, QLineEdit* patchSize) {
        bool ok = false;
        // The conversion stands on the left so that it has run before ok is read.
        if (targetSize->text().toDouble(&ok) > 0 && ok) {
            derivePatchSize(targetSize, patches, patchSize);
            return;
        }
        targetSize->setText(QStringLiteral("0"));
        // Set after the target size, whose slot empties this field when the size becomes 0.
        patchSize->setText(oneDecimal(0));
    };
    keepTargetSize(ui->lineEditTargetSizeX, x, ui->lineEditPatchSizeX);
    keepTargetSize(ui->lineEditTargetSizeY, y, ui->lineEditPatchSizeY);
    for (QLineEdit* field : {ui->lineEditSeparatorSizeX, ui->lineEditSeparatorSizeY})
        field->setText(oneDecimal(0));
    // A file inside the references folder is kept and shown in the short form, which does not
    // depend on where that folder lies; a file elsewhere keeps its full path.
    if (referencePath.startsWith(folder)) {
        referencePath = QStringLiteral("References") + referencePath.mid(folder.size());
        ui->lineEditChartReferenceFile->setText(referencePath);
    }
}

QList<QLabel*> GStepChartDefinition::styledLabels() const
{
    return {ui->labelNoOfPatchesX, ui->labelNoOfPatchesY, ui->labelNoOfPages, ui->labelNoOfPatches, ui->labelTargetSizeX,
        ui->labelTargetSizeY, ui->labelNoOfMeasurementsPerPatch, ui->labelDistOfMeasurementsPerPatch, ui->labelAverageMethod};
}

void GStepChartDefinition::loadFromTemplate()
{
    // Reset before the early return below, or labels coloured for an earlier template would stay
    // blue.
    for (QLabel* label : styledLabels())
        label->setStyleSheet(QStringLiteral("color: black;"));
    chartFromTemplate = false;
    if (!wizard || !wizard->job || !wizard->job->target || !wizard->jobTemplate)
        return;
    const ChartTemplate& tmpl = *wizard->jobTemplate;
    ZudiruvTarget& target = *wizard->job->target;

    QString chartName;
    // When the template's chart is not in the list, the user is warned and chartFromTemplate stays
    // false, so enterStep falls back on the target's values.
    if (tmpl.getValue(QStringLiteral("Chart"), chartName)) {
        if (markComboBoxItem(ui->comboBoxSelectChart, chartName, true))
            chartFromTemplate = true;
        else
            PromptService::warning(nullptr, chartsWizardTitle(),
                tr("The chart %s that is required for the selected template is missing").replace(QStringLiteral("%s"), chartName));
    } else {
        markComboBoxItem(ui->comboBoxSelectChart, QString(), false);
    }

    // Each row ties a template key to the target field it sets and the label it colours. The two
    // target sizes have no field pointer and are told apart by their label further down, so a new
    // row without a pointer needs a branch of its own there, or its value would land in
    // Target_Size_Y.
    const struct {
        const char* key;
        int32_t* field;
        QLabel* label;
    } keys[] = {
        {"Patches_X", &target.Patches_X, ui->labelNoOfPatchesX},
        {"Patches_Y", &target.Patches_Y, ui->labelNoOfPatchesY},
        {"Number_of_Patches", &target.Number_of_Patches, ui->labelNoOfPatches},
        {"Number_of_Pages", &target.Number_of_Pages, ui->labelNoOfPages},
        {"Target_Size_X", nullptr, ui->labelTargetSizeX},
        {"Target_Size_Y", nullptr, ui->labelTargetSizeY},
        {"Number_of_Measurements_per_Patch_y", &target.Number_of_Measurements_per_Patch_y, ui->labelNoOfMeasurementsPerPatch},
        {"Distance_of_Measurements_per_Patch_y", &target.Distance_of_Measurements_per_Patch_y, ui->labelDistOfMeasurementsPerPatch},
        {"Number_of_Measurements_per_Patch_x", &target.Number_of_Measurements_per_Patch_x, ui->labelNoOfMeasurementsPerPatch},
        {"Distance_of_Measurements_per_Patch_x", &target.Distance_of_Measurements_per_Patch_x, ui->labelDistOfMeasurementsPerPatch},
        {"Average_Method", &target.Average_Method, ui->labelAverageMethod},
        {"Target_Header_Size", &target.Target_Header_Size, nullptr},
    };
    for (const auto& k : keys) {
        QString value;
        const bool present = tmpl.getValue(QString::fromLatin1(k.key), value);
        if (k.label)
            k.label->setStyleSheet(present ? QStringLiteral("color: blue;") : QStringLiteral("color: black;"));
        if (!present)
            continue;
        // The colour depends only on the key being present; a value that is no whole number, such
        // as "5.5", leaves the target untouched.
        bool whole = false;
        const int number = value.toInt(&whole);
        if (!whole)
            continue;
        if (k.field)
            *k.field = number;
        else if (k.label == ui->labelTargetSizeX)
            target.Target_Size_X = number;
        else
            target.Target_Size_Y = number;
    }
}

void GStepChartDefinition::showPreview(const QString& path)
{
    const QPixmap picture(path);
    // The picture is shown turned by a quarter, the one for a missing preview included.
    ui->label->setPixmap(picture.transformed(QTransform().rotate(90)));
}

void GStepChartDefinition::OnChartInfo()
{
    const int index = ui->comboBoxSelectChart->currentIndex();
    if (index == 0)
        return;
    ChartInfo info(this);
    info.setChart(chartOfItem(index));
    PromptService::exec(info);
}

void GStepChartDefinition::updateChartMarks()
{
    ChartCollection* charts = collection();
    if (!charts)
        return;
    const WizardHost* host = wizard->host();
    const QString model = host ? instrumentModelText(host->connectedInstrument()) : QString();
    QComboBox* box = ui->comboBoxSelectChart;
    // Chart i belongs to entry i + 1. Both lengths are checked, so a box and a collection of
    // different length do no harm, and a chart that does not match gets an empty icon, which
    // removes an earlier mark.
    for (int i = 0; i < charts->count() && i + 1 < box->count(); ++i)
        box->setItemIcon(i + 1, chartMarkedForModel(*charts->chartAt(i), model) ? QIcon(QStringLiteral(":/General/Images/ok.png")) : QIcon());
}

void GStepChartDefinition::checkChartForInstrument(Chart* chart)
{
    if (!chart)
        return;
    const WizardHost* host = wizard ? wizard->host() : nullptr;
    const WizardInstrument instrument = host ? host->connectedInstrument() : WizardInstrument();
    // Without a link there is no instrument to hold the chart against.
    if (!instrument.connected)
        return;
    // A template, the page's entry and its leaving all set the same chart; the user hears it once,
    // and again only after choosing another chart.
    const QString key = chart->name + QChar(0) + instrumentModelText(instrument);
    // With a wizard the key is kept there and so is not tied to this page. The null character
    // inside the key keeps name and model apart: "A1" with "2" differs from "A" with "12".
    QString& checked = wizard ? wizard->checkedChartKey : checkedChartKey;
    const bool repeated = key == checked;
    // Stored before the suitability test, so a suitable chart also replaces the key, and going
    // back to an unsuitable one warns again.
    checked = key;
    if (repeated || chartSuitsInstrument(*chart, chartInstrumentOf(instrument)))
        return;
    const QString text = tr("This chart was not developed for use with the connected instrument!\n"
                            "You may still continue but measurement might be inaccurate.");
    // The run goes on either way: a command-line run's caller reads it as a note, not a failure.
    if (wizard && wizard->commandLineRun) {
        writeRunNote(text);
        return;
    }
    PromptService::warning(nullptr, QCoreApplication::translate("Tessora", "Tessora"), text);
}

void GStepChartDefinition::showPatchSizeEditDialog()
{
    const double m = minimumPatchSize;
    const int px = ui->spinBoxPatchesX->value();
    const int py = ui->spinBoxPatchesY->value();
    bool aOk = false;
    bool cOk = false;
    const double a = ui->lineEditTargetSizeX->text().toDouble(&aOk);
    const double c = ui->lineEditTargetSizeY->text().toDouble(&cOk);
    auto refuse = [](const QString& text) { PromptService::critical(nullptr, chartsWizardTitle(), text); };
    // Sizes are compared in tenths, the precision in which the page shows them, so a difference
    // too small to be seen does not lead to a refusal.
    if (!aOk || roundedTenths(a) < roundedTenths(m))
        return refuse(tr("Please enter a valid target size x before editing the patch size."));
    if (!cOk || roundedTenths(c) < roundedTenths(m))
        return refuse(tr("Please enter a valid target size y before editing the patch size."));
    const double d = flooredPitch(a, px);
    // The pitch is what patch and separator share, 5.5 mm for 220 mm over 40 patches. Below the
    // minimum patch size there is nothing left to split, so the dialog does not open.
    if (roundedTenths(d) < roundedTenths(m))
        return refuse(patchSizeTooSmallText('x', d, m));
    const double g = flooredPitch(c, py);
    if (roundedTenths(g) < roundedTenths(m))
        return refuse(patchSizeTooSmallText('y', g, m));

    GEditPatchSize dialog(d, g, a, c);
    dialog.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The dialog opens on the sizes the page holds; without a patch size the patch takes the pitch
    // and the separator follows.
    const auto sizeOf = [](const QLineEdit* field) -> std::optional<double> {
        bool ok = false;
        const double size = field->text().toDouble(&ok);
        return ok ? std::optional<double>(size) : std::nullopt;
    };
    const std::optional<double> patchX = sizeOf(ui->lineEditPatchSizeX);
    const std::optional<double> patchY = sizeOf(ui->lineEditPatchSizeY);
    // A separator counts only beside a patch size. If the patch took the whole pitch of 5.5 and a
    // separator of 0.5 were kept, the two would add up to 6.
    dialog.setSizes(patchX.value_or(d), patchY.value_or(g), patchX ? sizeOf(ui->lineEditSeparatorSizeX) : std::nullopt,
        patchY ? sizeOf(ui->lineEditSeparatorSizeY) : std::nullopt);
    if (PromptService::exec(dialog) != QDialog::Accepted)
        return;
    // Reached only when the dialog was accepted; cancelling leaves all four fields alone. A later
    // change of target size or patch count replaces these patch sizes with a derived pitch again.
    ui->lineEditPatchSizeX->setText(oneDecimal(dialog.patchSizeX()));
    ui->lineEditPatchSizeY->setText(oneDecimal(dialog.patchSizeY()));
    ui->lineEditSeparatorSizeX->setText(oneDecimal(dialog.separatorSizeX()));
    ui->lineEditSeparatorSizeY->setText(oneDecimal(dialog.separatorSizeY()));
}
