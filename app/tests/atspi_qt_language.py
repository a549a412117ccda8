#!/usr/bin/python3
"""Reads the buttons of Qt's own file dialog in the running program over the accessibility bus, as
a screen reader's user on a German desktop hears them: File > Open is opened with the keys, and its
buttons must be Qt's German words ("Öffnen", "Abbrechen"), not the English ones. The dialog's tree
goes to the artefact folder. Exits 1 when a check fails, 2 when the program is not on the bus.

  atspi_qt_language.py PID ARTEFACT_FOLDER NAME
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi_program as ap  # noqa: E402
import atspi_tree  # noqa: E402


def buttons_of(dialog):
    return [a.name or "" for a in ap.walk(dialog) if ap.role(a) == "push button"]


def main():
    pid, out, name = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    ap.pyatspi.setTimeout(5000, 20000)
    ap.register(ap.FOCUS_EVENT)
    app = ap.wait_for(lambda: ap.program(pid), 30)
    if app is None:
        print("the program is not on the accessibility bus")
        return 2
    frame = ap.wait_for(lambda: ap.top_window(app, "frame", "Vantrel"), 30)
    if not ap.check(frame is not None, "the main window is not read"):
        return 1
    if not ap.check(ap.wait_for(lambda: ap.mapped("Vantrel"), 30) is not None, "the main window was not mapped"):
        return 1
    ap.placed(frame, "Vantrel")
    # The menu is worked with the keys once the main window has them; a start on a busy machine
    # may take the first keys before its window is active, so the walk is made again once.
    dialog = None
    told = len(ap.failures)
    for _ in range(2):
        subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Vantrel$", "windowactivate", "--sync"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        ap.wait_for(lambda: True if frame.getState().contains(ap.pyatspi.STATE_ACTIVE) else None, 10)
        if ap.invoke_menu(app, ("File", "Open")):
            dialog = ap.wait_for(lambda: (ap.dialogs_shown(app) or [None])[0], 30)
        if dialog is not None:
            del ap.failures[told:]  # a first walk that missed is no fault of the dialog
            break
        ap.keys("Escape")
    if not ap.check(dialog is not None, "File > Open shows no dialog"):
        for i in range(app.childCount):
            w = app.getChildAtIndex(i)
            print("window: %s %r showing=%s" % (ap.role(w), w.name, ap.showing(w)))
        return 1
    # The buttons are read once the dialog has laid them out.
    names = ap.wait_for(lambda: [n for n in buttons_of(dialog) if n] or None, 10) or []
    lines = []
    atspi_tree.dump(dialog, 0, lines)
    with open(os.path.join(out, "open-dialog-%s.txt" % name.replace("=", "-")), "w", encoding="utf-8") as tree:
        tree.write("\n".join(lines) + "\n")
    print("buttons of %r: %s" % (dialog.name, names), flush=True)
    words = [n.replace("&", "") for n in names]
    ap.check("Abbrechen" in words, "the file dialog's Cancel is not German: %s" % names)
    ap.check("Öffnen" in words, "the file dialog's Open is not German: %s" % names)
    ap.check("Cancel" not in words and "Open" not in words,
             "the file dialog keeps English buttons: %s" % names)
    ap.keys("Escape")
    return 1 if ap.failures else 0


if __name__ == "__main__":
    sys.exit(main())
