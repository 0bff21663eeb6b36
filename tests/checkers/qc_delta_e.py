#!/usr/bin/python3
"""Delta E 2000 of a measurement against its reference, from the files alone: both CGATS files are read
here, their rows paired by SAMPLE_NAME (row by row where the names do not pair), and the colour
differences computed by colormath. Given the spectra the simulator was given (one row per patch, in the
reference's order), it also judges that truth against the reference, its Lab computed by colormath
(D50, 2 degrees).

usage: qc_delta_e.py <reference CGATS> <measurement CGATS> [<spectra CGATS>]
prints: average <a> maximum <m> patches <n>   (two decimals)
        truth average <a> maximum <m>          (with spectra)
"""
import sys

import numpy

if not hasattr(numpy, "asscalar"):  # colormath 3.0 predates its removal
    numpy.asscalar = lambda a: a.item()

from colormath.color_diff import delta_e_cie2000
from colormath.color_conversions import convert_color
from colormath.color_objects import LabColor, SpectralColor


def rows(path):
    fields, data, in_format, in_data = [], [], False, False
    with open(path, encoding="utf-8", errors="replace") as text:
        for line in text:
            words = line.split()
            if not words:
                continue
            if words[0] == "BEGIN_DATA_FORMAT":
                in_format = True
            elif words[0] == "END_DATA_FORMAT":
                in_format = False
            elif words[0] == "BEGIN_DATA":
                in_data = True
            elif words[0] == "END_DATA":
                in_data = False
            elif in_format:
                fields += words
            elif in_data:
                data.append(dict(zip(fields, (w.strip('"') for w in words))))
    return data


def lab(row):
    return LabColor(float(row["LAB_L"]), float(row["LAB_A"]), float(row["LAB_B"]))


def spectral_lab(row):
    bands = {"spec_%snm" % key[len("SPECTRAL_NM"):]: float(value) for key, value in row.items() if key.startswith("SPECTRAL_NM")}
    return convert_color(SpectralColor(observer="2", illuminant="d50", **bands), LabColor, target_illuminant="d50")


def summary(differences):
    return "average %.2f maximum %.2f" % (sum(differences) / len(differences), max(differences))


def main(reference_path, measurement_path, spectra_path=None):
    reference, measurement = rows(reference_path), rows(measurement_path)
    by_name = {r.get("SAMPLE_NAME"): r for r in reference}
    paired = len(by_name) == len(reference) and all(m.get("SAMPLE_NAME") in by_name for m in measurement)
    differences = []
    for i, m in enumerate(measurement):
        r = by_name[m["SAMPLE_NAME"]] if paired else reference[i]
        differences.append(float(delta_e_cie2000(lab(r), lab(m))))
    print("%s patches %d" % (summary(differences), len(differences)))
    if spectra_path:
        truth = rows(spectra_path)
        print("truth " + summary([float(delta_e_cie2000(lab(r), spectral_lab(t))) for r, t in zip(reference, truth)]))


if __name__ == "__main__":
    main(*sys.argv[1:4])
