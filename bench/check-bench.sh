#!/usr/bin/env bash
# Times quenmar-check jobs: on the demo's sysprep folder, and on a 32 MiB path.ini whose job
# sections stand at its very end (32 MB of filler sections before them). Goals: under 50 ms and
# under 1 s. A native optimised build of its own (build/bench-check); not part of the tests, as
# the figures depend on the machine. Prints the median and the slowest of the runs.
# Usage: bench/check-bench.sh [RUNS]   (default 11)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-11}

scripts/ensure-deps.sh native >&2
cmake -S . -B build/bench-check -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench-check -j8 --target quenmar-check >/dev/null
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

# Milliseconds of each run of the tool on a folder, sorted.
time_runs() {
    local folder=$1 i start end
    for ((i = 0; i < runs; ++i)); do
        start=$(date +%s%N)
        "$tool" jobs "$folder" >/dev/null
        end=$(date +%s%N)
        echo $(((end - start) / 1000))
    done | sort -n
}

report() {
    local name=$1 goal=$2 folder=$3 times median slowest
    mapfile -t times < <(time_runs "$folder")
    median=${times[$((runs / 2))]}
    slowest=${times[$((runs - 1))]}
    printf '| %s | %s | %d.%03d | %d.%03d | %s ms |\n' "$name" "$(du -b "$folder/path.ini" | cut -f1)" \
        $((median / 1000)) $((median % 1000)) $((slowest / 1000)) $((slowest % 1000)) "$goal"
}

echo "quenmar-check jobs, $runs runs each, $(nproc) CPUs ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'))"
echo
echo "| Input | path.ini bytes | median ms | slowest ms | goal |"
echo "|---|---|---|---|---|"
report "demo sysprep folder (3 plans)" 50 "$work/demo/sysprep"
report "32 MiB path.ini, jobs at its end (3 plans)" 1000 "$work/huge/sysprep"
