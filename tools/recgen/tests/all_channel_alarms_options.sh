#!/bin/sh
# Every option of vtrecgen's newer command is honoured beside --all-channel-alarms: each row makes
# a file with the alarms and one more option, and what the reader delivers for it (vtdump) shows
# the option's value, the alarms still there. Before, the alarms' road took the sample's own
# identity whatever was asked, so two files meant to differ came out alike.
#   all_channel_alarms_options.sh VTRECGEN VTDUMP
set -u
recgen=$1
dump=$2
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
failed=0
# row OPTIONS FILE PATTERN: the file written with OPTIONS (FILE relative to the work folder) has a
# line of its listing matching PATTERN.
row() {
  rm -rf "$d/out" "$d/x.DAE" "$d/x.DAD"
  mkdir -p "$d/out"
  # shellcheck disable=SC2086  # the options are words
  if ! "$recgen" newer --records 5 --all-channel-alarms 3 $1 "$d/${2%%/*}" 2>"$d/err"; then
    echo "FAIL: $1: vtrecgen failed: $(cat "$d/err")"
    failed=1
    return
  fi
  "$dump" "$d/$2" >"$d/listing"
  if ! grep -q -- "$3" "$d/listing"; then
    echo "FAIL: $1: no line like '$3' in the listing of $2:"
    sed -n '1,20p' "$d/listing"
    failed=1
  fi
  if [ "$(grep -c '^  [0-9]*: channel -1, .* type 1, word 0$' "$d/listing")" -ne 3 ]; then
    echo "FAIL: $1: not the three added alarms for all channels in $2"
    failed=1
  fi
}
row "--serial ZZ9" x.DAE '^serial number: ZZ9$'
row "--guid 01234567-89AB-CDEF-0123-456789ABCDEF" x.DAE '^recording: 01234567-89AB-CDEF-0123-456789ABCDEF$'
row "--start 1600000000" x.DAE '^start time: 2020-09-13 12:26:40.000 UTC'
row "--interval-ms 250" x.DAE '^interval: 250 ms'
row "--start-data-no 700" x.DAE '^data numbers: start 700, end 704,'
row "--mem-start-data-no 650" x.DAE '^data numbers: .*, memory start 650$'
row "--trigger-data-no 5002" x.DAE '^data numbers: .*, trigger 5002,'
row "--start-factor 4" x.DAE '^start factor: 4,'
row "--stop-factor 1" x.DAE '^start factor: .*, stop factor: 1,'
row "--channels 6" x.DAE '^channels: 6$'
row "--display" x.DAD '^kind: 1 (display)$'
row "--no-tagged" x.DAE '^batch texts: 2 of 8 slots$'
row "--repeat-group-number" x.DAE '^groups: .*(used 3: 1 5 1)$'
row "--repeat-group-channel" x.DAE '^  0: number 1, .*, 4 channels: \[ch 1 .*\[ch 1 '
row "--count 2 --start-data-no 100" out/000002.DAE '^data numbers: start 105, end 109,'
# The byte order is no field of the listing: the file reads alike, its marker byte says it.
row "--big-endian" x.DAE '^result: 0$'
if [ "$(od -An -tu1 -j6 -N1 "$d/x.DAE" | tr -d ' ')" = 0 ]; then
  echo "FAIL: --big-endian: the file is in little-endian order"
  failed=1
fi
# A fixed sample of its own takes no size: refused, never written as something else.
if "$recgen" newer --time-change --all-channel-alarms 3 "$d/t.DAE" 2>/dev/null || [ -e "$d/t.DAE" ]; then
  echo "FAIL: --time-change with --all-channel-alarms was not refused"
  failed=1
fi
exit $failed
