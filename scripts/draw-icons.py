#!/usr/bin/env python3
"""Draws the client's icons (tray.png, tamsel.ico, avalonia-logo.ico) into src/TamSel/Assets.

Plain Python, no image library: each icon is a function from a point in the unit square to a
colour, sampled 4x4 per pixel, written as PNG (an .ico holds PNG images of several sizes).
"""
import math
import pathlib
import struct
import zlib

ASSETS = pathlib.Path(__file__).resolve().parent.parent / "src" / "TamSel" / "Assets"


def rounded_rect(x, y, x0, y0, x1, y1, r):
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and x0 <= x <= x1 and y0 <= y <= y1


def rect(x, y, x0, y0, x1, y1):
    return x0 <= x <= x1 and y0 <= y <= y1


ORANGE = (255, 138, 61, 255)
PEACH = (255, 214, 165, 255)
WHITE = (255, 255, 255, 255)
BLUE = (0, 100, 250, 255)
CLEAR = (0, 0, 0, 0)


def printer_logo(x, y):
    """An orange tile with a white printer and a peach sheet coming out of it."""
    if not rounded_rect(x, y, 0.02, 0.02, 0.98, 0.98, 0.22):
        return CLEAR
    if rect(x, y, 0.30, 0.18, 0.70, 0.36):  # paper tray at the top
        return WHITE
    if rounded_rect(x, y, 0.16, 0.38, 0.84, 0.68, 0.06):  # the body
        if rect(x, y, 0.64, 0.44, 0.72, 0.50):
            return ORANGE  # the status light
        return WHITE
    if rect(x, y, 0.30, 0.60, 0.70, 0.84):  # the printed sheet
        if rect(x, y, 0.36, 0.68, 0.64, 0.71) or rect(x, y, 0.36, 0.75, 0.58, 0.78):
            return ORANGE
        return PEACH
    return ORANGE


def splash_mark(x, y):
    """A blue disc with a white ring and a peach dot: the splash window's own mark."""
    d = math.hypot(x - 0.5, y - 0.5)
    if d > 0.48:
        return CLEAR
    if 0.26 <= d <= 0.34:
        return WHITE
    if d <= 0.12:
        return PEACH
    return BLUE


def render(shape, size):
    samples = 4
    rows = []
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    c = shape((px + (sx + 0.5) / samples) / size, (py + (sy + 0.5) / samples) / size)
                    a = c[3]
                    acc[0] += c[0] * a
                    acc[1] += c[1] * a
                    acc[2] += c[2] * a
                    acc[3] += a
            n = samples * samples
            alpha = acc[3] / n
            if acc[3]:
                row += bytes(round(acc[i] / acc[3]) for i in range(3)) + bytes([round(alpha)])
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return png(size, size, b"".join(rows))


def png(width, height, raw):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def ico(shape, sizes):
    images = [render(shape, s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


def main():
    ASSETS.mkdir(parents=True, exist_ok=True)
    (ASSETS / "tray.png").write_bytes(render(printer_logo, 32))
    (ASSETS / "tamsel.ico").write_bytes(ico(printer_logo, [16, 32, 48, 128]))
    (ASSETS / "avalonia-logo.ico").write_bytes(ico(splash_mark, [16, 32, 48]))


if __name__ == "__main__":
    main()
