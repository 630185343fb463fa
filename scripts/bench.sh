#!/usr/bin/env bash
# Builds kelto optimised into build-bench and prints each speed and memory figure beside its
# reference, measured in the same run: a page beside the bare loop that stores its pixels; in
# processor time (user and system of the whole process, from wait4) with wall time beside it,
# medians of pairs run in turn, a whole viewing and a viewing of an empty name beside `xxd -b` of
# the same file, `kelto --version` beside /bin/true and the extra time of --screenshots; the time
# from the end of exec until the signals are blocked; the peak memory beside xxd's; and the
# processor time of ten seconds of waiting at each prompt. Then, each as a median over rounds run
# in turn with its quartiles: a viewing to /dev/null and viewings of 0 and 1 KB beside `xxd -b`,
# what --screenshots adds (loading, each page) and the PNG pages beside pnmtopng's (netpbm);
# lookups by alias and by another letter case in a folder of 100,000 files (made in a temporary
# folder) beside a folder of 20 and beside `ls -f`, and the start among 1,000 neighbours; a
# viewing in tmux panes beside the same viewing piped, with a page key's cost and the peak memory.
# A figure whose tool is missing is skipped with a note. Not part of scripts/test.sh: the figures
# belong to the machine they are measured on. About two minutes.
#   scripts/bench.sh [BENCHMARK ARGUMENTS...]   e.g. --benchmark_filter=BM_Page
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/setup-debian.sh test

scripts/build.sh build-bench -DKELTO_BENCHMARKS=ON
for bench in page_bench statement_check_bench viewing_bench; do
  echo "== $bench"
  "build-bench/bench/$bench" --benchmark_color=false "$@"
done
for bench in output_bench folder_bench terminal_bench; do
  echo "== $bench"
  "build-bench/bench/$bench"
done
