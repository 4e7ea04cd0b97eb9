# End-to-end cases of Quenmar.exe under Wine for what goes wrong around it: a job that hangs, a
# program that broadcasts while Quenmar.exe waits for it, and input files that are garbage, empty or
# enormous. Each case_<name> function is one CTest test; the building blocks are those of cases.sh.

# ---- A job that hangs ------------------------------------------------------------------------

# Job 1 may take 1 s and never ends: Quenmar.exe waits 1 s + 60 s for it, leaves it running, and
# goes on with the installer watch and job 2. The job opens two installer windows that its title
# fragment matches: the first is gone after 4 s, the second comes at about 11 s and closes, with
# its process, at about 67 s. So the watch that begins about 62 s after the job started finds the
# second one and job 2 starts at about 67 s; had the wait ended after the 1 s alone, the watch
# would have found the first one and job 2 would have started at about 5 s.
case_joblist_hung_job_runs_into_its_time_limit() {  # long
    e2e_write 'C:\sysprep\path.ini' <<'EOF'
[Path]
Num=2
Path1=C:\sysprep\hung.exe
Title1=hung job setup
Time1=1
Path2="C:\e2e\bin\installer.exe" "Next Setup" 4000 0
Title2=next setup
EOF
    cp "$E2E_BIN/recorder.exe" "$E2E_C/sysprep/hung.exe"
    e2e_write 'C:\sysprep\hung.exe.cfg' <<'EOF'
[recorder]
start1="C:\e2e\bin\installer.exe" "Hung Job Setup 1" 4000 0
start2="C:\e2e\bin\installer.exe" "Hung Job Setup 2" 56000 0 10000
sleep=-1
EOF
    e2e_place_quenmar 'C:\sysprep'
    e2e_set_locale 00000409
    E2E_LEFT_RUNNING=hung.exe run 'C:\sysprep\Quenmar.exe'
    {
        cat <<'EOF'
C:\sysprep\hung.exe: started as C:\sysprep\hung.exe
C:\e2e\bin\installer.exe: started as "C:\e2e\bin\installer.exe" "Hung Job Setup 1" 4000 0
installer "Hung Job Setup 1": window opened
C:\e2e\bin\installer.exe: ends
C:\e2e\bin\installer.exe: started as "C:\e2e\bin\installer.exe" "Hung Job Setup 2" 56000 0 10000
installer "Hung Job Setup 1": window closed
installer "Hung Job Setup 1": process ends
installer "Hung Job Setup 2": window opened
C:\e2e\bin\installer.exe: ends
installer "Hung Job Setup 2": window closed
installer "Hung Job Setup 2": process ends
EOF
        installer_job_events "Next Setup" 4000 0
    } | expect_events
    expect_gap 'hung.exe: started' '"Next Setup" 4000 0' 60000 90000
}

# ---- A program that broadcasts while Quenmar.exe waits ----------------------------------------

# The first prompt gives Quenmar.exe its hidden form window. The disc the user then inserts has a
# setup program that sends WM_SETTINGCHANGE to HWND_BROADCAST with plain SendMessage, which does not
# return before every top-level window, that hidden one included, has handled it. Quenmar.exe waits
# for that program, so it must serve its window's messages while it waits, or both wait for ever
# (the run takes about 5 s: a deadlock shows after 30).
case_disc_setup_broadcasts_while_waited_for() {
    E2E_TIMEOUT=30 disc_set_file_missing 'OK cd-d=blank disc1=cd-d' broadcaster
    { printf '%s\n' "$disc_set_file_prompt" 'answer OK after renaming cd-d=blank disc1=cd-d'; chain_events 'D:\'; } |
        expect_events
}

# ---- Job list and disc-set file that are garbage, empty or enormous ---------------------------

# Writes FILE as KIND: garbage (a megabyte of random bytes, the same every run), empty, or
# enormous (32 MB of filler sections, then the lines on stdin with Windows line ends). Only the
# enormous file holds those lines, and it holds them at its very end.
input_file() {
    case $1 in
    garbage) e2e_garbage "$2" $((1 << 20)) ;;
    empty) : >"$2" ;;
    enormous) e2e_filler "$2" $((32 << 20)) && sed 's/$/\r/' >>"$2" ;;
    esac
}

# Job-list mode with C:\sysprep\path.ini as KIND; the real content is one job.
run_with_job_list() {
    input_file "$1" "$(e2e_unix_path 'C:\sysprep\path.ini')" <<'EOF'
[Path]
Num=1
Path1="C:\e2e\bin\installer.exe" "Setup After Filler" 4000 0
Title1=after filler
EOF
    e2e_place_quenmar 'C:\sysprep'
    e2e_set_locale 00000409
    run 'C:\sysprep\Quenmar.exe'
}

case_joblist_garbage_job_list_runs_nothing() {
    run_with_job_list garbage
    expect_events </dev/null
}

case_joblist_empty_job_list_runs_nothing() {
    run_with_job_list empty
    expect_events </dev/null
}

case_joblist_enormous_job_list_runs_its_last_section() {
    run_with_job_list enormous
    installer_job_events "Setup After Filler" 4000 0 | expect_events
}

# Disc recovery mode with disc 1's bin\Wexmoor.ini as KIND; the real content names disc 1's own
# setup program, and the disc carries the default chain as well. A file with nothing readable in
# it means one disc with the default chain.
run_with_disc_set_file() {
    local disc1
    disc1=$(disc disc1)
    e2e_default_chain "$disc1"
    e2e_disc_program "$disc1" setup.exe
    input_file "$1" "$disc1/bin/Wexmoor.ini" <<'EOF'
[Recovery]
CDCount=1
Setup1=setup.exe
EOF
    insert_disc disc1 d
    e2e_place_quenmar 'C:\quenmar'
    run 'C:\quenmar\Quenmar.exe'
}

case_disc_garbage_disc_set_file_means_default_chain() {
    run_with_disc_set_file garbage
    chain_events 'D:\' | expect_events
}

case_disc_empty_disc_set_file_means_default_chain() {
    run_with_disc_set_file empty
    chain_events 'D:\' | expect_events
}

case_disc_enormous_disc_set_file_runs_its_last_section() {
    run_with_disc_set_file enormous
    expect_events <<'EOF'
D:\setup.exe: started as D:\setup.exe
D:\setup.exe: ends
EOF
}
