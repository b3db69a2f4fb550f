#!/usr/bin/env python3
"""Draws the sample game's backdrop (backdrop.png, 320x240 RGBA): a sky that
darkens upwards, a sun, two rows of hills and a band of translucent cloud.
Made for the project; the picture is under the project's licence. Run it
again only to change the picture: the build uses the committed file."""
import struct
import zlib

W, H = 320, 240


def pixel(x, y):
    # Sky: from deep blue at the top to pale blue at the horizon.
    t = y / 160.0
    r, g, b, a = int(20 + 120 * t), int(40 + 150 * t), int(110 + 130 * t), 255
    # Sun.
    if (x - 250) ** 2 + (y - 60) ** 2 <= 22 ** 2:
        r, g, b = 255, 220, 90
    # Far hills, then near hills.
    far = 150 + int(14 * ((x % 80) - 40) ** 2 / 1600.0)
    if y >= far:
        r, g, b = 60, 120, 70
    near = 175 + int(20 * ((x % 120) - 60) ** 2 / 3600.0)
    if y >= near:
        r, g, b = 40, 150, 60
    # Translucent clouds: alpha below 240 keeps the picture's alpha encoding.
    if 30 <= y < 46 and (x // 40) % 2 == 0:
        r, g, b, a = 250, 250, 250, 140
    return bytes((min(r, 255), min(g, 255), min(b, 255), a))


rows = b"".join(b"\0" + b"".join(pixel(x, y) for x in range(W)) for y in range(H))


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


png = b"\x89PNG\r\n\x1a\n"
png += chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(rows, 9))
png += chunk(b"IEND", b"")
with open("backdrop.png", "wb") as out:
    out.write(png)
