#!/usr/bin/env bash
# @file sanitize.sh
# @brief Builds the unit test suite with AddressSanitizer and
#        UndefinedBehaviorSanitizer (leak checking included) and runs it; any
#        finding fails the run.
#
# Usage: tests/sanitize.sh
# Environment: SANITIZE_BUILD_DIR  the build tree (default build-sanitize in the repository)
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${SANITIZE_BUILD_DIR:-$repo/build-sanitize}"

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCALC_SANITIZE=ON -DCALC_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j2 --target unit_tests
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
"$build/tests/unit_tests"
