"""Transports that carry the instrument's byte stream: TCP, a pty for the COM port and a Unix
socket behind the stand-in USB driver."""
import os
import select
import socket
import struct
import threading
import tty

from .instrument import Session


class SocketLink:
    def __init__(self, sock):
        self.sock = sock

    def write(self, data):
        self.sock.sendall(data)

    def close(self):
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.sock.close()


def serve_connections(listener, serve, running=lambda: True):
    """Accepts connections in the background while `running()` holds, each served on its own
    thread, until the listener closes."""

    def accept():
        while running():
            try:
                conn, _ = listener.accept()
            except OSError:
                return
            threading.Thread(target=serve, args=(conn,), daemon=True).start()

    threading.Thread(target=accept, daemon=True).start()


class StreamServer:
    """Accepts connections on a listening socket; every connection gets its own session."""

    def __init__(self, instrument, listener, name):
        self.instrument, self.listener, self.name = instrument, listener, name
        self.stopping = False
        serve_connections(listener, self._serve, lambda: not self.stopping)

    def _serve(self, conn):
        self.instrument.wait_until_present()
        if self.instrument.gone:
            # A unit switched off: the connection is reset at once, before a byte is read.
            self.instrument.record("refused", self.name)
            conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            conn.close()
            return
        if conn.family in (socket.AF_INET, socket.AF_INET6):
            # An acknowledgement byte and the reply frame behind it must not wait for each other.
            conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        session = Session(self.instrument, SocketLink(conn), self.name)
        self.instrument.record("connect", self.name)
        while not session.closed.is_set():
            try:
                ready, _, _ = select.select([conn], [], [], 0.2)
                if not ready:
                    continue
                data = conn.recv(4096)
            except (OSError, ValueError):
                break
            if not data:
                break
            session.feed(data)
        self.instrument.record("disconnect", self.name)
        session.close()

    def close(self):
        self.stopping = True
        self.listener.close()


def tcp_server(instrument, host, port):
    listener = socket.create_server((host, port))
    return StreamServer(instrument, listener, "tcp"), listener.getsockname()[1]


def unix_server(instrument, path):
    if os.path.exists(path):
        os.unlink(path)
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(path)
    listener.listen(8)
    return StreamServer(instrument, listener, "usb")


class PtyLink:
    def __init__(self, master):
        self.master = master

    def write(self, data):
        while data:
            written = os.write(self.master, data)
            data = data[written:]

    def close(self):
        os.close(self.master)


class PtyTransport:
    """A pty whose slave side plays the COM port. The simulator keeps a slave descriptor of its
    own open, so the library may close and reopen the port without the pty hanging up."""

    def __init__(self, instrument):
        self.instrument = instrument
        self.master, self.slave = os.openpty()
        tty.setraw(self.slave)
        self.path = os.ttyname(self.slave)
        self.session = Session(instrument, PtyLink(self.master), "pty")
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        while not self.session.closed.is_set():
            try:
                ready, _, _ = select.select([self.master], [], [], 0.2)
                if ready:
                    data = os.read(self.master, 4096)
                    if data:
                        self.session.feed(data)
            except OSError:
                if self.session.closed.is_set():
                    return
                select.select([], [], [], 0.05)  # no reader on the port side right now
        # A hung-up pty: the port side sees the link gone.
        os.close(self.slave)

    def close(self):
        self.session.close()
