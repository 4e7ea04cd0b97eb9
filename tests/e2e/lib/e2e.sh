# Shell functions that run Quenmar.exe under Wine: a headless prefix, a sysprep folder, folders as
# CD-ROM drives, a run with a scripted user answering its message boxes, and the logs it leaves.
#
# Source it from bash (scripts/demo.sh is a whole run written with it):
#     . tests/e2e/lib/e2e.sh
#     E2E_BIN=build/mingw-x86_64/tests/e2e/bin                   # recorder, installer, answerer
#     E2E_QUENMAR=build/mingw-x86_64/src/platform/win32/Quenmar.exe
#     e2e_create_prefix /tmp/quenmar-prefix      # once (15-20 s); later: e2e_use_prefix DIR
#     e2e_reset                                  # empty C:\sysprep, C:\quenmar, log, drives
#     e2e_install_sysprep my-sysprep             # or e2e_write / e2e_install_registry_scripts
#     e2e_mount_cdrom d /tmp/discs/cd-d          # a folder as CD-ROM drive D:
#     e2e_place_quenmar 'C:\quenmar'             # a folder without Path.ini: disc recovery mode
#     E2E_DISCS=/tmp/discs                       # where the answers' renames happen
#     e2e_answers 'OK cd-d=disc1 disc2=cd-d'     # the user's answers, one per message box
#     e2e_run_quenmar 'C:\quenmar\Quenmar.exe'   # E2E_EXIT: its exit code
#     e2e_timed_events                           # what ran, which boxes came, what was answered
#
# Everything the helpers log goes to C:\e2e\events.log, one line per event.

# Wine's 64-bit loader: the only one whose registry editor writes HKLM\Software\Wine itself rather
# than its 32-bit view (Wow6432Node), where Wine does not read its settings.
E2E_WINE64=/usr/lib/wine/wine64

e2e_say() { printf 'e2e: %s\n' "$*" >&2; }

# Succeeds when Wine's both loaders are there; else says what to run and fails. Nothing here
# installs anything: scripts/ensure-deps.sh is the one place that does.
e2e_require_wine() {
    if command -v wine >/dev/null && command -v wineserver >/dev/null && [ -x "$E2E_WINE64" ] &&
        dpkg -s wine32:i386 >/dev/null 2>&1; then
        return 0
    fi
    e2e_say "Wine (wine, wine64, wine32:i386) is missing: run scripts/ensure-deps.sh wine"
    return 1
}

# Points every function and every wine command of this shell at the prefix DIR.
e2e_use_prefix() {
    export WINEPREFIX=$1
    # No debug chatter, and no offer to download Mono or Gecko when something asks for them.
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml="
    export E2E_LOG='C:\e2e\events.log'
    E2E_C=$WINEPREFIX/drive_c
}

# Ends every program of the prefix in use and its wineserver; nothing when none runs.
e2e_stop_prefix() {
    [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] || return 0
    wineserver -k 2>/dev/null
    e2e_wait_for timeout "$(e2e_scaled 30)" wineserver -w 2>/dev/null
    return 0
}

# How long the prefix takes to start on an idle machine here: a stopped wineserver started again
# and a program that does nothing run to its end (cmd /c exit), in milliseconds. (The hang test
# sets a smaller one, to see its limit scaled.)
E2E_IDLE_START_MS=${E2E_IDLE_START_MS:-700}

# Measures how long the prefix takes to start now (E2E_START_MS, milliseconds) and sets
# E2E_SCALE: that time as a percentage of E2E_IDLE_START_MS, 100 at the least. Every time limit
# of this file and of the cases is scaled by it (e2e_scaled), so that a slow disk or a busy
# machine makes a case slower rather than fail it; a case that hangs still runs into its limit.
# Stops the prefix before and after: Wine reads its drive list when the prefix starts, so a case
# mounts its drives with the prefix stopped.
e2e_measure_scale() {
    e2e_stop_prefix
    local start
    start=$(date +%s%N)
    e2e_wait_for timeout 300 wine cmd /c exit >/dev/null 2>&1
    E2E_START_MS=$((($(date +%s%N) - start) / 1000000))
    e2e_stop_prefix
    E2E_SCALE=$((E2E_START_MS * 100 / E2E_IDLE_START_MS))
    [ "$E2E_SCALE" -ge 100 ] || E2E_SCALE=100
    export E2E_SCALE
}

# Prints the number given (seconds or milliseconds) scaled by E2E_SCALE (100 when not measured).
e2e_scaled() {
    printf '%s\n' $(($1 * ${E2E_SCALE:-100} / 100))
}

# Stops the prefix's wineserver (e2e_stop_prefix) whenever this shell ends: at its normal end, in
# a failed check that exits, on Ctrl-C and on TERM (a time-out). COMMANDS, if given, run after it
# (removing the prefix, say). Bash runs a signal's trap only once the command in the foreground
# has ended, so the long waits of this file run through e2e_wait_for.
e2e_stop_prefix_on_exit() {
    trap "e2e_stop_prefix${1:+; $1}" EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
}

# Runs the command given in the background and waits for it: a trapped signal interrupts the wait
# at once, where a command in the foreground (a run of Quenmar.exe waiting a minute for a hung job)
# would hold the trap back until it ended. Returns the command's status.
e2e_wait_for() {
    "$@" &
    wait $!
}

# Makes a new prefix in DIR (removing an old one): windows exist but are never drawn, and the
# drive letters d: to h: are CD-ROM drives as soon as e2e_mount_cdrom links them to a folder.
e2e_create_prefix() {
    e2e_require_wine || return 1
    e2e_use_prefix "$1"
    if [ -e "$WINEPREFIX" ] && [ ! -f "$WINEPREFIX/system.reg" ] && [ -n "$(ls -A "$WINEPREFIX")" ]; then
        e2e_say "$WINEPREFIX is neither empty nor a Wine prefix; not replacing it"
        return 1
    fi
    e2e_stop_prefix
    rm -rf "$WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")"
    e2e_wait_for wineboot -i >/dev/null 2>&1 || { e2e_say "wineboot failed for $WINEPREFIX"; return 1; }
    wineserver -w
    local settings=$WINEPREFIX/e2e-settings.reg
    cat >"$settings" <<'EOF'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Drivers]
"Graphics"="null"

[HKEY_LOCAL_MACHINE\Software\Wine\Drives]
"d:"="cdrom"
"e:"="cdrom"
"f:"="cdrom"
"g:"="cdrom"
"h:"="cdrom"
EOF
    "$E2E_WINE64" regedit /s "$(e2e_windows_path "$settings")" || return 1
    wineserver -w
    grep -q '"Graphics"="null"' "$WINEPREFIX/user.reg" || { e2e_say "headless setting not stored"; return 1; }
    mkdir -p "$E2E_C/e2e/bin"
}

# Z:\ path of a Unix path (Wine maps Z: to /).
e2e_windows_path() {
    local path
    path=$(realpath -m "$1")
    printf 'Z:%s\n' "${path//\//\\}"
}

# Unix path of a C:\ path of the prefix.
e2e_unix_path() {
    local path=${1#[Cc]:}
    printf '%s%s\n' "$E2E_C" "${path//\\//}"
}

# Empties what the previous run left: its programs and wineserver if any still run (a run that
# was killed), C:\sysprep, C:\quenmar, the event log, the answers and the CD-ROM drives. The helper
# programs are copied anew from E2E_BIN.
e2e_reset() {
    e2e_stop_prefix
    rm -rf "$E2E_C/sysprep" "$E2E_C/quenmar" "$E2E_C/e2e"
    mkdir -p "$E2E_C/sysprep" "$E2E_C/e2e/bin"
    local letter
    for letter in d e f g h; do rm -f "$WINEPREFIX/dosdevices/$letter:" "$WINEPREFIX/dosdevices/$letter::"; done
    if [ -n "${E2E_BIN:-}" ]; then
        cp "$E2E_BIN"/recorder.exe "$E2E_BIN"/installer.exe "$E2E_BIN"/answerer.exe "$E2E_C/e2e/bin/" || return 1
    fi
}

# Copies the contents of the Unix folder SRC into C:\sysprep.
e2e_install_sysprep() {
    mkdir -p "$E2E_C/sysprep" && cp -R "$1"/. "$E2E_C/sysprep/"
}

# Writes stdin to the C:\ path given, with Windows line ends: e2e_write 'C:\sysprep\path.ini' <<EOF
e2e_write() {
    local file
    file=$(e2e_unix_path "$1")
    mkdir -p "$(dirname "$file")"
    sed 's/\r*$/\r/' >"$file"
}

# Copies Quenmar.exe (E2E_QUENMAR unless given as second argument) into the C:\ folder given.
e2e_place_quenmar() {
    local folder
    folder=$(e2e_unix_path "$1")
    mkdir -p "$folder" && cp "${2:-$E2E_QUENMAR}" "$folder/Quenmar.exe"
}

# Sets the default user's "Locale" (for example 00000407), or removes it when VALUE is empty.
e2e_set_locale() {
    local key='HKU\.Default\Control Panel\International'
    if [ -n "$1" ]; then
        wine reg add "$key" /v Locale /t REG_SZ /d "$1" /f >/dev/null
    else
        wine reg delete "$key" /v Locale /f >/dev/null 2>&1
        true
    fi
}

# Registry scripts c:\sysprep\halvine.reg and quenmar.reg that store TOKEN as the values Halvine
# and Quenmar under HKCU\Software\QuenmarE2E, so that e2e_registry_value shows which ran.
e2e_install_registry_scripts() {
    local name
    for name in Halvine Quenmar; do
        e2e_write "C:\\sysprep\\${name,,}.reg" <<EOF
REGEDIT4

[HKEY_CURRENT_USER\\Software\\QuenmarE2E]
"$name"="$1"
EOF
    done
}

# Prints the data of value NAME under HKCU\Software\QuenmarE2E as Wine stored it; call it after a
# run (e2e_run_quenmar waits for the server to write the registry out).
e2e_registry_value() {
    awk -v name="\"$1\"=" 'index($0, "[Software\\\\QuenmarE2E]") == 1 { inside = 1; next }
        /^\[/ { inside = 0 }
        inside && index($0, name) == 1 { value = substr($0, length(name) + 1); gsub(/^"|"$/, "", value); print value }' \
        "$WINEPREFIX/user.reg"
}

# Makes drive LETTER (d to h) a CD-ROM drive showing the Unix folder FOLDER. Whatever stands at
# FOLDER when a program looks is the disc: rename another folder there to change discs. A FOLDER
# that does not exist makes the drive vanish rather than look empty; for an empty drive mount an
# empty folder. Mount before the run: Wine reads its drive list when the prefix starts.
e2e_mount_cdrom() {
    mkdir -p "$WINEPREFIX/dosdevices"
    ln -sfn "$(realpath -m "$2")" "$WINEPREFIX/dosdevices/${1,,}:"
}

e2e_unmount() {
    rm -f "$WINEPREFIX/dosdevices/${1,,}:"
}

# Writes the disc-set file bin\Wexmoor.ini of the disc folder FOLDER, with the lines given in its
# section "Recovery":  e2e_disc_set_file /tmp/disc1 CDCount=2 'Setup2=disc2\setup.exe'
e2e_disc_set_file() {
    local folder=$1
    shift
    mkdir -p "$folder/bin"
    printf '%s\n' '[Recovery]' "$@" | sed 's/$/\r/' >"$folder/bin/Wexmoor.ini"
}

# Puts a copy of the recorder (or of the helper HELPER.exe of E2E_BIN) at the relative path given on
# the disc folder FOLDER (with / as the separator): e2e_disc_program FOLDER PATH [HELPER]. A sidecar
# "<path>.cfg" with [recorder] sleep=<ms> exit=<code> changes how the recorder ends.
e2e_disc_program() {
    mkdir -p "$(dirname "$1/$2")" && cp "$E2E_BIN/${3:-recorder}.exe" "$1/$2"
}

# The setup program and installer tool of the default chain, as recorders, on FOLDER.
e2e_default_chain() {
    e2e_disc_program "$1" bin/Plinder.exe && e2e_disc_program "$1" bin/OrvaneBrimvale/Brimvale.exe
}

# Writes SIZE bytes of binary garbage to FILE: AES-CTR of zeros under a fixed key, so that every
# run gets the same bytes and a case that fails once fails again.
e2e_garbage() {
    if ! command -v openssl >/dev/null; then
        e2e_say "openssl is missing: run scripts/ensure-deps.sh wine"
        return 1
    fi
    local key=5175656e6d6172206761726261676521 iv=00000000000000000000000000000000
    head -c "$2" /dev/zero | openssl enc -aes-128-ctr -K "$key" -iv "$iv" >"$1"
}

# Writes about SIZE bytes of INI text to FILE that no program looks for: sections "Filler <n>" of
# 100 keys each, with Windows line ends. Append the real content after it.
e2e_filler() {
    awk -v size="$2" 'BEGIN {
        value = "filler that no one reads, long enough to make the file large quickly 0123456789"
        for (line = 0; written < size; ++line) {
            if (line % 100 == 0) text = sprintf("[Filler %d]", line / 100)
            else text = sprintf("Key%d=%s", line % 100, value)
            printf "%s\r\n", text
            written += length(text) + 2
        }
    }' >"$1"
}

# The script of answers to the message boxes of the next run, one argument per box, in order:
#     OK | CANCEL [from=to ...]
# from=to renames a folder below E2E_DISCS (as it is at e2e_run_quenmar) just before the answer:
#     e2e_answers 'OK cd-d=disc1 disc2=cd-d'     takes disc 1 out of cd-d and puts disc 2 in.
e2e_answers() {
    printf '%s\n' "$@" | e2e_write 'C:\e2e\answers.txt'
}

# Runs Quenmar.exe from the C:\ path given, as a user would start it, with the answerer beside it
# when e2e_answers gave a script. Gives up after E2E_TIMEOUT seconds (120; scaled by E2E_SCALE).
# Then ends the programs named in E2E_LEFT_RUNNING (file names such as hung.exe: jobs that hang on
# purpose) and waits for every other program of the prefix to end, so that the registry scripts
# have been applied and the registry is on disk. Sets E2E_EXIT to Quenmar.exe's exit code (124 when it had to be stopped).
e2e_run_quenmar() {
    local exe=$1 answers="$E2E_C/e2e/answers.txt" answerer_pid=
    rm -f "$answers.done"
    if [ -f "$answers" ]; then
        wine 'C:\e2e\bin\answerer.exe' 'C:\e2e\answers.txt' "$(e2e_windows_path "${E2E_DISCS:-/}")" &
        answerer_pid=$!
    fi
    E2E_EXIT=0
    local limit
    limit=$(e2e_scaled "${E2E_TIMEOUT:-120}")
    e2e_wait_for env -C "$E2E_C" timeout "$limit" wine "$exe" || E2E_EXIT=$?
    [ "$E2E_EXIT" -ne 124 ] || e2e_say "Quenmar.exe still ran after $limit s; stopping the prefix"
    : >"$answers.done"
    local name
    for name in ${E2E_LEFT_RUNNING:-}; do
        # The 64-bit taskkill: Wine's 32-bit one does not see 64-bit programs.
        "$E2E_WINE64" taskkill /f /im "$name" >/dev/null || e2e_say "could not end $name"
    done
    if [ -n "$answerer_pid" ]; then wait "$answerer_pid" || true; fi
    if [ "$E2E_EXIT" -eq 124 ] || ! e2e_wait_for timeout "$(e2e_scaled 60)" wineserver -w; then
        e2e_stop_prefix
    fi
    rm -f "$answers" "$answers.done"
    return 0
}

# Prints the event log of the runs since the last e2e_reset, without the tick counts.
e2e_events() {
    [ -f "$E2E_C/e2e/events.log" ] || return 0
    cut -d' ' -f2- "$E2E_C/e2e/events.log" | tr -d '\r'
}

# Prints the milliseconds from the first event line that contains the text FROM to the first one
# after it that contains the text TO, or nothing when there is no such pair.
e2e_event_gap() {
    [ -f "$E2E_C/e2e/events.log" ] || return 0
    # Through the environment: awk -v would take the backslashes of C:\ paths for escapes.
    tr -d '\r' <"$E2E_C/e2e/events.log" |
        FROM=$1 TO=$2 awk 'start == "" && index($0, ENVIRON["FROM"]) { start = $1; next }
            start != "" && index($0, ENVIRON["TO"]) { print $1 - start; exit }'
}

# Like e2e_events, with each line's milliseconds since the first line in front.
e2e_timed_events() {
    [ -f "$E2E_C/e2e/events.log" ] || return 0
    awk 'NR == 1 { start = $1 } { printf "%7d ms%s\n", $1 - start, substr($0, index($0, " ")) }' "$E2E_C/e2e/events.log" |
        tr -d '\r'
}
