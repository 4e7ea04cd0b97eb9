#!/usr/bin/env bash
# Runs every test of Quenmar: the unit tests on the simulated machine (plain and with
# AddressSanitizer + UndefinedBehaviorSanitizer), a one-minute libFuzzer run of the whole sequence
# on the simulated machine, and for x86_64 and i686 the checks of the built executable and the
# end-to-end tests under Wine. Installs what it needs when it is missing.
set -uo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-deps.sh || exit 1

jobs=$(nproc 2>/dev/null || echo 2)
failed=()
passed=()
for preset in native native-asan fuzz mingw-x86_64 mingw-i686; do
  echo "=== $preset"
  if cmake --preset "$preset" >/dev/null &&
     cmake --build --preset "$preset" -j "$jobs" &&
     ctest --preset "$preset" -j "$jobs"; then
    passed+=("$preset")
  else
    failed+=("$preset")
  fi
done

echo
echo "Test suites passed: ${passed[*]:-none}"
if [ ${#failed[@]} -ne 0 ]; then
  echo "Test suites FAILED: ${failed[*]}"
  exit 1
fi
