#!/usr/bin/env bash
# The source package built as Debian builds it, twice, in two folders of other lengths: the tree of
# the checkout (packaging/make-orig.sh's orig tarball unpacked, debian/ beside it, and a build
# folder and a package left at its top as a checkout has them) is built with
# `dpkg-buildpackage -us -uc`, the way the README gives; then again, binary only, in a folder whose
# path is longer, under another umask, time zone and language, and later. Requires:
#   - the source package: format 3.0 (quilt) with the orig tarball, scripts/build in it, no build
#     folder; lintian on the .dsc and .changes with no error and no warning;
#   - the build's flags are dpkg-buildflags' with the rules' hardening: -O2 and never -O3 in the
#     compile lines, the rules' additions there, and hardening-check passes on every binary;
#   - the two .deb files are the same byte for byte (diffoscope, where installed, says how not).
# The first build is a release build of what the package ships: minutes on a cold compiler cache.
# The second takes the first one's objects from the compiler cache, whose base folder is the two
# trees' common parent, so that it costs the links and the packing: those are where the build's
# path entered the binaries (their dynamic sections), and they are its own. That no compile line
# keeps the build's path is checked here (the file-prefix map on every line) and in
# check_build_flags.sh.
# Skips (exit 77) where dpkg-buildpackage, debhelper, lintian, hardening-check or git is missing.
#   check_source_build.sh BUILD_DIR
set -uo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")/.." && pwd)
top=$(cd "$here/.." && pwd)
for tool in dpkg-buildpackage dh lintian hardening-check git cmake ninja; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
fail() { echo "FAIL: $*"; exit 1; }
# Fixed folders in the build tree, so that a later run finds its objects in the compiler cache.
work="$build/packaging-source-build"
short="$work/s"
long="$work/a-folder-whose-name-makes-the-build-path-much-longer/and-deeper"
rm -rf "$work"
mkdir -p "$work/orig" "$short" "$long"
version=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)
upstream=${version%-*}
arch=$(dpkg --print-architecture)

orig=$("$here/make-orig.sh" "$work/orig") || fail "no orig tarball could be made"
cache=()
if command -v ccache >/dev/null 2>&1; then
  cache=(CCACHE_DIR="${CCACHE_DIR:-$(ccache -k cache_dir)}" CCACHE_BASEDIR="$work" CCACHE_HASHDIR=true)
fi
unpack() {  # unpack PARENT: the checkout's tree in PARENT/vantrel-<upstream>, the orig beside it
  cp "$orig" "$1/" && tar -C "$1" -xzf "$orig" && cp -a "$top/debian" "$1/vantrel-$upstream/debian"
}
unpack "$short" || fail "the tree could not be unpacked"
unpack "$long" || fail "the tree could not be unpacked"
# What a checkout holds besides its sources: a build tree and a package at its top.
mkdir -p "$short/vantrel-$upstream/build/test"
echo "a build tree's file" >"$short/vantrel-$upstream/build/test/CMakeCache.txt"
echo "an earlier package" >"$short/vantrel-$upstream/vantrel_0_$arch.deb"

jobs=-j$(nproc)
(cd "$short/vantrel-$upstream" && env "${cache[@]}" dpkg-buildpackage -us -uc "$jobs") >"$work/short.log" 2>&1 ||
  { tail -n 40 "$work/short.log"; fail "dpkg-buildpackage -us -uc failed (log: $work/short.log)"; }
(cd "$long/vantrel-$upstream" && umask 077 && sleep 1 &&
   env "${cache[@]}" TZ=Asia/Tokyo LANG=C.UTF-8 LC_ALL=C.UTF-8 dpkg-buildpackage -b -us -uc "$jobs") >"$work/long.log" 2>&1 ||
  { tail -n 40 "$work/long.log"; fail "the second build failed (log: $work/long.log)"; }

# The source package.
dsc="$short/vantrel_$version.dsc"
grep -qx "Format: 3.0 (quilt)" "$dsc" || fail "the source package's format is not 3.0 (quilt): $(grep ^Format "$dsc")"
tar -tzf "$short/vantrel_$upstream.orig.tar.gz" | grep -x "vantrel-$upstream/scripts/build" >/dev/null ||
  fail "scripts/build is not in the orig tarball"
if tar -tzf "$short/vantrel_$upstream.orig.tar.gz" | grep -E "^vantrel-$upstream/(build/|vantrel_)"; then
  fail "the build folder or a package entered the orig tarball"
fi
report=$(lintian --no-cfg --pedantic --display-info "$dsc" "$short/vantrel_${version}_$arch.changes" 2>&1)
echo "$report"
if grep -E '^(E|W): ' <<<"$report" >/dev/null; then fail "lintian reports errors or warnings (above)"; fi

# The flags: dpkg-buildflags' optimisation, the rules' hardening.
compiles=$(grep -E '(c\+\+|g\+\+|gcc|cc) .* -c ' "$work/short.log")
[ -n "$compiles" ] || fail "no compile line in the build log"
if grep -q -- ' -O3' <<<"$compiles"; then fail "the build optimises with -O3 over dpkg-buildflags' choice"; fi
for flag in -O2 -D_FORTIFY_SOURCE=3 -fstack-clash-protection -fstack-protector-strong -ffile-prefix-map=; do
  [ "$(grep -vc -- "$flag" <<<"$compiles" || true)" = 0 ] || fail "not every compile line has $flag"
done
deb="$short/vantrel_${version}_$arch.deb"
mkdir "$work/contents"
dpkg-deb -x "$deb" "$work/contents"
# Control-flow protection cannot show on this distribution (its C start files carry no marking),
# and a library whose copies take only run-time sizes has no fortified call: scripts/package says
# more. The program itself must show fortified calls.
hardening-check --nocfprotection --nofortify "$work/contents/usr/bin/vantrel" "$work/contents"/usr/lib/vantrel/*.so &&
  hardening-check --nocfprotection "$work/contents/usr/bin/vantrel" || fail "a binary lacks a hardening feature (above)"

second="$long/vantrel_${version}_$arch.deb"
if ! cmp "$deb" "$second"; then
  command -v diffoscope >/dev/null 2>&1 && diffoscope "$deb" "$second" | head -n 80
  fail "the packages built at $short and $long differ"
fi
echo "built twice at paths of other lengths, the same package: $(sha256sum <"$deb" | cut -c1-16); source package lintian-clean"
rm -rf "$work"
