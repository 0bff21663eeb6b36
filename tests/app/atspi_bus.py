"""Tessora read and driven from outside over the AT-SPI bus, as a screen reader does: the program
started under Xvfb at 1366 x 768 in a D-Bus session of its own, and the helpers that find its
controls, read their names and run their actions. Used by the scripts beside it."""
import contextlib
import os
import pathlib
import subprocess
import sys
import tempfile
import time

XVFB = str(pathlib.Path(__file__).resolve().parents[1] / "support" / "xvfb.py")
BOUND = 90  # seconds for the program to show itself and a page to come up on a busy machine
# Milliseconds a call on the bus waits for the program's answer: a program under a loaded machine
# (ASan, a build beside it) may take seconds to answer, where libatspi's own default gives up after
# less than one.
CALL_MS = 30000


def patient():
    """Calls on the bus wait for slow answers instead of failing."""
    from gi.repository import Atspi
    Atspi.set_timeout(CALL_MS, BOUND * 1000)


def walk(node, keep, found, depth=0, skip=()):
    """What keep(node) returns for each showing node below node (None: nothing); nodes of a role in
    skip are kept or not but not entered."""
    from gi.repository import Atspi
    try:
        if not node.get_state_set().contains(Atspi.StateType.SHOWING):
            return found
        kept = keep(node)
        if kept is not None:
            found.append(kept)
        if node.get_role() in skip:
            return found
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is not None and depth < 60:
                walk(child, keep, found, depth + 1, skip)
    except Exception:  # a widget gone while it is read
        pass
    return found


def controls(node, found=None):
    """The showing buttons, switches and tabs below node: (name, role, description, node)."""
    from gi.repository import Atspi
    kinds = {Atspi.Role.PUSH_BUTTON, Atspi.Role.TOGGLE_BUTTON, Atspi.Role.CHECK_BOX, Atspi.Role.RADIO_BUTTON,
             Atspi.Role.PAGE_TAB}
    return walk(node, lambda n: (n.get_name() or "", n.get_role_name(), n.get_description() or "", n)
                if n.get_role() in kinds else None, [] if found is None else found)


def labels(node):
    """The texts of the showing labels below node."""
    from gi.repository import Atspi
    return walk(node, lambda n: (n.get_name() or "") if n.get_role() == Atspi.Role.LABEL else None, [])


def text_fields(node):
    """The showing editable text fields below node."""
    from gi.repository import Atspi
    return walk(node, lambda n: n if n.get_role() in (Atspi.Role.TEXT, Atspi.Role.ENTRY)
                and n.get_state_set().contains(Atspi.StateType.EDITABLE) else None, [])


def application(name):
    from gi.repository import Atspi
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and name in (app.get_name() or "").lower():
            return app
    return None


def application_of(pid):
    from gi.repository import Atspi
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def windows(app):
    """The program's windows on show, each with its role, title and labels: what a failed wait
    says, so that a box nobody answered shows in the test's output."""
    from gi.repository import Atspi
    shown = []
    try:
        app.clear_cache()
        for i in range(app.get_child_count()):
            window = app.get_child_at_index(i)
            if window is not None and window.get_state_set().contains(Atspi.StateType.SHOWING):
                texts = [text for text in labels(window) if text.strip()]
                shown.append(f"{window.get_role_name()} \"{window.get_name()}\" {texts[:12]}")
    except Exception as error:  # the program gone or not answering
        shown.append(f"(not read: {error})")
    return "; ".join(shown)


def until(what, check, context=None):
    """check()'s first true result within BOUND seconds; a call on the bus that fails on the way
    (a program too busy to answer in time) is asked again. context() says more on a failure."""
    from gi.repository import GLib
    deadline = time.monotonic() + BOUND
    last = None
    while time.monotonic() < deadline:
        try:
            result = check()
        except GLib.Error as error:
            last = error
            result = None
        if result:
            return result
        time.sleep(0.2)
    raise AssertionError(f"waited in vain for {what}" + (f" (last: {last})" if last else "")
                         + (f"; on show: {context()}" if context else ""))


def unnamed(found):
    return [f"{role} ({description})" for name, role, description, _ in found if not name.strip()]


def act(app, name, action):
    """Runs the named action of the showing control of that name, as a screen reader does. Every
    caller then waits for the action's effect, so an action whose answer does not come within
    CALL_MS is not failed at once: the program carries a page switch out before it answers, and a
    machine loaded far enough can hold that answer past any fixed reply time. What the program
    then does, or fails to do, is judged by the wait that follows."""
    from gi.repository import GLib
    node = until(f"a control named {name}",
                 lambda: next((n for found, _, _, n in controls(app) if found == name), None), lambda: windows(app))
    actions = node.get_action_iface()
    names = [actions.get_action_name(i) for i in range(actions.get_n_actions())]
    assert action in names, (name, "offers", names)
    started = time.monotonic()
    try:
        assert actions.do_action(names.index(action)), (name, action)
    except GLib.Error as error:
        asked = time.monotonic()
        # Read past libatspi's cache: the count comes from the program itself.
        until("the program to answer again", lambda: app.clear_cache() or app.get_child_count() >= 0)
        print(f"{name} ({action}): no answer within {asked - started:.1f} s ({error.message}); the program answered "
              f"again {time.monotonic() - asked:.1f} s later; on show: {windows(app)}", flush=True)


@contextlib.contextmanager
def tessora_on_bus(tessora, search_instrument=True):
    """Tessora started with an empty home folder; yields its application on the bus once its main
    window shows its buttons. Without search_instrument the program does not look for an instrument
    at start: that search gives up after about two minutes with a box, which a long walk through the
    pages on a loaded machine would meet at any step."""
    import gi
    gi.require_version("Atspi", "2.0")
    patient()
    home = tempfile.TemporaryDirectory()
    if not search_instrument:
        base = pathlib.Path(home.name) / "Documents" / "Quenvari" / "Tessora"
        base.mkdir(parents=True)
        (base / "Quenvari Tessora.ini").write_text("[General]\nConnect_on_startup=false\n")
    env = dict(os.environ, HOME=home.name, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    env.pop("QT_QPA_PLATFORM", None)
    env.pop("XDG_CONFIG_HOME", None)
    program = subprocess.Popen([tessora], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        app = until("Tessora on the accessibility bus", lambda: application("tessora"))
        until("the main window's buttons", lambda: len(controls(app)) > 5)
        yield app
    finally:
        program.terminate()
        program.wait(timeout=60)
        home.cleanup()


def main(script, doc, inner, arguments=1):
    """The script's entry: `script <Tessora> [more]` (`arguments` in all) runs itself again as
    `--inner` under Xvfb in a D-Bus session of its own, where inner(<Tessora>, [more]) does the work."""
    if len(sys.argv) == 2 + arguments and sys.argv[1] == "--inner":
        return inner(*sys.argv[2:])
    if len(sys.argv) != 1 + arguments:
        print(doc, file=sys.stderr)
        return 2
    # The accessibility bus keeps its socket in the runtime folder: one of its own per run, so that
    # runs side by side do not meet on one bus.
    with tempfile.TemporaryDirectory() as runtime:
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
        return subprocess.call(["dbus-run-session", "--", sys.executable, XVFB, "1366x768x24", sys.executable,
                                os.path.abspath(script), "--inner"] + sys.argv[1:], timeout=600, env=env)
