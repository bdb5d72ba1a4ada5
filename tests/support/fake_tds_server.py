#!/usr/bin/env python3
"""A SQL Server login on 127.0.0.1, for one client.

Listens on an ephemeral port of 127.0.0.1 and prints "PORT <n>" on its first line. It
answers the client's PRELOGIN with encryption not supported, reads the LOGIN7 packet and
prints what it carried as one JSON line (server, database, user, password de-obfuscated,
application, host), then accepts the login (--accept) or refuses it with an ERROR token
carrying --reason. After a login it answers every further packet with DONE. It quits by
itself when the client goes, or after --timeout seconds in any case.
"""

import argparse
import json
import socket
import struct
import sys

PRELOGIN, LOGIN7, TABULAR = 0x12, 0x10, 0x04


def read_packet(conn):
    """One whole TDS message (packets up to the one with the end-of-message bit)."""
    data = b""
    kind = None
    while True:
        header = recv_exact(conn, 8)
        if header is None:
            return None, None
        kind, status, length = header[0], header[1], struct.unpack(">H", header[2:4])[0]
        body = recv_exact(conn, length - 8)
        if body is None:
            return None, None
        data += body
        if status & 0x01:
            return kind, data


def recv_exact(conn, size):
    out = b""
    while len(out) < size:
        chunk = conn.recv(size - len(out))
        if not chunk:
            return None
        out += chunk
    return out


def send_message(conn, kind, payload):
    conn.sendall(struct.pack(">BBHHBB", kind, 0x01, len(payload) + 8, 0, 1, 0) + payload)


def prelogin_answer():
    # VERSION, ENCRYPTION (2 = not supported), INSTOPT, THREADID, MARS, terminator.
    options = [(0x00, b"\x10\x00\x07\xd0\x00\x00"), (0x01, b"\x02"), (0x02, b"\x00"),
               (0x03, b"\x00\x00\x00\x00"), (0x04, b"\x00")]
    offset = len(options) * 5 + 1
    head, body = b"", b""
    for token, value in options:
        head += struct.pack(">BHH", token, offset + len(body), len(value))
        body += value
    return head + b"\xff" + body


def b_varchar(text):
    raw = text.encode("utf-16-le")
    return struct.pack("<B", len(raw) // 2) + raw


def us_varchar(text):
    raw = text.encode("utf-16-le")
    return struct.pack("<H", len(raw) // 2) + raw


def done(status=0):
    return b"\xfd" + struct.pack("<HHQ", status, 0, 0)


def error_token(number, severity, text):
    body = struct.pack("<iBB", number, 1, severity) + us_varchar(text) + b_varchar("fake") + b_varchar("") \
        + struct.pack("<i", 1)
    return b"\xaa" + struct.pack("<H", len(body)) + body


def loginack(tds_version):
    body = struct.pack("<B", 1) + tds_version + b_varchar("Microsoft SQL Server") + b"\x10\x00\x07\xd0"
    return b"\xad" + struct.pack("<H", len(body)) + body


def envchange_database(name):
    body = b"\x01" + b_varchar(name) + b_varchar("")
    return b"\xe3" + struct.pack("<H", len(body)) + body


def deobfuscate(raw):
    out = bytearray()
    for b in raw:
        b ^= 0xA5
        out.append(((b << 4) & 0xF0) | (b >> 4))
    return bytes(out)


def parse_login7(data):
    tds_version = data[4:8]
    fields = ["host", "user", "password", "app", "server", "extension", "library", "language", "database"]
    out = {}
    for i, name in enumerate(fields):
        offset, length = struct.unpack("<HH", data[36 + i * 4:40 + i * 4])
        raw = data[offset:offset + length * 2]
        if name == "password":
            raw = deobfuscate(raw)
        if name != "extension":
            out[name] = raw.decode("utf-16-le", errors="replace")
    return tds_version, out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--accept", action="store_true")
    parser.add_argument("--reason", default="Login failed for user.")
    parser.add_argument("--timeout", type=float, default=20.0)
    args = parser.parse_args()

    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    server.settimeout(args.timeout)
    print("PORT", server.getsockname()[1], flush=True)
    try:
        conn, _ = server.accept()
    except socket.timeout:
        return 1
    conn.settimeout(args.timeout)
    try:
        kind, _ = read_packet(conn)
        if kind != PRELOGIN:
            return 1
        send_message(conn, TABULAR, prelogin_answer())
        kind, data = read_packet(conn)
        if kind != LOGIN7:
            return 1
        tds_version, login = parse_login7(data)
        print(json.dumps(login, ensure_ascii=False), flush=True)
        if not args.accept:
            send_message(conn, TABULAR, error_token(18456, 14, args.reason) + done(0x0002))
            return 0
        send_message(conn, TABULAR, loginack(tds_version[::-1]) + envchange_database(login["database"]) + done())
        while True:
            kind, _ = read_packet(conn)
            if kind is None:
                return 0
            send_message(conn, TABULAR, done())
    except (socket.timeout, ConnectionError):
        return 0
    finally:
        conn.close()
        server.close()


if __name__ == "__main__":
    sys.exit(main())
