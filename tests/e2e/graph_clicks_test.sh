#!/usr/bin/env bash
# @file graph_clicks_test.sh
# @brief Real clicks on "Graph" with X^2 in the display must open a second
#        top-level window without any report; closing the calculator window
#        while the plot is open must still end the program with status 0.
#        The plot windows' library (and cairo and pango with it) is loaded
#        only once a formula in X is typed, not at start-up.
#
# Usage: graph_clicks_test.sh PROGRAM CLOSE_HELPER
CALC=$1 WM_CLOSE=$2
source "$(dirname "$0")/e2e_lib.sh"

# Windows on the display that are shown and carry a title, one id a line.
titled_windows() { xdotool search --onlyvisible --name '.' 2>/dev/null | sort -u; }

# True once a titled window exists that was not there before the press.
new_window_shown() {
    NEW_WINDOWS=$(comm -13 <(printf '%s\n' "$BEFORE") <(titled_windows))
    [ -n "$NEW_WINDOWS" ]
}

plot_library_loaded() { grep -q 'liborlek-calc-plot\.so' "/proc/$CALC_PID/maps"; }
cairo_loaded() { grep -q 'libcairo\.so' "/proc/$CALC_PID/maps"; }

start_calc
BEFORE=$(titled_windows)
press 2 + 3 =
wait_for_earlier_presses
plot_library_loaded && fail "the plot windows were loaded before any formula in X"
cairo_loaded && fail "cairo was loaded before any formula in X"

press C X
wait_until "the plot windows loaded after X" plot_library_loaded
press ^ 2 Graph
wait_until "a plot window" new_window_shown

# An error dialog would also be a new window: the press must have written
# neither a report nor the trace line of a formula that could not be read.
wait_for_earlier_presses
[ -s "$ERR" ] && fail "standard error is not empty after Graph"
grep -q '^Chyba ve výrazu: ' "$OUT" && fail "the formula X^2 was refused"

close_and_expect_success
echo "PASS"
