// Evaluation of the instrument's parameter blocks: the numbered parameter lists ("C1", "C7", "C9"),
// the white standard tables ("X3", "X4"), the correction flags ("X5=0") and the correction
// coefficients ("X5"). The same texts come from the instrument or from the local parameter file.
#pragma once

#include "object/MeasuringProtocol.h"

#include <array>
#include <string>
#include <string_view>

class CZudiruvOperations;

namespace kandrel {

enum class ParameterList { C1, C7, C9 };

using WhiteStandardTable = std::array<double, kWavelengthSlots>;
using CoefficientTable = std::array<std::array<double, kBpTerms>, kBpWavelengths>;

// Calls `line` for every non-empty line of a block text (lines end at CR or LF).
template <typename Visit>
void ForEachLine(std::string_view text, Visit&& line)
{
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        const std::string_view one = text.substr(0, end);
        if (!one.empty())
            line(one);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
}

// Stores the parameters of one list in the device; returns the number of lines evaluated.
int EvaluateParameterList(CZudiruvOperations& device, ParameterList list, std::string_view text);
// "RW380=0.91" style lines into the table at wavelength/10; returns the lines evaluated.
int EvaluateWhiteTable(std::string_view text, WhiteStandardTable& table);

// The correction flags (parameter 109, bits 0 to 2) and the coefficient checksum.
struct CorrectionState {
    std::array<std::int32_t, 3> flags{};
    int checksum = 1;
};
// Pairs "<V109>=<checksum>" of the instrument's reply, or the "V109=" and "BP_CRC=" lines of the
// parameter file; returns the number of pairs or lines evaluated.
int EvaluateCorrectionFlags(std::string_view text, CorrectionState& state);
// "BP<wavelength>_<j>=<value>" lines; returns the lines evaluated.
int EvaluateCoefficients(std::string_view text, CoefficientTable& table);

// The measuring mode from a "C3" reply text ("R...", "T..."). `smallWhen` picks the rule for the
// small transmission aperture: the third character that makes it small ('0'), or 0 for "every
// third character but '3'".
void ApplyMeasuringModeText(CZudiruvOperations& device, std::string_view text, char smallWhen = 0);

// The "V<n>=<v>\r" command that sets a parameter, with parameter 1 in the scaled units of old
// firmware; false when the firmware has no such parameter and nothing is to be sent.
bool ParameterCommand(int number, int value, const Capabilities& caps, std::string& command);

} // namespace kandrel
