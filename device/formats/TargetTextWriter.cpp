// Writing a target record as key=value target text.
#include "formats/TargetText.h"

#include "formats/TargetTextValues.h"
#include "kandrel/library.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace kandrel {
namespace {

// Collects the lines in one string, each ended by a single line feed, until Take hands the string
// over.
class TextWriter {
public:
    void Line(std::string_view key, std::string_view value)
    {
        // A value never carries a line end into the text: it would start a key of its own.
        value = value.substr(0, value.find_first_of("\r\n"));
        // The value was cut at its first line end, so key "K" with value "a\r\nb" gives "K=a".
        // Without a line end find_first_of returns npos and substr keeps the whole value.
        text_.append(key).append("=").append(value).append("\n");
    }
    // The temporary string from to_string lives until the inner call returns, so the view of it
    // stays valid while it is copied.
    void Line(std::string_view key, std::int32_t value) { Line(key, std::to_string(value)); }
    void Bare(std::string_view line) { text_.append(line).append("\n"); }
    // Moves the text out, so this has to be the last call on a writer.
    std::string Take() { return std::move(text_); }

private:
    std::string text_;
};

// The entry of a name table; an index outside it writes the first name.
template <std::size_t N>
std::string_view NameOf(const char* const (&names)[N], std::int32_t index)
{
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one. For a table of three names, index 2 gives the third name, while 3 and -1 give the
    // first.
    return (index >= 0 && static_cast<std::size_t>(index) < N) ? names[index] : names[0];
}

// Whole millimetres, with values beyond the int32 range held at its ends.
std::int32_t WholeMm(double value)
{
    // NaN has to be caught before the clamp: its comparisons are all false, so it would pass
    // through, and converting it to an integer is undefined.
    if (std::isnan(value))
        return 0;
    // Casting a double outside the int32 range is undefined as well, so 3e9 is first brought down
    // to 2147483647.
    value = std::clamp(value, double(std::numeric_limits<std::int32_t>::min()),
                       double(std::numeric_limits<std::int32_t>::max()));
    // The cast drops the fraction toward zero rather than rounding: 297.9 becomes 297.
    return static_cast<std::int32_t>(value);
}

bool IsSmiGroup(std::string_view format)
{
    // The length test turns the prefix comparison into one of the whole name, so a longer format
    // name that merely starts with these nine characters does not count.
    return format.size() == 9 && StartsWithNoCase(format, "smi_group", 9);
}

} // namespace

// Writes the record's fields in a fixed order and returns the text. The target is not const
// because two empty fields get their defaults stored in it, so rendering can change the record.
std::string RenderTargetText(ZudiruvTarget& t, double slopeFactor)
{
    // An smi_group target gives an empty text, which callers must tell apart from a real one. The
    // test comes before the defaults, so such a record stays unchanged.
    if (IsSmiGroup(FieldText(t.File_Format)))
        return {};
    // The default goes into the record and not just into the text, so code that uses the target
    // afterwards sees the same format that was written.
    if (!t.File_Format[0])
        CopyTextField(t.File_Format, "QUENVARI - Horizontal (default)");
    if (!t.Ignore_TargetLines[0])
        CopyTextField(t.Ignore_TargetLines, "P1L0T0R0B0F1");

    // From here on the record is only read, and the order of the calls is the order of the lines
    // in the text.
    TextWriter w;
    w.Line("Zudiruv_xy_version", t.Zudiruv_xy_version);
    w.Line("File_Format", FieldText(t.File_Format));
    w.Line("Patches_X", t.Patches_X);
    w.Line("Patches_Y", t.Patches_Y);
    w.Line("Number_of_Patches", t.Number_of_Patches);
    w.Line("Number_of_Pages", t.Number_of_Pages);
    // The target size is written in whole millimetres, unlike the patch and separator sizes
    // further down, which keep two decimals.
    w.Line("Target_Size_X", WholeMm(t.Target_Size_X));
    w.Line("Target_Size_Y", WholeMm(t.Target_Size_Y));
    // This line has no key and no '='. Reflection 1 gives MR, and every other value gives MT.
    w.Bare(t.Reflection == 1 ? "MR" : "MT");
    // Illuminant, observer and density are stored as indexes but written as names; an index
    // outside its table is written as the table's first name.
    w.Line("Illuminant", NameOf(s_pIlluminant, t.Illuminant));
    w.Line("Observer", NameOf(s_pObserver, t.Observer));
    w.Line("Density", NameOf(s_pDensityName, t.Density));
    w.Line("Save_Spectral", t.Save_Spectral);
    w.Line("Save_Lab", t.Save_Lab);
    w.Line("Save_XYZ", t.Save_XYZ);
    w.Line("Save_Density", t.Save_Density);
    w.Line("Save_CxF", t.Save_CxF);
    w.Line("Fast_Measuring_Mode", t.Fast_Measuring_Mode);
    w.Line("Use_AutoPositioning", t.Use_AutoPositioning);
    w.Line("Use_AutoRecognition", t.Use_AutoRecognition);
    w.Line("Use_AutoPositioning_Lines", t.Use_AutoPositioning_Lines);
    w.Line("Run_Profiler", t.Run_Profiler);
    w.Line("Cloud_Connection", t.Cloud_Connection);
    w.Line("Reference_File_Name", FieldText(t.Reference_File_Name));
    w.Line("Quality_Control", t.Quality_Control);
    w.Line("Control_Reference_File", FieldText(t.Control_Reference_File));
    w.Line("Control_Settings_File", FieldText(t.Control_Settings_File));
    w.Line("Profile_File_Name", FieldText(t.Profile_File_Name));
    w.Line("Target_Image_Preview", FieldText(t.Target_Image_Preview));
    w.Line("Spot_Measurement_Mode", t.Spot_Measurement_Mode);
    w.Line("Spot_Measurement", t.Spot_Measurement);
    w.Line("Display_Values", t.Display_Values);
    w.Line("Number_of_Measurements_per_Patch_y", t.Number_of_Measurements_per_Patch_y);
    w.Line("Distance_of_Measurements_per_Patch_y", t.Distance_of_Measurements_per_Patch_y);
    w.Line("Number_of_Measurements_per_Patch_x", t.Number_of_Measurements_per_Patch_x);
    w.Line("Distance_of_Measurements_per_Patch_x", t.Distance_of_Measurements_per_Patch_x);
    w.Line("Average_Method", t.Average_Method);
    w.Line("Target_Header_Size", t.Target_Header_Size);
    w.Line("AutoPositioning_Mode", t.AutoPositioning_Mode);
    w.Line("Continuous_Measurement_Mode", t.Continuous_Measurement_Mode);
    w.Line("Continuous_Measurement_Page", t.Continuous_Measurement_Page);
    w.Line("Save_Continuous_Measurement", t.Save_Continuous_Measurement);
    w.Line("Continuous_Measurement_Delay", t.Continuous_Measurement_Delay);
    w.Line("CF_Option", t.CF_Option);
    w.Line("Calibration_Frequency", t.Calibration_Frequency);
    w.Line("Measuring_Aperture", t.Measuring_Aperture);
    // The slope factor is the one value that comes from the caller instead of the record.
    w.Line("Slope_Factor", FormatFixed(slopeFactor, 3));
    w.Line("Job_protection", t.Job_protection);
    // Three_Conditions 1 overrides the single condition and lists all three; otherwise a
    // Measurement_Condition of 2 gives "M2". The explicit std::string gives both branches the same
    // type.
    w.Line("Measurement_Condition",
           t.Three_Conditions == 1 ? std::string("M0,M1,M2") : "M" + std::to_string(t.Measurement_Condition));
    // InitTarget sets Reference_Patch to -1, so a newly allocated target has no such line; 0 is
    // left out too.
    if (t.Reference_Patch > 0)
        w.Line("Reference_Patch", t.Reference_Patch);
    // The extension depends on the name: without an output file name it is not written, even when
    // it is set.
    if (t.Output_File_Name[0]) {
        w.Line("Output_File_Name", FieldText(t.Output_File_Name));
        if (t.Output_File_Name_Ext[0])
            w.Line("Output_File_Name_Ext", FieldText(t.Output_File_Name_Ext));
    }
    if (t.Last_Storage_Path[0])
        w.Line("Last_Storage_Path", FieldText(t.Last_Storage_Path));
    w.Line("Translucency_Mode", t.Translucency_Mode);
    w.Line("Translucency_IntTime", t.Translucency_IntTime);
    w.Line("Save_Debug", t.Save_Debug);
    w.Line("Patch_Size_X_mm", FormatFixed(t.Patch_Size_X_mm, 2));
    w.Line("Patch_Size_Y_mm", FormatFixed(t.Patch_Size_Y_mm, 2));
    w.Line("Separator_Size_X_mm", FormatFixed(t.Separator_Size_X_mm, 2));
    w.Line("Separator_Size_Y_mm", FormatFixed(t.Separator_Size_Y_mm, 2));
    w.Line("Target_Type", t.Target_Type);
    w.Line("Ignore_TargetLines", FieldText(t.Ignore_TargetLines));
    w.Line("Use_QrCode", t.Use_QrCode);
    w.Line("AutoposLinesInverted", t.AutoposLinesInverted);
    w.Line("CustomTextInOutputFile", FieldText(t.CustomTextInOutputFile));
    w.Line("Transmission_Workflow", t.Transmission_Workflow);
    w.Line("Light_Box_Illumination", FieldText(t.Light_Box_Illumination));
    w.Line("Substrate_Zudiruv", FieldText(t.Substrate_Zudiruv));
    return w.Take();
}

} // namespace kandrel
