#!/usr/bin/env bash
# designer.exe loads Horolan.dpl through the Windows loader and shows its palette page; a package
# of the native build it refuses with the system's reason, the file in its place.
# usage: palette.sh WINDOWS_DESIGNER PACKAGE NATIVE_PACKAGE
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
out=$("$1" palette "$2") || fail_now "palette ended with status $?"
echo "$out"
for line in "page Utilities: THorolan (picture THOROLAN)" "requires: vcl30" \
            "contains: Horolan Horlan SysInit"; do
  grep -qxF "$line" <<<"$out" || fail "no line [$line]"
done
if [ -f "$3" ]; then
  status=0
  err=$("$1" palette "$3" 2>&1 >/dev/null) || status=$?
  echo "$err"
  [ "$status" = 2 ] || fail "the native package gave status $status"
  grep -q '%1' <<<"$err" && fail "the system's message kept its %1"
  grep -q "Horolan.dpl" <<<"$err" || fail "the message names no file"
else
  fail "no native package at $3; build the native preset first"
fi
end_checks "designer.exe showed the package's palette and refused the native one"
