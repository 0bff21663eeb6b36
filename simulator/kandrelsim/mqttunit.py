"""The unit's side of the MQTT link of a network unit: it joins a broker under the name the library
derives from its MAC address, records the identities the library announces and answers file
requests with numbered blocks "<number>_<count>_<data>".

Control commands:
  mqtt <port> <user> <password>   join the broker on 127.0.0.1:<port> (answers once subscribed)
  putfile <name> <length>         a file of <length> pattern bytes (i * 7 + 3 mod 256) on the unit
  mqtt_block <bytes>              size of a file block (default 4096)
  mqtt_skip <number>              leave that block out of the next file answer
"""
import threading

import paho.mqtt.client as paho

from .control import control
from .instrument import show

JOIN_TIMEOUT_S = 10.0


def pattern(length):
    return bytes((i * 7 + 3) % 256 for i in range(length))


class MqttUnit:
    def __init__(self, instrument, port, user, password):
        self.instrument = instrument
        mac = instrument.persona.mac.replace(":", "")
        self.name = "ZudiruvQMX-" + mac[-6:]
        self.version = "%d.%02d" % divmod(instrument.persona.firmware, 100)
        self.block_size = 4096
        self.skip = None
        self.library = None
        self.library_known = threading.Event()
        self.ready = threading.Event()
        self.client = paho.Client(client_id=self.name, clean_session=True)
        self.client.username_pw_set(user, password)
        self.client.on_connect = self._connected
        self.client.on_subscribe = lambda *args: self.ready.set()
        self.client.on_message = self._message
        try:
            self.client.connect("127.0.0.1", port, 60)
        except OSError as error:
            raise ValueError("broker not reached: %s" % error)
        self.client.loop_start()
        if not self.ready.wait(JOIN_TIMEOUT_S):
            self.stop()
            raise ValueError("broker not reached")

    def _connected(self, client, userdata, flags, rc):
        if rc == 0:
            client.subscribe([("QUEL/+/+/%s/#" % self.name, 1), ("QUEL/+/+/%s-SU/#" % self.name, 1)])

    def _message(self, client, userdata, message):
        parts = message.topic.split("/")
        if len(parts) != 7:
            return
        company, sender, version, recipient, area, action, number = parts
        if area == "TRANSFER" and action == "send_IDs":
            self.instrument.record("mqtt-ids", message.topic, show(message.payload))
            self.library = sender  # where camera pictures go
            self.library_known.set()
        elif area == "CMD" and action == "send_file":
            name = message.payload.decode("latin-1")
            self.instrument.record("mqtt-request", message.topic, name)
            answer = "/".join((company, recipient, self.version, sender, "ANS", action, number))
            self._send_file(answer, self.instrument.files.get(name))

    def _send_file(self, topic, data):
        if data is None:
            self.client.publish(topic, b"0_0_", qos=1)  # no such file: a block out of any order
            return
        blocks = [data[i:i + self.block_size] for i in range(0, len(data), self.block_size)] or [b""]
        skip, self.skip = self.skip, None
        for number, block in enumerate(blocks, 1):
            if number == skip:
                continue
            self.client.publish(topic, b"%d_%d_" % (number, len(blocks)) + block, qos=1)

    def stop(self):
        self.client.loop_stop()
        self.client.disconnect()


def unit_of(sim):
    unit = getattr(sim, "mqtt_unit", None)
    if unit is None:
        raise ValueError("not on a broker")
    return unit


@control("mqtt")
def _join(sim, args):
    if getattr(sim, "mqtt_unit", None):
        sim.mqtt_unit.stop()
    sim.mqtt_unit = sim.instrument.mqtt_unit = MqttUnit(sim.instrument, int(args[0]), args[1], args[2])


@control("putfile")
def _put_file(sim, args):
    sim.instrument.files[args[0]] = pattern(int(args[1]))


@control("mqtt_block")
def _block(sim, args):
    unit_of(sim).block_size = max(1, int(args[0]))


@control("mqtt_skip")
def _skip(sim, args):
    unit_of(sim).skip = int(args[0])
