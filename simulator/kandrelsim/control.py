"""Control interface for tests: one text command per line on a loopback TCP port.

  inject <fault> [count] [argument]   faults: drop, delay (argument ms), trickle (ms per byte), error, nak, badcrc, repeat, hangup,
                                      slowack (argument ms: the unit acts on the library's next acknowledgement that late)
  refuse <command> [count]            that exact command (e.g. "C1", "X") is answered "ERROR" (count times, default 1)
  silence <command> [count]           that exact command is taken in and never answered, nor carried out (count times,
                                      default 1): the unit goes on with the commands after it
  hold <start> <ms> [skip]            the next command that begins with <start> (after <skip> such commands, default 0)
                                      waits <ms> before the unit carries it out, or until a STOP ends it
  lateack <command> <ms>              every frame holding that exact command is acknowledged <ms> late, as by a unit
                                      busy elsewhere (0 acknowledges at once again)
  goneafter <n>                       the unit goes away after its n-th measuring command from now (a command that
                                      reads a sample: "M<n>" off the white, a scan): the link closes right behind
                                      that command's whole answer, and every connection after it is reset at once, on
                                      every transport, as when the unit is switched off or its cable pulled
  goneat <start> [skip]               the unit goes away as above right behind its answer to the next command that begins
                                      with <start> (after <skip> such commands, default 0): "GV" while it connects,
                                      "AP" while it finds the chart, "M0" while it reads its white
  hangupafter <n>                     the link closes right behind the whole answer to the n-th measuring command from
                                      now, once: the next connection is served as ever
  hangupon <start> [skip]             the link closes once, as above, right behind the answer to the next command that
                                      begins with <start> (after <skip> such commands, default 0)
  stallafter <n> <ms> [start]         right behind the whole answer to the n-th measuring command from now (or to the
                                      n-th command that begins with <start>) the unit stops answering for <ms>: the
                                      link still acknowledges frames, but the commands it is told meanwhile (a STOP
                                      too) are neither carried out nor answered, recorded "stalled"; then it goes on
                                      as ever on the same link
  transcript                          every recorded event, one per line, then a line "."
  clear                               empties the transcript and the armed faults; a unit gone is back
  persona <name> | firmware <n> | framed <0|1> | key <0|1>
  send <byte> [byte ...]              the instrument sends these bytes (decimal) by itself, unprompted
  quit                                stops the simulator
Every command except transcript answers "ok" or "error <reason>".
"""
import socket

from .transports import serve_connections

CONTROL = {}


def control(word):
    def register(function):
        CONTROL[word] = function
        return function
    return register


@control("inject")
def _inject(sim, args):
    name = args[0]
    count = int(args[1]) if len(args) > 1 else 1
    argument = int(args[2]) if len(args) > 2 else 0
    sim.instrument.inject(name, count, argument)


@control("refuse")
def _refuse(sim, args):
    with sim.instrument.lock:
        sim.instrument.refused[args[0]] = int(args[1]) if len(args) > 1 else 1


@control("silence")
def _silence(sim, args):
    with sim.instrument.lock:
        sim.instrument.silenced[args[0]] = int(args[1]) if len(args) > 1 else 1


@control("hold")
def _hold(sim, args):
    with sim.instrument.lock:
        sim.instrument.holds.append([args[0], int(args[2]) if len(args) > 2 else 0, int(args[1])])


@control("lateack")
def _late_ack(sim, args):
    with sim.instrument.lock:
        sim.instrument.late_acks[args[0]] = int(args[1])


@control("goneafter")
def _gone_after(sim, args):
    sim.instrument.leave_after(int(args[0]), "gone")


def _leave_behind(sim, args, how):
    # args: the command's start, then how many such commands to answer first (none by default).
    sim.instrument.leave_after(int(args[1]) + 1 if len(args) > 1 else 1, how, args[0])


@control("goneat")
def _gone_at(sim, args):
    _leave_behind(sim, args, "gone")


@control("hangupafter")
def _hang_up_after(sim, args):
    sim.instrument.leave_after(int(args[0]), "once")


@control("hangupon")
def _hang_up_on(sim, args):
    _leave_behind(sim, args, "once")


@control("stallafter")
def _stall_after(sim, args):
    sim.instrument.leave_after(int(args[0]), "stall", args[2] if len(args) > 2 else None, int(args[1]))


@control("transcript")
def _transcript(sim, args):
    with sim.instrument.lock:
        lines = list(sim.instrument.transcript)
    return "".join(line + "\n" for line in lines) + ".\n"


@control("clear")
def _clear(sim, args):
    with sim.instrument.lock:
        sim.instrument.transcript.clear()
        sim.instrument.faults.clear()
        sim.instrument.refused.clear()
        sim.instrument.silenced.clear()
        sim.instrument.late_acks.clear()
        sim.instrument.holds.clear()
        sim.instrument.leaving = None
        sim.instrument.gone = False
        sim.instrument.stalled_until = 0.0


@control("persona")
def _persona(sim, args):
    sim.instrument.set_persona(args[0])


@control("firmware")
def _firmware(sim, args):
    sim.instrument.persona.firmware = int(args[0])


@control("framed")
def _framed(sim, args):
    sim.instrument.framed_replies = args[0] == "1"


@control("key")
def _key(sim, args):
    sim.instrument.key_pressed = args[0] == "1"


@control("send")
def _send(sim, args):
    data = bytes(int(word) for word in args)  # raises for values outside 0..255
    if not data:
        raise ValueError("send takes at least one byte")
    session = sim.instrument.session
    if session is None:
        raise ValueError("no instrument session")
    session.push(data)


@control("quit")
def _quit(sim, args):
    sim.stop_requested.set()


class ControlServer:
    def __init__(self, sim, host, port):
        self.sim = sim
        self.listener = socket.create_server((host, port))
        self.port = self.listener.getsockname()[1]
        serve_connections(self.listener, self._serve)

    def _serve(self, conn):
        with conn, conn.makefile("rw", encoding="latin-1", newline="\n") as stream:
            for line in stream:
                words = line.split()
                if not words:
                    continue
                function = CONTROL.get(words[0])
                try:
                    if function is None:
                        raise ValueError("unknown command %r" % words[0])
                    answer = function(self.sim, words[1:])
                    stream.write(answer if answer is not None else "ok\n")
                except (ValueError, IndexError) as error:
                    stream.write("error %s\n" % error)
                stream.flush()
