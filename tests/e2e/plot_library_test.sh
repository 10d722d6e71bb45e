#!/usr/bin/env bash
# @file plot_library_test.sh
# @brief The program with each kind of plot windows' library beside it: its
#        own (Graph plots), none, one of another build, one without the table
#        of calls, and damaged copies of its own (cut at several sizes, empty,
#        random bytes, cut in its segments without the section table that
#        ends it). A library that cannot be used is refused with a line that
#        says why, Graph fails with that line, and "=" keeps working.
#
# Usage: plot_library_test.sh PROGRAM CLOSE_HELPER LIBRARY OTHER_BUILD NO_TABLE
#   LIBRARY      the program's own plot windows' library
#   OTHER_BUILD  a library whose tables carry another build's stamp
#   NO_TABLE     a library that exports no table
CALC_BUILT=$1 WM_CLOSE=$2 LIBRARY=$3 OTHER_BUILD=$4 NO_TABLE=$5
CALC=""
source "$(dirname "$0")/e2e_lib.sh"

library_name=$(basename "$LIBRARY")

titled_windows() { xdotool search --onlyvisible --name '.' 2>/dev/null | sort -u; }
new_window_shown() { [ -n "$(comm -13 <(printf '%s\n' "$BEFORE") <(titled_windows))" ]; }

# Copies the program into a folder of its own, laid out as the build is, whose
# plot windows' folder (its run path) holds $1, or nothing when $1 is empty.
install_copy() {
    local dir="$WORK/copy-$RANDOM" to_library
    to_library=$(realpath --relative-to="$(dirname "$CALC_BUILT")" "$(dirname "$LIBRARY")")
    mkdir -p "$dir/bin/$to_library"
    cp "$CALC_BUILT" "$dir/bin/"
    [ -z "$1" ] || cp "$1" "$dir/bin/$to_library/$library_name"
    CALC="$dir/bin/$(basename "$CALC_BUILT")"
}

# Runs one case: $1 the library to put beside the program (or ""), $2 what the
# refusal must say (or "" when Graph must plot).
run_case() {
    local library=$1 reason=$2
    : >"$OUT"; : >"$ERR"
    install_copy "$library"
    start_calc
    BEFORE=$(titled_windows)
    press X
    if [ -n "$reason" ]; then
        # The idle load after X says why it could not load; then Graph says it again.
        wait_until "the load after X to be refused" stderr_has "^Plot windows not prepared: cannot load the plot windows: .*$reason"
        press ^ 2 Graph
        wait_until "Graph to be refused" stderr_has "^Key \"Graph\" failed: cannot load the plot windows: .*$reason"
    else
        press ^ 2 Graph
        wait_until "a plot window" new_window_shown
    fi
    press C 2 + 3 =
    wait_until "the result of 2+3" stdout_has '^RESULT:  5.0$'
    if [ -z "$reason" ]; then
        [ -s "$ERR" ] && fail "a report with the program's own library"
    fi
    close_and_expect_success
}

# Writes a damaged copy of the library, $1 naming how, and prints its path.
damaged_copy() {
    local copy="$WORK/damaged-$1" size
    size=$(stat -c %s "$LIBRARY")
    cp "$LIBRARY" "$copy"
    case $1 in
        empty)  : >"$copy" ;;
        random) head -c 100000 /dev/urandom >"$copy" ;;
        half)   truncate -s $((size / 2)) "$copy" ;;
        # Without the section table, only the program headers say how far the file must go.
        no-sections)
            printf '\0\0\0\0\0\0\0\0' | dd of="$copy" bs=1 seek=40 conv=notrunc status=none  # e_shoff
            printf '\0\0' | dd of="$copy" bs=1 seek=60 conv=notrunc status=none                  # e_shnum
            truncate -s 100000 "$copy" ;;
        *)      truncate -s "$1" "$copy" ;;
    esac
    echo "$copy"
}

run_case "$LIBRARY" ""
run_case "" "$library_name is in none of the program's library folders"
run_case "$OTHER_BUILD" "$library_name is of another build than the program"
run_case "$NO_TABLE" "$library_name exports no calc_plot_window_calls"
while read -r how why; do
    run_case "$(damaged_copy "$how")" "$library_name is damaged ($why)"
done <<'EOF_CASES'
empty no ELF header
random no ELF header
63 no ELF header
64 its headers run past its end
1000 its headers run past its end
100000 its headers run past its end
half its headers run past its end
no-sections its loadable segments run past its end
EOF_CASES
echo "PASS"
