#!/usr/bin/env bash
# A program made from a form whose panel holds clocks: the installed designer makes the form
# (new, a panel from the Standard page, two clocks placed into it with --parent and a third that
# reaches past the panel's right edge), and an outside project builds it with
# horolan_add_form_program against the installed tree. Piped, the program logs every clock;
# in a terminal each clock stands at the panel's place plus its own, and the one that reaches
# past the panel is cut at the panel's edge.
# Usage: panel_program.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$1
source_dir=$2
work=$(mktemp -d)
socket="horolan-panel-$$"
source "$source_dir/tests/e2e/tmux_pane.sh"

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log"
designer=$work/prefix/bin/designer
mkdir -p "$work/src/panel-app"
cd "$work/src/panel-app"
form=panel.dfm
# The form 400 x 160; the panel at (64, 32), 240 wide: cells 8 to 38 in the terminal.
"$designer" new "$form" >/dev/null
"$designer" remove "$form" Horolan1
"$designer" set "$form" Form1.Width=400 Form1.Height=160
"$designer" add "$form" TPanel Panel1 Left=64 Top=32 Width=240 Height=96 "Caption=''" >/dev/null ||
  fail_now "the installed designer does not place a TPanel (is Standard.dpl installed?)"
"$designer" add "$form" THorolan Clock1 --parent Panel1 Left=16 Top=16 >/dev/null
"$designer" add "$form" THorolan Clock2 --parent Panel1 Left=16 Top=48 ShowDate=False >/dev/null
"$designer" add "$form" THorolan Clock3 --parent Panel1 Left=160 Top=64 >/dev/null
# The file nests them: each clock's block inside the panel's.
nesting=$(grep -o '^ *\(object [A-Za-z0-9]*\|end\)' "$form" | tr -s ' ' | tr '\n' '/')
[ "$nesting" = "object Form1/ object Panel1/ object Clock1/ end/ object Clock2/ end/ object Clock3/ end/ end/end/" ] ||
  fail "the form nests as $nesting"

cat >CMakeLists.txt <<'PROJECT'
cmake_minimum_required(VERSION 3.25)
project(PanelApp LANGUAGES CXX)
find_package(Horolan REQUIRED)
horolan_add_form_program(panel-app panel.dfm)
PROJECT
cmake -S . -B "$work/panel-app" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" >"$work/configure.log" ||
  fail_now "the project does not configure: $(cat "$work/configure.log")"
cmake --build "$work/panel-app" >"$work/build.log" 2>&1 ||
  fail_now "the project does not build: $(cat "$work/build.log")"
program=$work/panel-app/panel-app

# Piped: a log line for each clock inside the panel.
log=$( (sleep 1; echo q) | TZ=UTC LC_ALL=C timeout 20 "$program" 2>"$work/err") ||
  fail "the piped program ended with $?: $(cat "$work/err")"
for clock in Clock1 Clock2 Clock3; do
  grep -Eq "^$clock: ([0-9]+ [A-Za-z]+, [0-9]+  )?[0-9]{2}:[0-9]{2} [ap]m$" <<<"$log" ||
    fail "the log shows no caption of $clock: $log"
done

# In a terminal: form pixels (x, y) are cell (x / 8, y / 16) inside the frame's edge.
now=$(date +%s)
start "$program"
wait_for_pane "$(clock_text "$now" 12)" "$(clock_text $((now + 60)) 12)"
mapfile -t screen < <(tmx capture-pane -p -t e2e)
tmx send-keys -t e2e q
finish 0
# Clock1 at (64 + 16, 32 + 16): column 10, row 3 of the form.
clock1=${screen[4]:11}
[[ $clock1 =~ ^([0-9]+\ [A-Za-z]+,\ [0-9]+\ \ [0-9]{2}:[0-9]{2}\ [ap]m)\ +\|$ ]] ||
  fail "row 3 does not show Clock1 at column 10: '${screen[4]}'"
caption=${BASH_REMATCH[1]}
[ "${screen[4]:1:10}" = "          " ] || fail "something stands before Clock1: '${screen[4]}'"
# Clock2 at (80, 80): column 10, row 5, the time alone.
[[ ${screen[6]:1} =~ ^\ {10}[0-9]{2}:[0-9]{2}\ [ap]m\ +\|$ ]] ||
  fail "row 5 does not show Clock2 at column 10: '${screen[6]}'"
# Clock3 at (224, 96): column 28, row 6, cut at the panel's right edge (column 38): ten cells
# of its caption and nothing after them.
[ "${screen[7]:1:28}" = "$(printf '%28s' '')" ] || fail "something stands before Clock3: '${screen[7]}'"
[ "${screen[7]:29:10}" = "${caption:0:10}" ] ||
  fail "Clock3 shows '${screen[7]:29:10}', not the first ten cells of '$caption'"
[[ ${screen[7]:39} =~ ^\ +\|$ ]] || fail "Clock3 reaches past the panel: '${screen[7]}'"

end_checks PASS
