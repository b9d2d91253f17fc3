#!/usr/bin/env bash
# The grid of `designer edit --grid 32` in a real terminal (tmux): its step is four cells across
# and two rows down there, which it shows as a faint dot at each of its points on the form's
# ground; a click places on the grid point at or before it, the arrows step by the grid and a
# drag lands on the grid point nearest. The save holds the places and nothing of the dots. At
# the default grid the form shows no dots.
# Usage: designer_edit_grid_terminal.sh DESIGNER
set -euo pipefail
designer=$1

work=$(mktemp -d)
socket="horolan-grid-$$"
source "$(dirname "${BASH_SOURCE[0]}")/tmux_pane.sh"
export HOROLAN_FAKE_NOW=2027-03-05T14:07:00
export XDG_STATE_HOME="$work/state"
form="$work/new.dfm"

# The designed form's client rows, each a dot as '.' (the form frame's border cut off): the rows
# under its top edge (the second frame at the left edge) down to its bottom edge.
client_rows() {
  tmx capture-pane -p -t e2e | sed 's/·/./g' |
    awk '/^\+ Clock / { inside = 1; next } inside && /^\+/ { exit } inside { print substr($0, 2, 40) }'
}
# The value of a row of the inspector, once it shows `want` (or what it shows after a while).
inspector_value() {
  tmx capture-pane -p -t e2e | sed -n "s/.*|$1  *\([0-9][0-9]*\) .*/\1/p" | head -1
}
wait_for_value() {
  for _ in $(seq 50); do
    [ "$(inspector_value "$1")" = "$2" ] && return 0
    sleep 0.1
  done
  fail_now "the inspector shows $1 $(inspector_value "$1"), not $2"
}
click() { tmx send-keys -t e2e -l $'\e[<0;'"$1;$2M"$'\e[<0;'"$1;$2m"; }

start env LC_ALL=C.UTF-8 "$designer" edit --grid 32 "$form"
wait_for_pane "Object Inspector"
wait_for_pane "5 March, 2027  02:07 pm"
rows=$(client_rows)
[ "$(wc -l <<<"$rows")" = 5 ] || fail_now "the form's client is not 5 rows: $rows"
# Each dot on a grid point (every fourth column of every other row), a row without a control
# dotted all along, and none in the rows between.
misplaced=$(awk '{ for (i = 1; i <= length($0); ++i) if (substr($0, i, 1) == "." && ((i - 1) % 4 || (NR - 1) % 2)) print NR ":" i }' <<<"$rows")
[ -z "$misplaced" ] || fail_now "dots off the grid points at $misplaced: $rows"
[ "$(sed -n 5p <<<"$rows")" = "$(printf '.   %.0s' $(seq 10))" ] ||
  fail_now "the free bottom row is not dotted at each grid point: $rows"
grep -q '5 March, 2027  02:07 pm' <<<"$(sed -n 1p <<<"$rows")" ||
  fail_now "the label is not whole over the dots: $rows"

# The palette's button, then the form's client cell (6, 2): placed at the grid point (32, 32).
click 3 5
wait_for_pane "click on the form to place one"
click 8 14
wait_for_pane "Horolan2 placed"
wait_for_value Left 32
wait_for_value Top 32
tmx send-keys -t e2e Right
wait_for_value Left 64
tmx send-keys -t e2e Down
wait_for_value Top 64
# Pressed on the label (client row 4), moved three cells right and let go: 88 goes to 96.
tmx send-keys -t e2e -l $'\e[<0;12;16M\e[<32;15;16M\e[<0;15;16m'
wait_for_value Left 96
[ "$(inspector_value Top)" = 64 ] || fail_now "the drag along the row moved Top to $(inspector_value Top)"
tmx send-keys -t e2e C-s
wait_for_pane "saved $form"
tmx send-keys -t e2e C-q
finish 0
awk '/object Horolan2/ { found = 1 } found && ($1 == "Left" || $1 == "Top") { print $1 "=" $3 }' "$form" |
  head -2 | tr '\n' ' ' | grep -qx 'Left=96 Top=64 ' || fail_now "the save holds Horolan2 elsewhere: $(cat "$form")"
grep -q '·' "$form" && fail_now "the save holds a dot"

# At the default grid of 8, a cell each way, the form is as plain as without a grid.
start env LC_ALL=C.UTF-8 "$designer" edit "$form"
wait_for_pane "Object Inspector"
wait_for_pane "5 March, 2027  02:07 pm"
client_rows | grep -q '\.' && fail_now "dots at the default grid: $(client_rows)"
tmx send-keys -t e2e C-q
finish 0

end_checks "the grid keeps to the terminal's cells and shows where it spans them"
