// The device object: everything the library knows about one instrument. Clients hold it only as
// the opaque device handle, which also reads as the model text (s_pModel comes first, and the
// class has no base and no virtual operations).
#pragma once

#include "kandrel/callbacks.h"
#include "kandrel/files.h"
#include "kandrel/records.h"
#include "object/CalibrationSettings.h"
#include "object/CameraSettings.h"
#include "object/DataPaths.h"
#include "object/DeviceHandlers.h"
#include "object/DeviceIdentity.h"
#include "object/DeviceLinkSettings.h"
#include "object/InstrumentParameters.h"
#include "object/MeasurementConditionSettings.h"
#include "object/MeasuringProtocol.h"
#include "object/MeasuringState.h"
#include "object/RunState.h"
#include "object/InstrumentCorrections.h"
#include "object/TableSettings.h"

#include <memory>
#include <string>
#include <string_view>

struct DeviceConnectionInfo;
namespace kandrel {
class ReferenceReading;
class ReportFile;
}

class CZudiruvOperations {
public:
    // Only the device manager creates device objects.
    explicit CZudiruvOperations(std::shared_ptr<DeviceConnectionInfo> connection);
    ~CZudiruvOperations();

    CZudiruvOperations(const CZudiruvOperations&) = delete;
    CZudiruvOperations& operator=(const CZudiruvOperations&) = delete;

    // --- Library frame and device manager ---
    // Closes the instrument link and returns the protocol to the unconnected state; 1 when done.
    int CloseInstrumentLink();
    // The client is gone (the library is being unloaded): every callback of it is dropped, and
    // what runs is cancelled, so that no later wait outlasts the cancel's grace.
    void LetClientGo();
    // ---- Colour values and pixel/wavelength conversion (device/control) ----
    // Colour values of s_ZudiruvData; 0 when an index names no table, else 1.
    int CalculateColorVal(int illuminant, int observer);
    // The same for another record, with this device's density settings.
    int CalculateColorValOf(ZudiruvData& record, int illuminant, int observer);
    // Correlated colour temperature in kelvin (0 when none); rewrites the spectrum.
    int CalculateColorTemperature(int illuminant, int observer);
    double DnrToLambda(int pixel, int modelCode);
    double fDnrToLambda(double pixel, int modelCode);
    double LambdaToDnr(double wavelength, int modelCode, const char* serialNumber, double firmwareVersion);
    // --- Target record and target text (device/formats) ---
    // Allocates or re-sizes the target's rows; errors are reported through this device.
    int InitTarget(ZudiruvTarget* target);
    // Presets the target and this device's job settings, applies the target text at `path`
    // (null: none, and the camera section is reset) and allocates the rows.
    int ParseFile(ZudiruvTarget* target, const char* path);

    // --- Camera auto-positioning (device/vision) ---
    // Resets a target's camera section to its defaults; always 1.
    int ResetImage(ZudiruvImageSection* section);
    // Photographs the inserted target (mode 1 with perspective data, 2 without, 0 nothing):
    // 0 no image, 1 calibrated, 2 to 4 markers not (all) detected or the unit not calibrated.
    int GetImage(int x, int y, int mode, ZudiruvTarget* target);
    // Takes an image file with its calibration metadata into the target's section; 0 on failure.
    int LoadImage(const char* imagePath, ZudiruvTarget* target);
    // True when an image library cannot be loaded (reported with the feature's name).
    bool CheckImageLibraries(const char* featureName);
    // Reads the target's QR code in a band of its camera image; 1 when one was decoded.
    int TargetIdentification(ZudiruvTarget* target, int positionCode);
    // Finds every patch of the target in its camera image and stores their table positions; 1
    // when all were found.
    int RecognizeTarget(ZudiruvTarget* target);
    // Finds the target's corners in its camera image (printed lines, else the patch grid) and
    // stores them as table positions; 1 when found.
    int AutoPositioning_UseImage(ZudiruvTarget* target);
    // Fetches the preview image that an instrument auto-positioning reply names; 1 when fetched.
    int FetchAPPreviewImage(const char* reply);
    void DeleteAPPreviewImage();
    // The recognition working path, set to the library path first when it is empty.
    const char* WorkingPath();
    // The instrument's own positioning of an inserted target ("AP", "AP1", "AP5", or the edge search
    // of a density strip); 1 when found and positioned. `report` 0 reports nothing.
    int AutoPositioningOnInstrument(ZudiruvTarget* target, int useKnownCorners, int commandValue, int report);
    // The target's corners from a camera image, captured first unless one is present; 1 when found.
    int AutoPositioningWithCamera(ZudiruvTarget* target, bool report);
    // Camera or instrument positioning of the network units, by the configured type; 1 on success.
    int RunAutoPositioning(ZudiruvTarget* target, int useKnownCorners);
    // ---- TCP link of network instruments: the link owns the socket (control/TcpConnection.cpp) ----
    int OpenTcpConnection();
    int CheckTcpConnection();
    int TcpSocketRead(char* buffer, int size, int* received);
    int TcpSocketWrite(const char* data, int count);
    void ReadSocketByte(char* buffer, int* count);
    int CloseTcpConnection();
    void ReportTcpError(const char* text, int code);

    // ---- Spot measurement, calibration and the XY table (device/control) ----
    int Measure(int mode, int noStart);
    int DoMessen(int mode, int noStart);
    int DoMessenLongExposure(int mode, int noStart);
    int EnableSpotMode(int condition);
    int DisableSpotMode();
    int GetChar(char* c, int* count);
    int Calibrate();
    // False, after reporting the missing block, when the session started without its parameters
    // or its white standard.
    bool HasSessionBlocks();
    int CalibrateStandard();
    int CalibrateTableTransmission();
    int CalibrateTranslucency();
    int CalibrateForTarget();
    int GetDark();
    int CalibrateOnActualPosition();
    int GetReferenceWhiteSwitch();
    int GetCalibrationData(const char* path);
    int GetTransmissionAbsCalibrationData(int prompt);
    bool LoadCalibrationData();
    int SaveZudiruvdata(int slot);
    int LoadZudiruvdata(int slot);
    int get_xpos();
    int get_ypos();
    int InsertTarget(int timeoutSeconds);
    int AutoPositioning(ZudiruvTarget* target, int mode);
    int GetPatchPosition(const ZudiruvTarget* target, int column, int row, int* x, int* y);
    int PatchCentre(const ZudiruvTarget* target, int column, int row, double* x, double* y);
    int CorrectCorners(ZudiruvTarget* target, int column, int row, int foundX, int foundY);
    int CheckPatchSize(ZudiruvTarget* target, int warn);
    int MeasurementPosition(const ZudiruvTarget* target, int row, int column, int xRepeat, int yRepeat, int* x,
                            int* y);

    // The device state by concern; each record's header says which layer writes it. The identity
    // comes first: the device handle reads as its model text.
    DeviceIdentity identity;
    DeviceLinkSettings linkSettings;
    InstrumentParameters parameters;
    CalibrationSettings calibration;
    InstrumentCorrections corrections;
    MeasuringState measuring;
    MeasurementConditionSettings conditions;
    TableSettings table;
    CameraSettings camera;
    DataPaths paths;
    DeviceHandlers handlers;
    RunState run;
    CMeasuringProtocol Protocol;
    int SwitchConditionGivenFromAbove(ZudiruvTarget* target, int condition)
    {
        return handlers.ConditionSwitch ? handlers.ConditionSwitch(*this, target, condition) : 0;
    }

    // ---- Exchange formats (device/formats): CxF3, outside layouts, save-as, profile merge ----
    // Each writer returns 1 when its file was written, 0 otherwise; paths are UTF-8.
    int SaveTarget(ZudiruvTarget* target);
    // The save with its names as values: the output path without extension, the extension taken
    // when that path has none, and the reference file of the layouts that read one; with `alsoLab`
    // the L*a*b* export is written whatever Save_Lab says. The record's own name fields are neither
    // read nor changed.
    // `pairing`: the layout whose rule pairs the reference's rows with the patches in the CxF3
    // file (util/ReferencePairing.h), where the files are written in another layout than the
    // chart's own; empty: the record's.
    struct SaveNames {
        std::string_view output;
        std::string_view extension;
        std::string_view reference;
        bool alsoLab = false;
        std::string_view pairing;
    };
    int SaveTargetNamed(ZudiruvTarget* target, const SaveNames& names);
    int SaveTarget_Cxf(ZudiruvTarget* target, const char* path);
    // The same with each object's device values taken from the reference chart at `reference`, its
    // rows paired with the patches as a chart of the layout `pairingLayout` pairs them (empty: the
    // record's own layout).
    int SaveTarget_CxfFrom(ZudiruvTarget* target, const char* path, std::string_view reference,
        std::string_view pairingLayout = {});
    // The same of a reference its save has read already (formats/ReferenceReading.h). A reference
    // named but unreadable or refused, or a row of it whose values no CxF3 file can hold, is reported
    // as the other writers of a reference report it, and the file is written without those values.
    int SaveTarget_CxfOf(ZudiruvTarget* target, const char* path, kandrel::ReferenceReading& reference,
        std::string_view pairingLayout = {});
    int SaveTarget_CxfProfileMaker(ZudiruvTarget* target, const char* path);
    int SaveTarget_Onyx(ZudiruvTarget* target, const char* path);
    int SaveTarget_Ergosoft(ZudiruvTarget* target, const char* path);
    int SaveTarget_ColorGate(ZudiruvTarget* target, const char* path);
    int SaveTarget_ScanvecAmiable(ZudiruvTarget* target, const char* path);
    int SaveTarget_ColorBurst(ZudiruvTarget* target, const char* path);
    int SaveTarget_GmgColor(ZudiruvTarget* target, const char* path);
    int SaveTarget_PrismaProfiler(ZudiruvTarget* target, const char* path);
    int SaveTarget_PrismaProfilerFrom(ZudiruvTarget* target, const char* path, std::string_view reference);
    int SaveTarget_PrismaProfilerOf(ZudiruvTarget* target, const char* path, kandrel::ReferenceReading& reference);
    int SaveTarget_MonacoHorizontal(ZudiruvTarget* target, const char* path);
    int SaveTarget_MonacoVertical(ZudiruvTarget* target, const char* path);
    int SaveTarget_RolandVersaWorks(ZudiruvTarget* target, const char* path);
    int SaveTarget_DurstDensTest(ZudiruvTarget* target, const char* path);
    int SaveTarget_DensityCorrection(ZudiruvTarget* target, const char* path);
    int MergeProfileData(ZudiruvTarget* target, const char* folder);
    // The merge with its names as values (a profile name may be empty); `written` gets the merged
    // file's path once the inputs are read and the ".CIE" copy's path once that is written. With
    // `chart`, the record of the chart measured, its layout and grid pair the reference's rows with
    // the patches (util/ReferencePairing.h); without one they pair by name or in their order.
    struct MergedFiles {
        std::string mergedPath;
        std::string ciePath;
    };
    int MergeProfileFiles(std::string_view folder, std::string_view reference, std::string_view output,
        std::string_view profile, MergedFiles& written, const ZudiruvTarget* chart = nullptr);

    // ---- Measurement conditions (device/control) ----
    // Recomputes the measured patches of a three-condition target for M0, M1 or M2.
    int SwitchToMeasurementCondition(ZudiruvTarget* target, int condition);
    // The same for one record; the record is rewritten also after a failure.
    int SwitchToMeasurementCondition_SD(ZudiruvData* record, int condition);
    int SetMultiMeasurementCondition(int value);
    // Aperture in mm (0.0 unknown, -1.0 when the query cannot be sent).
    double GetAperture();
    int SetAperture(int size);
    int SetTransmission(int number);
    int SetReflection(int ignored);

    // ---- Line and target measuring (device/control) ----
    // 1 measured, 0 failed or cancelled, 2 line index out of range.
    int MeasureLine(ZudiruvTarget* target, int line);
    int MeasureTarget(ZudiruvTarget* target);

    // ---- Connecting, session and parameters (device/control) ----
    int GetInstrument(int port, int baudRate);
    int Init(int port, int baudRate);
    int InitCore(int port, int baudRate);
    int CheckUnitsAttached();
    int Close();
    int SetParameter(int number, int value);
    // Number of parameter lines evaluated; 0 on failure.
    int LoadParameters();

    // ---- MQTT session of network units (control/MqttSession.cpp over link/MqttLink) ----
    void SetupMqttClient();
    void InitMqttIdentity();
    // 1 received, 0 failed, 2 cancelled.
    int GetFileMqtt(const char* deviceFile, const char* localPath);

    // ---- CGATS measurement files (device/formats) ------------------------------------------
    // Writers: 1 when the file was written, 0 after a reported failure. `direction` 1 writes each
    // line left to right, 0 right to left.
    int SaveTarget_Spectral(ZudiruvTarget* target, const char* path, int direction);
    int SaveTarget_Lab(ZudiruvTarget* target, const char* path, int direction);
    int SaveTarget_XYZ(ZudiruvTarget* target, const char* path, int direction);
    int SaveTarget_Density(ZudiruvTarget* target, const char* path, int direction);
    int SaveTarget_Opacity(ZudiruvTarget* target, const char* path);
    int SaveTarget_Spectral1(ZudiruvTarget* target, const char* path);
    int SaveTarget_Lab1(ZudiruvTarget* target, const char* path);
    int SaveTarget_XYZ1(ZudiruvTarget* target, const char* path);
    int SaveTarget_Density1(ZudiruvTarget* target, const char* path);
    int SaveTarget_Spectral2(ZudiruvTarget* target, const char* path);
    int SaveTarget_Lab2(ZudiruvTarget* target, const char* path);
    int SaveTarget_XYZ2(ZudiruvTarget* target, const char* path);
    int SaveTarget_Density2(ZudiruvTarget* target, const char* path);
    int SaveTarget_ADC(ZudiruvTarget* target, const char* path);
    int SaveTarget_Dark(ZudiruvTarget* target, const char* path);
    int SaveTarget_White(ZudiruvTarget* target, const char* path);
    int SaveTarget_ADCWhite(ZudiruvTarget* target, const char* path);
    int SaveTarget_ADC10(ZudiruvTarget* target, const char* path);
    // Fills the target's INSTRUMENTATION and QUENVARI_INFO_0 texts; returns 1.
    int SetInstrumentInfo(ZudiruvTarget* target);
    // Reads a handheld unit's measurement file into the target (no path: preset target only).
    int ParseNoxFile(ZudiruvTarget* target, const char* path);
    // Reads the spectrum of the first data set of a CGATS file into `output`.
    int ReadSpectralCgats(const char* path, ZudiruvData* output);

    // ---- Instrument file system: single files (link/FileTransfer.cpp) ----
    // Device paths are rewritten in place with "\" for "/".
    int GetFile(char* devicePath, const char* localPath, ZudiruvFileProgress progress);
    int PutFile(const char* localPath, char* devicePath, ZudiruvFileProgress progress);
    int SynchFile(const char* localPath, char* devicePath, ZudiruvFileProgress progress);
    int SynchFolder(const char* folder, const char* root, ZudiruvFileProgress progress);
    int FileExists(const char* localPath);
    int FileExistsOnDevice(const char* folder, const char* fileName);
    // 1 digests equal (or an answer with neither word), 2 different, 0 no answer or no such file.
    int VerifyFileOnDevice(char* devicePath, const char* localPath);

    // ---- Folders and file lists (control/DeviceFolders.cpp) ----
    int GetFolderStructure(s_list* folders, s_list* toList);
    int SearchNewFiles(const char* deviceFolder, const char* localFolder, const char* prefix, int* equal,
                       int* changed, int* added, DeviceFileList* list);
    int GetAllDeviceData(const char* localRoot, const char* prefix, DeviceFileList* list);
    int GetFolderFromDevice(const char* mainfolderdevice, const char* mainfolderpc, const char* prefix,
                            DeviceFileList* list);
    int GetFilesFromDevice(DeviceFileList* list, ZudiruvFileProgress progress);
    int SendFilesToDevice(DeviceFileList* list, ZudiruvFileProgress progress);
    int SendFolderToDevice(const char* localFolder, const char* deviceFolder, int* counter, DeviceFileList* list);
    int CheckExistingFilesOnDevice(const char* deviceFolder, const char* localFolder, const char* fileName);
    int SearchFilesInPcFolder(const char* localFolder, const char* prefix, DeviceFileList* list);
    int CheckFolderExistsPc(const char* localPath);
    int RemoveFolderDevice(const char* devicePath);
    int RemoveFileDevice(const char* devicePath);

    // ---- Service functions (control/ConfigUpload.cpp, control/LightboxFit.cpp, control/Firmware*.cpp) ----
    // 1 when the file was sent (refused lines are reported one by one), 0 when not started.
    int SetConfig(const char* path, ZudiruvFileProgress progress);
    // Replaces every patch spectrum by its equivalent under the standard illuminant; 1 when every
    // patch was fitted, 0 without the workflow, the light box or the substrate, or after a failed fit.
    int CalculateLightbox(ZudiruvTarget* target);
    // One patch in s_ZudiruvData: measured (41), observer (41 x 3, row by row), light box and
    // standard illuminant (41 each). False, with the record unchanged, when the optimiser failed.
    bool FitLightbox(const double* measured, const double* observer, const double* lightbox, const double* standard);

    // 1 updated, 0 failed; `port` is the COM port (0 USB).
    int FirmwareUpdate(int port, const char* path, ZudiruvFileProgress progress);
    // The 50-byte model texts at offset 768 of a firmware file and of bootrom.bin beside it.
    int GetFileFirmwareVersion(const char* path, char* model, char* bootrom);

    // ---- Service report (control/ServiceReport*.cpp) ----
    // Runs the instrument's self-tests and writes the report to `path` (null or empty: the library
    // folder's "Zudiruv_ServiceReport.txt"). 1 passed, 2 warnings, 3 errors, 0 not completed, -1 when
    // the report file cannot be opened. `flag` 0 also fetches a network unit's extended report.
    int GetServiceReport(const char* path, int flag);
    // Deletes the files of former reports in the library folder; other folders are left alone.
    void CleanReportFolder(const char* folder);
    void WriteReportHeader(kandrel::ReportFile& file, const char* version);
    void TestRecognitionKey(kandrel::ReportFile& file);
    // 1 done, 0 failed (cancelled, or a parameter block not answered).
    int WriteModeAndParameters(kandrel::ReportFile& file);
    // `unit` 1 the spectral unit, 2 the transmission unit.
    void WritePotValues(kandrel::ReportFile& file, int unit);
    // 1 when the unit's basic data arrived complete.
    int WriteInstrumentServiceInfo(kandrel::ReportFile& file);
    int WriteModularUnitReport(kandrel::ReportFile& file);
    int WriteNetworkUnitReport(const char* path, int flag);

    // ---- Jobs for the handheld unit (control/JobExport.cpp) ----
    int ExportToNox(const char* jobPath, ZudiruvFileProgress progress);
    int SendCompleteJobToDevice(const char* jobpath, DeviceFileList* list);

};
