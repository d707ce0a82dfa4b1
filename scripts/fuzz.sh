#!/usr/bin/env bash
# Fuzzes one reader for a while: scripts/fuzz.sh TARGET SECONDS
#   TARGET: scene_file, timeline, controller, preference_file or input_script
# Builds the `fuzz` preset (Clang, libFuzzer, address and undefined-behaviour sanitizers) and runs the
# target from its seeds (the shipped files and tests/data/fuzz/TARGET). New inputs it finds are kept in
# build/fuzz/fuzz/TARGET/corpus; a crash, hang or sanitizer report leaves its input in
# build/fuzz/fuzz/TARGET/artifacts and fails the run. Copy such an input into tests/data/fuzz/TARGET
# once it is fixed: every build of the suite replays that folder.
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 TARGET SECONDS (TARGET: scene_file timeline controller preference_file input_script)" >&2
  exit 2
fi
target=$1
seconds=$2
case "$target" in
  scene_file|timeline|controller|preference_file|input_script) ;;
  *) echo "$0: unknown target \"$target\"" >&2; exit 2 ;;
esac
case "$seconds" in
  ''|*[!0-9]*) echo "$0: SECONDS must be a whole number" >&2; exit 2 ;;
esac
cd "$(dirname "$0")/.."
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "fuzz_$target" -j "${JOBS:-6}"
work=build/fuzz/fuzz/$target
mkdir -p "$work/corpus" "$work/artifacts"
mapfile -t seeds < "build/fuzz/fuzz/$target.seeds"
exec "build/fuzz/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" "${seeds[@]}"
