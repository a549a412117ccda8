#!/usr/bin/env bash
# The package on a clean machine of the distribution: a minimal system made by debootstrap from the
# mirror this machine is configured with (kept as a tarball between runs, VT_CLEAN_MACHINE_CACHE),
# into which apt installs the package without recommends, so that only what it depends on comes
# with it. There the program starts under a virtual X server in a German session and ends with
# SIGTERM; a real message box and the program's file-open dialog (tools/msgshot, with the installed
# libraries) show their buttons, and the dialog its labels, in German under de_DE.UTF-8 and in
# English under C.UTF-8; apt purges the package and nothing it
# installed is left. The machine's apt works through this machine's package cache, whose lock
# another program's apt may hold: it waits for it (package_locks.sh).
# Skips (exit 77), saying why, where a clean machine cannot be made: not root, a tool missing, or
# the mirror out of reach.
#   check_clean_machine.sh BUILD_DIR ARTEFACT_FOLDER MSGSHOT
set -uo pipefail
build=$(cd "$1" && pwd)
out=$2
msgshot=$(realpath "$3")
here=$(cd "$(dirname "$0")/.." && pwd)
[ "$(id -u)" = 0 ] || { echo "SKIP: making a clean machine needs root"; exit 77; }
for tool in debootstrap chroot mount Xvfb xwininfo import dpkg-buildpackage dh; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
. /etc/os-release
suite=${VERSION_CODENAME:-bookworm}
mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1)
[ -n "$mirror" ] || mirror=$(awk '$1 == "deb" && $2 !~ /^\[/ { print $2; exit }' /etc/apt/sources.list 2>/dev/null)
[ -n "$mirror" ] || mirror=http://deb.debian.org/debian
cache=${VT_CLEAN_MACHINE_CACHE:-$build/clean-machine-$suite.tar}

work=$(mktemp -d)
root="$work/root"
mounts=()
xpid=
finish() {
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount -l "${mounts[$i]}" 2>/dev/null; done
  rm -rf --one-file-system "$work"
}
trap finish EXIT
fail() { echo "FAIL: $*"; exit 1; }
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }
. "$here/tests/package_locks.sh"
mkdir -p "$out" "$root"

deb=$("$here/tests/package_of_tree.sh" "$build" "$work/deb") || fail "the package could not be made"

if [ -s "$cache" ]; then
  tar -C "$root" -xf "$cache" || fail "the cached clean machine $cache could not be unpacked"
else
  # The machine's own package cache serves what it holds already.
  if ! debootstrap --variant=minbase --cache-dir=/var/cache/apt/archives "$suite" "$root" "$mirror" \
         >"$work/debootstrap.log" 2>&1; then
    tail -n 5 "$work/debootstrap.log"
    echo "SKIP: no clean $suite machine could be made from $mirror (above)"; exit 77
  fi
  tar -C "$root" -cf "$cache.part" . && mv -f "$cache.part" "$cache"
fi
mount -t proc proc "$root/proc" && mounts+=("$root/proc")
# The build tree, read only, where the tools expect it (msgshot), and the X server's socket.
mkdir -p "$root$build" "$root/tmp/.X11-unix"
[ -d /tmp/.X11-unix ] || install -d -m 1777 /tmp/.X11-unix
# Each mount is noted as soon as it stands: the clean-up's rm must never reach through one left
# mounted (a bind mount of this file system is not stopped by --one-file-system).
mount --bind "$build" "$root$build" && mounts+=("$root$build") && mount -o remount,bind,ro "$root$build" ||
  fail "the build tree could not be shown read-only to the clean machine"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix" && mounts+=("$root/tmp/.X11-unix")
# The packages apt fetches come through this machine's cache (what it holds is not fetched again).
mount --bind /var/cache/apt/archives "$root/var/cache/apt/archives" && mounts+=("$root/var/cache/apt/archives")
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null

if ! with_package_locks -r "$root" in_root apt-get update -q >"$work/apt.log" 2>&1; then
  tail -n 5 "$work/apt.log"; echo "SKIP: the clean machine cannot reach $mirror"; exit 77
fi
cp "$deb" "$root/tmp/"
with_package_locks -r "$root" in_root apt-get install -y -q --no-install-recommends "/tmp/$(basename "$deb")" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; fail "apt could not install the package on a clean machine"; }
mapfile -t owned < <(in_root dpkg -L vantrel)

# A German session on a virtual screen.
. "$here/../app/tests/xvfb_session.sh"
start_x_server -screen 0 1280x800x24 || fail "no virtual screen for the clean machine"
xpid=$x_server_pid
display=$DISPLAY
mkdir -p "$root/home/user" "$root/run/user"
chmod 700 "$root/run/user"
# A package of a sanitizer's build keeps the options the suite runs it with (scripts/test), its
# suppressions file copied into the machine: without them the sanitizer would judge the system
# libraries' own memory calls.
sanitizer=()
for name in ASAN_OPTIONS LSAN_OPTIONS TSAN_OPTIONS; do
  value=${!name:-}
  [ -n "$value" ] || continue
  if [[ $value =~ suppressions=([^\ :]+) ]]; then
    cp "${BASH_REMATCH[1]}" "$root/tmp/$name.supp" &&
      value=${value//suppressions=${BASH_REMATCH[1]}/suppressions=/tmp/$name.supp}
  fi
  sanitizer+=("$name=$value")
done
chroot "$root" env -i PATH=/usr/bin:/bin HOME=/home/user XDG_RUNTIME_DIR=/run/user LANG=de_DE.UTF-8 \
  DISPLAY="$display" QT_QPA_PLATFORM=xcb ${sanitizer[@]+"${sanitizer[@]}"} vantrel >"$work/program.log" 2>&1 &
pid=$!
DISPLAY=$display "$here/../app/tests/xvfb_main_window.sh" ||
  { kill -KILL $pid; cat "$work/program.log"; fail "the main window did not appear on the clean machine"; }
DISPLAY=$display "$here/../app/tests/xvfb_picture.sh" "$out/clean-machine-start.png" || echo "no picture could be taken"
kill -TERM $pid
wait $pid
rc=$?
[ $rc -eq 0 ] || { cat "$work/program.log"; fail "exit code $rc after SIGTERM on the clean machine"; }
[ -s "$root/home/user/.local/share/Morvane/Vantrel/DATA/VTConfiguration" ] ||
  fail "the program kept no settings under the home folder"

# A message box's buttons, and the file-open dialog's label and buttons (Qt's own dialog, which takes
# the user's language from the program's start), read from the windows themselves, with the
# package's libraries.
for case in "box de_DE.UTF-8 OK|Abbrechen" "box C.UTF-8 OK|Cancel" \
            "file-dialog de_DE.UTF-8 Öffnen|Abbrechen Suchen in:" "file-dialog C.UTF-8 Open|Cancel Look in:"; do
  read -r what lang want look <<<"$case"
  said=$(in_root env ${sanitizer[@]+"${sanitizer[@]}"} LANG="$lang" HOME=/home/user XDG_RUNTIME_DIR=/run/user QT_QPA_PLATFORM=offscreen \
           LD_LIBRARY_PATH=/usr/lib/vantrel "$msgshot" ${look:+--file-dialog} "/tmp/$what-$lang.png" 2>"$work/msgshot.log")
  cp "$root/tmp/$what-$lang.png" "$out/clean-machine-$what-$lang.png" 2>/dev/null
  grep -qx "buttons: $want" <<<"$said" ||
    { cat "$work/msgshot.log"; fail "under $lang the $what's buttons read '${said##*buttons: }', not '$want'"; }
  [ -z "$look" ] || grep -qx "look in: $look" <<<"$said" ||
    { cat "$work/msgshot.log"; fail "under $lang the file dialog's label reads '$(sed -n 's/^look in: //p' <<<"$said")', not '$look'"; }
done

with_package_locks -r "$root" in_root apt-get purge -y -q vantrel >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; fail "apt could not purge the package"; }
left=()
for path in "${owned[@]}"; do
  [ -e "$root$path" ] && [ ! -d "$root$path" ] && left+=("$path")
done
[ -d "$root/usr/lib/vantrel" ] && left+=(/usr/lib/vantrel)
[ ${#left[@]} = 0 ] || fail "left behind after purge: ${left[*]}"
echo "installed on a clean $suite machine without recommends, started in German, its box and file dialog read in German, purged; pictures in $out"
