// The load-measurements page: the form, loading a native measurement file into the read-only view,
// saving it again under a new name and layout, and starting the profiling program.
#include "tools/LoadMeasurementsPage.h"

#include "chart/definition/ChartLayoutNames.h"
#include "chart/measuring/GStepMeasureTarget.h"
#include "chart/measuring/MeasureChartTarget.h"
#include "evaluation/TargetUtil.h"
#include "evaluation/core/NativeMeasurementFile.h"
#include "foundation/Logs.h"
#include "foundation/PromptService.h"
#include "foundation/RecordText.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"
#include "evaluation/ColourFileFailure.h"
#include "tools/FormatSettings.h"
#include "tools/ReferenceLookup.h"
#include "tools/ToolsPageHost.h"

#include "kandrel/errors.h"
#include "kandrel/records.h"
#include "kandrel/target.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

// What the layout entries carry as item data.
constexpr int LayoutItemData = 10;

// A measurement file holds its text header zero-padded to a fixed block, then the binary record: at
// least header and record long, with a zero byte in the header block. A text file (CGATS, CxF) has
// neither, and its words must not be read as a header that asks about program versions.
bool looksLikeMeasurementFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < qint64(NativeMeasurementFile::PatchOffset))
        return false;
    const QByteArray header = file.read(qint64(NativeMeasurementFile::HeaderSize));
    return header.contains('\0') && !header.contains("BEGIN_DATA") && !header.startsWith("<?xml");
}

} // namespace

void LoadMeasurementsPage::RecordDeleter::operator()(ZudiruvTarget* record) const
{
    Zudiruv_FreeTarget(record);
    delete record;
}

LoadMeasurementsPage::LoadMeasurementsPage(ToolsPageHost* pageHost, QWidget* parent)
    : ToolPage(parent), host(pageHost)
{
    setObjectName(QStringLiteral("loadMeasurementsPage"));
    ui.setupUi(this);
    view_ = new GStepMeasureTarget(nullptr, nullptr);
    ui.scrollArea->setWidget(view_);
    connect(ui.pushButtonCancel, &QPushButton::clicked, this, &ToolPage::cancelPressed);
    connect(ui.pushButtonLoadMeasurement, &QPushButton::clicked, this, &LoadMeasurementsPage::loadMeasurement);
    connect(ui.pushButtonSaveMeasurementAs, &QPushButton::clicked, this, &LoadMeasurementsPage::saveMeasurementAs);
    connect(ui.pushButtonSaveCIEFile, &QPushButton::clicked, this, &LoadMeasurementsPage::saveCIEFile);
    // The black-point export has no control of its own yet.
    ui.label_5->hide();
    ui.pushButtonSaveBPA->hide();
    ui.comboBoxFileFormat->clear();
    for (const char* name : chartLayoutNames)
        ui.comboBoxFileFormat->addItem(QString::fromLatin1(name), LayoutItemData);
    if (ui.comboBoxFileFormat->count() > 1)
        ui.comboBoxFileFormat->setCurrentIndex(DefaultChartLayout);
}

LoadMeasurementsPage::~LoadMeasurementsPage()
{
    // A profiler still running is ended with the page that started it.
    qDeleteAll(profilerProcesses);
}

ZudiruvTarget* LoadMeasurementsPage::shownRecord() const
{
    return view_->chart ? view_->chart->record() : nullptr;
}

void LoadMeasurementsPage::loadMeasurement()
{
    if (host)
        host->setTitle(tr("Tools - Load Measurements"));
    const QString path = PromptService::getOpenFileName({nullptr, tr("Load measurement file..."), Utils::GetDataFolder(),
                                                         tr("Measurements files (*.bin);;All files (*.*)"),
                                                         PromptService::FileDialog::Open});
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    lastFolder = QFileInfo(path).absolutePath();
    for (QPushButton* save : {ui.pushButtonSaveMeasurementAs, ui.pushButtonSaveCIEFile, ui.pushButtonSaveBPA})
        save->setEnabled(true);

    view_->chart.reset();
    loaded.reset();
    if (!looksLikeMeasurementFile(path)) {
        PromptService::warning(nullptr, tr("Tessora"),
                               loadFailureMessage(tr("Error loading measurement file."),
                                                  tr("%1 is not a measurement file of this program (*.bin).")
                                                      .arg(QFileInfo(path).fileName())));
        return;
    }
    Record record(new ZudiruvTarget{});
    if (!TargetUtil::loadMeasurement(path, record.get(), false)) {
        PromptService::warning(nullptr, tr("Tessora"), tr("Error loading measurement file."));
        return;
    }
    loaded = std::move(record);
    const QString referenceName = Utils::ReadRecordText(loaded->Reference_File_Name);
    referenceKind = ReferenceLookup::jobKindOf(referenceName);
    // The files laid out from the reference take it from the folder it was found in.
    view_->viewerJobKind = referenceKind ? referenceKind : int(Utils::ChartKind);
    // The ".CIE" merge needs the device values of the reference.
    ui.pushButtonSaveCIEFile->setEnabled(!referenceName.isEmpty());

    view_->chart = std::make_unique<MeasureChartTarget>(nullptr, view_->ui.tabWidgetMain, loaded.get(), referenceKind,
                                                        false, true, 1);
    view_->ui.checkBoxUseAutopos->setChecked(loaded->Use_AutoPositioning == 1);
    Zudiruv_SetProgressor(&MeasureChartTarget::onPatchMeasured);
    view_->ui.pushButtonStart->setEnabled(false);
    view_->ui.pushButtonLoad->setEnabled(false);
    view_->ui.checkBoxUpsidedown->setEnabled(false);
    view_->ui.pushButtonCancel->setEnabled(true);
    bool allMeasured = false;
    view_->chart->loadMeasurement(path, allMeasured, true);
    loadedPath = path;
}

bool LoadMeasurementsPage::applyFormatChoice(ZudiruvTarget& record)
{
    FormatChoice choice;
    choice.layout = ui.comboBoxFileFormat->currentText();
    choice.spectral = ui.checkBoxSaveSpectralValues->isChecked();
    choice.lab = ui.checkBoxSaveLabValues->isChecked();
    choice.xyz = ui.checkBoxSaveXYZValues->isChecked();
    choice.density = ui.checkBoxSaveDensity->isChecked();
    QString error;
    if (applyFormatSettings(record, choice, &error))
        return true;
    tellTooLong(error);
    return false;
}

void LoadMeasurementsPage::saveMeasurementAs()
{
    QString path = PromptService::getSaveFileName({nullptr, tr("Save measurement file..."), lastFolder,
                                                   tr("Measurements files (*.bin);;All files (*.*)")});
    // A name typed without an extension gets the one the Load dialog looks for.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".bin");
    ZudiruvTarget* record = shownRecord();
    if (path.isEmpty() || !record || !applyFormatChoice(*record))
        return;
    // A layout written from the reference takes it as the CIE export does: from inside the data
    // folder only. Its writer reads the reference itself, and tells of rows it refuses.
    if (QString reference; TargetUtil::writesLayoutOfReference(*record) && !referenceInsideItsFolder(*record, &reference))
        return;
    const QFileInfo chosen(path);
    const QString folder = chosen.absolutePath();
    if (!view_->saveMeasurementFile(folder, chosen.completeBaseName(), QStringLiteral("txt")))
        tellWriteFailed(TargetUtil::layoutFilePath(*record, folder, chosen.completeBaseName(), QStringLiteral("txt")));
    if (!view_->saveMeasurementBinary(folder, chosen.fileName(), QString()))
        tellWriteFailed(chosen.absoluteFilePath());
}

void LoadMeasurementsPage::startProfiler()
{
    const QString path = PromptService::getOpenFileName({nullptr, tr("Select CIE File"), Utils::GetDataFolder(),
                                                         tr("CIE profile (*.CIE);;All files (*.*)"),
                                                         PromptService::FileDialog::Open});
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    const int setting = Utils::UseCMYKProfiler(path) ? Settings::CmykProfilerProgram : Settings::RgbProfilerProgram;
    const QString program = Settings::value(setting).toString();
    auto* process = new QProcess;
    profilerProcesses.append(process);
    bool started = false;
    // The file goes to the program as its one argument, never through a shell.
    if (!program.isEmpty() && QFileInfo(program).isFile()) {
        process->start(program, {path}, QIODevice::ReadWrite);
        started = process->waitForStarted();
    }
    if (!started) {
        PromptService::information(nullptr, tr("Tessora"), tr("Can't start profiler! Profiler not found."));
        writeLog(QStringLiteral("Error: ToolsWizard::startProfiler(): Can't start profiler! Profiler not found."),
                 ErrorLogKind);
    }
}

void LoadMeasurementsPage::tellWriteFailed(const QString& path) const
{
    writeLog(QStringLiteral("Error: ToolsWizard: cannot write ") + path, ErrorLogKind);
    PromptService::warning(nullptr, tr("Tessora"), tr("The file \"%1\" could not be written.").arg(QDir::toNativeSeparators(path)));
}

void LoadMeasurementsPage::tellTooLong(const QString& message) const
{
    PromptService::warning(nullptr, tr("Tessora"), message);
}
