# End-to-end cases of QuenmarCheck.exe under Wine: its dry run's command lines, in order, against
# what Quenmar.exe really starts on the same sysprep folder and the same discs. Each case_<name>
# function is one CTest test, run by run-case.sh like the cases of cases.sh.

# The command lines of the plans in QuenmarCheck.exe's JSON on stdin whose program was found, one
# a line (the jobs that start; in the disc mode every command that starts).
check_plan_commands() {
    python3 -c '
import json, sys
for plan in json.load(sys.stdin)["plans"]:
    for step in plan["steps"]:
        if "command" in step and step.get("found"):
            print(step["command"])'
}

# The command lines the helper programs were started with, from the event log, in order.
started_commands() {
    e2e_events | sed -n 's/^[^ ].*: started as //p'
}

# Runs QuenmarCheck.exe with the arguments given and prints its JSON (Windows line ends removed).
run_check() {
    (cd "$E2E_C" && wine "$E2E_CHECK" --format json "$@" 2>/dev/null) | tr -d '\r'
}

# A JSON report on stdin with the paths of its findings as the native build writes them (each
# backslash of "file" a slash), in one layout. With --windows, fails on a "file" that holds a
# slash: QuenmarCheck.exe writes paths as Windows does.
json_with_slashes() {
    python3 -c '
import json, sys
report = json.load(sys.stdin)
for finding in report.get("diagnostics", []):
    if len(sys.argv) > 1 and "/" in finding["file"]:
        sys.exit("QuenmarCheck.exe wrote a path with a slash: " + finding["file"])
    finding["file"] = finding["file"].replace("\\", "/")
print(json.dumps(report, indent=2, ensure_ascii=False))' "$@"
}

# Fails with both lists when the plan's command lines are not those Quenmar.exe started.
compare_commands() {
    local what=$1 planned=$2 started=$3
    [ -n "$planned" ] || fail "$what: QuenmarCheck.exe planned no command"
    if [ "$planned" != "$started" ]; then
        fail "$what: the plan's command lines differ from what Quenmar.exe started (- plan, + started):"
        diff -u <(printf '%s\n' "$planned") <(printf '%s\n' "$started") | tail -n +3 >&2
    fi
}

# The plan's command lines for one Locale value against Quenmar.exe's run with it.
compare_jobs_for_locale() {
    local locale=$1 planned
    planned=$(run_check --locale "$locale" jobs --image "$(e2e_windows_path "$E2E_C")" | check_plan_commands)
    rm -f "$E2E_C/e2e/events.log"
    e2e_set_locale "$locale"
    run 'C:\sysprep\Quenmar.exe'
    compare_commands "locale $locale" "$planned" "$(started_commands)"
}

# Installer jobs in three sections, an unstartable job among them, and a locale without a tag that
# falls back to [Path].
case_check_dry_run_jobs_match_quenmar() {
    e2e_write 'C:\sysprep\path.ini' <<'EOF'
[OS_Language_Tag]
0409=ENU
0407=GER

[ENUPath]
Num=3
Path1="C:\e2e\bin\installer.exe" "Setup One" 2000 0
Title1=setup one
Time1=30
Path2=C:\e2e\bin\missing.exe /quiet
Title2=missing
Time2=5
Path3=C:\e2e\bin\installer.exe "Setup Three" 2000 0
Title3=setup three
Time3=0

[GERPath]
Num=1
Path1="C:\e2e\bin\installer.exe" "Setup Deutsch" 2000 0
Title1=setup deutsch

[Path]
Num=1
Path1=C:\e2e\bin\installer.exe "Setup Any" 2000 0
Title1=
Time1=10
EOF
    e2e_place_quenmar 'C:\sysprep'
    local locale
    for locale in 00000409 00000407 00000411; do compare_jobs_for_locale "$locale"; done
}

# Disc 1 with the default chain, disc 2 with its own setup; one drive, and a prompt at which the
# person swaps the discs.
case_check_dry_run_discs_match_quenmar() {
    local discs=$E2E_DISCS planned
    mkdir -p "$discs/disc1" "$discs/disc2"
    e2e_disc_set_file "$discs/disc1" CDCount=2 'Setup2=apps\setup.exe' 'Message2=Please insert disc 2.'
    e2e_default_chain "$discs/disc1"
    e2e_disc_program "$discs/disc2" apps/setup.exe
    # The drive is mounted before any Wine program runs, as Wine reads its drives at the start.
    mv "$discs/disc1" "$discs/cd-d"
    e2e_mount_cdrom d "$discs/cd-d"
    planned=$(run_check discs "$(e2e_windows_path "$discs/cd-d")" "$(e2e_windows_path "$discs/disc2")" |
        check_plan_commands)
    [ "$(printf '%s\n' "$planned" | wc -l)" -eq 4 ] || fail "the plan holds not the 4 command lines of the two discs: $planned"
    e2e_answers 'OK cd-d=disc1 disc2=cd-d'
    e2e_place_quenmar 'C:\quenmar'
    run 'C:\quenmar\Quenmar.exe'
    e2e_unmount d
    compare_commands "discs" "$planned" "$(started_commands)"
}

# Two discs on the default chain, disc 1 in the one drive: Quenmar.exe finds disc 1's
# bin\Plinder.exe again for disc 2, runs disc 1's chain twice and never asks for disc 2. The plan
# says so (disc 2's steps are disc 1's), with QC210, and no box is shown.
case_check_dry_run_twin_discs_match_quenmar() {
    local discs=$E2E_DISCS report planned
    mkdir -p "$discs/disc1" "$discs/disc2"
    e2e_disc_set_file "$discs/disc1" CDCount=2
    e2e_default_chain "$discs/disc1"
    e2e_default_chain "$discs/disc2"
    mv "$discs/disc1" "$discs/cd-d"
    e2e_mount_cdrom d "$discs/cd-d"
    report=$(run_check discs "$(e2e_windows_path "$discs/cd-d")" "$(e2e_windows_path "$discs/disc2")")
    planned=$(printf '%s\n' "$report" | check_plan_commands)
    [ "$(printf '%s\n' "$planned" | wc -l)" -eq 6 ] || fail "the plan holds not disc 1's chain twice: $planned"
    printf '%s\n' "$report" | python3 -c '
import json, sys
report = json.load(sys.stdin)
ran = [(s["disc"], s["fromDisc"]) for s in report["plans"][0]["steps"] if "command" in s]
assert ran == [(1, 1)] * 3 + [(2, 1)] * 3, ran
assert [d["code"] for d in report["diagnostics"]] == ["QC210"], report["diagnostics"]' ||
        fail "the plan does not say that disc 2 runs disc 1's programs, with QC210 alone"
    # Had Quenmar.exe asked for disc 2, this answer would be used and the box logged.
    e2e_answers 'CANCEL'
    e2e_place_quenmar 'C:\quenmar'
    run 'C:\quenmar\Quenmar.exe'
    e2e_unmount d
    compare_commands "twin discs" "$planned" "$(started_commands)"
    if e2e_events | grep -q '^box '; then fail "Quenmar.exe showed a box: $(e2e_events | grep '^box ')"; fi
}

# A report without the URI of the folder it was made in, which SARIF names (file:///Z:/... under
# Wine, file:///... on Linux for the same folder); JSON passes as it is.
without_current_folder() {
    python3 -c '
import json, sys
text = sys.stdin.read()
log = json.loads(text) if text.strip() else None
if isinstance(log, dict) and "runs" in log:
    for run in log["runs"]:
        run.pop("originalUriBaseIds", None)
    text = json.dumps(log, indent=2, ensure_ascii=False) + "\n"
sys.stdout.write(text)'
}

# QuenmarCheck.exe gives the same JSON as the native build (of the native preset, built here when
# missing) for the same folders, given by the same relative paths: findings, lines, plans, and the
# same timeline (--timeline), byte for byte; its paths with backslashes where the native build has
# slashes. One job list holds bytes that are no UTF-8 (a Windows-1252 title, a stray 0xFF), which the JSON and SARIF
# writers of the Windows build must replace as the native one does, not stop on. One folder has a
# name beyond ASCII, which QuenmarCheck.exe takes as Windows spells it, whatever the code page.
case_check_json_same_as_native() {
    local native=$E2E_SOURCE/build/native/src/check/quenmar-check
    if [ ! -x "$native" ]; then
        (cd "$E2E_SOURCE" && cmake --preset native >/dev/null && cmake --build --preset native --target quenmar-check >/dev/null) ||
            { fail "could not build the native quenmar-check"; return; }
    fi
    local work=$E2E_DISCS
    mkdir -p "$work/SysPrep/Apps" "$work/disc1/bin" "$work/disc2"
    printf '%s\r\n' '[OS_Language_Tag]' '0407=GER' '409=ENG' '[GERPath]' 'Num=2' \
        'Path1=C:\sysprep\apps\Setup.exe -s' 'Title1=Setup' 'Time1=5m' \
        'Path2="C:\sysprep\apps\photo suite\install.exe"' 'Title2=photo ; suite' >"$work/SysPrep/PATH.INI"
    : >"$work/SysPrep/Apps/setup.EXE"
    printf '%s\r\n' '[Recovery]' 'CDCount=3' 'Setup2=setup.exe /s' 'Message02=x' >"$work/disc1/bin/Wexmoor.ini"
    : >"$work/disc1/bin/Plinder.exe"
    : >"$work/disc2/setup.exe"
    mkdir -p "$work/Bytes"
    printf '[Path]\r\nNum=1\r\nPath1=setup.exe /lang=\351\r\nTitle1=Caf\351 \377\r\nTime1=\376\r\n' >"$work/Bytes/path.ini"
    mkdir -p "$work/Café"
    printf '[Path]\r\nNum=1\r\nPath1=C:\\sysprep\\setup.exe /s\r\nTitle1=setup\r\nTime1=5\r\n' >"$work/Café/path.ini"
    : >"$work/Café/setup.exe"
    # Shift-JIS (932): the folder 表, whose trail byte is 0x5C, and a title in katakana.
    mkdir -p "$work/Kanji/表"
    printf '[Path]\r\nNum=1\r\nPath1=C:\\sysprep\\\225\\\\setup.exe\r\nTitle1=\203Z\203b\203g \202\r\nTime1=5\r\n' \
        >"$work/Kanji/path.ini"
    : >"$work/Kanji/表/setup.exe"
    local args format
    for args in "jobs SysPrep" "--locale 00000407 jobs --image ." "discs disc1 disc2" "jobs Bytes" "jobs Café" \
        "--codepage 932 jobs Kanji" "--codepage 949 jobs Bytes"; do
        for format in json sarif; do
            local windows linux
            # shellcheck disable=SC2086
            windows=$(cd "$work" && wine "$E2E_CHECK" --format $format $args 2>/dev/null | tr -d '\r' | without_current_folder)
            # shellcheck disable=SC2086
            linux=$(cd "$work" && "$native" --format $format $args | without_current_folder)
            if [ "$format" = json ]; then
                windows=$(json_with_slashes --windows <<<"$windows") || fail "$args: QuenmarCheck.exe's JSON: $windows"
                linux=$(json_with_slashes <<<"$linux")
            fi
            [ -n "$linux" ] || fail "$args: the native build wrote no $format"
            if [ "$windows" != "$linux" ]; then
                fail "$args: QuenmarCheck.exe's $format and the native build's differ (- Windows, + native):"
                diff -u <(printf '%s\n' "$windows") <(printf '%s\n' "$linux") | tail -n +3 >&2
            fi
        done
        # The timeline, byte for byte.
        rm -f "$work/windows.svg" "$work/native.svg"
        # shellcheck disable=SC2086
        (cd "$work" && wine "$E2E_CHECK" $args --timeline windows.svg >/dev/null 2>&1)
        # shellcheck disable=SC2086
        (cd "$work" && "$native" $args --timeline native.svg >/dev/null)
        [ -s "$work/native.svg" ] || fail "$args: the native build wrote no timeline"
        if ! cmp -s "$work/windows.svg" "$work/native.svg"; then
            fail "$args: QuenmarCheck.exe's timeline and the native build's differ (- Windows, + native):"
            diff -u "$work/windows.svg" "$work/native.svg" | tail -n +3 | head -n 40 >&2
        fi
    done
    # Every case runs Quenmar.exe once (the runner checks its registry scripts): a job list
    # without jobs, which the plan shows as such.
    printf '[Path]\nNum=0\n' | e2e_write 'C:\sysprep\path.ini'
    e2e_place_quenmar 'C:\sysprep'
    [ "$(run_check jobs 'C:\sysprep' | check_plan_commands)" = "" ] || fail "a plan for a list without jobs"
    run 'C:\sysprep\Quenmar.exe'
    [ "$(started_commands)" = "" ] || fail "Quenmar.exe started a program for a list without jobs"
}

# The values below KEY as "key|name|type|data" lines, sorted, in the form of reg query: from
# QuenmarCheck.exe's JSON on stdin (the registry its dry run left) ...
check_registry_values() {
    KEY=$1 python3 -c '
import json, os, sys
key = os.environ["KEY"].lower()
lines = []
for value in json.load(sys.stdin)["registry"] or []:
    if not value["key"].lower().startswith(key):
        continue
    data = bytes.fromhex(value["data"])
    if value["type"] == 1:
        shown = ("REG_SZ", data.rstrip(b"\0").decode("latin-1"))
    elif value["type"] == 4:
        shown = ("REG_DWORD", "0x%x" % int.from_bytes(data, "little"))
    elif value["type"] == 3:
        shown = ("REG_BINARY", data.hex().upper())
    else:
        shown = ("type %d" % value["type"], value["data"])
    lines.append("|".join([value["key"], value["name"], *shown]))
print("\n".join(sorted(lines)))'
}

# ... and from the prefix's registry after a run, through reg query.
wine_registry_values() {
    wine reg query "$1" /s 2>/dev/null | tr -d '\r' | python3 -c '
import re, sys
key, lines = None, []
for line in sys.stdin.read().split("\n"):
    if line.startswith("HKEY_"):
        key = line
    elif key and (m := re.match(r"^    (.*?)    (REG_\w+)    ?(.*)$", line)):
        name = "" if m.group(1) == "(Default)" else m.group(1)
        lines.append("|".join([key, name, m.group(2), m.group(3)]))
print("\n".join(sorted(lines)))'
}

# Registry scripts that set, change and delete values under HKEY_CURRENT_USER, with lines the
# registry editor skips (an abbreviated root, a malformed dword, an undoubled backslash), added to
# the scripts every case has: the registry of QuenmarCheck.exe's dry run against Wine's after
# Quenmar.exe ran on the same folder.
case_check_dry_run_registry_matches_wine() {
    local key='HKEY_CURRENT_USER\Software\QuenmarE2E\Check' planned actual
    wine reg delete "$key" /f >/dev/null 2>&1
    printf '[Path]\r\nNum=0\r\n' >"$E2E_C/sysprep/path.ini"
    sed 's/\r*$/\r/' >>"$E2E_C/sysprep/halvine.reg" <<'EOF'

[HKEY_CURRENT_USER\Software\QuenmarE2E\Check]
"Text"="before"
"Count"=dword:0000002a
"Bytes"=hex:01,02,\
  03
"Path"="C:\sysprep\x"
"Bad"=dword:xyz

[HKCU\Software\QuenmarE2E\Check\Short]
"Lost"="x"

[HKEY_CURRENT_USER\Software\QuenmarE2E\Check\Gone]
"v"="x"
EOF
    sed 's/\r*$/\r/' >>"$E2E_C/sysprep/quenmar.reg" <<'EOF'

[HKEY_CURRENT_USER\Software\QuenmarE2E\Check]
"Text"="after"
"Count"=-

[-HKEY_CURRENT_USER\Software\QuenmarE2E\Check\Gone]

[HKEY_CURRENT_USER\Software\QuenmarE2E\Check\Kept]
@="default"
EOF
    planned=$(run_check jobs "$(e2e_windows_path "$E2E_C/sysprep")" | check_registry_values "$key")
    [ -n "$planned" ] || fail "QuenmarCheck.exe's dry run left no value below $key"
    e2e_place_quenmar 'C:\sysprep'
    run 'C:\sysprep\Quenmar.exe'
    actual=$(wine_registry_values "$key")
    wine reg delete "$key" /f >/dev/null 2>&1
    if [ "$planned" != "$actual" ]; then
        fail "the dry run's registry differs from Wine's after Quenmar.exe ran (- dry run, + Wine):"
        diff -u <(printf '%s\n' "$planned") <(printf '%s\n' "$actual") | tail -n +3 >&2
    fi
}

# QuenmarCheck.exe behaves as a Windows console program: it calls itself so, "/?" is its help,
# every line ends in CR LF, it writes paths as Windows does (with backslashes, as given, or
# absolute where it chose the folder) in text, msbuild and JSON, it takes paths with either slash,
# root-relative ones too, and on a console a title written in Windows-1252 shows its accent
# whatever the console's code page (the pseudo-terminal of script(1) gives Wine's console).
case_check_console_program() {
    local work=$E2E_DISCS out
    mkdir -p "$work/images/sysprep"
    # Line 4: a title with a capital and an accent (QC101); line 5: a time with a unit (QC110).
    printf '[Path]\r\nNum=1\r\nPath1=setup.exe\r\nTitle1=Caf\351 Setup\r\nTime1=5m\r\n' >"$work/images/sysprep/path.ini"
    : >"$work/images/sysprep/setup.exe"
    # Wine's Z: is the Unix root, and the checks run on Z:, so the Unix path is root-relative.
    local root_relative=${work//\//\\}\\images\\sysprep
    check() { (cd "$work" && wine "$E2E_CHECK" "$@" 2>&1); }

    out=$(check '/?')
    [ "$(head -n 1 <<<"$out")" = $'Usage: QuenmarCheck.exe jobs [DIR | --image ROOT] [OPTIONS]\r' ] ||
        fail "/? does not give QuenmarCheck.exe's help: $(head -n 3 <<<"$out")"
    if grep -q 'quenmar-check jobs\|quenmar-check discs' <<<"$out"; then fail "the help calls the tool quenmar-check"; fi
    if grep -q -v $'\r$' <<<"$out"; then fail "a line of the help does not end in CR LF"; fi
    out=$(check jobs --frobnicate)
    grep -q '^QuenmarCheck.exe: ' <<<"$out" || fail "a usage error does not name QuenmarCheck.exe: $out"

    # The folder given in five spellings, and the path each finding must show.
    local given expected
    while IFS='|' read -r given expected; do
        out=$(check jobs "$given" --format msbuild)
        [[ "$(head -n 1 <<<"$out")" == "$expected(4): error QC101: "* ]] ||
            fail "jobs $given: the first finding is not at $expected(4): $(head -n 1 <<<"$out")"
        if grep -q -v $'\r$' <<<"$out"; then fail "jobs $given: a line without CR LF"; fi
    done <<LIST
images\\sysprep|images\\sysprep\\path.ini
images/sysprep|images\\sysprep\\path.ini
./images/sysprep/|.\\images\\sysprep\\path.ini
$root_relative|$root_relative\\path.ini
${root_relative//\\//}|$root_relative\\path.ini
LIST
    out=$(cd "$work/images/sysprep" && wine "$E2E_CHECK" jobs --format msbuild 2>&1)
    [[ "$(head -n 1 <<<"$out")" == "$(e2e_windows_path "$work/images/sysprep")\\path.ini(4): error QC101: "* ]] ||
        fail "with no folder given, the path is not the current folder's, absolute: $(head -n 1 <<<"$out")"
    out=$(check jobs images/sysprep)
    grep -q -F 'images\sysprep\path.ini:5: warning QC110: ' <<<"$out" || fail "the text report's paths: $out"
    if grep -q -v $'\r$' <<<"$out"; then fail "a line of the text report does not end in CR LF"; fi
    out=$(check jobs images/sysprep --format json | tr -d '\r')
    [ "$(python3 -c 'import json, sys; print(json.load(sys.stdin)["diagnostics"][0]["file"])' <<<"$out")" = 'images\sysprep\path.ini' ] ||
        fail "the JSON's file is not the path with backslashes: $out"

    # On a console: Windows-1252 "Café" reaches the terminal as é, in the console code page of
    # Western Europe's cmd.exe (850) and in its ANSI code page (1252).
    local page
    for page in 850 1252; do
        out=$(cd "$work" && LANG=C.UTF-8 timeout "$(e2e_scaled 60)" script -q -e -c \
            "wine cmd /c 'chcp $page >nul & $(e2e_windows_path "$E2E_CHECK") jobs images\\sysprep --format msbuild'" /dev/null)
        grep -q 'Title1=Café Setup holds' <<<"$out" ||
            fail "code page $page: the console does not show Café: $(grep -a QC101 <<<"$out" | head -n 1)"
    done

    # Every case runs Quenmar.exe once (the runner checks its registry scripts).
    printf '[Path]\nNum=0\n' | e2e_write 'C:\sysprep\path.ini'
    e2e_place_quenmar 'C:\sysprep'
    run 'C:\sysprep\Quenmar.exe'
}

# QuenmarCheck.exe reads no WIM file and no registry hive: --image with a WIM file is exit 2,
# saying that the Linux build reads WIM files and that the image's folder works; with a folder
# image, each hive that is there is named in a note, never passed over in silence.
case_check_wim_and_hives_are_for_the_linux_build() {
    local work=$E2E_DISCS out code
    mkdir -p "$work/image/sysprep" "$work/image/Windows/System32/config"
    printf '[Path]\r\nNum=1\r\nPath1=C:\\sysprep\\setup.exe\r\nTitle1=setup\r\nTime1=5\r\n' >"$work/image/sysprep/path.ini"
    : >"$work/image/sysprep/setup.exe"
    printf 'regf' >"$work/image/Windows/System32/config/DEFAULT"
    printf 'regf' >"$work/image/Windows/System32/config/SYSTEM"
    printf 'MSWIM\0\0\0' >"$work/install.wim"
    check() { (cd "$work" && wine "$E2E_CHECK" "$@" 2>/dev/null) | tr -d '\r'; }
    checkErr() { (cd "$work" && wine "$E2E_CHECK" "$@" 2>&1 >/dev/null) | tr -d '\r'; }

    out=$(checkErr jobs --image install.wim:1)
    (cd "$work" && wine "$E2E_CHECK" jobs --image install.wim:1 >/dev/null 2>&1); code=$?
    [ "$code" = 2 ] || fail "--image of a WIM file exits with $code, not 2"
    grep -q 'WIM files are read by the Linux build' <<<"$out" || fail "the WIM file's message: $out"
    grep -q 'give that folder to --image' <<<"$out" || fail "the message does not say that the image's folder works: $out"

    out=$(check jobs --image image --format msbuild)
    grep -q -F 'image\Windows\System32\config\DEFAULT: info QC404: not read by this build: pass --locale' <<<"$out" ||
        fail "the default-user hive is not named in a note: $out"
    grep -q -F 'image\Windows\System32\config\SYSTEM: info QC404: not read by this build' <<<"$out" ||
        fail "the SYSTEM hive is not named in a note: $out"

    # Every case runs Quenmar.exe once (the runner checks its registry scripts).
    printf '[Path]\nNum=0\n' | e2e_write 'C:\sysprep\path.ini'
    e2e_place_quenmar 'C:\sysprep'
    run 'C:\sysprep\Quenmar.exe'
}
