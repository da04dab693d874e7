#!/usr/bin/env python3
"""Probes the stand-in game server's limits from outside, on loopback.

Starts the given zorvathan-stand-in-server, then: four 100 MB bodies at once (the server's peak
memory and how long /health waits meanwhile), 500 half-sent requests (how many the server still
holds after 15 s), join codes guessed for 3 s (how many were looked at), the bearer scheme in
lower case, and one 256 MB hub frame (the server's peak memory and how long /health waits).
Prints one line per probe.
Usage: scripts/stand_in_limits_probe.py build/src/stand_in_server/zorvathan-stand-in-server
"""
import base64
import json
import socket
import subprocess
import sys
import threading
import time
import urllib.error
import urllib.request


def resident_mb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS"):
                return int(line.split()[1]) // 1024
    return -1


class Peak:
    """The server's largest resident memory while the block runs, sampled every 20 ms."""

    def __init__(self, pid):
        self.pid = pid
        self.mb = 0
        self._running = True
        self._thread = threading.Thread(target=self._sample)

    def _sample(self):
        while self._running:
            self.mb = max(self.mb, resident_mb(self.pid))
            time.sleep(0.02)

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *_):
        self._running = False
        self._thread.join()


def request(origin, method, path, body=None, token=None, scheme="Bearer"):
    data = json.dumps(body).encode() if body is not None else None
    req = urllib.request.Request(origin + path, data=data, method=method)
    req.add_header("Content-Type", "application/json")
    if token:
        req.add_header("Authorization", f"{scheme} {token}")
    try:
        with urllib.request.urlopen(req, timeout=30) as answer:
            text = answer.read()
            return answer.status, json.loads(text) if text else None
    except urllib.error.HTTPError as error:
        return error.code, None


def send_megabytes(conn, megabytes):
    """Sends filler a megabyte at a time, then waits for an answer or the close; returns how many
    megabytes went out before the server cut the connection."""
    chunk = b"x" * (1024 * 1024)
    sent = 0
    try:
        for _ in range(megabytes):
            conn.sendall(chunk)
            sent += 1
        conn.settimeout(20)
        conn.recv(100)
    except OSError:
        pass
    return sent


def big_body(port, megabytes, results):
    head = ("POST /api/app-reports HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            "Content-Type: application/json\r\n"
            f"Content-Length: {megabytes * 1024 * 1024}\r\n\r\n").encode()
    sent = 0
    try:
        with socket.create_connection(("127.0.0.1", port)) as conn:
            conn.sendall(head)
            sent = send_megabytes(conn, megabytes)
    except OSError:
        pass
    results.append(sent)


def hub_frame(origin, port, token, megabytes, results):
    status, answer = request(origin, "POST", "/hubs/game/negotiate?negotiateVersion=1", token=token)
    if status != 200:
        results.append(f"negotiation refused: {status}")
        return
    key = base64.b64encode(b"0123456789abcdef").decode()
    sent = 0
    try:
        with socket.create_connection(("127.0.0.1", port)) as conn:
            conn.sendall((f"GET /hubs/game?id={answer['connectionToken']} HTTP/1.1\r\n"
                          "Host: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                          f"Sec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n"
                          f"Authorization: Bearer {token}\r\n\r\n").encode())
            if b" 101 " not in conn.recv(4096):
                results.append("no upgrade")
                return
            # A client frame must be masked; a mask of zeros leaves the payload as it is.
            length = megabytes * 1024 * 1024
            conn.sendall(bytes([0x81, 0xFF]) + length.to_bytes(8, "big") + bytes(4))
            sent = send_megabytes(conn, megabytes)
    except OSError:
        pass
    results.append(sent)


def main():
    server = subprocess.Popen([sys.argv[1], "--port", "0"], stdout=subprocess.PIPE, text=True)
    origin = server.stdout.readline().strip()
    port = int(origin.rsplit(":", 1)[1])
    try:
        results = []
        threads = [threading.Thread(target=big_body, args=(port, 100, results)) for _ in range(4)]
        with Peak(server.pid) as peak:
            for thread in threads:
                thread.start()
            time.sleep(0.2)
            start = time.monotonic()
            request(origin, "GET", "/health")
            health = time.monotonic() - start
            for thread in threads:
                thread.join()
        print(f"bodies: 4 x 100 MB, MB sent before the server closed: {sorted(results)}; "
              f"/health waited {health:.2f} s; server peak {peak.mb} MB")

        held = []
        for _ in range(500):
            conn = socket.create_connection(("127.0.0.1", port))
            conn.sendall(b"POST /api/app-reports HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                         b"Content-Length: 100\r\n\r\n{")
            conn.settimeout(0.01)
            held.append(conn)
        time.sleep(15)
        still = 0
        for conn in held:
            try:
                still += conn.recv(1) != b""
            except socket.timeout:
                still += 1
            except OSError:
                pass
            conn.close()
        print(f"half-sent: 500 requests, still held after 15 s: {still}")

        _, user = request(origin, "POST", "/api/users/ensure",
                          {"publicId": "probe-guesser", "displayName": None, "platform": "linux"})
        statuses = {}
        end = time.monotonic() + 3
        attempts = 0
        while time.monotonic() < end:
            status, _ = request(origin, "POST", f"/api/lobbies/join/ZZ{attempts:04d}",
                                {"userId": user["id"]}, user["token"])
            statuses[status] = statuses.get(status, 0) + 1
            attempts += 1
        print(f"join guesses in 3 s: {attempts}, answers by status: {statuses}")

        lower, _ = request(origin, "GET", f"/api/game-sessions/active?userId={user['id']}",
                           token=user["token"], scheme="bearer")
        print(f"'bearer' in lower case: status {lower}")

        results = []
        thread = threading.Thread(target=hub_frame,
                                  args=(origin, port, user["token"], 256, results))
        with Peak(server.pid) as peak:
            before = resident_mb(server.pid)
            thread.start()
            time.sleep(1)
            start = time.monotonic()
            request(origin, "GET", "/health")
            health = time.monotonic() - start
            thread.join()
        print(f"hub frame: 256 MB, MB sent before the server closed: {results}; "
              f"/health waited {health:.2f} s; server {before} MB before, peak {peak.mb} MB")
    finally:
        server.terminate()
        server.wait()


if __name__ == "__main__":
    main()
