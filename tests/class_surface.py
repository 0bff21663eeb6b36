#!/usr/bin/python3
"""Fails when a class of the program offers too wide a public surface, or a page is named by its type.

Reads every header below app/ and counts, per class or struct, the public methods (public slots
included; constructors, destructors and operators not). A class with more than MOST public methods
fails. So does a string literal in app/ that spells a class name ("class G..."): pages are found by
what they declare they are, never by their type's name.

Usage: class_surface.py <repository root> [--list N]   (--list: print the classes above N as well)
"""
import pathlib
import re
import sys

MOST = 40
TYPE_NAME_LITERAL = re.compile(r'"class G\w*"')
ACCESS = re.compile(r"\b(public|protected|private)\s*(?:slots|Q_SLOTS)?\s*:(?!:)")
SIGNALS = re.compile(r"\b(?:signals|Q_SIGNALS)\s*:(?!:)")
CLASS = re.compile(r"\b(class|struct)\s+(?:\w+\s+)*?(\w+)\s*(?:final\s*)?(?::[^{;()]*)?\{")


def without_comments_and_strings(text):
    text = re.sub(r"//[^\n]*", "", text)
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    return re.sub(r'"(?:\\.|[^"\\])*"', '""', text)


def body_at(text, start):
    """The text between the brace before `start` and its match."""
    depth, i = 1, start
    while i < len(text) and depth:
        depth += {"{": 1, "}": -1}.get(text[i], 0)
        i += 1
    return text[start:i - 1]


def top_level(body):
    """The body with every nested brace block (inline bodies, nested classes) replaced by ';'."""
    out, depth = [], 0
    for ch in body:
        if ch == "{":
            if depth == 0:
                out.append(";")
            depth += 1
        elif ch == "}":
            depth -= 1
        elif depth == 0:
            out.append(ch)
    flat = "".join(out)
    flat = ACCESS.sub(lambda m: ";@" + m.group(1) + ";", flat)
    flat = SIGNALS.sub(";@signals;", flat)
    return re.sub(r"\bQ_(?:OBJECT|GADGET)\b|\bQ_(?:ENUM\w*|PROPERTY|DISABLE_COPY\w*)\s*\([^)]*\)", ";", flat)


def public_methods(kind, name, body):
    access = "public" if kind == "struct" else "private"
    count = 0
    for statement in top_level(body).split(";"):
        s = statement.strip()
        if s.startswith("@"):
            access = s[1:]
            continue
        s = re.sub(r"^template\s*<[^>]*>\s*", "", s)
        if access != "public" or not s or re.match(r"^(using|typedef|friend|enum|class|struct|static_assert)\b", s):
            continue
        if "(" not in s or re.match(r"^[^(=]*=", s):
            continue  # a field
        if "operator" in s or "~" in s or re.match(r"^(explicit\s+)?" + re.escape(name) + r"\s*\(", s):
            continue
        count += 1
    return count


def surfaces(root):
    for header in sorted((root / "app").rglob("*.h")):
        text = without_comments_and_strings(header.read_text(errors="replace"))
        for match in CLASS.finditer(text):
            kind, name = match.group(1), match.group(2)
            yield public_methods(kind, name, body_at(text, match.end())), name, header.relative_to(root)


def main():
    root = pathlib.Path(sys.argv[1])
    shown = int(sys.argv[sys.argv.index("--list") + 1]) if "--list" in sys.argv else MOST
    failures = []
    for methods, name, header in sorted(surfaces(root), key=lambda entry: -entry[0]):
        if methods > shown:
            print(f"{methods:4d} public methods  {name}  ({header})")
        if methods > MOST:
            failures.append(f"{header}: {name} has {methods} public methods (at most {MOST})")
    for source in sorted(p for p in (root / "app").rglob("*") if p.suffix in (".h", ".cpp")):
        for number, line in enumerate(source.read_text(errors="replace").splitlines(), 1):
            if TYPE_NAME_LITERAL.search(line):
                failures.append(f"{source.relative_to(root)}:{number}: a page named by its type: {line.strip()}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
