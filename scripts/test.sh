#!/usr/bin/env bash
# Installs what is missing, builds the debug and sanitizer configurations and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
for preset in debug asan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
# Validate every shipped scene and prefab with the built program.
./build/debug/purrvale --validate
for preset in debug asan; do
  echo "== tests ($preset)"
  ctest --test-dir "build/$preset" --output-on-failure -j "$jobs" --timeout 600
done
