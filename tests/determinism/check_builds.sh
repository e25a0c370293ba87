#!/usr/bin/env bash
# Records a game of level 1 (the autoplay plays it) with the release build, replays the
# recording with the release, debug and sanitizer builds of the same sources, and checks that
# the per-frame state hashes agree, frame by frame.
#   bash tests/determinism/check_builds.sh [FRAMES]      (default 3000)
# Builds the game in the three presets first (only what changed is rebuilt). With
# BUILD_DIRS="dir ..." it uses those build folders' programs instead, as they are (the first
# one records).
set -euo pipefail
cd "$(dirname "$0")/../.."
frames="${1:-3000}"
if [[ -n ${BUILD_DIRS:-} ]]; then
    read -r -a dirs <<<"$BUILD_DIRS"
else
    dirs=()
    jobs="${JOBS:-$(nproc)}"
    for p in release debug asan; do
        cmake --preset "$p" >/dev/null
        cmake --build --preset "$p" -j "$jobs" --target trinchera >/dev/null
        dirs+=("build/$p")
    done
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
"${dirs[0]}"/trinchera --headless --scene 2 --autoplay --frames "$frames" --record "$work/game.jsonl" \
    --trace "$work/recorded.trace" >/dev/null 2>"$work/record.err" || { cat "$work/record.err"; exit 1; }

hashes() { awk '{ i = index($0, "\"hash\":\""); print (i ? substr($0, i + 8, 16) : "none") }' "$1"; }
hashes "$work/recorded.trace" >"$work/recorded.hashes"
status=0
for d in "${dirs[@]}"; do
    p=$(basename "$d")
    "$d"/trinchera --headless --scene 2 --frames "$frames" --input "$work/game.jsonl" \
        --trace "$work/$p.trace" >/dev/null
    hashes "$work/$p.trace" >"$work/$p.hashes"
    if cmp -s "$work/recorded.hashes" "$work/$p.hashes"; then
        echo "determinism: $p replays $(wc -l <"$work/$p.hashes") frames with the recorded hashes"
    else
        first=$(cmp "$work/recorded.hashes" "$work/$p.hashes" 2>&1 | head -1)
        line=$(diff <(cat -n "$work/recorded.hashes") <(cat -n "$work/$p.hashes") | awk 'NR == 2 { print $2 }')
        echo "determinism: $p differs from the recording from frame ${line:-?} ($first)"
        status=1
    fi
done
exit $status
