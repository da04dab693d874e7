#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
# CI builds the Check type (light optimisation, no debug information) and leaves out the artwork
# tools, which no test needs: about half the compile time of a RelWithDebInfo build. The tests
# are turned on by name, whatever an earlier configuration of the build folder left in its cache.
if [ "${CI:-}" = "true" ]; then
  "$root/scripts/build.sh" -DZORVATHAN_TESTS=ON -DCMAKE_BUILD_TYPE=Check -DZORVATHAN_TOOLS=OFF
else
  "$root/scripts/build.sh" -DZORVATHAN_TESTS=ON
fi
build="${ZORVATHAN_BUILD_DIR:-$root/build}"
cd "$build"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
# A test that fails is run once more: widget and engine tests wait on timers and threads, and
# a heavily loaded machine has made a few of them miss once. A real fault fails both runs, and
# a test that needed its second run is named below ctest's summary, not hidden. A run that
# finds no test at all fails.
status=0
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" --timeout 600 \
  --no-tests=error --repeat until-pass:2 2>&1 | tee "$log" || status=$?
# ctest prints one status line per run of a test: "Test #12: Name ....***Failed", then "Passed".
retried="$(sed -nE 's/^.*Test +#[0-9]+: ([^ ]+) [ .]*(\*\*\*)?([A-Za-z]+).*$/\1 \3/p' "$log" |
  awk '{ last[$1] = $2; if ($2 != "Passed") failed[$1] = 1 }
       END { for (name in failed) if (last[name] == "Passed") print name }' | sort | tr '\n' ' ')"
if [ -n "$retried" ]; then
  echo "passed on retry: ${retried% }"
fi
exit "$status"
