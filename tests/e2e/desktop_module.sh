#!/usr/bin/env bash
# The desktop's windows are a module beside the platform's library, loaded only for windows: a
# run without them loads none of the desktop's libraries, and a module that is missing or not
# ours is said in one line. Where windows were asked for (--window) the run ends with status 2;
# where any screen would do, the forms are shown without windows (here the log, the output
# being a pipe). The platform's library is copied into a folder of its own, found before the
# build's through LD_LIBRARY_PATH, with each module under test beside it.
# Usage: desktop_module.sh DESIGNER PLATFORM_LIBRARY MODULE OTHER_LIBRARY EXAMPLE_FORM
set -euo pipefail
designer=$1
platform=$2
module=$3
other=$4
example=$5
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOROLAN_FAKE_NOW=2027-03-05T14:07:00

# Neither a terminal run nor another command loads the desktop's libraries.
for command in "show $example" "run --terminal $example"; do
  # shellcheck disable=SC2086
  loaded=$(LD_DEBUG=files DISPLAY=:0 "$designer" $command </dev/null 2>&1 >/dev/null |
    grep -oE 'file=[^ ]*(xcb|cairo|fontconfig|freetype|xkbcommon|vcl30_x11)[^ ]*' | sort -u || true)
  [ -z "$loaded" ] || fail "designer $command loaded $(echo $loaded)"
done

mkdir "$work/lib"
cp "$platform" "$work/lib/"
beside="$work/lib/$(basename "$module")"

# What is put beside the platform, and the reason the line must give. "real" is the build's
# module: it loads, and the display that is not there is what stops the run.
cases=(
  "none|No such file or directory"
  "text|not a shared library"
  "writable|anyone may change it"
  "other|not the module of the desktop's windows"
  "real|no X display"
)
for entry in "${cases[@]}"; do
  case=${entry%%|*}
  reason=${entry#*|}
  rm -f "$beside"
  case $case in
    none) ;;
    text) echo "not a library" >"$beside" ;;
    writable) cp "$module" "$beside" && chmod 0757 "$beside" ;;
    other) cp "$other" "$beside" ;;
    real) cp "$module" "$beside" ;;
  esac

  # Windows asked for: one line, status 2.
  status=0
  env -u DISPLAY LD_LIBRARY_PATH="$work/lib" "$designer" run --window "$example" \
    </dev/null >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = 2 ] || fail "$case: run --window ended with $status, not 2"
  [ "$(wc -l <"$work/err")" = 1 ] || fail "$case: run --window said $(wc -l <"$work/err") lines"
  grep -q -- "$reason" "$work/err" || fail "$case: run --window said: $(cat "$work/err")"

  # Any screen: with a display named, a module not there to reach it leaves the log, said once.
  [ "$case" = real ] && continue
  status=0
  DISPLAY=:0 LD_LIBRARY_PATH="$work/lib" "$designer" run "$example" \
    </dev/null >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = 0 ] || fail "$case: run with any screen ended with $status"
  grep -q '^Horolan1: 5 March, 2027  02:07 pm$' "$work/out" ||
    fail "$case: run with any screen showed: $(cat "$work/out")"
  [ "$(wc -l <"$work/err")" = 1 ] && grep -q -- "$reason" "$work/err" &&
    grep -q "the terminal shows the forms" "$work/err" ||
    fail "$case: run with any screen said: $(cat "$work/err")"
  grep -q "$beside" "$work/err" || fail "$case: the line does not name $beside"
done

end_checks "the desktop's module: loaded only for windows; missing or refused, said in one line"
