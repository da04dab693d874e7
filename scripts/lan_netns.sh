#!/usr/bin/env bash
# Runs one command inside a network namespace of its own, with a private system bus and an
# Avahi daemon that serve only that namespace: real mDNS without a packet reaching the machine's
# network. The namespace has loopback and one veth pair (multicast on), and everything is torn
# down afterwards. Exits 77 (skipped) with the reason printed where network namespaces or the
# daemons are not available. Needs root.
# Usage: scripts/lan_netns.sh COMMAND [ARGS...]
set -euo pipefail

skip() {
  echo "SKIPPED: $*"
  exit 77
}

[ "$#" -ge 1 ] || { echo "usage: $0 COMMAND [ARGS...]"; exit 2; }
[ "$(id -u)" -eq 0 ] || skip "creating a network namespace needs root"
for tool in ip dbus-daemon dbus-send avahi-daemon; do
  command -v "$tool" > /dev/null || skip "$tool is not installed"
done

name="zvlan$$"
work="$(mktemp -d)"
chmod 755 "$work"
bus="$work/system_bus_socket"
bus_pid=""
avahi_pid=""

cleanup() {
  [ -n "$avahi_pid" ] && kill "$avahi_pid" 2> /dev/null || true
  [ -n "$bus_pid" ] && kill "$bus_pid" 2> /dev/null || true
  sleep 0.2
  ip netns del "$name" 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

ip netns add "$name" 2> /dev/null || skip "network namespaces are not available here"
in_ns() { ip netns exec "$name" "$@"; }
in_ns ip link set lo up
in_ns ip link add zv0 type veth peer name zv1 2> /dev/null || skip "veth links are not available here"
in_ns ip link set zv0 multicast on
in_ns ip link set zv1 multicast on
in_ns ip link set zv0 up
in_ns ip link set zv1 up
in_ns ip addr add 10.231.0.1/24 dev zv0

# A system bus of the namespace's own: the stock configuration without its pid file, listening on
# a socket in the work folder, with the stock policies (Avahi's among them) by absolute path.
sed -e '/<pidfile>/d' \
    -e "s|<listen>.*</listen>|<listen>unix:path=$bus</listen>|" \
    -e 's|<includedir>system.d</includedir>|<includedir>/usr/share/dbus-1/system.d</includedir>|' \
    -e 's|<includedir>/etc/dbus-1/system.d</includedir>||' \
    /usr/share/dbus-1/system.conf > "$work/bus.conf"
bus_pid="$(in_ns dbus-daemon --config-file="$work/bus.conf" --fork --print-pid)" ||
  skip "the private system bus did not start"
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$bus"

cat > "$work/avahi.conf" << CONF
[server]
allow-interfaces=zv0
use-ipv4=yes
use-ipv6=no
enable-dbus=yes
[wide-area]
enable-wide-area=no
[publish]
publish-workstation=no
publish-hinfo=no
CONF
# The daemon's pid file and socket go to a folder of this namespace's own mount namespace, so that
# runs side by side do not see each other's daemon.
in_ns sh -c "mkdir -p /run/avahi-daemon && mount -t tmpfs tmpfs /run/avahi-daemon && exec avahi-daemon -f '$work/avahi.conf' --no-chroot --no-rlimits" \
  > "$work/avahi.log" 2>&1 &
avahi_pid=$!

ready=""
for _ in $(seq 100); do
  if dbus-send --system --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
       org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Avahi 2> /dev/null |
       grep -q "boolean true"; then
    ready=1
    break
  fi
  kill -0 "$avahi_pid" 2> /dev/null || break
  sleep 0.1
done
[ -n "$ready" ] || { cat "$work/avahi.log"; skip "the Avahi daemon did not start in the namespace"; }

set +e
in_ns env ZORVATHAN_LAN_NETNS=1 "$@"
status=$?
set -e
exit "$status"
