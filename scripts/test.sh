#!/usr/bin/env bash
# Installs what is missing, builds the debug and sanitizer configurations (GCC and Clang) with warnings
# as errors in the project's own code, fuzzes each reader for a short bounded time (FUZZ_SECONDS each,
# all at once; scripts/fuzz.sh says how to keep what a failing run finds) and runs every test. This is
# the check CI runs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
presets=(debug asan asan-clang)
for preset in "${presets[@]}"; do
  cmake --preset "$preset" -DPURRVALE_WERROR=ON >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
# Validate every shipped scene and prefab with the built program.
./build/debug/purrvale --validate
echo "== fuzz"
cmake --preset fuzz -DPURRVALE_WERROR=ON >/dev/null
JOBS=$jobs bash scripts/fuzz.sh all "${FUZZ_SECONDS:-25}"
for preset in "${presets[@]}"; do
  echo "== tests ($preset)"
  ctest --test-dir "build/$preset" --output-on-failure -j "$jobs" --timeout 600
done
