#!/usr/bin/env bash
# The package through a signed apt repository, as a user who installs from one would meet it: a
# throw-away key signs a repository (packaging/add-to-repo.sh) holding an older version of the
# package; the key is checked by its fingerprint and kept outside the repository, as the printed
# steps say, and apt installs the package from a `file:` source line that trusts only that kept
# key; the program starts under a virtual X server and makes the user's storage, into which
# recorder files are imported. Someone who can write to the repository adds the newer version and
# signs it with a key of their own (which replaces the key file in the repository): apt refuses
# the repository and offers no upgrade. The newer version, added and signed with the repository's
# own key, is read again, and `apt-get upgrade` brings it; the upgraded
# program starts and ends with SIGTERM, and the storage is still whole and holds the same files
# (vtstore list, files and check). The package is purged at the end, whatever the outcome, and a
# purge that cannot be done fails the check with its reason (installed_check_setup.sh).
# apt works on the test's own source list and lists, never on the machine's, and waits for the
# machine's package locks while another program holds them.
# Skips (exit 77) where it cannot do that without harm: not root, a tool missing, or a vantrel
# package already installed that is someone's own (one a package check left is purged first).
#   check_repo_upgrade.sh BUILD_DIR ARTEFACT_FOLDER VTSTORE VTRECGEN
set -uo pipefail
build=$1
out=$2
vtstore=$3
vtrecgen=$4
here=$(cd "$(dirname "$0")/.." && pwd)
[ "$(id -u)" = 0 ] || { echo "SKIP: installing a package needs root"; exit 77; }
for tool in apt-get apt-ftparchive gpg dpkg-buildpackage dh Xvfb xwininfo import; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
. "$here/tests/installed_check_setup.sh"
mkdir -p "$work/lists/partial"
apt_own() {
  DEBIAN_FRONTEND=noninteractive with_package_locks apt-get -q -o Dir::Etc::SourceList="$work/sources.list" \
    -o Dir::Etc::SourceParts=/dev/null -o Dir::State::Lists="$work/lists" "$@"
}

newer=$("$here/tests/package_of_tree.sh" "$build" "$work/new") || fail "the package could not be made"
clear_left_package "$newer"
version=$(dpkg-deb -f "$newer" Version)
older_version="$version~older"
# The older version: the same files under a lower version number, which is what apt compares.
dpkg-deb -R "$newer" "$work/old" || fail "the package could not be unpacked"
sed -i "s/^Version: .*/Version: $older_version/" "$work/old/DEBIAN/control"
older="$work/vantrel_${older_version}.deb"
dpkg-deb --root-owner-group -b "$work/old" "$older" >/dev/null || fail "the older package could not be made"

export GNUPGHOME="$work/gnupg"
mkdir -m 700 "$GNUPGHOME"
gpg --batch --passphrase '' --quick-gen-key "Vantrel test archive <archive@vantrel.example>" ed25519 sign never \
  >/dev/null 2>&1 || fail "no throw-away key could be made"
fingerprint() { gpg --batch --show-keys --with-colons "$1" | awk -F: '/^fpr:/ { print $10; exit }'; }
export VT_REPO_KEYRING="$work/keyrings/vantrel-archive-keyring.gpg"
"$here/add-to-repo.sh" "$work/repo" "$older" >"$work/add.log" || fail "the repository could not be made"
line=$(tail -n 1 "$work/add.log")
for f in InRelease Release.gpg Packages.gz vantrel-archive-keyring.gpg; do
  [ -s "$work/repo/$f" ] || fail "the repository has no $f"
done
[ "$line" = "deb [signed-by=$VT_REPO_KEYRING] file:$work/repo ./" ] ||
  fail "the sources line does not name the key kept outside the repository: $line"
# As the printed steps say: the published key is the signer's (fingerprint), and is kept apart.
signer=$(sed -n 's/^signed with the key //p' "$work/add.log")
[ -n "$signer" ] && [ "$(fingerprint "$work/repo/vantrel-archive-keyring.gpg")" = "$signer" ] ||
  fail "the published key is not the one the repository names as its signer ($signer)"
install -D -m 0644 "$work/repo/vantrel-archive-keyring.gpg" "$VT_REPO_KEYRING"
echo "$line" >"$work/sources.list"

apt_own update >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt could not read the signed repository"; }
grep -qi "not signed\|NO_PUBKEY\|insecure" "$work/apt.log" && { cat "$work/apt.log"; fail "apt did not trust the repository's signature"; }
installed=1
apt_own install -y --no-install-recommends "vantrel=$older_version" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; fail "apt could not install $older_version from the repository"; }

"$here/tests/run_installed.sh" "$work/home" "$work/run" "$out/upgrade-before.png" || fail "the older program did not run as it should"
export VANTREL_ROOT="$work/home/.local/share"
storage=$("$vtstore" list | awk -F'\t' 'NR == 1 { print $1 }')
[ -n "$storage" ] || storage=$("$vtstore" list | awk 'NR == 1 { print $1 }')
[ -n "$storage" ] || fail "the program made no storage"
mkdir "$work/files"
"$vtrecgen" newer --count 3 "$work/files" >/dev/null || fail "no recorder files could be made"
"$vtstore" import "$storage" "$work/files"/* >/dev/null || fail "the files could not be imported"
"$vtstore" files "$storage" >"$work/files-before" || fail "the storage's files could not be listed"
[ "$(wc -l <"$work/files-before")" -ge 3 ] || fail "the storage holds $(wc -l <"$work/files-before") files, not 3"

# The newer version signed by someone else's key, which replaces the key file in the repository.
GNUPGHOME="$work/foreign" bash -c 'mkdir -m 700 "$GNUPGHOME" &&
  gpg --batch --passphrase "" --quick-gen-key "Someone else <else@example.org>" ed25519 sign never' \
  >/dev/null 2>&1 || fail "no foreign key could be made"
GNUPGHOME="$work/foreign" "$here/add-to-repo.sh" "$work/repo" "$newer" >/dev/null ||
  fail "the foreign-signed repository could not be made"
[ "$(fingerprint "$work/repo/vantrel-archive-keyring.gpg")" != "$signer" ] || fail "the key file was not replaced"
if apt_own update >"$work/apt.log" 2>&1 && ! grep -qi "NO_PUBKEY\|not signed\|GPG error" "$work/apt.log"; then
  cat "$work/apt.log"; fail "apt accepted a repository signed with a foreign key"
fi
candidate=$(apt-cache -o Dir::Etc::SourceList="$work/sources.list" -o Dir::Etc::SourceParts=/dev/null \
              -o Dir::State::Lists="$work/lists" -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache= \
              policy vantrel 2>/dev/null | sed -n 's/^ *Candidate: //p')
[ "$candidate" = "$older_version" ] || fail "a foreign-signed repository offers $candidate"
apt_own upgrade -y >"$work/apt.log" 2>&1
[ "$(dpkg-query -W -f='${Version}' vantrel)" = "$older_version" ] ||
  { cat "$work/apt.log"; fail "the foreign-signed version was installed"; }

"$here/add-to-repo.sh" "$work/repo" "$newer" >/dev/null || fail "the newer package could not be added"
apt_own update >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt could not read the repository again"; }
apt_own upgrade -y >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get upgrade failed"; }
[ "$(dpkg-query -W -f='${Version}' vantrel)" = "$version" ] ||
  { cat "$work/apt.log"; fail "apt-get upgrade did not bring $version"; }

"$here/tests/run_installed.sh" "$work/home" "$work/run" "$out/upgrade-after.png" || fail "the upgraded program did not run as it should"
"$vtstore" list | grep -q "OK" || fail "the storage is not sound after the upgrade: $("$vtstore" list)"
"$vtstore" files "$storage" >"$work/files-after" || fail "the storage's files could not be listed after the upgrade"
diff "$work/files-before" "$work/files-after" || fail "the storage holds other files after the upgrade"
"$vtstore" check "$storage" >/dev/null || fail "the storage's check fails after the upgrade"
echo "installed $older_version from a signed repository, refused it signed with a foreign key, upgraded to $version with the user's storage kept"
