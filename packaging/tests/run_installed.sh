#!/usr/bin/env bash
# Runs the installed program as a user's session would: `vantrel` from the PATH on a virtual X
# server, with a home folder and runtime folder of its own and nothing of the caller's environment;
# waits for its main window, pictures it, ends it with SIGTERM and requires exit code 0. Exits 1,
# saying why, otherwise. A package of a sanitizer's build keeps the options the suite runs it with
# (scripts/test): without them the sanitizer would judge the system libraries' own memory calls.
#   run_installed.sh HOME RUNTIME_DIR PICTURE.png
set -u
here=$(cd "$(dirname "$0")/../.." && pwd)
sanitizer=()
for name in ASAN_OPTIONS LSAN_OPTIONS TSAN_OPTIONS; do
  [ -n "${!name:-}" ] && sanitizer+=("$name=${!name}")
done
env -i PATH=/usr/bin:/bin HOME="$1" XDG_RUNTIME_DIR="$2" LANG=C.UTF-8 QT_QPA_PLATFORM=xcb ${sanitizer[@]+"${sanitizer[@]}"} \
    shot="$3" picture="$here/app/tests/xvfb_picture.sh" mainwindow="$here/app/tests/xvfb_main_window.sh" \
    "$here/app/tests/xvfb_session.sh" "-screen 0 1280x800x24" bash -c '
  vantrel &
  pid=$!
  if ! "$mainwindow"; then echo "FAIL: the main window did not appear"; kill -KILL $pid; exit 1; fi
  "$picture" "$shot" || echo "no picture could be taken"
  kill -TERM $pid
  wait $pid
  rc=$?
  [ $rc -eq 0 ] || { echo "FAIL: exit code $rc after SIGTERM"; exit 1; }
'
