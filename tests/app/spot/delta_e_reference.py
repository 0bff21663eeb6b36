#!/usr/bin/python3
"""The five delta E formulas of the spot panel, computed by colormath for each pair.

Reads lines "L1 a1 b1 L2 a2 b2" (the first triple the selected spot, the second the reference)
from stdin and prints one line per pair: CIE 1976, CMC(1:1), CMC(2:1), CIE 1994, CIEDE2000, the
asymmetric formulas with the selected spot as their first colour.
"""
import sys

import numpy

if not hasattr(numpy, "asscalar"):  # colormath 3.0 predates its removal
    numpy.asscalar = lambda a: a.item()

from colormath.color_diff import (delta_e_cie1976, delta_e_cie1994,  # noqa: E402
                                  delta_e_cie2000, delta_e_cmc)
from colormath.color_objects import LabColor  # noqa: E402

for line in sys.stdin:
    values = [float(v) for v in line.split()]
    if len(values) != 6:
        continue
    first, second = LabColor(*values[:3]), LabColor(*values[3:])
    print("%.9f %.9f %.9f %.9f %.9f" % (
        delta_e_cie1976(first, second),
        delta_e_cmc(first, second, pl=1, pc=1),
        delta_e_cmc(first, second, pl=2, pc=1),
        delta_e_cie1994(first, second),
        delta_e_cie2000(first, second)))
