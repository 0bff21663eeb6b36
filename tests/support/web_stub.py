#!/usr/bin/python3
"""A scripted HTTPS server on 127.0.0.1 standing in for the outside web services in tests.

The stub binds a free port itself, makes its own certificate authority and server certificate with
openssl in its folder, and prints one line once it listens:

    READY <port> <path of the CA certificate to trust>

Answers come from a script: a JSON file holding a list of rules, read anew for every request, so a
test may change it between requests. The first rule that matches the request answers it:

    {"method": "POST",                     optional, any method when absent
     "path": "/ini/a.ini",                 optional, any path when absent (query not included)
     "form": {"action": "listcharts"},     optional, fields the urlencoded form must hold
     "body_contains": "<TrackList",        optional, text the request body must hold
     "status": 200,                        default 200
     "headers": {"Content-Type": "..."},   optional
     "body": "text" | "body_file": "/path" optional, empty body when absent
     "redirect": "/other" or a full URL    optional, sets Location (give a 3xx status)
     "delay": 5.0,                         optional, seconds before the answer is sent
     "hold": "/path/of/a/file"}            optional, the answer waits until that file exists: the test
                                           releases it when its own events say so

No rule matching answers 404. Every request is logged, before it is answered, as one JSON line in
the log file: method, path, query, headers, form fields in order ([[name, value], ...]), body
length, the body itself as text and, for binary bodies, as Base64 ("body_base64"). A TLS handshake that fails logs nothing.

Usage: web_stub.py <folder> [--other-issuer]
    --other-issuer: the server certificate is signed by a second authority; the one printed is not it.
"""
import base64
import http.server
import json
import os
import socketserver
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_authority(folder, name):
    key, cert = os.path.join(folder, name + "-key.pem"), os.path.join(folder, name + ".pem")
    openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=Tessora test " + name,
            "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    return key, cert


def make_server_certificate(folder, ca_key, ca_cert):
    key, csr, cert = (os.path.join(folder, n) for n in ("server-key.pem", "server.csr", "server.pem"))
    extensions = os.path.join(folder, "server.ext")
    with open(extensions, "w") as f:
        f.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                "extendedKeyUsage=serverAuth\n")
    openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-keyout", key, "-out", csr, "-subj", "/CN=127.0.0.1")
    openssl("x509", "-req", "-in", csr, "-CA", ca_cert, "-CAkey", ca_key, "-CAcreateserial",
            "-out", cert, "-days", "2", "-extfile", extensions)
    return key, cert


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    script_path = ""
    log_path = ""
    log_lock = threading.Lock()

    def log_message(self, *args):
        pass

    def handle_any(self):
        url = urllib.parse.urlsplit(self.path)
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        form = []
        if "application/x-www-form-urlencoded" in (self.headers.get("Content-Type") or ""):
            form = urllib.parse.parse_qsl(body.decode("utf-8", "replace"), keep_blank_values=True)
        entry = {"method": self.command, "path": url.path, "query": url.query,
                 "headers": {k: v for k, v in self.headers.items()}, "form": form, "body_length": len(body),
                 "body": body.decode("utf-8", "replace"), "body_base64": base64.b64encode(body).decode("ascii")}
        with Handler.log_lock, open(Handler.log_path, "a") as log:
            log.write(json.dumps(entry) + "\n")
        rule = self.matching_rule(url.path, dict(form), body.decode("utf-8", "replace"))
        if rule is None:
            self.answer(404, {}, b"no rule\n")
            return
        if rule.get("delay"):
            time.sleep(float(rule["delay"]))
        while rule.get("hold") and not os.path.exists(rule["hold"]):
            time.sleep(0.01)
        headers = dict(rule.get("headers", {}))
        if "redirect" in rule:
            headers["Location"] = rule["redirect"]
        if "body_file" in rule:
            with open(rule["body_file"], "rb") as f:
                payload = f.read()
        else:
            payload = rule.get("body", "").encode("utf-8")
        self.answer(int(rule.get("status", 200)), headers, payload)

    def matching_rule(self, path, form, body):
        try:
            with open(Handler.script_path) as f:
                rules = json.load(f)
        except (OSError, ValueError):
            rules = []
        for rule in rules:
            if rule.get("method") not in (None, self.command):
                continue
            if rule.get("path") not in (None, path):
                continue
            if any(form.get(k) != v for k, v in rule.get("form", {}).items()):
                continue
            if rule.get("body_contains", "") not in body:
                continue
            return rule
        return None

    def answer(self, status, headers, payload):
        try:
            self.send_response(status)
            for name, value in headers.items():
                self.send_header(name, value)
            if "Content-Length" not in headers:
                self.send_header("Content-Length", str(len(payload)))
            self.end_headers()
            self.wfile.write(payload)
        except OSError:
            pass  # the client gave up (a time-out); nothing to tell it

    do_GET = do_POST = do_PUT = do_HEAD = handle_any


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def main():
    folder = sys.argv[1]
    other_issuer = "--other-issuer" in sys.argv[2:]
    os.makedirs(folder, exist_ok=True)
    ca_key, ca_cert = make_authority(folder, "ca")
    signer_key, signer_cert = make_authority(folder, "other-ca") if other_issuer else (ca_key, ca_cert)
    key, cert = make_server_certificate(folder, signer_key, signer_cert)
    Handler.script_path = os.path.join(folder, "script.json")
    Handler.log_path = os.path.join(folder, "requests.jsonl")
    open(Handler.log_path, "w").close()
    if not os.path.exists(Handler.script_path):
        with open(Handler.script_path, "w") as f:
            f.write("[]")
    server = Server(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print("READY", server.server_address[1], ca_cert, flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
