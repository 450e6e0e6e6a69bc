#!/usr/bin/env python3
"""Shows a picture as a person with protanopia or deuteranopia sees it, with nothing but the
standard library (the decoder of pngdiff.py).

    colorblind.py protan|deutan IN.png OUT.png

The simulation is the full-severity matrix of Machado, Oliveira and Fernandes (2009), applied in
linear RGB; alpha is kept.
"""
import struct
import sys
import zlib

from pngdiff import decode

MATRICES = {
    "protan": ((0.152286, 1.052583, -0.204868), (0.114503, 0.786281, 0.099216), (-0.003882, -0.048116, 1.051998)),
    "deutan": ((0.367322, 0.860646, -0.227968), (0.280085, 0.672501, 0.047413), (-0.011820, 0.042940, 0.968881)),
}


def to_linear(c):
    c /= 255
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def to_byte(v):
    v = min(1.0, max(0.0, v))
    v = v * 12.92 if v <= 0.0031308 else 1.055 * v ** (1 / 2.4) - 0.055
    return round(v * 255)


def encode(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in MATRICES:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    m = MATRICES[sys.argv[1]]
    width, height, rows = decode(sys.argv[2])
    linear = [to_linear(i) for i in range(256)]
    cache = {}
    out = []
    for row in rows:
        line = bytearray(row)
        for x in range(0, len(line), 4):
            key = bytes(line[x:x + 3])
            if key not in cache:
                r, g, b = (linear[c] for c in key)
                cache[key] = bytes(to_byte(k[0] * r + k[1] * g + k[2] * b) for k in m)
            line[x:x + 3] = cache[key]
        out.append(bytes(line))
    encode(sys.argv[3], width, height, out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
