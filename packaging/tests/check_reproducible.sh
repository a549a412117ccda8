#!/usr/bin/env bash
# Makes the package of one built tree a second time, in another folder and without
# SOURCE_DATE_EPOCH in the environment, and requires it to be the same as the first (the one the
# other checks use, or one made now) byte for byte: every time stamp comes from the changelog's date
# (SOURCE_DATE_EPOCH), file order and owners are fixed, and nothing of the folder it was made in
# or of the clock enters the package.
# Skips (exit 77) where dpkg-buildpackage or debhelper is missing.
#   check_reproducible.sh BUILD_DIR
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")/.." && pwd)
for tool in dpkg-buildpackage dh; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed (packages dpkg-dev, debhelper)"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
first=$("$here/tests/package_of_tree.sh" "$build" "$work/one")
sleep 1
second=$(env -u SOURCE_DATE_EPOCH "$here/make-deb.sh" "$build" "$work/two-in-another-folder")
if ! cmp "$first" "$second"; then
  echo "FAIL: two packages of one tree differ"
  command -v diffoscope >/dev/null 2>&1 && diffoscope "$first" "$second" | head -n 80
  exit 1
fi
echo "the package of one tree is the same twice: $(sha256sum <"$first" | cut -c1-16)"
