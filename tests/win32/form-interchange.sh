#!/usr/bin/env bash
# A form saved by the Windows designer loads in the native one, and the native one's save loads
# back in the Windows designer: same bytes on both sides, same texts.
# usage: form-interchange.sh WINDOWS_DESIGNER NATIVE_DESIGNER
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
windows=$1
native=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOROLAN_FAKE_NOW=2027-03-05T14:07:00

[ -x "$native" ] || fail_now "no native designer at $native; build the native preset first"

form="$work/clock.dfm"
"$windows" new "$form" || fail "windows: new"
"$windows" set "$form" "Horolan1.TimeSep='.'" Horolan1.TimeFmt24hr=True Horolan1.ShowDate=False ||
  fail "windows: set"
[ "$("$native" render "$form")" == "Horolan1: 14.07" ] || fail "native render of the windows save"
"$native" show "$form" >"$work/native-show" || fail "native: show"
cmp -s "$work/native-show" "$form" || fail "native show differs from the windows save"

"$native" set "$form" Horolan1.ShowDate=True Horolan1.DateFmtUK=False || fail "native: set"
[ "$("$windows" render "$form")" == "Horolan1: March 5 2027  14.07" ] ||
  fail "windows render of the native save"
"$windows" show "$form" >"$work/windows-show" || fail "windows: show"
cmp -s "$work/windows-show" "$form" || fail "windows show differs from the native save"

end_checks "the form went both ways"
