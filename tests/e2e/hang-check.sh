#!/bin/bash
# Checks that an end-to-end case that really hangs fails at its own limit, scaled as every case's is, and leaves no Wine program of the prefix running.
#
#   hang-check.sh      (the CTest test e2e.hung_case_fails_at_its_limit; environment as for run-case.sh)
#
# The case runs Quenmar.exe on a job that never ends and has no time limit of its own (Time1=0),
# so Quenmar.exe waits for ever: run-case.sh under tests/run-limited.py must end it at E2E_LIMIT
# seconds times the measured scale, long before Quenmar.exe's own 120 s. The idle machine's start
# time is set to 200 ms here, so that the prefix seems three or four times too slow and the limit
# is seen to be scaled: the case must run at least that long, and no longer than five times its
# limit.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}
if ! command -v python3 >/dev/null 2>&1; then
    echo 'python3 not found: run scripts/ensure-deps.sh' >&2
    exit 1
fi

mkdir -p "$E2E_WORK"
cases=$E2E_WORK/hang-cases.sh
log=$E2E_WORK/hang-check.log
cat >"$cases" <<'EOF'
case_hangs_for_ever() {
    printf '[Path]\nNum=1\nPath1=C:\\sysprep\\hung.exe\nTitle1=hung\nTime1=0\n' | e2e_write 'C:\sysprep\path.ini'
    cp "$E2E_BIN/recorder.exe" "$E2E_C/sysprep/hung.exe"
    printf '[recorder]\nsleep=-1\n' | e2e_write 'C:\sysprep\hung.exe.cfg'
    e2e_place_quenmar 'C:\sysprep'
    e2e_set_locale 00000409
    run 'C:\sysprep\Quenmar.exe'
}
EOF

limit=10
start=$SECONDS
E2E_IDLE_START_MS=200 E2E_LIMIT=$limit E2E_EXTRA_CASES=$cases python3 "$here/../run-limited.py" --limit $((limit * 5)) --grace 15 -- \
    bash "$here/run-case.sh" hangs_for_ever >"$log" 2>&1
status=$?
took=$((SECONDS - start))
cat "$log" >&2

[ "$status" -ne 0 ] || fail "the hung case passed"
grep -q 'still running after its limit of' "$log" || fail "the case was not ended by its limit"
grep -q 'hung.exe: started as' "$log" || fail "the event log shown does not reach the hung job"
scale=$(sed -n 's/.*time limits at \([0-9]*\) %.*/\1/p' "$log")
if [ -z "$scale" ] || [ "$scale" -le 100 ]; then
    fail "run-case.sh did not scale its limits (scale '$scale' %)"
else
    scaled=$((limit * scale / 100))
    [ "$scaled" -le $((limit * 5)) ] || scaled=$((limit * 5))
    if [ "$took" -lt "$scaled" ] || [ "$took" -gt $((limit * 5 + 20)) ]; then
        fail "ended after $took s; its limit was $scaled s (scale $scale %)"
    fi
fi

# Nothing of the prefix runs any more: no process has it in its environment.
for pid in /proc/[0-9]*; do
    if { tr '\0' '\n' <"$pid/environ"; } 2>/dev/null | grep -q -x -F "WINEPREFIX=$E2E_PREFIX"; then
        fail "still running in the prefix: $({ tr '\0' ' ' <"$pid/cmdline"; } 2>/dev/null)"
    fi
done

rm -f "$cases"
[ "$failed" -eq 0 ] && echo "the hung case was ended after $took s (its limit: $limit s at $scale %)"
exit "$failed"
