#!/usr/bin/python3
"""Builds the embedding host project against the report engine's folder with CMake, runs it on a
template to PDF and to HTML, and reads them back with pdftotext and Python's html.parser.

Usage: embedding_test.py <source root> <work folder> <template>
"""
import json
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

    # The host's value holds markup, an ampersand and quotes: both outputs show it as written, in a
    # plain field and through a template formula.
    customer = '<b>Customer 1</b> & "Sons"'
    expected = (f"Customer: {customer}", f"Echo: {customer}", "Twice: 42")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    outputs = {}
    for suffix in ("pdf", "html"):
        path = work / f"embedded.{suffix}"
        path.unlink(missing_ok=True)
        subprocess.run([str(build / "report_host"), template, str(path), f"customer={customer}", "a=21"],
                       check=True, env=env)
        outputs[suffix] = path
    pdf = outputs["pdf"]
    text = subprocess.run(["pdftotext", str(pdf), "-"], check=True, capture_output=True, text=True).stdout
    for line in expected:
        if line not in text:
            print(f"missing {line!r} in the PDF:\n{text}")
            return 1

    checker = source / "tests/checkers/report_html.py"
    report = json.loads(subprocess.run([sys.executable, str(checker), str(outputs["html"])], check=True,
                                       capture_output=True, text=True).stdout)
    texts = [div["text"] for div in report["divs"]]
    for line in expected:
        if line not in texts:
            print(f"missing {line!r} in the HTML's texts: {texts}")
            return 1
    if report["tags"] != ["html", "head", "meta", "body"]:
        print(f"the host's value became markup in the HTML: {report['tags']}")
        return 1
    print("embedded host printed", pdf)
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
