"""The boot manager and the firmware commands of the running instrument.

"BOOTROM" hands the instrument to its boot manager (it then identifies as the "boot" persona);
the boot-manager packets write the flash, and the restart packet brings the running firmware
back. Packets (payload after SOH, little-endian fields; every reply carries the command byte and
ACK, the information request its 200-byte block instead):
  ' '  information block            '%'  restart
  '!'  erase sector <code>, 16-bit address      '"'  write 256 bytes at sector <code>, 16-bit address
  '('  write a block of device <n> at a 32-bit address        '*'  end of a device's code range
Sectors 'F'..'J' hold 0x8000 bytes each, addressed from 0x8000.

Commands of the running firmware: "BOOTROM" and "FWUPDATE", each answered "OK" ("quit", after which a
network unit installs an update archive, is in networkupdate.py).

Control commands:
  flashimage <path>                        writes sectors F..J (0x28000 bytes) to <path>
  deviceimage <device> <start> <length> <path>   writes the bytes of a device's flash (0xFF where unwritten)
  bootversion <text>                       the version in the information block (default 1.05)
  bootfail <kind> <n>                      refuses the n-th packet of that command byte and all after it
"""
import struct

from . import codec
from .commands import command
from .control import control
from .personas import persona as find_persona

SECTOR_SIZE = 0x8000
SECTORS = "FGHIJ"


class Flash:
    def __init__(self):
        self.sectors = {code: bytearray(b"\xff" * SECTOR_SIZE) for code in SECTORS}
        self.devices = {}  # device number -> {address: byte}
        self.erased = []
        self.block_writes = []  # (sector code, address) in order
        self.version = "1.05"
        self.fail = {}  # command byte -> countdown to the refused packet


def flash_of(instrument):
    flash = getattr(instrument, "flash", None)
    if flash is None:
        flash = instrument.flash = Flash()
    return flash


def _refused(flash, byte):
    """From the n-th packet of that kind on, every one is refused (a flash that broke)."""
    countdown = flash.fail.get(byte)
    if countdown is None:
        return False
    if countdown <= 1:
        return True
    flash.fail[byte] = countdown - 1
    return False


def _ack(byte, ok=True):
    return bytes((byte, codec.ACK if ok else codec.NAK))


def info(instrument, payload):
    text = ("Zudiruv Boot Manager Version %s" % flash_of(instrument).version).encode("latin-1")
    instrument.record("boot-info")
    return b" " + text.ljust(200, b"\0")


def erase(instrument, payload):
    flash = flash_of(instrument)
    code = chr(payload[1])
    instrument.record("boot-erase", code)
    if code not in flash.sectors or _refused(flash, ord("!")):
        return _ack(ord("!"), False)
    flash.sectors[code][:] = b"\xff" * SECTOR_SIZE
    flash.erased.append(code)
    return _ack(ord("!"))


def write_sector(instrument, payload):
    flash = flash_of(instrument)
    code = chr(payload[1])
    address, length = struct.unpack_from("<HH", payload, 3)
    data = payload[7:7 + length]
    instrument.record("boot-write", code, "0x%04X" % address, length)
    if code not in flash.sectors or len(data) != length or _refused(flash, ord('"')):
        return _ack(ord('"'), False)
    offset = address - SECTOR_SIZE
    flash.sectors[code][offset:offset + length] = data
    flash.block_writes.append((code, address))
    return _ack(ord('"'))


def write_device(instrument, payload):
    flash = flash_of(instrument)
    device = payload[1]
    address, length = struct.unpack_from("<IH", payload, 3)
    data = payload[9:9 + length]
    instrument.record("boot-block", device, "0x%08X" % address, length)
    if len(data) != length or _refused(flash, ord("(")):
        return _ack(ord("("), False)
    memory = flash.devices.setdefault(device, {})
    for i, b in enumerate(data):
        memory[address + i] = b
    return _ack(ord("("))


def range_end(instrument, payload):
    (length,) = struct.unpack_from("<I", payload, 3)
    instrument.record("boot-range-end", payload[1], "0x%X" % length)
    return _ack(ord("*"))


def restart(instrument, payload):
    instrument.record("boot-restart")
    running = getattr(instrument, "running_persona", None)
    if running is not None:
        instrument.persona, instrument.running_persona = running, None
    return _ack(ord("%"))


PACKETS = {ord(" "): info, ord("!"): erase, ord('"'): write_sector, ord("("): write_device, ord("*"): range_end,
           ord("%"): restart}


@command("BOOTROM")
def bootrom(instrument, argument):
    if getattr(instrument, "running_persona", None) is None:
        instrument.running_persona = instrument.persona
        instrument.persona = find_persona("boot")
    return ["OK"]


@command("FWUPDATE")
def fwupdate(instrument, argument):
    return ["OK"]


@control("flashimage")
def _flash_image(sim, args):
    flash = flash_of(sim.instrument)
    with open(args[0], "wb") as out:
        for code in SECTORS:
            out.write(flash.sectors[code])


@control("deviceimage")
def _device_image(sim, args):
    memory = flash_of(sim.instrument).devices.get(int(args[0]), {})
    start, length = int(args[1], 0), int(args[2], 0)
    with open(args[3], "wb") as out:
        out.write(bytes(memory.get(start + i, 0xFF) for i in range(length)))


@control("bootversion")
def _boot_version(sim, args):
    flash_of(sim.instrument).version = args[0]


@control("bootfail")
def _boot_fail(sim, args):
    flash_of(sim.instrument).fail[ord(args[0])] = int(args[1])
