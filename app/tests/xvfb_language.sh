#!/usr/bin/env bash
# The real program started as users of a German desktop start it, under a virtual X server with a
# window manager and an accessibility bus of their own: once with LANG=de_DE.UTF-8 and nothing else
# naming a language, once as a desktop whose language setting is German while its formats are
# English names it (LANGUAGE=de:en_US, LANG=en_US.UTF-8). Each time atspi_qt_language.py opens
# File > Open with the keys and reads the buttons of Qt's own file dialog, which must be German
# whatever language the program's own texts are in. Skips (exit 77) where the tools, Qt's German
# translation or the German locale are missing.
#   xvfb_language.sh PROGRAM VTRECGEN ARTEFACT_FOLDER
set -u
prog=$1
recgen=$2
out=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb_reader_session.sh"
need_reader_tools
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "SKIP: the de_DE.UTF-8 locale is not generated"
  exit 77
fi
if ! ls /usr/share/qt6/translations/qtbase_de.qm >/dev/null 2>&1; then
  echo "SKIP: Qt's German translation is not installed (package qt6-translations-l10n)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
"$here/xvfb_import_fixture.sh" "$work" "$recgen" DE1 || exit 1
mkdir -p "$work/home"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
export prog out work here
# The desktop's language and nothing else: whatever the suite or the caller set is left out.
unset LC_ALL LC_MESSAGES LANGUAGE LANG
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0
"$here/xvfb_session.sh" "-screen 0 1280x800x24" dbus-run-session -- bash -c '
  touch "$work/x-started"
  . "$here/xvfb_window_manager.sh"
  . "$here/xvfb_reader_session.sh"
  start_window_manager openbox "$out/openbox.log" || { echo "FAIL: no window manager"; exit 1; }
  wm=$wm_pid
  start_accessibility_bus "$work/bus.log"
  up=$?
  bus=$bus_pid
  [ $up -eq 0 ] || { echo "SKIP: the accessibility bus did not start"; end_session 77; }
  rc=0
  for desktop in "LANG=de_DE.UTF-8" "LANGUAGE=de:en_US LANG=en_US.UTF-8"; do
    echo "a desktop of $desktop"
    env $desktop VANTREL_ROOT="$work/root" XDG_RUNTIME_DIR="$work/run" "$prog" &
    pid=$!
    logs="$work/root/Morvane/Vantrel/LOG"
    for _ in $(seq 1 300); do
      grep -rqs "FINISH IMPORT" "$logs" && break
      sleep 0.1
    done
    "$here/xvfb_main_window.sh" || { echo "FAIL: the main window did not appear"; kill -KILL $pid; end_session 1; }
    /usr/bin/python3 "$here/atspi_qt_language.py" $pid "$out" "${desktop%% *}"
    one=$?
    kill -TERM $pid 2>/dev/null
    wait $pid
    # The next start waits for this one to have left the screen.
    for _ in $(seq 1 100); do
      xwininfo -root -tree 2>/dev/null | grep -q "\"Vantrel\"" || break
      sleep 0.1
    done
    if [ $one -eq 2 ]; then echo "SKIP: the program did not come on the accessibility bus"; end_session 77; fi
    [ $one -eq 0 ] || rc=$one
  done
  end_session $rc
'
rc=$?
if [ ! -e "$work/x-started" ]; then
  echo "SKIP: no X server could be started"
  exit 77
fi
exit $rc
