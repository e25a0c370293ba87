#!/usr/bin/env bash
# Sets up, builds and plays: a window where there is a display, else the headless autoplay
# demo from the start menu to the win. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
mkdir -p build
if ! bash scripts/build.sh release >build/play-build.log 2>&1; then
  cat build/play-build.log >&2
  exit 1
fi
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  exec build/release/trinchera "$@"
fi
exec build/release/trinchera --headless --autoplay "$@"
