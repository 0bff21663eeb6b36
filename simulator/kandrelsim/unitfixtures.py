"""Files a handheld unit holds after a day's work, for the tests of the program's handheld file
system: a chart job naming its reference, an M3 measurement of it as Lab and as spectral file, a
spot job and the running spot list of that job. "fsfixtures lab" gives instead a measurement of
L*a*b* alone, one of densities alone, and a spot list with a blank in a sample name and a sample
without spectrum. "fsfixtures twins" gives a 3 x 2 chart job J measured twice, first as spectra
("J-p1.spd.txt"), then as L*a*b* alone ("J-p2.txt"). "fsfixtures names" gives names the unit wrote
in UTF-8, not in its own Latin-1: a chart job "Тест.xml" and measurement "Тест-p1.txt" beside a plain
"JOB-p5.txt", and a spot list whose first sample has no spectrum and whose sample names are partly
Cyrillic, one of them longer than a measurement file holds.

The spot list has one sample a line: "dd.MM.yyyy HH:mm:ss: <name> <number> L <v>  a <v>  b <v>"
and tab-separated "SD<nm> <value>" entries; -1 marks a value the unit did not measure, and the unit
also lists 790 nm, which no 380-780 nm record can hold. One line is not a sample at all.
"""

BANDS = list(range(380, 790, 10))


def reflectance(patch, nm):
    """A smooth spectrum of its own for every patch."""
    return round(0.05 + 0.85 * (((patch * 37 + (nm - 380) // 10 * 11) % 100) / 100.0), 4)


def crlf(lines):
    return ("\r\n".join(lines) + "\r\n").encode("latin-1")


CHART_JOB = crlf([
    "<Job>",
    " <Type>eChartJob</Type>",
    " <ZudiruvTarget>Zudiruv_xy_version=4",
    "File_Format=QUENVARI - Horizontal (default)",
    "Patches_X=2",
    "Patches_Y=1",
    "Number_of_Patches=2",
    "Number_of_Pages=1",
    "Measurement_Condition=M3",
    "Reference_File_Name=References/REF.ref",
    "</ZudiruvTarget>",
    "</Job>",
])

SPOT_JOB = crlf([
    "<Job>",
    " <Type>eSpotJob</Type>",
    " <ZudiruvTarget>Zudiruv_xy_version=4",
    "Patches_X=1",
    "Patches_Y=1",
    "Number_of_Patches=1",
    "Illuminant=D65",
    "Observer=10",
    "</ZudiruvTarget>",
    "</Job>",
])

REFERENCE = crlf([
    "CGATS.17",
    "NUMBER_OF_FIELDS 5",
    "BEGIN_DATA_FORMAT",
    "SAMPLE_ID\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K",
    "END_DATA_FORMAT",
    "NUMBER_OF_SETS 2",
    "BEGIN_DATA",
    "1\t100\t0\t0\t0",
    "2\t0\t100\t0\t0",
    "END_DATA",
])


def measurement(spectral):
    info = 'QUENVARI_INFO_1 "Patches_X=2,Patches_Y=1,Number_of_Patches=2,Measurement_Condition=M3,"'
    if spectral:
        fields = "SAMPLE_ID\t" + "\t".join("SPECTRAL_%d" % nm for nm in BANDS)
        rows = ["%d\t%s" % (p + 1, "\t".join("%.4f" % reflectance(p, nm) for nm in BANDS)) for p in range(2)]
    else:
        fields = "SAMPLE_ID\tLAB_L\tLAB_A\tLAB_B"
        rows = ["1\t55.00\t-37.00\t-50.00", "2\t48.00\t74.00\t-3.00"]
    return crlf([info, "BEGIN_DATA_FORMAT", fields, "END_DATA_FORMAT", "BEGIN_DATA"] + rows + ["END_DATA"])


def spot_sample(date, name, number, lab, patch):
    entries = []
    for nm in BANDS + [790]:
        value = -1 if nm == 400 else reflectance(patch, nm)
        entries.append("SD%d %s" % (nm, value))
    return "%s: %s %d L %.2f  a %.2f  b %.2f\t%s" % (date, name, number, lab[0], lab[1], lab[2], "\t".join(entries))


def spot_list(ending):
    lines = [
        spot_sample("05.03.2024 14:07:09", "Red", 1, (45.10, 60.20, 30.30), 0),
        "this is no sample",
        spot_sample("06.03.2024 09:30:00", "Blue", 2, (30.00, 10.50, -55.25), 1),
    ]
    separator = "\r" if ending == "cr" else "\n"
    return (separator.join(lines) + separator).encode("latin-1")


def lab_measurement():
    """A chart measurement the unit took as L*a*b* alone: no spectral twin."""
    info = 'QUENVARI_INFO_1 "Patches_X=2,Patches_Y=1,Number_of_Patches=2,Measurement_Condition=M1,"'
    return crlf([info, "BEGIN_DATA_FORMAT", "SAMPLE_ID\tLAB_L\tLAB_A\tLAB_B", "END_DATA_FORMAT", "BEGIN_DATA",
                 "1\t60.00\t-20.00\t-40.00", "2\t35.50\t12.25\t8.75", "END_DATA"])


def valueless_measurement():
    """A measurement whose columns no conversion takes (densities alone)."""
    info = 'QUENVARI_INFO_1 "Patches_X=2,Patches_Y=1,Number_of_Patches=2,"'
    return crlf([info, "BEGIN_DATA_FORMAT", "SAMPLE_ID\tD_RED\tD_GREEN\tD_BLUE", "END_DATA_FORMAT", "BEGIN_DATA",
                 "1\t0.10\t1.20\t1.30", "2\t1.10\t0.20\t0.30", "END_DATA"])


def named_spot_list():
    """Four samples: a name with a blank, and one the unit read as L*a*b* alone (no SD entries)."""
    lines = [
        spot_sample("05.03.2024 14:07:09", "Red", 1, (45.10, 60.20, 30.30), 0),
        spot_sample("05.03.2024 14:08:00", "Warm Red", 2, (50.00, 55.00, 40.00), 2),
        spot_sample("05.03.2024 14:09:00", "Blue", 3, (30.00, 10.50, -55.25), 1),
        "05.03.2024 14:10:00: Pale Green 4 L 80.00  a -15.00  b 10.00",
    ]
    return ("\r\n".join(lines) + "\r\n").encode("latin-1")


def lab_files():
    """The unit after a day of L*a*b* work: "fsfixtures lab"."""
    return {
        "\\NOX\\CHART\\TEMPLATE\\JOB1.xml": CHART_JOB,
        "\\NOX\\CHART\\REFERENCES\\REF.ref": REFERENCE,
        "\\NOX\\CHART\\MEASUREMENTS\\LAB-p1.txt": lab_measurement(),
        "\\NOX\\CHART\\MEASUREMENTS\\DENS-p1.txt": valueless_measurement(),
        "\\NOX\\SPOT\\TEMPLATE\\JOB.xml": SPOT_JOB,
        "\\NOX\\SPOT\\MEASUREMENTS\\JOB-p3.TMP": named_spot_list(),
    }


def utf8_name(text):
    """A name as a unit that writes UTF-8 holds it: its bytes, one character each on the unit's Latin-1 side."""
    return text.encode("utf-8").decode("latin-1")


def chart_job(columns, rows):
    return crlf([
        "<Job>",
        " <Type>eChartJob</Type>",
        " <ZudiruvTarget>Zudiruv_xy_version=4",
        "File_Format=QUENVARI - Horizontal (default)",
        "Patches_X=%d" % columns,
        "Patches_Y=%d" % rows,
        "Number_of_Patches=%d" % (columns * rows),
        "Number_of_Pages=1",
        "Measurement_Condition=M0",
        "</ZudiruvTarget>",
        "</Job>",
    ])


TWIN_LAB = [(91.5, -0.5, 3.0), (55.0, -37.0, -50.0), (48.0, 74.0, -3.0),
            (89.0, -5.0, 93.0), (20.5, 1.25, -0.75), (62.0, 10.0, -20.0)]


def twin_files():
    """Chart job J (3 x 2): J-p1 measured as spectra, J-p2 as L*a*b* alone."""
    info = 'QUENVARI_INFO_1 "Patches_X=3,Patches_Y=2,Number_of_Patches=6,Measurement_Condition=M0,"'
    spectral = crlf([info, "BEGIN_DATA_FORMAT", "SAMPLE_ID\t" + "\t".join("SPECTRAL_%d" % nm for nm in BANDS),
                     "END_DATA_FORMAT", "BEGIN_DATA"]
                    + ["%d\t%s" % (p + 1, "\t".join("%.4f" % reflectance(p, nm) for nm in BANDS)) for p in range(6)]
                    + ["END_DATA"])
    lab = crlf([info, "BEGIN_DATA_FORMAT", "SAMPLE_ID\tLAB_L\tLAB_A\tLAB_B", "END_DATA_FORMAT", "BEGIN_DATA"]
               + ["%d\t%.2f\t%.2f\t%.2f" % ((p + 1,) + TWIN_LAB[p]) for p in range(6)] + ["END_DATA"])
    return {
        "\\NOX\\CHART\\TEMPLATE\\J.xml": chart_job(3, 2),
        "\\NOX\\CHART\\MEASUREMENTS\\J-p1.spd.txt": spectral,
        "\\NOX\\CHART\\MEASUREMENTS\\J-p2.txt": lab,
    }


def utf8_spot_list():
    """A Lab-only sample first, then spectral ones; Cyrillic names in UTF-8, the last longer than 19 bytes."""
    lines = [
        "05.03.2024 14:10:00: Pale Green 1 L 80.00  a -15.00  b 10.00",
        spot_sample("05.03.2024 14:11:00", utf8_name("Красный"), 2, (45.10, 60.20, 30.30), 0),
        spot_sample("05.03.2024 14:12:00", "Blue", 3, (30.00, 10.50, -55.25), 1),
        spot_sample("05.03.2024 14:13:00", "Cyan_1", 4, (55.00, -37.00, -50.00), 2),
        spot_sample("05.03.2024 14:14:00", utf8_name("Тёмно-красный"), 5, (35.00, 50.00, 20.00), 3),
    ]
    return ("\r\n".join(lines) + "\r\n").encode("latin-1")


def name_files():
    """Names the unit wrote in UTF-8: "fsfixtures names"."""
    return {
        "\\NOX\\CHART\\TEMPLATE\\JOB1.xml": CHART_JOB,
        "\\NOX\\CHART\\REFERENCES\\REF.ref": REFERENCE,
        "\\NOX\\CHART\\TEMPLATE\\" + utf8_name("Тест.xml"): CHART_JOB,
        "\\NOX\\CHART\\MEASUREMENTS\\" + utf8_name("Тест-p1.txt"): lab_measurement(),
        "\\NOX\\CHART\\MEASUREMENTS\\JOB-p5.txt": lab_measurement(),
        "\\NOX\\SPOT\\TEMPLATE\\JOB.xml": SPOT_JOB,
        "\\NOX\\SPOT\\MEASUREMENTS\\JOB-p4.TMP": utf8_spot_list(),
    }


def cromanet_files():
    """A chart measurement laid out for DuPont Cromanet CS, whose file is written after a reference chart
    the measurement names none of: "fsfixtures cromanet"."""
    info = 'QUENVARI_INFO_1 "File_Format=DuPont Cromanet CS,Patches_X=2,Patches_Y=1,Number_of_Patches=2,"'
    spectral = crlf([info, "BEGIN_DATA_FORMAT", "SAMPLE_ID\t" + "\t".join("SPECTRAL_%d" % nm for nm in BANDS),
                     "END_DATA_FORMAT", "BEGIN_DATA"]
                    + ["%d\t%s" % (p + 1, "\t".join("%.4f" % reflectance(p, nm) for nm in BANDS)) for p in range(2)]
                    + ["END_DATA"])
    return {"\\NOX\\CHART\\MEASUREMENTS\\CLB-p1.spd.txt": spectral}


def files(ending):
    if ending == "cromanet":
        return cromanet_files()
    if ending == "lab":
        return lab_files()
    if ending == "twins":
        return twin_files()
    if ending == "names":
        return name_files()
    return {
        "\\NOX\\CHART\\TEMPLATE\\JOB1.xml": CHART_JOB,
        "\\NOX\\CHART\\REFERENCES\\REF.ref": REFERENCE,
        "\\NOX\\CHART\\MEASUREMENTS\\JOB-p1.txt": measurement(False),
        "\\NOX\\CHART\\MEASUREMENTS\\JOB-p1.spd.txt": measurement(True),
        "\\NOX\\SPOT\\TEMPLATE\\JOB.xml": SPOT_JOB,
        "\\NOX\\SPOT\\MEASUREMENTS\\JOB-p2.TMP": spot_list(ending),
    }
