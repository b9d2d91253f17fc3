#!/usr/bin/env bash
# The live clock in a real terminal (tmux): it shows the caption and the time of the clock,
# `h` turns it to the 24-hour form, and `q`, Ctrl-C or SIGTERM gives the terminal back as it was.
# Usage: live_clock_terminal.sh PROGRAM [ARGS...]
set -euo pipefail

work=$(mktemp -d)
socket="horolan-e2e-$$"
source "$(dirname "${BASH_SOURCE[0]}")/tmux_pane.sh"

# Start, find the frame and the time, press h, press q.
now=$(date +%s)
start "$@"
wait_for_pane "$(clock_text "$now" 12)" "$(clock_text $((now + 60)) 12)"
tmx capture-pane -p -t e2e | grep -q '^+ Clock -' || fail "no frame with the caption"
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

echo PASS
