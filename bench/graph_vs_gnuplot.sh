#!/usr/bin/env bash
# @file graph_vs_gnuplot.sh
# @brief The first "Graph" press of a run, from the click to the plot drawn on
#        screen, next to gnuplot drawing the same function (x**2, 1000 samples
#        over -10..10) in its x11 window from the moment it is started. Both are
#        seen from outside by the same probe: the time until their window shows
#        a pixel of the curve's colour.
#
# Usage: bench/graph_vs_gnuplot.sh [PROGRAM [ROUNDS]]
#   PROGRAM  the calculator (default: build/orlek-calc)
#   ROUNDS   measured rounds (default: 15), after one unmeasured round
# Environment: PROBE  the probe (default: build/bench/plot_probe, CMake target plot_probe)
# Needs gnuplot with its x11 terminal (Debian package gnuplot-x11) and xdotool.
# Runs on $DISPLAY, or on a private Xvfb when there is none. Every round starts
# a fresh calculator (so each press is a first press) and a fresh gnuplot, and
# which of the two goes first swaps every round.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath -m "${1:-$here/../build/orlek-calc}")
rounds=${2:-15}
probe=$(realpath -m "${PROBE:-$here/../build/bench/plot_probe}")
close_helper=$(realpath -m "$here/../build/tests/send_close")
for tool in "$program" "$probe" "$close_helper"; do
    [ -x "$tool" ] || { echo "missing $tool (build first)" >&2; exit 2; }
done
command -v gnuplot >/dev/null || { echo "gnuplot is not installed (Debian package gnuplot-x11)" >&2; exit 2; }
command -v xdotool >/dev/null || { echo "xdotool is not installed" >&2; exit 2; }

calc_pid=""
source "$here/display_lib.sh"
work=$WORK
EXTRA_CLEANUP='[ -z "$calc_pid" ] || kill "$calc_pid" 2>/dev/null || true'

title="Orlek Calculator Project"
curve=22C55E
# Centre of a key in root coordinates: column and span in the ten columns, row centre in pixels.
key_at() {  # key_at COLUMN SPAN ROW_Y
    local geometry x y w
    geometry=$(xdotool search --name "^$title\$" getwindowgeometry --shell | tr '\n' ' ')
    eval "$geometry"
    echo "$((X + (2 * $1 + $2) * WIDTH / 20)) $((Y + $3))"
}

# One first press: a fresh calculator with X^2 typed in, then the timed click on Graph.
calculator_round() {
    "$program" >/dev/null 2>&1 &
    calc_pid=$!
    xdotool search --sync --name "^$title\$" >/dev/null
    sleep 0.3
    local height rows
    height=$(xdotool search --name "^$title\$" getwindowgeometry --shell | sed -n 's/^HEIGHT=//p')
    # Row centres: the display row, then four equal keypad rows below it.
    rows=(41 $((height * 30 / 100)) $((height * 49 / 100)) $((height * 68 / 100)) $((height * 87 / 100)))
    for key in "6 2 ${rows[4]}" "6 2 ${rows[3]}" "2 2 ${rows[3]}"; do  # X ^ 2
        read -r x y <<<"$(key_at $key)"
        xdotool mousemove "$x" "$y" click 1
    done
    xdotool mousemove 1270 1010
    sleep 0.2
    read -r x y <<<"$(key_at 8 2 ${rows[0]})"
    "$probe" click "$x" "$y" "Graph: f(x) = X^2" "$curve" >>"$work/calculator"
    "$close_helper" "$title" >/dev/null 2>&1 || true
    wait "$calc_pid" || true
    calc_pid=""
}

gnuplot_round() {
    "$probe" exec "gnuplot-reference" "$curve" -- gnuplot -e \
        "set term x11 title 'gnuplot-reference'; set samples 1000; plot x**2 lc rgb '#$curve' lw 2; pause mouse close" \
        >>"$work/gnuplot"
}

for round in $(seq 0 "$rounds"); do
    if ((round % 2)); then calculator_round; gnuplot_round; else gnuplot_round; calculator_round; fi
    # The first round only warms the page cache and the font cache.
    if ((round == 0)); then rm -f "$work/calculator" "$work/gnuplot"; fi
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
c=$(median <"$work/calculator")
g=$(median <"$work/gnuplot")
printf 'first plot drawn, %d rounds each (median ms)\n' "$rounds"
printf '%-28s %8.1f\n' "calculator: Graph click" "$c" "gnuplot x11: start to plot" "$g"
awk -v c="$c" -v g="$g" 'BEGIN { printf "%-28s %8.2fx   (goal: <= 0.50x)\n", "ratio", c / g }'
