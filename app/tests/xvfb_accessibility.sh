#!/usr/bin/env bash
# Runs the accessibility-bus tests of the application tests (AtspiTreeTest) under a virtual X
# server with a private session bus and accessibility bus of their own, as a desktop with a
# screen reader runs them: the program's windows are read over the bus by a small pyatspi
# client. The pictures go to the artefacts folder. Skips (exit 77) where the tools are missing or
# no X server can be started.
#   xvfb_accessibility.sh APP_TESTS ARTEFACT_FOLDER
set -u
tests=$1
out=$2
for tool in xvfb-run dbus-run-session /usr/libexec/at-spi-bus-launcher; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (packages xvfb, dbus, at-spi2-core)"
    exit 77
  fi
done
if ! /usr/bin/python3 -c "import pyatspi" 2>/dev/null; then
  echo "SKIP: pyatspi is not installed (package python3-pyatspi)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
export tests out work
export QT_QPA_PLATFORM=xcb VT_SCREENSHOT_DIR="$out" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 \
  NO_AT_BRIDGE=0 VT_ATSPI_TREE="$(cd "$(dirname "$0")" && pwd)/atspi_tree.py"
xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- bash -c '
  touch "$work/x-started"
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/bus.log" 2>&1 &
  bus=$!
  # The accessibility bus is up once the launcher answers on the session bus.
  for _ in $(seq 1 50); do
    if dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1; then
      export VT_ATSPI_BUS=1
      break
    fi
    sleep 0.1
  done
  "$tests" --gtest_filter="AtspiTreeTest.*" | tee "$work/run.log"
  rc=${PIPESTATUS[0]}
  kill "$bus" 2>/dev/null
  # A test that skipped itself (no bus answered) makes the whole run a skip.
  if [ $rc -eq 0 ] && grep -q "^\[  SKIPPED \]" "$work/run.log"; then exit 77; fi
  exit $rc
'
rc=$?
if [ ! -e "$work/x-started" ]; then
  echo "SKIP: no X server could be started"
  exit 77
fi
exit $rc
