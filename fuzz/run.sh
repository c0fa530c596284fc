#!/usr/bin/env bash
# Builds the libFuzzer targets (clang) in build/fuzz and runs each for
# FUZZ_SECONDS (default 60) on a copy of its seed corpus, after replaying the
# saved reproducers of fuzz/regressions/<target>/ once.  Any finding (crash,
# sanitizer report, broken invariant, leak, timeout) is saved in
# build/fuzz/findings/<target>/ and makes this script fail.
#
#   fuzz/run.sh [target...]      default: every target
#   FUZZ_SECONDS=20 fuzz/run.sh  FUZZ_JOBS=4: parallel workers per target
#   FUZZ_RUNS=10000000           run each target that many executions in
#                                all (split over the workers), not for a time
set -uo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)

seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-1}
runs=${FUZZ_RUNS:-}
build="$top/build/fuzz"
all_targets=(fuzz_window_writers fuzz_console_writer fuzz_dispatch fuzz_keys fuzz_dos_path)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")

cmake --preset fuzz >/dev/null || exit 1
if ! cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target "${targets[@]}" \
        >"$build/build.log" 2>&1; then
    tail -40 "$build/build.log"
    exit 1
fi

# Scratch trees of the targets: on a RAM file system when there is one.  The
# name holds no letters, so that an upper-cased path still finds it.
scratch_base=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch_base=/dev/shm
scratch="$scratch_base/daycount-fuzz-$$"
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
trap 'rm -rf "$scratch"' EXIT
export DAYCOUNT_FUZZ_SCRATCH="$scratch"

status=0
for target in "${targets[@]}"; do
    binary="$build/fuzz/$target"
    findings="$build/findings/$target"
    corpus="$build/corpus/$target"
    rm -rf "$findings" && mkdir -p "$findings"
    rm -rf "$corpus" && mkdir -p "$corpus"
    cp "$top"/fuzz/corpus/"$target"/* "$corpus"/ 2>/dev/null

    if compgen -G "$top/fuzz/regressions/$target/*" >/dev/null; then
        if ! "$binary" -runs=1 "$top"/fuzz/regressions/"$target"/* >"$findings/regressions.log" 2>&1; then
            echo "FAIL $target: a saved reproducer fails again (see $findings/regressions.log)"
            status=1
        fi
    fi

    # The targets change their working directory while they run: every
    # path handed to libFuzzer is absolute.
    log="$findings/fuzz.log"
    options=(-print_final_stats=1 -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$findings/")
    if [ -n "$runs" ]; then
        options+=(-runs=$(( (runs + jobs - 1) / jobs )))
    else
        options+=(-max_total_time="$seconds")
    fi
    if [ "$jobs" -gt 1 ]; then
        # Parallel workers share the corpus; each writes fuzz-<n>.log here.
        (cd "$findings" && "$binary" "${options[@]}" -jobs="$jobs" -workers="$jobs" "$corpus" >"$log" 2>&1)
    else
        "$binary" "${options[@]}" "$corpus" >"$log" 2>&1
    fi
    result=$?
    # With workers the main log repeats theirs: count each run once.
    logs=("$log")
    [ "$jobs" -gt 1 ] && logs=("$findings"/fuzz-*.log)
    executed=$(cat "${logs[@]}" | grep -o 'stat::number_of_executed_units: *[0-9]*' |
               awk '{s += $2} END {print s + 0}')
    found=$(find "$findings" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
    if [ "$result" -ne 0 ] || [ "$found" -ne 0 ]; then
        echo "FAIL $target: exit $result, $found finding(s) in $findings (log: $log)"
        grep -m5 -E 'ERROR|invariant broken|runtime error' "$log"
        status=1
    else
        echo "ok   $target: $executed executions, no finding"
    fi
done
exit $status
