#!/usr/bin/env bash
# Builds the release packages: Quenmar.exe for x86_64 and i686 from clean build folders, checked,
# and zipped with the checking tool, the guide and the example files into
# OUT/Quenmar-<version>-<machine>.zip; and quenmar-check for Linux build servers, an optimised
# native build packaged by CPack, OUT/quenmar-check_<version>_<architecture>.deb.
#
# Usage: scripts/release.sh [--build-root DIR] [--out DIR] [--no-install]
#   --build-root DIR  parent of the build folders release-x86_64, release-i686 and release-native
#                     (default: build)
#   --out DIR         where the packages are written (default: out)
#   --no-install      fail, naming scripts/ensure-deps.sh, rather than install a missing tool
#
# Two runs on the same sources give byte-identical packages, wherever the sources and the folders
# lie: the executables carry no time stamp and no path of the build, the zips hold their entries
# in a fixed order with fixed times and permissions, and the .deb's archives and files all have
# the time SOURCE_DATE_EPOCH. tests/release/reproducible.sh checks this.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_root=$root/build
out=$root/out
ensure_deps=(scripts/ensure-deps.sh)
while [ $# -gt 0 ]; do
  case "$1" in
    --build-root) build_root=${2:?--build-root needs a folder}; shift 2 ;;
    --out) out=${2:?--out needs a folder}; shift 2 ;;
    --no-install) ensure_deps+=(--check); shift ;;
    -h | --help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown option: $1 (see --help)" >&2; exit 2 ;;
  esac
done
mkdir -p "$build_root" "$out"
build_root=$(cd "$build_root" && pwd)
out=$(cd "$out" && pwd)

# What the zips' entries record must not depend on who runs this: the DOS times in a zip are
# local times, and the permissions stored come from the umask.
export TZ=UTC LC_ALL=C
umask 022
start=$(date +%s)

cd "$root"
# MinGW-w64, zip, and the python3 of the executable's checks; the native compiler and
# dpkg-shlibdeps (the .deb's dependencies).
"${ensure_deps[@]}" native cross release
# The time of every file and archive member of the .deb (1980-01-01 00:00 UTC, as in the zips).
export SOURCE_DATE_EPOCH=315532800

# Line ends of Windows for the text files, whatever the checkout has: Notepad before Windows 10
# 1809 shows a file with bare line feeds as one line.
to_crlf() {
  sed 's/\r*$/\r/' "$1" >"$2"
}

examples=(path.ini Wexmoor.ini halvine.reg quenmar.reg)
version=
zips=()
for machine in x86_64 i686; do
  dir=$build_root/release-$machine
  echo "=== Quenmar.exe for $machine in $dir"
  rm -rf "$dir"
  cmake --preset "mingw-$machine" -B "$dir" --log-level=WARNING >/dev/null
  cmake --build "$dir" --target Quenmar
  cmake --build "$dir" --target QuenmarCheck
  # The checks of the built file that need no Wine: machine, imports, manifest, version, stamps.
  ctest --test-dir "$dir" -R '^(imports|resources|stamps)$' --output-on-failure

  machine_version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")
  if [ -z "$machine_version" ] || { [ -n "$version" ] && [ "$machine_version" != "$version" ]; }; then
    echo "no single project version in the builds ('$version', '$machine_version')" >&2
    exit 1
  fi
  version=$machine_version

  stage=$dir/package
  mkdir -p "$stage/examples"
  cp "$dir/src/platform/win32/Quenmar.stripped.exe" "$stage/Quenmar.exe"
  # The checking tool, a console program for the image builder's machine.
  cp "$dir/src/check/QuenmarCheck.stripped.exe" "$stage/QuenmarCheck.exe"
  to_crlf packaging/GUIDE.txt "$stage/GUIDE.txt"
  # Every check of the tool and its fix, which QuenmarCheck.exe's help points to.
  to_crlf docs/checks.md "$stage/checks.md"
  entries=(Quenmar.exe QuenmarCheck.exe GUIDE.txt checks.md)
  for example in "${examples[@]}"; do
    to_crlf "packaging/examples/$example" "$stage/examples/$example"
    entries+=("examples/$example")
  done
  chmod 0755 "$stage/Quenmar.exe" "$stage/QuenmarCheck.exe"
  chmod 0644 "$stage/GUIDE.txt" "$stage/checks.md" "$stage/examples/"*
  # The earliest time a zip can hold, for every entry.
  touch -d '1980-01-01 00:00:00 UTC' "$stage/Quenmar.exe" "$stage/QuenmarCheck.exe" "$stage/GUIDE.txt" \
    "$stage/checks.md" "$stage/examples/"*

  # zip adds to an archive that exists, so write a new one and move it into place. -X leaves out
  # the extra fields with Unix times and owner ids, -D the folder entries; the entries go in the
  # order listed.
  zip=$out/Quenmar-$version-$machine.zip
  rm -f "$zip.new"
  (cd "$stage" && zip -X -D -q -9 "$zip.new" "${entries[@]}")
  mv -f "$zip.new" "$zip"
  zips+=("$zip")
done

# quenmar-check for Debian and Ubuntu build servers: an optimised native build, packaged as its
# install rules install it (the tool, its man page, checks.md).
dir=$build_root/release-native
echo "=== quenmar-check package in $dir"
rm -rf "$dir"
cmake --preset native-release -B "$dir" --log-level=WARNING >/dev/null
cmake --build "$dir"
native_version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")
if [ "$native_version" != "$version" ]; then
  echo "the native build has version '$native_version', the cross builds '$version'" >&2
  exit 1
fi
(cd "$dir" && cpack -G DEB -B "$dir/package" >/dev/null)
debs=("$dir"/package/quenmar-check_"$version"_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "cpack wrote no single quenmar-check_${version}_*.deb: ${debs[*]}" >&2
  exit 1
fi
deb=$out/$(basename "${debs[0]}")
cp -f "${debs[0]}" "$deb.new"
mv -f "$deb.new" "$deb"

echo
echo "Release $version ($(git -C "$root" describe --always --dirty 2>/dev/null || echo 'no git'))"
for machine in x86_64 i686; do
  exe=$build_root/release-$machine/src/platform/win32/Quenmar.stripped.exe
  echo "  Quenmar.exe $machine: $(stat -c %s "$exe") bytes (stripped)"
  echo "  QuenmarCheck.exe $machine: $(stat -c %s "$build_root/release-$machine/src/check/QuenmarCheck.stripped.exe") bytes (stripped)"
done
for package in "${zips[@]}" "$deb"; do
  echo "  $package: $(stat -c %s "$package") bytes, sha256 $(sha256sum "$package" | cut -d' ' -f1)"
done
echo "  took $(($(date +%s) - start)) s"
