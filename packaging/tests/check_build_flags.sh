#!/usr/bin/env bash
# The flags the package is built with, as debian/rules configures the build (dh_auto_configure,
# without building): every compile line takes dpkg-buildflags' optimisation (-O2, or -O0 under
# DEB_BUILD_OPTIONS=noopt) and never CMake's release -O3, the hardening the rules ask for (stack
# protector and clash protection, fortified functions at level 3 where there is optimisation,
# control-flow protection on amd64), the file-prefix map that keeps the build's folder out of the
# binaries; the links take read-only relocations and immediate binding; the binaries are linked
# with their installed run paths; and neither GoogleTest nor Qt Test is looked for.
# Skips (exit 77) where debhelper or dpkg-buildflags is missing.
#   check_build_flags.sh BUILD_DIR
set -uo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")/.." && pwd)
top=$(cd "$here/.." && pwd)
for tool in dh dh_auto_configure dpkg-buildflags cmake ninja python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d "$build/.build-flags-XXXXXX")
trap 'rm -rf "$work"' EXIT
arch=$(dpkg --print-architecture)

# compile_lines FILE: the compile commands of compile_commands.json, one a line.
compile_lines() {
  python3 -c 'import json, sys; print("\n".join(e["command"] for e in json.load(open(sys.argv[1]))))' "$1"
}
# every LINES FLAG / none LINES FLAG: whether every line, or no line, holds the flag (a word).
every() { [ "$(grep -vcE -- "(^| )$2( |$)" <<<"$1" || true)" = 0 ]; }
none() { ! grep -qE -- "(^| )$2( |$)" <<<"$1"; }

for options in "" noopt; do
  tree="$work/tree-${options:-default}"
  mkdir "$tree"
  # The checkout's files, debian/ copied: the rules configure into the tree's build/deb.
  for entry in "$top"/* "$top"/.[!.]*; do
    name=$(basename "$entry")
    case "$name" in build | build-* | debian | .git) continue ;; esac
    ln -s "$entry" "$tree/$name"
  done
  cp -a "$top/debian" "$tree/debian"
  (cd "$tree" && env DEB_BUILD_OPTIONS="$options" debian/rules override_dh_auto_configure) >"$work/configure.log" 2>&1 ||
    { tail -n 30 "$work/configure.log"; fail "the rules could not configure the build (DEB_BUILD_OPTIONS=$options)"; }
  cache="$tree/build/deb/CMakeCache.txt"
  lines=$(compile_lines "$tree/build/deb/compile_commands.json") || fail "no compile commands"
  [ -n "$lines" ] || fail "no compile commands"
  none "$lines" -O3 || fail "a compile line optimises with -O3 (DEB_BUILD_OPTIONS=$options)"
  every "$lines" -fstack-protector-strong || fail "a compile line lacks the stack protector"
  every "$lines" -fstack-clash-protection || fail "a compile line lacks stack clash protection"
  [ "$arch" != amd64 ] || every "$lines" -fcf-protection || fail "a compile line lacks control-flow protection"
  every "$lines" "-ffile-prefix-map=[^ ]*=\\." || fail "a compile line keeps the build's folder (no file-prefix map)"
  every "$lines" -DNDEBUG || fail "a compile line keeps asserts"
  if [ -z "$options" ]; then
    every "$lines" -O2 || fail "a compile line lacks dpkg-buildflags' -O2"
    every "$lines" -D_FORTIFY_SOURCE=3 || fail "a compile line lacks fortified functions at level 3"
  else
    every "$lines" -O0 || fail "DEB_BUILD_OPTIONS=noopt did not take the optimisation away"
    none "$lines" -O2 || fail "a compile line optimises under DEB_BUILD_OPTIONS=noopt"
    none "$lines" "-D_FORTIFY_SOURCE=[0-9]" && ! grep -q "_FORTIFY_SOURCE=3" <<<"$lines" ||
      fail "fortified functions asked for without optimisation"
  fi
  for var in CMAKE_EXE_LINKER_FLAGS CMAKE_SHARED_LINKER_FLAGS; do
    grep -E "^$var:[A-Z]*=.*-Wl,-z,relro" "$cache" | grep -q -- "-Wl,-z,now" ||
      fail "$var lacks read-only relocations and immediate binding"
  done
  grep -qx "CMAKE_BUILD_WITH_INSTALL_RPATH:[A-Z]*=ON" "$cache" || fail "the binaries are not linked with their installed run paths"
  if grep -E "^(GTEST_[A-Z_]*|GTest_DIR|Qt6Test_DIR):" "$cache"; then fail "the package build looks for GoogleTest or Qt Test"; fi
  rm -rf "$tree"
done
echo "the package build takes dpkg-buildflags' optimisation and the rules' hardening"
