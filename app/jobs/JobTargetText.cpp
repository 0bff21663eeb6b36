// The target text block of a version-4 job file: written from the job's record, read back
// through the job-file reader's target parse.
#include "jobs/Job.h"
#include "jobs/JobTargetHeader.h"
#include "foundation/RecordText.h"
#include "jobcore/JobTargetRecord.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "kandrel/library.h"
#include "kandrel/settings.h"
#include "kandrel/target.h"

namespace {

// A name of one of the library's tables; an index outside it names the table's first entry.
template <std::size_t N>
QString tableName(const char* const (&table)[N], int index)
{
    return QString::fromLatin1(table[index >= 0 && std::size_t(index) < N ? index : 0]);
}

// Whole millimetres as the format's "%i" of a truncated double, held inside the int range.
int truncatedMm(double value)
{
    // NaN is the one double that differs from itself. It would fail both range tests below and
    // reach the cast, whose result is undefined for it, so it becomes 0 here.
    if (!(value == value))
        return 0;
    // Casting a double outside the int range is undefined, so both ends are held before the cast:
    // 3e9 gives 2147483647, while 12.9 is simply cut to 12 and -12.9 to -12.
    if (value >= 2147483647.0)
        return 2147483647;
    // The lowest int is spelled as a difference because 2147483648 itself does not fit an int
    // before the minus sign is applied.
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return int(value);
}

// Joins what stood around a line break instead of cutting there as firstLine does: "a\r\nb"
// becomes "ab".
std::string singleLine(std::string text)
{
    std::erase(text, '\r');
    std::erase(text, '\n');
    return text;
}

// A value never carries a line end into the text: it would start a key of its own.
QString firstLine(const QString& value)
{
    // Stops at the first CR or LF and drops the rest: "M0\nPos1=5" gives "M0". A value without a
    // line break comes back whole, an empty one empty.
    qsizetype end = 0;
    while (end < value.size() && value[end] != '\r' && value[end] != '\n')
        ++end;
    return value.first(end);
}

// Builds the block one line at a time, in the order of the calls. Numbers and texts both end in
// the QString form of add, so firstLine is applied in one place; keys and bare lines are written
// as given and must not hold a line break themselves.
class TargetLines {
public:
    void add(const char* key, int value) { add(key, QString::number(value)); }
    void add(const char* key, const QString& value)
    {
        text_ += QLatin1String(key) + '=' + firstLine(value) + '\n';
    }
    // QString::number ignores the user's locale, so the decimal sign stays a point: 1.0 with three
    // decimals gives "1.000".
    void fixed(const char* key, double value, int decimals) { add(key, QString::number(value, 'f', decimals)); }
    void bare(const char* line) { text_ += QLatin1String(line) + '\n'; }
    QString text() const { return text_; }

private:
    QString text_;
};

} // namespace

// Writes the record as "key=value" lines. The job must have a record, as it is used without a
// check. Calling this can change that record: an empty File_Format or Ignore_TargetLines is filled
// in place, so record and text agree afterwards.
QString Job::targetToText()
{
    ZudiruvTarget& t = *target;
    // Compared in lower case, so any spelling of the name counts. This comes before the defaults
    // are filled in, so such a job gets an empty text and its record stays untouched.
    if (Utils::ReadRecordText(t.File_Format).toLower() == QLatin1String("smi_group"))
        return {};
    if (!t.File_Format[0])
        Utils::WriteRecordText(t.File_Format, QStringLiteral("QUENVARI - Horizontal (default)"));
    if (!t.Ignore_TargetLines[0])
        Utils::WriteRecordText(t.Ignore_TargetLines, QStringLiteral("P1L0T0R0B0F1"));
    // The slope factor comes from the device library's current data, not from the job's record;
    // without such data the text says 1.000.
    const ZudiruvData* current = Zudiruv_Get_s_ZudiruvData();
    const double slopeFactor = current ? current->Slope_Factor : 1.0;

    TargetLines w;
    // jobcore::parseTargetText looks for this key and hands the text to the library only if its
    // number is not 0. A record with version 0 therefore gives a text that is refused when read
    // back.
    w.add("Zudiruv_xy_version", t.Zudiruv_xy_version);
    w.add("File_Format", Utils::ReadRecordText(t.File_Format));
    w.add("Patches_X", t.Patches_X);
    w.add("Patches_Y", t.Patches_Y);
    w.add("Number_of_Patches", t.Number_of_Patches);
    w.add("Number_of_Pages", t.Number_of_Pages);
    w.add("Target_Size_X", truncatedMm(t.Target_Size_X));
    w.add("Target_Size_Y", truncatedMm(t.Target_Size_Y));
    // The measuring mode is a line of its own without "=": mode 1 gives "MR", every other value
    // "MT".
    w.bare(measuringMode == 1 ? "MR" : "MT");
    // These three go into the text as names from the library's tables, not as the indexes the
    // record holds.
    w.add("Illuminant", tableName(s_pIlluminant, t.Illuminant));
    w.add("Observer", tableName(s_pObserver, t.Observer));
    w.add("Density", tableName(s_pDensityName, t.Density));
    w.add("Save_Spectral", t.Save_Spectral);
    w.add("Save_Lab", t.Save_Lab);
    w.add("Save_XYZ", t.Save_XYZ);
    w.add("Save_Density", t.Save_Density);
    w.add("Save_CxF", t.Save_CxF);
    w.add("Fast_Measuring_Mode", t.Fast_Measuring_Mode);
    w.add("Use_AutoPositioning", t.Use_AutoPositioning);
    w.add("Use_AutoRecognition", t.Use_AutoRecognition);
    w.add("Use_AutoPositioning_Lines", t.Use_AutoPositioning_Lines);
    w.add("Run_Profiler", t.Run_Profiler);
    w.add("Cloud_Connection", t.Cloud_Connection);
    w.add("Reference_File_Name", Utils::ReadRecordText(t.Reference_File_Name));
    w.add("Quality_Control", t.Quality_Control);
    w.add("Control_Reference_File", Utils::ReadRecordText(t.Control_Reference_File));
    w.add("Control_Settings_File", Utils::ReadRecordText(t.Control_Settings_File));
    w.add("Profile_File_Name", Utils::ReadRecordText(t.Profile_File_Name));
    w.add("Target_Image_Preview", Utils::ReadRecordText(t.Target_Image_Preview));
    w.add("Spot_Measurement_Mode", t.Spot_Measurement_Mode);
    w.add("Spot_Measurement", t.Spot_Measurement);
    w.add("Display_Values", t.Display_Values);
    w.add("Number_of_Measurements_per_Patch_y", t.Number_of_Measurements_per_Patch_y);
    w.add("Distance_of_Measurements_per_Patch_y", t.Distance_of_Measurements_per_Patch_y);
    w.add("Number_of_Measurements_per_Patch_x", t.Number_of_Measurements_per_Patch_x);
    w.add("Distance_of_Measurements_per_Patch_x", t.Distance_of_Measurements_per_Patch_x);
    w.add("Average_Method", t.Average_Method);
    w.add("Target_Header_Size", t.Target_Header_Size);
    w.add("AutoPositioning_Mode", t.AutoPositioning_Mode);
    w.add("Continuous_Measurement_Mode", t.Continuous_Measurement_Mode);
    w.add("Continuous_Measurement_Page", t.Continuous_Measurement_Page);
    w.add("Save_Continuous_Measurement", t.Save_Continuous_Measurement);
    w.add("Continuous_Measurement_Delay", t.Continuous_Measurement_Delay);
    w.add("CF_Option", t.CF_Option);
    w.add("Calibration_Frequency", t.Calibration_Frequency);
    w.add("Measuring_Aperture", t.Measuring_Aperture);
    w.fixed("Slope_Factor", slopeFactor, 3);
    w.add("Job_protection", t.Job_protection);
    // Three_Conditions equal to 1 overrides the single condition. Otherwise the number follows the
    // "M", so a Measurement_Condition of 2 gives "M2".
    w.add("Measurement_Condition", t.Three_Conditions == 1 ? QStringLiteral("M0,M1,M2")
                                                           : QStringLiteral("M%1").arg(t.Measurement_Condition));
    // Zero or a negative number leaves the key out altogether.
    if (t.Reference_Patch > 0)
        w.add("Reference_Patch", t.Reference_Patch);
    // The extension is written only together with a name; a record that holds just an extension
    // writes neither key.
    if (t.Output_File_Name[0]) {
        w.add("Output_File_Name", Utils::ReadRecordText(t.Output_File_Name));
        if (t.Output_File_Name_Ext[0])
            w.add("Output_File_Name_Ext", Utils::ReadRecordText(t.Output_File_Name_Ext));
    }
    if (t.Last_Storage_Path[0])
        w.add("Last_Storage_Path", Utils::ReadRecordText(t.Last_Storage_Path));
    w.add("Translucency_Mode", t.Translucency_Mode);
    w.add("Translucency_IntTime", t.Translucency_IntTime);
    w.add("Save_Debug", t.Save_Debug);
    // Sizes are rounded to two decimals, so 7.126 is written as "7.13" and a job read back from
    // its text can differ slightly from its record.
    w.fixed("Patch_Size_X_mm", t.Patch_Size_X_mm, 2);
    w.fixed("Patch_Size_Y_mm", t.Patch_Size_Y_mm, 2);
    w.fixed("Separator_Size_X_mm", t.Separator_Size_X_mm, 2);
    w.fixed("Separator_Size_Y_mm", t.Separator_Size_Y_mm, 2);
    w.add("Target_Type", t.Target_Type);
    w.add("Ignore_TargetLines", Utils::ReadRecordText(t.Ignore_TargetLines));
    w.add("Use_QrCode", t.Use_QrCode);
    w.add("AutoposLinesInverted", t.AutoposLinesInverted);
    w.add("CustomTextInOutputFile", Utils::ReadRecordText(t.CustomTextInOutputFile));
    w.add("Transmission_Workflow", t.Transmission_Workflow);
    w.add("Light_Box_Illumination", Utils::ReadRecordText(t.Light_Box_Illumination));
    w.add("Substrate_Zudiruv", Utils::ReadRecordText(t.Substrate_Zudiruv));
    // The taught corners, so that a job read back from its file (the wizards reload their job through
    // a temporary file) still knows where its chart lies. The reader completes the fourth corner.
    if (std::any_of(std::begin(t.Corner_X), std::end(t.Corner_X), [](int v) { return v != 0; }) ||
        std::any_of(std::begin(t.Corner_Y), std::end(t.Corner_Y), [](int v) { return v != 0; })) {
        // Corners that are all zero count as not taught and give no line. The number is part of
        // the key: with Pos_Number 2 the line is "Pos2=" followed by x and y of the first three
        // corners in turn.
        const QString key = QStringLiteral("Pos%1").arg(t.Pos_Number);
        w.add(key.toLatin1().constData(), QStringLiteral("%1,%2,%3,%4,%5,%6")
                                              .arg(t.Corner_X[0]).arg(t.Corner_Y[0]).arg(t.Corner_X[1])
                                              .arg(t.Corner_Y[1]).arg(t.Corner_X[2]).arg(t.Corner_Y[2]));
    }
    return w.text();
}

std::string jobTargetHeader(const jobcore::Properties& properties)
{
    std::string header;
    for (const auto& [name, value] : properties) {
        // Cleaned once and used for both tags, so that the opening and closing names match.
        const std::string propertyName = singleLine(name);
        header += '<' + propertyName + '>' + singleLine(value) + "</" + propertyName + ">\n";
    }
    return header;
}

// Puts the properties as header lines above the text and lets jobcore parse both as one. The pairs
// keep their order and repeated names.
ZudiruvTarget* Job::parseTargetText(const QString& text, const QList<Property>& properties)
{
    jobcore::Properties header;
    for (const Property& p : properties)
        header.emplace_back(p.first.toStdString(), p.second.toStdString());
    // A refused text still comes back with a record, so a null one means only that memory ran out.
    jobcore::ParsedTarget parsed = jobcore::parseTargetText(jobTargetHeader(header), text.toStdString());
    if (!parsed.record)
        throw std::bad_alloc();
    // The caller owns the record from here on. Its row tables were already freed and their
    // pointers cleared by releaseRows.
    return parsed.record.release();
}
