#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer into build-fuzz, then runs each for SECONDS
# (default 60), side by side, each on one core. The inputs each target found are kept in
# build-fuzz/corpus/TARGET for the next run; an input that breaks an invariant is written to
# build-fuzz/crashes/ and the script fails.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
seconds=${1:-60}
shift || true
targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  targets=(path_shaping_fuzz line_editor_fuzz keyboard_hook_fuzz string_conversion_fuzz
    terminal_keys_fuzz terminal_answers_fuzz)
fi

dir=build-fuzz
echo "fuzz.sh: building the fuzz targets in $dir/"
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKELTO_FUZZ=ON -DKELTO_SANITIZE=address,undefined -DKELTO_BENCHMARKS=OFF >/dev/null
ninja -C "$dir" "${targets[@]}"

mkdir -p "$dir/crashes"
echo "fuzz.sh: running ${targets[*]} for $seconds s, side by side"
pids=()
for target in "${targets[@]}"; do
  mkdir -p "$dir/corpus/$target"
  "$dir/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 \
    -print_final_stats=1 -artifact_prefix="$dir/crashes/$target-" "$dir/corpus/$target" \
    >"$dir/$target.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/$target.log" | grep -o '[0-9]*$')
    echo "$target: clean, ${runs:-?} inputs in ${seconds} s"
  else
    failed=1
    echo "$target: FAILED (log: $dir/$target.log)"
    grep -E 'invariant broken|ERROR:|SUMMARY|runtime error' "$dir/$target.log" | head -5 || true
  fi
done
exit "$failed"
