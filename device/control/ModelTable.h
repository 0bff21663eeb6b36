// The one place that knows the instrument models: which texts of the identification reply name
// which family, what each family can do, and from which firmware version a feature exists.
// Every test of a model text or a firmware threshold in the device library asks here.
#pragma once

#include "link/Capabilities.h"

#include <string_view>

namespace kandrel::models {

// What the "GV" reply line says about the instrument.
struct Identity {
    int row = 0;              // 1-based row of the identification table that matched
    int modelCode = 0;        // 1000 or 50; 0 for the boot manager
    bool bootManager = false; // the instrument runs its boot manager
    bool tableCommands = true;
    bool transmission = true; // s_bT_Mode
    bool reflection = true;   // s_bR_Mode
    bool extrapolate = false;
    UnitFamily family = UnitFamily::Unknown;
};

// Decides the model by the identification table, first matching row first.
Identity Classify(std::string_view line);
// Everything the model text says about the unit, read once; "" and "ERROR" give the unknown unit.
Capabilities Resolve(std::string_view model);

// Firmware version major*100 + two decimals from the "ver:" field of a reply line; -1 without the
// field or without a readable d.dd. `skipBlank` skips one blank after the colon; `withDecimals`
// false drops the decimals of major versions 0 and 1 (the old 1000-code rule).
int ParseVersionField(std::string_view line, bool skipBlank, bool withDecimals);
// Firmware version of the identification reply for an identity (applies the decimals rule).
int FirmwareOf(std::string_view line, const Identity& identity);
// Version of a boot manager's "Version d.dd" line; -1 when it has none.
int ParseBootVersion(std::string_view line);

// Unit numbers of the vq family's "GIV" reply.
enum Unit { Platform = 0, SpectralUnit = 1, TransmissionUnit = 2, SensingUnit = 3 };
// The unit a "GIV" reply line names, -1 for none.
int UnitOfLine(std::string_view line);

// ---- Families (model text tests) ----
bool IsBootManager(std::string_view model);
// Modular units that answer "GIV" ("Pvq", "-vq", "PIVRA-VQ").
bool IsVqFamily(std::string_view model);
// The identification reply of a network platform (" Pvq") that must show its spectral unit.
bool NeedsSpectralUnitCheck(std::string_view line);
// Units whose session start reads the unit versions into s_pInstrumentVersion.
bool ReadsInstrumentVersionAtSessionStart(std::string_view model, int firmware);
// Network units of the Pivra vq line: TCP with an MQTT link.
bool IsNetworkUnit(std::string_view model);
// Models that take measurement conditions ("SMC=").
bool TakesMeasurementConditions(std::string_view model);
// Models that report a parameter checksum with "CRC_SEND".
bool ReportsParameterChecksum(std::string_view model);
// Models with a settable clock ("GT"/"AST=").
bool HasInstrumentClock(std::string_view model, int firmware);
// The "GT" reply of this model ends with "OK" instead of being one data line.
bool ClockReplyEndsWithOk(std::string_view model);
// Models that simply have no "C7" block when it cannot be sent.
bool MayLackC7(std::string_view model);
// Multi-condition ability; `spectralUnitVersion` is asked only for network units (-1 unknown).
bool NeedsUnitVersionsForMultiCondition(std::string_view model, int firmware);
bool HasMultiConditionAbility(std::string_view model, int firmware, int spectralUnitVersion);
// Apertures: 0 cannot be set at all, 1 can be set.
bool CanSetAperture(std::string_view model, int firmware);
// An old firmware of a "100" model needs a pause instead of an aperture change.
bool PausesInsteadOfAperture(std::string_view model, int firmware);
bool CanQueryAperture(int firmware);

// ---- Firmware thresholds ----
bool NeedsWritePause(int firmware);                  // 20 ms after each write
bool ReadsSerialAndModuleNumber(int firmware);       // "GSN", "GMN"
bool HasBlockC7(int firmware);
bool HasBlockC9(int firmware);
bool HasCorrectionBlocks(int firmware);              // "X5=0", "X5"
bool StoresCorrectionMode(int firmware);             // parameters 85 and 86
bool ReadsMeasuringMode(int firmware, int modelCode); // "C3" evaluated by the parameter load
bool ReadsVersionsOfUnits(int firmware);             // "GIV" at session start
// Parameter 1 travels in scaled units on old firmware of 1000-code models.
bool ScalesIntegrationTime(int firmware, int modelCode);
// Parameters 80 to 89 do not exist on old firmware of 1000-code models.
bool LacksParameter(int number, int firmware, int modelCode);

// ---- Line and target measuring ----
// Handheld unit that scans a line itself, and the network unit with its scan mode.
bool IsHandheldLineUnit(std::string_view model);    // "nox"
bool IsNetworkLineUnit(std::string_view model);     // " vq"
bool ChecksUnitsBeforeLines(std::string_view model); // "Pvq"
// Table models whose fast line is a column of the chart ("T40", "Pivra", "PIVRA-VQ").
bool ScansColumns(std::string_view model);
bool IsPivraTable(std::string_view model);     // "Pivra" or "PIVRA-VQ"
bool IsVqScanner(std::string_view model);      // "-vq" or "PIVRA-VQ"
bool IsQmx(std::string_view model);
bool IsT40(std::string_view model);
bool IsNetworkPlatform(std::string_view model); // "Pvq " (its lines go row by row)
// Operator prompts on the UV-cut and polarisation filters; the column scan also skips "-vq".
bool ChecksFilters(std::string_view model, bool columnScan);
// The handheld unit's line command word for a row of `columns` patches.
const char* HandheldLineCommand(int columns, int firmware);
bool AcknowledgesReadings(int firmware);   // "OK<index>" after each reading
bool ScansRepeats(int firmware);           // "ML2=" with repeats per patch
bool KeepsRepeatsPerPatch(int firmware);   // below it a patch is measured once
bool TakesFastLineParameter(int firmware); // parameter 84 before fast lines
bool HasEdgeSearch(int firmware);          // "CF="
bool HasLineSearch(int firmware);          // "FS=" after instrument auto-positioning
// ---- Spot measurement, calibration and the XY table ----
// The handheld unit ("nox").
bool IsHandheld(std::string_view model);
// Table models whose patch positions come from the corner map.
bool UsesCornerMap(std::string_view model);
// The corner map adds the table's y offset to corner D.
bool OffsetsCornerD(std::string_view model);
// Units whose patch positions come from the camera's recognised list.
bool UsesRecognisedPatches(std::string_view model);
// Table models with their own transmission calibration, long exposure through "V1=" and the
// operator key before auto-positioning ("T40", "Pivra", "PIVRA-VQ").
bool IsTableTransmissionFamily(std::string_view model);
// IsT40 (above) is also the table that remembers and restores its position around a calibration.
// A "T40" that is neither a "Pivra" nor a "PIVRA-VQ".
bool IsPlainT40(std::string_view model);
// Units with a spot mode started by the operator at the instrument.
bool HasSpotMode(std::string_view model);
// Units whose readings are re-exposed at half the integration time when pixels saturate.
bool RepairsSaturation(std::string_view model);
// Integration times travel as "RIT="/"TIT=" in their own units instead of parameter 1.
bool SetsCommandIntegrationTime(std::string_view model, int firmware);
// The unit check runs before measuring and calibrating ("Pvq").
bool ChecksUnitsBeforeMeasuring(std::string_view model);
// Calibration: the handheld unit's calibration tag, the wake-up, the contactless parameter 56.
bool HasCalibrationTag(std::string_view model, int firmware);
bool WakesBeforeCalibration(int firmware);
bool SkipsPendingAnswersOnWake(std::string_view model);
bool SetsContactlessParameter(std::string_view model, int firmware);
bool SwitchesContactlessForQmx(std::string_view model, int firmware); // parameter 56 around a QMX reflection
bool UsesDoorCommands(std::string_view model, int firmware);          // "D1"/"U1" of a QMX from 4.05 on
bool SendsUBeforeCalibration(std::string_view model);
bool ReadsStoredWhiteStandard(std::string_view model); // "X3"
bool TakesWhiteWithS2(std::string_view model);         // "S2" + "M1" instead of the measuring cycle
// Reflection filters show in the white reading.
bool DetectsFilters(std::string_view model);
// The white reference is resampled per wavelength (else per pixel ratio).
bool ResamplesWhiteByWavelength(std::string_view model);
// The spectral chain divides resampled counts per wavelength (else it takes pixel ratios).
bool UsesWavelengthDivision(std::string_view model);
// Calibration at the current position (transmission reference where the table stands).
bool CalibratesOnActualPosition(std::string_view model);
bool UsesParameter166(int firmware);
// Target insertion.
bool ChecksWhiteInsert(std::string_view model, int firmware); // "GWI"
bool WaitsForInsertKey(std::string_view model, int firmware);
bool SetsParameter84BeforeInsert(int firmware);
bool WaitsForAutoPositioningKey(int firmware);
bool RunsCameraPositioning(std::string_view model); // " Pvq"
bool HasPositionQuery(int firmware);                // "GXY"
bool PausesAfterMove(int firmware);
bool PausesLongBeforeMeasuring(int firmware);
bool ChecksBlockCrc(int firmware);

// ---- The instrument's own auto-positioning ("AP", "AP1", "AP5") ----
bool HasInstrumentAutoPositioning(int firmware);
// The "AP=" command of a network platform ("Pvq ") carries 2 values (the target's size), 3 (and
// the command value) or 4 (and the white-lines flag).
int NetworkApCommandValues(int firmware);
bool TakesWhiteApLines(std::string_view model, int firmware); // "Pvq " from 7.16
// Other tables look for a target narrower than it is by this factor.
double ApWidthFactor(int firmware);
// Old "T40"/"Pivra" tables look for the lines 10 mm short of a target's height.
bool ShortensApHeight(std::string_view model, int firmware);
// Replies of the "T40"/"Pivra" tables give the lines' centres (else the marks' outer edges).
bool AnswersApLineCentres(std::string_view model);
bool ReadsApExtraValue(int firmware);      // a ninth value in the "AP" reply
bool FetchesApPreview(int firmware);       // "PVI=" preview image of a network platform
bool ReturnsToWhiteAfterAp(int firmware);  // the head goes back to the white reference itself from 6.99
// Units that may carry a sensing unit (camera): IsVqFamily; those whose positioning may use it: RunsCameraPositioning.

// ---- Service report ----
enum class ServiceReportKind { General, ModularUnit, NetworkUnit };
// Network QMX vq units ("QMX" and "Pvq "), vq modular units ("-vq", "PIVRA-VQ"), the rest.
ServiceReportKind ServiceReportOf(std::string_view model);
// Models whose report begins with the recognition-key test ("T40", "Pivra", "PIVRA-VQ").
bool ReportTestsRecognitionKey(std::string_view model);
// The handheld unit ends its calibration by itself from this firmware on (else the operator waits).
bool EndsCalibrationItself(int firmware);
// Modular units: the unit's basic data, pot values, parking with "GC3".
bool ModularHasBasicData(int firmware);
bool ModularPlatformHasPotValues(int firmware);
bool ModularUnitHasPotValues(int unitVersion);
bool ModularParksWithGC3(int firmware);
// Network units.
bool NetworkRepeatsReflection(int firmware);
bool NetworkTestsMotors(int firmware);
bool NetworkPlatformHasPotValues(int firmware);
bool NetworkSpectralUnitHasPotValues(int unitVersion);
bool NetworkPlatformHasTransmissionPotValues(int firmware);
bool NetworkTransmissionUnitHasPotValues(int unitVersion);
bool NetworkHasBasicData(int firmware);
bool NetworkHasExtendedReport(int firmware);

} // namespace kandrel::models
