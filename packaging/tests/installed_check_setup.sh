# Sourced by the checks that install the package into this machine (with build, out and a
# vantrel-free machine in mind): skips (exit 77) where a vantrel package is installed already,
# someone's own, which it leaves alone; makes the work folder with a home and a runtime folder of
# their own; and, at the end, purges the package once installed=1 and removes the work folder.
if dpkg-query -W -f='${Status}' vantrel 2>/dev/null | grep -q "install ok installed"; then
  echo "SKIP: a vantrel package is installed on this machine already"; exit 77
fi
work=$(mktemp -d)
mkdir -p "$work/home" "$work/run" "$out"
chmod 700 "$work/run" "$work"
installed=0
finish() {
  [ $installed = 1 ] && DEBIAN_FRONTEND=noninteractive apt-get purge -y -q vantrel >/dev/null 2>&1
  rm -rf "$work"
}
trap finish EXIT
fail() { echo "FAIL: $*"; exit 1; }
