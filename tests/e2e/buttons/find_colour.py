#!/usr/bin/env python3
"""Prints the centre "X Y" of the pixels of one colour in a PPM picture (P6, 8 bits).

    find_colour.py PICTURE R,G,B

Exit status 1 when fewer than 20 pixels have the colour.
"""
import sys


def read_ppm(path):
    data = open(path, "rb").read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or int(fields[3]) != 255:
        raise SystemExit("not an 8-bit P6 picture")
    return int(fields[1]), int(fields[2]), data[pos + 1:]


def main():
    width, height, pixels = read_ppm(sys.argv[1])
    wanted = bytes(int(part) for part in sys.argv[2].split(","))
    xs, ys = [], []
    for y in range(height):
        row = pixels[y * width * 3:(y + 1) * width * 3]
        start = row.find(wanted)
        while start >= 0:
            if start % 3 == 0:
                xs.append(start // 3)
                ys.append(y)
            start = row.find(wanted, start + 1)
    if len(xs) < 20:
        return 1
    xs.sort()
    ys.sort()
    print(xs[len(xs) // 2], ys[len(ys) // 2])
    return 0


if __name__ == "__main__":
    sys.exit(main())
