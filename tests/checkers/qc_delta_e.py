#!/usr/bin/python3
"""Delta E 2000 of a measurement against its reference, from the files alone: both CGATS files are read
by Little CMS, their rows paired by SAMPLE_NAME (row by row where the names do not pair), and the colour
differences computed by colormath. Given the spectra the simulator was given (one row per patch, in the
reference's order), it also judges that truth against the reference, its Lab computed by colormath
(D50, 2 degrees).

usage: qc_delta_e.py <it8dump> <reference CGATS> <measurement CGATS> [<spectra CGATS>]
prints: average <a> maximum <m> patches <n>   (two decimals)
        truth average <a> maximum <m>          (with spectra)
"""
import sys

from colormath.color_diff import delta_e_cie2000

from cgats_lab import lab_of_set, measured_lab, sets


def summary(differences):
    return "average %.2f maximum %.2f" % (sum(differences) / len(differences), max(differences))


def main(it8dump, reference_path, measurement_path, spectra_path=None):
    reference, measurement = sets(it8dump, reference_path), sets(it8dump, measurement_path)
    by_name = {r.get("SAMPLE_NAME"): r for r in reference}
    paired = len(by_name) == len(reference) and all(m.get("SAMPLE_NAME") in by_name for m in measurement)
    differences = []
    for i, m in enumerate(measurement):
        r = by_name[m["SAMPLE_NAME"]] if paired else reference[i]
        differences.append(float(delta_e_cie2000(measured_lab(r), measured_lab(m))))
    print("%s patches %d" % (summary(differences), len(differences)))
    if spectra_path:
        truth = sets(it8dump, spectra_path)
        print("truth " + summary([float(delta_e_cie2000(measured_lab(r), lab_of_set(t))) for r, t in zip(reference, truth)]))


if __name__ == "__main__":
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    main(*sys.argv[1:5])
