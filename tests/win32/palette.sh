#!/usr/bin/env bash
# designer.exe loads Horolan.dpl through the Windows loader and shows its palette page.
# usage: palette.sh WINDOWS_DESIGNER PACKAGE
set -u
out=$("$1" palette "$2") || { echo "FAIL: palette ended with status $?" >&2; exit 1; }
echo "$out"
failures=0
for line in "page Utilities: THorolan (picture THOROLAN)" "requires: vcl30" \
            "contains: Horolan Horlan SysInit"; do
  grep -qxF "$line" <<<"$out" || { echo "FAIL: no line [$line]" >&2; failures=$((failures + 1)); }
done
exit $((failures != 0))
