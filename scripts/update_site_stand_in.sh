#!/usr/bin/env bash
# Runs a command (the game) where the product site is a local stand-in that answers the update
# manifest with the given file: a network and mount namespace of its own, in which the site's
# name points at 127.0.0.1, a throw-away certificate authority is trusted and a small HTTPS
# server answers /assets/build/latest.json. Nothing leaves the machine. Needs root.
#   scripts/update_site_stand_in.sh <manifest.json> <command> [arguments...]
# Example, a version followed by 58 KB of text:
#   printf '{"version":"99.0.0+%s"}' "$(head -c 59392 /dev/zero | tr '\0' A)" > /tmp/m.json
#   scripts/update_site_stand_in.sh /tmp/m.json env HOME=/tmp/h build/src/app/zorvathan
set -euo pipefail
if [ "${1:-}" != "--inside" ]; then
  manifest="$(realpath "${1:?manifest file}")"
  shift
  exec unshare --net --mount -- "$0" --inside "$manifest" "$@"
fi
shift
manifest="$1"
shift
site="zorvathan.app"
work="$(mktemp -d)"
trap 'kill "${server:-}" 2> /dev/null || true; rm -rf "$work"' EXIT

ip link set lo up
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=stand-in CA" \
  -keyout "$work/ca.key" -out "$work/ca.pem" 2> /dev/null
openssl req -newkey rsa:2048 -nodes -subj "/CN=$site" -keyout "$work/site.key" \
  -out "$work/site.csr" 2> /dev/null
printf 'subjectAltName=DNS:%s\n' "$site" > "$work/ext"
openssl x509 -req -in "$work/site.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" \
  -CAcreateserial -days 1 -extfile "$work/ext" -out "$work/site.pem" 2> /dev/null

# The stand-in authority is trusted and the site's name is local, in this namespace only.
mkdir "$work/certs"
cp -a /etc/ssl/certs/. "$work/certs/"
cp "$work/ca.pem" "$work/certs/stand-in-ca.pem"
ln -s stand-in-ca.pem "$work/certs/$(openssl x509 -hash -noout -in "$work/ca.pem").0"
cat "$work/ca.pem" >> "$work/certs/ca-certificates.crt"
mount --bind "$work/certs" /etc/ssl/certs
{ cat /etc/hosts; echo "127.0.0.1 $site"; } > "$work/hosts"
mount --bind "$work/hosts" /etc/hosts

mkdir -p "$work/www/assets/build"
cp "$manifest" "$work/www/assets/build/latest.json"
python3 - "$work" <<'PY' &
import http.server, ssl, sys, functools
work = sys.argv[1]
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=work + "/www")
server = http.server.HTTPServer(("127.0.0.1", 443), handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(work + "/site.pem", work + "/site.key")
server.socket = context.wrap_socket(server.socket, server_side=True)
server.serve_forever()
PY
server=$!
sleep 1
"$@"
