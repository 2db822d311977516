#!/usr/bin/env python3
"""Checks zel-gcoshost (tools/gcoshost) with a client that plays the terminal.

The client keeps a small model of the terminal's screen: what the host's bytes do to a
VIP7800 (cursor addressing, ESC s field attributes with their run rule, FORM state, field
clearing) and to a DKU7102 (CSI sequences, line graphics, tab stops, line and character
edits). A byte the model does not know fails the test, so the host sends only what it is
meant to. The user's typing goes into the model's fields and Transmit sends what a VIP7800
in FORM state sends for them: the fields in reading order, HT after a field with trailing
blanks and US after a full one, a dim field's trailing blanks in front of its text, EOT.
The main cases also compare that with the bytes written out by hand.
"""
import os
import socket
import subprocess
import sys
import tempfile
import time

HOST_PROGRAM = sys.argv[1]
COLUMNS, LINES = 80, 24
ESC, HT, US, EOT, ETX = b"\x1b", b"\t", b"\x1f", b"\x04", b"\x03"
UNPROTECTED, DIM, GRAPHICS = 0x20, 0x80, 0x10
FAILURES = []


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAIL:", what)


class Screen:
    """Characters and attributes, 1-based cursor."""

    def __init__(self):
        self.clear()
        self.bells = 0
        self.requests = []  # what the host asked the terminal for

    def clear(self):
        self.chars = [[" "] * (COLUMNS + 1) for _ in range(LINES + 1)]
        self.attrs = [[0] * (COLUMNS + 1) for _ in range(LINES + 1)]
        self.column, self.line = 1, 1
        self.rendition = 0

    def write(self, text):
        for ch in text:
            if self.column >= COLUMNS:
                raise AssertionError("the host writes into the last column at line %d" % self.line)
            self.chars[self.line][self.column] = ch
            self.attrs[self.line][self.column] |= self.rendition
            self.column += 1

    def text(self, line, column=1, length=None):
        end = COLUMNS if length is None else column + length - 1
        return "".join(self.chars[line][column:end + 1])

    def find(self, text):
        return any(text in self.text(line) for line in range(1, LINES + 1))


class Vip7800(Screen):
    """What a VIP7800 does with the host's bytes, as far as the demo host uses them."""

    def __init__(self, local_echo=False):
        super().__init__()
        self.form = False
        self.locked = False
        self.unlocks = 0
        self.local_echo = local_echo
        self.pending = b""

    def feed(self, data):
        self.pending += data
        while self.pending:
            used = self.step(self.pending)
            if used == 0:
                return
            self.pending = self.pending[used:]

    def step(self, s):
        b = s[0]
        if b == 0x07:
            self.bells += 1
            return 1
        if b != 0x1B:
            if b < 0x20 or b == 0x7F:
                raise AssertionError("VIP: unexpected control byte %r" % s[:1])
            self.write(chr(b))
            return 1
        if len(s) < 2:
            return 0
        code = chr(s[1])
        if code == "`":
            self.clear()
        elif code == "f":
            if len(s) < 4:
                return 0
            column, line = s[2] - 31, s[3] - 31
            self.column = column if 1 <= column <= COLUMNS else 1
            self.line = line if 1 <= line <= LINES else 1
            return 4
        elif code == "s":
            if len(s) < 3:
                return 0
            self.field_attribute(chr(s[2]))
            return 3
        elif code == "F":
            self.rendition |= GRAPHICS
        elif code == "G":
            self.rendition &= ~GRAPHICS
        elif code == "K" and self.form:
            self.clear_field()
        elif code == "k":
            self.form = False
        elif code in "iZn":
            self.requests.append(code)
        elif code == "[":
            if len(s) < 3:
                return 0
            command = chr(s[2])
            if command == "h":
                self.form = True
            elif command == "E":
                self.form = False
            elif command == "W":
                self.locked = False
                self.unlocks += 1
            elif command == "X":
                self.locked = True
            elif command in "y8":
                self.requests.append("[" + command)
            else:
                raise AssertionError("VIP: unexpected ESC [ %s" % command)
            return 3
        else:
            raise AssertionError("VIP: unexpected ESC %s" % code)
        return 2

    def field_attribute(self, letter):
        bits = {"D": 0x08, "d": 0x08, "_": 0x08, "H": 0x40, "h": 0x40, "I": 0x01, "i": 0x01,
                "J": 0x80, "j": 0x80, "L": 0x04, "l": 0x04, "U": 0x20, "u": 0x20}
        if letter not in bits and letter not in "PRr":
            raise AssertionError("VIP: unexpected ESC s %s" % letter)
        row = self.attrs[self.line]
        old = row[self.column]
        column = self.column
        while column <= COLUMNS and row[column] == old:
            row[column] = 0 if letter in "PRr" else old | bits[letter]
            column += 1

    def fields(self):
        """(column, line, length) of every field in reading order."""
        found = []
        for line in range(1, LINES + 1):
            column = 1
            while column <= COLUMNS:
                attr = self.attrs[line][column]
                if attr & UNPROTECTED:
                    start = column
                    while (column <= COLUMNS and self.attrs[line][column] & UNPROTECTED
                           and (self.attrs[line][column] & DIM) == (attr & DIM)):
                        column += 1
                    found.append((start, line, column - start))
                else:
                    column += 1
        return found

    def field_under_cursor(self):
        for column, line, length in self.fields():
            if line == self.line and column <= self.column < column + length:
                return column, line, length
        return None

    def clear_field(self):
        field = self.field_under_cursor()
        if field is None:
            return
        column, line, length = field
        text = self.text(line, column, length)
        for i in range(len(text.rstrip(" "))):
            self.chars[line][column + i] = " "

    def type_field(self, index, text):
        """The user types text into the index-th field (its old text blanked first)."""
        column, line, length = self.fields()[index]
        assert len(text) <= length, "a field of %d cells" % length
        for i in range(length):
            self.chars[line][column + i] = text[i] if i < len(text) else " "

    def field_text(self, index):
        column, line, length = self.fields()[index]
        return self.text(line, column, length)

    def transmit(self):
        """The bytes a VIP7800 in FORM state sends for its fields."""
        out = b""
        previous_had_blanks = None
        for column, line, length in self.fields():
            text = self.text(line, column, length)
            blanks = length - len(text.rstrip(" "))
            if previous_had_blanks is not None:
                out += HT if previous_had_blanks else US
            if self.attrs[line][column] & DIM:
                out += b" " * blanks
            out += text.rstrip(" ").encode("latin-1")
            previous_had_blanks = blanks > 0
        return out + (EOT if self.form else b"\r")

    def identification(self):
        return ESC + b"[y7800  " + (b"D" if self.local_echo else b" ") + b" C"

    def cursor_report(self):
        return ESC + b"f" + bytes([self.column + 31, self.line + 31])


class Dku7102(Screen):
    """What a DKU7102 does with the host's bytes, as far as the demo host uses them."""

    def __init__(self):
        super().__init__()
        self.tab_stops = set(range(1, 256, 8))
        self.terminator = b"\x11"
        self.pending = b""

    def feed(self, data):
        self.pending += data
        while self.pending:
            used = self.step(self.pending)
            if used == 0:
                return
            self.pending = self.pending[used:]

    def step(self, s):
        b = s[0]
        if b == 0x07:
            self.bells += 1
        elif b == 0x0E:
            self.rendition |= GRAPHICS
        elif b == 0x0F:
            self.rendition &= ~GRAPHICS
        elif b == 0x0D:
            self.column = 1
        elif b == 0x0A:
            self.line = min(self.line + 1, LINES)
        elif b == 0x08:
            self.column = max(1, self.column - 1)
        elif b == 0x09:
            following = [c for c in self.tab_stops if self.column < c <= COLUMNS]
            self.column = min(following) if following else COLUMNS
        elif b == 0x1B:
            return self.escape(s)
        elif b < 0x20 or b == 0x7F:
            raise AssertionError("DKU: unexpected control byte %r" % s[:1])
        else:
            self.write(chr(b))
        return 1

    def escape(self, s):
        if len(s) < 2:
            return 0
        code = chr(s[1])
        if code == "`":
            self.clear()
            return 2
        if code == "n":
            self.requests.append("n")
            return 2
        if code == "f":
            if len(s) < 4:
                return 0
            self.column, self.line = s[2] - 31, s[3] - 31
            return 4
        if code != "[":
            raise AssertionError("DKU: unexpected ESC %s" % code)
        end = 2
        while end < len(s) and not 0x40 <= s[end] <= 0x7E:
            end += 1
        if end >= len(s):
            return 0
        parameters, final = s[2:end].decode("latin-1"), chr(s[end])
        n = int("".join(c for c in parameters if c.isdigit()) or "1")
        if final == "f":
            line, column = (int(p) for p in parameters.split(";"))
            self.line, self.column = line, column
        elif final == "K" and parameters == "":
            for column in range(self.column, COLUMNS + 1):
                self.chars[self.line][column] = " "
                self.attrs[self.line][column] = 0
        elif final == "L":
            for _ in range(n):
                del self.chars[LINES], self.attrs[LINES]
                self.chars.insert(self.line, [" "] * (COLUMNS + 1))
                self.attrs.insert(self.line, [0] * (COLUMNS + 1))
        elif final == "P":
            for _ in range(n):
                row, attrs = self.chars[self.line], self.attrs[self.line]
                del row[self.column], attrs[self.column]
                row.append(" ")
                attrs.append(0)
        elif final == "g" and parameters == "2":
            self.tab_stops = {c for c in self.tab_stops if c > 81}
        elif final == "h" and parameters == "18":
            self.tab_stops.add(self.column)
        elif final == "h" and parameters == "?=":
            self.terminator = ETX  # a DKU type chosen: DC1 becomes ETX
        elif final == "l" and parameters == "12":
            pass  # local echo off
        elif final == "c":
            self.requests.append("[" + parameters + "c")
        else:
            raise AssertionError("DKU: unexpected CSI %s%s" % (parameters, final))
        return end + 1


class Session:
    """One connection to the host, with the terminal model fed by what arrives."""

    def __init__(self, port, terminal):
        self.sock = socket.create_connection(("127.0.0.1", port))
        self.sock.settimeout(0.2)
        self.terminal = terminal
        self.received = b""
        self.closed = False

    def pump(self, until, timeout=5.0, what="the host's answer"):
        deadline = time.time() + timeout
        while not until():
            if self.closed or time.time() > deadline:
                raise AssertionError("timed out waiting for " + what)
            try:
                data = self.sock.recv(65536)
            except socket.timeout:
                continue
            if not data:
                self.closed = True
                continue
            self.received += data
            self.terminal.feed(data)

    def send(self, data):
        self.sock.sendall(data)

    def answer(self, data):
        """Sends and waits until the host has answered with a form (keyboard unlocked)."""
        unlocks = self.terminal.unlocks
        self.terminal.bells = 0
        self.send(data)
        self.pump(lambda: self.terminal.unlocks > unlocks)

    def request(self, name):
        self.pump(lambda: name in self.terminal.requests, what="the request " + name)
        self.terminal.requests.remove(name)

    def wait_closed(self):
        self.pump(lambda: self.closed, what="the end of the connection")


def start_host(*arguments):
    log = tempfile.NamedTemporaryFile(prefix="gcoshost", suffix=".log", delete=False)
    process = subprocess.Popen([HOST_PROGRAM, "--verbose", *arguments],
                               stdout=subprocess.PIPE, stderr=log)
    port = int(process.stdout.readline())
    return process, port, log.name


def vip_session(port):
    terminal = Vip7800(local_echo=False)
    session = Session(port, terminal)
    session.request("Z")
    session.answer(terminal.identification())

    # The sign-on form.
    check(b"\x1b[h" in session.received and b"\x1b`" in session.received,
          "the sign-on form clears the screen (ESC `) and chooses FORM state (ESC [ h)")
    check(terminal.form, "FORM state after the sign-on form")
    check(terminal.fields() == [(32, 11, 8), (32, 13, 8)],
          "sign-on fields: %r" % terminal.fields())
    check(terminal.attrs[11][32] == 0x28 and terminal.attrs[13][32] == 0x68,
          "user field underlined, password field underlined and invisible")
    check(b"\x1bfG*\x1bsL\x1bf?*\x1bsU\x1bf?*\x1bsD\x1bfG*\x1bsP" in session.received,
          "the user field is made by ESC s L after it, ESC s U and D on it, ESC s P after it")
    check(terminal.find("Terminal: VIP7800, local echo off"), "the identification is shown")
    check((terminal.column, terminal.line) == (32, 11), "cursor in the user field")
    check(not terminal.locked, "keyboard unlocked after the form")

    # A wrong password: message, bell, the password field cleared, the cursor in it.
    terminal.type_field(0, "guest")
    terminal.type_field(1, "secret")
    check(terminal.transmit() == b"guest\tsecret\x04", "transmit %r" % terminal.transmit())
    session.answer(terminal.transmit())
    check("Password incorrect" in terminal.text(24), "message: " + terminal.text(24))
    check(terminal.bells == 1, "the bell rings for a wrong password")
    check((terminal.column, terminal.line) == (32, 13), "cursor in the password field")
    check(terminal.field_text(1).strip() == "" and terminal.field_text(0).startswith("guest"),
          "the password field is cleared (ESC K), the user name stays")

    # No user name.
    terminal.type_field(0, "")
    terminal.type_field(1, "demo")
    check(terminal.transmit() == b"\tdemo\x04", "transmit %r" % terminal.transmit())
    session.answer(terminal.transmit())
    check("Enter a user name" in terminal.text(24), "message: " + terminal.text(24))
    check((terminal.column, terminal.line) == (32, 11), "cursor in the user field")

    terminal.type_field(0, "guest")
    terminal.type_field(1, "DEMO")
    session.answer(terminal.transmit())
    check(terminal.find("MAIN MENU") and terminal.find("User: GUEST"), "the menu")
    check(terminal.fields() == [(32, 13, 1)], "menu fields: %r" % terminal.fields())

    # A choice that is not on the menu, sent in two pieces.
    terminal.type_field(0, "7")
    unlocks = terminal.unlocks
    session.send(b"7")
    time.sleep(0.3)
    check(terminal.unlocks == unlocks, "the host waits for the end of the transmit")
    session.answer(EOT)
    check("Choose 1, 2 or 9" in terminal.text(24) and terminal.bells == 1,
          "a wrong choice: message and bell")

    terminal.type_field(0, "1")
    session.answer(terminal.transmit())
    check(terminal.find("ORDER ENTRY"), "the order form")
    check(terminal.fields() == [(24, 4, 6), (24, 6, 4), (24, 8, 3), (24, 10, 20)],
          "order fields: %r" % terminal.fields())
    check(terminal.attrs[8][24] & DIM, "the quantity field is dim (sent right-aligned)")

    # Wrong fields: the message names the field, the bell rings, the cursor goes there.
    wrong = [
        ("customer with a letter", ("12a4", "A100", "5", ""),
         "Customer number: digits 0-9 only", (24, 4), b"12a4\tA100\x1f  5\t\x04"),
        ("no customer", ("", "A100", "5", ""), "Customer number is required", (24, 4), None),
        ("unknown item", ("4711", "Z999", "5", ""), "Item code Z999 is not in the catalogue",
         (24, 6), None),
        ("no item", ("4711", "", "5", ""), "Item code is required", (24, 6), None),
        # What the terminal sent comes back as text, never as a control sequence.
        ("control byte in the item", ("4711", "A\x1b1", "5", ""),
         "Item code A?1 is not in the catalogue", (24, 6), b"4711\tA\x1b1\t  5\t\x04"),
        ("quantity 0", ("4711", "A100", "0", ""), "Quantity must be a number from 1 to 999",
         (24, 8), None),
        ("quantity not a number", ("4711", "A100", "1x", ""),
         "Quantity must be a number from 1 to 999", (24, 8), None),
        ("no quantity", ("4711", "B310", "", "urgent"), "Quantity is required", (24, 8),
         b"4711\tB310\x1f   \turgent\x04"),
    ]
    for name, values, message, cursor, expected in wrong:
        for index, value in enumerate(values):
            terminal.type_field(index, value)
        if expected is not None:
            check(terminal.transmit() == expected, "%s: transmit %r" % (name, terminal.transmit()))
        session.answer(terminal.transmit())
        check(message in terminal.text(24), "%s: message %r" % (name, terminal.text(24)))
        check(terminal.bells == 1, "%s: bell" % name)
        check((terminal.column, terminal.line) == cursor, "%s: cursor %r" % (
            name, (terminal.column, terminal.line)))
        check(terminal.field_text(0).rstrip() == values[0], "%s: the fields stay" % name)

    # PF1: help, without the bell.
    session.answer(ESC + b"0" + EOT)
    check("Quantity: 1-999" in terminal.text(24) and terminal.bells == 0, "PF1 shows the help")

    # PF2: the host asks for the fields itself (ESC i) and checks them, placing nothing.
    for index, value in enumerate(("004711", "a100", "12", "PO 77")):
        terminal.type_field(index, value)
    session.send(ESC + b"2" + EOT)
    session.request("i")
    check(terminal.transmit() == b"004711\x1fa100\x1f 12\tPO 77\x04",
          "transmit %r" % terminal.transmit())
    session.answer(terminal.transmit())
    check("Correct: 12 x A100 = 4.20" in terminal.text(24), "PF2: " + terminal.text(24))

    # Transmit: the order is placed.
    session.answer(terminal.transmit())
    check(terminal.find("ORDER CONFIRMED"), "the confirmation page")
    check(terminal.find("Order number . . . : 100001"), "the first order number")
    check(terminal.find("Item . . . . . . . : A100  Bolt M10, zinc plated"), "the item")
    check(terminal.find("Total  . . . . . . : 4.20"), "the total")
    check(terminal.find("Reference  . . . . : PO 77"), "the reference")
    check("Order 100001 accepted" in terminal.text(24), "the message line")
    check(terminal.fields() == [] and terminal.transmit() == EOT,
          "the confirmation has no fields: Transmit sends EOT alone")

    session.answer(terminal.transmit())
    check(terminal.find("ORDER ENTRY") and terminal.field_text(0).strip() == "",
          "Transmit on the confirmation: an empty order form")
    terminal.type_field(0, "77")
    terminal.type_field(1, "C420")
    terminal.type_field(2, "2")
    session.answer(terminal.transmit())
    check(terminal.find("Order number . . . : 100002"), "the next order number")
    session.answer(ESC + b"6" + EOT)
    check(terminal.find("MAIN MENU"), "PF3 on the confirmation: the menu")

    # The identification page: four requests, each answered.
    terminal.type_field(0, "2")
    session.send(terminal.transmit())
    session.request("Z")
    session.send(terminal.identification())
    session.request("[y")
    session.send(ESC + b"[y7801  T C")
    session.request("[8")
    session.send(ETX)
    session.request("n")
    check((terminal.column, terminal.line) == (37, 15), "the cursor is placed before ESC n")
    session.answer(terminal.cursor_report())
    check(terminal.find("TERMINAL IDENTIFICATION"), "the identification page")
    check(terminal.find("<ESC>[y7800" + " " * 4 + "C  VIP7800, local echo off"), "the ESC Z answer")
    check(terminal.find("<ESC>[y7801  T C  VIP7801"), "the ESC [ y answer")
    check(terminal.find("<ETX>"), "the ESC [ 8 answer")
    check(terminal.find("column 37, line 15 (where the host put it)"), "the cursor report")

    session.answer(ESC + b"6" + EOT)
    terminal.type_field(0, "9")
    session.send(terminal.transmit())
    session.wait_closed()
    check(terminal.find("Signed off") and not terminal.form, "sign-off: CHAR state (ESC k)")


def vip_silent_terminal(port):
    """A terminal that does not answer ESC Z still gets the sign-on form."""
    terminal = Vip7800()
    session = Session(port, terminal)
    session.request("Z")
    session.pump(lambda: terminal.unlocks > 0, timeout=5)
    check(terminal.find("Terminal: not identified"), "no answer: the form says so")
    session.answer(ESC + b"6" + EOT)  # PF3 signs off
    session.wait_closed()


def dku_session(port):
    terminal = Dku7102()
    session = Session(port, terminal)
    session.request("[c")
    check(b"\x1b[?=h" in session.received and b"\x1b[12l" in session.received,
          "DKU7102 chosen (CSI ? = h), local echo off (CSI 12 l)")
    session.send(ESC + b"[25c" + terminal.terminator)
    session.request("[?0c")
    session.send(ESC + b"P<0q25:1:80:24:1" + ESC + b"\\" + terminal.terminator)

    def typed(text):
        for ch in text:
            session.send(ch.encode())
            time.sleep(0.01)

    def prompt(text):
        session.pump(lambda: terminal.find(text) and not session.terminal.pending,
                     what="the prompt " + text)
        time.sleep(0.1)

    prompt("User name: ")
    check(terminal.find("Terminal: DKU7102, 80 columns, 24 lines"), "the screen size is shown")
    typed("guesz\x08t\r")
    prompt("Password:")
    check(terminal.text(10, 21, 5) == "guest", "the host echoes the user name, with BS")
    terminal.bells = 0
    typed("nope\r")
    prompt("Password incorrect")
    check(terminal.bells == 1 and "nope" not in terminal.text(12), "a wrong password: no echo")
    typed("demo\r")
    prompt("MAIN MENU")
    typed("1\r")
    prompt("Return or PF3")
    check(terminal.text(4, 4).startswith("This line stands at line 4, column 4"), "CSI f")
    check(terminal.text(5, 4).startswith("This line was put at line 5, column 4"), "ESC f")
    check([terminal.text(line, 6, 1) for line in (16, 17, 18)] == ["A", "B", "C"],
          "insert line: A, B, C")
    check("this line reads correctly" in terminal.text(19), "delete characters: " +
          terminal.text(19))
    check(terminal.text(20, 4, 75).rstrip() == "Erase to end of line (CSI K): nothing follows "
          "this colon:", "erase to end of line: " + terminal.text(20))
    check((terminal.text(12, 4, 4), terminal.text(12, 20, 4), terminal.text(12, 50, 5))
          == ("Code", "Item", "Price"), "tab stops: " + terminal.text(12))
    check(terminal.text(6, 60, 5) == "&*.*," and terminal.attrs[6][60] & GRAPHICS,
          "line graphics between SO and SI")
    check(terminal.chars[3][2] == "&" and terminal.chars[21][79] == ")"
          and terminal.chars[20][79] == "%", "the box around the page")
    typed("\r")
    prompt("MAIN MENU")

    typed("2\r")
    session.request("[c")
    session.send(ESC + b"[25c" + terminal.terminator)
    session.request("[?0c")
    session.send(ESC + b"P<0q25:1:80:24:1" + ESC + b"\\" + terminal.terminator)
    session.request("[?c")
    session.send(ESC + b"P<q25:1;3:4:5:6:7;1:2:20;4:=:18:<0:?=;0;0:K:5:H:L:6:Z:3:R:>:U;"
                 b"25:1:5:80:24:1;" + ESC + b"\\" + terminal.terminator * 2)
    session.request("n")
    session.send(ETX)
    prompt("TERMINAL IDENTIFICATION")
    check(terminal.find("<ESC>[25c"), "the CSI c answer is shown")
    check(terminal.find("<ESC>P<0q25:1:80:24:1<ESC>\\"), "the CSI ? 0 c answer is shown")
    check((terminal.text(10, 28, 51) + terminal.text(11, 28, 51)).rstrip()
          == "<ESC>P<q25:1;3:4:5:6:7;1:2:20;4:=:18:<0:?=;0;0:K:5:H:L:6:Z:3:R:>:U;25:1:5:80:24:1;"
          "<ESC>\\", "the CSI ? c answer is shown whole, over two lines")
    session.send(ESC + b"[3u" + terminal.terminator)  # PF3: the menu
    prompt("Your choice")
    session.send(ESC + b"[3u" + terminal.terminator)  # PF3 on the menu: sign off
    session.wait_closed()
    check(terminal.find("Signed off"), "DKU sign-off")


def run(name, body, *arguments):
    process, port, log = start_host(*arguments)
    try:
        body(port)
    except AssertionError as error:
        check(False, "%s: %s" % (name, error))
    finally:
        try:
            status = process.wait(timeout=10) if "--once" in arguments else None
        except subprocess.TimeoutExpired:
            status = "still running"
        if process.poll() is None:
            process.terminate()
            process.wait()
        text = open(log).read()
        os.unlink(log)
    if "--once" in arguments:
        check(status == 0, "%s: exit status %r" % (name, status))
    return text


log = run("VIP7800", vip_session, "--vip7800", "--once")
check('message: transmit of 4 fields: "004711" <US> "a100" <US> " 12" <HT> "PO 77" <EOT>'
      in log, "--verbose names the transmit's fields and separators")
check("received: <ESC>[y7800" + " " * 4 + "C" in log, "--verbose shows what arrived, control bytes named")
check("host: refused: Customer number: digits 0-9 only" in log, "--verbose says why")

run("VIP7800 without an answer", vip_silent_terminal, "--vip7800", "--once",
    "--answer-timeout", "300")
run("DKU7102", dku_session, "--dku7102", "--once")

# A Zel settings file for the host's port and the terminal type.
with tempfile.TemporaryDirectory() as work:
    settings = os.path.join(work, "gcos.zel")
    process = subprocess.Popen([HOST_PROGRAM, "--dku7102", "--zel-settings", settings,
                                "--accept-timeout", "100"], stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL)
    port = process.stdout.readline().strip().decode()
    process.wait(timeout=10)
    lines = open(settings, newline="").read().split("\r\n")
    check(lines[:8] == ["7", "TERM", "4", "PORTNET", "NETHOST", "127.0.0.1", "NETPORT", port],
          "the settings file: %r" % lines)
    check(process.returncode == 3, "no connection within the accept time-out: exit 3")

check(subprocess.run([HOST_PROGRAM, "--port", "x"], stderr=subprocess.DEVNULL).returncode == 2,
      "a bad command line: exit 2")

if FAILURES:
    print("%d failures" % len(FAILURES))
    sys.exit(1)
print("zel-gcoshost self-test passed")
