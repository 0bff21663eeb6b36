"""The camera ("sensing unit") of the network units. "GI=<mode>,<x>,<y>" takes a picture: the reply
lines "CP=<status>,<value>,<code>[,<8 marker coordinates>,<text>]" and "GI=<n>,<resolution>,
[<9 perspective values>,<width>,<height>,]<6 affine values>" come before "OK"; the picture is the
instrument file "\\root\\software\\imageAP\\image.jpg" and, with the unit on a broker, is published
on the image topic of the library that announced itself.

Control commands:
  camera_image <path>|none         the picture the camera takes (a file the test made)
  camera_reply <variant>           normal, nocp, nogi, abc (a non-number in CP=), silent (no reply)
  camera_cp <status> <value> <code> [<text>]
  camera_gi <resolution> <a00> <a01> <a02> <a10> <a11> <a12>
  camera_mqtt <variant>            publish, empty (an empty message), silent, othertopic
  camera_delay <ms>                the picture takes that long; "STOP" ends the wait without a reply
"""
import io

from .commands import command
from .control import control
from .unitfiles import fs_of, key, split

DEVICE_IMAGE = "\\root\\software\\imageAP\\image.jpg"
REPLIES = ("normal", "nocp", "nogi", "abc", "silent")
MQTT_VARIANTS = ("publish", "empty", "silent", "othertopic")
ANNOUNCEMENT_WAIT_S = 5.0


class Camera:
    def __init__(self):
        self.image = None
        self.reply = "normal"
        self.cp = (2, 0, 1)
        self.markers = (120, 80, 110, 2900, 3880, 2910, 3890, 90)
        self.text = "markers ok"
        self.resolution = 0.125
        self.affine = (0.0, 8.0, 100.0, 8.0, 0.0, 50.0)
        self.mqtt = "publish"
        self.pictures = 0
        self.delay_ms = 0


def camera_of(instrument):
    camera = getattr(instrument, "camera", None)
    if camera is None:
        camera = instrument.camera = Camera()
    return camera


def _store(instrument, picture):
    """The picture as the unit keeps it: in its file system, where the block transfer fetches it,
    and in the file table the unit's MQTT side serves; None removes it from both."""
    fs = fs_of(instrument)
    if picture is None:
        instrument.files.pop(DEVICE_IMAGE, None)
        fs.files.pop(key(split(DEVICE_IMAGE)), None)
    else:
        instrument.files[DEVICE_IMAGE] = picture
        fs.put(DEVICE_IMAGE, picture)


def _number(value):
    return ("%.6f" % value).rstrip("0").rstrip(".") if isinstance(value, float) else str(value)


def _image_size(data):
    try:
        from PIL import Image
        with Image.open(io.BytesIO(data)) as picture:
            return picture.size
    except Exception:  # a picture that is no image still gets a reply
        return (0, 0)


def _publish(instrument, camera):
    unit = getattr(instrument, "mqtt_unit", None)
    if unit is None or camera.mqtt == "silent":
        return
    # The library's announcement may still be on its way through the broker.
    if not unit.library_known.wait(ANNOUNCEMENT_WAIT_S):
        instrument.record("camera-publish", "no library announced", 0)
        return
    library = unit.library
    camera.pictures += 1
    action = "get_other" if camera.mqtt == "othertopic" else "get_image"
    topic = "QUEL/%s-SU/%s/%s/TRANSFER/%s/%d" % (unit.name, unit.version, library, action, camera.pictures)
    payload = b"" if camera.mqtt == "empty" or camera.image is None else camera.image
    instrument.record("camera-publish", topic, len(payload))
    unit.client.publish(topic, payload, qos=1)


@command("GI=")
def get_image(instrument, argument):
    camera = camera_of(instrument)
    mode = argument.split(",")[0]
    if camera.reply == "silent":
        return []
    session = getattr(instrument, "session", None)
    if camera.delay_ms and session is not None and session.cancel.wait(camera.delay_ms / 1000.0):
        instrument.record("camera-stopped", argument)
        return []
    lines = []
    if camera.reply != "nocp":
        status = "abc" if camera.reply == "abc" else str(camera.cp[0])
        values = [status, str(camera.cp[1]), str(camera.cp[2])]
        if camera.cp[2] >= 1:
            values += [str(v) for v in camera.markers] + [camera.text]
        lines.append("CP=" + ",".join(values))
    if camera.reply != "nogi":
        values = ["0", _number(camera.resolution)]
        if mode == "1":
            width, height = _image_size(camera.image) if camera.image else (0, 0)
            values += ["1", "0", "0", "0", "1", "0", "0", "0", "1", str(width), str(height)]
        values += [_number(v) for v in camera.affine]
        lines.append("GI=" + ",".join(values))
    if camera.image is not None:
        _store(instrument, camera.image)
    _publish(instrument, camera)
    lines.append("OK")
    return lines


@control("camera_image")
def _image(sim, args):
    camera = camera_of(sim.instrument)
    if args[0] == "none":
        camera.image = None
    else:
        with open(args[0], "rb") as picture:
            camera.image = picture.read()
    _store(sim.instrument, camera.image)


@control("camera_reply")
def _reply(sim, args):
    if args[0] not in REPLIES:
        raise ValueError("unknown reply %r" % args[0])
    camera_of(sim.instrument).reply = args[0]


@control("camera_cp")
def _cp(sim, args):
    camera = camera_of(sim.instrument)
    camera.cp = (int(args[0]), int(args[1]), int(args[2]))
    if len(args) > 3:
        camera.text = " ".join(args[3:])


@control("camera_gi")
def _gi(sim, args):
    camera = camera_of(sim.instrument)
    camera.resolution = float(args[0])
    camera.affine = tuple(float(v) for v in args[1:7])
    if len(camera.affine) != 6:
        raise ValueError("six affine values needed")


@control("camera_mqtt")
def _mqtt(sim, args):
    if args[0] not in MQTT_VARIANTS:
        raise ValueError("unknown variant %r" % args[0])
    camera_of(sim.instrument).mqtt = args[0]


@control("camera_delay")
def _delay(sim, args):
    camera_of(sim.instrument).delay_ms = int(args[0])
