#!/usr/bin/env bash
# Times quenmar-check jobs --image on a WIM file read in place against wimdir listing the same
# image: an image whose C:\Windows\System32 holds 100,000 files, with a job list whose five jobs
# name bare programs (each searched through C:\sysprep, the current folder and System32, the last
# one found only on the image's PATH), and the hives that give its Locale and PATH. Goal: within 2x
# of `wimdir big.wim 1` (ratio of medians, the runs of the two interleaved). A native optimised
# build of its own (build/bench-check); not part of the tests, as the figures depend on the
# machine. The WIM is made once, with wimcapture, and kept in build/bench-check/wim.
# Usage: bench/wim-bench.sh [RUNS]   (default 11)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-11}

scripts/ensure-deps.sh native >&2
cmake -S . -B build/bench-check -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench-check -j6 --target quenmar-check quenmar-make-hive >/dev/null
tool=build/bench-check/src/check/quenmar-check

work=build/bench-check/wim
wim=$work/big.wim
if [ ! -f "$wim" ]; then
    rm -rf "$work" && mkdir -p "$work/root/Windows/System32/config" "$work/root/sysprep" "$work/root/Tools"
    # 100,000 files of System32, each with its own bytes (a WIM keeps one copy of equal files).
    python3 - "$work/root/Windows/System32" <<'PY'
import os, sys
folder = sys.argv[1]
for i in range(100000):
    with open(os.path.join(folder, "file%06d.dll" % i), "w") as f:
        f.write("%d\n" % i)
for name in ("msiexec.exe", "reg.exe", "cmd.exe"):
    open(os.path.join(folder, name), "w").write(name)
PY
    : >"$work/root/Tools/helper.exe"
    : >"$work/root/Windows/regedit.exe"
    printf '[OS_Language_Tag]\r\n0407=GER\r\n[GERPath]\r\nNum=5\r\nPath1=msiexec /i x.msi\r\nTitle1=a\r\nTime1=5\r\nPath2=reg.exe import x.reg\r\nTitle2=b\r\nTime2=5\r\nPath3=cmd /c x\r\nTitle3=c\r\nTime3=5\r\nPath4=helper.exe\r\nTitle4=d\r\nTime4=5\r\nPath5=missing.exe\r\nTitle5=e\r\nTime5=5\r\n' \
        >"$work/root/sysprep/path.ini"
    # The hives, made with the tests' own writer (hivex, from the empty hive of HiveWriter.cpp).
    hive=build/bench-check/tests/check/quenmar-make-hive
    "$hive" "$work/root/Windows/System32/config/DEFAULT" 'Control Panel\International\Locale=sz:00000407'
    "$hive" "$work/root/Windows/System32/config/SYSTEM" 'Select\Current=dword:1' \
        'ControlSet001\Control\Session Manager\Environment\Path=expand:%SystemRoot%\system32;%SystemRoot%;%SystemDrive%\Tools'
    wimcapture "$work/root" "$wim" "Big" >/dev/null
    rm -rf "$work/root"
fi

# Microseconds of one run of a command.
once() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
}

tool_times=() list_times=()
for ((i = 0; i < runs; ++i)); do
    tool_times+=("$(once "$tool" jobs --image "$wim:1" || true)")
    list_times+=("$(once wimdir "$wim" 1)")
done
median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
tool_median=$(median "${tool_times[@]}")
list_median=$(median "${list_times[@]}")
peak=$(python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, check=False)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss // 1024)' "$tool" jobs --image "$wim:1")

echo "quenmar-check jobs --image big.wim:1 against wimdir big.wim 1, $runs runs each, interleaved, $(nproc) CPUs"
echo "($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')); WIM of $(du -b "$wim" | cut -f1) bytes, System32 of 100,003 files"
echo
echo "| Command | median ms | peak MB |"
echo "|---|---|---|"
printf '| quenmar-check jobs --image big.wim:1 | %d.%03d | %s |\n' $((tool_median / 1000)) $((tool_median % 1000)) "$peak"
printf '| wimdir big.wim 1 | %d.%03d | |\n' $((list_median / 1000)) $((list_median % 1000))
echo
printf 'Ratio of medians: %d.%02d (goal: at most 2).\n' $((tool_median / list_median)) $(((tool_median * 100 / list_median) % 100))
