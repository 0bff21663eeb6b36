#!/usr/bin/python3
"""Reads an output-control report independently of the library.

usage: check_vlt_report.py <report.xml> <measurements> [<element>=<text>]... [<element>@=<attribute>]...
Fails unless the report holds <measurements> "Measurement" elements, each with 41 spectral values
in 0..1 written with 6 decimals, and every named top-level element has the given text
("<element>=" for no text) or WithinTolerance attribute ("<element>@=<value>").
"""
import re
import sys
import xml.etree.ElementTree as ET


def main():
    root = ET.parse(sys.argv[1]).getroot()
    measurements = root.find("Measurements").findall("Measurement")
    if len(measurements) != int(sys.argv[2]):
        print(f"{len(measurements)} measurements, expected {sys.argv[2]}")
        return 1
    for m in measurements:
        values = m.find("Spectral").text.split(" ")
        if len(values) != 41 or not all(re.fullmatch(r"[01]\.\d{6}", v) and 0 <= float(v) <= 1 for v in values):
            print(f"{m.get('Name')}: spectral values {values[:3]}...")
            return 1
    for expected in sys.argv[3:]:
        if "@=" in expected:
            name, value = expected.split("@=", 1)
            found = root.find(name).get("WithinTolerance")
        else:
            name, value = expected.split("=", 1)
            found = root.find(name).text or ""
        if found != value:
            print(f"{name}: {found!r}, expected {value!r}")
            return 1
    print("report as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
