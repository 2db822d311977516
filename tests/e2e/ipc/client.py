#!/usr/bin/env python3
"""Clients of Zel's IPC socket for the end-to-end tests: well-behaved and hostile ones.

    client.py execute PATH LINE...   one execute request; prints the answer
    client.py silent PATH SECONDS    connects and sends nothing
    client.py stall PATH SECONDS     sends half a request; prints when the server lets go
    client.py flood PATH             a request that declares 10 MB, and the 10 MB
    client.py garbage PATH           10 MB that are no request at all

Each prints one line saying what it saw and exits 0; 1 when it could not connect.
"""
import socket
import sys
import time

TEN_MB = 10 * 1024 * 1024


def connect(path):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        s.connect(path)
    except OSError as error:
        print(f"cannot connect: {error.strerror}")
        sys.exit(1)
    return s


def until_closed(s, seconds):
    """What the server sent until it closed, and whether it closed within the time."""
    s.settimeout(seconds)
    got = b""
    try:
        while True:
            part = s.recv(4096)
            if not part:
                return got, True
            got += part
    except socket.timeout:
        return got, False
    except OSError:
        return got, True


def send_all(s, data):
    try:
        s.sendall(data)
        return True
    except OSError:
        return False


def main():
    mode, path = sys.argv[1], sys.argv[2]
    s = connect(path)
    if mode == "execute":
        data = "\r\n".join(sys.argv[3:]).encode("cp1252")
        if not send_all(s, b"ZELIPC/1 EXECUTE ZelScript - %d\n" % len(data) + data):
            print("closed without an answer")
            return
        got, closed = until_closed(s, 10)
        print(f"answer: {got.decode('cp1252')!r}" if got else
              "closed without an answer" if closed else "no answer")
    elif mode == "silent":
        print("connected", flush=True)
        got, closed = until_closed(s, float(sys.argv[3]))
        print("closed by the server" if closed else "still connected")
    elif mode == "stall":
        s.sendall(b"ZELIPC/1 EXECUTE ZelScript - 100\nSENDCR half")
        start = time.monotonic()
        got, closed = until_closed(s, float(sys.argv[3]))
        print(f"let go after {time.monotonic() - start:.0f} s" if closed else "held")
    elif mode in ("flood", "garbage"):
        head = b"ZELIPC/1 EXECUTE ZelScript - %d\n" % TEN_MB if mode == "flood" else b""
        start = time.monotonic()
        whole = send_all(s, head + (b"x" if mode == "flood" else b"\xff") * TEN_MB)
        got, closed = until_closed(s, 10)
        took = time.monotonic() - start
        answer = got.split(b"\n")[0].decode("ascii", "replace")
        print(f"{'all sent' if whole else 'cut off'}, answer {answer!r}, "
              f"{'closed' if closed else 'open'} after {took:.0f} s")
    s.close()


if __name__ == "__main__":
    main()
