#!/usr/bin/env bash
# Builds the fuzz preset (clang 14, libFuzzer + ASan + UBSan) and runs every harness
# of fuzz/ for SECONDS each (default 60), FUZZ_JOBS at a time (default: the cores).
# FUZZ_RUNS=N also stops a harness after N executions; FUZZ_ONLY="levels maps" runs
# only the harnesses named. Prints the executions per
# harness and every finding; exits 1 when there is one.
#
# Each harness keeps its corpus in <out>/corpus/<harness>/ (seeded from
# fuzz/corpus.txt and fuzz/seeds/<harness>/); findings land in
# <out>/findings/<harness>/ and the logs in <out>/logs/. <out> is FUZZ_OUT, by
# default build/fuzz (the programs' folder); a long run may keep its own.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=${FUZZ_JOBS:-$(nproc)}
runs=${FUZZ_RUNS:--1}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${FUZZ_BUILD_JOBS:-$jobs}" >/dev/null

bin=build/fuzz
out=${FUZZ_OUT:-build/fuzz}
harnesses=()
for f in fuzz/*_fuzz.cpp; do
  h=$(basename "$f" _fuzz.cpp)
  if [ -n "${FUZZ_ONLY:-}" ] && [[ " $FUZZ_ONLY " != *" $h "* ]]; then continue; fi
  harnesses+=("$h")
  rm -rf "$out/findings/$h"
  mkdir -p "$out/corpus/$h" "$out/findings/$h" "$out/logs"
  if [ -d "fuzz/seeds/$h" ]; then cp -n fuzz/seeds/"$h"/* "$out/corpus/$h/" 2>/dev/null || true; fi
  while read -r pattern; do
    for file in $pattern; do [ -f "$file" ] && cp -n "$file" "$out/corpus/$h/"; done
  done < <(sed -n "s/^$h:[[:space:]]*//p" fuzz/corpus.txt | tr ' ' '\n' | grep -v '^$' || true)
done

run_one() {
  local h=$1
  # A leak, a sanitizer report, a crash, an uncaught exception or an input slower
  # than 10 s is a finding.
  "$bin/fuzz_$h" -max_total_time="$seconds" -runs="$runs" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$out/findings/$h/" "$out/corpus/$h" \
    >"$out/logs/$h.log" 2>&1 || true
}
export -f run_one
export bin out seconds runs
echo "fuzz: ${#harnesses[@]} harnesses, ${seconds} s each, $jobs at a time"
printf '%s\n' "${harnesses[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}'

found=0
printf '%-16s %14s %10s  %s\n' harness executions corpus findings
for h in "${harnesses[@]}"; do
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/logs/$h.log" | tail -1)
  count=$(find "$out/findings/$h" -type f | wc -l)
  corpus=$(find "$out/corpus/$h" -type f | wc -l)
  if [ -z "$execs" ]; then
    # No final statistics: the harness stopped on a finding (its log says which).
    count=$((count > 0 ? count : 1))
  fi
  [ "$count" -gt 0 ] && found=1
  printf '%-16s %14s %10s  %s\n' "$h" "${execs:-?}" "$corpus" \
    "$([ "$count" -gt 0 ] && echo "$count: $(find "$out/findings/$h" -type f | head -3 | tr '\n' ' ')(see $out/logs/$h.log)" || echo none)"
done
exit "$found"
