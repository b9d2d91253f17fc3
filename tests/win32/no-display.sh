#!/usr/bin/env bash
# designer.exe edit where there is no display for its windows (wine without an X display, as on
# a server or in a session without one): one line that says so and status 2, at once, not a
# message for every paint it tries. A wine of its own, without a display, in a prefix of its own.
# usage: no-display.sh WINDOWS_DESIGNER FORM
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
designer=$1
work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEARCH=win32 WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
trap 'wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$WINEPREFIX"
wineboot -i >/dev/null 2>&1 </dev/null
wineserver -w
cp "$2" "$work/form.dfm"
status=0
timeout 30 wine "$designer" edit "$(winepath -w "$work/form.dfm")" </dev/null >"$work/out" \
  2>"$work/err" || status=$?
[ "$status" = 2 ] || fail "edit without a display ended with status $status, not 2"
lines=$(wc -l <"$work/err")
[ "$lines" = 1 ] || fail "edit without a display wrote $lines lines: $(head -c 300 "$work/err")"
grep -q "^designer: edit: .*no display" "$work/err" || fail "edit without a display says: $(head -c 300 "$work/err")"
end_checks "designer.exe edit without a display says so in one line, status 2"
