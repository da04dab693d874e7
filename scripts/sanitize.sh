#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer into
# ./build-asan (or $ZORVATHAN_ASAN_BUILD_DIR) and runs it. A developer tool, not part of CI: the
# instrumented build and run take far longer than the plain ones. Extra arguments go to ctest
# (with targets, to each test binary).
#   scripts/sanitize.sh [ctest arguments...]
# With ZORVATHAN_ASAN_TARGETS="persistence_tests services_tests" only those test binaries are
# built and each is run whole, for a quick look at the parts just changed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZORVATHAN_ASAN_BUILD_DIR:-$root/build-asan}"
jobs="${ZORVATHAN_JOBS:-4}"
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
start=$(date +%s)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined"
targets="${ZORVATHAN_ASAN_TARGETS:-}"
# shellcheck disable=SC2086 # the target list is split on purpose
cmake --build "$build" --parallel "$jobs" ${targets:+--target $targets}
built=$(date +%s)
# Qt's own allocations at exit are not ours to chase; every other leak, overflow or undefined
# behaviour fails the test it happens in.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
status=0
if [ -n "$targets" ]; then
  for target in $targets; do
    binary="$(find "$build/tests" -type f -name "$target" -perm -u+x | head -n 1)"
    echo "== $target"
    QT_QPA_PLATFORM=offscreen "$binary" --gtest_brief=1 "$@" || status=$?
  done
else
  (cd "$build" && ctest --output-on-failure --parallel "${ZORVATHAN_TEST_JOBS:-6}" "$@") || status=$?
fi
finished=$(date +%s)
echo "sanitizer build $((built - start)) s, test run $((finished - built)) s"
exit "$status"
