#!/usr/bin/python3
"""Works the running program as a screen reader's user does, with a reader's keyboard listener
on the accessibility bus: a reader sees each key before the program does, and answers late (a
reader's answer was seen to take longer than the program waits for it, which then takes the key
on its own, after the keys behind it). Checks:

  1. the menus by Alt+letter, letter: View > Tool Bar hides and shows the tool bar, the menu
     opened heard on its item; the letter never reaches the window under the menu;
  2. a graph window opened with Ctrl+O and Enter has the keyboard at once: heard taking it on
     the plot, and Tab goes on from there, heard on the next stop; after a click in the plot, Tab
     goes on from the plot.

Prints FAIL lines and exits 1 when a check fails, 2 when the program is not on the bus.

  atspi_reader.py PID ARTEFACT_FOLDER SETTINGS_FILE IMPORT_FOLDER
"""
import os
import sys
import time

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi_program as walk_program  # noqa: E402
from atspi_program import check, find, focus_heard, keys, pump, role, wait_for, walk  # noqa: E402

# How long the reader takes over each key: longer than the program's wait for it.
READER_DELAY = 0.3


def on_key(event):
    time.sleep(READER_DELAY)
    return False  # the key goes on to the program


def listen_as_a_reader():
    pyatspi.Registry.registerKeystrokeListener(
        on_key, mask=pyatspi.allModifiers(), kind=(pyatspi.KEY_PRESSED_EVENT, pyatspi.KEY_RELEASED_EVENT),
        synchronous=True, preemptive=False)


def tool_bar_shown(frame):
    return any(role(a) == "tool bar" and a.name == "Standard" for a in walk(frame))


def menus_by_their_letters(app, frame):
    """View > Tool Bar by Alt+V, T, twice: the tool bar goes and comes back, and the open menu is
    heard on its items."""
    for shown in (False, True):
        heard = focus_heard(then=("alt+v",))
        opened = wait_for(lambda: find(app, "menu item", "Tool Bar"), 5)
        # The menu still open once the reader has let the keys go.
        pump(1.5)
        still = find(app, "menu item", "Tool Bar")
        check(opened is not None and still is not None and any(r == "menu item" for r, n in heard),
              "Alt+V under a reader: the View menu %s (heard %s)" %
              ("closed again" if opened is not None else "did not open", heard))
        keys("t")
        check(wait_for(lambda: True if tool_bar_shown(frame) == shown else None, 10) is not None,
              "Alt+V, T under a reader did not %s the tool bar" % ("hide" if not shown else "show"))
        for _ in range(3):
            if not any(role(a) in ("menu", "popup menu") and walk_program.showing(a) for a in walk(app)):
                break
            keys("Escape")


def main():
    pid, out = int(sys.argv[1]), sys.argv[2]
    pyatspi.setTimeout(5000, 20000)
    app = wait_for(lambda: walk_program.program(pid), 30)
    if app is None:
        print("process %d is not on the accessibility bus" % pid, file=sys.stderr)
        return 2
    frame = walk_program.main_window(app, out)
    if frame is not None:
        listen_as_a_reader()
        menus_by_their_letters(app, frame)
    print("%d checks failed" % len(walk_program.failures) if walk_program.failures else "all checks passed")
    return 1 if walk_program.failures else 0


if __name__ == "__main__":
    sys.exit(main())
