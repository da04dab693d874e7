#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" -DZORVATHAN_TESTS=OFF
build="${ZORVATHAN_BUILD_DIR:-$root/build}"
if [ -x "$build/src/app/zorvathan" ]; then
  exec "$build/src/app/zorvathan" "$@"
fi
echo "The game window is not built yet." >&2
exit 1
