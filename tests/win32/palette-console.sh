#!/usr/bin/env bash
# designer.exe palette on a console (wine makes the terminal that `script` gives it one): the
# picture arrives as the characters drawn, 24 x 12 half blocks with no broken byte among them,
# and the colours end reset, as the console had them.
# usage: palette-console.sh WINE_RUN DESIGNER.exe
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
timeout 60 script -qec "$1 $2 palette" "$log" >/dev/null 2>&1 </dev/null ||
  fail_now "palette on a console ended with status $?"
counts=$(/usr/bin/python3 - "$log" <<'PY'
import re, sys
text = open(sys.argv[1], "rb").read().decode("utf-8", "replace")
picture = text[text.find("THorolan:"):]
cells = picture.count("\u2580") + picture.count("\u2584")
last = max(picture.rfind("\u2580"), picture.rfind("\u2584"))
reset = "\x1b[0m" in picture[last:] if last >= 0 else False
print(text.count("\ufffd"), cells, int(reset))
PY
)
read -r broken cells reset <<<"$counts"
echo "broken characters: $broken, half blocks: $cells, colours reset at the end: $reset"
[ "$broken" = 0 ] || fail "$broken characters arrived broken"
[ "$cells" -ge 288 ] || fail "the picture has $cells half blocks, not 24 x 12"
[ "$reset" = 1 ] || fail "the colours are not reset after the picture"
end_checks "designer.exe palette drew its picture through the console"
