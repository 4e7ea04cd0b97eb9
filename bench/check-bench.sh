#!/usr/bin/env bash
# Times quenmar-check on every shape of input it must read at the speed of a line scan: the demo;
# 32 MiB registry scripts beside the demo's job list (jobs, 3 plans, and discs --sysprep); 32 MiB
# job lists (jobs at the end of filler sections; one job section whose keys stand after short
# keys, 48-character keys, CR alone, blank lines, comment lines, lines without a key, 8 million
# repeats of one key, long comment lines, a mix of all of them); a 60 MiB disc-set file with
# CDCount=100; job lists of 4,000 and 16,000 language tags, each with its own job section (one
# plan per tag: the cost is linear when the second takes four times the first), and 16,000 whose
# sections are all misspelt; registry scripts with keys as deep and as long as Windows allows, and
# deeper (64,000 levels), which must cost no more than their size; a registry script of lines
# regedit passes over, and the JSON report of the 32 MiB script, which lists every value. Each
# row: the median and the slowest run, `wc -l` on the same (largest) file, their ratio (goal: 20),
# the peak resident memory of one more run and its bound (three times the largest input plus
# 20 MiB). An optimised build of the preset native-release; not part of the tests, as the figures
# depend on the machine.
# Each run of the tool is held to 300 s and 6 GiB of address space (a shared machine), and
# stopped there: its exit then shows 124 or the signal's number plus 128.
# Usage: bench/check-bench.sh [RUNS] [TOOL]   (default 9 runs; TOOL: another quenmar-check to time)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-9}
tool=${2:-}
limit_s=300
limit_kib=$((6 << 20))

if [ -z "$tool" ]; then
    scripts/ensure-deps.sh native >&2
    cmake --preset native-release --log-level=WARNING >/dev/null
    cmake --build --preset native-release -j4 --target quenmar-check >/dev/null
    tool=build/native-release/src/check/quenmar-check
fi

work=${BENCH_DATA:-build/bench-check/data}
rm -rf "$work" && mkdir -p "$work"
size=$((32 << 20))

# A sysprep folder: the demo's job list (or the file given) and its installer.
sysprep() {
    local folder=$work/$1/sysprep
    mkdir -p "$folder/demo"
    : >"$folder/demo/installer.exe"
    cp "${2:-demo/sysprep/path.ini}" "$folder/path.ini"
}

sysprep demo
cp demo/sysprep/*.reg "$work/demo/sysprep/"

# A registry script of 32 MiB: keys of two to four levels, each with twenty values of every kind.
sysprep regjobs
awk -v size=$size 'BEGIN {
    printf "Windows Registry Editor Version 5.00\r\n\r\n"
    for (key = 0; written < size; ++key) {
        text = sprintf("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Filler\\Group%d\\Key%d]\r\n", key % 97, key)
        for (v = 0; v < 20; ++v) {
            if (v % 4 == 0) text = text sprintf("\"Text%d\"=\"C:\\\\Program Files\\\\Filler %d\"\r\n", v, key)
            else if (v % 4 == 1) text = text sprintf("\"Number%d\"=dword:%08x\r\n", v, key)
            else if (v % 4 == 2) text = text sprintf("\"Bytes%d\"=hex:01,02,03,04,05,06,07,08,\\\r\n  09,0a,0b\r\n", v)
            else text = text sprintf("@=\"default %d\"\r\n", key)
        }
        printf "%s\r\n", text
        written += length(text) + 2
    }
}' >"$work/regjobs/sysprep/halvine.reg"
cp demo/sysprep/quenmar.reg "$work/regjobs/sysprep/"

# The filler of the Wine fault cases, then the demo's job list at its very end.
. tests/e2e/lib/e2e.sh
mkdir -p "$work/huge"
e2e_filler "$work/huge/path.ini" $size
sed 's/$/\r/' demo/sysprep/path.ini >>"$work/huge/path.ini"
sysprep huge "$work/huge/path.ini"

# One section, [Path]: 32 MiB of filler lines, each `format` (an awk format, %d the line's
# number, %s a long text) and then `end`, then the job.
one_section() {
    local folder=$1 format=$2 end=$3
    mkdir -p "$work/$folder"
    awk -v size=$size -v format="$format" -v end="$end" 'BEGIN {
        long = sprintf("%4000s", ""); gsub(/ /, "-", long)
        printf "[Path]%s", end
        for (line = 1; written < size; ++line) {
            text = sprintf(format, line, long)
            printf "%s%s", text, end
            written += length(text) + length(end)
        }
        printf "Num=1%sPath1=C:\\sysprep\\demo\\installer.exe /s%sTitle1=setup%sTime1=60%s", end, end, end, end
    }' >"$work/$folder/path.ini"
    sysprep "$folder" "$work/$folder/path.ini"
}
filler="filler that no one reads, 48 characters long.."
one_section short "K%d=1" $'\r\n'
one_section one "Key%d=$filler" $'\r\n'
one_section cr "Key%d=$filler" $'\r'
one_section blank "" $'\n'
one_section comment ";" $'\n'
one_section keyless "x" $'\n'
one_section repeat "a=b" $'\n'
one_section long ";%.0s%s" $'\r\n'

# A mix: sections, short and long keys, comments, blanks, lines without a key, repeats, CR alone.
mkdir -p "$work/mixed"
awk -v size=$size 'BEGIN {
    for (line = 0; written < size; ++line) {
        kind = line % 11
        if (kind == 0) text = sprintf("[Mixed %d]\r\n", line / 11)
        else if (kind == 1) text = sprintf("Key%d=%d\r\n", line, line)
        else if (kind == 2) text = "; a comment on the job below, of some length\r\n"
        else if (kind == 3) text = "\r\n"
        else if (kind == 4) text = sprintf("  Spaced%d  =  \"quoted value %d\"  \n", line, line)
        else if (kind == 5) text = "no key on this line\r\n"
        else if (kind == 6) text = "a=b\r\n"
        else if (kind == 7) text = sprintf("Path%d=C:\\sysprep\\demo\\installer.exe /s\r", line % 20 + 1)
        else if (kind == 8) text = sprintf("Title%d=Setup %d\r\n", line % 20 + 1, line)
        else if (kind == 9) text = sprintf("Time%d=%d\r\n", line % 20 + 1, line % 600)
        else text = "\t\r\n"
        printf "%s", text
        written += length(text)
    }
}' >"$work/mixed/path.ini"
sed 's/$/\r/' demo/sysprep/path.ini >>"$work/mixed/path.ini"
sysprep mixed "$work/mixed/path.ini"

# A disc set of 60 MiB: [Recovery] with CDCount=100 and then filler keys, none of them a
# SetupK or MessageK, so that every read of one goes through the whole section.
mkdir -p "$work/discset/disc1/bin"
awk -v size=$((60 << 20)) 'BEGIN {
    printf "[Recovery]\r\nCDCount=100\r\n"
    for (line = 1; written < size; ++line) {
        text = sprintf("Filler%d=filler that no one reads, 48 characters long..", line)
        printf "%s\r\n", text
        written += length(text) + 2
    }
}' >"$work/discset/disc1/bin/Wexmoor.ini"
: >"$work/discset/disc1/bin/Plinder.exe"

# Job lists of many language tags, each tag with a job section of its own.
tags() {
    local count=$1
    mkdir -p "$work/tags$count"
    awk -v count="$count" 'BEGIN {
        printf "[OS_Language_Tag]\r\n"
        for (i = 1; i <= count; ++i) printf "%04X=T%d\r\n", i, i
        for (i = 1; i <= count; ++i) {
            printf "\r\n[T%dPath]\r\nNum=1\r\nPath1=C:\\sysprep\\demo\\installer.exe /s /lang %d\r\n", i, i
            printf "Title1=setup %d\r\nTime1=60\r\n", i
        }
    }' >"$work/tags$count/path.ini"
    sysprep "tags$count" "$work/tags$count/path.ini"
}
tags 4000
tags 16000

# The same 16,000 tags, each section's name misspelt: a swap ([T3Paht]), a letter dropped
# ([T4Pth]), or a name near no tag ([T5Xyzw]). Each section is looked up among the names read,
# not compared with every one of them.
mkdir -p "$work/misspelt"
awk 'BEGIN {
    printf "[OS_Language_Tag]\r\n"
    for (i = 1; i <= 16000; ++i) printf "%04X=T%d\r\n", i, i
    for (i = 1; i <= 16000; ++i) {
        printf "\r\n[T%d%s]\r\nNum=1\r\nPath1=C:\\sysprep\\demo\\installer.exe /s /lang %d\r\n", i,
            i % 3 == 0 ? "Paht" : i % 3 == 1 ? "Pth" : "Xyzw", i
        printf "Title1=setup %d\r\nTime1=60\r\n", i
    }
}' >"$work/misspelt/path.ini"
sysprep misspelt "$work/misspelt/path.ini"

# Deep keys: `levels` components of `name` in one key line, `values` values under it, the line
# `lines` times (each with a root component of its own).
deep() {
    local folder=$1 levels=$2 name=$3 values=$4 lines=$5
    sysprep "$folder"
    awk -v levels="$levels" -v name="$name" -v values="$values" -v lines="$lines" 'BEGIN {
        printf "REGEDIT4\r\n\r\n"
        path = ""
        for (i = 1; i < levels; ++i) path = path "\\" name
        for (l = 0; l < lines; ++l) {
            printf "[HKEY_LOCAL_MACHINE\\Top%d%s]\r\n", l, path
            for (v = 0; v < values; ++v) printf "\"Value%d\"=\"%d\"\r\n", v, v
        }
    }' >"$work/$folder/sysprep/halvine.reg"
}
deep deep1000 1000 a 20000 1
deep deep512 512 a 20000 1
deep deep64000 64000 a 0 1
long_name=$(printf '%0255d' 0 | tr 0 n)
deep widest 512 "$long_name" 1 256

# A registry script of 32 MiB that regedit passes over line by line: a key, then 11 million lines
# `x` (neither a key, a value nor a comment).
sysprep unread
awk -v size=$size 'BEGIN {
    printf "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Filler]\r\n"
    for (written = 0; written < size; written += 3) printf "x\r\n"
}' >"$work/unread/sysprep/halvine.reg"
cp demo/sysprep/quenmar.reg "$work/unread/sysprep/"

# A run of the tool within the limits.
limited() { (ulimit -v $limit_kib && exec timeout $limit_s "$@"); }

# Microseconds of each run of a command, sorted.
time_command() {
    local i start end
    for ((i = 0; i < runs; ++i)); do
        start=$(date +%s%N)
        limited "$@" >/dev/null 2>&1 || true
        end=$(date +%s%N)
        echo $(((end - start) / 1000))
    done | sort -n
}

# Peak resident memory of one run, in MiB, and its exit code.
peak_mib() {
    (ulimit -v $limit_kib && python3 -c 'import resource, subprocess, sys
code = subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False).returncode
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss // 1024, code)' "$@")
}

ms() { printf '%d.%d' $(($1 / 1000)) $((($1 % 1000) / 100)); }

# One row: the name, the largest input, then the command's arguments.
report() {
    local name=$1 input=$2 times scans median slowest scan bytes peak code
    shift 2
    mapfile -t times < <(time_command "$tool" "$@")
    mapfile -t scans < <(time_command wc -l "$input")
    median=${times[$((runs / 2))]}
    slowest=${times[$((runs - 1))]}
    scan=${scans[$((runs / 2))]}
    bytes=$(stat -c %s "$input")
    read -r peak code < <(peak_mib timeout $limit_s "$tool" "$@")
    printf '| %s | %s | %s ms | %s ms | %s ms | %d.%d | %s MiB | %s MiB | %s |\n' "$name" \
        "$(numfmt --to=iec-i --suffix=B "$bytes")" "$(ms "$median")" "$(ms "$slowest")" "$(ms "$scan")" \
        $((median / scan)) $(((median * 10 / scan) % 10)) "$peak" $((3 * bytes / 1048576 + 20)) "$code"
}

echo "quenmar-check, $runs runs each, $(nproc) CPUs ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'))"
echo
echo "| Input | largest file | median | slowest | wc -l | ratio | peak memory | bound | exit |"
echo "|---|---|---|---|---|---|---|---|---|"
d=$work
report "the demo (3 plans)" "$d/demo/sysprep/path.ini" jobs "$d/demo/sysprep"
report "registry script, \`jobs\` (3 plans)" "$d/regjobs/sysprep/halvine.reg" jobs "$d/regjobs/sysprep"
report "registry script, \`discs --sysprep\`" "$d/regjobs/sysprep/halvine.reg" \
    discs --sysprep "$d/regjobs/sysprep" demo/discs/disc1 demo/discs/disc2
report "job list, jobs at its end after filler sections (3 plans)" "$d/huge/sysprep/path.ini" jobs "$d/huge/sysprep"
report "one section, job keys at its end after short keys (\`K1=1\`)" "$d/short/sysprep/path.ini" jobs "$d/short/sysprep"
report "one section, job keys at its end after 48-character keys" "$d/one/sysprep/path.ini" jobs "$d/one/sysprep"
report "the same with CR alone ending each line" "$d/cr/sysprep/path.ini" jobs "$d/cr/sysprep"
report "one section, job keys after blank lines" "$d/blank/sysprep/path.ini" jobs "$d/blank/sysprep"
report "one section, job keys after comment lines (\`;\`)" "$d/comment/sysprep/path.ini" jobs "$d/comment/sysprep"
report "one section, job keys after lines without a key (\`x\`)" "$d/keyless/sysprep/path.ini" jobs "$d/keyless/sysprep"
report "one section, job keys after 8 million repeats of \`a=b\`" "$d/repeat/sysprep/path.ini" jobs "$d/repeat/sysprep"
report "one section, job keys after long comment lines (4 KB)" "$d/long/sysprep/path.ini" jobs "$d/long/sysprep"
report "mixed filler, then the demo's job list (3 plans)" "$d/mixed/sysprep/path.ini" jobs "$d/mixed/sysprep"
report "disc-set file of 60 MiB, CDCount=100" "$d/discset/disc1/bin/Wexmoor.ini" discs "$d/discset/disc1"
report "4,000 language tags, a section each (4,001 plans)" "$d/tags4000/sysprep/path.ini" jobs "$d/tags4000/sysprep"
report "16,000 language tags, a section each (16,001 plans)" "$d/tags16000/sysprep/path.ini" jobs "$d/tags16000/sysprep"
report "16,000 language tags, each section misspelt (16,001 plans)" "$d/misspelt/sysprep/path.ini" jobs "$d/misspelt/sysprep"
report "halvine.reg: a key 1,000 levels deep, 20,000 values" "$d/deep1000/sysprep/halvine.reg" jobs "$d/deep1000/sysprep"
report "halvine.reg: a key 512 levels deep, 20,000 values" "$d/deep512/sysprep/halvine.reg" jobs "$d/deep512/sysprep"
report "halvine.reg: one key line 64,000 levels deep" "$d/deep64000/sysprep/halvine.reg" jobs "$d/deep64000/sysprep"
report "halvine.reg: 256 keys of 512 levels of 255 characters" "$d/widest/sysprep/halvine.reg" jobs "$d/widest/sysprep"
report "registry script of 11 million lines regedit passes over (\`x\`)" "$d/unread/sysprep/halvine.reg" jobs "$d/unread/sysprep"
report "registry script, \`jobs --format json\` (every value listed)" "$d/regjobs/sysprep/halvine.reg" \
    jobs --format json "$d/regjobs/sysprep"
