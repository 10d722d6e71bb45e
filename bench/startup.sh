#!/usr/bin/env bash
# @file startup.sh
# @brief Start-up time and peak memory of the calculator next to a plain wish
#        script that builds the same window (bench/baseline.tcl), the floor for
#        any Tk program of this shape.
#
# Usage: bench/startup.sh [PROGRAM [RUNS]]
#   PROGRAM  the calculator (default: build/orlek-calc)
#   RUNS     measured starts of each (default: 15), after two unmeasured ones
# Environment: PROBE  the start-up probe (default: build/bench/startup_probe,
#              the CMake target startup_probe)
#
# Each start is timed from exec until the window is shown and its "=" key is
# drawn; peak memory is the process's VmHWM once the window has been idle for
# a moment. The two programs alternate, and which goes first swaps every
# round. Runs on $DISPLAY, or on a private Xvfb with openbox (when installed)
# when there is none.
# Needs wish8.6 (tk8.6).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "${1:-$here/../build/orlek-calc}")
runs=${2:-15}
wish=$(command -v wish8.6 || command -v wish || true)
probe_program=$(realpath -m "${PROBE:-$here/../build/bench/startup_probe}")

[ -x "$program" ] || { echo "no program at $program (build it first)" >&2; exit 2; }
[ -x "$probe_program" ] || { echo "no start-up probe at $probe_program (build the target startup_probe)" >&2; exit 2; }
[ -n "$wish" ] || { echo "wish8.6 is not installed (Debian package tk8.6)" >&2; exit 2; }

wm_pid=""
source "$here/display_lib.sh"
work=$WORK
EXTRA_CLEANUP='[ -z "$wm_pid" ] || kill "$wm_pid" 2>/dev/null || true'
if [ -n "$XVFB_PID" ] && command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    wm_pid=$!
    sleep 0.5
fi

# The window's title and a pixel of the "=" key (bottom right, left of its
# text) with the key's colour: the last key both programs draw.
title="Orlek Calculator Project"
probe=("$probe_program" "$title" 490 392 22C55E --)

# Appends "<ms> <kB>" of one start of the named contender to its result file.
measure() {
    local name=$1; shift
    local line ms kb status
    line=$("${probe[@]}" "$@") || { echo "$name: the window did not appear" >&2; exit 1; }
    read -r ms kb status <<<"$line"
    [ "$status" -eq 0 ] || echo "$name: exit status $status after closing" >&2
    echo "$ms $kb" >>"$work/$name"
}

contenders=(program baseline)
run_one() {
    case $1 in
        program)  measure program "$program" ;;
        baseline) measure baseline "$wish" "$here/baseline.tcl" ;;
    esac
}

for round in $(seq -1 "$runs"); do
    if ((round % 2)); then order=(0 1); else order=(1 0); fi
    for i in "${order[@]}"; do run_one "${contenders[$i]}"; done
    # The first two rounds only warm the page cache and the font cache.
    if ((round == 0)); then rm -f "$work/program" "$work/baseline"; fi
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
fastest() { sort -n | head -n1; }

p_ms=$(cut -d' ' -f1 "$work/program" | median)
b_ms=$(cut -d' ' -f1 "$work/baseline" | median)
p_kb=$(cut -d' ' -f2 "$work/program" | median)
b_kb=$(cut -d' ' -f2 "$work/baseline" | median)
p_min=$(cut -d' ' -f1 "$work/program" | fastest)
b_min=$(cut -d' ' -f1 "$work/baseline" | fastest)

# The fastest start is shown too: on a busy machine it is the steadier figure.
printf 'start-up to a drawn window, %d runs each\n' "$runs"
printf '%-10s %12s %12s %12s\n' "" "median (ms)" "fastest (ms)" "peak (kB)"
printf '%-10s %12.1f %12.1f %12.0f\n' "program" "$p_ms" "$p_min" "$p_kb"
printf '%-10s %12.1f %12.1f %12.0f\n' "wish" "$b_ms" "$b_min" "$b_kb"
awk -v pm="$p_ms" -v bm="$b_ms" -v pn="$p_min" -v bn="$b_min" -v pk="$p_kb" -v bk="$b_kb" 'BEGIN {
    printf "%-10s %11.2fx %11.2fx %11.2fx   (goal: time <= 1.15x, peak <= 1.3x)\n", "ratio", pm / bm, pn / bn, pk / bk }'
