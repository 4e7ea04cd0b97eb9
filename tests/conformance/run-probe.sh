#!/bin/bash
# Runs the conformance probe under Wine in the end-to-end tests' prefix (E2E_PREFIX): copies the
# probe and its stub program to C:\conformance\app, runs it there, and cleans up after it.
#
#   run-probe.sh <ConformanceProbe.exe> <stub.exe>
#
# E2E_LIMIT (optional): its time limit in seconds on an idle machine, scaled by how long the prefix
# takes to start now and handed to tests/run-limited.py, which CTest runs this under.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../e2e/lib/e2e.sh"
probe=$1
stub=$2
e2e_use_prefix "$E2E_PREFIX"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "no Wine prefix at $WINEPREFIX: the test e2e.prefix makes it" >&2
    exit 1
fi
root=$WINEPREFIX/drive_c/conformance
# The command-line rows put programs named qc* into the system folders as well.
clean() {
    rm -rf "$root"
    rm -f "$WINEPREFIX"/drive_c/windows/qc* "$WINEPREFIX"/drive_c/windows/system/qc* \
          "$WINEPREFIX"/drive_c/windows/system32/qc* "$WINEPREFIX"/drive_c/windows/syswow64/qc*
}
clean
# However the run ends (a failure, Ctrl-C, CTest's time-out), the prefix's programs are stopped
# and the probe's files removed.
e2e_stop_prefix_on_exit clean
e2e_measure_scale
if [ -n "${E2E_LIMIT:-}" ]; then
    limit=$(e2e_scaled "$E2E_LIMIT")
    e2e_say "the prefix started in $E2E_START_MS ms (idle: about $E2E_IDLE_START_MS ms): time limits at $E2E_SCALE %, the probe's $limit s"
    if [ -n "${RUN_LIMITED_FILE:-}" ]; then echo "$((SECONDS + limit))" >"$RUN_LIMITED_FILE"; fi
fi
mkdir -p "$root/app" || exit 1
cp "$probe" "$root/app/ConformanceProbe.exe" && cp "$stub" "$root/app/stub.exe" || exit 1
e2e_wait_for wine 'C:\conformance\app\ConformanceProbe.exe' 'C:\conformance\app\stub.exe'
status=$?
e2e_wait_for wineserver -w
exit $status
