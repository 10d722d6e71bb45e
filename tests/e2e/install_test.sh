#!/usr/bin/env bash
# @file install_test.sh
# @brief Installs the build into a scratch prefix and builds the Debian
#        package into a scratch directory, and checks what a desktop user and
#        apt rely on: the program on the PATH, a valid launcher entry that names
#        the installed program and icon, the installed program plotting with
#        its own plot windows, AppStream metadata that software
#        centres accept, a manual page that renders without warnings, no
#        world-writable directory whatever the umask, a run path that names
#        only the program's private library folder, and a package with the
#        same files under /usr, the libraries and font it needs in Depends, no
#        maintainer script (a postrm would leave a removed package half there),
#        no lintian error and (for a hardened build) no hardening complaint.
#
# Usage: install_test.sh CMAKE CPACK BUILD_DIR HARDENED
#   HARDENED  1 when the build uses the hardening flags, else 0
# Exits 77 (skipped) when a checking tool is not installed.
set -euo pipefail
cmake_cmd=$1 cpack_cmd=$2 build_dir=$3 hardened=$4
# The most careless umask: installed directories must still come out 755.
umask 000
scratch=$(mktemp -d)
prefix="$scratch/prefix"
# Installing and packaging rewrite the build's install manifests, which a user
# may need to uninstall a real installation: keep them and put them back.
mkdir "$scratch/manifests"
find "$build_dir" -maxdepth 1 -name 'install_manifest*.txt' -exec cp -p {} "$scratch/manifests/" \;
restore() {
    rm -f "$build_dir"/install_manifest*.txt
    cp -p "$scratch"/manifests/* "$build_dir/" 2>/dev/null || true
    rm -rf "$scratch"
}
trap restore EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "$1 not installed"; exit 77; }

"$cmake_cmd" --install "$build_dir" --prefix "$prefix" >/dev/null

program="$prefix/bin/orlek-calc"
desktop="$prefix/share/applications/orlek-calc.desktop"
icon="$prefix/share/icons/hicolor/scalable/apps/orlek-calc.svg"
page="$prefix/share/man/man1/orlek-calc.1.gz"
metainfo="$prefix/share/metainfo/org.orlek.calculator.metainfo.xml"

[ -x "$program" ] || fail "no executable $program"
for f in "$desktop" "$icon" "$page" "$metainfo"; do
    [ -s "$f" ] || fail "missing $f"
done
# The installed program, away from the build tree, loads its plot windows from
# where the install put them and plots a formula in X (on a desktop of its own).
if command -v Xvfb >/dev/null && command -v openbox >/dev/null; then
    E2E_DESKTOP=1366x768 bash "$(dirname "$0")/graph_clicks_test.sh" "$program" "$build_dir/tests/send_close" \
        >"$scratch/graph.log" 2>&1 || fail "the installed program does not plot: $(cat "$scratch/graph.log")"
fi
# The Tcl, Tk and C++ libraries come from the system: nothing beside the program is searched.
library=$(find "$prefix" -name 'liborlek-calc-plot.so')
[ -n "$library" ] || fail "no plot windows' library installed"
runpath=$(readelf -d "$program" | sed -n 's/.*Library runpath: \[\(.*\)\]$/\1/p')
expected_runpath="\$ORIGIN/$(realpath --relative-to="$prefix/bin" "$(dirname "$library")")"
[ "$runpath" = "$expected_runpath" ] || fail "run path '$runpath', expected only '$expected_runpath'"
writable=$(find "$prefix" -perm /022)
[ -z "$writable" ] || fail "writable by group or others under umask 000: $writable"

for tool in desktop-file-validate appstreamcli dpkg-deb dpkg-shlibdeps file lintian; do
    command -v "$tool" >/dev/null || skip "$tool"
done

desktop-file-validate "$desktop" || fail "desktop entry does not validate"

# The launcher must start the installed program and find the installed icon.
entry_value() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(entry_value Exec)" = "$(basename "$program")" ] || fail "Exec does not name $(basename "$program")"
[ "$(entry_value Icon)" = "$(basename "$icon" .svg)" ] || fail "Icon does not name $(basename "$icon" .svg)"
grep -q '<svg' "$icon" || fail "the icon is not an SVG image"

# The metadata on its own, then as installed: named after its id and
# launching a desktop entry that is really there.
appstreamcli validate --no-net "$metainfo" || fail "AppStream metadata does not validate"
appstreamcli validate-tree --no-net "$prefix" || fail "installed AppStream tree does not validate"

# Render the page with whichever formatter is present and treat any warning as a fault.
gzip -dc "$page" > "$scratch/orlek-calc.1" || fail "the manual page is not gzip-compressed"
if command -v man >/dev/null; then
    render=(man --warnings -l "$scratch/orlek-calc.1")
elif command -v groff >/dev/null; then
    render=(groff -man -ww -K utf8 -T utf8 "$scratch/orlek-calc.1")
elif command -v mandoc >/dev/null; then
    render=(mandoc -T lint -W warning "$scratch/orlek-calc.1")
else
    skip "a manual page formatter"
fi
warnings=$(LC_ALL=C.UTF-8 MANPAGER=cat "${render[@]}" 2>&1 >/dev/null) || fail "formatter failed: $warnings"
[ -z "$warnings" ] || fail "manual page warnings: $warnings"

# The package, built beside the user's build tree rather than in it.
"$cpack_cmd" -G DEB -B "$scratch/package" --config "$build_dir/CPackConfig.cmake" >"$scratch/cpack.log" 2>&1 \
    || fail "cpack could not build the package: $(cat "$scratch/cpack.log")"
debs=("$scratch"/package/orlek-calc_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one orlek-calc_*.deb, got: ${debs[*]}"
deb=${debs[0]}

# Exactly the installed files, moved to /usr, plus Debian's copyright and changelog.
contents=$(dpkg-deb --contents "$deb")
(cd "$prefix" && find . -type f | sed 's|^\./|./usr/|'
 printf '%s\n' ./usr/share/doc/orlek-calc/copyright ./usr/share/doc/orlek-calc/changelog.Debian.gz
) | sort > "$scratch/expected"
awk '$1 !~ /^d/ { print $6 }' <<<"$contents" | sort > "$scratch/packaged"
diff "$scratch/expected" "$scratch/packaged" || fail "package files differ from the install (< install, > package)"
odd_dirs=$(awk '$1 ~ /^d/ && ($1 != "drwxr-xr-x" || $6 !~ /^\.\/usr\//) { print $1, $6 }' <<<"$contents")
[ -z "$odd_dirs" ] || fail "directories outside /usr or not 755: $odd_dirs"

scripts=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -E '(inst|rm)$' || true)
[ -z "$scripts" ] || fail "maintainer scripts in the package: $scripts"

# The libraries the program and its plot windows link, and the font it loads by name.
depends=$(dpkg-deb --field "$deb" Depends)
for need in libgmp10 libmpfr6 libtk8.6 libcairo2 libpango-1.0-0 fonts-dejavu-core; do
    grep -qE "(^|, )${need//./\\.}( |,|$)" <<<"$depends" || fail "Depends lacks $need: $depends"
done

# Exit status 2 means an error tag; anything else but 0 means lintian broke.
status=0
report=$(lintian --display-info --fail-on error "$deb" 2>/dev/null) || status=$?
[ "$status" -ne 2 ] || fail "lintian reports errors: $(grep '^E: ' <<<"$report")"
[ "$status" -eq 0 ] || fail "lintian failed (status $status)"
if [ "$hardened" = 1 ]; then
    ! grep -E 'hardening-' <<<"$report" || fail "lintian finds the hardened build unhardened"
fi
echo "PASS"
