#!/usr/bin/env bash
# `designer run` as a user meets it: a form that cannot be loaded is refused with the reader's
# error and status 2 before the terminal is touched; keys read without a terminal change the
# clock and `w` saves the form.
# Usage: designer_run.sh DESIGNER EXAMPLE_FORM
set -euo pipefail
designer=$1
example=$2

work=$(mktemp -d)
socket="horolan-run-$$"
source "$(dirname "${BASH_SOURCE[0]}")/tmux_pane.sh"

# A form file that is not one, run in a terminal: everything the pane received is recorded.
printf 'object Form1: TForm\n  Width = \n' >"$work/bad.dfm"
cat >"$work/pane.sh" <<'PANE'
work=$1; designer=$2
stty -g > "$work/before"
tmux wait-for go
"$designer" run "$work/bad.dfm" 2> "$work/err"
echo $? > "$work/status"
stty -g > "$work/after"
tmux wait-for -S ended
exec cat
PANE
new_session -d -s run -x 80 -y 24 "sh $work/pane.sh $work $designer"
tmx pipe-pane -t run "cat > $work/received"
tmx wait-for -S go
timeout 15 tmux -L "$socket" wait-for ended || fail_now "the refused run did not end"
[ "$(cat "$work/status")" = 2 ] || fail_now "a bad form exits with $(cat "$work/status"), not 2"
grep -q "bad.dfm" "$work/err" || fail_now "the error does not name the file: $(cat "$work/err")"
cmp -s "$work/before" "$work/after" || fail_now "a refused run changed the terminal's settings"
tmx pipe-pane -t run
if grep -q $'\x1b' "$work/received"; then fail_now "a refused run wrote to the terminal"; fi
tmx kill-server

# Without a terminal: h, then w, then the end of the input.
cp "$example" "$work/clock.dfm"
status=0
printf 'hw' | TZ=UTC LC_ALL=C "$designer" run "$work/clock.dfm" >"$work/log" 2>"$work/news" || status=$?
[ "$status" = 0 ] || fail_now "the run ended with $status"
head -1 "$work/log" | grep -Eq '^Horolan1: .* [0-9]{2}:[0-9]{2} [ap]m$' || fail_now "first line: $(head -1 "$work/log")"
tail -1 "$work/log" | grep -Eq '^Horolan1: .* [0-9]{2}:[0-9]{2}$' || fail_now "last line: $(tail -1 "$work/log")"
grep -q "TimeFmt24hr = True" "$work/clock.dfm" || fail_now "w did not save the 24-hour clock"
grep -q "saved" "$work/news" || fail_now "no word of the save: $(cat "$work/news")"

echo PASS
