#!/usr/bin/python3
"""Fails when a source file includes a layer it may not use.

Tessora: each app/<folder>/CMakeLists.txt declares its subsystem with
`tessora_subsystem(<folder> USES <folder>... SEES <folder>...)`. A file of that folder may include
its own headers and those of the folders it names, nothing of the others ("<folder>/Name.h"). A
subsystem split into parts declares each part in its own sub-folder as `<folder>/<part>` (included as
"<folder>/<part>/Name.h"); naming `<folder>` names all its parts.

Kandrel64: each device/<folder>/CMakeLists.txt declares its layer the same way with
`kandrel_layer(<folder> USES <folder>...)`; the public headers ("kandrel/...") are open to all.

Usage: include_layers.py <repository root>
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)/[^"/]+"', re.M)
DECLARATIONS = {"app": re.compile(r"tessora_subsystem\(\s*([\w/]+)([^)]*)\)", re.S),
                "device": re.compile(r"kandrel_layer\(\s*(\w+)([^)]*)\)", re.S)}


def rules_of(root, base):
    """folder -> set of folders it may include."""
    declaration = DECLARATIONS[base]
    rules = {}
    for cmake in sorted((root / base).rglob("CMakeLists.txt")):
        match = declaration.search(cmake.read_text())
        if not match:
            continue
        folder, args = match.group(1), match.group(2).split()
        uses, keyword = set(), None
        for word in args:
            if word.isupper():
                keyword = word
            elif keyword in ("USES", "SEES"):
                uses.add(word)
        rules[folder] = uses | {folder}
    return rules


def layer_of(path, rules):
    """The declared folder an include directory belongs to: the longest declared one it lies in, or
    the subsystem whose parts lie below it; None for include roots of no folder here."""
    parts = path.split("/")
    for length in range(len(parts), 0, -1):
        if "/".join(parts[:length]) in rules:
            return "/".join(parts[:length])
    if any(folder.startswith(parts[0] + "/") for folder in rules):
        return parts[0]
    return None


def violations(root, base, rules):
    found = []
    for folder, allowed in rules.items():
        for source in sorted((root / base / folder).rglob("*")):
            if source.suffix not in (".h", ".cpp", ".c", ".hpp"):
                continue
            for path in INCLUDE.findall(source.read_text(errors="replace")):
                target = layer_of(path, rules)
                if target and not any(target == use or target.startswith(use + "/") for use in allowed):
                    found.append(f"{source.relative_to(root)} includes {target}/, "
                                 f"which {base}/{folder} does not use")
    return found


def main():
    root = pathlib.Path(sys.argv[1]).resolve()
    found = []
    for base in ("device", "app"):
        found += violations(root, base, rules_of(root, base))
    for line in found:
        print(line)
    if found:
        return 1
    print("include layers: no forbidden edge")
    return 0


if __name__ == "__main__":
    sys.exit(main())
