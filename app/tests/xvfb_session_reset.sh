#!/usr/bin/env bash
# The virtual X server of the tests keeps a client that is still in its connection handshake when
# another client leaves: a program starting while a check polls the screen with xwininfo is not cut
# off. A raw connection is opened and left before its setup, xwininfo connects and leaves, and the
# raw connection must still be open. Skips (exit 77) where Xvfb, xwininfo or python3 is missing.
#   xvfb_session_reset.sh
set -u
for tool in Xvfb xwininfo python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
"$(dirname "$0")/xvfb_session.sh" "-screen 0 320x200x24" python3 -c '
import os, select, socket, subprocess, sys, time
number = os.environ["DISPLAY"].lstrip(":")
raw = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
raw.connect("/tmp/.X11-unix/X" + number)
# The server accepts it and waits for its setup; a slow program looks the same while it starts.
time.sleep(0.5)
subprocess.run(["xwininfo", "-root"], stdout=subprocess.DEVNULL, check=True)
ready, _, _ = select.select([raw], [], [], 2.0)
if ready and raw.recv(1) == b"":
    print("FAIL: the server dropped a connecting client when another client left")
    sys.exit(1)
print("a connecting client outlives another client leaving")
'
