#!/usr/bin/env python3
"""A stand-in game server for the screenshot corpus: answers the tournament protocol from canned
tables on 127.0.0.1, at a fixed server time, so tournament screens can be pictured without the
real server. Prints its port on the first line, then serves until killed.

    tournament.py TABLE     TABLE: empty, full, below, few, weekly, yesterday, names, names-weekly,
                            failing (as empty, but every write fails)
"""
import json
import sys
import urllib.parse
from http.server import BaseHTTPRequestHandler, HTTPServer

# 2024-05-15 13:45: day 769 of the daily tournaments, ISO week 20 of 2024.
NOW = "2024-05-15 13:45:00"
DAY = 769
WEEK = 202420
ME = "0123456789abcdef0123456789abcdef"

NAMES = ["Sudoku_Queen", "Alexei", "PencilMark", "Mira", "Nine_Lives", "Tomasz", "Olga K.", "boxer", "Jun", "Zed"]


# Names as the server may hold them: up to its 32 letters, right-to-left ones, emoji that other
# programs let through.
LONG_NAMES = ["WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", "Maximilian Alexander Hohenberger", "שלום עולם", "سلام علیکم دوستان",
              "Ann \U0001F600", "\U0001F468\u200D\U0001F469\u200D\U0001F467 Family", "Олександра Костянтинівна",
              "אלכסנדרה מקסימיליאנובנה גולדברג", "Jun", "Zed"]


def rows(count, first=990, step=37, me_at=None, weekly=False, names=NAMES):
    items = []
    for i in range(count):
        user = ME if me_at == i else "player%02d" % i
        variables = [{"name": "score", "value": str(first - step * i)}]
        if weekly:
            history = ["111111", "11112", "1111", "121", "112", "11", "2", "1", "12", "111"][i % 10]
            variables = [{"name": "score_weekly", "value": str(5200 - 350 * i)}, {"name": "games_weekly", "value": history}]
        items.append({"user": user, "user_name": names[i % len(names)], "variables": variables})
    return items


TABLES = {
    # Nobody has played today's tournament yet, the player never joined one.
    "empty": {"last": None, "items": [], "own": None},
    # Ten players, the player fourth.
    "full": {"last": DAY, "items": rows(10, me_at=3), "own": None},
    # Ten players, the player's own row below them.
    "below": {"last": DAY, "items": rows(10), "own": "402"},
    # Four players, the player's row after them as the fifth.
    "few": {"last": DAY, "items": rows(4), "own": "850"},
    # The player third in the week's table.
    "weekly": {"last": DAY, "items": rows(10, me_at=2, weekly=True), "own": None, "last_weekly": WEEK},
    # The last joined tournament was yesterday's, and the player won it.
    "yesterday": {"last": DAY - 1, "items": rows(6, me_at=0), "own": None},
    # Long, right-to-left and emoji names, the player sixth.
    "names": {"last": DAY, "items": rows(10, me_at=5, names=LONG_NAMES), "own": None},
    "failing": {"last": None, "items": [], "own": None, "failing": True},
    "names-weekly": {"last": DAY, "items": rows(10, me_at=8, weekly=True, names=LONG_NAMES), "own": None,
                     "last_weekly": WEEK},
}


class Handler(BaseHTTPRequestHandler):
    table = TABLES["empty"]

    def log_message(self, *args):
        pass

    def answer(self, record):
        body = json.dumps(record).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        length = int(self.headers.get("Content-Length", 0))
        form = urllib.parse.parse_qs(self.rfile.read(length).decode(), keep_blank_values=True)
        t = self.table
        path = self.path
        if path == "/api/auth/login":
            return self.answer({"result": True, "access_token": "token", "token_type": "Bearer", "expires_in": "3600"})
        if path == "/api/auth/registration":
            return self.answer({"result": True})
        if path == "/api/common/get_current_date_time":
            return self.answer({"current_date_time": NOW})
        if path == "/api/variable/set" and t.get("failing"):
            self.send_response(500)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return None
        if path in ("/api/variable/set", "/api/user/change"):
            return self.answer({"result": True})
        if path == "/api/variable/get":
            name = form.get("name", [""])[0]
            value = None
            if name == "last_tournament":
                value = t.get("last")
            elif name == "last_tournament_weekly":
                value = t.get("last_weekly")
            elif name.startswith("score "):
                value = t.get("own")
            if value is None:
                return self.answer({"result": False, "name": name, "value": "", "lifetime": 0})
            return self.answer({"result": True, "name": name, "value": str(value), "lifetime": 60})
        if path == "/api/variable/get_list":
            return self.answer({"result": True, "items": t["items"]})
        self.send_response(404)
        self.end_headers()


def main():
    Handler.table = TABLES[sys.argv[1] if len(sys.argv) > 1 else "empty"]
    server = HTTPServer(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
