#!/usr/bin/env bash
# Installs, with apt-get, whatever of Quenmar's build and test tools this machine lacks. The one
# script that installs anything: the others, and the tests, call it or name it when a tool is missing.
# Usage: scripts/ensure-deps.sh [--check] [native] [cross] [wine] [fuzz] [release]  (no group: all)
#   --check  installs nothing: names what is missing and fails (for what a test runs)
set -euo pipefail

check_only=false
if [ "${1:-}" = --check ]; then
  check_only=true
  shift
fi
want=("$@")
[ ${#want[@]} -eq 0 ] && want=(native cross wine fuzz release)

packages=()
for group in "${want[@]}"; do
  case "$group" in
    # python3-yaml: the test that reads the CI recipes of docs/ci as their CI systems do; man-db:
    # the tests that render the man page (man -l); python3-jsonschema: the test that validates the
    # check tool's SARIF against the SARIF 2.1.0 schema; librsvg2-bin: rsvg-convert, the renderer
    # that the test of the check tool's timeline draws its SVG with.
    native)  packages+=(cmake ninja-build g++ libgtest-dev libgmock-dev libcli11-dev nlohmann-json3-dev python3-yaml man-db python3-jsonschema librsvg2-bin) ;;
    # The checking tool's header-only libraries are taken from Debian's /usr/include by the cross
    # builds too (only their own folders, never the rest of /usr/include).
    cross)   packages+=(cmake ninja-build g++-mingw-w64-x86-64 g++-mingw-w64-i686 binutils-mingw-w64-x86-64 binutils-mingw-w64-i686 libcli11-dev nlohmann-json3-dev) ;;
    # Wine, and openssl, which the end-to-end cases under Wine make their garbage files with;
    # bsdutils: script(1), whose pseudo-terminal gives QuenmarCheck.exe a Wine console.
    wine)    packages+=(wine wine64 wine32:i386 openssl bsdutils) ;;
    fuzz)    packages+=(clang libclang-rt-14-dev) ;;
    # dpkg-dev: dpkg-shlibdeps, which gives the .deb its dependencies; man-db: the check that the
    # packaged man page renders (man -l).
    release) packages+=(zip unzip dpkg-dev man-db) ;;
    *) echo "unknown group: $group" >&2; exit 2 ;;
  esac
done

missing=()
# Some checks are small Python scripts; any python3 on PATH will do.
command -v python3 >/dev/null 2>&1 || missing+=(python3)
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if $check_only; then
  echo "Missing: ${missing[*]}; run scripts/ensure-deps.sh ${want[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then sudo=sudo; else sudo=; fi
if printf '%s\n' "${missing[@]}" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
