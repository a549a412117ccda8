#!/usr/bin/env bash
# The fixture of the xvfb scripts that start the real program on one automatic import: in WORK a
# private runtime folder (run), an import folder (in) holding two recorder files of the serial
# written by our generator a minute ago, and a data root (root) whose settings file names that
# folder with the shortest interval. Exits 1 when the generator fails.
#   xvfb_import_fixture.sh WORK VTRECGEN SERIAL
set -u
work=$1
recgen=$2
serial=$3
data="$work/root/Morvane/Vantrel/DATA"
mkdir -p "$work/run" "$work/in" "$data"
chmod 700 "$work/run"
"$recgen" newer --records 50 --serial "$serial" --count 2 "$work/in" >/dev/null || { echo "FAIL: vtrecgen"; exit 1; }
# An automatic run leaves alone what was written in its last seconds.
touch -d "1 minute ago" "$work"/in/*
printf 'Revision=101\r\n[S:Folder]\r\n\tUse=1\r\n\tSubFolder=0\r\n\tPath="%s"\r\n\tConvert=0\r\n[E:Folder]\r\n[S:Interval]\r\n\tInterval=1\r\n[E:Interval]\r\n' \
  "$work/in" >"$data/VTConfiguration"
