#!/usr/bin/env bash
# Runs the dialog picture test of the application tests under a virtual X server, so that the
# dialogs and windows of the screenshot tests (every test suite named ...ScreenshotTest)
# are drawn by a real window system; the pictures go to the artefacts folder. Skips (exit 77)
# without Xvfb or an X server. With VT_WINDOW_MANAGER naming an installed window manager
# (openbox), it runs in the virtual screen too, so that the pictures show the windows' captions.
# VT_XVFB_SCREEN sets the virtual screen (default 1280x800x24).
#   xvfb_dialogs.sh APP_TESTS ARTEFACT_FOLDER [GTEST_FILTER]   (default: every screenshot suite)
set -u
tests=$1
out=$2
filter=${3:-*ScreenshotTest.*}
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "SKIP: Xvfb is not installed (package xvfb)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
wm=${VT_WINDOW_MANAGER:-}
if [ -n "$wm" ] && ! command -v "$wm" >/dev/null 2>&1; then
  echo "note: window manager $wm is not installed; the pictures show no captions"
  wm=
fi
here=$(cd "$(dirname "$0")" && pwd)
export tests out work filter wm here
export QT_QPA_PLATFORM=xcb VT_SCREENSHOT_DIR="$out"
"$here/xvfb_session.sh" "-screen 0 ${VT_XVFB_SCREEN:-1280x800x24}" bash -c '
  touch "$work/x-started"
  if [ -n "$wm" ]; then
    . "$here/xvfb_window_manager.sh"
    start_window_manager "$wm" "$work/wm.log"
    wmpid=$wm_pid
  fi
  "$tests" --gtest_filter="$filter"
  rc=$?
  if [ -n "$wm" ]; then kill "$wmpid" 2>/dev/null; fi
  exit $rc
'
rc=$?
if [ ! -e "$work/x-started" ]; then
  echo "SKIP: no X server could be started"
  exit 77
fi
exit $rc
