"""Command-line access to the sensor model and the block encodings, for tests of the library's
decoders that run without a link.

  blocktool.py encode <kind> <model code> <out file> [bad]   counts on stdin -> block bytes
      kinds: text SB TB SEA SEA2, and UB <first> <end> <factor> (M1 then M2 counts on stdin)
  blocktool.py reading <model code> <c0> <c1> <c2> <integration> <lamp 0|1>
      41 spectrum values (380..780 nm) on stdin -> 256 raw counts on stdout
"""
import sys

from kandrelsim import datablocks, sensor


def main(argv):
    values = [float(v) for v in sys.stdin.read().split()]
    if argv[0] == "encode":
        kind, model_code, out = argv[1], int(argv[2]), argv[3]
        if kind == "UB":
            first, end, factor = int(argv[4]), int(argv[5]), float(argv[6])
            data = datablocks.ub_block(values[:256], values[256:512], first, end, factor, model_code,
                                       number=7, bad_crc="bad" in argv[7:])
        else:
            data = datablocks.encode(kind, values, model_code, bad_crc="bad" in argv[4:])
        with open(out, "wb") as f:
            f.write(data)
        return 0
    if argv[0] == "reading":
        model_code = int(argv[1])
        coefficients = [float(v) for v in argv[2:5]]
        integration, lamp_on = int(argv[5]), argv[6] == "1"
        print(" ".join(str(c) for c in sensor.counts(values, model_code, coefficients, integration, lamp_on)))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
