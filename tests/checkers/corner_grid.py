#!/usr/bin/python3
"""Patch centres rebuilt from four clicked corners, computed here independently of the program: the
corners sorted around their integer centroid by quadrant and cross product (lower right, lower
left, upper left, upper right in picture coordinates), the edges divided with truncation toward
zero, each cell's centre the truncated mean of its four lattice points, row by row.

  corner_grid.py <columns> <rows> x0 y0 x1 y1 x2 y2 x3 y3

Prints the sorted corners on the first line ("x,y x,y x,y x,y") and one "x,y" line per centre.
"""
import functools
import math
import sys


def trunc_div(a, b):
    return math.trunc(a / b)


def edge(n, a, b):
    if n <= 0:
        return [a]
    sx, sy = (a[0] - b[0]) / n, (a[1] - b[1]) / n
    return [(math.trunc(a[0] - k * sx), math.trunc(a[1] - k * sy)) for k in range(n + 1)]


def main():
    nx, ny = int(sys.argv[1]), int(sys.argv[2])
    v = [int(x) for x in sys.argv[3:11]]
    points = [(v[2 * i], v[2 * i + 1]) for i in range(4)]
    c = (trunc_div(sum(p[0] for p in points), 4), trunc_div(sum(p[1] for p in points), 4))

    def quadrant(p):
        dx, dy = p[0] - c[0], p[1] - c[1]
        if dy > 0:
            return 0 if dx > 0 else 1
        return 2 if dx <= 0 else 3

    def compare(a, b):
        qa, qb = quadrant(a), quadrant(b)
        if qa != qb:
            return -1 if qa < qb else 1
        cross = (a[0] - c[0]) * (b[1] - c[1]) - (a[1] - c[1]) * (b[0] - c[0])
        return -1 if cross > 0 else (1 if cross < 0 else 0)

    s = sorted(points, key=functools.cmp_to_key(compare))
    print(" ".join("%d,%d" % p for p in s))
    a = edge(ny, s[2], s[3])
    d = edge(ny, s[1], s[0])
    rows = [edge(nx, d[i], a[i]) for i in range(ny + 1)]
    for i in range(1, ny + 1):
        for j in range(nx):
            q = [rows[i - 1][j], rows[i - 1][j + 1], rows[i][j], rows[i][j + 1]]
            print("%d,%d" % (trunc_div(sum(p[0] for p in q), 4), trunc_div(sum(p[1] for p in q), 4)))


if __name__ == "__main__":
    main()
