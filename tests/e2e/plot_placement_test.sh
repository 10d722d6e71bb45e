#!/usr/bin/env bash
# @file plot_placement_test.sh
# @brief On a desktop of the given size and DPI with openbox, which centres the
#        calculator, three real clicks on "Graph" open three plots whose frames
#        lie wholly on the screen, none over the calculator's frame, each at
#        least as large as the window's minimum, and no two in the same place.
#        Prints where each window went.
#
# Usage: plot_placement_test.sh PROGRAM CLOSE_HELPER WIDTHxHEIGHT [DPI]
CALC=$1 WM_CLOSE=$2 SIZE=$3 DPI=${4:-96}
source "$(dirname "$0")/e2e_lib.sh"

readonly PLOTS=3
SCREEN_W=${SIZE%x*}
SCREEN_H=${SIZE#*x}

plot_ids() { xdotool search --onlyvisible --name '^Graph: ' 2>/dev/null | sort -u; }
plot_count_is() { [ "$(plot_ids | wc -l)" -eq "$1" ]; }
# Managed: the window manager has framed it, so its frame is where it stays.
all_framed() {
    local id
    for id in $(plot_ids); do
        xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '=' || return 1
    done
}

start_desktop "$SIZE" "$DPI"
start_calc
read -r cx cy cw ch < <(frame_of "$WIN")
echo "screen ${SIZE} at ${DPI} DPI; calculator frame ${cw}x${ch}+${cx}+${cy}"

# One key for the formula: the test is about where the plots go.
press X
for n in $(seq "$PLOTS"); do
    press Graph
    wait_until "plot $n to be shown" plot_count_is "$n"
    wait_until "plot $n to be framed" all_framed
done

# Window ids grow with each new window, so sorted by id they are in the order opened.
declare -A seen=()
n=0
for id in $(plot_ids | sort -n); do
    n=$((n + 1))
    read -r x y w h < <(frame_of "$id")
    read -r iw ih < <(xwininfo -id "$id" | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w, h }')
    read -r mw mh < <(xprop -id "$id" WM_NORMAL_HINTS | awk '/minimum size:/ { print $(NF - 2), $NF }')
    echo "plot $n: frame ${w}x${h}+${x}+${y}, window ${iw}x${ih} (smallest ${mw}x${mh})"
    ((iw >= mw && ih >= mh)) || fail "plot $n is smaller than its minimum"
    ((x >= 0 && y >= 0 && x + w <= SCREEN_W && y + h <= SCREEN_H)) \
        || fail "plot $n (${w}x${h}+${x}+${y}) is not wholly on the ${SIZE} screen"
    ((x + w <= cx || cx + cw <= x || y + h <= cy || cy + ch <= y)) \
        || fail "plot $n (${w}x${h}+${x}+${y}) covers the calculator (${cw}x${ch}+${cx}+${cy})"
    [ -z "${seen[$x,$y]+set}" ] || fail "plot $n lies exactly on plot ${seen[$x,$y]}"
    seen[$x,$y]=$n
done
[ "$n" -eq "$PLOTS" ] || fail "$n plot windows instead of $PLOTS"
wait_for_earlier_presses
[ -s "$ERR" ] && fail "standard error is not empty after Graph"

close_and_expect_success
echo "PASS"
