#!/bin/bash
# Checks tests/run-limited.py: at its limit, on a hang, on TERM and at the command's end it ends every process the command started, daemons too.
#
#   tests/run-limited-check.sh      (the CTest test limits.run_limited)
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
runner=$here/run-limited.py
failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}

# Each check's processes carry this in their command line (sleep takes a fraction), so that the
# check finds its own and nobody else's.
mark=$$
pids_of() {
    local pid
    for pid in /proc/[0-9]*; do
        { tr '\0' ' ' <"$pid/cmdline"; } 2>/dev/null | grep -q -F -- "$1" && echo "${pid#/proc/}"
    done
}

# Runs the runner with the arguments given; sets out (its messages), status and took (seconds).
# Through a file: a process left running would hold a pipe open, and the check would wait for it.
log=$(mktemp "${TMPDIR:-/tmp}/run-limited-check.XXXXXX")
trap 'rm -f "$log"' EXIT
limited() {
    local start=$SECONDS
    python3 "$runner" "$@" >"$log" 2>&1
    status=$?
    took=$((SECONDS - start))
    out=$(cat "$log")
}

# expect WHAT STATUS MIN MAX TEXT: the last run ended with STATUS after MIN to MAX seconds, said
# TEXT, and left none of this check's processes running.
expect() {
    [ "$status" = "$2" ] || fail "$1: exit status $status, wanted $2: $out"
    [ "$took" -ge "$3" ] && [ "$took" -le "$4" ] || fail "$1: took $took s, wanted $3 to $4 s: $out"
    grep -q -F -- "$5" <<<"$out" || fail "$1: no '$5' in: $out"
    local left
    left=$(pids_of "1000.$mark")
    if [ -n "$left" ]; then
        fail "$1: left running: $(for pid in $left; do tr '\0' ' ' <"/proc/$pid/cmdline"; echo; done)"
        kill -KILL $left 2>/dev/null
    fi
}

# A script in the foreground, a daemon in a session of its own, a program whose parent has gone,
# and one that ignores TERM: all ended at the limit, the last by KILL after the grace.
limited --limit 2 --grace 2 -- bash -c "
    setsid sleep 1000.$mark &
    (sleep 1000.$mark &)
    setsid bash -c 'trap \"\" TERM; while :; do sleep 1000.$mark; done' &
    sleep 1000.$mark"
expect 'at the limit' 124 2 8 'still running after its limit of 2 s'
grep -q -F 'killed: ' <<<"$out" || fail "the program that ignores TERM was not named as killed: $out"

# A command that ends by itself keeps its exit status; a daemon it left is named and ended.
limited --limit 30 -- bash -c "setsid sleep 1000.$mark & exit 3"
expect 'at the end' 3 0 5 'left running when the command ended'

# Doing nothing ends it long before its limit; working does not, however long it works.
limited --limit 60 --idle 2 -- bash -c "sleep 1000.$mark"
expect 'a hang' 124 2 8 'idle for 2 s'
limited --limit 5 --idle 2 -- bash -c "while :; do :; done # 1000.$mark"
expect 'busy' 124 5 10 'still running after its limit of 5 s'

# The command lowers its limit; a limit above --limit counts as --limit.
limited --limit 60 -- bash -c "echo 2 >\"\$RUN_LIMITED_FILE\"; sleep 1000.$mark"
expect 'its own limit' 124 2 8 'still running after its limit of 2 s'
limited --limit 3 -- bash -c "echo 100 >\"\$RUN_LIMITED_FILE\"; sleep 1000.$mark"
expect 'its own limit capped' 124 3 8 'still running after its limit of 3 s'

# TERM to the runner (CTest from 3.27 on, at its own time limit) ends the tree as well.
start=$SECONDS
python3 "$runner" --limit 60 --grace 2 -- bash -c "setsid sleep 1000.$mark & sleep 1000.$mark" >"$log" 2>&1 &
runner_pid=$!
sleep 2
kill -TERM "$runner_pid"
wait "$runner_pid"
status=$?
took=$((SECONDS - start))
out=$(cat "$log")
expect 'on TERM' 124 2 8 'stopped by SIGTERM'

[ "$failed" -eq 0 ] && echo "run-limited.py: every check passed"
exit "$failed"
