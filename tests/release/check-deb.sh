#!/usr/bin/env bash
# Checks the Debian package of quenmar-check that scripts/release.sh wrote: what it holds (read
# with dpkg-deb), that the packaged tool runs and gives the release's version, that its man page
# renders, and that `cmake --install` of the same optimised build installs the very same files.
#
# Usage: tests/release/check-deb.sh DEB BUILD VERSION   (run by tests/release/reproducible.sh)
#   DEB      the package, quenmar-check_<version>_<architecture>.deb
#   BUILD    the optimised native build it was made from (scripts/release.sh: release-native)
#   VERSION  the version of the release (project(Quenmar VERSION) of CMakeLists.txt)
set -euo pipefail

deb=$1 build=$2 version=$3
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/quenmar-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT

failed=0
fail() {
  echo "FAIL: $(basename "$deb"): $1" >&2
  failed=1
}

architecture=$(dpkg-deb -f "$deb" Architecture)
[ "$(basename "$deb")" = "quenmar-check_${version}_${architecture}.deb" ] || fail "the file's name does not follow the package's fields"
[ "$(dpkg-deb -f "$deb" Package)" = quenmar-check ] || fail "Package: $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version: $(dpkg-deb -f "$deb" Version), not $version"
dpkg-deb -f "$deb" Depends | grep -q 'libc6' || fail "Depends names no libc6: $(dpkg-deb -f "$deb" Depends)"

# What it holds, owned by root, with the permissions a package's files get.
expected="drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/quenmar-check
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/quenmar-check/
-rw-r--r-- root/root ./usr/share/doc/quenmar-check/checks.md
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man1/
-rw-r--r-- root/root ./usr/share/man/man1/quenmar-check.1.gz"
listing=$(dpkg-deb -c "$deb" | awk '{print $1, $2, $6}')
if [ "$listing" != "$expected" ]; then
  fail "it holds other files than the tool, its man page and checks.md (- expected, + held):"
  diff -u <(printf '%s\n' "$expected") <(printf '%s\n' "$listing") | tail -n +3 >&2
fi

dpkg-deb -x "$deb" "$work/deb"
tool=$work/deb/usr/bin/quenmar-check
shown=$("$tool" --version) || fail "the packaged tool fails on --version"
[ "$shown" = "quenmar-check $version" ] || fail "the packaged tool's --version says '$shown', not 'quenmar-check $version'"
code=0
"$tool" jobs "$root/demo/sysprep" >/dev/null || code=$?
[ "$code" -le 1 ] || fail "the packaged tool cannot check the demo's sysprep folder (exit $code)"
cmp -s "$work/deb/usr/share/doc/quenmar-check/checks.md" "$root/docs/checks.md" || fail "checks.md is not docs/checks.md"
if readelf -S "$tool" | grep -q '\.debug_\|\.symtab'; then fail "the packaged tool is not stripped"; fi

# The man page renders without a complaint from man or groff, under its name.
page=$work/deb/usr/share/man/man1/quenmar-check.1.gz
rendered=$(MANWIDTH=80 man -l "$page" 2>"$work/man.err") || fail "man -l fails on the packaged man page"
[ ! -s "$work/man.err" ] || fail "man -l complains: $(cat "$work/man.err")"
grep -q '^NAME' <<<"$rendered" && grep -q 'quenmar-check - check a Quenmar job list' <<<"$rendered" ||
  fail "the rendered man page has no NAME section naming quenmar-check"
grep -q "quenmar-check $version" <<<"$rendered" || fail "the man page does not carry the version $version"

# `cmake --install` of the build the package came from: the same files, byte for byte.
DESTDIR=$work/installed cmake --install "$build" --prefix /usr --strip >/dev/null
installed=$(cd "$work/installed" && find . -type f | sort)
packaged=$(cd "$work/deb" && find . -type f | sort)
[ "$installed" = "$packaged" ] || fail "cmake --install installs other files: $(echo $installed) / $(echo $packaged)"
for file in $packaged; do
  cmp -s "$work/installed/$file" "$work/deb/$file" || fail "$file: cmake --install gives other bytes than the package"
done

exit "$failed"
