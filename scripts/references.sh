#!/usr/bin/env bash
# Writes the reference pictures of every shipped scene anew (tests/render/references/) and a
# contact sheet of them all (build/release/references-contact-sheet.png) to look at. Run it
# after any change to the look or to a scene, look at the sheet, and commit the pictures.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS="${JOBS:-$(nproc)}" bash scripts/build.sh release
TRINCHERA_WRITE_REFERENCES=1 build/release/tests/test_render --gtest_filter='References.EveryShippedScene*'
ls -l tests/render/references
