# @file display_lib.sh
# @brief Shared by the benchmark scripts under X: a scratch folder, and a
#        private Xvfb when no display is set; both go when the script ends.
#
# Sourced; sets WORK (the scratch folder) and, when it starts Xvfb, DISPLAY and
# XVFB_PID. SCREEN sets that Xvfb's screen (default 1280x1024x24).
# A script that needs more clean-up sets EXTRA_CLEANUP to a command.

WORK=$(mktemp -d)
XVFB_PID=""
EXTRA_CLEANUP=":"
bench_cleanup() {
    eval "$EXTRA_CLEANUP"
    [ -z "$XVFB_PID" ] || kill "$XVFB_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap bench_cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
    Xvfb -displayfd 3 -screen 0 "${SCREEN:-1280x1024x24}" -nolisten tcp 3>"$WORK/display" >/dev/null 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.05; done
    [ -s "$WORK/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
    export DISPLAY=":$(cat "$WORK/display")"
fi
