#!/usr/bin/env bash
# A program of one's own from a form, against the installed package alone: installs this build
# into a temporary prefix, builds examples/clock-app there as an outside project would (and a
# few lines of code of one's own that use the component; the installed designer finds the
# installed package; the same code built with the flags pkg-config gives), and runs
# the program from a folder of its own once the example's sources, and with them the form file,
# and the design package are gone. Piped, its log shows the live caption and q ends it; in a
# real terminal (tmux) it shows the form's frame and the time, offers no key but q, and gives the
# terminal back. A form with an error stops that project's build with the file, line and column.
# A project naming a form that is not there stops at configure time with the file and the line
# of the call.
# Usage: form_program.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$1
source_dir=$2
work=$(mktemp -d)
socket="horolan-install-$$"
source "$source_dir/tests/e2e/tmux_pane.sh"
pid=
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null; cleanup' EXIT

# An outside project's copy of the example, built against the installed tree.
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log"
# The headers stand in the project's own folder, every layer's in one vcl/.
installed_headers=$(cd "$work/prefix/include" && echo * horolan/*)
[ "$installed_headers" = "horolan horolan/Horlan.hpp horolan/vcl" ] &&
  [ -f "$work/prefix/include/horolan/vcl/System.hpp" ] &&
  [ -f "$work/prefix/include/horolan/vcl/Forms.hpp" ] ||
  fail "the installed include/ holds $installed_headers, not horolan/ with Horlan.hpp and vcl/"
mkdir "$work/src"
cp -r "$source_dir/examples/clock-app" "$work/src/"
cmake -S "$work/src/clock-app" -B "$work/clock-app" -G Ninja \
      -DCMAKE_PREFIX_PATH="$work/prefix" >"$work/configure.log" ||
  fail "the example does not configure: $(cat "$work/configure.log")"
cmake --build "$work/clock-app" >"$work/build.log" ||
  fail "the example does not build: $(cat "$work/build.log")"

# Code of one's own links the platform and the component by their package names.
mkdir "$work/own"
cat >"$work/own/CMakeLists.txt" <<'PROJECT'
cmake_minimum_required(VERSION 3.25)
project(Own LANGUAGES CXX)
find_package(Horolan 1.0 REQUIRED)
add_executable(own main.cpp)
target_compile_features(own PRIVATE cxx_std_20)
target_link_libraries(own PRIVATE Horolan::Horlan Horolan::vcl30)
PROJECT
cat >"$work/own/main.cpp" <<'CODE'
#include <cstdio>

#include "Horlan.hpp"
#include "vcl/Forms.hpp"

int main() {
  Forms::TForm form(nullptr);
  auto* clock = new Horlan::THorolan(&form);
  clock->SetShowDate(false);
  clock->SetShowTime(true);
  std::printf("%s\n", clock->NewCaption().c_str());
}
CODE
cmake -S "$work/own" -B "$work/own/build" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" \
      >"$work/own.log" && cmake --build "$work/own/build" >>"$work/own.log" ||
  fail "code of one's own does not build against the package: $(cat "$work/own.log")"
caption=$(TZ=UTC LC_ALL=C "$work/own/build/own")
[[ $caption =~ ^[0-9]{2}:[0-9]{2}\ [ap]m$ ]] || fail "the component says '$caption', not the time"

# The same code built without CMake: pkg-config says what the compiler and the linker need.
pc_flags=$(PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig" pkg-config --cflags --libs horolan) ||
  fail "pkg-config does not know horolan in the installed tree"
# shellcheck disable=SC2086  # the flags are words
c++ "$work/own/main.cpp" -o "$work/own/plain" $pc_flags >"$work/plain.log" 2>&1 ||
  fail "c++ main.cpp \$(pkg-config --cflags --libs horolan) fails: $(cat "$work/plain.log")"
caption=$(LD_LIBRARY_PATH="$work/prefix/lib" TZ=UTC LC_ALL=C "$work/own/plain")
[[ $caption =~ ^[0-9]{2}:[0-9]{2}\ [ap]m$ ]] ||
  fail "the program built with pkg-config says '$caption', not the time"

# The installed designer opens the installed package when it is given none.
"$work/prefix/bin/designer" render "$source_dir/examples/clock.dfm" >/dev/null 2>"$work/designer.log" ||
  fail "the installed designer fails: $(cat "$work/designer.log")"
"$work/prefix/bin/designer" palette 2>&1 | grep -qx "package: $work/prefix/lib/horolan/Horolan.dpl" ||
  fail "the installed designer did not open the installed package"

# The manual page goes where man looks, and man reads it there.
MANPATH="$work/prefix/share/man" man -w designer >/dev/null 2>&1 ||
  fail "man does not find designer(1) in $work/prefix/share/man"

# The installed completion asks the installed designer for its names.
completion="$work/prefix/share/bash-completion/completions/designer"
[ -f "$completion" ] || fail "no bash completion installed at $completion"
completed=$(bash -c 'source "$1"; COMP_WORDS=("$2" props th); COMP_CWORD=2; _designer
                     echo "${COMPREPLY[*]}"' _ "$completion" "$work/prefix/bin/designer")
[ "$completed" = THorolan ] || fail "the installed completion gives '$completed', not THorolan"

mkdir "$work/run"
cp "$work/clock-app/clock-app" "$work/run/"
rm -r "$work/src" "$work/prefix/lib/horolan"
echo "clock-app: $(stat -c %s "$work/run/clock-app") bytes"
cd "$work/run"
status=0
./clock-app --help >/dev/null 2>"$work/err" || status=$?
[ "$status" = 2 ] && grep -q '^usage: clock-app \[--window | --terminal\]$' "$work/err" ||
  fail "an argument gives status $status and '$(cat "$work/err")', not the usage"

# Piped: the log.
mkfifo "$work/in" "$work/out"
TZ=UTC LC_ALL=C ./clock-app <"$work/in" >"$work/out" 2>"$work/err" &
pid=$!
exec 4>"$work/in" 5<"$work/out"
read_line() {
  IFS= read -r -t "$1" line <&5
}
read_line 10 || fail "no log line; stderr: $(cat "$work/err")"
[[ $line =~ ^Horolan1:\ [0-9]+\ [A-Za-z]+,\ [0-9]+\ \ [0-9]{2}:[0-9]{2}\ [ap]m$ ]] ||
  fail "the log shows '$line', not the live caption"
# The designer's keys are not the program's: h changes nothing (a minute turning over may still
# add a line of the same form), and q ends the run.
echo h >&4
while read_line 2; do
  [[ $line =~ [ap]m$ ]] || fail "the key h changed the caption: '$line'"
done
echo q >&4
# The log ends when the program does; a read that times out means it still runs.
ended=0
while :; do read_line 10 || { ended=$?; break; }; done
[ "$ended" -le 128 ] || fail "still running after q"
status=0
wait "$pid" || status=$?
pid=
[ "$status" = 0 ] || fail "exit status $status after q; stderr: $(cat "$work/err")"
exec 4>&- 5<&-

# Under a display: a window of its own, titled with the form's caption, and closing it ends the
# run as a window manager's close button does.
display_fd_dir=$(mktemp -d "$work/display.XXXX")
mkfifo "$display_fd_dir/number"
# At a display number picked at random, as the desktop tests pick theirs: a number another test's
# server has just given up may still lose its socket to that server's last cleanup.
display=
for _ in $(seq 20); do
  wanted=$((100 + RANDOM % 29900))
  [ -e "/tmp/.X$wanted-lock" ] && continue
  Xvfb ":$wanted" -displayfd 7 -screen 0 800x600x24 -nolisten tcp 7>"$display_fd_dir/number" \
    >/dev/null 2>&1 &
  xvfb=$!
  if read -r -t 30 display <"$display_fd_dir/number" && [ -n "$display" ]; then break; fi
  wait "$xvfb" || true
  display=
done
[ -n "$display" ] || fail_now "Xvfb did not start"
DISPLAY=":$display" ./clock-app </dev/null >"$work/window.out" 2>"$work/err" &
pid=$!
window=$(DISPLAY=":$display" timeout 20 xdotool search --sync --onlyvisible --name '^Clock$' |
         head -1) || true
[ -n "$window" ] || fail "no window titled Clock under the display: $(cat "$work/err")"
[ -z "$window" ] || DISPLAY=":$display" "$build/tests/x11/x11_send_close" "$window"
status=0
timeout 20 tail --pid="$pid" -f /dev/null || { kill "$pid"; fail "closing the window did not end it"; }
wait "$pid" || status=$?
pid=
[ "$status" = 0 ] || fail "closing the window gave status $status: $(cat "$work/err")"
[ ! -s "$work/window.out" ] || fail "the window's run logged '$(cat "$work/window.out")' as well"
kill "$xvfb"
wait "$xvfb" || true

# In a terminal: the frame with the form's caption, the time, and only q to quit.
now=$(date +%s)
start "$work/run/clock-app"
wait_for_pane "$(clock_text "$now" 12)" "$(clock_text $((now + 60)) 12)"
screen=$(tmx capture-pane -p -t e2e)
grep -q '^+ Clock -' <<<"$screen" || fail "no frame with the caption"
grep -q 'q quit' <<<"$screen" || fail "the status line does not say that q quits"
! grep -q 'd date' <<<"$screen" || fail "the status line offers the designer's keys"
tmx send-keys -t e2e q
finish 0

# A form that is not there stops the configuration, naming the file and the line of the call.
mkdir -p "$work/missing"
cat >"$work/missing/CMakeLists.txt" <<'PROJECT'
cmake_minimum_required(VERSION 3.25)
project(Missing LANGUAGES CXX)
find_package(Horolan REQUIRED)
horolan_add_form_program(missing gone.dfm)
PROJECT
if cmake -S "$work/missing" -B "$work/missing/build" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" \
     >"$work/missing.log" 2>&1; then
  fail "a project naming a missing form configures"
fi
# CMake folds a long message over lines.
tr -s ' \n' '  ' <"$work/missing.log" | grep -q "no form file $work/missing/gone.dfm" ||
  fail "the configuration does not name the missing form: $(cat "$work/missing.log")"
grep -q "CMakeLists.txt:4 (horolan_add_form_program)" "$work/missing.log" ||
  fail "the configuration does not name the line of the call: $(cat "$work/missing.log")"

# A form with an error: the build of the project stops, naming the place.
mkdir -p "$work/bad"
printf 'object Form1: TForm\n  Caption = %s\n  object Clock1: THorolan\n    Colour = 1\n  end\nend\n' \
       "'Broken'" >"$work/bad/broken.dfm"
cat >"$work/bad/CMakeLists.txt" <<'PROJECT'
cmake_minimum_required(VERSION 3.25)
project(Broken LANGUAGES CXX)
find_package(Horolan REQUIRED)
horolan_add_form_program(broken broken.dfm)
PROJECT
cmake -S "$work/bad" -B "$work/bad/build" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" \
      >"$work/bad.log" || fail "the broken project does not configure: $(cat "$work/bad.log")"
if cmake --build "$work/bad/build" >"$work/bad.log" 2>&1; then
  fail "a form with an error was built into a program"
fi
grep -q "broken.dfm:4:5: expected a property of THorolan, found unknown property 'Colour'" \
  "$work/bad.log" || fail "the build does not name the place: $(cat "$work/bad.log")"
[ ! -e "$work/bad/build/broken" ] || fail "a program was left behind"

end_checks PASS
