#!/bin/sh
# Checks that Quenmar executables are GUI programs for the right machine that import only
# KERNEL32, USER32, ADVAPI32 and msvcrt, the DLLs every Windows has.
#
# Usage: check-imports.sh OBJDUMP x86_64|i686 EXE...
# OBJDUMP is the target's objdump (x86_64-w64-mingw32-objdump or i686-w64-mingw32-objdump).
set -eu

if [ "$#" -lt 3 ]; then
    echo "usage: $0 OBJDUMP x86_64|i686 EXE..." >&2
    exit 2
fi
objdump=$1
machine=$2
shift 2

case "$machine" in
    x86_64) format=pei-x86-64 machine_code=8664 package=binutils-mingw-w64-x86-64 ;;
    i686) format=pei-i386 machine_code=14c package=binutils-mingw-w64-i686 ;;
    *) echo "unknown machine '$machine' (x86_64 or i686)" >&2; exit 2 ;;
esac

if ! command -v "$objdump" >/dev/null 2>&1; then
    echo "$objdump not found; installing $package" >&2
    apt-get install -y "$package" >&2
fi

# One unsigned byte of the file at a decimal offset.
byte_at() {
    od -An -tu1 -j "$2" -N1 "$1" | tr -d ' '
}

failed=0
file_failed=0
fail() {
    echo "FAIL: $1: $2" >&2
    failed=1
    file_failed=1
}

for exe in "$@"; do
    file_failed=0
    if [ ! -f "$exe" ]; then
        fail "$exe" "no such file"
        continue
    fi
    headers=$("$objdump" -p "$exe")

    got_format=$(printf '%s\n' "$headers" | sed -n 's/.*file format \([^ ]*\).*/\1/p' | head -n 1)
    [ "$got_format" = "$format" ] || fail "$exe" "file format '$got_format', expected '$format'"

    # The COFF header's Machine field, read from the file itself: the PE header's offset is at
    # 0x3C, the signature "PE\0\0" takes four bytes, then the machine as a little-endian word.
    pe=$(( $(byte_at "$exe" 60) + 256 * $(byte_at "$exe" 61) + 65536 * $(byte_at "$exe" 62) ))
    got_machine=$(printf '%x' $(( $(byte_at "$exe" $((pe + 4))) + 256 * $(byte_at "$exe" $((pe + 5))) )))
    [ "$got_machine" = "$machine_code" ] || fail "$exe" "machine 0x$got_machine, expected 0x$machine_code"

    subsystem=$(printf '%s\n' "$headers" | awk '$1 == "Subsystem" { print $2; exit }')
    [ "$subsystem" = "00000002" ] || fail "$exe" "subsystem '$subsystem', expected 00000002 (Windows GUI)"

    dlls=$(printf '%s\n' "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p')
    if [ -z "$dlls" ]; then
        fail "$exe" "no imported DLL found in the objdump output"
    fi
    for dll in $dlls; do
        case $(printf '%s' "$dll" | tr '[:upper:]' '[:lower:]') in
            kernel32.dll | user32.dll | advapi32.dll | msvcrt.dll) ;;
            *) fail "$exe" "imports $dll" ;;
        esac
    done
    if [ "$file_failed" -eq 0 ]; then
        echo "ok: $exe: $format, machine 0x$got_machine, GUI, imports" $dlls
    fi
done
exit "$failed"
