#!/usr/bin/env python3
"""Draws the preset avatar pictures (assets/pictures/avatars/avatarN.png): round animal and robot
faces made of circles, ellipses, boxes and triangles, with smooth edges. Needs only Python."""
import math
import os
import struct
import sys
import zlib

SIZE = 256


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ellipse(cx, cy, rx, ry):
    def d(x, y):
        k = math.hypot((x - cx) / rx, (y - cy) / ry)
        return (k - 1) * min(rx, ry)
    return d


def box(cx, cy, hw, hh, r=0):
    def d(x, y):
        qx, qy = abs(x - cx) - hw + r, abs(y - cy) - hh + r
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return d


def triangle(a, b, c):
    pts = [a, b, c]

    def d(x, y):
        best = 1e9
        inside = True
        for i in range(3):
            (x1, y1), (x2, y2) = pts[i], pts[(i + 1) % 3]
            ex, ey = x2 - x1, y2 - y1
            wx, wy = x - x1, y - y1
            t = max(0, min(1, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
            best = min(best, math.hypot(wx - ex * t, wy - ey * t))
            if ex * wy - ey * wx < 0:
                inside = False
        return -best if inside else best
    return d


def arc(cx, cy, r, width, lo, hi):
    """A stroke along the lower part of a circle, from angle lo to hi (degrees, 0 = right, 90 = down)."""
    def d(x, y):
        a = math.degrees(math.atan2(y - cy, x - cx))
        if lo <= a <= hi:
            return abs(math.hypot(x - cx, y - cy) - r) - width / 2
        ends = [(cx + r * math.cos(math.radians(t)), cy + r * math.sin(math.radians(t))) for t in (lo, hi)]
        return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - width / 2
    return d


def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


DARK = (40, 44, 52)
WHITE = (255, 255, 255)


def eyes(y=120, dx=36, r=13, colour=DARK):
    return [(union(circle(128 - dx, y, r), circle(128 + dx, y, r)), colour),
            (union(circle(128 - dx + 4, y - 4, r * 0.35), circle(128 + dx + 4, y - 4, r * 0.35)), WHITE)]


def smile(y=150, r=26):
    return [(arc(128, y - r, r, 7, 30, 150), DARK)]


def avatar(index):
    bg = [(255, 183, 77), (161, 136, 127), (244, 143, 177), (255, 138, 101),
          (174, 213, 129), (179, 157, 219), (100, 181, 246), (128, 203, 196)][index]
    layers = [(circle(128, 128, 124), bg)]
    if index == 0:  # cat
        fur = (255, 224, 178)
        layers += [(union(triangle((62, 40), (60, 120), (112, 86)), triangle((194, 40), (196, 120), (144, 86))), fur),
                   (circle(128, 140, 76), fur), (triangle((118, 146), (138, 146), (128, 158)), (240, 98, 146))]
        layers += eyes(128) + smile(178, 16)
    elif index == 1:  # bear
        fur = (121, 85, 72)
        layers += [(union(circle(62, 70, 30), circle(194, 70, 30)), fur), (union(circle(62, 70, 15), circle(194, 70, 15)), (215, 204, 200)),
                   (circle(128, 138, 80), fur), (ellipse(128, 168, 40, 30), (215, 204, 200)), (ellipse(128, 152, 14, 10), DARK)]
        layers += eyes(122, 34, 11) + smile(192, 14)
    elif index == 2:  # bunny
        fur = WHITE
        layers += [(union(ellipse(96, 58, 20, 52), ellipse(160, 58, 20, 52)), fur),
                   (union(ellipse(96, 60, 9, 38), ellipse(160, 60, 9, 38)), (248, 187, 208)),
                   (circle(128, 150, 70), fur), (ellipse(128, 160, 9, 6), (240, 98, 146))]
        layers += eyes(140, 30, 11) + smile(188, 14)
    elif index == 3:  # fox
        fur = (230, 81, 0)
        layers += [(union(triangle((54, 36), (62, 124), (114, 88)), triangle((202, 36), (194, 124), (142, 88))), fur),
                   (circle(128, 138, 78), fur), (triangle((66, 140), (190, 140), (128, 214)), WHITE), (circle(128, 196, 10), DARK)]
        layers += eyes(128, 34, 11)
    elif index == 4:  # panda
        layers += [(union(circle(66, 68, 28), circle(190, 68, 28)), DARK), (circle(128, 140, 82), WHITE),
                   (union(ellipse(92, 128, 22, 28), ellipse(164, 128, 22, 28)), DARK),
                   (union(circle(94, 126, 8), circle(162, 126, 8)), WHITE), (ellipse(128, 166, 14, 9), DARK)]
        layers += smile(196, 14)
    elif index == 5:  # owl
        body = (121, 85, 72)
        layers += [(union(triangle((60, 50), (80, 110), (110, 80)), triangle((196, 50), (176, 110), (146, 80))), body),
                   (ellipse(128, 146, 82, 88), body),
                   (union(circle(94, 124, 34), circle(162, 124, 34)), WHITE),
                   (union(circle(94, 124, 18), circle(162, 124, 18)), DARK),
                   (union(circle(99, 118, 6), circle(167, 118, 6)), WHITE),
                   (triangle((116, 156), (140, 156), (128, 180)), (255, 179, 0))]
    elif index == 6:  # robot
        metal = (207, 216, 220)
        layers += [(box(128, 52, 4, 26), (96, 125, 139)), (circle(128, 26, 12), (255, 82, 82)),
                   (box(128, 140, 78, 70, 24), metal), (union(box(40, 140, 12, 26, 6), box(216, 140, 12, 26, 6)), (96, 125, 139)),
                   (union(circle(96, 126, 20), circle(160, 126, 20)), DARK),
                   (union(circle(96, 126, 9), circle(160, 126, 9)), (0, 229, 255)),
                   (box(128, 178, 38, 10, 5), (96, 125, 139))]
    else:  # frog
        skin = (104, 159, 56)
        layers += [(union(circle(84, 86, 34), circle(172, 86, 34)), skin), (ellipse(128, 150, 92, 68), skin),
                   (union(circle(84, 86, 22), circle(172, 86, 22)), WHITE),
                   (union(circle(86, 90, 11), circle(170, 90, 11)), DARK),
                   (arc(128, 118, 54, 8, 35, 145), DARK), (union(circle(108, 150, 5), circle(148, 150, 5)), (51, 105, 30))]
    return layers


def render(layers):
    rows = []
    for y in range(SIZE):
        row = bytearray([0])
        for x in range(SIZE):
            px, py = x + 0.5, y + 0.5
            r = g = b = a = 0.0
            for f, (cr, cg, cb) in layers:
                cover = max(0.0, min(1.0, 0.5 - f(px, py)))
                if cover <= 0:
                    continue
                # "over" in premultiplied form
                r = cr * cover + r * (1 - cover)
                g = cg * cover + g * (1 - cover)
                b = cb * cover + b * (1 - cover)
                a = cover + a * (1 - cover)
            if a > 0:
                row += bytes([int(r / a + 0.5), int(g / a + 0.5), int(b / a + 0.5), int(a * 255 + 0.5)])
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return b"".join(rows)


def png(pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b"")


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets", "pictures", "avatars")
    os.makedirs(out, exist_ok=True)
    for i in range(8):
        with open(os.path.join(out, f"avatar{i}.png"), "wb") as f:
            f.write(png(render(avatar(i))))


if __name__ == "__main__":
    main()
