#!/usr/bin/env bash
# Fuzzes the readers for a while: scripts/fuzz.sh TARGET SECONDS
#   TARGET: scene_file, timeline, controller, preference_file, input_script, or all (every target at
#   once, one process each; what the suite's check runs, scripts/test.sh)
# Builds the `fuzz` preset (Clang, libFuzzer, address and undefined-behaviour sanitizers) and runs the
# target from its seeds (the shipped files and tests/data/fuzz/TARGET). FUZZ_SEED (default 1) fixes
# libFuzzer's random seed, so a run from the same seeds mutates the same way.
#
# New inputs a run finds are kept in build/fuzz/fuzz/TARGET/corpus, its output in
# build/fuzz/fuzz/TARGET/log.txt. A crash, hang or sanitizer report fails the run and leaves the input
# that caused it in build/fuzz/fuzz/TARGET/artifacts (crash-*, timeout-*, leak-*, oom-*). To keep it:
#   1. copy it into tests/data/fuzz/TARGET under a name that says what it is
#      (cp build/fuzz/fuzz/scene_file/artifacts/crash-1f2e... tests/data/fuzz/scene_file/deep-array.json);
#   2. reproduce: build/fuzz/tests/fuzz/fuzz_TARGET tests/data/fuzz/TARGET/deep-array.json
#      (or, in any build, ctest -R Fuzz.TARGET);
#   3. fix the reader and commit the case with the fix: every build of the suite replays that folder.
# A run in CI prints the input as base64 too (libFuzzer's "Base64:" line), for when its build folder
# is gone: echo 'THAT' | base64 -d > tests/data/fuzz/TARGET/NAME
set -euo pipefail
targets=(scene_file timeline controller preference_file input_script)
if [ $# -ne 2 ]; then
  echo "usage: $0 TARGET SECONDS (TARGET: ${targets[*]} all)" >&2
  exit 2
fi
target=$1
seconds=$2
case " ${targets[*]} all " in
  *" $target "*) ;;
  *) echo "$0: unknown target \"$target\"" >&2; exit 2 ;;
esac
case "$seconds" in
  ''|*[!0-9]*) echo "$0: SECONDS must be a whole number" >&2; exit 2 ;;
esac
seed=${FUZZ_SEED:-1}
case "$seed" in
  ''|*[!0-9]*) echo "$0: FUZZ_SEED must be a whole number" >&2; exit 2 ;;
esac
cd "$(dirname "$0")/.."
if [ "$target" = all ]; then
  run=("${targets[@]}")
else
  run=("$target")
fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${run[@]/#/fuzz_}" -j "${JOBS:-6}"

# Runs one target to its end; its whole output goes to its log.
fuzz_one() {
  local name=$1 work=build/fuzz/fuzz/$1
  mkdir -p "$work/corpus" "$work/artifacts"
  # Only the seed folders that exist: git keeps no empty folder, so a target with no stored
  # regression cases has no tests/data/fuzz/TARGET on a fresh clone.
  local seeds=() entry
  while IFS= read -r entry; do
    [[ -e $entry ]] && seeds+=("$entry")
  done < "build/fuzz/fuzz/$name.seeds"
  "build/fuzz/tests/fuzz/fuzz_$name" -seed="$seed" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" "${seeds[@]}" > "$work/log.txt" 2>&1
}

declare -A pids
for name in "${run[@]}"; do
  mkdir -p "build/fuzz/fuzz/$name"
  touch "build/fuzz/fuzz/$name/started"
  fuzz_one "$name" &
  pids[$name]=$!
done
failed=0
for name in "${run[@]}"; do
  work=build/fuzz/fuzz/$name
  if wait "${pids[$name]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log.txt")
    echo "fuzz $name: clean, ${runs:-?} inputs in ${seconds} s (seed $seed)"
  else
    failed=1
    echo "fuzz $name: FAILED (seed $seed); last lines of $work/log.txt:"
    tail -n 60 "$work/log.txt"
    find "$work/artifacts" -type f -newer "$work/started" | while read -r found; do
      echo "fuzz $name: the input is $found; keep it as a regression case with"
      echo "  cp '$found' tests/data/fuzz/$name/NAME   (see the top of scripts/fuzz.sh)"
    done
  fi
done
exit "$failed"
