#!/usr/bin/python3
"""Reads an HTML report with html.parser and prints what it holds as JSON: every div with its
style and text, and every other start tag met, so a test can tell markup from escaped text.

Usage: report_html.py <report.html>
"""
import html.parser
import json
import sys


class Report(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.divs, self.tags, self.current = [], [], None

    def handle_starttag(self, tag, attrs):
        if tag == "div":
            self.current = {"style": dict(attrs).get("style", ""), "text": ""}
            self.divs.append(self.current)
        else:
            self.tags.append(tag)

    def handle_endtag(self, tag):
        if tag == "div":
            self.current = None

    def handle_data(self, data):
        if self.current is not None:
            self.current["text"] += data


def main(path):
    report = Report()
    with open(path, encoding="utf-8") as file:
        report.feed(file.read())
    tops = []
    for div in report.divs:
        for item in div["style"].split(";"):
            key, _, value = item.partition(":")
            if key.strip() == "top":
                tops.append(int(value))
    print(json.dumps({"divs": report.divs, "tags": report.tags, "tops": tops}))


if __name__ == "__main__":
    main(sys.argv[1])
