#!/usr/bin/env bash
# scripts/run builds the program and the libraries it links, not the tests, tools and benchmarks
# that scripts/test builds, then starts the program with the arguments it was given. The scripts
# run from a copy of scripts/ with cmake replaced by a recorder, so nothing is really built.
#   check_run.sh SOURCE_DIR
set -eu
src=$1
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
mkdir -p "$top/scripts" "$top/bin"
cp "$src/scripts/run" "$src/scripts/build" "$src/scripts/install-deps" "$src/scripts/packages.txt" "$top/scripts/"
# No package is missing for the copy: install-deps finds an empty list.
: >"$top/scripts/packages.txt"

# The recorder: a configure leaves build.ninja, a build leaves a program that says how it ran.
cat >"$top/bin/cmake" <<'SH'
#!/usr/bin/env bash
echo "$*" >>"$CHECK_LOG"
if [ "$1" = -S ]; then mkdir -p "$4" && : >"$4/build.ninja"; exit 0; fi
dir=$2
mkdir -p "$dir/app"
printf '#!/bin/sh\necho "started $*"\n' >"$dir/app/vantrel"
chmod +x "$dir/app/vantrel"
SH
chmod +x "$top/bin/cmake"
export CHECK_LOG="$top/calls"

out=$(PATH="$top/bin:$PATH" "$top/scripts/run" --one two)
[ "$out" = "started --one two" ] || { echo "FAIL: scripts/run did not start the program: $out"; exit 1; }
build=$(grep -- '^--build ' "$CHECK_LOG" || true)
case "$build" in
  "--build $top/build/release -j "*" --target vantrel") ;;
  *) echo "FAIL: scripts/run builds more than the program: cmake $build"; exit 1 ;;
esac

# scripts/build alone, as scripts/test uses it, still builds everything.
: >"$CHECK_LOG"
PATH="$top/bin:$PATH" "$top/scripts/build" test
build=$(grep -- '^--build ' "$CHECK_LOG" || true)
case "$build" in
  "") echo "FAIL: scripts/build test built nothing"; exit 1 ;;
  *--target*) echo "FAIL: scripts/build test names targets: cmake $build"; exit 1 ;;
esac
echo "scripts/run builds the program alone"
