#!/usr/bin/env bash
# The soak run: level 1 over and over through the menus for a million frames (or FRAMES),
# then peak memory, objects after every load and the log are checked.
#   bash scripts/soak.sh [FRAMES]
set -euo pipefail
cd "$(dirname "$0")/.."
frames="${1:-1000000}"
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "${JOBS:-$(nproc)}" --target test_soak trinchera
TRINCHERA_SOAK_FRAMES="$frames" build/release/tests/test_soak --gtest_filter='Soak.*'
