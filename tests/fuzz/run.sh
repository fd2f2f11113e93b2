#!/usr/bin/env bash
# Builds the fuzz target with clang and libFuzzer into build/fuzz and runs it for a fixed
# time from the seeds in tests/fuzz/seeds.txt. Exits non-zero on a finding, and leaves
# the input that broke a rule in build/fuzz/findings/ with the command that replays it.
#
#   tests/fuzz/run.sh [SECONDS]      default 60
#   build/fuzz/orvelin_api_fuzz build/fuzz/findings/crash-...    replays one input
#
# ORVELIN_FUZZ_TRACE=1 makes the target print every call it makes. Without clang and its
# libFuzzer runtime it says that it skipped the run, and exits 0 (1 under CI).
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${1:-60}
out=build/fuzz

# Without clang or its libFuzzer runtime the fuzz run is skipped, and says so; CI must
# not pass without it.
skip() {
  echo "fuzz: skipped, $1; scripts/install-deps.sh installs it"
  [ -z "${CI:-}" ] || { echo "fuzz: CI needs the fuzz run" >&2; exit 1; }
  exit 0
}
command -v clang++ >/dev/null || skip "clang++ not found"
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
  >"$probe/probe.cpp"
clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null ||
  skip "clang++ cannot link a libFuzzer target (the runtime of -fsanitize=fuzzer is missing)"

cmake -S tests/fuzz -B "$out" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=None >/dev/null
cmake --build "$out" -j "$(nproc)"

# The seeds are kept as hex lines so that they can be read and reviewed; each run starts
# from them alone, so a run is repeatable.
rm -rf "$out/seeds" "$out/corpus" "$out/findings"
mkdir -p "$out/seeds" "$out/corpus" "$out/findings"
while IFS= read -r line; do
  case "$line" in '' | '#'*) continue ;; esac
  name=${line%%:*}
  hex=${line#*:}
  hex=${hex//[[:space:]]/}
  printf "$(printf '%s' "$hex" | sed 's/../\\x&/g')" >"$out/seeds/$name"
done <tests/fuzz/seeds.txt

echo "fuzz: $(ls "$out/seeds" | wc -l) seeds, ${seconds} s"
status=0
ORVELIN_FUZZ_SUMMARY=1 "$out/orvelin_api_fuzz" -max_total_time="$seconds" -seed=1 -max_len=1024 \
  -timeout=60 -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$out/findings/" \
  "$out/corpus" "$out/seeds" 2>"$out/fuzz.log" || status=$?
grep -E '^(#[0-9]+ +(INITED|DONE)|Done [0-9]+ runs|stat::)' "$out/fuzz.log" || true
sed -n '/^converter /,$p' "$out/fuzz.log"
if [ "$status" -ne 0 ] || [ -n "$(ls -A "$out/findings")" ]; then
  grep -E -B2 -A30 'contract broken|ERROR: |runtime error' "$out/fuzz.log" | head -80 >&2 || true
  for f in "$out"/findings/*; do
    [ -e "$f" ] && echo "fuzz: finding $f; replay: $out/orvelin_api_fuzz $f" >&2
  done
  echo "fuzz: FAILED (log in $out/fuzz.log)" >&2
  exit 1
fi
echo "fuzz: no finding"
