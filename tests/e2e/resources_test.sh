#!/usr/bin/env bash
# @file resources_test.sh
# @brief The display's own resource database (RESOURCE_MANAGER, what xrdb
#        sets, and what Tk reads in place of ~/.Xdefaults) full of values Tk
#        cannot use: for the keys, the display, the message lines and the plot
#        window, the calculator starts, = works and Graph plots, with nothing
#        reported. One for the main window, which Tk reads before the program
#        can act, stops the start with one line that names it and says how to
#        mend it.
#
# Usage: resources_test.sh PROGRAM CLOSE_HELPER
CALC=$1 WM_CLOSE=$2
source "$(dirname "$0")/e2e_lib.sh"

# Sets the display's resource database; xrdb writes every entry with its newline.
set_resources() { xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$1"; }

titled_windows() { xdotool search --onlyvisible --name '.' 2>/dev/null | sort -u; }
new_window_shown() { [ -n "$(comm -13 <(printf '%s\n' "$BEFORE") <(titled_windows))" ]; }

set_resources '*Button.background: nosuch
*Button.font: xft:DejaVu Sans Mono:pixelsize=14
*Entry.exportSelection: maybe
*Entry.relief: wobbly
*Label.cursor: bogus
*foreground: nosuch
*font: xft:DejaVu Sans Mono:pixelsize=14
*plot1.background: nosuch
*plot1.readout.padX: wide
*plot1.highlightThickness: thick
'
start_calc
BEFORE=$(titled_windows)
press 2 + 3 =
wait_until "the result of 2+3" stdout_has '^RESULT:  5.0$'
press C X ^ 2 Graph
wait_until "a plot window" new_window_shown
sleep 0.3
[ -s "$ERR" ] && fail "a report with resources for the widgets"
close_and_expect_success

set_resources '*background: nosuch
'
: >"$ERR"
"$CALC" >"$OUT" 2>"$ERR" &
CALC_PID=$!
wait_until "the start to be refused" calc_ended
status=0
wait "$CALC_PID" || status=$?
CALC_PID=""
[ "$status" -eq 1 ] || fail "exit status $status with a main window background Tk cannot use"
[ "$(wc -l <"$ERR")" -eq 1 ] || fail "not one line"
grep -q '^orlek-calc: unknown color name "nosuch": .*"background: nosuch".* xrdb' "$ERR" \
    || fail "the line names neither the resource nor how to mend it"
echo "PASS"
