# Sourced by the package checks that run apt or dpkg: another program using apt at the same time
# (an update in the background, an administrator's install) holds the package system's locks for a
# while, and the checks wait for them instead of failing at once.
#   with_package_locks [-r ROOT] COMMAND [ARGUMENT...]
#       runs COMMAND (apt-get, given DPkg::Lock::Timeout so that it waits for dpkg's locks itself,
#       or dpkg, or whatever runs them, such as a chroot); when it failed on a lock that another
#       program holds (apt's download folder or lists, dpkg's frontend or database: under ROOT for
#       a machine of its own), waits until they are free and runs it again, up to
#       VT_PACKAGE_LOCK_WAIT seconds (300) from the first run. Prints what each run said; returns
#       the last run's code.
#   purge_package
#       purges vantrel from this machine, waiting for the locks; a purge that fails is run again,
#       and at last with dpkg itself, which solves no dependency. Prints what apt and dpkg said;
#       returns 0 once nothing of vantrel is left, 1 otherwise.
package_lock_limit=${VT_PACKAGE_LOCK_WAIT:-300}
package_locks_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# What apt and dpkg say when another process holds one of their locks.
package_lock_said='Could not get lock|Unable to acquire the dpkg frontend lock|Unable to lock|locked by another process'

with_package_locks() {
  local root=
  if [ "${1:-}" = -r ]; then
    root=$2
    shift 2
  fi
  local end=$((SECONDS + package_lock_limit)) log rc left word named
  log=$(mktemp)
  while :; do
    left=$((end - SECONDS))
    [ $left -gt 0 ] || left=0
    local command=() timed=0
    for word in "$@"; do
      command+=("$word")
      if [ $timed = 0 ] && [ "${word##*/}" = apt-get ]; then
        command+=(-o "DPkg::Lock::Timeout=$left")
        timed=1
      fi
    done
    "${command[@]}" >"$log" 2>&1
    rc=$?
    cat "$log"
    if [ $rc = 0 ] || ! grep -Eq "$package_lock_said" "$log"; then
      rm -f "$log"
      return $rc
    fi
    # The locks it names, and the ones dpkg does not name.
    mapfile -t named < <(grep -oE '/[[:alnum:]_./-]*/lock(-frontend)?' "$log" | sort -u)
    echo "waiting up to $left s for the package system's locks, which another program holds"
    if ! /usr/bin/python3 "$package_locks_here/locks_free.py" "$left" "$root/var/lib/dpkg/lock-frontend" \
           "$root/var/lib/dpkg/lock" "$root/var/cache/apt/archives/lock" "$root/var/lib/apt/lists/lock" \
           ${named[@]+"${named[@]/#/$root}"} || [ $left = 0 ]; then
      rm -f "$log"
      return $rc
    fi
  done
}

# No vantrel on the machine: no entry, or one that says not installed (purged).
package_gone() {
  local status
  status=$(dpkg-query -W -f='${db:Status-Abbrev}' vantrel 2>/dev/null) || return 0
  [ "${status:1:1}" = n ] || [ -z "$status" ]
}

purge_package() {
  local try
  for try in 1 2 3; do
    DEBIAN_FRONTEND=noninteractive with_package_locks apt-get purge -y -q vantrel
    package_gone && return 0
    echo "apt could not purge vantrel (try $try of 3)"
  done
  DEBIAN_FRONTEND=noninteractive with_package_locks dpkg --purge vantrel
  package_gone && return 0
  echo "vantrel could not be purged: dpkg says $(dpkg-query -W -f='${Version} ${db:Status-Abbrev}' vantrel 2>&1)"
  return 1
}
