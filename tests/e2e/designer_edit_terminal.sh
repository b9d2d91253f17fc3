#!/usr/bin/env bash
# `designer edit` in a real terminal (tmux), driven by keys and by SGR mouse reports as a user
# would: from the new form (the one `designer new` makes), a label placed by Enter and one by a
# click on the palette and on the form, a property turned over in the inspector (the label shows
# it), saved; Ctrl-Q asks first while changes are unsaved; every way out gives the terminal back
# as it was.
# Usage: designer_edit_terminal.sh DESIGNER
set -euo pipefail
designer=$1

work=$(mktemp -d)
socket="horolan-edit-$$"
source "$(dirname "${BASH_SOURCE[0]}")/tmux_pane.sh"
export HOROLAN_FAKE_NOW=2027-03-05T14:07:00
form="$work/new.dfm"

# Without a terminal there is nothing to design on: refused, status 2, nothing written.
status=0
"$designer" edit "$form" </dev/null >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 2 ] || fail_now "edit without a terminal exits with $status, not 2"
grep -q "no terminal" "$work/err" || fail_now "edit without a terminal says: $(cat "$work/err")"
[ -e "$form" ] && fail_now "edit without a terminal wrote the form"

# A terminal that cannot place its cursor is refused the same way, in one line.
start env TERM=dumb "$designer" edit "$form"
wait_for_pane "designer: edit:"
message=$(tmx capture-pane -p -J -t e2e | sed '/^$/d')
[ "$message" = "designer: edit: the terminal (TERM=dumb) cannot move its cursor, which drawing the forms needs" ] ||
  fail_now "edit on a dumb terminal says: $message"
finish 2
[ -e "$form" ] && fail_now "edit on a dumb terminal wrote the form"

# A cell of the pane, counted from 1, clicked with the left button.
click() { tmx send-keys -t e2e -l $'\e[<0;'"$1;$2M"$'\e[<0;'"$1;$2m"; }

start "$designer" edit "$form"
wait_for_pane "Object Inspector"
screen=$(tmx capture-pane -p -t e2e)
grep -q '^+ Palette ' <<<"$screen" || fail_now "no palette frame"
grep -q 'THorolan' <<<"$screen" || fail_now "no class on the palette"
grep -q '^+ Clock ' <<<"$screen" || fail_now "no frame of the new form"
[ -e "$form" ] && fail_now "the form was written before a save"
# The palette's picture, in the 256 colours tmux has: its dark olive edge (64, 64, 0) is there.
tmx capture-pane -p -e -t e2e | sed -n 3,6p | grep -q $'\e\[48;5;58m' ||
  fail_now "the palette does not show the picture's colours"

tmx send-keys -t e2e Enter
wait_for_pane "Horolan2 placed"
wait_for_pane "5 March, 2027  02:07 pm"
# The palette's button (its caption on the palette's fourth row), then a place on the form.
column=$(($(tmx capture-pane -p -t e2e | sed -n 4p | grep -bo THorolan | cut -d: -f1) + 1))
click "$column" 4
wait_for_pane "click on the form to place one"
click 4 13
wait_for_pane "Horolan3 placed"
row=$(tmx capture-pane -p -t e2e | grep -n '5 March, 2027  02:07 pm' | sed -n 3p | cut -d: -f1)
[ "$row" = 13 ] || fail_now "the second label is on row ${row:-none}, not where the click was"

# In the inspector, the row of TimeFmt24hr: Enter turns it over, and the label shows it.
tmx send-keys -t e2e Tab
for _ in $(seq 12); do tmx send-keys -t e2e Down; done
wait_for_pane "TimeFmt24hr"
tmx send-keys -t e2e Enter
wait_for_pane "TimeFmt24hr = True"
wait_for_pane "5 March, 2027  14:07"
tmx send-keys -t e2e C-s
wait_for_pane "saved $form"
# The terminal measures a character a cell, a save as every build does: the inspector shows
# the Width the save stored.
for _ in $(seq 12); do tmx send-keys -t e2e Up; done
shown=$(tmx capture-pane -p -t e2e | sed -n 's/.*|Width  *\([0-9][0-9]*\) .*/\1/p' | head -1)
saved=$(awk '/object Horolan3/ { found = 1 } found && $1 == "Width" { print $3; exit }' "$form")
[ -n "$shown" ] && [ "$shown" = "$saved" ] ||
  fail_now "the inspector shows Width ${shown:-none}, the save stored $saved"
tmx send-keys -t e2e C-q
finish 0
[ "$(grep -c 'object Horolan' "$form")" = 3 ] || fail_now "the saved form has not its three labels"
grep -qx '    TimeFmt24hr = True' "$form" || fail_now "the saved form lost the change"

# Reopened, a change unsaved: Ctrl-Q asks, a second one leaves, and the file stays as saved.
cp "$form" "$work/before.dfm"
start "$designer" edit "$form"
wait_for_pane "Object Inspector"
tmx send-keys -t e2e Enter
wait_for_pane "Horolan4 placed"
tmx send-keys -t e2e C-q
wait_for_pane "unsaved changes"
tmx send-keys -t e2e C-q
finish 0
cmp -s "$form" "$work/before.dfm" || fail_now "quitting without saving changed the file"

# With room on the screen the palette shows the picture at its own size, its 24 x 24 pixels as
# 24 x 12 half-block cells; at 80 x 24 it is smaller, but there still.
start env LC_ALL=C.UTF-8 "$designer" edit "$form"
wait_for_pane "Object Inspector"
blocks() { tmx capture-pane -p -t e2e | sed -n 1,20p | awk '{ n = gsub(/▀/, "&") } n { print n }' | tr '\n' ' '; }
[ -n "$(blocks)" ] || fail_now "at 80 x 24 the palette shows no picture"
tmx resize-window -t e2e -x 100 -y 60
for _ in $(seq 50); do [ "$(blocks)" = "$(printf '24 %.0s' $(seq 12))" ] && break; sleep 0.1; done
[ "$(blocks)" = "$(printf '24 %.0s' $(seq 12))" ] ||
  fail_now "on 100 x 60 the picture's rows of cells are: $(blocks)"
tmx send-keys -t e2e C-q
finish 0

# Ctrl-C ends it too, and gives the terminal back.
start "$designer" edit "$form"
wait_for_pane "Object Inspector"
tmx send-keys -t e2e C-c
finish 130

echo PASS
