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
# The list of recent files goes to the test's own state directory, not the user's.
export XDG_STATE_HOME="$work/state"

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
tmx capture-pane -p -e -t e2e | sed -n 4,7p | grep -q $'\e\[48;5;58m' ||
  fail_now "the palette does not show the picture's colours"

# F10 drops the File menu under the bar, each item with its key; Right goes to the Edit menu,
# Esc closes it and the palette has the keys again.
tmx send-keys -t e2e F10
wait_for_pane "Save As..."
tmx capture-pane -p -t e2e | grep -q "Save As\.\.\. *Ctrl-W" || fail_now "Save As... shows no Ctrl-W"
tmx capture-pane -p -t e2e | grep -q "Open\.\.\." || fail_now "the File menu has no Open..."
tmx send-keys -t e2e Right
wait_for_pane "Undo"
tmx send-keys -t e2e Escape
for _ in $(seq 50); do
  tmx capture-pane -p -t e2e | grep -q "Undo" || break
  sleep 0.1
done
tmx capture-pane -p -t e2e | grep -q "Undo" && fail_now "Esc left the Edit menu open"
# Alt-E (Esc then e, as the terminal sends it) drops the Edit menu with the bar closed; Esc
# alone closes it again.
tmx send-keys -t e2e M-e
wait_for_pane "Undo"
tmx send-keys -t e2e Escape
for _ in $(seq 50); do
  tmx capture-pane -p -t e2e | grep -q "Undo" || break
  sleep 0.1
done
tmx capture-pane -p -t e2e | grep -q "Undo" && fail_now "Esc left the menu Alt-E opened open"

tmx send-keys -t e2e Enter
wait_for_pane "Horolan2 placed"
wait_for_pane "5 March, 2027  02:07 pm"
# The palette's button (its caption on the palette's fifth row, under the menu bar and the
# tabs), then a place on the form.
column=$(($(tmx capture-pane -p -t e2e | sed -n 5p | grep -bo THorolan | cut -d: -f1) + 1))
click "$column" 5
wait_for_pane "click on the form to place one"
click 4 14
wait_for_pane "Horolan3 placed"
row=$(tmx capture-pane -p -t e2e | grep -n '5 March, 2027  02:07 pm' | sed -n 3p | cut -d: -f1)
[ "$row" = 14 ] || fail_now "the second label is on row ${row:-none}, not where the click was"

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

# A terminal too small for the three windows says how large it must be in their place; made
# large enough again, it shows them; Ctrl-Q still quits while it is small.
start "$designer" edit "$form"
wait_for_pane "Object Inspector"
tmx resize-window -t e2e -x 40 -y 12
wait_for_pane "the designer needs a screen of at"
tmx capture-pane -p -t e2e | grep -q "Object Inspector" && fail_now "at 40 x 12 the inspector is still drawn"
tmx capture-pane -p -t e2e | grep -q "least 80 x 23 characters; this one is" &&
  tmx capture-pane -p -t e2e | grep -q "|40 x 11. Make it larger" ||
  fail_now "at 40 x 12 the notice says: $(tmx capture-pane -p -t e2e)"
tmx resize-window -t e2e -x 80 -y 24
wait_for_pane "Object Inspector"
tmx resize-window -t e2e -x 40 -y 12
wait_for_pane "the designer needs a screen of at"
tmx send-keys -t e2e C-q
finish 0

# Another program holding the form's lock never freezes the designer: Ctrl-S says it waits, keys
# still work, Esc cancels with nothing saved, and a Ctrl-S once the lock is let go saves. On a
# copy of the form, which the checks after these leave as it is.
locked="$work/locked.dfm"
cp "$form" "$locked"
cp "$form" "$work/locked-before.dfm"
start "$designer" edit "$locked"
wait_for_pane "Object Inspector"
tmx send-keys -t e2e Enter
wait_for_pane "Horolan4 placed"
python3 -c 'import fcntl, sys, time
f = open(sys.argv[1])
fcntl.flock(f, fcntl.LOCK_EX)
open(sys.argv[2], "w").close()
time.sleep(4)' "$locked" "$work/held" &
holder=$!
while [ ! -e "$work/held" ]; do sleep 0.1; done
tmx send-keys -t e2e C-s
wait_for_pane "waiting for another program's save (Esc cancels)"
tmx send-keys -t e2e Enter
wait_for_pane "Horolan5 placed"
tmx send-keys -t e2e Escape
wait_for_pane "save cancelled; nothing was saved"
cmp -s "$locked" "$work/locked-before.dfm" || fail_now "a cancelled save changed the file"
wait "$holder"
tmx send-keys -t e2e C-s
wait_for_pane "saved $locked"
tmx send-keys -t e2e C-q
finish 0
[ "$(grep -c 'object Horolan' "$locked")" = 5 ] || fail_now "the save after the wait lost a label"

# Beyond a file size limit Ctrl-S is refused as on a full disk; the designer goes on, the file
# and the terminal are as they were.
"$designer" set "$locked" "Horolan1.Hint='$(head -c 2000 /dev/zero | tr '\0' x)'"  # over 1 KiB
cp "$locked" "$work/locked-before.dfm"
printf '#!/bin/bash\nulimit -f 1\nexec "$@"\n' >"$work/limited"
chmod +x "$work/limited"
start "$work/limited" "$designer" edit "$locked"
wait_for_pane "Object Inspector"
tmx send-keys -t e2e Enter
wait_for_pane "Horolan6 placed"
tmx send-keys -t e2e C-s
wait_for_pane "File too large"
tmx send-keys -t e2e C-q
wait_for_pane "unsaved changes"
tmx send-keys -t e2e C-q
finish 0
cmp -s "$locked" "$work/locked-before.dfm" ||
  fail_now "a save beyond the file size limit changed the file"
[ -z "$(find "$work" -name '.*.saving-*')" ] || fail_now "a refused save left its temporary file"

# Ctrl-C copies, as in every designer, and never quits: with changes unsaved the designer is
# still there after it, and F1 lists the keys. The copy reaches tmux's buffer as OSC 52, and
# Ctrl-V pastes it beside the original under the next free name.
start "$designer" edit "$form"
wait_for_pane "Object Inspector"
tmx set-option -s set-clipboard on
tmx send-keys -t e2e Enter
wait_for_pane "Horolan4 placed"
tmx send-keys -t e2e C-c
wait_for_pane "Horolan4 copied"
for _ in $(seq 50); do tmx show-buffer 2>/dev/null | grep -q "^object Horolan4: THorolan" && break; sleep 0.1; done
tmx show-buffer 2>/dev/null | grep -q "^object Horolan4: THorolan" ||
  fail "tmux's buffer holds no copy: $(tmx show-buffer 2>&1 | head -3)"
tmx send-keys -t e2e C-v
wait_for_pane "Horolan5 pasted"
tmx capture-pane -p -t e2e | grep -q "  Horolan5" || fail "the object list shows no Horolan5"
tmx send-keys -t e2e F1
wait_for_pane "Palette keys: any key closes"
wait_for_pane "copy the chosen component"
tmx send-keys -t e2e Escape
tmx send-keys -t e2e C-q C-q
finish 0
cmp -s "$form" "$work/before.dfm" || fail_now "Ctrl-C or the quit after it changed the file"
[ -e "$form~recover" ] && fail_now "a quit of the user's left a recovery file"

# Shift+click adds a label to the chosen, the inspector then shows what they share (their Tops
# differ: blank), and a band drawn from an empty place chooses what it touches; Delete removes
# all that are chosen, Ctrl-Z brings them back, saying so.
start "$designer" edit "$form"
wait_for_pane "Object Inspector"
rows=$(tmx capture-pane -p -t e2e | grep -n '5 March, 2027' | cut -d: -f1 | tr '\n' ' ')
read -r first second third _ <<<"$rows"
[ -n "$third" ] || fail_now "the form does not show its three labels: rows $rows"
click 4 "$first"
wait_for_pane "Horolan1: THorolan"
tmx send-keys -t e2e -l $'\e[<4;4;'"$second"'M'$'\e[<4;4;'"$second"'m'
wait_for_pane "2 chosen: THorolan"
top=$(tmx capture-pane -p -t e2e | sed -n 's/.*|Top  *\([^ |]*\) *|.*/\1/p' | head -1)
[ -z "$top" ] || fail_now "the Top of two labels at different rows shows $top, not blank"
tmx send-keys -t e2e Escape
wait_for_pane "Form1: TForm"
# From the empty cell right of the second label's text, up and left over the first two.
tmx send-keys -t e2e -l $'\e[<0;36;'"$second"'M'$'\e[<32;20;'"$first"'M'$'\e[<0;3;'"$first"'m'
wait_for_pane "2 chosen: THorolan"
tmx send-keys -t e2e Delete
wait_for_pane "2 components removed"
[ "$(tmx capture-pane -p -t e2e | grep -c '5 March, 2027')" = 1 ] ||
  fail_now "Delete left more than the label the band did not touch"
tmx send-keys -t e2e C-z
wait_for_pane "put 2 labels back"
[ "$(tmx capture-pane -p -t e2e | grep -c '5 March, 2027')" = 3 ] || fail_now "Ctrl-Z did not bring both back"
tmx send-keys -t e2e C-q C-q
finish 0
cmp -s "$form" "$work/before.dfm" || fail_now "choosing, removing and undoing without a save changed the file"

# SIGTERM, SIGINT, SIGHUP: the unsaved label goes to the recovery file, with the form's mode, and the
# file stays as saved; the next edit offers the changes, and restores them.
chmod 640 "$form"
for signal in TERM INT HUP; do
  start "$designer" edit "$form"
  wait_for_pane "Object Inspector"
  tmx send-keys -t e2e Enter
  wait_for_pane "Horolan4 placed"
  kill -"$signal" "$(cat "$work/pid")"
  finish $((128 + $(kill -l "$signal")))
  cmp -s "$form" "$work/before.dfm" || fail_now "SIG$signal changed the form file"
  grep -q "object Horolan4" "$form~recover" || fail_now "SIG$signal: no recovery of Horolan4"
  [ "$(stat -c %a "$form~recover")" = 640 ] || fail_now "SIG$signal: recovery mode $(stat -c %a "$form~recover")"
  start "$designer" edit "$form"
  wait_for_pane "R restores, D discards the unsaved changes in new.dfm~recover"
  if [ "$signal" != HUP ]; then
    tmx send-keys -t e2e d
    wait_for_pane "discarded"
    tmx send-keys -t e2e C-q
    finish 0
    [ -e "$form~recover" ] && fail_now "a discarded recovery file is still there"
  else
    tmx send-keys -t e2e r
    wait_for_pane "restored the unsaved changes"
    tmx send-keys -t e2e C-s
    wait_for_pane "saved $form"
    tmx send-keys -t e2e C-q
    finish 0
    grep -q "object Horolan4" "$form" || fail_now "the restored label was not saved"
    [ -e "$form~recover" ] && fail_now "the recovery file outlived the save and quit"
  fi
done

# A closed terminal (the pane killed under the designer) leaves the changes for the next edit.
cp "$form" "$work/before.dfm"
start "$designer" edit "$form"
wait_for_pane "Object Inspector"
tmx send-keys -t e2e Enter
wait_for_pane "Horolan5 placed"
pid=$(cat "$work/pid")
exec 3<&-
tmx kill-session -t e2e
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail_now "the designer outlived its terminal"
grep -q "object Horolan5" "$form~recover" || fail_now "a closed terminal lost the unsaved label"
rm "$form~recover"

# SIGKILL a few seconds after the last key: the changes were written by then (the wall clock's
# timers here, the fake moment only holds the labels' texts).
start env -u HOROLAN_FAKE_NOW "$designer" edit "$form"
wait_for_pane "Object Inspector"
tmx send-keys -t e2e Enter
wait_for_pane "Horolan5 placed"
for _ in $(seq 100); do [ -e "$form~recover" ] && break; sleep 0.1; done
kill -KILL "$(cat "$work/pid")"
timeout 15 tmux -L "$socket" wait-for ended || fail_now "the killed designer's pane never ended"
[ "$(cat "$work/status")" = 137 ] || fail_now "SIGKILL: exit status $(cat "$work/status")"
exec 3<&-
tmx kill-session -t e2e
grep -q "object Horolan5" "$form~recover" || fail_now "SIGKILL after a pause lost the unsaved label"
cmp -s "$form" "$work/before.dfm" || fail_now "SIGKILL changed the form file"

end_checks PASS
