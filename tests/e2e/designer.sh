#!/usr/bin/env bash
# Runs the designer from a shell as a user would, every command with its exit statuses, messages
# and the files it leaves: the same script for the native designer and, under wine, the Windows
# one. The clock stands still through HOROLAN_FAKE_NOW, except in the one check against the real
# clock, which runs in a fixed zone.
# usage: designer.sh DESIGNER EXAMPLE_FORM
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
designer=$(realpath "$1")
example=$(realpath "$2")
completion=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../../host/completion/designer.bash")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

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

expect_line() {  # WHAT PATTERN TEXT: some line of TEXT matches the extended regular expression
  grep -Eq -- "$2" <<<"$3" || fail "$1: no line matches [$2] in [$3]"
}

# The lines of the block of one component in form file text.
block() {  # NAME TEXT
  awk -v name="$1" '$1 == "object" && $2 == name ":" { inside = 1 } inside { print } inside && $1 == "end" { exit }' <<<"$2"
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
expect "no command: standard output" "" "$out"
# A bare designer gives a short usage: each command on one line of its own, and where to read on.
for command in new add remove set unset show render run edit classes props palette inspect help; do
  expect "no command: lines naming $command" 1 "$(grep -cE "^  $command +[a-z]" <<<"$err")"
done
expect_line "no command: where to read on" "designer help COMMAND" "$err"
[ "$(wc -l <<<"$err")" -le 20 ] || fail "no command: a usage of $(wc -l <<<"$err") lines, not a short one"
run frobnicate
expect_failure "unknown command" 1 "designer: unknown command 'frobnicate' (see designer --help)"
run sett x.dfm
expect_failure "a command mistyped" 1 "designer: unknown command 'sett'; did you mean set? (see designer --help)"
run show
expect "show without a file: status" 1 "$status"
run --help
expect "help: status" 0 "$status"
general=$out
for command in new add remove set unset show render run classes props palette inspect help; do
  expect_line "help lists $command" "^  $command( |$)" "$general"
done
for text in "ShowDate=False" "Font.Color=clRed" 'Width=[$]FF' "TimeSep=':'" "^Exit status:" \
            "^  1 +the command line is wrong" "^  2 +the input is wrong"; do
  expect_line "help tells the values and the exit statuses" "$text" "$general"
done
run help
expect "help with no command" "$general" "$out"

# Each command's help, asked either way, does nothing else: `new --help` makes no form.
for command in new add remove set unset show render run classes props palette inspect; do
  run help "$command"
  expect "help $command: status" 0 "$status"
  expect_line "help $command: usage" "^usage: designer $command" "$out"
  expect_line "help $command: exit statuses" "^Exit status:" "$out"
  help=$out
  run "$command" --help
  expect "$command --help is help $command" "$help" "$out"
done
run help set
for text in "^usage: designer set FORM Component.Property=Value\.\.\. \[--package PACKAGE\]\.\.\.$" \
            "^Examples:" "TimeSep=':'" "ShowDate=False" "Font.Color=clRed" 'Width=[$]FF'; do
  expect_line "help set" "$text" "$out"
done
run new --help
[ ! -e "$work/--help" ] || fail "new --help made a form called --help"
run new -h "$work/h.dfm"
[ ! -e "$work/h.dfm" ] || fail "new -h made a form"
run help frobnicate
expect "help for an unknown command: status" 1 "$status"
run --version
expect "version" "designer (Horolan) 1.0" "$out"

# Options are never taken for file names; after -- everything is one.
run new --frob "$work/frob.dfm"
expect "an unknown option: status" 1 "$status"
expect_line "an unknown option: message" "^designer: new takes no option '--frob'" "$err"
expect_line "an unknown option: usage" "^usage: designer new FORM" "$err"
[ ! -e "$work/frob.dfm" ] && [ ! -e "$work/--frob" ] || fail "an unknown option made a form"
# So in every command, edit and run among them, a short option it does not know.
for command in new add remove set unset show render run edit classes props palette inspect; do
  run "$command" -x
  expect "$command -x: status" 1 "$status"
  expect_line "$command -x: message" "^designer: $command takes no option '-x'" "$err"
done
[ ! -e "$work/-x" ] || fail "an unknown short option made a file -x"
# A grid that is not a number of pixels is refused before anything is shown, from the command
# line as a usage error, from the environment as bad input.
for grid in 0 65 -8 8px ""; do
  run edit --grid "$grid" "$work/grid.dfm"
  expect "edit --grid '$grid': status" 1 "$status"
  expect_line "edit --grid '$grid': message" "^designer: --grid takes a number of pixels from 1 to 64, not '$grid'$" "$err"
done
out="$(HOROLAN_GRID=nine "$designer" edit --terminal "$work/grid.dfm" 2>&1 </dev/null)" && status=0 || status=$?
expect "HOROLAN_GRID=nine: status" 2 "$status"
expect_line "HOROLAN_GRID=nine: message" "^designer: HOROLAN_GRID is a number of pixels from 1 to 64, not 'nine'$" "$out"
[ ! -e "$work/grid.dfm" ] || fail "a bad grid made a form"
run new -- -dash.dfm
expect "a file named with a dash after --: status" 0 "$status"
[ -f "$work/-dash.dfm" ] || fail "new -- -dash.dfm made no form"
run inspect --al
expect_line "a mistyped option" "did you mean --all\?" "$err"
run palette --bitmap
expect_failure "an option without its value" 1 "designer: --bitmap needs DIR
usage: designer palette [PACKAGE] [--bitmap DIR]
(designer help palette says more)"
HOROLAN_FAKE_NOW=2027-02-30T10:00:00 run render "$example"
expect_failure "impossible fake date" 2 \
  "designer: HOROLAN_FAKE_NOW: expected a local date and time such as 2027-03-05T14:07:00, found '2027-02-30T10:00:00'"

# The classes the packages give, and their properties in table order.
run classes
expect "classes: status" 0 "$status"
expect_line "classes: the label" "^THorolan +Utilities +Horlan +Horolan\.dpl$" "$out"
expect_line "classes: the form" "^TForm +- +Forms +vcl30$" "$out"
run props thorolan
expect "props: status" 0 "$status"
expect "props: the table's order" \
  "Name Tag Left Top Width Height Cursor Hint DateFmtUK Font Font.Color Font.Height Font.Name Font.Size Font.Style ShowDate ShowTime TimeFmt24hr TimeSep Visible" \
  "$(awk 'NR > 2 && NF > 1 && $1 != "default:" { printf "%s%s", sep, $1; sep = " " }' <<<"$out")"
expect_line "props: a Boolean" "^TimeFmt24hr +Boolean +False +unless default$" "$out"
expect_line "props: a string" "^TimeSep +AnsiString +none \(new: ':'\) +always$" "$out"
expect_line "props: the font" "^Font +TFont +none +when it is not the font every control starts with$" "$out"
expect_line "props: a part of the font" "^Font\.Color +TColor +none \(new: clWindowText\) +always, with Font$" "$out"
expect_line "props: the size in points" "^Font\.Size +Integer +none \(new: 8\) +never: Height holds the same size$" "$out"
run props THorolon
expect_failure "props of an unknown class" 2 \
  "designer: no class named 'THorolon' is registered; did you mean THorolan? (\`designer classes\` lists them)"

# Components added, removed and put back to their defaults; each save stores the whole form.
two="$work/two.dfm"
run new "$two"
run add "$two" thorolan
expect "add: the next free name" "Horolan2" "$out"
run add "$two" THorolan Alarm showdate=false Top=40
expect "add with a name and properties" "Alarm" "$out"
run render "$two"
expect "render after add" "Horolan1: 5 March, 2027  02:07 pm
Horolan2: 5 March, 2027  02:07 pm
Alarm: 02:07 pm" "$out"
run show "$two"
expect_line "add: a place of its own" "^    Left = 152$" "$(block Horolan2 "$out")"
cp "$two" "$work/two-before.dfm"
run add "$two" THorolan alarm
expect_failure "add under a name taken" 2 "designer: A component named alarm already exists"
run add "$two" THorolan FORM1
expect_failure "add under the form's name" 2 "designer: FORM1 is already the name of the TForm that holds it"
run add "$two" THorolan 2nd
expect_failure "add under no identifier" 2 "designer: '2nd' is not a valid component name"
run add "$two" TForm
expect_failure "add a class not on the palette" 2 \
  "designer: TForm is not on the palette; only the palette's classes are added (\`designer classes\` lists them)"
run add "$two" THorolan Clock TimeFmt24=True
expect_failure "add with a bad property" 2 \
  "designer: 'TimeFmt24=True': column 1: expected a property of THorolan, found unknown property 'TimeFmt24'; did you mean TimeFmt24hr?"
cmp -s "$two" "$work/two-before.dfm" || fail "failed adds: the file changed"
run remove "$two" horolan2
expect "remove: status" 0 "$status"
run render "$two"
expect "render after remove" "Horolan1: 5 March, 2027  02:07 pm
Alarm: 02:07 pm" "$out"
run remove "$two" Form1
expect_failure "remove the form" 2 "designer: 'Form1' is the form itself; remove takes the components on it"
run remove "$two" Nobody
expect_failure "remove what is not there" 2 "designer: the form has no component named 'Nobody'"

# Values as form files have them: identifiers in any case, hex, the font's size in points.
run set "$two" alarm.showtime=FALSE 'Alarm.Font.Color=$0000FF' Alarm.font.size=12 alarm.Cursor=cribeam
expect "set in any case: status" 0 "$status"
run show "$two"
alarm=$(block Alarm "$out")
for line in "    ShowTime = False" "    Font.Color = clRed" "    Font.Height = -16" "    Cursor = crIBeam"; do
  grep -qxF "$line" <<<"$alarm" || fail "set in any case: no line [$line] in [$alarm]"
done
grep -q "Size" <<<"$alarm" && fail "Font.Size was stored: [$alarm]"
run unset "$two" Alarm.ShowDate alarm.font Alarm.Cursor
expect "unset: status" 0 "$status"
run show "$two"
alarm=$(block Alarm "$out")
grep -Eq "ShowDate|Font|Cursor" <<<"$alarm" && fail "unset: still in the file: [$alarm]"
grep -qxF "    ShowTime = False" <<<"$alarm" || fail "unset: ShowTime was lost: [$alarm]"
cp "$two" "$work/two-before.dfm"
run unset "$two" Alarm.TimeSep
expect_failure "unset a property without a default" 2 \
  "designer: 'Alarm.TimeSep': TimeSep has no default: form files always store it (a new THorolan has ':'); set it instead"
run unset "$two" Alarm.ShowDate=True
expect "unset with a value: status" 1 "$status"

# Messages that say what was wrong, where, and what would be right.
run set "$two" Alarm.TimeSep=.
expect_failure "a string without quotes" 2 \
  "designer: 'Alarm.TimeSep=.': column 15: expected a quoted string for TimeSep, found '.'; strings need quotes: '.' (a shell takes quotes away: \"Alarm.TimeSep='.'\")"
run set "$two" Alarm.Width=1e3
expect_failure "a number that is no integer" 2 \
  "designer: 'Alarm.Width=1e3': column 13: expected an integer for Width, found '1e3'; integers are whole numbers in decimal digits, or in hex digits after \$ (\$FF)"
run set "$two" Alarm.ShowDat=True
expect_failure "a property mistyped" 2 \
  "designer: 'Alarm.ShowDat=True': column 7: expected a property of THorolan, found unknown property 'ShowDat'; did you mean ShowDate?"
run set "$two" Alarm.Name=Form1
expect_failure "a name taken by the form" 2 \
  "designer: 'Alarm.Name=Form1': column 12: cannot set Name: Form1 is already the name of the TForm that holds it"
cmp -s "$two" "$work/two-before.dfm" || fail "refused values: the file changed"

# A hidden control is marked, not shown as an empty text.
run set "$two" Alarm.Visible=False
run render "$two"
expect "render marks hidden controls" "Horolan1: 5 March, 2027  02:07 pm
Alarm (hidden)" "$out"

# A save stores each label at the size its text gives it, whatever was set; two saves of the same
# texts give the same file.
run set "$two" Horolan1.Width=300
run show "$two"
expect_line "a label's width follows its text" "^    Width = 138$" "$(block Horolan1 "$out")"
cp "$two" "$work/two-before.dfm"
run set "$two" Horolan1.Tag=0
cmp -s "$two" "$work/two-before.dfm" || fail "a second save of the same texts changed the file"

# The palette: each class's picture as a standard .bmp file, and drawn in a terminal.
run palette --bitmap "$work/pictures"
expect "palette --bitmap: status" 0 "$status"
expect_line "palette --bitmap: the page" "^page Utilities: THorolan \(picture THOROLAN\)$" "$out"
expect_line "palette --bitmap: the file" "^wrote .*pictures.THorolan\.bmp$" "$out"
grep -q $'\e' <<<"$out" && fail "palette drew escape sequences into a file"
bmp="$work/pictures/THorolan.bmp"
if [ -f "$bmp" ]; then
  # BM, the file's size, two reserved words, where the rows start; then a 40-byte header of a
  # 24 x 24 picture of one plane of 8 bits with its 256 colours.
  expect "bmp: the file header" "BM $(stat -c %s "$bmp") 0 1078" \
    "$(head -c 2 "$bmp") $(od -An -tu4 -j2 -N4 "$bmp" | tr -d ' ') $(od -An -tu4 -j6 -N4 "$bmp" | tr -d ' ') $(od -An -tu4 -j10 -N4 "$bmp" | tr -d ' ')"
  expect "bmp: the bitmap's header" "40 24 24 1 8" \
    "$(od -An -tu4 -j14 -N12 "$bmp" | xargs) $(od -An -tu2 -j26 -N4 "$bmp" | xargs)"
else
  fail "palette --bitmap wrote no $bmp"
fi
TERM=xterm COLORTERM=truecolor LANG=C.UTF-8 script -qec "'$designer' palette" /dev/null \
  </dev/null >"$work/terminal" 2>&1
# What the picture is, without the cursor's showing and hiding that a console may add around
# each write of ours (wine's does).
drawn=$(tr -d '\r' <"$work/terminal" | sed $'s/\e\\[?25[lh]//g')
expect_line "palette in a terminal: the picture's name" "^THorolan:$" "$drawn"
grep -q $'\e\\[0;38;2;[0-9]*;[0-9]*;[0-9]*;48;2;' <<<"$drawn" || fail "palette in a terminal: no 24-bit colour"
grep -q "▀" <<<"$drawn" || fail "palette in a terminal: no half blocks"

# inspect: the exports it lists, and every one with --all.
run inspect
expect "inspect: status" 0 "$status"
listed=$(sed -n '/^exports:$/,/^[a-z]/p' <<<"$out" | grep -c '^  [^ ]*$')
counted=$(sed -n 's/^  and \([0-9]*\) C++ names (--all lists them)$/\1/p' <<<"$out")
run inspect --all
expect "inspect --all: every export" "$((listed + ${counted:-0}))" \
  "$(sed -n '/^exports:$/,/^[a-z]/p' <<<"$out" | grep -c '^  [^ ]*$')"
grep -q "C++ names" <<<"$out" && fail "inspect --all still counts names"

# run without a terminal: a log of the texts, keys from standard input, w saves.
cp "$example" "$work/live.dfm"
printf 'hw' | "$designer" run "$work/live.dfm" >"$work/log" 2>"$work/news"
status=$?
expect "run logged: status" 0 "$status"
expect "run logged: the log" "Horolan1: 5 March, 2027  02:07 pm
Horolan1: 5 March, 2027  14:07" "$(cat "$work/log")"
expect "run logged: what the keys did" "TimeFmt24hr on
saved $work/live.dfm" "$(cat "$work/news")"
grep -qxF "    TimeFmt24hr = True" "$work/live.dfm" || fail "run logged: w did not save"
# The log measures text in character cells, but a save measures as every other command does.
expect_line "run logged: the saved width" "^    Width = 120$" "$(cat "$work/live.dfm")"

# The bash completion asks the designer for its names.
# The line is given as its words; bash's own cut of each at `=` is made here as bash makes it,
# so that a value is completed as bash asks for it.
complete_line() {
  bash -c 'source "$1"; shift; COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}; COMP_WORDS=()
           for ((n = 1; n <= $#; n++)); do
             w=${!n}
             while [[ $w == *=* ]]; do
               [[ -z ${w%%=*} ]] || COMP_WORDS+=("${w%%=*}")
               COMP_WORDS+=("="); w=${w#*=}
             done
             [[ -n $w || $n -eq $# && ${!n} != *= ]] && COMP_WORDS+=("$w")
           done
           COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _designer
           echo "${COMPREPLY[*]}"' _ "$completion" "$designer" "$@"
}
expect "completion: commands" "set show" "$(complete_line s)"
expect "completion: classes" "THorolan" "$(complete_line add "$two" th)"
expect "completion: components" "Form1. Horolan1. Alarm." "$(complete_line set "$two" "")"
expect "completion: properties" "Alarm.ShowDate= Alarm.ShowTime=" "$(complete_line set "$two" Alarm.Sh)"
expect "completion: the font's parts" "alarm.Font.Size= alarm.Font.Style=" "$(complete_line set "$two" alarm.font.s)"
# A value is completed from the names its property's type has, and what was typed stays.
expect "completion: a colour" "clRed" "$(complete_line set "$two" Alarm.Font.Color=clR)"
expect "completion: a Boolean after =" "=True =False" "$(complete_line set "$two" Alarm.ShowDate=)"
expect "completion: a cursor" "crHandPoint" "$(complete_line set "$two" alarm.cursor=crh)"
expect "completion: a value for add" "False" "$(complete_line add "$two" THorolan ShowTime=f)"
expect "completion: no component name for a value" "" "$(complete_line set "$two" Alarm.Tag=a)"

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

end_checks "all designer checks passed"
