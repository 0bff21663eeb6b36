#!/usr/bin/python3
"""Reads a tolerance-set file independently of the program and checks its thresholds.

usage: check_tolerance_set.py <file> <key=value>...
Fails unless the 39 threshold keys follow "colorDistanceFormula" in their fixed order, each with
a text of the form -?d+.dd, and every given key has the given text.
"""
import re
import sys
import xml.etree.ElementTree as ET

KEYS = """averageTotalError maximumTotalError primaryColorsTotalError paperWhiteTotalError
grayBalanceError deviationBest90Error grayBalanceIDEASpecialError paperWhiteTotalLError
paperWhiteTotalaError paperWhiteTotalbError averageWDeltaLstarError maximumWDeltaLstarError
averageWDeltaChError maximumWDeltaChError blackColorTotalError secondaryColorsTotalError
deviationTotalError cp_paperWhiteTotalError cp_maximumTotalError cp_averageTotalError
cp_grayBalanceError cp_averageGrayBalanceError cp_primaryColorsTotalError
cp_primaryColorsDeltaHTotalError vp_paperWhiteTotalError vp_averageNoBoundaryColorsError
vp_95thPercentileNoBoundaryColors vp_grayBalanceError vp_averageGrayBalanceError
ma_paperWhiteTotalError ma_averageTotalError ma_maximumTotalError ma_95thPercentile
ma_grayBalanceError mr_averageTotalError mr_95thPercentile mr_grayBalanceError mr_whitepoint
mr_blackpoint""".split()


def main():
    settings = ET.parse(sys.argv[1]).getroot().find("settings")
    children = [c for c in settings if c.tag != "reportType"]
    names = [c.tag for c in children]
    if names != ["colorDistanceFormula"] + KEYS:
        print("element order differs:", names)
        return 1
    for child in children[1:]:
        if not re.fullmatch(r"-?\d+\.\d\d", child.text or ""):
            print(f"{child.tag}: {child.text!r} is not written with two decimals")
            return 1
    values = {c.tag: c.text for c in children}
    for expected in sys.argv[2:]:
        key, text = expected.split("=", 1)
        if values.get(key) != text:
            print(f"{key}: {values.get(key)!r}, expected {text!r}")
            return 1
    print("39 thresholds in order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
