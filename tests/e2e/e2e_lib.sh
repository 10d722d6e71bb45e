# @file e2e_lib.sh
# @brief Shared steps of the end-to-end tests: start the calculator on the
#        current X display, find its keys on the screen, press them with real
#        pointer clicks, read its standard output and close it like a user.
#
# Sourced by the test scripts; expects CALC (the program) and WM_CLOSE (the
# helper that sends a window-manager close request) to be set. With
# E2E_DESKTOP set to "WIDTHxHEIGHT [DPI]" the test runs on a desktop of its
# own (see start_desktop) instead of the current display.

set -euo pipefail

readonly CALC_TITLE="Orlek Calculator Project"
# Seconds any single wait may take before the test gives up.
readonly WAIT_LIMIT=15

# Grid place of every key: "row column column-span" in the window's ten
# uniform columns; row 0 is the display row, rows 1-4 the keypad.
declare -A KEY_PLACE=(
    ["⌫"]="0 6 1" ["C"]="0 7 1" ["Graph"]="0 8 2"
    ["7"]="1 0 2" ["8"]="1 2 2" ["9"]="1 4 2" ["+"]="1 6 2" ["-"]="1 8 2"
    ["4"]="2 0 2" ["5"]="2 2 2" ["6"]="2 4 2" ["/"]="2 6 2" ["*"]="2 8 2"
    ["1"]="3 0 2" ["2"]="3 2 2" ["3"]="3 4 2" ["^"]="3 6 2" ["√"]="3 8 2"
    ["0"]="4 0 2" ["."]="4 2 1" ["("]="4 3 1" [")"]="4 4 1" ["!"]="4 5 1"
    ["X"]="4 6 2" ["="]="4 8 2"
)

WORK=$(mktemp -d)
OUT="$WORK/stdout"
ERR="$WORK/stderr"
CALC_PID=""
XVFB_PID=""
WM_PID=""
WIN=""
WIN_W=0
ROW_Y=()

# Ends a program still running when the test stops early, then the test's own
# desktop if it has one, and removes the scratch files.
cleanup() {
    local pid
    for pid in "$CALC_PID" "$WM_PID" "$XVFB_PID"; do
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    rm -rf "$WORK"
}
trap cleanup EXIT

# Prints the message and what the program wrote so far, then fails the test.
fail() {
    echo "FAIL: $*" >&2
    # A trace of thousands of digits would bury the reason: only its start is shown.
    echo "--- standard output (first 4 kB) ---" >&2; head -c 4096 "$OUT" >&2 2>/dev/null || true
    echo "--- standard error ---" >&2; head -c 4096 "$ERR" >&2 2>/dev/null || true
    exit 1
}

# Polls a shell condition every 50 ms until it holds; fails after WAIT_LIMIT seconds.
# $1: what is awaited (for the failure message); rest: the condition command.
wait_until() {
    local what=$1; shift
    local deadline=$((SECONDS + WAIT_LIMIT))
    while ! "$@"; do
        ((SECONDS < deadline)) || fail "timed out waiting for $what"
        sleep 0.05
    done
}

window_viewable() { xwininfo -id "$WIN" 2>/dev/null | grep -q 'IsViewable'; }

# Starts an X server of its own, of the given size and dots per inch, with
# openbox managing it as on a user's desktop, and points DISPLAY at it; both
# stop when the test ends. The server picks a free display number itself, so
# tests may run side by side. openbox names its check window on the root
# window before it is done starting, and a window mapped in that time may never
# be managed: its startup command, run once it is done, is what is waited for.
# $1: WIDTHxHEIGHT; $2: dots per inch (default 96).
start_desktop() {
    local size=$1 dpi=${2:-96}
    command -v openbox >/dev/null || fail "openbox is not installed (./dev.sh installs it)"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -dpi "$dpi" -nolisten tcp 3>"$WORK/display" >/dev/null 2>&1 &
    XVFB_PID=$!
    wait_until "Xvfb to start" test -s "$WORK/display"
    export DISPLAY=":$(cat "$WORK/display")"
    openbox --startup "touch $WORK/wm-ready" >/dev/null 2>&1 &
    WM_PID=$!
    wait_until "openbox to manage the display" test -e "$WORK/wm-ready"
}

# Prints the frame of a window that the window manager shows, decorations
# included, as "x y width height" on the screen; 0-wide decorations without one.
frame_of() {
    local id=$1 x y w h left=0 right=0 top=0 bottom=0 extents
    read -r x y w h < <(xwininfo -id "$id" | awk '
        /Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
        /^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print x, y, w, h }')
    extents=$(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/^_NET_FRAME_EXTENTS(CARDINAL) = //p')
    [ -z "$extents" ] || IFS=', ' read -r left right top bottom <<<"$extents"
    echo "$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))"
}

# Reads the colour runs down one pixel column of the window and keeps, as the
# centre of each keypad row, the middle of every run at least 15 pixels tall
# that is not the window background. Column 8 holds a key in every row
# ("Graph", "-", "*", "√", "="), so five runs mean the window is fully drawn.
measure_rows() {
    local x=$1
    import -window "$WIN" "$WORK/shot.png" 2>/dev/null || return 1
    mapfile -t ROW_Y < <(convert "$WORK/shot.png" -crop "1x100000+${x}+0" +repage txt:- \
        | awk -F'[ ,:]+' '
            /^#/ { next }
            { y = $2; c = $0; sub(/.*#/, "", c); c = substr(c, 1, 6)
              if (c != prev) { flush(); start = y; prev = c }
              last = y }
            END { flush() }
            function flush() {
                if (prev != "" && prev != "121212" && last - start + 1 >= 15)
                    print int((start + last) / 2)
            }')
    [ "${#ROW_Y[@]}" -eq 5 ]
}

# Starts the calculator with its output captured, waits until its window is
# shown and drawn, and measures where the keypad rows are. CALC_STDOUT, when
# set, is where its standard output goes instead of $OUT; CALC_CLOSED, when
# 1 or 2, is the descriptor it starts with closed.
start_calc() {
    case "${CALC_CLOSED:-}" in
        1) "$CALC" >&- 2>"$ERR" & ;;
        2) "$CALC" >"${CALC_STDOUT:-$OUT}" 2>&- & ;;
        *) "$CALC" >"${CALC_STDOUT:-$OUT}" 2>"$ERR" & ;;
    esac
    CALC_PID=$!
    WIN=$(timeout "$WAIT_LIMIT" xdotool search --sync --name "^${CALC_TITLE}\$" | head -n1) \
        || fail "no window titled \"$CALC_TITLE\""
    wait_until "the window to be shown" window_viewable
    WIN_W=$(xwininfo -id "$WIN" | awk '/^ *Width:/ { print $2 }')
    # Hovering changes a key's colour: keep the pointer off the window while measuring.
    xdotool mousemove --window "$WIN" "$((WIN_W + 40))" 5
    wait_until "the keypad to be drawn" measure_rows "$((WIN_W * 8 / 10 + 6))"
}

# Clicks one named key $2 times (default once), at the centre of its grid cell.
press_times() {
    local key=$1 times=${2:-1} row col span x
    [ -n "${KEY_PLACE[$key]+set}" ] || fail "unknown key $key"
    read -r row col span <<<"${KEY_PLACE[$key]}"
    x=$(( (2 * col + span) * WIN_W / 20 ))
    xdotool mousemove --window "$WIN" "$x" "${ROW_Y[$row]}" click --repeat "$times" --delay 2 1
}

# Clicks each named key in turn.
press() {
    local key
    for key in "$@"; do press_times "$key"; done
}

calc_ended() { ! kill -0 "$CALC_PID" 2>/dev/null; }
stderr_has() { grep -q -- "$1" "$ERR"; }
stdout_has() { grep -q -- "$1" "$OUT"; }
line_count_at_least() { [ "$(wc -l <"$OUT")" -ge "$1" ]; }
stderr_not_empty() { [ -s "$ERR" ]; }

# Waits until standard output holds at least $1 lines.
wait_for_lines() { wait_until "$1 lines of trace" line_count_at_least "$1"; }

results_of_seven_at_least() { [ "$(grep -c '^RESULT:  7$' "$OUT")" -ge "$1" ]; }

# Presses C, 7 and = and waits for that "=" to be traced. The program handles
# presses in turn, so everything the presses before wrote is written then: only
# after this may a test conclude that something did not happen. Leaves 7 in the display.
wait_for_earlier_presses() {
    local seen
    seen=$(grep -c '^RESULT:  7$' "$OUT" || true)
    press C 7 =
    wait_until "the trace of a later press" results_of_seven_at_least $((seen + 1))
}

# Fails unless the lines of standard output from line $1 on are exactly the
# remaining arguments.
expect_lines_from() {
    local from=$1; shift
    local expected actual
    expected=$(printf '%s\n' "$@")
    actual=$(tail -n "+$from" "$OUT")
    [ "$actual" = "$expected" ] || fail "trace from line $from differs; expected:
$expected"
}

# Asks the main window to close as a window manager would and checks that
# the program then ends with the exit status $1 (default 0).
close_and_expect_status() {
    local expected=${1:-0}
    "$WM_CLOSE" "$CALC_TITLE" || fail "could not send the close request"
    wait_until "the program to end after its window was closed" calc_ended
    local status=0
    wait "$CALC_PID" || status=$?
    CALC_PID=""
    [ "$status" -eq "$expected" ] || fail "exit status $status after closing the window, expected $expected"
}
close_and_expect_success() { close_and_expect_status 0; }

if [ -n "${E2E_DESKTOP:-}" ]; then
    # shellcheck disable=SC2086  # size and DPI are two words
    start_desktop $E2E_DESKTOP
fi
