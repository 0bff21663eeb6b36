// The instrument protocol of a device object: its link (link/InstrumentProtocol.h) and the
// calibration, spectral and measuring state and work over it. Owned by control: control does all
// of this work and is the only layer that writes the state; the device object holds it because it
// holds the protocol, and the layers between read no more than the colour settings they are given.
#pragma once

#include "link/InstrumentProtocol.h"

#include <map>

class CZudiruvOperations;
namespace kandrel {
struct WavelengthScale;
struct FirmwareImage;

inline constexpr std::size_t kBpWavelengths = 41;   // 380 to 780 nm
inline constexpr std::size_t kBpTerms = 7;

// Fixed slot characters and constants of the descrambled ("SEA") block kind; the instrument
// side uses the same values.
inline constexpr std::uint8_t kSeaSlotChar1 = 'R';
inline constexpr std::uint8_t kSeaSlotChar2 = 'S';
inline constexpr std::uint16_t kSeaKeyMask1 = 0x5A3C;
inline constexpr std::uint16_t kSeaKeyMask2 = 0xC3A5;

} // namespace kandrel

class CMeasuringProtocol : public CInstrumentProtocol {
public:
    // The slot characters and keys of the last "SEA" line, and the fixed values the
    // descrambling combines them with.
    struct RawDecodingState {
        std::uint8_t Slot1 = 0;
        std::uint16_t Key1 = 0;
        std::uint8_t Slot2 = 0;
        std::uint16_t Key2 = 0;
        std::uint8_t Marker1 = kandrel::kSeaSlotChar1;
        std::uint8_t Marker2 = kandrel::kSeaSlotChar2;
        std::uint16_t Word1 = kandrel::kSeaKeyMask1;
        std::uint16_t Word2 = kandrel::kSeaKeyMask2;
    };

    // Returns the protocol to the unconnected state; settings, callbacks, heap buffers, the link
    // error counts and the USB identity stay.
    void ResetState();
    // Returns every heap buffer; only the owner's destruction uses it.
    void FreeBuffers();
    // A record given back is no target of this protocol any more. When it was the current target
    // (made so by a parse), the target the client named last is current again.
    void ForgetTarget(const ZudiruvTarget* target);
    // ---- Spectral processing (device/control) ----
    // Raw counts of the owner's current record to spectrum and colour values; always 1.
    int CalculateAll();
    // The same for a block held elsewhere (a repaired exposure): its spectrum and colour values
    // become the owner's current record.
    int CalculateAll(const ZudiruvData& block);
    void SubtractDark();
    void BuildResamplingKernel();
    void ResamplePixelRatios(); // pixel-ratio route
    void ResampleCounts();      // wavelength-division route, followed by ComputeReflectance
    void ComputeReflectance();
    void CompensateStraylight();
    void CorrectSystematicErrors();
    void CalculateDensity();
    void CalculateDensity(ZudiruvData& record);
    // The owner's factor for status A densities above 2.0 (kept in `factor`) on units that read them
    // steep; null on the others.
    const double* HighDensityFactorA(double& factor) const;
    void WriteAdcDebugFiles();
    // Forgets the wavelength cache and the kernel; session initialisation calls it.
    void ResetSpectralCache();
    // The owner's pixel/wavelength conversion with this protocol's model code and cache.
    kandrel::WavelengthScale Scale();
    // ---- Boot manager and firmware (control/FirmwareUpdate.cpp) ----
    // 1 when the boot manager answered; sets nFirmwareVersion to its version.
    int QueryFirmwareVersion(int report);
    int EraseFlashSector(std::uint8_t code);
    // Writes a binary image or a HEX firmware file; 1 written, 0 failed.
    int WriteFirmware(const char* path, ZudiruvFileProgress progress);
    // Reads the firmware file whole and judges it for the connected unit before anything is sent:
    // 1 when it can be written, 0 after reporting why not.
    int ReadFirmwareFile(const char* path, kandrel::FirmwareImage& image);
    // Writes what ReadFirmwareFile read; 1 only when every block was acknowledged.
    int WriteFirmwareImage(const kandrel::FirmwareImage& image, ZudiruvFileProgress progress);
    // One whole file in blocks, checked by digest afterwards (control/FileTransfer.cpp): 1 done,
    // 2 digests differ, 0 failed.
    int GetFile(CZudiruvOperations* device, char* devicePath, const char* localPath, ZudiruvFileProgress progress);
    int SendFile(CZudiruvOperations* device, const char* localPath, char* devicePath, ZudiruvFileProgress progress);

    // ---- Measurement data reception, decoding and buffers (device/control) ----
    // One received byte at most per call; the line code of the reception.
    int ReceiveDataBlock(int binary);
    // The byte-level half of ReceiveDataBlock: takes one received byte.
    int AcceptReceivedByte(std::uint8_t byte, int binary);
    // The QueryMeasure step after a line code: starts or completes blocks and decodes them.
    int ActOnLineCode(int code);
    int QueryMeasure();
    int WaitMeasurement();
    int GetRawValue(int type, int index, std::uint32_t* value);
    int DecodeRawBlock(int type);
    int DecodeDualExposureBlock(int type);
    int AllocMeasurementBuffers(const ZudiruvTarget* target);
    int FreeMeasurementBuffers(int entries, int repeats);
    // ---- Calibration and table motion (device/control) ----
    int Saveref();
    int moveabsxy(int x, int y);
    int moverelxy(int dx, int dy);
    // ---- Identification and measurement conditions (device/control) ----
    // Firmware version (> 0), 0 when nothing usable answered, -1 for "ERROR 1".
    int IdentifyModel();
    // Reads the owner's model text, nFirmwareVersion and nModelCode once into Caps; every change
    // of one of them calls it, and everything else reads Caps.
    void ResolveCapabilities();
    // 1 when "GIV" filled UnitVersions, 0 for other models or a failed query.
    int ReadInstrumentVersions();
    // The identified instrument's property bits (ZUDIRUV_PROPERTY_..., kandrel/session.h), from its
    // model and the units it reported (control/InstrumentProperties.cpp).
    int InstrumentPropertyBits() const;
    int SetMeasurementCondition();
    int ApplyMeasurementCondition();
    // Puts the owner's current record on condition 0 to 2 of its multi-condition data.
    int LoadConditionData(int condition);
    int AdjustApertureToPatchSize(ZudiruvTarget* target);
    // ---- Line and target measuring (device/control) ----
    // 1 when the line was measured, 0 on failure or cancel.
    int MeasureLineNox(ZudiruvTarget* target, int line);
    int MeasureLineVq(ZudiruvTarget* target, int line);
    // The target's current line on an XY table, and the whole current page.
    int MeasureTableLine(ZudiruvTarget* target);
    int MeasureTableTarget(ZudiruvTarget* target);

    ZudiruvTarget* CurrentTarget = nullptr;
    // The target the client named with Zudiruv_UpdateTargetData: a record parsed for a moment
    // (a scratch copy, a stored measurement read for its header) is current only until it goes.
    ZudiruvTarget* NamedTarget = nullptr;
    std::int32_t nRoundsSinceCalibration = 0;
    std::int32_t nCalPosX = 0;       // transmission reference position of step-mode runs
    std::int32_t nCalPosY = 0;
    std::int32_t nLineOffset = 0;    // edge-correction offsets of the column scan
    std::int32_t nLinePosition = 0;
    std::int32_t nSecondOffset = 0;
    char VersionLine[500] = {};
    std::int32_t HeaderValue = 0;
    std::int32_t nBlockCopyPos = 0;
    std::int32_t bDualExposure = 0;
    std::vector<char> TextBlock;
    std::int32_t DataStart = 0;
    double fCalibrationHint = 0.0;
    std::int32_t bCalibratingInRun = 0;
    std::int32_t bCalibrationHintPending = 0;
    char LastCalibrationTag[50] = {};
    std::array<std::uint32_t, kandrel::kPixelCount> SavedWhiteCounts{};
    std::int32_t BpChecksum = 0;
    std::array<std::array<double, kandrel::kBpTerms>, kandrel::kBpWavelengths> BpCoefficients{};
    std::array<double, kandrel::kBpWavelengths> BpNormalisation{};
    std::array<double, kandrel::kWavelengthSlots> BpWork1{};
    std::array<double, kandrel::kWavelengthSlots> BpWork2{};
    std::array<std::int32_t, 3> BpFlags{};
    RawDecodingState RawDecoding;
    std::int32_t nLineState = 0;
    std::int32_t bTransRefApplied = 1;
    // The device's section of the calibration-data file.
    std::int32_t bCalSectionInitialized = 0;
    std::int32_t nCalRIntTime = 1;
    std::int32_t nCalTIntTime = 1;
    std::array<double, kandrel::kWavelengthSlots> CalRBW = kandrel::Filled<double, kandrel::kWavelengthSlots>(50000.0);
    std::array<double, kandrel::kWavelengthSlots> CalRW = kandrel::Filled<double, kandrel::kWavelengthSlots>(1.0);
    std::array<double, kandrel::kWavelengthSlots> CalTBW = kandrel::Filled<double, kandrel::kWavelengthSlots>(50000.0);
    std::array<double, kandrel::kWavelengthSlots> CalTW = kandrel::Filled<double, kandrel::kWavelengthSlots>(1.0);
    std::int32_t nCondCheck2 = 0; // second and third value of the last "GCT=" reply
    std::int32_t nCondCheck3 = 0;
    std::int16_t KernelHalfWidth = 0;
    std::array<std::array<std::int32_t, kandrel::kKernelTaps>, kandrel::kWavelengthSlots> KernelWeights{};
    std::array<std::int32_t, kandrel::kWavelengthSlots> KernelWeightSums{};
    std::uint8_t bKernelBuilt = 0;
    std::array<double, kandrel::kWavelengthSlots> LambdaCache = kandrel::Filled<double, kandrel::kWavelengthSlots>(-10000.0);
    // Per-column measurement records of the current target: [column][x repeat][y repeat].
    std::int32_t nMeasColumns = 0;
    std::int32_t nMeasRepeatX = 0;
    std::int32_t nMeasRepeatY = 0;
    bool bMeasurementHeap = false;
    std::vector<std::vector<std::vector<ZudiruvData>>> MeasurementBuffers;
    std::uint16_t WordCount = 0;
    std::uint16_t UbFirstPixel = 0;
    std::uint16_t UbEndPixel = 0;
    std::int32_t ExpectedBytes = 0;
    std::int32_t DecodeType = 0;
    float UbFactor = 0.0f;
    std::map<std::int32_t, std::int32_t> UnitVersions; // unit number -> firmware version
    // The unit's own straylight file that was found missing and logged; the built-in matrix stands in
    // for it on every later reading without a further report.
    std::string MissingStraylightFile;
    // The device that owns this protocol.
    CZudiruvOperations* Owner = nullptr;
};
