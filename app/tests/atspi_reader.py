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
     Close of the window in front, Alt+F, O and Enter;
  3. Ctrl+F4 with the keyboard in the plot closes the graph window in front, by way of the
     question whether to save it, as the window's own Close does;
  4. the other roads to a graph window give it the keyboard at once on its plot, and Tab goes on
     to the legend: a file dragged from another program's window (drag_source.py, which stays
     open as a file manager does) and dropped on the main window, Enter on a report row, and a
     saved graph reopened by Enter on its row;
  5. a folder of automatic import set with the keys alone: File > Automatic import > Setting, Tab
     to Create, Space, the folder typed in the folder chooser and Enter give the dialog the
     keyboard back, heard on one of its controls, and Tab goes on in it; OK keeps the folder;
  6. Ctrl+F4 on a sheet opened in front of its graph window gives the keyboard to that window,
     the one beneath it, not to the first window made.

Prints FAIL lines and exits 1 when a check fails, 2 when the program is not on the bus.

  atspi_reader.py PID ARTEFACT_FOLDER SETTINGS_FILE IMPORT_FOLDER
"""
import os
import re
import select
import subprocess
import sys
import time

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi_program as walk_program  # noqa: E402
from atspi_program import check, find, focus_heard, keys, pump, role, showing, top_window, wait_for, walk  # noqa: E402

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
        walk_program.close_menus(app)


def typing_field_focused(app):
    """Whether a text field of the Open dialog has the keyboard."""
    dialog = top_window(app, "dialog", "Open") or top_window(app, "file chooser", "Open")
    return dialog is not None and any(role(a) == "text" and a.getState().contains(pyatspi.STATE_FOCUSED)
                                      for a in walk(dialog))


def open_with_the_keys(app, frame, path, number, opener=("ctrl+o",)):
    """Ctrl+O (or the keys of opener), the file's path typed, Enter: the graph window opens."""
    keys(*opener)
    if not check(wait_for(lambda: top_window(app, "dialog", "Open") or top_window(app, "file chooser", "Open"), 10)
                 is not None, "Ctrl+O opened no Open dialog"):
        return None
    # The dialog takes typing once its name field has the keyboard.
    if not check(wait_for(lambda: True if typing_field_focused(app) else None, 10) is not None,
                 "the Open dialog gave the keyboard to no field"):
        return None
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


def heard_last_on(window, stop):
    """Whether the last focus heard is on stop (role, start of the name) in the graph window."""
    return lambda heard: bool(heard) and heard[-1][0] == window and heard[-1][1] == stop[0] and \
        heard[-1][2].startswith(stop[1])


def heard_in_graphs(body, until, seconds=20):
    """What takes the focus while body runs: (graph window, role, name) of each focus event, until
    until(heard) holds and nothing more comes (or seconds pass: the caller's check then fails on
    what was heard)."""
    heard = []

    def on_focus(event):
        try:
            if event.detail1 == 1:
                heard.append((graph_of(event.source), role(event.source), event.source.name or ""))
        except Exception:
            pass

    walk_program.listen(walk_program.FOCUS_EVENT, on_focus)
    try:
        body()
        walk_program.heard_until(heard, until, seconds)
    finally:
        walk_program.unlisten(walk_program.FOCUS_EVENT, on_focus)
    return heard


def answer_no(app, road):
    """The graph was never saved: the program asks whether to save it; No."""
    box = wait_for(lambda: find(app, "push button", "No"), 10)
    if check(box is not None, "%s asked nothing of a graph never saved" % road):
        keys("Tab", "space")


def ctrl_f4_in_the_plot(app, frame):
    """Ctrl+F4 with the keyboard in the plot of the graph window in front closes that window,
    asking first whether to save it."""
    # The last one opened is in front.
    names = sorted(graph_names(frame), key=lambda n: int(n.split()[1]))
    window = find(frame, "frame", names[-1]) if names else None
    if not check(window is not None, "no graph window left for Ctrl+F4"):
        return
    walk_program.click(find(window, "image", startswith="Group 1, "))
    keys("ctrl+F4")
    answer_no(app, "Ctrl+F4 in the plot")
    check(wait_for(lambda: True if find(frame, "frame", names[-1]) is None else None, 10) is not None,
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

    def ctrl_o(number, opener=("ctrl+o",)):
        path = os.path.join(folder, files[(number - 1) % len(files)])
        return lambda: open_with_the_keys(app, frame, path, number, opener)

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
        # The menu closes as the Open dialog opens, and the dialog as the graph window opens: the
        # window system hands the keyboard on while the program still holds it elsewhere.
        ("Alt+F, O and Enter", ctrl_o(3, ("alt+f", "o")), "Graph 3", plot, first),
    )
    for road, body, window, stop, tab in roads:
        # A click on the stop that has the keyboard already moves nothing: its state is read back.
        heard = heard_in_graphs(body, heard_last_on(window, stop) if stop is not None else
                                lambda heard: focus_on_plot(frame, window))
        active = subprocess.run(["xdotool", "getactivewindow", "getwindowname"], capture_output=True, text=True,
                                check=False).stdout.strip()
        print("%s: the window system's active window is %r" % (road, active), flush=True)
        last = heard[-1] if heard else None
        # A click on the stop that has the keyboard already moves nothing.
        check(stop is None or last is not None and last[0] == window and last[1] == stop[0] and last[2].startswith(stop[1]),
              "%s: the keyboard was not heard on %s in %s: %s" % (road, stop, window, heard))
        tabbed = heard_in_graphs(lambda: keys("Tab"), heard_last_on(window, tab))
        check(tabbed and tabbed[-1] == (window, tab[0], tab[1]),
              "%s: Tab in %s did not go on to %s: %s" % (road, window, tab, tabbed))
        walk_program.save(out, "road-%s" % re.sub(r"[^a-z0-9]+", "-", road.lower()).strip("-"), frame)


def graph_names(frame):
    return {a.name for a in walk(frame) if role(a) == "frame" and re.match(r"^Graph \d+$", a.name or "")}


# The windows of other programs that files were dragged from, open until the checks are done.
drag_sources = []


def drag_onto(frame, path):
    """Drags the file from a window of another program (drag_source.py) with the pointer and drops
    it on the main window's workspace, as from a file manager. Returns whether the drop was taken."""
    helper = subprocess.Popen([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                            "drag_source.py"), path],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    drag_sources.append(helper)

    def line(seconds):
        ready, _, _ = select.select([helper.stdout], [], [], seconds)
        return helper.stdout.readline().strip() if ready else ""

    shown = line(20)
    if not check(shown.startswith("ready "), "the drag source did not show: %r" % shown):
        return False
    x, y = (int(v) for v in shown.split()[1:3])
    pump(0.5)
    area = next((a for a in walk(frame) if role(a) == "layered pane" and showing(a)), frame)
    left, top, right, bottom = walk_program.extents(area)
    tx, ty = (left + right) // 2, (top + bottom) // 2
    if abs(tx - x) < 200 and abs(ty - y) < 120:
        ty = bottom - 30  # clear of the source window
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "mousedown", "1"], check=False)
    # The pointer moves in steps, as a hand does: the drag starts past a threshold, and the
    # target answers each position.
    for i in range(1, 11):
        subprocess.run(["xdotool", "mousemove", str(x + (tx - x) * i // 10), str(y + (ty - y) * i // 10)], check=False)
        pump(0.1)
    # Let go once the program has said it takes the drop there (a loaded machine answers late);
    # whether it was taken is what the source tells after.
    accepting = line(20)
    if accepting != "accepting":
        print("the drop target said nothing of taking the drop: %r" % accepting, flush=True)
    subprocess.run(["xdotool", "mouseup", "1"], check=False)
    # A drag that already ended told so in place of accepting.
    told = line(20) if accepting in ("accepting", "") else accepting
    return check(told == "dropped", "the drop of %s on the main window was %r" % (path, told or "never ended"))


def gtk_available():
    return subprocess.run([sys.executable, "-c", "import gi; gi.require_version('Gtk', '3.0'); "
                           "from gi.repository import Gtk"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          check=False).returncode == 0


def close_drag_sources():
    for helper in drag_sources:
        helper.stdin.close()
        try:
            helper.wait(10)
        except subprocess.TimeoutExpired:
            helper.kill()
            helper.wait()
    drag_sources.clear()


def report_row_by_enter(app, frame):
    """The instrument's File node chosen in the Navigation tree; its first file's row of the report
    list chosen with a click, and Enter."""
    if not walk_program.open_file_list(frame):
        return
    search = find(frame, "frame", "Search")
    listed = next((a for a in walk(search) if role(a) in ("tree", "table") and a.name), None)
    row = wait_for(lambda: next((c for c in walk(listed) if role(c) == "table cell" and c.name and
                                 showing(c)), None) if listed is not None else None, 10)
    if not check(row is not None, "the report list shows no row"):
        return
    walk_program.click(row)
    keys("Return")


def save_the_graph(app, frame, window, out):
    """File > Save graph a&s of the graph window in front, under its own name; then closes it."""
    keys("alt+f", "s")
    dialog = wait_for(lambda: top_window(app, "dialog", "Save graph as"), 10)
    if not check(dialog is not None, "File > Save graph as asked no name"):
        return
    # Once the name field has the keyboard, Tab to OK and Space (Enter in the field leaves the
    # dialog open).
    wait_for(lambda: True if find(dialog, "text", "Graph name").getState().contains(pyatspi.STATE_FOCUSED) else None, 10)
    keys("Tab", "space")
    if not check(wait_for(lambda: True if top_window(app, "dialog", "Save graph as") is None else None, 10)
                 is not None, "the graph was not saved: its dialog stays"):
        walk_program.save(out, "road-save-graph", app)
    keys("ctrl+F4")
    check(wait_for(lambda: True if find(frame, "frame", window) is None else None, 10) is not None,
          "Ctrl+F4 did not close the saved %s" % window)


def saved_graph_by_enter(app, frame):
    """The Navigation pane's Graph button: the report list lists the saved graphs; the first one's
    row chosen with a click, and Enter."""
    button = find(frame, "push button", "Graph")
    if not check(button is not None, "the Navigation pane has no Graph button"):
        return
    walk_program.click(button)
    search = find(frame, "frame", "Search")
    saved = wait_for(lambda: next((c for c in walk(search) if role(c) == "table cell" and
                                   re.match(r"^Graph \d+$", c.name or "") and showing(c)), None), 10)
    if not check(saved is not None, "the report list lists no saved graph"):
        return
    walk_program.click(saved)
    keys("Return")


def more_roads_at_once(app, frame, folder, out):
    """The other roads to a graph window give it the keyboard at once on its plot, heard taking it
    there, and Tab goes on to the legend: a drop of a recorder file on the main window from another
    program's window, Enter on a report row, and a saved graph reopened by Enter on its row."""
    files = sorted(f for f in os.listdir(folder) if not f.startswith("."))
    plot = ("image", "Group 1, ")
    roads = (
        ("a drop of a file on the main window", lambda: drag_onto(frame, os.path.join(folder, files[0]))),
        ("Enter on a report row", lambda: report_row_by_enter(app, frame)),
        ("a saved graph reopened", lambda: saved_graph_by_enter(app, frame)),
    )
    for road, body in roads:
        if body is roads[0][1] and not gtk_available():
            print("SKIP: %s: no GTK for Python to drag from (packages python3-gi, gir1.2-gtk-3.0)" % road, flush=True)
            continue
        if road == "a saved graph reopened":
            front = sorted(graph_names(frame))
            if not check(front, "no graph window to save"):
                continue
            save_the_graph(app, frame, front[-1], out)
        before = graph_names(frame)
        opened = set()

        def road_taken():
            # Heard until the new window is on the bus with the keyboard on its plot, at most.
            body()
            opened.update(wait_for(lambda: (graph_names(frame) - before) or None, 20) or ())
            if opened:
                wait_for(lambda: True if focus_on_plot(frame, min(opened)) else None, 10)

        heard = heard_in_graphs(road_taken, lambda heard: bool(opened) and heard_last_on(min(opened), plot)(heard))
        if not check(len(opened) == 1, "%s opened no graph window: %s" % (road, heard)):
            continue
        window = min(opened)
        last = heard[-1] if heard else None
        active = subprocess.run(["xdotool", "getactivewindow", "getwindowname"], capture_output=True, text=True,
                                check=False).stdout.strip()
        print("%s: the window system's active window is %r" % (road, active), flush=True)
        check(last is not None and last[0] == window and last[1] == "image" and last[2].startswith("Group 1, "),
              "%s: the keyboard was not heard on the plot in %s: %s" % (road, window, heard))
        tabbed = heard_in_graphs(lambda: keys("Tab"), heard_last_on(window, ("check box", "CH001")))
        check(tabbed and tabbed[-1] == (window, "check box", "CH001"),
              "%s: Tab in %s did not go on to the legend's CH001: %s" % (road, window, tabbed))
        walk_program.save(out, "road-%s" % re.sub(r"[^a-z0-9]+", "-", road.lower()).strip("-"), frame)
        close_drag_sources()
    close_drag_sources()


IMPORT_DIALOG = "Automatic import folder setting"


def tab_to(window, stop, most=12):
    """Tab until the control stop (role, name) in window has the keyboard; whether it got there."""
    for _ in range(most):
        if walk_program.focused_control(window) == stop:
            return True
        walk_program.focus_heard(1)
    return walk_program.focused_control(window) == stop


def folder_chooser(app):
    return next((w for w in walk_program.dialogs_shown(app) if w.name != IMPORT_DIALOG), None)


def import_folder_by_keys(app, frame, settings, folder):
    """File > Automatic import > Setting, Tab to Create, Space, a folder typed in the folder
    chooser and Enter: the folder's line appears and the dialog has the keyboard again, heard on
    one of its controls, and Tab goes on in it; Tab to OK and Space keep the folder: the settings
    file names it, and the dialog opened again shows its line."""
    added = os.path.join(os.path.dirname(folder), "second")
    os.makedirs(added, exist_ok=True)
    keys("alt+f", "a", "s")
    dialog = wait_for(lambda: top_window(app, "dialog", IMPORT_DIALOG), 15)
    if not check(dialog is not None, "File > Automatic import > Setting showed no dialog"):
        return
    if not check(tab_to(dialog, ("push button", "Create")), "Tab never reached Create in the dialog"):
        return
    keys("space")
    chooser = wait_for(lambda: folder_chooser(app), 15)
    if not check(chooser is not None, "Space on Create opened no folder chooser"):
        return
    typing = wait_for(lambda: True if any(role(a) == "text" and a.getState().contains(pyatspi.STATE_FOCUSED)
                                          for a in walk(chooser)) else None, 10)
    if not check(typing is not None, "the folder chooser gave the keyboard to no field"):
        return
    subprocess.run(["xdotool", "type", "--delay", "20", added], check=False)
    # The reader answers each key late, so the program takes the typed keys well after xdotool has
    # sent them: Enter goes once the field holds the whole folder, as a user hears it typed first.
    check(wait_for(lambda: True if any(role(a) == "text" and a.queryText().getText(0, -1) == added
                                       for a in walk(chooser)) else None, 120) is not None,
          "the folder chooser's field never held the folder typed")
    windows = []
    heard = walk_program.focus_heard(then=("Return",), windows=windows,
                                     until=lambda h: bool(windows) and windows[-1] == IMPORT_DIALOG and
                                     a_control(h))
    check(wait_for(lambda: find(dialog, "table cell", "Folder " + added), 10) is not None,
          "the folder chosen shows no line in the dialog")
    print("the folder chooser closed: heard %s in %s" % (heard, windows), flush=True)
    check(bool(windows) and windows[-1] == IMPORT_DIALOG and a_control(heard),
          "after the folder chooser closed the dialog's controls were not heard taking the keyboard: %s in %s" %
          (heard, windows))
    check(walk_program.focused_control(dialog) is not None,
          "after the folder chooser closed no control of the dialog has the keyboard")
    windows = []
    tabbed = walk_program.focus_heard(1, windows=windows)
    check(bool(tabbed) and windows[-1] == IMPORT_DIALOG and a_control(tabbed),
          "Tab after the folder chooser closed went nowhere in the dialog: %s in %s" % (tabbed, windows))
    if not check(tab_to(dialog, ("push button", "OK")), "Tab never reached OK in the dialog"):
        keys("Escape")
        return
    keys("space")
    check(wait_for(lambda: None if top_window(app, "dialog", IMPORT_DIALOG) else True, 10) is not None,
          "Space on OK did not close the dialog")
    with open(settings, "rb") as f:
        check(added.encode() in f.read(), "OK did not keep the folder %s in the settings" % added)
    keys("alt+f", "a", "s")
    again = wait_for(lambda: top_window(app, "dialog", IMPORT_DIALOG), 15)
    if check(again is not None, "the dialog did not open again"):
        check(wait_for(lambda: find(again, "table cell", "Folder " + added), 10) is not None,
              "the dialog opened again shows no line of %s" % added)
        keys("Escape")
        wait_for(lambda: None if top_window(app, "dialog", IMPORT_DIALOG) else True, 10)


def a_control(heard):
    return bool(heard) and heard[-1][0] not in walk_program.WINDOW_ROLES


def document_of(acc):
    """The document name ("Graph 2") of the graph, list or sheet window that holds acc (its window
    reads "Graph 2:2" while the document has two), or ""."""
    try:
        for _ in range(64):
            if acc is None:
                return ""
            match = re.match(r"^(Graph \d+)(:\d+)?$", acc.name or "") if role(acc) == "frame" else None
            if match:
                return match.group(1)
            acc = acc.parent
    except Exception:
        pass
    return ""


def closing_shows_the_window_beneath(app, frame):
    """Window > 1 brings up the first window made, Ctrl+F6 the next one, and Window > Sheet opens
    that one's sheet in front of it; Ctrl+F4 on the sheet closes it, and the window it lay on
    comes up with the keyboard, heard there, not the first window made."""
    if not check(len(graph_names(frame)) >= 2, "fewer than two graph windows to walk: %s" % graph_names(frame)):
        return
    heard = []

    def on_focus(event):
        try:
            if event.detail1 == 1:
                heard.append(document_of(event.source))
        except Exception:
            pass

    walk_program.listen(walk_program.FOCUS_EVENT, on_focus)
    try:
        keys("alt+w", "1")
        walk_program.heard_until(heard, lambda h: bool(h) and h[-1] != "")
        first = heard[-1] if heard else ""
        del heard[:]
        keys("ctrl+F6")
        walk_program.heard_until(heard, lambda h: bool(h) and h[-1] not in ("", first))
        beneath = heard[-1] if heard else ""
        if not check(first and beneath and beneath != first,
                     "Window > 1 and Ctrl+F6 reached no second window: %s, then %s" % (first, beneath)):
            return
        keys("alt+w", "s")
        sheet = wait_for(lambda: next((a for a in walk(frame) if role(a) == "frame" and a.name == beneath + ":2"), None), 20)
        if not check(sheet is not None, "Window > Sheet opened no sheet of %s" % beneath):
            return
        walk_program.heard_until(heard, lambda h: bool(h) and h[-1] == beneath)
        del heard[:]
        keys("ctrl+F4")
        walk_program.heard_until(heard, lambda h: bool(h) and h[-1] != "")
        check(wait_for(lambda: None if find(frame, "frame", beneath + ":2") else True, 10) is not None,
              "Ctrl+F4 did not close the sheet of %s" % beneath)
        print("Ctrl+F4 on the sheet of %s: the keyboard heard in %s" % (beneath, heard), flush=True)
        check(bool(heard) and heard[-1] == beneath,
              "Ctrl+F4 on the sheet of %s gave the keyboard to %s, not to the window beneath it" %
              (beneath, heard[-1] if heard else "no window"))
    finally:
        walk_program.unlisten(walk_program.FOCUS_EVENT, on_focus)


def focus_on_plot(frame, window):
    graph = find(frame, "frame", window)
    plot = find(graph, "image", startswith="Group 1, ") if graph is not None else None
    return plot is not None and plot.getState().contains(pyatspi.STATE_FOCUSED)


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
        import_folder_by_keys(app, frame, sys.argv[3], sys.argv[4])
        graph_keyboard_at_once(app, frame, sys.argv[4], out)
        ctrl_f4_in_the_plot(app, frame)
        more_roads_at_once(app, frame, sys.argv[4], out)
        closing_shows_the_window_beneath(app, frame)
    print("%d checks failed" % len(walk_program.failures) if walk_program.failures else "all checks passed")
    return 1 if walk_program.failures else 0


if __name__ == "__main__":
    sys.exit(main())
