#include "chart/measuring/MeasureThread.h"

#include "chart/measuring/GStepMeasureTarget.h"
#include "chart/measuring/ReadingPlausibility.h"
#include "chart/camera/RecognitionFiles.h"

#include "evaluation/MissingFiles.h"
#include "evaluation/TargetUtil.h"
#include "foundation/InstrumentModelWords.h"
#include "foundation/Logs.h"
#include "foundation/RecordText.h"
#include "foundation/Settings.h"
#include "foundation/UnfinishedSave.h"
#include "foundation/Utils.h"
#include "foundation/VersionTexts.h"
#include "wizard/GBaseWizard.h"
#include "wizard/InstrumentParking.h"

#include <kandrel/calibration.h>
#include <kandrel/errors.h>
#include <kandrel/formats.h>
#include <kandrel/library.h>
#include <kandrel/lines.h>
#include <kandrel/records.h>
#include <kandrel/session.h>
#include <kandrel/settings.h>
#include <kandrel/table.h>
#include <kandrel/link.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTextStream>

#include <cstring>
#include <vector>

namespace {

ZudiruvData* pageRow(ZudiruvTarget& t, int page, int row)
{
    return t.Row_Table[row + (page - 1) * t.Patches_Y];
}

bool pageHeld(const ZudiruvTarget& t)
{
    return t.Current_Page >= 1 && t.Current_Page <= t.Number_of_Pages;
}

} // namespace

MeasureThread::MeasureThread(QObject* parent) : GThread(parent) {}

MeasureThread::~MeasureThread() = default;

MeasureThread::Routine MeasureThread::routineForModel(const QByteArray& model)
{
    using ModelWords::Case;
    if (ModelWords::hasPivra(model, Case::Exact))
        return Routine::Pivra;
    if (ModelWords::hasQmx(model, Case::Exact))
        return Routine::Qmx;
    if (ModelWords::hasNox(model, Case::Exact))
        return Routine::Nox;
    if (ModelWords::hasVq(model, Case::Exact))
        return Routine::Vq;
    return Routine::XYTable;
}

bool MeasureThread::cancelled() const
{
    return cancelRequested || !stopCause.isEmpty() || Zudiruv_Get_s_bCancel() == 1;
}

void MeasureThread::setCancelled()
{
    result = Cancelled;
    errorText.clear();
}

void MeasureThread::progress(const QString& text)
{
    emit measureProgress(text);
    writeMeasurementLog(";" + text, false);
}

void MeasureThread::run()
{
    Zudiruv_SetWarningBoxHandler(&MeasureThread::warningBox, this);
    forgetWarnings();
    result = Failed;
    errorText.clear();
    stopCause.clear();
    impossibleLineText.clear();
    cancelRequested = false;
    routineCancelled = false;
    model = deviceModelText().toLatin1();
    writeLogHeader(model);
    target->Patch_Size_Warning = 0;

    // Without an instrument nothing is measured; reporting the page as done would let an empty page
    // pass as measured.
    if (!instrumentConnected) {
        errorText = tr("No instrument connected", "Tessora");
        Zudiruv_SetWarningBoxHandler(nullptr, nullptr);
        return;
    }
    readStep();
    runRoutine(stepsOf(routineForModel(model)));
    // The device library cancels a run itself when the link goes down, and a wait that sees that
    // cancel first marks it handled (2), which the cancel test does not count: whether a lost link
    // ended the run as cancelled or failed would hang on the moment it went. Any cancel asked during
    // the run ends it as cancelled.
    if (result == Failed && Zudiruv_Get_s_bCancel() != 0)
        setCancelled();
    Zudiruv_SetWarningBoxHandler(nullptr, nullptr);
}

const MeasureThread::RoutineSteps& MeasureThread::stepsOf(Routine routine)
{
    using T = MeasureThread;
    static const RoutineSteps pivra{&T::preparePivra, &T::measurePivraPass, &T::continuousAgain, &T::finishPivra};
    static const RoutineSteps qmx{&T::prepareQmx, &T::measureQmxPass, &T::qmxAgain, &T::finishQmx};
    static const RoutineSteps nox{&T::prepareNox, &T::measureHandheldPass, &T::handheldAgain, &T::finishHandheld};
    static const RoutineSteps vq{&T::prepareVq, &T::measureHandheldPass, &T::handheldAgain, &T::finishHandheld};
    static const RoutineSteps xyTable{&T::prepareXYTable, &T::measureXYTablePass, &T::continuousAgain,
        &T::finishXYTable};
    switch (routine) {
    case Routine::Pivra: return pivra;
    case Routine::Qmx: return qmx;
    case Routine::Nox: return nox;
    case Routine::Vq: return vq;
    case Routine::XYTable: break;
    }
    return xyTable;
}

void MeasureThread::runRoutine(const RoutineSteps& steps)
{
    if (!(this->*steps.prepare)())
        return;
    bool ok = false;
    if (Zudiruv_Get_s_bCancel() == 0) {
        for (;;) {
            if (cancelled())
                return setCancelled();
            ok = (this->*steps.pass)();
            if (routineCancelled)
                return;
            if (!(this->*steps.again)())
                break;
        }
    }
    (this->*steps.finish)(ok);
}

bool MeasureThread::continuousAgain() const
{
    return target->Continuous_Measurement_Mode != 0 && Zudiruv_Get_s_bCancel() == 0;
}

bool MeasureThread::lineKept()
{
    if (cancelled())
        setCancelled();
    else if (saveCurrentMeasurement())
        return true;
    Zudiruv_Set_s_bCancel(1);
    return false;
}

void MeasureThread::readTableGeometry()
{
    homeX = Zudiruv_Get_s_nXYTableHomeX();
    homeY = Zudiruv_Get_s_nXYTableHomeY();
    largestY = Zudiruv_Get_s_nXYTableMaxY();
    offsetX = Zudiruv_Get_s_nXYTablePositionOffsetX();
    offsetY = Zudiruv_Get_s_nXYTablePositionOffsetY();
}

void MeasureThread::readStep()
{
    // The step writes these only while no run is going (its first-run flag when a run has finished).
    if (auto* step = qobject_cast<GStepMeasureTarget*>(parent())) {
        stepFirstRun = step->firstRun;
        wizard = step->wizard;
    }
}

int MeasureThread::warningBox(const char* text, const char** arguments, void* context)
{
    // The unit's file is not on it ("File not found (GetFile)"): while positioning, that file is the
    // camera's picture.
    constexpr char FileNotFoundOnUnit[] = "0x1105 ";
    auto* thread = static_cast<MeasureThread*>(context);
    if (thread && thread->positioningWithCamera && text && std::strncmp(text, FileNotFoundOnUnit, sizeof FileNotFoundOnUnit - 1) == 0) {
        if (!thread->missingPictureLogged) {
            const QString file = arguments && arguments[0] ? QString::fromLocal8Bit(arguments[0]) : QString();
            const QString line = "Auto positioning: the unit handed over no camera picture (" + file + ")";
            writeErrorLog(line);
            thread->missingPictureLogged = true;
        }
        return 0;
    }
    return GThread::warningBoxCallback(text, arguments, context);
}

void MeasureThread::writeLogHeader(const QByteArray& modelText)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString time = QLocale::c().monthName(now.date().month()) + ' ' + QString::number(now.date().day()) + ' ' +
                         QString::number(now.date().year()) + ' ' + QString::number(now.time().hour()) + ':' +
                         QString::number(now.time().minute());
    writeMeasurementLog("Time=" + time, true);
    writeMeasurementLog("Program_Version=" + programVersion() + " Kandreldll_Version=" +
                            QString::fromLatin1(Zudiruv_Get_s_pDllVersion()), false);
    writeMeasurementLog("Job_File=" + jobName, false);
    writeMeasurementLog("Instrument=" + QString::fromLatin1(modelText), false);
    // A network link has no port number; USB and COM as the connection found them.
    writeMeasurementLog(tcpLinked       ? QStringLiteral("ComPort=TCP")
                        : usbConnection ? QStringLiteral("ComPort=USB")
                                        : "ComPort=COM" + QString::number(comPort),
                        false);
    for (const QString& note : std::as_const(logNotes))
        writeMeasurementLog(note, false);
    logNotes.clear();
}

void MeasureThread::setUpOutput()
{
    if (!Utils::WriteRecordText(target->Output_File_Name, outputFileName))
        writeLog(Utils::RecordTextTooLong("Output_File_Name", sizeof target->Output_File_Name), ErrorLogKind);
    target->Pos_Number = positioningMode;
}

// Sends the measuring mode once per thread, calibrates when asked and shows the current page; false
// for an invalid measuring mode.
bool MeasureThread::setUpMeasuring()
{
    if (!measuringModeSet) {
        if (jobMeasuringMode == 1) {
            Zudiruv_Set_MeasuringMode(1);
            Zudiruv_SetReflection(0);
        } else if (jobMeasuringMode == 0) {
            Zudiruv_Set_MeasuringMode(0);
            Zudiruv_SetTransmission(0);
        } else {
            emit measureMessage(tr("Invalid Measuring Mode"));
            return false;
        }
        measuringModeSet = true;
    }
    if (calibrateFirst) {
        Zudiruv_Calibrate();
        calibrateFirst = false;
    }
    // Every run names the instrument in the record, not only one that begins a page: a run that
    // resumes a page in its middle would otherwise save files that name no instrument.
    Zudiruv_SetInstrumentInfo(target);
    if (cancelled())
        setCancelled();
    else
        emit setColorTablePage(target->Current_Page - 1);
    return true;
}

bool MeasureThread::setUpInstrument()
{
    setUpOutput();
    return setUpMeasuring();
}

bool MeasureThread::setUpOutputUnlessCancelled()
{
    // Cancelled here, the routine still ends the page when the device library's run is cancelled.
    if (cancelled()) {
        setCancelled();
        return false;
    }
    setUpOutput();
    progress(tr("Initialize Instrument. Please Wait...", "Tessora"));
    setUpMeasuring();
    return true;
}

void MeasureThread::promptForLine(const QString& severalPagesText, const QString& onePageText, const QString& label,
                                  int line)
{
    const int page = target->Current_Page;
    const QString text = target->Number_of_Pages > 1
                             ? QString(severalPagesText).replace("%ar%", label).replace("%ap%", QString::number(page))
                             : QString(onePageText).replace("%ar%", label);
    emit measureProgress(text);
    emit measureRow(page, line);
}

void MeasureThread::reportPageProgress()
{
    const QString text = target->Number_of_Pages < 2
                             ? tr("Measuring. Please Wait...", "Tessora")
                             : tr("Measuring Page %ap% of %np%. Please Wait...", "Tessora")
                                   .replace("%ap%", QString::number(target->Current_Page))
                                   .replace("%np%", QString::number(target->Number_of_Pages));
    progress(text);
}

bool MeasureThread::saveCurrentMeasurement()
{
    Settings::setValue(Settings::CurrentMeasureJob, jobName);
    QString cause;
    if (TargetUtil::saveMeasurement(measurementsFolder, "currentMeasurement", "bin", target, &cause))
        return true;
    writeLog("Error: MeasureThread could not save temporary file currentMeasurement.bin: " + cause, ErrorLogKind);
    const QString folder = QDir::toNativeSeparators(measurementsFolder);
    stopCause = cause.isEmpty()
                    ? tr("the backup of the measured lines could not be written in %1.", "Tessora").arg(folder)
                    : tr("the backup of the measured lines could not be written in %1: %2.", "Tessora").arg(folder, cause);
    return false;
}

void MeasureThread::forgetCreationTime()
{
    target->Created_Text[0] = '\0';
    target->Created_Iso[0] = '\0';
}

bool MeasureThread::saveMeasurementFiles()
{
    Settings::setValue(Settings::CurrentMeasureJob, jobName);
    // This pass's time, not that of the pass the record was first stored in.
    forgetCreationTime();
    if (!TargetUtil::saveMeasurement(measurementsFolder, "lastMeasurement", "bin", target)) {
        writeLog("Error: MeasureThread could not save lastMeasurement.bin", ErrorLogKind);
        return false;
    }
    // The name carries the measurement's date (and verdict), so each pass gets its own pair; a name
    // taken already, by this program or another on the folder, gets the next free number.
    // A cancel (the step closing waits for the run) stores the pass under the job's plain name.
    // A failed save leaves none of its files to pass for a measurement, a killed one its folder's
    // mark, by which the next sweep clears what it left.
    UnfinishedSave save(measurementsFolder);
    const QString name = save.reserve(
        GBaseWizard::makeMeasurementFileName(jobKind, jobName, wizard, [this] { return cancelled(); }), QStringLiteral("bin"));
    if (name.isEmpty()) {
        writeLog("Error: MeasureThread could not create a measurement file in " + measurementsFolder, ErrorLogKind);
        return false;
    }
    if (!Utils::WriteRecordText(target->Output_File_Name, measurementsFolder + '/' + name)
        || !Utils::WriteRecordText(target->Output_File_Name_Ext, QStringLiteral("txt"))) {
        writeLog(Utils::RecordTextTooLong("Output_File_Name", sizeof target->Output_File_Name), ErrorLogKind);
        return false;
    }
    // The file of an outside layout, written after the job's reference, comes after the pass's own
    // files: whatever becomes of it costs nothing of the pass, and the error log says what is missing.
    const auto native = [&] { return TargetUtil::saveMeasurement(measurementsFolder, name, "bin", target); };
    // The job's reference lies among its own kind's references, as for the page's saves.
    const int referenceKind = jobKind ? jobKind : int(Utils::ChartKind);
    bool saved = false;
    if (TargetUtil::writesLayoutOfReference(*target)) {
        std::optional<LayoutShortfall> shortfall;
        saved = native() && TargetUtil::saveCIEFile(measurementsFolder, name, "txt", target, referenceKind, &shortfall);
        if (saved && shortfall)
            writeErrorLog(MissingFiles::text(measurementsFolder + '/' + name + ".bin", {shortfall->file}, shortfall->cause()));
    } else {
        saved = TargetUtil::saveCIEFile(measurementsFolder, name, "txt", target, referenceKind) && native();
    }
    if (!saved) {
        writeLog(QStringLiteral("Error: MeasureThread could not save measurement files"), ErrorLogKind);
        return false;
    }
    save.keep();
    return true;
}

void MeasureThread::logAfterMeasurement(bool integration, bool cf, bool communication)
{
    const ZudiruvTarget& t = *target;
    if (integration)
        writeMeasurementLog(";I_Time: " + QString::number(t.Row_Table ? t.Row_Table[0][0].Integration_Time : 0u), false);
    // The counters as the device library keeps them: four CF counters, then the communication ones.
    const auto& s = t.Line_Statistics;
    if (cf)
        writeMeasurementLog(QStringLiteral(";CF:%1,%2,%3,%4").arg(s[0]).arg(s[2]).arg(s[1]).arg(s[3]), false);
    if (communication)
        writeMeasurementLog(QStringLiteral(";Communication: InvalidLines=%1 InvalidPacketSend=%2 InvalidPacketReceive=%3")
                                .arg(s[4]).arg(s[5]).arg(s[6]), false);
}

void MeasureThread::reverseLine(int line)
{
    ZudiruvData* row = pageRow(*target, target->Current_Page, line);
    for (int i = 0; i < target->Patches_X / 2; ++i)
        std::swap(row[i], row[target->Patches_X - 1 - i]);
}

int MeasureThread::nextLine()
{
    ZudiruvTarget& t = *target;
    int line = -1;
    // A page the record does not hold has no line to measure.
    if (!pageHeld(t))
        return -1;
    if (lineChosen) {
        line = t.Current_Row;
    } else if (mirrored) {
        t.Current_Row = 0;
        for (int r = 0; r < t.Patches_Y && line < 0; ++r)
            if (pageRow(t, t.Current_Page, r)[0].Measured == 0)
                line = r;
    } else {
        for (int r = t.Patches_Y - 1; r >= 0 && line < 0; --r)
            if (pageRow(t, t.Current_Page, r)[0].Measured == 0)
                line = r;
    }
    // The empty tail of the last page counts as measured: jump to the last row that carries patches.
    if (line >= 0 && t.Patches_Y * t.Patches_X < t.Number_of_Patches && t.Current_Page == t.Number_of_Pages) {
        const int rowsUsed = (t.Number_of_Patches + t.Patches_X - 1) / t.Patches_X;
        const int limit = rowsUsed < t.Number_of_Pages * t.Patches_Y
                              ? rowsUsed - (t.Current_Page - 1) * t.Patches_Y - 1
                              : t.Patches_Y;
        const auto mark = [&](int r) {
            ZudiruvData* row = pageRow(t, t.Current_Page, r);
            for (int c = 0; c < t.Patches_X; ++c)
                row[c].Measured = 1;
        };
        mark(line);
        while (line > limit) {
            --line;
            mark(line);
        }
    }
    return line;
}

void MeasureThread::readPatchPositions()
{
    ZudiruvTarget& t = *target;
    const int count = t.Patches_X * t.Patches_Y;
    if (t.Patch_Positions)
        std::memset(t.Patch_Positions, 0, sizeof(ZudiruvPatchPosition) * static_cast<std::size_t>(count));
    QFile file(RecognitionFiles::positionsFile(jobName));
    if (!t.Patch_Positions || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    static const QRegularExpression separators("[(), ]");
    QTextStream in(&file);
    int filled = 0;
    while (filled < count && !in.atEnd()) {
        const QStringList pieces = in.readLine().split(separators, Qt::SkipEmptyParts);
        if (pieces.size() != 2)
            continue;
        t.Patch_Positions[filled].x = pieces[0].toInt();
        t.Patch_Positions[filled].y = pieces[1].toInt();
        ++filled;
    }
}

// A line whose readings no sample can give is put back as it was before it was read: nothing of it
// is stored, the backup keeps what was measured before, and the page end reports why.
bool MeasureThread::keepPossibleLine(int line, const std::vector<ZudiruvData>& before)
{
    ZudiruvTarget& t = *target;
    ZudiruvData* row = pageRow(t, t.Current_Page, line);
    const bool reflection = jobMeasuringMode != 0;
    for (int column = 0; column < t.Patches_X; ++column) {
        const ZudiruvData& patch = row[column];
        const ZudiruvData& old = before[static_cast<std::size_t>(column)];
        if (patch.Measured == 0 || std::memcmp(&patch, &old, sizeof patch) == 0 ||
            ReadingPlausibility::isPossible(patch, reflection))
            continue;
        impossibleLineText = tr("Line %1 of page %2 read impossible values (L* %3). Nothing of the line was "
                                "stored; please measure it again.", "Tessora")
                                 .arg(QChar('A' + line))
                                 .arg(t.Current_Page)
                                 .arg(patch.Lab_L, 0, 'f', 1);
        writeLog(impossibleLineText, ErrorLogKind);
        std::copy(before.begin(), before.end(), row);
        return false;
    }
    return true;
}

bool MeasureThread::measureLines()
{
    ZudiruvTarget& t = *target;
    if (cancelled()) {
        setCancelled();
        return true;
    }
    reportPageProgress();
    if (firmwareVersion < 3.0)
        t.Fast_Measuring_Mode = 0;
    if (!saveCurrentMeasurement())
        return true;

    bool ok = true;
    if (ModelWords::hasNox(model, ModelWords::Case::Exact)) {
        int line = t.Current_Row;
        for (;;) {
            promptForLine(tr("Waiting... Please measure Line <%ar%> of Page %ap%."),
                          tr("Waiting... Please measure Line <%ar%>"), QString(QChar('A' + line)), line);
            ok = Zudiruv_MeasureLine(&t, line) != 0;
            if (mirrored)
                reverseLine(line);
            if (cancelled() || !saveCurrentMeasurement()) {
                if (cancelled())
                    setCancelled();
                Zudiruv_Set_s_bCancel(1);
                if (ok)
                    ++t.Current_Page;
                return ok;
            }
            if (!ok)
                return false;
            line = nextLine();
            if (line < 0) {
                ++t.Current_Page;
                return true;
            }
        }
    }

    if (pvqInstrument && (t.Use_AutoRecognition == 1 || t.Use_AutoRecognition == 2)) {
        readPatchPositions();
        if (!headLowered()) {
            Zudiruv_SendCommand("D\r");
            setHeadLowered(true);
        }
    }
    std::vector<ZudiruvData> keep;
    if (mirrored)
        keep.resize(static_cast<std::size_t>(t.Patches_X));
    emit measureProgressSplashScreen(tr("Calibrating"));
    for (int line = t.Current_Row; line < t.Patches_Y && ok; ++line) {
        const int other = t.Patches_Y - 1 - line;
        // A continuous pass past the record's last page reads lines the library stores nowhere:
        // there is no row of the record to check, keep or turn then.
        ZudiruvData* row = pageHeld(t) ? pageRow(t, t.Current_Page, line) : nullptr;
        if (row && mirrored && other != line)
            std::copy(row, row + t.Patches_X, keep.begin());
        std::vector<ZudiruvData> before;
        if (row)
            before.assign(row, row + t.Patches_X);
        ok = Zudiruv_MeasureLine(&t, line) != 0 && (!row || keepPossibleLine(line, before));
        if (t.Positions_Valid == 1) // the calibrate-before-line flag: once per run
            t.Positions_Valid = 0;
        if (row && mirrored) {
            reverseLine(line);
            if (other != line) {
                std::copy(row, row + t.Patches_X, pageRow(t, t.Current_Page, other));
                std::copy(keep.begin(), keep.end(), row);
            }
        }
        if (!lineKept())
            break;
    }
    if (ok) {
        if (ModelWords::hasQmx(model, ModelWords::Case::Exact) && headLowered()) {
            Zudiruv_SendCommand("U\r");
            setHeadLowered(false);
        }
        ++t.Current_Page;
    }
    logAfterMeasurement(true, false, true);
    return ok;
}
