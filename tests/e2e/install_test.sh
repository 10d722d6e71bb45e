#!/usr/bin/env bash
# @file install_test.sh
# @brief Installs the build into a scratch prefix and checks what a desktop
#        user relies on: the program on the PATH, a valid launcher entry that
#        names the installed program and icon, the icon itself, and a manual
#        page that renders without warnings.
#
# Usage: install_test.sh CMAKE BUILD_DIR
# Exits 77 (skipped) when a checking tool is not installed.
set -euo pipefail
cmake_cmd=$1 build_dir=$2
prefix=$(mktemp -d)
# Installing rewrites the build's install manifest, which a user may need to
# uninstall a real installation: keep it and put it back afterwards.
manifest="$build_dir/install_manifest.txt"
saved_manifest="$prefix.manifest"
[ ! -e "$manifest" ] || cp "$manifest" "$saved_manifest"
restore() {
    if [ -e "$saved_manifest" ]; then mv "$saved_manifest" "$manifest"; else rm -f "$manifest"; fi
    rm -rf "$prefix"
}
trap restore EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake_cmd" --install "$build_dir" --prefix "$prefix" >/dev/null

program="$prefix/bin/orlek-calc"
desktop="$prefix/share/applications/orlek-calc.desktop"
icon="$prefix/share/icons/hicolor/scalable/apps/orlek-calc.svg"
page="$prefix/share/man/man1/orlek-calc.1"

[ -x "$program" ] || fail "no executable $program"
for f in "$desktop" "$icon" "$page"; do
    [ -s "$f" ] || fail "missing $f"
done

command -v desktop-file-validate >/dev/null || { echo "desktop-file-validate not installed"; exit 77; }
desktop-file-validate "$desktop" || fail "desktop entry does not validate"

# The launcher must start the installed program and find the installed icon.
entry_value() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(entry_value Exec)" = "$(basename "$program")" ] || fail "Exec does not name $(basename "$program")"
[ "$(entry_value Icon)" = "$(basename "$icon" .svg)" ] || fail "Icon does not name $(basename "$icon" .svg)"
grep -q '<svg' "$icon" || fail "the icon is not an SVG image"

# Render the page with whichever formatter is present and treat any warning as a fault.
if command -v man >/dev/null; then
    render=(man --warnings -l "$page")
elif command -v groff >/dev/null; then
    render=(groff -man -ww -K utf8 -T utf8 "$page")
elif command -v mandoc >/dev/null; then
    render=(mandoc -T lint -W warning "$page")
else
    echo "no manual page formatter installed"; exit 77
fi
warnings=$(LC_ALL=C.UTF-8 MANPAGER=cat "${render[@]}" 2>&1 >/dev/null) || fail "formatter failed: $warnings"
[ -z "$warnings" ] || fail "manual page warnings: $warnings"
echo "PASS"
