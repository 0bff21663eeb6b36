#!/usr/bin/python3
"""Checks report templates against the template schema with xmllint.

Every report template under the given folders (an .xml file whose root element is "Reports") must
validate; every file under a folder given after --invalid must fail, so that the schema keeps
catching the mistakes those files hold.

Usage: validate_report_templates.py <schema.xsd> <folder>... [--invalid <folder>...]
"""
import pathlib
import subprocess
import sys
import xml.etree.ElementTree as ET


def is_template(path):
    try:
        for _, element in ET.iterparse(path, events=("start",)):
            return element.tag == "Reports"
    except ET.ParseError:
        return False
    return False


def validates(schema, path):
    result = subprocess.run(["xmllint", "--noout", "--schema", str(schema), str(path)],
                            capture_output=True, text=True)
    return result.returncode == 0, result.stderr.strip()


def main(argv):
    schema, rest = pathlib.Path(argv[1]), argv[2:]
    valid_dirs = rest[:rest.index("--invalid")] if "--invalid" in rest else rest
    invalid_dirs = rest[rest.index("--invalid") + 1:] if "--invalid" in rest else []
    failures, checked = [], 0
    for folder in valid_dirs:
        for path in sorted(pathlib.Path(folder).rglob("*.xml")):
            if any(pathlib.Path(d) in path.parents for d in invalid_dirs) or not is_template(path):
                continue
            checked += 1
            ok, message = validates(schema, path)
            if not ok:
                failures.append(f"{path}: does not validate\n{message}")
    for folder in invalid_dirs:
        for path in sorted(pathlib.Path(folder).rglob("*.xml")):
            checked += 1
            ok, _ = validates(schema, path)
            if ok:
                failures.append(f"{path}: validates, but holds mistakes the schema must catch")
    print(f"{checked} templates checked")
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
