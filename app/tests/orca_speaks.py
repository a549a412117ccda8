#!/usr/bin/python3
"""Works the running program with keys while Orca reads it, and checks what Orca speaks, read from
Orca's debug file (each utterance on a "SPEECH OUTPUT: '...'" line, written as Orca hands it to
its speech server):

  1. a menu opened by Alt+letter stays open under the reader: Alt+F speaks the File menu's first
     item and Down the next; Alt+F, O runs File > Open..., heard as the Open dialog;
  2. the graph window opened from it has the keyboard at once, heard on its plot;
  3. a trace at the cursors, after a click in the plot sets them: Down speaks the first trace with
     its value at cursor A;
  4. a legend toggle: Tab speaks the first legend item as a checked check box, Space as not
     checked, Space again as checked;
  5. a sheet cell: Window > Sheet speaks the table and its first row's time; Down the next row,
     Right the value cell beside the time, with its column's title;
  6. the automatic import's folder table (File > Automatic import > Setting, two folders): Tab
     speaks its first row whole, the folder and each switch with its state; Down the second row
     so; Right along it speaks a cell with its column's title, a switch with its state;
  7. the Control window (Window > Cursor control): Ctrl+End, one quick chord, speaks the last
     channel's row, Ctrl+Home the first's, End the row's last cell with its column's title;
  8. switches, fields and the legend as they are heard (a block of their own): Down and Up in the
     legend walk its entries, heard each as a check box; Save graph as and Append Mark, opened by
     their menu letters, speak their filled field by its label first ("Title"), whatever text it
     holds; in the folder table Space on a switch speaks its new state once, each way ("Subfolder
     not checked", "Subfolder checked").
  9. progress windows back to back (between the legend and the sheet): To Text[Trend] (Alt+C, R,
     Enter) is heard "Conversion finished", a print (Ctrl+P, Enter) "Printing finished" with where
     its pages went; after each, with the window system's news that the hidden progress window has
     the keyboard sent late on purpose (x_focus_event.py), the main window is the active one and
     Space is heard on the legend item, never on the hidden window's Cancel.
  0. before them, the Navigation tree: Down to the instrument's node speaks it collapsed, Right
     unfolds it, heard "expanded", Right again goes to its first list, heard; Left goes back to
     the node, heard, and Left again folds it, heard "collapsed".
     Then a tree key a second after a step that changed the node's kind (the instrument's node
     to its Tag list, the search form switched on) reaches Orca within half a second by Orca's
     own stamps, and is spoken.

How long each key took to be spoken (from the key to the line in Orca's debug file) goes to
ARTEFACT_FOLDER/orca-delays.txt, the tree's Down beside the other keys.

Each line is waited for with a generous limit. What Orca spoke goes to ARTEFACT_FOLDER/orca-spoke.txt.
Prints FAIL lines and exits 1 when a check fails, 2 when the program is not on the bus.

  orca_speaks.py PID ARTEFACT_FOLDER IMPORT_FOLDER ORCA_DEBUG_FILE ORCA_PID [SECOND_FOLDER]
"""
import os
import re
import subprocess
import sys
import time

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi_program as walk_program  # noqa: E402
from atspi_program import check, find, wait_for  # noqa: E402

# Orca answers each key after it has read the object that took the focus, which over the bus takes
# seconds on a busy machine: each line is waited for this long at most.
LIMIT = float(os.environ.get("VT_ORCA_LIMIT", "30"))
UTTERANCE = re.compile(r"SPEECH OUTPUT: '(.*)'\s*\{")
NUMBER = r"-?\d+(\.\d+)?"
TIME = r"\d{4}/\d\d/\d\d \d\d:\d\d:\d\d"


class Orca:
    """What Orca has spoken so far, from its debug file; heard() waits for a line past a mark.
    The debug file is read from where the last read ended: at Orca's level of information it
    grows by megabytes, and reading it whole each time made the waits themselves slow."""

    def __init__(self, debug_file, pid):
        self.debug_file = debug_file
        self.pid = pid
        self.mark = 0
        self.lines = []
        self.read_to = 0
        self.rest = ""
        # Each key's time from its press to its line (what, seconds), for orca-delays.txt.
        self.delays = []
        self.pressed = None

    def spoken(self):
        try:
            with open(self.debug_file, errors="replace") as f:
                f.seek(self.read_to)
                text = self.rest + f.read()
                self.read_to = f.tell()
        except OSError:
            return list(self.lines)
        whole, _, self.rest = text.rpartition("\n")
        self.lines += [m.group(1) for m in (UTTERANCE.search(line) for line in whole.split("\n")) if m]
        return list(self.lines)

    def press(self, *names):
        """Presses the keys, the last one timed until the next line heard."""
        keys(*names)
        self.pressed = time.time()

    def running(self):
        try:
            os.kill(self.pid, 0)
            return True
        except OSError:
            return False

    def since_mark(self):
        return self.spoken()[self.mark:]

    def set_mark(self):
        self.mark = len(self.spoken())

    def heard(self, pattern, what, limit=LIMIT):
        """Waits for a line past the mark matching pattern (whole); moves the mark past it."""
        wanted = re.compile(pattern)
        end = time.time() + limit
        while True:
            lines = self.spoken()
            for i in range(self.mark, len(lines)):
                if wanted.fullmatch(lines[i]):
                    self.mark = i + 1
                    if self.pressed is not None:
                        self.delays.append((what, time.time() - self.pressed))
                        self.pressed = None
                    return lines[i]
            if time.time() > end or not self.running():
                check(False, "%s: Orca did not speak %r within %g s%s; it spoke %s" %
                      (what, pattern, limit, "" if self.running() else " (Orca has ended)", lines[self.mark:]))
                return None
            time.sleep(0.1)


def keys(*names):
    """Presses the keys; a user of a reader presses the next key after hearing the last one's
    answer, and so do the checks (a key pressed while the reader still works on the last may reach
    the program late, after the ones behind it)."""
    for name in names:
        subprocess.run(["xdotool", "key", name], check=False)


def alt_and(orca, letter, what):
    """Alt+letter as a reader's user presses it: Alt held down, the letter pressed once the reader
    has echoed Alt, then Alt let go. Pressed at once, the letter can open a menu before the reader
    has taken in Alt's press, and a reader standing on a window (Orca, just started, stands on the
    main window) reads the window's keyboard focus as it echoes the key: it takes the menu's item
    for its place without a word."""
    subprocess.run(["xdotool", "keydown", "alt"], check=False)
    heard = orca.heard(r"left alt ", what)
    if heard is not None:
        keys(letter)
    subprocess.run(["xdotool", "keyup", "alt"], check=False)
    return heard


def menu_by_its_letter(orca):
    """Alt+F opens File and keeps it open: its first item spoken, Down speaks the second."""
    orca.set_mark()
    opened = None
    if alt_and(orca, "f", "Alt+F") is not None:
        opened = orca.heard(r"Open\.\.\.", "Alt+F")
    if opened is not None:
        orca.press("Down")
        orca.heard(r"Manual import\.", "Down in the File menu opened by Alt+F")
    # Escape closes the menu and leaves the keyboard on the menu bar's File.
    keys("Escape")
    orca.heard(r"File\.", "Escape in the File menu")


def open_by_the_menu(orca, app, path):
    """Alt+F, O runs File > Open...: the Open dialog spoken; the path typed and Enter open the
    graph window, which has the keyboard at once on its plot."""
    orca.set_mark()
    if alt_and(orca, "f", "Alt+F from the menu bar") is None or \
            orca.heard(r"Open\.\.\.", "Alt+F from the menu bar") is None:
        return None
    keys("o")
    if orca.heard(r"Open dialog\.", "Alt+F, O") is None:
        return None
    subprocess.run(["xdotool", "type", "--delay", "20", path], check=False)
    orca.set_mark()
    keys("Return")
    orca.heard(r"Group 1, %s - %s image\." % (TIME, TIME), "the graph window opened by File > Open")
    return wait_for(lambda: find(app, "frame", "Graph 1"), 10)


def trace_at_cursor_a(orca, graph):
    """A click in the plot sets both cursors there; Down speaks the first trace with its value at
    cursor A (and B)."""
    plot = find(graph, "image", startswith="Group 1, ")
    if not check(plot is not None, "the graph window shows no plot"):
        return
    walk_program.click(plot)
    orca.set_mark()
    orca.press("Down")
    orca.heard(r"CH001, A (%s( \S+)?|off the scale), B .* label\." % NUMBER, "Down on the plot after a click")


def legend_toggle(orca):
    """Tab from the trace: the first legend item, a checked check box; Space unchecks and checks it."""
    orca.set_mark()
    keys("Tab")
    orca.heard(r"CH001 check box checked\.", "Tab to the legend")
    keys("space")
    orca.heard(r"not checked", "Space on the legend item")
    keys("space")
    orca.heard(r"checked", "Space again on the legend item")


def sheet_cells(orca):
    """Window > Sheet: the table spoken with its first row; Down the next row's time, Right the
    value cell of that row."""
    orca.set_mark()
    if alt_and(orca, "w", "Alt+W") is not None:
        orca.heard(r"Graph\.", "Alt+W")
    keys("s")
    orca.heard(r"table with \d+ rows \d+ columns", "Window > Sheet")
    first = orca.heard(r"(%s)\." % TIME, "the sheet's first cell")
    orca.press("Down")
    second = orca.heard(r"(%s)\." % TIME, "Down in the sheet")
    check(first is None or second is None or second > first,
          "Down in the sheet spoke %r after %r, not a later row" % (second, first))
    orca.heard(r"%s\." % NUMBER, "the value cells of the row reached by Down")
    orca.set_mark()
    keys("Right")
    orca.heard(r"CH001 \[V\] column header %s\." % NUMBER, "Right in the sheet")


def navigation_tree(orca, app):
    """The Navigation tree: Home, then Down to the imported instrument's node, spoken collapsed;
    Right unfolds it, spoken expanded; Right again goes to its first list, and Left back to the
    node; Left again folds it, spoken collapsed. Each Down in the tree is timed."""
    frame = walk_program.top_window(app, "frame", "Vantrel")
    tree = find(frame, "tree", "Navigation") if frame is not None else None
    if not check(tree is not None, "the main window shows no Navigation tree"):
        return
    instrument = wait_for(lambda: next((c for c in walk_program.walk(tree) if walk_program.role(c) == "table cell"
                                        and (c.name or "").startswith("OR1")), None), 30)
    if not check(instrument is not None, "the imported instrument is not in the Navigation tree"):
        return
    name = re.escape(instrument.name.strip())
    # Below the nodes: the tree takes the focus; Home goes to its first node.
    left, top, right, bottom = walk_program.extents(tree)
    # The tree may have the keyboard already (the main window gives it the keyboard as it opens, and
    # Orca may have spoken it before this step): the click is waited for on the tree itself.
    subprocess.run(["xdotool", "mousemove", str((left + right) // 2), str(bottom - 8), "click", "1"], check=False)

    def has_keyboard():
        focused = tree.getState().contains(pyatspi.STATE_FOCUSED) or any(
            c.getState().contains(pyatspi.STATE_FOCUSED) for c in walk_program.walk(tree))
        return True if focused else None

    if not check(wait_for(has_keyboard, 30) is not None, "a click in the Navigation tree did not give it the keyboard"):
        return
    # Home on the first node, heard or not (it may stand there already): the walk starts once the
    # tree tells the keyboard there.
    keys("Home")

    def on_first():
        first = next((c for c in walk_program.walk(tree) if walk_program.role(c) == "table cell"), None)
        return True if first is not None and first.getState().contains(pyatspi.STATE_FOCUSED) else None

    if not check(wait_for(on_first, 10) is not None, "Home in the Navigation tree did not go to its first node"):
        return
    def focused_name():
        cell = next((c for c in walk_program.walk(tree) if walk_program.role(c) == "table cell"
                     and c.getState().contains(pyatspi.STATE_FOCUSED)), None)
        return (cell.name or "").strip() if cell is not None else None

    # Each Down is heard by the node it reached, as the bus tells it: a line Orca speaks late for
    # the key before (the click's or Home's arrival, on a loaded machine) is no answer to this one.
    line = None
    for _ in range(10):
        was = focused_name()
        orca.set_mark()
        orca.press("Down")
        reached = wait_for(lambda: (lambda now: now if now and now != was else None)(focused_name()), 10)
        if reached is None:
            break
        line = orca.heard(r"%s.*" % re.escape(reached), "Down in the Navigation tree")
        if line is None or re.fullmatch(r"%s.*collapsed.*" % name, line):
            break
    if line is None or not check(re.fullmatch(r"%s.*collapsed.*" % name, line) is not None,
                                 "Down in the Navigation tree did not reach the instrument %s" % name):
        return
    orca.set_mark()
    orca.press("Right")
    orca.heard(r"(%s.*)?expanded.*" % name, "Right on the collapsed instrument")
    orca.set_mark()
    orca.press("Right")
    orca.heard(r"Tag.*", "Right on the expanded instrument")
    orca.set_mark()
    orca.press("Left")
    orca.heard(r"%s.*expanded.*" % name, "Left on the instrument's first list")
    orca.set_mark()
    orca.press("Left")
    orca.heard(r"(%s.*)?collapsed.*" % name, "Left on the expanded instrument")


# ---- Ctrl+End in the Control window, as a fast hand presses it ----------------------------------


def control_window_keys(orca):
    """Window > Cursor control: the Control window takes the keyboard on its table. Ctrl+End, typed
    as one quick chord (Ctrl let go at once), speaks the last channel's row, Ctrl+Home the first's,
    End the row's last cell with its column's title: the key's own Ctrl counts, however soon the
    hand lets go of it."""
    orca.set_mark()
    if alt_and(orca, "w", "Alt+W for the Control window") is None or \
            orca.heard(r"Graph\.", "Alt+W for the Control window") is None:
        return
    keys("u")
    if orca.heard(r"Channel number\.", "Window > Cursor control") is None:
        return
    orca.set_mark()
    orca.press("ctrl+End")
    last = orca.heard(r"CH(\d+) \[V\]", "Ctrl+End in the Control window")
    check(last is None or last != "CH001 [V]", "Ctrl+End in the Control window stayed on the first channel")
    orca.set_mark()
    orca.press("ctrl+Home")
    orca.heard(r"CH001 \[V\]", "Ctrl+Home in the Control window")
    orca.set_mark()
    orca.press("End")
    orca.heard(r"Value B-A column header .*", "End in the Control window")
    keys("Escape")


# ---- A tree key one second after a step that changed the node's kind -------------------------

# Orca's debug file stamps the lines of its work with the time of day: a key's press is the stamped
# line after "PROCESS ATSPI_KEY_PRESSED_EVENT: 'NAME'", the reader's taking the node the key reached
# its "Changing locusOfFocus ... to [table cell | NODE", and the answer spoken the last stamped line
# before the answer's "SPEECH OUTPUT".
STAMP = re.compile(r"^(\d\d):(\d\d):(\d\d\.\d+) - ")


def stamp_of(line):
    m = STAMP.match(line)
    return int(m.group(1)) * 3600 + int(m.group(2)) * 60 + float(m.group(3)) if m else None


def orca_delays(debug_file, key, node, answer):
    """Seconds from Orca's taking the last press of key to its taking node as the place of the
    focus, and to its speaking answer, by Orca's own stamps; None for what the file does not tell."""
    try:
        with open(debug_file, errors="replace") as f:
            lines = f.read().split("\n")
    except OSError:
        return None, None
    press = next((i for i in range(len(lines) - 1, -1, -1) if "KEY_PRESSED_EVENT: '%s'" % key in lines[i]), None)
    if press is None:
        return None, None
    pressed = next((stamp_of(line) for line in lines[press:] if stamp_of(line) is not None), None)
    focus = spoken = last = None
    for line in lines[press:]:
        stamp = stamp_of(line)
        if stamp is not None:
            last = stamp
        if focus is None and "Changing locusOfFocus" in line and ("to [table cell | %s" % node) in line:
            focus = stamp
        m = UTTERANCE.search(line)
        if m and m.group(1) == answer:
            spoken = last
            break
    if pressed is None:
        return None, None
    return (focus - pressed if focus is not None else None), (spoken - pressed if spoken is not None else None)


def changes_taken(debug_file, start, answer):
    """The enabled state changes Orca took in from the offset start of its debug file up to its
    speaking answer."""
    try:
        with open(debug_file, errors="replace") as f:
            f.seek(start)
            lines = f.read().split("\n")
    except OSError:
        return -1
    taken = 0
    for line in lines:
        if re.search(r"OBJECT EVENT: object:state-changed:(enabled|sensitive) ", line):
            taken += 1
        m = UTTERANCE.search(line)
        if m and m.group(1) == answer:
            break
    return taken


def instrument_name(app):
    """The imported instrument's node name, as the Navigation tree shows it."""
    frame = walk_program.top_window(app, "frame", "Vantrel")
    tree = find(frame, "tree", "Navigation") if frame is not None else None
    cell = next((c for c in walk_program.walk(tree) if walk_program.role(c) == "table cell"
                 and (c.name or "").startswith("OR1")), None) if tree is not None else None
    return (cell.name or "").strip() if cell is not None else "OR1"


def tree_key_after_kind_change(orca, name):
    """On the instrument's node (no list; the search form off): Right unfolds it, Right goes to its
    Tag list (the form on); a second later Left goes back to the node (the form off again). Orca
    takes the node within half a second of the key by its own stamps (VT_ORCA_KIND_LIMIT to change
    it): the form switched by the step before left no backlog of events between the key and the
    tree's answer. How long the answer then took to be spoken goes to orca-delays.txt."""
    orca.set_mark()
    orca.press("Right")
    if orca.heard(r".*expanded.*", "Right on the collapsed instrument (kind change walk)") is None:
        return
    orca.set_mark()
    try:
        start = os.path.getsize(orca.debug_file)
    except OSError:
        start = 0
    orca.press("Right")
    if orca.heard(r"Tag.*", "Right onto the instrument's Tag list") is None:
        return
    time.sleep(1)  # the user's pause after the step that changed the kind
    orca.set_mark()
    orca.press("Left")
    line = orca.heard(r"%s.*expanded.*" % re.escape(name), "Left from the Tag list, a second after its step")
    if line is not None:
        limit = float(os.environ.get("VT_ORCA_KIND_LIMIT", "0.5"))
        focus, spoken = orca_delays(orca.debug_file, "Left", name, line)
        orca.delays.append(("Left a second after a kind change: Orca on the node, by its stamps",
                            focus if focus is not None else -1))
        orca.delays.append(("Left a second after a kind change: spoken, by Orca's stamps",
                            spoken if spoken is not None else -1))
        # What Orca took in from the step onto the Tag list to its answer to Left: the search
        # form's switch is told on the form alone, not as a change of each box's enabled state.
        switched = changes_taken(orca.debug_file, start, line)
        print("Orca took in %d changes of enabled state from the kind change to the answer to Left" % switched)
        check(switched <= 4, "Orca took in %d changes of enabled state between a step that changed the "
                             "node's kind and the next key's answer" % switched)
        check(focus is not None and focus <= limit,
              "Left a second after a kind change reached Orca %s s after it took the key, more than %g s" %
              ("?" if focus is None else "%.2f" % focus, limit))
    orca.set_mark()
    orca.press("Left")
    orca.heard(r".*collapsed.*", "Left on the expanded instrument (kind change walk)")


def import_folder_table(orca, folders):
    """File > Automatic import > Setting: Tab into the folder table speaks its first row whole,
    Down the second; Right along the second row speaks each cell with its column's title."""
    orca.set_mark()
    if alt_and(orca, "f", "Alt+F for the import setting") is None or \
            orca.heard(r"Open\.\.\.", "Alt+F for the import setting") is None:
        return
    keys("a")
    orca.heard(r"Folder specification\.\.\.", "File > Automatic import")
    keys("s")
    orca.heard(r"Automatic import folder setting dialog\.?.*", "File > Automatic import > Setting")
    orca.set_mark()
    keys("Tab")
    # A row read whole: the folder, and each switch with its state.
    orca.heard(r"Folder %s\." % re.escape(folders[0]), "Tab into the folder table")
    orca.heard(r"Subfolder not checked\.", "the first folder's row read")
    orca.set_mark()
    keys("Down")
    orca.heard(r"Yes not checked\.", "Down in the folder table")
    orca.heard(r"Folder %s\." % re.escape(folders[1]), "Down in the folder table")
    orca.heard(r"Subfolder checked\.", "Down in the folder table")
    orca.set_mark()
    keys("Right")
    orca.heard(r"Yes column header Yes not checked\.", "Right in the folder table")
    orca.set_mark()
    keys("Right", "Right")
    orca.heard(r"Subfolder column header Subfolder checked\.", "Right onto the Subfolder switch")
    switch_flips(orca)
    orca.set_mark()
    keys("Left")
    orca.heard(r"Folder column header Folder %s\." % re.escape(folders[1]), "Left onto the folder")
    keys("Escape")


# ---- switches heard as they flip, fields heard by their labels, the legend walked as a list ----


def legend_as_a_list(orca):
    """The legend is read as a list: Down from its first item speaks the next one, Up the first again."""
    orca.set_mark()
    orca.press("Down")
    orca.heard(r"CH00[2-9] check box (not )?checked\.", "Down in the legend")
    orca.set_mark()
    orca.press("Up")
    orca.heard(r"CH001 check box checked\.", "Up in the legend")


def fields_by_their_labels(orca):
    """Save graph as (Alt+F, S) and Append Mark (Alt+E, M) open with the keyboard in a filled field,
    and Tab round their controls comes back to it: the field is spoken by its label first, then the
    text it holds, each time. Every other stop Tab reaches is spoken with its role; the field heard
    by its text alone ends in "selected" (its text is all selected) without its label before."""
    for menu, letter, dialog, label in (("f", "s", "Save graph as", "Graph name"),
                                        ("e", "m", "Append Mark", "Title")):
        orca.set_mark()
        if alt_and(orca, menu, "Alt+%s for %s" % (menu.upper(), dialog)) is None:
            return
        keys(letter)
        if orca.heard(r"%s dialog\..*" % dialog, "%s opened" % dialog) is None:
            return
        stop = None
        for _ in range(10):
            orca.set_mark()
            orca.press("Tab")
            # After the key's echo: the field by its label, another stop by its role, or the
            # field's text heard alone, selected.
            if orca.heard(r"tab ", "Tab in %s" % dialog) is None:
                return
            roles = r"\b(push button|radio button|check box|combo box|page tab)\b"
            stop = orca.heard(r"(%s\b.*)|(.*%s.*)|(.*\bselected\.?)" % (label, roles), "Tab in %s" % dialog)
            if stop is None or not re.search(roles, stop):
                break
        check(stop is not None and stop.startswith(label),
              "Tab in %s reached its field heard as %r, not by its label %s first" % (dialog, stop, label))
        # Closed by the window manager's key (Escape in a field only ends its edit), heard back in
        # the window it was opened from.
        orca.set_mark()
        keys("alt+F4")
        orca.heard(r"Vantrel frame\..*|.*\b(check box|image)\b.*", "Alt+F4 on %s" % dialog)


def switch_flips(orca):
    """On the folder table's Subfolder switch (checked): Space speaks "Subfolder not checked", Space
    again "Subfolder checked"; the first flip is spoken once, before the second."""
    start = len(orca.spoken())
    for now in ("not checked", "checked"):
        orca.set_mark()
        orca.press("space")
        orca.heard(r".*\bSubfolder %s\.?" % now, "Space on the Subfolder switch")
    said = [line for line in orca.spoken()[start:] if "Subfolder not checked" in line]
    check(len(said) == 1, "the Subfolder switch's first flip was not spoken once: %s" % said)


# ---- Progress windows: the keyboard after each one, and a print's end told ----------------------

HERE = os.path.dirname(os.path.abspath(__file__))
CONVERTING = "Converting"


def late_focus_news(title):
    """The window system's news, come late, that the hidden window named title has the keyboard:
    a FocusIn sent to each X window of that name, mapped or not (x_focus_event.py)."""
    found = subprocess.run(["xdotool", "search", "--name", title], capture_output=True, text=True, check=False)
    for window in found.stdout.split():
        subprocess.run([sys.executable, os.path.join(HERE, "x_focus_event.py"), window], check=False)


def active_window(app):
    """The name of the program's window the bus tells active, or None."""
    try:
        for i in range(app.childCount):
            window = app.getChildAtIndex(i)
            if window is not None and window.getState().contains(pyatspi.STATE_ACTIVE):
                return window.name or ""
    except Exception:
        pass
    return None


def keyboard_back(orca, app, what):
    """After a progress window has gone, and the window system's late news that it has the keyboard,
    the main window holding the graph window is the active one, and the keyboard is back on the
    legend item it was on: Space is heard unchecking it and Space again checking it (on the hidden
    window, Space would press its Cancel, or nothing)."""
    late_focus_news(CONVERTING)
    active = wait_for(lambda: (lambda name: name if name == "Vantrel" else None)(active_window(app)), 10)
    check(active is not None, "%s: the keyboard is in %r, not the main window" % (what, active_window(app)))
    orca.set_mark()
    orca.press("space")
    orca.heard(r"(CH001 check box )?not checked.*", "Space on the legend item after " + what)
    orca.set_mark()
    orca.press("space")
    orca.heard(r"(CH001 check box )?checked.*", "Space again on the legend item after " + what)


def progress_windows(orca, app, rounds=4):
    """Conversions and prints back to back, each with its progress window: To Text[Trend] (Alt+C,
    R, Enter) is told as "Conversion finished", a print (Ctrl+P, Enter) as "Printing finished"
    with where its pages went. After each, with the window system's news that the hidden progress
    window has the keyboard come late on purpose, the keyboard is in the graph window."""
    for n in range(rounds):
        orca.set_mark()
        if alt_and(orca, "c", "Alt+C, round %d" % n) is None or \
                orca.heard(r"To Excel\[Trend\].*", "Alt+C, round %d" % n) is None:
            return
        keys("r")
        orca.heard(r"To Text\[Trend\].*", "Convert > To Text[Trend], round %d" % n)
        orca.set_mark()
        keys("Return")
        if orca.heard(r"(notification )?Conversion finished: \d+ files? written.*", "To Text[Trend]'s end, round %d" % n) is None:
            return
        keyboard_back(orca, app, "the conversion of round %d" % n)
        if walk_program.failures:
            return
        orca.set_mark()
        walk_program.press("ctrl+p")
        orca.heard(r"Print.*", "Ctrl+P, round %d" % n)
        orca.set_mark()
        keys("Return")
        # The file of the last round is there: asked whether to replace it, Yes.
        line = orca.heard(r"((notification )?Printing finished: \d+ pages? printed.*|alert Print\.)",
                          "the print's end, round %d" % n)
        if line == "alert Print.":
            keys("y")
            line = orca.heard(r"(notification )?Printing finished: \d+ pages? printed.*", "the print's end, round %d" % n)
        if line is None:
            return
        keyboard_back(orca, app, "the print of round %d" % n)
        if walk_program.failures:
            return


def main():
    pid, out, folder = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    orca = Orca(sys.argv[4], int(sys.argv[5]))
    pyatspi.setTimeout(5000, 20000)
    app = wait_for(lambda: walk_program.program(pid), 30)
    if app is None:
        print("process %d is not on the accessibility bus" % pid, file=sys.stderr)
        return 2
    try:
        # Orca says so once it has started, and then reads the window that has the keyboard.
        if orca.heard(r"Screen reader on\.", "Orca's start", 60) is not None and \
                orca.heard(r"Vantrel frame\.", "the main window under Orca") is not None:
            navigation_tree(orca, app)
            if not walk_program.failures:
                tree_key_after_kind_change(orca, instrument_name(app))
            if not walk_program.failures:
                menu_by_its_letter(orca)
            files = sorted(f for f in os.listdir(folder) if not f.startswith("."))
            graph = open_by_the_menu(orca, app, os.path.join(folder, files[0])) if not walk_program.failures else None
            if check(graph is not None, "File > Open by Alt+F, O opened no graph window"):
                # Each step starts where the last left the keyboard: after a failure the rest
                # would only wait out their limits.
                steps = [lambda: trace_at_cursor_a(orca, graph), lambda: legend_toggle(orca),
                         lambda: sheet_cells(orca)]
                # Progress windows back to back (their own block), then the legend walked as a list
                # and the fields heard by their labels.
                steps[2:2] = [lambda: progress_windows(orca, app), lambda: legend_as_a_list(orca),
                              lambda: fields_by_their_labels(orca)]
                if len(sys.argv) > 6:
                    steps.append(lambda: import_folder_table(orca, [folder, sys.argv[6]]))
                steps.append(lambda: control_window_keys(orca))
                for step in steps:
                    if walk_program.failures:
                        break
                    step()
    finally:
        with open(os.path.join(out, "orca-spoke.txt"), "w") as f:
            f.write("\n".join(orca.spoken()) + "\n")
        with open(os.path.join(out, "orca-delays.txt"), "w") as f:
            f.write("".join("%.2f s  %s\n" % (seconds, what) for what, seconds in orca.delays))
    print("%d checks failed" % len(walk_program.failures) if walk_program.failures else "all checks passed")
    return 1 if walk_program.failures else 0


if __name__ == "__main__":
    sys.exit(main())
