#!/usr/bin/env bash
# Runs the whole benchmark and prints its Markdown table, the README's benchmark section.
#
# Builds the release preset when needed and runs every case (orvelin's, and each peer's
# that was found at configure time: bench/setup-peers.sh installs them) five times on one
# thread, pinned to one CPU where taskset can do it (the last CPU this shell may use, or
# ORVELIN_BENCH_CPU), the repetitions of all cases, ours and the peers', shuffled together
# so that a burst of load on the machine spreads over them; the table keeps the fastest run.
# The JSON results go to build/release/bench/results.json, the table to
# build/release/bench/results.md and to stdout. Arguments are passed to the benchmark
# after the defaults, e.g.:
#   bench/run.sh --benchmark_filter=1280x1024 --benchmark_repetitions=1
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset release >/dev/null
cmake --build --preset release --target orvelin_bench >/dev/null

pin=()
if command -v taskset >/dev/null; then
  cpu=${ORVELIN_BENCH_CPU:-$(taskset -cp $$ | sed 's/.*: //' | tr ',' '\n' | tail -n 1 | sed 's/.*-//')}
  if taskset -c "$cpu" true 2>/dev/null; then pin=(taskset -c "$cpu"); fi
fi

out=build/release/bench
"${pin[@]}" "$out/orvelin_bench" \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_min_time=0.1 --benchmark_enable_random_interleaving=true \
  --benchmark_out="$out/results.json" --benchmark_out_format=json \
  --table_out="$out/results.md" "$@" >&2
cat "$out/results.md"
