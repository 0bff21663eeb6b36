// Reading a target text file into a target record.
#include "object/DebugMessage.h"
#include "object/Library.h"
#include "object/ZudiruvOperations.h"
#include "formats/TargetRecord.h"
#include "formats/TargetText.h"
#include "formats/TargetTextValues.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {

using kandrel::CopyTextField;
using kandrel::FieldText;

constexpr int kErrorOpen = 0x1102;
constexpr const char* kOpenText = "Error: Unable to open file <%s>. Code %s.\n";
constexpr int kErrorInvalidJob = 0x1107;
constexpr const char* kInvalidJobText = "Error: Invalid Job File <%s>.\n";

// Longest line the reader takes; the rest of a longer line is dropped, never read as a line of
// its own. Every text field with its key fits.
constexpr std::size_t kLineLimit = 1023;
// Job_Text takes a line only while it stays below this length with it.
constexpr std::size_t kJobTextLimit = 2998;

constexpr std::string_view kVersionKey = "Zudiruv_xy_version";

// Reads the next line without its LF; false at the end of the file.
bool ReadLine(std::FILE* file, std::string& line)
{
    // Tells a blank line, which returns true with empty text, from the end of the file. A last
    // line without an LF is still delivered.
    line.clear();
    bool any = false;
    int c;
    while ((c = std::getc(file)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        if (line.size() < kLineLimit)
            line.push_back(static_cast<char>(c));
    }
    // A CR ends the line's text, and so does a NUL, as nothing behind it is readable text.
    line.resize(std::min(line.find('\r'), line.size()));
    // find gives npos when there is no NUL, and min then keeps the full length.
    line.resize(std::min(line.find('\0'), line.size()));
    return any;
}

// Adds the line with its separator, or drops the line whole; a shorter one may still fit later.
// The check leaves the separator out: text up to 2997 characters passes, a two-character separator
// brings it to 2999, and the NUL then lands at index 2999. Job_Text therefore needs at least 3000
// bytes, and a longer separator would need more.
void AppendJobText(ZudiruvTarget& t, std::string_view line, std::string_view separator)
{
    const std::size_t used = FieldText(t.Job_Text).size();
    if (used + line.size() >= kJobTextLimit)
        return;
    std::memcpy(t.Job_Text + used, line.data(), line.size());
    std::memcpy(t.Job_Text + used + line.size(), separator.data(), separator.size());
    t.Job_Text[used + line.size() + separator.size()] = '\0';
}

// Runs before any text is read, so a key that the text lacks keeps the value set here. A new
// record field that the text can set needs its preset here too, or a reused record would carry
// over its old value.
void PresetTarget(ZudiruvTarget& t)
{
    std::fill(std::begin(t.Corner_X), std::end(t.Corner_X), 0);
    std::fill(std::begin(t.Corner_Y), std::end(t.Corner_Y), 0);
    t.Patches_X = 1;
    t.Patches_Y = 1;
    t.Number_of_Pages = 1;
    t.Current_Page = 1;
    t.Target_Size_X = 0;
    t.Target_Size_Y = 0;
    t.Density = 0;
    CopyTextField(t.File_Format, "QUENVARI");
    t.Use_AutoPositioning = 1;
    t.Use_AutoRecognition = 0;
    t.Fast_Measuring_Mode = 1;
    CopyTextField(t.Output_File_Name, "");
    t.Pos_Number = 0;
    t.Save_Spectral = 1;
    t.Save_Lab = 1;
    t.Save_XYZ = 1;
    t.Save_Density = 1;
    t.Save_CxF = 1;
    CopyTextField(t.Output_File_Name_Ext, "txt");
    CopyTextField(t.Last_Storage_Path, "");
    t.Illuminant = 3;
    t.Observer = 0;
    t.AutoPositioning_Mode = 0;
    t.Target_Header_Size = 20;
    t.Target_Border_Size_X = 33.0;
    t.Target_Border_Size_Y = 25.0;
    t.Target_Border_Distance_X = 1.5;
    t.Target_Border_Distance_Y = 3.0;
    CopyTextField(t.Log_File_Name, "");
    CopyTextField(t.Reference_File_Name, "");
    CopyTextField(t.Profile_File_Name, "");
    t.Run_Profiler = 0;
    t.Cloud_Connection = 0;
    t.Line_Order_Natural = 0;
    CopyTextField(t.Target_Image_Preview, "");
    t.Spot_Measurement = 0;
    t.Display_Values = 1;
    t.LaserPointer = 0;
    std::fill(std::begin(t.Line_Statistics), std::end(t.Line_Statistics), 0);
    t.Save_Debug = 0;
    t.Number_of_Measurements_per_Patch_x = 1;
    t.Distance_of_Measurements_per_Patch_x = 10;
    t.Average_Method = 1;
    t.Calibration_Mode = 0;
    t.Calibration_Frequency = 0;
    t.Measuring_Aperture = 0;
    t.Aperture_mm = 0;
    CopyTextField(t.Instrument_Info, "");
    CopyTextField(t.Info_0, "");
    CopyTextField(t.Job_Text, "");
    std::fill(std::begin(t.Reserved_7144), std::end(t.Reserved_7144), 0);
    t.Hexagon_Patch = 0;
    t.Number_of_Measurements_per_Patch_y = 1;
    t.Distance_of_Measurements_per_Patch_y = 10;
    t.Spot_Measurement_Mode = 0;
    t.Job_protection = -1;
    t.Current_Row = 0;
    t.Quality_Control = 0;
    CopyTextField(t.Control_Reference_File, "");
    CopyTextField(t.Control_Settings_File, "");
    t.Measurement_Condition = 0;
    t.densityHalfStep = 0;
    CopyTextField(t.Created_Text, "");
    CopyTextField(t.Temperature_Text, "");
    CopyTextField(t.Humidity_Text, "");
    t.CF_Option = 1;
    t.Continuous_Measurement_Mode = 0;
    t.Continuous_Measurement_Delay = 0;
    t.Save_Continuous_Measurement = 0;
    t.Translucency_Mode = 0;
    t.Translucency_IntTime = 1000;
    t.Positions_Valid = 0;
    CopyTextField(t.Autopos_Result_Text, "");
    t.Autopos_Result_Code = -1;
    // Negative means not given: FinishParsedTarget then derives the patch sizes and sets the
    // separators to 0. A size of 0 from the text is kept.
    t.Patch_Size_X_mm = -1;
    t.Patch_Size_Y_mm = -1;
    t.Separator_Size_X_mm = -1;
    t.Separator_Size_Y_mm = -1;
    t.Reflection = 1;
    t.Continuous_Measurement_Page = 1;
    t.Target_Type = 0;
    // Stands when the target is built without a file. For a text, the number on its version line
    // replaces it.
    t.Zudiruv_xy_version = 2;
    t.Three_Conditions = 0;
    CopyTextField(t.Created_Iso, "");
    CopyTextField(t.Image_QR_Text, "");
    t.Use_AutoPositioning_Lines = 1;
    CopyTextField(t.Ignore_TargetLines, "");
    t.Use_QrCode = -1;
    CopyTextField(t.QR_Code_Text, "");
    t.AutoposLinesInverted = 0;
    CopyTextField(t.CustomTextInOutputFile, "");
    t.Transmission_Workflow = 0;
    CopyTextField(t.Light_Box_Illumination, "");
    CopyTextField(t.Substrate_Zudiruv, "");
    t.Patch_Size_Warning = 1;
    kandrel::ReleasePatchPositions(t);

    const std::string_view program = kandrel::ProgramVersionText();
    // Not the export: it initialises the library on demand, which closes a connected device's link.
    const std::string library = kandrel::LibraryVersionText();
    // Without a program version the library version stands alone, with no leading comma.
    const std::string versions = program.empty() ? library : std::string(program) + ", " + library;
    kandrel::SetOriginatorLine(t, "\"" + versions + "\"");
}

// The job name is the file's base name: no drive, no folders, no extension.
void SetJobName(ZudiruvTarget& t, std::string_view path)
{
    // The cuts go from the outside in: "C:\jobs\chart.v2.txt" loses "C:", then the folders, then
    // ".txt", and leaves "chart.v2".
    if (path.size() >= 2 && path[1] == ':')
        path.remove_prefix(2);
    path = path.substr(0, path.find(':'));
    const auto slash = path.find_last_of("/\\");
    if (slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    // Done after the folders are gone, so a dot in a folder name is not taken for an extension.
    // Only the last dot counts, and a name without one stays whole.
    path = path.substr(0, path.rfind('.'));
    CopyTextField(t.Job_Name, path);
}

// The result is a view into the line and is valid only as long as that text is. It is empty when
// either mark is missing.
std::string_view Between(std::string_view line, std::string_view open, std::string_view close)
{
    const auto start = line.find(open);
    if (start == std::string_view::npos)
        return {};
    const auto end = line.find(close, start + open.size());
    if (end == std::string_view::npos)
        return {};
    return line.substr(start + open.size(), end - start - open.size());
}

// Reads the head and the body of an open target text.
int ReadTargetText(CZudiruvOperations& device, ZudiruvTarget& t, std::FILE* file, const char* path)
{
    std::string line;
    std::string versionLine;
    bool haveVersion = false;
    bool inJob = false;
    std::vector<std::string> jobLines;

    // The head: everything up to the version line; only collected, never applied.
    while (ReadLine(file, line)) {
        AppendJobText(t, line, ", ");
        // The first value that is not empty wins; later lines are not looked at once the field is
        // filled.
        if (!t.Control_Settings_File[0] && line.find("<VLTSettingsFile>") != std::string::npos)
            CopyTextField(t.Control_Settings_File, Between(line, "<VLTSettingsFile>", "</VLTSettingsFile>"));
        if (line.find(kVersionKey) != std::string::npos) {
            const auto equals = line.find('=');
            // A version line without an equals sign gives 0, which is refused below just like a
            // text with no version line.
            t.Zudiruv_xy_version = equals == std::string::npos ? 0 : kandrel::ParseTextInt(std::string_view(line).substr(equals + 1));
            versionLine = line;
            haveVersion = true;
            break;
        }
        // Tested before the mark itself is looked for, so collecting starts with the line after
        // <Job>. It runs on to the version line, which leaves the loop earlier and is not
        // collected.
        if (inJob && !line.empty())
            jobLines.push_back(line);
        if (line.find("<Job>") != std::string::npos)
            inJob = true;
    }
    // The loop has already added these lines in file order. Here the version line and then the job
    // lines follow once more, behind the whole head.
    if (haveVersion)
        AppendJobText(t, versionLine, ",");
    for (const std::string& jobLine : jobLines)
        AppendJobText(t, jobLine, ",");

    const char* parameters[] = {path, nullptr, nullptr};
    // ReadLine returns false both at the end of the file and on a read error, and only ferror
    // tells them apart. This must come before the version check, or a failed read would be
    // reported as an invalid job file.
    if (std::ferror(file)) {
        parameters[1] = std::strerror(errno);
        device.Protocol.ReportError(kErrorOpen, kOpenText, parameters);
        return 0;
    }
    // A text without a version line is no job file: taking it would hand back the presets as if a
    // target had been read.
    if (!haveVersion || t.Zudiruv_xy_version == 0) {
        AppendJobText(t, "Invalid Job File", "");
        device.Protocol.ReportError(kErrorInvalidJob, kInvalidJobText, parameters);
        return 0;
    }

    // The body: every line is applied as a key.
    while (ReadLine(file, line)) {
        // A blank line still goes to ParseTargetKey, as a single space, but is not added to
        // Job_Text.
        if (line.empty())
            line.assign(1, ' ');
        else
            AppendJobText(t, line, ",");
        DebugMessage_d((line + "\n").c_str(), &device);
        // One refused line ends the whole read. Values applied from earlier lines stay in the
        // record.
        if (!ParseTargetKey(&device, &t, line.c_str()))
            return 0;
    }
    if (std::ferror(file)) {
        parameters[1] = std::strerror(errno);
        device.Protocol.ReportError(kErrorOpen, kOpenText, parameters);
        return 0;
    }
    return 1;
}

// Derives what the text left open and allocates the rows.
int FinishParsedTarget(CZudiruvOperations& device, ZudiruvTarget& t)
{
    // At least 1 each, so the divisions below cannot divide by zero when the text gives 0 or a
    // negative count.
    const std::int64_t columns = std::max(t.Patches_X, 1);
    const std::int64_t rows = std::max(t.Patches_Y, 1);
    const std::int64_t pages = std::max(t.Number_of_Pages, 1);
    const std::int64_t patches = std::min<std::int64_t>(columns * rows * pages, std::numeric_limits<std::int32_t>::max());
    // For 24 columns, 10 rows and 2 pages the most is 480: a count of 0 or 500 becomes 480, while
    // 470 stays and leaves the last page partly filled.
    if (t.Number_of_Patches <= 0 || t.Number_of_Patches > patches)
        t.Number_of_Patches = static_cast<std::int32_t>(patches);

    // Reading a target also changes the device: only mode 2 turns contactless measuring on, and
    // any other value turns it off.
    device.measuring.s_nContactlessMode = t.Fast_Measuring_Mode == 2 ? 1 : 0;

    // A Target_Size_X of 240 over 24 columns gives 10. Separators are not taken off, and without a
    // target size the result is 0.
    if (t.Patch_Size_X_mm < 0)
        t.Patch_Size_X_mm = t.Target_Size_X / static_cast<double>(columns);
    if (t.Patch_Size_Y_mm < 0)
        t.Patch_Size_Y_mm = t.Target_Size_Y / static_cast<double>(rows);
    if (t.Separator_Size_X_mm < 0)
        t.Separator_Size_X_mm = 0;
    if (t.Separator_Size_Y_mm < 0)
        t.Separator_Size_Y_mm = 0;

    // Comes last because the rows are allocated from the counts settled above. Its result is what
    // ParseFile returns.
    return device.InitTarget(&t);
}

} // namespace

int CZudiruvOperations::ParseFile(ZudiruvTarget* target, const char* path)
{
    if (!target)
        return 0;
    ZudiruvTarget& t = *target;
    // The record parsed is the one the next calibration works for, as long as it lives.
    Protocol.CurrentTarget = target;

    // Done before the path is looked at, so even a failed read leaves the old target's preset
    // fields overwritten and the interface texts and buttons reset.
    PresetTarget(t);
    CopyTextField(table.s_pTxt_InsertTarget, "Insert Target");
    table.s_nButton_JobDetails = 1;
    table.s_nButton_Connect = 1;
    table.s_nButton_Settings = 1;
    measuring.s_ZudiruvData.Slope_Factor = 1.0;

    // A null path builds a target from the presets alone and also resets its image section. An
    // empty path builds one too, but this function then leaves the section as it is.
    if (!path) {
        ResetImage(&t.ImageSection);
        return FinishParsedTarget(*this, t);
    }
    if (!*path)
        return FinishParsedTarget(*this, t);

    // Set before opening, so the record has its job name even when the file cannot be read.
    SetJobName(t, path);
    std::FILE* file = std::fopen(path, "r");
    if (!file) {
        // Kept at once, because later library calls may change errno before the message is built.
        const int error = errno;
        // A path containing "none.txt" that cannot be opened stands for a target without a text:
        // it gets the presets and no error is reported.
        if (std::strstr(path, "none.txt"))
            return FinishParsedTarget(*this, t);
        const char* parameters[] = {path, std::strerror(error), nullptr};
        Protocol.ReportError(kErrorOpen, kOpenText, parameters);
        return 0;
    }
    // ReadTargetText has several early returns and leaves closing to this function, so the file is
    // closed once whatever the outcome.
    const int read = ReadTargetText(*this, t, file, path);
    std::fclose(file);
    // Rows are allocated only after a complete read; a failed one was either reported there or
    // refused by ParseTargetKey.
    return read ? FinishParsedTarget(*this, t) : 0;
}
