#!/usr/bin/python3
"""Direct printing through a real CUPS: starts a private cupsd (own folders and socket) with a
cups-pdf default queue, runs the DirectPrint tests of the report engine against it, stops it.
Says so and skips (exit 0 with a note) when cupsd or the cups-pdf backend is not installed.

Usage: direct_print.py <app_reportengine_test>
"""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from ends_with_the_test import end_with_the_test  # noqa: E402

CUPSD = "/usr/sbin/cupsd"
BACKEND = "/usr/lib/cups/backend/cups-pdf"
PPD = "/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd"
QUEUE = "tessorapdf"


def wait_for(condition, bound=15.0):
    end = time.monotonic() + bound
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.05)
    return False


def main(test_program):
    missing = [path for path in (CUPSD, BACKEND, PPD, shutil.which("lpadmin") or "lpadmin") if not os.path.exists(path)]
    if missing:
        print("direct printing not checked: missing " + ", ".join(missing))
        return 0
    with tempfile.TemporaryDirectory(prefix="tessora-cups-") as root:
        root = pathlib.Path(root)
        # Filters run as the unprivileged "lp" user: they must reach the folder and write temporaries.
        root.chmod(0o755)
        for name in ("etc", "spool", "tmp", "cache", "run", "log"):
            (root / name).mkdir()
        (root / "tmp").chmod(0o1777)
        socket = root / "cups.sock"
        (root / "cupsd.conf").write_text(
            f"Listen {socket}\nLogLevel info\nDefaultAuthType None\nPrintcap {root}/printcap\n"
            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
            "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n")
        (root / "cups-files.conf").write_text(
            f"ServerRoot {root}/etc\nRequestRoot {root}/spool\nTempDir {root}/tmp\nCacheDir {root}/cache\n"
            f"StateDir {root}/run\nErrorLog {root}/log/error_log\nAccessLog {root}/log/access_log\n"
            f"PageLog {root}/log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\nSandboxing Relaxed\n")
        shutil.copy(root / "cupsd.conf", root / "etc" / "cupsd.conf")
        daemon = subprocess.Popen([CUPSD, "-f", "-c", str(root / "cupsd.conf"), "-s", str(root / "cups-files.conf")],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                  preexec_fn=end_with_the_test())
        try:
            if not wait_for(socket.exists):
                print("direct printing not checked: the private cupsd did not start")
                return 0
            env = dict(os.environ, CUPS_SERVER=str(socket))
            subprocess.run(["lpadmin", "-p", QUEUE, "-v", "cups-pdf:/", "-E", "-P", PPD], env=env, check=True,
                           capture_output=True)
            subprocess.run(["lpadmin", "-d", QUEUE], env=env, check=True, capture_output=True)
            # cups-pdf writes into the PDF folder of the job's user.
            out = pathlib.Path(os.path.expanduser("~")) / "PDF"
            env.update(TESSORA_CUPS_QUEUE=QUEUE, TESSORA_CUPS_PDF_DIR=str(out), QT_QPA_PLATFORM="offscreen")
            result = subprocess.run([test_program, "--gtest_filter=DirectPrint.*"], env=env)
            return result.returncode
        finally:
            daemon.terminate()
            daemon.wait(timeout=15)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
