#!/usr/bin/env bash
# Installs the Debian package of a built tree into this machine with apt, as a user's
# administrator would, starts `vantrel` from the PATH under a virtual X server with a fresh home
# folder, waits for its main window, pictures it (package-start.png in the artefacts folder), ends
# it with SIGTERM (exit code 0, its settings file written under the home folder); runs the
# package's own installed-package tests (debian/tests/control) as autopkgtest would, from the top of
# the tree, with the storage tool and generator of the build tree; then purges the package and
# checks that no file it installed is left behind. apt waits for its locks while another program
# holds them; the package is purged whatever the outcome, and a purge that cannot be done fails the
# check with its reason (installed_check_setup.sh).
# Skips (exit 77) where it cannot do that without harm: not root, no apt, no X tools, or a vantrel
# package already installed that is someone's own (one a package check left is purged first).
#   check_package_install.sh BUILD_DIR ARTEFACT_FOLDER VTSTORE VTRECGEN
set -uo pipefail
build=$1
out=$2
vtstore=$(realpath "$3")
vtrecgen=$(realpath "$4")
here=$(cd "$(dirname "$0")/.." && pwd)
[ "$(id -u)" = 0 ] || { echo "SKIP: installing a package needs root"; exit 77; }
for tool in apt-get dpkg-deb dpkg-shlibdeps Xvfb xwininfo import; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
. "$here/tests/installed_check_setup.sh"

deb=$("$here/tests/package_of_tree.sh" "$build" "$work") || fail "the package could not be made"
clear_left_package "$deb"
installed=1
DEBIAN_FRONTEND=noninteractive with_package_locks apt-get install -y -q --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; fail "apt could not install $deb"; }
mapfile -t owned < <(dpkg -L vantrel)
[ "$(command -v vantrel)" = /usr/bin/vantrel ] || fail "vantrel is not found on the PATH"

# A user's session: a fresh home, nothing of the test's own environment pointing elsewhere.
"$here/tests/run_installed.sh" "$work/home" "$work/run" "$out/package-start.png" ||
  fail "the installed program did not run as it should"
[ -s "$work/home/.local/share/Morvane/Vantrel/DATA/VTConfiguration" ] ||
  fail "the installed program kept no settings under the home folder"

tests=$(sed -n 's/^Tests: *//p' "$here/../debian/tests/control")
[ -n "$tests" ] || fail "debian/tests/control names no test"
for test in $tests; do
  mkdir -p "$work/autopkgtest/$test"
  (cd "$here/.." && AUTOPKGTEST_TMP="$work/autopkgtest/$test" VTSTORE="$vtstore" VTRECGEN="$vtrecgen" \
     "debian/tests/$test") >"$work/autopkgtest.log" 2>&1 ||
    { cat "$work/autopkgtest.log"; fail "the installed-package test $test failed"; }
done

purge_package >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt could not remove the package"; }
installed=0
left=()
for path in "${owned[@]}"; do
  case "$path" in
    /usr/lib/vantrel|/usr/share/doc/vantrel) [ -e "$path" ] && left+=("$path") ;;
    *) [ -e "$path" ] && [ ! -d "$path" ] && left+=("$path") ;;
  esac
done
[ ${#left[@]} = 0 ] || fail "left behind after removal: ${left[*]}"
echo "installed, started from the PATH and removed cleanly; picture in $out/package-start.png"
