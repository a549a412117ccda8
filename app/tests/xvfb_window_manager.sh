#!/usr/bin/env bash
# Sourced by the xvfb scripts that run a window manager beside the program: starts it on the
# X server in DISPLAY and waits until it has taken the screen (its check window named on the root
# window), as a desktop session has its window manager before it starts a program. A program
# mapped while the window manager was still starting could be left unframed and without the focus
# handling the tests depend on.
#   . xvfb_window_manager.sh; start_window_manager openbox LOG_FILE   (sets wm_pid; 1 if not up)
#   window_manager_up                                                 (0 while one has the screen)
#   start_accessibility_bus LOG_FILE   (sets bus_pid; 1 if the bus does not answer within 5 s)
window_manager_up() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"
}

start_window_manager() {
  "$1" >"$2" 2>&1 &
  wm_pid=$!
  for _ in $(seq 1 100); do
    window_manager_up && return 0
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "the window manager $1 has not taken the screen: $(tail -3 "$2" | tr '\n' ' ')"
  return 1
}

# The accessibility bus of the session in DBUS_SESSION_BUS_ADDRESS, up once its launcher answers on
# the session bus: a program started before would not come on it.
start_accessibility_bus() {
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$1" 2>&1 &
  bus_pid=$!
  for _ in $(seq 1 50); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
      >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}
