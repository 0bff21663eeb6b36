#!/usr/bin/python3
"""Builds the embedding host project against the report engine's folder with CMake, runs it on a
template and reads the PDF back with pdftotext.

Usage: embedding_test.py <source root> <work folder> <template>
"""
import os
import pathlib
import shutil
import subprocess
import sys


def main(source, work, template):
    source, work = pathlib.Path(source), pathlib.Path(work)
    build = work / "build"
    configure = ["cmake", "-S", str(source / "tests/app/reportengine/embedding"), "-B", str(build), "-G", "Ninja",
                 f"-DREPORT_ENGINE_DIR={source / 'app/reportengine'}",
                 # No optimisation and no debug information: the test is about the build's wiring, and
                 # the whole engine is compiled again here.
                 "-DCMAKE_BUILD_TYPE=", "-DCMAKE_CXX_FLAGS=-O0"]
    if shutil.which("ccache"):
        configure += ["-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"]
    subprocess.run(configure, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", str(build), "-j", str(os.cpu_count() or 2)], check=True,
                   stdout=subprocess.DEVNULL)

    pdf = work / "embedded.pdf"
    pdf.unlink(missing_ok=True)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    subprocess.run([str(build / "report_host"), template, str(pdf), "customer=<Customer 1>", "a=21"],
                   check=True, env=env)
    text = subprocess.run(["pdftotext", str(pdf), "-"], check=True, capture_output=True, text=True).stdout
    for expected in ("Customer: <Customer 1>", "Twice: 42"):
        if expected not in text:
            print(f"missing {expected!r} in:\n{text}")
            return 1
    print("embedded host printed", pdf)
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
