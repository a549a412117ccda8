#!/usr/bin/env bash
# Makes the Debian binary package of a tree that is configured and built already, through the
# source package's own rules (debian/rules with VT_PREBUILT_TREE): the same steps that
# `dpkg-buildpackage` takes on a checkout, less the configure and build. The package checks use it
# on the test tree; `scripts/package` builds the source package itself. Prints the path of the
# package it made.
#   make-deb.sh BUILD_DIR OUT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)

work=$(mktemp -d "$out/.deb-XXXXXX")
trap 'rm -rf "$work"' EXIT
# dpkg-buildpackage works in a folder that holds debian/ and writes its results beside it: a copy
# of debian/ keeps the checkout and its parent folder untouched.
mkdir "$work/src"
cp -a "$top/debian" "$work/src/debian"
# The debugging symbols' package is left out, so it is not made: packing the test tree's debugging
# information took most of the time (a minute and more on a loaded machine), and the package
# itself is the same without it, byte for byte.
options="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }noautodbgsym"
if ! (cd "$work/src" && VT_PREBUILT_TREE="$build" DEB_BUILD_OPTIONS="$options" dpkg-buildpackage -b -us -uc) \
  >"$work/build.log" 2>&1; then
  cat "$work/build.log" >&2
  echo "make-deb: the package could not be made (above)" >&2
  exit 1
fi
debs=("$work"/vantrel_*.deb)
[ -f "${debs[0]}" ] || { cat "$work/build.log" >&2; echo "make-deb: no package was made" >&2; exit 1; }
deb="$out/$(basename "${debs[0]}")"
mv -f "${debs[0]}" "$deb"
echo "$deb"
