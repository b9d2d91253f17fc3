#!/usr/bin/env bash
# The live clock in a real terminal (tmux): it shows the caption and the time of the clock,
# `h` turns it to the 24-hour form, and `q`, Ctrl-C or SIGTERM gives the terminal back as it was.
# Usage: live_clock_terminal.sh PROGRAM [ARGS...]
set -euo pipefail

work=$(mktemp -d)
socket="horolan-e2e-$$"
tmx() { tmux -L "$socket" "$@"; }
cleanup() {
  tmx kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  echo "--- pane:" >&2
  tmx capture-pane -p -t e2e >&2 || true
  exit 1
}

# The pane's shell: notes the terminal's settings, waits for the go, runs the program, notes
# how it ended and the settings again, then stays so the pane can still be asked.
cat > "$work/pane.sh" <<'PANE'
work=$1; shift
stty -g > "$work/before"
tmux wait-for go
sh -c 'echo $$ > "$0/pid"; exec "$@"' "$work" "$@"
echo $? > "$work/status"
stty -g > "$work/after"
tmux wait-for -S ended
exec cat
PANE

# The clock's text for a moment given to date(1), as the label writes it.
clock_text() {
  local hour minute suffix
  hour=$(date -d "@$1" +%H); hour=$((10#$hour)); minute=$(date -d "@$1" +%M)
  if [ "$2" = 12 ]; then
    suffix=" am"; [ "$hour" -ge 12 ] && suffix=" pm"; [ "$hour" -gt 12 ] && hour=$((hour - 12))
  fi
  printf '%s  %02d:%s%s' "$(date -d "@$1" '+%-d %B, %Y')" "$hour" "$minute" "${suffix:-}"
}

# Waits, without sleeping, until the pane shows a line matching one of the patterns: each time
# the pane gets output the screen is looked at again.
wait_for_pane() {
  local deadline=$((SECONDS + 15))
  while :; do
    local screen
    screen=$(tmx capture-pane -p -t e2e)
    for pattern in "$@"; do
      if grep -qF -- "$pattern" <<<"$screen"; then return 0; fi
    done
    [ $SECONDS -lt $deadline ] || fail "the pane never showed: $*"
    timeout 5 dd bs=65536 count=1 status=none <&3 >/dev/null || true
  done
}

start() {
  rm -f "$work/status" "$work/pid"
  tmx new-session -d -s e2e -x 80 -y 24 -e TZ=UTC -e LC_ALL=C "sh $work/pane.sh $work $*"
  rm -f "$work/output"; mkfifo "$work/output"
  exec 3<>"$work/output"
  tmx pipe-pane -t e2e "cat >> $work/output"
  tmx wait-for -S go
}

finish() {
  timeout 15 tmux -L "$socket" wait-for ended || fail "the program did not end"
  [ "$(cat "$work/status")" = "$1" ] || fail "exit status $(cat "$work/status"), not $1"
  cmp -s "$work/before" "$work/after" || fail "terminal settings not restored"
  [ "$(tmx display -p -t e2e '#{alternate_on}')" = 0 ] || fail "still on the alternate screen"
  [ "$(tmx display -p -t e2e '#{cursor_flag}')" = 1 ] || fail "cursor still hidden"
  exec 3<&-
  tmx kill-session -t e2e
}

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
