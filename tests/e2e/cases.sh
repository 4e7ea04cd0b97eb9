# The end-to-end cases of Quenmar.exe under Wine: each case_<name> function is one CTest test.
#
# run-case.sh calls a case in a cleaned prefix, with c:\sysprep\halvine.reg and quenmar.reg in
# place, and afterwards checks for every case that both registry scripts were applied. A case lays
# out C:\sysprep, the discs and the answers, runs Quenmar.exe once and compares the event log of
# the helper programs (recorder, installer, answerer) with the lines it expects.

# ---- Building blocks ------------------------------------------------------------------------

# The job-list helper's five lines for one job: the job starts its installer, whose window opens
# before the job ends; the window closes and the installer's process ends.
installer_job_events() {
    cat <<EOF
C:\\e2e\\bin\\installer.exe: started as "C:\\e2e\\bin\\installer.exe" "$1" $2 $3
installer "$1": window opened
C:\\e2e\\bin\\installer.exe: ends
installer "$1": window closed
installer "$1": process ends
EOF
}

# The default chain of a recovery disc in the drive whose root is given (D:\).
chain_events() {
    cat <<EOF
${1}bin\\Plinder.exe: started as "${1}bin\\Plinder.exe" -RECOVER
${1}bin\\Plinder.exe: ends
${1}bin\\OrvaneBrimvale\\Brimvale.exe: started as "${1}bin\\OrvaneBrimvale\\Brimvale.exe" 00 -RECOVER
${1}bin\\OrvaneBrimvale\\Brimvale.exe: ends
${1}bin\\OrvaneBrimvale\\Brimvale.exe: started as "${1}bin\\OrvaneBrimvale\\Brimvale.exe" 01 -RECOVER
${1}bin\\OrvaneBrimvale\\Brimvale.exe: ends
EOF
}

# A disc: a folder below E2E_DISCS. Prints its path.
disc() {
    mkdir -p "$E2E_DISCS/$1" && printf '%s\n' "$E2E_DISCS/$1"
}

# Puts the disc NAME into drive LETTER: the drive shows the folder cd-LETTER, so the disc is
# renamed to that. The answerer changes discs by the same renames (cd-d=disc1 disc2=cd-d).
insert_disc() {
    mv "$E2E_DISCS/$1" "$E2E_DISCS/cd-$2" && e2e_mount_cdrom "$2" "$E2E_DISCS/cd-$2"
}

# Records a failed check. The record is a file, so that a check run in a pipeline's subshell
# counts too.
fail() {
    e2e_say "FAIL: $*"
    echo "$*" >>"$E2E_FAILURES"
}

# Runs Quenmar.exe from the C:\ path given; it must end by itself with exit code 0.
run() {
    e2e_run_quenmar "$1"
    [ "$E2E_EXIT" -eq 0 ] || fail "Quenmar.exe exited with code $E2E_EXIT"
}

# Compares the event log with the lines on stdin.
expect_events() {
    local expected actual
    expected=$(cat)
    actual=$(e2e_events)
    if [ "$expected" != "$actual" ]; then
        fail "event log differs (- expected, + actual):"
        diff -u <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") | tail -n +3 >&2
    fi
}

# Checks that the first event line containing the text TO comes MIN to MAX milliseconds after the
# first one containing the text FROM:  expect_gap FROM TO MIN MAX
# MAX is scaled by how slow the machine is at the time (e2e_scaled); MIN, the wait that the case
# shows, is not.
expect_gap() {
    local gap max
    gap=$(e2e_event_gap "$1" "$2")
    max=$(e2e_scaled "$4")
    if [ -z "$gap" ]; then
        fail "no event '$2' after '$1'"
    elif [ "$gap" -lt "$3" ] || [ "$gap" -gt "$max" ]; then
        fail "'$2' came $gap ms after '$1', wanted $3 to $max ms"
    fi
}

# ---- Job-list mode ----------------------------------------------------------------------------

# One job per language section and one in the section "Path"; the Locale picks one of them.
locale_job_list() {
    e2e_write 'C:\sysprep\path.ini' <<'EOF'
[OS_Language_Tag]
0407=GER
0409=ENU

[GERPath]
Num=1
Path1="C:\e2e\bin\installer.exe" "Setup Deutsch" 4000 0
Title1=setup deutsch

[ENUPath]
Num=1
Path1="C:\e2e\bin\installer.exe" "Setup English" 4000 0
Title1=setup english

[Path]
Num=1
Path1="C:\e2e\bin\installer.exe" "Setup Any Language" 4000 0
Title1=any language
EOF
}

# The default user's Locale picks the section, one case per row: the Locale ("" for none), then
# the title of the one installer whose job the chosen section holds. Without a Locale, 0409 is used.
declare -A locale_rows=(
    [picks_tag_section]='00000407|Setup Deutsch'
    [without_tag_uses_section_path]='00000411|Setup Any Language'
    [missing_means_0409]='|Setup English'
)

locale_case() {
    local locale title
    IFS='|' read -r locale title <<<"${locale_rows[$1]}"
    locale_job_list
    e2e_place_quenmar 'C:\sysprep'
    e2e_set_locale "$locale"
    run 'C:\sysprep\Quenmar.exe'
    installer_job_events "$title" 4000 0 | expect_events
}

case_joblist_locale_picks_tag_section() { locale_case picks_tag_section; }
case_joblist_locale_without_tag_uses_section_path() { locale_case without_tag_uses_section_path; }
case_joblist_locale_missing_means_0409() { locale_case missing_means_0409; }

# The first installer keeps its window for 3 s and its process 4 s longer: the second job must
# start only after that process has ended, not when the job or the window went away (4 s, so that a
# watch that stopped one probe after the window closed is well before it), and soon after it,
# since the watch's wait ends with the process.
case_joblist_installer_watch_waits_for_installer_process() {
    e2e_write 'C:\sysprep\path.ini' <<'EOF'
[OS_Language_Tag]
0409=ENU

[ENUPath]
Num=2
Path1="C:\e2e\bin\installer.exe" "Driver Setup" 3000 4000
Title1=driver
Path2="C:\e2e\bin\installer.exe" "Utility Setup" 4000 0
Title2=utility
EOF
    e2e_place_quenmar 'C:\sysprep'
    e2e_set_locale 00000409
    run 'C:\sysprep\Quenmar.exe'
    { installer_job_events "Driver Setup" 3000 4000; installer_job_events "Utility Setup" 4000 0; } | expect_events
    expect_gap 'installer "Driver Setup": process ends' '"Utility Setup" 4000 0' 0 5000
}

# A missing program and a file that is no program: both skipped at once, with no installer watch
# (which would cost two minutes each and run into the time limit), and the third job runs.
case_joblist_unstartable_jobs_are_skipped() {
    e2e_write 'C:\sysprep\path.ini' <<'EOF'
[Path]
Num=3
Path1=C:\e2e\bin\missing.exe
Title1=missing
Path2=C:\sysprep\readme.txt
Title2=readme
Path3="C:\e2e\bin\installer.exe" "Setup Three" 4000 0
Title3=setup three
EOF
    echo 'not a program' | e2e_write 'C:\sysprep\readme.txt'
    e2e_place_quenmar 'C:\sysprep'
    e2e_set_locale 00000409
    run 'C:\sysprep\Quenmar.exe'
    installer_job_events "Setup Three" 4000 0 | expect_events
}

# Path.ini beside the executable selects the job-list mode, but the list is read from
# C:\sysprep\path.ini only: with none there, no job runs (not even the one of the Path.ini beside
# the executable), and both registry scripts are applied all the same.
case_joblist_missing_job_list_runs_no_job() {
    e2e_place_quenmar 'C:\quenmar'
    e2e_write 'C:\quenmar\Path.ini' <<'EOF'
[Path]
Num=1
Path1="C:\e2e\bin\installer.exe" "Wrong List" 4000 0
Title1=wrong list
EOF
    e2e_set_locale 00000409
    run 'C:\quenmar\Quenmar.exe'
    expect_events </dev/null
}

# With no optical drive the disc recovery mode shows one error box owned by the form's window.
no_optical_drive() {
    e2e_place_quenmar 'C:\quenmar'
    e2e_answers OK
    run 'C:\quenmar\Quenmar.exe'
    expect_events <<'EOF'
box "Recovery-Quenmar" owned by "FormQuenmar": No CD-ROM Found. [OK]
answer OK
EOF
}

# No Path.ini beside the executable: the disc recovery mode, even though C:\sysprep\path.ini
# holds a job.
case_joblist_mode_needs_path_ini_beside_exe() {
    e2e_write 'C:\sysprep\path.ini' <<'EOF'
[Path]
Num=1
Path1="C:\e2e\bin\installer.exe" "Job List Setup" 4000 0
Title1=job list
EOF
    no_optical_drive
}

# ---- Disc recovery mode -----------------------------------------------------------------------

case_disc_no_optical_drive() {
    no_optical_drive
}

# One drive, disc 1 in it: the default chain runs from disc 1 (the exit code of its setup program
# does not matter), then disc 2 is asked for; the user swaps discs and disc 2's own setup runs.
case_disc_two_disc_set() {
    local disc1 disc2
    disc1=$(disc disc1)
    e2e_default_chain "$disc1"
    printf '[recorder]\r\nexit=3\r\n' >"$disc1/bin/Plinder.exe.cfg"
    e2e_disc_set_file "$disc1" CDCount=2 'Setup2=disc2\setup.exe'
    disc2=$(disc disc2)
    e2e_disc_program "$disc2" disc2/setup.exe
    insert_disc disc1 d
    e2e_place_quenmar 'C:\quenmar'
    e2e_answers 'OK cd-d=disc1 disc2=cd-d'
    run 'C:\quenmar\Quenmar.exe'
    expect_events <<'EOF'
D:\bin\Plinder.exe: started as "D:\bin\Plinder.exe" -RECOVER
D:\bin\Plinder.exe: ends with exit code 3
D:\bin\OrvaneBrimvale\Brimvale.exe: started as "D:\bin\OrvaneBrimvale\Brimvale.exe" 00 -RECOVER
D:\bin\OrvaneBrimvale\Brimvale.exe: ends
D:\bin\OrvaneBrimvale\Brimvale.exe: started as "D:\bin\OrvaneBrimvale\Brimvale.exe" 01 -RECOVER
D:\bin\OrvaneBrimvale\Brimvale.exe: ends
box "Recovery" owned by "FormQuenmar": Please insert the correct CD/DVD. [OK Cancel]
answer OK after renaming cd-d=disc1 disc2=cd-d
D:\disc2\setup.exe: started as D:\disc2\setup.exe
D:\disc2\setup.exe: ends
EOF
}

# The drive holds a disc without bin\Wexmoor.ini. The prompt names the file on the first optical
# drive; the user answers as given. Disc 1's bin\Plinder.exe is a recorder, or the helper named.
disc_set_file_missing() {
    local disc1
    disc1=$(disc disc1)
    e2e_default_chain "$disc1"
    e2e_disc_program "$disc1" bin/Plinder.exe "${2:-recorder}"
    e2e_disc_set_file "$disc1" CDCount=1
    disc blank >/dev/null
    insert_disc blank d
    e2e_place_quenmar 'C:\quenmar'
    e2e_answers "$1"
    run 'C:\quenmar\Quenmar.exe'
}

disc_set_file_prompt='box "Recovery" owned by "FormQuenmar": D:\bin\Wexmoor.ini not found.\nPlease insert the correct Support CD. [OK Cancel]'

case_disc_set_file_missing_cancel() {
    disc_set_file_missing CANCEL
    printf '%s\n' "$disc_set_file_prompt" 'answer CANCEL' | expect_events
}

case_disc_set_file_missing_then_inserted() {
    disc_set_file_missing 'OK cd-d=blank disc1=cd-d'
    { printf '%s\n' "$disc_set_file_prompt" 'answer OK after renaming cd-d=blank disc1=cd-d'; chain_events 'D:\'; } |
        expect_events
}

# Disc 1 is missing at first, so its prompt makes the form's window; the user inserts it and
# answers OK. The default chain's setup program then asks that window to close, as a setup that
# closes the programs running beside it does: WM_CLOSE posted, WM_SYSCOMMAND SC_CLOSE sent. The
# window stays; disc 2's prompt is shown, owned by it, and OK installs disc 2.
case_disc_form_window_outlives_requests_to_close() {
    local disc1 disc2
    disc1=$(disc disc1)
    e2e_default_chain "$disc1"
    e2e_disc_program "$disc1" bin/Plinder.exe closer
    e2e_disc_set_file "$disc1" CDCount=2 'Setup2=disc2\setup.exe'
    disc2=$(disc disc2)
    e2e_disc_program "$disc2" disc2/setup.exe
    disc blank >/dev/null
    insert_disc blank d
    e2e_place_quenmar 'C:\quenmar'
    e2e_answers 'OK cd-d=blank disc1=cd-d' 'OK cd-d=disc1 disc2=cd-d'
    run 'C:\quenmar\Quenmar.exe'
    {
        printf '%s\n' "$disc_set_file_prompt" 'answer OK after renaming cd-d=blank disc1=cd-d'
        cat <<'EOF'
D:\bin\Plinder.exe: started as "D:\bin\Plinder.exe" -RECOVER
closer: posted WM_CLOSE to "FormQuenmar"
closer: sent WM_SYSCOMMAND SC_CLOSE to "FormQuenmar"
closer: "FormQuenmar" is still there
D:\bin\Plinder.exe: ends
D:\bin\OrvaneBrimvale\Brimvale.exe: started as "D:\bin\OrvaneBrimvale\Brimvale.exe" 00 -RECOVER
D:\bin\OrvaneBrimvale\Brimvale.exe: ends
D:\bin\OrvaneBrimvale\Brimvale.exe: started as "D:\bin\OrvaneBrimvale\Brimvale.exe" 01 -RECOVER
D:\bin\OrvaneBrimvale\Brimvale.exe: ends
box "Recovery" owned by "FormQuenmar": Please insert the correct CD/DVD. [OK Cancel]
answer OK after renaming cd-d=disc1 disc2=cd-d
D:\disc2\setup.exe: started as D:\disc2\setup.exe
D:\disc2\setup.exe: ends
EOF
    } | expect_events
}

# Disc 1's setup program posts WM_QUIT to every thread of Quenmar.exe while Quenmar.exe waits for
# it, as a setup that ends the programs left running does. The wait drops that quit: disc 2's
# prompt is still shown, owned by the form's window, OK installs disc 2, and Quenmar.exe ends by
# itself with both registry scripts applied.
case_disc_quit_from_a_setup_leaves_the_next_prompt() {
    local disc1 disc2
    disc1=$(disc disc1)
    e2e_default_chain "$disc1"
    e2e_disc_program "$disc1" bin/Plinder.exe quitter
    e2e_disc_set_file "$disc1" CDCount=2 'Setup2=disc2\setup.exe'
    disc2=$(disc disc2)
    e2e_disc_program "$disc2" disc2/setup.exe
    insert_disc disc1 d
    e2e_place_quenmar 'C:\quenmar'
    e2e_answers 'OK cd-d=disc1 disc2=cd-d'
    run 'C:\quenmar\Quenmar.exe'
    expect_events <<'EOF'
D:\bin\Plinder.exe: started as "D:\bin\Plinder.exe" -RECOVER
quitter: posted WM_QUIT to the process that started it
D:\bin\Plinder.exe: ends
D:\bin\OrvaneBrimvale\Brimvale.exe: started as "D:\bin\OrvaneBrimvale\Brimvale.exe" 00 -RECOVER
D:\bin\OrvaneBrimvale\Brimvale.exe: ends
D:\bin\OrvaneBrimvale\Brimvale.exe: started as "D:\bin\OrvaneBrimvale\Brimvale.exe" 01 -RECOVER
D:\bin\OrvaneBrimvale\Brimvale.exe: ends
box "Recovery" owned by "FormQuenmar": Please insert the correct CD/DVD. [OK Cancel]
answer OK after renaming cd-d=disc1 disc2=cd-d
D:\disc2\setup.exe: started as D:\disc2\setup.exe
D:\disc2\setup.exe: ends
EOF
}

# Disc 1 is missing at first, so its prompt makes the form's window; the user inserts it and
# answers OK. The default chain's setup program then asks that window to show every way another
# program can (the system menu's Restore, Maximize and Minimize, ShowWindow, SetWindowPos). The
# window stays hidden throughout; disc 2's prompt is still shown, owned by it, and OK installs
# disc 2.
case_disc_form_window_stays_hidden_when_asked_to_show() {
    local disc1 disc2
    disc1=$(disc disc1)
    e2e_default_chain "$disc1"
    e2e_disc_program "$disc1" bin/Plinder.exe shower
    e2e_disc_set_file "$disc1" CDCount=2 'Setup2=disc2\setup.exe'
    disc2=$(disc disc2)
    e2e_disc_program "$disc2" disc2/setup.exe
    disc blank >/dev/null
    insert_disc blank d
    e2e_place_quenmar 'C:\quenmar'
    e2e_answers 'OK cd-d=blank disc1=cd-d' 'OK cd-d=disc1 disc2=cd-d'
    run 'C:\quenmar\Quenmar.exe'
    {
        printf '%s\n' "$disc_set_file_prompt" 'answer OK after renaming cd-d=blank disc1=cd-d'
        cat <<'EOF'
D:\bin\Plinder.exe: started as "D:\bin\Plinder.exe" -RECOVER
shower: before: IsWindowVisible 0
shower: sent WM_SYSCOMMAND SC_RESTORE: IsWindowVisible 0
shower: sent WM_SYSCOMMAND SC_MAXIMIZE: IsWindowVisible 0
shower: sent WM_SYSCOMMAND SC_MINIMIZE: IsWindowVisible 0
shower: sent WM_SYSCOMMAND SC_RESTORE: IsWindowVisible 0
shower: ShowWindow SW_SHOW: IsWindowVisible 0
shower: ShowWindow SW_SHOWMAXIMIZED: IsWindowVisible 0
shower: SetWindowPos SWP_SHOWWINDOW: IsWindowVisible 0
shower: a second after posting WM_SYSCOMMAND SC_RESTORE: IsWindowVisible 0
D:\bin\Plinder.exe: ends
D:\bin\OrvaneBrimvale\Brimvale.exe: started as "D:\bin\OrvaneBrimvale\Brimvale.exe" 00 -RECOVER
D:\bin\OrvaneBrimvale\Brimvale.exe: ends
D:\bin\OrvaneBrimvale\Brimvale.exe: started as "D:\bin\OrvaneBrimvale\Brimvale.exe" 01 -RECOVER
D:\bin\OrvaneBrimvale\Brimvale.exe: ends
box "Recovery" owned by "FormQuenmar": Please insert the correct CD/DVD. [OK Cancel]
answer OK after renaming cd-d=disc1 disc2=cd-d
D:\disc2\setup.exe: started as D:\disc2\setup.exe
D:\disc2\setup.exe: ends
EOF
    } | expect_events
}

# Disc 1 installs; at the prompt for disc 2 the person ends the session (wineboot --end-session
# sends WM_QUERYENDSESSION and WM_ENDSESSION to every window, then ends the programs that own
# them). Quenmar.exe does not refuse; at WM_ENDSESSION it starts the second registry script, which
# run-case.sh finds applied, and it is ended with exit code 0. Disc 2 is not installed.
case_disc_session_end_at_a_prompt_starts_the_second_script() {
    local disc1 disc2
    disc1=$(disc disc1)
    e2e_default_chain "$disc1"
    e2e_disc_set_file "$disc1" CDCount=2 'Setup2=disc2\setup.exe'
    disc2=$(disc disc2)
    e2e_disc_program "$disc2" disc2/setup.exe
    insert_disc disc1 d
    e2e_place_quenmar 'C:\quenmar'
    e2e_answers 'END-SESSION'
    run 'C:\quenmar\Quenmar.exe'
    {
        chain_events 'D:\'
        cat <<'EOF'
box "Recovery" owned by "FormQuenmar": Please insert the correct CD/DVD. [OK Cancel]
answer END-SESSION: wineboot --end-session
EOF
    } | expect_events
}

# The person answers Cancel at the first prompt, and a WM_QUIT reaches Quenmar.exe's thread right
# behind the answer, before it looks at its queue. The answer stands: the prompt is not shown
# again, the recovery ends as Cancel ends it, and both registry scripts are applied.
case_disc_quit_behind_an_answer_does_not_ask_again() {
    disc_set_file_missing CANCEL-THEN-QUIT
    printf '%s\n' "$disc_set_file_prompt" 'answer CANCEL, WM_QUIT posted to its thread right behind it' | expect_events
}

# Disc 1 has its own setup and no default chain; disc 2 has the chain. Disc 2's prompt has an
# empty caption and Message2; an OK with the wrong disc still in brings the longer not-found text.
case_disc_default_chain_prompts_until_its_disc_is_in() {
    local disc1 disc2
    disc1=$(disc disc1)
    e2e_disc_set_file "$disc1" CDCount=2 'Setup1=setup.exe' 'Message2=Insert the drivers disc.'
    e2e_disc_program "$disc1" setup.exe
    disc2=$(disc disc2)
    e2e_default_chain "$disc2"
    insert_disc disc1 d
    e2e_place_quenmar 'C:\quenmar'
    e2e_answers OK 'OK cd-d=disc1 disc2=cd-d'
    run 'C:\quenmar\Quenmar.exe'
    {
        cat <<'EOF'
D:\setup.exe: started as D:\setup.exe
D:\setup.exe: ends
box "" owned by "FormQuenmar": Insert the drivers disc. [OK Cancel]
answer OK
box "" owned by "FormQuenmar": D:\bin\Plinder.exe not found.\nInsert the drivers disc. [OK Cancel]
answer OK after renaming cd-d=disc1 disc2=cd-d
EOF
        chain_events 'D:\'
    } | expect_events
}

# bin\Plinder.exe is a text file: its error box has no owner, and the chain stops there.
case_disc_program_cannot_start() {
    local disc1
    disc1=$(disc disc1)
    e2e_default_chain "$disc1"
    echo 'not a program' >"$disc1/bin/Plinder.exe"
    e2e_disc_set_file "$disc1" CDCount=1
    insert_disc disc1 d
    e2e_place_quenmar 'C:\quenmar'
    e2e_answers OK
    run 'C:\quenmar\Quenmar.exe'
    expect_events <<'EOF'
box "Recovering" no owner: Launching Plinder.exe failed. [OK]
answer OK
EOF
}

# A custom setup in a folder whose name has a blank is started quoted: unquoted, the system would
# take D:\my.exe, which stands beside that folder, as the program.
case_disc_custom_setup_in_folder_with_blank() {
    local disc1
    disc1=$(disc disc1)
    e2e_disc_set_file "$disc1" 'Setup1=my setup\run.exe'
    e2e_disc_program "$disc1" 'my setup/run.exe'
    e2e_disc_program "$disc1" my.exe
    insert_disc disc1 d
    e2e_place_quenmar 'C:\quenmar'
    run 'C:\quenmar\Quenmar.exe'
    expect_events <<'EOF'
D:\my setup\run.exe: started as "D:\my setup\run.exe"
D:\my setup\run.exe: ends
EOF
}

# D: is empty, E: holds disc 1: everything runs from E:, without a prompt.
case_disc_first_disc_in_second_drive() {
    local disc1
    disc1=$(disc disc1)
    e2e_default_chain "$disc1"
    e2e_disc_set_file "$disc1" CDCount=1
    disc blank >/dev/null
    insert_disc blank d
    insert_disc disc1 e
    e2e_place_quenmar 'C:\quenmar'
    run 'C:\quenmar\Quenmar.exe'
    chain_events 'E:\' | expect_events
}
