#!/usr/bin/env bash
# Waits until the X server in DISPLAY shows the program's main window (a window named "Vantrel"),
# at most 30 seconds, and then a second more for its first paint. Exits 1 when it did not appear.
# The xvfb scripts of the program and the package check run it after starting the program.
#   xvfb_main_window.sh
set -u
for _ in $(seq 1 300); do
  if xwininfo -root -tree 2>/dev/null | grep -q "\"Vantrel\""; then
    sleep 1
    exit 0
  fi
  sleep 0.1
done
exit 1
