# A program in a real terminal (tmux), for the end-to-end scripts to source. The script sets
# `work` (a folder of its own) and `socket` (a tmux server of its own) first.
#   start PROGRAM [ARGS...]     runs it in the pane `e2e`, 80x24, TZ=UTC
#   start_job PROGRAM [ARGS...] the same as a job of a shell with job control: when it stops the
#                               shell notes its status in `stopped` and the settings in `during`,
#                               signals `stopped`, and on the signal `continue` runs fg
#   wait_for_pane PATTERN...    waits until the pane shows one of the fixed strings
#   finish STATUS               waits for the end; checks the exit status and that the terminal
#                               is given back as it was
#   clock_text SECONDS 12|24    the clock's text for that moment, as the label writes it

source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

tmx() { tmux -L "$socket" "$@"; }

# Each session has a server of its own: a server whose last session was killed goes away in its
# own time, and a command that reaches it meanwhile fails ("server exited unexpectedly").
socket_base=$socket
pane_servers=0
new_session() {
  pane_servers=$((pane_servers + 1))
  socket="$socket_base-$pane_servers"
  tmx new-session "$@"
}
cleanup() {
  local n
  for n in $(seq "$pane_servers"); do tmux -L "$socket_base-$n" kill-server 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
show_failure() {
  echo "--- pane:"
  tmx capture-pane -p -t e2e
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

clock_text() {
  local hour minute suffix
  hour=$(date -d "@$1" +%H); hour=$((10#$hour)); minute=$(date -d "@$1" +%M)
  if [ "$2" = 12 ]; then
    suffix=" am"; [ "$hour" -ge 12 ] && suffix=" pm"; [ "$hour" -gt 12 ] && hour=$((hour - 12))
  fi
  printf '%s  %02d:%s%s' "$(date -d "@$1" '+%-d %B, %Y')" "$hour" "$minute" "${suffix:-}"
}

# Without sleeping: each time the pane gets output the screen is looked at again.
wait_for_pane() {
  local deadline=$((SECONDS + 15))
  while :; do
    local screen
    screen=$(tmx capture-pane -p -t e2e)
    for pattern in "$@"; do
      if grep -qF -- "$pattern" <<<"$screen"; then return 0; fi
    done
    [ $SECONDS -lt $deadline ] || fail_now "the pane never showed: $*"
    timeout 5 dd bs=65536 count=1 status=none <&3 >/dev/null || true
  done
}

# The same with job control, as a user's shell has it: the program is a job of its own, and a
# stop gives the pane back to the shell, which brings the job back with fg.
cat > "$work/jobs.sh" <<'PANE'
set -m
work=$1; shift
stty -g > "$work/before"
tmux wait-for go
sh -c 'echo $$ > "$0/pid"; exec "$@"' "$work" "$@"
echo $? > "$work/stopped"
stty -g > "$work/during"
tmux wait-for -S stopped
tmux wait-for continue
fg > /dev/null
echo $? > "$work/status"
stty -g > "$work/after"
tmux wait-for -S ended
exec cat
PANE

start() { start_in pane.sh "$@"; }
start_job() { start_in jobs.sh "$@"; }

start_in() {
  local pane=$1
  shift
  rm -f "$work/status" "$work/pid" "$work/stopped"
  new_session -d -s e2e -x 80 -y 24 -e TZ=UTC -e LC_ALL=C "bash $work/$pane $work $*"
  rm -f "$work/output"; mkfifo "$work/output"
  exec 3<>"$work/output"
  tmx pipe-pane -t e2e "cat >> $work/output"
  tmx wait-for -S go
}

finish() {
  timeout 15 tmux -L "$socket" wait-for ended || fail_now "the program did not end"
  [ "$(cat "$work/status")" = "$1" ] || fail_now "exit status $(cat "$work/status"), not $1"
  cmp -s "$work/before" "$work/after" || fail_now "terminal settings not restored"
  [ "$(tmx display -p -t e2e '#{alternate_on}')" = 0 ] || fail_now "still on the alternate screen"
  [ "$(tmx display -p -t e2e '#{cursor_flag}')" = 1 ] || fail_now "cursor still hidden"
  exec 3<&-
  tmx kill-session -t e2e
}
