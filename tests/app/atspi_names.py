#!/usr/bin/python3
"""What a screen reader hears of a running program's controls: over the AT-SPI bus, every showing
button (check boxes and radio buttons too), text field, spin box and combo box of the program with
that process id, one line each: role<TAB>x<TAB>y<TAB>width<TAB>height<TAB>name (the extents on the
screen). Item views are not entered.
A program that asks this of itself waits for it with its event loop running, so that it answers.

usage: atspi_names.py <process id>
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import atspi_bus as bus  # noqa: E402


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi
    bus.patient()
    pid = int(sys.argv[1])
    # A checkable push or tool button reaches the bus as a check box or radio button.
    kinds = {Atspi.Role.PUSH_BUTTON: "button", Atspi.Role.TOGGLE_BUTTON: "button", Atspi.Role.CHECK_BOX: "button",
             Atspi.Role.RADIO_BUTTON: "button", Atspi.Role.SPIN_BUTTON: "spin",
             Atspi.Role.TEXT: "field", Atspi.Role.ENTRY: "field", Atspi.Role.COMBO_BOX: "combo"}
    views = {Atspi.Role.TABLE, Atspi.Role.TREE, Atspi.Role.TREE_TABLE, Atspi.Role.LIST}

    def keep(node):
        role = kinds.get(node.get_role())
        if role is None:
            return None
        box = node.get_extents(Atspi.CoordType.SCREEN)
        name = (node.get_name() or "").replace("\t", " ").replace("\n", " ")
        return f"{role}\t{box.x}\t{box.y}\t{box.width}\t{box.height}\t{name}"

    app = bus.until(f"process {pid} on the accessibility bus", lambda: bus.application_of(pid))
    for line in bus.walk(app, keep, [], skip=views):
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
