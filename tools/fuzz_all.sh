#!/bin/bash
# Runs the libFuzzer build of fuzz targets, each for a while on a scratch copy of its stored corpus, two at a time,
# and prints a table: target, seconds, inputs run, inputs a second, result. A finding leaves its input (crash-*,
# leak-*, timeout-*, oom-*) in build/fuzz-scratch/<target>/findings/ and the fuzzer's report in its log.txt.
#   tools/fuzz_all.sh [-s seconds] [-j parallel] [target...]     (after building the fuzz preset; all targets
#                                                                 when none is named; 180 s, 2 at a time)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=180
parallel=2
while getopts "s:j:" option; do
    case $option in
    s) seconds=$OPTARG ;;
    j) parallel=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
if [ $# -eq 0 ]; then
    set -- $(cd "$root/tests/fuzz" && ls *.cpp | sed 's/\.cpp$//' | grep -vx replay_main)
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export SDL_AUDIODRIVER=dummy VANTREL_NO_MESSAGE_BOXES=1

run_one() {
    local target=$1 program="$root/build/fuzz/tests/fuzz/libfuzzer_$1" scratch="$root/build/fuzz-scratch/$1"
    if [ ! -x "$program" ]; then
        printf '%s\t-\t-\t-\tnot built\n' "$target"
        return
    fi
    mkdir -p "$scratch/corpus" "$scratch/findings"
    cp -n "$root/tests/fuzz/corpus/$target/"* "$scratch/corpus/" 2>/dev/null
    local start=$SECONDS
    (cd "$scratch" && "$program" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=3000 -print_final_stats=1 \
        -artifact_prefix="$scratch/findings/" "$scratch/corpus" >"$scratch/log.txt" 2>&1)
    local status=$? took=$((SECONDS - start))
    local runs rate result
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$scratch/log.txt" | head -1 | grep -o '[0-9]*$')
    rate=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$scratch/log.txt" | head -1 | grep -o '[0-9]*$')
    if [ $status -eq 0 ]; then
        result=clean
    else
        result="finding: $(grep -m1 -o 'ERROR: [A-Za-z]*: [a-z-]*\|runtime error: .*' "$scratch/log.txt" | cut -c1-100)"
    fi
    printf '%s\t%s\t%s\t%s\t%s\n' "$target" "$took" "${runs:--}" "${rate:--}" "$result"
}
export -f run_one
export root seconds

printf 'target\tseconds\tinputs\tinputs/s\tresult\n'
printf '%s\n' "$@" | xargs -P "$parallel" -I{} bash -c 'run_one {}'
