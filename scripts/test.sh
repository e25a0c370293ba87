#!/usr/bin/env bash
# Sets up, checks every C++ source is formatted (scripts/format.sh), builds and runs every
# test: the release and the sanitizer builds' test programs,
# the same recorded game replayed by the release, debug and sanitizer builds, a minute of
# fuzzing of the scene-file loader and the input-script parser, and the browser game (its size,
# the same hashes under Node.js as natively, and a phone's touch screen in headless Chromium).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
echo "== source format"
bash scripts/format.sh --check
for preset in release asan; do
  echo "== $preset build"
  bash scripts/build.sh "$preset"
  echo "== $preset tests"
  ctest --preset "$preset"
done
echo "== determinism across builds"
bash tests/determinism/check_builds.sh
echo "== fuzzing"
bash scripts/fuzz.sh 60
echo "== browser game"
bash tests/web/run.sh
