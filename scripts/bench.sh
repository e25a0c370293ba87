#!/usr/bin/env bash
# Runs the benchmarks, then the same scale workload in Godot 3 on the same machine, and
# prints both costs per frame and their ratio; memory figures; a log-log plot.
#   bash scripts/bench.sh                 everything (Godot up to 10,000 enemies)
#   GODOT_SIZES="100 1000" bash scripts/bench.sh
#   BENCH_FILTER='ScaleFrame' bash scripts/bench.sh   only some of our benchmarks
#   MEMORY_SIZES="1000 10000" bash scripts/bench.sh    memory figures at these enemy counts
#   BUILD_DIR=build/bench bash scripts/bench.sh        another build folder (default build/release:
#                                                      the release preset; any other folder gets
#                                                      the same Release flags, no tests, no window)
# Results go to $BUILD_DIR/bench-results/ (figures.tsv, scale.tsv, memory.txt, targets.txt,
# scale.png).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
# Only the benchmarks need these two: the peer and the plotter.
extra=()
for p in godot3-server gnuplot-nox; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || extra+=("$p")
done
if ((${#extra[@]})); then
    sudo=()
    if [[ $(id -u) -ne 0 ]]; then sudo=(sudo -n); fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq </dev/null
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${extra[@]}" </dev/null
fi

build=${BUILD_DIR:-build/release}
build=${build%/}
if [[ $build == build/release ]]; then
    cmake --preset release >/dev/null
else
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTRINCHERA_BENCHMARKS=ON -DTRINCHERA_TESTS=OFF \
        -DTRINCHERA_DESKTOP=OFF >/dev/null
fi
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target trinchera_bench trinchera
out="$build/bench-results"
mkdir -p "$out"
bench="$build/trinchera_bench"

echo "== our benchmarks"
"$bench" --figures "$out/figures.tsv" ${BENCH_FILTER:+--benchmark_filter="$BENCH_FILTER"} | tee "$out/benchmarks.txt"

echo "== memory"
{
    "$bench" --peak-rss "$build/trinchera" --headless --scene 2 --autoplay --frames 36000 |
        sed -n 's/^peak_rss_bytes=/level1 headless run peak_rss_bytes=/p'
    for n in ${MEMORY_SIZES:-100 1000 10000 100000}; do "$bench" --memory "$n"; done
} | tee "$out/memory.txt"

echo "== Godot 3 peer"
: >"$out/godot.tsv"
for n in ${GODOT_SIZES:-100 300 1000 3000 10000}; do
    frames=300
    ((n >= 3000)) && frames=120
    line=$(TRINCHERA_N="$n" TRINCHERA_FRAMES="$frames" godot3-server --path bench/godot -s scale.gd \
        --fixed-fps 60 2>/dev/null | grep '^godot ' || true)
    echo "${line:-godot enemies=$n failed}"
    ms=$(sed -n 's/.*ms_per_frame=\([0-9.]*\).*/\1/p' <<<"$line")
    [[ -n $ms ]] && printf '%s\t%s\n' "$n" "$ms" >>"$out/godot.tsv"
done

# N, our ms per frame, Godot's (or -), Godot's over ours.
awk -F'\t' '
    NR == FNR { godot[$1] = $2; next }
    $1 ~ /^ScaleFrame\// { split($1, p, "/"); ours[p[2]] = $2 * 1000; order[++k] = p[2] }
    END {
        print "enemies\tours_ms\tgodot_ms\tratio"
        for (i = 1; i <= k; i++) {
            n = order[i]
            if (n in godot) printf "%s\t%.4f\t%.3f\t%.1f\n", n, ours[n], godot[n], godot[n] / ours[n]
            else printf "%s\t%.4f\t-\t-\n", n, ours[n]
        }
    }' "$out/godot.tsv" "$out/figures.tsv" >"$out/scale.tsv"
echo "== cost per frame: ours, Godot 3, and how many times faster ours is"
column -t "$out/scale.tsv"
grep '^exponent/' "$out/figures.tsv" | sed 's#^exponent/#growth exponent #' || true

# N, the collision step's ms, the all-pairs reference's ms, how many times faster the step is.
awk -F'\t' '
    $1 ~ /^CollisionStep\// { split($1, p, "/"); step[p[2]] = $2 * 1000; order[++k] = p[2] }
    $1 ~ /^CollisionBruteForce\// { split($1, p, "/"); brute[p[2]] = $2 * 1000 }
    END {
        print "enemies\tstep_ms\tall_pairs_ms\tratio"
        for (i = 1; i <= k; i++) {
            n = order[i]
            if (n in brute) printf "%s\t%.4f\t%.3f\t%.1f\n", n, step[n], brute[n], brute[n] / step[n]
            else printf "%s\t%.4f\t-\t-\n", n, step[n]
        }
    }' "$out/figures.tsv" >"$out/collision.tsv"
echo "== collision step against the all-pairs reference"
column -t "$out/collision.tsv"

echo "== targets"
# Every target against its figure from this run.
awk -F'\t' '
    FILENAME ~ /figures/ && $1 ~ /^Level1Frame/ { level1 = $2 * 1000 }
    FILENAME ~ /figures/ && $1 == "ScaleFrame/10000" { scale10k = $2 * 1000 }
    FILENAME ~ /figures/ && $1 == "exponent/ScaleFrame" { exponent = $2 }
    FILENAME ~ /scale/ && $1 == "10000" && $4 != "-" { ratio = $4 }
    FILENAME ~ /memory/ && /^level1 headless run/ { split($0, m, "peak_rss_bytes="); rss = m[2] / 1048576 }
    FILENAME ~ /memory/ && /enemies=100000 / { split($0, m, "bytes_per_enemy="); split(m[2], b, " "); per = b[1] }
    function line(what, value, unit, goal, met) {
        if (value == "") printf "%-48s %12s   %-16s not measured\n", what, "-", goal
        else printf "%-48s %12.4g %-4s %-16s %s\n", what, value, unit, goal, met ? "met" : "MISSED"
    }
    END {
        line("level 1 frame logic, share of 16.67 ms", level1 == "" ? "" : 100 * level1 / (1000 / 60), "%", "< 1", level1 != "" && 100 * level1 / (1000 / 60) < 1)
        line("10,000 enemies with their shots, per frame", scale10k, "ms", "< 4", scale10k != "" && scale10k < 4)
        line("growth exponent, 1,000 to 100,000 enemies", exponent, "", "<= 1.15", exponent != "" && exponent <= 1.15)
        line("times faster than Godot 3 at 10,000", ratio, "x", ">= 10", ratio != "" && ratio >= 10)
        line("headless level-1 run, peak RSS", rss, "MiB", "< 64", rss != "" && rss < 64)
        line("heap per active enemy at 100,000", per, "B", "<= 2048", per != "" && per <= 2048)
    }' "$out/figures.tsv" "$out/scale.tsv" "$out/memory.txt" | tee "$out/targets.txt"

gnuplot <<EOF
set terminal pngcairo size 900,600
set output "$out/scale.png"
set title "Scale workload: cost of one frame against active enemies (with their shots)"
set xlabel "active enemies"
set ylabel "milliseconds per frame"
set logscale xy
set grid
set key top left
set datafile missing "-"
plot "$out/scale.tsv" using 1:2 skip 1 with linespoints lw 2 title "Trinchera", \
     "$out/scale.tsv" using 1:3 skip 1 with linespoints lw 2 title "Godot 3 (GDScript, godot3-server)", \
     4 with lines dashtype 2 title "4 ms"
EOF
echo "bench: results in $out/ (plot: $out/scale.png)"
