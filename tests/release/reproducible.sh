#!/usr/bin/env bash
# Checks that the release packages are reproducible: scripts/release.sh run on two copies of the
# sources in two different folders must give byte-identical zips, .deb and executables, with no
# trace of either folder inside, zips that hold what the guide says, and a .deb that
# tests/release/check-deb.sh accepts.
#
# Usage: tests/release/reproducible.sh   (run from CTest as release.reproducible)
# The two copies differ in the length of their paths, and the second builds outside its source
# tree, so that a path that slips into a binary changes its bytes or its size. A test installs
# nothing: a missing tool fails the release runs with a message naming scripts/ensure-deps.sh.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/quenmar-reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT
# Ended at its time limit (TERM) or by Ctrl-C: bash runs the EXIT trap only for an exit of its own.
trap 'exit 143' TERM
trap 'exit 130' INT
start=$(date +%s)

failed=0
fail() {
  echo "FAIL: $1" >&2
  failed=1
}

# The sources as they are now, committed or not, without builds, packages and the repository.
copy_sources() {
  mkdir -p "$1"
  tar -C "$root" --exclude=./build --exclude=./out --exclude=./.git -cf - . | tar -C "$1" -xf -
}

a=$work/a
b=$work/copy-number-two
copy_sources "$a/src"
copy_sources "$b/src"

echo "=== release in $a (default folders)"
"$a/src/scripts/release.sh" --no-install
echo "=== release in $b (build and out folders beside the sources)"
"$b/src/scripts/release.sh" --build-root "$b/build" --out "$b/out" --no-install

a_out=$a/src/out
b_out=$b/out
zips=$(cd "$a_out" && ls Quenmar-*-x86_64.zip Quenmar-*-i686.zip)
debs=$(cd "$a_out" && ls quenmar-check_*.deb)
[ "$(cd "$b_out" && ls)" = "$(cd "$a_out" && ls)" ] || fail "the two runs wrote different files: $(ls "$a_out") / $(ls "$b_out")"

# Byte for byte: the zips, and every executable of both builds (the shipped stripped copy and
# the one with symbols).
for package in $zips $debs; do
  cmp "$a_out/$package" "$b_out/$package" || fail "$package differs between the two runs"
done
for machine in x86_64 i686; do
  for exe in Quenmar.exe Quenmar.stripped.exe; do
    one=$a/src/build/release-$machine/src/platform/win32/$exe
    two=$b/build/release-$machine/src/platform/win32/$exe
    cmp "$one" "$two" || fail "$machine $exe differs between the two runs"
    # No absolute path of either run, in 8-bit or in UTF-16 text.
    if { strings -a "$one"; strings -a -el "$one"; } | grep -F -e "$work" -e "$root" >&2; then
      fail "$machine $exe holds the paths above"
    fi
  done
done

# The checking tool too, byte for byte and free of either run's paths.
for machine in x86_64 i686; do
  for exe in QuenmarCheck.exe QuenmarCheck.stripped.exe; do
    one=$a/src/build/release-$machine/src/check/$exe
    two=$b/build/release-$machine/src/check/$exe
    cmp "$one" "$two" || fail "$machine $exe differs between the two runs"
    if { strings -a "$one"; strings -a -el "$one"; } | grep -F -e "$work" -e "$root" >&2; then
      fail "$machine $exe holds the paths above"
    fi
  done
done

# The native tool of the .deb, with its symbols and as packaged, free of either run's paths.
for tool in "$a/src/build/release-native/src/check/quenmar-check" "$b/build/release-native/src/check/quenmar-check"; do
  if strings -a "$tool" | grep -F -e "$work" -e "$root" >&2; then
    fail "$tool holds the paths above"
  fi
done
version=$(sed -n 's/^project(Quenmar VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ "$debs" = "$(cd "$a_out" && ls quenmar-check_"$version"_*.deb)" ] || fail "no single quenmar-check_${version}_*.deb: $debs"
for deb in $debs; do
  bash "$root/tests/release/check-deb.sh" "$a_out/$deb" "$a/src/build/release-native" "$version" || failed=1
done

# What the zips hold: the stripped executable as built, the guide, the checks and the examples,
# in this order, with Windows line ends in the text files.
expected="Quenmar.exe
QuenmarCheck.exe
GUIDE.txt
checks.md
examples/path.ini
examples/Wexmoor.ini
examples/halvine.reg
examples/quenmar.reg"
for machine in x86_64 i686; do
  zip=$(cd "$a_out" && ls Quenmar-*-"$machine".zip)
  listing=$(unzip -Z1 "$a_out/$zip")
  [ "$listing" = "$expected" ] || fail "$zip holds: $(echo $listing)"
  unzip -p "$a_out/$zip" Quenmar.exe |
    cmp - "$a/src/build/release-$machine/src/platform/win32/Quenmar.stripped.exe" ||
    fail "$zip: Quenmar.exe is not the stripped build"
  for entry in GUIDE.txt checks.md examples/path.ini examples/halvine.reg; do
    if unzip -p "$a_out/$zip" "$entry" | grep -q -v $'\r$'; then
      fail "$zip: $entry has a line without CR LF"
    fi
  done
done

echo "reproducibility check took $(($(date +%s) - start)) s"
exit "$failed"
