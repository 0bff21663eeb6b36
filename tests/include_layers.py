#!/usr/bin/python3
"""Fails when a source file includes a layer it may not use.

Tessora: each app/<folder>/CMakeLists.txt declares its subsystem with
`tessora_subsystem(<folder> USES <folder>... SEES <folder>...)`. A file of that folder (sub-folders
included) may include its own headers and those of the folders it names, nothing of the others. A
subsystem split into parts declares each part in its own sub-folder as `<folder>/<part>` (included as
"<folder>/<part>/Name.h"); naming `<folder>` names all its parts. A folder split into rooms
(`tessora_subsystem_rooms(<folder> <room>...)`) declares each room the same way as `<folder>/<room>`,
but its headers keep the folder's spelling ("<folder>/Name.h"): such an include lands in the room
that holds the file.

Kandrel64: each device/<folder>/CMakeLists.txt declares its layer the same way with
`kandrel_layer(<folder> USES <folder>...)`; the public headers ("kandrel/...") are open to all. Rooms
are declared by `kandrel_layer_rooms(<folder> <room>...)` and `kandrel_layer(<folder>/<room> ...)`.

An include reaches a layer through any include root the build sets up, not only through the
layer's own name: the links a CMakeLists.txt makes (`file(CREATE_LINK <folder> <root>/<alias>)`,
as "evaluationcore/" or "gamut/", and `tessora_shared_core(<target> <alias>)`, as "vltcore/") and
the source folders given to `target_include_directories`.
The folder an include lands in belongs to the innermost layer folder around it. A folder of its
own root that lies in no layer (app/vltcore) is beneath every layer: all may include it, and its
own files may include no layer.

Usage: include_layers.py <repository root>
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)/([^"/]+)"', re.M)
DECLARATIONS = {"app": re.compile(r"tessora_subsystem\(\s*([\w/]+)([^)]*)\)", re.S),
                "device": re.compile(r"kandrel_layer\(\s*([\w/]+)([^)]*)\)", re.S)}
ROOMS = re.compile(r"(?:tessora_subsystem|kandrel_layer)_rooms\(\s*(\w+)([^)]*)\)", re.S)
LINK = re.compile(r"file\(\s*CREATE_LINK\s+(\S+)\s+(\S+)\s+SYMBOLIC\s*\)")
SHARED_CORE = re.compile(r"tessora_shared_core\(\s*\w+\s+(\w+)")
INCLUDE_DIRECTORIES = re.compile(r"target_include_directories\(\s*\S+([^)]*)\)", re.S)
SETTING = re.compile(r"^\s*set\(\s*(\w+)\s+(\$\{\w+\}[^\s)]*)\s*\)", re.M)
VARIABLE = re.compile(r"\$\{(\w+)\}")
SOURCES = (".h", ".cpp", ".c", ".hpp")


def cmake_files(root):
    for base in ("app", "device", "reportlib"):
        yield from sorted((root / base).rglob("CMakeLists.txt"))
        yield from sorted((root / base).rglob("*.cmake"))


def expand(text, variables):
    """The path a CMake expression names, or None when it depends on anything unknown."""
    def value(match):
        known = variables.get(match.group(1))
        if known is None:
            raise KeyError(match.group(1))
        return str(known)
    try:
        return pathlib.Path(VARIABLE.sub(value, text))
    except KeyError:
        return None


def layers_of(root, base):
    """layer name -> (its folder, the names it may include)."""
    declaration = DECLARATIONS[base]
    layers = {}
    for cmake in sorted((root / base).rglob("CMakeLists.txt")):
        match = declaration.search(cmake.read_text())
        if not match:
            continue
        name, args = match.group(1), match.group(2).split()
        uses, keyword = set(), None
        for word in args:
            if word.isupper():
                keyword = word
            elif keyword in ("USES", "SEES"):
                uses.add(word)
        layers[name] = (cmake.parent, uses | {name})
    return layers


def include_roots(root, layers):
    """(alias -> folders), the aliases whose folders are rooms (an include lands in the room that
    holds the file) and the plain source folders an include is looked up in."""
    aliases, rooms, folders = {}, set(), []
    for name, (folder, _) in layers.items():
        aliases.setdefault(name, set()).add(folder)
    for cmake in cmake_files(root):
        text = cmake.read_text()
        for folder, names in ROOMS.findall(text):
            aliases.setdefault(folder, set()).update((cmake.parent / room).resolve() for room in names.split())
            rooms.add(folder)
        variables = {"CMAKE_CURRENT_SOURCE_DIR": cmake.parent, "CMAKE_CURRENT_LIST_DIR": cmake.parent,
                     "PROJECT_SOURCE_DIR": root, "CMAKE_SOURCE_DIR": root}
        for name, value in SETTING.findall(text):
            path = expand(value, variables)
            if path is not None:
                variables[name] = path
        for source, link in LINK.findall(text):
            alias = link.rsplit("/", 1)[-1]
            target = expand(source, variables)
            if target is not None and "${" not in alias:
                aliases.setdefault(alias, set()).add(target.resolve())
        for alias in SHARED_CORE.findall(text):
            aliases.setdefault(alias, set()).add(cmake.parent.resolve())
        for args in INCLUDE_DIRECTORIES.findall(text):
            for word in args.split():
                path = expand(word, variables) if "${" in word else None
                if path is not None and path.resolve().is_relative_to(root):
                    folders.append(path.resolve())
    return aliases, rooms, folders


def reached_by(directory, name, aliases, rooms, folders):
    """The folders an include's directory ("chart/measuring", "gamut") lands in: through the longest
    alias it starts with (for rooms, the room that holds the file), and through every plain include
    folder."""
    parts = directory.split("/")
    reached = set()
    for length in range(len(parts), 0, -1):
        alias = "/".join(parts[:length])
        if alias in aliases:
            landed = {folder.joinpath(*parts[length:]) for folder in aliases[alias]}
            if alias in rooms and length == len(parts):
                landed = {folder for folder in landed if (folder / name).exists()}
            reached |= landed
            break
    reached |= {folder / directory for folder in folders if (folder / directory).is_dir()}
    return reached


def owner(path, layer_folders):
    """The layer whose folder holds `path` most closely, or None."""
    best = None
    for name, folder in layer_folders.items():
        if path == folder or folder in path.parents:
            if best is None or len(folder.parts) > len(layer_folders[best].parts):
                best = name
    return best


def violations(root, base, layers, aliases, rooms, folders):
    layer_folders = {name: folder for name, (folder, _) in layers.items()}
    rooted = {folder for targets in aliases.values() for folder in targets}
    found = []
    for source in sorted((root / base).rglob("*")):
        if source.suffix not in SOURCES:
            continue
        home = owner(source.parent, layer_folders)
        if home is None and not any(folder == source.parent or folder in source.parents for folder in rooted):
            continue  # the program's own main file stands above every layer
        allowed = layers[home][1] if home else set()
        for first, name in sorted(set(INCLUDE.findall(source.read_text(errors="replace")))):
            for target in sorted(reached_by(first, name, aliases, rooms, folders)):
                layer = owner(target.resolve(), layer_folders)
                if layer is not None and not any(layer == use or layer.startswith(use + "/") for use in allowed):
                    where = f"{base}/{home}" if home else str(source.parent.relative_to(root))
                    found.append(f"{source.relative_to(root)} includes {first}/ "
                                 f"({target.relative_to(root)}), of {base}/{layer}, which {where} does not use")
    return found


def main():
    root = pathlib.Path(sys.argv[1]).resolve()
    found = []
    for base in ("device", "app"):
        layers = layers_of(root, base)
        aliases, rooms, folders = include_roots(root, layers)
        found += violations(root, base, layers, aliases, rooms, folders)
    for line in found:
        print(line)
    if found:
        return 1
    print("include layers: no forbidden edge")
    return 0


if __name__ == "__main__":
    sys.exit(main())
