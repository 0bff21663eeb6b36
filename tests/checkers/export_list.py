#!/usr/bin/python3
"""Compare the dynamic symbols a shared library defines with the checked-in export lists.

usage: export_list.py <library> <folder with *.list files>
"""
import pathlib
import subprocess
import sys


def defined_symbols(library):
    out = subprocess.run(["nm", "-D", "--defined-only", library],
                         check=True, capture_output=True, text=True).stdout
    names = set()
    for line in out.splitlines():
        parts = line.split()
        # AddressSanitizer adds an ODR indicator beside each exported variable.
        if len(parts) >= 3 and not parts[2].startswith("__odr_asan"):
            names.add(parts[2].split("@")[0])
    return names


def listed_symbols(folder):
    names = set()
    for path in sorted(pathlib.Path(folder).glob("*.list")):
        for line in path.read_text().splitlines():
            line = line.strip()
            if line and not line.startswith("#"):
                names.add(line)
    return names


def main():
    library, folder = sys.argv[1], sys.argv[2]
    exported = defined_symbols(library)
    listed = listed_symbols(folder)
    cxx = sorted(n for n in exported if n.startswith("_Z"))
    missing = sorted(listed - exported)
    extra = sorted(exported - listed)
    for title, names in (("C++ symbols exported", cxx),
                         ("listed but not exported", missing),
                         ("exported but not listed", extra)):
        if names:
            print(f"{title}:\n  " + "\n  ".join(names))
    if cxx or missing or extra:
        return 1
    print(f"{len(exported)} exports match the lists")
    return 0


if __name__ == "__main__":
    sys.exit(main())
