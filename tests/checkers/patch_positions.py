#!/usr/bin/python3
"""Table positions of the patch centres of a patch_centers.txt, computed here independently of the
device library: each centre through the camera's affine transform (the six values of its "GI="
reply), the sums in double, narrowed to float, then 0.5 added and truncated (or, with --truncate, truncated alone, as the
recognition page writes its positions file).

  patch_positions.py [--truncate] <patch_centers.txt> <a00> <a01> <a02> <a10> <a11> <a12>

Prints one "x,y" line per centre, in the file's order.
"""
import math
import sys

import numpy


def main():
    args = sys.argv[1:]
    offset = 0.5
    if args and args[0] == "--truncate":
        args, offset = args[1:], 0.0
    a = [float(v) for v in args[1:7]]
    if len(a) != 6:
        sys.exit("six affine values needed")
    with open(args[0], newline="") as f:
        lines = f.read().splitlines()[1:]
    for line in lines:
        if not line.strip():
            continue
        fields = line.split(",")
        x, y = float(fields[1]), float(fields[2])
        tx = float(numpy.float32(a[0] * x + a[1] * y + a[2]))
        ty = float(numpy.float32(a[3] * x + a[4] * y + a[5]))
        print("%d,%d" % (math.trunc(tx + offset), math.trunc(ty + offset)))


if __name__ == "__main__":
    main()
