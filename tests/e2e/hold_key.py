#!/usr/bin/python3
"""Plays another program that has taken a key combination as its global hotkey: grabs Ctrl+Alt+<key>
on the root window (with and without NumLock and CapsLock), prints "holding" once the server has
granted it, and holds it until its standard input closes.
  hold_key.py <key, an X keysym name such as 8>   (DISPLAY names the X server)"""
import ctypes
import sys

SHIFT, LOCK, CONTROL, MOD1, MOD2 = 1, 2, 4, 8, 16
GRAB_MODE_ASYNC = 1


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    xlib = ctypes.cdll.LoadLibrary("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XStringToKeysym.restype = ctypes.c_ulong
    xlib.XStringToKeysym.argtypes = [ctypes.c_char_p]
    xlib.XKeysymToKeycode.restype = ctypes.c_ubyte
    xlib.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xlib.XGrabKey.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int,
                              ctypes.c_int, ctypes.c_int]
    xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]

    display = xlib.XOpenDisplay(None)
    if not display:
        print("no X display", file=sys.stderr)
        return 1
    keycode = xlib.XKeysymToKeycode(display, xlib.XStringToKeysym(sys.argv[1].encode()))
    root = xlib.XDefaultRootWindow(display)
    for extra in (0, MOD2, LOCK, MOD2 | LOCK):
        xlib.XGrabKey(display, keycode, CONTROL | MOD1 | extra, root, 0, GRAB_MODE_ASYNC, GRAB_MODE_ASYNC)
    xlib.XSync(display, 0)
    print("holding", flush=True)
    sys.stdin.read()
    return 0


if __name__ == "__main__":
    sys.exit(main())
