#!/usr/bin/python3
"""The program's start-up functions lie side by side in its file.

    startup_code_grouped.py <program> <startup-functions.txt>

Fails when the list no longer names most of what the program has (the start runs other code: make
the list again with bench/load/startup_functions.py), or when the functions it names are spread
over the program's code (the linker did not order them).
"""
import subprocess
import sys

# Of the listed names, the share the program must still have.
LEAST_FOUND = 0.75
# The listed functions' code, with room for the alignment between them and for functions of the
# same section that the list does not name.
SLACK = 1.25


def main():
    program, listing = sys.argv[1], sys.argv[2]
    listed = [line.strip() for line in open(listing) if line.strip()]
    functions = {}
    nm = subprocess.run(["nm", "-S", "--defined-only", program], capture_output=True, text=True, check=True)
    for line in nm.stdout.splitlines():
        fields = line.split()
        if len(fields) == 4 and fields[2] in "tTwW":
            functions[fields[3]] = (int(fields[0], 16), int(fields[1], 16))
    found = [functions[name] for name in listed if name in functions]
    if len(found) < LEAST_FOUND * len(listed):
        sys.exit("only %d of the %d listed start-up functions are in %s: make the list again with "
                 "bench/load/startup_functions.py" % (len(found), len(listed), program))
    code = sum(size for _, size in found)
    span = max(address + size for address, size in found) - min(address for address, _ in found)
    print("%d of %d listed functions found: %d kB of code over %d kB" % (len(found), len(listed), code // 1024,
                                                                        span // 1024))
    if span > SLACK * code:
        sys.exit("the start-up functions are spread over %d kB for %d kB of code: they were not laid out "
                 "together" % (span // 1024, code // 1024))


if __name__ == "__main__":
    main()
