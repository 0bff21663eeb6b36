/*
 * Translates between the instrument's text lines and the device's stored settings.
 * EvaluateParameterList splits a reply into lines, reads number and value from "V<n>=<value>" and
 * passes them to the store function of the list concerned; C7 and C9 share StoreSignalParameter.
 * The other evaluators fill the table or state their caller supplies and count the lines they
 * accept. ParameterCommand goes the other way and builds the text to send. Capabilities must be
 * resolved before a C1 list is read or a command built, because they decide on scaling and on what
 * is stored.
 */
#include "control/ParameterBlocks.h"

#include "object/ZudiruvOperations.h"
#include "control/ModelTable.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace kandrel {

namespace {

std::string_view SkipBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    return text;
}

// Leading integer as atoi reads it (0 when there is none).
int ReadInt(std::string_view text)
{
    text = SkipBlanks(text);
    // from_chars does not accept a leading plus, so it is removed first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    // from_chars leaves this untouched on failure, so text without digits and a number too large
    // for int both give 0.
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Leading real number in the C locale (0.0 when there is none).
double ReadReal(std::string_view text)
{
    text = SkipBlanks(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    // The zero also stands when the text holds no number or one out of range.
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Truncates to size - 1 characters and terminates the copy. `size` must be at least 1, or the
// subtraction wraps around.
void CopyText(char* destination, std::size_t size, std::string_view text)
{
    const std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(destination, text.data(), n);
    destination[n] = 0;
}

// Parameters common to the C7 and C9 lists.
bool StoreSignalParameter(CZudiruvOperations& d, int number, int value, double real)
{
    // Numbers 170 to 175 fill coefficients 0 to 5. Returning true tells StoreC7 and StoreC9 that
    // the line is dealt with.
    if (number >= 170 && number <= 175) {
        d.corrections.LowSignalCoefficients[number - 170] = static_cast<float>(real);
        return true;
    }
    if (number == 203) {
        // A mode outside 0 to 2 is stored as 0.
        d.corrections.nSmoothingMode = value >= 0 && value <= 2 ? value : 0;
        return true;
    }
    return false;
}

void StoreC1(CZudiruvOperations& d, int number, int value, double real, std::string_view valueText)
{
    CMeasuringProtocol& p = d.Protocol;
    switch (number) {
    case 1:
        // Undoes the scaling of ParameterCommand: a received 1000 becomes 900 * 83 / 1000 = 74.
        // Integer division drops the remainder in both directions, so a value read back can be one
        // below the value sent.
        if (p.Caps.scaledIntegrationTime)
            value = (value - 100) * 83 / 1000;
        d.measuring.s_nIntTime = value;
        d.measuring.s_ZudiruvData.Integration_Time = static_cast<std::uint32_t>(value);
        return;
    case 2: d.parameters.s_nLampWarmUp = value; return;
    case 3: d.parameters.s_nLampOff = value; return;
    case 7: d.parameters.s_nPannelTimeout = value; return;
    case 8: d.parameters.s_nProtocol = value; return;
    case 16: d.parameters.s_nMeasuringValueType = value; return;
    case 17: d.conditions.s_nIlluminant = value; return;
    case 18: d.conditions.s_nObserver = value; return;
    case 19: d.parameters.s_nNoFlashRefresh = value; return;
    case 23: d.parameters.s_bLaserOn = value; return;
    case 30: d.table.s_nXYTableHomeX = value; return;
    case 31: d.table.s_nXYTableHomeY = value; return;
    case 32: d.table.s_nXYTableMaxX = value; return;
    case 33: d.table.s_nXYTableMaxY = value; return;
    case 34: d.table.s_nXYTableWhiteRefX = value; return;
    case 35: d.table.s_nXYTableWhiteRefY = value; return;
    case 36: d.table.s_nXYTablePositionOffsetX = value; return;
    case 37: d.table.s_nXYTablePositionOffsetY = value; return;
    case 38: d.table.s_nXYTableCheckMaxXY = value; return;
    case 51: d.table.s_nXYTableWhiteRefXT = value; return;
    case 52: d.table.s_nXYTableWhiteRefYT = value; return;
    case 57: d.conditions.nMeasurementCondition = value; return;
    // Completes the array begun by 70 to 73: those fill entries 0 to 3, while 65 and 66 fill 4 and
    // 5. The same split holds for s_fCoef_1 with 74 to 77 and 67 to 68.
    case 65: case 66: d.corrections.s_fCoef[number - 61] = real; return;
    case 67: case 68: d.corrections.s_fCoef_1[number - 63] = real; return;
    case 70: case 71: case 72: case 73: d.corrections.s_fCoef[number - 70] = real; return;
    case 74: case 75: case 76: case 77: d.corrections.s_fCoef_1[number - 74] = real; return;
    // An order outside 1 to 5 leaves the previous one in force.
    case 78:
        if (value >= 1 && value <= 5)
            d.corrections.s_nFitOrder = value;
        return;
    case 80: d.corrections.s_nStraylightOn = value; return;
    case 81: d.corrections.s_fK1 = real; return;
    case 82: d.corrections.s_fK2 = real; return;
    case 83: d.corrections.s_fK3 = real; return;
    case 85:
        if (p.Caps.storesCorrectionMode)
            d.corrections.s_nCorrMode = value;
        return;
    case 86:
        // Zero is replaced by 1.0, which also covers an unreadable value because ReadReal gives
        // 0.0 for it.
        if (p.Caps.storesCorrectionMode)
            d.corrections.s_fCorrFactor = real == 0.0 ? 1.0 : real;
        return;
    case 87: d.calibration.s_nCalMode = value; return;
    case 90: d.corrections.s_fA0 = real; return;
    case 91: d.corrections.s_fA1 = real; return;
    case 92: d.corrections.s_fA2 = real; return;
    // Takes the text itself, since ReadInt would lose letters and leading zeros; 50 includes the
    // terminator, so 49 characters fit.
    case 93: CopyText(d.identity.s_pSerialNumber, 50, SkipBlanks(valueText)); return;
    default: return;
    }
}

void StoreC7(CZudiruvOperations& d, int number, int value, double real)
{
    if (StoreSignalParameter(d, number, value, real))
        return;
    switch (number) {
    case 110: d.measuring.s_nMeasuringApertureMin = value; return;
    case 111: d.measuring.s_nMeasuringApertureMax = value; return;
    // Sets the model ID as well, as does 164 below; if a list holds both, the later line decides.
    case 163:
        d.camera.nAutoPosParam = value;
        d.identity.s_nModelID = value;
        return;
    case 164: d.identity.s_nModelID = value; return;
    default: return;
    }
}

void StoreC9(CZudiruvOperations& d, int number, int value, double real)
{
    if (StoreSignalParameter(d, number, value, real))
        return;
    if (number == 101)
        d.calibration.nRefWhiteSwitchA = value;
    else if (number == 102)
        d.calibration.nRefWhiteSwitchB = value;
}

} // namespace

int EvaluateParameterList(CZudiruvOperations& device, ParameterList list, std::string_view text)
{
    int evaluated = 0;
    ForEachLine(text, [&](std::string_view line) {
        // Counted before the line is examined, so unknown parameters and lines without "=" are
        // included. The result says how many lines came, not how many were stored.
        ++evaluated;
        // Reading front() relies on ForEachLine passing nonempty lines.
        if (line.front() == 'V') {
            const std::size_t equals = line.find('=');
            if (equals == std::string_view::npos)
                return;
            // Takes the characters between "V" and "=", so "V65=0.5" gives 65; the value is read
            // both as integer (0) and real (0.5), and the store function picks the one it needs.
            const int number = ReadInt(line.substr(1, equals - 1));
            const std::string_view valueText = line.substr(equals + 1);
            const int value = ReadInt(valueText);
            const double real = ReadReal(valueText);
            if (list == ParameterList::C1)
                StoreC1(device, number, value, real, valueText);
            else if (list == ParameterList::C7)
                StoreC7(device, number, value, real);
            else
                StoreC9(device, number, value, real);
        } else if (list == ParameterList::C1 && (line.front() == 'R' || line.front() == 'T')) {
            ApplyMeasuringModeText(device, line);
        }
    });
    return evaluated;
}

int EvaluateWhiteTable(std::string_view text, WhiteStandardTable& table)
{
    int evaluated = 0;
    ForEachLine(text, [&](std::string_view line) {
        if (line.size() < 3 || (line.front() != 'R' && line.front() != 'T'))
            return;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return;
        // The number starts at the third character and selects a slot by tens: 120 to 129 all lead
        // to slot 12. R and T lines share the table, so a later line for the same slot overwrites
        // the earlier one.
        const int slot = ReadInt(line.substr(2, equals - 2)) / 10;
        if (slot < 0 || slot >= static_cast<int>(table.size()))
            return;
        table[static_cast<std::size_t>(slot)] = ReadReal(line.substr(equals + 1));
        ++evaluated;
    });
    return evaluated;
}

int EvaluateCorrectionFlags(std::string_view text, CorrectionState& state)
{
    const auto setFlags = [&](int value) {
        // The lowest three bits become flags 0 to 2: a value of 5 sets flags 0 and 2 and clears
        // flag 1.
        for (int bit = 0; bit < 3; ++bit)
            state.flags[static_cast<std::size_t>(bit)] = (value >> bit) & 1;
    };
    int evaluated = 0;
    ForEachLine(text, [&](std::string_view line) {
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return;
        const std::string_view key = SkipBlanks(line.substr(0, equals));
        const std::string_view value = line.substr(equals + 1);
        // Tested before the all-digits form, because "109" is itself all digits and would
        // otherwise be taken as the flag value.
        if (key.find("109") != std::string_view::npos) {
            setFlags(ReadInt(value));
        } else if (key.find("CRC") != std::string_view::npos) {
            // Changes the checksum alone; the flags keep what they had, since the state is not
            // cleared at the start.
            state.checksum = ReadInt(value);
        } else if (!key.empty() && std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            // Here the key carries the flags and the value the checksum: "5=1234" sets flags 0 and
            // 2 and the checksum 1234. The test for an empty key is needed because all_of is true
            // for an empty range.
            setFlags(ReadInt(key));
            state.checksum = ReadInt(value);
        } else {
            return;
        }
        ++evaluated;
    });
    return evaluated;
}

int EvaluateCoefficients(std::string_view text, CoefficientTable& table)
{
    int evaluated = 0;
    ForEachLine(text, [&](std::string_view line) {
        if (line.substr(0, 2) != "BP")
            return;
        const std::size_t underscore = line.find('_');
        const std::size_t equals = line.find('=');
        // The order check keeps equals - underscore - 1 from wrapping around in unsigned
        // arithmetic.
        if (underscore == std::string_view::npos || equals == std::string_view::npos || equals < underscore)
            return;
        const int slot = ReadInt(line.substr(2, underscore - 2)) / 10;
        const int j = ReadInt(line.substr(underscore + 1, equals - underscore - 1));
        // Slots 38 to 78 map to table rows 0 to 40: "BP380_2=0.5" lands in row 0, column 2, and a
        // slot of 37 is skipped without being counted.
        if (slot < 38 || slot > 78 || j < 0 || j >= static_cast<int>(kBpTerms))
            return;
        table[static_cast<std::size_t>(slot - 38)][static_cast<std::size_t>(j)] = ReadReal(line.substr(equals + 1));
        ++evaluated;
    });
    return evaluated;
}

// On false, `command` is left as it was, so the caller must not send it.
bool ParameterCommand(int number, int value, const Capabilities& caps, std::string& command)
{
    if (models::LacksParameter(caps, number))
        return false;
    // Clamping comes first, which keeps the sent number between 581 and 6003: 40 * 1000 / 83 + 100
    // = 581 and 490 * 1000 / 83 + 100 = 6003.
    if (number == 1 && caps.scaledIntegrationTime)
        value = std::clamp(value, 40, 490) * 1000 / 83 + 100;
    command = "V" + std::to_string(number) + "=" + std::to_string(value) + "\r";
    return true;
}

// Text starting with "T" selects mode 0; other text, empty included, selects mode 1 with the small
// aperture off.
void ApplyMeasuringModeText(CZudiruvOperations& device, std::string_view text, char smallWhen)
{
    if (!text.empty() && text.front() == 'T') {
        const char third = text.size() > 2 ? text[2] : 0;
        device.measuring.MeasuringMode = 0;
        // With a nonzero `smallWhen` the third character must equal it. With zero, anything but
        // '3' means small, including text too short to have a third character.
        device.parameters.s_bSmallAperture = smallWhen ? third == smallWhen : third != '3';
    } else {
        device.measuring.MeasuringMode = 1;
        device.parameters.s_bSmallAperture = 0;
    }
}

} // namespace kandrel
