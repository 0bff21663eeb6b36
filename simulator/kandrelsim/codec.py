"""Frame codec of the instrument side: CRC-16, escaping, building and reading frames.

Written apart from the device library on purpose, so a mistake on one side shows up as a failed
exchange instead of hiding behind the same mistake on the other.
"""

STX, SOH, ETX, EOT, ESC, ACK, NAK, MARKER = 0x02, 0x01, 0x03, 0x04, 0x1B, 0x06, 0x15, 0xA5


def crc16_bitwise(data, crc=0):
    """CRC-16 with polynomial 0x1021, start 0, MSB first, no final XOR (bitwise on purpose)."""
    for byte in data:
        crc ^= byte << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) if crc & 0x8000 else (crc << 1)
            crc &= 0xFFFF
    return crc


# One step per byte, each entry made by the bitwise definition above: file blocks of 5,000 bytes
# are checked in time.
_CRC_TABLE = [crc16_bitwise(bytes((n,))) for n in range(256)]


def crc16(data, crc=0):
    table = _CRC_TABLE
    for byte in data:
        crc = ((crc << 8) & 0xFFFF) ^ table[(crc >> 8) ^ byte]
    return crc


def escape(data):
    out = bytearray()
    for byte in data:
        if byte < 5 or byte == ESC:
            out += bytes((ESC, byte + 27))
        else:
            out.append(byte)
    return bytes(out)


def unescape(data):
    out = bytearray()
    it = iter(data)
    for byte in it:
        if byte == ESC:
            nxt = next(it, None)
            if nxt is None:
                raise ValueError("escape at end of data")
            out.append((nxt - 27) & 0xFF)
        else:
            out.append(byte)
    return bytes(out)


def build_frame(sequence, sub_sequence, payload, corrupt_crc=False):
    """One frame: STX '1' seq sub A5 SOH payload ETX crc-low crc-high EOT."""
    crc = crc16(bytes((SOH,)) + payload + bytes((ETX,)))
    if corrupt_crc:
        crc ^= 0x5A5A
    return (bytes((STX, ord("1"), ord("0") + sequence % 10, ord("0") + sub_sequence % 10, MARKER, SOH))
            + escape(payload) + bytes((ETX,)) + escape(bytes((crc & 0xFF, crc >> 8))) + bytes((EOT,)))


class Frame:
    def __init__(self, version, sequence, sub_sequence, payload):
        self.version, self.sequence, self.sub_sequence, self.payload = version, sequence, sub_sequence, payload


def parse_frame(raw):
    """Reads a complete frame (STX .. EOT). Returns a Frame, or raises ValueError for a bad one."""
    if len(raw) < 10 or raw[0] != STX or raw[4] != MARKER or raw[5] != SOH or raw[-1] != EOT:
        raise ValueError("malformed frame")
    body = raw[6:-1]
    # The ETX is the first unescaped 0x03 of the body.
    i = 0
    while i < len(body) and body[i] != ETX:
        i += 2 if body[i] == ESC else 1
    if i >= len(body):
        raise ValueError("no ETX")
    payload = unescape(body[:i])
    check = unescape(body[i + 1:])
    if len(check) != 2:
        raise ValueError("bad check bytes")
    crc = crc16(bytes((SOH,)) + payload + bytes((ETX,)))
    if check[0] != (crc & 0xFF) or check[1] != (crc >> 8):
        raise ValueError("CRC mismatch")
    return Frame(chr(raw[1]), raw[2] - ord("0"), raw[3] - ord("0"), payload)
