#!/usr/bin/python3
"""The generator of the shipped charts finds the colorimetric tables from its own place in the
checkout (the shared folder beside the checkout's root), wherever the checkout lies, refuses with
words when they are not there, and makes the very references that ship.
usage: shipped_charts_script.py <source folder>"""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77


def main(source):
    tables = source.parent / "shared" / "data" / "colorimetry"
    if not tables.is_dir():
        print("skipped: no shared folder with the colorimetric tables beside the checkout")
        return SKIPPED
    environment = {key: value for key, value in os.environ.items() if key != "TESSORA_COLORIMETRY"}
    with tempfile.TemporaryDirectory() as place:
        checkout = pathlib.Path(place) / "elsewhere" / "tessora"
        script = checkout / "resources" / "charts" / "make_shipped_charts.py"
        script.parent.mkdir(parents=True)
        shutil.copy(source / "resources" / "charts" / "make_shipped_charts.py", script)
        out = pathlib.Path(place) / "out"

        def run():
            return subprocess.run(["/usr/bin/python3", str(script), str(out)], env=environment, cwd=place,
                                  capture_output=True, text=True, timeout=600)

        alone = run()
        missing = checkout.parent / "shared" / "data" / "colorimetry"
        if alone.returncode == 0 or str(missing) not in alone.stderr:
            print("without tables beside the checkout: exit %d, stderr %r" % (alone.returncode, alone.stderr))
            return 1
        if out.exists():
            print("a refused run wrote", sorted(str(p) for p in out.rglob("*")))
            return 1

        shutil.copytree(tables, missing)
        made = run()
        if made.returncode != 0:
            print("with tables beside the checkout: exit %d, stderr %r" % (made.returncode, made.stderr))
            return 1
        shipped = source / "resources" / "charts"
        compared = 0
        for folder in ("References", "Forms/References"):
            for reference in sorted((shipped / folder).iterdir()):
                if (out / folder / reference.name).read_bytes() != reference.read_bytes():
                    print("made differently from the shipped file:", folder + "/" + reference.name)
                    return 1
                compared += 1
    print("%d shipped references made again alike" % compared)
    return 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1]).resolve()))
