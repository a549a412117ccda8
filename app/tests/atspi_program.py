#!/usr/bin/python3
"""Works the running program as a screen reader's user does, over the desktop's accessibility bus
(pyatspi) with the keys and clicks of the virtual X server (xdotool), and checks what is read:

  1. the main window: the Navigation tree, the report list, the search boxes and drop-downs named
     by their labels (not by their choice), each drop-down reading its choice as its text with its
     list of items as its child, the choice selected, and a new choice read and announced; Tab
     between a date box's sections heard naming the section; the
     tool buttons named without their shortcut and each name once in its bar;
  2. a graph window opened from the report list, heard taking the keyboard on its plot by name
     (nothing heard on the way unnamed): the plot a graphic named with its group and the
     shown time range, with the traces as its children, each telling its values at the cursors
     (after a click in the plot, both there) and never a value not shown, the legend a list, the
     axes the texts they draw (the time axis's title and division, each Y axis's title, each
     after its axis), a Y axis's buttons read while the pointer is over it; its
     cursor control window: a table, both cursor times read, its step buttons named, opened
     over neither the plot nor the Search form's "Save the cond."; Tab in the graph window is
     announced as a focus event of its tabs, plot or legend items; the legend by axis reads each
     axis heading as a check box, named by its axis as the strip reads it, checked, that its
     action toggles with its channels (heard, and read so); a menu item's
     action that opens a modal dialog (File > Print Settings) is answered at once, the dialog
     then opens, and after Escape the focus is heard back on the control that had it; F6 takes
     the keyboard round the main window's panes and the tool windows shown and back to the plot,
     Shift+F6 the other way, each step heard on a named control; its sheet (Window > Sheet, chosen
     in a tool window, which leaves the keyboard in the sheet): a table whose cells, found by row and column, read the
     row's time and the channel's value;
  3. the Automatic import folder setting dialog opened from the menu: every control a user can
     act on has a role and a name, the drop-down is named by its label, the folders are a table,
     no password field; Tab is announced as a focus event of the control it reaches; a check box
     toggled and Cancel pressed through their actions do what a click does;
  4. every modal dialog the menus open (Print Settings, Print Setup, General Display Settings,
     Management area information, DST setting, the trend and file conversions, Open, Save graph as,
     the message box of a damaged file, the Search form's Save the cond.), opened with the keys: each control
     named by what it is for, of the role it works as, drawn inside the dialog; Tab reaches each
     in reading order; Escape closes it and the control that had the focus before it opened
     has it again, heard taking it (not its window alone), and Tab goes on in its window.
     A digit typed on the field To Text[Trend] opens on goes into the field's editor at once,
     heard as the field.

The trees read and the screens go to the artefact folder. Prints FAIL lines and exits 1 when a
check fails, 2 when the program is not on the bus.

  atspi_program.py PID ARTEFACT_FOLDER SETTINGS_FILE IMPORT_FOLDER
"""
import os
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi_tree  # noqa: E402

CONTROL_ROLES = {"push button", "check box", "radio button", "combo box", "text", "page tab", "spin button",
                 "toggle button", "menu item", "password text"}
FOCUS_EVENT = "object:state-changed:focused"
NAME_EVENT = "object:property-change:accessible-name"
NUMBER = r"-?\d+(\.\d+)?"
# A trace's values at the cursors, with its unit: "A 1.25 V, B 2.50 V"; a value off the trace's
# scale, which the plot does not show, is said to be so.
OFF_SCALE = "off the scale"
AT_CURSOR = r"(%s( \S+)?|%s)" % (NUMBER, OFF_SCALE)
VALUES = re.compile(r"^A %s, B %s$" % (AT_CURSOR, AT_CURSOR))
# The same of the cursors the plot draws: a cursor outside its shown range is read nowhere.
SHOWN_VALUES = re.compile(r"^(A %s(, B %s)?|B %s)?$" % (AT_CURSOR, AT_CURSOR, AT_CURSOR))
TIME = r"\d{4}/\d\d/\d\d \d\d:\d\d:\d\d"

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL: " + what, flush=True)
    return ok


def pump(seconds):
    """Lets the bus deliver its events for a while."""
    context = GLib.MainContext.default()
    end = time.time() + seconds
    while time.time() < end:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def drain():
    """Delivers the events already come, without waiting for more."""
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def wait_for(find, seconds=20, every=0.1):
    """Waits until find() gives something (not None), asked every so often; returns it, or None
    when nothing came within seconds. What events fill is asked often: asking costs nothing."""
    end = time.time() + seconds
    while time.time() < end:
        found = find()
        if found is not None:
            return found
        pump(every)
    return None


def heard_more(heard, before, seconds=5, role_of=lambda h: h[0]):
    """Waits until heard (a list the focus listener fills) holds more than before, its last a
    control's focus (role_of tells an entry's role); False when not within seconds."""
    return wait_for(lambda: True if len(heard) > before and role_of(heard[-1]) not in WINDOW_ROLES else None,
                    seconds, 0.02) is not None


def held_still(read, seconds=10, apart=0.3):
    """Waits until read() gives the same answer (not None) twice, apart seconds apart: a window the
    window manager is still framing and placing moves between the two. Returns that answer, or
    None when it never held within seconds."""
    end = time.time() + seconds
    last = read()
    while time.time() < end:
        pump(apart)
        now = read()
        if now is not None and now == last:
            return now
        last = now
    return None


# The events listened to, each kind registered with the bus once for the whole walk: the program
# sends an event only to a listener it has learnt of, which it does a while after the
# registration, and one registered anew for each step had to wait that out each time. The
# handlers of the step under way are called in turn.
_handlers = {}
# Every kind the walk listens to, registered as it starts: the program has learnt of them all long
# before the first step listens (it goes on sending a kind once a listener asked for it).
KINDS = (FOCUS_EVENT, NAME_EVENT, "object:state-changed:checked", "object:text-selection-changed",
         "object:selection-changed", "object:value-changed", "object:property-change:accessible-value",
         "object:state-changed:showing")


def register(kind):
    if kind in _handlers:
        return False
    _handlers[kind] = []

    def dispatch(event):
        for h in list(_handlers[kind]):
            h(event)

    pyatspi.Registry.registerEventListener(dispatch, kind)
    return True


def listen(kind, handler):
    if register(kind):
        pump(0.5)  # a kind not registered as the walk started: the program learns of it
    drain()  # what it sent before is not this step's
    _handlers[kind].append(handler)


def unlisten(kind, handler):
    _handlers[kind].remove(handler)


def heard_until(heard, done, seconds=10):
    """Waits until done(heard) holds (heard: a list the listeners fill), then until no more is heard
    for a moment: a step's last events come together. False when done never held within seconds."""
    if wait_for(lambda: True if done(heard) else None, seconds, 0.02) is None:
        return False
    held_still(lambda: len(heard), 5, 0.3)
    return True


def a_control_last(heard):
    """Whether the last focus heard is a control's, not a window's alone."""
    return bool(heard) and heard[-1][0] not in WINDOW_ROLES


def role(acc):
    try:
        return acc.getRoleName()
    except Exception:
        return ""


def showing(acc):
    try:
        return acc.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def walk(acc, depth=0):
    """The showing objects below acc (acc included), depth first."""
    if acc is None or depth > 30:
        return
    yield acc
    try:
        count = acc.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = acc.getChildAtIndex(i)
        except Exception:
            continue
        if child is not None and showing(child):
            yield from walk(child, depth + 1)


def find(acc, wanted_role, name=None, startswith=None):
    for a in walk(acc):
        if role(a) != wanted_role:
            continue
        if name is not None and a.name != name:
            continue
        if startswith is not None and not (a.name or "").startswith(startswith):
            continue
        return a
    return None


actions = atspi_tree.actions_of


def act(acc, name):
    action = acc.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == name:
            return action.doAction(i)
    return False


def acts_or_edits(acc):
    if role(acc) in CONTROL_ROLES:
        return True
    # Taking the focus alone makes no control.
    return any(a not in ("SetFocus", "") for a in actions(acc))


def check_controls(top, where):
    """Every showing control below top has a role and a name; none is a password field."""
    controls = 0
    for a in walk(top):
        if not acts_or_edits(a):
            continue
        controls += 1
        name = a.name or ""
        check(role(a) not in ("", "unknown"), "%s: a control without a role (%s)" % (where, name))
        check(name.strip() != "", "%s: an unnamed %s" % (where, role(a)))
        check(role(a) != "password text", "%s: a password field %s" % (where, name))
    check(controls > 0, "%s: no control read" % where)


# The screen's pixels per pixel the bus tells: under a scale factor the program may tell its
# objects' places unscaled while the X server (and xdotool) counts the screen's own pixels.
# Measured once the main window is mapped, from its width both ways.
screen_scale = 1.0


def measure_scale(frame):
    global screen_scale
    told = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).width
    rect = frame_rect("^Vantrel$", with_frame=False)
    if told > 0 and rect is not None:
        ratio = (rect[2] - rect[0]) / told
        screen_scale = ratio if abs(ratio - 1.0) > 0.05 else 1.0
    print("the bus tells places at %.2f screen pixels each" % screen_scale, flush=True)


def extents(acc):
    """acc's place on the X screen: (left, top, right, bottom) in the screen's pixels."""
    e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    k = screen_scale
    return int(e.x * k), int(e.y * k), int((e.x + e.width) * k), int((e.y + e.height) * k)


def centre(acc):
    left, top, right, bottom = extents(acc)
    return (left + right) // 2, (top + bottom) // 2


def click(acc, times=1):
    x, y = centre(acc)
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "--repeat", str(times), "--delay", "100", "1"],
                   check=False)
    pump(0.5)


def press(name):
    """Presses one key; a combination with Ctrl holds Ctrl down around the key as a hand does (the
    program asks whether Ctrl is down when it takes the key, after xdotool's own combination may
    have let go of it). The caller waits for what the key does."""
    if name.startswith("ctrl+"):
        subprocess.run(["xdotool", "keydown", "ctrl"], check=False)
        pump(0.1)
        subprocess.run(["xdotool", "key", name[len("ctrl+"):]], check=False)
        pump(0.3)
        subprocess.run(["xdotool", "keyup", "ctrl"], check=False)
    else:
        subprocess.run(["xdotool", "key", name], check=False)


def keys(*names):
    """Presses each key, giving the program a moment for each before the next, as a hand does.
    The moment is no wait for what a key does: a caller that checks it waits for that state
    (wait_for, heard_until, focus_heard); one that checks nothing after the keys (a menu's letter
    after its Alt key, Escape that leaves a step) needs no more."""
    for name in names:
        press(name)
        pump(0.4)


def save(out, name, acc):
    lines = []
    atspi_tree.dump(acc, 0, lines)
    with open(os.path.join(out, name + ".txt"), "w") as f:
        f.write("\n".join(lines) + "\n")
    picture = os.path.join(out, name + ".png")
    subprocess.run(["import", "-silent", "-window", "root", "png:" + picture], check=False)
    return lines


def program(pid):
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def top_window(app, wanted_role, name):
    for i in range(app.childCount):
        w = app.getChildAtIndex(i)
        if w is not None and role(w) == wanted_role and w.name == name and showing(w):
            return w
    return None


def placed(window, title):
    """Waits until the top-level window (its title, for the X server) is mapped by the window
    manager and its place on the screen holds still, framed and placed; False when not within the
    limit."""
    if wait_for(lambda: mapped("^%s$" % re.escape(title)), 15) is None:
        return False

    def place():
        try:
            return extents(window)
        except Exception:
            return None

    return held_still(place) is not None


def mapped(title):
    """Whether the X server shows a window of the title (Qt reports a window shown before the
    window manager has mapped it)."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                            title if title.startswith("^") else "^%s$" % title],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    return True if found.returncode == 0 else None


def screen_size():
    found = subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True, text=True, check=False)
    width, height = (int(v) for v in found.stdout.split())
    return width, height


def frame_rect(title, with_frame=True):
    """The shown window of the title (a regular expression) on the X screen with its window
    manager's frame (or without): (left, top, right, bottom); None when none is shown."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title], capture_output=True, text=True,
                           check=False)
    ids = found.stdout.split()
    if not ids:
        return None
    # The client area's place on the screen (xwininfo's; xdotool adds the frame's offset again).
    info = subprocess.run(["xwininfo", "-id", ids[-1]], capture_output=True, text=True, check=False).stdout
    g = {}
    for line in info.splitlines():
        if ":" in line:
            key, _, value = line.strip().partition(":")
            g[key.strip()] = value.strip()
    x, y = int(g["Absolute upper-left X"]), int(g["Absolute upper-left Y"])
    w, h = int(g["Width"]), int(g["Height"])
    frame_extents = subprocess.run(["xprop", "-id", ids[-1], "_NET_FRAME_EXTENTS"], capture_output=True,
                                   text=True, check=False).stdout
    left = right = top = bottom = 0
    if "=" in frame_extents and with_frame:
        left, right, top, bottom = (int(v) for v in frame_extents.split("=")[1].split(","))
    return x - left, y - top, x + w + right, y + h + bottom


def overlap(a, b):
    """Whether two (left, top, right, bottom) rectangles share a pixel."""
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def on_screen(rect, what):
    """The window, frame and all, wholly on the screen: at a scale that is not whole too, where the
    program places its windows in its own pixels and the window manager's frame is counted in the
    screen's."""
    width, height = screen_size()
    return check(rect is not None and rect[0] >= 0 and rect[1] >= 0 and rect[2] <= width and rect[3] <= height,
                 "%s reaches out of the %dx%d screen: %s" % (what, width, height, rect))


def main_window(app, out):
    frame = wait_for(lambda: top_window(app, "frame", "Vantrel"))
    if not check(frame is not None, "the main window is not on the bus"):
        return None
    if not check(wait_for(lambda: mapped("Vantrel"), 30) is not None, "the main window was not mapped"):
        return None
    placed(frame, "Vantrel")
    save(out, "main-window", frame)
    # Frame, menus, bars and status bar all on the screen (placed again once the window manager
    # framed it: wait for that).
    wait_for(lambda: True if frame_rect("^Vantrel$") and frame_rect("^Vantrel$")[3] <= screen_size()[1] else None, 5)
    measure_scale(frame)
    on_screen(frame_rect("^Vantrel$"), "the main window")
    # The status bar is whole: inside the main window, its bottom on the screen.
    bar = next((a for a in walk(frame) if role(a) == "status bar"), None)
    window = frame_rect("^Vantrel$")
    if check(bar is not None, "the main window shows no status bar") and window is not None:
        left, top, right, bottom = extents(bar)
        check(bottom - top > 4 and window[0] <= left and right <= window[2] + 1 and bottom <= window[3] + 1 and
              bottom <= screen_size()[1],
              "the status bar %s is not whole in the main window %s" % ((left, top, right, bottom), window))
    check_controls(frame, "main window")
    check(find(frame, "tree", "Navigation") is not None, "no tree named Navigation")
    search = find(frame, "frame", "Search")
    check(search is not None and any(role(a) in ("tree", "table") and a.name for a in walk(search)),
          "no named report list in the Search pane")
    check(find(frame, "text", "String to be searched") is not None,
          "the search string box is not named by its label")
    combos = [a.name for a in walk(frame) if role(a) == "combo box"]
    for name, value in (("Time", "No"), ("String to be searched, search kind", "Tag name")):
        check(name in combos, "no drop-down named %r (drop-downs read as %s)" % (name, combos))
        combo = find(frame, "combo box", name)
        if combo is not None:
            check_choice(combo, value)
    for bar in (a for a in walk(frame) if role(a) == "tool bar"):
        names = [b.name for b in walk(bar) if role(b) == "push button"]
        check(names, "tool bar %s: no buttons" % bar.name)
        for name in names:
            check(name and "\t" not in name and "&" not in name and "Ctrl+" not in name,
                  "tool bar %s: button read as %r" % (bar.name, name))
        for name in set(names):
            check(names.count(name) == 1, "tool bar %s: %r read %d times" % (bar.name, name, names.count(name)))
    return frame


def check_choice(combo, value):
    """The drop-down reads the choice it shows as its text, and its popup list is its child with
    the items, the choice selected among them (as a reader reads a combo box's value)."""
    told = atspi_tree.value_of(combo)
    if value is not None:
        check(told == value, "the drop-down %s reads %r, not the %r it shows" % (combo.name, told, value))
    items, selected = [], []
    if combo.childCount == 1 and role(combo.getChildAtIndex(0)) == "list":
        listed = combo.getChildAtIndex(0)
        for i in range(listed.childCount):
            item = listed.getChildAtIndex(i)
            items.append(item.name)
            if item.getState().contains(pyatspi.STATE_SELECTED):
                selected.append(item.name)
    check(len(items) > 1 and selected == [told],
          "the drop-down %s lists %s with %s selected, reading %r" % (combo.name, items, selected, told))
    return told


SECTIONS = ("year", "month", "day", "hour", "minute", "second")


def date_sections(box):
    """A date box clicked on its first digits takes the keyboard in its first section; Tab moves it
    to the next section, which is heard: the box's name changes to name the section, and its text
    selection to the section's digits."""
    left, top, right, bottom = extents(box)
    subprocess.run(["xdotool", "mousemove", str(left + 6), str((top + bottom) // 2), "click", "1"], check=False)
    wait_for(lambda: True if box.getState().contains(pyatspi.STATE_FOCUSED) else None, 10)
    heard = []

    def on_event(event):
        try:
            if role(event.source) == "spin button":
                heard.append((event.type, event.source.name or ""))
        except Exception:
            pass

    kinds = ("object:property-change:accessible-name", "object:text-selection-changed")
    for kind in kinds:
        listen(kind, on_event)
    press("Tab")
    heard_until(heard, lambda h: {t.rsplit(":", 1)[-1] for t, _ in h} >= {"accessible-name", "text-selection-changed"})
    for kind in kinds:
        unlisten(kind, on_event)
    named = [n for t, n in heard if t.startswith("object:property-change:accessible-name")]
    check(any(n.rsplit(", ", 1)[-1] in SECTIONS for n in named) or
          any((box.name or "").endswith(", " + s) for s in SECTIONS),
          "Tab between the sections of the date box %r was not heard naming the section: %s" % (box.name, heard))
    check(any(t.startswith("object:text-selection-changed") for t, _ in heard),
          "Tab between the sections of the date box %r was not heard selecting the section: %s" % (box.name, heard))
    keys("Escape")


def selected_node(tree):
    """The tree's selected node, read as (node, its name and place among its siblings), or None."""
    for c in walk(tree):
        try:
            if role(c) == "table cell" and c.getState().contains(pyatspi.STATE_SELECTED):
                return c, (c.name or "", c.getIndexInParent())
        except Exception:
            pass
    return None


def select_in_tree(tree, wanted, limit=15):
    """Moves the tree's selection down with the arrow key to the first node whose name is wanted.
    Each Down goes once the last one's move is read: keys sent at a pace ran past the node on a
    loaded machine. A Down that moves nothing (the last node) ends the search."""
    for _ in range(limit):
        current = selected_node(tree)
        if current is not None and wanted((current[0].name or "").strip()):
            return current[0]
        was = current[1] if current is not None else None
        press("Down")
        if wait_for(lambda: True if (selected_node(tree) or (None, was))[1] != was else None, 10) is None:
            break
    return None


def open_file_list(frame):
    """Selects the instrument's File node with the keyboard; the report list then lists the files.
    (A click on a node may start its renaming a moment later.)"""
    tree = find(frame, "tree", "Navigation")
    instrument = wait_for(lambda: next((c for c in walk(tree) if role(c) == "table cell" and
                                        (c.name or "").startswith("AX1")), None))
    if not check(instrument is not None, "the imported instrument is not in the Navigation tree"):
        return False
    left, top, right, bottom = extents(tree)
    # Below the nodes: the tree takes the focus.
    subprocess.run(["xdotool", "mousemove", str((left + right) // 2), str(bottom - 8), "click", "1"], check=False)
    keys("Home")
    # The walk down starts once Home has selected the first node.
    first = next((c for c in walk(tree) if role(c) == "table cell"), None)
    if first is not None:
        wait_for(lambda: True if first.getState().contains(pyatspi.STATE_SELECTED) else None, 10)
    if not check(select_in_tree(tree, lambda n: n.startswith("AX1")) is not None,
                 "the arrow keys do not reach the instrument"):
        return False
    keys("Right")  # opens it
    files = wait_for(lambda: next((c for c in walk(tree) if role(c) == "table cell" and
                                   (c.name or "").strip() == "File"), None), 10)
    if not check(files is not None, "the instrument shows no File node"):
        return False
    return check(select_in_tree(tree, lambda n: n == "File") is not None, "the arrow keys do not reach File")


def search_boxes(frame, out):
    """With a time condition chosen the date and time boxes show, each named by the row's label and
    its place in the row."""
    search = find(frame, "frame", "Search")
    time_condition = next((a for a in walk(search) if role(a) == "combo box" and
                           a.getState().contains(pyatspi.STATE_SENSITIVE)), None)
    if not check(time_condition is not None, "the Search pane shows no drop-down"):
        return
    # With the File node chosen the search kind shows File Name.
    kind = find(search, "combo box", "String to be searched, search kind")
    if check(kind is not None, "the Search pane shows no search kind drop-down"):
        check_choice(kind, "File Name")
    before = atspi_tree.value_of(time_condition)
    changes = []

    def on_change(event):
        try:
            if event.source.name == time_condition.name:
                changes.append(event.type)
        except Exception:
            pass

    # A reader listens to these (the bridge sends a combo box's change only to such a listener).
    kinds = ("object:selection-changed", "object:value-changed", "object:property-change:accessible-value")
    for kind in kinds:
        listen(kind, on_change)
    click(time_condition)  # its list opens
    keys("Down")
    press("Return")
    heard_until(changes, lambda c: "object:selection-changed" in c)
    for kind in kinds:
        unlisten(kind, on_change)
    # The new choice is read, and was announced as the drop-down's selection changed.
    after = check_choice(time_condition, None)
    check(after and after != before, "after a new choice the time drop-down reads %r (before %r)" % (after, before))
    check("object:selection-changed" in changes,
          "the new choice of the time drop-down was not announced as its selection changed: %s" % changes)
    boxes = wait_for(lambda: [a for a in walk(search) if role(a) == "spin button"] or None, 5)
    save(out, "main-window-time-condition", frame)
    if check(boxes is not None and len(boxes) == 4, "choosing a time condition showed no four date and time boxes"):
        names = [box.name for box in boxes]
        check(all(n.startswith("Time, ") for n in names) and len(set(names)) == 4,
              "the date and time boxes are not told apart after their label Time: %s" % names)
        date_sections(boxes[0])
    click(time_condition)
    keys("Up", "Return")
    # The report list's rows are clicked next: its list closed and the first choice back first.
    wait_for(lambda: True if atspi_tree.value_of(time_condition) == before else None, 10)
    # Enter in the form searches, the keyboard staying in it: what was found is told once.
    box = find(search, "text", "String to be searched")
    if check(box is not None, "the Search pane shows no search string box"):
        click(box)
        told = announced(lambda: press("Return"))
        check(len(told) == 1 and re.match(r"^File: \d+ Items$", told[0]),
              "Enter in the search form was not told once with what it found: %s" % told)


def open_row(frame, row):
    """Opens the report list's row in a graph window with a double click where the list shows it.
    The first start's panes leave the list room for its rows at every scale; were it squeezed to
    none, that fails, and the list's lower edge is dragged down as a user would, to go on."""
    search = find(frame, "frame", "Search")
    listed = next((a for a in walk(search) if role(a) in ("tree", "table") and a.name), None)
    shown = listed is not None and row is not None
    if shown:
        left, top, right, bottom = extents(listed)
        r = extents(row)
        h = r[3] - r[1]
        # Whole in the list, below its header row and above its horizontal bar (each about a row).
        shown = left <= (r[0] + r[2]) // 2 < right and r[1] >= top + h * 4 // 5 and r[3] <= bottom - h // 2
    if shown:
        click(row, times=2)
        return
    check(False, "the report list shows no row at the first start: %s in %s" %
          (extents(row) if row is not None else None, extents(listed) if listed is not None else None))
    left, top, right, bottom = extents(listed)
    h = extents(row)[3] - extents(row)[1]
    x = (left + right) // 2
    for step in (["mousemove", str(x), str(bottom + 5)], ["mousedown", "1"], ["mousemove", str(x), str(bottom + 5 + h)],
                 ["mousemove", str(x), str(bottom + 5 + h * 5)], ["mouseup", "1"]):
        subprocess.run(["xdotool"] + step, check=False)
        pump(0.3)
    pump(1)
    left, top, right, bottom = extents(listed)
    r = extents(row)
    if check(r[1] >= top + h * 4 // 5 and r[3] <= bottom - h // 2,
             "the report list still shows no row after its edge was dragged: %s in %s" % (r, (left, top, right,
                                                                                            bottom))):
        click(row, times=2)


def graph_window(app, frame, out):
    if not open_file_list(frame):
        return
    search_boxes(frame, out)
    row = wait_for(lambda: find(frame, "table cell", startswith="000001."), 10)
    if not check(row is not None, "the report list does not list the imported file"):
        return
    main_dialogs(app, frame, row, out)
    # The window opened is heard taking the keyboard on its plot, by name; nothing heard on the
    # way names nothing (its bare view did).
    def open_graph():
        open_row(frame, row)
        wait_for(lambda: find(frame, "frame", "Graph 1"), 15)

    opened = focus_heard(body=open_graph, until=lambda h: bool(h) and h[-1][0] == "image")
    graph = wait_for(lambda: find(frame, "frame", "Graph 1"), 15)
    if not check(graph is not None, "no graph window opened"):
        save(out, "no-graph-window", frame)
        return
    check(opened and all(n for r, n in opened) and opened[-1][0] == "image" and
          opened[-1][1].startswith("Group 1, "),
          "the graph window opened was not heard taking the keyboard on its plot: %s" % opened)
    held_still(lambda: extents(graph))
    save(out, "graph-window", graph)
    check_controls(graph, "graph window")
    check(find(graph, "page tab", "Group 1") is not None, "the graph window shows no page tab Group 1")
    # The axes read what they draw: the time axis its title with its unit and the time per
    # division, the Y axes their titles (the channel, beside the four traces named so) and their
    # scale values, each after the axis it belongs to ("Y-Axis 1, CH001[V]", "Y-Axis 1, 40").
    texts = [a.name or "" for a in walk(graph) if role(a) == "label"]
    check(any(re.match(r"^Time \[.+\]$", t) for t in texts) and any(t.endswith("/div") for t in texts),
          "the time axis reads neither its title nor its division: %s" % texts)
    check(len([t for t in texts if re.match(r"^Y-Axis \d+, CH00", t)]) >= 4 and
          len([t for t in texts if re.match(r"^Y-Axis \d+, %s$" % NUMBER, t)]) >= 2,
          "the Y axes read no titles or no scale values after their axes: %s" % texts)
    axis_buttons(graph, out)
    plot = find(graph, "image", startswith="Group 1, ")
    if check(plot is not None, "no graphic named with its group"):
        check(" - " in plot.name and plot.name.count("/") >= 4, "the plot's name holds no time range: %s" % plot.name)
        traces = [plot.getChildAtIndex(i) for i in range(plot.childCount)]
        check(len(traces) == 4 and all(t.name.startswith("CH00") for t in traces),
              "the plot's children are not its four traces: %s" % [t.name for t in traces])
        # A file's display opens with its cursors at both ends of the data: each trace tells its
        # values at those the plot draws, the ones in its shown range; with no cursor set it would
        # say so, and claim no value either way.
        told = [t.description for t in traces]
        check(all(d == "no cursor" or SHOWN_VALUES.match(d) for d in told) and not any("OVER" in d for d in told),
              "before a click in the plot the traces read: %s" % told)
        shown = re.findall(TIME, plot.name)
        for letter, at in re.findall(r"([AB]) (%s)" % TIME, plot.description):
            check(len(shown) == 2 and shown[0] <= at <= shown[1],
                  "the plot reads cursor %s at %s, outside its shown range %s" % (letter, at, shown))
    legend = find(graph, "list", "Legend")
    if check(legend is not None, "the legend is no list"):
        items = [legend.getChildAtIndex(i) for i in range(legend.childCount)]
        check(len(items) == 4 and all(role(i) == "check box" and i.name for i in items),
              "the legend's channels are not its check boxes")
        # An item toggles as a click on its box: its trace leaves the plot, and comes back.
        # The items the legend shows toggle: all four in a window of room enough; a small window's
        # legend scrolls, and an item out of its view has no box to click.
        toggling = [i for i in items if "Toggle" in actions(i)]
        # An item scrolled out of the legend's view is neither showing nor visible; one in it is both.
        for i in items:
            states = i.getState()
            drawn = "Toggle" in actions(i)
            check(states.contains(pyatspi.STATE_SHOWING) == drawn and states.contains(pyatspi.STATE_VISIBLE) == drawn,
                  "the legend item %s reads as %s" % (i.name, "hidden though drawn" if drawn else "shown though out of view"))
        if check(len(toggling) >= (2 if screen_scale > 1 else 4), "the legend's items do not toggle"):
            for shown in (False, True):
                act(find(graph, "list", "Legend").getChildAtIndex(1), "Toggle")

                def toggled():
                    listed = find(graph, "list", "Legend")
                    shown_plot = find(graph, "image", startswith="Group 1, ")
                    if listed is None or shown_plot is None or listed.childCount < 2:
                        return None
                    done = listed.getChildAtIndex(1).getState().contains(pyatspi.STATE_CHECKED) == shown and \
                        shown_plot.childCount == (4 if shown else 3)
                    return True if done else None

                wait_for(toggled, 10)
                item = find(graph, "list", "Legend").getChildAtIndex(1)
                plot = find(graph, "image", startswith="Group 1, ")
                check(item.getState().contains(pyatspi.STATE_CHECKED) == shown and plot is not None and
                      plot.childCount == (4 if shown else 3),
                      "the toggled legend item does not %s its trace" % ("show" if shown else "hide"))
    # A click in the plot sets both cursors there: each trace then tells its values at them.
    plot = find(graph, "image", startswith="Group 1, ")
    if check(plot is not None, "the plot is gone after the legend's toggles"):
        click(plot)

        def told_at_cursors():
            shown_plot = find(graph, "image", startswith="Group 1, ")
            if shown_plot is None:
                return None
            descriptions = [shown_plot.getChildAtIndex(i).description for i in range(shown_plot.childCount)]
            return True if descriptions and all(VALUES.match(d) for d in descriptions) else None

        wait_for(told_at_cursors, 10)
        plot = find(graph, "image", startswith="Group 1, ")
        traces = [plot.getChildAtIndex(i) for i in range(plot.childCount)]
        told = [t.description for t in traces]
        save(out, "graph-window-cursor", graph)
        check(traces and all(VALUES.match(d) and d.split(", B ")[0][2:] == d.split(", B ")[1] for d in told),
              "after a click in the plot the traces do not tell their values at the cursors: %s" % told)
        # The imported file's second and fourth channels lie below their 0 to 1000 scales at the
        # click: the plot draws no value box for them, and they say so; the others read values.
        # (On a scaled screen the window is too small for its full scales, so which traces lie off
        # them depends on the room it has.)
        off = [t.name.split(",")[0] for t in traces if OFF_SCALE in t.description]
        check(screen_scale != 1.0 or off == ["CH002", "CH004"],
              "the traces off their scales at the cursors are %s: %s" % (off, told))
    cursor_control(app, graph, out)
    graph_keyboard(graph, out)
    axis_legend(app, graph, out)
    menus_read_by_their_words(app)
    menu_action_answers_at_once(app, graph)
    graph_dialogs(app, graph, out)
    typing_on_the_first_field(app, graph, out)
    window_keys(graph, out)
    sheet(app, frame, out)


def window_of(acc):
    """The name of the top-level window that holds acc ("" when it cannot be told)."""
    try:
        for _ in range(64):
            parent = acc.parent
            if parent is None or role(parent) == "application":
                return acc.name or ""
            acc = parent
    except Exception:
        pass
    return ""


def focus_heard(tabs=0, then=(), body=None, windows=None, until=a_control_last):
    """What is announced taking the focus, (role, name) of each focus event: while body runs (when
    given), then as Tab is pressed tabs times and the keys named in then. windows (a list), when
    given, gets the name of the window of each event heard, in the same order. Each key goes once
    the last one was heard taking the focus somewhere; the last is waited for until until(heard)
    holds (by default: a control heard, not a window alone), then until nothing more comes."""
    heard = []

    def on_focus(event):
        try:
            if event.detail1 == 1:
                heard.append((role(event.source), event.source.name or ""))
                if windows is not None:
                    windows.append(window_of(event.source))
        except Exception:
            pass

    listen(FOCUS_EVENT, on_focus)
    pressed = ("Tab",) * tabs + tuple(then)
    if body is not None:
        body()
        if not pressed:
            heard_until(heard, until)
    for i, name in enumerate(pressed):
        before = len(heard)
        press(name)
        if i + 1 < len(pressed):
            # Events come in order: one late is still heard before the next key's.
            heard_more(heard, before)
        else:
            heard_until(heard, lambda h: len(h) > before and until(h))
    unlisten(FOCUS_EVENT, on_focus)
    return heard


def announced(body):
    """The texts announced while body runs (a notification heard showing, as a reader speaks it),
    waited for until one is heard, then until no more comes."""
    def told(h):
        return h[0] == "notification" and h[2] == 1

    return [n for r, n, d in states_heard("showing", body, lambda heard: any(told(h) for h in heard))
            if told((r, n, d))]


def graph_keyboard(graph, out):
    """After a click in the graph window, Tab reaches its tabs, plot and legend items, each
    announced as focused."""
    click(find(graph, "page tab", "Group 1"))
    heard = focus_heard(6)  # once round: the plot, four legend items, the tab again
    with open(os.path.join(out, "graph-window-focus.txt"), "w") as f:
        f.write("\n".join("%s | %s" % h for h in heard) + "\n")
    reached = {r for r, n in heard if n}
    check({"page tab", "image", "check box"} <= reached,
          "Tab in the graph window did not announce its tabs, plot and legend items: %s" % heard)
    save(out, "graph-window-keyboard", graph)
    # On the plot the arrows reach its traces, each heard taking the focus by its channel and its
    # values at the cursors; Up from the first goes back to the plot.
    heard = focus_heard(1, then=("Down", "Down", "Up", "Up"))
    with open(os.path.join(out, "graph-window-traces.txt"), "w") as f:
        f.write("\n".join("%s | %s" % h for h in heard) + "\n")
    traces = [n for r, n in heard if r == "label"]
    trace = re.compile(r"^CH00\d, A %s, B %s$" % (AT_CURSOR, AT_CURSOR))
    check(len(traces) == 3 and all(trace.match(n) for n in traces) and traces[0] == traces[2] and
          traces[0].startswith("CH001, ") and traces[1].startswith("CH002, ") and
          heard and heard[0][0] == "image" and heard[-1][0] == "image",
          "the arrows on the plot were not heard reaching its traces with their values: %s" % heard)
    # Tab on to the first legend item: Space switches its trace, heard as its check box's change,
    # the focus staying on it.
    focus_heard(1)
    for checked in (0, 1):
        changed = states_heard("checked", lambda: press("space"))
        focus = focused_control(graph)
        check(any(r == "check box" and n.startswith("CH001") and d == checked for r, n, d in changed) and
              focus is not None and focus[0] == "check box" and focus[1].startswith("CH001"),
              "Space on the legend item was not heard as its check box %s: %s" %
              ("checked" if checked else "unchecked", changed))


def states_heard(kind, body, until=bool):
    """The (role, name, detail) of each state change of the kind announced while body runs (waited
    for until one is heard, or until until(heard) holds)."""
    heard = []

    def on_state(event):
        try:
            heard.append((role(event.source), event.source.name or "", event.detail1))
        except Exception:
            pass

    listen("object:state-changed:" + kind, on_state)
    body()
    heard_until(heard, until)
    unlisten("object:state-changed:" + kind, on_state)
    return heard


def axis_buttons(graph, out):
    """The pointer over a Y axis brings up its buttons above it: read as push buttons named by what
    a press does to which axis ("Labels off, Y-Axis 1", "Reset scale, Y-Axis 1") while they are
    drawn, the reset pressed through its action; with the pointer gone none is read."""
    scale = None
    for a in walk(graph):
        if role(a) == "label" and re.match(r"^Y-Axis \d+, %s$" % NUMBER, a.name or ""):
            scale = a
            break
    if not check(scale is not None, "no Y axis scale value to point at"):
        return
    number = re.match(r"^Y-Axis (\d+), ", scale.name).group(1)
    # The value pointed at is the topmost, drawn beside the axis's top end: the buttons stand above it.
    x, y = centre(scale)
    subprocess.run(["xdotool", "mousemove", str(x), str(y)], check=False)

    def buttons():
        return [a for a in walk(graph) if role(a) == "push button" and (a.name or "").endswith(", Y-Axis " + number)]

    shown = wait_for(lambda: buttons() or None, 5) or []
    save(out, "graph-window-axis-hover", graph)
    names = [b.name for b in shown]
    check(names == ["Labels off, Y-Axis " + number, "Reset scale, Y-Axis " + number],
          "the pointer over Y axis %s brought up the buttons %s" % (number, names))
    for b in shown:
        check("Press" in actions(b) and extents(b)[3] <= y,
              "the button %r is not read pressable above the axis's scale" % b.name)
    reset = find(graph, "push button", "Reset scale, Y-Axis " + number)
    if reset is not None:
        act(reset, "Press")
        held_still(lambda: tuple(b.name for b in buttons()))
        check(find(graph, "push button", "Reset scale, Y-Axis " + number) is not None,
              "the axis's buttons went with a press of its reset")
    plot = find(graph, "image", startswith="Group 1, ")
    if plot is not None:
        x, y = centre(plot)
        subprocess.run(["xdotool", "mousemove", str(x), str(y)], check=False)
        wait_for(lambda: None if buttons() else True, 10)
        check(not buttons(), "with the pointer gone the axis's buttons are still read: %s" %
              [b.name for b in buttons()])


def menus_open(app):
    """How many menus of the program are open."""
    return sum(1 for a in walk(app) if role(a) in ("menu", "popup menu") and showing(a))


def close_menus(app, most=3):
    """Escape until no menu is open, each once the last one's menu has closed: a key sent at a
    pace could reach the window behind once the menu it was for had closed late."""
    for _ in range(most):
        before = menus_open(app)
        if before == 0:
            return
        press("Escape")
        wait_for(lambda: True if menus_open(app) < before else None, 10)


def heading_box(acc):
    """Whether acc is an axis heading's check box in the legend: one that folds the channels under
    it (a channel's item is a check box too)."""
    return role(acc) == "check box" and acc.getState().contains(pyatspi.STATE_EXPANDABLE)


def axis_legend(app, graph, out):
    """View > Display mode > Y-Axis groups the legend's channels under their axes' headings. The
    first heading reads before its channels as a checked check box named as drawn (its unit in
    brackets, or the channels under it where it has none), expandable and expanded; toggled by its
    action it is heard and read unchecked, its channels' items with it and their traces leave the
    plot, and toggled again all come back."""
    keys("alt+v")
    mode = wait_for(lambda: find(app, "menu item", "Display mode"), 5)
    if not check(mode is not None and "ShowMenu" in actions(mode), "View menu: no item Display mode"):
        keys("Escape")
        return
    act(mode, "ShowMenu")
    by_axis = wait_for(lambda: find(mode, "menu item", "Y-Axis"), 5)
    if not check(by_axis is not None, "View > Display mode: no item Y-Axis"):
        keys("Escape", "Escape")
        return
    act(by_axis, "Press")
    pump(0.5)
    # The menus opened through their items' actions may stay open: closed as a user does.
    close_menus(app)

    def headed():
        listed = find(graph, "list", "Legend")
        return listed if listed is not None and listed.childCount and heading_box(listed.getChildAtIndex(0)) \
            else None

    legend = wait_for(headed, 10)
    save(out, "graph-window-axis-legend", graph)
    if not check(legend is not None, "View > Display mode > Y-Axis showed no axis heading in the legend"):
        return

    def heading_and_items():
        """The first heading's check box and the items of the channels it heads."""
        listed = find(graph, "list", "Legend")
        children = [listed.getChildAtIndex(i) for i in range(listed.childCount)]
        items = []
        for c in children[1:]:
            if heading_box(c):
                break
            if role(c) == "check box":
                items.append(c)
        return children[0], items

    def traces():
        plot = find(graph, "image", startswith="Group 1, ")
        return plot.childCount if plot is not None else -1

    heading, items = heading_and_items()
    names = [i.name for i in items]
    # Named by the axis it heads, numbered as the strip's axes read, then its label ("[V]", its
    # value as drawn) or, without a unit, the channels under it.
    named = re.match(r"^(Y-Axis \d+), (.+)$", heading.name or "")
    check(items and named and (re.match(r"^\[[^\]]+\]$", named.group(2)) or named.group(2).startswith(names[0])),
          "the axis heading reads %r over the items %s" % (heading.name, names))
    if named:
        texts = [a.name or "" for a in walk(graph) if role(a) == "label"]
        check(any(t.startswith(named.group(1) + ", ") for t in texts),
              "the axis heading %r names an axis the strip does not read: %s" % (heading.name, texts))
    states = heading.getState()
    check(states.contains(pyatspi.STATE_CHECKED) and states.contains(pyatspi.STATE_EXPANDABLE) and
          states.contains(pyatspi.STATE_EXPANDED) and "Toggle" in actions(heading),
          "the axis heading %r does not read as a checked, expanded check box to toggle (actions %s)" %
          (heading.name, actions(heading)))
    before = traces()
    for checked in (False, True):
        heard = states_heard("checked", lambda: act(heading_and_items()[0], "Toggle"))
        heading, items = heading_and_items()
        check(heading.getState().contains(pyatspi.STATE_CHECKED) == checked and
              all(i.getState().contains(pyatspi.STATE_CHECKED) == checked for i in items),
              "the axis heading toggled by its action does not read %s with its items" %
              ("checked" if checked else "unchecked"))
        check(("check box", heading.name, int(checked)) in heard,
              "the axis heading's toggle was not heard: %s" % heard)
        check(traces() == (before if checked else before - len(items)),
              "the axis heading toggled by its action leaves %d traces of %d" % (traces(), before))
    click(find(graph, "page tab", "Group 1"))  # the graph window takes the keyboard again


def menus_read_by_their_words(app):
    """Each menu of the graph window's menu bar, opened with its key: every item is named by its
    words alone (the key its menu shows after them is no part of the name), and an item that
    shows a key gives it as its key binding (File > Print ... gives Ctrl+P)."""
    bindings = {}
    for title, key in MENU_KEYS.items():
        keys(key)
        items = wait_for(lambda: [a for a in walk(app) if role(a) == "menu item"] or None, 5) or []
        check(items, "menu %s: no item read" % title)
        for item in items:
            name = item.name or ""
            check("\t" not in name and "&" not in name,
                  "menu %s: the item %r is named with its key or mnemonic" % (title, name))
            try:
                action = item.queryAction()
                bindings[name] = action.getKeyBinding(0) if action.nActions else ""
            except Exception:
                pass
        keys("Escape", "Escape")
        # The next menu's items are read once this one's have gone.
        wait_for(lambda: None if any(role(a) == "menu item" for a in walk(app)) else True, 10)
    check(bindings.get("Print ...") == "Ctrl+P",
          "File > Print ... gives the key binding %r, not Ctrl+P" % bindings.get("Print ..."))


def menu_action_answers_at_once(app, graph):
    """File > Print Settings invoked through its menu item's action: the call returns before the
    modal dialog it opens is closed, and the dialog opens; Escape closes it, and the focus comes
    back to the graph window's control that had it, as after the dialog opened with the keys."""
    had = focused_control(graph)
    keys("alt+f")
    item = wait_for(lambda: next((a for a in walk(app) if role(a) == "menu item" and
                                  (a.name or "").startswith("Print Settings")), None), 5)
    if not check(item is not None, "File menu: no item Print Settings"):
        keys("Escape")
        return
    start = time.time()
    try:
        act(item, "Press")
        answered = time.time() - start
    except Exception as e:  # the bus gave up waiting
        answered = None
        print("the action was not answered: %s" % e, flush=True)
    dialog = wait_for(lambda: top_window(app, "dialog", "Print Settings"), 10)
    check(answered is not None and answered < 2,
          "the menu item's action was answered after %s s, not at once" % answered)
    if check(dialog is not None, "Print Settings did not open from its menu item's action"):
        placed(dialog, "Print Settings")
        escape_closes(app, "Print Settings", graph, "File > Print Settings by its action", had)


TOOL_WINDOWS = ("Control[", "Statistics")


def window_keys(graph, out):
    """F6 takes the keyboard from the graph window (whose Tab stays inside it) to each pane of the
    main window and each tool window shown, and round to the control of the graph window it left,
    heard there again; Shift+F6 goes the other way. Each step is heard on a named control; in a
    tool window, on a cell of its table (not the bare window). It ends in a tool window when one
    is shown, so that Window > Sheet is chosen there."""
    click(find(graph, "page tab", "Group 1"))
    start = wait_for(lambda: focused_control(graph), 10)
    steps, where = [], []
    for _ in range(8):
        windows = []
        heard = focus_heard(then=("F6",), windows=windows)
        steps.append(heard)
        where.append(windows)
        if heard and heard[-1] == start:
            break
    tools = [t for t in TOOL_WINDOWS if frame_rect("^" + re.escape(t))]
    back_windows = []
    back = focus_heard(then=("shift+F6",), windows=back_windows)
    with open(os.path.join(out, "window-keys-focus.txt"), "w") as f:
        f.write("\n".join(" / ".join("%s | %s" % h for h in step) for step in steps + [back]) + "\n")
    check(all(step and all(n for r, n in step) for step in steps + [back]),
          "F6 was heard reaching nothing, or a control without a name: %s / %s" % (steps, back))
    check(start is not None and len(steps) >= 4 + len(tools) and steps[-1] and steps[-1][-1] == start,
          "F6 did not go round the three panes%s back to %s in the graph window: %s" %
          ("".join(", " + t for t in tools), start, steps))
    for t in tools:
        landed = [step[-1] for step, windows in zip(steps, where) if step and windows and windows[-1].startswith(t)]
        check(landed, "F6 did not reach the tool window %s: %s / %s" % (t, steps, where))
        check(all(r == "table cell" for r, n in landed),
              "F6 reached the tool window %s elsewhere than on its table: %s" % (t, landed))
    # Shift+F6 from the graph window: the last of the round, a tool window when one is shown.
    if tools:
        check(back and back_windows and back_windows[-1].startswith(tools[-1]),
              "Shift+F6 from the graph window did not reach %s: %s / %s" % (tools[-1], back, back_windows))
    save(out, "window-keys", graph)


def sheet(app, frame, out):
    """Window > Sheet (chosen in a tool window when one is shown): a table read through its table
    interface, a row's time and value by row and column; each cell's text is what it shows. The
    sheet has the keyboard then (sheet_keyboard)."""
    keys("alt+w", "s")
    table = wait_for(lambda: next((a for a in walk(frame) if role(a) == "table" and
                                   any(role(h) == "table column header" and h.name == "Time"
                                       for h in (a.getChildAtIndex(i) for i in range(min(a.childCount, 8))))),
                                  None), 15)
    if not check(table is not None, "Window > Sheet showed no table with a Time column"):
        return

    def filled():
        try:
            return table.childCount, extents(table)
        except Exception:
            return None

    held_still(filled)
    save(out, "sheet", table)
    # The tool windows still open leave the tabs clear, of the graph window and of the sheet
    # opened over it.
    for title in ("^Statistics", "^Control\\["):
        rect = frame_rect(title)
        for tab in (a for a in walk(frame) if role(a) == "page tab" and showing(a)):
            check(rect is None or not overlap(rect, extents(tab)),
                  "the tool window %s covers the tab %s %s" % (rect, tab.name, extents(tab)))
    grid = table.queryTable()
    check(grid.nRows >= 50 and grid.nColumns == 5,
          "the sheet's table counts %d rows and %d columns" % (grid.nRows, grid.nColumns))
    first = next((table.getChildAtIndex(i) for i in range(table.childCount)
                  if role(table.getChildAtIndex(i)) == "table cell"), None)
    if not check(first is not None, "the sheet shows no cell"):
        return
    row = grid.getRowAtIndex(first.getIndexInParent())
    time_cell = grid.getAccessibleAt(row, 0)
    value_cell = grid.getAccessibleAt(row, 1)
    if not check(time_cell is not None and value_cell is not None, "the sheet hands out no cells of row %d" % row):
        return
    check(re.match(r"^\d{4}/\d\d/\d\d \d\d:\d\d:\d\d", time_cell.name or ""),
          "the sheet's time cell reads %r" % time_cell.name)
    value = atspi_tree.value_of(value_cell)
    check(re.match(NUMBER + "$", value) and value_cell.name == value,
          "the sheet's value cell reads %r, its text %r" % (value_cell.name, value))
    # The green or red boxes beside the value are read after its column's title.
    check(re.match(r"^CH\d+ \[[^\]]*\], (no alarm|alarm \d(, \d)*)$", value_cell.description or ""),
          "the sheet's value cell does not read its alarm boxes: %r" % value_cell.description)
    check(grid.getColumnAtIndex(value_cell.getIndexInParent()) == 1 and
          grid.getRowAtIndex(value_cell.getIndexInParent()) == row,
          "the sheet's value cell is not placed at its row and column")
    # The rows scrolled out of the sheet's view are read as not showing: fewer show than it holds,
    # and the ones that show lie inside the table's place on the screen.
    cells = [table.getChildAtIndex(i) for i in range(table.childCount)]
    cells = [c for c in cells if role(c) == "table cell"]
    shown = [c for c in cells if showing(c)]
    _, top, _, bottom = extents(table)
    check(0 < len(shown) < len(cells) and all(top <= extents(c)[3] and extents(c)[1] <= bottom for c in shown),
          "the sheet reads %d of its %d cells as showing" % (len(shown), len(cells)))
    sheet_keyboard(table, out)


def sheet_keyboard(table, out):
    """The keyboard alone reaches the sheet's cells: Tab into the table, then the arrows, Page Down
    and Ctrl+End, each heard as the focus of a cell that reads its text (Ctrl+End's: the last
    row's last cell, scrolled into view). Window > Sheet gave the sheet the keyboard."""
    heard = focus_heard(2, ("Right", "Down", "Page_Down", "ctrl+End"))
    with open(os.path.join(out, "sheet-focus.txt"), "w") as f:
        f.write("\n".join("%s | %s" % h for h in heard) + "\n")
    cells = [n for r, n in heard if r == "table cell"]
    check(len(cells) >= 4 and all(cells), "the keys in the sheet were not heard reaching its cells: %s" % heard)
    grid = table.queryTable()
    last = grid.getAccessibleAt(grid.nRows - 1, grid.nColumns - 1)
    check(last is not None and last.getState().contains(pyatspi.STATE_FOCUSED),
          "after Ctrl+End the sheet's last row is not shown with its value cell focused")
    save(out, "sheet-keyboard", table)
    # Space and Shift+Space set the cursors at the rows: told once each, with the rows' times.
    at = r"\d{4}/\d\d/\d\d \d\d:\d\d:\d\d"
    for keys_, same in ((("Up", "space"), True), (("Up", "Up", "shift+space"), False)):
        told = announced(lambda: keys(*keys_))
        times = re.match(r"^Cursor A: (%s), Cursor B: (%s)$" % (at, at), told[0]) if len(told) == 1 else None
        check(times is not None and (times.group(1) == times.group(2)) == same,
              "%s in the sheet was not told once with the cursors' times: %s" % ("+".join(keys_), told))


def clear_of_work(rect, what, plot, button, plot_room=True):
    """A tool window opened the first time covers nothing of the graph window's plot, and leaves
    most of the Search form's "Save the cond." shown. Where the screen has no room beside the
    plot and the form it covers an edge of the form: at 1.5 of 1366 x 768 Control covers the
    button's right end, at 2 of 1920 x 1080 Statistics its lower edge (it is a few pixels taller
    than the room between the form and the plot). plot_room is False where one of the two
    windows must cover the plot (1.5 of 1366 x 768: neither fits beside it, nor both above)."""
    check(not plot_room or not overlap(rect, extents(plot)), "%s %s covers the plot %s" % (what, rect, extents(plot)))
    left, top, right, bottom = extents(button)
    covered = max(0, min(rect[2], right) - max(rect[0], left)) * max(0, min(rect[3], bottom) - max(rect[1], top))
    check(covered * 3 <= (right - left) * (bottom - top),
          "%s %s covers \"Save the cond.\" %s" % (what, rect, extents(button)))


def close_covering(graph):
    """Closes a tool window that covers the graph window's tab, as the user would to reach it
    (at 2 of 1920 x 1080 Statistics has no place clear of the plot, the form and the tab)."""
    tab = find(graph, "page tab", "Group 1")
    for title in ("^Statistics", "^Control\\["):
        rect = frame_rect(title)
        if tab is not None and rect and overlap(rect, extents(tab)):
            ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title], capture_output=True,
                                 text=True, check=False).stdout.split()
            if ids:
                subprocess.run(["xdotool", "windowactivate", "--sync", ids[-1], "key", "--clearmodifiers", "alt+F4"],
                               check=False)
                wait_for(lambda: None if frame_rect(title) else True, 10)


def cursor_control(app, graph, out):
    """Window > Cursor control: its sheet a table with column headers, its cursor times read."""
    keys("alt+w", "u")
    tool = wait_for(lambda: next((w for w in (app.getChildAtIndex(i) for i in range(app.childCount))
                                  if role(w) == "dialog" and (w.name or "").startswith("Control[") and
                                  showing(w)), None), 10)
    if not check(tool is not None, "Window > Cursor control showed no tool window"):
        return
    placed(tool, tool.name)
    save(out, "cursor-control", tool)
    check_controls(tool, "cursor control")
    control_rect = frame_rect("^Control\\[")
    plot = find(graph, "image", startswith="Group 1, ")
    button = next((a for a in walk(app) if role(a) == "push button" and a.name == "Save the cond."), None)
    if check(plot is not None and button is not None and control_rect is not None,
             "the plot, the Search form's button or the cursor control window is not shown"):
        clear_of_work(control_rect, "the cursor control window", plot, button)
    table = find(tool, "table")
    check(table is not None and len([a for a in walk(table) if role(a) == "table column header"]) >= 4,
          "the cursor control's channels are no table with its column headers")
    times = [a.name for a in walk(tool) if role(a) == "label" and a.name.count("/") == 2 and a.name.count(":") == 2]
    check(len(times) == 2, "the cursor control does not read both cursor times: %s" % times)
    control_table_keys(table)
    # The statistics window opens beside it, neither covering the other, both on the screen.
    keys("alt+w", "t")
    statistics = wait_for(lambda: next((w for w in (app.getChildAtIndex(i) for i in range(app.childCount))
                                        if role(w) == "dialog" and (w.name or "").startswith("Statistics") and
                                        showing(w)), None), 10)
    if check(statistics is not None, "Window > Statistics showed no tool window"):
        placed(statistics, statistics.name)
        save(out, "tool-windows", statistics)
        control_rect, statistics_rect = frame_rect("^Control\\["), frame_rect("^Statistics")
        on_screen(control_rect, "the cursor control window")
        on_screen(statistics_rect, "the statistics window")
        if control_rect and statistics_rect:
            # Statistics joins Control where both leave the plot and the button clear, the one
            # moving beside the other where that makes room.
            plot = find(graph, "image", startswith="Group 1, ")
            if check(plot is not None and button is not None, "the plot or the Search form's button is gone"):
                room = abs(screen_scale - 1.5) > 0.05
                clear_of_work(statistics_rect, "the statistics window", plot, button, room)
                clear_of_work(control_rect, "the cursor control window beside Statistics", plot, button)
                check(room or not (overlap(control_rect, extents(plot)) and overlap(statistics_rect, extents(plot))),
                      "both tool windows cover the plot %s" % (extents(plot),))
            check(not overlap(control_rect, statistics_rect),
                  "the tool windows cover each other: %s and %s" % (control_rect, statistics_rect))
            # The cursor control's last row is shown whole in its window and not under Statistics.
            grid = table.queryTable() if table is not None else None
            last = grid.getAccessibleAt(grid.nRows - 1, 0) if grid is not None and grid.nRows > 0 else None
            if check(last is not None, "the cursor control's table hands out no cell of its last row"):
                row = extents(last)
                check(not overlap(row, statistics_rect) and control_rect[1] <= row[1] and row[3] <= control_rect[3] + 1,
                      "the cursor control's last row %s is not shown whole beside Statistics %s (Control %s)" %
                      (row, statistics_rect, control_rect))
    close_covering(graph)
    click(find(graph, "page tab", "Group 1"))  # the graph window takes the keyboard again


def control_table_keys(table):
    """The cursor control, which has the keyboard on its table's first row as it is shown, reads
    a row a channel: Down is heard once, on the next channel's header; Right on the value beside
    it, read with its column's title (a row read whole tells no titles). A step button pressed by key
    tells cursor B's new time."""
    grid = table.queryTable() if table is not None else None
    if not check(grid is not None and grid.nRows >= 2 and grid.nColumns == 4,
                 "the cursor control's table has not two channels in four columns"):
        return
    for column in range(1, grid.nColumns):
        cell, title = grid.getAccessibleAt(0, column), grid.getColumnHeader(column)
        check(cell is not None and title is not None and
              re.fullmatch(r"%s %s" % (re.escape(title.name), NUMBER), cell.name or "") is not None,
              "the cursor control's value %r is not read with its column's title %r" %
              (cell.name if cell else None, title.name if title else None))
    second, beside = grid.getAccessibleAt(1, 0).name, grid.getAccessibleAt(1, 1).name
    for key, wanted in (("Down", second), ("Right", beside)):
        heard = [n for r, n in focus_heard(then=(key,)) if r == "table cell"]
        check(heard == [wanted], "%s in the cursor control's table was heard as %s, not once as %r" %
              (key, heard, wanted))
    # A step button pressed by key tells where its cursor went, once; Earlier takes B back.
    for step in ("Later", "Earlier"):
        name = "Cursor B, " + step
        for _ in range(12):
            if any(r == "push button" and n == name for r, n in focus_heard(then=("Tab",))):
                break
        told = announced(lambda: keys("space"))
        check(len(told) == 1 and re.fullmatch(r"Cursor B: \d{4}/\d\d/\d\d \d\d:\d\d:\d\d(\.\d+)?", told[0]),
              "%s in the cursor control was not told once with cursor B's time: %s" % (name, told))
    # The keyboard goes back to the table, where the window is next come to.
    for _ in range(12):
        if any(r == "table cell" for r, n in focus_heard(then=("Tab",))):
            break


def import_folder_dialog(app, out, settings, folder):
    keys("alt+f", "a", "s")
    dialog = wait_for(lambda: top_window(app, "dialog", "Automatic import folder setting"), 15)
    if not check(dialog is not None, "File > Automatic import > Folder specification showed no dialog"):
        return
    placed(dialog, dialog.name)
    lines = save(out, "import-folder-dialog", dialog)
    check_controls(dialog, "import folder dialog")
    labels = {a.name for a in walk(dialog) if role(a) == "label"}
    interval = find(dialog, "combo box", "Monitoring time")
    check(interval is not None and "Monitoring time" in labels,
          "the interval drop-down is not named by its label Monitoring time")
    table = find(dialog, "table")
    if check(table is not None, "the folders are no table"):
        headers = {a.name for a in walk(table) if role(a) == "table column header"}
        check({"Folder", "Subfolder"} <= headers, "the table's column headers: %s" % sorted(headers))
        check(find(table, "table cell", "Folder " + folder) is not None,
              "the folder's line does not read Folder %s" % folder)
    check(not any("password text" in line for line in lines), "a password field in the dialog")

    # Tab is heard: the control it reaches is announced as focused.
    heard = focus_heard(6)
    with open(os.path.join(out, "import-folder-dialog-focus.txt"), "w") as f:
        f.write("\n".join("%s | %s" % h for h in heard) + "\n")
    check(any(r in CONTROL_ROLES and r != "combo box" and n for r, n in heard),
          "Tab in the dialog announced no drawn control as focused: %s" % heard)
    # A drop-down opened over a field is read under the field's name, not its choice.
    titles = labels | {a.name for a in walk(dialog) if role(a) == "table column header"}
    check(all(n in titles for r, n in heard if r == "combo box"),
          "Tab in the dialog announced a drop-down not named by its label: %s" % heard)
    # What the focus reaches is read with its name (the host window itself aside).
    check(all(n.strip() for r, n in heard if r not in ("filler", "dialog")),
          "Tab in the dialog announced an unnamed object: %s" % heard)

    # A switch of the table (a checkable cell, read with its state) toggled through its action
    # reads unchecked; Cancel pressed ends the dialog and keeps the folder's use.
    use = find(dialog, "table cell", "Yes checked")
    if check(use is not None and "Toggle" in actions(use) and use.getState().contains(pyatspi.STATE_CHECKED),
             "the line's use is no switch to toggle"):
        act(use, "Toggle")
        use = wait_for(lambda: find(dialog, "table cell", "Yes not checked"), 10)
        check(use is not None and not use.getState().contains(pyatspi.STATE_CHECKED),
              "the toggled switch does not read not checked")
    cancel = find(dialog, "push button", "Cancel")
    if check(cancel is not None and "Press" in actions(cancel), "Cancel offers no press"):
        act(cancel, "Press")
        gone = wait_for(lambda: None if top_window(app, "dialog", "Automatic import folder setting") else True, 10)
        check(gone is not None, "the dialog is still shown after Cancel was pressed")
        with open(settings, "rb") as f:
            check(b"\tUse=1\r\n" in f.read(), "Cancel did not keep the folder's use")


# The menus' keys: the menu bar's titles reached with Alt and their letter.
MENU_KEYS = {"File": "alt+f", "View": "alt+v", "Convert": "alt+c"}
# Names that say nothing of what a control is for.
EMPTY_NAMES = re.compile(r"^[\s.\-_:,;*/|]*$|^\d+$")
# What a control's actions say it is: one toggled is a check box, radio button or toggle button.
TOGGLING_ROLES = {"check box", "radio button", "toggle button", "list item", "table cell", "page tab"}


def dialogs_shown(app):
    found = []
    for i in range(app.childCount):
        w = app.getChildAtIndex(i)
        if w is not None and role(w) in ("dialog", "file chooser", "alert") and showing(w):
            found.append(w)
    return found


def invoke_menu(app, path):
    """Opens the menu path[0] with its key and walks down it with the arrow keys, each item heard
    as it is reached, to the item path[1], which Return works, as a keyboard user does. Returns
    False when the item is not reached (the menu is closed again)."""
    name = path[1]
    items = []

    def on_focus(event):
        try:
            if event.detail1 == 1 and role(event.source) == "menu item":
                items.append(event.source.name or "")
        except Exception:
            pass

    listen(FOCUS_EVENT, on_focus)
    press(MENU_KEYS[path[0]])
    # The menu's own item is heard as it opens: the first arrow key goes after it.
    wait_for(lambda: True if items else None, 10)
    reached = False
    for _ in range(40):
        heard = len(items)
        subprocess.run(["xdotool", "key", "Down"], check=False)
        # The next key goes only once this one's item is heard: keys sent at a fixed pace ran past
        # items a loaded machine had not yet announced. No item within the limit: the menu is not
        # open (its key was lost), and more keys would not open it.
        if wait_for(lambda: True if len(items) > heard else None, 10) is None:
            break
        if items and items[-1].replace("&", "").startswith(name):
            reached = True
            break
    unlisten(FOCUS_EVENT, on_focus)
    if reached:
        press("Return")
        return True
    check(False, "menu %s: the arrow keys do not reach %s (heard %s)" % (path[0], name, items))
    keys("Escape", "Escape")
    return False


def reading_order(controls):
    """The controls as a reader meets them: the tree's order."""
    return [(role(c), c.name or "") for c in controls]


def on_focus_line(acc, first_lines):
    """Whether acc is no table's cell, or one on the first line of its table: Tab walks a table's
    focus line (its first at the start), and Up and Down move that line. first_lines keeps each
    table's first line once read (reading it walks the whole table) for the dialog's other cells."""
    try:
        table = acc.parent
        if role(table) != "table":
            return True
        grid = table.queryTable()
        line = grid.getRowAtIndex(acc.getIndexInParent())
        if table not in first_lines:
            first_lines[table] = min(grid.getRowAtIndex(c.getIndexInParent()) for c in walk(table)
                                     if c is not table and role(c) != "table column header")
        return line == first_lines[table]
    except Exception:
        return True


def check_dialog(dialog, what, out, file_name):
    """Every control a user can act on in the dialog: named by what it is for (not empty, not a
    mark alone nor the choice a drop-down shows), of the role its actions make it, drawn with a
    size inside the dialog, and, like the dialog, on the screen where a mouse reaches it (a part
    scrolled out of the dialog's view is told as not showing). Returns the controls that take the
    focus, in the tree's order."""
    lines = save(out, file_name, dialog)
    controls = [a for a in walk(dialog) if a is not dialog and acts_or_edits(a)]
    check(controls, "%s: no control read" % what)
    box = extents(dialog)
    width, height = screen_size()

    def on_the_screen(place):
        return place[0] >= -1 and place[1] >= -1 and place[2] <= width + 1 and place[3] <= height + 1

    check(on_the_screen(box), "%s: the dialog at %s reaches out of the %dx%d screen" % (what, box, width, height))
    labels = {(a.name or "").strip() for a in walk(dialog) if role(a) == "label"}
    focusable = []
    first_lines = {}
    for a in controls:
        name = (a.name or "").strip()
        place = extents(a)
        check(on_the_screen(place), "%s: %s %r at %s lies off the %dx%d screen" %
              (what, role(a), a.name or "", place, width, height))
        if role(a) == "table cell":  # a table's text, read below with its table
            continue
        r = role(a)
        check(not EMPTY_NAMES.match(name), "%s: a %s named %r" % (what, r, a.name))
        if r == "combo box":
            # Named by its choice, unless its label reads so too ("Color" of a Color box).
            value = atspi_tree.value_of(a)
            check(not value or name != value.strip() or name in labels,
                  "%s: a drop-down named by its choice %r" % (what, name))
        check(r not in ("", "unknown", "filler", "panel", "label", "redundant object"),
              "%s: the control %r reads as a %s" % (what, name, r or "nothing"))
        if "Toggle" in actions(a):
            check(r in TOGGLING_ROLES, "%s: %r toggles but reads as a %s" % (what, name, r))
        left, top, right, bottom = extents(a)
        check(right - left > 1 and bottom - top > 1, "%s: %s %r is drawn with no size" % (what, r, name))
        check(box[0] - 1 <= left and box[1] - 1 <= top and right <= box[2] + 1 and bottom <= box[3] + 1,
              "%s: %s %r at %s reaches out of the dialog %s" % (what, r, name, (left, top, right, bottom), box))
        states = a.getState()
        if states.contains(pyatspi.STATE_FOCUSABLE) and states.contains(pyatspi.STATE_SENSITIVE) and \
                on_focus_line(a, first_lines):
            focusable.append(a)
    for table in (a for a in walk(dialog) if role(a) == "table"):
        cells = [c for c in walk(table) if role(c) == "table cell"]
        check(not cells or any((c.name or "").strip() or atspi_tree.value_of(c).strip() for c in cells),
              "%s: the table %r shows cells that read nothing" % (what, table.name))
    check(not any("password text" in line for line in lines), "%s: a password field" % what)
    return focusable


def in_visual_order(places):
    """Whether the places (left, top, right, bottom), walked in turn, go as a reader's eye does:
    along a line to the right, or down to a later line; once round, they go back up once."""
    back = 0
    for a, b in zip(places, places[1:] + places[:1]):
        same_line = a[1] < b[3] and b[1] < a[3]
        if not ((same_line and b[0] >= a[0]) or b[1] >= (a[1] + a[3]) // 2):
            back += 1
    return back <= 1


def check_tab_order(dialog, what, focusable, out, file_name):
    """Tab, pressed once round and once more, is heard reaching each control that takes the focus,
    in reading order: the order a reader reads them in (the tree's), or the one the eye reads
    the dialog in (along the lines, top to bottom), from wherever the focus starts."""
    wanted = reading_order(focusable)
    # The control the dialog opened on was heard as it opened: the round starts from it. (In a
    # dialog larger than the screen Tab also goes through controls out of view, so the presses
    # may not come round to it again.)
    opened_on = next((a for a in walk(dialog) if role(a) not in WINDOW_ROLES and
                      a.getState().contains(pyatspi.STATE_FOCUSED)), None)
    opened_place = ((role(opened_on), opened_on.name or ""), extents(opened_on)) if opened_on is not None else None
    heard_places = []

    def on_focus(event):
        try:
            if event.detail1 == 1:
                heard_places.append(((role(event.source), event.source.name or ""), extents(event.source)))
        except Exception:
            pass

    # A reader follows name changes too: what it says on a focus event is the name it last heard.
    def on_name(event):
        pass

    listen(FOCUS_EVENT, on_focus)
    listen(NAME_EVENT, on_name)
    # Tab on the only control moves nothing, and nothing is heard to tell it was taken: there the
    # keys go at a pace, which no check depends on (a control told again by a Tab taken late
    # is heard while the count is held still below, or missed, never wrongly reported). Elsewhere
    # each Tab goes once the last was heard reaching a control; an event come late is still
    # heard before the next key's.
    alone = len(focusable) == 1 and focusable[0].getState().contains(pyatspi.STATE_FOCUSED)
    for _ in range(len(wanted) + 1):
        before = len(heard_places)
        press("Tab")
        if alone:
            pump(0.25)
        else:
            heard_more(heard_places, before, role_of=lambda h: h[0][0])
    held_still(lambda: len(heard_places), 5)
    unlisten(FOCUS_EVENT, on_focus)
    unlisten(NAME_EVENT, on_name)
    first = next((h for h, _ in heard_places if h[0] not in WINDOW_ROLES), None)
    if opened_place and first != opened_place[0]:
        heard_places.insert(0, opened_place)  # unless its own event came late, while listening
    with open(os.path.join(out, file_name + "-focus.txt"), "w") as f:
        f.write("\n".join("%s | %s | %s" % (h[0], h[1], p) for h, p in heard_places) + "\n")
    # The windows themselves, and a list or table taken as one stop (its cells by the arrows).
    heard_places = [(h, p) for h, p in heard_places
                    if h[0] not in ("dialog", "frame", "filler", "file chooser", "alert", "table cell", "table", "tree",
                                    "tree table", "list", "list item")]
    heard = [h for h, _ in heard_places]
    # Each control is heard once a Tab: a field is not told again when its editor hands the
    # keyboard back, nor the editor after it under the field's name. (Which name it is heard
    # under is checked by the application tests, where a dialog's view never scrolls under them.)
    def near(p, q):
        return all(abs(a - b) <= 2 for a, b in zip(p, q))

    again = [h for (h, p), (g, q) in zip(heard_places, heard_places[1:]) if h == g and near(p, q)]
    check(not again, "%s: one Tab tells %s twice" % (what, again))
    if len(focusable) == 1 and focusable[0].getState().contains(pyatspi.STATE_FOCUSED):
        return  # Tab stays on the only control: nothing moves to be heard
    wanted = [w for w in wanted if w[0] not in ("table cell", "list item")]
    # Radio buttons standing together are one stop: Tab reaches the chosen one, the arrows the
    # others. One not heard is reached where another of its group was.
    groups = {}
    for c in focusable:
        if role(c) == "radio button":
            parent = c.parent
            groups.setdefault((role(parent), parent.name or "", extents(parent)), []).append((role(c), c.name or ""))
    reached_by_arrows = set()
    for members in groups.values():
        if len(members) > 1 and any(m in heard for m in members):
            reached_by_arrows.update(m for m in members if m not in heard)
    wanted = [w for w in wanted if w not in reached_by_arrows]
    missing = [w for w in wanted if w not in heard]
    check(not missing, "%s: Tab never reaches %s (heard %s)" % (what, missing, heard))
    if heard and not missing and heard[0] in wanted:
        start = wanted.index(heard[0])
        rotated = wanted[start:] + wanted[:start]
        # A control of the same role and name may stand twice (two "..." rows): compare the sequence.
        check(heard[:len(rotated)] == rotated or in_visual_order([p for _, p in heard_places[:len(rotated)]]),
              "%s: Tab goes %s, in neither the tree's order %s nor the dialog's lines" %
              (what, heard[:len(rotated)], rotated))


# The windows themselves: a focus event of one is no control's.
WINDOW_ROLES = ("frame", "filler", "dialog", "file chooser", "alert", "panel")


def focused_control(window):
    """The (role, name) of what has the focus in window (a control, not the window itself), or
    None. A list or table without the focus still marks its current item focused: such an item is
    passed over (the list itself, when it has the focus, comes first in the walk)."""
    for a in walk(window):
        try:
            if a is window or role(a) in WINDOW_ROLES or not a.getState().contains(pyatspi.STATE_FOCUSED):
                continue
            if role(a) in ("table cell", "list item", "tree item") and \
                    not a.parent.getState().contains(pyatspi.STATE_FOCUSED):
                continue
            return role(a), a.name or ""
        except Exception:
            pass
    return None


def escape_closes(app, dialog_name, window, what, had=None):
    """Escape closes the dialog, and the control that had the focus before it opened (had) has it
    again, heard as a focus event of that control, not of its window."""

    def closed():
        return None if any(d.name == dialog_name for d in dialogs_shown(app)) else True

    # A field's open editor keeps Escape for itself (the dialogs' fields always have), so the walk
    # leaves it with Tab first, as a keyboard user does.
    dialog = next((d for d in dialogs_shown(app) if d.name == dialog_name), None)
    def focused_there():
        """What has the focus in the dialog, as (role, name, editable, place), or None."""
        try:
            a = next((a for a in walk(dialog) if a.getState().contains(pyatspi.STATE_FOCUSED)), None) \
                if dialog is not None else None
            return None if a is None else (role(a), a.name or "", a.getState().contains(pyatspi.STATE_EDITABLE),
                                           extents(a))
        except Exception:
            return None

    for _ in range(8):
        focused = focused_there()
        if focused is None or not focused[2]:
            break
        press("Tab")
        wait_for(lambda: True if focused_there() != focused else None, 5)
    gone = []

    def press_escape():
        press("Escape")
        gone.append(wait_for(closed, 5))
        if not check(gone[0] is not None, "%s: Escape did not close it" % what):
            for _ in range(2):  # so that the walk goes on
                press("Escape")
                if wait_for(closed, 3):
                    break

    # Heard until the control that had the keyboard is (any control when that is not known).
    back = a_control_last if had is None else \
        (lambda h: [c for c in h if c[0] not in WINDOW_ROLES][-1:] == [had])
    heard = focus_heard(body=press_escape, until=back)
    if gone[0] is None:
        return False
    # The control that had the keyboard has it again, and a reader hears it by its name (a focus
    # event of the window alone is read as the window's title); Tab goes on among its window's own
    # controls.
    controls = [h for h in heard if h[0] not in WINDOW_ROLES]
    check(heard, "%s: after Escape no focus was heard coming back" % what)
    if had is not None:
        check(controls and controls[-1] == had,
              "%s: after Escape the focus was heard on %s, not back on %s" % (what, heard, had))
    if window is not None:
        mine = {(role(a), a.name or "") for a in walk(window)}
        after = [h for h in focus_heard(1) if h[0] not in ("filler", "frame")]
        check(after and after[0] in mine,
              "%s: after Escape Tab goes to %s, not on in the window it was opened from" % (what, after))
    return True


def dialog_walk(app, window, path, out, file_name, opener=None, passed=(), back_on=None):
    """Opens the dialog of a menu path with the keys (or with opener), checks its controls and its
    Tab order, and closes it with Escape. The dialogs named in passed open on the way to it; the
    focus is to come back to back_on, when given (the control an opener's click moves it to), or
    to the control of window that had it before."""
    shown = {d.name for d in dialogs_shown(app)} | set(passed)
    what = " > ".join(path) if path else file_name
    had = back_on or (focused_control(window) if window is not None else None)
    if opener is not None:
        opener()
    elif not invoke_menu(app, path):
        return None
    dialog = wait_for(lambda: next((d for d in dialogs_shown(app) if d.name not in shown), None), 15)
    if not check(dialog is not None, "%s opened no dialog" % what):
        save(out, file_name + "-none", app)
        return None
    name = dialog.name
    placed(dialog, name)
    what = "%s (%s)" % (what, name)
    focusable = check_dialog(dialog, what, out, file_name)
    check_tab_order(dialog, what, focusable, out, file_name)
    escape_closes(app, name, window, what, had)
    return name


# The modal dialogs the graph window's menus open: the menu, its item, the artefacts' name.
GRAPH_DIALOGS = (
    ("File", "Print Settings", "print-settings"),
    ("File", "Print Setup", "print-setup"),
    ("View", "General Display Settings", "display-settings"),
    ("File", "Management area information", "management-area"),
    ("File", "DST setting", "dst-setting"),
    ("Convert", "To Text[Trend]", "to-text-trend"),
    ("Convert", "To Excel[Trend]", "to-excel-trend"),
    ("File", "Open", "open"),
    ("File", "Save graph as", "save-graph-as"),
)


def main_dialogs(app, frame, row, out):
    """The file conversions of the main window's Convert menu, for a file chosen in the report
    list, and the Search form's dialog that saves its conditions, each opened with the keys and
    closed with Escape."""
    for item, file_name in (("To Text[File]", "to-text-file"), ("To Excel[File]", "to-excel-file")):
        click(row)  # the file chosen again: the last walk's Tab left the list
        dialog_walk(app, frame, ("Convert", item), out, "dialog-" + file_name)
    button = next((a for a in walk(frame) if role(a) == "push button" and a.name == "Save the cond."), None)
    if check(button is not None, "the Search form shows no button Save the cond."):
        dialog_walk(app, frame, None, out, "dialog-save-conditions", opener=lambda: click(button),
                    back_on=("push button", "Save the cond."))


def graph_dialogs(app, graph, out):
    """Each modal dialog of the graph window's menus, opened and closed with the keys alone; then
    the message box File > Open of a damaged file shows."""
    click(find(graph, "page tab", "Group 1"))  # the graph window takes the keyboard
    for menu, item, file_name in GRAPH_DIALOGS:
        dialog_walk(app, graph, (menu, item), out, "dialog-" + file_name)
    damaged = os.path.join(out, "damaged.DAE")
    with open(damaged, "wb") as f:
        f.write(b"no recording at all\0" * 16)

    def open_damaged():
        if not invoke_menu(app, ("File", "Open")):
            return
        chooser = wait_for(lambda: top_window(app, "dialog", "Open") or top_window(app, "file chooser", "Open"), 10)
        if chooser is not None:
            # Typed once its file name field has the keyboard.
            wait_for(lambda: next((a for a in walk(chooser) if role(a) == "text" and
                                   a.getState().contains(pyatspi.STATE_FOCUSED)), None), 10)
            subprocess.run(["xdotool", "type", "--delay", "20", damaged], check=False)
            press("Return")

    dialog_walk(app, graph, None, out, "dialog-failed-open", opener=open_damaged, passed=("Open",))


def typing_on_the_first_field(app, graph, out):
    """To Text[Trend] opens with the keyboard on its first field, its editor closed: a digit
    typed there goes into the field's editor at once, heard as the field by its name, and the
    dialog still closes with Escape (after Tab leaves the editor)."""
    shown = {d.name for d in dialogs_shown(app)}
    had = focused_control(graph)
    if not check(invoke_menu(app, ("Convert", "To Text[Trend]")), "Convert > To Text[Trend] is not reached"):
        return
    dialog = wait_for(lambda: next((d for d in dialogs_shown(app) if d.name not in shown), None), 15)
    if not check(dialog is not None, "To Text[Trend] opened no dialog"):
        return
    placed(dialog, dialog.name)
    ringed = wait_for(lambda: next((a for a in walk(dialog) if role(a) not in WINDOW_ROLES and
                                    a.getState().contains(pyatspi.STATE_FOCUSED)), None), 10)
    field = (ringed.name or "") if ringed is not None else ""
    heard = focus_heard(then=("7",), until=lambda h: ("text", field) in h)
    editor = next((a for a in walk(dialog) if role(a) == "text" and a.getState().contains(pyatspi.STATE_FOCUSED)),
                  None)
    typed = editor.queryText().getText(0, -1) if editor is not None else ""
    save(out, "dialog-to-text-trend-typed", dialog)
    check(field and ("text", field) in heard,
          "To Text[Trend]: a digit typed on its first field %r was heard as %s" % (field, heard))
    check("7" in typed, "To Text[Trend]: the digit typed on its first field is not in its editor (%r)" % typed)
    escape_closes(app, dialog.name, graph, "To Text[Trend] after typing", had)


def main():
    pid, out, settings, folder = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    pyatspi.setTimeout(5000, 20000)
    for kind in KINDS:
        register(kind)
    app = wait_for(lambda: program(pid), 30)
    if app is None:
        print("process %d is not on the accessibility bus" % pid, file=sys.stderr)
        return 2
    frame = main_window(app, out)
    if frame is not None:
        graph_window(app, frame, out)
        import_folder_dialog(app, out, settings, folder)
    print("%d checks failed" % len(failures) if failures else "all checks passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
