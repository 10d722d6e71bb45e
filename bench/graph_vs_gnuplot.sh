#!/usr/bin/env bash
# @file graph_vs_gnuplot.sh
# @brief The calculator's plot window next to a running gnuplot, seen from
#        outside by the same probe, in one run:
#        - a first "Graph" press of a fresh calculator and a later press, each
#          from the click until the plot window shows the curve's colour,
#          against a running gnuplot opening a new x11 window with the same
#          1000 samples of x**2 over -10..10, fed through a pipe, from the
#          command written until its window shows the colour;
#        - wheel zoom steps of X^2 and of the fast wave 1/(X*100-X*100//1-1/2)
#          in each, gnuplot's being its own Control+wheel zoom of the same
#          function sampled once per pixel column: from the notch until the
#          window has settled, with the program's and the X server's CPU per
#          step; at a plot of 640x440 and in a window maximised on the screen.
#        The probe watches the windows with the X DAMAGE extension, so waiting
#        costs the X server nothing.
#
# Usage: bench/graph_vs_gnuplot.sh [PROGRAM [ROUNDS]]
#   PROGRAM  the calculator (default: build/orlek-calc)
#   ROUNDS   measured rounds or zoom steps (default: 15), after one unmeasured one
# Environment:
#   PROBE    the probe (default: build/bench/plot_probe, CMake target plot_probe)
#   SCREEN   the private Xvfb's screen (default: 1920x1080x24; 3840x2160x24 for 4K)
#   SIZES    the zoom table's plot sizes: 640x440 and/or max (default: "640x440 max")
#   PRESSES  0 to leave out the Graph presses (default: 1)
# Needs gnuplot with its x11 terminal (Debian package gnuplot-x11), xdotool,
# wmctrl and openbox; the probe needs libxdamage-dev to build. Runs on a private
# Xvfb with openbox (the server's CPU is then the Xvfb's); with DISPLAY set it
# uses that display and reports no server CPU. Each round starts a fresh
# calculator; gnuplot runs for the whole run. Which of the two goes first
# swaps every round.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath -m "${1:-$here/../build/orlek-calc}")
rounds=${2:-15}
probe=$(realpath -m "${PROBE:-$here/../build/bench/plot_probe}")
close_helper=$(realpath -m "$here/../build/tests/send_close")
sizes=${SIZES:-640x440 max}
presses=${PRESSES:-1}
export SCREEN=${SCREEN:-1920x1080x24}
for tool in "$program" "$probe" "$close_helper"; do
    [ -x "$tool" ] || { echo "missing $tool (build first)" >&2; exit 2; }
done
for tool in gnuplot xdotool wmctrl; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed (apt install gnuplot-x11 xdotool wmctrl)" >&2; exit 2; }
done

calc_pid=""
gnuplot_pid=""
wm_pid=""
unset DISPLAY
source "$here/display_lib.sh"
work=$WORK
EXTRA_CLEANUP='for p in "$calc_pid" "$gnuplot_pid" "$wm_pid"; do [ -z "$p" ] || kill "$p" 2>/dev/null || true; done'
openbox >/dev/null 2>&1 &
wm_pid=$!
sleep 0.5

title="Orlek Calculator Project"
curve=22C55E
# Each function as the calculator's keys write it and as gnuplot writes it, and gnuplot's y range.
declare -A calc_formula=([square]="X^2" [wave]="1/(X*100-X*100//1-1/2)")
declare -A gnuplot_formula=([square]="x**2" [wave]="1/(x*100-floor(x*100)-0.5)")
declare -A gnuplot_yrange=([square]="[*:*]" [wave]="[-10:10]")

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
pattern_of() { printf '^%s$' "$(printf '%s' "$1" | sed 's/[][\.*^$()+?{}|/]/\\&/g')"; }

# Centre of a window in root coordinates.
centre_of() {  # centre_of TITLE
    local geometry
    geometry=$(geometry_of "$(pattern_of "$1")")
    eval "$geometry"
    echo "$((X + WIDTH / 2)) $((Y + HEIGHT / 2))"
}

close_window() { "$close_helper" "$1" >/dev/null 2>&1 || true; }

# CPU time a process and its children have used, in clock ticks.
ticks_of() {  # ticks_of PID...
    local total=0 pid
    for pid in "$@"; do
        [ -r "/proc/$pid/stat" ] || continue
        total=$((total + $(awk '{ print $14 + $15 }' "/proc/$pid/stat")))
    done
    echo "$total"
}
ticks_per_second=$(getconf CLK_TCK)

# The keys of the calculator: row, column and span in its ten columns.
declare -A key_cell=([Graph]="0 8 2" [7]="1 0 2" [8]="1 2 2" [9]="1 4 2" [+]="1 6 2" [-]="1 8 2"
    [4]="2 0 2" [5]="2 2 2" [6]="2 4 2" [/]="2 6 2" [*]="2 8 2" [1]="3 0 2" [2]="3 2 2" [3]="3 4 2"
    [^]="3 6 2" [0]="4 0 2" [.]="4 2 1" [\(]="4 3 1" [\)]="4 4 1" [X]="4 6 2")

# Centre of a key in root coordinates.
key_at() {  # key_at KEY
    local row column span geometry rows
    read -r row column span <<<"${key_cell[$1]}"
    geometry=$(geometry_of "^$title\$")
    eval "$geometry"
    # Row centres: the display row, then four equal keypad rows below it.
    rows=($((HEIGHT * 41 / 400)) $((HEIGHT * 30 / 100)) $((HEIGHT * 49 / 100)) $((HEIGHT * 68 / 100)) $((HEIGHT * 87 / 100)))
    echo "$((X + (2 * column + span) * WIDTH / 20)) $((Y + rows[row]))"
}

start_calculator() {
    "$program" >/dev/null 2>&1 &
    calc_pid=$!
    local tries=0
    until geometry_of "^$title\$" >/dev/null; do
        ((++tries < 50)) || { echo "the calculator did not appear" >&2; exit 1; }
    done
    sleep 0.3
}

stop_calculator() {
    close_window "$title"
    wait "$calc_pid" || true
    calc_pid=""
}

type_formula() {  # type_formula TEXT
    local text=$1 i x y
    for ((i = 0; i < ${#text}; i++)); do
        read -r x y <<<"$(key_at "${text:i:1}")"
        xdotool mousemove "$x" "$y" click 1
    done
}

# A fresh calculator with X^2 typed in: the first press and a later one.
calculator_presses() {
    local x y plot_title="Graph: f(x) = X^2"
    start_calculator
    type_formula "X^2"
    xdotool mousemove 5 5
    sleep 0.2
    read -r x y <<<"$(key_at Graph)"
    "$probe" click "$x" "$y" "$plot_title" "$curve" >>"$work/first"
    sleep 0.3
    "$probe" click "$x" "$y" "$plot_title" "$curve" >>"$work/later"
    stop_calculator
}

# The running gnuplot opens window N with the samples.
gnuplot_press() {
    local n=$1
    { echo "set term x11 $n title 'gnuplot-$n'"
      echo "set autoscale"
      echo "plot '-' with lines lc rgb '#$curve' lw 2"
      cat "$work/samples"
      echo "e"; } >"$work/command"
    "$probe" send "$work/gnuplot.in" "$work/command" "gnuplot-$n" "$curve" >>"$work/gnuplot_new"
}

if ((presses)); then
    for round in $(seq 0 "$rounds"); do
        if ((round % 2)); then calculator_presses; gnuplot_press "$((round + 1))"; else gnuplot_press "$((round + 1))"; calculator_presses; fi
        # The first round only warms the page cache, the font cache and gnuplot's x11 driver.
        if ((round == 0)); then rm -f "$work"/first "$work"/later "$work"/gnuplot_new; fi
    done
fi

# Zoom steps over a window: alternately in and out about its centre, so the
# view stays near the first. Writes the milliseconds to FILE, and the CPU per
# step of the program's processes and of the X server to FILE.cpu.
zoom_steps() {  # zoom_steps WINDOW_TITLE FILE CTRL PID...
    local window=$1 file=$2 ctrl=$3 x y step direction before_p before_s after_p after_s
    shift 3
    read -r x y <<<"$(centre_of "$window")"
    # One unmeasured pair: caches, and gnuplot's first zoom.
    "$probe" wheel "$x" "$y" "$window" $ctrl >/dev/null
    "$probe" wheel "$x" "$y" "$window" $ctrl out >/dev/null
    before_p=$(ticks_of "$@")
    before_s=$(ticks_of "$XVFB_PID")
    for step in $(seq 1 "$rounds"); do
        direction=""
        ((step % 2)) || direction=out
        "$probe" wheel "$x" "$y" "$window" $ctrl $direction >>"$file"
    done
    after_p=$(ticks_of "$@")
    after_s=$(ticks_of "$XVFB_PID")
    awk -v p=$((after_p - before_p)) -v s=$((after_s - before_s)) -v n="$rounds" -v hz="$ticks_per_second" \
        'BEGIN { printf "%.2f %.2f\n", p * 1000 / hz / n, s * 1000 / hz / n }' >"$file.cpu"
}

maximise() { wmctrl -F -r "$1" -b add,maximized_vert,maximized_horz; sleep 1; }

# The calculator's plot of a function at a size, zoomed.
calculator_zoom() {  # calculator_zoom FUNCTION SIZE
    local plot_title="Graph: f(x) = ${calc_formula[$1]}" x y
    start_calculator
    type_formula "${calc_formula[$1]}"
    read -r x y <<<"$(key_at Graph)"
    "$probe" --keep click "$x" "$y" "$plot_title" "$curve" >/dev/null
    [ "$2" = max ] && maximise "$plot_title"
    sleep 0.3
    zoom_steps "$plot_title" "$work/zoom_calc_$1_$2" "" "$calc_pid"
    close_window "$plot_title"
    stop_calculator
}

# A gnuplot of its own for each zoom table entry: a maximised window closed
# leaves a running gnuplot's next window without its plot.
gnuplot_zoom() {  # gnuplot_zoom FUNCTION SIZE
    local width=640 height=440 size_option="" pipe="$work/zoom.in" pid
    if [ "$2" = max ]; then
        width=${SCREEN%%x*}
    else
        size_option="size $width,$height"
    fi
    rm -f "$pipe"
    mkfifo "$pipe"
    gnuplot <"$pipe" >/dev/null 2>&1 &
    pid=$!
    exec 4>"$pipe"
    { echo "set mouse"
      echo "set term x11 1 title 'gnuplot-zoom' $size_option"
      echo "set samples $width"
      echo "set xrange [-10:10]"
      echo "set yrange ${gnuplot_yrange[$1]}"
      echo "plot ${gnuplot_formula[$1]} with lines lc rgb '#$curve' lw 2 notitle"; } >"$work/command"
    "$probe" --keep send "$pipe" "$work/command" "gnuplot-zoom" "$curve" >/dev/null
    [ "$2" = max ] && maximise "gnuplot-zoom"
    sleep 0.3
    zoom_steps "gnuplot-zoom" "$work/zoom_gnuplot_$1_$2" ctrl "$pid" $(pgrep -P "$pid" || true)
    close_window "gnuplot-zoom"
    exec 4>&-
    wait "$pid" 2>/dev/null || true
}

for size in $sizes; do
    for function in square wave; do
        calculator_zoom "$function" "$size"
        gnuplot_zoom "$function" "$size"
    done
done
exec 3>&-

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
spread() { sort -n | awk '{ v[NR] = $1 } END { printf "%.1f-%.1f", v[1], v[NR] }'; }
row() {  # row LABEL FILE
    printf '%-44s %8.2f   %s\n' "$1" "$(median <"$work/$2")" "$(spread <"$work/$2")"
}
printf 'on screen (%s), %d rounds or steps each: median ms, fastest-slowest\n' "$SCREEN" "$rounds"
if ((presses)); then
    row "calculator: first Graph click to plot" first
    row "calculator: later Graph click to plot" later
    row "gnuplot (running): new x11 window" gnuplot_new
    awk -v a="$(median <"$work/first")" -v l="$(median <"$work/later")" -v b="$(median <"$work/gnuplot_new")" \
        'BEGIN { printf "%-44s %8.2fx / %.2fx\n", "first / later press over gnuplot new window", a / b, l / b }'
fi
printf '\n%-10s %-8s %10s %10s %7s %16s %16s\n' size function ours gnuplot ratio "ours CPU p/s" "gnuplot CPU p/s"
for size in $sizes; do
    for function in square wave; do
        ours=$(median <"$work/zoom_calc_${function}_$size")
        theirs=$(median <"$work/zoom_gnuplot_${function}_$size")
        read -r our_p our_s <"$work/zoom_calc_${function}_$size.cpu"
        read -r their_p their_s <"$work/zoom_gnuplot_${function}_$size.cpu"
        awk -v size="$size" -v f="$function" -v a="$ours" -v b="$theirs" -v op="$our_p" -v os="$our_s" \
            -v tp="$their_p" -v ts="$their_s" \
            'BEGIN { printf "%-10s %-8s %10.2f %10.2f %6.2fx %7.1f / %-7.1f %7.1f / %-7.1f\n", size, f, a, b, a / b, op, os, tp, ts }'
    done
done
echo "(CPU per step in ms: the program's processes / the X server's)"
