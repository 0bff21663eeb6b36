"""The unit's own file system: folders under "\\NOX" and "\\SYS", the listing commands, existence
with MD5, folder operations and files moved in numbered blocks inside framed packets.

Paths are backslash-separated and compared without regard to case, as the unit does; folder names
are kept in upper case. A path that climbs out of the tree ("..") is refused like any unknown path.

Block packets (payload after SOH, little-endian fields):
  ',' request  ',' '0' 0 block(16) size(16) name 0
      reply    ',' status 0 0 0 count(16) position(32) length(16) name 0 data   (status NAK: no file)
  '-' send     '-' '0' 0 block(16) count(16) position(32) length(16) name 0 data
      reply    '-' ACK code(16, negative = refused)
The position of a fetched block is the number of bytes delivered with it.

Control commands:
  fsput <path> <length>        a file of <length> pattern bytes (i * 7 + 3 mod 256)
  fsdigest <path>              answers the MD5 of a unit file (upper case) or "none"
  fslist                       every file as "<path> <length>", then "."
  fsblock <bytes>              block length of fetched files (default 4096, at most 5000)
  fsrawname <folder> <name>    a listing line naming <name> as it stands (e.g. "..\\evil.txt")
  fsputhex <path> <hex>        a file of the given bytes (hexadecimal, no blanks)
  fsfixtures <cr|lf|lab|twins|names|cromanet>
                               the handheld fixtures (see unitfixtures.py); the spot list with CR
                               or LF line ends; "lab": the L*a*b*-only set; "twins": a spectral and
                               a Lab-only measurement of one job; "names": names written in UTF-8
  fsrefusename [<name>]        "sendrefuse" strikes only a file whose name ends so (none: any)
  fsreset                      the empty standard tree
  fsrawline <folder> <hex>     a plain-listing line of <folder> as it stands (hexadecimal, so it may
                               hold runs of blanks or any marker)
  fsscreens                    the screenshots of "\\SYS": SCREEN1.TXT (240 x 320 values, 16 x 16
                               corner squares 65535, 63488, 2016 and 31), SCREEN2.TXT (only 100 values), a folder
                               SCREENS and a file screen1 that are no screenshots
  formatdelay <ms>             how long "zudiruv_format" takes before it answers (default 0)
  fshangupat <k>               the link closes halfway through the reply to the first block request
                               of the k-th file fetched from now on (a unit unplugged at file k of n)
The plain listing ("zudiruv_lsp") of a folder other than the root begins with "." and "..".
"zudiruv_format" empties the tree to the standard folders after its delay; "zudiruv_mkdir" with an
empty name answers "ERROR".
The MD5 listing takes its folder glued to the command ("zudiruv_lsp_MD5\\NOX\\CHART\\TEMPLATE\\") or
after a blank; dates are "d.M.yyyy" with day and month padded by a blank; a folder that does not
exist answers "ERROR: Directory path not valid!".
Faults: garble (the next MD5 listing's lines are mangled), holdback <n> (the next MD5 listing sends its first n lines and never its closing "OK"), md5bad (the next "exists" answers a wrong digest; argument 1: neither "YES" nor "NO"), blockrefuse (the next block request is
refused with NAK), sendrefuse <code> (the next sent block is refused with that negative code).
"""
import hashlib
import struct
import time

from . import codec
from .commands import command
from .control import control

MAX_BLOCK = 5000
WORKFLOWS = {
    "CHART": ("TEMPLATE", "TEMPLATES", "REFERENCES", "MEASUREMENTS"),
    "SPOT": ("TEMPLATE", "TEMPLATES", "REFERENCES", "MEASUREMENTS", "COLORLIBRARY"),
    "VLT": ("TEMPLATE", "TEMPLATES", "REFERENCES", "MEASUREMENTS", "TOLERANCES", "VLTREFERENCES"),
    "PICTAL": ("TEMPLATE", "TEMPLATES", "REFERENCES", "MEASUREMENTS"),
}


def pattern(length):
    return bytes((i * 7 + 3) % 256 for i in range(length))


def split(path):
    """The components of a unit path, or None when it names no place inside the tree."""
    parts = [p for p in path.replace("/", "\\").split("\\") if p]
    if any(p in (".", "..") for p in parts):
        return None
    return parts


def upper(name):
    """Upper case where it stays one Latin-1 character (not "µ", "ÿ" or "ß"): names are the unit's Latin-1."""
    return "".join(u if len(u) == 1 and ord(u) < 256 else c for c, u in ((c, c.upper()) for c in name))


def key(parts):
    return "\\" + "\\".join(upper(p) for p in parts)


class UnitFileSystem:
    def __init__(self):
        self.reset()

    def reset(self):
        self.folders = {"\\"}
        self.files = {}  # key -> [display name, data, mtime]
        self.raw_names = {}  # folder key -> extra names listed as they stand
        self.raw_lines = {}  # folder key -> extra plain-listing lines as they stand
        self.current = "\\"
        self.block_length = 4096
        self.incoming = {}  # key -> bytearray of a file being received
        self.refuse_name = None  # "sendrefuse" strikes only files of this name when set
        self.hangup_at_file = 0  # "fshangupat": the link goes at this file fetched from now (0: never)
        self.files_fetched = 0
        self.last_fetched = None
        self.format_seconds = getattr(self, "format_seconds", 0.0)
        for workflow, subfolders in WORKFLOWS.items():
            for sub in subfolders:
                self.make_folder(["NOX", workflow, sub])
        self.make_folder(["SYS", "UPDATE"])

    def make_folder(self, parts):
        for i in range(1, len(parts) + 1):
            self.folders.add(key(parts[:i]))

    def resolve(self, path):
        """Parts of an absolute path, or of a path relative to the current folder."""
        text = path.strip().replace("/", "\\")
        if not text.startswith("\\"):
            text = self.current.rstrip("\\") + "\\" + text
        return split(text)

    def put(self, path, data):
        parts = self.resolve(path)
        if not parts:
            return False
        self.make_folder(parts[:-1])
        self.files[key(parts)] = [parts[-1], bytes(data), time.time()]
        return True

    def get(self, path):
        parts = self.resolve(path)
        entry = self.files.get(key(parts)) if parts else None
        return entry[1] if entry else None

    def children(self, folder_parts):
        """(folders, files) directly inside a folder, in name order."""
        prefix = key(folder_parts).rstrip("\\") + "\\"
        depth = len(folder_parts) + 1
        folders = sorted(f.rsplit("\\", 1)[1] for f in self.folders
                         if f.startswith(prefix) and f.count("\\") == depth and f != "\\")
        files = sorted((entry for k, entry in self.files.items()
                        if k.startswith(prefix) and k.count("\\") == depth), key=lambda e: e[0].upper())
        return folders, files

    def listing(self, path):
        parts = self.resolve(path)
        if parts is None or key(parts) not in self.folders:
            return None
        folders, files = self.children(parts)
        lines = []
        for name in folders:
            lines.append("%s  <DIR>  %s" % (stamp(time.time()), name))
        for name, data, mtime in files:
            lines.append("%s MD5:%s %10d Bytes %s" % (stamp(mtime), hashlib.md5(data).hexdigest().upper(),
                                                      len(data), name))
        for name in self.raw_names.get(key(parts), ()):
            lines.append("%s MD5:%s %10d Bytes %s" % (stamp(time.time()), hashlib.md5(b"x").hexdigest(), 1, name))
        return lines


def stamp(seconds):
    t = time.localtime(seconds)
    return "%2d.%2d.%04d %02d:%02d:%02d" % (t.tm_mday, t.tm_mon, t.tm_year, t.tm_hour, t.tm_min, t.tm_sec)


def fs_of(instrument):
    fs = getattr(instrument, "unit_fs", None)
    if fs is None:
        fs = instrument.unit_fs = UnitFileSystem()
    return fs


# ---- commands ----

@command("zudiruv_exists")
def exists(instrument, argument):
    data = fs_of(instrument).get(argument)
    if data is None:
        return ["NO"]
    digest = hashlib.md5(data).hexdigest()
    fault = instrument.take_fault("md5bad")
    if fault == 1:
        return ["MAYBE"]
    if fault is not None:
        digest = hashlib.md5(data + b"!").hexdigest()
    return ["YES " + digest]  # lower case: the library compares without regard to case


def _list(instrument, argument):
    lines = fs_of(instrument).listing(argument)
    if lines is None:
        return ["ERROR: Directory path not valid!"]
    if instrument.take_fault("garble") is not None:
        # Line noise: each line keeps its start and loses its end to control bytes and separators.
        lines = [line[: len(line) // 2] + "\x07\x7f..\\" + line[len(line) // 2:][::-1] for line in lines]
    held = instrument.take_fault("holdback")
    if held is not None:
        return lines[:held]  # the rest, and the closing "OK", never come
    return lines + ["OK"]


command("zudiruv_lsd_MD5")(_list)
command("zudiruv_lsp_MD5", argument=r".*")(_list)


@command("zudiruv_lsp")
def list_plain(instrument, argument):
    lines = fs_of(instrument).listing(argument)
    if lines is None:
        return ["ERROR"]
    parts = fs_of(instrument).resolve(argument)
    extra = fs_of(instrument).raw_lines.get(key(parts), [])
    # Like any FAT folder but the root, a sub-folder lists itself and its parent first.
    navigation = ["%s  <DIR>  %s" % (stamp(time.time()), name) for name in (".", "..")] if parts else []
    return navigation + [line.replace(line[line.find("MD5:"):line.find("MD5:") + 37], "") if "MD5:" in line else line
            for line in lines] + extra + ["OK"]


@command("zudiruv_cd")
def change_folder(instrument, argument):
    fs = fs_of(instrument)
    parts = fs.resolve(argument)
    if parts is None or key(parts) not in fs.folders:
        return ["ERROR"]
    fs.current = key(parts)
    return ["OK"]


@command("zudiruv_mkdir")
def make_folder(instrument, argument):
    fs = fs_of(instrument)
    parts = fs.resolve(argument)
    if not parts or not argument.strip():
        return ["ERROR"]
    fs.make_folder(parts)
    return ["OK"]


@command("zudiruv_rmdir")
def remove_folder(instrument, argument):
    fs = fs_of(instrument)
    parts = fs.resolve(argument.strip().lstrip("\\"))
    if not parts or key(parts) not in fs.folders:
        return ["ERROR"]
    gone = key(parts)
    fs.folders = {f for f in fs.folders if f != gone and not f.startswith(gone + "\\")}
    fs.files = {k: v for k, v in fs.files.items() if not k.startswith(gone + "\\")}
    return ["OK"]


@command("zudiruv_delete")
def delete_file(instrument, argument):
    fs = fs_of(instrument)
    parts = fs.resolve(argument)
    if not parts or fs.files.pop(key(parts), None) is None:
        return ["ERROR"]
    return ["OK"]


def format_unit(instrument):
    fs = fs_of(instrument)
    time.sleep(fs.format_seconds)
    fs.reset()


SCREEN_WIDTH, SCREEN_HEIGHT = 320, 240


def screen_text(values):
    """A screenshot file as the unit writes it: one row of values a line."""
    rows = [values[i:i + SCREEN_WIDTH] for i in range(0, len(values), SCREEN_WIDTH)]
    return "".join(" ".join(str(v) for v in row) + "\r\n" for row in rows).encode("latin-1")


def corner_screen():
    """Grey, with a 16 x 16 square in each corner (white, red, green, blue, clockwise from the top
    left but for the last two): solid blocks that a JPEG copy keeps close to their colour."""
    values = [0x8410] * (SCREEN_WIDTH * SCREEN_HEIGHT)
    corners = ((0, 0, 65535), (SCREEN_WIDTH - 16, 0, 63488), (0, SCREEN_HEIGHT - 16, 2016),
               (SCREEN_WIDTH - 16, SCREEN_HEIGHT - 16, 31))
    for left, top, value in corners:
        for y in range(top, top + 16):
            for x in range(left, left + 16):
                values[y * SCREEN_WIDTH + x] = value
    return values


# ---- block packets ----

def _name_at(payload, offset):
    end = payload.index(0, offset)
    return payload[offset:end].decode("latin-1"), end + 1


def block_request(instrument, payload):
    block, size = struct.unpack_from("<HH", payload, 3)
    name, _ = _name_at(payload, 7)
    fs = fs_of(instrument)
    data = fs.get(name)
    instrument.record("block-request", block, name)
    if fs.hangup_at_file and name.upper() != fs.last_fetched:
        fs.last_fetched = name.upper()
        fs.files_fetched += 1
        if fs.files_fetched == fs.hangup_at_file:
            fs.hangup_at_file = 0
            instrument.inject("blockhangup")
    if data is None or instrument.take_fault("blockrefuse") is not None:
        return bytes((ord(","), codec.NAK, 0, 0, 0)) + struct.pack("<HIH", 0, 0, 0) + name.encode("latin-1") + b"\0"
    length = max(1, min(fs.block_length, size or MAX_BLOCK, MAX_BLOCK))
    count = max(1, -(-len(data) // length))
    chunk = data[(block - 1) * length: block * length] if 1 <= block <= count else b""
    position = min(len(data), block * length)
    return (bytes((ord(","), codec.ACK, 0, 0, 0)) + struct.pack("<HIH", count, position, len(chunk))
            + name.encode("latin-1") + b"\0" + chunk)


def block_send(instrument, payload):
    block, count, position, length = struct.unpack_from("<HHIH", payload, 3)
    name, at = _name_at(payload, 13)
    data = payload[at:at + length]
    instrument.record("block-send", block, count, length, name)
    fs = fs_of(instrument)
    aimed = fs.refuse_name is None or name.upper().endswith(fs.refuse_name.upper())
    refusal = instrument.take_fault("sendrefuse") if aimed else None
    parts = fs.resolve(name)
    if refusal is not None or not parts or len(data) != length:
        return b"-" + bytes((codec.ACK,)) + struct.pack("<h", -abs(refusal or 2))
    incoming = fs.incoming.setdefault(key(parts), bytearray()) if block > 1 else bytearray()
    fs.incoming[key(parts)] = incoming
    incoming[position:position + length] = data
    if block >= count:
        fs.put(name, fs.incoming.pop(key(parts)))
    return b"-" + bytes((codec.ACK,)) + struct.pack("<h", 0)


PACKETS = {ord(","): block_request, ord("-"): block_send}


# ---- control ----

@control("fshangupat")
def _hangup_at_file(sim, args):
    fs = fs_of(sim.instrument)
    fs.hangup_at_file = int(args[0])
    fs.files_fetched = 0
    fs.last_fetched = None


@control("fsput")
def _fs_put(sim, args):
    if not fs_of(sim.instrument).put(args[0], pattern(int(args[1]))):
        raise ValueError("bad path")


@control("fsdigest")
def _fs_digest(sim, args):
    data = fs_of(sim.instrument).get(args[0])
    return ("none" if data is None else hashlib.md5(data).hexdigest().upper()) + "\n"


@control("fslist")
def _fs_list(sim, args):
    fs = fs_of(sim.instrument)
    lines = ["%s %d" % (k, len(v[1])) for k, v in sorted(fs.files.items())]
    return "".join(line + "\n" for line in lines) + ".\n"


@control("fsblock")
def _fs_block(sim, args):
    fs_of(sim.instrument).block_length = max(1, min(MAX_BLOCK, int(args[0])))


@control("fsrawname")
def _fs_raw_name(sim, args):
    fs = fs_of(sim.instrument)
    parts = fs.resolve(args[0])
    fs.raw_names.setdefault(key(parts), []).append(args[1])


@control("fsputhex")
def _fs_put_hex(sim, args):
    if not fs_of(sim.instrument).put(args[0], bytes.fromhex(args[1] if len(args) > 1 else "")):
        raise ValueError("bad path")


@control("fsfixtures")
def _fs_fixtures(sim, args):
    from . import unitfixtures
    fs = fs_of(sim.instrument)
    for path, data in unitfixtures.files(args[0] if args else "lf").items():
        fs.put(path, data)


@control("fsrefusename")
def _fs_refuse_name(sim, args):
    fs_of(sim.instrument).refuse_name = args[0] if args else None


@control("fsrawline")
def _fs_raw_line(sim, args):
    fs = fs_of(sim.instrument)
    parts = fs.resolve(args[0])
    fs.raw_lines.setdefault(key(parts), []).append(bytes.fromhex(args[1]).decode("latin-1"))


@control("fsscreens")
def _fs_screens(sim, args):
    fs = fs_of(sim.instrument)
    fs.put("\\SYS\\SCREEN1.TXT", screen_text(corner_screen()))
    fs.put("\\SYS\\SCREEN2.TXT", screen_text([65535] * 100))
    fs.put("\\SYS\\screen1", b"not a screenshot")
    fs.make_folder(["SYS", "SCREENS"])


@control("formatdelay")
def _format_delay(sim, args):
    fs_of(sim.instrument).format_seconds = int(args[0]) / 1000.0


@control("fsreset")
def _fs_reset(sim, args):
    fs_of(sim.instrument).reset()
