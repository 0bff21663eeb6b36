#!/usr/bin/python3
"""Runs the report library through tests/support/vltreport on fixture runs and checks each report
independently: the schema, the averages and maxima recomputed with python3-colormath, the verdict
of the fixed rules, the FOGRA PSD 2022 elements and one measurement per patch.

usage: vltreport_runs.py <vltreport> <schema> <fixture folder>
"""
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

import numpy

if not hasattr(numpy, "asscalar"):  # colormath 3.0 predates its removal
    numpy.asscalar = lambda a: a.item()
from colormath.color_diff import delta_e_cie1976, delta_e_cie2000, delta_e_cmc
from colormath.color_objects import LabColor



def delta_e_94_symmetric(a, b):
    """ΔE94 with the geometric mean of both chromas and the weights 0.048 and 0.014, as Little CMS
    defines it (colormath weights by the first colour's chroma, which is another formula)."""
    import math
    c1, c2 = math.hypot(a.lab_a, a.lab_b), math.hypot(b.lab_a, b.lab_b)
    dl, dc = a.lab_l - b.lab_l, c1 - c2
    de = delta_e_cie1976(a, b)
    dh2 = max(0.0, de * de - dl * dl - dc * dc)
    c12 = math.sqrt(c1 * c2)
    sc, sh = 1 + 0.048 * c12, 1 + 0.014 * c12
    return math.sqrt(dl * dl + (dc / sc) ** 2 + dh2 / (sh * sh))


FORMULAS = {
    0: delta_e_cie1976,
    1: lambda a, b: delta_e_cmc(a, b, pl=1, pc=1),
    2: lambda a, b: delta_e_cmc(a, b, pl=2, pc=1),
    3: delta_e_94_symmetric,
    4: delta_e_cie2000,
}
ONE_DECIMAL = {"FOGRA_PSD", "FOGRA_PSD_REL", "IDEAllianceG7MasterPassFail-Targeted",
               "IDEAllianceG7MasterPassFail-Colorspace-Proof", "IDEAllianceG7MasterPassFail-Colorspace-Press",
               "FOGRA_PSD_2022", "FOGRA_PSD_2022_Side-by-Side", "FOGRA_PSD_2022_mediarelative"}
CHECKER_TYPES = {"FOGRA_PSD_2022", "FOGRA_PSD_2022_Side-by-Side", "FOGRA_PSD_2022_mediarelative",
                 "IDEAllianceG7MasterPassFail-Targeted", "IDEAllianceG7MasterPassFail-Colorspace-Proof",
                 "IDEAllianceG7MasterPassFail-Colorspace-Press"}

TARGET = """Zudiruv_xy_version=2
Patches_X=3
Patches_Y=2
Number_of_Patches=6
Number_of_Pages=1
File_Format=QUENVARI - Horizontal (default)
Reference_File_Name=References/Strip.ref
"""


def lab_rows_of_cgats(path):
    text = pathlib.Path(path).read_text()
    rows = text.split("BEGIN_DATA\n")[1].split("END_DATA")[0].strip().splitlines()
    return [tuple(float(v) for v in row.split()[-3:]) for row in rows]


def lab_rows_of_cxf(path):
    ns = {"cc": "http://colorexchangeformat.com/CxF3-core"}
    root = ET.parse(path).getroot()
    rows = []
    for obj in root.iterfind(".//cc:Object", ns):
        if not obj.get("ObjectType").startswith("Target"):
            continue
        lab = obj.find(".//cc:ColorCIELab", ns)
        rows.append(tuple(float(lab.find("cc:" + k, ns).text) for k in ("L", "A", "B")))
    return rows


def tolerance_set(types, formula, thresholds):
    body = "".join(f"  <reportType>{t}</reportType>\n" for t in types)
    body += f"  <colorDistanceFormula>{formula}</colorDistanceFormula>\n"
    body += "".join(f"  <{k}>{v:.2f}</{k}>\n" for k, v in thresholds.items())
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<!DOCTYPE boost_serialization>\n'
            '<boost_serialization signature="serialization::archive" version="7">\n'
            ' <settings class_id="0" tracking_level="0" version="1">\n' + body + " </settings>\n</boost_serialization>\n")


# The criteria without a checker and their thresholds; a threshold the set does not name is 1000.
CRITERION_THRESHOLDS = {"AverageTotal": "averageTotalError", "MaximumTotal": "maximumTotalError",
                        "AverageGrayscale": "grayBalanceError", "Media": "paperWhiteTotalError",
                        "Primaries": "primaryColorsTotalError", "Quantile95": "deviationBest90Error",
                        "AverageWDeltaLstar": "averageWDeltaLstarError"}

# The thresholds each editor of a type without a checker lets the user set (the editors' tables).
EDITED = {
    "QUENVARI_VLT": {"averageTotalError", "maximumTotalError", "primaryColorsTotalError", "grayBalanceError",
                     "paperWhiteTotalError"},
    "FOGRA_PSD": {"averageTotalError", "maximumTotalError", "primaryColorsTotalError", "grayBalanceError",
                  "paperWhiteTotalError"},
    "FOGRA_PSD_REL": {"averageTotalError", "primaryColorsTotalError", "deviationBest90Error", "paperWhiteTotalError"},
    "IDEAllianceCW_2013": {"averageTotalError", "maximumTotalError", "primaryColorsTotalError", "grayBalanceError",
                           "grayBalanceIDEASpecialError", "paperWhiteTotalLError", "paperWhiteTotalaError",
                           "paperWhiteTotalbError"},
}
EDITED["IDEAllianceDCS_2009"] = EDITED["IDEAllianceCW_2013"]


def deciding_criteria(report_type):
    # Only these fail the report: average, maximum, primaries, paper white (not for the IDEAlliance
    # types) and grey balance.
    deciding = ["AverageTotal", "MaximumTotal", "Primaries", "AverageGrayscale"]
    if report_type not in ("IDEAllianceDCS_2009", "IDEAllianceCW_2013"):
        deciding.append("Media")
    return deciding


def criterion_value(report, name):
    # The criterion, not the media name of the same element name.
    text = next(e for e in report if e.tag == name and e.get("WithinTolerance") is not None).text
    return None if text is None else float(text)


def reaches(value, limit):
    # At or above the threshold, both as shown with two decimals; a threshold of 0 fails every value.
    return value is not None and round(value * 100) >= round(limit * 100)


def fixed_rules_verdict(report, thresholds, report_type):
    def fails(name):
        return reaches(criterion_value(report, name), thresholds.get(CRITERION_THRESHOLDS[name], 1000.0))
    return "Not Passed" if any(fails(name) for name in deciding_criteria(report_type)) else "Passed"


def criteria_problems(report, thresholds, report_type):
    # Each criterion's mark against its own value and threshold. One that decides nothing and whose
    # limit the type's editor does not set is not checked: no red mark the user cannot mend.
    problems = []
    for name, key in CRITERION_THRESHOLDS.items():
        value = criterion_value(report, name)
        if value is None:
            continue
        mark = next(e for e in report if e.tag == name and e.get("WithinTolerance") is not None).get("WithinTolerance")
        if name not in deciding_criteria(report_type) and key not in EDITED.get(report_type, {key}):
            expected = "Not calculated"
        else:
            expected = "Not Passed" if reaches(value, thresholds.get(key, 1000.0)) else "Passed"
        if mark != expected:
            problems.append(f"{name} {value} marked {mark}, not {expected}")
    return problems


def lay_out_run(tmp, fixtures, report_type, set_name, set_text):
    """A VLT folder in tmp with the fixture's reference and measurement, the tolerance set, and a job
    of the type that uses it; gives the folder, the job file and the measurement path."""
    vlt = pathlib.Path(tmp) / "VLT"
    for sub in ("Template", "Tolerances", "VLTReferences", "References", "Measurements"):
        (vlt / sub).mkdir(parents=True)
    shutil.copy(os.path.join(fixtures, "quoted-header.txt"), vlt / "VLTReferences" / "Ref.txt")
    shutil.copy(os.path.join(fixtures, "quoted-header.txt"), vlt / "References" / "Strip.ref")
    measurement = vlt / "Measurements" / "Press-20240517140322P1"
    shutil.copy(os.path.join(fixtures, "measurement.cxf"), str(measurement) + ".cxf")
    (vlt / "Tolerances" / set_name).write_text(set_text)
    job = vlt / "Template" / "Press.xml"
    job.write_text(f"<Job>\n<Type>eVLTJob</Type>\n<VLTPrinter>Printer A</VLTPrinter>\n<VLTMedia>Gloss</VLTMedia>\n"
                   f"<VLTReportType>{report_type}</VLTReportType>\n<VLTSettingsFile>Tolerances/{set_name}</VLTSettingsFile>\n"
                   f"<VLTMediaType>1</VLTMediaType>\n<ReferenceType>1</ReferenceType>\n"
                   f"<VLTReferenceFile>VLTReferences/Ref.txt</VLTReferenceFile>\n<ZudiruvTarget>{TARGET}</ZudiruvTarget>\n</Job>\n")
    return vlt, job, measurement


def main():
    vltreport, schema, fixtures = sys.argv[1:4]
    reference = lab_rows_of_cgats(os.path.join(fixtures, "quoted-header.txt"))
    measured = lab_rows_of_cxf(os.path.join(fixtures, "measurement.cxf"))
    runs = [("QUENVARI_VLT", f, {"averageTotalError": 3.0, "maximumTotalError": 6.0}) for f in range(5)]
    # Thresholds just above the average and maximum as shown pass the report, whatever the criteria
    # that do not decide show; the average's threshold at the average as shown fails it.
    shown = [FORMULAS[4](LabColor(*r), LabColor(*m)) for r, m in zip(reference, measured)]
    average, maximum = round(sum(shown) / len(shown), 2), round(max(shown), 2)
    just_above = {"averageTotalError": average + 0.01, "maximumTotalError": maximum + 0.01,
                  "deviationBest90Error": 0.0, "averageWDeltaLstarError": 0.0}
    runs += [("QUENVARI_VLT", 4, just_above, "Passed"),
             ("QUENVARI_VLT", 4, dict(just_above, averageTotalError=average), "Not Passed")]
    runs += [
        ("QUENVARI_VLT", 4, {"averageTotalError": 1.0}),
        # Thresholds a type's editor does not set are 0 in the shipped sets: their criteria are not
        # checked, and a passed print shows no red mark.
        ("QUENVARI_VLT", 4, {"averageTotalError": 3.0, "maximumTotalError": 6.0, "deviationBest90Error": 0.0,
                             "averageWDeltaLstarError": 0.0}, "Passed"),
        ("FOGRA_PSD_REL", 4, {"averageTotalError": 3.0, "maximumTotalError": 6.0, "deviationBest90Error": 0.0}),
        ("FOGRA_PSD", 4, {"averageTotalError": 3.0, "paperWhiteTotalError": 1.0}),
        ("IDEAllianceDCS_2009", 4, {"averageTotalError": 3.0, "paperWhiteTotalError": 1.0}),
        ("FOGRA_PSD_2022", 4, {}),
        ("FOGRA_PSD_2022_Side-by-Side", 4, {}),
        ("FOGRA_PSD_2022_mediarelative", 4, {}),
        ("IDEAllianceG7MasterPassFail-Targeted", 4, {}),
        ("IDEAllianceG7MasterPassFail-Colorspace-Proof", 4, {}),
        ("IDEAllianceG7MasterPassFail-Colorspace-Press", 4, {}),
    ]
    failures = 0
    for number, (report_type, formula, thresholds, *wanted) in enumerate(runs):
        with tempfile.TemporaryDirectory() as tmp:
            vlt, job, measurement = lay_out_run(tmp, fixtures, report_type, "Set.xml",
                                                tolerance_set([report_type], formula, thresholds))
            result = subprocess.run([vltreport, str(job), str(measurement), str(vlt)], capture_output=True, text=True)
            where = f"run {number} ({report_type}, formula {formula})"
            report_path = str(measurement) + ".xml"
            if result.returncode != 0 or not os.path.exists(report_path):
                print(f"{where}: vltreport failed: {result.stdout}{result.stderr}")
                failures += 1
                continue
            lint = subprocess.run(["xmllint", "--noout", "--schema", schema, report_path], capture_output=True, text=True)
            if lint.returncode != 0:
                print(f"{where}: {lint.stderr}")
                failures += 1
            report = ET.parse(report_path).getroot()
            differences = [FORMULAS[formula](LabColor(*r), LabColor(*m)) for r, m in zip(reference, measured)]
            decimals = 1 if report_type in ONE_DECIMAL else 2
            expected = {"AverageTotal": f"{sum(differences) / len(differences):.{decimals}f}",
                        "MaximumTotal": f"{max(differences):.{decimals}f}"}
            for name, text in expected.items():
                if report.find(name).text != text:
                    print(f"{where}: {name} {report.find(name).text}, colormath {text}")
                    failures += 1
            if report_type not in CHECKER_TYPES:
                verdict = fixed_rules_verdict(report, thresholds, report_type)
                if report.find("GlobalPassed").text != verdict:
                    print(f"{where}: GlobalPassed {report.find('GlobalPassed').text}, derived {verdict}")
                    failures += 1
                if wanted and verdict != wanted[0]:
                    print(f"{where}: derived {verdict}, the run wants {wanted[0]}")
                    failures += 1
                for problem in criteria_problems(report, thresholds, report_type):
                    print(f"{where}: {problem}")
                    failures += 1
                if wanted and wanted[0] == "Passed":
                    red = [e.tag for e in report if e.get("WithinTolerance") == "Not Passed"]
                    if red:
                        print(f"{where}: a passed report marks {red} Not Passed")
                        failures += 1
            fogra = [e for e in report if e.tag.startswith("FograPSD2022-")]
            if len(fogra) != 22:
                print(f"{where}: {len(fogra)} FograPSD2022 elements")
                failures += 1
            measurements = report.find("Measurements").findall("Measurement")
            if len(measurements) != len(reference) or any(len(m.find("Spectral").text.split()) != 41 for m in measurements):
                print(f"{where}: {len(measurements)} measurements")
                failures += 1
    # A set whose value is no number in the file's C form, or not one number (empty, given twice,
    # beyond single precision), judges nothing: no report, and the handler names the set and the key.
    unusable = (("averageTotalError", "<averageTotalError>abc</averageTotalError>", ': "abc" is not a number'),
                ("paperWhiteTotalError", "<paperWhiteTotalError>0,8</paperWhiteTotalError>", ': "0,8" is not a number'),
                ("maximumTotalError", "<maximumTotalError></maximumTotalError>", " is empty"),
                ("maximumTotalError", "<maximumTotalError>1.00</maximumTotalError><maximumTotalError>3.00</maximumTotalError>",
                 " is given twice"),
                ("maximumTotalError", "<maximumTotalError>1e308</maximumTotalError>", ': "1e308" is out of range'))
    for key, limit, reason in unusable:
        with tempfile.TemporaryDirectory() as tmp:
            text = tolerance_set(["QUENVARI_VLT"], 4, {"averageTotalError": 3.0, "maximumTotalError": 3.0,
                                                      "paperWhiteTotalError": 3.0})
            text = re.sub(f"<{key}>[^<]*</{key}>", lambda _: limit, text)
            vlt, job, measurement = lay_out_run(tmp, fixtures, "QUENVARI_VLT", "Junk.xml", text)
            result = subprocess.run([vltreport, str(job), str(measurement), str(vlt)], capture_output=True, text=True)
            said = f'handler: Tolerance file could not be loaded: Tolerance set "Junk.xml", {key}{reason}.'
            if result.returncode != 1 or said not in result.stdout or os.path.exists(str(measurement) + ".xml"):
                print(f"unusable {limit}: exit {result.returncode}, {result.stdout}")
                failures += 1
        runs.append(("unusable", limit))
    print(f"{len(runs)} runs, {failures} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
