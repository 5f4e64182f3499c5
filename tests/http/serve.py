#!/usr/bin/env python3
"""Loopback HTTP server for the download tests.

  serve.py start STATE_DIR   serve in the background on 127.0.0.1 (a free port);
                             writes STATE_DIR/port and STATE_DIR/pid, returns when ready
  serve.py stop STATE_DIR    stops it
  serve.py run STATE_DIR     serves in the foreground

Paths (n is a byte count; bodies are the pattern byte i = i * 7 % 251):
  /file/n          n bytes with Content-Length and Last-Modified
  /nolength/n      n bytes without Content-Length, ended by closing the connection
  /empty           Content-Length: 0
  /404             404 with an HTML error page
  /500             500 with a plain-text body
  /page404         200 with an HTML error page as its body
  /redirect/PATH   302 to /PATH
  /slow/n          n bytes, 1 KB every 20 ms
  /drop/n          announces n bytes (and Last-Modified), sends half, closes
  /hang            accepts the request, says nothing for HANG_SECONDS, closes
  /files/NAME      the file STATE_DIR/files/NAME
"""
import os
import signal
import socket
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

BLOCK = 65536
HANG_SECONDS = 4
STOP = threading.Event()
PATTERN = bytes(i * 7 % 251 for i in range(251 * 262))  # whole periods, more than a block


def pattern(offset, count):
    """count bytes of the pattern from offset."""
    start = offset % 251
    out = bytearray()
    while len(out) < count:
        piece = PATTERN[start:start + count - len(out)]
        out += piece
        start = 0
    return bytes(out)


ERROR_PAGE = (b"<html><head><title>404 Not Found</title></head>"
              b"<body><h1>Not Found</h1></body></html>")


class Handler(BaseHTTPRequestHandler):
    server_version = "VorkitTest/1"

    def log_message(self, *args):
        pass

    def head(self, status, length=None, kind="application/octet-stream", extra=()):
        self.send_response(status)
        self.send_header("Content-Type", kind)
        if length is not None:
            self.send_header("Content-Length", str(length))
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()

    def stream(self, count, pause=0.0, block=BLOCK):
        sent = 0
        while sent < count:
            piece = pattern(sent, min(block, count - sent))
            self.wfile.write(piece)
            sent += len(piece)
            if pause:
                self.wfile.flush()
                time.sleep(pause)
                if STOP.is_set():
                    return

    def do_GET(self):
        parts = self.path.split("?")[0].strip("/").split("/", 1)
        kind, arg = parts[0], parts[1] if len(parts) > 1 else ""
        try:
            if kind == "file":
                n = int(arg)
                self.head(200, n, extra=[("Last-Modified", "Tue, 01 Dec 2026 10:20:30 GMT")])
                self.stream(n)
            elif kind == "nolength":
                self.close_connection = True
                self.head(200)
                self.stream(int(arg))
            elif kind == "empty":
                self.head(200, 0)
            elif kind == "404":
                self.head(404, len(ERROR_PAGE), "text/html")
                self.wfile.write(ERROR_PAGE)
            elif kind == "500":
                body = b"internal trouble\n"
                self.head(500, len(body), "text/plain")
                self.wfile.write(body)
            elif kind == "page404":
                self.head(200, len(ERROR_PAGE), "text/html")
                self.wfile.write(ERROR_PAGE)
            elif kind == "redirect":
                self.head(302, 0, extra=[("Location", "/" + arg)])
            elif kind == "slow":
                n = int(arg)
                self.head(200, n)
                self.stream(n, pause=0.02, block=1024)
            elif kind == "drop":
                n = int(arg)
                self.head(200, n, extra=[("Last-Modified", "Tue, 01 Dec 2026 10:20:30 GMT")])
                self.stream(n // 2)
                self.wfile.flush()
                self.connection.shutdown(socket.SHUT_RDWR)
                self.close_connection = True
            elif kind == "hang":
                STOP.wait(HANG_SECONDS)
                self.close_connection = True
            elif kind == "files":
                path = os.path.join(self.server.files, os.path.basename(arg))
                if not os.path.isfile(path):
                    self.head(404, len(ERROR_PAGE), "text/html")
                    self.wfile.write(ERROR_PAGE)
                    return
                with open(path, "rb") as f:
                    self.head(200, os.path.getsize(path))
                    while True:
                        piece = f.read(BLOCK)
                        if not piece:
                            break
                        self.wfile.write(piece)
            else:
                self.head(404, len(ERROR_PAGE), "text/html")
                self.wfile.write(ERROR_PAGE)
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True


def serve(state, ready=None):
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.files = os.path.join(state, "files")
    os.makedirs(server.files, exist_ok=True)
    with open(os.path.join(state, "pid"), "w") as f:
        f.write(str(os.getpid()))
    with open(os.path.join(state, "port.tmp"), "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(os.path.join(state, "port.tmp"), os.path.join(state, "port"))

    def stop(*_):
        STOP.set()
        threading.Thread(target=server.shutdown, daemon=True).start()
    signal.signal(signal.SIGTERM, stop)
    if ready:
        os.write(ready, b"1")
        os.close(ready)
    server.serve_forever()
    server.server_close()


def start(state):
    os.makedirs(state, exist_ok=True)
    stop_server(state)
    read, write = os.pipe()
    if os.fork() == 0:
        os.close(read)
        os.setsid()
        null = os.open(os.devnull, os.O_RDWR)
        for fd in (0, 1, 2):
            os.dup2(null, fd)
        try:
            serve(state, write)
        finally:
            os._exit(0)
    os.close(write)
    if os.read(read, 1) != b"1":
        sys.exit("test HTTP server did not start")


def stop_server(state):
    try:
        with open(os.path.join(state, "pid")) as f:
            os.kill(int(f.read()), signal.SIGTERM)
    except (OSError, ValueError):
        pass
    for name in ("pid", "port"):
        try:
            os.remove(os.path.join(state, name))
        except OSError:
            pass


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("start", "stop", "run"):
        sys.exit(__doc__)
    command, state_dir = sys.argv[1], os.path.abspath(sys.argv[2])
    if command == "start":
        start(state_dir)
    elif command == "stop":
        stop_server(state_dir)
    else:
        os.makedirs(state_dir, exist_ok=True)
        serve(state_dir)
