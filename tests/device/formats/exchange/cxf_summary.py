#!/usr/bin/python3
"""Summarise a CxF3 file: object ids, colour-specification ids and the references of the objects, and the
device values of each object that carries them.

usage: cxf_summary.py <file.cxf>
"""
import sys
import xml.etree.ElementTree as ET

CC = "{http://colorexchangeformat.com/CxF3-core}"


def main(path):
    root = ET.parse(path).getroot()
    objects = root.findall(f".//{CC}Object")
    print("objects=%d" % len(objects))
    print("ids=" + ",".join(o.get("Id") for o in objects))
    print("names=" + "|".join(o.get("Name") for o in objects))
    refs = []
    for o in objects:
        for element in o.iter():
            ref = element.get("ColorSpecification")
            if ref and ref not in refs:
                refs.append(ref)
    print("refs=" + ",".join(refs))
    specs = root.findall(f".//{CC}ColorSpecification")
    print("specs=" + ",".join(s.get("Id") for s in specs))
    print("illuminations=" + ",".join(e.text for e in root.iter(f"{CC}DeviceIllumination")))
    custom = root.find(f"{CC}CustomResources")
    for child in custom:
        print("custom %s=%s" % (child.tag.split("}")[-1], (child.text or "").strip()))
    print("model=" + "|".join(e.text or "" for e in root.iter(f"{CC}Model")))
    # The device values of each object that has them: its colour space, then its values in order,
    # a spot colour as name:percentage.
    for o in objects:
        device = o.find(f"{CC}DeviceColorValues")
        if device is None:
            continue
        for space in device:
            values = []
            for value in space:
                if value.tag == f"{CC}SpotColor":
                    values.append("%s:%s" % (value.find(f"{CC}Name").text, value.find(f"{CC}Percentage").text))
                else:
                    values.append(value.text)
            print("device %s=%s %s" % (o.get("Name"), space.tag.split("}")[-1], " ".join(values)))


if __name__ == "__main__":
    main(sys.argv[1])
