// Writes a target record and a patch record with a distinct value in every named field, and a
// manifest "record field kind value" per line, for the independent layout check.
#include "kandrel/records.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <string>

namespace {

// The helpers below write here, so main opens it before the first field is filled.
std::ofstream manifest;
// One sequence runs through both records and all kinds of field, so a value read at a wrong offset
// points to the field it belongs to.
int counter = 1000;

// F is taken from the field, so one helper fits integers of different widths. The manifest gets
// the slot after the cast, not the counter, and so states what a narrow field really holds.
template <typename F>
void Int(const char* record, const char* field, F& slot)
{
    slot = static_cast<F>(counter++);
    manifest << record << ' ' << field << " int " << static_cast<long long>(slot) << '\n';
}

// The quarter is exact in binary, and 17 significant digits bring a double back unchanged from its
// text. The reference binds to a double only, so a field of another type does not compile.
void Real(const char* record, const char* field, double& slot)
{
    slot = counter++ + 0.25;
    manifest << record << ' ' << field << " real " << std::setprecision(17) << slot << '\n';
}

// N comes from the field's type, so a pointer does not compile. Clearing the whole array first
// ends the text and leaves known bytes behind it. The array must have room for the value: "T1012"
// takes five characters and the terminator.
template <std::size_t N>
void Text(const char* record, const char* field, char (&slot)[N])
{
    const std::string value = "T" + std::to_string(counter++);
    std::memset(slot, 0, N);
    std::memcpy(slot, value.data(), value.size());
    manifest << record << ' ' << field << " text " << value << '\n';
}

// First and last element of an array field.
#define ARRAY(kind, record, field, slot)                                                  \
    do {                                                                                  \
        kind(record, field "[0]", (slot)[0]);                                              \
        kind(record, field "[-1]", (slot)[sizeof(slot) / sizeof((slot)[0]) - 1]);          \
    } while (0)

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: record_dump <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    manifest.open(folder + "/manifest.txt");
    // Static storage starts as zeros, padding included, so bytes that no helper fills are zero in
    // the dump.
    static ZudiruvTarget t;
    static ZudiruvData d;
    const char* T = "ZudiruvTarget";
    const char* D = "ZudiruvData";

    // Only the two ends are filled, 1000 in the first element and 1001 in the last, which pins
    // down where the array starts and how long it is.
    ARRAY(Int, T, "Corner_X", t.Corner_X);
    ARRAY(Int, T, "Corner_Y", t.Corner_Y);
// The member's own name becomes the manifest name, so the two cannot drift apart.
#define I(field) Int(T, #field, t.field)
#define R(field) Real(T, #field, t.field)
#define S(field) Text(T, #field, t.field)
    // The corners used 1000 to 1003, so Patches_X gets 1004; further on, Target_Size_X gets
    // 1009.25 and File_Format "T1012".
    I(Patches_X); I(Patches_Y); I(Number_of_Patches); I(Number_of_Pages); I(Current_Page);
    R(Target_Size_X); R(Target_Size_Y); I(Density); S(File_Format); I(Use_AutoPositioning);
    I(Use_AutoRecognition); I(Fast_Measuring_Mode); S(Output_File_Name); I(Pos_Number);
    I(Save_Spectral); I(Save_Lab); I(Save_XYZ); I(Save_Density); I(Save_CxF);
    S(Originator_Line); S(Output_File_Name_Ext); S(Last_Storage_Path); I(Illuminant); I(Observer);
    I(AutoPositioning_Mode); I(Target_Header_Size); R(Target_Border_Size_X); R(Target_Border_Size_Y);
    R(Target_Border_Distance_X); R(Target_Border_Distance_Y); I(Alloc_Columns); I(Alloc_Rows);
    I(Alloc_Pages); I(Alloc_Patches); S(Log_File_Name); S(Reference_File_Name); S(Profile_File_Name);
    I(Run_Profiler); I(Cloud_Connection); I(Line_Order_Natural); S(Target_Image_Preview);
    I(Spot_Measurement); I(Display_Values); I(LaserPointer);
    ARRAY(Int, T, "Line_Statistics", t.Line_Statistics);
    I(Save_Debug); I(Number_of_Measurements_per_Patch_x); I(Distance_of_Measurements_per_Patch_x);
    I(Average_Method); I(Calibration_Mode); I(Calibration_Frequency); I(Measuring_Aperture);
    R(Aperture_mm); S(Instrument_Info); S(Info_0); S(Job_Text); I(Hexagon_Patch);
    I(Number_of_Measurements_per_Patch_y); I(Distance_of_Measurements_per_Patch_y);
    I(Spot_Measurement_Mode); I(Job_protection); I(Current_Row); I(Quality_Control);
    S(Control_Reference_File); S(Control_Settings_File); I(Measurement_Condition); I(densityHalfStep); S(Created_Text);
    S(Temperature_Text); S(Humidity_Text); I(CF_Option); I(Continuous_Measurement_Mode);
    I(Continuous_Measurement_Delay); I(Save_Continuous_Measurement); I(Reference_Patch);
    I(Translucency_Mode); I(Translucency_IntTime); I(Named_Samples); I(Positions_Valid);
    I(Patch_Position_Count); S(Autopos_Result_Text); I(Autopos_Result_Code); R(Patch_Size_X_mm);
    R(Patch_Size_Y_mm); R(Separator_Size_X_mm); R(Separator_Size_Y_mm); S(Job_Name); I(Reflection);
    I(Continuous_Measurement_Page); I(Target_Type); I(Zudiruv_xy_version); I(Three_Conditions);
    S(Created_Iso); S(Image_QR_Text); I(Use_AutoPositioning_Lines);
    ARRAY(Int, T, "Image_Section", t.Image_Section);
    S(Ignore_TargetLines); I(Use_QrCode); S(QR_Code_Text); I(AutoposLinesInverted);
    S(CustomTextInOutputFile); I(Transmission_Workflow); S(Light_Box_Illumination);
    S(Substrate_Zudiruv); I(Patch_Size_Warning);
#undef I
#undef R
#undef S
    // Made-up addresses, dumped as bytes and not followed. Within one slot all bytes differ, so a
    // shifted read shows. The manifest lists them in decimal.
    t.Row_Table = reinterpret_cast<ZudiruvData**>(0x1122334455667788);
    t.Heap = reinterpret_cast<void*>(0x2233445566778899);
    t.Patch_Positions = reinterpret_cast<ZudiruvPatchPosition*>(0x33445566778899AA);
    manifest << T << " Row_Table slot " << 0x1122334455667788 << '\n';
    manifest << T << " Heap slot " << 0x2233445566778899 << '\n';
    manifest << T << " Patch_Positions slot " << 0x33445566778899AA << '\n';

// The macros now fill the patch record, while the counter runs on from the target's last value.
#define I(field) Int(D, #field, d.field)
#define R(field) Real(D, #field, d.field)
    ARRAY(Real, D, "XYZ", d.XYZ);
    // This name differs from the one above only in case, so names in the manifest must be compared
    // with case.
    ARRAY(Real, D, "xyz", d.xyz);
    R(Lab_L); R(Luv_u); R(Luv_v); R(Lab_a); R(Lab_b); R(LCh_C); R(LCh_h); R(Ref_L); R(Ref_a); R(Ref_b);
    R(Delta_E);
    ARRAY(Real, D, "Density_A", d.Density_A);
    ARRAY(Real, D, "Density_M", d.Density_M);
    ARRAY(Real, D, "Density_T", d.Density_T);
    R(Density_Vis);
    ARRAY(Int, D, "Raw_Counts", d.Raw_Counts);
    ARRAY(Int, D, "Counts_10nm", d.Counts_10nm);
    ARRAY(Real, D, "Spectrum", d.Spectrum);
    ARRAY(Real, D, "White_10nm", d.White_10nm);
    ARRAY(Int, D, "Dark_Counts", d.Dark_Counts);
    I(Measured); R(Slope_Factor);
    ARRAY(Int, D, "White_Counts", d.White_Counts);
    ARRAY(Real, D, "Density_E", d.Density_E);
    Text(D, "Sample_Name", d.Sample_Name);
    I(Measure_Time); I(Position_X); I(Position_Y);
    ARRAY(Real, D, "Density_I", d.Density_I);
#undef I
#undef R

    std::ofstream(folder + "/target.bin", std::ios::binary).write(reinterpret_cast<const char*>(&t), sizeof t);
    std::ofstream(folder + "/patch.bin", std::ios::binary).write(reinterpret_cast<const char*>(&d), sizeof d);
    // A failed open stays set in the stream, so a manifest that could not be opened gives 1 here;
    // 2 is kept for wrong arguments.
    return manifest.good() ? 0 : 1;
}
