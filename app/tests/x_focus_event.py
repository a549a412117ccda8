#!/usr/bin/python3
"""Sends a window of the X server in DISPLAY the event that tells a program it has the keyboard
(FocusIn), as the window server sends it: a window manager that is slow, or a request to activate
a window answered after that window was hidden, tells a program of a focus change that is no
longer so. A check uses it to put such late news in the bad order on purpose.

  x_focus_event.py WINDOW_ID   (decimal or 0x hexadecimal)

Only libX11, through ctypes: nothing to install."""
import ctypes
import sys

FOCUS_IN = 9
FOCUS_CHANGE_MASK = 1 << 21
NOTIFY_NORMAL = 0
NOTIFY_NONLINEAR = 3


class FocusChangeEvent(ctypes.Structure):
    # XFocusChangeEvent, field by field.
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("mode", ctypes.c_int),
                ("detail", ctypes.c_int)]


class Event(ctypes.Union):
    # XEvent: any event in 24 longs.
    _fields_ = [("focus", FocusChangeEvent), ("pad", ctypes.c_long * 24)]


def send_focus_in(window):
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event)]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x.XOpenDisplay(None)
    if not display:
        return False
    event = Event()
    event.focus.type = FOCUS_IN
    event.focus.display = display
    event.focus.window = window
    event.focus.mode = NOTIFY_NORMAL
    event.focus.detail = NOTIFY_NONLINEAR
    sent = x.XSendEvent(display, window, 0, FOCUS_CHANGE_MASK, ctypes.byref(event)) != 0
    x.XFlush(display)
    x.XCloseDisplay(display)
    return sent


if __name__ == "__main__":
    sys.exit(0 if send_focus_in(int(sys.argv[1], 0)) else 1)
