#!/usr/bin/env bash
# Makes the Debian binary package of a configured and built tree: its Runtime install component
# under /usr, stripped, with the documentation files Debian expects, its dependencies found by
# dpkg-shlibdeps from the binaries themselves, and the version the build wrote (the project's, from
# the top CMakeLists.txt). Prints the path of the package it made.
#   make-deb.sh BUILD_DIR OUT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)

version=$(cat "$build/vantrel-version.txt")
# One version: the changelog's latest entry must be the one the build carries.
logged=$(sed -n '1s/^vantrel (\([^)]*\)).*/\1/p' "$here/debian/changelog")
if [ "$logged" != "$version" ]; then
  echo "make-deb: the changelog's latest entry is '$logged' but the build's version is '$version';" \
       "add an entry to packaging/debian/changelog" >&2
  exit 1
fi
arch=$(dpkg --print-architecture)

work=$(mktemp -d "$out/.deb-XXXXXX")
trap 'rm -rf "$work"' EXIT
root="$work/root"
DESTDIR="$root" cmake --install "$build" --prefix /usr --component Runtime >/dev/null

# What dh_strip would do: no debugging symbols or compiler notes in the shipped binaries.
while IFS= read -r -d '' f; do
  if file -b "$f" | grep -q '^ELF'; then
    strip --strip-unneeded --remove-section=.comment --remove-section=.note "$f"
  fi
done < <(find "$root/usr/bin" "$root/usr/lib" -type f -print0)

doc="$root/usr/share/doc/vantrel"
install -d -m 0755 "$doc"
install -m 0644 "$here/debian/copyright" "$doc/copyright"
gzip -9n -c "$here/debian/changelog" >"$doc/changelog.gz"
gzip -9n "$root/usr/share/man/man1/vantrel.1"

# Files 0644, folders and programs 0755, whatever the umask of the build was.
find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod 0644 {} +
chmod 0755 "$root/usr/bin/vantrel"

# The dependencies, from the libraries the binaries load; the private library folder is ours.
mkdir -p "$work/debian"
printf 'Source: vantrel\n\nPackage: vantrel\nArchitecture: any\n' >"$work/debian/control"
depends=$(cd "$work" && dpkg-shlibdeps -O -l"$root/usr/lib/vantrel" \
            "$root/usr/bin/vantrel" "$root"/usr/lib/vantrel/*.so* 2>"$work/shlibdeps.log" |
          sed -n 's/^shlibs:Depends=//p') || { cat "$work/shlibdeps.log" >&2; exit 1; }
[ -n "$depends" ] || { echo "make-deb: dpkg-shlibdeps found no dependencies" >&2; exit 1; }

size=$(du -sk --apparent-size "$root" | cut -f1)
install -d -m 0755 "$root/DEBIAN"
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@SIZE@/$size/" -e "s/@DEPENDS@/$depends/" \
    "$here/debian/control.in" >"$root/DEBIAN/control"
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

deb="$out/vantrel_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "$deb"
