#!/usr/bin/env python3
"""Compares two PNG pictures pixel by pixel, with nothing but the standard library.

    pngdiff.py A.png B.png

Prints one line: "same", "size WxH vs WxH", or how many pixels differ and the bounding box of
the difference (inclusive pixel coordinates, origin top left). Exits 0 when the pixels are the
same, 1 when they differ and 2 when a file cannot be read.
"""
import struct
import sys
import zlib

CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}  # by PNG colour type


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def decode(path):
    """Returns (width, height, rows): rows are RGBA bytes, one bytes object per row."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat, palette, trns = 8, [], None, None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"tRNS":
            trns = body
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    if depth != 8 or interlace or ctype not in CHANNELS:
        raise ValueError(f"unsupported PNG (depth {depth}, colour type {ctype}, interlace {interlace})")
    bpp = CHANNELS[ctype]
    stride = width * bpp
    raw = zlib.decompress(b"".join(idat))
    rows, prev = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        if kind == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 255
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 255
        elif kind == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                upleft = prev[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + paeth(left, prev[i], upleft)) & 255
        elif kind != 0:
            raise ValueError(f"bad filter {kind} in row {y}")
        rows.append(to_rgba(bytes(line), ctype, palette, trns))
        prev = line
    return width, height, rows


def to_rgba(line, ctype, palette, trns):
    if ctype == 6:
        return line
    out = bytearray()
    if ctype == 2:
        for i in range(0, len(line), 3):
            out += line[i:i + 3] + b"\xff"
    elif ctype == 0:
        for g in line:
            out += bytes((g, g, g, 255))
    elif ctype == 4:
        for i in range(0, len(line), 2):
            out += bytes((line[i], line[i], line[i], line[i + 1]))
    else:
        for k in line:
            alpha = trns[k] if trns and k < len(trns) else 255
            out += palette[3 * k:3 * k + 3] + bytes((alpha,))
    return bytes(out)


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    try:
        a, b = decode(argv[1]), decode(argv[2])
    except (OSError, ValueError, zlib.error, struct.error) as e:
        print(f"unreadable: {e}")
        return 2
    if a[:2] != b[:2]:
        print(f"size {a[0]}x{a[1]} vs {b[0]}x{b[1]}")
        return 1
    width, count, box = a[0], 0, None
    for y, (ra, rb) in enumerate(zip(a[2], b[2])):
        if ra == rb:
            continue
        for x in range(width):
            if ra[4 * x:4 * x + 4] != rb[4 * x:4 * x + 4]:
                count += 1
                box = (x, y, x, y) if box is None else (min(box[0], x), box[1], max(box[2], x), y)
    if not count:
        print("same")
        return 0
    x0, y0, x1, y1 = box
    print(f"{count} pixels differ in x {x0}..{x1}, y {y0}..{y1} ({x1 - x0 + 1}x{y1 - y0 + 1})")
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
