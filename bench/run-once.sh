#!/usr/bin/env bash
# One timed run of Quenmar.exe under Wine: the stopwatch starts it, and the wineserver's CPU time is
# read at the moment Quenmar.exe starts and at the moment it has ended.
#
#   run-once.sh STOPWATCH SERVER_CPU_FILE
# STOPWATCH is the C:\ path of stopwatch.exe, which stands beside the Quenmar.exe to run. The
# wineserver's CPU time between the two moments, in microseconds, goes to SERVER_CPU_FILE as
# "server_cpu_us=N" (or "server_cpu_us=" when no wineserver of the prefix was found). Runs in a
# prefix set up with tests/e2e/lib/e2e.sh, whose path BENCH_E2E_LIB gives; WINEPREFIX and E2E_DISCS
# come from the caller. scripts/bench.sh runs it under proctimes, which needs the whole Wine session
# to start below it: no Wine program of the prefix may be running when it is called.
set -u
. "$BENCH_E2E_LIB"
e2e_use_prefix "$WINEPREFIX"

stopwatch=$(e2e_unix_path "$1")
server_file=$2
rm -f "$stopwatch".ready "$stopwatch".go "$stopwatch".done "$stopwatch".ack "$stopwatch".result

# The wineserver of this prefix: the one started with this WINEPREFIX in its environment.
find_server() {
    local dir
    for dir in /proc/[0-9]*; do
        case "$(cat "$dir/comm" 2>/dev/null)" in wineserver*) ;; *) continue ;; esac
        if tr '\0' '\n' <"$dir/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
            echo "${dir#/proc/}"
            return 0
        fi
    done
    return 1
}

# Nanoseconds the process has spent on a CPU, all its threads together (the scheduler's own count,
# finer than the 10 ms ticks of /proc/PID/stat).
cpu_ns() {
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { printf "%.0f\n", sum }'
}

# A pause of 10 ms without starting a process: a read with a time-out on a pipe nobody writes to.
# (A sleep command every 10 ms for a whole minute would itself cost seconds of CPU.)
pause_fifo=$(mktemp -u)
mkfifo "$pause_fifo"
exec {pause_fd}<>"$pause_fifo"
rm -f "$pause_fifo"
pause() {
    read -r -t 0.01 -u "$pause_fd" _ || true
}

# Waits up to SECONDS for the file.
await() {
    local file=$1 tries=$(($2 * 100))
    while [ ! -e "$file" ] && [ "$tries" -gt 0 ]; do
        pause
        tries=$((tries - 1))
    done
    [ -e "$file" ]
}

sample_server() {
    local server= before= after=
    if await "$stopwatch.ready" 60; then
        server=$(find_server) && before=$(cpu_ns "$server")
        : >"$stopwatch.go"
        if await "$stopwatch.done" $((${E2E_TIMEOUT:-120} + 30)) && [ -n "$before" ]; then
            after=$(cpu_ns "$server")
        fi
        : >"$stopwatch.ack"
    fi
    if [ -n "$before" ] && [ -n "$after" ]; then
        echo "server_cpu_us=$(((after - before) / 1000))" >"$server_file"
    else
        echo "server_cpu_us=" >"$server_file"
    fi
}

sample_server &
sampler=$!
e2e_run_quenmar "$1"
wait "$sampler"
exit "$E2E_EXIT"
