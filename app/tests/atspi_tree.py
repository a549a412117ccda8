#!/usr/bin/python3
"""Reads the accessible tree of one process from the desktop's accessibility bus, as a screen reader
walks it, and prints one line per object: its depth as indentation, then role | name | value |
states | actions | description. Only showing objects are followed. Exits 2 when the process is not on the bus.

  atspi_tree.py PID
"""
import sys

import pyatspi

KEPT_STATES = {
    pyatspi.STATE_FOCUSED: "focused",
    pyatspi.STATE_CHECKED: "checked",
    pyatspi.STATE_SELECTED: "selected",
}


def value_of(acc):
    try:
        text = acc.queryText()
        return text.getText(0, -1)
    except NotImplementedError:
        return ""
    except Exception:  # an object gone while it is read
        return ""


def actions_of(acc):
    try:
        action = acc.queryAction()
        return [action.getName(i) for i in range(action.nActions)]
    except NotImplementedError:
        return []
    except Exception:
        return []


def dump(acc, depth, out):
    if acc is None or depth > 30:
        return
    try:
        states = acc.getState().getStates()
        role = acc.getRoleName()
        name = acc.name or ""
        description = acc.description or ""
    except Exception:
        return
    if depth > 1 and pyatspi.STATE_SHOWING not in states:
        return
    kept = [label for state, label in KEPT_STATES.items() if state in states]
    # A top object or its children are listed whether shown or not: one drawn nowhere says so.
    if pyatspi.STATE_SHOWING not in states:
        kept.append("not showing")
    if pyatspi.STATE_ENABLED not in states and pyatspi.STATE_SENSITIVE not in states:
        kept.append("disabled")
    out.append("%s%s | %s | %s | %s | %s | %s" % ("  " * depth, role, name, value_of(acc), ",".join(kept),
                                                  ",".join(actions_of(acc)), description))
    for i in range(acc.childCount):
        try:
            child = acc.getChildAtIndex(i)
        except Exception:
            continue
        dump(child, depth + 1, out)


def main():
    pid = int(sys.argv[1])
    pyatspi.setTimeout(5000, 20000)
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        try:
            if app is None or app.get_process_id() != pid:
                continue
        except Exception:
            continue
        out = []
        dump(app, 0, out)
        print("\n".join(out))
        return 0
    print("process %d is not on the accessibility bus" % pid, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
