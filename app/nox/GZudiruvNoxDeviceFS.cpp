#include "nox/GZudiruvNoxDeviceFS.h"

#include "nox/SpotListReader.h"
#include "nox/UnitLabValues.h"
#include "nox/UnitReceipts.h"
#include "nox/WaitCursor.h"

#include "evaluation/HandTypedSpot.h"
#include "evaluation/JobReference.h"
#include "evaluation/LayoutShortfall.h"
#include "evaluation/MissingFiles.h"
#include "evaluation/ProfilingFiles.h"
#include "evaluation/SpotListExports.h"
#include "evaluation/TargetUtil.h"
#include "evaluation/core/NativeMeasurementFile.h"
#include "evaluation/core/ReferenceFile.h"
#include "foundation/Logs.h"
#include "foundation/RecordText.h"
#include "foundation/ReservedFileName.h"
#include "foundation/Utils.h"
#include "jobs/Job.h"
#include "wizard/MeasurementCxfDocument.h"

#include "kandrel/errors.h"
#include "kandrel/exchange.h"
#include "kandrel/files.h"
#include "kandrel/formats.h"
#include "kandrel/link.h"
#include "kandrel/settings.h"
#include "kandrel/target.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

namespace {

constexpr int WaitData = 100, WaitOk = 3, WaitError = 4;

void showProgress(int percent, const char* text)
{
    qDebug().noquote() << "GZudiruvNoxFS progress" << percent << QString::fromUtf8(text ? text : "");
}

void log(int kind, const QString& text) { writeInstrumentJobLog(kind, text); }

void logLeftOnUnit(int kind, const QString& name, const QString& logText)
{
    log(kind, logText + name);
    writeErrorLog(QStringLiteral("Unit measurement left on the unit: ") + name + QStringLiteral(" (") + logText.trimmed()
                  + QLatin1Char(')'));
}

// A unit measurement the conversion cannot take whole stays on the unit; the user hears which and why.
void leaveOnUnit(GZudiruvNoxFS& fs, int kind, const QString& name, const QString& logText, const QString& reason)
{
    logLeftOnUnit(kind, name, logText);
    fs.noteLeftOut(name, reason);
}

// A unit measurement whose content cannot be taken stays on the unit. When its bytes were checked
// against the unit's checksum, the same bytes fail the same way at every synchronisation: the user
// is told once, and later synchronisations pass over it until the unit holds other bytes under
// that name. Unchecked bytes may have been damaged on the way: those are tried again.
void refuseContent(GZudiruvNoxFS& fs, UnitReceipts& receipts, int kind, const NoxFileInfo& entry, const QString& logText,
                   const QString& reason)
{
    logLeftOnUnit(kind, entry.fileName, logText);
    if (!entry.md5.isEmpty() && receipts.noteRefused(entry.fileName, entry.md5, reason))
        fs.noteRefused(entry.fileName, reason);
    else
        fs.noteLeftOut(entry.fileName, reason);
}

// Why the program cannot take a unit measurement the device library's reader refused, from what
// the program itself finds wrong with its columns and rows when it finds something.
QString unreadableMeasurementReason(const UnitLabValues& values)
{
    return values.problem.isEmpty()
        ? GZudiruvNoxDeviceFS::tr("it holds no measurement that the program can read")
        : GZudiruvNoxDeviceFS::tr("it holds no measurement that the program can read (%1)").arg(values.problem);
}

// Whether the whole measurement lacks a spectrum (a Lab-only file): its exports then carry the
// L*a*b* alone instead of spectra and densities of zeros.
bool holdsNoSpectrum(const ZudiruvTarget& record)
{
    if (!record.Row_Table)
        return true;
    const int lines = std::max(1, record.Patches_Y) * std::max(1, record.Number_of_Pages);
    for (int line = 0; line < lines; ++line)
        for (int column = 0; record.Row_Table[line] && column < std::max(1, record.Patches_X); ++column)
            if (HandTypedSpot::hasSpectrum(record.Row_Table[line][column]))
                return false;
    return true;
}

// The device library numbers its communication errors (link lost, no answer) 0x12xx.
bool isCommunicationError(int code)
{
    return (code & 0xFF00) == 0x1200;
}

// Unit command texts are Latin-1: a name with other characters cannot be sent, only refused.
bool unitText(int kind, const QString& text, QByteArray& out)
{
    for (const QChar c : text)
        if (c.unicode() > 0xFF) {
            log(kind, QStringLiteral("Name refused, not Latin-1: ") + text);
            writeErrorLog(QStringLiteral("Unit name refused, not Latin-1: ") + text);
            return false;
        }
    out = text.toLatin1();
    return true;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString md5Text(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// Whether a measurement file written here loads back whole; asks nothing, as it runs in a worker.
bool readsBack(const QString& binPath)
{
    std::unique_ptr<ZudiruvTarget, void (*)(ZudiruvTarget*)> check(Job::allocateTarget(), Job::freeTarget);
    return QFileInfo(binPath).isFile()
        && NativeMeasurementFile::load(QFile::encodeName(binPath).toStdString(), *check, false,
                                       [](bool complete, const std::string&, int&) { return complete; })
        == NativeMeasurementFile::LoadResult::Loaded;
}

bool stemTaken(const QString& folder, const QString& stem)
{
    return !Utils::FilesTakingName(folder, stem).isEmpty();
}

// The local stem for a unit measurement: its own unless files of that stem are already on the
// computer, which a later measurement of the same name on the unit must never replace. A running
// list (`runningList` not empty) may replace its own earlier, shorter state.
QString freeLocalStem(const QString& folder, const QString& stem, const QByteArray& runningList)
{
    if (!stemTaken(folder, stem))
        return stem;
    if (!runningList.isEmpty()) {
        const QByteArray earlier = fileBytes(folder + QLatin1Char('/') + stem + QStringLiteral(".txt"));
        if (!earlier.isEmpty() && runningList.startsWith(earlier))
            return stem;
    }
    for (int n = 2;; ++n) {
        const QString candidate = stem + QLatin1Char('_') + QString::number(n);
        if (!stemTaken(folder, candidate))
            return candidate;
    }
}

// The unit's own sample name, cut to whole characters that fit the record; numbered when empty.
// False when the name had to be cut.
bool storeSampleName(ZudiruvData& patch, QString name, int index)
{
    const bool whole = Utils::WriteRecordText(patch.Sample_Name, name);
    while (!name.isEmpty() && !Utils::WriteRecordText(patch.Sample_Name, name))
        name.chop(name.size() > 1 && name.at(name.size() - 1).isLowSurrogate() ? 2 : 1);
    if (name.isEmpty())
        std::snprintf(patch.Sample_Name, sizeof patch.Sample_Name, "SAMPLE_%d", index);
    return whole;
}

// The job of a unit measurement as this computer keeps it: its file in the mirror's Template folder
// beside the Measurements folder, named before the last "-p" of the unit's file name. The worker
// reads no manager's jobs. Null when the mirror holds no such job.
std::unique_ptr<Job> mirroredJob(const QString& measurementsFolder, const QString& unitFileName)
{
    const QString jobName = GZudiruvNoxFS::unitMeasurementJob(unitFileName);
    if (!GZudiruvNoxFS::isPlainUnitName(jobName))
        return nullptr;
    const QString templates = measurementsFolder + QStringLiteral("/../Template/");
    for (const char* suffix : {".xml", ".txt"}) {
        auto job = std::make_unique<Job>(QString());
        if (job->load(templates + jobName + QLatin1String(suffix)) && job->target)
            return job;
    }
    return nullptr;
}

// The reference chart a mirrored job names. The job's file came from the unit, and a unit chooses no
// path of this computer's: of what it names only the file name counts, as a file of the kind's
// References folder, where the unit's reference charts are copied with its jobs, taken as every
// save takes such a name. Empty when it names none.
QString mirroredReference(int kind, const Job& job)
{
    QString named = Utils::ReadRecordText(job.target->Reference_File_Name).trimmed();
    const QString name = QFileInfo(named.replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return JobReference::resolved(QStringLiteral("References/") + name, kind);
}

// The library's send reports success whatever became of each file: ask the unit for every file of
// the list by its digest instead.
bool unitHoldsEverySentFile(const DeviceFileList* list)
{
    for (const DeviceFileList* entry = list ? list->next : nullptr; entry; entry = entry->next)
        if (entry->direction == 1
            && Zudiruv_CheckExistingFilesOnDevice(entry->deviceFolder, entry->localFolder, entry->fileName) != 1) {
            writeErrorLog(QStringLiteral("File not on the unit after sending: ") + QString::fromUtf8(entry->localFolder)
                          + QLatin1Char('/') + QString::fromUtf8(entry->fileName));
            return false;
        }
    return true;
}

} // namespace

GZudiruvNoxDeviceFS::GZudiruvNoxDeviceFS(std::function<bool()> connected)
    : connected_(std::move(connected))
{
}

QString GZudiruvNoxDeviceFS::noxKindFolder(int kind)
{
    const QString jobs = jobFolder(kind);
    return jobs.isEmpty() ? QString() : jobs.left(jobs.size() - int(qstrlen("TEMPLATE\\")));
}

void GZudiruvNoxDeviceFS::splitFileName(const QByteArray& name, QByteArray& base, QByteArray& extension)
{
    const qsizetype dot = name.lastIndexOf('.');
    base = dot < 0 ? name : name.left(dot);
    extension = dot < 0 ? name : name.mid(dot + 1);
}

void GZudiruvNoxDeviceFS::splitFileName(const QString& name, QString& base, QString& extension)
{
    QByteArray b, e;
    splitFileName(name.toLatin1(), b, e);
    base = QString::fromLatin1(b);
    extension = QString::fromLatin1(e);
}

QByteArray GZudiruvNoxDeviceFS::readReferenceFileName(const QString& jobPath)
{
    QFile file(jobPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.readAll();
    const QByteArray key("Reference_File_Name=");
    const qsizetype at = text.indexOf(key);
    if (at < 0)
        return {};
    QByteArray value = text.mid(at + key.size());
    const qsizetype end = value.indexOf('\n');
    value = (end < 0 ? value : value.left(end)).trimmed();
    if (const qsizetype ref = value.indexOf(".ref"); ref >= 0)
        value.truncate(ref + 4);
    if (const qsizetype folder = value.indexOf("References/"); folder >= 0)
        value = value.mid(folder + 11);
    // The name goes into a unit path: it names one file of the References folder or none.
    if (!isPlainUnitName(QString::fromLatin1(value))) {
        if (!value.isEmpty())
            writeErrorLog(QStringLiteral("Reference name refused, not a plain file name: ") + QString::fromLatin1(value));
        return {};
    }
    return value;
}

bool GZudiruvNoxDeviceFS::unitConnected() const { return connected_ && connected_(); }

bool GZudiruvNoxDeviceFS::listFolder(const QString& unitFolder, QString& reply)
{
    reply.clear();
    QByteArray folder;
    if (!unitText(3, unitFolder, folder))
        return false;
    WaitCursor cursor;
    const QByteArray command = QByteArray("zudiruv_lsp_MD5") + folder + '\r';
    if (!Zudiruv_SendString(command.constData()))
        return false;
    const int events = Zudiruv_Get_s_nEnableEvents();
    Zudiruv_Set_s_nEnableEvents(0);
    QByteArray raw;
    qsizetype dropped = 0;
    int answer = 0;
    do {
        answer = Zudiruv_WaitFor(lineWaitSeconds, 0);
        if (answer != WaitData && answer != WaitOk && answer != WaitError)
            break; // a time-out: no new line to append
        const char* line = Zudiruv_Get_s_RxBuffer();
        const qsizetype length = line ? qsizetype(std::strlen(line)) : 0;
        if (raw.size() + length > MaxListingBytes)
            dropped += length;
        else
            raw.append(line, length);
        // A unit that never stops talking is cut off after four times the bound.
    } while (answer == WaitData && dropped < 3 * MaxListingBytes);
    Zudiruv_Set_s_nEnableEvents(events);
    if (dropped > 0)
        writeErrorLog(QStringLiteral("Unit listing of %1 cut at %2 bytes; %3 bytes dropped")
                          .arg(unitFolder)
                          .arg(MaxListingBytes)
                          .arg(dropped));
    reply = QString::fromLatin1(raw);
    return answer == WaitOk;
}

bool GZudiruvNoxDeviceFS::removeFile(int kind, const QString& unitFolder, const QString& fileName)
{
    QByteArray path;
    if (!unitText(kind, unitFolder + fileName, path))
        return false;
    log(kind, QStringLiteral("Zudiruv_RemoveFileDevice function params: pathval: %1").arg(QString::fromLatin1(path)));
    const bool removed = Zudiruv_RemoveFileDevice(path.constData()) != 0;
    log(kind, QStringLiteral("Zudiruv_RemoveFileDevice function was called and the returned value is : %1").arg(int(removed)));
    return removed;
}

bool GZudiruvNoxDeviceFS::copyFolderFromNox(int kind, const QString& unitFolder, const QString& pcFolder)
{
    QByteArray unit;
    if (!unitText(kind, unitFolder, unit))
        return false;
    QDir().mkpath(pcFolder);
    DeviceFileList* list = list_create_new();
    const int listed = Zudiruv_GetFolderFromDevice(unit.constData(), QFile::encodeName(pcFolder).constData(), nullptr, list);
    log(kind, QStringLiteral("Zudiruv_GetFolderFromDevice function params: mainfolderdevice: %1").arg(unitFolder));
    log(kind, QStringLiteral("Zudiruv_GetFolderFromDevice function params: mainfolderpc: %1").arg(pcFolder));
    log(kind, QStringLiteral("Zudiruv_GetFolderFromDevice function was called and the returned value is: %1").arg(listed));
    int fetched = 0;
    if (listed == 1) {
        fetched = Zudiruv_GetFilesFromDevice(list, showProgress);
        log(kind, QStringLiteral("Zudiruv_GetFilesFromDevice function was called and the returned value is: %1").arg(fetched));
    }
    list_free(list);
    return listed == 1 && fetched == 1;
}

void GZudiruvNoxDeviceFS::copyJobFromNox(int kind, const QString& fileName, const QString& targetFolder)
{
    const QString root = noxKindFolder(kind);
    if (!unitConnected() || root.isEmpty())
        return;
    log(kind, QStringLiteral("Copy job file"));
    copyFolderFromNox(kind, root + QStringLiteral("TEMPLATE"), targetFolder);
    Job job{QString()};
    const bool valid = isPlainUnitName(fileName) && job.load(targetFolder + QLatin1Char('/') + fileName) && job.target;
    if (!valid) {
        log(kind, QStringLiteral("Wrong zudiruvnox job information..."));
        qDebug().noquote() << "\nWrong zudiruvnox job information...\n";
        return;
    }
    log(kind, QStringLiteral("Copy reference file"));
    copyFolderFromNox(kind, root + QStringLiteral("REFERENCES"), Utils::GetReferencesFolder(kind));
}

void GZudiruvNoxDeviceFS::copyVltFilesFromNox(const QString& tolerancesFolder, const QString& vltReferencesFolder)
{
    if (!unitConnected())
        return;
    log(Utils::VltKind, QStringLiteral("For vlt jobs, copy tolerance files"));
    copyFolderFromNox(Utils::VltKind, QStringLiteral("\\NOX\\VLT\\TOLERANCES"), tolerancesFolder);
    log(Utils::VltKind, QStringLiteral("For vlt jobs, copy vlt reference files"));
    copyFolderFromNox(Utils::VltKind, QStringLiteral("\\NOX\\VLT\\VLTREFERENCES"), vltReferencesFolder);
}

void GZudiruvNoxDeviceFS::copyColorLibrariesFromNox(const QString& colorLibraryFolder)
{
    if (!unitConnected())
        return;
    log(Utils::SpotKind, QStringLiteral("For spot jobs, copy spotcolor library files"));
    copyFolderFromNox(Utils::SpotKind, QStringLiteral("\\NOX\\SPOT\\COLORLIBRARY"), colorLibraryFolder);
}

void GZudiruvNoxDeviceFS::copyMeasurementsFromNox(int kind, const QList<NoxFileInfo>& entries,
                                                  const QString& measurementsFolder, const Progress& progressOf,
                                                  QStringList& fetched, QMap<QString, QString>& localNames)
{
    const QString root = noxKindFolder(kind);
    if (root.isEmpty())
        return;
    std::unique_ptr<ZudiruvTarget, void (*)(ZudiruvTarget*)> record(Job::allocateTarget(), Job::freeTarget);
    if (!Zudiruv_ParseFile(record.get(), nullptr))
        return;
    log(kind, QStringLiteral("Copy measurements files"));
    const QString unitFolder = root + QStringLiteral("MEASUREMENTS\\");
    // Downloads keep their unit names in a staging folder of their own; only converted files
    // and the spot lists of ".TMP" files reach the Measurements folder.
    QDir().mkpath(measurementsFolder);
    QTemporaryDir staging(measurementsFolder + QStringLiteral("/.unit-download-XXXXXX"));
    QSet<QString> spectralStems;
    for (const NoxFileInfo& entry : entries)
        if (entry.isNew && entry.fileName.endsWith(QLatin1String(".spd.txt"), Qt::CaseInsensitive))
            spectralStems.insert(unitMeasurementName(entry.fileName).toLower());
    // A unit stem keeps the local stem it got first in this run: a measurement's ".spd.txt" and
    // ".txt" files make one set of local files.
    QMap<QString, QString> stemOfRun;
    QSet<QString> convertedStems;
    UnitReceipts receipts(measurementsFolder);

    unsigned number = 0;
    for (const NoxFileInfo& entry : entries) {
        if (cancel)
            break;
        if (!entry.isNew)
            continue;
        const QString& name = entry.fileName;
        const QString shownName = readableUnitName(name);
        emit progress(++number, shownName);
        if (progressOf)
            progressOf(int(number), int(entries.size()));
        log(kind, QStringLiteral("Measurement file related to job was found"));
        QByteArray unitPath;
        if (!isUsableUnitName(name) || !unitText(kind, unitFolder + name, unitPath)) {
            // No command can carry it, or it would be stored under a garbled name: the same next
            // time, so no retry is promised.
            log(kind, QStringLiteral("Unit measurement name cannot be used, left on the unit: ") + shownName);
            writeErrorLog(QStringLiteral("Unit measurement left on the unit, its name cannot be used: ") + shownName);
            noteUnusableName(name);
            continue;
        }
        const QString stem = unitMeasurementName(name);
        const bool running = name.endsWith(QLatin1String(".tmp"), Qt::CaseInsensitive);
        // Stored by an earlier synchronisation that could not remove it on the unit: its files
        // are here already and it may go now.
        if (const QString storedStem = running ? QString() : receipts.storedAs(name, entry.md5);
            !storedStem.isEmpty() && readsBack(measurementsFolder + QLatin1Char('/') + storedStem + QStringLiteral(".bin"))) {
            log(kind, QStringLiteral("Measurement file already on the computer as ") + storedStem + QStringLiteral(": ") + name);
            // Its Lab twin then belongs to the same local files.
            if (name.endsWith(QLatin1String(".spd.txt"), Qt::CaseInsensitive)) {
                stemOfRun.insert(stem.toLower(), storedStem);
                convertedStems.insert(stem.toLower());
            }
            fetched << name;
            localNames.insert(name, storedStem);
            continue;
        }
        if (!staging.isValid()) {
            leaveOnUnit(*this, kind, name, QStringLiteral("Unit measurement not fetched, no staging folder: "),
                        tr("its converted files could not be written on the computer"));
            continue;
        }
        const QString staged = staging.path() + QLatin1Char('/') + name;
        Zudiruv_GetFile(unitPath.data(), QFile::encodeName(staged).constData(), showProgress);
        log(kind, QStringLiteral("Zudiruv_GetFile function is called to copy file from nox: %1 to PC/MAC").arg(unitFolder + name));
        if (!QFile::exists(staged)) {
            log(kind, QStringLiteral("Measurement file wasn't copied on computer"));
            if (isCommunicationError(Zudiruv_ErrorGetLast())) {
                // Every further file would wait out the link's time-out in vain: what is left
                // stays on the unit for the next synchronisation.
                log(kind, QStringLiteral("The link to the unit was lost; the synchronisation stops here"));
                writeErrorLog(QStringLiteral("Unit link lost while fetching ") + name + QStringLiteral("; the rest stays on the unit"));
                linkLost = true;
                cancel = true;
                break;
            }
            noteLeftOut(name, tr("the file did not arrive on the computer"));
            continue;
        }
        const QByteArray download = fileBytes(staged);
        if (!entry.md5.isEmpty() && md5Text(download).compare(entry.md5, Qt::CaseInsensitive) != 0) {
            log(kind, QStringLiteral("Measurement file arrived damaged, left on the unit: ") + name);
            writeErrorLog(QStringLiteral("Unit measurement differs from the unit's checksum, left on the unit: ") + name);
            noteLeftOut(name, tr("the file arrived damaged (it differs from the unit's checksum)"));
            continue;
        }
        // A unit's spot list is no measurement file of the library's: its samples are read here.
        const SpotList spotList = kind == Utils::SpotKind ? readSpotList(download) : SpotList();
        // The device library reads spectra only: a file of L*a*b* rows gets them here, and a file that
        // holds neither (or rows without a place) stays on the unit instead of arriving as black.
        const bool labFile = !running && spotList.samples.isEmpty();
        const UnitLabValues labValues = labFile ? readUnitLabValues(download) : UnitLabValues();
        // Every file starts from fresh patches: parsing keeps the patches of a record whose rows
        // are already of the file's size, and a Lab-only file would carry the last file's spectra.
        Zudiruv_FreeTarget(record.get());
        if (!Zudiruv_ParseNoxFile(record.get(), QFile::encodeName(staged).constData()) && spotList.samples.isEmpty()) {
            refuseContent(*this, receipts, kind, entry, QStringLiteral("Couldn't parse measurement file: "),
                          unreadableMeasurementReason(labValues));
            continue;
        }
        log(kind, QStringLiteral("file was correctly copied on computer"));

        QString base, extension;
        splitFileName(name, base, extension);
        QString localStem = stemOfRun.value(stem.toLower());
        if (localStem.isEmpty()) {
            localStem = freeLocalStem(measurementsFolder, running ? base : stem, running ? download : QByteArray());
            stemOfRun.insert(stem.toLower(), localStem);
        }
        if (localStem != (running ? base : stem))
            log(kind, QStringLiteral("A measurement of that name is already on the computer; this one is kept as ") + localStem);
        if (labFile && !labValues.spectral) {
            QString problem;
            if (!labValues.problem.isEmpty())
                problem = labValues.problem;
            else if (!labValues.lab)
                problem = QStringLiteral("The file holds neither spectral nor L*a*b* values");
            else
                storeUnitLabValues(*record, labValues, problem);
            if (!problem.isEmpty()) {
                refuseContent(*this, receipts, kind, entry, problem + QStringLiteral(", left on the unit: "),
                              labValues.withoutRows ? tr("it holds no measured patch")
                                                    : tr("its values could not be converted (%1)").arg(problem));
                continue;
            }
        }
        QString listPath = staged;
        bool kept = false;
        if (running) {
            // A running list: kept as <base>.txt for the spot conversion and the user, not converted.
            listPath = measurementsFolder + QLatin1Char('/') + localStem + QStringLiteral(".txt");
            QFile::remove(listPath);
            kept = QFile::copy(staged, listPath) && fileBytes(listPath) == download;
        } else {
            // Of a measurement's Lab and spectral files the spectral one is converted; the Lab file
            // only when its twin did not arrive.
            const bool spectralTwin = !name.endsWith(QLatin1String(".spd.txt"), Qt::CaseInsensitive)
                && spectralStems.contains(stem.toLower()) && convertedStems.contains(stem.toLower());
            if (!spectralTwin) {
                convertMeasurement(kind, record.get(), measurementsFolder, localStem, name);
                convertedStems.insert(stem.toLower());
            }
        }
        if (kind == Utils::SpotKind)
            convertSpotMeasurement(record.get(), measurementsFolder, name, listPath, localStem);
        if (!running)
            kept = readsBack(measurementsFolder + QLatin1Char('/') + localStem + QStringLiteral(".bin"));
        if (!kept) {
            // Not deleted on the unit: the next synchronisation fetches it again.
            log(kind, QStringLiteral("Measurement file couldn't be kept on computer, left on the unit: ") + name);
            writeErrorLog(QStringLiteral("Unit measurement not kept on the computer, left on the unit: ") + name);
            noteLeftOut(name, tr("its converted files could not be written on the computer"));
            continue;
        }
        if (!running)
            receipts.note(name, entry.md5, localStem);
        fetched << name;
        localNames.insert(name, localStem);
    }
    log(kind, QStringLiteral("measurements files were copied."));
}

bool GZudiruvNoxDeviceFS::refusedBefore(const QString& measurementsFolder, const QString& unitName,
                                        const QString& md5) const
{
    return !md5.isEmpty() && UnitReceipts(measurementsFolder).refused(unitName, md5);
}

void GZudiruvNoxDeviceFS::convertMeasurement(int kind, ZudiruvTarget* record, const QString& folder, const QString& baseName,
                                             const QString& unitFileName)
{
    const QString stem = folder + QLatin1Char('/') + baseName;
    const QString bin = stem + QStringLiteral(".bin");
    Utils::WriteRecordText(record->Output_File_Name, stem);
    Utils::WriteRecordText(record->Output_File_Name_Ext, QStringLiteral("txt"));
    if (holdsNoSpectrum(*record))
        record->Save_Spectral = record->Save_Density = 0;
    // The measurement's own files come first: the text export of its layout, then its native file.
    // The file of an outside layout, written after the job's reference, the default layout's files
    // such a job asks for and the files that pair the measurement with its reference come after the
    // native file: whatever becomes of them costs nothing of the measurement, and the user learns of
    // what is missing with the synchronisation's other notes.
    const bool outsideLayout = TargetUtil::writesLayoutOfReference(*record);
    // A text export that fails keeps the native file from nothing: the measurement is stored all the
    // same, and the note tells that its export, by the name the record gives it, is missing.
    const QString textExport = stem + QStringLiteral(".txt");
    bool exported = true;
    if (!outsideLayout) {
        exported = TargetUtil::saveCIEFile(folder, baseName, QStringLiteral("txt"), record, kind);
        log(kind, QStringLiteral("TargetUtil::SaveQuenvariTarget function is called"));
        if (!exported)
            log(kind, QStringLiteral("Text export wasn't written: ") + textExport);
    }
    // A unit chooses no path of this computer's, so its file names no reference chart: the one the
    // measurement pairs with is the one its job in the mirror names, among the kind's reference
    // charts. Nothing else of the job replaces what the unit measured with.
    if (const std::unique_ptr<Job> job = mirroredJob(folder, unitFileName))
        if (const QString reference = mirroredReference(kind, *job); !reference.isEmpty())
            Utils::WriteRecordText(record->Reference_File_Name, reference);
    const QString referencePath = Utils::ReadRecordText(record->Reference_File_Name);
    log(kind, QStringLiteral("create bin file..."));
    if (!TargetUtil::saveMeasurement(folder, baseName, QStringLiteral("bin"), record))
        return; // not stored: the unit keeps the measurement, and nothing is made of it here

    MissingFiles::Gathered unwritten;
    if (!exported)
        unwritten.add({textExport}, QString());
    if (outsideLayout) {
        std::optional<LayoutShortfall> layout;
        TargetUtil::saveCIEFile(folder, baseName, QStringLiteral("txt"), record, kind, &layout);
        log(kind, QStringLiteral("TargetUtil::SaveQuenvariTarget function is called"));
        if (layout)
            unwritten.add({layout->file}, layout->cause());
        // The L*a*b* values and the CxF the job asks for are no files of the reference: they are
        // written in the default layout whatever becomes of it. The profiling merge reads the former.
        const bool lab = record->Save_Lab == 1, cxf = record->Save_CxF == 1;
        if ((lab || cxf)
            && !TargetUtil::saveDefaultLayoutFiles({folder, baseName, QStringLiteral("txt")}, record, kind, lab, cxf)) {
            QStringList files;
            if (lab)
                files << stem + QStringLiteral(".lab.txt");
            if (cxf)
                files << stem + QStringLiteral(".cxf");
            unwritten.add(files, QString());
        }
    }

    // The profiling files pair the measurement with the reference chart it names: without one there
    // are none to write.
    if (!referencePath.trimmed().isEmpty()) {
        // The reference is kept beside the measurements when it is a file: a FIFO in its place
        // would hold the synchronisation for good.
        if (QFileInfo(referencePath).isFile()) {
            const QString references = folder + QStringLiteral("/../References");
            QDir().mkpath(references);
            QFile::copy(referencePath, references + QLatin1Char('/') + QFileInfo(referencePath).fileName());
        }
        // The merge names its profiling file in the record: the stored measurement keeps that name,
        // stored again whole over the first (which stays as it is when that fails).
        const QByteArray profileBefore(record->Profile_File_Name, sizeof record->Profile_File_Name);
        // The merge also leaves its text under the record's profile name, which without one is the
        // measurement's own export: it is made in a scratch folder instead, so that no file of the
        // measurement is replaced and none is added that its job does not ask for. Like the downloads'
        // staging folder it lies in the measurements folder, which the measurement was just stored in:
        // no temporary folder of the system's is needed.
        const QTemporaryDir scratch(folder + QStringLiteral("/.profile-merge-XXXXXX"));
        // The merge reads the measurement's L*a*b* export, which a job that asks for no L*a*b* values
        // has not got (nor has an outside layout's): as on the measuring page, it is written for the
        // merge in the default layout and goes again after it.
        const QString labExport = stem + QStringLiteral(".lab.txt");
        const bool labForMergeOnly = scratch.isValid() && !QFileInfo::exists(labExport)
            && TargetUtil::saveDefaultLayoutFiles({folder, baseName, QStringLiteral("txt")}, record, kind, true, false);
        const bool merged = scratch.isValid()
            && Utils::WriteRecordText(record->Profile_File_Name, scratch.filePath(QStringLiteral("merged.txt")))
            && Zudiruv_MergeProfileData(record, QFile::encodeName(folder + QLatin1Char('/')).constData()) == 1;
        log(kind, QStringLiteral("Zudiruv_MergeProfileData function is called"));
        if (labForMergeOnly)
            QFile::remove(labExport);
        if (!merged) {
            // A merge that wrote no profiling file names none in the stored measurement.
            std::memcpy(record->Profile_File_Name, profileBefore.constData(), sizeof record->Profile_File_Name);
            unwritten.add({stem + QStringLiteral(".CIE"), stem + QStringLiteral(".CIE.txt")},
                ProfilingFiles::mergeFailureCause(referencePath, record->Number_of_Patches));
        } else if (!ProfilingFiles::copyMergedAsText(stem)) {
            unwritten.add({stem + QStringLiteral(".CIE.txt")}, QString());
        }
        if (QByteArray(record->Profile_File_Name, sizeof record->Profile_File_Name) != profileBefore
            && !TargetUtil::saveMeasurement(folder, baseName, QStringLiteral("bin"), record))
            writeErrorLog(QStringLiteral("The measurement ") + bin
                          + QStringLiteral(" is kept without the name of its profiling file: it could not be stored again"));
    }

    ReferenceFile reference;
    if (!referencePath.isEmpty())
        reference.load(QFile::encodeName(referencePath).toStdString());
    MeasurementCxfDocument::Variant variant;
    variant.qrComment = false;
    variant.m3SpecificationAsM2 = true;
    if (!MeasurementCxfDocument::write(stem + QStringLiteral(".mxf"), *record, *record, reference, {}, variant)) {
        log(kind, QStringLiteral("CxF file wasn't written: ") + stem + QStringLiteral(".mxf"));
        unwritten.add({stem + QStringLiteral(".mxf")}, QString());
    }
    if (!unwritten.isEmpty())
        noteLeftOut(readableUnitName(unitFileName), unwritten.text(bin), false);
}

void GZudiruvNoxDeviceFS::convertSpotMeasurement(ZudiruvTarget* record, const QString& measurementsFolder,
                                                 const QString& unitFileName, const QString& listPath,
                                                 const QString& base)
{
    QFile file(listPath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const SpotList list = readSpotList(file.readAll());
    for (const QString& line : list.skipped)
        log(Utils::SpotKind, QStringLiteral("Spot list line left out: ") + line.left(200));
    if (!list.skipped.isEmpty())
        noteLeftOut(unitFileName, tr("%n line(s) of the spot list could not be read and are not in the converted files",
                                     nullptr, int(list.skipped.size())));
    if (list.samples.isEmpty())
        return; // nothing to write: a converted measurement of the same name stays as it is

    // The job's settings come from its file in the mirror.
    if (const std::unique_ptr<Job> job = mirroredJob(measurementsFolder, unitFileName)) {
        Zudiruv_FreeTarget(record);
        std::memcpy(static_cast<void*>(record), job->target, sizeof(ZudiruvTarget));
        // The record keeps no patch storage of the job's: it gets its own below.
        record->Row_Table = nullptr;
        record->Heap = nullptr;
        record->Patch_Positions = nullptr;
        record->Alloc_Columns = record->Alloc_Rows = record->Alloc_Pages = record->Alloc_Patches = 0;
    }
    const int count = int(list.samples.size());
    QStringList shortened;
    record->Patches_X = 1;
    record->Patches_Y = count;
    record->Number_of_Patches = count;
    record->Number_of_Pages = 1;
    if (!Zudiruv_InitTarget(record))
        return;
    for (int i = 0; i < count; ++i) {
        const SpotSample& sample = list.samples[i];
        auto patch = std::make_unique<ZudiruvData>();
        // The unit's L*a*b* and what follows from it under the job's illuminant and observer.
        HandTypedSpot::setLab(*patch, sample.L, sample.a, sample.b, record->Illuminant, record->Observer);
        patch->Measured = 1;
        if (!storeSampleName(*patch, sample.name, i)) {
            log(Utils::SpotKind, QStringLiteral("Sample name longer than the measurement file holds, shortened to ")
                                     + Utils::ReadRecordText(patch->Sample_Name) + QStringLiteral(": ") + sample.name);
            shortened << sample.name;
        }
        patch->Measure_Time = sample.measured.isValid() ? qint32(sample.measured.toSecsSinceEpoch()) : -1;
        for (int k = 0; k < ZUDIRUV_SPECTRUM_COUNT; ++k)
            patch->Spectrum[k] = sample.spectrum[k];
        std::memcpy(&record->Row_Table[i][0], patch.get(), sizeof(ZudiruvData));
    }
    if (!shortened.isEmpty())
        noteLeftOut(readableUnitName(unitFileName),
                    tr("a measurement file holds sample names of at most %1 bytes; shortened: %2")
                        .arg(int(sizeof(ZudiruvData::Sample_Name) - 1))
                        .arg(shortened.join(QStringLiteral(", "))),
                    false);
    Utils::WriteRecordText(record->Output_File_Name, measurementsFolder + QLatin1Char('/') + base);
    Utils::WriteRecordText(record->Output_File_Name_Ext, QStringLiteral("txt"));
    record->Named_Samples = 1;
    record->Save_CxF = 1;
    // Samples the unit read as L*a*b* alone are in the colour files, not as spectra of zeros.
    SpotListExports::save(measurementsFolder, base, QStringLiteral("txt"), *record);
    TargetUtil::saveMeasurement(measurementsFolder, base, QStringLiteral("bin"), record);
}

void GZudiruvNoxDeviceFS::deleteJobFile(int kind, const QString& fileName)
{
    log(kind, QStringLiteral("Delete Zudiruvnox job file..."));
    if (!jobFolder(kind).isEmpty())
        removeFile(kind, jobFolder(kind), fileName);
}

void GZudiruvNoxDeviceFS::deleteReferenceFile(int kind, const QString& jobFileName)
{
    log(kind, QStringLiteral("Delete Zudiruvnox reference file..."));
    const QString root = noxKindFolder(kind);
    if (root.isEmpty())
        return;
    const QByteArray name = readReferenceFileName(Utils::GetTemplateFolder(kind) + QLatin1Char('/') + jobFileName);
    if (name.isEmpty()) {
        // An empty name would make the unit remove whatever the folder path alone names.
        log(kind, QStringLiteral("The job names no reference file: ") + jobFileName);
        return;
    }
    removeFile(kind, root + QStringLiteral("REFERENCES\\"), QString::fromLatin1(name));
}

QStringList GZudiruvNoxDeviceFS::deleteMeasurementFiles(int kind, const QString& jobName,
                                                        const QMap<QString, NoxFileInfo>& listing)
{
    log(kind, QStringLiteral("Delete Zudiruvnox measurement files..."));
    QStringList removed;
    const QString root = noxKindFolder(kind);
    if (root.isEmpty() || jobName.isEmpty())
        return removed;
    // Only the job's own measurements: never those of a job whose name begins like it ("A-1", "A.B").
    for (auto it = listing.cbegin(); it != listing.cend(); ++it) {
        const QString& name = it.value().fileName;
        if (unitMeasurementJob(name) == jobName && removeFile(kind, root + QStringLiteral("MEASUREMENTS\\"), name))
            removed << name;
    }
    return removed;
}

bool GZudiruvNoxDeviceFS::sendFiles(DeviceFileList* files)
{
    const int sent = Zudiruv_SendFilesToDevice(files, showProgress);
    log(Utils::SpotKind, QStringLiteral("Zudiruv_SendFilesToDevice function was called and the returned value is: %1").arg(sent));
    return sent == 1 && unitHoldsEverySentFile(files);
}

bool GZudiruvNoxDeviceFS::sendJob(Job* job, GJobsManager* manager)
{
    if (!job || !manager)
        return false;
    const int kind = job->kind;
    const QString path = manager->folder + QLatin1Char('/') + job->name
        + (job->isVersion3 ? QStringLiteral(".txt") : QStringLiteral(".xml"));
    QByteArray unitName;
    if (!unitText(kind, job->name, unitName))
        return false;
    log(kind, QStringLiteral("Export job to nox."));
    log(kind, QStringLiteral("The job file name is : %1").arg(path));
    DeviceFileList* list = list_create_new();
    const int accepted = Zudiruv_SendCompleteJobToDevice(QFile::encodeName(path).constData(), showProgress, list);
    log(kind, QStringLiteral("Zudiruv_SendCompleteJobToDevice function params: jobpath: %1").arg(path));
    log(kind, QStringLiteral("Zudiruv_SendCompleteJobToDevice function was called and the returned value is: %1").arg(accepted));
    bool sent = false;
    if (accepted == 1) {
        const int files = Zudiruv_SendFilesToDevice(list, showProgress);
        log(kind, QStringLiteral("Zudiruv_SendFilesToDevice function was called and the returned value is: %1").arg(files));
        // A job whose references did not arrive is not what the unit holds: not identical.
        sent = files == 1 && unitHoldsEverySentFile(list);
    }
    list_free(list);
    return sent;
}
