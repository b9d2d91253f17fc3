#!/usr/bin/env bash
# Hostile forms on a real terminal (tmux, 80x24): forms and labels of any size or place, and
# fonts of any height a font can be, cost what the terminal's cells cost, never what the form asks for. Each
# row is shown by run and by edit; the peak memory may exceed that of the example clock by no
# more than a few MiB, and the quit key ends it at once. Each row says what it tried.
# Usage: hostile_screen.sh DESIGNER EXAMPLE_FORM
set -euo pipefail
designer=$1
example=$2

work=$(mktemp -d)
socket="horolan-hostile-$$"
source "$(dirname "${BASH_SOURCE[0]}")/tmux_pane.sh"
export HOROLAN_FAKE_NOW=2027-03-05T14:07:00
slack_kb=$((8 * 1024))

form() {  # NAME FORM_LEFT TOP WIDTH HEIGHT LABEL_LEFT TOP WIDTH HEIGHT FONT_HEIGHT
  printf 'object Form1: TForm\n  Left = %s\n  Top = %s\n  Width = %s\n  Height = %s\n' "$2" "$3" "$4" "$5"
  printf "  Caption = 'Big'\n  object Horolan1: THorolan\n    Left = %s\n    Top = %s\n" "$6" "$7"
  printf '    Width = %s\n    Height = %s\n    Font.Height = %s\n  end\nend\n' "$8" "$9" "${10}"
}

# Shows FORM with COMMAND until it has drawn SHOWN, then notes the peak memory and quits with KEY.
peak_kb() {  # COMMAND FORM SHOWN KEY
  start "$designer" "$1" "$2"
  wait_for_pane "$3"
  local pid
  pid=$(cat "$work/pid")
  awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status"
  tmx send-keys -t e2e "$4"
  finish 0
}

baseline_run=$(peak_kb run "$example" "+ Clock" q)
cp "$example" "$work/edited.dfm"
baseline_edit=$(peak_kb edit "$work/edited.dfm" "Object Inspector" C-q)

# SHOWN: what run shows of the form once it has drawn (its caption's frame, its clock's text).
while read -r name shown geometry; do
  form "$name" $geometry >"$work/$name.dfm"
  for command in run edit; do
    if [ $command = run ]; then
      peak=$(peak_kb run "$work/$name.dfm" "$shown" q) baseline=$baseline_run
    else
      peak=$(peak_kb edit "$work/$name.dfm" "Object Inspector" C-q) baseline=$baseline_edit
    fi
    [ "$peak" -le $((baseline + slack_kb)) ] ||
      fail_now "$command $name: peak $peak KB, the example's $baseline KB"
    echo "$command $name: peak $peak KB (the example's $baseline KB)"
  done
done <<ROWS
wide-100000 02:07 0 0 100000 100000 8 8 100000 100000 -11
widest 02:07 0 0 2147483647 2147483647 8 8 2147483647 2147483647 -11
no-sizes ++ 0 0 0 0 -100 -100 0 0 -11
far-places quit -2147483648 2147483647 320 80 2147483647 -2147483648 138 13 -2184
tallest-font 02:07 0 0 320 80 8 8 138 13 2184
lowest-font 02:07 0 0 320 80 8 8 138 13 -2184
ROWS
echo PASS
