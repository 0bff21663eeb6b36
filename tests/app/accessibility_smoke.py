#!/usr/bin/python3
"""Tessora read from outside as a screen reader reads it: over the AT-SPI bus, under Xvfb at
1366 x 768 in a D-Bus session of its own. Every button, switch and tab on show when the program
has started (the main window on the chart workflow's first page, and the start-up window) has a
name, and the workflow buttons are found by theirs.

usage: accessibility_smoke.py <Tessora>
"""
import os
import pathlib
import subprocess
import sys
import tempfile
import time

XVFB = str(pathlib.Path(__file__).resolve().parents[1] / "support" / "xvfb.py")
BOUND = 90  # seconds for the program to show itself and a page to come up on a busy machine


def controls(node, found, depth=0):
    """The showing buttons, switches and tabs below node, with their names."""
    from gi.repository import Atspi
    kinds = {Atspi.Role.PUSH_BUTTON, Atspi.Role.TOGGLE_BUTTON, Atspi.Role.CHECK_BOX, Atspi.Role.RADIO_BUTTON,
             Atspi.Role.PAGE_TAB}
    try:
        if not node.get_state_set().contains(Atspi.StateType.SHOWING):
            return found
        if node.get_role() in kinds:
            found.append((node.get_name() or "", node.get_role_name(), node.get_description() or "", node))
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is not None and depth < 60:
                controls(child, found, depth + 1)
    except Exception:  # a widget gone while it is read
        pass
    return found


def application(name):
    from gi.repository import Atspi
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and name in (app.get_name() or "").lower():
            return app
    return None


def until(what, check):
    deadline = time.monotonic() + BOUND
    while time.monotonic() < deadline:
        result = check()
        if result:
            return result
        time.sleep(0.2)
    raise AssertionError("waited in vain for " + what)


def unnamed(found):
    return [f"{role} ({description})" for name, role, description, _ in found if not name.strip()]


def inner(tessora):
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi
    home = tempfile.TemporaryDirectory()
    env = dict(os.environ, HOME=home.name, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    env.pop("QT_QPA_PLATFORM", None)
    env.pop("XDG_CONFIG_HOME", None)
    program = subprocess.Popen([tessora], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        app = until("Tessora on the accessibility bus", lambda: application("tessora"))
        window = until("the main window's buttons", lambda: len(controls(app, [])) > 5 and app)
        found = controls(window, [])
        names = [name for name, *_ in found]
        assert not unnamed(found), ("main window", unnamed(found), names)
        for wanted in ("Tools", "Settings", "Chart Measurement"):
            assert wanted in names, (wanted, names)

        print(f"{len(found)} controls of the main window named: {names}")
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
