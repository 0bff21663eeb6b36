/*
 * Maps setting ids through one table to a key in an INI file and to a function that makes the
 * default. Each access opens its own QSettings, so no settings object is kept between calls.
 * Reading falls back to the default without storing it; writing and removing sync at once, so that
 * a failure can be seen, and report it to the ErrorLog rather than to the caller.
 */
#include "foundation/Settings.h"

#include "foundation/Constants.h"
#include "foundation/Logs.h"
#include "foundation/Utils.h"

#include <QDir>
#include <QSettings>

#include <exception>

namespace Settings {
namespace {

// One setting. The default is a function called when needed, so it may depend on another setting
// or on the folders of the moment.
struct Entry {
    int id;
    const char* key;
    QVariant (*defaultOf)();
};

// An invalid QVariant lets a caller tell a setting never stored from one stored empty.
QVariant none() { return {}; }

// A profiling program where its installer puts it under the programs root.
QVariant installedProfiler(const QString& inMakerFolder)
{
    // Reads another setting, so a changed programs root moves the profiler defaults too. The
    // default of ProgramsRoot is a plain constant; if it came through here the calls would never
    // end.
    return QDir(value(ProgramsRoot).toString()).filePath(Constants::ProfilerMakerFolder + '/' + inMakerFolder);
}

// The search takes the first row with the id, so an id needs exactly one row. The keys are the
// names in existing settings files: renaming one leaves the stored value behind and the default
// applies.
const Entry Table[] = {
    {RgbProfilerProgram, "RGB_Profiler/Program", [] { return installedProfiler(Constants::RgbProfilerInMakerFolder); }},
    {CmykProfilerProgram, "CMYK_Profiler/Program", [] { return installedProfiler(Constants::CmykProfilerInMakerFolder); }},
    {DensityCorrFactorA, "Zudiruv/DensityCorrFactorA", [] { return QVariant(1.0); }},
    {UseTransmissionContrastAdaptation, "Zudiruv/Use_Transmission_Contrast_Adaptation", [] { return QVariant(false); }},
    {ComPort, "Zudiruv/ComPort", [] { return QVariant(0); }},
    {WizardMode, "WizardMode", [] { return QVariant(QStringLiteral("Easy")); }},
    {CurrentMeasureJob, "CurrentMeasureJob", none},
    {AppDataPath, "AppDataPath", [] { return QVariant(Utils::GetBaseFolder()); }},
    {DisableBinaryFileGeneration, "Zudiruv/Disable_Binary_File_Generation", none},
    {ConnectOnStartup, "Connect_on_startup", [] { return QVariant(true); }},
    {UseCloudConnection, "Use_Cloud_Connection", [] { return QVariant(false); }},
    {TcpIpEnable, "TcpIP/Enable", [] { return QVariant(false); }},
    {TcpIpPort, "TcpIP/Port", [] { return QVariant(9760); }},
    {TcpIpAddress, "TcpIP/IP", [] { return QVariant(QStringLiteral("169.254.1.1")); }},
    {ShowStatistics, "Options/ShowStatistics", none},
    {NoxExplorer, "Options/NoxExplorer", none},
    {ScreenshotViewer, "Options/ScreenshotViewer", none},
    {Qualify, "Options/Qualify", none},
    {NoxFoldersDateTime, "NoxFolders/DateTime", none},
    {NoxFoldersTreeViewGeometry, "NoxFolders/TreeViewGeometry", none},
    {AutoReportGeneration, "Options/AutoReportGeneration", [] { return QVariant(true); }},
    {ConnType, "Zudiruv/ConnType", [] { return QVariant(0); }},
    {Baudrate, "Zudiruv/Baudrate", [] { return QVariant(0); }},
    {Language, "Language", [] { return QVariant(QString()); }},
    {AppDataPathChange, "AppDataPathChange", [] { return QVariant(QString()); }},
    {AppDataMoveContent, "AppDataMoveContent", [] { return QVariant(true); }},
    {AppDataVersion, "AppDataVersion", [] { return QVariant(QString()); }},
    {InstrumentSerialNumber, "Instrument/SerialNumber", [] { return QVariant(QString()); }},
    {InstrumentModelName, "Instrument/ModelName", [] { return QVariant(QString()); }},
    {InstrumentModuleNumber, "Instrument/ModuleNumber", [] { return QVariant(QString()); }},
    {SoapAccount, "SOAP/Account", [] { return QVariant(QString()); }},
    {SoapPassword, "SOAP/Password", [] { return QVariant(QString()); }},
    {SoapUrl, "SOAP/Url", [] { return QVariant(QString()); }},
    {InternetConnection, "InternetConnection", [] { return QVariant(true); }},
    {ShowMeasurementConditionWarnings, "ShowMeasurementConditionWarnings", [] { return QVariant(0); }},
    {EnableTransmissionWorkflow, "Options/Enable_TransmissionWorkflow", [] { return QVariant(false); }},
    {WebMakerServer, "Web/MakerServer", [] { return QVariant(QString()); }},
    {WebColourQcUrl, "Web/ColourQcUrl", [] { return QVariant(QString()); }},
    {WebExtraCaCertificates, "Web/ExtraCaCertificates", [] { return QVariant(QString()); }},
    {WebTransferTimeout, "Web/TransferTimeout", [] { return QVariant(30); }},
    {WebColourDataService, "Web/ColourDataService", [] { return QVariant(QString()); }},
    {ProgramsRoot, "Programs/Root", [] { return QVariant(Constants::DefaultProgramsRoot); }},
};

const Entry* find(int id)
{
    for (const Entry& entry : Table)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

} // namespace

QString keyName(int id)
{
    const Entry* entry = find(id);
    // Ids without a row share this one key, so two of them would read and overwrite the same
    // value.
    return entry ? QString::fromLatin1(entry->key) : QStringLiteral("UserData");
}

QVariant defaultValue(int id)
{
    const Entry* entry = find(id);
    return entry ? entry->defaultOf() : QVariant();
}

QVariant value(int id)
{
    QSettings settings(Utils::GetSettingsFilePath(), QSettings::IniFormat);
    // The default is worked out even when the key is stored; for the profiler programs that means
    // a second read, of ProgramsRoot.
    return settings.value(keyName(id), defaultValue(id));
}

void setValue(int id, const QVariant& newValue)
{
    bool failed = false;
    try {
        QSettings settings(Utils::GetSettingsFilePath(), QSettings::IniFormat);
        settings.setValue(keyName(id), newValue);
        // Until the sync the new value may be held in memory only; status can tell of a failed
        // write only after it.
        settings.sync();
        failed = settings.status() != QSettings::NoError;
    } catch (const std::exception&) {
        failed = true;
    }
    if (failed)
        writeErrorLog(QStringLiteral("Error: Settings cannot write file"));
}

void storeUnlessHeld(int id, const QVariant& newValue)
{
    {
        // The block ends this QSettings before setValue opens its own.
        QSettings settings(Utils::GetSettingsFilePath(), QSettings::IniFormat);
        const QString key = keyName(id);
        // Compares with what the file holds, not with the default: a value equal to the default is
        // still written while the key is absent.
        if (settings.contains(key) && settings.value(key) == newValue)
            return;
    }
    setValue(id, newValue);
}

void remove(int id)
{
    QSettings settings(Utils::GetSettingsFilePath(), QSettings::IniFormat);
    // Once the key is gone, value gives the default again.
    settings.remove(keyName(id));
    settings.sync();
    if (settings.status() != QSettings::NoError)
        writeErrorLog(QStringLiteral("Error: Settings cannot write file"));
}

} // namespace Settings
