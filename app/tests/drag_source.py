#!/usr/bin/python3
"""A window of another program that a file is dragged from, as from a file manager: a small
window whose one label offers the file named on the command line as a dragged file
(text/uri-list) in the window system's drag and drop. The test drags it with the pointer (xdotool)
onto the program. Prints "ready X Y" (the label's centre on the screen) once shown, "accepting"
once the window under the pointer has said it would take the drop (the test lets go only then),
"dropped" when the drop was taken and "refused" when it was not. It stays open, as a file manager does, until
its standard input closes.

  drag_source.py FILE
"""
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

path = sys.argv[1]
window = Gtk.Window(title="Drag source")
window.set_default_size(160, 80)
box = Gtk.EventBox()
box.add(Gtk.Label(label="Drag me"))
window.add(box)
box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [Gtk.TargetEntry.new("text/uri-list", 0, 0)], Gdk.DragAction.COPY)


def data_get(widget, context, data, info, time):
    data.set_uris([GLib.filename_to_uri(path, None)])


failed = []


def drag_failed(widget, context, result):
    failed.append(result.value_nick)
    return False


accepting = []


def action_changed(context, action):
    if action and not accepting:
        accepting.append(action)
        print("accepting", flush=True)


def drag_begin(widget, context):
    context.connect("action-changed", action_changed)


def drag_end(widget, context):
    print("refused (%s)" % failed[0] if failed else "dropped", flush=True)


def shown(widget, event):
    origin = box.get_window().get_origin()
    allocation = box.get_allocation()
    print("ready %d %d" % (origin.x + allocation.width // 2, origin.y + allocation.height // 2), flush=True)
    return False


box.connect("drag-data-get", data_get)
box.connect("drag-begin", drag_begin)
box.connect("drag-end", drag_end)
box.connect("drag-failed", drag_failed)
window.connect("map-event", shown)
window.connect("destroy", Gtk.main_quit)
GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, lambda *_: Gtk.main_quit() or False)
window.show_all()
Gtk.main()
