// What the identified instrument is and can do: one row of the model table with the firmware
// gates of its version, resolved once whenever the session learns the model text, the firmware
// version or the model code (identification, a parameter file, a reset, a firmware update) and
// read as fields afterwards, by the exchange as by the layers above it, instead of searching the
// model text or comparing versions again. A device object resolves it at construction; the
// defaults below only stand for a protocol without a device.
#pragma once

namespace kandrel {

enum class UnitFamily {
    Unknown,         // no model yet, or a text no row names
    Table,           // XY-table units (" T50", " T40", "T100")
    TransmissionTable, // " Pivra", "PIVRA-VQ", "QMX"
    Handheld,        // "nox"
    NetworkUnit,     // the vq line (" vq", "Pvq ")
    BootManager,
};

// Range size and write block of HEX firmware for a model family; a limit of 0 refuses HEX firmware.
struct HexLimits {
    int maxRange = 0;
    int blockSize = 0;
};

// Which service report a model writes.
enum class ServiceReportKind {
    General,
    ModularUnit, // vq modular units ("-vq", "PIVRA-VQ")
    NetworkUnit, // network QMX vq units ("QMX" and "Pvq ")
};

struct Capabilities {
    // ---- Identity ----
    int row = 0;              // 1-based row of the identification table; past the end: none
    UnitFamily family = UnitFamily::Unknown;
    int modelCode = 50;       // the session's model code: 1000 or 50, 0 for the boot manager
    int firmware = 200;       // the session's firmware version, major*100 + decimals
    bool tableCommands = true;
    bool transmission = true;
    bool reflection = true;
    bool bootManager = false;

    // ---- Command exchange ----
    bool framedCommands = false;   // commands travel as framed packets (above 3.18), "STOP" never
    bool answersEveryCommand = false; // every command is answered and waited for (3.69 on)
    bool skipsHeadPositions = false; // "P2"/"P3" do not exist (model code 50 below 3.63)
    bool writePause = false;       // 20 ms after each write (below 3.00)
    bool slowNetworkFirmware = false; // over the socket: one long attempt per packet (below 5.70)
    bool blockCrc = false;         // received blocks carry a checked CRC (2.12 on)

    // ---- Model families ----
    bool handheld = false;      // "nox": lines scanned by the unit, spot mode, no table
    bool vqLine = false;        // " vq": the unit takes "GC" without a table; its own line command
    bool vqFamily = false;      // answers "GIV" ("Pvq", "-vq", "PIVRA-VQ")
    bool networkUnit = false;   // "Pvq ": TCP with an MQTT link, rows one by one, recognised patches
    bool camera = false;        // " Pvq": camera auto-positioning
    bool spectralUnitCheck = false; // " Pvq": the identification must find its spectral unit
    bool qmx = false;
    bool t40 = false;           // also the table that restores its position around a calibration
    bool plainT40 = false;      // a "T40" that is neither a "Pivra" nor a "PIVRA-VQ"
    bool pivraTable = false;    // "Pivra" or "PIVRA-VQ"
    bool vqScanner = false;     // "-vq" or "PIVRA-VQ"
    bool modularVq = false;     // "PIVRA-VQ": its line set-up of a QMX
    bool checksUnits = false;   // "Pvq": the units are checked before lines, measuring, calibrating
    bool tableTransmission = false; // own transmission calibration, "V1=" long exposure, operator key

    // ---- Session, parameters and conditions ----
    bool serialAndModuleNumber = false; // "GSN", "GMN"
    bool readsUnitVersions = false;     // "GIV" into s_pInstrumentVersion at session start
    bool measurementConditions = false; // "SMC="
    bool conditionsInHeader = false;    // conditions M0..M3 named in the CGATS header
    bool parameterChecksum = false;     // "CRC_SEND"
    bool clock = false;                 // "GT"/"AST="
    bool clockReplyEndsWithOk = false;  // the "GT" reply ends with "OK" instead of one data line
    bool mayLackC7 = false;             // no "C7" block when it cannot be sent
    bool blockC7 = false;
    bool blockC9 = false;
    bool correctionBlocks = false;      // "X5=0", "X5"
    bool storesCorrectionMode = false;  // parameters 85 and 86
    bool readsMeasuringMode = false;    // "C3" evaluated by the parameter load
    bool scaledIntegrationTime = false; // parameter 1 in scaled units (old firmware of model code 1000)
    bool lacksParameters80To89 = false; // old firmware of model code 1000
    bool multiCondition = false;        // multi-condition ability of its own
    bool multiConditionByUnit = false;  // the ability rests on the spectral unit's version
    bool apertureSettable = false;
    bool pausesInsteadOfAperture = false; // old firmware of a "100" model
    bool apertureQuery = false;

    // ---- Lines and targets ----
    bool columnLines = false;          // the fast line is a column of the chart
    bool filterPrompts = false;        // UV-cut and polarisation prompts ...
    bool filterPromptsInColumns = false; // ... and in a column scan ("-vq" skips them)
    bool acknowledgesReadings = false; // "OK<index>" after each handheld reading
    bool scansRepeats = false;         // "ML2=" with repeats per patch
    bool keepsRepeatsPerPatch = false; // below it a patch is measured once
    bool fastLineParameter = false;    // parameter 84 before fast lines
    bool edgeSearch = false;           // "CF="
    bool lineSearch = false;           // "FS=" after instrument auto-positioning
    bool headCommands = false;         // a measuring head to lower and lift (not model code 50)
    bool headDownPerStep = false;      // model code 1000: "D" in a step run, "U" after it

    // ---- The instrument's own auto-positioning ("AP", "AP1", "AP5") ----
    bool instrumentAutoPositioning = false;
    int apNetworkCommandValues = 2; // a network platform's "AP=": the target's size (2), the command
                                    // value (3), the white-lines flag (4)
    bool apWhiteLines = false;      // white auto-positioning lines ("Pvq " from 7.16)
    double apWidthFactor = 0.95;    // other tables look for a target narrower by this factor
    bool apShortensHeight = false;  // old line-centre tables look 10 mm short of the target's height
    bool apLineCentres = false;     // the reply gives the lines' centres (else the marks' outer edges)
    bool apExtraValue = false;      // a ninth value in the "AP" reply
    bool apPreview = false;         // "PVI=" preview image of a network platform
    bool apReturnsToWhite = false;  // the head goes back to the white reference itself

    // ---- Spot measurement, calibration and the table ----
    bool cornerMap = false;            // patch positions from the corner map
    bool offsetsCornerD = false;       // the corner map adds the table's y offset to corner D
    bool offsetsCornerC = false;       // model code 50: the rotated grid adds the table's offsets to corner C
    bool spotMode = false;             // the operator starts spot readings at the unit
    bool repairsSaturation = false;    // re-exposed at half the integration time
    bool commandIntegrationTime = false; // "RIT="/"TIT=" instead of parameter 1
    bool longExposureTransmission = false; // model code 50: transmission by long exposure
    bool matrixStraylight = false;     // model code 50: straylight by matrix before resampling
    bool offsetRawWords = false;       // raw words carry 0x8000 (not model code 50)
    bool densityCorrectionA = false;   // model code 50: densities above 2 corrected
    bool calibrationTag = false;
    bool wakesBeforeCalibration = false;
    bool skipsPendingOnWake = false;
    bool contactlessParameter = false; // parameter 56
    bool qmxContactlessSwitch = false; // parameter 56 around a QMX reflection
    bool doorCommands = false;         // "D1"/"U1"
    bool uBeforeCalibration = false;
    bool storedWhiteStandard = false;  // "X3"
    bool whiteWithS2 = false;          // "S2" + "M1" instead of the measuring cycle
    bool detectsFilters = false;       // reflection filters show in the white reading
    bool whiteByWavelength = false;    // the white reference is resampled per wavelength
    bool wavelengthDivision = false;   // the spectral chain divides resampled counts per wavelength
    bool calibratesInPlace = false;    // the transmission reference where the table stands
    bool parameter166 = false;
    bool whiteInsertCheck = false;     // "GWI"
    bool insertKey = false;
    bool parameter84BeforeInsert = false;
    bool autoPositioningKey = false;
    bool positionQuery = false;        // "GXY"
    bool pausesAfterMove = false;
    bool longPauseBeforeMeasuring = false;

    // ---- Firmware update ----
    int imageFlash = 0;   // bytes of a binary image the unit's flash holds, in sectors of 32 KiB from 'F'
    HexLimits flash;
    const char* firmwareArchive = nullptr; // the unit installs this archive itself
    bool firmwareSyncsFolder = false;      // the resource folder is synchronised after an update
    int bootRateAfterUpdate = 57600;       // the boot manager's second rate to try
    bool rebootsAfterFirmware = false;     // a reboot after a written image ...
    bool rebootPacket = false;             // ... by packet, from boot manager 1.02 on

    // ---- Service report ----
    ServiceReportKind serviceReport = ServiceReportKind::General;
    bool reportTestsRecognitionKey = false;
    bool modularBasicData = false;
    bool modularPlatformPotValues = false;
    bool modularParksWithGC3 = false;
    bool networkRepeatsReflection = false;
    bool networkTestsMotors = false;
    bool networkPlatformPotValues = false;
    bool networkPlatformTransmissionPotValues = false;
    bool networkBasicData = false;
    bool networkExtendedReport = false;
};

} // namespace kandrel
