#!/usr/bin/python3
"""Tessora driven from outside as a screen-reader user drives it: over the AT-SPI bus, under Xvfb
at 1366 x 768 in a D-Bus session of its own. The checkable workflow buttons, the Tools button and
the Easy/Advanced switch are worked through the actions the bus offers for them ("Toggle", as a
screen reader offers a checkable button, and "Press"); each must open its page as a click does.
Every button, switch and tab on show on each workflow's first page and on the Tools page, in both
modes, has a name. Output control's "Add New Printer" adds a printer by "Press". Settings' buttons
in titled groups are found by their own texts.

usage: screen_reader_pages.py <Tessora>
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import atspi_bus as bus  # noqa: E402
from atspi_bus import act  # noqa: E402

WORKFLOWS = ("Veltane", "Spot Measurement", "Image Quality", "Chart Measurement")


def shows_page(app, title):
    """The main window's title line names the page; the workflow buttons are buttons, not labels."""
    return title in bus.labels(app)


def open_page(app, button, action, title, before):
    act(app, button, action)
    bus.until(f"{button} ({action}) to open its page", lambda: shows_page(app, title)
              and (before == title or not shows_page(app, before)), lambda: bus.windows(app))


def check_names(app, where):
    found = bus.controls(app)
    assert not bus.unnamed(found), (where, bus.unnamed(found), [name for name, *_ in found])
    print(f"{where}: {len(found)} controls named")
    return [name for name, *_ in found]


def name_dialog(app):
    """The program's dialog on show that asks for a name (one text field), if any."""
    from gi.repository import Atspi
    for i in range(app.get_child_count()):
        window = app.get_child_at_index(i)
        if window is not None and window.get_role() == Atspi.Role.DIALOG and bus.text_fields(window):
            return window
    return None


def add_printer(app, name, start):
    """Adds a printer as a screen-reader user does: start() opens the name dialog, the name is
    typed into its field and its Ok pressed; the new printer's button shows."""
    start()
    asked = bus.until("the new printer's name dialog", lambda: name_dialog(app), lambda: bus.windows(app))
    fields = bus.text_fields(asked)
    assert len(fields) == 1, ("one name field", bus.walk(asked, lambda n: (n.get_role_name(), n.get_name()), []))
    assert fields[0].set_text_contents(name)
    act(asked, "Ok", "Press")
    bus.until(f"a button for the printer {name}", lambda: name in [found for found, *_ in bus.controls(app)],
              lambda: bus.windows(app))


def inner(tessora):
    with bus.tessora_on_bus(tessora, search_instrument=False) as app:
        title = "Chart Measurement"  # the first page
        for mode in ("easy", "advanced"):
            for workflow in WORKFLOWS:
                open_page(app, workflow, "Toggle", workflow, title)
                title = workflow
                check_names(app, f"{workflow}, {mode} mode")
            open_page(app, "Tools", "Toggle", "Tools", title)
            title = "Tools"
            tiles = check_names(app, f"Tools, {mode} mode")
            if mode == "easy":
                assert "Measurement Analyzer" not in tiles, tiles
                act(app, "Advanced mode", "Toggle")
                bus.until("the advanced tiles", lambda: "Measurement Analyzer" in check_names(app, "Tools"),
                          lambda: bus.windows(app))
        # "Press" serves as well, on a workflow button and on the switch.
        open_page(app, "Spot Measurement", "Press", "Spot Measurement", title)
        open_page(app, "Tools", "Press", "Tools", "Spot Measurement")
        act(app, "Advanced mode", "Press")
        bus.until("the easy tiles only", lambda: "Measurement Analyzer" not in check_names(app, "Tools"),
                  lambda: bus.windows(app))
        # "Add New Printer" adds a printer by "Press" (its "Toggle" only shows every printer's jobs).
        open_page(app, "Veltane", "Press", "Veltane", "Tools")
        add_printer(app, "Proof1", lambda: act(app, "Add New Printer", "Press"))
        add_printer(app, "Proof2", lambda: act(app, "Add New Printer", "Press"))
        check_names(app, "Veltane with two printers")
        # Buttons in a titled group say their own texts, not the group's title.
        act(app, "Settings", "Press")
        act(app, "Enable Cloud Connection", "Toggle")
        seen = []

        def test_account_shown():
            seen[:] = check_names(app, "Settings")
            return "Test Account" in seen
        try:
            bus.until("Settings' buttons by their own texts", test_account_shown)
        except AssertionError:
            raise AssertionError(("no Test Account among", seen))
    return 0


if __name__ == "__main__":
    sys.exit(bus.main(__file__, __doc__, inner))
