#!/usr/bin/python3
"""Reads a target record and a patch record dumped by record_dump at the stored offsets and
compares every named field with the value the dumper put there.

usage: record_layout.py <record_dump executable>

The offsets below are the stored layout, written down here on their own so that a mistake in
the C header cannot hide behind the same mistake in the check.
"""
import pathlib
import struct
import subprocess
import sys
import tempfile

# name: (offset, struct format of one element, element count or text width)
TARGET = {
    "Corner_X": (0, "i", 4), "Corner_Y": (16, "i", 4), "Patches_X": (32, "i", 1),
    "Patches_Y": (36, "i", 1), "Number_of_Patches": (40, "i", 1), "Number_of_Pages": (44, "i", 1),
    "Current_Page": (48, "i", 1), "Target_Size_X": (56, "d", 1), "Target_Size_Y": (64, "d", 1),
    "Density": (72, "i", 1), "File_Format": (76, "s", 300), "Use_AutoPositioning": (376, "i", 1),
    "Use_AutoRecognition": (380, "i", 1), "Fast_Measuring_Mode": (384, "i", 1),
    "Output_File_Name": (388, "s", 512), "Pos_Number": (900, "i", 1), "Save_Spectral": (904, "i", 1),
    "Save_Lab": (908, "i", 1), "Save_XYZ": (912, "i", 1), "Save_Density": (916, "i", 1),
    "Save_CxF": (920, "i", 1), "Row_Table": (928, "Q", 1), "Originator_Line": (936, "s", 300),
    "Output_File_Name_Ext": (1236, "s", 30), "Last_Storage_Path": (1266, "s", 514),
    "Illuminant": (1780, "i", 1), "Observer": (1784, "i", 1), "AutoPositioning_Mode": (1788, "i", 1),
    "Target_Header_Size": (1792, "i", 1), "Target_Border_Size_X": (1800, "d", 1),
    "Target_Border_Size_Y": (1808, "d", 1), "Target_Border_Distance_X": (1816, "d", 1),
    "Target_Border_Distance_Y": (1824, "d", 1), "Heap": (1832, "Q", 1), "Alloc_Columns": (1840, "i", 1),
    "Alloc_Rows": (1844, "i", 1), "Alloc_Pages": (1848, "i", 1), "Alloc_Patches": (1852, "i", 1),
    "Log_File_Name": (1856, "s", 300), "Reference_File_Name": (2156, "s", 300),
    "Profile_File_Name": (2456, "s", 300), "Run_Profiler": (2756, "i", 1), "Cloud_Connection": (2760, "i", 1),
    "Line_Order_Natural": (2764, "i", 1), "Target_Image_Preview": (2768, "s", 300),
    "Spot_Measurement": (3068, "i", 1), "Display_Values": (3072, "i", 1), "LaserPointer": (3076, "i", 1),
    "Line_Statistics": (3080, "i", 7), "Save_Debug": (3108, "i", 1),
    "Number_of_Measurements_per_Patch_x": (3112, "i", 1), "Distance_of_Measurements_per_Patch_x": (3116, "i", 1),
    "Average_Method": (3120, "i", 1), "Calibration_Mode": (3124, "i", 1), "Calibration_Frequency": (3128, "i", 1),
    "Measuring_Aperture": (3132, "i", 1), "Aperture_mm": (3136, "d", 1), "Instrument_Info": (3144, "s", 500),
    "Info_0": (3644, "s", 500), "Job_Text": (4144, "s", 3000), "Hexagon_Patch": (7152, "i", 1),
    "Number_of_Measurements_per_Patch_y": (7156, "i", 1), "Distance_of_Measurements_per_Patch_y": (7160, "i", 1),
    "Spot_Measurement_Mode": (7164, "i", 1), "Job_protection": (7168, "i", 1), "Current_Row": (7172, "i", 1),
    "Quality_Control": (7176, "i", 1), "Control_Reference_File": (7180, "s", 300),
    "Control_Settings_File": (7480, "s", 300), "Measurement_Condition": (7780, "i", 1),
    "densityHalfStep": (7784, "i", 1),
    "Created_Text": (7788, "s", 100), "Temperature_Text": (7888, "s", 30), "Humidity_Text": (7918, "s", 30),
    "CF_Option": (7948, "i", 1), "Continuous_Measurement_Mode": (7952, "i", 1),
    "Continuous_Measurement_Delay": (7956, "i", 1), "Save_Continuous_Measurement": (7960, "i", 1),
    "Reference_Patch": (7964, "i", 1), "Translucency_Mode": (7968, "i", 1), "Translucency_IntTime": (7972, "i", 1),
    "Named_Samples": (7976, "i", 1), "Positions_Valid": (7980, "i", 1), "Patch_Positions": (7984, "Q", 1),
    "Patch_Position_Count": (7992, "i", 1), "Autopos_Result_Text": (7996, "s", 300),
    "Autopos_Result_Code": (8296, "i", 1), "Patch_Size_X_mm": (8304, "d", 1), "Patch_Size_Y_mm": (8312, "d", 1),
    "Separator_Size_X_mm": (8320, "d", 1), "Separator_Size_Y_mm": (8328, "d", 1), "Job_Name": (8336, "s", 256),
    "Reflection": (8592, "i", 1), "Continuous_Measurement_Page": (8596, "i", 1), "Target_Type": (8600, "i", 1),
    "Zudiruv_xy_version": (8604, "i", 1), "Three_Conditions": (8608, "i", 1), "Created_Iso": (8612, "s", 26),
    "Image_QR_Text": (8638, "s", 4298), "Use_AutoPositioning_Lines": (12936, "i", 1),
    "Image_Section": (12944, "B", 1000), "Ignore_TargetLines": (14968, "s", 300), "Use_QrCode": (15268, "i", 1),
    "QR_Code_Text": (15272, "s", 4300), "AutoposLinesInverted": (19572, "i", 1),
    "CustomTextInOutputFile": (19576, "s", 300), "Transmission_Workflow": (19876, "i", 1),
    "Light_Box_Illumination": (19880, "s", 400), "Substrate_Zudiruv": (20280, "s", 400),
    "Patch_Size_Warning": (20680, "i", 1),
}
PATCH = {
    "XYZ": (0, "d", 3), "xyz": (24, "d", 3), "Lab_L": (48, "d", 1), "Luv_u": (56, "d", 1),
    "Luv_v": (64, "d", 1), "Lab_a": (72, "d", 1), "Lab_b": (80, "d", 1), "LCh_C": (88, "d", 1),
    "LCh_h": (96, "d", 1), "Ref_L": (152, "d", 1), "Ref_a": (176, "d", 1), "Ref_b": (184, "d", 1),
    "Delta_E": (192, "d", 1), "Density_A": (208, "d", 3), "Density_M": (232, "d", 3),
    "Density_T": (256, "d", 3), "Density_Vis": (280, "d", 1), "Raw_Counts": (1328, "I", 256),
    "Counts_10nm": (2504, "i", 41), "Spectrum": (2976, "d", 41), "White_10nm": (3616, "d", 41),
    "Dark_Counts": (4752, "I", 256), "Measured": (5776, "i", 1), "Slope_Factor": (5784, "d", 1),
    "White_Counts": (6816, "I", 256), "Density_E": (7840, "d", 3), "Sample_Name": (7872, "s", 20),
    "Measure_Time": (7892, "i", 1), "Position_X": (7896, "i", 1), "Position_Y": (7900, "i", 1),
    "Density_I": (15088, "d", 3),
}
SIZES = {"ZudiruvTarget": 20688, "ZudiruvData": 15120}
TABLES = {"ZudiruvTarget": TARGET, "ZudiruvData": PATCH}


def read_field(data, table, field):
    name, index = field, 0
    if field.endswith("]"):
        name, index = field[:-1].split("[")
        index = int(index)
    offset, fmt, count = table[name]
    if fmt == "s":
        raw = data[offset:offset + count]
        assert raw[-1] == 0, f"{name} is not NUL-terminated within its {count} bytes"
        return raw.split(b"\0", 1)[0].decode("latin-1")
    if index < 0:
        index += count
    assert 0 <= index < count
    width = struct.calcsize("<" + fmt)
    return struct.unpack_from("<" + fmt, data, offset + index * width)[0]


def main():
    dumper = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([dumper, folder], check=True)
        files = {"ZudiruvTarget": pathlib.Path(folder, "target.bin").read_bytes(),
                 "ZudiruvData": pathlib.Path(folder, "patch.bin").read_bytes()}
        manifest = pathlib.Path(folder, "manifest.txt").read_text().splitlines()
    failures = []
    for record, size in SIZES.items():
        if len(files[record]) != size:
            failures.append(f"{record}: {len(files[record])} bytes, not {size}")
    seen = {"ZudiruvTarget": set(), "ZudiruvData": set()}
    for line in manifest:
        record, field, kind, value = line.split(" ", 3)
        seen[record].add(field.split("[")[0])
        got = read_field(files[record], TABLES[record], field)
        want = {"int": int, "slot": int, "real": float, "text": str}[kind](value)
        if got != want:
            failures.append(f"{record}.{field}: read {got!r}, dumped {want!r}")
    for record, table in TABLES.items():
        missing = sorted(set(table) - seen[record])
        if missing:
            failures.append(f"{record}: fields not dumped: {', '.join(missing)}")
    for failure in failures:
        print(failure)
    checked = len(manifest)
    print(f"{checked} values checked, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
