/*
 * Turns an instrument's identification text and firmware number into plain facts that other code
 * can test. Classify walks kRows in order and gives an Identity; FirmwareOf needs that Identity,
 * because its model code decides how the version digits are read. Resolve then takes text, version
 * and model code and fills a Capabilities record, calling Classify itself for the fields that
 * depend on the matching row. The two version parsers share ReadDigits and its -1 for unreadable
 * input. The small functions at the end answer questions that need one more value, such as a
 * unit's own version. The tables are constant and no call leaves state behind, so results depend
 * on the arguments alone.
 */
#include "control/ModelTable.h"

#include <cctype>
#include <initializer_list>

namespace kandrel::models {

namespace {

bool Has(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

// Stops at the first hit; an empty list matches nothing, so a row without texts could not be
// chosen.
bool HasAny(std::string_view text, std::initializer_list<std::string_view> parts)
{
    for (std::string_view part : parts)
        if (Has(text, part))
            return true;
    return false;
}

// How a row sets the transmission and reflection flags.
enum class Modes {
    Keep,        // both stay 1
    RtRule,      // transmission only when the line says "RT"
    Transmitter, // " T" makes a pure transmission instrument, else the RT rule
    Handheld,    // " T" drops reflection, then the RT rule
};

struct Row {
    // An initializer_list refers to its elements without owning them. They live as long as kRows
    // because the rows are initialised in place, and a copied Row would still point at the same
    // elements.
    std::initializer_list<std::string_view> texts; // any of them matches
    int modelCode;
    Modes modes;
    bool tableCommands;
    bool extrapolate;
    bool bootManager;
    UnitFamily family;
    int imageFlash; // bytes of a binary image the flash holds
};

// Sectors 'F' to 'J' of 32 KiB each: what a binary image can fill. A boot manager writes the same
// sectors whatever model it serves, and an unknown model is held to them too.
constexpr int kFiveSectors = 5 * 0x8000;

// The identification table, tested in this order; the first row that matches decides.
const Row kRows[] = {
    {{"T100"}, 1000, Modes::Keep, true, false, false, UnitFamily::Table, kFiveSectors},
    {{" T50"}, 50, Modes::RtRule, true, false, false, UnitFamily::Table, kFiveSectors},
    {{" Pivra", "PIVRA-VQ", "QMX"}, 50, Modes::Transmitter, true, false, false, UnitFamily::TransmissionTable, kFiveSectors},
    {{" T40"}, 50, Modes::RtRule, true, false, false, UnitFamily::Table, kFiveSectors},
    {{"nox"}, 50, Modes::Handheld, false, true, false, UnitFamily::Handheld, kFiveSectors},
    {{"Boot Manager"}, 0, Modes::Keep, true, false, true, UnitFamily::BootManager, kFiveSectors},
    {{" vq"}, 50, Modes::Handheld, false, true, false, UnitFamily::NetworkUnit, kFiveSectors},
};
// One past the last 1-based row number: with seven rows an unknown model gets 8, and the value
// moves by itself when a row is added.
constexpr int kUnknownRow = static_cast<int>(sizeof kRows / sizeof kRows[0]) + 1;

// d.dd at `at`: major * 100 + decimals, or -1.
int ReadDigits(std::string_view text, std::size_t at, bool withDecimals)
{
    // Four characters must remain from `at` on. This check comes before the indexing below, so
    // callers may pass a position beyond the end of the text and get -1.
    if (at + 4 > text.size())
        return -1;
    const auto digit = [&](std::size_t i) { return std::isdigit(static_cast<unsigned char>(text[i])) != 0; };
    if (!digit(at) || text[at + 1] != '.' || !digit(at + 2) || !digit(at + 3))
        return -1;
    const int major = text[at] - '0';
    const int minor = (text[at + 2] - '0') * 10 + (text[at + 3] - '0');
    // "3.18" gives 318 either way. "1.25" gives 125 with decimals and 100 without, since the
    // switch affects majors 0 and 1 alone.
    return major * 100 + (withDecimals || major >= 2 ? minor : 0);
}

} // namespace

Identity Classify(std::string_view line)
{
    Identity id;
    int number = 1;
    // Row order is part of the rule: a line naming both " Pivra" and " T40" ends at the Pivra row,
    // and one with both "nox" and " vq" is a handheld. A new row must stand before any broader row
    // that would also match its lines.
    for (const Row& row : kRows) {
        if (HasAny(line, row.texts)) {
            id.row = number;
            id.modelCode = row.modelCode;
            id.tableCommands = row.tableCommands;
            id.extrapolate = row.extrapolate;
            id.bootManager = row.bootManager;
            id.family = row.family;
            id.imageFlash = row.imageFlash;
            const bool rt = Has(line, "RT");
            switch (row.modes) {
            case Modes::Keep:
                break;
            case Modes::RtRule:
                id.transmission = rt;
                break;
            case Modes::Transmitter:
                // The blank matters: " RT" does not contain " T", so an RT instrument does not
                // lose its reflection here. When " T" is found, transmission keeps its default of
                // true and the RT test is passed over.
                if (Has(line, " T"))
                    id.reflection = false;
                else
                    id.transmission = rt;
                break;
            case Modes::Handheld:
                if (Has(line, " T"))
                    id.reflection = false;
                // Unlike the Transmitter case, this runs after " T" too, so transmission here
                // depends on "RT" alone.
                id.transmission = rt;
                break;
            }
            return id;
        }
        ++number;
    }
    // Fields not set here keep the defaults of Identity: the Unknown family, both measuring modes
    // on and no boot manager. Code 1000 also makes FirmwareOf drop the decimals of majors 0 and 1.
    id.row = kUnknownRow;
    id.modelCode = 1000;
    id.tableCommands = false;
    id.imageFlash = kFiveSectors;
    return id;
}

// Combines three independent inputs: texts found in the model, firmware as major * 100 + decimals,
// and the caller's model code, which is used instead of the one Classify finds. A firmware of -1
// fails the "at least" tests and passes the "below" tests, so it counts as older than every
// threshold.
Capabilities Resolve(std::string_view model, int firmware, int modelCode)
{
    const Identity id = Classify(model);
    const auto has = [model](std::string_view part) { return Has(model, part); };
    // These tests are case-sensitive and blanks count. "Pivra-vq" sets pivra and dashVq but not
    // vq, pvq or modularVq, while "PIVRA-VQ" sets modularVq and neither pivra nor dashVq.
    const bool nox = has("nox");
    const bool vq = has(" vq");
    // Without a leading blank, this text is also found behind "Pvq" or "-vq", where the plain "
    // vq" test fails.
    const bool vqSpectralUnit = has("vq spectral unit");
    const bool pvq = has("Pvq");
    const bool pvqBlank = has("Pvq ");
    const bool blankPvq = has(" Pvq");
    const bool qmx = has("QMX");
    const bool t40 = has("T40");
    const bool pivra = has("Pivra");
    const bool modularVq = has("PIVRA-VQ");
    const bool dashVq = has("-vq");
    const bool code50 = modelCode == 50;

    Capabilities c;
    c.row = id.row;
    c.family = id.family;
    c.modelCode = modelCode;
    c.firmware = firmware;
    c.tableCommands = id.tableCommands;
    c.transmission = id.transmission;
    c.reflection = id.reflection;
    // Looks at the whole text, whereas Identity::bootManager depends on the row: a line with
    // "T100" and "Boot Manager" stops at the first row, which leaves that field false.
    c.bootManager = NamesBootManager(model);

    c.framedCommands = firmware > 318;
    c.answersEveryCommand = firmware >= 369;
    c.skipsHeadPositions = code50 && firmware < 363;
    c.writePause = firmware < 300;
    c.slowNetworkFirmware = firmware < 570;
    c.blockCrc = firmware >= 212;

    c.handheld = nox;
    c.vqLine = vq;
    c.vqFamily = pvq || dashVq || modularVq;
    c.networkUnit = pvqBlank;
    c.camera = blankPvq;
    c.spectralUnitCheck = blankPvq;
    c.qmx = qmx;
    c.t40 = t40;
    c.plainT40 = t40 && !pivra && !modularVq;
    c.pivraTable = pivra || modularVq;
    c.vqScanner = dashVq || modularVq;
    c.modularVq = modularVq;
    c.checksUnits = pvq;
    c.tableTransmission = t40 || pivra || modularVq;

    c.serialAndModuleNumber = firmware >= 400;
    c.readsUnitVersions = (pvqBlank || dashVq || modularVq) && firmware >= 602;
    c.measurementConditions = nox || pvq || vq || has("-vq ") || modularVq;
    c.conditionsInHeader = nox || vq || pvqBlank || dashVq || modularVq;
    c.parameterChecksum = nox;
    // The same feature arrives at a different version per model text: firmware 670 gives a "Pvq "
    // unit its clock, while a text with just "vq spectral unit" has to reach 681.
    c.clock = (firmware >= 522 && nox) || (firmware >= 665 && pvqBlank) || (firmware >= 681 && vqSpectralUnit);
    c.clockReplyEndsWithOk = blankPvq;
    c.mayLackC7 = t40;
    c.blockC7 = firmware >= 419;
    c.blockC9 = firmware >= 675;
    c.correctionBlocks = firmware >= 420;
    c.storesCorrectionMode = firmware >= 400;
    c.readsMeasuringMode = firmware >= 200 || code50;
    // Exact opposite of readsMeasuringMode above; change both together. StoreC1 and
    // ParameterCommand convert parameter 1 when this is set.
    c.scaledIntegrationTime = firmware < 200 && !code50;
    c.lacksParameters80To89 = firmware < 205 && !code50;
    c.multiCondition = vqSpectralUnit && firmware >= 695;
    c.multiConditionByUnit = pvqBlank && firmware >= 682;
    // Handhelds below 511 are kept out of both aperture fields: at 450 the instrument passes the
    // 408 threshold, yet apertureSettable stays false.
    const bool oldHandheld = nox && firmware < 511;
    c.apertureSettable = !oldHandheld && firmware >= 408;
    c.pausesInsteadOfAperture = !oldHandheld && firmware < 408 && has("100");
    c.apertureQuery = firmware >= 411;

    c.columnLines = t40 || pivra || modularVq;
    c.filterPrompts = (qmx || pivra) && !pvqBlank && !modularVq;
    c.filterPromptsInColumns = c.filterPrompts && !dashVq;
    c.acknowledgesReadings = firmware > 626;
    c.scansRepeats = firmware > 370;
    c.keepsRepeatsPerPatch = firmware >= 371;
    c.fastLineParameter = firmware >= 307;
    c.edgeSearch = firmware >= 362;
    c.lineSearch = firmware >= 417;
    c.headCommands = !code50;
    c.headDownPerStep = modelCode == 1000;

    c.instrumentAutoPositioning = firmware >= 300;
    // Up to 698 gives 2, 699 to 715 gives 3, and 716 onward gives 4.
    c.apNetworkCommandValues = firmware < 699 ? 2 : firmware < 716 ? 3 : 4;
    c.apWhiteLines = pvqBlank && firmware >= 716;
    c.apWidthFactor = firmware < 321 ? 0.9 : 0.95;
    c.apLineCentres = t40 || pivra || modularVq;
    // Reads apLineCentres from the record itself, so it has to come after the line that sets it.
    c.apShortensHeight = c.apLineCentres && firmware < 362;
    c.apExtraValue = firmware >= 302;
    c.apPreview = firmware >= 641;
    c.apReturnsToWhite = firmware >= 699;

    c.cornerMap = t40 || qmx || pivra || modularVq;
    c.offsetsCornerD = has("T50") || qmx;
    c.offsetsCornerC = code50;
    c.spotMode = nox || vqSpectralUnit;
    c.repairsSaturation = pvqBlank || vqSpectralUnit;
    c.commandIntegrationTime = firmware >= 675 && pvqBlank;
    c.longExposureTransmission = code50;
    c.matrixStraylight = code50;
    c.offsetRawWords = !code50;
    c.densityCorrectionA = code50;
    c.calibrationTag = nox && firmware >= 527;
    c.wakesBeforeCalibration = firmware >= 369;
    c.skipsPendingOnWake = nox || vq;
    c.contactlessParameter = firmware >= 344 && !vq;
    c.qmxContactlessSwitch = firmware >= 344 && qmx;
    c.doorCommands = firmware >= 405 && qmx;
    c.uBeforeCalibration = !vq && has("T100");
    c.storedWhiteStandard = pvqBlank || vq || dashVq || modularVq;
    c.whiteWithS2 = nox || vq;
    c.detectsFilters = qmx || pivra || modularVq;
    c.whiteByWavelength = t40 || pivra || modularVq || (qmx && !pvqBlank);
    c.wavelengthDivision = t40 || (pivra && !dashVq) || (qmx && !pvqBlank);
    c.calibratesInPlace = blankPvq;
    c.parameter166 = firmware >= 675;
    c.whiteInsertCheck = (dashVq || modularVq) && firmware >= 715;
    // The T40 needs 500 where the other models need 350, so at 400 a T40 has no insert key but
    // still gets autoPositioningKey below.
    c.insertKey = firmware >= (t40 ? 500 : 350);
    c.parameter84BeforeInsert = firmware > 306;
    c.autoPositioningKey = firmware >= 350;
    c.positionQuery = firmware >= 350;
    c.pausesAfterMove = firmware < 300;
    c.longPauseBeforeMeasuring = firmware < 300;

    const bool quel = has("QUEL 99-2");
    c.imageFlash = id.imageFlash;
    // The first match decides, so "nox" wins over " vq" and both win over " zq". Models matching
    // none of these keep the default of Capabilities.
    if (nox)
        c.flash = {0xFA000, 4096};
    else if (vq)
        c.flash = {0x200000, 4096};
    else if (has(" zq") || quel)
        c.flash = {0x40000, 1024};
    // "Pvq " is tested first and decides even if a Pivra text is present. Other models get a null
    // pointer, so readers of this field must test it before using it as text.
    c.firmwareArchive = pvqBlank ? "Firmware_QMXvq.zip"
        : (has("Pivra-vq") || modularVq) ? "Firmware_Pivra_vq.zip"
                                         : nullptr;
    c.firmwareSyncsFolder = !vq && !quel;
    c.bootRateAfterUpdate = vq ? 1000000 : 57600;
    c.rebootsAfterFirmware = !nox && !vq && !quel;
    c.rebootPacket = firmware >= 102;

    // The network report needs both texts; "Pvq " without "QMX" falls through to the modular test
    // and then to the general report.
    c.serviceReport = qmx && pvqBlank ? ServiceReportKind::NetworkUnit
        : (dashVq || modularVq)       ? ServiceReportKind::ModularUnit
                                      : ServiceReportKind::General;
    c.reportTestsRecognitionKey = t40 || pivra || modularVq;
    c.modularBasicData = firmware > 720;
    c.modularPlatformPotValues = firmware > 730;
    c.modularParksWithGC3 = firmware >= 721;
    c.networkRepeatsReflection = firmware >= 627;
    c.networkTestsMotors = firmware < 704;
    c.networkPlatformPotValues = firmware >= 708;
    c.networkPlatformTransmissionPotValues = firmware >= 709;
    c.networkBasicData = firmware >= 724;
    c.networkExtendedReport = firmware >= 704;
    return c;
}

int ParseVersionField(std::string_view line, bool skipBlank, bool withDecimals)
{
    std::size_t at = line.find("ver:");
    if (at == std::string_view::npos)
        return -1;
    at += 4;
    if (skipBlank && at < line.size() && line[at] == ' ')
        ++at;
    return ReadDigits(line, at, withDecimals);
}

int FirmwareOf(std::string_view line, const Identity& identity)
{
    // Code 50 keeps the decimals of old versions; 1000 and the boot manager's 0 do not. "ver:
    // 1.25" thus becomes 125 or 100, and thresholds below 200 in Resolve see that difference.
    return ParseVersionField(line, true, identity.modelCode == 50);
}

bool NamesBootManager(std::string_view line) { return Has(line, "Boot Manager"); }

int ModelCodeOfFile(std::string_view model) { return Has(model, "T100") ? 1000 : 50; }

int ParseBootVersion(std::string_view line)
{
    const std::size_t at = line.find("Version");
    if (at == std::string_view::npos)
        return -1;
    // Skips the seven letters of "Version" and one separator, so "Version 1.05" gives 105. A line
    // ending right after the word fails the length check in ReadDigits.
    return ReadDigits(line, at + 8, true);
}

int UnitOfLine(std::string_view line)
{
    // The index is the return value, so the order has to match the Unit enumerators. Matching is
    // case-sensitive, and the last name is in lower case.
    static constexpr std::string_view kUnits[] = {"Platform", "Spectral Unit", "Transmission Unit", "sensing unit"};
    for (int unit = 0; unit < 4; ++unit)
        if (Has(line, kUnits[unit]))
            return unit;
    return -1;
}

bool HasMultiConditionAbility(const Capabilities& caps, int spectralUnitVersion)
{
    // With a "Pvq " model at firmware 690, a spectral unit at 695 has the ability and one at 694
    // does not. An unknown version of -1 fails the comparison.
    return caps.multiCondition || (caps.multiConditionByUnit && spectralUnitVersion >= 695);
}

bool LacksParameter(const Capabilities& caps, int number)
{
    return caps.lacksParameters80To89 && number >= 80 && number <= 89;
}

const char* HandheldLineCommand(const Capabilities& caps, int columns)
{
    // Width is tested before firmware: 35 patches take ML4 on any version, while 34 take ML6 from
    // firmware 627 on and ML3 before that.
    if (columns > 34)
        return "ML4";
    return caps.acknowledgesReadings ? "ML6" : "ML3";
}

bool EndsCalibrationItself(int firmware) { return firmware > 608; }
bool ModularUnitHasPotValues(int unitVersion) { return unitVersion >= 605; }
bool NetworkSpectralUnitHasPotValues(int unitVersion) { return unitVersion >= 709; }
bool NetworkTransmissionUnitHasPotValues(int unitVersion) { return unitVersion >= 603; }

} // namespace kandrel::models
