#!/usr/bin/env bash
# Installs every Debian 12 package the project builds, tests and runs with.
# Does nothing when all of them are already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev
  qt6-websockets-dev qt6-httpserver-dev qt6-multimedia-dev qt6-image-formats-plugins
  libqt6sql6-sqlite qt6-l10n-tools
  qcoro-qt6-dev qtkeychain-qt6-dev
  libavahi-client-dev avahi-daemon dbus iproute2
  nlohmann-json3-dev libicu-dev zlib1g-dev
  libgtest-dev libgmock-dev googletest
  xvfb xauth xdotool imagemagick libx11-dev
  fonts-noto-core gzip
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Refresh the package lists only when they are missing or older than a day.
if [ -z "$(find /var/lib/apt/lists -maxdepth 1 -name '*Packages*' -mmin -1440 2>/dev/null | head -n 1)" ]; then
  "${sudo_cmd[@]}" apt-get update -q
fi
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
