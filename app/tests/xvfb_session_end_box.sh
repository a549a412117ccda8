#!/usr/bin/env bash
# The end of the session (a real SIGTERM) while a box of the start-up stands, with the real
# program under a virtual X server: a first start makes the storage and is ended; then, in turn, a
# FIFO is put at the index's journal (fileidx.db-journal), a FIFO at the move's intent
# (move.vtintent) and a link to /dev/zero there; each next start names it in a box before the main
# loop runs. SIGTERM, sent once the box is mapped, must end the program within 30 s with exit code 0
# and its settings written anew; no other dialog (the storage-management dialog) may open meanwhile.
# Skips (exit 77) where the tools or an X server are missing.
#   xvfb_session_end_box.sh PROGRAM
set -u
prog=$1
for tool in Xvfb xwininfo xprop import; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (packages xvfb, x11-utils, imagemagick)"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/run" "$work/root"
chmod 700 "$work/run"
mainwindow=$(dirname "$0")/xvfb_main_window.sh
export prog work mainwindow
export VANTREL_ROOT="$work/root" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb

"$(dirname "$0")/xvfb_session.sh" "-screen 0 1280x800x24" bash -c '
  touch "$work/x-started"
  pid=
  name=$(basename "$prog")  # the class of its windows
  fail() { echo "FAIL: $1"; [ -n "$pid" ] && kill -KILL $pid 2>/dev/null; exit 1; }
  # The mapped dialogs of the program (windows of type dialog: a box, the storage-management dialog),
  # one id a line.
  dialogs() {
    for id in $(xwininfo -root -tree 2>/dev/null | grep -F "(\"$name\" \"$name\")" | awk "{ print \$1 }"); do
      xwininfo -id "$id" 2>/dev/null | grep -q "Map State: IsViewable" || continue
      xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG && echo "$id"
    done
  }
  # Waits until the program ends, at most $1 seconds; its exit code in rc.
  ended() {
    local end=$((SECONDS + $1))
    while [ $SECONDS -lt $end ]; do
      if ! kill -0 $pid 2>/dev/null; then wait $pid; rc=$?; return 0; fi
      sleep 0.1
    done
    return 1
  }

  # The first start makes the storage.
  "$prog" &
  pid=$!
  "$mainwindow" || fail "the main window of the first start did not appear"
  kill -TERM $pid
  ended 30 || fail "the first start did not end after SIGTERM"
  [ $rc -eq 0 ] || fail "the first start ended with $rc after SIGTERM"
  index=$(find "$VANTREL_ROOT" -name fileidx.db | head -n 1)
  [ -n "$index" ] || fail "no storage was made"
  rm -f "$index-journal"  # an empty journal the first start left
  settings="$VANTREL_ROOT/Morvane/Vantrel/DATA/VTConfiguration"
  folder=$(dirname "$index")

  # What stands in the way: its name beside the index, and what it is.
  for row in fileidx.db-journal:fifo move.vtintent:fifo move.vtintent:zero; do
    way="$folder/${row%%:*}"
    case ${row#*:} in
      fifo) mkfifo "$way" || fail "no FIFO could be made at $way" ;;
      zero) ln -s /dev/zero "$way" || fail "no link could be made at $way" ;;
    esac
    sed -i "s/\r$//" "$settings"  # hand-edited line ends: written anew, they end in CR LF

    # The next start names it in a box; the end of the session comes while it stands.
    "$prog" &
    pid=$!
    box=
    end=$((SECONDS + 60))
    while [ $SECONDS -lt $end ] && [ -z "$box" ]; do
      kill -0 $pid 2>/dev/null || fail "$row: the program ended before its box showed"
      box=$(dialogs | head -n 1)
      [ -z "$box" ] && sleep 0.1
    done
    [ -n "$box" ] || fail "$row: no box showed within 60 s"
    kill -TERM $pid
    if ! ended 30; then
      others=$(dialogs | grep -vx "$box" | wc -l)
      fail "$row: the program still ran 30 s after SIGTERM ($others other dialogs mapped)"
    fi
    [ $rc -eq 0 ] || fail "$row: exit code $rc after SIGTERM in the box"
    cr=$(printf "\r")
    grep -q "^Revision=101$cr\$" "$settings" || fail "$row: the settings were not written at the end"
    [ -L "$way" ] || [ -p "$way" ] || fail "$row: what stood in the way was taken away"
    rm -f "$way"
    echo "$row: the box of the start ended the program on SIGTERM"
  done
'
rc=$?
if [ ! -e "$work/x-started" ]; then
  echo "SKIP: no X server could be started"
  exit 77
fi
exit $rc
