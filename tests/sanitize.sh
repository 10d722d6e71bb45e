#!/usr/bin/env bash
# @file sanitize.sh
# @brief Builds the test suites with AddressSanitizer and
#        UndefinedBehaviorSanitizer (leak checking included) and runs them: the
#        suites that need no display, then the window and end-to-end tests on
#        Xvfb (under xvfb-run when no display is set); any finding fails the run.
#
# Usage: tests/sanitize.sh
# Environment: SANITIZE_BUILD_DIR    the build tree (default build-sanitize in the repository)
#              CALC_CONFIGURE_ARGS  more CMake options (CI passes -DCALC_WERROR=ON)
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${SANITIZE_BUILD_DIR:-$repo/build-sanitize}"

suites=(values_tests interval_tests math_tests model_tests engine_tests plot_tests desktop_tests trace_tests)
# Built for the CTest run of the window and end-to-end tests: the suite, the program it starts, its
# helper, and the plot windows' libraries the program must refuse.
window_targets=(gui_tests orlek-calc send_close plot_windows_other_build plot_windows_no_table)
# shellcheck disable=SC2086  # the extra options are words on purpose
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCALC_SANITIZE=ON -DCALC_BUILD_BENCH=OFF \
      ${CALC_CONFIGURE_ARGS:-} >/dev/null
cmake --build "$build" -j2 --target "${suites[@]}" "${window_targets[@]}"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
# fontconfig, pango, Tcl, Tk and Xlib keep caches and tables for the whole process,
# whatever the program frees; the suppressions name those libraries only.
export LSAN_OPTIONS="suppressions=$repo/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
for suite in "${suites[@]}"; do
    echo "== $suite"
    "$build/tests/$suite" --gtest_brief=1
done

echo "== window and end-to-end tests"
# The program under test is the sanitized one; a finding there fails its test.
ctest_args=(--test-dir "$build" -L "gui|e2e" --output-on-failure)
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    ctest "${ctest_args[@]}"
else
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest "${ctest_args[@]}"
fi
