#!/usr/bin/env bash
# Builds Quenmar.exe (x86_64) and runs it under Wine on the bundled demo: first the job-list mode
# on demo/sysprep, then the disc recovery mode on the two-disc set of demo/discs, with a scripted
# person answering the disc prompt. Prints what was shown and what ran, in order, with timings.
# Exits with 1 when Quenmar.exe fails or a run does not show what the demo is built to show.
#
# Then QuenmarCheck.exe on a copy of the demo's sysprep folder with one deliberate mistake, and
# the timeline of its plans (build/demo/timeline.svg).
#
#   scripts/demo.sh [jobs|discs|check|all]      (default: all)
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
what=${1:-all}
case "$what" in jobs|discs|check|all) ;; *) echo "usage: $0 [jobs|discs|check|all]" >&2; exit 2 ;; esac

scripts/ensure-deps.sh cross wine || exit 1
echo "Building Quenmar.exe (x86_64) and the demo programs..."
cmake --preset mingw-x86_64 >/dev/null &&
  cmake --build --preset mingw-x86_64 -j "$(nproc 2>/dev/null || echo 2)" >/dev/null || exit 1

build=$root/build/mingw-x86_64
work=$root/build/demo
. tests/e2e/lib/e2e.sh
# The prefix's wineserver stops however the demo ends, Ctrl-C included.
e2e_stop_prefix_on_exit
E2E_QUENMAR=$build/src/platform/win32/Quenmar.exe
E2E_BIN=$build/tests/e2e/bin

echo "Making a headless Wine prefix (takes a few seconds)..."
e2e_create_prefix "$work/prefix" || exit 1

show_run() {
    local title=$1 elapsed=$2
    echo
    echo "== $title: what was shown and what ran, in order (ms since the first event)"
    e2e_timed_events | sed 's/^/  /'
    echo "  Quenmar.exe exited with $E2E_EXIT after $elapsed s"
    echo "  halvine.reg applied: $(e2e_demo_value Before)"
    echo "  quenmar.reg applied: $(e2e_demo_value After)"
}

failed=0
demo_fail() {
    echo "  DEMO CHECK FAILED: $*" >&2
    failed=1
}

# Checks a run: Quenmar.exe ended with 0, both registry scripts were applied, and the event log
# holds the lines given, in this order (other lines may come between them).
check_run() {
    [ "$E2E_EXIT" -eq 0 ] || demo_fail "Quenmar.exe exited with $E2E_EXIT"
    [ "$(e2e_demo_value Before)" != no ] || demo_fail "halvine.reg was not applied"
    [ "$(e2e_demo_value After)" != no ] || demo_fail "quenmar.reg was not applied"
    local missing
    # Through the environment: awk -v would take the backslashes of the paths for escapes.
    missing=$(e2e_events | WANTED=$(printf '%s\n' "$@") awk '
        BEGIN { n = split(ENVIRON["WANTED"], wanted, "\n"); at = 1 }
        at <= n && $0 == wanted[at] { ++at }
        END { if (at <= n) print wanted[at] }')
    [ -z "$missing" ] || demo_fail "no event \"$missing\" where it belongs"
}

# The data of a value under HKCU\Software\QuenmarDemo, or "no".
e2e_demo_value() {
    local value
    value=$(awk -v name="\"$1\"=" 'index($0, "[Software\\\\QuenmarDemo]") == 1 { inside = 1; next }
        /^\[/ { inside = 0 } inside && index($0, name) == 1 { print substr($0, length(name) + 1) }' "$WINEPREFIX/user.reg")
    echo "${value:-no}"
}

run_jobs() {
    e2e_reset || exit 1
    wine reg delete 'HKCU\Software\QuenmarDemo' /f >/dev/null 2>&1
    e2e_install_sysprep demo/sysprep
    mkdir -p "$E2E_C/sysprep/demo"
    cp "$E2E_BIN/installer.exe" "$E2E_C/sysprep/demo/"
    # Path.ini beside Quenmar.exe chooses the job-list mode; the language is US English.
    e2e_place_quenmar 'C:\sysprep'
    echo "Demo" | e2e_write 'C:\sysprep\Path.ini'
    e2e_set_locale 00000409
    local start=$SECONDS
    e2e_run_quenmar 'C:\sysprep\Quenmar.exe'
    show_run "Job-list mode (locale 0409, section [ENGPath])" $((SECONDS - start))
    check_run 'installer "Chipset Driver Setup": process ends' \
        'installer "Audio Driver Setup": process ends' \
        'installer "Photo Suite - InstallShield Wizard": process ends'
}

run_discs() {
    e2e_reset || exit 1
    e2e_install_sysprep demo/sysprep
    rm -f "$E2E_C/sysprep/path.ini"
    # The two discs, with copies of the recorder playing their programs.
    E2E_DISCS=$work/discs
    rm -rf "$E2E_DISCS" && mkdir -p "$E2E_DISCS"
    cp -R demo/discs/disc1 demo/discs/disc2 "$E2E_DISCS/"
    find "$E2E_DISCS" -name README.txt -delete
    cp "$E2E_BIN/recorder.exe" "$E2E_DISCS/disc1/bin/Plinder.exe"
    cp "$E2E_BIN/recorder.exe" "$E2E_DISCS/disc1/bin/OrvaneBrimvale/Brimvale.exe"
    cp "$E2E_BIN/recorder.exe" "$E2E_DISCS/disc2/apps/photo suite/setup.exe"
    # One optical drive D: holding disc 1. At the prompt the person takes disc 1 out, puts
    # disc 2 in and answers OK.
    mv "$E2E_DISCS/disc1" "$E2E_DISCS/cd-d"
    # Wine reads its drives when the prefix starts: mount before any Wine program runs.
    e2e_mount_cdrom d "$E2E_DISCS/cd-d"
    wine reg delete 'HKCU\Software\QuenmarDemo' /f >/dev/null 2>&1
    e2e_answers 'OK cd-d=disc1 disc2=cd-d'
    # No Path.ini beside Quenmar.exe: the disc recovery mode.
    e2e_place_quenmar 'C:\quenmar'
    local start=$SECONDS
    e2e_run_quenmar 'C:\quenmar\Quenmar.exe'
    e2e_unmount d
    show_run "Disc recovery mode (two discs, one drive D:)" $((SECONDS - start))
    check_run 'D:\bin\Plinder.exe: ends' \
        'D:\bin\OrvaneBrimvale\Brimvale.exe: started as "D:\bin\OrvaneBrimvale\Brimvale.exe" 01 -RECOVER' \
        'answer OK after renaming cd-d=disc1 disc2=cd-d' \
        'D:\apps\photo suite\setup.exe: ends'
}

# The checking tool on the demo's sysprep folder, with Title2 of [ENGPath] written "Audio": capitals
# never match a lower-cased window title, so the watch would wait its full two minutes. Its plan
# shows the two registry scripts imported before and after the jobs.
run_check() {
    local folder=$work/check/sysprep
    rm -rf "$work/check" && mkdir -p "$folder/demo"
    cp demo/sysprep/path.ini demo/sysprep/halvine.reg demo/sysprep/quenmar.reg "$folder/"
    cp "$E2E_BIN/installer.exe" "$folder/demo/"
    sed -i '0,/^Title2=audio/s//Title2=Audio/' "$folder/path.ini"
    echo
    echo "== QuenmarCheck.exe jobs on the demo's sysprep folder, with Title2=Audio in [ENGPath]"
    local report status
    report=$(set -o pipefail; wine "$build/src/check/QuenmarCheck.exe" --locale 0409 jobs "Z:$folder" 2>/dev/null | tr -d '\r')
    status=$?
    printf '%s\n' "$report" | sed 's/^/  /'
    echo "  exit code $status (1: an error was found)"
    [ "$status" -eq 1 ] || demo_fail "QuenmarCheck.exe exited with $status, not 1"
    grep -q 'path.ini:[0-9]*: error QC101: Title2=Audio' <<<"$report" || demo_fail "the capital in Title2 was not reported"
    # The two registry scripts, imported before the jobs and after them.
    grep -q '^  regedit /s c:\\sysprep\\halvine.reg: 1 value in 1 key' <<<"$report" ||
        demo_fail "the plan does not show halvine.reg's import before the jobs"
    grep -q '^  regedit /s c:\\sysprep\\quenmar.reg: 1 value in 1 key' <<<"$report" ||
        demo_fail "the plan does not show quenmar.reg's import after the jobs"
    # The plans of every language as one picture.
    local timeline=$work/timeline.svg
    rm -f "$timeline"
    wine "$build/src/check/QuenmarCheck.exe" jobs "Z:$folder" --timeline "Z:$timeline" >/dev/null 2>&1
    if [ -s "$timeline" ] && grep -q '<title>job 2: C:\\sysprep\\demo\\installer.exe "Audio Driver Setup"' "$timeline"; then
        echo
        echo "== The plans of every language as a timeline (QuenmarCheck.exe --timeline):"
        echo "  $timeline: open it in a browser; hover a bar for its job"
    else
        demo_fail "QuenmarCheck.exe --timeline wrote no timeline of the jobs"
    fi
}

case "$what" in
  jobs) run_jobs ;;
  discs) run_discs ;;
  check) run_check ;;
  all) run_jobs; run_discs; run_check ;;
esac
exit "$failed"
