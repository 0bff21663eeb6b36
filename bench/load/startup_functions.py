#!/usr/bin/python3
"""Lists the program's own functions that run on the way to its first window, for the linker to lay
side by side (app/startup-functions.txt):

    startup_functions.py <Tessora> <map_watch> > app/startup-functions.txt

Starts the program twice under one temporary HOME and an X server of its own: once as a user's first
start fills the data folder, then under callgrind, which writes what ran, in every thread, up to the
end of the slot that shows the main window. The list holds the linker's (mangled) names of the
functions of the program's file among them, sorted; names the program no longer has are ignored by
the linker, so the list only needs making again when the start runs other code than before (the
test program_startup_code_is_grouped says when too little of it is found).
"""
import os
import pathlib
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tests" / "support"))
import xvfb  # noqa: E402

MAIN_WINDOW_TITLE = "Quenvari Tessora"
# The slot that shows the main window once its start-up data are in.
SHOWN_AFTER = "_ZN7Tessora15dataInitializedEv"


def run_until_mapped(command, watcher, env):
    watch = subprocess.Popen([watcher, MAIN_WINDOW_TITLE, "600"], stdout=subprocess.PIPE, env=env, text=True)
    if watch.stdout.readline().strip() != "ready":
        raise SystemExit("map_watch did not start")
    program = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    mapped = watch.stdout.readline().split()
    watch.wait()
    program.send_signal(signal.SIGTERM)
    program.send_signal(signal.SIGCONT)
    program.wait()
    if not mapped:
        raise SystemExit("%s: the main window was not mapped" % command[-1])


def functions_of(dump, program):
    names, current_object = set(), None
    for line in open(dump, errors="replace"):
        if line.startswith("ob="):
            current_object = os.path.realpath(line[3:].strip())
        elif line.startswith("fn=") and current_object == program:
            # callgrind marks a recursion level as name'2
            name = line[3:].strip().split("'")[0]
            if not name.startswith(("0x", "(")):
                names.add(name)
    return names


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    program, watcher = os.path.realpath(sys.argv[1]), sys.argv[2]
    with tempfile.TemporaryDirectory() as home, tempfile.TemporaryDirectory() as out, \
            xvfb.own_display("1366x768x24") as display:
        env = dict(os.environ, HOME=home, DISPLAY=display)
        for key in ("QT_QPA_PLATFORM", "XDG_CONFIG_HOME", "XDG_DATA_HOME"):
            env.pop(key, None)
        run_until_mapped([program], watcher, env)
        run_until_mapped(["valgrind", "--tool=callgrind", "--demangle=no", "--compress-strings=no",
                          "--dump-instr=no", "--dump-after=" + SHOWN_AFTER,
                          "--callgrind-out-file=" + out + "/callgrind.out", program], watcher, env)
        dump = out + "/callgrind.out.1"
        if not os.path.exists(dump):
            raise SystemExit("callgrind wrote nothing up to the window's showing")
        names = functions_of(dump, program)
    sys.stdout.write("".join(name + "\n" for name in sorted(names)))


if __name__ == "__main__":
    main()
