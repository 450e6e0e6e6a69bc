#!/usr/bin/env python3
"""Prints a stored board (the "savedGame" record) made from a level file.

    board.py LEVEL_FILE [solved | solved-except CELLS | filled CELLS]

CELLS is a comma list of cell indexes 0..80 (row * 9 + column). "solved" fills every open cell
with its solution, "solved-except" all but the listed ones, "filled" only the listed ones.
Without a fill the level is printed as it starts.
"""
import json
import sys


def main(argv):
    if len(argv) < 2 or len(argv) > 4:
        sys.exit(__doc__)
    with open(argv[1], encoding="utf-8") as f:
        blocks = json.load(f)["blocks"]
    fill = argv[2] if len(argv) > 2 else None
    if fill not in (None, "solved", "solved-except", "filled"):
        sys.exit("unknown fill: " + fill)
    cells = {int(i) for i in argv[3].split(",")} if len(argv) > 3 else set()
    for i, b in enumerate(blocks):
        if not fill or not b["canEdit"]:
            continue
        if fill == "solved" or (fill == "solved-except") == (i not in cells):
            b["num"] = b["andNum"]
    print(json.dumps({"blocks": blocks}, separators=(",", ":")))


if __name__ == "__main__":
    main(sys.argv)
