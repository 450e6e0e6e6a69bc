#!/usr/bin/env python3
"""Writes the desktop icon of the game: the loading screen's mark, a rounded square in the Classic
theme's accent holding a board of three by three boxes.

    tools/make-icon.py OUT_DIR

OUT_DIR gets com.example.Sudoku.svg and com.example.Sudoku-SIZE.png for 48, 128 and 256 pixels.
The PNGs are drawn by this script (covered pixels by 4x4 supersampling), so no image library is needed.
"""
import struct
import sys
import zlib

ACCENT = (0x2F, 0x62, 0xD6)   # the Classic theme's accent
LIGHT = (0xFF, 0xFF, 0xFF)
UNIT = 300.0                  # the mark's own units, as on the loading screen
RADIUS = 60.0
INSET, CELL, GAP, CELL_RADIUS = 45.0, 62.0, 12.0, 14.0
# The cells on the loading screen alternate between full and 55 % white.
CELLS = [(i % 3, i // 3, 1.0 if i % 2 == 0 else 0.55) for i in range(9)]


def inside_rounded(x, y, left, top, size, radius):
    if x < left or y < top or x > left + size or y > top + size:
        return False
    cx = min(max(x, left + radius), left + size - radius)
    cy = min(max(y, top + radius), top + size - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def pixel(x, y):
    """Colour and coverage of one point of the mark, in its own units."""
    if not inside_rounded(x, y, 0, 0, UNIT, RADIUS):
        return None
    for col, row, alpha in CELLS:
        left = INSET + col * (CELL + GAP)
        top = INSET + row * (CELL + GAP)
        if inside_rounded(x, y, left, top, CELL, CELL_RADIUS):
            return tuple(round(l * alpha + a * (1 - alpha)) for l, a in zip(LIGHT, ACCENT))
    return ACCENT


def png(size):
    rows = []
    samples = 4
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            total = [0, 0, 0]
            covered = 0
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) * UNIT / size
                    y = (py + (sy + 0.5) / samples) * UNIT / size
                    c = pixel(x, y)
                    if c:
                        covered += 1
                        total = [t + v for t, v in zip(total, c)]
            if covered:
                row += bytes(round(t / covered) for t in total) + bytes([round(255 * covered / samples ** 2)])
            else:
                row += bytes(4)
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) +
            chunk(b"IEND", b""))


def svg():
    hexa = "#%02x%02x%02x" % ACCENT
    cells = []
    for col, row, alpha in CELLS:
        cells.append('  <rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="#ffffff" fill-opacity="%g"/>' %
                     (INSET + col * (CELL + GAP), INSET + row * (CELL + GAP), CELL, CELL, CELL_RADIUS, alpha))
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 300 300">\n'
            '  <rect width="300" height="300" rx="%g" fill="%s"/>\n%s\n</svg>\n' % (RADIUS, hexa, "\n".join(cells)))


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    out = argv[1]
    with open(out + "/com.example.Sudoku.svg", "w", encoding="utf-8") as f:
        f.write(svg())
    for size in (48, 128, 256):
        with open("%s/com.example.Sudoku-%d.png" % (out, size), "wb") as f:
            f.write(png(size))


if __name__ == "__main__":
    main(sys.argv)
