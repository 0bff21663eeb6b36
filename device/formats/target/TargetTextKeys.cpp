// The key table of the target text and the application of one line.
#include "formats/TargetText.h"

#include "object/DeviceField.h"
#include "object/ZudiruvOperations.h"
#include "formats/TargetTextValues.h"
#include "kandrel/library.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

namespace {

using kandrel::CopyTextField;
using kandrel::ParseTextInt;
using kandrel::ParseTextReal;

// The same number and text that InitTargetRows reports for a target with too many patches; in this
// file only the lone "M" line reports it.
constexpr int kErrorArguments = 0x1302;
constexpr const char* kArgumentsText = "Error: Invalid measuring arguments.\n";

// What one Apply function gets to work with. Both views point into the caller's line, so they hold
// only while ParseTargetKey runs, and text that must outlive the call has to be copied into a
// field. The whole line is kept beside the value because Corners and MeasuringMode read part of
// their data from the key itself.
struct KeyLine {
    CZudiruvOperations* device; // null: device settings are left alone
    ZudiruvTarget& t;
    std::string_view line;
    std::string_view value; // everything after the first "="
};

using Apply = bool (*)(KeyLine&);

// Keys of one letter with the same chain number form a chain: they are tried in table order and
// the first that matches is applied alone. A key with a chain of its own is independent.
struct KeyEntry {
    // Upper case, because it is compared with the result of Upper; the name itself is then
    // compared without regard to case.
    char letter;
    // Never 0, which stands for "nothing matched yet" in ParseTargetKey. Entries of one chain must
    // stand next to each other, since only the last matched chain is remembered. Inside a chain a
    // longer name goes before one it begins with: "Aperture" before "AP", or the line would be
    // taken as a target size.
    int chain;
    const char* name;
    // May be shorter than the name: the substrate entry compares 9 characters, so "Substrate"
    // alone is enough to match. It must not exceed the length of the name.
    std::size_t length; // characters compared
    Apply apply;
    bool needsValue = true; // without "=" the line matches but changes nothing
};

// Int, Real and Text take the member pointer as a template argument, so each field gets a plain
// function of its own that fits the Apply pointer in the table. None of them can fail the line:
// whatever the parser makes of the value is stored.
template <auto Field>
bool Int(KeyLine& k)
{
    k.t.*Field = ParseTextInt(k.value);
    return true;
}

template <auto Field>
bool Real(KeyLine& k)
{
    k.t.*Field = ParseTextReal(k.value);
    return true;
}

// An empty value is passed on to the copy as well; ControlSettingsFile exists for the field that
// must keep its old text in that case.
template <auto Field>
bool Text(KeyLine& k)
{
    CopyTextField(k.t.*Field, k.value);
    return true;
}

// Every name of the table that the value begins with sets its index; a later match overwrites.
// The tables are the library's exported name tables (kandrel/library.h).
template <auto Field, const auto& Names>
bool Name(KeyLine& k)
{
    // There is no break on purpose: if the names at index 2 and 5 both fit the value, 5 remains. A
    // name that is the beginning of another must therefore stand before it in its table. When no
    // name fits, the field keeps its previous index and the line still counts as applied.
    for (std::size_t i = 0; i < std::size(Names); ++i)
        if (kandrel::StartsWithNoCase(k.value, Names[i], std::strlen(Names[i])))
            k.t.*Field = static_cast<std::int32_t>(i);
    return true;
}

// The device keeps no density standard of its own in this library (nothing reads one), so the
// target's field is the only one set.
bool DensityName(KeyLine& k)
{
    return Name<&ZudiruvTarget::Density, s_pDensityName>(k);
}

// Path names a field inside the device and yields a reference to it through Of, which lets one
// template serve fields nested in different parts of the device. Without a device the key is still
// recognised, so the same text can be read for a target alone.
template <typename Path>
bool DeviceInt(KeyLine& k)
{
    if (k.device)
        Path::Of(*k.device) = ParseTextInt(k.value);
    return true;
}

bool InsertTargetPrompt(KeyLine& k)
{
    if (k.device)
        CopyTextField(k.device->table.s_pTxt_InsertTarget, k.value);
    return true;
}

// Goes to the device's measuring data only; the target record is not changed by this key.
bool SlopeFactor(KeyLine& k)
{
    if (k.device)
        k.device->measuring.s_ZudiruvData.Slope_Factor = ParseTextReal(k.value);
    return true;
}

// Target size given as "x,y" in whole millimetres.
bool TargetSize(KeyLine& k)
{
    // The whole value is passed, so this relies on the parser stopping at the comma. "210,297"
    // gives 210 and 297, while "210" alone gives 210 and sets the other size to 0 instead of
    // keeping its old value.
    k.t.Target_Size_X = ParseTextInt(k.value);
    const auto comma = k.value.find(',');
    k.t.Target_Size_Y = comma == std::string_view::npos ? 0 : ParseTextInt(k.value.substr(comma + 1));
    return true;
}

// "Pos<n>=x0,y0,x1,y1,x2,y2": three corners of the chart; the fourth completes the parallelogram.
bool Corners(KeyLine& k)
{
    // The number sits between "Pos" and "=", so it is read from the line and not from the value.
    // The table matched three characters before calling, which keeps the substr within the line.
    k.t.Pos_Number = ParseTextInt(k.line.substr(3));
    std::int32_t v[6] = {};
    std::string_view rest = k.value;
    for (int i = 0; i < 6; ++i) {
        // Each round reads the number at the front and then drops everything up to and including
        // the next comma. A list that ends early leaves the remaining entries at 0, and numbers
        // after the sixth are ignored.
        v[i] = ParseTextInt(rest);
        const auto comma = rest.find(',');
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    // The list alternates x and y, so corner i takes entries 2i and 2i + 1.
    for (int i = 0; i < 3; ++i) {
        k.t.Corner_X[i] = v[2 * i];
        k.t.Corner_Y[i] = v[2 * i + 1];
    }
    // Wraps like the table's own 32-bit arithmetic instead of overflowing.
    k.t.Corner_X[3] = static_cast<std::int32_t>(std::int64_t{v[4]} - v[2] + v[0]);
    // The fourth corner is third minus second plus first, which needs the corners in order around
    // the chart. With 0,0,100,0,100,50 it becomes x = 100 - 100 + 0 = 0 and y = 50 - 0 + 0 = 50.
    k.t.Corner_Y[3] = static_cast<std::int32_t>(std::int64_t{v[5]} - v[3] + v[1]);
    return true;
}

// Keeps the option in the target and in the device equal. Values above 1 also switch on command
// logging; a later line with a smaller value does not switch it off again.
bool CfOption(KeyLine& k)
{
    const std::int32_t value = ParseTextInt(k.value);
    k.t.CF_Option = value;
    if (k.device) {
        k.device->measuring.s_nCFOption = value;
        if (value > 1)
            k.device->linkSettings.s_bLogCommands = 1;
    }
    return true;
}

// Any value, 0 included, resets the CF option in both places. The order of lines therefore
// matters: a CF_Option line before this one loses its effect, one after it stands.
bool ContinuousMode(KeyLine& k)
{
    const std::int32_t value = ParseTextInt(k.value);
    k.t.Continuous_Measurement_Mode = value;
    k.t.CF_Option = 0;
    if (k.device) {
        k.device->measuring.s_nContinuousMeasurementMode = value;
        k.device->measuring.s_nCFOption = 0;
    }
    return true;
}

bool ControlSettingsFile(KeyLine& k)
{
    if (!k.value.empty())
        CopyTextField(k.t.Control_Settings_File, k.value);
    return true;
}

// The exact text "M0,M1,M2" selects all three conditions and stores 1 as the condition. Every
// other value clears Three_Conditions, so an earlier triple does not linger.
bool MeasurementCondition(KeyLine& k)
{
    if (k.value == "M0,M1,M2") {
        k.t.Measurement_Condition = 1;
        k.t.Three_Conditions = 1;
        return true;
    }
    // 4 is the fallback for anything but M or m with a number from 0 to 6: "M2" gives 2, "M9" and
    // "2" both give 4.
    std::int32_t condition = 4;
    if (!k.value.empty() && (k.value[0] == 'M' || k.value[0] == 'm')) {
        const std::int32_t n = ParseTextInt(k.value.substr(1));
        if (n >= 0 && n <= 6)
            condition = n;
    }
    k.t.Measurement_Condition = condition;
    k.t.Three_Conditions = 0;
    return true;
}

// "MR" measures in reflection, "MT" in transmission; a lone "M" is no valid line.
bool MeasuringMode(KeyLine& k)
{
    if (k.line.size() < 2) {
        if (k.device)
            k.device->Protocol.ReportError(kErrorArguments, kArgumentsText, nullptr);
        return false;
    }
    // Reads the letter right after the "M", with or without a "=" in the line. Any other letter is
    // accepted and changes nothing.
    if (k.line[1] == 'R' || k.line[1] == 'T') {
        const std::int32_t reflection = k.line[1] == 'R' ? 1 : 0;
        k.t.Reflection = reflection;
        if (k.device)
            k.device->measuring.MeasuringMode = reflection;
    }
    return true;
}

bool Originator(KeyLine& k)
{
    kandrel::SetOriginatorLine(k.t, k.value);
    return true;
}

// A substrate path that does not fit the field fails the line.
bool Substrate(KeyLine& k)
{
    // The comparison with >= leaves one byte for the terminator. Returning before the copy keeps
    // the old path, and ParseTargetKey then returns 0 without a report.
    if (k.value.size() >= sizeof k.t.Substrate_Zudiruv)
        return false;
    CopyTextField(k.t.Substrate_Zudiruv, k.value);
    return true;
}

bool TransmissionWorkflow(KeyLine& k)
{
    // Only the first character counts, and anything but 0 or 1 leaves the field as it was.
    if (!k.value.empty() && (k.value[0] == '0' || k.value[0] == '1'))
        k.t.Transmission_Workflow = k.value[0] - '0';
    return true;
}

using T = ZudiruvTarget;
using D = CZudiruvOperations;

// clang-format off
const KeyEntry kKeys[] = {
    {'A', 1, "AutoPositioning_Mode", 20, Int<&T::AutoPositioning_Mode>},
    {'A', 1, "AP1", 3, [](KeyLine&) { return true; }},
    {'A', 1, "Average_Method", 14, Int<&T::Average_Method>},
    {'A', 1, "Aperture", 8, Int<&T::Measuring_Aperture>},
    {'A', 1, "AP", 2, TargetSize},
    {'A', 1, "AutoposLinesInverted", 20, Int<&T::AutoposLinesInverted>},

    {'B', 2, "Button_JobDetails", 17, DeviceInt<KANDREL_DEVICE_FIELD(table, s_nButton_JobDetails)>},
    {'B', 3, "Button_Connect", 14, DeviceInt<KANDREL_DEVICE_FIELD(table, s_nButton_Connect)>},
    {'B', 4, "Button_Settings", 15, DeviceInt<KANDREL_DEVICE_FIELD(table, s_nButton_Settings)>},

    {'C', 5, "CF_Option", 9, CfOption},
    {'C', 6, "Calibration_Frequency", 21, Int<&T::Calibration_Frequency>},
    {'C', 7, "Calibration_Mode", 16, Int<&T::Calibration_Mode>},
    {'C', 8, "Control_Reference_File", 22, Text<&T::Control_Reference_File>},
    {'C', 9, "Control_Settings_File", 21, ControlSettingsFile},
    {'C', 10, "Continuous_Measurement_Mode", 27, ContinuousMode},
    {'C', 11, "Continuous_Measurement_Delay", 28, Int<&T::Continuous_Measurement_Delay>},
    {'C', 12, "Continuous_Measurement_Page", 27, Int<&T::Continuous_Measurement_Page>},
    {'C', 13, "Cloud_Connection", 16, Int<&T::Cloud_Connection>},
    {'C', 13, "CustomTextInOutputFile", 22, Text<&T::CustomTextInOutputFile>},

    {'D', 14, "Density", 7, DensityName},
    {'D', 14, "Display_Values", 14, Int<&T::Display_Values>},
    {'D', 14, "Distance_of_Measurements_per_Patch_y", 36, Int<&T::Distance_of_Measurements_per_Patch_y>},
    {'D', 14, "Distance_of_Measurements_per_Patch_x", 36, Int<&T::Distance_of_Measurements_per_Patch_x>},
    {'D', 14, "Distance_of_Measurements_per_Patch", 34, Int<&T::Distance_of_Measurements_per_Patch_x>},

    {'F', 15, "FileFormat", 10, Text<&T::File_Format>},
    {'F', 15, "File_Format", 11, Text<&T::File_Format>},
    {'F', 16, "Fast_Measuring_Mode", 19, Int<&T::Fast_Measuring_Mode>},

    {'H', 17, "Hexagon_Patch", 13, Int<&T::Hexagon_Patch>},

    {'I', 18, "Ignore_TargetLines", 15, Text<&T::Ignore_TargetLines>},
    {'I', 18, "Illuminant", 10, Name<&T::Illuminant, s_pIlluminant>},

    {'J', 19, "Job_protection", 14, Int<&T::Job_protection>},

    {'L', 20, "Log_File_Name", 13, Text<&T::Log_File_Name>},
    {'L', 20, "LaserPointer", 12, Int<&T::LaserPointer>},
    {'L', 20, "Last_Storage_Path", 17, Text<&T::Last_Storage_Path>},
    {'L', 20, "Light_Box_Illumination", 22, Text<&T::Light_Box_Illumination>},

    {'M', 21, "Measurement_Condition", 21, MeasurementCondition},
    {'M', 21, "Measuring_Aperture", 18, Int<&T::Measuring_Aperture>},
    {'M', 21, "M", 1, MeasuringMode, false},

    {'N', 22, "Number_of_Measurements_per_Patch_y", 34, Int<&T::Number_of_Measurements_per_Patch_y>},
    {'N', 22, "Number_of_Measurements_per_Patch", 32, Int<&T::Number_of_Measurements_per_Patch_x>},
    {'N', 22, "Number_of_Measurements_per_Patch_x", 34, Int<&T::Number_of_Measurements_per_Patch_x>},
    {'N', 22, "Number_of_Pages", 15, Int<&T::Number_of_Pages>},
    {'N', 22, "Number_of_Patches", 17, Int<&T::Number_of_Patches>},

    {'O', 23, "Observer", 8, Name<&T::Observer, s_pObserver>},
    {'O', 23, "Output_File_Name_Ext", 20, Text<&T::Output_File_Name_Ext>},
    {'O', 23, "Output_File_Name", 16, Text<&T::Output_File_Name>},
    {'O', 23, "Originator", 10, Originator},

    {'P', 24, "Patch_Size_X_mm", 15, Real<&T::Patch_Size_X_mm>},
    {'P', 24, "Patch_Size_Y_mm", 15, Real<&T::Patch_Size_Y_mm>},
    {'P', 24, "Patches_X", 9, Int<&T::Patches_X>},
    {'P', 24, "Patches_Y", 9, Int<&T::Patches_Y>},
    {'P', 24, "Pos", 3, Corners},
    {'P', 24, "Profile_File_Name", 17, Text<&T::Profile_File_Name>},

    {'Q', 25, "Quality_Control", 15, Int<&T::Quality_Control>},

    {'R', 26, "Run_Profiler", 12, Int<&T::Run_Profiler>},
    {'R', 26, "Reference_File_Name", 19, Text<&T::Reference_File_Name>},

    {'S', 27, "Save_Spectral", 13, Int<&T::Save_Spectral>},
    {'S', 28, "Save_Lab", 8, Int<&T::Save_Lab>},
    {'S', 29, "Save_XYZ", 8, Int<&T::Save_XYZ>},
    {'S', 30, "Save_Density", 12, Int<&T::Save_Density>},
    {'S', 31, "Save_CxF", 8, Int<&T::Save_CxF>},
    {'S', 32, "Save_Debug", 10, Int<&T::Save_Debug>},
    {'S', 33, "Separator_Size_X_mm", 19, Real<&T::Separator_Size_X_mm>},
    {'S', 34, "Separator_Size_Y_mm", 19, Real<&T::Separator_Size_Y_mm>},
    {'S', 35, "Spot_Measurement_Mode", 21, Int<&T::Spot_Measurement_Mode>},
    {'S', 35, "Spot_Measurement", 16, Int<&T::Spot_Measurement>},
    {'S', 36, "Slope_Factor", 12, SlopeFactor},
    {'S', 37, "Save_Continuous_Measurement", 27, Int<&T::Save_Continuous_Measurement>},
    {'S', 38, "Substrate_Zudiruv", 9, Substrate},

    {'T', 39, "Target_Size_X", 13, Int<&T::Target_Size_X>},
    {'T', 39, "Target_Size_Y", 13, Int<&T::Target_Size_Y>},
    {'T', 39, "Txt_InsertTarget", 16, InsertTargetPrompt},
    {'T', 39, "Target_Image_Preview", 20, Text<&T::Target_Image_Preview>},
    {'T', 39, "Target_Header_Size", 18, Int<&T::Target_Header_Size>},
    {'T', 39, "Target_Border_Size_X", 20, Real<&T::Target_Border_Size_X>},
    {'T', 39, "Target_Border_Size_Y", 20, Real<&T::Target_Border_Size_Y>},
    {'T', 39, "Target_Border_Distance_X", 24, Real<&T::Target_Border_Distance_X>},
    {'T', 39, "Target_Border_Distance_Y", 24, Real<&T::Target_Border_Distance_Y>},
    {'T', 39, "Translucency_IntTime", 20, Int<&T::Translucency_IntTime>},
    {'T', 39, "Translucency_Mode", 17, Int<&T::Translucency_Mode>},
    {'T', 39, "Target_Type", 11, Int<&T::Target_Type>},
    {'T', 39, "Transmission_Workflow", 21, TransmissionWorkflow},

    {'U', 40, "Use_AutoPositioning_Lines", 25, Int<&T::Use_AutoPositioning_Lines>},
    {'U', 40, "Use_AutoPositioning", 19, Int<&T::Use_AutoPositioning>},
    {'U', 40, "Use_AutoRecognition", 19, Int<&T::Use_AutoRecognition>},
    {'U', 40, "Use_QrCode", 10, Int<&T::Use_QrCode>},
};
// clang-format on

char Upper(char c)
{
    // Plain ASCII arithmetic, independent of the locale; other characters come back unchanged and
    // then match no letter of the table.
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

// Cuts the line at its end, splits it at the first "=" and walks the whole key table, letting the
// matching entry change the target or device. Unknown keys fall through the loop and return 1. A
// leading blank is not skipped, so an indented line is ignored too.
int ParseTargetKey(CZudiruvOperations* device, ZudiruvTarget* target, const char* line)
{
    if (!target || !line)
        return 0;
    std::string_view text(line);
    // When the character is not found, find returns npos and substr keeps the whole text, so lines
    // ending in LF, CR LF or nothing all work.
    text = text.substr(0, text.find('\n'));
    text = text.substr(0, text.find('\r'));
    if (text.empty())
        return 1;

    const char letter = Upper(text[0]);
    const auto equals = text.find('=');
    // Only the M group has keys without a value.
    if (equals == std::string_view::npos && letter != 'M')
        return 1;

    // A further "=" stays in the value: "Output_File_Name=a=b" stores "a=b". The value is empty
    // both for a missing "=" and for nothing after it, which is why the loop tests equals and not
    // the value.
    KeyLine k{device, *target, text, equals == std::string_view::npos ? std::string_view{} : text.substr(equals + 1)};
    int matchedChain = 0;
    for (const KeyEntry& e : kKeys) {
        // Skips the rest of a chain that already had its match, while entries of other chains are
        // still tried.
        if (e.letter != letter || e.chain == matchedChain)
            continue;
        if (!kandrel::StartsWithNoCase(text, e.name, e.length))
            continue;
        // Set before the check for a value, so a full key without "=", such as
        // "Measuring_Aperture", uses up its chain and is not handed on to the bare "M" entry.
        matchedChain = e.chain;
        if (e.needsValue && equals == std::string_view::npos)
            continue;
        // A failing entry ends the walk at once; changes already made to the target or device are
        // not undone.
        if (!e.apply(k))
            return 0;
    }
    return 1;
}

void kandrel::SetOriginatorLine(ZudiruvTarget& target, std::string_view value)
{
    constexpr std::string_view kKeyword = "ORIGINATOR          "; // padded to 20
    constexpr std::string_view kEnd = "\r\n";
    // Subtracts the terminator, the 20 characters of the keyword and the 2 of the line end: a
    // field of 100 bytes would leave 77 for the value. The field must have at least 23 bytes,
    // since the unsigned result would wrap below that.
    const std::size_t room = sizeof target.Originator_Line - 1 - kKeyword.size() - kEnd.size();
    // The line is completed in a string of its own before the field is written, so the value may
    // even be a view into the target's current line.
    std::string text(kKeyword);
    text += value.substr(0, room);
    text += kEnd;
    CopyTextField(target.Originator_Line, text);
}
