#!/usr/bin/env bash
# One timed run of Quenmar.exe under Wine: the stopwatch starts it, and the CPU time of the wineserver
# (and of Quenmar.exe while it waits) is read from the scheduler at set moments of the run.
#
#   timed-run.sh STOPWATCH CPU_FILE
# STOPWATCH is the C:\ path of stopwatch.exe, which stands beside the Quenmar.exe to run. CPU_FILE
# gets key=value lines, in microseconds:
#     server_cpu_us         the wineserver, from the moment Quenmar.exe starts to its end
# and, when BENCH_WINDOWS="FROM TO [FROM TO...]" gives windows in seconds after Quenmar.exe's
# start, for each window N (1, 2, ...):
#     windowN_us             the window's real length
#     windowN_quenmar_cpu_us Quenmar.exe's process within the window
#     windowN_server_cpu_us  the wineserver within the window
# A value is empty when its process was not found. Runs in a prefix set up with
# tests/e2e/lib/e2e.sh, whose path BENCH_E2E_LIB gives; WINEPREFIX and E2E_DISCS come from the
# caller. bench/run-benchmarks.sh runs it under proctimes, which needs the whole Wine session to start
# below it: no Wine program of the prefix may be running when it is called.
set -u
. "$BENCH_E2E_LIB"
e2e_use_prefix "$WINEPREFIX"
# The caller waits for the session to end after each run; on Ctrl-C or a TERM this stops it.
e2e_stop_prefix_on_exit

stopwatch=$(e2e_unix_path "$1")
cpu_file=$2
rm -f "$stopwatch".ready "$stopwatch".go "$stopwatch".done "$stopwatch".ack "$stopwatch".result

# The process of this prefix named NAME (or, for "wineserver", the wineserver): the one with this
# WINEPREFIX in its environment.
find_process() {
    local dir comm
    for dir in /proc/[0-9]*; do
        comm=$(cat "$dir/comm" 2>/dev/null) || continue
        case "$1:$comm" in wineserver:wineserver*|"$1:$1") ;; *) continue ;; esac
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
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { if (NR) printf "%.0f\n", sum }'
}

# Pauses without starting a process: a read with a time-out on a pipe nobody writes to. (A sleep
# command every 10 ms for a whole minute would itself cost seconds of CPU.)
pause_fifo=$(mktemp -u)
mkfifo "$pause_fifo"
exec {pause_fd}<>"$pause_fifo"
rm -f "$pause_fifo"
pause() {
    read -r -t "${1:-0.01}" -u "$pause_fd" _ || true
}

# Microseconds since the epoch, from bash's own clock.
now_us() {
    local now=${EPOCHREALTIME/./}
    echo "${now#0}"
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

# CPU microseconds of a process between two samples in nanoseconds; empty when one is missing.
difference_us() {
    if [ -n "$1" ] && [ -n "$2" ]; then echo $((($2 - $1) / 1000)); fi
}

# Pauses until SECONDS after the moment START (in microseconds).
pause_until() {
    local left=$(($1 * 1000000 - ($(now_us) - $2)))
    [ "$left" -le 0 ] || pause "$((left / 1000000)).$(printf '%06d' $((left % 1000000)))"
}

sample() {
    local server= before= after= start quenmar= point k n
    local -a points=() at=() quenmar_ns=() server_ns=()
    read -r -a points <<<"${BENCH_WINDOWS:-}"
    if await "$stopwatch.ready" 60; then
        server=$(find_process wineserver) && before=$(cpu_ns "$server")
        : >"$stopwatch.go"
        start=$(now_us)
        for point in "${points[@]}"; do
            pause_until "$point" "$start"
            [ -n "$quenmar" ] || quenmar=$(find_process Quenmar.exe)
            at+=("$(now_us)")
            quenmar_ns+=("$([ -z "$quenmar" ] || cpu_ns "$quenmar")")
            server_ns+=("$([ -z "$server" ] || cpu_ns "$server")")
        done
        if await "$stopwatch.done" $((${E2E_TIMEOUT:-120} + 30)) && [ -n "$server" ]; then
            after=$(cpu_ns "$server")
        fi
        : >"$stopwatch.ack"
    fi
    {
        echo "server_cpu_us=$(difference_us "$before" "$after")"
        for ((k = 0; k + 1 < ${#at[@]}; k += 2)); do
            n=$((k / 2 + 1))
            echo "window${n}_us=$((at[k + 1] - at[k]))"
            echo "window${n}_quenmar_cpu_us=$(difference_us "${quenmar_ns[k]}" "${quenmar_ns[k + 1]}")"
            echo "window${n}_server_cpu_us=$(difference_us "${server_ns[k]}" "${server_ns[k + 1]}")"
        done
    } >"$cpu_file"
}

sample &
sampler=$!
e2e_run_quenmar "$1"
wait "$sampler"
exit "$E2E_EXIT"
