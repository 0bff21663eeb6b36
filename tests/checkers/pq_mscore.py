#!/usr/bin/python3
"""Recomputes the M-Score of a native measurement file (".bin") independently of the program.

The file is a 2,000-byte text header, the 20,688-byte target record and then the 15,120-byte patch
records, page by page, row by row. The score rates the first page: R and C are ten times the mean
CIE 1976 difference between neighbouring row means and column means; the score is
floor(100 / 2^(2 (C + R) / 15) + 0.01 + 0.5), in single precision as the report computes it, a term
left out for a single row or column, 0 without patches.

Given instead the spectra the simulator was given (a CGATS file, one row per patch, row by row,
read by Little CMS) and the number of columns, it rates that truth, its Lab computed by colormath
(D50, 2 degrees).

Usage: pq_mscore.py <measurement.bin>   prints the score
       pq_mscore.py --spectra <it8dump> <spectra CGATS> <columns>
"""
import math
import struct
import sys

import numpy

HEADER = 2000
TARGET = 20688
PATCH = 15120


def mean_step(means):
    if len(means) < 2:
        return 0.0
    return sum(math.dist(means[k], means[k + 1]) for k in range(len(means) - 1)) / (len(means) - 1)


def score(path):
    data = open(path, "rb").read()
    columns, rows = struct.unpack_from("<ii", data, HEADER + 32)
    if rows <= 0 or columns <= 0:
        return 0
    return grid_score([[struct.unpack_from("<d", data, HEADER + TARGET + (r * columns + c) * PATCH + offset)[0]
                        for offset in (48, 72, 80)] for r in range(rows) for c in range(columns)], columns, rows)


def truth_score(it8dump, path, columns):
    from cgats_lab import lab_of_set, sets
    grid = [[lab.lab_l, lab.lab_a, lab.lab_b] for lab in map(lab_of_set, sets(it8dump, path))]
    return grid_score(grid, columns, len(grid) // columns)


def grid_score(grid, columns, rows):
    row_means = [[sum(grid[r * columns + c][k] for c in range(columns)) / columns for k in range(3)]
                 for r in range(rows)]
    column_means = [[sum(grid[r * columns + c][k] for r in range(rows)) / rows for k in range(3)]
                    for c in range(columns)]
    e = numpy.float32(2 * (10 * mean_step(column_means) + 10 * mean_step(row_means)) / 15)
    s = numpy.float32(100) / numpy.power(numpy.float32(2), e)
    return int(math.floor(numpy.float32(float(s) + 0.01) + numpy.float32(0.5)))


if __name__ == "__main__":
    print(truth_score(sys.argv[2], sys.argv[3], int(sys.argv[4])) if sys.argv[1] == "--spectra" else score(sys.argv[1]))
