#!/bin/bash
# Shows a two-disc recovery under Wine from start to end, and prints what happened.
#
#   tests/e2e/demo-two-discs.sh [BUILD_DIR]      (default: build/mingw-x86_64, built beforehand)
#
# One CD-ROM drive D: holds disc 1, whose bin\Wexmoor.ini names two discs and a setup program that
# only disc 2 carries. Quenmar.exe runs disc 1's default chain, asks for disc 2, the scripted user
# swaps the discs and answers OK, and disc 2's setup runs. The prefix and the discs stay in
# BUILD_DIR/demo for a look afterwards.
set -eu

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(realpath "${1:-$here/../../build/mingw-x86_64}")
. "$here/lib/e2e.sh"

E2E_BIN=$build/tests/e2e/bin
E2E_QUENMAR=$build/src/platform/win32/Quenmar.exe
[ -f "$E2E_QUENMAR" ] && [ -f "$E2E_BIN/answerer.exe" ] || { echo "build $build first" >&2; exit 1; }

demo=$build/demo
if [ -f "$demo/prefix/system.reg" ]; then e2e_use_prefix "$demo/prefix"; else e2e_create_prefix "$demo/prefix"; fi
e2e_reset
e2e_install_registry_scripts "demo run at $(date +%T)"

E2E_DISCS=$demo/discs
rm -rf "$E2E_DISCS" && mkdir -p "$E2E_DISCS/disc1" "$E2E_DISCS/disc2"
e2e_default_chain "$E2E_DISCS/disc1"
e2e_disc_set_file "$E2E_DISCS/disc1" CDCount=2 'Setup2=disc2\setup.exe'
e2e_disc_program "$E2E_DISCS/disc2" disc2/setup.exe
mv "$E2E_DISCS/disc1" "$E2E_DISCS/cd-d"
e2e_mount_cdrom d "$E2E_DISCS/cd-d"

e2e_place_quenmar 'C:\quenmar'
e2e_answers 'OK cd-d=disc1 disc2=cd-d'
e2e_run_quenmar 'C:\quenmar\Quenmar.exe'

echo "Quenmar.exe exited with code $E2E_EXIT. What happened:"
e2e_timed_events
echo "Registry scripts: halvine.reg stored '$(e2e_registry_value Halvine)', quenmar.reg '$(e2e_registry_value Quenmar)'."
