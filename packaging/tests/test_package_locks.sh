#!/usr/bin/env bash
# What the install checks do around apt, shown without installing anything: apt-get, dpkg and
# dpkg-query are stand-ins on the PATH that keep a pretend vantrel in a folder and answer as the
# real ones do, and the package system's locks are files of a root of the test's own.
#   - a command refused on a lock another process holds is run again once the lock is free; one
#     refused for longer than the limit fails, naming the lock; any other failure is not run again;
#     apt-get is told to wait for dpkg's locks itself;
#   - a purge that fails is run again; one that cannot be done says why and fails the check that
#     installed the package;
#   - a vantrel found installed is purged first when a package check left it (an older version of
#     the upgrade check, or the check's own package file for file), and is a skip otherwise.
#   test_package_locks.sh
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
command -v dpkg-deb >/dev/null 2>&1 || { echo "SKIP: dpkg-deb is not installed"; exit 77; }
t=$(mktemp -d)
holder=
trap '[ -n "$holder" ] && kill "$holder" 2>/dev/null; rm -rf "$t"' EXIT
failures=0
check() {
  if ! eval "$2"; then
    echo "FAIL: $1"
    [ -s "$t/said" ] && sed 's/^/    /' "$t/said"
    failures=$((failures + 1))
  fi
}

# The stand-ins. State: the pretend package's status, version and md5sums; each apt-get run's
# arguments, one line a run; apt-get refuses while $root's download folder lock is held, and fails a
# purge as many times as purge-fails says.
mkdir -p "$t/bin" "$t/state" "$t/root/var/lib/dpkg" "$t/root/var/cache/apt/archives" "$t/root/var/lib/apt/lists"
touch "$t/root/var/lib/dpkg/lock-frontend" "$t/root/var/lib/dpkg/lock" "$t/root/var/cache/apt/archives/lock"
cat >"$t/bin/apt-get" <<EOF
#!/usr/bin/env bash
state=$t/state
echo "\$*" >>"\$state/apt-runs"
if ! /usr/bin/python3 "$here/tests/locks_free.py" 0 "$t/root/var/cache/apt/archives/lock" >/dev/null; then
  touch "\$state/refused"
  echo "E: Could not get lock /var/cache/apt/archives/lock. It is held by process 1 (apt-get)"
  echo "E: Unable to lock directory /var/cache/apt/archives/"
  exit 100
fi
if ! /usr/bin/python3 "$here/tests/locks_free.py" 0 "$t/root/var/lib/dpkg/lock-frontend" >/dev/null; then
  touch "\$state/refused"
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 1 (apt-get)"
  echo "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?"
  exit 100
fi
case " \$* " in
  *" purge "*)
    n=\$(cat "\$state/purge-fails" 2>/dev/null || echo 0)
    if [ "\$n" -gt 0 ]; then
      echo \$((n - 1)) >"\$state/purge-fails"
      echo "E: Sub-process /usr/bin/dpkg returned an error code (1)"
      exit 100
    fi
    rm -f "\$state/status" ;;
  *" unknown "*) echo "E: Unable to locate package unknown"; exit 100 ;;
esac
exit 0
EOF
cat >"$t/bin/dpkg" <<EOF
#!/usr/bin/env bash
echo "dpkg \$*" >>"$t/state/apt-runs"
[ -e "$t/state/dpkg-fails" ] && { echo "dpkg: error processing package vantrel (--purge)"; exit 1; }
rm -f "$t/state/status"
EOF
cat >"$t/bin/dpkg-query" <<EOF
#!/usr/bin/env bash
state=$t/state
[ -e "\$state/status" ] || { echo "dpkg-query: no packages found matching vantrel" >&2; exit 1; }
if [ "\$1" = --control-path ]; then echo "\$state/md5sums"; exit 0; fi
format=\${2#-f=}
format=\${format//'\${Version}'/\$(cat "\$state/version")}
format=\${format//'\${db:Status-Abbrev}'/\$(cat "\$state/status")}
printf '%s' "\$format"
EOF
chmod +x "$t/bin/"*
export PATH="$t/bin:$PATH"
pretend() { # STATUS VERSION MD5SUMS-FILE: the pretend vantrel; no arguments: none
  rm -f "$t/state/"*
  [ $# = 0 ] && return
  printf '%s' "$1" >"$t/state/status"
  printf '%s' "$2" >"$t/state/version"
  cp "$3" "$t/state/md5sums"
}
runs() { if [ -e "$t/state/apt-runs" ]; then wc -l <"$t/state/apt-runs"; else echo 0; fi; }
. "$here/tests/package_locks.sh"

# A lock held by another process until the stand-in has been refused once; then let go.
hold() { # LOCK: held until the first refusal (release=first) or to the end (release=never)
  rm -f "$t/held"
  /usr/bin/python3 -c '
import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDWR)
fcntl.lockf(fd, fcntl.LOCK_EX)
open(sys.argv[2], "w").close()
while sys.argv[3] == "never" or not os.path.exists(sys.argv[4]):
    time.sleep(0.05)
' "$1" "$t/held" "$2" "$t/state/refused" &
  holder=$!
  while [ ! -e "$t/held" ]; do kill -0 $holder 2>/dev/null || return 1; sleep 0.05; done
}
let_go() { kill "$holder" 2>/dev/null; wait "$holder" 2>/dev/null; holder=; }

# The locks: (what, lock held and how long, command, limit, code wanted, runs wanted, said wanted)
while IFS='|' read -r what lock release args limit code wanted_runs said; do
  pretend
  [ -n "$lock" ] && hold "$t/root/$lock" "$release"
  VT_PACKAGE_LOCK_WAIT=$limit
  package_lock_limit=$limit
  with_package_locks -r "$t/root" apt-get $args >"$t/said" 2>&1
  rc=$?
  [ -n "$lock" ] && let_go
  check "$what: exit code $rc, not $code" '[ "$rc" = "$code" ] || { [ "$code" = fail ] && [ "$rc" != 0 ]; }'
  check "$what: apt-get ran $(runs) times, not $wanted_runs" '[ "$(runs)" = "$wanted_runs" ]'
  check "$what: it did not say '$said'" '[ -z "$said" ] || grep -qF -- "$said" "$t/said"'
  check "$what: apt-get was not told to wait for dpkg's locks" 'grep -q "^-o DPkg::Lock::Timeout=[0-9]" "$t/state/apt-runs"'
done <<'CASES'
no lock held: run once|||install -y ./vantrel.deb|60|0|1|
a lock held a while: waited for and run again|var/cache/apt/archives/lock|first|install -y ./vantrel.deb|60|0|2|waiting up to
a lock held past the limit: fails naming it|var/cache/apt/archives/lock|never|install -y ./vantrel.deb|1|fail|1|var/cache/apt/archives/lock (process
dpkg's frontend lock held past the limit: named too|var/lib/dpkg/lock-frontend|never|install -y ./vantrel.deb|1|fail|1|var/lib/dpkg/lock-frontend (process
dpkg's frontend lock held a while: waited for|var/lib/dpkg/lock-frontend|first|purge -y vantrel|60|0|2|waiting up to
another failure: not run again|||install -y unknown|60|fail|1|Unable to locate package unknown
CASES
package_lock_limit=60

# The purge: (what, failures of apt's purge, dpkg fails too, code wanted, runs wanted, said wanted)
mkdir -p "$t/deb/DEBIAN" "$t/deb/usr/share/vantrel"
echo data >"$t/deb/usr/share/vantrel/file"
printf 'Package: vantrel\nVersion: 2.02.01-1\nArchitecture: all\nMaintainer: none <none@example.org>\nDescription: a stand-in\n' \
  >"$t/deb/DEBIAN/control"
(cd "$t/deb" && md5sum usr/share/vantrel/file >DEBIAN/md5sums)
dpkg-deb --root-owner-group -b "$t/deb" "$t/vantrel.deb" >/dev/null || { echo "FAIL: no stand-in package"; exit 1; }
echo "0123456789abcdef0123456789abcdef  usr/share/vantrel/file" >"$t/other.md5sums"
while IFS='|' read -r what fails dpkg_fails code wanted_runs said; do
  pretend "ii " 2.02.01-1 "$t/deb/DEBIAN/md5sums"
  echo "$fails" >"$t/state/purge-fails"
  [ "$dpkg_fails" = yes ] && touch "$t/state/dpkg-fails"
  purge_package >"$t/said" 2>&1
  rc=$?
  check "$what: exit code $rc, not $code" '[ "$rc" = "$code" ]'
  check "$what: apt-get and dpkg ran $(runs) times, not $wanted_runs" '[ "$(runs)" = "$wanted_runs" ]'
  check "$what: it did not say '$said'" '[ -z "$said" ] || grep -qF -- "$said" "$t/said"'
done <<'CASES'
a purge that works|0|no|0|1|
a purge that fails once: run again|1|no|0|2|apt could not purge vantrel (try 1 of 3)
apt's purge failing every time: dpkg's own purge|9|no|0|4|returned an error code (1)
a purge that cannot be done: says why|9|yes|1|4|vantrel could not be purged: dpkg says 2.02.01-1 ii
CASES

# A vantrel found installed: (what, status, version, its md5sums, code wanted, purged, said wanted)
while IFS='|' read -r what status version sums code purged said; do
  [ -n "$status" ] && pretend "$status" "$version" "$t/$sums" || pretend
  (
    out=$t/out
    VT_PACKAGE_CHECK_HOLDS_MACHINE=1
    . "$here/tests/installed_check_setup.sh"
    clear_left_package "$t/vantrel.deb"
  ) >"$t/said" 2>&1
  rc=$?
  check "$what: exit code $rc, not $code" '[ "$rc" = "$code" ]'
  if [ "$purged" = yes ]; then
    check "$what: not purged" '[ ! -e "$t/state/status" ]'
  else
    check "$what: purged" '[ "$(runs)" = 0 ]'
  fi
  check "$what: it did not say '$said'" '[ -z "$said" ] || grep -qF -- "$said" "$t/said"'
done <<'CASES'
none installed: the check goes on||||0|no|
only its settings left: the check goes on|rc |2.02.01-1|deb/DEBIAN/md5sums|0|no|
the upgrade check's older version: purged|ii |2.02.01-1~older|other.md5sums|0|yes|which a package check left installed
the check's own package file for file: purged|ii |2.02.01-1|deb/DEBIAN/md5sums|0|yes|which a package check left installed
a package of the same version, other files: someone's own, a skip|ii |2.02.01-1|other.md5sums|77|no|SKIP: a vantrel package (2.02.01-1)
CASES

# A check that installed the package, at its end: (what, failures of apt's purge, dpkg fails too,
# its code, the code wanted, said wanted)
while IFS='|' read -r what fails dpkg_fails its code said; do
  pretend "ii " 2.02.01-1 "$t/deb/DEBIAN/md5sums"
  echo "$fails" >"$t/state/purge-fails"
  [ "$dpkg_fails" = yes ] && touch "$t/state/dpkg-fails"
  (
    out=$t/out
    VT_PACKAGE_CHECK_HOLDS_MACHINE=1
    . "$here/tests/installed_check_setup.sh"
    installed=1
    exit "$its"
  ) >"$t/said" 2>&1
  rc=$?
  check "$what: exit code $rc, not $code" '[ "$rc" = "$code" ]'
  check "$what: it did not say '$said'" '[ -z "$said" ] || grep -qF -- "$said" "$t/said"'
done <<'CASES'
passed, purged at the second try: passes|1|no|0|0|
failed, purged: still fails|1|no|1|1|
passed, not purged: fails with apt's reason|9|yes|0|1|returned an error code (1)
passed, not purged: fails saying so|9|yes|0|1|FAIL: the package this check installed is still installed
skipped, not purged: fails|9|yes|77|1|FAIL: the package this check installed is still installed
CASES

[ $failures = 0 ] || exit 1
echo "locks waited for, purges run again, left packages told apart"
