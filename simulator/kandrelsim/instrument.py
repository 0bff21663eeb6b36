"""The instrument and its link layer seen from the instrument side.

One Instrument holds the persona, the injected faults and the transcript; every connection on
any transport runs a Session that turns received bytes into commands and sends the replies:
plain lines for plain commands, frames (each acknowledged by the library) for framed commands.
"""
import queue
import threading
import time

from . import codec, commands
from .personas import persona as find_persona

ACK_WAIT_S = 1.0
FRAME_SEND_ATTEMPTS = 3
FAULTS = ("drop", "delay", "trickle", "error", "nak", "badcrc", "repeat", "hangup", "badblock", "garble",
          "md5bad", "blockrefuse", "sendrefuse", "holdback", "wildblock", "blockhangup", "slowack")
# Packet handlers by command byte (payload -> reply payload); modules register theirs here.
PACKETS = {}


def show(data):
    """Transcript form of a text or bytes: printable ASCII as is, the rest as escapes."""
    if isinstance(data, str):
        data = data.encode("latin-1")
    out = []
    for b in data:
        if b == 13:
            out.append("\\r")
        elif b == 10:
            out.append("\\n")
        elif b == 0x5C:
            out.append("\\\\")
        elif 32 <= b < 127:
            out.append(chr(b))
        else:
            out.append("\\x%02x" % b)
    return "".join(out)


class Instrument:
    def __init__(self, persona_name):
        self.lock = threading.Lock()
        self.persona = find_persona(persona_name)
        self.framed_replies = True
        self.key_pressed = False
        self.parameters = {}
        self.files = {}
        self.faults = []  # [name, remaining count, argument]
        self.refused = {}  # command text (CR removed) -> how many more times it gets "ERROR"
        self.silenced = {}  # command text (CR removed) -> how many more times it goes unanswered
        self.late_acks = {}  # command text (CR removed) -> ms its frames wait for their acknowledgement
        self.behind = {}  # command text (CR removed) -> bytes sent right behind its next answer
        self.holds = []  # [command start, uses still let through, ms the next use waits]
        self.transcript = []
        self.session = None  # the connection that spoke last: where an operator's reading goes
        self.away_until = 0.0  # monotonic time until which the unit takes no connection (restarting)
        self.sample_readings = 0  # readings of a sample (not of a white or in the dark) taken so far
        self.leaving = None  # [commands still answered, "gone" | "once" | "stall", command start or None, ms]
        self.gone = False  # switched off: every connection is closed at once
        self.stalled_until = 0.0  # monotonic time until which the unit takes in nothing (stopped answering)

    def record(self, *fields):
        with self.lock:
            self.transcript.append("\t".join(str(f) for f in fields))

    def take_fault(self, name):
        """Consumes one use of an injected fault; returns its argument, or None when none is armed."""
        with self.lock:
            for fault in self.faults:
                if fault[0] == name and fault[1] > 0:
                    fault[1] -= 1
                    return fault[2]
        return None

    def fault_armed(self, name):
        """Whether an injected fault waits for its next use, without using it."""
        with self.lock:
            return any(fault[0] == name and fault[1] > 0 for fault in self.faults)

    def inject(self, name, count=1, argument=0):
        if name not in FAULTS:
            raise ValueError("unknown fault %r" % name)
        with self.lock:
            self.faults.append([name, count, argument])

    def note_sample_reading(self):
        with self.lock:
            self.sample_readings += 1

    def leave_after(self, count, kind, start=None, ms=0):
        """Right behind the answer to the count-th command from now that begins with `start`, or
        without it that reads a sample (a measuring command), the link closes ("gone" keeps the unit
        away from then on, "once" serves the next connection) or the unit stops answering for `ms`
        milliseconds and then goes on ("stall")."""
        if kind not in ("gone", "once", "stall") or count < 1 or ms < 0:
            raise ValueError("leave_after takes a count of at least 1 and gone, once or stall")
        with self.lock:
            self.leaving = [count, kind, start, ms]

    def take_leaving(self, text, measured):
        """After the command `text` (`measured`: it read a sample): "gone" or "once" when the link
        closes now, "stall" when the unit stops answering now, else None."""
        with self.lock:
            if self.leaving is None:
                return None
            start = self.leaving[2]
            if not (measured if start is None else text.startswith(start)):
                return None
            self.leaving[0] -= 1
            if self.leaving[0] > 0:
                return None
            (_, kind, _, ms), self.leaving = self.leaving, None
            self.gone = kind == "gone"
            if kind == "stall":
                self.stalled_until = time.monotonic() + ms / 1000.0
            return kind

    def stalled(self):
        """Whether the unit has stopped answering for now: what reaches it meanwhile is lost."""
        with self.lock:
            return time.monotonic() < self.stalled_until

    def take_hold(self, text):
        """Milliseconds the command `text` waits before it is carried out (None: none), when a hold
        armed for commands that start as it does has let its earlier uses through."""
        with self.lock:
            for hold in self.holds:
                if text.startswith(hold[0]):
                    if hold[1] > 0:
                        hold[1] -= 1
                        return None
                    self.holds.remove(hold)
                    return hold[2]
        return None

    def ack_delay_s(self, payload):
        """Seconds a command frame waits before the unit acknowledges it (0: at once)."""
        if payload[:1] != b"&":
            return 0.0
        with self.lock:
            return self.late_acks.get(payload[1:].decode("latin-1"), 0) / 1000.0

    def take_refusal(self, text):
        """True (and one use fewer) when the command `text` is armed to be refused."""
        with self.lock:
            left = self.refused.get(text, 0)
            if left > 0:
                self.refused[text] = left - 1
                return True
        return False

    def take_silence(self, text):
        """True (and one use fewer) when the command `text` is armed to go unanswered."""
        with self.lock:
            left = self.silenced.get(text, 0)
            if left > 0:
                self.silenced[text] = left - 1
                return True
        return False

    def send_behind(self, text, data):
        """Arms `data` to go out in the same write as the next answer to the command `text`."""
        with self.lock:
            self.behind[text] = bytes(data)

    def take_behind(self, text):
        with self.lock:
            return self.behind.pop(text, b"")

    def wait_until_present(self):
        """A unit that restarts (after installing firmware) takes no connection before it is back."""
        while True:
            left = self.away_until - time.monotonic()
            if left <= 0:
                return
            time.sleep(min(left, 0.05))

    def set_persona(self, name):
        self.persona = find_persona(name)


class Session:
    """One connection: a reader feeds bytes in, a worker executes commands and replies."""

    def __init__(self, instrument, link, transport):
        self.instrument = instrument
        self.link = link
        self.transport = transport
        self.write_lock = threading.Lock()
        self.work = queue.Queue()
        self.acks = queue.Queue()
        self.cancel = threading.Event()
        # STOPs taken in so far: each queued item keeps the count it came in under, so that a STOP ends
        # the commands received before it even when the worker has not begun them yet.
        self.stops = 0
        self.stop_lock = threading.Lock()
        self.closed = threading.Event()
        self.line = bytearray()
        self.line_lock = threading.Lock()  # the reader and the idle timer both take pending lines
        self.idle_timer = None
        self.frame = None
        self.tx_sequence = 0
        self.last_rx_sequence = None
        self.worker = threading.Thread(target=self._work, daemon=True)
        self.worker.start()

    # ---- input side (reader thread) ----
    def feed(self, data):
        with self.line_lock:
            if self.idle_timer is not None:
                self.idle_timer.cancel()
                self.idle_timer = None
            self._feed(data)
            if self.line and commands.is_bare(self.line.decode("latin-1")):
                self.idle_timer = threading.Timer(commands.IDLE_GAP_S, self._take_idle_line)
                self.idle_timer.daemon = True
                self.idle_timer.start()

    def _take_idle_line(self):
        """A bare command stays complete when nothing followed it for the idle gap."""
        with self.line_lock:
            self.idle_timer = None
            text = self.line.decode("latin-1")
            if not text or not commands.is_bare(text):
                return
            self.line = bytearray()
            self._command_received(text, framed=False)

    def _feed(self, data):
        for b in data:
            if self.frame is not None:
                self.frame.append(b)
                if b == codec.EOT:
                    raw, self.frame = bytes(self.frame), None
                    self._frame_received(raw)
            elif b == codec.STX:
                self.frame = bytearray((b,))
            elif b in (codec.ACK, codec.NAK):
                self.instrument.record("ack" if b == codec.ACK else "nak", self.transport)
                slow = self.instrument.take_fault("slowack")
                if slow:
                    time.sleep(slow / 1000.0)  # a unit that acts on the acknowledgement late
                self.acks.put(b)
            elif b == 0x20 and not self.line:
                continue  # a blank between commands is the program's link check: a unit skips it
            else:
                self.line.append(b)
                if b == 13:
                    text, self.line = self.line.decode("latin-1"), bytearray()
                    self._command_received(text, framed=False)

    def _frame_received(self, raw):
        try:
            frame = codec.parse_frame(raw)
        except ValueError as error:
            self.instrument.record("badframe", self.transport, show(raw), error)
            self._write(bytes((codec.NAK,)))
            return
        self.instrument.record("frame", self.transport, frame.sequence, frame.sub_sequence, show(frame.payload))
        if self.instrument.take_fault("nak") is not None:
            self.instrument.record("nak-sent", self.transport)
            self._write(bytes((codec.NAK,)))
            return
        late = self.instrument.ack_delay_s(frame.payload)
        if late and self.closed.wait(late):
            return
        self._write(bytes((codec.ACK,)))
        handler = PACKETS.get(frame.payload[0]) if frame.payload else None
        if handler is not None:
            # Packets are answered each time they arrive: a repeat means the library lost the answer.
            self.work.put((handler, frame.payload, self.stops))
            return
        if frame.sub_sequence > 0 and frame.sequence == self.last_rx_sequence:
            return  # a re-send of a packet already executed
        self.last_rx_sequence = frame.sequence
        if frame.payload[:1] == b"&":
            self._command_received(frame.payload[1:].decode("latin-1") + "\r", framed=True)

    def push(self, data):
        """Sends bytes the instrument produces by itself (an operator's reading), behind any reply."""
        self.work.put((bytes(data), False, self.stops))

    def _command_received(self, text, framed):
        if self.instrument.stalled():
            # The link still acknowledges a frame; the unit that stopped answering neither carries out
            # nor answers what it is told meanwhile, a STOP included.
            self.instrument.record("stalled", self.transport, show(text))
            return
        self.instrument.session = self
        self.instrument.record("cmd", self.transport, show(text), "framed" if framed else "plain")
        if text == "\r" or not text:
            return  # a lone line end asks for nothing
        if text.startswith("STOP"):
            # Ends whatever runs at once; the reply goes out from here, not behind the running command.
            with self.stop_lock:
                self.stops += 1
                self.cancel.set()
            self._reply(["OK"], framed=False)
            return
        self.work.put((text, framed, self.stops))

    # ---- output side (worker thread) ----
    def _work(self):
        while not self.closed.is_set():
            try:
                text, framed, stops_before = self.work.get(timeout=0.2)
            except queue.Empty:
                continue
            with self.stop_lock:
                if self.stops == stops_before:
                    self.cancel.clear()
            if callable(text):
                self._answer_packet(text, framed)
            elif isinstance(text, bytes):
                self._write(text)
            else:
                self._execute(text, framed)

    def _execute(self, text, framed):
        inst = self.instrument
        if inst.stalled():
            inst.record("stalled", self.transport, show(text))
            return
        before = inst.sample_readings
        self._carry_out(text, framed)
        if self.closed.is_set():
            return
        leaving = inst.take_leaving(text.rstrip("\r"), inst.sample_readings != before)
        if leaving == "stall":
            inst.record("stall", self.transport)
        elif leaving is not None:
            # The answer is out whole; then the unit goes (switched off) or drops the link once.
            inst.record("gone" if leaving == "gone" else "hangup", self.transport)
            self.close()

    def _carry_out(self, text, framed):
        inst = self.instrument
        if inst.take_fault("drop") is not None or inst.take_silence(text.rstrip("\r")):
            inst.record("dropped", self.transport, show(text))
            return
        delay = inst.take_fault("delay")
        held = inst.take_hold(text.rstrip("\r"))
        waits = [ms for ms in (delay, held) if ms is not None]
        if waits and self.cancel.wait(max(waits) / 1000.0):
            inst.record("cancelled", self.transport, show(text))
            return
        if not text.rstrip("\r"):
            return  # an empty line only wakes the instrument
        if inst.take_fault("error") is not None or inst.take_refusal(text.rstrip("\r")):
            lines = ["ERROR"]
        else:
            handler, argument = commands.find(text.rstrip("\r"))
            lines = handler(inst, argument) if handler else ["ERROR"]
        raw = isinstance(lines, (bytes, bytearray))  # measurement data go out as they are, never framed
        if not raw and (not isinstance(lines, list) or any(isinstance(item, bytes) for item in lines)):
            self._stream(lines)  # a stream of readings, produced as the scan goes
            return
        if inst.take_fault("hangup") is not None:
            reply = bytes(lines) if raw else ("\r".join(lines) + "\r").encode("latin-1")
            self._write(reply[: max(1, len(reply) // 2)])
            inst.record("hangup", self.transport)
            self.close()
            return
        if raw:
            self._write(bytes(lines))
            return
        self._reply(lines, framed and inst.framed_replies, inst.take_behind(text.rstrip("\r")))

    def _answer_packet(self, handler, payload):
        """One reply frame, sent once: the library does not acknowledge packet replies."""
        reply = handler(self.instrument, payload)
        if reply is None or self.instrument.take_fault("drop") is not None:
            return
        self.tx_sequence = (self.tx_sequence + 1) % 10
        frame = codec.build_frame(self.tx_sequence, 0, reply)
        if self.instrument.take_fault("blockhangup") is not None:
            # The link goes halfway through the reply, as when the unit is unplugged.
            self._write(frame[: max(1, len(frame) // 2)])
            self.instrument.record("hangup", self.transport)
            self.close()
            return
        self._write(frame)

    def _stream(self, chunks):
        """Measurement data: raw byte chunks as they are produced, plain even after a framed command;
        "STOP" ends the stream."""
        for chunk in chunks:
            if self.cancel.is_set() or self.closed.is_set():
                return
            self._write(chunk if isinstance(chunk, bytes) else (chunk + "\r").encode("latin-1"))

    def _reply(self, lines, framed, behind=b""):
        """Sends the answer; `behind` goes out in the same write as its last line."""
        if not framed:
            data = "".join(line + "\r" for line in lines).encode("latin-1")
            pause = self.instrument.take_fault("trickle")
            if pause is None:
                self._write(data + behind)
                return
            for i in range(len(data)):  # a slow instrument: one byte every `pause` ms
                if self.cancel.wait(pause / 1000.0):
                    return
                self._write(data[i:i + 1])
            if behind:
                self._write(behind)
            return
        # A closing "OK" leaves in the same write as the line before it, as a unit sends it at once. The
        # library reads a one-line answer and drops what follows when it next sends; sent only after
        # the acknowledgement, a slow simulator's "OK" could arrive after that and pass for the next
        # command's answer.
        together = len(lines) >= 2 and lines[-1] == "OK" and not any(
            self.instrument.fault_armed(fault) for fault in ("badcrc", "repeat"))
        for index, line in enumerate(lines):
            self.tx_sequence = (self.tx_sequence + 1) % 10
            if together and index == len(lines) - 2:
                closing = codec.build_frame((self.tx_sequence + 1) % 10, 0, b"OK")
                if not self._send_frame(line.encode("latin-1"), behind=closing + behind):
                    return
                self.tx_sequence = (self.tx_sequence + 1) % 10
                self._send_frame(b"OK", written=True)
                return
            repeat = index == 0 and self.instrument.take_fault("repeat") is not None
            if not self._send_frame(line.encode("latin-1"), behind=behind if index == len(lines) - 1 else b""):
                return
            if repeat:
                self._send_frame(line.encode("latin-1"), again=True)

    def _send_frame(self, payload, again=False, behind=b"", written=False):
        """Sends one reply frame until the library acknowledges it; False when it never does. `behind`
        follows the first send at once, before the acknowledgement. `written`: the first send went out
        already, behind the frame before it, so its acknowledgement may be waiting."""
        if not written:
            while not self.acks.empty():
                self.acks.get_nowait()
        for attempt in range(FRAME_SEND_ATTEMPTS):
            if not (written and attempt == 0):
                corrupt = not again and self.instrument.take_fault("badcrc") is not None
                frame = codec.build_frame(self.tx_sequence, attempt, payload, corrupt_crc=corrupt)
                self._write(frame + (behind if attempt == 0 else b""))
            try:
                answer = self.acks.get(timeout=ACK_WAIT_S)
            except queue.Empty:
                return False
            if answer == codec.ACK:
                return True
        return False

    def _write(self, data):
        with self.write_lock:
            if not self.closed.is_set():
                try:
                    self.link.write(data)
                except OSError:
                    self.close()

    def close(self):
        if not self.closed.is_set():
            self.closed.set()
            try:
                self.link.close()
            except OSError:
                pass
