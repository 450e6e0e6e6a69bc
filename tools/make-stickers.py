#!/usr/bin/python3
"""Makes the reward pictures and the sticker data from Debian's Noto Color Emoji font.

    apt-get install fonts-noto-color-emoji python3-fonttools python3-pil
    /usr/bin/python3 tools/make-stickers.py

Writes, under assets/:
  pictures/stickers/pack<P>/<name>.png and <name>_locked.png   each sticker and its locked look
  pictures/stickers/packs/pack<P>.png and pack<P>_closed.png   each pack's picture, open and closed
  pictures/rewards/*.png                                       the gift and the achievement medals
  pictures/stickers/LICENSE                                    where the emoji come from, and the licences
  Stickers/Collections/Pack <P>/<K> <Name>.json                the sticker data the game loads
  strings/Collections and stickers/rewards.json                pack and sticker names, English and Russian

The emoji are the colour bitmaps of the font (Apache-2.0 artwork, OFL-1.1 font). A sticker is the
emoji on a white die-cut edge with a soft shadow; its locked look is the same outline in grey. The
output is deterministic for one version of the font.
"""
import json
import os
import shutil
import sys
from io import BytesIO

from fontTools.ttLib import TTFont
from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
ASSETS = os.path.join(ROOT, "assets")
FONT = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"
COPYRIGHT = "/usr/share/doc/fonts-noto-color-emoji/copyright"
APACHE = "/usr/share/common-licenses/Apache-2.0"
LABEL_FONT = os.path.join(ASSETS, "fonts", "DejaVuSans-Bold.ttf")

# Pack key, English and Russian pack names, the pack's colour, its emblem, then nine stickers:
# code point, file name, English name, Russian name, chance of being accepted by a draw.
COMMON, UNCOMMON, RARE, LEGENDARY = 0.9, 0.6, 0.3, 0.12
PACKS = [
    ("Pack1", "Forest friends", "Лесные друзья", (76, 150, 72), 0x1F332, [
        (0x1F98A, "fox", "Fox", "Лиса", COMMON),
        (0x1F43B, "bear", "Bear", "Медведь", COMMON),
        (0x1F430, "rabbit", "Rabbit", "Заяц", COMMON),
        (0x1F43A, "wolf", "Wolf", "Волк", COMMON),
        (0x1F994, "hedgehog", "Hedgehog", "Ёжик", UNCOMMON),
        (0x1F43F, "chipmunk", "Chipmunk", "Бурундук", UNCOMMON),
        (0x1F99D, "raccoon", "Raccoon", "Енот", UNCOMMON),
        (0x1F98C, "deer", "Deer", "Олень", RARE),
        (0x1F989, "owl", "Owl", "Сова", LEGENDARY),
    ]),
    ("Pack2", "Under the sea", "Морские глубины", (38, 120, 200), 0x1F30A, [
        (0x1F420, "tropical_fish", "Tropical fish", "Тропическая рыбка", COMMON),
        (0x1F980, "crab", "Crab", "Краб", COMMON),
        (0x1F41A, "shell", "Shell", "Ракушка", COMMON),
        (0x1F421, "pufferfish", "Pufferfish", "Рыба-фугу", COMMON),
        (0x1F422, "turtle", "Turtle", "Черепаха", UNCOMMON),
        (0x1F419, "octopus", "Octopus", "Осьминог", UNCOMMON),
        (0x1F42C, "dolphin", "Dolphin", "Дельфин", UNCOMMON),
        (0x1F988, "shark", "Shark", "Акула", RARE),
        (0x1F433, "whale", "Whale", "Кит", LEGENDARY),
    ]),
    ("Pack3", "Farmyard", "На ферме", (214, 120, 56), 0x1F69C, [
        (0x1F414, "chicken", "Hen", "Курица", COMMON),
        (0x1F424, "chick", "Chick", "Цыплёнок", COMMON),
        (0x1F437, "pig", "Piglet", "Поросёнок", COMMON),
        (0x1F42E, "cow", "Cow", "Корова", COMMON),
        (0x1F411, "sheep", "Sheep", "Овечка", UNCOMMON),
        (0x1F438, "frog", "Frog", "Лягушка", UNCOMMON),
        (0x1F431, "cat", "Kitten", "Котёнок", UNCOMMON),
        (0x1F436, "dog", "Puppy", "Щенок", RARE),
        (0x1F434, "horse", "Horse", "Лошадь", LEGENDARY),
    ]),
    ("Pack4", "Fruit basket", "Корзина фруктов", (206, 54, 70), 0x1F9FA, [
        (0x1F34E, "apple", "Apple", "Яблоко", COMMON),
        (0x1F34C, "banana", "Banana", "Банан", COMMON),
        (0x1F34B, "lemon", "Lemon", "Лимон", COMMON),
        (0x1F352, "cherries", "Cherries", "Вишни", COMMON),
        (0x1F353, "strawberry", "Strawberry", "Клубника", UNCOMMON),
        (0x1F347, "grapes", "Grapes", "Виноград", UNCOMMON),
        (0x1F351, "peach", "Peach", "Персик", UNCOMMON),
        (0x1F349, "watermelon", "Watermelon", "Арбуз", RARE),
        (0x1F34D, "pineapple", "Pineapple", "Ананас", LEGENDARY),
    ]),
    ("Pack5", "Sweet treats", "Сладости", (222, 92, 160), 0x1F382, [
        (0x1F36C, "candy", "Candy", "Конфета", COMMON),
        (0x1F36A, "cookie", "Cookie", "Печенье", COMMON),
        (0x1F36B, "chocolate", "Chocolate", "Шоколад", COMMON),
        (0x1F36D, "lollipop", "Lollipop", "Леденец", COMMON),
        (0x1F369, "donut", "Donut", "Пончик", UNCOMMON),
        (0x1F366, "ice_cream", "Ice cream", "Мороженое", UNCOMMON),
        (0x1F9C1, "cupcake", "Cupcake", "Капкейк", UNCOMMON),
        (0x1F370, "cake", "Cake", "Тортик", RARE),
        (0x1F36F, "honey", "Honey pot", "Горшочек мёда", LEGENDARY),
    ]),
    ("Pack6", "Flower garden", "Цветочный сад", (140, 84, 196), 0x1F490, [
        (0x1F337, "tulip", "Tulip", "Тюльпан", COMMON),
        (0x1F33C, "daisy", "Daisy", "Ромашка", COMMON),
        (0x1F341, "maple_leaf", "Maple leaf", "Кленовый лист", COMMON),
        (0x1F335, "cactus", "Cactus", "Кактус", COMMON),
        (0x1F344, "mushroom", "Mushroom", "Грибок", UNCOMMON),
        (0x1F338, "cherry_blossom", "Cherry blossom", "Сакура", UNCOMMON),
        (0x1F33A, "hibiscus", "Hibiscus", "Гибискус", UNCOMMON),
        (0x1F33B, "sunflower", "Sunflower", "Подсолнух", RARE),
        (0x1F340, "clover", "Four-leaf clover", "Четырёхлистный клевер", LEGENDARY),
    ]),
    ("Pack7", "Outer space", "Открытый космос", (52, 58, 120), 0x1F52D, [
        (0x1F319, "moon", "Moon", "Месяц", COMMON),
        (0x1F31F, "star", "Star", "Звезда", COMMON),
        (0x1F30D, "earth", "Earth", "Земля", COMMON),
        (0x2604, "comet", "Comet", "Комета", COMMON),
        (0x1FA90, "planet", "Ringed planet", "Планета с кольцами", UNCOMMON),
        (0x1F6F0, "satellite", "Satellite", "Спутник", UNCOMMON),
        (0x1F680, "rocket", "Rocket", "Ракета", UNCOMMON),
        (0x1F6F8, "ufo", "Flying saucer", "Летающая тарелка", RARE),
        (0x1F47D, "alien", "Alien", "Пришелец", LEGENDARY),
    ]),
    ("Pack8", "Sports day", "Спортивный день", (232, 150, 30), 0x1F947, [
        (0x26BD, "football", "Football", "Футбольный мяч", COMMON),
        (0x1F3C0, "basketball", "Basketball", "Баскетбольный мяч", COMMON),
        (0x1F3BE, "tennis", "Tennis ball", "Теннисный мяч", COMMON),
        (0x26BE, "baseball", "Baseball", "Бейсбольный мяч", COMMON),
        (0x1F3D0, "volleyball", "Volleyball", "Волейбольный мяч", UNCOMMON),
        (0x1F3C8, "rugby", "Rugby ball", "Мяч для регби", UNCOMMON),
        (0x1F3D3, "ping_pong", "Ping pong", "Настольный теннис", UNCOMMON),
        (0x1F3B3, "bowling", "Bowling", "Боулинг", RARE),
        (0x1F3C6, "trophy", "Trophy", "Кубок", LEGENDARY),
    ]),
    ("Pack9", "Music band", "Оркестр", (30, 150, 150), 0x1F3BC, [
        (0x1F3B5, "note", "Note", "Нота", COMMON),
        (0x1F941, "drum", "Drum", "Барабан", COMMON),
        (0x1F3A4, "microphone", "Microphone", "Микрофон", COMMON),
        (0x1F3A7, "headphones", "Headphones", "Наушники", COMMON),
        (0x1F3BA, "trumpet", "Trumpet", "Труба", UNCOMMON),
        (0x1F3B8, "guitar", "Guitar", "Гитара", UNCOMMON),
        (0x1F3B7, "saxophone", "Saxophone", "Саксофон", UNCOMMON),
        (0x1F3BB, "violin", "Violin", "Скрипка", RARE),
        (0x1FA95, "banjo", "Banjo", "Банджо", LEGENDARY),
    ]),
]

# The gift of the daily tasks, and its opened look.
GIFTS = [(0x1F381, "gift"), (0x1F389, "gift_open")]
# Tier medals of the achievements, lowest tier first, then each family's emblem.
MEDALS = [(0x1F949, "medal1"), (0x1F948, "medal2"), (0x1F947, "medal3"), (0x1F3C6, "medal4"),
          (0x1F451, "medal5"), (0x1F48E, "medal6")]
EMBLEMS = [(0x1F463, "family0"), (0x1F393, "family1"), (0x1F331, "family2"), (0x1F333, "family3"),
           (0x26F0, "family4"), (0x1F9E0, "family5"), (0x1F4C5, "family6"), (0x1F4A1, "family7")]

STICKER = 168     # side of a sticker picture
EDGE = 9          # width of the white die-cut edge
LOCK_EDGE = (214, 219, 228)
LOCK_BODY = (148, 156, 172)


class Emoji:
    def __init__(self, path):
        self.font = TTFont(path)
        self.cmap = self.font.getBestCmap()
        self.strike = self.font["CBDT"].strikeData[0]

    def get(self, code):
        name = self.cmap.get(code)
        if name is None or name not in self.strike:
            sys.exit(f"make-stickers: the font has no colour picture for U+{code:04X}")
        glyph = self.strike[name]
        glyph.ensureDecompiled()
        return Image.open(BytesIO(glyph.imageData)).convert("RGBA")


def trimmed(img):
    box = img.getchannel("A").point(lambda a: 255 if a > 8 else 0).getbbox()
    return img.crop(box) if box else img


def fit(img, side):
    """The picture scaled to fit a side x side square, centred on a clear canvas of that size."""
    img = trimmed(img)
    scale = side / max(img.size)
    size = (max(1, round(img.width * scale)), max(1, round(img.height * scale)))
    img = img.resize(size, Image.LANCZOS)
    out = Image.new("RGBA", (side, side), (0, 0, 0, 0))
    out.alpha_composite(img, ((side - size[0]) // 2, (side - size[1]) // 2))
    return out


def grown(alpha, radius):
    """The alpha mask grown by radius pixels with a round edge."""
    hard = alpha.point(lambda a: 255 if a > 40 else 0)
    out = hard
    # Repeated small max filters grow the shape nearly round.
    for _ in range(radius // 2):
        out = out.filter(ImageFilter.MaxFilter(5))
    if radius % 2:
        out = out.filter(ImageFilter.MaxFilter(3))
    return out.filter(ImageFilter.GaussianBlur(0.8))


def solid(mask, colour):
    layer = Image.new("RGBA", mask.size, colour + (255,))
    layer.putalpha(mask)
    return layer


def sticker(emoji, side=STICKER, edge=EDGE):
    inner = side - 2 * edge - 8
    art = Image.new("RGBA", (side, side), (0, 0, 0, 0))
    art.alpha_composite(fit(emoji, inner), (edge + 4, edge + 2))
    outline = grown(art.getchannel("A"), edge)
    shadow = outline.filter(ImageFilter.GaussianBlur(3)).point(lambda a: a * 0.35)
    shadow = ImageChops.offset(shadow, 0, 3)
    out = Image.new("RGBA", (side, side), (0, 0, 0, 0))
    out.alpha_composite(solid(shadow, (20, 24, 40)))
    out.alpha_composite(solid(outline, (255, 255, 255)))
    out.alpha_composite(art)
    locked = Image.new("RGBA", (side, side), (0, 0, 0, 0))
    locked.alpha_composite(solid(outline, LOCK_EDGE))
    locked.alpha_composite(solid(art.getchannel("A").point(lambda a: 255 if a > 90 else a * 2), LOCK_BODY))
    return out, locked


def rounded_mask(size, box, radius):
    m = Image.new("L", size, 0)
    ImageDraw.Draw(m).rounded_rectangle(box, radius, fill=255)
    return m


def pack_picture(emblem, colour, closed):
    """A foil pack: a crimped top and bottom, a diagonal shine and the emblem in a round window."""
    w, h, s = 240, 300, 4  # drawn at four times the size, then scaled down for smooth edges
    W, H = w * s, h * s
    img = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    if closed:
        grey = sum(colour) // 3
        colour = tuple((c + 2 * grey) // 3 for c in (150, 156, 170))
    light = tuple(min(255, c + 60) for c in colour)
    dark = tuple(max(0, c - 45) for c in colour)
    body = Image.new("RGBA", (W, H))
    draw = ImageDraw.Draw(body)
    for y in range(H):
        t = y / (H - 1)
        c = tuple(round(light[k] * (1 - t) + dark[k] * t) for k in range(3))
        draw.line([(0, y), (W, y)], fill=c + (255,))
    margin, crimp = 10 * s, 26 * s
    shape = rounded_mask((W, H), (margin, crimp // 2, W - margin, H - crimp // 2), 22 * s)
    img.alpha_composite(solid(shape.filter(ImageFilter.GaussianBlur(6 * s)).point(lambda a: a * 0.3), (20, 24, 40)),
                        (0, 3 * s))
    pack = body.copy()
    pack.putalpha(shape)
    # Crimped seams: light teeth along the top and bottom edges.
    seam = ImageDraw.Draw(pack)
    teeth = 12
    for edge_y, sign in ((crimp // 2, 1), (H - crimp // 2, -1)):
        band = edge_y + sign * crimp
        seam.rectangle([margin, min(edge_y, band), W - margin, max(edge_y, band)], fill=light + (255,))
        step = (W - 2 * margin) / teeth
        for k in range(teeth):
            x0 = margin + k * step
            seam.polygon([(x0, band), (x0 + step / 2, band + sign * crimp * 0.45), (x0 + step, band)],
                         fill=dark + (255,))
    pack.putalpha(ImageChops.multiply(pack.getchannel("A"), shape))
    img.alpha_composite(pack)
    # A soft diagonal shine across the foil.
    shine = Image.new("L", (W, H), 0)
    ImageDraw.Draw(shine).polygon([(W * 0.15, H), (W * 0.42, H), (W * 0.95, 0), (W * 0.68, 0)], fill=70)
    shine = ImageChops.multiply(shine.filter(ImageFilter.GaussianBlur(18 * s)), shape)
    img.alpha_composite(solid(shine, (255, 255, 255)))
    # The round window with the emblem, or a question mark while the pack is closed.
    r = 78 * s
    cx, cy = W // 2, H // 2
    ImageDraw.Draw(img).ellipse([cx - r, cy - r, cx + r, cy + r], fill=(255, 255, 255, 235))
    if closed:
        font = ImageFont.truetype(LABEL_FONT, 120 * s)
        ImageDraw.Draw(img).text((cx, cy + 4 * s), "?", font=font, fill=dark + (255,), anchor="mm")
    else:
        art = fit(emblem, int(r * 1.45))
        img.alpha_composite(art, (cx - art.width // 2, cy - art.height // 2))
    return img.resize((w, h), Image.LANCZOS)


def save(img, *parts):
    path = os.path.join(ASSETS, *parts)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img.save(path, optimize=True)


def main():
    font = Emoji(sys.argv[1] if len(sys.argv) > 1 else FONT)
    for folder in ("pictures/stickers", "pictures/rewards", "Stickers/Collections"):
        shutil.rmtree(os.path.join(ASSETS, folder), ignore_errors=True)
    entries = {}
    for p, (key, en, ru, colour, emblem, stickers) in enumerate(PACKS, start=1):
        entries[key] = {"en": en, "ru": ru}
        emblem_art = font.get(emblem)
        save(pack_picture(emblem_art, colour, False), "pictures", "stickers", "packs", f"pack{p}.png")
        save(pack_picture(emblem_art, colour, True), "pictures", "stickers", "packs", f"pack{p}_closed.png")
        for k, (code, file, name_en, name_ru, chance) in enumerate(stickers, start=1):
            art, locked = sticker(font.get(code))
            save(art, "pictures", "stickers", f"pack{p}", f"{file}.png")
            save(locked, "pictures", "stickers", f"pack{p}", f"{file}_locked.png")
            data = {"name": name_en, "sprite": f"stickers/pack{p}/{file}",
                    "lockSprite": f"stickers/pack{p}/{file}_locked", "chanse": chance}
            folder = os.path.join(ASSETS, "Stickers", "Collections", f"Pack {p}")
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, f"{k} {name_en}.json"), "w", encoding="utf-8") as f:
                json.dump(data, f, ensure_ascii=False, indent=2)
                f.write("\n")
            entries[name_en] = {"en": name_en, "ru": name_ru}
    for code, file in GIFTS:
        save(fit(font.get(code), 192), "pictures", "rewards", f"{file}.png")
    for code, file in MEDALS + EMBLEMS:
        art, locked = sticker(font.get(code), 112, 6)
        save(art, "pictures", "rewards", f"{file}.png")
        if file.startswith("medal"):
            save(locked, "pictures", "rewards", f"{file}_locked.png")
    table = {"locales": ["en", "ru"], "entries": entries}
    path = os.path.join(ASSETS, "strings", "Collections and stickers", "rewards.json")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(table, f, ensure_ascii=False, indent=2)
        f.write("\n")
    with open(os.path.join(ASSETS, "pictures", "stickers", "LICENSE"), "w", encoding="utf-8") as f:
        f.write("The sticker, pack, gift and medal pictures under assets/pictures/stickers and\n"
                "assets/pictures/rewards are made by tools/make-stickers.py from the colour emoji of\n"
                "Noto Color Emoji, as packaged by Debian (fonts-noto-color-emoji): the emoji on a white\n"
                "edge, their grey silhouettes, and foil packs drawn around them. The label font of the\n"
                "closed packs is DejaVu Sans Bold (see assets/fonts/LICENSE).\n\n"
                "Debian's copyright file of fonts-noto-color-emoji follows, then the Apache License 2.0.\n\n")
        with open(COPYRIGHT, encoding="utf-8") as c:
            f.write(c.read())
        f.write("\n\n")
        with open(APACHE, encoding="utf-8") as a:
            f.write(a.read())
    shutil.copy(os.path.join(ASSETS, "pictures", "stickers", "LICENSE"), os.path.join(ASSETS, "pictures", "rewards", "LICENSE"))


if __name__ == "__main__":
    main()
