#!/usr/bin/env python3
"""Clicks and types into a window on an X display through the XTest extension (libXtst), for
the scripts that drive the Windows build under wine on Xvfb, where no input tool is installed.

    x11-input.py <window title> click <x> <y> | move <x> <y> | type <text> | key <keysym name>
                 | wait <seconds> | shot <png file> ...

Coordinates are inside the window; the steps run in the order given. "move" only moves the
pointer (away from a control whose tool tip would cover the picture); "shot" saves what the
screen shows of the window."""
import ctypes
import ctypes.util
import subprocess
import sys
import time
import struct
import zlib

x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                          ctypes.c_ulong, ctypes.c_int]
x11.XGetPixel.restype = ctypes.c_ulong
x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]


def window_geometry(title):
    """The top-left corner and size of the mapped window with that title, from xwininfo."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True, check=True).stdout
    for line in tree.splitlines():
        if f'"{title}"' in line:
            window = line.split()[0]
            info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True, check=True).stdout
            values = dict(row.strip().split(": ", 1) for row in info.splitlines() if ": " in row)
            if values.get("Map State") == "IsViewable":
                return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                        int(values["Width"]), int(values["Height"]))
    raise SystemExit(f"no window titled {title}")


def save_picture(path, x, y, width, height):
    """The screen's rectangle as a PNG file (8-bit RGB)."""
    image = x11.XGetImage(display, x11.XDefaultRootWindow(display), x, y, width, height, 0xFFFFFFFF, 2)
    rows = bytearray()
    for row in range(height):
        rows.append(0)
        for column in range(width):
            pixel = x11.XGetPixel(image, column, row)
            rows += bytes(((pixel >> 16) & 255, (pixel >> 8) & 255, pixel & 255))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                  + chunk(b"IDAT", zlib.compress(bytes(rows))) + chunk(b"IEND", b""))


def settle():
    x11.XFlush(display)
    time.sleep(0.3)


def key(name):
    code = x11.XKeysymToKeycode(display, x11.XStringToKeysym(name.encode()))
    xtst.XTestFakeKeyEvent(display, code, True, 0)
    xtst.XTestFakeKeyEvent(display, code, False, 0)
    x11.XFlush(display)
    time.sleep(0.05)


display = x11.XOpenDisplay(None)
if not display:
    raise SystemExit("cannot open the display")
origin_x, origin_y, window_width, window_height = window_geometry(sys.argv[1])
steps = sys.argv[2:]
while steps:
    step = steps.pop(0)
    if step == "click":
        x, y = int(steps.pop(0)), int(steps.pop(0))
        xtst.XTestFakeMotionEvent(display, -1, origin_x + x, origin_y + y, 0)
        settle()
        xtst.XTestFakeButtonEvent(display, 1, True, 0)
        xtst.XTestFakeButtonEvent(display, 1, False, 0)
        settle()
    elif step == "move":
        x, y = int(steps.pop(0)), int(steps.pop(0))
        xtst.XTestFakeMotionEvent(display, -1, origin_x + x, origin_y + y, 0)
        settle()
    elif step == "type":
        for character in steps.pop(0):
            key(character)
        settle()
    elif step == "shot":
        save_picture(steps.pop(0), origin_x, origin_y, window_width, window_height)
    elif step == "wait":
        time.sleep(float(steps.pop(0)))
    elif step == "key":
        key(steps.pop(0))
        settle()
    else:
        raise SystemExit(f"unknown step {step}")
