#!/usr/bin/env python3
"""Reads what the X server itself shows as the pointer (XFixes), not what the program thinks.

    desktop_pointer.py          prints "<width>x<height> <opaque pixels>" of the pointer shown now
"""
import ctypes
import ctypes.util
import sys


class CursorImage(ctypes.Structure):
    _fields_ = [
        ("x", ctypes.c_short),
        ("y", ctypes.c_short),
        ("width", ctypes.c_ushort),
        ("height", ctypes.c_ushort),
        ("xhot", ctypes.c_ushort),
        ("yhot", ctypes.c_ushort),
        ("cursor_serial", ctypes.c_ulong),
        ("pixels", ctypes.POINTER(ctypes.c_ulong)),
        ("atom", ctypes.c_ulong),
        ("name", ctypes.c_char_p),
    ]


def load(name):
    path = ctypes.util.find_library(name)
    if not path:
        sys.exit("desktop_pointer: lib%s not found" % name)
    return ctypes.CDLL(path)


def main():
    x11 = load("X11")
    xfixes = load("Xfixes")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XFree.argtypes = [ctypes.c_void_p]
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(CursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
    xfixes.XFixesQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("desktop_pointer: no X display")
    event = ctypes.c_int()
    error = ctypes.c_int()
    if not xfixes.XFixesQueryExtension(display, ctypes.byref(event), ctypes.byref(error)):
        sys.exit("desktop_pointer: the X server has no XFixes")
    image = xfixes.XFixesGetCursorImage(display)
    if not image:
        sys.exit("desktop_pointer: the X server gave no pointer image")
    c = image.contents
    # Each pixel is ARGB in the low 32 bits of a long.
    opaque = sum(1 for i in range(c.width * c.height) if (c.pixels[i] >> 24) & 0xFF)
    print("%dx%d %d" % (c.width, c.height, opaque))
    x11.XFree(image)
    x11.XCloseDisplay(display)


main()
