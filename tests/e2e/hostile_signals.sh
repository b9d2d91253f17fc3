#!/usr/bin/env bash
# Signals and job control on a real terminal (tmux, 80x24), and a time zone that names a FIFO.
# Every signal whose default ends the process gives the terminal back first and then ends it
# with the status the signal gives; a process stopped, or started in the background, still ends
# on SIGTERM; a zone file that is no regular file is never waited on. Each row says what it tried.
# Usage: hostile_signals.sh DESIGNER EXAMPLE_FORM
set -euo pipefail
designer=$1
example=$2

work=$(mktemp -d)
socket="horolan-signals-$$"
source "$(dirname "${BASH_SOURCE[0]}")/tmux_pane.sh"
export HOROLAN_FAKE_NOW=2027-03-05T14:07:00
ulimit -c 0  # SIGQUIT's core files are not wanted here
# A program left stopped by a failing row goes with the test (only if that pid is still it).
end_left_over() {
  local pid
  pid=$(cat "$work/pid" 2>/dev/null) || return 0
  [ -r "/proc/$pid/cmdline" ] || return 0
  if tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qF -- "$designer"; then
    kill -KILL "$pid" 2>/dev/null || true
  fi
}
trap 'end_left_over; cleanup' EXIT
cp "$example" "$work/clock.dfm"

# Each ending signal, sent while run and edit have the terminal: SIGNAL COMMAND SHOWN.
while read -r signal command shown; do
  start "$designer" "$command" "$work/clock.dfm"
  wait_for_pane "$shown"
  kill -s "$signal" "$(cat "$work/pid")"
  finish $((128 + $(kill -l "$signal")))
  echo "$command ended by SIG$signal: terminal given back"
done <<ROWS
QUIT run 02:07
USR1 run 02:07
USR2 run 02:07
ALRM run 02:07
XCPU run 02:07
VTALRM run 02:07
PROF run 02:07
RTMIN run 02:07
QUIT edit Object
USR1 edit Object
ALRM edit Object
ROWS

# An interactive shell in the pane, running `designer COMMAND clock.dfm` with what follows it
# (`&`), after `prefix` (an assignment), having noted the terminal's settings; end_shell compares them with those it notes after.
interactive_shell() {
  new_session -d -s e2e -x 80 -y 24 -e TZ=UTC -e LC_ALL=C "bash --norc -i"
  rm -f "$work/output" "$work/pid" "$work/after"; mkfifo "$work/output"
  exec 3<>"$work/output"
  tmx pipe-pane -t e2e "cat >> $work/output"
  tmx send-keys -t e2e "stty -g > $work/before; ${prefix:-}sh -c 'echo \$\$ > $work/pid; exec \"\$0\" \"\$@\"'" \
    " $designer $1 $work/clock.dfm ${2:-}" Enter
  for _ in $(seq 100); do [ -s "$work/pid" ] && break; sleep 0.1; done
}
end_shell() {
  for _ in $(seq 100); do [ -s "$work/after" ] && break; sleep 0.1; done
  cmp -s "$work/before" "$work/after" || fail_now "$1: terminal settings not the shell's"
  exec 3<&-
  tmx kill-session -t e2e
}

# Ctrl-Z, then kill %1 typed in an interactive shell (which sends SIGTERM, then SIGCONT): the
# stopped job ends on the SIGTERM, the terminal as the shell had it. (edit's Ctrl-Z is undo.)
interactive_shell run
wait_for_pane 02:07
tmx send-keys -t e2e C-z
wait_for_pane Stopped
tmx send-keys -t e2e "kill %1" Enter
pid=$(cat "$work/pid")
for _ in $(seq 100); do [ -e "/proc/$pid" ] || break; sleep 0.1; done
[ ! -e "/proc/$pid" ] || fail_now "the stopped job did not end on kill %1: $(grep State "/proc/$pid/status")"
tmx send-keys -t e2e "stty -g > $work/after" Enter
wait_for_pane Terminated  # the shell's news of the job, given at the prompt after its end
end_shell "kill %1"
echo "run stopped by Ctrl-Z, then kill %1: ended"

# Started in the background: it waits, stopped, without touching the terminal, until fg; then
# it draws, and q ends it with the terminal as the shell had it.
interactive_shell run "&"
pid=$(cat "$work/pid")
for _ in $(seq 100); do grep -q '^State:.*T' "/proc/$pid/status" && break; sleep 0.1; done
grep -q '^State:.*T' "/proc/$pid/status" || fail_now "run in the background did not wait stopped"
[ "$(tmx display -p -t e2e '#{alternate_on}')" = 0 ] || fail_now "run in the background drew"
tmx send-keys -t e2e fg Enter
wait_for_pane 02:07
tmx send-keys -t e2e q
for _ in $(seq 100); do [ -e "/proc/$pid" ] || break; sleep 0.1; done
[ ! -e "/proc/$pid" ] || fail_now "run brought to the foreground did not end on q"
tmx send-keys -t e2e "stty -g > $work/after" Enter
end_shell "run started in the background"
echo "run started in the background: stopped until fg, then drawn"

# The log in the background, with a line typed for it to read: the read would stop it, and it
# stops as that read does with SIGTERM let through, so the shell's kill %1 ends it.
prefix="TERM=dumb " interactive_shell run "& sleep 2; kill %1"
pid=$(cat "$work/pid")
sleep 0.5
tmx send-keys -t e2e "true" Enter  # waits in the terminal, read by no one until the sleep ends
for _ in $(seq 60); do [ -e "/proc/$pid" ] || break; sleep 0.1; done
if [ -e "/proc/$pid" ]; then
  state=$(grep State "/proc/$pid/status")
  kill -KILL "$pid"
  fail_now "the log read from the background and did not end on kill %1: $state"
fi
tmx send-keys -t e2e "stty -g > $work/after" Enter
end_shell "the log in the background"
echo "the log in the background, a line typed: ended by kill %1"

# The log in the background on a terminal that stops background writers (stty tostop): the
# first line would stop it, and it stops as that write does with SIGTERM let through, so the
# shell's kill %1 ends it.
prefix="stty tostop; TERM=dumb " interactive_shell run "& sleep 2; kill %1"
pid=$(cat "$work/pid")
for _ in $(seq 60); do [ -e "/proc/$pid" ] || break; sleep 0.1; done
if [ -e "/proc/$pid" ]; then
  state=$(grep State "/proc/$pid/status")
  kill -KILL "$pid"
  fail_now "the log wrote from the background and did not end on kill %1: $state"
fi
tmx send-keys -t e2e "stty -tostop; stty -g > $work/after" Enter
end_shell "the log writing in the background"
echo "the log in the background under stty tostop: ended by kill %1"

# timeout from a shell: the program is in a process group of its own, never the terminal's
# foreground; the timeout's SIGTERM ends it.
start timeout 3 "$designer" run "$work/clock.dfm"
finish 124
echo "timeout 3 run: ended by its SIGTERM"

# TZ naming a FIFO, or a device: the zone counts as UTC, and SIGTERM still ends the run. The
# clock is the system's, for a standing clock never reads the zone.
mkfifo "$work/zone-fifo"
for zone in "$work/zone-fifo" ":$work/zone-fifo" /dev/zero; do
  status=0
  TZ=$zone timeout -k 3 2 env -u HOROLAN_FAKE_NOW "$designer" run "$work/clock.dfm" < <(sleep 20) > "$work/log" 2>&1 ||
    status=$?
  [ $status = 124 ] || fail_now "TZ=$zone: run ended with $status, not by timeout's SIGTERM (124)"
  grep -q '^Horolan1: ' "$work/log" || fail_now "TZ=$zone: no clock shown: $(head -c 300 "$work/log")"
  echo "TZ=$zone: shown, and ended by SIGTERM"
done
end_checks PASS
