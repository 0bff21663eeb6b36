#!/usr/bin/python3
"""Independent colour values of reflectance spectra, for the colour-value tests.

usage: colour_reference.py <spectra file> <illuminant A|C|D65|D50|D55> <observer 2|10> <output file> <work folder>

The spectra file holds one spectrum per line: 41 reflectance factors, 380 to 780 nm in 10 nm steps.
Each output line holds, for one spectrum: X Y Z from Argyll's spec2cie, X Y Z from colormath
(both scaled to Y = 100 for a perfect white) and colormath's 13 ANSI/ISO densities
(Status A, M, T, E red/green/blue, ISO visual).
"""
import pathlib
import subprocess
import sys

from colormath import density_standards as ds
from colormath.color_conversions import convert_color
from colormath.color_objects import SpectralColor, XYZColor
from colormath.density import ansi_density

WAVELENGTHS = list(range(380, 790, 10))
DENSITY_CHANNELS = [
    ds.ANSI_STATUS_A_RED, ds.ANSI_STATUS_A_GREEN, ds.ANSI_STATUS_A_BLUE,
    ds.ANSI_STATUS_M_RED, ds.ANSI_STATUS_M_GREEN, ds.ANSI_STATUS_M_BLUE,
    ds.ANSI_STATUS_T_RED, ds.ANSI_STATUS_T_GREEN, ds.ANSI_STATUS_T_BLUE,
    ds.ANSI_STATUS_E_RED, ds.ANSI_STATUS_E_GREEN, ds.ANSI_STATUS_E_BLUE,
    ds.ISO_VISUAL,
]


def argyll_xyz(spectra, illuminant, observer, work):
    fields = ["SAMPLE_ID", "RGB_R", "RGB_G", "RGB_B"] + ["SPEC_%d" % nm for nm in WAVELENGTHS]
    lines = ["CTI3", "", 'DESCRIPTOR "colour value test"', 'ORIGINATOR "tessora tests"',
             'DEVICE_CLASS "OUTPUT"', 'COLOR_REP "iRGB"', 'SPECTRAL_BANDS "41"',
             'SPECTRAL_START_NM "380.0"', 'SPECTRAL_END_NM "780.0"', 'SPECTRAL_NORM "100.0"', "",
             "NUMBER_OF_FIELDS %d" % len(fields), "BEGIN_DATA_FORMAT", " ".join(fields), "END_DATA_FORMAT", "",
             "NUMBER_OF_SETS %d" % len(spectra), "BEGIN_DATA"]
    for i, s in enumerate(spectra):
        lines.append("%d 0 0 0 " % (i + 1) + " ".join("%.6f" % (100.0 * v) for v in s))
    lines.append("END_DATA")
    source = work / "spectra.ti3"
    target = work / "spectra_xyz.ti3"
    source.write_text("\n".join(lines) + "\n")
    if target.exists():
        target.unlink()
    observer_name = {"2": "1931_2", "10": "1964_10"}[observer]
    subprocess.run(["spec2cie", "-n", "-i", illuminant, "-o", observer_name, str(source), str(target)],
                   check=True, stdout=subprocess.DEVNULL)
    text = target.read_text().splitlines()
    fmt = text[text.index("BEGIN_DATA_FORMAT") + 1].split()
    data = text[text.index("BEGIN_DATA") + 1:text.index("END_DATA")]
    ix, iy, iz = fmt.index("XYZ_X"), fmt.index("XYZ_Y"), fmt.index("XYZ_Z")
    return [(float(r.split()[ix]), float(r.split()[iy]), float(r.split()[iz])) for r in data]


def colormath_values(spectrum, illuminant, observer):
    # colormath works over 340-830 nm; the ends continue the measured values.
    values = {}
    for nm in range(340, 840, 10):
        clamped = min(max(nm, 380), 780)
        values["spec_%dnm" % nm] = spectrum[(clamped - 380) // 10]
    color = SpectralColor(observer=observer, illuminant=illuminant.lower(), **values)
    xyz = convert_color(color, XYZColor)
    densities = [ansi_density(color, channel) for channel in DENSITY_CHANNELS]
    return [100.0 * xyz.xyz_x, 100.0 * xyz.xyz_y, 100.0 * xyz.xyz_z] + densities


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    spectra = [[float(v) for v in line.split()] for line in pathlib.Path(sys.argv[1]).read_text().splitlines()
               if line.strip()]
    illuminant, observer = sys.argv[2], sys.argv[3]
    argyll = argyll_xyz(spectra, illuminant, observer, pathlib.Path(sys.argv[5]))
    with open(sys.argv[4], "w") as out:
        for s, a in zip(spectra, argyll):
            row = list(a) + colormath_values(s, illuminant, observer)
            out.write(" ".join("%.6f" % v for v in row) + "\n")


if __name__ == "__main__":
    main()
