#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
# Only the game is built, and the tests are left as configured: turning them off here would
# stay in the build folder's cache and leave a later scripts/test.sh without tests.
"$root/scripts/build.sh" --target zorvathan
build="${ZORVATHAN_BUILD_DIR:-$root/build}"
if [ -x "$build/src/app/zorvathan" ]; then
  exec "$build/src/app/zorvathan" "$@"
fi
echo "The game window is not built yet." >&2
exit 1
