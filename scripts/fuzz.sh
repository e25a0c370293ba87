#!/usr/bin/env bash
# Fuzzes the scene and template loader (scenes that load are played) and the input-script
# parser (scripts that parse are played on a small level) with libFuzzer.
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]
# SECONDS per target (default 60); TARGET is scene_file or input_script (default both). The
# targets run side by side, each in FUZZ_JOBS processes (libFuzzer's -fork; default: the
# machine's cores shared between the targets). Inputs are at most FUZZ_MAX_LEN bytes (default
# 4096): small inputs run fast and reach as deep (larger seeds, such as the shipped levels, are
# left out). The corpus grows in build/fuzz/corpus/ from run to run; an input that crashes,
# hangs, leaks or allocates without bound is saved under build/fuzz/artifacts/ and the script
# fails. FUZZ_GO_ON=1 keeps a run going past such an input (a long run: every finding is saved,
# and counted at the end). FUZZ_KEEP=1 afterwards merges what the run found into
# tests/fixtures/fuzz/corpus/<target>/, the smallest set of inputs that covers as much.
# FUZZ_BUILD=fuzz-fast runs a build with the undefined-behaviour sanitizer only, for long runs
# (its corpus and findings go to build/fuzz-fast/): without the address sanitizer there is no
# leak check and no limit on one allocation, and an access out of bounds or after a free is
# found only where it crashes. The default build (fuzz) is the one the tests run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
targets=("$@")
((${#targets[@]})) || targets=(scene_file input_script)
cores=$(nproc)
jobs="${FUZZ_JOBS:-$(((cores / ${#targets[@]}) > 0 ? cores / ${#targets[@]} : 1))}"
max_len="${FUZZ_MAX_LEN:-4096}"
preset="${FUZZ_BUILD:-fuzz}"
[[ $preset == fuzz || $preset == fuzz-fast ]] || { echo "fuzz: FUZZ_BUILD must be fuzz or fuzz-fast, not '$preset'" >&2; exit 2; }
[[ $max_len =~ ^[0-9]+$ && $max_len -gt 0 ]] || { echo "fuzz: FUZZ_MAX_LEN must be a number of bytes, not '$max_len'" >&2; exit 2; }
[[ $jobs =~ ^[0-9]+$ && $jobs -gt 0 ]] || { echo "fuzz: FUZZ_JOBS must be a number of processes, not '$jobs'" >&2; exit 2; }
[[ $seconds =~ ^[0-9]+$ ]] || { echo "fuzz: SECONDS must be a whole number, not '$seconds'" >&2; exit 2; }

bash scripts/setup.sh
bash scripts/build.sh "$preset"
build="build/$preset"
fixtures=tests/fixtures/fuzz

# Scene dictionary: the format's own words plus every component type and field name, taken
# from the JSON Schema of the scene format (the tests check that the committed one is current).
dict_dir="$build/dict"
mkdir -p "$dict_dir"
schema=assets/schema/scene.schema.json
{
    for word in objects templates title name id active position rotation scale components children type; do
        printf '"\\"%s\\""\n' "$word"
    done
    printf '"%s"\n' '[0, 0, 0]' '{\"name\":\"a\"}' '\"components\":[{\"type\":' true false null
    grep -o '"[A-Za-z_][A-Za-z0-9_]*"' "$schema" | sort -u | sed 's/"\(.*\)"/"\\"\1\\""/'
} >"$dict_dir/scene_file.dict"
{
    for word in frame dt key down pointer phase x y stick release button held click; do
        printf '"\\"%s\\""\n' "$word"
    done
    printf '"%s"\n' '\"down\"' '\"move\"' '\"up\"' '\"cancel\"' '\"LeftThumbStick\"' '\"ButtonA\"' \
        '\"ButtonB\"' '\"Jugar\"' true false
} >"$dict_dir/input_script.dict"

seed_dirs() {
    case "$1" in
        scene_file)
            for d in assets/scenes assets/templates tests/fixtures/*/scenes tests/fixtures/*/templates; do
                [[ -d $d ]] && echo "$d"
            done
            ;;
        input_script)
            echo "$fixtures/seeds/input_script"
            [[ -d tests/fixtures/determinism ]] && echo tests/fixtures/determinism
            ;;
    esac
    [[ -d $fixtures/regressions/$1 ]] && echo "$fixtures/regressions/$1"
    [[ -d $fixtures/corpus/$1 ]] && echo "$fixtures/corpus/$1"
    return 0
}

# The seeds that fit in $max_len bytes, copied into one folder (a longer one would be cut,
# and a cut JSON file only reaches the parser's first error).
gather_seeds() {
    local target="$1" into="$build/seeds/$1" dir
    rm -rf "$into"
    mkdir -p "$into"
    while read -r dir; do
        find "$dir" -maxdepth 1 -type f -size "-$((max_len + 1))c" -exec cp {} "$into/" \;
    done < <(seed_dirs "$target")
    echo "$into"
}

# The targets run side by side, each in $jobs processes that share one corpus.
fuzz_one() {
    local target="$1" corpus="$build/corpus/$1" artifacts="$build/artifacts/$1" seeds go_on=()
    mkdir -p "$corpus" "$artifacts"
    seeds="$(gather_seeds "$target")"
    [[ ${FUZZ_GO_ON:-0} == 1 ]] && go_on=(-ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
    # Each input gets 10 s and 1 GiB; any single allocation above 512 MiB is a finding too.
    # A smaller quarantine and shorter allocation stacks than the sanitizer's defaults keep the
    # runs fast; a finding is replayed with the full ones (tests/fuzz/regression_test.cpp).
    # A feature counts as rare (for the choice of the input to change next) while it has been
    # seen fewer than 16 times, not 255: libFuzzer looks each rare feature up in a list on
    # every run that hits it, which took a sixth of the time with the longer list, and as many
    # runs reach as much coverage.
    ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=0:quarantine_size_mb=32:malloc_context_size=10" \
        "$build/fuzz_$target" -fork="$jobs" "${go_on[@]}" -max_total_time="$seconds" -timeout=10 \
        -entropic_feature_frequency_threshold=16 \
        -rss_limit_mb=1024 -malloc_limit_mb=512 -max_len="$max_len" -dict="$dict_dir/$target.dict" \
        -artifact_prefix="$artifacts/" -print_final_stats=1 "$corpus" "$seeds" \
        >"$build/$target.log" 2>&1
}

# What a run left in its artifacts folder: inputs that crashed, hung or ran out of memory.
findings() {
    find "$build/artifacts/$1" -type f \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' \
        -o -name 'leak-*' \) -newer "$build/$1.log.start" 2>/dev/null | wc -l
}

# The last progress line of a run: executions, edges ("cov"), corpus, speed, findings.
figures() {
    grep -E '^#[0-9]+' "$build/$1.log" | tail -n 1 || true
}

echo "== fuzz ${targets[*]} for ${seconds} s each, $jobs processes each"
pids=()
for target in "${targets[@]}"; do
    touch "$build/$target.log.start"
    fuzz_one "$target" &
    pids+=($!)
done
failed=()
for i in "${!targets[@]}"; do
    target="${targets[$i]}"
    if wait "${pids[$i]}" && (($(findings "$target") == 0)); then
        echo "-- $target: $(figures "$target")"
    else
        echo "-- $target: $(figures "$target"); $(findings "$target") finding(s)"
        tail -n 40 "$build/$target.log"
        echo "fuzz: $target found a problem; the input is in $build/artifacts/$target/."
        echo "fuzz: keep it as $fixtures/regressions/$target/<what-it-shows>, fix the cause and run the tests."
        failed+=("$target")
    fi
done

if ((${#failed[@]})); then
    echo "fuzz: failed: ${failed[*]}"
    exit 1
fi
echo "fuzz: no problem found in ${targets[*]}"

if [[ ${FUZZ_KEEP:-0} == 1 ]]; then
    for target in "${targets[@]}"; do
        kept="$fixtures/corpus/$target"
        mkdir -p "$kept"
        # The kept inputs and the run's small ones (above 512 bytes they stay out: the kept
        # corpus is small, and the shipped files seed the runs anyway) are merged afresh into
        # the smallest set that covers as much, which then replaces the kept one.
        small="$build/small/$target" merged="$build/merged/$target"
        rm -rf "$small" "$merged"
        mkdir -p "$small" "$merged"
        find "$build/corpus/$target" -type f -size -513c -exec cp {} "$small/" \;
        "$build/fuzz_$target" -merge=1 -max_len="$max_len" "$merged" "$kept" "$small" \
            >"$build/$target.merge.log" 2>&1
        rm -rf "$kept"
        cp -r "$merged" "$kept"
        echo "-- $target: kept $(find "$kept" -type f | wc -l) inputs, $(du -sh --apparent-size "$kept" | cut -f1)"
    done
fi
