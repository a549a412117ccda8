#!/usr/bin/env bash
# Puts Debian packages into a signed apt repository in a folder (made when missing), as a flat
# repository: the packages, their index (Packages, Packages.gz), and Release signed twice
# (InRelease and Release.gpg), with the public key beside them (vantrel-archive-keyring.gpg) to be
# carried to the machines that install from it. Older versions stay in the folder, so apt can go
# back to them. Signs with the key VT_REPO_KEY names, or gpg's default key (GNUPGHOME is honoured).
# Prints the key's fingerprint, how a machine installs the key, and, last, the sources line.
# The sources line names the key where each machine keeps it, outside the repository
# (VT_REPO_KEYRING, by default /etc/apt/keyrings/vantrel-archive-keyring.gpg): a key that apt
# took from the repository itself would be replaced with the repository, and anyone who can
# write there could sign it with a key of their own.
#   add-to-repo.sh DIR PACKAGE.deb...
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: add-to-repo.sh DIR PACKAGE.deb..." >&2; exit 2; }
mkdir -p "$1"
dir=$(cd "$1" && pwd)
shift
keyring=${VT_REPO_KEYRING:-/etc/apt/keyrings/vantrel-archive-keyring.gpg}
case "$keyring" in
  /*) ;;
  *) echo "add-to-repo: VT_REPO_KEYRING must be an absolute path" >&2; exit 2 ;;
esac
case "$(realpath -m "$keyring")/" in
  "$dir"/*) echo "add-to-repo: the key apt trusts ($keyring) must be kept outside the repository" >&2; exit 2 ;;
esac
for tool in apt-ftparchive gpg; do
  command -v "$tool" >/dev/null 2>&1 || { echo "add-to-repo: $tool is missing (packages apt-utils, gnupg)" >&2; exit 1; }
done
# The key that signs: the one named, or the first secret key (gpg's default).
signer=$(gpg --batch --with-colons --list-secret-keys ${VT_REPO_KEY:+"$VT_REPO_KEY"} 2>/dev/null |
         awk -F: '/^fpr:/ { print $10; exit }')
[ -n "$signer" ] || { echo "add-to-repo: no secret key to sign with (set VT_REPO_KEY or make a gpg key)" >&2; exit 1; }

for deb in "$@"; do
  dpkg-deb -I "$deb" control >/dev/null || { echo "add-to-repo: $deb is not a Debian package" >&2; exit 1; }
  cp -f "$deb" "$dir/"
done
cd "$dir"
apt-ftparchive packages . >Packages.new
mv -f Packages.new Packages
gzip -9nc Packages >Packages.gz
rm -f InRelease Release Release.gpg
apt-ftparchive -o APT::FTPArchive::Release::Origin=Vantrel -o APT::FTPArchive::Release::Label=Vantrel \
               -o APT::FTPArchive::Release::Suite=stable -o APT::FTPArchive::Release::Codename=vantrel \
               release . >Release.new
mv -f Release.new Release
gpg --batch --yes --local-user "$signer" --clearsign -o InRelease Release
gpg --batch --yes --local-user "$signer" --armor --detach-sign -o Release.gpg Release
gpg --batch --yes --export "$signer" >vantrel-archive-keyring.gpg
cat <<EOF
signed with the key $signer
on each machine that installs from it, check that the key has that fingerprint and install it:
  gpg --show-keys $dir/vantrel-archive-keyring.gpg
  sudo install -D -m 0644 $dir/vantrel-archive-keyring.gpg $keyring
then put this line into /etc/apt/sources.list.d/vantrel.list:
EOF
echo "deb [signed-by=$keyring] file:$dir ./"
