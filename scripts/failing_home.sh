#!/usr/bin/env bash
# Builds a home folder in which the game meets a failing condition, so that anyone can start the
# game on it (HOME=<home>) and see what it does. Mounting needs root.
#   scripts/failing_home.sh big-journal <home> [MB]  a journal file of MB megabytes (200)
#   scripts/failing_home.sh full-config <home>       a config folder on a tiny file system that
#                                                    is full, the tutorial not seen yet
#   scripts/failing_home.sh read-only-config <home>  a config folder mounted read-only, with the
#                                                    tutorial seen and sound on
#   scripts/failing_home.sh huge-clipboard <file> [MB] a text of MB megabytes (100) to put on
#                                                    the clipboard (xclip -selection clipboard)
#   scripts/failing_home.sh clean <home>             unmounts what the cases above mounted
set -euo pipefail
case_name="${1:?case}"
home="${2:?home folder}"
config="$home/.config/zorvathan"
data="$home/.local/share/zorvathan"

case "$case_name" in
  big-journal)
    megabytes="${3:-200}"
    mkdir -p "$data"
    # Lines as the journal writes them, repeated up to the size asked for.
    yes "240101-120000 E1005 saved games database: database disk image is malformed" |
      head -c "$((megabytes * 1024 * 1024))" > "$data/app_log.txt" || [ "${PIPESTATUS[1]}" = 0 ]
    ;;
  full-config)
    mkdir -p "$config"
    mount -t tmpfs -o size=16k,mode=0755 zorvathan-full-config "$config"
    # Fill every block; writing stops with "No space left on device".
    dd if=/dev/zero of="$config/filler" bs=1k 2> /dev/null || true
    ;;
  read-only-config)
    mkdir -p "$config"
    mount -t tmpfs -o size=64k,mode=0755 zorvathan-read-only-config "$config"
    printf '{\n  "hasSeenOnboarding": true,\n  "lastSeenWhatsNewVersion": "1.3.1",\n  "soundEnabled": true\n}\n' \
      > "$config/preferences.json"
    mount -o remount,ro "$config"
    ;;
  huge-clipboard)
    megabytes="${3:-100}"
    yes "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6" | head -c "$((megabytes * 1024 * 1024))" > "$home" ||
      [ "${PIPESTATUS[1]}" = 0 ]
    ;;
  clean)
    if mountpoint -q "$config"; then umount "$config"; fi
    ;;
  *)
    echo "unknown case: $case_name" >&2
    exit 2
    ;;
esac
