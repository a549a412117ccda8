#!/usr/bin/env bash
# Sourced by the xvfb scripts that run the real program in a reader's session (a virtual X server
# with a window manager, a private session bus and an accessibility bus of their own): the tools
# such a session needs, and its end.
#   . xvfb_reader_session.sh
#   need_reader_tools [TOOL...] [-- MODULE...]
#       exits 77, saying what to install, unless the session's tools, these TOOLs and the Python
#       modules pyatspi and MODULEs (for /usr/bin/python3) are all installed
#   end_session CODE
#       in the session: ends the accessibility bus and the window manager ($bus, $wm) and exits
#       with CODE

# The package that brings a tool or a module.
package_of() {
  case "$1" in
    Xvfb) echo xvfb ;;
    dbus-run-session) echo dbus ;;
    */at-spi-bus-launcher) echo at-spi2-core ;;
    import) echo imagemagick ;;
    */sd_generic) echo speech-dispatcher ;;
    pyatspi | speechd) echo "python3-$1" ;;
    *) echo "$1" ;;
  esac
}

need_reader_tools() {
  local tools=(Xvfb dbus-run-session /usr/libexec/at-spi-bus-launcher xdotool import openbox) modules=(pyatspi)
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do tools+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  modules+=("$@")
  local tool module
  for tool in "${tools[@]}"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIP: $tool is not installed (package $(package_of "$tool"))"
      exit 77
    fi
  done
  for module in "${modules[@]}"; do
    if ! /usr/bin/python3 -c "import $module" 2>/dev/null; then
      echo "SKIP: $module for Python is not installed (package $(package_of "$module"))"
      exit 77
    fi
  done
}

end_session() {
  kill "$bus" "$wm" 2>/dev/null
  exit "$1"
}
