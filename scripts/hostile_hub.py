#!/usr/bin/env python3
"""A hostile game server on loopback, for measuring the game against it.

It answers the identity call, an empty active session and the hub's negotiation, takes the hub's
socket and handshake, and then sends one huge text frame (--frame-mb) to every hub connection,
streamed in 1 MB pieces so that this script stays small. With --no-separator it sends many
1 MB-messages that never close a frame instead. Everything else is answered 404.
Usage: scripts/hostile_hub.py --port 0 --frame-mb 512  (prints the origin on its first line)
"""
import argparse
import base64
import hashlib
import json
import socket
import socketserver
import sys

GUID = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"
CHUNK = 1024 * 1024


def http_answer(status, body=b"", extra=""):
    reason = {200: "OK", 204: "No Content", 404: "Not Found"}.get(status, "X")
    head = (f"HTTP/1.1 {status} {reason}\r\nContent-Type: application/json\r\n"
            f"Content-Length: {len(body)}\r\nConnection: close\r\n{extra}\r\n")
    return head.encode() + body


def frame_header(length, final=True, opcode=1):
    first = (0x80 if final else 0) | opcode
    if length < 126:
        return bytes([first, length])
    if length < 65536:
        return bytes([first, 126]) + length.to_bytes(2, "big")
    return bytes([first, 127]) + length.to_bytes(8, "big")


class Handler(socketserver.BaseRequestHandler):
    def read_request(self):
        data = b""
        while b"\r\n\r\n" not in data:
            piece = self.request.recv(65536)
            if not piece:
                return None, {}, b""
            data += piece
        head, _, rest = data.partition(b"\r\n\r\n")
        lines = head.decode("latin-1").split("\r\n")
        headers = {}
        for line in lines[1:]:
            name, _, value = line.partition(":")
            headers[name.strip().lower()] = value.strip()
        length = int(headers.get("content-length", "0"))
        while len(rest) < length:
            piece = self.request.recv(65536)
            if not piece:
                break
            rest += piece
        return lines[0], headers, rest

    def handle(self):
        line, headers, _ = self.read_request()
        if not line:
            return
        method, path, _ = line.split(" ", 2)
        if path.startswith("/api/users/ensure"):
            user = {"id": "u1", "publicId": "p1", "email": None, "displayName": None,
                    "createdAtUtc": "2026-01-01T00:00:00Z", "token": "t" * 40}
            self.request.sendall(http_answer(200, json.dumps(user).encode()))
        elif path.startswith("/api/game-sessions/active"):
            self.request.sendall(http_answer(204))
        elif path.startswith("/hubs/game/negotiate"):
            answer = {"connectionId": "c1", "connectionToken": "c1", "negotiateVersion": 1,
                      "availableTransports": [{"transport": "WebSockets",
                                               "transferFormats": ["Text"]}]}
            self.request.sendall(http_answer(200, json.dumps(answer).encode()))
        elif path.startswith("/hubs/game") and headers.get("upgrade", "").lower() == "websocket":
            self.hub(headers)
        else:
            self.request.sendall(http_answer(404, b"{}"))

    def hub(self, headers):
        accept = base64.b64encode(
            hashlib.sha1((headers["sec-websocket-key"] + GUID).encode()).digest()).decode()
        self.request.sendall(("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                              "Connection: Upgrade\r\nSec-WebSocket-Accept: " + accept +
                              "\r\n\r\n").encode())
        self.request.recv(65536)  # the handshake request
        handshake = b"{}\x1e"
        self.request.sendall(frame_header(len(handshake)) + handshake)
        options = self.server.options
        sys.stdout.write("hub connected, sending\n")
        sys.stdout.flush()
        try:
            if options.no_separator:
                filler = b"x" * CHUNK
                for _ in range(options.frame_mb):
                    self.request.sendall(frame_header(len(filler)) + filler)
            else:
                total = options.frame_mb * CHUNK
                head = b'{"type":1,"target":"LobbyUpdated","arguments":["'
                tail = b'"]}\x1e'
                self.request.sendall(frame_header(total) + head)
                left = total - len(head) - len(tail)
                filler = b"x" * CHUNK
                while left > 0:
                    piece = filler[:min(left, CHUNK)]
                    self.request.sendall(piece)
                    left -= len(piece)
                self.request.sendall(tail)
            sys.stdout.write("sent whole\n")
            # Held open: the game decides when it has had enough.
            while self.request.recv(65536):
                pass
        except OSError:
            sys.stdout.write("the game dropped the connection\n")
        sys.stdout.flush()


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--frame-mb", type=int, default=512)
    parser.add_argument("--no-separator", action="store_true")
    options = parser.parse_args()
    with Server(("127.0.0.1", options.port), Handler) as server:
        server.options = options
        print(f"http://127.0.0.1:{server.server_address[1]}", flush=True)
        server.serve_forever()


if __name__ == "__main__":
    main()
