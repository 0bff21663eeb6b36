/*
 * Compares a measurement file with a reference file patch by patch, drawing both in a gamut viewer
 * and a chart view and giving the colour differences as figures. A load remembers the path and
 * hands it to readFiles, which parses on a worker thread and then calls a continuation on the
 * page's own thread. The continuation checks the file, pairs it with the other one if that is
 * loaded, gives the parsed objects to the chart and ends in updateStatistics. A set reader_ means
 * that a read is under way, and no second one may start until it is null again. The parsed files
 * belong to the chart once shown, so the page keeps only the paths and reads a file again when it
 * needs its rows for a new pairing or gamut.
 */
#include "tools/MeasurementAnalyzer.h"

#include "analyzer/DualColorTable.h"
#include "chart/measuring/GStepMeasureTarget.h"
#include "evaluation/core/ReferenceFile.h"
#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "tools/AnalyzerPairing.h"
#include "evaluation/ColourFileFailure.h"
#include "tools/DeltaESummary.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QThread>
#include <QVBoxLayout>

#include <limits>

namespace {

// The text is only marked for translation here and is translated when the formula box is filled.
// The number travels as item data and comes back in updateStatistics as the formula of the
// statistics, so it must stay with its text, whatever the order of the entries.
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

// Rows keep the file's own order and nothing is skipped, so row i is the i-th set of the file. Use
// it where no partner matters; pairedRows puts a measurement in the reference's order instead.
GamutViewerWidget::LabRows labRows(const ReferenceFile& file)
{
    GamutViewerWidget::LabRows rows;
    rows.reserve(file.sets.size());
    for (const auto& set : file.sets)
        rows.push_back({set->labL, set->labA, set->labB});
    return rows;
}

// The measurement's rows in the reference's order, not-a-number where the reference patch has no
// measurement, then the measurement's rows that pair with none: the viewer draws a difference line
// only between partners.
GamutViewerWidget::LabRows pairedRows(const ReferenceFile& reference, const ReferenceFile& measurement)
{
    // For a reference of A, B, C and a measurement of A, C, X, measuredRowOf is 0, -1, 1 and
    // unpairedMeasured is 2. The result is A, not-a-number, C, X: the first three rows line up
    // with the reference by index and X comes after its end, where it has no partner.
    const AnalyzerPairing::Pairing pairing = AnalyzerPairing::pair(reference, measurement);
    constexpr double none = std::numeric_limits<double>::quiet_NaN();
    GamutViewerWidget::LabRows rows;
    rows.reserve(pairing.measuredRowOf.size() + pairing.unpairedMeasured.size());
    // Takes only a real row index. A negative one would turn into a huge unsigned index, which is
    // why the first loop tests the sign before calling it.
    const auto rowOf = [&](int k) {
        const ReferenceFileSet& set = *measurement.sets[std::size_t(k)];
        return GamutLab{set.labL, set.labA, set.labB};
    };
    for (const int k : pairing.measuredRowOf)
        rows.push_back(k >= 0 ? rowOf(k) : GamutLab{none, none, none});
    for (const int k : pairing.unpairedMeasured)
        rows.push_back(rowOf(k));
    return rows;
}

// A list of patch names for a note, the first few and how many more.
QString someNames(const QStringList& names)
{
    constexpr qsizetype shown = 10;
    QString text = names.mid(0, shown).join(QStringLiteral(", "));
    // With 13 names the text lists the first ten and ends in " and 3 more"; with ten or fewer
    // nothing is added.
    if (names.size() > shown)
        text += QCoreApplication::translate("MeasurementAnalyzer", " and %n more", nullptr, int(names.size() - shown));
    return text;
}

QString productName()
{
    return QCoreApplication::translate("Tessora", "Tessora");
}

// Two decimals in fixed notation, so 1.2 reads "1.20". QString::number ignores the user's locale,
// so the separator is a point everywhere.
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
    // Row_Table is walked as one run of lines over all pages: 20 lines a page on 3 pages gives 60.
    // A page count of zero is taken as one page, so a record that leaves it unset is still
    // searched.
    const int lines = record.Patches_Y * std::max(1, record.Number_of_Pages);
    for (int line = 0; line < lines; ++line)
        for (int column = 0; column < record.Patches_X; ++column)
            if (record.Row_Table[line] && record.Row_Table[line][column].Measured)
                return true;
    return false;
}

// Makes the content fill its host with no margin. The layout makes the content a child of the
// host, which then owns it; the host must not have a layout already.
void hostIn(QWidget* host, QWidget* content)
{
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

} // namespace

// The order of the steps matters. The formula box is filled before its signal is connected, so
// that adding entries does not start the statistics, while the differences box is ticked after its
// connection, so that the change reaches the viewer, which must exist by then.
MeasurementAnalyzer::MeasurementAnalyzer(QWidget* parent)
    : ToolPage(parent)
{
    setObjectName(QStringLiteral("measurementAnalyzer"));
    ui.setupUi(this);
    // The maximum is set to the form's minimum height, which fixes the height so that the layout
    // cannot stretch the path boxes.
    for (QLineEdit* path : {ui.lineEditReference, ui.lineEditMeasurement, ui.lineEditICC})
        path->setMaximumHeight(path->minimumHeight());

    viewer_ = new GamutViewerWidget(ui.widgetGamutOverview);
    viewer_->setStyleSheet(QStringLiteral("border:none;"));
    hostIn(ui.widgetGamutOverview, viewer_);
    step_ = new GStepMeasureTarget(nullptr, ui.widgetTargetOverview);
    hostIn(ui.widgetTargetOverview, step_);

    // tr looks the text up in this class's context, the same one the table names in
    // QT_TRANSLATE_NOOP; with a different context there the translation would not be found.
    for (const Formula& f : formulas)
        ui.comboBoxCDF->addItem(tr(f.text), f.data);
    // The tolerance lives only in this box: updateStatistics parses the text again on each run.
    ui.lineEditDETolerance->setText(QStringLiteral("3"));

    connect(ui.pushButtonMeasurement, &QPushButton::clicked, this, &MeasurementAnalyzer::loadMeasurementFile);
    connect(ui.pushButtonReference, &QPushButton::clicked, this, &MeasurementAnalyzer::loadReferenceFile);
    connect(ui.pushButtonIcc, &QPushButton::clicked, this, &MeasurementAnalyzer::loadICCProfile);
    connect(ui.lineEditDETolerance, &QLineEdit::editingFinished, this, &MeasurementAnalyzer::toleranceEdited);
    connect(ui.lineEditDETolerance, &QLineEdit::returnPressed, this, &MeasurementAnalyzer::toleranceEdited);
    connect(ui.comboBoxCDF, &QComboBox::currentIndexChanged, this, &MeasurementAnalyzer::deltaFormulaChanged);
    connect(ui.checkBoxDiffs, &QCheckBox::stateChanged, this, &MeasurementAnalyzer::showDiffsChecked);
    connect(ui.checkBoxShowReference, &QCheckBox::stateChanged, this, &MeasurementAnalyzer::showReferenceChecked);
    connect(ui.checkBoxShowMeasurement, &QCheckBox::stateChanged, this, &MeasurementAnalyzer::showMeasurementChecked);
    connect(ui.checkBoxShowICC, &QCheckBox::stateChanged, this, &MeasurementAnalyzer::showICCChecked);
    ui.checkBoxDiffs->setChecked(true);
}

// A QThread must not be destroyed while it runs, so a read under way is waited for, which can hold
// up closing the page. The finished handler will not run any more, so setReading(false) is called
// here to take back the application-wide busy cursor.
MeasurementAnalyzer::~MeasurementAnalyzer()
{
    if (reader_) {
        // The read touches nothing of the page; it is let finish and its result dropped.
        reader_->wait();
        setReading(false);
    }
    // Deleted here, while the page's members still exist; as a child widget it would otherwise go
    // only in the base class destructor, after them. Deleting a child removes it from its parent,
    // so it is not deleted twice.
    delete step_;
    step_ = nullptr;
}

// Gives an empty string both when the dialog is cancelled and when the name is no existing file,
// so callers need a single test.
QString MeasurementAnalyzer::askForFile(const QString& caption, const QString& filter) const
{
    const QString path = PromptService::getOpenFileName({nullptr, caption, Utils::GetDataFolder(), filter, PromptService::FileDialog::Open});
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

// Reads one or both files, an empty path meaning that the file is not wanted and its pointer stays
// null. Callers must make sure that reader_ is null, because the reset below would otherwise
// destroy a running thread. The continuation gets the results by reference and may move the files
// out of them.
void MeasurementAnalyzer::readFiles(const QString& referencePath, const QString& measurementPath,
                                    std::function<void(FilesRead&)> then)
{
    // Shared by the worker and the finished handler, so it lives as long as either needs it. No
    // lock is needed: the worker writes before it finishes, and the handler reads only after
    // waiting for it.
    auto read = std::make_shared<FilesRead>();
    // Paths reach the reader as the file system's own bytes (UTF-8 here).
    const std::string reference = referencePath.isEmpty() ? std::string() : QFile::encodeName(referencePath).toStdString();
    const std::string measurement =
        measurementPath.isEmpty() ? std::string() : QFile::encodeName(measurementPath).toStdString();
    reader_.reset(QThread::create([read, reference, measurement] {
        if (!reference.empty()) {
            read->reference = std::make_unique<ReferenceFile>();
            read->referenceLoaded = read->reference->load(reference);
        }
        if (!measurement.empty()) {
            read->measurement = std::make_unique<ReferenceFile>();
            read->measurementLoaded = read->measurement->load(measurement);
        }
    }));
    // With the page as context the handler is queued to the page's thread, where widgets may be
    // touched, and is dropped if the page is destroyed first.
    connect(reader_.get(), &QThread::finished, this, [this, read, then = std::move(then)] {
        // The finished signal is sent shortly before the thread has really ended, so wait closes
        // that gap. The thread object is then released and deleted later from the event loop,
        // which leaves reader_ null before the continuation runs.
        reader_->wait();
        reader_.release()->deleteLater();
        // Must come before the continuation: it puts back the old pairing note, which would
        // otherwise overwrite the note the continuation sets. The controls and the cursor are also
        // back to normal before any warning appears.
        setReading(false);
        then(*read);
        emit filesRead();
    });
    // When both files are read, the note names the measurement, even if it was the reference that
    // the user chose.
    setReading(true, QFileInfo(measurementPath.isEmpty() ? referencePath : measurementPath).fileName());
    reader_->start();
}

// Calls must come in pairs, true and then false: override cursors form a stack, and
// noteBeforeReading_ holds a single note, so a second true would save the "Reading" text as the
// note to restore.
void MeasurementAnalyzer::setReading(bool reading, const QString& fileName)
{
    for (QWidget* control : std::initializer_list<QWidget*>{ui.pushButtonReference, ui.pushButtonMeasurement, ui.pushButtonIcc,
                                                          ui.checkBoxShowReference, ui.checkBoxShowMeasurement, ui.checkBoxShowICC})
        control->setEnabled(!reading);
    if (reading) {
        // Saved before showNote replaces the text. isHidden is used because it tells whether the
        // label itself was hidden; isVisible would also be false while the whole page is not on
        // screen.
        noteBeforeReading_ = ui.labelPairing->isHidden() ? QString() : ui.labelPairing->text();
        showNote(tr("Reading %1...").arg(fileName));
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    } else {
        QGuiApplication::restoreOverrideCursor();
        showNote(noteBeforeReading_);
    }
}

// Passes the file through only if it loaded, has rows and has Lab values, tested in that order so
// that the user hears the first cause. Otherwise it warns once and returns null, and the rejected
// file is destroyed with the parameter. A null file is reported as unreadable.
std::unique_ptr<ReferenceFile> MeasurementAnalyzer::labFileOrWarn(std::unique_ptr<ReferenceFile> file, bool loaded,
                                                                  const QString& path, const QString& loadError,
                                                                  const QString& noLab) const
{
    if (!file || !loaded) {
        const QString reason = colourFileFailure(file ? file->loadFailure : ReferenceFile::LoadFailure::Unreadable,
                                                 QFileInfo(path).fileName(), file ? file->loadFault : std::string());
        PromptService::warning(nullptr, productName(), loadFailureMessage(loadError, reason));
        return nullptr;
    }
    // The CGATS parser takes almost any text (a picture's bytes too) as a header without a table.
    if (file->sets.empty()) {
        PromptService::warning(nullptr, productName(),
                               loadFailureMessage(loadError, colourFileWithoutRows(QFileInfo(path).fileName())));
        return nullptr;
    }
    if (!file->hasLab) {
        PromptService::warning(nullptr, productName(), noLab);
        return nullptr;
    }
    return file;
}

// Does nothing while another read is under way. The reference is read from its file again because
// the chart owns the object parsed earlier, and a new pairing needs both files in hand.
void MeasurementAnalyzer::loadMeasurementFile()
{
    if (reader_)
        return;
    const QString path = askForFile(tr("Load measurement file..."),
                                    tr("CGATS Measurements (*.txt);;CXF Measurements (*.cxf);;All files (*.*)"));
    if (path.isEmpty())
        return;
    measurementPath_ = path;
    // A reference shown already is laid out and paired with this measurement anew.
    const bool withReference = !referencePath_.isEmpty() && step_->chart && step_->chart->hasReferenceData();
    readFiles(withReference ? referencePath_ : QString(), path, [this, path](FilesRead& read) { showMeasurementFile(read, path); });
}

// Runs as the continuation of loadMeasurementFile. If the file is refused, it returns before the
// chart, the gamut and the path box are touched.
void MeasurementAnalyzer::showMeasurementFile(FilesRead& read, const QString& path)
{
    std::unique_ptr<ReferenceFile> file = labFileOrWarn(std::move(read.measurement), read.measurementLoaded, path,
                                                        tr("Error loading measurement file."),
                                                        tr("Measurement file does not contain Lab data."));
    if (!file)
        return;
    // A reference that no longer loads or has no Lab values is dropped without a warning, and the
    // measurement is then shown by itself.
    std::unique_ptr<ReferenceFile> reference;
    if (read.reference && read.referenceLoaded && read.reference->hasLab)
        reference = std::move(read.reference);
    // The gamut rows are copied out here, before the files are moved into showPair or the chart
    // and the local pointers become null.
    if (ui.checkBoxShowMeasurement->isChecked()) {
        const GamutViewerWidget::LabRows rows = reference ? pairedRows(*reference, *file) : labRows(*file);
        viewer_->addMeasurementGamut(&rows);
        showICCChecked(ui.checkBoxShowICC->checkState());
    }
    if (reference) {
        showPair(std::move(reference), std::move(file));
    } else {
        // Without a reference there may be no chart yet, so one is made to receive the
        // measurement; an existing chart is kept and used.
        if (!step_->chart)
            step_->chart = std::make_unique<MeasureChartTarget>(nullptr, step_->ui.tabWidgetMain, nullptr, 0,
                                                                step_->noxInstrument, true, 1);
        AnalyzerPairing::layOut(*file, nullptr);
        step_->chart->showMeasurementData(std::move(file));
    }
    ui.lineEditMeasurement->setText(path);
    updateStatistics();
    showFileNames();
}

void MeasurementAnalyzer::loadReferenceFile()
{
    if (reader_)
        return;
    const QString path = askForFile(tr("Load reference file..."),
                                    tr("CGATS Measurements (*.txt);;CXF Measurements (*.cxf);; All files (*.*)"));
    if (path.isEmpty())
        return;
    referencePath_ = path;
    // A measurement loaded before is laid over the new reference again, so that both load orders
    // compare the same files.
    const bool pairMeasurement = !measurementPath_.isEmpty() && step_->chart;
    // The remembered measurement is read along with the new reference. If there was no chart to
    // pair it in, clearing the loaded flag makes showReferenceFile show the reference alone.
    readFiles(path, measurementPath_, [this, path, pairMeasurement](FilesRead& read) {
        if (!pairMeasurement)
            read.measurementLoaded = false;
        showReferenceFile(read, path);
    });
}

// Runs as the continuation of loadReferenceFile. A refused reference leaves the view as it was; a
// measurement that cannot be used is left out, so that the reference still appears.
void MeasurementAnalyzer::showReferenceFile(FilesRead& read, const QString& path)
{
    std::unique_ptr<ReferenceFile> file = labFileOrWarn(std::move(read.reference), read.referenceLoaded, path,
                                                        tr("Error loading reference file."),
                                                        tr("Reference file does not contain Lab data."));
    if (!file)
        return;
    // Both sets of rows are worked out first, since showPair takes the two files over and nothing
    // may be read from them afterwards.
    GamutViewerWidget::LabRows rows = labRows(*file);
    std::optional<GamutViewerWidget::LabRows> measuredRows;
    if (read.measurement && read.measurement->loadFailure == ReferenceFile::LoadFailure::None)
        measuredRows = pairedRows(*file, *read.measurement);
    std::unique_ptr<ReferenceFile> measurement;
    if (read.measurement && read.measurementLoaded && read.measurement->hasLab)
        measurement = std::move(read.measurement);
    showPair(std::move(file), std::move(measurement));
    if (ui.checkBoxShowReference->isChecked())
        viewer_->setReference(std::move(rows));
    // The measurement's gamut anew over the new reference; a measurement that no longer loads
    // leaves it as it is.
    if (!ui.checkBoxShowMeasurement->isChecked() || measurementPath_.isEmpty())
        showMeasurementGamut(nullptr);
    else if (measuredRows) {
        viewer_->addMeasurementGamut(&*measuredRows);
        showICCChecked(ui.checkBoxShowICC->checkState());
    }
    ui.lineEditReference->setText(path);
    // Without a measurement updateStatistics returns before it writes any label, and the figures
    // of the earlier reference would stay, so they are cleared first.
    resetValueLabels();
    updateStatistics();
    showFileNames();
}

// Takes over both files and hands them to the chart view; the measurement may be null, and then
// the reference is laid out alone. When there are two, each is laid out with regard to the other,
// then they are paired, and the note tells the user how.
void MeasurementAnalyzer::showPair(std::unique_ptr<ReferenceFile> reference, std::unique_ptr<ReferenceFile> measurement)
{
    QString note;
    if (measurement) {
        AnalyzerPairing::layOut(*reference, measurement.get());
        AnalyzerPairing::layOut(*measurement, reference.get());
        const AnalyzerPairing::Pairing pairing = AnalyzerPairing::pair(*reference, *measurement);
        const int references = int(reference->sets.size()), measured = int(measurement->sets.size());
        // Pairing by position always leaves a note, because the partners are then only assumed.
        // With 24 reference and 20 measured patches it says that the first 20 are paired.
        if (pairing.match == AnalyzerPairing::Match::ByPosition) {
            if (references != measured)
                note = tr("The files hold %1 and %2 patches: the first %3 are paired by their position.")
                           .arg(references)
                           .arg(measured)
                           .arg(std::min(references, measured));
            else if (reference->hasSampleId || measurement->hasSampleId)
                note = tr("The files do not name the same patches by SAMPLE_ID: the patches are paired by their position.");
            else
                note = tr("The files do not name their patches: the patches are paired by their position.");
        } else {
            const QString field = pairing.match == AnalyzerPairing::Match::BySampleId ? QStringLiteral("SAMPLE_ID")
                                                                                      : QStringLiteral("SAMPLE_NAME");
            // With names, the note is for exceptions. If 2 of 24 reference patches lack a
            // measurement it says that 22 of 24 have one and lists the two; if each patch has its
            // partner and no name repeats, the parts stay empty and showNote hides the label.
            const bool unpaired = !pairing.referenceWithout.isEmpty() || !pairing.measuredWithout.isEmpty();
            QStringList parts;
            if (unpaired)
                parts << tr("Paired by %1: %2 of the reference's %3 patches have a measurement.")
                             .arg(field)
                             .arg(references - int(pairing.referenceWithout.size()))
                             .arg(references);
            else if (!pairing.repeatedNames.isEmpty())
                parts << tr("Paired by %1.").arg(field);
            if (!pairing.referenceWithout.isEmpty())
                parts << tr("Without a measurement: %1.").arg(someNames(pairing.referenceWithout));
            if (!pairing.measuredWithout.isEmpty())
                parts << tr("Measured but not in the reference: %1.").arg(someNames(pairing.measuredWithout));
            // Patches of one name could be paired otherwise: the user may want to check them.
            if (!pairing.repeatedNames.isEmpty())
                parts << tr("Names given to more than one patch, paired in their order in each file: %1.")
                             .arg(someNames(pairing.repeatedNames));
            note = parts.join(QLatin1Char(' '));
        }
        // The pairing is written into the measurement while this method still owns it; below, the
        // chart takes it.
        AnalyzerPairing::applyPairing(*measurement, pairing);
    } else {
        AnalyzerPairing::layOut(*reference, nullptr);
    }
    // The reference goes in first, through the step view, and only then is the chart looked up for
    // the measurement. Testing the chart earlier could miss one that this call sets up.
    step_->showMeasurementData(std::move(reference));
    if (measurement && step_->chart)
        step_->chart->showMeasurementData(std::move(measurement));
    showNote(note);
}

// An empty note hides the label, so clearing and hiding are the same act, and setReading relies on
// this when it restores an empty note.
void MeasurementAnalyzer::showNote(const QString& note)
{
    ui.labelPairing->setText(note);
    ui.labelPairing->setVisible(!note.isEmpty());
}

// Needs a measurement path first. The profile's path is kept even while its box is off, so that
// ticking the box later shows it without asking again.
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

// The measurement's name comes first and the reference's second, joined by a slash; with neither
// loaded the footer shows a dash.
void MeasurementAnalyzer::showFileNames()
{
    // The chart view's footer names what it compares instead of a job.
    step_->ui.labelMode->setText(tr("Measurement analysis"));
    QStringList names;
    for (const QString& path : {measurementPath_, referencePath_})
        if (!path.isEmpty())
            names << QFileInfo(path).fileName();
    step_->ui.labelJob->setText(names.isEmpty() ? QStringLiteral("-") : names.join(tr(" / ")));
}

// Works out all figures and cell colours anew from what the chart holds, so it can be called after
// any change. Unless there are a reference and at least one measured patch it returns early and
// leaves the labels as they are, which is why showReferenceFile resets them first.
void MeasurementAnalyzer::updateStatistics()
{
    MeasureChartTarget* chart = step_->chart.get();
    if (!chart || !chart->hasReferenceData() || !chart->referenceData() || !chart->record()
        || !holdsMeasurement(*chart->record()))
        return;
    statistics_.formula = ui.comboBoxCDF->currentData().toInt();
    // A reference patch without a measurement is no measured black.
    statistics_.measuredPatchesOnly = true;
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
    // A negative mean or maximum is shown as 0.00. These two come from summarize; the best, worst
    // and deviation figures come from summarizeDeltaE over the same differences.
    ui.labelAvgTotal->setText(figure(std::max(statistics_.avgDeltaE, 0.0)));
    ui.labelMaxTotal->setText(figure(std::max(statistics_.maxDeltaE, 0.0)));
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
    if (!ok)
        tolerance = 0;
    // Each value goes to the cell of its own patch (the record's rows, left to right, page after
    // page): a patch without a measurement keeps a cell without a difference.
    const ZudiruvTarget& record = *chart->record();
    // The lower limit of 1 keeps the divisions below from dividing by zero when the record has no
    // size.
    const int columns = std::max(1, record.Patches_X), rowsPerPage = std::max(1, record.Patches_Y);
    for (const auto& [patch, value] : statistics_.evaluatedDeltaEByPatch) {
        const int line = patch / columns;
        if (DualColorTable* table = chart->pageTable(line / rowsPerPage))
            table->setDeltaE(patch % columns, line % rowsPerPage, static_cast<float>(value), static_cast<float>(tolerance));
    }
    step_->update();
}

void MeasurementAnalyzer::toleranceEdited()
{
    updateStatistics();
}

void MeasurementAnalyzer::deltaFormulaChanged()
{
    updateStatistics();
}

// Only a full tick counts, so a partly ticked box turns the difference lines off.
void MeasurementAnalyzer::showDiffsChecked(int state)
{
    viewer_->setShowDifferences(state == Qt::Checked);
}

// Draws the reference from the chart's own data, with no file read, and removes it when the box is
// off or the chart has none. The measurement's gamut is then refreshed too, which starts a new
// read of its file if its box is ticked.
void MeasurementAnalyzer::showReferenceChecked(int state)
{
    MeasureChartTarget* chart = step_->chart.get();
    if (state != Qt::Unchecked && chart && chart->hasReferenceData() && chart->referenceData())
        viewer_->setReference(labRows(*chart->referenceData()));
    else
        viewer_->setReference(std::nullopt);
    showMeasurementChecked(ui.checkBoxShowMeasurement->checkState());
    viewer_->update();
}

// The state argument is ignored and the box itself is asked, since showReferenceChecked calls this
// as well. The file is read again in the background, so the gamut appears only after this method
// has returned.
void MeasurementAnalyzer::showMeasurementChecked(int)
{
    if (!ui.checkBoxShowMeasurement->isChecked() || measurementPath_.isEmpty()) {
        showMeasurementGamut(nullptr);
        return;
    }
    if (reader_)
        return; // the load under way shows the gamut as the boxes then stand
    readFiles(QString(), measurementPath_, [this](FilesRead& read) {
        // A file that no longer loads leaves the view as it is, silently.
        if (read.measurementLoaded && ui.checkBoxShowMeasurement->isChecked())
            showMeasurementGamut(read.measurement.get());
    });
}

// Only looks at the measurement and does not keep the pointer; null clears the gamut. The rows are
// paired whenever the chart holds a reference, even if the reference's own box is off, so that
// their order stays that of the reference.
void MeasurementAnalyzer::showMeasurementGamut(const ReferenceFile* measurement)
{
    if (!measurement) {
        viewer_->addMeasurementGamut(nullptr);
    } else {
        const MeasureChartTarget* chart = step_->chart.get();
        const GamutViewerWidget::LabRows rows = chart && chart->hasReferenceData() && chart->referenceData()
            ? pairedRows(*chart->referenceData(), *measurement)
            : labRows(*measurement);
        viewer_->addMeasurementGamut(&rows);
    }
    showICCChecked(ui.checkBoxShowICC->checkState());
}

// Brings the viewer in line with the box and the remembered path, passing an empty path when the
// box is off or no profile was chosen. It is called after each change of the measurement's gamut
// to set the profile's again.
void MeasurementAnalyzer::showICCChecked(int)
{
    viewer_->addProfileGamut(ui.checkBoxShowICC->isChecked() && !iccPath_.isEmpty() ? iccPath_ : QString());
}
