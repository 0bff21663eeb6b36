#!/usr/bin/python3
"""A virtual X server of the test's own.

The server picks a free display itself (-displayfd), so tests running side by side never race for
one, as `xvfb-run -a` does when two start at once. It never resets: a test process that makes a new
application object per test disconnects between tests, and a resetting server refuses the next
connection while it starts over.

As a program: xvfb.py <width>x<height>x<depth> <command> [args...] runs the command with DISPLAY
set to the server and exits with the command's code.
"""
import contextlib
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ends_with_the_test import end_with_the_test  # noqa: E402


def start_server(screen="1920x1080x24"):
    """Starts Xvfb; returns the server process and its DISPLAY text (":<n>"). The caller ends it."""
    server = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp",
                               "-noreset"],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                              preexec_fn=end_with_the_test())
    number = server.stdout.readline().strip()
    if not number:
        server.kill()
        server.wait()
        raise RuntimeError("Xvfb did not start")
    return server, ":" + number


@contextlib.contextmanager
def own_display(screen="1920x1080x24"):
    """Starts Xvfb and yields its DISPLAY text (":<n>"); the server ends with the block."""
    server, display = start_server(screen)
    try:
        yield display
    finally:
        server.terminate()
        server.wait()


def main():
    if len(sys.argv) < 3:
        print("usage: xvfb.py <width>x<height>x<depth> <command> [args...]", file=sys.stderr)
        return 2
    with own_display(sys.argv[1]) as display:
        env = dict(os.environ, DISPLAY=display)
        env.pop("QT_QPA_PLATFORM", None)
        return subprocess.call(sys.argv[2:], env=env)


if __name__ == "__main__":
    sys.exit(main())
