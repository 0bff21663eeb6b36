#!/usr/bin/python3
"""Tessora read from outside as a screen reader reads it: over the AT-SPI bus, under Xvfb at
1366 x 768 in a D-Bus session of its own. Every button, switch and tab on show when the program
has started (the main window on the chart workflow's first page, and the start-up window) has a
name, and the workflow buttons are found by theirs.

usage: accessibility_smoke.py <Tessora>
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import atspi_bus as bus  # noqa: E402


def inner(tessora):
    with bus.tessora_on_bus(tessora) as app:
        found = bus.controls(app)
        names = [name for name, *_ in found]
        assert not bus.unnamed(found), ("main window", bus.unnamed(found), names)
        for wanted in ("Tools", "Settings", "Chart Measurement"):
            assert wanted in names, (wanted, names)
        print(f"{len(found)} controls of the main window named: {names}")
    return 0


if __name__ == "__main__":
    sys.exit(bus.main(__file__, __doc__, inner))
