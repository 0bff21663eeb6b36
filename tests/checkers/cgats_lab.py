"""The checkers' one way to read CGATS files and to turn spectra into Lab, apart from the program and
the simulator: the files are loaded by Little CMS's IT8 reader (the it8dump program, given by path),
Lab is computed by colormath under D50, 2 degrees."""
import subprocess

import numpy

if not hasattr(numpy, "asscalar"):  # colormath 3.0 predates its removal
    numpy.asscalar = lambda a: a.item()

from colormath.color_conversions import convert_color  # noqa: E402
from colormath.color_objects import LabColor, SpectralColor  # noqa: E402


def table(it8dump, path):
    """The field names and the data sets (lists of texts) of the file; ValueError when Little CMS
    refuses it."""
    run = subprocess.run([it8dump, path], capture_output=True, text=True)
    if run.returncode != 0:
        raise ValueError("%s does not load: %s" % (path, run.stderr.strip()))
    fields, rows = [], []
    for line in run.stdout.splitlines():
        if line.startswith("field "):
            fields.append(line[len("field "):])
        elif line.startswith("row "):
            rows.append(line[len("row "):].split("\t"))
    return fields, rows


def sets(it8dump, path):
    """The data sets of the file, each a dict from field name to text."""
    fields, rows = table(it8dump, path)
    return [dict(zip(fields, row)) for row in rows]


def lab_of_spectrum(values):
    """Lab of a reflectance spectrum given as {wavelength in nm: fraction}."""
    spectral = SpectralColor(observer="2", illuminant="d50", **{"spec_%dnm" % nm: v for nm, v in values.items()})
    return convert_color(spectral, LabColor, target_illuminant="d50")


def lab_of_set(data_set):
    """Lab of a data set's spectrum, its fields SPECTRAL_NM<wavelength>."""
    prefix = "SPECTRAL_NM"
    return lab_of_spectrum({int(key[len(prefix):]): float(value) for key, value in data_set.items() if key.startswith(prefix)})


def measured_lab(data_set):
    """The Lab a data set carries in its fields LAB_L, LAB_A and LAB_B."""
    return LabColor(float(data_set["LAB_L"]), float(data_set["LAB_A"]), float(data_set["LAB_B"]))
