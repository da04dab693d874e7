#!/usr/bin/env bash
# Runs the whole built suite N times (default 10), each run in a new random order and without
# retries, then names every test that failed, crashed or timed out, with the runs it did so in.
# Exits non-zero if any did. Build first (scripts/build.sh); arguments after N go to ctest and
# come after the defaults below, so `--parallel 4` or `-R Online` replace or narrow them.
#
#   scripts/soak.sh [N] [ctest arguments...]
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZORVATHAN_BUILD_DIR:-$root/build}"
runs=10
if [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then
  runs="$1"
  shift
fi
if [ "$runs" -lt 1 ]; then
  echo "soak: the number of runs must be at least 1" >&2
  exit 2
fi
if [ ! -f "$build/CTestTestfile.cmake" ]; then
  echo "soak: no built suite in $build (run scripts/build.sh first)" >&2
  exit 2
fi

logs="$(mktemp -d "${TMPDIR:-/tmp}/zorvathan-soak.XXXXXX")"
cd "$build" || exit 2
failures="$logs/failures"
: > "$failures"
for ((run = 1; run <= runs; run++)); do
  seed=$(((RANDOM * 32768 + RANDOM) % 99999 + 1))
  log="$logs/run-$run.log"
  started=$SECONDS
  # --schedule-random shuffles the order of the tests; each test is its own process, and a
  # binary run whole shuffles its tests too with the same seed.
  QT_QPA_PLATFORM=offscreen GTEST_SHUFFLE=1 GTEST_RANDOM_SEED="$seed" \
    ctest --output-on-failure --parallel "$(nproc)" --timeout 600 --schedule-random "$@" \
    > "$log" 2>&1
  status=$?
  # One status line per test: "Test #12: Name [# parameters] ....   Passed", "....***Failed",
  # "....***Timeout", "....***Exception: SegFault", "....***Not Run".
  sed -nE 's/^.*Test +#[0-9]+: ([^ ]+) .*\*\*\*([^0-9]*[A-Za-z]).*$/\1\t\2/p' "$log" |
    while IFS=$'\t' read -r name outcome; do
      printf '%s\t%s\t%s\n' "$name" "$run" "$outcome" >> "$failures"
    done
  summary="$(grep -E '^[0-9]+% tests passed' "$log" | tail -1)"
  if [ -z "$summary" ] && [ "$status" -ne 0 ]; then
    summary="ctest ended with status $status before its summary"
    printf '%s\t%s\t%s\n' "(ctest)" "$run" "no summary, status $status" >> "$failures"
  fi
  echo "run $run/$runs (gtest seed $seed, $((SECONDS - started)) s): ${summary:-no tests ran}"
done

if [ ! -s "$failures" ]; then
  echo "soak: $runs runs, no test failed; logs in $logs"
  exit 0
fi
echo "soak: tests that failed (name: run outcome, ...); logs in $logs"
sort -t$'\t' -k1,1 -k2,2n "$failures" |
  awk -F'\t' '{ runs[$1] = runs[$1] (runs[$1] == "" ? "" : ", ") "run " $2 " " $3 }
              END { for (name in runs) print "  " name ": " runs[name] }' | sort
exit 1
