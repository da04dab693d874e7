#!/usr/bin/env python3
"""A proxy between the game and the stand-in game server that rewrites the server's answers,
to see what the game does with a faulty or hostile server. Listens on loopback only.

  scripts/online_rewriting_proxy.py --listen 5123 --upstream 5122 [options]

  --current-fen FEN     every session record with at least --after-plies plies reports FEN
  --initial-fen FEN     every session record with a revealed start reports FEN as its start
  --withhold-moves N    event lists leave out the last N move events (a lagging server)
  --report FILE         writes the requests per second, by path, to FILE when stopped

Point the game at the proxy: ZORVATHAN_API_ORIGIN=http://127.0.0.1:5123. The hub's WebSocket
passes through unchanged (it carries only ids; the records come over REST).
"""
import argparse
import asyncio
import collections
import json
import os
import re
import signal
import sys
import time

args = None
counts = collections.Counter()  # (second, path) -> requests
started = time.monotonic()


def parse_head(head):
    lines = head.decode("latin1").split("\r\n")
    headers = []
    for line in lines[1:]:
        if line:
            name, value = line.split(":", 1)
            headers.append((name.strip(), value.strip()))
    return lines[0], headers


def header(headers, name):
    for key, value in headers:
        if key.lower() == name:
            return value
    return None


async def read_body(reader, headers):
    coding = header(headers, "transfer-encoding")
    if coding and "chunked" in coding.lower():
        body = b""
        while True:
            size = int((await reader.readuntil(b"\r\n")).split(b";")[0].strip(), 16)
            if size == 0:
                await reader.readuntil(b"\r\n")
                return body
            body += await reader.readexactly(size)
            await reader.readexactly(2)
    length = header(headers, "content-length")
    return await reader.readexactly(int(length)) if length else b""


def rewrite_session(record):
    plies = record.get("pliesPlayed") or 0
    if args.current_fen is not None and plies >= args.after_plies:
        record["currentFen"] = args.current_fen
    if args.initial_fen is not None and record.get("initialFen") != "hidden-setup-pending-reveal":
        record["initialFen"] = args.initial_fen


def rewrite(path, body):
    if not body or body[:1] not in (b"{", b"["):
        return body
    try:
        value = json.loads(body)
    except ValueError:
        return body
    if isinstance(value, dict):
        for record in [value] + [v for v in value.values() if isinstance(v, dict)]:
            if "currentFen" in record:
                rewrite_session(record)
    if isinstance(value, list) and path.endswith("/events") and args.withhold_moves:
        moves = [e for e in value if e.get("eventType") in ("move_accepted", "MoveSubmitted")]
        held = {id(e) for e in moves[len(moves) - args.withhold_moves:]} if moves else set()
        value = [e for e in value if id(e) not in held]
    return json.dumps(value).encode()


async def pipe(reader, writer):
    try:
        while data := await reader.read(65536):
            writer.write(data)
            await writer.drain()
    except (ConnectionError, asyncio.IncompleteReadError):
        pass
    finally:
        writer.close()


async def serve(client_reader, client_writer):
    up_reader, up_writer = await asyncio.open_connection("127.0.0.1", args.upstream)
    try:
        while True:
            head = await client_reader.readuntil(b"\r\n\r\n")
            start, headers = parse_head(head)
            if header(headers, "upgrade"):
                up_writer.write(head)
                await up_writer.drain()
                await asyncio.gather(pipe(client_reader, up_writer), pipe(up_reader, client_writer))
                return
            body = await read_body(client_reader, headers)
            path = start.split(" ")[1].split("?")[0] if " " in start else start
            # Ids in paths differ per match; count by the kind of request.
            kind = start.split(" ")[0] + " " + re.sub(r"/[0-9a-fA-F-]{8,}", "/{id}", path)
            counts[(int(time.monotonic() - started), kind)] += 1
            up_writer.write(head + body)
            await up_writer.drain()
            answer_head = await up_reader.readuntil(b"\r\n\r\n")
            status, answer_headers = parse_head(answer_head)
            answer = rewrite(path, await read_body(up_reader, answer_headers))
            kept = [f"{k}: {v}" for k, v in answer_headers
                    if k.lower() not in ("content-length", "transfer-encoding")]
            out = "\r\n".join([status] + kept + [f"Content-Length: {len(answer)}"]) + "\r\n\r\n"
            client_writer.write(out.encode("latin1") + answer)
            await client_writer.drain()
    except (asyncio.IncompleteReadError, ConnectionError):
        pass
    finally:
        client_writer.close()
        up_writer.close()


def report():
    if not args.report:
        return
    per_kind = collections.defaultdict(list)
    seconds = int(time.monotonic() - started) + 1
    for (second, kind), n in counts.items():
        per_kind[kind].append((second, n))
    with open(args.report, "w") as out:
        out.write(f"seconds {seconds}\n")
        for kind, rows in sorted(per_kind.items()):
            total = sum(n for _, n in rows)
            peak = max(n for _, n in rows)
            out.write(f"{kind}: total {total}, mean {total / seconds:.1f}/s, peak {peak}/s\n")
        out.write("second,request,count\n")
        for (second, kind), n in sorted(counts.items()):
            out.write(f"{second},{kind},{n}\n")


async def main():
    global args
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    parser.add_argument("--listen", type=int, required=True)
    parser.add_argument("--upstream", type=int, required=True)
    parser.add_argument("--current-fen")
    parser.add_argument("--after-plies", type=int, default=0)
    parser.add_argument("--initial-fen")
    parser.add_argument("--withhold-moves", type=int, default=0)
    parser.add_argument("--report")
    args = parser.parse_args()
    server = await asyncio.start_server(serve, "127.0.0.1", args.listen)
    stop = asyncio.Event()
    for sig in (signal.SIGINT, signal.SIGTERM):
        asyncio.get_running_loop().add_signal_handler(sig, stop.set)
    print(f"http://127.0.0.1:{args.listen}", flush=True)
    await stop.wait()
    # Open hub connections would hold a graceful close; the report is all that is left to do.
    report()
    os._exit(0)


if __name__ == "__main__":
    asyncio.run(main())
