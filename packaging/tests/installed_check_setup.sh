# Sourced by the checks that install the package into this machine (with build, out and here in
# mind). Only one such check runs on the machine at a time, whichever build tree it comes from: the
# check runs again under flock, which holds the machine's lock for it, waiting for another run's
# check to end. Makes the work folder with a home and a runtime folder of their own. At the end,
# once installed=1, the package is purged (package_locks.sh: waiting for apt's locks, tried again
# where it fails); a purge that cannot be done fails the check with what apt and dpkg said, for a
# package left installed would stand in the way of every later check on the machine.
#   clear_left_package DEB
#       before the check installs anything: a vantrel package installed already that one of these
#       checks left (the upgrade check's older version, whose version ends in ~older, or DEB
#       itself, file for file) is purged; anything else is someone's own, which the check leaves
#       alone, and skips (exit 77).
if [ -z "${VT_PACKAGE_CHECK_HOLDS_MACHINE:-}" ]; then
  locks=/run/lock
  [ -d "$locks" ] && [ -w "$locks" ] || locks=/tmp
  command -v flock >/dev/null 2>&1 || { echo "SKIP: flock is not installed"; exit 77; }
  # flock keeps the lock itself (-o: the check's own children, a program that outlives it, never
  # hold it).
  VT_PACKAGE_CHECK_HOLDS_MACHINE=1 flock -o -w "${VT_PACKAGE_LOCK_WAIT:-300}" -E 75 \
    "$locks/vantrel-package-checks.lock" "$0" "$@"
  rc=$?
  [ $rc != 75 ] || echo "FAIL: another package check held this machine for ${VT_PACKAGE_LOCK_WAIT:-300} s"
  exit $rc
fi
. "$here/tests/package_locks.sh"
work=$(mktemp -d)
mkdir -p "$work/home" "$work/run" "$out"
chmod 700 "$work/run" "$work"
installed=0
finish() {
  local rc=$?
  if [ $installed = 1 ] && ! purge_package >"$work/purge.log" 2>&1; then
    cat "$work/purge.log"
    echo "FAIL: the package this check installed is still installed (above)"
    rc=1
  fi
  rm -rf "$work"
  exit $rc
}
trap finish EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

clear_left_package() {
  local status version
  status=$(dpkg-query -W -f='${db:Status-Abbrev}' vantrel 2>/dev/null)
  # None, or its settings only, which the install takes over.
  case "${status:1:1}" in "" | n | c) return 0 ;; esac
  version=$(dpkg-query -W -f='${Version}' vantrel 2>/dev/null)
  if [[ $version == *~older ]] ||
    diff -q <(sort "$(dpkg-query --control-path vantrel md5sums)") <(dpkg-deb -I "$1" md5sums | sort) >/dev/null 2>&1; then
    echo "vantrel $version, which a package check left installed, is purged first"
    purge_package >"$work/purge.log" 2>&1 || { cat "$work/purge.log"; fail "the vantrel a package check left could not be purged"; }
    return 0
  fi
  echo "SKIP: a vantrel package ($version) is installed on this machine already, not one a package check left"
  exit 77
}
