#!/usr/bin/python3
"""Listens on the desktop's accessibility bus, as a screen reader does, for the state changes one
process sends: prints "listening" once registered, then one line per expanded or checked state
change of that process, "STATE DETAIL1 ROLE | NAME", as it comes. Runs until it is ended.

  atspi_events.py PID
"""
import sys

import pyatspi


def main():
    pid = int(sys.argv[1])
    pyatspi.setTimeout(5000, 20000)

    def heard(event):
        try:
            if event.host_application.get_process_id() != pid:
                return
        except Exception:
            return
        state = event.type.rsplit(":", 1)[-1]
        if state not in ("expanded", "checked"):
            return
        try:
            role, name = event.source.getRoleName(), event.source.name or ""
        except Exception:  # an object gone before it was read
            role, name = "?", "?"
        print("%s %d %s | %s" % (state, event.detail1, role, name), flush=True)

    pyatspi.Registry.registerEventListener(heard, "object:state-changed:expanded", "object:state-changed:checked")
    print("listening", flush=True)
    pyatspi.Registry.start()
    return 0


if __name__ == "__main__":
    sys.exit(main())
