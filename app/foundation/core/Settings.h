// The user's settings by numeric id over the ini file of Utils::GetSettingsFilePath(). Every call
// opens the file anew, so a value written by one call is seen by the next one from any thread.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

namespace Settings {
Q_NAMESPACE

enum Id {
    RgbProfilerProgram = 0,
    CmykProfilerProgram = 1,
    DensityCorrFactorA = 2,
    UseTransmissionContrastAdaptation = 3,
    ComPort = 4,
    WizardMode = 5,
    CurrentMeasureJob = 6,
    AppDataPath = 7,
    DisableBinaryFileGeneration = 8,
    ConnectOnStartup = 9,
    UseCloudConnection = 10,
    TcpIpEnable = 11,
    TcpIpPort = 12,
    TcpIpAddress = 13,
    ShowStatistics = 15,
    NoxExplorer = 16,
    ScreenshotViewer = 17,
    Qualify = 18,
    NoxFoldersDateTime = 19,
    NoxFoldersTreeViewGeometry = 20,
    AutoReportGeneration = 21,
    ConnType = 22,
    Baudrate = 23,
    Language = 24,
    AppDataPathChange = 25,
    AppDataMoveContent = 26,
    AppDataVersion = 27,
    InstrumentSerialNumber = 28,
    InstrumentModelName = 29,
    InstrumentModuleNumber = 30,
    SoapAccount = 31,
    SoapPassword = 32,
    SoapUrl = 33,
    InternetConnection = 34,
    ShowMeasurementConditionWarnings = 35,
    EnableTransmissionWorkflow = 36,
    // Where the outside web services are and how they are reached (app/web).
    WebMakerServer = 37,
    WebColourQcUrl = 38,
    WebExtraCaCertificates = 39,
    WebTransferTimeout = 40,
    WebColourDataService = 41,
    // The folder third-party programs are installed under (the profiling programs).
    ProgramsRoot = 42,
};

enum ShowMCWarnings { Always = 0, Never = 1, OnceAfterConnect = 2, OnceAfterAppStart = 3 };
Q_ENUM_NS(ShowMCWarnings)

// The key of an id; "UserData" for any id outside the table.
QString keyName(int id);
// The default of an id; an invalid variant where the table has none.
QVariant defaultValue(int id);
QVariant value(int id);
void setValue(int id, const QVariant& value);
// Stores the value unless the file holds it already. The start re-stores a few values, on the GUI
// thread before any worker runs, and each write of the file waits for the disk.
void storeUnlessHeld(int id, const QVariant& value);
// Takes the key out of the settings file.
void remove(int id);

} // namespace Settings
