#!/usr/bin/env bash
# A screen reader itself, Orca, reading the real program under a virtual X server with a window
# manager, a private session bus and an accessibility bus of their own: orca_speaks.py works the
# program with keys (xdotool) and waits for each line Orca speaks. A machine without sound speaks
# all the same: speech-dispatcher, configured in the test's own home, has one output module that
# writes each utterance to a file (spoken.txt) instead of a sound device, and Orca's debug file says
# what it sent. Orca's settings and everything it and speech-dispatcher write stay in that home;
# what Orca spoke goes to the artefact folder. The session is the test's own from end to end (its
# X server, session bus, accessibility bus, home, runtime folder and speech server), so it runs
# beside a user's own Orca and leaves it alone. Skips (exit 77), saying why, only where a tool is
# missing or no X server can be started; the suite's summary lists the skip with its reason.
#   xvfb_orca.sh PROGRAM VTRECGEN ARTEFACT_FOLDER
set -u
prog=$1
recgen=$2
out=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb_reader_session.sh"
need_reader_tools orca speech-dispatcher /usr/lib/speech-dispatcher-modules/sd_generic -- speechd
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Orca refuses to start beside another Orca of the same user, which it asks pgrep for (and its
# --replace would end the other one): the user's own Orca, reading the user's desktop, is no
# business of this session's. The pgrep this session's Orca finds first on its PATH answers for
# the processes of this session only: those whose environment carries the session's mark.
mkdir -p "$work/bin"
cat >"$work/bin/pgrep" <<EOF
#!/bin/sh
for pid in \$($(command -v pgrep) "\$@"); do
  tr '\\0' '\\n' <"/proc/\$pid/environ" 2>/dev/null | grep -qxF "VT_ORCA_SESSION=\$VT_ORCA_SESSION" && echo "\$pid"
done
exit 0
EOF
chmod +x "$work/bin/pgrep"
export VT_ORCA_SESSION=$work
rm -rf "$out"
mkdir -p "$out"
"$here/xvfb_import_fixture.sh" "$work" "$recgen" OR1 || exit 1
# A second folder of automatic import, not in use and with its subfolders: the folder table has
# two rows whose switches differ.
mkdir -p "$work/in2"
settings="$work/root/Morvane/Vantrel/DATA/VTConfiguration"
printf 'Revision=101\r\n[S:Folder]\r\n\tUse=1\r\n\tSubFolder=0\r\n\tPath="%s"\r\n\tConvert=0\r\n[E:Folder]\r\n[S:Folder]\r\n\tUse=0\r\n\tSubFolder=1\r\n\tPath="%s"\r\n\tConvert=0\r\n[E:Folder]\r\n[S:Interval]\r\n\tInterval=1\r\n[E:Interval]\r\n' \
  "$work/in" "$work/in2" >"$settings"
home="$work/home"
mkdir -p "$home/.config/speech-dispatcher/modules" "$home/.local/share" "$home/.cache"
# The one output module: the generic module runs a command for each utterance, with its text in
# $DATA; this one appends the text to a file, which needs no sound device. The command is a shell
# line of the module's own, the text inside single quotes (the module's GenericStripPunctChars
# takes the quotes out of the text). The module still opens a sound output when it starts:
# libao's, whose driver in this home is its null device.
echo "default_driver=null" >"$home/.libao"
cat >"$home/.config/speech-dispatcher/speechd.conf" <<EOF
AudioOutputMethod "libao"
AddModule "written" "sd_generic" "written.conf"
DefaultModule "written"
LanguageDefaultModule "en" "written"
Timeout 120
EOF
cat >"$home/.config/speech-dispatcher/modules/written.conf" <<EOF
GenericExecuteSynth "printf '%s\\\\n' \\'\$DATA\\' >> '$out/spoken.txt'"
GenericStripPunctChars "'"
AddVoice "en" "MALE1" "en"
EOF
# Orca's debug file says each utterance as Orca hands it to its speech server; the checks wait for
# them there, so each line is written out at once (Orca loads this file from its preferences), and
# only the lines of information and above.
mkdir -p "$home/.local/share/orca"
cat >"$home/.local/share/orca/orca-customizations.py" <<EOF
import orca.debug
orca.debug.debugLevel = orca.debug.LEVEL_INFO
if orca.debug.debugFile:
    orca.debug.debugFile.reconfigure(line_buffering=True)
EOF
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
  XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$work/run"
# GSettings (Orca reads the desktop's interface settings) from a memory store: nothing outside.
export GSETTINGS_BACKEND=memory
# Nothing of a user's desktop session reaches this one: a Wayland display would draw Orca's own
# windows there, and an accessibility bus or speech server named by address would be the user's.
unset WAYLAND_DISPLAY AT_SPI_BUS_ADDRESS SPEECHD_ADDRESS
export GDK_BACKEND=x11
export prog out work here
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0
"$here/xvfb_session.sh" "-screen 0 1280x800x24" dbus-run-session -- bash -c '
  touch "$work/x-started"
  . "$here/xvfb_window_manager.sh"
  . "$here/xvfb_reader_session.sh"
  start_window_manager openbox "$out/openbox.log" || { echo "FAIL: no window manager"; kill "$wm_pid" 2>/dev/null; exit 1; }
  wm=$wm_pid
  start_accessibility_bus "$work/bus.log"
  up=$?
  bus=$bus_pid
  orca_pid=
  end() {
    # Orca ends on SIGTERM, saying so to its speech server; a loaded machine has been seen to keep
    # it in that shutdown for minutes: it has ten seconds, then it is killed.
    if [ -n "$orca_pid" ]; then
      kill "$orca_pid" 2>/dev/null
      for _ in $(seq 1 100); do kill -0 "$orca_pid" 2>/dev/null || break; sleep 0.1; done
      kill -KILL "$orca_pid" 2>/dev/null
      wait "$orca_pid" 2>/dev/null
    fi
    # speech-dispatcher was started by Orca (its client spawns it) in the private runtime folder.
    speechd="$XDG_RUNTIME_DIR/speech-dispatcher/pid/speech-dispatcher.pid"
    [ -s "$speechd" ] && kill "$(cat "$speechd")" 2>/dev/null
    cp -r "$XDG_RUNTIME_DIR/speech-dispatcher/log" "$out/speech-dispatcher-log" 2>/dev/null
    end_session "$1"
  }
  [ $up -eq 0 ] || { echo "FAIL: the accessibility bus did not start"; cat "$work/bus.log"; end 1; }

  VANTREL_ROOT="$work/root" "$prog" &
  pid=$!
  logs="$work/root/Morvane/Vantrel/LOG"
  for _ in $(seq 1 300); do
    grep -rqs "FINISH IMPORT" "$logs" && break
    sleep 0.1
  done
  "$here/xvfb_main_window.sh" || { echo "FAIL: the main window did not appear"; kill -KILL $pid; end 1; }
  # Orca with its preferences in the private home; its debug file tells each utterance.
  PATH="$work/bin:$PATH" orca --user-prefs "$XDG_DATA_HOME/orca" --debug-file "$out/orca-debug.txt" \
    >"$out/orca-stdout.txt" 2>&1 &
  orca_pid=$!
  /usr/bin/python3 "$here/orca_speaks.py" $pid "$out" "$work/in" "$out/orca-debug.txt" $orca_pid "$work/in2"
  rc=$?
  kill -TERM $pid 2>/dev/null
  wait $pid
  if [ $rc -eq 2 ]; then echo "FAIL: the program did not come on the accessibility bus"; end 1; fi
  [ $rc -eq 0 ] || { echo "what Orca said itself:"; tail -n 5 "$out/orca-stdout.txt"; }
  end $rc
'
rc=$?
if [ ! -e "$work/x-started" ]; then
  echo "SKIP: no X server could be started"
  exit 77
fi
exit $rc
