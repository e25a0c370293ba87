#!/usr/bin/env bash
# Sets up, builds and plays. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh release >/dev/null
# No window backend yet: play the start menu headless for five seconds and say what happened.
exec build/release/trinchera --headless --frames 300 "$@"
