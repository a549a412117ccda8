#!/usr/bin/python3
"""Works the running program as a screen reader's user does, with a reader's keyboard listener
on the accessibility bus: a reader sees each key before the program does, and answers late (a
reader's answer was seen to take longer than the program waits for it, which then takes the key
on its own, after the keys behind it). Checks:

  1. the menus by Alt+letter, letter: View > Tool Bar hides and shows the tool bar, the menu
     opened heard on its item; the letter never reaches the window under the menu;
  2. each road to a graph window gives it the keyboard at once,
     heard on the stop the user left it on (the plot, in a window just opened), and Tab goes on
     from there: Ctrl+O and Enter, a click in the plot, Ctrl+F6 both ways, Window > 1, File >
     Close of the window in front;
  3. Ctrl+F4 with the keyboard in the plot closes the graph window in front, by way of the
     question whether to save it, as the window's own Close does.

Prints FAIL lines and exits 1 when a check fails, 2 when the program is not on the bus.

  atspi_reader.py PID ARTEFACT_FOLDER SETTINGS_FILE IMPORT_FOLDER
"""
import os
import re
import subprocess
import sys
import time

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi_program as walk_program  # noqa: E402
from atspi_program import check, find, focus_heard, keys, pump, role, top_window, wait_for, walk  # noqa: E402

# How long the reader takes over each key: longer than the program's wait for it.
READER_DELAY = float(os.environ.get("VT_READER_DELAY", "0.3"))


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


def open_with_the_keys(app, frame, path, number):
    """Ctrl+O, the file's path typed, Enter: the graph window opens."""
    keys("ctrl+o")
    if not check(wait_for(lambda: top_window(app, "dialog", "Open") or top_window(app, "file chooser", "Open"), 10)
                 is not None, "Ctrl+O opened no Open dialog"):
        return None
    pump(0.5)
    subprocess.run(["xdotool", "type", "--delay", "20", path], check=False)
    keys("Return")
    return wait_for(lambda: find(frame, "frame", "Graph %d" % number), 20)


def graph_of(acc):
    """The name of the graph window ("Graph 2") that holds acc, or ""."""
    try:
        for _ in range(64):
            if acc is None:
                return ""
            if role(acc) == "frame" and re.match(r"^Graph \d+$", acc.name or ""):
                return acc.name
            acc = acc.parent
    except Exception:
        pass
    return ""


def heard_in_graphs(body):
    """What takes the focus while body runs: (graph window, role, name) of each focus event."""
    heard = []

    def on_focus(event):
        try:
            if event.detail1 == 1:
                heard.append((graph_of(event.source), role(event.source), event.source.name or ""))
        except Exception:
            pass

    pyatspi.Registry.registerEventListener(on_focus, walk_program.FOCUS_EVENT)
    pump(0.3)
    body()
    pump(1)
    pyatspi.Registry.deregisterEventListener(on_focus, walk_program.FOCUS_EVENT)
    return heard


def answer_no(app, road):
    """The graph was never saved: the program asks whether to save it; No."""
    box = wait_for(lambda: find(app, "push button", "No"), 10)
    if check(box is not None, "%s asked nothing of a graph never saved" % road):
        keys("Tab", "space")


def ctrl_f4_in_the_plot(app, frame):
    """Ctrl+F4 with the keyboard in the plot of the graph window in front closes that window,
    asking first whether to save it."""
    window = find(frame, "frame", "Graph 2")
    if not check(window is not None, "no graph window left for Ctrl+F4"):
        return
    walk_program.click(find(window, "image", startswith="Group 1, "))
    keys("ctrl+F4")
    answer_no(app, "Ctrl+F4 in the plot")
    check(wait_for(lambda: True if find(frame, "frame", "Graph 2") is None else None, 10) is not None,
          "Ctrl+F4 in the plot did not close its graph window")


def graph_keyboard_at_once(app, frame, folder, out):
    """Each road to a graph window gives it the keyboard at once, heard taking it on the stop the
    user left it on (the plot, in a window just opened), and Tab goes on from there: Ctrl+O and
    Enter, a click in the plot, Ctrl+F6 both ways, Window > 1, and File > Close of the window in
    front, which leaves the one behind it."""
    files = sorted(f for f in os.listdir(folder) if not f.startswith("."))
    plot = ("image", "Group 1, ")
    first = ("check box", "CH001")
    second = ("check box", "CH002")

    def ctrl_o(number):
        return lambda: open_with_the_keys(app, frame, os.path.join(folder, files[number - 1]), number)

    def click_plot(window):
        return lambda: walk_program.click(find(find(frame, "frame", window), "image", startswith="Group 1, "))

    def menu(*names):
        return lambda: keys(*names)

    def close_front():
        keys("alt+f", "c")
        answer_no(app, "File > Close")

    # (what the user does, the window and stop heard last, the stop Tab goes on to)
    roads = (
        ("Ctrl+O and Enter", ctrl_o(1), "Graph 1", plot, first),
        ("a click in the plot", click_plot("Graph 1"), "Graph 1", None, first),
        ("Ctrl+O and Enter, a second window", ctrl_o(2), "Graph 2", plot, first),
        ("Ctrl+F6", menu("ctrl+F6"), "Graph 1", first, second),
        ("Ctrl+Shift+F6", menu("ctrl+shift+F6"), "Graph 2", first, second),
        ("Window > 1", menu("alt+w", "1"), "Graph 1", second, ("check box", "CH003")),
        ("File > Close of the window in front", close_front, "Graph 2", second, ("check box", "CH003")),
    )
    for road, body, window, stop, tab in roads:
        heard = heard_in_graphs(body)
        active = subprocess.run(["xdotool", "getactivewindow", "getwindowname"], capture_output=True, text=True,
                                check=False).stdout.strip()
        print("%s: the window system's active window is %r" % (road, active), flush=True)
        last = heard[-1] if heard else None
        # A click on the stop that has the keyboard already moves nothing.
        check(stop is None or last is not None and last[0] == window and last[1] == stop[0] and last[2].startswith(stop[1]),
              "%s: the keyboard was not heard on %s in %s: %s" % (road, stop, window, heard))
        tabbed = heard_in_graphs(lambda: keys("Tab"))
        check(tabbed and tabbed[-1] == (window, tab[0], tab[1]),
              "%s: Tab in %s did not go on to %s: %s" % (road, window, tab, tabbed))
        walk_program.save(out, "road-%s" % re.sub(r"[^a-z0-9]+", "-", road.lower()).strip("-"), frame)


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
        graph_keyboard_at_once(app, frame, sys.argv[4], out)
        ctrl_f4_in_the_plot(app, frame)
    print("%d checks failed" % len(walk_program.failures) if walk_program.failures else "all checks passed")
    return 1 if walk_program.failures else 0


if __name__ == "__main__":
    sys.exit(main())
