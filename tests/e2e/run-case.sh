#!/bin/bash
# Runs one end-to-end case of cases.sh or fault-cases.sh under Wine, or makes the Wine prefix the
# cases share.
#
#   run-case.sh --create-prefix     a new prefix at E2E_PREFIX (the CTest fixture e2e.prefix)
#   run-case.sh <case>              case_<case> of cases.sh or fault-cases.sh in that prefix
#
# Environment (tests/e2e/CMakeLists.txt sets it for CTest):
#   E2E_PREFIX   the Wine prefix
#   E2E_QUENMAR  the Quenmar.exe under test
#   E2E_BIN      the folder of the helper programs (recorder.exe, installer.exe, answerer.exe...)
#   E2E_WORK     a scratch folder; each case keeps its discs in E2E_WORK/<case>
#   E2E_LIMIT    the case's time limit in seconds on an idle machine (optional): scaled by how
#                long the prefix takes to start now (e2e_measure_scale) and handed to
#                tests/run-limited.py, which CTest runs this under, as the case's own limit
#   E2E_EXTRA_CASES  one more file of cases to read (optional; the hang test's own case)
# Whatever way it ends, the prefix's wineserver and programs are stopped.
set -u

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/lib/e2e.sh"
. "$here/cases.sh"
. "$here/fault-cases.sh"
. "$here/check-cases.sh"
if [ -n "${E2E_EXTRA_CASES:-}" ]; then . "$E2E_EXTRA_CASES"; fi

if [ "$#" -ne 1 ]; then
    echo "usage: $0 --create-prefix | <case>" >&2
    exit 2
fi

e2e_use_prefix "$E2E_PREFIX"
e2e_stop_prefix_on_exit
# Ended at its limit (run-limited.py sends TERM to the case and everything it started): show how
# far the case got before the EXIT trap stops the prefix.
trap 'trap "" TERM; e2e_say "stopped by TERM; the event log so far:"; e2e_timed_events >&2; exit 143' TERM

if [ "$1" = --create-prefix ]; then
    start=$SECONDS
    # On a loaded machine Wine now and then cannot start the first program in a prefix it has
    # just made ("ShellExecuteEx failed: Internal error" from regedit, the prefix complete on
    # disk); the same steps pass when run again. The prefix is made once more before failing.
    if ! e2e_create_prefix "$E2E_PREFIX"; then
        e2e_say "making the prefix failed; making it once more"
        e2e_create_prefix "$E2E_PREFIX" || exit 1
    fi
    e2e_say "prefix $E2E_PREFIX made in $((SECONDS - start)) s"
    exit 0
fi

name=$1
if ! declare -F "case_$name" >/dev/null; then
    echo "no case '$name' in $here/cases.sh or $here/fault-cases.sh" >&2
    exit 2
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "no Wine prefix at $WINEPREFIX: run '$0 --create-prefix' (the test e2e.prefix) first" >&2
    exit 1
fi

E2E_DISCS=$E2E_WORK/$name
rm -rf "$E2E_DISCS" && mkdir -p "$E2E_DISCS"
e2e_reset || exit 1
e2e_measure_scale
if [ -n "${E2E_LIMIT:-}" ]; then
    limit=$(e2e_scaled "$E2E_LIMIT")
    e2e_say "the prefix started in $E2E_START_MS ms (idle: about $E2E_IDLE_START_MS ms): time limits at $E2E_SCALE %, this case's $limit s"
    if [ -n "${RUN_LIMITED_FILE:-}" ]; then echo "$((SECONDS + limit))" >"$RUN_LIMITED_FILE"; fi
fi
# A value no earlier run stored, so that a script that did not run cannot pass for one that did.
token="$name-$$-$(date +%s%N)"
e2e_install_registry_scripts "$token"

E2E_FAILURES=$E2E_DISCS.failures
rm -f "$E2E_FAILURES"
start=$(date +%s%N)
"case_$name"
# Every run that does not end in an exception applies both registry scripts, whatever the mode.
for value in Halvine Quenmar; do
    stored=$(e2e_registry_value "$value")
    [ "$stored" = "$token" ] || fail "registry script for $value not applied (found '${stored}', wanted '$token')"
done
elapsed_ms=$((($(date +%s%N) - start) / 1000000))

if [ -s "$E2E_FAILURES" ]; then
    e2e_say "the event log, with milliseconds since its first line:"
    e2e_timed_events >&2
    e2e_say "$name failed after $elapsed_ms ms"
    exit 1
fi
e2e_say "$name passed in $elapsed_ms ms"
