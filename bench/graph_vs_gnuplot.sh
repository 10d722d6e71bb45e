#!/usr/bin/env bash
# @file graph_vs_gnuplot.sh
# @brief The calculator's plot window next to a running gnuplot, seen from
#        outside by the same probe, in one run:
#        - a first "Graph" press of a fresh calculator and a later press, each
#          from the click until the plot window shows a pixel of the curve's
#          colour, against a running gnuplot opening a new x11 window with the
#          same 1000 samples of x**2 over -10..10, fed through a pipe, from the
#          command written until its window shows the colour;
#        - one wheel-zoom step in each (gnuplot's own zoom is Control and the
#          wheel), from the notch until the window's pixels change.
#
# Usage: bench/graph_vs_gnuplot.sh [PROGRAM [ROUNDS]]
#   PROGRAM  the calculator (default: build/orlek-calc)
#   ROUNDS   measured rounds (default: 15), after one unmeasured round
# Environment: PROBE  the probe (default: build/bench/plot_probe, CMake target plot_probe)
# Needs gnuplot with its x11 terminal (Debian package gnuplot-x11) and xdotool.
# Runs on $DISPLAY, or on a private Xvfb with openbox (when installed) when
# there is none. Each round starts a fresh calculator; gnuplot runs for the
# whole run. Which of the two goes first swaps every round.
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
gnuplot_pid=""
wm_pid=""
source "$here/display_lib.sh"
work=$WORK
EXTRA_CLEANUP='for p in "$calc_pid" "$gnuplot_pid" "$wm_pid"; do [ -z "$p" ] || kill "$p" 2>/dev/null || true; done'
if [ -n "$XVFB_PID" ] && command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    wm_pid=$!
    sleep 0.5
fi

title="Orlek Calculator Project"
plot_title="Graph: f(x) = X^2"
curve=22C55E

# gnuplot reads its commands from a pipe this script holds open.
mkfifo "$work/gnuplot.in"
gnuplot <"$work/gnuplot.in" >/dev/null 2>&1 &
gnuplot_pid=$!
exec 3>"$work/gnuplot.in"
echo "set mouse" >&3
# The Graph key's samples: -10 + k * 20 / 999, and exactly 10 at the end.
awk 'BEGIN { for (k = 0; k < 1000; k++) { x = (k == 999) ? 10 : -10 + k * 20 / 999; printf "%.17g %.17g\n", x, x * x } }' \
    >"$work/samples"

# xdotool's geometry of the window whose title matches; a window closing during
# the search makes xdotool fail, so it is asked again.
geometry_of() {  # geometry_of PATTERN
    local try out
    for try in 1 2 3 4 5; do
        out=$(xdotool search --name "$1" getwindowgeometry --shell 2>/dev/null | tr '\n' ' ') || out=""
        case $out in *WIDTH=*HEIGHT=*) echo "$out"; return 0 ;; esac
        sleep 0.1
    done
    return 1
}

# Centre of a key in root coordinates: column and span in the ten columns, row centre in pixels.
key_at() {  # key_at COLUMN SPAN ROW_Y
    local geometry
    geometry=$(geometry_of "^$title\$")
    eval "$geometry"
    echo "$((X + (2 * $1 + $2) * WIDTH / 20)) $((Y + $3))"
}

# Centre of a window in root coordinates.
centre_of() {  # centre_of TITLE
    local geometry pattern
    pattern=$(printf '%s' "$1" | sed 's/[][\.*^$()+?{}|]/\\&/g')
    geometry=$(geometry_of "^$pattern\$")
    eval "$geometry"
    echo "$((X + WIDTH / 2)) $((Y + HEIGHT / 2))"
}

close_window() { "$close_helper" "$1" >/dev/null 2>&1 || true; }

# A fresh calculator with X^2 typed in: the first press, a later one, then one wheel notch.
calculator_round() {
    "$program" >/dev/null 2>&1 &
    calc_pid=$!
    # Searching walks every window, and one that closes meanwhile fails the search: ask again.
    local tries=0
    until geometry_of "^$title\$" >/dev/null; do
        ((++tries < 50)) || { echo "the calculator did not appear" >&2; exit 1; }
    done
    sleep 0.3
    local height rows graph x y
    height=$(geometry_of "^$title\$" | tr ' ' '\n' | sed -n 's/^HEIGHT=//p')
    # Row centres: the display row, then four equal keypad rows below it.
    rows=(41 $((height * 30 / 100)) $((height * 49 / 100)) $((height * 68 / 100)) $((height * 87 / 100)))
    for key in "6 2 ${rows[4]}" "6 2 ${rows[3]}" "2 2 ${rows[3]}"; do  # X ^ 2
        read -r x y <<<"$(key_at $key)"
        xdotool mousemove "$x" "$y" click 1
    done
    graph=$(key_at 8 2 "${rows[0]}")
    xdotool mousemove 1270 1010
    sleep 0.2
    read -r x y <<<"$graph"
    "$probe" click "$x" "$y" "$plot_title" "$curve" >>"$work/first"
    sleep 0.3
    "$probe" --keep click "$x" "$y" "$plot_title" "$curve" >>"$work/later"
    sleep 0.3
    read -r x y <<<"$(centre_of "$plot_title")"
    "$probe" wheel "$x" "$y" "$plot_title" >>"$work/calculator_zoom"
    close_window "$plot_title"
    close_window "$title"
    wait "$calc_pid" || true
    calc_pid=""
}

# The running gnuplot opens window N with the samples, then zooms it one notch.
gnuplot_round() {
    local n=$1 x y
    { echo "set term x11 $n title 'gnuplot-$n'"
      echo "plot '-' with lines lc rgb '#$curve' lw 2"
      cat "$work/samples"
      echo "e"; } >"$work/command"
    "$probe" --keep send "$work/gnuplot.in" "$work/command" "gnuplot-$n" "$curve" >>"$work/gnuplot_new"
    sleep 0.3
    read -r x y <<<"$(centre_of "gnuplot-$n")"
    "$probe" wheel "$x" "$y" "gnuplot-$n" ctrl >>"$work/gnuplot_zoom"
    close_window "gnuplot-$n"
}

for round in $(seq 0 "$rounds"); do
    if ((round % 2)); then calculator_round; gnuplot_round "$((round + 1))"; else gnuplot_round "$((round + 1))"; calculator_round; fi
    # The first round only warms the page cache, the font cache and gnuplot's x11 driver.
    if ((round == 0)); then rm -f "$work"/first "$work"/later "$work"/calculator_zoom "$work"/gnuplot_*; fi
done
exec 3>&-

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
spread() { sort -n | awk '{ v[NR] = $1 } END { printf "%.1f-%.1f", v[1], v[NR] }'; }
row() {  # row LABEL FILE
    printf '%-40s %8.1f   %s\n' "$1" "$(median <"$work/$2")" "$(spread <"$work/$2")"
}
printf 'on screen, %d rounds each: median ms, fastest-slowest\n' "$rounds"
row "calculator: first Graph click to plot" first
row "calculator: later Graph click to plot" later
row "gnuplot (running): new x11 window" gnuplot_new
row "calculator: wheel notch to new view" calculator_zoom
row "gnuplot: Control+wheel notch to new view" gnuplot_zoom
ratio() {  # ratio LABEL FILE REFERENCE GOAL
    awk -v a="$(median <"$work/$2")" -v b="$(median <"$work/$3")" -v label="$1" -v goal="$4" \
        'BEGIN { printf "%-40s %8.2fx   (goal: <= %sx)\n", label, a / b, goal }'
}
ratio "first press / gnuplot new window" first gnuplot_new 1.0
ratio "later press / gnuplot new window" later gnuplot_new 0.8
ratio "wheel zoom / gnuplot wheel zoom" calculator_zoom gnuplot_zoom 0.8
