#!/usr/bin/env bash
# The drawn windows read over the desktop's accessibility bus, as a screen reader reads them,
# under a virtual X server with a window manager, a private session bus and an accessibility bus
# of their own. First the real program: one automatic import of two generated recorder files from
# a settings file written beforehand, then atspi_program.py works it with keys and clicks
# (xdotool) and reads its main window, a graph window and the Automatic import folder setting
# dialog over the bus (pyatspi). Then the accessibility-bus tests of the application tests
# (AtspiTreeTest). The trees read and the screens go to the artefact folder. Skips (exit 77)
# where the tools are missing or no X server can be started. VT_XVFB_SCREEN sets the virtual
# screen (default 1280x800x24); QT_SCALE_FACTOR, when set, reaches the program. VT_ATSPI_WALK names
# another walk of this folder to run in place of atspi_program.py, alone.
#   xvfb_accessibility.sh PROGRAM VTRECGEN APP_TESTS ARTEFACT_FOLDER
set -u
prog=$1
recgen=$2
tests=$3
out=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb_reader_session.sh"
need_reader_tools
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
"$(dirname "$0")/xvfb_import_fixture.sh" "$work" "$recgen" AX1 || exit 1
# A home of its own: what the program, Qt's file dialog and the window manager keep between runs
# (the file dialog's history, the window manager's session) stays out of the next run.
mkdir -p "$work/home"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
export prog tests out work here
export QT_QPA_PLATFORM=xcb VT_SCREENSHOT_DIR="$out" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 \
  NO_AT_BRIDGE=0 VT_ATSPI_TREE="$here/atspi_tree.py"
"$here/xvfb_session.sh" "-screen 0 ${VT_XVFB_SCREEN:-1280x800x24}" dbus-run-session -- bash -c '
  touch "$work/x-started"
  # The walk needs the window manager: it frames, activates and gives back the focus.
  . "$here/xvfb_window_manager.sh"
  . "$here/xvfb_reader_session.sh"
  start_window_manager openbox "$out/openbox.log" || { echo "FAIL: no window manager"; kill "$wm_pid" 2>/dev/null; exit 1; }
  wm=$wm_pid
  # What the screen had when a run failed: whether the window manager still ran, what it said,
  # and the windows the screen shows.
  tell_screen() {
    if kill -0 "$wm" 2>/dev/null; then echo "the window manager runs"; else echo "the window manager has ended"; fi
    window_manager_up || echo "no window manager has the screen"
    sed "s/^/openbox: /" "$out/openbox.log"
    xwininfo -root -children 2>/dev/null | sed -n "1,40s/^/screen: /p"
    # And the machine: a walk of keys and waits fails on a starved or full machine too.
    echo "machine: $(cat /proc/loadavg); $(df -h /tmp | tail -1)"
    ps -eo pid,etimes,time,pcpu,rss,comm --sort=-pcpu | sed -n "1,8s/^/machine: /p"
  }
  start_accessibility_bus "$work/bus.log"
  up=$?
  bus=$bus_pid
  [ $up -eq 0 ] || { echo "SKIP: the accessibility bus did not start"; end_session 77; }

  # The real program, its own runtime folder and data root.
  VANTREL_ROOT="$work/root" XDG_RUNTIME_DIR="$work/run" "$prog" &
  pid=$!
  logs="$work/root/Morvane/Vantrel/LOG"
  for _ in $(seq 1 300); do
    grep -rqs "FINISH IMPORT" "$logs" && break
    sleep 0.1
  done
  "$here/xvfb_main_window.sh" || { echo "FAIL: the main window did not appear"; tell_screen; kill -KILL $pid; end_session 1; }
  /usr/bin/python3 "$here/${VT_ATSPI_WALK:-atspi_program.py}" $pid "$out" "$work/root/Morvane/Vantrel/DATA/VTConfiguration" "$work/in"
  rc=$?
  [ $rc -eq 0 ] || tell_screen
  kill -TERM $pid 2>/dev/null
  wait $pid
  if [ $rc -eq 2 ]; then echo "SKIP: the program did not come on the accessibility bus"; end_session 77; fi
  [ $rc -eq 0 ] || end_session $rc
  # A walk of its own is the whole run.
  [ -z "${VT_ATSPI_WALK:-}" ] || end_session 0

  export VT_ATSPI_BUS=1
  # AtspiExpansionTest: the expanded state of a tree node heard on the bus once.
  "$tests" --gtest_filter="AtspiTreeTest.*:AtspiExpansionTest.*" | tee "$work/run.log"
  rc=${PIPESTATUS[0]}
  # A test that skipped itself (no bus answered) makes the whole run a skip.
  if [ $rc -eq 0 ] && grep -q "^\[  SKIPPED \]" "$work/run.log"; then end_session 77; fi
  end_session $rc
'
rc=$?
if [ ! -e "$work/x-started" ]; then
  echo "SKIP: no X server could be started"
  exit 77
fi
# VT_XVFB_ATTEMPTS (set by the suite) allows a failed run to be made again from a fresh fixture:
# at scale 2 a key typed by xdotool is now and then not taken by the program in time; a fault of
# the program fails every run. A failed run tells the screen and the machine it had (above).
if [ $rc -ne 0 ] && [ $rc -ne 77 ] && [ "${VT_XVFB_ATTEMPTS:-1}" -gt 1 ]; then
  echo "RETRY: the run failed ($rc); once more from a fresh fixture"
  rm -rf "$work"
  VT_XVFB_ATTEMPTS=$((VT_XVFB_ATTEMPTS - 1)) exec "$0" "$prog" "$recgen" "$tests" "$out"
fi
exit $rc
