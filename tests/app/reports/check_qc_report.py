#!/usr/bin/python3
"""Checks a QC report run from the outside: pdfinfo reads the PDF, pdftotext shows the average
CIEDE2000 of the reference and measured Lab pairs (computed here with colormath), the given texts
and patch names, and the report XML passes xmllint against the report schema.

Usage: check_qc_report.py <pdf> <xml or -> <schema> <pairs file> [--text T]... [--patches N]
  pairs file: one line per patch "L a b L a b" (reference, then measured)
  --patches N: the patch names "P1" .. "PN" must all be in the text
"""
import subprocess
import sys

import numpy

if not hasattr(numpy, "asscalar"):  # colormath 3.0 predates its removal
    numpy.asscalar = lambda a: a.item()

from colormath.color_diff import delta_e_cie2000  # noqa: E402
from colormath.color_objects import LabColor  # noqa: E402


def run(*command):
    result = subprocess.run(command, capture_output=True, text=True)
    return result.returncode, result.stdout + result.stderr


def main(argv):
    pdf, xml, schema, pairs_file = argv[1:5]
    texts, patches = [], 0
    rest = argv[5:]
    while rest:
        option, value, rest = rest[0], rest[1], rest[2:]
        if option == "--text":
            texts.append(value)
        elif option == "--patches":
            patches = int(value)
    failures = []

    code, out = run("pdfinfo", pdf)
    if code != 0 or "Pages:" not in out:
        failures.append(f"pdfinfo cannot read {pdf}: {out}")
    code, text = run("pdftotext", "-layout", pdf, "-")
    if code != 0:
        failures.append(f"pdftotext failed: {text}")

    with open(pairs_file) as f:
        rows = [list(map(float, line.split())) for line in f if line.strip()]
    differences = [delta_e_cie2000(LabColor(*row[:3]), LabColor(*row[3:])) for row in rows]
    average = f"{sum(differences) / len(differences):.2f}"
    if average not in text:
        failures.append(f"the average delta E {average} is not in the report")
    for expected in texts:
        if expected not in text:
            failures.append(f"{expected!r} is not in the report")
    words = set(text.split())
    missing = [f"P{n}" for n in range(1, patches + 1) if f"P{n}" not in words]
    if missing:
        failures.append(f"patches missing from the report: {' '.join(missing)}")

    if xml != "-":
        code, out = run("xmllint", "--noout", "--schema", schema, xml)
        if code != 0:
            failures.append(f"{xml} does not validate: {out}")

    for failure in failures:
        print(failure)
    if not failures:
        print(f"report checked: average {average}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
