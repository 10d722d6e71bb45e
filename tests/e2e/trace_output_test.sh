#!/usr/bin/env bash
# @file trace_output_test.sh
# @brief The trace never blocks the window, and lost trace output never goes
#        unsaid: with a reader that stalls, 300 presses of "=" on a 4300-digit
#        result all go through and the window still closes on request; once the
#        reader reads, later traces arrive whole and in order, and the loss is
#        reported once, then counted at exit with status 1. With the trace on
#        /dev/full: one report during the run, one count at exit, status 1.
#        Started with standard output or standard error closed, what was meant
#        for it is lost and said on the other stream, and the status is 1.
#
# Usage: trace_output_test.sh PROGRAM CLOSE_HELPER
CALC=$1 WM_CLOSE=$2
source "$(dirname "$0")/e2e_lib.sh"

LOSS_REPORT="trace output is being lost"
FINAL_COUNT="output lost in this run"

# --- A reader that stops reading -------------------------------------------
fifo="$WORK/fifo"
mkfifo "$fifo"
exec 3<>"$fifo"                    # the read end, held open and left unread for now
CALC_STDOUT=$fifo start_calc

press 1 5 5 8 ! =
press_times = 300                  # each press traces about 13 kB: far more than the pipe holds
wait_until "the loss to be reported" stderr_has "$LOSS_REPORT"

# The reader comes back; a new press arrives after everything kept, whole.
cat <&3 >"$OUT" &
reader=$!
press C 7 + 1 =
wait_until "the later trace to arrive" stdout_has "RESULT:  8.0"
close_and_expect_status 1
kill "$reader" 2>/dev/null || true
exec 3<&-

[ "$(grep -c -- "$LOSS_REPORT" "$ERR")" -eq 1 ] || fail "the loss was not reported exactly once"
[ "$(grep -c -- "$FINAL_COUNT" "$ERR")" -eq 1 ] || fail "no single count of the loss at exit"
[ "$(wc -l <"$ERR")" -eq 2 ] || fail "standard error holds more than the two loss lines"
# Every line kept is a whole line of one of the presses (a cut one would lose
# digits), and the last press's trace closes the output.
n='[0-9]{4300}'
whole="^(Expression:  (1558!|$n|7\\+1)=|CREATED CALCULATOR|TOKENIZED|TOKENS:  ($n|1558|[0-9]|[-+!=])"
whole+="|CONVERTED TO POSTFIX:  \\[('1558', '!'|'$n'|'7', '1', '\\+'), '='\\]|RESULT:  ($n|8\\.0))\$"
bad=$(grep -c -v -E "$whole" "$OUT" || true)
[ "$bad" -eq 0 ] || fail "$bad broken trace lines, the first: $(grep -v -E "$whole" "$OUT" | head -n 1 | cut -c 1-120)"
expect_lines_from "$(( $(wc -l <"$OUT") - 8 ))" \
    "Expression:  7+1=" "CREATED CALCULATOR" "TOKENIZED" \
    "TOKENS:  7" "TOKENS:  +" "TOKENS:  1" "TOKENS:  =" \
    "CONVERTED TO POSTFIX:  ['7', '1', '+', '=']" "RESULT:  8.0"

# --- A full disk ------------------------------------------------------------
: >"$ERR"
CALC_STDOUT=/dev/full start_calc
press 2 + 3 =
wait_until "the loss to be reported" stderr_has "$LOSS_REPORT"
press 4 =
close_and_expect_status 1
[ "$(grep -c -- "$LOSS_REPORT" "$ERR")" -eq 1 ] || fail "/dev/full: the loss was not reported exactly once"
[ "$(grep -c -- "$FINAL_COUNT" "$ERR")" -eq 1 ] || fail "/dev/full: no count at exit"

# --- A stream closed at start ---------------------------------------------
# Descriptor closed, the stream that still reaches the test, what it must say
# (besides the other's trace or reports), and the loss counted at exit.
while IFS='|' read -r closed open said counted; do
    : >"$OUT"; : >"$ERR"
    CALC_CLOSED=$closed start_calc
    press 2 + 3 = C =        # a trace, then a press that fails and is reported
    wait_until "the loss to be reported" grep -q -- "$said" "$open"
    close_and_expect_status 1
    [ "$(grep -c -- "$said" "$open")" -eq 1 ] || fail "$closed>&-: the loss was not reported exactly once"
    grep -q -- "$FINAL_COUNT: $counted" "$open" || fail "$closed>&-: no count of the $counted at exit"
done <<EOF_CASES
1|$ERR|trace output is being lost (closed at start)|trace output 15 lines
2|$OUT|error reports is being lost (closed at start)|error reports 1 line
EOF_CASES
grep -q '^RESULT:  5.0$' "$OUT" || fail "2>&-: the trace did not arrive"
echo PASS
