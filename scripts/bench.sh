#!/usr/bin/env bash
# Runs the benchmarks (each the median of several repetitions), the same workloads built for
# WebAssembly under Node.js, then the same scale workload in Godot 3 on the same machine, and
# prints the costs per frame and their ratios; memory figures; a log-log plot. The machine's
# processors, cache sizes and load average come first: the figures depend on them.
#   bash scripts/bench.sh                 everything (Godot up to 10,000 enemies)
#   BENCH_REPETITIONS=9 bash scripts/bench.sh          repetitions of each benchmark (5)
#   WASM=0 bash scripts/bench.sh                       without the WebAssembly comparison
#   GODOT_SIZES="100 1000" bash scripts/bench.sh       enemy counts of both Godot peers
#   GODOT_NODES_MAX=3000 bash scripts/bench.sh         the node-per-object peer only up to this many
#   BENCH_FILTER='ScaleFrame' bash scripts/bench.sh   only some of our benchmarks
#   MEMORY_SIZES="1000 10000" bash scripts/bench.sh    memory figures at these enemy counts
#   BUILD_DIR=build/bench bash scripts/bench.sh        another build folder (default build/release:
#                                                      the release preset; any other folder gets
#                                                      the same Release flags, no tests, no window)
# Results go to $BUILD_DIR/bench-results/ (machine.txt, figures.tsv, scale.tsv, collision.tsv,
# wasm.tsv, memory.txt, targets.txt, scale.png).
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
    # The program keeps its window libraries: its level-1 memory figure is the real program's.
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTRINCHERA_BENCHMARKS=ON -DTRINCHERA_TESTS=OFF >/dev/null
fi
jobs="${JOBS:-$(nproc)}"
cmake --build "$build" -j "$jobs" --target trinchera_bench trinchera
out="$build/bench-results"
mkdir -p "$out"
bench="$build/trinchera_bench"

echo "== machine"
# Cache sizes as the kernel reports them for the first processor (shared ones count once).
caches() {
    local d=/sys/devices/system/cpu/cpu0/cache line=""
    for i in "$d"/index*; do
        [[ -r $i/size ]] || continue
        local type
        type=$(cat "$i/type")
        [[ $type == Instruction ]] && continue
        line+="L$(cat "$i/level")${type:0:1} $(cat "$i/size") (shared by cpus $(cat "$i/shared_cpu_list")); "
    done
    echo "${line%; }"
}
{
    echo "processors: $(nproc), model: $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)"
    echo "caches: $(caches)"
    echo "compiler: $(c++ --version | head -1); kernel: $(uname -r)"
    echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
} | tee "$out/machine.txt"

echo "== our benchmarks (median of ${BENCH_REPETITIONS:-5} repetitions each)"
"$bench" --figures "$out/figures.tsv" ${BENCH_FILTER:+--benchmark_filter="$BENCH_FILTER"} \
    --benchmark_repetitions="${BENCH_REPETITIONS:-5}" --benchmark_min_time="${BENCH_MIN_TIME:-0.2}" \
    --benchmark_display_aggregates_only=true | tee "$out/benchmarks.txt"

# The same workloads natively and as WebAssembly under Node.js, one workload at a time, the two
# sides taking turns (native, WebAssembly, WORKLOAD_ROUNDS times), so that a change in the
# machine's load meets both alike. Each process first plays its workload untimed for
# WORKLOAD_WARM_UP seconds: Node.js, like a browser, first runs a quickly made translation of the
# WebAssembly and makes the fast code of a function only once it has run a while, and a phone
# plays for minutes; the native side warms up the same way. Each side's figure is the median of
# its rounds' medians (the fastest round's is kept beside it); the same state hashes say both
# ran the same game, and the ratio is what the browser costs.
echo "== WebAssembly under Node.js against native"
printf 'workload\tnative_ms\twasm_ms\twasm_over_native\tsame_hash\tnative_best_ms\twasm_best_ms\tbest_over_best\n' >"$out/wasm.tsv"
if [[ ${WASM:-1} != 0 ]]; then
    export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
    cmake --preset web >/dev/null
    cmake --build build/web -j "$jobs" --target trinchera_workload
    node --version | sed 's/^/Node.js /' | tee -a "$out/machine.txt"
    reps="${WORKLOAD_REPETITIONS:-5}"
    rounds="${WORKLOAD_ROUNDS:-3}"
    warm="${WORKLOAD_WARM_UP:-3}"
    pin=()
    if [[ -n ${WORKLOAD_CPU:-} ]]; then pin=(taskset -c "$WORKLOAD_CPU"); fi
    : >"$out/workload-native.txt"
    : >"$out/workload-wasm.txt"
    for workload in level1 scale/1000 scale/10000; do
        for ((round = 1; round <= rounds; round++)); do
            echo "$workload, round $round of $rounds"
            args=(--only "$workload" --repetitions "$reps" --warm-up "$warm")
            "${pin[@]}" "$bench" --workload "${args[@]}" | tee -a "$out/workload-native.txt"
            "${pin[@]}" node build/web/trinchera_workload.js "${args[@]}" | tee -a "$out/workload-wasm.txt"
        done
    done
    awk '
        function field(line, key,   m) { return match(line, key "=[^ ]*") ? substr(line, RSTART + length(key) + 1, RLENGTH - length(key) - 1) : "" }
        function median(side, n,   c, i, j, v, t) {
            c = count[side, n]
            for (i = 1; i <= c; i++) v[i] = ms[side, n, i] + 0
            for (i = 2; i <= c; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
            return c % 2 ? v[(c + 1) / 2] : (v[c / 2] + v[c / 2 + 1]) / 2
        }
        function best(side, n,   i, b) {
            b = ms[side, n, 1] + 0
            for (i = 2; i <= count[side, n]; i++) if (ms[side, n, i] + 0 < b) b = ms[side, n, i] + 0
            return b
        }
        FNR == 1 { side++ }
        /^workload / {
            n = field($0, "name")
            ms[side, n, ++count[side, n]] = field($0, "ms_per_frame")
            h = field($0, "hash")
            if ((side, n) in hash && hash[side, n] != h) hash[side, n] = "differs between rounds"
            else hash[side, n] = h
            if (side == 1 && count[1, n] == 1) order[++k] = n
        }
        END {
            for (i = 1; i <= k; i++) {
                n = order[i]
                if (!((2, n) in count)) { printf "%s\t%.6g\t-\t-\t-\t%.6g\t-\t-\n", n, median(1, n), best(1, n); continue }
                a = median(1, n); b = median(2, n)
                printf "%s\t%.6g\t%.6g\t%.2f\t%s\t%.6g\t%.6g\t%.2f\n", n, a, b, b / a,
                    hash[1, n] == hash[2, n] ? "yes" : "NO", best(1, n), best(2, n), best(2, n) / best(1, n)
            }
        }' "$out/workload-native.txt" "$out/workload-wasm.txt" >>"$out/wasm.tsv"
fi
column -t "$out/wasm.tsv"

echo "== memory"
{
    window="without window libraries"
    ldd "$build/trinchera" | grep -q libSDL2 && window="with its window libraries linked"
    "$bench" --peak-rss "$build/trinchera" --headless --scene 2 --autoplay --frames 36000 |
        sed -n "s/^peak_rss_bytes=/level1 headless run ($window) peak_rss_bytes=/p"
    for n in ${MEMORY_SIZES:-100 1000 10000 100000}; do "$bench" --memory "$n"; done
} | tee "$out/memory.txt"

echo "== Godot 3 peers"
# Two ways of writing the same level in Godot 3: a node and a script per enemy and per shot
# (scale.gd), and one manager over arrays with pooled shots on the physics server (scale_fast.gd).
: >"$out/godot.tsv"
for n in ${GODOT_SIZES:-100 300 1000 3000 10000}; do
    frames=300
    ((n >= 3000)) && frames=120
    for peer in scale scale_fast; do
        if [[ $peer == scale && -n ${GODOT_NODES_MAX:-} ]] && ((n > GODOT_NODES_MAX)); then
            echo "godot scale enemies=$n not run (GODOT_NODES_MAX=$GODOT_NODES_MAX)"
            continue
        fi
        line=$(TRINCHERA_N="$n" TRINCHERA_FRAMES="$frames" godot3-server --path bench/godot -s "$peer.gd" \
            --fixed-fps 60 2>/dev/null | grep '^godot' || true)
        echo "${line:-godot $peer enemies=$n failed}"
        ms=$(sed -n 's/.*ms_per_frame=\([0-9.]*\).*/\1/p' <<<"$line")
        [[ -n $ms ]] && printf '%s\t%s\t%s\n' "$peer" "$n" "$ms" >>"$out/godot.tsv"
    done
done

# N, our ms per frame, the streaming floor's, ours over the floor, then for each Godot peer its
# ms per frame and how many times ours is faster (or -).
awk -F'\t' '
    NR == FNR { godot[$1, $2] = $3; next }
    $1 ~ /^ScaleFrame\// { split($1, p, "/"); ours[p[2]] = $2 * 1000; order[++k] = p[2] }
    $1 ~ /^StreamingFloor\// { split($1, p, "/"); floor_ms[p[2]] = $2 * 1000 }
    function peer(name, n) { return ((name, n) in godot) ? sprintf("%.3f\t%.1f", godot[name, n], godot[name, n] / ours[n]) : "-\t-" }
    END {
        print "enemies\tours_ms\tfloor_ms\tours_over_floor\tgodot_nodes_ms\tnodes_over_ours\tgodot_manager_ms\tmanager_over_ours"
        for (i = 1; i <= k; i++) {
            n = order[i]
            f = (n in floor_ms) ? sprintf("%.4f\t%.2f", floor_ms[n], ours[n] / floor_ms[n]) : "-\t-"
            printf "%s\t%.4f\t%s\t%s\t%s\n", n, ours[n], f, peer("scale", n), peer("scale_fast", n)
        }
    }' "$out/godot.tsv" "$out/figures.tsv" >"$out/scale.tsv"
echo "== cost per frame: ours, the streaming floor, Godot 3, and the ratios"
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
# Every target against its figure from this run. Where the machine changes a figure, the target
# is a ratio of two figures of this run; absolute times follow as information.
awk -F'\t' '
    FILENAME ~ /figures/ && $1 ~ /^Level1Frame/ { level1 = $2 * 1000 }
    FILENAME ~ /figures/ && $1 == "ScaleFrame/10000" { scale10k = $2 * 1000 }
    FILENAME ~ /figures/ && $1 == "exponent/ScaleFrame" { exponent = $2 }
    FILENAME ~ /scale/ && $1 == "10000" { if ($4 != "-") floor_ratio = $4; if ($6 != "-") ratio = $6; if ($8 != "-") fast_ratio = $8 }
    FILENAME ~ /collision/ && $1 == "10000" && $4 != "-" { pairs_ratio = $4 }
    FILENAME ~ /wasm/ && FNR > 1 && $4 != "-" { wasm_name[++wasm_count] = $1; wasm_ratio[wasm_count] = $4; if ($5 != "yes") wasm_hash_bad = 1; wasm_seen = 1 }
    FILENAME ~ /memory/ && /^level1 headless run/ { split($0, m, "peak_rss_bytes="); rss = m[2] / 1048576 }
    FILENAME ~ /memory/ && /enemies=100000 / { split($0, m, "bytes_per_enemy="); split(m[2], b, " "); per = b[1] }
    function line(what, value, unit, goal, met) {
        if (value == "") printf "%-58s %12s   %-16s not measured\n", what, "-", goal
        else printf "%-58s %12.4g %-4s %-16s %s\n", what, value, unit, goal, met
    }
    function target(what, value, unit, goal, ok) { line(what, value, unit, goal, value == "" ? "" : ok ? "met" : "MISSED") }
    END {
        target("level 1 frame logic, share of 16.67 ms", level1 == "" ? "" : 100 * level1 / (1000 / 60), "%", "< 1", 100 * level1 / (1000 / 60) < 1)
        target("10,000 enemies: frame over the streaming floor", floor_ratio, "x", "<= 3", floor_ratio <= 3)
        target("10,000 enemies: all pairs over the collision step", pairs_ratio, "x", ">= 100", pairs_ratio >= 100)
        target("growth exponent, 1,000 to 100,000 enemies", exponent, "", "<= 1.05", exponent <= 1.05)
        target("times faster than Godot 3 at 10,000 (node per object)", ratio, "x", ">= 10", ratio >= 10)
        target("times faster than Godot 3 at 10,000 (one manager)", fast_ratio, "x", ">= 10", fast_ratio >= 10)
        for (i = 1; i <= wasm_count; i++)
            line("WebAssembly under Node.js over native, " wasm_name[i], wasm_ratio[i], "x", "<= 1.5",
                 wasm_ratio[i] <= 1.5 ? "met" : sprintf("MISSED by %.0f%%", 100 * (wasm_ratio[i] / 1.5 - 1)))
        if (!wasm_count) target("WebAssembly under Node.js over native", "", "x", "<= 1.5", 0)
        if (wasm_seen) line("WebAssembly and native state hashes", wasm_hash_bad ? 0 : 1, "", "equal", wasm_hash_bad ? "MISSED" : "met")
        target("headless level-1 run, peak RSS", rss, "MiB", "< 64", rss < 64)
        target("heap per active enemy at 100,000", per, "B", "<= 2048", per <= 2048)
        line("(information) 10,000 enemies with their shots, per frame", scale10k, "ms", "", "")
    }' "$out/figures.tsv" "$out/scale.tsv" "$out/collision.tsv" "$out/wasm.tsv" "$out/memory.txt" | tee "$out/targets.txt"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$out/machine.txt"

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
     "$out/scale.tsv" using 1:3 skip 1 with linespoints lw 1 dashtype 3 title "streaming floor (2 KiB per enemy)", \
     "$out/scale.tsv" using 1:5 skip 1 with linespoints lw 2 title "Godot 3, a node per object", \
     "$out/scale.tsv" using 1:7 skip 1 with linespoints lw 2 title "Godot 3, one manager over arrays"
EOF
echo "bench: results in $out/ (plot: $out/scale.png)"
