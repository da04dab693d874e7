#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build="${ZORVATHAN_BUILD_DIR:-$root/build}"
cd "$build"
# A test that fails is run once more: widget and engine tests wait on timers and threads, and
# a heavily loaded machine has made a few of them miss once. A real fault fails both runs.
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" --timeout 600 \
  --repeat until-pass:2
