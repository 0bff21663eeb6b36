#!/usr/bin/env python3
"""Calls go down only: no object file of a device-library layer may need a symbol that only a layer
it does not name (directly or through the layers it names) defines.

usage: layer_links.py <layer-objects.txt> <pending.txt>
layer-objects.txt: one line per layer, "<folder>\t<uses;...>\t<object;...>" (made by CMake; a room's
folder is "<folder>/<room>").
pending.txt: "<layer> -> <symbol>" lines still waiting to move down; each must still occur, so the
list only shrinks. Lines starting with "#" are comments.
"""
import subprocess
import sys


def symbols(objects):
    """Defined names, and needed names with the object files that need them, of one layer."""
    defined, needed = set(), {}
    if not objects:
        return defined, needed
    # One nm for the whole layer: "<object>:<address or blanks> <kind> <name>".
    out = subprocess.run(["nm", "-C", "-A", *objects], capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        path, _, rest = line.partition(".o:")
        kind, name = rest[17:18], rest[19:]
        if not name:
            continue
        if kind == "U":
            needed.setdefault(name, set()).add(path.rsplit("/", 1)[-1] + ".o")
        elif kind in "TtDdBbRrVvWwu":
            defined.add(name)
    return defined, needed


def main():
    layers = {}
    for line in open(sys.argv[1], encoding="utf-8"):
        folder, uses, objects = line.rstrip("\n").split("\t")
        layers[folder] = ({u for u in uses.split(";") if u}, [o for o in objects.split(";") if o])
    pending = {l.strip() for l in open(sys.argv[2], encoding="utf-8") if l.strip() and not l.startswith("#")}

    def reachable(layer, seen):
        for used in layers[layer][0]:
            if used not in seen:
                seen.add(used)
                reachable(used, seen)
        return seen

    tables = {name: symbols(objs) for name, (_, objs) in layers.items()}
    found = set()
    for layer in layers:
        allowed = reachable(layer, {layer})
        defined_here = set().union(*(tables[l][0] for l in allowed))
        for name, files in sorted(tables[layer][1].items()):
            if name in defined_here:
                continue
            owners = sorted(l for l in layers if l not in allowed and name in tables[l][0])
            if owners:
                found.add(f"{layer} -> {name}")
                if f"{layer} -> {name}" not in pending:
                    print(f"upward call: {layer} needs {name} of {', '.join(owners)} ({', '.join(sorted(files))})")
    stale = sorted(pending - found)
    for line in stale:
        print(f"no longer needed, remove from the pending list: {line}")
    new = found - pending
    print(f"{len(found)} upward references, {len(new)} new, {len(stale)} pending ones gone")
    return 1 if new or stale else 0


if __name__ == "__main__":
    sys.exit(main())
