#!/usr/bin/env bash
# The browser game. Builds the site (the page, trinchera.js, .wasm and .data) into one folder,
# build/web/site, and can serve that folder on this machine.
#   bash scripts/web.sh [build]        build the site
#   bash scripts/web.sh serve [PORT]   build it, then serve it at http://127.0.0.1:PORT/ (8080)
# TRINCHERA_WEB_HOST=0.0.0.0 serves it to other devices on the network too (a phone on the
# same Wi-Fi); the default keeps it on this machine.
set -euo pipefail
cd "$(dirname "$0")/.."
command="${1:-build}"
case "$command" in
  build | serve) ;;
  *) echo "usage: bash scripts/web.sh [build | serve [PORT]]" >&2; exit 2 ;;
esac
port="${2:-8080}"
if ! [[ $port =~ ^[0-9]+$ ]] || ((port < 1 || port > 65535)); then
  echo "web: the port must be a number from 1 to 65535, not \"$port\"" >&2
  exit 2
fi

bash scripts/setup.sh
# Debian's emscripten runs its JavaScript optimiser with Node.js, which must find Debian's acorn
# (node-acorn) among Debian's Node.js modules.
node_modules=/usr/share/nodejs
if [[ ! -f $node_modules/acorn/package.json ]]; then
  echo "web: emscripten needs acorn in $node_modules (Debian's node-acorn)" >&2
  exit 1
fi
export NODE_PATH="${node_modules}${NODE_PATH:+:$NODE_PATH}"
jobs="${JOBS:-$(nproc)}"
cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs"

site=build/web/site
for f in trinchera.wasm trinchera.data trinchera.js; do
  printf 'web: %-15s %8d bytes, %8d compressed (gzip -9)\n' "$f" "$(stat -c %s "$site/$f")" \
    "$(gzip -9c "$site/$f" | wc -c)"
done
echo "web: the site is $site/ (copy that folder to any static web host)"

if [[ $command == serve ]]; then
  host="${TRINCHERA_WEB_HOST:-127.0.0.1}"
  echo "web: serving $site/ at http://$host:$port/ (Ctrl-C stops)"
  exec python3 -m http.server --bind "$host" --directory "$site" "$port"
fi
