#!/usr/bin/env bash
# Makes the Debian package of a built tree and checks it as a package: its files (the program, its
# private libraries, desktop entry, icon, AppStream metadata, manual page, copyright and changelog;
# nothing under /usr/local or /home, no headers), its control data (version of the build,
# dependencies found from the binaries, among them the C++ runtime, Qt and SQLite, and the Qt
# translations that put Qt's dialogs and message-box buttons in the user's language), the newest
# release the AppStream metadata names (the package's version), the modes and owners of its
# files as dpkg-deb lists them (no root needed), and lintian with no error and no warning.
# Skips (exit 77) where dpkg-deb, dpkg-shlibdeps or lintian is missing.
#   check_package.sh BUILD_DIR
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")/.." && pwd)
for tool in dpkg-deb dpkg-shlibdeps lintian; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed (packages dpkg-dev, lintian)"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
deb=$("$here/tests/package_of_tree.sh" "$build" "$work")
fail() { echo "FAIL: $*"; exit 1; }

files=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
for f in /usr/bin/vantrel /usr/lib/vantrel/libmsgdesk.so /usr/lib/vantrel/libsheetwright.so \
         /usr/lib/vantrel/libformshift.so /usr/lib/vantrel/libformcast32.so /usr/lib/vantrel/libvtbase.so \
         /usr/lib/vantrel/libvtgui.so /usr/share/applications/vantrel.desktop \
         /usr/share/icons/hicolor/scalable/apps/vantrel.svg /usr/share/metainfo/com.morvane.Vantrel.metainfo.xml \
         /usr/share/man/man1/vantrel.1.gz /usr/share/doc/vantrel/copyright /usr/share/doc/vantrel/changelog.Debian.gz; do
  grep -qx "$f" <<<"$files" || fail "$f is not in the package"
done
if grep -E '^/(usr/local|home|root|tmp)/|^/usr/include/' <<<"$files"; then fail "files outside the package's places"; fi

info=$(dpkg-deb -I "$deb")
# One version: the changelog's, whose upstream part is the build's (the About box's), with a revision.
version=$(dpkg-parsechangelog -l "$here/../debian/changelog" -S Version)
[ "${version%-*}" = "$(cat "$build/vantrel-version.txt")" ] || fail "the changelog's $version is not the build's version"
[ "${version%-*}" != "$version" ] || fail "the version $version has no Debian revision"
grep -qx " Version: $version" <<<"$info" || fail "the package's version is not $version"
depends=$(sed -n 's/^ Depends: //p' <<<"$info")
for lib in libc6 libstdc\\+\\+6 libqt6widgets6 libsqlite3-0 qt6-translations-l10n; do
  grep -Eq "(^|, )$lib( |,|$)" <<<"$depends" || fail "no dependency on $lib: $depends"
done
# The private libraries are the package's own, never a dependency.
if grep -Eq 'msgdesk|sheetwright|formshift' <<<"$depends"; then fail "a private library became a dependency"; fi

# Modes and owners, as apt will make them: everything root's, folders 0755, the program 0755,
# every other file 0644 (a program that cannot be run, or a file others may write, is refused).
while read -r mode owner _ _ _ path _; do
  path=${path#.}
  [ "$owner" = root/root ] || fail "$path is owned by $owner"
  case "$mode" in
    d*) [ "$mode" = drwxr-xr-x ] || fail "folder $path has mode $mode" ;;
    l*) ;;
    *) if [ "$path" = /usr/bin/vantrel ]; then want=-rwxr-xr-x; else want=-rw-r--r--; fi
       [ "$mode" = "$want" ] || fail "$path has mode $mode, not $want" ;;
  esac
done < <(dpkg-deb -c "$deb")

# The installed program finds every library it loads, its own from the private folder.
mkdir "$work/x"
dpkg-deb -x "$deb" "$work/x"
# Software centres show the newest release of the AppStream metadata: it is the package's version.
release=$(grep -o '<release version="[^"]*"' "$work/x/usr/share/metainfo/com.morvane.Vantrel.metainfo.xml" |
          head -n 1 | cut -d'"' -f2)
[ "$release" = "${version%-*}" ] || fail "the AppStream metadata's newest release is '$release', not ${version%-*}"
deps=$(env -u LD_LIBRARY_PATH ldd "$work/x/usr/bin/vantrel")
if grep -q "not found" <<<"$deps"; then fail "unresolved libraries: $deps"; fi
grep -Eq "libformshift.so => $work/x/usr/(bin/\.\./)?lib/vantrel/libformshift.so" <<<"$deps" || fail "the private libraries are not found by the program"

report=$(lintian --no-cfg --display-info "$deb" 2>&1 || true)
echo "$report"
if grep -E '^(E|W): ' <<<"$report"; then fail "lintian reports errors or warnings (above)"; fi
echo "package $deb OK"
