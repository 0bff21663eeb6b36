#!/usr/bin/python3
"""Corners of a target from an instrument auto-positioning reply, computed on their own from the
written rules, for the library's test to compare with.

Each input line: <family> <cf option> <offset x> <offset y> <x3> <y3> <x0> <y0> <x1> <y1> <w> <h>
with family "lines" (the T40/Pivra tables, whose reply gives the lines' centres) or "edges" (the
others). Each output line: X0 X1 X2 X3 Y0 Y1 Y2 Y3 code (code 0 plausible, else 1 to 5).
"""
import math
import sys


def trunc(value):
    return int(math.trunc(value))


def line_centres(cf, x3, y3, x0, y0, x1, y1, w, h):
    t, u = trunc(w / 2), trunc(h / 2)
    no_line = cf < 1 and x0 == x1 and y0 == y1
    if cf < 1 and not no_line:
        # A left line along y (x0 = x1) makes a right angle with x, whose cosine is 0.
        e = math.cos(math.atan((y0 - y1) / (x0 - x1))) * (x3 - x0) if x0 != x1 else 0.0
        y3 = trunc(((y0 + e if x0 - x1 < 0 else y0 - e) + y3) / 2)
    xs = [x0 + t, x1 + t, x3 + x1 - x0 + t, x3 + t]
    ys = [y0 - u, y1 - u, y3 - y0 + y1 - u, y3 - u]
    if no_line or u == 0 or not 0.7 <= t / u <= 1.3:
        code = 1
    else:
        code = first_failed([abs(xs[0] - xs[1]), abs(xs[3] - xs[2]), abs(ys[0] - ys[3]), abs(ys[1] - ys[2])])
    return xs, ys, code


def mark_edges(ox, oy, x3, y3, x0, y0, x1, y1, w, h):
    t, u = w / 2, h / 2
    xs = [trunc(x0 - t), trunc(x1 - t), trunc(x3 + x1 - x0 - t) - ox, trunc(x3 - t)]
    ys = [trunc(y0 + u), trunc(y1 + u), trunc(y3 - y0 + y1 + u) - oy, trunc(y3 + u) - oy]
    if abs(t - u) > 7:
        code = 1
    else:
        code = first_failed([abs(xs[0] - xs[3]), abs(xs[1] - xs[2]), abs(ys[0] - ys[1]), abs(ys[3] - ys[2])])
    return xs, ys, code


def first_failed(distances):
    for number, distance in enumerate(distances, start=2):
        if distance > 50:
            return number
    return 0


def main():
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        family, numbers = words[0], [int(w) for w in words[1:]]
        cf, ox, oy, values = numbers[0], numbers[1], numbers[2], numbers[3:]
        if family == "lines":
            xs, ys, code = line_centres(cf, *values)
        else:
            xs, ys, code = mark_edges(ox, oy, *values)
        print(" ".join(str(v) for v in xs + ys + [code]))


if __name__ == "__main__":
    main()
