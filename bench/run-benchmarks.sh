#!/usr/bin/env bash
# The benchmark driver: measures Quenmar.exe under Wine and prints one table of figures, written to
# build/bench/results.md.
#
#   scripts/bench.sh      (which runs this script)
#
# 1. The time a job list and a disc set take from Quenmar.exe's start to its exit, against the
#    floor that the program's own rules impose on them (what it must wait for).
# 2. The CPU time of a run that spends a minute waiting, against a run that waits for nothing.
# 3. One installer-window probe with 1,000 top-level windows present.
# 4. The stripped size of Quenmar.exe for x86_64 and i686.
# Has scripts/ensure-deps.sh install what it lacks (MinGW-w64, Wine, a C compiler). Takes about
# three minutes; the raw data of every run (event log, CPU time per process, stopwatch) stays under
# build/bench/runs. Not a test: the figures depend on the machine, so nothing here fails on a slow
# one. A build that fails ends it. The Wine prefix (over a gigabyte) is removed however it ends.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
began=$SECONDS
jobs=$(nproc 2>/dev/null || echo 2)
out=$root/build/bench
results=$out/results.md
mkdir -p "$out"

say() { printf 'bench: [%3d s] %s\n' "$((SECONDS - began))" "$*" >&2; }
die() { say "$*"; exit 1; }

scripts/ensure-deps.sh native cross wine || die "could not install the tools"

# A failed build ends the benchmark: figures of an older build would pass for this one's.
build() {
    local preset=$1 target=${2:-} log=$out/build-$1.log
    if cmake --preset "$preset" >"$log" 2>&1 &&
       cmake --build --preset "$preset" -j "$jobs" ${target:+--target "$target"} >>"$log" 2>&1; then
        return 0
    fi
    tail -n 40 "$log" >&2
    die "building $preset failed; the whole log is ${log#"$root"/}"
}

say "building (bench-x86_64, and Quenmar.exe of mingw-x86_64 and mingw-i686 for their sizes)"
build bench-x86_64
build mingw-x86_64 Quenmar
build mingw-i686 Quenmar
cc -O2 -Wall -Wextra -std=c11 -o "$out/proctimes" bench/proctimes.c || die "could not build proctimes"

build_dir=$root/build/bench-x86_64
bench_bin=$build_dir/bench/bin
proctimes=$out/proctimes
. tests/e2e/lib/e2e.sh
E2E_QUENMAR=$build_dir/src/platform/win32/Quenmar.exe
E2E_BIN=$build_dir/tests/e2e/bin
export BENCH_E2E_LIB=$root/tests/e2e/lib/e2e.sh
prefix=$out/wineprefix
# On every exit, a failed die and Ctrl-C included: the prefix's wineserver stops, and the prefix
# goes; the figures and the raw data of the runs are what stays.
e2e_stop_prefix_on_exit 'rm -rf "$prefix"'

say "making a headless Wine prefix"
e2e_create_prefix "$prefix" || die "could not make the Wine prefix"

failures=()
fail() {
    say "FAIL: $*"
    failures+=("$*")
}

# ---- Runs ------------------------------------------------------------------------------------

# A clean C:\sysprep, C:\e2e and drive list, the registry scripts, and a fresh folder for the run's
# data (run_dir) and its discs (E2E_DISCS).
prepare() {
    e2e_reset || die "could not reset the prefix"
    e2e_install_registry_scripts bench
    rm -rf "$E2E_C/bench" && mkdir -p "$E2E_C/bench" && cp "$bench_bin"/*.exe "$E2E_C/bench/"
    run_dir=$out/runs/$1
    rm -rf "$run_dir" && mkdir -p "$run_dir"
    export E2E_DISCS=$run_dir/discs
    mkdir -p "$E2E_DISCS"
}

# Runs the Quenmar.exe in the C:\ folder given through the stopwatch beside it, the whole Wine
# session under proctimes; WINDOWS ("FROM TO [FROM TO...]", seconds after the start) asks for CPU
# samples within the run. Leaves in run_dir: events.log (the helpers' event log), processes.tsv (CPU time of every
# process of the session), stopwatch.txt and cpu.txt (see bench/timed-run.sh).
timed_run() {
    local folder=$1 windows=${2:-}
    e2e_place_quenmar "$folder"
    cp "$bench_bin/stopwatch.exe" "$(e2e_unix_path "$folder")/"
    # proctimes sees only the processes started below it: the session must start with the run.
    wineserver -w
    # In the background (e2e_wait_for), so that a TERM ends the benchmark at once.
    BENCH_WINDOWS=$windows e2e_wait_for "$proctimes" "$run_dir/processes.tsv" \
        bash bench/timed-run.sh "$folder\\stopwatch.exe" "$run_dir/cpu.txt"
    local status=$?
    tr -d '\r' <"$E2E_C/e2e/events.log" >"$run_dir/events.log" 2>/dev/null
    tr -d '\r' <"$(e2e_unix_path "$folder")/stopwatch.exe.result" >"$run_dir/stopwatch.txt" 2>/dev/null
    [ "$status" -eq 0 ] || fail "$(basename "$run_dir"): the run ended with $status"
    [ "$(value exit "$run_dir/stopwatch.txt")" = 0 ] || fail "$(basename "$run_dir"): Quenmar.exe did not exit with 0"
}

# The value of KEY=... in FILE.
value() {
    sed -n "s/^$1=//p" "$2" 2>/dev/null | head -n 1
}

# Quenmar.exe's start to exit, in milliseconds.
wall_ms() {
    awk -v us="$(value wall_us "$run_dir/stopwatch.txt")" 'BEGIN { if (us != "") printf "%.0f\n", us / 1000 }'
}

# CPU microseconds (user + system) of the session's processes whose name matches PATTERN.
cpu_us() {
    awk -F'\t' -v pattern="$1" '$2 ~ pattern { sum += $3 + $4; seen = 1 } END { if (seen) print sum }' \
        "$run_dir/processes.tsv"
}

# The floor of a job-list run whose jobs are started by the program JOB: for each job, its run
# (from its "started as" to its "ends") and then the longer of its installer's remaining life
# (from the job's end to the installer's "process ends") and the 1 s sleep before the first probe,
# which runs at the same time. Prints "<floor ms> <jobs>".
job_floor() {
    JOB=$1 awk 'BEGIN { job = ENVIRON["JOB"] }
        { tick = $1 + 0; text = substr($0, index($0, " ") + 1) }
        index(text, job ": started as ") == 1 { start = tick }
        text == job ": ends" { ended = tick; run = tick - start }
        text ~ /^installer ".*": process ends$/ {
            life = tick - ended
            floor += run + (life > 1000 ? life : 1000)
            count++
        }
        END { printf "%d %d\n", floor, count }' "$run_dir/events.log"
}

# The floor of a disc run: every program's own run time (from its "started as" to its "ends"),
# and the time each message box stood until the answer. Prints "<programs ms> <programs> <boxes ms>".
disc_floor() {
    awk '{ tick = $1 + 0; text = substr($0, index($0, " ") + 1) }
        (at = index(text, ": started as ")) > 0 { start[substr(text, 1, at - 1)] = tick; next }
        text ~ /: ends( with exit code [0-9]+)?$/ {
            program = text
            sub(/: ends( with exit code [0-9]+)?$/, "", program)
            if (program in start) { sum += tick - start[program]; count++; delete start[program] }
            next
        }
        index(text, "box ") == 1 { box = tick }
        index(text, "answer ") == 1 { boxes += tick - box }
        END { printf "%d %d %d\n", sum, count, boxes }' "$run_dir/events.log"
}

rows=()
row() { rows+=("| $1 | $2 | $3 |"); }
ms_to_s() { awk -v ms="$1" 'BEGIN { if (ms == "") print "n/a"; else printf "%.2f\n", ms / 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "" || b == 0) print "n/a"; else printf "%.3f\n", a / b }'; }
us_to_ms() { awk -v us="$1" 'BEGIN { if (us == "") print "n/a"; else printf "%.1f\n", us / 1000 }'; }
# (A - B) / N, rounded.
above() { awk -v a="$1" -v b="$2" -v n="$3" 'BEGIN { if (a == "" || b == "") print "n/a"; else printf "%.0f\n", (a - b) / n }'; }

# -- 1a. Job list: four jobs, each an installer whose window opens at once, stays 2 s and whose
#        process lives 0.5 s after it.
say "job list: 4 jobs with installers"
prepare joblist
{
    printf '[Path]\nNum=4\n'
    for i in 1 2 3 4; do
        printf 'Path%d="C:\\e2e\\bin\\installer.exe" "Bench Setup %d" 2000 500\nTitle%d=bench setup %d\nTime%d=60\n' \
            "$i" "$i" "$i" "$i" "$i"
    done
} | e2e_write 'C:\sysprep\path.ini'
echo bench | e2e_write 'C:\sysprep\Path.ini'
timed_run 'C:\sysprep'
measured=$(wall_ms)
read -r floor count <<<"$(job_floor 'C:\e2e\bin\installer.exe')"
[ "$count" = 4 ] || fail "job list: $count of 4 installers were seen to end"
row "Job list, 4 jobs with installers: Quenmar.exe's start to exit" "$(ms_to_s "$measured")" s
row "Job list: floor (each job's run, then its installer's remaining life, at least the 1 s before the first probe)" "$(ms_to_s "$floor")" s
row "Job list: measured / floor" "$(ratio "$measured" "$floor")" ratio
row "Job list: time above the floor, per job" "$(above "$measured" "$floor" 4)" ms

# -- 1b. Disc recovery without a prompt: a two-disc set whose discs both use the default chain, with
#        disc 1 in the only drive, so the chain runs twice from it: six programs of 1 s each.
say "disc recovery: two discs, default chain twice, no prompt"
prepare discs
disc1=$E2E_DISCS/cd-d
mkdir -p "$disc1"
e2e_default_chain "$disc1"
e2e_disc_set_file "$disc1" CDCount=2
printf '[recorder]\r\nsleep=1000\r\n' >"$disc1/bin/Plinder.exe.cfg"
printf '[recorder]\r\nsleep=1000\r\n' >"$disc1/bin/OrvaneBrimvale/Brimvale.exe.cfg"
e2e_mount_cdrom d "$disc1"
timed_run 'C:\quenmar'
measured=$(wall_ms)
read -r floor count boxes <<<"$(disc_floor)"
[ "$count" = 6 ] || fail "disc recovery: $count of 6 programs ran"
[ "$boxes" = 0 ] || fail "disc recovery: a message box came up"
row "Disc recovery, 2 discs, default chain twice (6 programs of 1 s), no prompt: start to exit" "$(ms_to_s "$measured")" s
row "Disc recovery: floor (the programs' own run times)" "$(ms_to_s "$floor")" s
row "Disc recovery: measured / floor" "$(ratio "$measured" "$floor")" ratio
row "Disc recovery: time above the floor, per program started" "$(above "$measured" "$floor" 6)" ms

# -- 1c. Disc recovery with a disc swap: disc 1 runs the default chain, disc 2 its own setup; the
#        prompt for disc 2 is answered OK at once, with disc 2 put into the drive.
say "disc recovery: two discs, a prompt answered at once"
prepare discs-prompt
disc1=$E2E_DISCS/disc1
disc2=$E2E_DISCS/disc2
mkdir -p "$disc1" "$disc2"
e2e_default_chain "$disc1"
e2e_disc_set_file "$disc1" CDCount=2 'Setup2=disc2\setup.exe'
printf '[recorder]\r\nsleep=1000\r\n' >"$disc1/bin/Plinder.exe.cfg"
printf '[recorder]\r\nsleep=1000\r\n' >"$disc1/bin/OrvaneBrimvale/Brimvale.exe.cfg"
e2e_disc_program "$disc2" disc2/setup.exe
printf '[recorder]\r\nsleep=1000\r\n' >"$disc2/disc2/setup.exe.cfg"
mv "$disc1" "$E2E_DISCS/cd-d" && e2e_mount_cdrom d "$E2E_DISCS/cd-d"
e2e_answers 'OK cd-d=disc1 disc2=cd-d'
timed_run 'C:\quenmar'
measured=$(wall_ms)
read -r floor count boxes <<<"$(disc_floor)"
[ "$count" = 4 ] || fail "disc swap: $count of 4 programs ran"
floor=$((floor + boxes))
row "Disc recovery, 2 discs (default chain, then a custom setup after a disc swap at a prompt answered at once): start to exit" "$(ms_to_s "$measured")" s
row "Disc swap: floor (the 4 programs' run times, and the prompt from when the answerer saw it to its answer)" "$(ms_to_s "$floor")" s
row "Disc swap: measured / floor" "$(ratio "$measured" "$floor")" ratio

# -- 2. CPU time of a minute of waiting: one job that starts an installer and works on for 30 s;
#       the installer's window stays 32 s, its process 30 s longer. Quenmar.exe's CPU time is
#       taken for the whole run, and from the scheduler in two windows where it does nothing but
#       wait: 5 s to 25 s (for the job, one wait without a time slice) and 35 s to 60 s (for the
#       installer's process, in 1 s slices). The probe at 31 s lies between them. A run with no
#       job gives the cost of starting and ending alone; an idle session gives the wineserver's
#       rate when nothing runs.
say "CPU: a run that waits about a minute"
prepare cpu-wait
printf '[Path]\nNum=1\nPath1="C:\\bench\\slowjob.exe" 30000 "C:\\e2e\\bin\\installer.exe" "Long Setup" 32000 30000\nTitle1=long setup\nTime1=60\n' |
    e2e_write 'C:\sysprep\path.ini'
echo bench | e2e_write 'C:\sysprep\Path.ini'
timed_run 'C:\sysprep' "5 25 35 60"
wait_ms=$(wall_ms)
read -r wait_floor count <<<"$(job_floor 'C:\bench\slowjob.exe')"
[ "$count" = 1 ] || fail "CPU run: the installer was not seen to end"
wait_cpu=$(cpu_us '^Quenmar\.exe$')
wait_server=$(value server_cpu_us "$run_dir/cpu.txt")
for n in 1 2; do
    printf -v "job_wait_$n" '%s' "$(value window${n}_us "$run_dir/cpu.txt")"
    printf -v "job_wait_cpu_$n" '%s' "$(value window${n}_quenmar_cpu_us "$run_dir/cpu.txt")"
    printf -v "job_wait_server_$n" '%s' "$(value window${n}_server_cpu_us "$run_dir/cpu.txt")"
done

say "CPU: a run with no job"
prepare cpu-nojob
printf '[Path]\nNum=0\n' | e2e_write 'C:\sysprep\path.ini'
echo bench | e2e_write 'C:\sysprep\Path.ini'
timed_run 'C:\sysprep'
nojob_ms=$(wall_ms)
nojob_cpu=$(cpu_us '^Quenmar\.exe$')

# The stopwatch starts whatever is called Quenmar.exe beside it: here a recorder that sleeps 10 s.
say "CPU: an idle Wine session, for the wineserver"
prepare idle-session
mkdir -p "$E2E_C/idle"
printf '[recorder]\r\nsleep=10000\r\n' >"$E2E_C/idle/Quenmar.exe.cfg"
E2E_QUENMAR=$E2E_BIN/recorder.exe timed_run 'C:\idle' "2 9"
idle_window_us=$(value window1_us "$run_dir/cpu.txt")
idle_server=$(value window1_server_cpu_us "$run_dir/cpu.txt")

for figure in wait_cpu job_wait_cpu_1 job_wait_cpu_2 nojob_cpu wait_server job_wait_server_1 job_wait_server_2 idle_server; do
    [ -n "${!figure}" ] || fail "CPU: no figure for $figure"
done
# CPU microseconds US over a time of MS milliseconds, as milliseconds per minute.
per_minute() { awk -v us="$1" -v ms="$2" 'BEGIN { if (us == "" || ms == "" || ms <= 0) print "n/a"; else printf "%.2f\n", us / 1000 * 60000 / ms }'; }
row "Waiting run (a job of 30 s, then its installer 32 s more): start to exit" "$(ms_to_s "$wait_ms")" s
row "Waiting run: floor (the job's run, then its installer's remaining life)" "$(ms_to_s "$wait_floor")" s
row "Waiting run: measured / floor" "$(ratio "$wait_ms" "$wait_floor")" ratio
row "CPU time of Quenmar.exe's process (user + system), whole waiting run" "$(us_to_ms "$wait_cpu")" ms
row "CPU time of Quenmar.exe's process, a run with no job (start and exit alone, $(ms_to_s "$nojob_ms") s)" "$(us_to_ms "$nojob_cpu")" ms
row "CPU time of Quenmar.exe while it waits for the job (5 s to 25 s: one wait), per minute" \
    "$(per_minute "$job_wait_cpu_1" "$(above "$job_wait_1" 0 1000)")" "ms/min"
row "CPU time of Quenmar.exe while it waits for the installer's process (35 s to 60 s: 1 s slices), per minute" \
    "$(per_minute "$job_wait_cpu_2" "$(above "$job_wait_2" 0 1000)")" "ms/min"
row "wineserver CPU time, whole waiting run (serving every process of the session)" "$(us_to_ms "$wait_server")" ms
row "wineserver CPU time per minute in those two windows (every process of the session)" \
    "$(per_minute "$job_wait_server_1" "$(above "$job_wait_1" 0 1000)") / $(per_minute "$job_wait_server_2" "$(above "$job_wait_2" 0 1000)")" "ms/min"
row "wineserver CPU time of an idle session (one program asleep), per minute, for comparison" \
    "$(per_minute "$idle_server" "$(above "$idle_window_us" 0 1000)")" "ms/min"

# -- 3. One probe with 1,000 top-level windows of another process.
say "probe: 1,000 top-level windows"
prepare probe
wineserver -w
probe=$run_dir/probe.txt
e2e_wait_for env -C "$E2E_C" timeout 120 wine 'C:\bench\probebench.exe' 'C:\bench\probe.txt' || fail "probe: probebench.exe failed"
tr -d '\r' <"$E2E_C/bench/probe.txt" >"$probe" 2>/dev/null
wineserver -w
windows=$(value windows "$probe")
position=$(value match_position "$probe")
[ -n "$windows" ] && [ "$position" = "$windows" ] || fail "probe: the match was not last in z-order ($position of $windows)"
for scenario in last absent session_absent; do
    [ "$(value ${scenario}_wrong "$probe")" = 0 ] || fail "probe: wrong answers in $scenario"
done
runs=$(value runs "$probe")
us_pair_in_ms() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "") print "n/a"; else printf "%.1f / %.1f\n", a / 1000, b / 1000 }'; }
row "Probe with 1,000 windows of another program (${windows:-?} top-level windows in all), the match last in z-order: median / p95 of $runs" \
    "$(us_pair_in_ms "$(value last_median_us "$probe")" "$(value last_p95_us "$probe")")" ms
row "Probe with the same windows and no match: median / p95 of $runs" \
    "$(us_pair_in_ms "$(value absent_median_us "$probe")" "$(value absent_p95_us "$probe")")" ms
row "Probe with only the session's own $(value session_windows "$probe") top-level windows, no match: median / p95" \
    "$(value session_absent_median_us "$probe") / $(value session_absent_p95_us "$probe")" µs

# -- 4. Sizes.
for machine in x86_64 i686; do
    exe=$root/build/mingw-$machine/src/platform/win32/Quenmar.stripped.exe
    size=$(stat -c %s "$exe" 2>/dev/null) || fail "no $exe"
    row "Quenmar.exe for $machine, stripped (build/mingw-$machine/.../Quenmar.stripped.exe)" "${size:-n/a}" bytes
done

# ---- The table -------------------------------------------------------------------------------

cpu_model=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
{
    echo "# Quenmar benchmarks"
    echo
    echo "Measured $(date -u '+%Y-%m-%d %H:%M UTC') at commit $(git rev-parse --short HEAD 2>/dev/null || echo unknown)" \
         "with \`scripts/bench.sh\`: $(nproc) CPUs, $cpu_model, $(wine --version 2>/dev/null)."
    echo
    echo "| Figure | Value | Unit |"
    echo "|---|---|---|"
    printf '%s\n' "${rows[@]}"
    echo
    echo "Whole benchmark, builds and prefix included: $((SECONDS - began)) s."
    if [ ${#failures[@]} -ne 0 ]; then
        echo
        echo "Runs that went wrong (their figures above are not to be trusted):"
        printf -- '- %s\n' "${failures[@]}"
    fi
} >"$results"
echo
cat "$results"
echo
echo "Written to ${results#"$root"/}; the raw data of each run is in ${out#"$root"/}/runs."
[ ${#failures[@]} -eq 0 ]
