#!/usr/bin/python3
"""Print every section, key and value of an INI file as configparser reads it: section|key|value."""
import configparser
import sys

parser = configparser.ConfigParser(interpolation=None, strict=True)
parser.optionxform = str  # keep the keys' case
parser.read(sys.argv[1], encoding="utf-8")
for section in parser.sections():
    for key, value in parser.items(section, raw=True):
        print(f"{section}|{key}|{value}")
