#!/usr/bin/env python3
"""Draws the sample level's tilesets: tiles.png (64x32 RGBA, eight 16x16
tiles in two rows: grass, grass with flowers, path, path edge, water, stone
floor, wall, wall top) and marks.png (32x16: a red "blocked" mark and a
blue "water" mark for the attribute layer). Made for the project; the
pictures are under the project's licence. Run it again only to change the
pictures: level.tmx and the build use the committed files."""
import struct
import zlib


def grass(x, y, flowers):
    shade = 20 if (x * 7 + y * 13) % 11 == 0 else 0
    r, g, b = 50, 140 + shade, 60
    if flowers and (x, y) in ((3, 4), (11, 2), (7, 10), (13, 12), (4, 13)):
        r, g, b = 240, 220, 80
    return r, g, b


def path(x, y, edge):
    r, g, b = 190, 160, 110
    if (x * 5 + y * 3) % 9 == 0:
        r, g, b = 170, 140, 95
    if edge and y < 3:
        r, g, b = 60, 140, 60
    return r, g, b


def water(x, y):
    wave = (x + 2 * (y // 4)) % 8 == 0 and y % 4 == 1
    return (160, 200, 250) if wave else (40, 90, 180)


def stone(x, y):
    if x % 8 == 0 or y % 8 == 0:
        return 110, 110, 120
    return 150, 150, 160


def wall(x, y, top):
    if top:
        return (120, 80, 50) if y >= 12 else (160, 110, 70)
    mortar = y % 5 == 4 or (x + (8 if (y // 5) % 2 else 0)) % 16 == 15
    return (90, 60, 45) if mortar else (150, 70, 50)


TILES = [
    lambda x, y: grass(x, y, False),
    lambda x, y: grass(x, y, True),
    lambda x, y: path(x, y, False),
    lambda x, y: path(x, y, True),
    water,
    stone,
    lambda x, y: wall(x, y, False),
    lambda x, y: wall(x, y, True),
]


def mark(index, x, y):
    border = x in (0, 15) or y in (0, 15) or x == y or x == 15 - y
    colour = (220, 40, 40) if index == 0 else (40, 80, 220)
    return colour + (230 if border else 110,)


def png(width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def tiles_pixel(x, y):
    index = (y // 16) * 4 + x // 16
    return TILES[index](x % 16, y % 16) + (255,)


with open("tiles.png", "wb") as out:
    out.write(png(64, 32, tiles_pixel))
with open("marks.png", "wb") as out:
    out.write(png(32, 16, lambda x, y: mark(x // 16, x % 16, y)))
