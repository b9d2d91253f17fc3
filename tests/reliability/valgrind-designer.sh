#!/usr/bin/env bash
# The designer's commands under valgrind's memcheck: no errors and no leaks.
set -euo pipefail
designer=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
check() {
  valgrind --quiet --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect \
    "$designer" "$@"
}
export HOROLAN_FAKE_NOW=2027-03-05T14:07:00
check new "$work/clock.dfm"
check set "$work/clock.dfm" "Horolan1.TimeSep='.'" "Horolan1.TimeFmt24hr=True"
check show "$work/clock.dfm" >/dev/null
check render "$work/clock.dfm"
check add "$work/clock.dfm" THorolan Alarm ShowDate=False >/dev/null
check unset "$work/clock.dfm" Alarm.ShowDate Horolan1.Font
check remove "$work/clock.dfm" Alarm
check props THorolan >/dev/null
check classes >/dev/null
check palette --bitmap "$work/pictures" >/dev/null
check help set >/dev/null
# Bad input takes the error paths, which must be as clean.
status=0
check set "$work/clock.dfm" "Horolan1.NoSuchProperty=1" 2>/dev/null || status=$?
[ "$status" -eq 2 ] || { echo "valgrind-designer: bad assignment gave status $status" >&2; exit 1; }
printf 'object Form1: TForm\n  Caption = \x27open\n' >"$work/bad.dfm"
status=0
check render "$work/bad.dfm" 2>/dev/null || status=$?
[ "$status" -eq 2 ] || { echo "valgrind-designer: bad form gave status $status" >&2; exit 1; }
echo "valgrind-designer: no errors, no leaks"
