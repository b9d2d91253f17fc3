#!/usr/bin/env bash
# designer.exe loads Horolan.dpl through the Windows loader and shows its palette page; a package
# of the native build it refuses with the system's reason, the file in its place.
# usage: palette.sh WINDOWS_DESIGNER PACKAGE NATIVE_PACKAGE
set -u
out=$("$1" palette "$2") || { echo "FAIL: palette ended with status $?" >&2; exit 1; }
echo "$out"
failures=0
for line in "page Utilities: THorolan (picture THOROLAN)" "requires: vcl30" \
            "contains: Horolan Horlan SysInit"; do
  grep -qxF "$line" <<<"$out" || { echo "FAIL: no line [$line]" >&2; failures=$((failures + 1)); }
done
if [ -f "$3" ]; then
  status=0
  err=$("$1" palette "$3" 2>&1 >/dev/null) || status=$?
  echo "$err"
  [ "$status" = 2 ] || { echo "FAIL: the native package gave status $status" >&2; failures=$((failures + 1)); }
  grep -q '%1' <<<"$err" && { echo "FAIL: the system's message kept its %1" >&2; failures=$((failures + 1)); }
  grep -q "Horolan.dpl" <<<"$err" || { echo "FAIL: the message names no file" >&2; failures=$((failures + 1)); }
else
  echo "FAIL: no native package at $3; build the native preset first" >&2
  failures=$((failures + 1))
fi
exit $((failures != 0))
