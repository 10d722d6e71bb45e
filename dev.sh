#!/usr/bin/env bash
# @file dev.sh
# @brief One entry point for developers and CI: installs what is missing,
#        builds, and then starts the calculator, runs the test suite or makes
#        the Debian package.
#
# Usage: ./dev.sh run      build and start the calculator
#        ./dev.sh test     build and run every test (under Xvfb when no display)
#        ./dev.sh build    only install and build
#        ./dev.sh package  build and make build/orlek-calc_<version>_<arch>.deb
# Environment: CALC_CONFIGURE_ARGS  more CMake options for the build (CI: -DCALC_WERROR=ON)
set -euo pipefail
cd "$(dirname "$0")"

# Debian packages the build, the program and the tests need.
PACKAGES=(g++ cmake make pkg-config tk-dev tcl-dev libgmp-dev libmpfr-dev
          fonts-dejavu-core libgtest-dev libbenchmark-dev xvfb xauth x11-utils
          xdotool imagemagick desktop-file-utils man-db clang libclang-rt-14-dev
          dpkg-dev file lintian appstream libcairo2-dev libpango1.0-dev libxtst-dev
          openbox librsvg2-bin libboost-dev libmpfi-dev libxext-dev libxdamage-dev)

# Another package manager (an unattended upgrade, a software centre) may hold
# apt's locks for a while: wait for it this long instead of failing at once.
readonly APT_LOCK_WAIT_SECONDS=300
readonly APT_LOCKS=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock)

apt_busy() {
    local held
    held="$(lslocks -n -o PATH 2>/dev/null)" || return 1
    local lock
    for lock in "${APT_LOCKS[@]}"; do
        grep -qxF "$lock" <<<"$held" && return 0
    done
    return 1
}

wait_for_apt() {
    apt_busy || return 0
    echo "Waiting for another package manager to finish (up to $((APT_LOCK_WAIT_SECONDS / 60)) minutes)..."
    local waited=0
    while apt_busy; do
        if ((waited >= APT_LOCK_WAIT_SECONDS)); then
            echo "Another package manager still holds apt's lock; try again when it is done." >&2
            return 1
        fi
        sleep 2
        waited=$((waited + 2))
    done
}

install_missing() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
    done
    ((${#missing[@]})) || return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    # apt's own timeout covers a lock taken between the check and the call (update has none).
    local apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o "DPkg::Lock::Timeout=$APT_LOCK_WAIT_SECONDS")
    wait_for_apt
    "${apt[@]}" update -q
    wait_for_apt
    "${apt[@]}" install -y -q --no-install-recommends "${missing[@]}"
}

build() {
    # shellcheck disable=SC2086  # CALC_CONFIGURE_ARGS holds CMake options, e.g. -DCALC_WERROR=ON
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CALC_CONFIGURE_ARGS:-} >/dev/null
    cmake --build build -j"$(nproc)"
}

# Runs a command on the current display, or on a private Xvfb when there is none.
with_display() {
    if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
        "$@"
    else
        xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
    fi
}

install_missing
case "${1:-run}" in
    build) build ;;
    run)   build; exec ./build/orlek-calc ;;
    test)  build; with_display ctest --test-dir build --output-on-failure -j"$(nproc)" ;;
    # An older version's package left beside the new one would match the README's apt line too.
    package) build; rm -f build/orlek-calc_*.deb; (cd build && cpack -G DEB) ;;
    *)     echo "usage: $0 [run|test|build|package]" >&2; exit 2 ;;
esac
