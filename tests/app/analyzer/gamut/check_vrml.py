#!/usr/bin/python3
"""Checks a gamut surface written as VRML 2.0: the header, face indices below the point count,
and a closed surface (every edge used by exactly two triangles)."""
import collections
import re
import sys

text = open(sys.argv[1], encoding="utf-8").read()
if not text.startswith("#VRML V2.0 utf8"):
    sys.exit("no VRML 2.0 header")
face_set = text[text.index("IndexedFaceSet"):]
points = re.search(r"coord Coordinate \{\s*point \[(.*?)\]", face_set, re.S).group(1)
point_count = len([p for p in points.split(",") if p.strip()])
indices = [int(i) for i in re.findall(r"-?\d+", re.search(r"coordIndex \[(.*?)\]", face_set, re.S).group(1))]
faces, face = [], []
for i in indices:
    if i == -1:
        faces.append(face)
        face = []
    else:
        face.append(i)
if face or not faces:
    sys.exit("unterminated or missing faces")
edges = collections.Counter()
for f in faces:
    if len(f) != 3 or not all(0 <= i < point_count for i in f):
        sys.exit(f"bad face {f} for {point_count} points")
    for a, b in zip(f, f[1:] + f[:1]):
        edges[(min(a, b), max(a, b))] += 1
bad = [e for e, n in edges.items() if n != 2]
if bad:
    sys.exit(f"edges not used twice: {bad[:5]}")
colours = re.search(r"color Color \{\s*color \[(.*?)\]", face_set, re.S).group(1)
if len([c for c in colours.split(",") if c.strip()]) != point_count:
    sys.exit("colour count differs from point count")
print(f"vrml: {point_count} points, {len(faces)} faces, closed")
