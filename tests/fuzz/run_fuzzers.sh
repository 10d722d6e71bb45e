#!/usr/bin/env bash
# @file run_fuzzers.sh
# @brief Builds the libFuzzer targets with clang and runs each one for a while,
#        failing on the first crash, hang, leak or broken property.
#
# Usage: tests/fuzz/run_fuzzers.sh [seconds-per-target] [target...]
#   seconds-per-target  how long each target runs (default 60)
#   target              equals, graph, double_text, plot (default: all four)
# Environment: FUZZ_BUILD_DIR  the clang build tree (default build-fuzz in the repository)
#              FUZZ_WORK_DIR   where new corpus entries and crash inputs go
#                              (default a fresh temporary directory; never the repository)
#
# The seed corpora and the regression inputs in tests/fuzz are read, never written.
# A finding leaves its input in FUZZ_WORK_DIR/<target>/artifacts; once fixed,
# copy it to tests/fuzz/regressions/<target>/ so the unit tests replay it.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
seconds="${1:-60}"
shift || true
# libFuzzer reads 0 as "no limit"; this script always runs for a bounded time.
[[ "$seconds" =~ ^[1-9][0-9]*$ ]] || { echo "seconds must be a positive integer" >&2; exit 2; }
targets=("$@")
((${#targets[@]})) || targets=(equals graph double_text plot)
build="${FUZZ_BUILD_DIR:-$repo/build-fuzz}"
work="${FUZZ_WORK_DIR:-$(mktemp -d -t calc-fuzz.XXXXXX)}"

# Limits of one input: long enough for thousands of brackets, short enough to
# keep the search quick; a second is far beyond what any press may take.
declare -A max_len=([equals]=20000 [graph]=20000 [double_text]=8 [plot]=1024)
declare -A dict=([equals]=equals.dict [graph]=graph.dict [double_text]= [plot]=graph.dict)
# A plot input runs a window's worth of events and paints the result, which under the
# sanitizers takes seconds for a curve with thousands of bisected points in every view.
# A graph input is read twice and its enclosures checked besides: for a formula of
# thousands of operations that too takes more than a second under the sanitizers.
declare -A timeout=([equals]=1 [graph]=3 [double_text]=1 [plot]=5)

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
      -DCALC_FUZZ=ON -DCALC_BUILD_TESTS=OFF -DCALC_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j2 --target "${targets[@]/#/fuzz_}"

# The font libraries keep their caches for the whole process (see tests/lsan.supp).
export LSAN_OPTIONS="suppressions=$repo/tests/lsan.supp:print_suppressions=0"
status=0
for t in "${targets[@]}"; do
    mkdir -p "$work/$t/corpus" "$work/$t/artifacts"
    options=(-max_total_time="$seconds" -timeout="${timeout[$t]}" -rss_limit_mb=2048 -malloc_limit_mb=2048
             -max_len="${max_len[$t]}" -report_slow_units=1 -print_final_stats=1
             -artifact_prefix="$work/$t/artifacts/")
    [ -n "${dict[$t]}" ] && options+=(-dict="$here/${dict[$t]}")
    echo "== fuzz_$t for ${seconds}s (new inputs in $work/$t)"
    # The first directory receives new inputs; the repository's are only read
    # (a target without regressions yet has no directory for them).
    inputs=("$work/$t/corpus" "$here/corpus/$t")
    [ -d "$here/regressions/$t" ] && inputs+=("$here/regressions/$t")
    if ! "$build/tests/fuzz/fuzz_$t" "${options[@]}" "${inputs[@]}" >"$work/$t/log" 2>&1; then
        status=1
        tail -n 40 "$work/$t/log"
        echo "FINDING in fuzz_$t; input kept in $work/$t/artifacts" >&2
    fi
    grep -E 'stat::(number_of_executed_units|slowest_unit_time_sec|peak_rss_mb)|Slowest unit' "$work/$t/log" || true
done
exit "$status"
