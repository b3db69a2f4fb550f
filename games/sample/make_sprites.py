#!/usr/bin/env python3
"""Draws the sample game's sprite pictures and its font.

  make_sprites.py            draws everything: sprites/*.png, the font strip
                             sprites/font-strip.png, then cuts the strip
  make_sprites.py --cut      only cuts sprites/font-strip.png again (after
                             editing the strip in a paint program)

Pictures (RGBA PNG):
- hero-front-open.png, hero-front-blink.png, hero-right-N.png and
  hero-left-N.png (N = 1..4): a 16 x 24 walker, feet at the bottom centre;
- coin-N.png (N = 1..4): a 12 x 12 coin seen from the front, then ever more
  edge-on;
- ghost-N.png (N = 1, 2): a 20 x 22 ghost whose hem waves, its body slightly
  translucent;
- font-strip.png: the printable codes 32 to 126 in cells of 6 x 9 pixels,
  white on transparent; cutting it writes font/glyph-C.png for each code C
  that has ink (trimmed to its inked columns, with a dark shadow one pixel
  right and down) and font.tin.txt, the tinmake description of the font.

Made for the project; the pictures are under the project's licence. Run it
again only to change the pictures: the build uses the committed files."""
import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SPRITES = os.path.join(HERE, "sprites")
FONT = os.path.join(HERE, "font")

CLEAR = (0, 0, 0, 0)


# --- PNG writing and reading (8-bit RGBA only, which is all this script makes).

def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, pixels):
    h, w = len(pixels), len(pixels[0])
    rows = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in pixels)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


def read_png(path):
    """Reads an 8-bit RGBA PNG, as a paint program saves one, into rows of pixels."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(path + ": not a PNG")
    pos, idat, w, h = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour != 6 or interlace != 0:
                sys.exit(path + ": only 8-bit RGBA PNGs without interlacing are read")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = w * 4
    rows, prev = [], bytearray(stride)
    for y in range(h):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = prev[i]
            corner = prev[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + pred) & 255
        rows.append([tuple(line[x * 4:x * 4 + 4]) for x in range(w)])
        prev = line
    return rows


def blank(w, h):
    return [[CLEAR] * w for _ in range(h)]


def outline(pixels, colour):
    """Gives every clear pixel next to an opaque one the outline colour."""
    h, w = len(pixels), len(pixels[0])
    out = [row[:] for row in pixels]
    for y in range(h):
        for x in range(w):
            if pixels[y][x][3]:
                continue
            near = [(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))]
            if any(0 <= nx < w and 0 <= ny < h and pixels[ny][nx][3] for nx, ny in near):
                out[y][x] = colour
    return out


def mirror(pixels):
    return [row[::-1] for row in pixels]


# --- The walker.

HERO = {
    "h": (110, 60, 25, 255),    # hair
    "s": (250, 200, 160, 255),  # skin
    "c": (120, 70, 55, 255),   # closed eyelid
    "e": (25, 25, 45, 255),     # eye
    "r": (215, 50, 50, 255),    # shirt
    "R": (165, 30, 40, 255),    # sleeve
    "b": (50, 70, 160, 255),    # trousers
    "o": (70, 45, 30, 255),     # shoes
}
HERO_OUTLINE = (30, 20, 35, 255)

FRONT = [
    "................",
    "................",
    ".....hhhhhh.....",
    "....hhhhhhhh....",
    "....hssssssh....",
    "....ssssssss....",
    "....sesssses....",
    "....ssssssss....",
    ".....ssssss.....",
    "......ssss......",
    "....rrrrrrrr....",
    "...rrrrrrrrrr...",
    "...RrrrrrrrrR...",
    "...RrrrrrrrrR...",
    "...srrrrrrrrs...",
    "...s.rrrrrr.s...",
    ".....bbbbbb.....",
    ".....bbbbbb.....",
    ".....bb..bb.....",
    ".....bb..bb.....",
    ".....bb..bb.....",
    ".....bb..bb.....",
    "....ooo..ooo....",
    "................",
]

# Facing right: head and body; legs and the near arm are drawn per frame.
SIDE = [
    "................",
    "................",
    ".....hhhhhh.....",
    "....hhhhhhhh....",
    "....hhhsssss....",
    "....hhssssess...",
    "....hssssssss...",
    "....hsssssss....",
    ".....ssssss.....",
    "......sss.......",
    ".....rrrrrr.....",
    ".....rrrrrr.....",
    ".....rrrrrr.....",
    ".....rrrrrr.....",
    ".....rrrrrr.....",
    ".....rrrrrr.....",
    ".....bbbbbb.....",
    "................",
    "................",
    "................",
    "................",
    "................",
    "................",
    "................",
]


def from_art(art, palette):
    return [[palette.get(ch, CLEAR) for ch in row] for row in art]


def limb(pixels, x0, y0, x1, y1, colour, end_colour, width=2):
    """A straight limb from (x0, y0) to (x1, y1), its last row in end_colour."""
    steps = max(abs(x1 - x0), abs(y1 - y0))
    for i in range(steps + 1):
        x = round(x0 + (x1 - x0) * i / steps)
        y = round(y0 + (y1 - y0) * i / steps)
        for k in range(width):
            pixels[y][x + k] = end_colour if y == y1 else colour


def hero_side(step):
    """Frame step 0..3 of walking right: legs apart, passing, apart, passing."""
    pixels = from_art(SIDE, HERO)
    swing = (3, 0, -3, 0)[step]
    arm = (-2, 0, 2, 0)[step]
    lift = (0, 1, 0, 1)[step]  # the passing frames lift the body a little
    # Far leg and near leg from the hip to the foot, shoes pointing right.
    limb(pixels, 6, 17, 6 - swing, 22, HERO["b"], HERO["o"])
    limb(pixels, 8, 17, 8 + swing, 22, HERO["b"], HERO["o"])
    for x in (7 - swing, 9 + swing):  # toe caps
        pixels[22][x + 1] = HERO["o"]
    # The near arm swings against the near leg.
    limb(pixels, 7, 11, 7 + arm, 15, HERO["R"], HERO["s"])
    if lift:
        pixels = pixels[1:] + [[CLEAR] * 16]
    return outline(pixels, HERO_OUTLINE)


def hero_front(blink):
    art = [row.replace("e", "c") for row in FRONT] if blink else FRONT
    return outline(from_art(art, HERO), HERO_OUTLINE)


# --- The coin.

GOLD = (245, 195, 45, 255)
GOLD_RIM = (175, 115, 20, 255)
GOLD_SHINE = (255, 245, 170, 255)


def coin(half_width):
    """A 12 x 12 coin whose face is an ellipse half_width pixels across each way."""
    pixels = blank(12, 12)
    for y in range(12):
        for x in range(12):
            u = (x + 0.5 - 6) / half_width
            v = (y + 0.5 - 6) / 6
            d = u * u + v * v
            if d > 1.0:
                continue
            if half_width <= 1 or d > 0.55:
                pixels[y][x] = GOLD_RIM
            elif u < -0.2 and -0.5 < v < 0.3:
                pixels[y][x] = GOLD_SHINE
            else:
                pixels[y][x] = GOLD
    return pixels


# --- The ghost.

GHOST = (235, 240, 255, 210)
GHOST_EDGE = (150, 160, 210, 255)
GHOST_EYE = (40, 40, 90, 255)


def ghost(phase):
    pixels = blank(20, 22)
    for y in range(1, 21):
        for x in range(1, 19):
            cx, cy = x + 0.5 - 10, y + 0.5 - 9
            if y < 9 and cx * cx + cy * cy > 8.5 * 8.5:
                continue  # the rounded head
            # The hem: a wave that moves along by half a period per phase.
            hem = 17 + 2 * math.sin((x + 3 * phase) * math.pi / 3)
            if y > hem:
                continue
            pixels[y][x] = GHOST
    for ex in (6, 12):  # eyes
        for y in (6, 7, 8):
            pixels[y][ex] = pixels[y][ex + 1] = GHOST_EYE
    for x in (9, 10):   # a small round mouth
        pixels[11][x] = pixels[13][x] = GHOST_EYE
    pixels[12][8] = pixels[12][11] = GHOST_EYE
    return outline(pixels, GHOST_EDGE)


# --- The font: 5 x 7 capitals and digits, lowercase with descenders in
# rows 7 and 8. Rows are separated by '|'; missing rows are clear.

GLYPHS = {
    "!": "#|#|#|#|#|.|#",
    '"': "#.#|#.#",
    "#": ".#.#.|.#.#.|#####|.#.#.|#####|.#.#.|.#.#.",
    "$": "..#..|.####|#.#..|.###.|..#.#|####.|..#..",
    "%": "##...|##..#|...#.|..#..|.#...|#..##|...##",
    "&": ".##..|#..#.|#.#..|.#...|#.#.#|#..#.|.##.#",
    "'": "#|#",
    "(": ".#|#.|#.|#.|#.|#.|.#",
    ")": "#.|.#|.#|.#|.#|.#|#.",
    "*": ".....|..#..|#.#.#|.###.|#.#.#|..#..",
    "+": ".....|..#..|..#..|#####|..#..|..#..",
    ",": "..|..|..|..|..|.#|.#|#.",
    "-": "....|....|....|####",
    ".": ".|.|.|.|.|.|#",
    "/": "....#|....#|...#.|..#..|.#...|#....|#....",
    "0": ".###.|#...#|#..##|#.#.#|##..#|#...#|.###.",
    "1": ".#.|##.|.#.|.#.|.#.|.#.|###",
    "2": ".###.|#...#|....#|...#.|..#..|.#...|#####",
    "3": "#####|...#.|..#..|...#.|....#|#...#|.###.",
    "4": "...#.|..##.|.#.#.|#..#.|#####|...#.|...#.",
    "5": "#####|#....|####.|....#|....#|#...#|.###.",
    "6": "..##.|.#...|#....|####.|#...#|#...#|.###.",
    "7": "#####|....#|...#.|..#..|.#...|.#...|.#...",
    "8": ".###.|#...#|#...#|.###.|#...#|#...#|.###.",
    "9": ".###.|#...#|#...#|.####|....#|...#.|.##..",
    ":": ".|.|#|.|.|#",
    ";": "..|..|.#|..|..|.#|.#|#.",
    "<": "...#|..#.|.#..|#...|.#..|..#.|...#",
    "=": "....|....|####|....|####",
    ">": "#...|.#..|..#.|...#|..#.|.#..|#...",
    "?": ".###.|#...#|....#|...#.|..#..|.....|..#..",
    "@": ".###.|#...#|#.###|#.#.#|#.###|#....|.####",
    "A": ".###.|#...#|#...#|#####|#...#|#...#|#...#",
    "B": "####.|#...#|#...#|####.|#...#|#...#|####.",
    "C": ".###.|#...#|#....|#....|#....|#...#|.###.",
    "D": "####.|#...#|#...#|#...#|#...#|#...#|####.",
    "E": "#####|#....|#....|####.|#....|#....|#####",
    "F": "#####|#....|#....|####.|#....|#....|#....",
    "G": ".###.|#...#|#....|#.###|#...#|#...#|.####",
    "H": "#...#|#...#|#...#|#####|#...#|#...#|#...#",
    "I": "###|.#.|.#.|.#.|.#.|.#.|###",
    "J": "..###|...#.|...#.|...#.|#..#.|#..#.|.##..",
    "K": "#...#|#..#.|#.#..|##...|#.#..|#..#.|#...#",
    "L": "#....|#....|#....|#....|#....|#....|#####",
    "M": "#...#|##.##|#.#.#|#.#.#|#...#|#...#|#...#",
    "N": "#...#|#...#|##..#|#.#.#|#..##|#...#|#...#",
    "O": ".###.|#...#|#...#|#...#|#...#|#...#|.###.",
    "P": "####.|#...#|#...#|####.|#....|#....|#....",
    "Q": ".###.|#...#|#...#|#...#|#.#.#|#..#.|.##.#",
    "R": "####.|#...#|#...#|####.|#.#..|#..#.|#...#",
    "S": ".####|#....|#....|.###.|....#|....#|####.",
    "T": "#####|..#..|..#..|..#..|..#..|..#..|..#..",
    "U": "#...#|#...#|#...#|#...#|#...#|#...#|.###.",
    "V": "#...#|#...#|#...#|#...#|#...#|.#.#.|..#..",
    "W": "#...#|#...#|#...#|#.#.#|#.#.#|#.#.#|.#.#.",
    "X": "#...#|#...#|.#.#.|..#..|.#.#.|#...#|#...#",
    "Y": "#...#|#...#|.#.#.|..#..|..#..|..#..|..#..",
    "Z": "#####|....#|...#.|..#..|.#...|#....|#####",
    "[": "##|#.|#.|#.|#.|#.|##",
    "\\": "#....|#....|.#...|..#..|...#.|....#|....#",
    "]": "##|.#|.#|.#|.#|.#|##",
    "^": "..#..|.#.#.|#...#",
    "_": ".....|.....|.....|.....|.....|.....|.....|#####",
    "`": "#.|.#",
    "a": ".....|.....|.###.|....#|.####|#...#|.####",
    "b": "#....|#....|####.|#...#|#...#|#...#|####.",
    "c": "....|....|.###|#...|#...|#...|.###",
    "d": "....#|....#|.####|#...#|#...#|#...#|.####",
    "e": ".....|.....|.###.|#...#|#####|#....|.###.",
    "f": "..##|.#..|.#..|###.|.#..|.#..|.#..",
    "g": ".....|.....|.####|#...#|#...#|#...#|.####|....#|.###.",
    "h": "#....|#....|#.##.|##..#|#...#|#...#|#...#",
    "i": "#|.|#|#|#|#|#",
    "j": "..#|...|.##|..#|..#|..#|..#|#.#|.#.",
    "k": "#...|#...|#..#|#.#.|##..|#.#.|#..#",
    "l": "##|.#|.#|.#|.#|.#|.#",
    "m": ".....|.....|##.#.|#.#.#|#.#.#|#.#.#|#.#.#",
    "n": ".....|.....|#.##.|##..#|#...#|#...#|#...#",
    "o": ".....|.....|.###.|#...#|#...#|#...#|.###.",
    "p": ".....|.....|####.|#...#|#...#|#...#|####.|#....|#....",
    "q": ".....|.....|.####|#...#|#...#|#...#|.####|....#|....#",
    "r": "....|....|#.##|##..|#...|#...|#...",
    "s": ".....|.....|.####|#....|.###.|....#|####.",
    "t": ".#..|.#..|###.|.#..|.#..|.#..|..##",
    "u": ".....|.....|#...#|#...#|#...#|#..##|.##.#",
    "v": ".....|.....|#...#|#...#|#...#|.#.#.|..#..",
    "w": ".....|.....|#...#|#...#|#.#.#|#.#.#|.#.#.",
    "x": ".....|.....|#...#|.#.#.|..#..|.#.#.|#...#",
    "y": ".....|.....|#...#|#...#|#...#|#...#|.####|....#|.###.",
    "z": ".....|.....|#####|...#.|..#..|.#...|#####",
    "{": "..#|.#.|.#.|#..|.#.|.#.|..#",
    "|": "#|#|#|#|#|#|#",
    "}": "#..|.#.|.#.|..#|.#.|.#.|#..",
    "~": ".....|.....|.#...|#.#.#|...#.",
}

CELL_W, CELL_H = 6, 9
FIRST, LAST = 32, 126
INK = (255, 255, 255, 255)
SHADOW = (20, 20, 40, 255)
SPACE_WIDTH = 3  # the character spacing is half of it: 1 pixel


def font_strip():
    count = LAST - FIRST + 1
    pixels = blank(CELL_W * count, CELL_H)
    for code in range(FIRST, LAST + 1):
        rows = GLYPHS.get(chr(code), "").split("|")
        left = (code - FIRST) * CELL_W
        for y, row in enumerate(rows):
            for x, ch in enumerate(row):
                if ch == "#":
                    pixels[y][left + x] = INK
    return pixels


def cut_strip():
    """Cuts the strip into one picture per glyph and writes the font description."""
    strip = read_png(os.path.join(SPRITES, "font-strip.png"))
    os.makedirs(FONT, exist_ok=True)
    for name in os.listdir(FONT):
        if name.startswith("glyph-") and name.endswith(".png"):
            os.remove(os.path.join(FONT, name))
    images, frames = [], []
    for code in range(1, LAST + 1):
        if code == 32:
            frames.append(f"    frame {code} image none bounds 0 0 {SPACE_WIDTH} 0    # space")
            continue
        if code < FIRST:
            frames.append(f"    frame {code} image none")
            continue
        left = (code - FIRST) * CELL_W
        inked = [x for x in range(CELL_W) if any(strip[y][left + x][3] for y in range(CELL_H))]
        if not inked:
            frames.append(f"    frame {code} image none")
            continue
        x0, x1 = inked[0], inked[-1] + 1
        width = x1 - x0
        # The glyph and its shadow, one pixel right and down.
        glyph = blank(width + 1, CELL_H + 1)
        for y in range(CELL_H):
            for x in range(width):
                if strip[y][left + x0 + x][3]:
                    glyph[y + 1][x + 1] = SHADOW
        for y in range(CELL_H):
            for x in range(width):
                if strip[y][left + x0 + x][3]:
                    glyph[y][x] = strip[y][left + x0 + x]
        write_png(os.path.join(FONT, f"glyph-{code}.png"), glyph)
        images.append(f'image {len(images) + 1} "font/glyph-{code}.png"    # {chr(code)}')
        frames.append(f"    frame {code} image {len(images)} bounds 0 0 {width} {CELL_H}")
    text = [
        "# The sample game's font, written by make_sprites.py from",
        "# sprites/font-strip.png: the glyph of code C is frame C of part 1;",
        "# the bounds give each glyph's width (proportional pitch) and the",
        "# height of a line of capitals with descenders.",
    ]
    text += images
    text += ["", "animation 1 name \"font\"", "  part 1"] + frames
    with open(os.path.join(HERE, "font.tin.txt"), "w") as out:
        out.write("\n".join(text) + "\n")


def main():
    if sys.argv[1:] != ["--cut"]:
        os.makedirs(SPRITES, exist_ok=True)
        write_png(os.path.join(SPRITES, "hero-front-open.png"), hero_front(False))
        write_png(os.path.join(SPRITES, "hero-front-blink.png"), hero_front(True))
        for step in range(4):
            side = hero_side(step)
            write_png(os.path.join(SPRITES, f"hero-right-{step + 1}.png"), side)
            write_png(os.path.join(SPRITES, f"hero-left-{step + 1}.png"), mirror(side))
        for n, half in enumerate((6, 4.5, 2.5, 1)):
            write_png(os.path.join(SPRITES, f"coin-{n + 1}.png"), coin(half))
        for phase in range(2):
            write_png(os.path.join(SPRITES, f"ghost-{phase + 1}.png"), ghost(phase))
        write_png(os.path.join(SPRITES, "font-strip.png"), font_strip())
    cut_strip()


main()
