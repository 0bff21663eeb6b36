"""Measurement data blocks as the instrument sends them after a measuring command.

Each kind carries the 256 raw sensor counts of one reading:
  text  "SD" CR, "OK" CR, one decimal value per line, "E" CR
  SB    "SB" CR, 256 little-endian words, CRC-16 (low, high), "OK" CR
  TB    "TB<n>" CR, words, CRC, "OK" CR
  SEA   "SEA" slot key1 " " slot key2 " " n " " words CR, descrambled words, CRC, "OK" CR
  UB    "UB," a "," b "," factor "," n CR, 256 M1 words then b - a M2 words, CRC, "OK" CR
Table instruments (model code 1000) mark every valid word with bit 15. Written apart from the
device library on purpose.
"""
import functools
import struct

from .codec import crc16

# The descrambling scheme shared with the instrument firmware: slot characters and key masks.
SLOT_CHARS = (ord("R"), ord("S"))
KEY_MASKS = (0x5A3C, 0xC3A5)


def _words(counts, model_code):
    out = bytearray()
    for value in counts:
        value = max(0, min(int(value), 0xFFFF if model_code == 50 else 0x7FFF))
        if model_code != 50:
            value |= 0x8000
        out += struct.pack("<H", value)
    return bytes(out)


def _trailer(data, bad_crc=False):
    crc = crc16(data)
    if bad_crc:
        crc ^= 0x0F0F
    return struct.pack("<H", crc) + b"OK\r"


def text_block(counts):
    return b"SD\rOK\r" + b"".join(b"%d\r" % int(v) for v in counts) + b"E\r"


def sb_block(counts, model_code, bad_crc=False):
    data = _words(counts, model_code)
    return b"SB\r" + data + _trailer(data, bad_crc)


def tb_block(counts, model_code, number=1, bad_crc=False):
    data = _words(counts, model_code)
    return b"TB%d\r" % number + data + _trailer(data, bad_crc)


def sea_block(counts, number=1, slot=0, key=0x1234, bad_crc=False):
    """Descrambled words keyed through slot 0 or 1; the header carries the key masked."""
    high, low = key >> 8, key & 0xFF
    data = bytearray()
    for value in counts:
        value = max(0, min(int(value), 0xFFFF))
        data += bytes(((value & 0xFF) ^ high, (value >> 8) ^ low))
    data = bytes(data)
    keys = [0x0000, 0x0000]
    keys[slot] = key
    slots = [ord("X"), ord("Y")]
    slots[slot] = SLOT_CHARS[slot]
    header = b"SEA%c%X %c%X %d %d\r" % (slots[0], keys[0] ^ KEY_MASKS[0], slots[1], keys[1] ^ KEY_MASKS[1],
                                        number, len(counts))
    return header + data + _trailer(data, bad_crc)


def ub_block(m1, m2, first, end, factor, model_code, number=1, bad_crc=False):
    """Multi-condition block: the M1 exposure, then the M2 exposure over pixels first .. end - 1."""
    data = _words(list(m1) + list(m2[first:end]), model_code)
    return b"UB,%d,%d,%.4f,%d\r" % (first, end, factor, number) + data + _trailer(data, bad_crc)


def encode(kind, counts, model_code=1000, bad_crc=False):
    """The data block of one reading; sound blocks of counts already encoded come from the cache."""
    if bad_crc:
        return _encode(kind, counts, model_code, True)
    return _encode_cached(kind, tuple(counts), model_code)


@functools.lru_cache(maxsize=8192)
def _encode_cached(kind, counts, model_code):
    return _encode(kind, list(counts), model_code, False)


def _encode(kind, counts, model_code, bad_crc):
    if kind == "text":
        return text_block(counts)
    if kind == "SB":
        return sb_block(counts, model_code, bad_crc)
    if kind == "TB":
        return tb_block(counts, model_code, 1, bad_crc)
    if kind == "SEA":
        return sea_block(counts, 1, 0, 0x1234, bad_crc)
    if kind == "SEA2":
        return sea_block(counts, 1, 1, 0xBEEF, bad_crc)
    raise ValueError("unknown block kind %r" % kind)
