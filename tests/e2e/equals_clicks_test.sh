#!/usr/bin/env bash
# @file equals_clicks_test.sh
# @brief Real clicks on "=": the full trace of 10/4, then "C", a failing "="
#        that must be the only press reported, and a last "=" on what "C" left behind;
#        closing the window must end the program with status 0.
#
# Usage: equals_clicks_test.sh PROGRAM CLOSE_HELPER
CALC=$1 WM_CLOSE=$2
source "$(dirname "$0")/e2e_lib.sh"

start_calc

press 1 0 / 4 =
wait_for_lines 10
expect_lines_from 1 \
    "Expression:  10/4=" "CREATED CALCULATOR" "TOKENIZED" \
    "TOKENS:  10" "TOKENS:  /" "TOKENS:  4" "TOKENS:  =" \
    "CONVERTED TO POSTFIX:  ['10', '4', '/', '=']" "4" "RESULT:  2.5"

# "=" on the cleared display has no result: it is reported on standard error,
# and the program must go on taking keys.
press C =
wait_until "a failure report on standard error" stderr_not_empty
after_failure=$(wc -l <"$OUT")

# Had "C" not cleared the display, this would evaluate 2.57.
press 7 =
wait_for_lines $((after_failure + 7))
expect_lines_from $((after_failure + 1)) \
    "Expression:  7=" "CREATED CALCULATOR" "TOKENIZED" \
    "TOKENS:  7" "TOKENS:  =" "CONVERTED TO POSTFIX:  ['7', '=']" "RESULT:  7"
# Every earlier press is written by now: the empty "=" alone was reported, not 10/4=.
[ "$(cat "$ERR")" = 'Key "=" failed: Error: The expression has no value.' ] \
    || fail "standard error holds more than the report of the empty ="

close_and_expect_success
echo "PASS"
