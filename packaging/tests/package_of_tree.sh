#!/usr/bin/env bash
# Prints the path of the package of a built tree for the package checks: the one the test
# `Packaging.PackageOfTheTestTree` made into BUILD_DIR/packaging-out when it is there and newer
# than the program, or else one made now into OUT_DIR (make-deb.sh).
#   package_of_tree.sh BUILD_DIR OUT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$1
made=("$build"/packaging-out/vantrel_*.deb)
program=$(find "$build" -maxdepth 2 -type f -name vantrel -path '*/app/*' | head -n 1)
if [ ${#made[@]} = 1 ] && [ -f "${made[0]}" ] && { [ -z "$program" ] || [ "${made[0]}" -nt "$program" ]; }; then
  echo "${made[0]}"
else
  "$here/make-deb.sh" "$build" "$2"
fi
