#!/usr/bin/env bash
# Starts the real program under a virtual X server, waits until its main window is mapped and
# painted, saves a picture of the screen as start.png in the artefacts folder (which must show it
# painted) and ends the program with SIGTERM, which must end it with exit code 0 and its settings
# file written. Skips (exit 77) with a message
# where the tools are missing or no X server can be started.
#   xvfb_start.sh PROGRAM ARTEFACT_FOLDER
set -u
prog=$1
out=$2
for tool in Xvfb xwininfo import identify; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (packages xvfb, x11-utils, imagemagick)"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/run" "$work/root" "$out"
chmod 700 "$work/run"
picture=$(dirname "$0")/xvfb_picture.sh
mainwindow=$(dirname "$0")/xvfb_main_window.sh
export prog out work picture mainwindow
export VANTREL_ROOT="$work/root" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb

"$(dirname "$0")/xvfb_session.sh" "-screen 0 1280x800x24" bash -c '
  touch "$work/x-started"
  "$prog" &
  pid=$!
  if ! "$mainwindow"; then echo "FAIL: the main window did not appear"; kill -KILL $pid; exit 1; fi
  if ! "$picture" "$out/start.png"; then
    echo "FAIL: no screenshot"; kill -KILL $pid; exit 1
  fi
  # The picture shows the main window painted (an unpainted one is one or two colours).
  colours=$(identify -format "%k" "$out/start.png" 2>/dev/null)
  if ! [[ $colours =~ ^[0-9]+$ ]] || [ "$colours" -le 16 ]; then
    echo "FAIL: the picture shows no painted main window (${colours:-no} colours)"; kill -KILL $pid; exit 1
  fi
  kill -TERM $pid
  wait $pid
  rc=$?
  if [ $rc -ne 0 ]; then echo "FAIL: exit code $rc after SIGTERM"; exit 1; fi
  if ! head -1 "$VANTREL_ROOT/Morvane/Vantrel/DATA/VTConfiguration" | grep -q "^Revision=101"; then
    echo "FAIL: the settings file was not written"; exit 1
  fi
  echo "screen saved in $out/start.png"
'
rc=$?
if [ ! -e "$work/x-started" ]; then
  echo "SKIP: no X server could be started"
  exit 77
fi
exit $rc
