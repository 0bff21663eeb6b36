#!/usr/bin/python3
"""Compare the dynamic symbols a shared library defines with the checked-in export lists.

usage: export_list.py <library> <folder with *.list files> [<folder of public headers>]

A list line holds one exported name, or "- name  (why)" for a name of the interface whose work is
not built yet. Built names must be exported (and declared in the public headers, when given);
names still marked as not built must not be: once their work lands, the mark goes.
"""
import pathlib
import re
import subprocess
import sys


# Names the sanitizers add for exported data (ODR indicators); not part of the interface.
INSTRUMENTATION_PREFIXES = ("__odr_asan",)


def defined_symbols(library):
    out = subprocess.run(["nm", "-D", "--defined-only", library],
                         check=True, capture_output=True, text=True).stdout
    names = set()
    for line in out.splitlines():
        parts = line.split()
        if len(parts) >= 3:
            name = parts[2].split("@")[0]
            if not name.startswith(INSTRUMENTATION_PREFIXES):
                names.add(name)
    return names


def listed_symbols(folder):
    """(built names, names marked as not built yet)"""
    built, pending = set(), set()
    for path in sorted(pathlib.Path(folder).glob("*.list")):
        for line in path.read_text().splitlines():
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            if line.startswith("-"):
                pending.add(line.lstrip("- ").split()[0])
            else:
                built.add(line.split()[0])
    return built, pending


def declared_names(folder):
    text = "\n".join(p.read_text() for p in sorted(pathlib.Path(folder).glob("*.h")))
    return set(re.findall(r"\b([A-Za-z_][A-Za-z0-9_]*)\s*(?:\(|\[)", text))


def main():
    library, folder = sys.argv[1], sys.argv[2]
    exported = defined_symbols(library)
    listed, pending = listed_symbols(folder)
    undeclared = []
    if len(sys.argv) > 3:
        undeclared = sorted(listed - declared_names(sys.argv[3]))
    problems = (("C++ symbols exported", sorted(n for n in exported if n.startswith("_Z"))),
                ("listed but not exported", sorted(listed - exported)),
                ("exported but not listed", sorted(exported - listed - pending)),
                ("exported but still marked as not built", sorted(exported & pending)),
                ("listed both as built and as not built", sorted(listed & pending)),
                ("listed but declared in no public header", undeclared))
    failed = False
    for title, names in problems:
        if names:
            print(f"{title}:\n  " + "\n  ".join(names))
            failed = True
    if failed:
        return 1
    print(f"{len(exported)} exports match the lists; {len(pending)} names not built yet")
    return 0


if __name__ == "__main__":
    sys.exit(main())
