#!/usr/bin/env python3
"""The xterm type's host for tests/e2e/xterm_window.sh: listens on 127.0.0.1, writes the
port to the file named first, sends one page of UTF-8 text, colours and line drawing, then
writes every byte the terminal sends to the file named second until the terminal goes."""
import socket
import sys

PAGE = (
    "\x1b[2J\x1b[H\x1b]0;xterm title\x07"
    "h\u00e9llo \u2713 caf\u00e9 e\u0301 \u00bd bad:\udcff!\r\n"
    "\x1b[31mred \x1b[1mbold red\x1b[0m \x1b[91mbright\x1b[0m "
    "\x1b[38;5;208morange\x1b[0m \x1b[38;2;10;200;120mrgb\x1b[0m "
    "\x1b[48;2;200;30;160m magenta \x1b[0m\r\n"
    "\x1b[3mitalic\x1b[0m \x1b[9mstrike\x1b[0m \x1b[4munder\x1b[0m \x1b[7mreverse\x1b[0m\r\n"
    "\x1b(0lqqqqk\x1b(B \u250c\u2500\u2510 \u03b1\u03b2\u03b3 \u0416\u0438\u0432\r\n$ ")


def main():
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    server.settimeout(30)
    with open(sys.argv[1], "w") as port:
        port.write(str(server.getsockname()[1]))
    connection, _ = server.accept()
    connection.sendall(PAGE.encode("utf-8", "surrogateescape"))
    with open(sys.argv[2], "wb") as received:
        while True:
            data = connection.recv(4096)
            if not data:
                break
            received.write(data)
            received.flush()


main()
