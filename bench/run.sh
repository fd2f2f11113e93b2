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
#
# ORVELIN_BENCH_BASE=REV makes it an A/B run of REV's build against this tree's: REV's
# benchmark is built in build/bench-base, and the two programs take turns on the same
# CPU, ORVELIN_BENCH_ROUNDS times each (default 3). It prints orvelin's cases of both
# builds (the fastest run of all rounds, and new over base), then this tree's table with
# the peers from its last round.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset release >/dev/null
cmake --build --preset release --target orvelin_bench >/dev/null

base=${ORVELIN_BENCH_BASE:-}
if [ -n "$base" ]; then
  tree=build/bench-base/src
  rev=$(git rev-parse --verify "$base^{commit}")
  if [ ! -d "$tree" ]; then
    git worktree add --detach "$tree" "$rev" >/dev/null
  else
    git -C "$tree" checkout -q --detach "$rev"
  fi
  (cd "$tree" && cmake --preset release >/dev/null &&
     cmake --build --preset release --target orvelin_bench >/dev/null)
fi

pin=()
if command -v taskset >/dev/null; then
  cpu=${ORVELIN_BENCH_CPU:-$(taskset -cp $$ | sed 's/.*: //' | tr ',' '\n' | tail -n 1 | sed 's/.*-//')}
  if taskset -c "$cpu" true 2>/dev/null; then pin=(taskset -c "$cpu"); fi
fi

out=build/release/bench
# One run of a benchmark program: results FILE in FORMAT, the table to TABLE.
run() {
  local program=$1 file=$2 format=$3 table=$4
  shift 4
  "${pin[@]}" "$program" \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_min_time=0.1 --benchmark_enable_random_interleaving=true \
    --benchmark_out="$file" --benchmark_out_format="$format" --table_out="$table" "$@" >&2
}

if [ -z "$base" ]; then
  run "$out/orvelin_bench" "$out/results.json" json "$out/results.md" "$@"
  cat "$out/results.md"
  exit 0
fi

ab=build/bench-base/runs
rm -rf "$ab" && mkdir -p "$ab"
rounds=${ORVELIN_BENCH_ROUNDS:-3}
# Every repetition in the results, not only the aggregates: an older build may not have
# the min aggregate.
for ((i = 1; i <= rounds; ++i)); do
  run "$tree/build/release/bench/orvelin_bench" "$ab/base.$i.json" json "$ab/base.md" \
    --benchmark_report_aggregates_only=false "$@"
  run "$out/orvelin_bench" "$ab/new.$i.json" json "$out/results.md" \
    --benchmark_report_aggregates_only=false "$@"
done
echo "### A/B: $base ($(git rev-parse --short "$rev")) against this tree, fastest of $rounds rounds"
echo
echo "| case | base ms | new ms | new / base |"
echo "|---|--:|--:|--:|"
# Google Benchmark's JSON, one field a line: of each run its "name", "run_type",
# "real_time" and then "time_unit".
awk '
  FNR == 1 { build = FILENAME ~ /\/base\./ ? "base" : "new" }
  {
    line = $0; sub(/^[ \t]*/, "", line); sub(/,$/, "", line)
    value = line; sub(/^"[a-z_]+": /, "", value); gsub(/"/, "", value)
  }
  line ~ /^"name": /      { name = value; sub(/\/manual_time$/, "", name) }
  line ~ /^"run_type": /  { type = value }
  line ~ /^"real_time": / { t = value + 0 }
  line ~ /^"time_unit": / && type == "iteration" && name ~ /^ours\// {
    ms = t / (value == "ns" ? 1e6 : value == "us" ? 1e3 : value == "s" ? 1e-3 : 1)
    key = build SUBSEP name
    if (!(key in best) || ms < best[key]) best[key] = ms
    seen[name] = 1
  }
  END {
    for (name in seen) {
      if (!(("base" SUBSEP name) in best) || !(("new" SUBSEP name) in best)) continue
      b = best["base" SUBSEP name]; w = best["new" SUBSEP name]
      printf "| %s | %.4g | %.4g | x%.3f |\n", name, b, w, w / b
    }
  }' "$ab"/base.*.json "$ab"/new.*.json | sort >"$ab/ab.md"
cat "$ab/ab.md"
awk -F'|' '{ r = $5; gsub(/[ x]/, "", r); sum += log(r); ++n }
  END { if (n) printf "\nGeometric mean of new / base over %d cases: x%.3f\n", n, exp(sum / n) }' "$ab/ab.md"
echo
cat "$out/results.md"
