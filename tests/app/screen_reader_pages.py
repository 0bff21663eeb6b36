#!/usr/bin/python3
"""Tessora driven from outside as a screen-reader user drives it: over the AT-SPI bus, under Xvfb
at 1366 x 768 in a D-Bus session of its own. The checkable workflow buttons, the Tools button and
the Easy/Advanced switch are worked through the actions the bus offers for them ("Toggle", as a
screen reader offers a checkable button, and "Press"); each must open its page as a click does.
Every button, switch and tab on show on each workflow's first page and on the Tools page, in both
modes, has a name.

usage: screen_reader_pages.py <Tessora>
"""
import os
import pathlib
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import accessibility_smoke as bus  # noqa: E402  (its helpers read the bus)

XVFB = str(pathlib.Path(__file__).resolve().parents[1] / "support" / "xvfb.py")
WORKFLOWS = ("Veltane", "Spot Measurement", "Image Quality", "Chart Measurement")


def labels(node, found, depth=0):
    """The texts of the showing labels below node."""
    from gi.repository import Atspi
    try:
        if not node.get_state_set().contains(Atspi.StateType.SHOWING):
            return found
        if node.get_role() == Atspi.Role.LABEL:
            found.append(node.get_name() or "")
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is not None and depth < 60:
                labels(child, found, depth + 1)
    except Exception:  # a widget gone while it is read
        pass
    return found


def act(app, name, action):
    """Runs the named action of the showing control of that name, as a screen reader does."""
    node = next((n for found, _, _, n in bus.controls(app, []) if found == name), None)
    assert node is not None, ("no control named", name, [found for found, *_ in bus.controls(app, [])])
    actions = node.get_action_iface()
    names = [actions.get_action_name(i) for i in range(actions.get_n_actions())]
    assert action in names, (name, "offers", names)
    assert actions.do_action(names.index(action)), (name, action)


def shows_page(app, title):
    """The main window's title line names the page; the workflow buttons are buttons, not labels."""
    return title in labels(app, [])


def open_page(app, button, action, title, before):
    act(app, button, action)
    bus.until(f"{button} ({action}) to open its page", lambda: shows_page(app, title)
              and (before == title or not shows_page(app, before)))


def check_names(app, where):
    found = bus.controls(app, [])
    assert not bus.unnamed(found), (where, bus.unnamed(found), [name for name, *_ in found])
    print(f"{where}: {len(found)} controls named")
    return [name for name, *_ in found]


def inner(tessora):
    import gi
    gi.require_version("Atspi", "2.0")
    home = tempfile.TemporaryDirectory()
    env = dict(os.environ, HOME=home.name, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    env.pop("QT_QPA_PLATFORM", None)
    env.pop("XDG_CONFIG_HOME", None)
    program = subprocess.Popen([tessora], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        app = bus.until("Tessora on the accessibility bus", lambda: bus.application("tessora"))
        bus.until("the main window's buttons", lambda: len(bus.controls(app, [])) > 5)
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
                bus.until("the advanced tiles", lambda: "Measurement Analyzer" in check_names(app, "Tools"))
        # "Press" serves as well, on a workflow button and on the switch.
        open_page(app, "Spot Measurement", "Press", "Spot Measurement", title)
        open_page(app, "Tools", "Press", "Tools", "Spot Measurement")
        act(app, "Advanced mode", "Press")
        bus.until("the easy tiles only", lambda: "Measurement Analyzer" not in check_names(app, "Tools"))
    finally:
        program.terminate()
        program.wait(timeout=60)
        home.cleanup()
    return 0


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--inner":
        return inner(sys.argv[2])
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    # The accessibility bus keeps its socket in the runtime folder: one of its own per run, so that
    # runs side by side do not meet on one bus.
    with tempfile.TemporaryDirectory() as runtime:
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
        return subprocess.call(["dbus-run-session", "--", sys.executable, XVFB, "1366x768x24", sys.executable,
                                os.path.abspath(__file__), "--inner", sys.argv[1]], timeout=600, env=env)


if __name__ == "__main__":
    sys.exit(main())
