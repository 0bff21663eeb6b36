#!/usr/bin/python3
"""Checks the screen tests that CMake registered one by one against the program's own list.

usage: screen_tests_registered.py --all|--named <program> <Suite.Test>...

A registered name that the program does not hold would pass without running anything (a filter
that matches nothing succeeds). With --all, a test of the program that no entry names would never
run; --named is for a program whose tests CTest also runs whole.
"""
import os
import subprocess
import sys
import tempfile


def listed_tests(program):
    """The full names the program lists; it is given a scratch folder as its first argument."""
    with tempfile.TemporaryDirectory() as scratch:
        env = dict(os.environ, HOME=scratch, QT_QPA_PLATFORM="offscreen")
        out = subprocess.run([program, "--gtest_list_tests", scratch], env=env, cwd=scratch, check=True,
                             capture_output=True, text=True, timeout=120).stdout
    names, suite = set(), ""
    for line in out.splitlines():
        text = line.split("#")[0].rstrip()
        if not text:
            continue
        if not line.startswith(" "):
            suite = text
        else:
            names.add(suite + text.strip())
    return names


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("--all", "--named"):
        print(__doc__, file=sys.stderr)
        return 2
    listed = listed_tests(sys.argv[2])
    registered = set(sys.argv[3:])
    faults = ["registered, but the program has no such test: " + name for name in sorted(registered - listed)]
    if sys.argv[1] == "--all":
        faults += ["in the program, but registered by no entry: " + name for name in sorted(listed - registered)]
    for fault in faults:
        print(fault)
    print(f"{len(registered)} registered, {len(listed)} listed by {os.path.basename(sys.argv[2])}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
