#!/usr/bin/env bash
# Two `designer edit`s in one terminal server (tmux), as a user pastes between them: designer A
# copies a label (its form text goes to tmux's buffer by OSC 52), designer B gets it by tmux's
# bracketed paste and saves it, renamed where the name is taken; what B's saved form holds is the
# label A copied, not what the text's letters and line ends would do as keys. Shift+Enter in the
# object list comes as a key of its own. A paste whose end never comes is given up, and the keys
# after it work. Once the designer has ended, the terminal pastes and sends Shift+Enter as plain
# text again.
# Usage: designer_paste_terminal.sh DESIGNER
set -euo pipefail
designer=$1

work=$(mktemp -d)
socket="horolan-paste-$$"
source "$(dirname "${BASH_SOURCE[0]}")/tmux_pane.sh"
export HOROLAN_FAKE_NOW=2027-03-05T14:07:00
export XDG_STATE_HOME="$work/state"
a="$work/a.dfm"
b="$work/b.dfm"

# Designer B in the pane that tmux_pane.sh checks, with the server set as a user's would be for
# this: applications may set its buffer (OSC 52) and hear modified keys.
rm -f "$work/status" "$work/pid"
new_session -d -s e2e -x 80 -y 24 -e TZ=UTC -e LC_ALL=C "bash $work/pane.sh $work $designer edit $b"
tmx set -s set-clipboard on
tmx set -s extended-keys on
mkfifo "$work/output"
exec 3<>"$work/output"
tmx pipe-pane -t e2e "cat >> $work/output"
tmx wait-for -S go

# Designer A in a window of its own on the same server.
tmx new-window -d -t e2e -n a "$designer edit $a"
shown_in() { tmx capture-pane -p -t "$1"; }
wait_in() {
  local target=$1 pattern=$2 deadline=$((SECONDS + 15))
  until shown_in "$target" | grep -qF -- "$pattern"; do
    [ $SECONDS -lt $deadline ] || fail_now "$target never showed: $pattern"
    sleep 0.1
  done
}
show_failure() {
  echo "--- designer A:"; shown_in e2e:a || true
  echo "--- designer B:"; shown_in e2e:0 || true
}

# In A: a label placed, its TimeFmt24hr turned over (so that its copy is told apart), copied.
wait_in e2e:a "Object Inspector"
tmx send-keys -t e2e:a Enter
wait_in e2e:a "Horolan2 placed"
tmx send-keys -t e2e:a Tab
tmx send-keys -t e2e:a Tab
wait_in e2e:a "Up/Down property"
for _ in $(seq 12); do tmx send-keys -t e2e:a Down; done
wait_in e2e:a "TimeFmt24hr"
tmx send-keys -t e2e:a Enter
wait_in e2e:a "TimeFmt24hr = True"
tmx send-keys -t e2e:a C-c
wait_in e2e:a "Horolan2 copied"
buffer=$(tmx show-buffer 2>/dev/null || true)
grep -q "object Horolan2: THorolan" <<<"$buffer" || fail_now "tmux's buffer holds no label: $buffer"
grep -q "TimeFmt24hr = True" <<<"$buffer" || fail_now "tmux's buffer lost the change: $buffer"

# In B: a label of its own takes the name Horolan2; the paste comes as Horolan3.
wait_in e2e:0 "Object Inspector"
tmx send-keys -t e2e:0 Enter
wait_in e2e:0 "Horolan2 placed"
tmx paste-buffer -p -t e2e:0
wait_in e2e:0 "Horolan3 pasted"
# The object list (palette, form, inspector, then it): Shift+Enter on the row above the paste
# adds that label to the chosen, where Enter alone would make it the only one.
tmx send-keys -t e2e:0 Tab
tmx send-keys -t e2e:0 Tab
tmx send-keys -t e2e:0 Tab
wait_in e2e:0 "Up/Down component"
tmx send-keys -t e2e:0 Up
tmx send-keys -t e2e:0 S-Enter
wait_in e2e:0 "2 chosen: THorolan"
tmx send-keys -t e2e:0 C-s
wait_in e2e:0 "saved $b"
tmx send-keys -t e2e:0 C-q
finish 0
[ "$(grep -c 'object Horolan' "$b")" = 3 ] ||
  fail_now "B's saved form holds $(grep -c 'object Horolan' "$b") labels, not its two and the paste"
pasted=$(awk '/object Horolan3/ { found = 1 } found { print } found && /^  end/ { exit }' "$b")
grep -q "TimeFmt24hr = True" <<<"$pasted" || fail_now "B's Horolan3 is not A's copy: $pasted"
tmx -L "$socket" kill-window -t e2e:a 2>/dev/null || true

# Once the designer has ended the terminal pastes as before: no brackets around the text, and
# Shift+Enter as plain Enter, in what a program reading the terminal next gets.
new_session -d -s after -x 80 -y 24 -e LC_ALL=C \
  "sh -c '$designer edit $work/c.dfm; stty -echo; exec cat -v > $work/typed'"
tmx set -s extended-keys on
tmx set-buffer "pasted text"
wait_in after "Object Inspector"
# A paste whose end never comes is given up after a second of quiet, and the keys after it are
# keys again: Ctrl-Q quits.
tmx send-keys -t after -l $'\e[200~object Horolan9: THorolan\r'
wait_in after "cut short"
tmx send-keys -t after C-q
for _ in $(seq 50); do
  tmx capture-pane -p -t after | grep -q "Object Inspector" || break
  sleep 0.1
done
sleep 0.3
tmx paste-buffer -p -t after
tmx send-keys -t after S-Enter C-d
for _ in $(seq 50); do [ -s "$work/typed" ] && break; sleep 0.1; done
sleep 0.3
typed=$(cat "$work/typed")
grep -q "pasted text" <<<"$typed" || fail "after the designer, the paste did not come: $typed"
grep -q "200~" <<<"$typed" && fail "after the designer, the terminal still brackets a paste: $typed"
grep -qE "27;2;13~|13;2u" <<<"$typed" && fail "after the designer, Shift+Enter is still reported: $typed"

end_checks "two designers paste in a terminal"
