#!/usr/bin/python3
"""Waits until no process holds a lock on any of the named files, as apt and dpkg take them
(fcntl record locks over the whole file), without taking one itself: another program's apt that
tries its lock at that moment must not fail because of us. A missing file holds no lock.

  locks_free.py LIMIT_SECONDS FILE...
exits 0 once all are free; 1 at the limit, naming the files still held and who holds them."""
import fcntl
import os
import struct
import sys
import time

# struct flock: l_type, l_whence, l_start, l_len, l_pid, with the platform's alignment.
FLOCK = "hhqqi4x"


def holder(path):
    """The process holding a lock on path (0 when the holder is unknown), or None when free."""
    try:
        fd = os.open(path, os.O_RDWR)
    except OSError:
        return None
    try:
        probe = struct.pack(FLOCK, fcntl.F_WRLCK, os.SEEK_SET, 0, 0, 0)
        kind, _, _, _, pid = struct.unpack(FLOCK, fcntl.fcntl(fd, fcntl.F_GETLK, probe))
        return None if kind == fcntl.F_UNLCK else pid
    finally:
        os.close(fd)


def main():
    limit, paths = float(sys.argv[1]), sys.argv[2:]
    end = time.monotonic() + limit
    while True:
        held = {path: pid for path, pid in ((p, holder(p)) for p in paths) if pid is not None}
        if not held:
            return 0
        if time.monotonic() >= end:
            print("still held after %g s: %s" % (limit, ", ".join("%s (process %d)" % item for item in held.items())))
            return 1
        time.sleep(0.2)


if __name__ == "__main__":
    sys.exit(main())
