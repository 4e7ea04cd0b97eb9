#!/usr/bin/env bash
# Times quenmar-check jobs: on the demo's sysprep folder; on a 32 MiB path.ini whose job
# sections stand at its very end (32 MB of filler sections before them); and on 32 MiB path.ini
# files that are one job section, [Path], whose keys Num, Path1, Title1 and Time1 stand at its end
# after 32 MB of filler lines, where every profile read goes through the whole section: filler
# keys of 48 characters a value (CRLF, and CR alone), blank lines, comment lines, lines without a
# key, and one tiny key repeated 8 million times. Goals: under 50 ms, and under 1 s for each of
# the others, with peak memory a small multiple of the file. For the first one-section file, the
# ratio to one line scan of the same file (wc -l) shows what the checks and the dry run cost
# beyond reading it. A native optimised build of its own (build/bench-check); not part of the
# tests, as the figures depend on the machine. Prints the median and the slowest of the runs, and
# the peak resident memory of one more run.
# Usage: bench/check-bench.sh [RUNS]   (default 11)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-11}

scripts/ensure-deps.sh native >&2
cmake -S . -B build/bench-check -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench-check -j6 --target quenmar-check >/dev/null
tool=build/bench-check/src/check/quenmar-check

work=build/bench-check/data
rm -rf "$work" && mkdir -p "$work/demo/sysprep/demo" "$work/huge/sysprep"
cp demo/sysprep/path.ini "$work/demo/sysprep/"
: >"$work/demo/sysprep/demo/installer.exe"

# The filler of the Wine fault cases, then the demo's job list at its very end.
. tests/e2e/lib/e2e.sh
e2e_filler "$work/huge/sysprep/path.ini" $((32 << 20))
sed 's/$/\r/' demo/sysprep/path.ini >>"$work/huge/sysprep/path.ini"
mkdir -p "$work/huge/sysprep/demo" && : >"$work/huge/sysprep/demo/installer.exe"

# One section, [Path]: 32 MiB of filler lines, each `format` (an awk format, %d the line's
# number) and then `end`, then the job.
one_section() {
    local folder=$1 format=$2 end=$3
    mkdir -p "$work/$folder/sysprep/demo"
    : >"$work/$folder/sysprep/demo/installer.exe"
    awk -v size=$((32 << 20)) -v format="$format" -v end="$end" 'BEGIN {
        printf "[Path]%s", end
        for (line = 1; written < size; ++line) {
            text = sprintf(format, line)
            printf "%s%s", text, end
            written += length(text) + length(end)
        }
        printf "Num=1%sPath1=C:\\sysprep\\demo\\installer.exe /s%sTitle1=setup%sTime1=60%s", end, end, end, end
    }' >"$work/$folder/sysprep/path.ini"
}
filler="filler that no one reads, 48 characters long.."
one_section one "Key%d=$filler" $'\r\n'
one_section cr "Key%d=$filler" $'\r'
one_section blank "" $'\n'
one_section comment ";" $'\n'
one_section keyless "x" $'\n'
one_section repeat "a=b" $'\n'

# Microseconds of each run of a command, sorted.
time_command() {
    local i start end
    for ((i = 0; i < runs; ++i)); do
        start=$(date +%s%N)
        "$@" >/dev/null
        end=$(date +%s%N)
        echo $(((end - start) / 1000))
    done | sort -n
}

# The median microseconds of the last report, for a ratio.
last_median=0

# Peak resident memory of one run, in MB.
peak_mb() {
    python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, check=False)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss // 1024)' "$@"
}

report() {
    local name=$1 goal=$2 folder=$3 times median slowest
    mapfile -t times < <(time_command "$tool" jobs "$folder")
    median=${times[$((runs / 2))]}
    slowest=${times[$((runs - 1))]}
    last_median=$median
    printf '| %s | %s | %d.%03d | %d.%03d | %s | %s ms |\n' "$name" "$(du -b "$folder/path.ini" | cut -f1)" \
        $((median / 1000)) $((median % 1000)) $((slowest / 1000)) $((slowest % 1000)) \
        "$(peak_mb "$tool" jobs "$folder")" "$goal"
}

echo "quenmar-check jobs, $runs runs each, $(nproc) CPUs ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'))"
echo
echo "| Input | path.ini bytes | median ms | slowest ms | peak MB | goal |"
echo "|---|---|---|---|---|---|"
report "demo sysprep folder (3 plans)" 50 "$work/demo/sysprep"
report "32 MiB path.ini, jobs at its end (3 plans)" 1000 "$work/huge/sysprep"
report "32 MiB path.ini, one job section, its keys at its end after 48-character filler keys (1 plan)" 1000 "$work/one/sysprep"
tool_median=$last_median
report "the same with CR alone ending each line" 1000 "$work/cr/sysprep"
report "one job section, its keys at its end after blank lines" 1000 "$work/blank/sysprep"
report "one job section, its keys at its end after comment lines (\`;\`)" 1000 "$work/comment/sysprep"
report "one job section, its keys at its end after lines without a key (\`x\`)" 1000 "$work/keyless/sysprep"
report "one job section, its keys at its end after 8 million repeats of \`a=b\`" 1000 "$work/repeat/sysprep"
mapfile -t scans < <(time_command wc -l "$work/one/sysprep/path.ini")
scan=${scans[$((runs / 2))]}
echo
printf 'One line scan of the one-section file (wc -l): median %d.%03d ms; the check takes %d.%d times as long.\n' \
    $((scan / 1000)) $((scan % 1000)) $((tool_median / scan)) $(((tool_median * 10 / scan) % 10))
