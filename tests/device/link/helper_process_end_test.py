#!/usr/bin/python3
"""Helper processes end when whatever started them is killed outright, as ctest does on a time-out:
the simulator by itself, other programs through the tests' `end_with_the_test`."""
import os
import select
import signal
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SIMULATOR = os.path.join(HERE, "..", "..", "..", "simulator", "zudiruv-sim")
SUPPORT = os.path.join(HERE, "..", "..", "support")

# Stands in for a test: starts the helper, passes on its pid once it runs, then waits to be killed.
TEST = """
import subprocess, sys, time
sys.path.insert(0, sys.argv[2])
from ends_with_the_test import end_with_the_test
if sys.argv[1] == "simulator":
    helper = subprocess.Popen([sys.executable, sys.argv[3], "--port", "0"], stdout=subprocess.PIPE, text=True)
    started = helper.stdout.readline().startswith("READY")
else:
    helper = subprocess.Popen(["/bin/sleep", "infinity"], preexec_fn=end_with_the_test())
    started = True
print(helper.pid if started else -1, flush=True)
time.sleep(3600)
"""


def ends_within(pid, seconds):
    """Waits for the process's end (a pidfd turns readable when it exits, reaped or not)."""
    try:
        handle = os.pidfd_open(pid)
    except ProcessLookupError:
        return True
    try:
        return bool(select.select([handle], [], [], seconds)[0])
    finally:
        os.close(handle)


class HelperEndsWithItsTest(unittest.TestCase):
    def check_helper_ends_with_its_killed_test(self, kind):
        test = subprocess.Popen([sys.executable, "-c", TEST, kind, SUPPORT, SIMULATOR], stdout=subprocess.PIPE,
                                text=True)
        helper = int(test.stdout.readline())
        self.assertGreater(helper, 0, "the helper did not start")
        self.assertFalse(ends_within(helper, 0), "the helper ended on its own")
        test.send_signal(signal.SIGKILL)
        test.wait()
        test.stdout.close()
        # Generous for a loaded machine; the simulator looks every half second.
        ended = ends_within(helper, 60)
        if not ended:
            os.kill(helper, signal.SIGKILL)
        self.assertTrue(ended, "the helper still runs after its test was killed")

    def test_the_simulator_ends_by_itself(self):
        self.check_helper_ends_with_its_killed_test("simulator")

    def test_a_program_started_with_end_with_the_test_ends(self):
        self.check_helper_ends_with_its_killed_test("program")


if __name__ == "__main__":
    unittest.main()
