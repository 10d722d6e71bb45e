#!/usr/bin/env bash
# @file sanitize.sh
# @brief Builds the test suites that need no display with AddressSanitizer
#        and UndefinedBehaviorSanitizer (leak checking included) and runs them;
#        any finding fails the run.
#
# Usage: tests/sanitize.sh
# Environment: SANITIZE_BUILD_DIR    the build tree (default build-sanitize in the repository)
#              CALC_CONFIGURE_ARGS  more CMake options (CI passes -DCALC_WERROR=ON)
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${SANITIZE_BUILD_DIR:-$repo/build-sanitize}"

suites=(values_tests math_tests model_tests engine_tests plot_tests trace_tests)
# shellcheck disable=SC2086  # the extra options are words on purpose
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCALC_SANITIZE=ON -DCALC_BUILD_BENCH=OFF \
      ${CALC_CONFIGURE_ARGS:-} >/dev/null
cmake --build "$build" -j2 --target "${suites[@]}"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
# fontconfig and pango keep their caches for the whole process, whatever the plot code frees.
export LSAN_OPTIONS="suppressions=$repo/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
for suite in "${suites[@]}"; do
    echo "== $suite"
    "$build/tests/$suite" --gtest_brief=1
done
