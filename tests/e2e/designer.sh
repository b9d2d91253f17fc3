#!/usr/bin/env bash
# Runs the designer from a shell as a user would: new, set, show and render, with their exit
# statuses, messages and the files they leave. The clock stands still through HOROLAN_FAKE_NOW,
# except in the one check against the real clock, which runs in a fixed zone.
# usage: designer.sh DESIGNER EXAMPLE_FORM
set -u
designer=$1
example=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Runs the designer; leaves its standard output in $out, its standard error in $err and its exit
# status in $status.
run() {
  "$designer" "$@" >"$work/out" 2>"$work/err"
  status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

expect() {  # WHAT EXPECTED ACTUAL
  [ "$2" == "$3" ] || fail "$1: expected [$2], found [$3]"
}

expect_failure() {  # WHAT STATUS MESSAGE: the run failed with STATUS, MESSAGE and nothing on stdout
  expect "$1: status" "$2" "$status"
  expect "$1: message" "$3" "$err"
  expect "$1: standard output" "" "$out"
}

form="$work/clock.dfm"
export HOROLAN_FAKE_NOW=2027-03-05T14:07:00

# A new form is the example form: one label at its defaults.
run new "$form"
expect "new: status" 0 "$status"
cmp -s "$form" "$example" || fail "new: the new form differs from $example"

# Showing writes the file again, byte for byte.
run show "$form"
expect "show: status" 0 "$status"
cmp -s "$work/out" "$form" || fail "show: differs from the file it read"

run render "$form"
expect "render: status" 0 "$status"
expect "render: texts" "Horolan1: 5 March, 2027  02:07 pm" "$out"
expect "render: standard error" "" "$err"

run set "$form" "Horolan1.TimeSep='.'" Horolan1.TimeFmt24hr=True Horolan1.DateFmtUK=False
expect "set: status" 0 "$status"
run render "$form"
expect "render after set" "Horolan1: March 5 2027  14.07" "$out"
run show "$form"
grep -qx "    TimeFmt24hr = True" "$work/out" || fail "show after set: TimeFmt24hr not written"
grep -qx "    TimeSep = '.'" "$work/out" || fail "show after set: TimeSep not written"

# An empty separator is written and comes back empty, not as ':'.
run set "$form" "Horolan1.TimeSep=''"
run show "$form"
grep -qx "    TimeSep = ''" "$work/out" || fail "empty separator: not written"
run render "$form"
expect "render with an empty separator" "Horolan1: March 5 2027  1407" "$out"

# A bad assignment changes nothing in the file, whatever came before it.
cp "$form" "$work/before.dfm"
run set "$form" "Horolan1.TimeSep='-'" Horolan1.ShowDate=1
expect_failure "set with a bad value" 2 \
  "designer: 'Horolan1.ShowDate=1': column 19: expected True or False for ShowDate, found the integer 1"
cmp -s "$form" "$work/before.dfm" || fail "set with a bad value: the file changed"
run set "$form" "Clock1.TimeSep='-'"
expect_failure "set on an unknown component" 2 \
  "designer: 'Clock1.TimeSep='-'': the form has no component named 'Clock1'"
run set "$form" TimeSep
expect "set without a component: status" 1 "$status"
cmp -s "$form" "$work/before.dfm" || fail "failed sets: the file changed"

# A new form never replaces an existing file.
run new "$form"
expect_failure "new over a file" 2 "designer: $form already exists"
cmp -s "$form" "$work/before.dfm" || fail "new over a file: the file changed"

# Bad files: one line naming the place and what was expected.
printf 'object Form1: TForm\n  Caption =\nend\n' >"$work/bad.dfm"
run show "$work/bad.dfm"
expect_failure "show a bad file" 2 "designer: $work/bad.dfm:2:12: expected a value after '='"
printf 'TPF0\0\001' >"$work/binary.dfm"
run render "$work/binary.dfm"
expect_failure "render a binary file" 2 \
  "designer: $work/binary.dfm:1:5: expected a text form file, found byte 0x00"
run show "$work/missing.dfm"
expect_failure "show a missing file" 2 \
  "designer: $work/missing.dfm: cannot open the file: No such file or directory"
printf 'object Horolan1: THorolan\nend\n' >"$work/label.dfm"
run show "$work/label.dfm"
expect_failure "show a file that is not a form" 2 \
  "designer: $work/label.dfm: expected a form at the top, found a THorolan"

# Usage errors.
run
expect "no command: status" 1 "$status"
run frobnicate
expect_failure "unknown command" 1 "designer: unknown command 'frobnicate'; see designer --help"
run show
expect "show without a file: status" 1 "$status"
run --help
expect "help: status" 0 "$status"
for command in new set show render; do
  grep -q "designer $command " "$work/out" || fail "help: $command not listed"
done
HOROLAN_FAKE_NOW=2027-02-30T10:00:00 run render "$example"
expect_failure "impossible fake date" 2 \
  "designer: HOROLAN_FAKE_NOW: expected a local date and time such as 2027-03-05T14:07:00, found '2027-02-30T10:00:00'"

# Against the real clock, in a fixed zone: the text is the one `date` gives just before or
# just after the render (a minute may turn in between).
unset HOROLAN_FAKE_NOW
export TZ=UTC LC_ALL=C
run set "$form" "Horolan1.TimeSep=':'" Horolan1.DateFmtUK=True Horolan1.TimeFmt24hr=True
before="Horolan1: $(date '+%-d %B, %Y  %H:%M')"
run render "$form"
after="Horolan1: $(date '+%-d %B, %Y  %H:%M')"
expect "render on the real clock: status" 0 "$status"
[ "$out" == "$before" ] || [ "$out" == "$after" ] ||
  fail "render on the real clock: expected [$before] or [$after], found [$out]"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all designer checks passed"
