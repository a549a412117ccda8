#!/usr/bin/env bash
# Writes the upstream tarball of this checkout that the source package ("3.0 (quilt)") is built
# from: vantrel_<upstream version>.orig.tar.gz, by default beside the checkout, where
# `dpkg-buildpackage` looks for it. It holds what the checkout holds (tracked files and new ones
# git does not ignore) less debian/ and the packages scripts/package leaves at the top, under
# vantrel-<upstream version>/, and is made the same byte
# for byte from the same files wherever and whenever it is made: names sorted, every time stamp
# the changelog's date, owner root, modes without the user's umask, gzip without a name or time.
# Prints the tarball's path.
#   make-orig.sh [OUT_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$top/..}
mkdir -p "$out"
out=$(cd "$out" && pwd)
command -v git >/dev/null 2>&1 && git -C "$top" rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
  { echo "make-orig: $top is not a git checkout" >&2; exit 1; }
version=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)
upstream=${version%-*}
date=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Timestamp)
tarball="$out/vantrel_$upstream.orig.tar.gz"

list=$(mktemp)
trap 'rm -f "$list" "$tarball.part"' EXIT
# Files deleted in the checkout but still tracked are left out: that is as the checkout stands.
(cd "$top" && git ls-files -z --cached --others --exclude-standard) |
  (cd "$top" && while IFS= read -r -d '' f; do
     # debian/ is the Debian side of the source package; a package or source package file at the
     # top is something scripts/package left there.
     case "$f" in debian/* | vantrel_*) continue ;; esac
     [ -e "$f" ] || [ -L "$f" ] && printf '%s\0' "$f"
   done) | sort -z -u >"$list"
tar -C "$top" --no-recursion --sort=name --mtime="@$date" --owner=0 --group=0 --numeric-owner \
    --mode='u+rw,go=rX' --transform="s,^,vantrel-$upstream/," --null -T "$list" -cf - |
  gzip -9n >"$tarball.part"
mv -f "$tarball.part" "$tarball"
echo "$tarball"
