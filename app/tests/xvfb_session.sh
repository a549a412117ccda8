#!/usr/bin/env bash
# Runs a command on a virtual X server of its own, as xvfb-run does, except that the server picks a
# free display itself (-displayfd) and says which once it takes connections: servers started by
# tests side by side never race for one display number, and a test never talks to another test's
# server because its own failed to start on a number already taken. The server never resets: by
# default it resets whenever its last client leaves and drops every connection still in its
# handshake, so a program starting while a check polls the screen with a short-lived client
# (xwininfo) would be cut off and fail with "could not connect to display".
#   xvfb_session.sh "SERVER ARGUMENTS" COMMAND [ARGUMENT...]
#       exits with COMMAND's code; 1, saying why, when no server started
#   . xvfb_session.sh; start_x_server SERVER ARGUMENT...
#       starts a server in the background: DISPLAY exported, its process in x_server_pid
start_x_server() {
  local dir n=""
  dir=$(mktemp -d)
  Xvfb -displayfd 3 -nolisten tcp -noreset "$@" 3>"$dir/display" >"$dir/log" 2>&1 &
  x_server_pid=$!
  for _ in $(seq 1 300); do
    # The number is written with its line end once the server takes connections.
    if [ "$(wc -l <"$dir/display")" -ge 1 ]; then
      n=$(head -n 1 "$dir/display")
      break
    fi
    kill -0 "$x_server_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$n" ]; then
    echo "no X server could be started: $(tail -n 3 "$dir/log" | tr '\n' ' ')"
    kill "$x_server_pid" 2>/dev/null
    rm -rf "$dir"
    return 1
  fi
  rm -rf "$dir"
  export DISPLAY=":$n"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -u
  server_arguments=$1
  shift
  x_server_pid=
  # The server ends with the command, and is waited for: the next test may start one at once.
  trap '[ -n "$x_server_pid" ] && kill "$x_server_pid" 2>/dev/null && wait "$x_server_pid" 2>/dev/null' EXIT
  trap 'exit 143' TERM INT
  # shellcheck disable=SC2086 # the arguments are words, as xvfb-run -s takes them
  start_x_server $server_arguments || exit 1
  "$@"
  exit $?
fi
