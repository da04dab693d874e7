#!/usr/bin/env python3
"""Probes the stand-in game server's limits from outside, on loopback.

Starts the given zorvathan-stand-in-server, then: four 100 MB bodies at once (the server's peak
memory and how long /health waits meanwhile), 500 half-sent requests (how many the server still
holds after 15 s), join codes guessed for 3 s (how many were looked at), and the bearer scheme
in lower case. Prints one line per probe.
Usage: scripts/stand_in_limits_probe.py build/src/stand_in_server/zorvathan-stand-in-server
"""
import json
import socket
import subprocess
import sys
import threading
import time
import urllib.error
import urllib.request


def peak_mb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM"):
                return int(line.split()[1]) // 1024
    return -1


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


def big_body(port, megabytes, results):
    head = ("POST /api/app-reports HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            "Content-Type: application/json\r\n"
            f"Content-Length: {megabytes * 1024 * 1024}\r\n\r\n").encode()
    chunk = b"x" * (1024 * 1024)
    sent = 0
    try:
        with socket.create_connection(("127.0.0.1", port)) as conn:
            conn.sendall(head)
            for _ in range(megabytes):
                conn.sendall(chunk)
                sent += 1
            conn.settimeout(20)
            conn.recv(100)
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
        for thread in threads:
            thread.start()
        time.sleep(0.2)
        start = time.monotonic()
        request(origin, "GET", "/health")
        health = time.monotonic() - start
        for thread in threads:
            thread.join()
        print(f"bodies: 4 x 100 MB, MB taken before the server closed: {sorted(results)}; "
              f"/health waited {health:.2f} s; server peak {peak_mb(server.pid)} MB")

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
    finally:
        server.terminate()
        server.wait()


if __name__ == "__main__":
    main()
