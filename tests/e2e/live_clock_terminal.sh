#!/usr/bin/env bash
# The live clock in a real terminal (tmux): it shows the caption and the time of the clock,
# `h` turns it to the 24-hour form, and `q`, Ctrl-C or SIGTERM gives the terminal back as it was;
# Ctrl-Z gives it back to the shell until fg, which has the clock drawn again.
# Usage: live_clock_terminal.sh PROGRAM [ARGS...]
set -euo pipefail

work=$(mktemp -d)
socket="horolan-e2e-$$"
source "$(dirname "${BASH_SOURCE[0]}")/tmux_pane.sh"

# Start, find the frame and the time, press h, press q.
now=$(date +%s)
start "$@"
wait_for_pane "$(clock_text "$now" 12)" "$(clock_text $((now + 60)) 12)"
tmx capture-pane -p -t e2e | grep -q '^+ Clock -' || fail_now "no frame with the caption"
now=$(date +%s)
tmx send-keys -t e2e h
wait_for_pane "$(clock_text "$now" 24)" "$(clock_text $((now + 60)) 24)"
tmx send-keys -t e2e q
finish 0

# So does Ctrl-C, and a SIGTERM.
now=$(date +%s)
start "$@"
wait_for_pane "$(clock_text "$now" 12)" "$(clock_text $((now + 60)) 12)"
tmx send-keys -t e2e C-c
finish 130

now=$(date +%s)
start "$@"
wait_for_pane "$(clock_text "$now" 12)" "$(clock_text $((now + 60)) 12)"
kill -TERM "$(cat "$work/pid")"
finish 143

# A terminal that cannot place its cursor gets the log, keys a line at a time.
for term in dumb no-such-terminal; do
  start env TERM=$term "$@"
  wait_for_pane "Horolan1: $(clock_text "$now" 12)" "Horolan1: $(clock_text $((now + 60)) 12)"
  tmx send-keys -t e2e q Enter
  finish 0
done

# Ctrl-Z: the job stops with the terminal as it was (cooked, the main screen, the cursor, no
# mouse reports); fg takes it again and draws everything afresh on the alternate screen.
now=$(date +%s)
start_job "$@"
wait_for_pane "$(clock_text "$now" 12)" "$(clock_text $((now + 60)) 12)"
[ "$(tmx display -p -t e2e '#{mouse_sgr_flag}')" = 1 ] || fail_now "no mouse reports asked for"
tmx send-keys -t e2e C-z
timeout 15 tmux -L "$socket" wait-for stopped || fail_now "Ctrl-Z did not stop the job"
[ "$(cat "$work/stopped")" = 148 ] || fail_now "the job ended with $(cat "$work/stopped") on Ctrl-Z"
[ "$(ps -o stat= -p "$(cat "$work/pid")" | cut -c1)" = T ] || fail_now "the program is not stopped"
cmp -s "$work/before" "$work/during" || fail_now "terminal settings not given back on Ctrl-Z"
for flag in alternate_on mouse_standard_flag mouse_button_flag mouse_sgr_flag; do
  [ "$(tmx display -p -t e2e "#{$flag}")" = 0 ] || fail_now "$flag still on while stopped"
done
[ "$(tmx display -p -t e2e '#{cursor_flag}')" = 1 ] || fail_now "cursor hidden while stopped"
now=$(date +%s)
tmx wait-for -S continue
wait_for_pane "$(clock_text "$now" 12)" "$(clock_text $((now + 60)) 12)"
[ "$(tmx display -p -t e2e '#{alternate_on}')" = 1 ] || fail_now "not on the alternate screen after fg"
tmx capture-pane -p -t e2e | grep -q '^+ Clock -' || fail_now "no frame after fg"
tmx send-keys -t e2e q
finish 0

echo PASS
