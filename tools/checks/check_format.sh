#!/usr/bin/env bash
# Checks that C++ sources follow the repository's .clang-format. With no arguments it checks every
# tracked .cpp and .h file; with arguments, those files. Exit 1 and the offending files when any
# would change.
# The files go to clang-format in batches, as many batches at once as there are processors
# (VT_FORMAT_JOBS sets how many): one clang-format a file, one after another, took minutes of the
# suite. A batch that fails is checked again file by file, so that the offenders are named exactly,
# whatever made the batch fail.
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
if ! command -v clang-format >/dev/null; then
  echo "format check: clang-format is not installed" >&2
  exit 1
fi
if [ $# -gt 0 ]; then
  files=("$@")
else
  cd "$top"
  mapfile -t files < <(git ls-files '*.cpp' '*.h' 2>/dev/null)
fi
present=()
for f in "${files[@]}"; do
  [ -f "$f" ] && present+=("$f")
done
jobs=${VT_FORMAT_JOBS:-$(nproc)}
# Batches small enough that the processors finish together, large enough that a start is cheap.
per=$(((${#present[@]} + jobs * 4 - 1) / (jobs * 4)))
[ "$per" -ge 1 ] || per=1
[ "$per" -le 50 ] || per=50
export style="file:$top/.clang-format"
bad=()
if [ ${#present[@]} -gt 0 ]; then
  # Each batch prints the files of it that differ, one a line; a batch that could not be checked
  # at all (xargs or bash failed) fails the check.
  out=$(mktemp)
  trap 'rm -f "$out"' EXIT
  if ! printf '%s\0' "${present[@]}" | xargs -0 -n "$per" -P "$jobs" bash -c '
    clang-format --style="$style" --dry-run --Werror "$@" >/dev/null 2>&1 && exit 0
    for f in "$@"; do
      clang-format --style="$style" --dry-run --Werror "$f" >/dev/null 2>&1 || printf "%s\n" "$f"
    done
  ' check-format >"$out"; then
    echo "format check: the batches could not be run" >&2
    exit 1
  fi
  mapfile -t bad < <(sort "$out")
fi
if [ ${#bad[@]} -gt 0 ]; then
  printf '%s\n' "${bad[@]}"
  echo "format check: ${#bad[@]} file(s) differ from .clang-format (run clang-format -i on them)"
  exit 1
fi
echo "format check: ${#files[@]} files follow .clang-format"
