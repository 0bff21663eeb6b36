#!/usr/bin/python3
"""The parts of a multipart/form-data body, read with the standard library's email parser, independent
of the program's writer.

  multipart_form.py <body file> <Content-Type header value> <output folder>

Prints one line per part, in order: name, file name (empty for none) and Content-Type (empty for
none), separated by tabs; writes each part's payload to <output folder>/<index> (from 0).
"""
import email.parser
import email.policy
import os
import sys


def main():
    body_path, content_type, out = sys.argv[1:4]
    with open(body_path, "rb") as f:
        body = f.read()
    message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
        b"Content-Type: " + content_type.encode("ascii") + b"\r\n\r\n" + body)
    if not message.is_multipart() or message.get_content_type() != "multipart/form-data":
        sys.exit("not a multipart form")
    for index, part in enumerate(message.iter_parts()):
        disposition = part.get("Content-Disposition", "")
        if part.get_content_disposition() != "form-data":
            sys.exit("part %d: no form-data disposition: %r" % (index, disposition))
        name = part.get_param("name", header="Content-Disposition") or ""
        filename = part.get_param("filename", header="Content-Disposition") or ""
        ctype = part.get("Content-Type", "")
        with open(os.path.join(out, str(index)), "wb") as f:
            f.write(part.get_payload(decode=True) or b"")
        print("%s\t%s\t%s" % (name, filename, ctype))


if __name__ == "__main__":
    main()
