/*
 * Compares a measurement file with a reference file and shows the result as a chart, a gamut view
 * and colour-difference figures. Each load remembers the path, reads the file, hands it to the
 * chart through showPair or directly, updates the gamut view and then recomputes the statistics.
 * The chart takes ownership of the loaded files, so later steps read them again from the
 * remembered paths. The check box handlers are also called directly to bring the gamut view up to
 * date, in the order reference, measurement, profile.
 */
#include "tools/MeasurementAnalyzer.h"

#include "analyzer/DualColorTable.h"
#include "chart/measuring/GStepMeasureTarget.h"
#include "evaluation/core/ReferenceFile.h"
#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "tools/AnalyzerPairing.h"
#include "tools/DeltaESummary.h"

#include <QFile>
#include <QFileInfo>
#include <QVBoxLayout>

namespace {

// The number goes into the combo box as item data and from there into the statistics, so the
// calculation does not depend on the translated text.
struct Formula {
    const char* text;
    int data;
};
// The colour-difference formulas of the statistics record, as the formula box offers them.
constexpr Formula formulas[] = {
    {QT_TRANSLATE_NOOP("MeasurementAnalyzer", "delta E"), 0},
    {QT_TRANSLATE_NOOP("MeasurementAnalyzer", "delta E CMC(1:1)"), 1},
    {QT_TRANSLATE_NOOP("MeasurementAnalyzer", "delta E CMC(2:1)"), 2},
    {QT_TRANSLATE_NOOP("MeasurementAnalyzer", "delta E 94"), 3},
    {QT_TRANSLATE_NOOP("MeasurementAnalyzer", "delta E 2000"), 4},
};

// Copies the Lab values out, so the rows stay usable after the file has been moved into the chart.
GamutViewerWidget::LabRows labRows(const ReferenceFile& file)
{
    GamutViewerWidget::LabRows rows;
    rows.reserve(file.sets.size());
    for (const auto& set : file.sets)
        rows.push_back({set->labL, set->labA, set->labB});
    return rows;
}

QString productName()
{
    return QCoreApplication::translate("Tessora", "Tessora");
}

QString figure(double value)
{
    return QString::number(value, 'f', 2);
}

// Whether the record holds at least one measured patch: statistics against an empty chart would
// read every reference colour's distance from black.
bool holdsMeasurement(const ZudiruvTarget& record)
{
    if (!record.Row_Table)
        return false;
    // The lines of all pages follow one another in the table: 10 rows on 3 pages make 30 lines. A
    // page count of 0 is treated as one page.
    const int lines = record.Patches_Y * std::max(1, record.Number_of_Pages);
    for (int line = 0; line < lines; ++line)
        for (int column = 0; column < record.Patches_X; ++column)
            if (record.Row_Table[line] && record.Row_Table[line][column].Measured)
                return true;
    return false;
}

void hostIn(QWidget* host, QWidget* content)
{
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the widget to the layout also makes the host its parent, and so its owner.
    layout->addWidget(content);
}

} // namespace

MeasurementAnalyzer::MeasurementAnalyzer(QWidget* parent)
    : ToolPage(parent)
{
    setObjectName(QStringLiteral("measurementAnalyzer"));
    ui.setupUi(this);
    for (QLineEdit* path : {ui.lineEditReference, ui.lineEditMeasurement, ui.lineEditICC})
        path->setMaximumHeight(path->minimumHeight());

    viewer_ = new GamutViewerWidget(ui.widgetGamutOverview);
    viewer_->setStyleSheet(QStringLiteral("border:none;"));
    hostIn(ui.widgetGamutOverview, viewer_);
    step_ = new GStepMeasureTarget(nullptr, ui.widgetTargetOverview);
    hostIn(ui.widgetTargetOverview, step_);

    for (const Formula& f : formulas)
        ui.comboBoxCDF->addItem(tr(f.text), f.data);
    ui.lineEditDETolerance->setText(QStringLiteral("3"));

    connect(ui.pushButtonMeasurement, &QPushButton::clicked, this, &MeasurementAnalyzer::loadMeasurementFile);
    connect(ui.pushButtonReference, &QPushButton::clicked, this, &MeasurementAnalyzer::loadReferenceFile);
    connect(ui.pushButtonIcc, &QPushButton::clicked, this, &MeasurementAnalyzer::loadICCProfile);
    connect(ui.lineEditDETolerance, &QLineEdit::editingFinished, this, &MeasurementAnalyzer::toleranceEdited);
    connect(ui.lineEditDETolerance, &QLineEdit::returnPressed, this, &MeasurementAnalyzer::toleranceEdited);
    // Connected after the box has been filled, so adding the formulas does not start a
    // calculation.
    connect(ui.comboBoxCDF, &QComboBox::currentIndexChanged, this, &MeasurementAnalyzer::deltaFormulaChanged);
    connect(ui.checkBoxDiffs, &QCheckBox::stateChanged, this, &MeasurementAnalyzer::showDiffsChecked);
    connect(ui.checkBoxShowReference, &QCheckBox::stateChanged, this, &MeasurementAnalyzer::showReferenceChecked);
    connect(ui.checkBoxShowMeasurement, &QCheckBox::stateChanged, this, &MeasurementAnalyzer::showMeasurementChecked);
    connect(ui.checkBoxShowICC, &QCheckBox::stateChanged, this, &MeasurementAnalyzer::showICCChecked);
    // Set after the connections, so that a change of the box also reaches the viewer.
    ui.checkBoxDiffs->setChecked(true);
}

MeasurementAnalyzer::~MeasurementAnalyzer()
{
    // Deleted by hand while the other members still exist, rather than later with the child
    // widgets. A deleted widget leaves its parent's child list, so it is not deleted twice.
    delete step_;
    step_ = nullptr;
}

QString MeasurementAnalyzer::askForFile(const QString& caption, const QString& filter) const
{
    const QString path = PromptService::getOpenFileName({nullptr, caption, Utils::GetDataFolder(), filter, PromptService::FileDialog::Open});
    // A cancelled dialog and a path that is no file both give an empty string, so callers need one
    // check only.
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

std::unique_ptr<ReferenceFile> MeasurementAnalyzer::loadLabFile(const QString& path, const QString& loadError, const QString& noLab) const
{
    // The user is told of a failure here, with the caller's texts; a null result only means that
    // the caller should stop.
    auto file = std::make_unique<ReferenceFile>();
    // Paths reach the reader as the file system's own bytes (UTF-8 here).
    if (!file->load(QFile::encodeName(path).toStdString())) {
        PromptService::warning(nullptr, productName(), loadError);
        return nullptr;
    }
    if (!file->hasLab) {
        PromptService::warning(nullptr, productName(), noLab);
        return nullptr;
    }
    return file;
}

void MeasurementAnalyzer::loadMeasurementFile()
{
    const QString path = askForFile(tr("Load measurement file..."),
                                    tr("CGATS Measurements (*.txt);;CXF Measurements (*.cxf);;All files (*.*)"));
    if (path.isEmpty())
        return;
    measurementPath_ = path;
    std::unique_ptr<ReferenceFile> file =
        loadLabFile(path, tr("Error loading measurement file."), tr("Measurement file does not contain Lab data."));
    if (!file)
        return;
    // Taken now, because the file is moved away below.
    const GamutViewerWidget::LabRows rows = labRows(*file);
    // A reference shown already is laid out and paired with this measurement anew.
    std::unique_ptr<ReferenceFile> reference;
    // The reference is read again because showPair needs a file it can give away, and because
    // layOut skips a file that already has a row length: a fresh copy can take its length from the
    // new measurement. If it cannot be read, the measurement is shown by itself.
    if (!referencePath_.isEmpty() && step_->chart && step_->chart->hasReferenceData()) {
        reference = std::make_unique<ReferenceFile>();
        if (!reference->load(QFile::encodeName(referencePath_).toStdString()) || !reference->hasLab)
            reference.reset();
    }
    if (reference) {
        showPair(std::move(reference), std::move(file));
    } else {
        // A measurement loaded first finds no chart yet, so one is made for it; an existing chart
        // is kept.
        if (!step_->chart)
            step_->chart = std::make_unique<MeasureChartTarget>(nullptr, step_->ui.tabWidgetMain, nullptr, 0,
                                                                step_->noxInstrument, true, 1);
        AnalyzerPairing::layOut(*file, nullptr);
        step_->chart->showMeasurementData(std::move(file));
    }
    if (ui.checkBoxShowMeasurement->isChecked()) {
        viewer_->addMeasurementGamut(&rows);
        // The profile gamut is set again after each change of the measurement gamut. The handler
        // reads the box itself and ignores its argument.
        showICCChecked(ui.checkBoxShowICC->checkState());
    }
    ui.lineEditMeasurement->setText(path);
    // Runs after showPair, because it may replace the pairing note with the message that nothing
    // could be paired.
    updateStatistics();
    showFileNames();
}

void MeasurementAnalyzer::loadReferenceFile()
{
    const QString path = askForFile(tr("Load reference file..."),
                                    tr("CGATS Measurements (*.txt);;CXF Measurements (*.cxf);; All files (*.*)"));
    if (path.isEmpty())
        return;
    referencePath_ = path;
    std::unique_ptr<ReferenceFile> file =
        loadLabFile(path, tr("Error loading reference file."), tr("Reference file does not contain Lab data."));
    if (!file)
        return;
    // Copied before showPair takes the file.
    GamutViewerWidget::LabRows rows = labRows(*file);
    // A measurement loaded before is laid over the new reference again, so that both load orders
    // compare the same files.
    std::unique_ptr<ReferenceFile> measurement;
    // Read again for the same reason as the reference in loadMeasurementFile: an earlier load may
    // have given the old copy a borrowed row length and another patch order.
    if (!measurementPath_.isEmpty() && step_->chart) {
        measurement = std::make_unique<ReferenceFile>();
        if (!measurement->load(QFile::encodeName(measurementPath_).toStdString()) || !measurement->hasLab)
            measurement.reset();
    }
    showPair(std::move(file), std::move(measurement));
    if (ui.checkBoxShowReference->isChecked())
        viewer_->setReference(std::move(rows));
    // Also brings the profile gamut up to date, since that handler ends by calling showICCChecked.
    showMeasurementChecked(ui.checkBoxShowMeasurement->checkState());
    ui.lineEditReference->setText(path);
    // updateStatistics returns early when there is no measurement, and the figures of the previous
    // reference would then stay on screen.
    resetValueLabels();
    updateStatistics();
    showFileNames();
}

void MeasurementAnalyzer::showPair(std::unique_ptr<ReferenceFile> reference, std::unique_ptr<ReferenceFile> measurement)
{
    QString note;
    if (measurement) {
        // The order matters. The reference takes the measurement's row length if there is one,
        // else a grid of its own; after that it has a length that the measurement can take over.
        // Two files of 24 patches without lengths both get 6 columns.
        AnalyzerPairing::layOut(*reference, measurement.get());
        AnalyzerPairing::layOut(*measurement, reference.get());
        // Reorders the measurement in place. The ids are read from the remembered paths, so both
        // paths must already name the files passed in.
        const AnalyzerPairing::Match match =
            AnalyzerPairing::pair(*reference, AnalyzerPairing::sampleIds(referencePath_), *measurement,
                                  AnalyzerPairing::sampleIds(measurementPath_));
        // Counted before the files are moved. Different counts also answer ByPosition, so this
        // case is tested first to give the more exact message: 24 and 30 patches pair the first
        // 24.
        const int references = int(reference->sets.size()), measured = int(measurement->sets.size());
        if (references != measured)
            note = tr("The files hold %1 and %2 patches: the first %3 are paired by their position.")
                       .arg(references)
                       .arg(measured)
                       .arg(std::min(references, measured));
        else if (match == AnalyzerPairing::Match::ByPosition)
            note = tr("The files do not name the same patches by SAMPLE_ID: the patches are paired by their position.");
    } else {
        AnalyzerPairing::layOut(*reference, nullptr);
    }
    // The reference goes in first, through the step; the measurement is then added to the step's
    // chart, provided there is one.
    step_->showMeasurementData(std::move(reference));
    if (measurement && step_->chart)
        step_->chart->showMeasurementData(std::move(measurement));
    // An empty note hides the label and so removes the note of an earlier pair.
    showNote(note);
}

void MeasurementAnalyzer::showNote(const QString& note)
{
    ui.labelPairing->setText(note);
    ui.labelPairing->setVisible(!note.isEmpty());
}

void MeasurementAnalyzer::loadICCProfile()
{
    if (measurementPath_.isEmpty()) {
        PromptService::information(nullptr, productName(), tr("Please load a measurement file."));
        return;
    }
    const QString path = askForFile(tr("Load ICC profile..."), tr("ICC Profiles (*.icc);;ICC Profiles (*.icm);;All files (*.*)"));
    if (path.isEmpty())
        return;
    ui.lineEditICC->setText(path);
    // Remembered even while the box is off, so that ticking it later shows this profile.
    iccPath_ = path;
    if (ui.checkBoxShowICC->isChecked())
        viewer_->addProfileGamut(path);
}

void MeasurementAnalyzer::resetValueLabels()
{
    for (QLabel* label : {ui.labelAvgTotal, ui.labelAvgBest90, ui.labelAvgWorst10, ui.labelDevTotal, ui.labelDevBest90,
                          ui.labelDevWorst10, ui.labelMaxTotal, ui.labelMaxBest90, ui.labelMaxWorst10})
        label->setText(QStringLiteral("0"));
}

void MeasurementAnalyzer::showFileNames()
{
    // The chart view's footer names what it compares instead of a job.
    step_->ui.labelMode->setText(tr("Measurement analysis"));
    QStringList names;
    // A path not chosen yet is left out; with both set, the measurement's name comes first.
    for (const QString& path : {measurementPath_, referencePath_})
        if (!path.isEmpty())
            names << QFileInfo(path).fileName();
    step_->ui.labelJob->setText(names.isEmpty() ? QStringLiteral("-") : names.join(tr(" / ")));
}

void MeasurementAnalyzer::updateStatistics()
{
    MeasureChartTarget* chart = step_->chart.get();
    // The figures need a reference and at least one measured patch. Otherwise the labels keep what
    // they show, so a caller that wants them cleared must do so first.
    if (!chart || !chart->hasReferenceData() || !chart->referenceData() || !chart->record()
        || !holdsMeasurement(*chart->record()))
        return;
    // The formula must be set before compute, and summarize must follow compute, before any figure
    // is read.
    statistics_.formula = ui.comboBoxCDF->currentData().toInt();
    statistics_.compute(chart->referenceData(), chart->record(), nullptr);
    // Without a channel reference compute leaves the summary out; the mean and maximum come from it.
    statistics_.summarize();
    if (statistics_.evaluatedDeltaE.empty()) {
        // Zeros would read as a perfect match.
        for (QLabel* label : {ui.labelAvgTotal, ui.labelAvgBest90, ui.labelAvgWorst10, ui.labelDevTotal, ui.labelDevBest90,
                              ui.labelDevWorst10, ui.labelMaxTotal, ui.labelMaxBest90, ui.labelMaxWorst10})
            label->setText(QStringLiteral("-"));
        showNote(tr("No patch of the measurement could be paired with a patch of the reference: there is nothing to judge."));
        return;
    }
    // A negative mean or maximum is shown as 0.00.
    ui.labelAvgTotal->setText(figure(std::max(statistics_.avgDeltaE, 0.0)));
    ui.labelMaxTotal->setText(figure(std::max(statistics_.maxDeltaE, 0.0)));
    // The overall mean and maximum come from the statistics record; the deviations and the best
    // and worst groups are worked out here from the same list of differences.
    const DeltaESummary summary = summarizeDeltaE(statistics_.evaluatedDeltaE);
    ui.labelAvgBest90->setText(figure(summary.best90.mean));
    ui.labelAvgWorst10->setText(figure(summary.worst10.mean));
    ui.labelDevTotal->setText(figure(summary.total.deviation));
    ui.labelDevBest90->setText(figure(summary.best90.deviation));
    ui.labelDevWorst10->setText(figure(summary.worst10.deviation));
    ui.labelMaxBest90->setText(figure(summary.best90.maximum));
    ui.labelMaxWorst10->setText(figure(summary.worst10.maximum));

    bool ok = false;
    double tolerance = ui.lineEditDETolerance->text().toDouble(&ok);
    // Text that is not a number in the C locale, including an empty field, counts as a tolerance
    // of 0.
    if (!ok)
        tolerance = 0;
    const ZudiruvTarget& record = *chart->record();
    const MeasurementStatistics::Values& values = statistics_.evaluatedDeltaE;
    // One index runs through all pages, row by row. With 10 columns and 8 rows a page takes 80
    // values, so value 83 goes to page 1, row 0, column 3. The loop ends at the first page without
    // a table, and a shorter list leaves the remaining patches unchanged.
    std::size_t i = 0;
    for (int page = 0; chart->pageTable(page); ++page)
        for (int y = 0; y < record.Patches_Y; ++y)
            for (int x = 0; x < record.Patches_X && i < values.size(); ++x, ++i)
                chart->pageTable(page)->setDeltaE(x, y, static_cast<float>(values[i]), static_cast<float>(tolerance));
    step_->update();
}

void MeasurementAnalyzer::toleranceEdited()
{
    // The tolerance does not change the figures, but the whole update is needed to pass it to the
    // patches of the page tables.
    updateStatistics();
}

void MeasurementAnalyzer::deltaFormulaChanged()
{
    updateStatistics();
}

void MeasurementAnalyzer::showDiffsChecked(int state)
{
    viewer_->setShowDifferences(state == Qt::Checked);
}

void MeasurementAnalyzer::showReferenceChecked(int state)
{
    // The rows come from the reference the chart holds now, not from the file. With the box off or
    // no reference loaded, the viewer is given none.
    MeasureChartTarget* chart = step_->chart.get();
    if (state != Qt::Unchecked && chart && chart->hasReferenceData() && chart->referenceData())
        viewer_->setReference(labRows(*chart->referenceData()));
    else
        viewer_->setReference(std::nullopt);
    // Sets the measurement again after the reference, and through it the profile.
    showMeasurementChecked(ui.checkBoxShowMeasurement->checkState());
    viewer_->update();
}

void MeasurementAnalyzer::showMeasurementChecked(int)
{
    // The box is read directly and the argument ignored, so other methods can call this to refresh
    // the view. Without a measurement the viewer gets a null pointer, and the profile is still
    // updated.
    if (!ui.checkBoxShowMeasurement->isChecked() || measurementPath_.isEmpty()) {
        viewer_->addMeasurementGamut(nullptr);
        showICCChecked(ui.checkBoxShowICC->checkState());
        return;
    }
    // Read from disk again, so a file changed since loading shows its new colours here while the
    // chart keeps the old ones.
    ReferenceFile file;
    // A file that no longer loads leaves the view as it is, silently.
    if (!file.load(QFile::encodeName(measurementPath_).toStdString()))
        return;
    const GamutViewerWidget::LabRows rows = labRows(file);
    viewer_->addMeasurementGamut(&rows);
    showICCChecked(ui.checkBoxShowICC->checkState());
}

void MeasurementAnalyzer::showICCChecked(int)
{
    // An empty path stands for no profile, both when the box is off and when none has been chosen.
    viewer_->addProfileGamut(ui.checkBoxShowICC->isChecked() && !iccPath_.isEmpty() ? iccPath_ : QString());
}
