/*
 * Turns an instrument's identification text and firmware number into the flags and small values
 * that the device code branches on. Classify walks a fixed table, and Resolve merges its result
 * with further text tests into one Capabilities. The version parsers reduce "d.dd" to an integer
 * such as 675, which the threshold functions compare. Nothing here keeps state, but FirmwareOf
 * needs the Identity from Classify first. Texts match as case-sensitive substrings and their
 * blanks count: "Pvq ", " Pvq" and " vq" are different tests. An unreadable version is -1, which
 * fails the "from version" tests and passes the "below version" ones.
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

// The initializer_list only points at its backing array. That array lives as long as kRows because
// the rows are brace-initialised in place; copying a Row out of a shorter-lived one would leave
// the list dangling.
struct Row {
    std::initializer_list<std::string_view> texts; // any of them matches
    int modelCode;
    Modes modes;
    bool tableCommands;
    bool extrapolate;
    bool bootManager;
    UnitFamily family;
};

// The identification table, tested in this order; the first row that matches decides.
const Row kRows[] = {
    {{"T100"}, 1000, Modes::Keep, true, false, false, UnitFamily::Table},
    {{" T50"}, 50, Modes::RtRule, true, false, false, UnitFamily::Table},
    {{" Pivra", "PIVRA-VQ", "QMX"}, 50, Modes::Transmitter, true, false, false, UnitFamily::TransmissionTable},
    {{" T40"}, 50, Modes::RtRule, true, false, false, UnitFamily::Table},
    {{"nox"}, 50, Modes::Handheld, false, true, false, UnitFamily::Handheld},
    {{"Boot Manager"}, 0, Modes::Keep, true, false, true, UnitFamily::BootManager},
    {{" vq"}, 50, Modes::Handheld, false, true, false, UnitFamily::NetworkUnit},
};
// The seven rows are numbered 1 to 7, so an unknown unit gets 8. Inserting a row shifts this
// number and those of the rows below it.
constexpr int kUnknownRow = static_cast<int>(sizeof kRows / sizeof kRows[0]) + 1;

// d.dd at `at`: major * 100 + decimals, or -1.
int ReadDigits(std::string_view text, std::size_t at, bool withDecimals)
{
    // The length check comes before any indexing, so a start position at or past the end of the
    // text is harmless here and gives -1.
    if (at + 4 > text.size())
        return -1;
    // isdigit is undefined for negative values, which a plain char above 127 can be, hence the
    // cast.
    const auto digit = [&](std::size_t i) { return std::isdigit(static_cast<unsigned char>(text[i])) != 0; };
    // The major version is a single digit: "10.05" fails at its second character. Text after the
    // second decimal is ignored, so "6.751" reads as 675.
    if (!digit(at) || text[at + 1] != '.' || !digit(at + 2) || !digit(at + 3))
        return -1;
    const int major = text[at] - '0';
    const int minor = (text[at + 2] - '0') * 10 + (text[at + 3] - '0');
    // Without decimals "1.37" becomes 100, while "2.13" still becomes 213 because the rule only
    // affects majors 0 and 1.
    return major * 100 + (withDecimals || major >= 2 ? minor : 0);
}

} // namespace

// Starts from the Identity defaults and overwrites them from the first matching row, so a flag
// that the row's mode leaves alone stays true.
Identity Classify(std::string_view line)
{
    Identity id;
    int number = 1;
    for (const Row& row : kRows) {
        // Row order matters when a line holds several texts: one with both " T50" and "QMX" stops
        // at row 2 and follows the RT rule, not the Transmitter rule of row 3.
        if (HasAny(line, row.texts)) {
            id.row = number;
            id.modelCode = row.modelCode;
            id.tableCommands = row.tableCommands;
            id.extrapolate = row.extrapolate;
            id.bootManager = row.bootManager;
            id.family = row.family;
            const bool rt = Has(line, "RT");
            switch (row.modes) {
            case Modes::Keep:
                break;
            case Modes::RtRule:
                id.transmission = rt;
                break;
            case Modes::Transmitter:
                // The blank must stand directly before the T, so " RT" does not count. "QMX T"
                // gives transmission only, "QMX RT" both modes, and plain "QMX" reflection only.
                if (Has(line, " T"))
                    id.reflection = false;
                else
                    id.transmission = rt;
                break;
            case Modes::Handheld:
                // There is no else here, unlike the Transmitter case: the RT rule runs either way.
                // "nox RT" keeps both modes and plain "nox" keeps reflection only.
                if (Has(line, " T"))
                    id.reflection = false;
                id.transmission = rt;
                break;
            }
            return id;
        }
        ++number;
    }
    // Reached when no row matches, an empty line included. The family stays Unknown and both modes
    // stay true, but table commands are switched off.
    id.row = kUnknownRow;
    id.modelCode = 1000;
    id.tableCommands = false;
    return id;
}

Capabilities Resolve(std::string_view model)
{
    // The extrapolate and bootManager flags are not carried into Capabilities; a caller that needs
    // them has to use Classify, though the family still tells a boot manager.
    const Identity id = Classify(model);
    Capabilities c;
    c.row = id.row;
    c.modelCode = id.modelCode;
    c.tableCommands = id.tableCommands;
    c.transmission = id.transmission;
    c.reflection = id.reflection;
    c.family = id.family;
    c.vqLine = IsNetworkLineUnit(model);
    c.vqFamily = IsVqFamily(model);
    c.networkUnit = IsNetworkUnit(model);
    c.spotMode = HasSpotMode(model);
    c.camera = RunsCameraPositioning(model);
    c.wavelengthDivision = UsesWavelengthDivision(model);
    return c;
}

int ParseVersionField(std::string_view line, bool skipBlank, bool withDecimals)
{
    // Only the first "ver:" is looked at, and at most one blank is skipped: "ver: 6.75" gives 675,
    // while two blanks give -1.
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
    // Identities with a code other than 50 lose the decimals below 2.00, so version 1.37 of a
    // 1000-code unit is compared as 100.
    return ParseVersionField(line, true, identity.modelCode == 50);
}

int ParseBootVersion(std::string_view line)
{
    const std::size_t at = line.find("Version");
    if (at == std::string_view::npos)
        return -1;
    // The offset covers the seven letters of "Version" and one separator, whose value is not
    // checked. ReadDigits rejects a line that ends too early.
    return ReadDigits(line, at + 8, true);
}

int UnitOfLine(std::string_view line)
{
    // The order must match the Unit enum, because the index is the result. Platform is 0, so
    // callers have to compare with -1 instead of testing for zero.
    static constexpr std::string_view kUnits[] = {"Platform", "Spectral Unit", "Transmission Unit", "sensing unit"};
    for (int unit = 0; unit < 4; ++unit)
        if (Has(line, kUnits[unit]))
            return unit;
    return -1;
}

bool IsBootManager(std::string_view model) { return Has(model, "Boot Manager"); }
// "PIVRA-VQ" is listed separately because the search is case-sensitive and "-vq" does not find it.
// A text with only " vq" is not in this family.
bool IsVqFamily(std::string_view model) { return HasAny(model, {"Pvq", "-vq", "PIVRA-VQ"}); }
bool NeedsSpectralUnitCheck(std::string_view line) { return Has(line, " Pvq"); }
bool IsNetworkUnit(std::string_view model) { return Has(model, "Pvq "); }

bool ReadsInstrumentVersionAtSessionStart(std::string_view model, int firmware)
{
    return HasAny(model, {"Pvq ", "-vq", "PIVRA-VQ"}) && ReadsVersionsOfUnits(firmware);
}

bool TakesMeasurementConditions(std::string_view model)
{
    // "-vq " needs its trailing blank here, unlike in IsVqFamily, so a text that merely ends in
    // "-vq" does not match through it.
    return HasAny(model, {"nox", "Pvq", " vq", "-vq ", "PIVRA-VQ"});
}

bool ReportsParameterChecksum(std::string_view model) { return Has(model, "nox"); }

bool HasInstrumentClock(std::string_view model, int firmware)
{
    return (firmware >= 522 && Has(model, "nox")) || (firmware >= 665 && Has(model, "Pvq ")) ||
           (firmware >= 681 && Has(model, "vq spectral unit"));
}

bool ClockReplyEndsWithOk(std::string_view model) { return Has(model, " Pvq"); }
bool MayLackC7(std::string_view model) { return Has(model, "T40"); }

bool NeedsUnitVersionsForMultiCondition(std::string_view model, int firmware)
{
    return Has(model, "Pvq ") && firmware >= 682;
}

bool HasMultiConditionAbility(std::string_view model, int firmware, int spectralUnitVersion)
{
    // Here the unit's own firmware decides. Otherwise two versions count: a "Pvq " platform from
    // 682 and its spectral unit from 695, so an unknown unit version of -1 gives false.
    if (Has(model, "vq spectral unit") && firmware >= 695)
        return true;
    return NeedsUnitVersionsForMultiCondition(model, firmware) && spectralUnitVersion >= 695;
}

bool CanSetAperture(std::string_view model, int firmware)
{
    // The handheld unit needs 511, other models 408. Between 411 and 510 a "nox" can therefore be
    // asked for its aperture but not set.
    return !(Has(model, "nox") && firmware < 511) && firmware >= 408;
}

bool PausesInsteadOfAperture(std::string_view model, int firmware)
{
    // Never true together with CanSetAperture, since the two lie on opposite sides of 408. An old
    // "nox" gets neither the change nor the pause.
    return !(Has(model, "nox") && firmware < 511) && firmware < 408 && Has(model, "100");
}

bool CanQueryAperture(int firmware) { return firmware >= 411; }

bool NeedsWritePause(int firmware) { return firmware < 300; }
bool ReadsSerialAndModuleNumber(int firmware) { return firmware >= 400; }
bool HasBlockC7(int firmware) { return firmware >= 419; }
bool HasBlockC9(int firmware) { return firmware >= 675; }
bool HasCorrectionBlocks(int firmware) { return firmware >= 420; }
bool StoresCorrectionMode(int firmware) { return firmware >= 400; }
bool ReadsMeasuringMode(int firmware, int modelCode) { return firmware >= 200 || modelCode == 50; }
bool ReadsVersionsOfUnits(int firmware) { return firmware >= 602; }
// The exact opposite of ReadsMeasuringMode; a change to one threshold breaks that pairing.
bool ScalesIntegrationTime(int firmware, int modelCode) { return firmware < 200 && modelCode != 50; }

bool IsHandheldLineUnit(std::string_view model) { return Has(model, "nox"); }
bool IsNetworkLineUnit(std::string_view model) { return Has(model, " vq"); }
bool ChecksUnitsBeforeLines(std::string_view model) { return Has(model, "Pvq"); }
bool ScansColumns(std::string_view model) { return HasAny(model, {"T40", "Pivra", "PIVRA-VQ"}); }
bool IsPivraTable(std::string_view model) { return HasAny(model, {"Pivra", "PIVRA-VQ"}); }
bool IsVqScanner(std::string_view model) { return HasAny(model, {"-vq", "PIVRA-VQ"}); }
bool IsQmx(std::string_view model) { return Has(model, "QMX"); }
bool IsT40(std::string_view model) { return Has(model, "T40"); }
bool IsNetworkPlatform(std::string_view model) { return Has(model, "Pvq "); }

bool ChecksFilters(std::string_view model, bool columnScan)
{
    // A "Pivra-vq" text is checked for spot work but not for a column scan, whereas "Pvq " and
    // "PIVRA-VQ" are excluded in both.
    return HasAny(model, {"QMX", "Pivra"}) && !HasAny(model, {"Pvq ", "PIVRA-VQ"}) &&
           !(columnScan && Has(model, "-vq"));
}

const char* HandheldLineCommand(int columns, int firmware)
{
    // Width is tested before firmware: 35 columns give "ML4" on any version, while 34 columns give
    // "ML6" from 627 and "ML3" up to 626.
    if (columns > 34)
        return "ML4";
    return AcknowledgesReadings(firmware) ? "ML6" : "ML3";
}

bool AcknowledgesReadings(int firmware) { return firmware > 626; }
// For whole numbers this is the same boundary as in KeepsRepeatsPerPatch, so both start at 371.
bool ScansRepeats(int firmware) { return firmware > 370; }
bool KeepsRepeatsPerPatch(int firmware) { return firmware >= 371; }
bool TakesFastLineParameter(int firmware) { return firmware >= 307; }
bool HasEdgeSearch(int firmware) { return firmware >= 362; }
bool HasLineSearch(int firmware) { return firmware >= 417; }

bool LacksParameter(int number, int firmware, int modelCode)
{
    // Both ends of the range are included: parameter 84 is missing at firmware 204 and present at
    // 205. A boot manager's code 0 counts like 1000 here.
    return number >= 80 && number <= 89 && firmware < 205 && modelCode != 50;
}

bool IsHandheld(std::string_view model) { return Has(model, "nox"); }
bool UsesCornerMap(std::string_view model) { return HasAny(model, {"T40", "QMX", "Pivra", "PIVRA-VQ"}); }
bool OffsetsCornerD(std::string_view model) { return HasAny(model, {"T50", "QMX"}); }
bool UsesRecognisedPatches(std::string_view model) { return Has(model, "Pvq "); }
bool IsTableTransmissionFamily(std::string_view model) { return HasAny(model, {"T40", "Pivra", "PIVRA-VQ"}); }
bool HasSpotMode(std::string_view model) { return HasAny(model, {"nox", "vq spectral unit"}); }
bool IsPlainT40(std::string_view model) { return Has(model, "T40") && !HasAny(model, {"Pivra", "PIVRA-VQ"}); }
bool RepairsSaturation(std::string_view model) { return HasAny(model, {"Pvq ", "vq spectral unit"}); }
bool SetsCommandIntegrationTime(std::string_view model, int firmware) { return firmware >= 675 && Has(model, "Pvq "); }
bool ChecksUnitsBeforeMeasuring(std::string_view model) { return Has(model, "Pvq"); }
bool HasCalibrationTag(std::string_view model, int firmware) { return Has(model, "nox") && firmware >= 527; }
bool WakesBeforeCalibration(int firmware) { return firmware >= 369; }
bool SkipsPendingAnswersOnWake(std::string_view model) { return HasAny(model, {"nox", " vq"}); }
bool SetsContactlessParameter(std::string_view model, int firmware) { return firmware >= 344 && !Has(model, " vq"); }
bool SwitchesContactlessForQmx(std::string_view model, int firmware) { return firmware >= 344 && Has(model, "QMX"); }
bool UsesDoorCommands(std::string_view model, int firmware) { return firmware >= 405 && Has(model, "QMX"); }
bool SendsUBeforeCalibration(std::string_view model) { return !Has(model, " vq") && Has(model, "T100"); }
bool ReadsStoredWhiteStandard(std::string_view model) { return HasAny(model, {"Pvq ", " vq", "-vq", "PIVRA-VQ"}); }
bool TakesWhiteWithS2(std::string_view model) { return HasAny(model, {"nox", " vq"}); }
bool DetectsFilters(std::string_view model) { return HasAny(model, {"QMX", "Pivra", "PIVRA-VQ"}); }

bool ResamplesWhiteByWavelength(std::string_view model)
{
    // Wider than UsesWavelengthDivision: "Pivra-vq" and "PIVRA-VQ" pass here but not there.
    return HasAny(model, {"T40", "Pivra", "PIVRA-VQ"}) || (Has(model, "QMX") && !Has(model, "Pvq "));
}

bool UsesWavelengthDivision(std::string_view model)
{
    // The same rule exists for C strings in ModelRoute.cpp, and the two must change together or
    // callers would disagree on the spectral path.
    return Has(model, "T40") || (Has(model, "Pivra") && !Has(model, "-vq")) || (Has(model, "QMX") && !Has(model, "Pvq "));
}

bool CalibratesOnActualPosition(std::string_view model) { return Has(model, " Pvq"); }
bool UsesParameter166(int firmware) { return firmware >= 675; }
bool ChecksWhiteInsert(std::string_view model, int firmware) { return HasAny(model, {"-vq", "PIVRA-VQ"}) && firmware >= 715; }
// The threshold itself depends on the model: firmware 420 waits on other models but not on a
// "T40".
bool WaitsForInsertKey(std::string_view model, int firmware) { return firmware >= (Has(model, "T40") ? 500 : 350); }
bool SetsParameter84BeforeInsert(int firmware) { return firmware > 306; }
bool WaitsForAutoPositioningKey(int firmware) { return firmware >= 350; }
bool RunsCameraPositioning(std::string_view model) { return Has(model, " Pvq"); }
bool HasPositionQuery(int firmware) { return firmware >= 350; }
bool PausesAfterMove(int firmware) { return firmware < 300; }
bool PausesLongBeforeMeasuring(int firmware) { return firmware < 300; }
bool ChecksBlockCrc(int firmware) { return firmware >= 212; }

bool HasInstrumentAutoPositioning(int firmware) { return firmware >= 300; }

int NetworkApCommandValues(int firmware)
{
    // Firmware 698 sends 2 values, 699 to 715 send 3, and 716 onwards 4. The last step shares its
    // threshold with TakesWhiteApLines, so keep them equal.
    if (firmware < 699)
        return 2;
    return firmware < 716 ? 3 : 4;
}

bool TakesWhiteApLines(std::string_view model, int firmware) { return Has(model, "Pvq ") && firmware >= 716; }
// A target width of 200 is searched as 180 up to firmware 320 and as 190 from 321.
double ApWidthFactor(int firmware) { return firmware < 321 ? 0.9 : 0.95; }
bool ShortensApHeight(std::string_view model, int firmware) { return AnswersApLineCentres(model) && firmware < 362; }
bool AnswersApLineCentres(std::string_view model) { return HasAny(model, {"T40", "Pivra", "PIVRA-VQ"}); }
bool ReadsApExtraValue(int firmware) { return firmware >= 302; }
bool FetchesApPreview(int firmware) { return firmware >= 641; }
bool ReturnsToWhiteAfterAp(int firmware) { return firmware >= 699; }

ServiceReportKind ServiceReportOf(std::string_view model)
{
    // Tested first, so a text with "QMX", "Pvq " and "-vq" is reported as a network unit. A "Pvq "
    // text without "QMX" or a modular text falls through to General.
    if (Has(model, "QMX") && Has(model, "Pvq "))
        return ServiceReportKind::NetworkUnit;
    if (HasAny(model, {"-vq", "PIVRA-VQ"}))
        return ServiceReportKind::ModularUnit;
    return ServiceReportKind::General;
}

bool ReportTestsRecognitionKey(std::string_view model) { return HasAny(model, {"T40", "Pivra", "PIVRA-VQ"}); }
bool EndsCalibrationItself(int firmware) { return firmware > 608; }
bool ModularHasBasicData(int firmware) { return firmware > 720; }
bool ModularPlatformHasPotValues(int firmware) { return firmware > 730; }
// Compares the unit's own version, not the platform firmware used by the neighbouring tests; the
// two numbers are not interchangeable.
bool ModularUnitHasPotValues(int unitVersion) { return unitVersion >= 605; }
bool ModularParksWithGC3(int firmware) { return firmware >= 721; }
bool NetworkRepeatsReflection(int firmware) { return firmware >= 627; }
bool NetworkTestsMotors(int firmware) { return firmware < 704; }
bool NetworkPlatformHasPotValues(int firmware) { return firmware >= 708; }
bool NetworkSpectralUnitHasPotValues(int unitVersion) { return unitVersion >= 709; }
bool NetworkPlatformHasTransmissionPotValues(int firmware) { return firmware >= 709; }
bool NetworkTransmissionUnitHasPotValues(int unitVersion) { return unitVersion >= 603; }
bool NetworkHasBasicData(int firmware) { return firmware >= 724; }
bool NetworkHasExtendedReport(int firmware) { return firmware >= 704; }

} // namespace kandrel::models
