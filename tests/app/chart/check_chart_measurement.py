#!/usr/bin/python3
"""Reads a saved chart measurement back with independent tools and checks every patch's colour.

usage: check_chart_measurement.py <it8dump> <CxF3 schema> <folder/name> <columns> <rows> <pages>

- the text exports <name>.lab.txt, .spd.txt, .xyz.txt, .den.txt and the profiling copy <name>.CIE.txt
  load with Little CMS's IT8 reader (it8dump), one row per patch;
- the profiling files <name>.CIE.txt and <name>.cie each hold one LAB_L field, the measured one;
- <name>.cxf is valid against the CxF3 schema (xmllint);
- every patch of every page, in the Lab text export, the .CIE.txt and the CxF document, is nearest to its own true colour
  among all patches and within 1.0 delta E 1976 of it. The truth is the simulator's spectrum of the
  patch (page p shows the big chart's rows (p-1)*rows .. p*rows-1), as Lab under D50, 2 degrees
  (python3-colormath).
Prints one line per failure and exits 1 when there is any.
"""
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "simulator"))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "checkers"))
from cgats_lab import lab_of_spectrum, table as cgats_table  # noqa: E402
from kandrelsim.chart import patch_spectrum  # noqa: E402

LIMIT = 1.0
failures = []


def fail(text):
    failures.append(text)
    print("FAIL:", text)


def true_lab(column, row):
    lab = lab_of_spectrum(dict(zip(range(380, 781, 10), patch_spectrum(column, row))))
    return (lab.lab_l, lab.lab_a, lab.lab_b)


def it8(dump, path):
    try:
        return cgats_table(dump, path)
    except ValueError as refused:
        fail(str(refused))
        return [], []


def labs_of_table(fields, rows, path):
    try:
        l, a, b = (fields.index(f) for f in ("LAB_L", "LAB_A", "LAB_B"))
    except ValueError:
        fail("%s has no LAB_L/LAB_A/LAB_B fields: %s" % (path, fields))
        return []
    return [(float(r[l]), float(r[a]), float(r[b])) for r in rows]


def local(tag):
    return tag.rsplit("}", 1)[-1]


def labs_of_cxf(path):
    """The CIELab values of the document's objects, in document order."""
    labs = []
    for element in ET.parse(path).getroot().iter():
        if local(element.tag) != "ColorCIELab":
            continue
        values = {local(child.tag): float(child.text) for child in element}
        labs.append((values["L"], values["A"], values["B"]))
    return labs


def delta_e(p, q):
    return sum((x - y) ** 2 for x, y in zip(p, q)) ** 0.5


def check_patches(source, labs, truths):
    if len(labs) != len(truths):
        fail("%s: %d patches, expected %d" % (source, len(labs), len(truths)))
        return
    worst = 0.0
    for index, lab in enumerate(labs):
        own = delta_e(lab, truths[index])
        nearest = min(range(len(truths)), key=lambda k: delta_e(lab, truths[k]))
        worst = max(worst, own)
        # A chart of several pages may repeat a colour: the nearest of equal truth is as good.
        if truths[nearest] != truths[index] or own > LIMIT:
            fail("%s patch %d: %.2f from its truth, nearest to patch %d" % (source, index + 1, own, nearest + 1))
    print("%s: %d patches, worst delta E %.3f" % (source, len(labs), worst))


def main():
    dump, schema, base, columns, rows, pages = sys.argv[1:7]
    columns, rows, pages = int(columns), int(rows), int(pages)
    # Patch order of the default layout: page by page, row by row, column by column.
    truths = [true_lab(c, (p * rows) + r) for p in range(pages) for r in range(rows) for c in range(columns)]

    for suffix in (".lab.txt", ".CIE.txt", ".cie"):
        fields, table = it8(dump, base + suffix)
        # A profiler takes the first LAB_L it meets: the profiling files hold the measured one only.
        if fields.count("LAB_L") != 1:
            fail("%s: %d LAB_L fields: %s" % (base + suffix, fields.count("LAB_L"), fields))
        check_patches(base + suffix, labs_of_table(fields, table, base + suffix), truths)
    for suffix in (".spd.txt", ".xyz.txt", ".den.txt"):
        fields, table = it8(dump, base + suffix)
        if len(table) != len(truths):
            fail("%s: %d rows, expected %d" % (base + suffix, len(table), len(truths)))

    run = subprocess.run(["xmllint", "--noout", "--schema", schema, base + ".cxf"], capture_output=True, text=True)
    if run.returncode != 0:
        fail("xmllint: " + run.stderr.strip())
    check_patches(base + ".cxf", labs_of_cxf(base + ".cxf"), truths)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
