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
cp "$example" "$work/clock.dfm"

# The pane's shell with job control, for a job that the user stops (Ctrl-Z) and then kills.
cat > "$work/job.sh" <<'PANE'
set -m
work=$1; shift
stty -g > "$work/before"
tmux wait-for go
sh -c 'echo $$ > "$0/pid"; exec "$@"' "$work" "$@"
kill %1
# wait says 148 while the job is still stopped; a job that never ends keeps saying it.
for _ in $(seq 100); do wait %1 2>/dev/null; status=$?; [ $status = 148 ] || break; sleep 0.1; done
echo $status > "$work/status"
stty -g > "$work/after"
tmux wait-for -S ended
exec cat
PANE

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

# Ctrl-Z, then kill %1: the stopped job ends on the shell's SIGTERM. (edit's Ctrl-Z is undo.)
start_in job.sh "$designer" run "$work/clock.dfm"
wait_for_pane 02:07
tmx send-keys -t e2e C-z
finish 143
echo "run stopped by Ctrl-Z, then kill %1: ended"

# timeout from a shell: the program is in a process group of its own, never the terminal's
# foreground; the timeout's SIGTERM ends it.
start timeout 3 "$designer" run "$work/clock.dfm"
finish 124
echo "timeout 3 run: ended by its SIGTERM"

# TZ naming a FIFO, or a device: the zone counts as UTC, and SIGTERM still ends the run.
mkfifo "$work/zone-fifo"
for zone in "$work/zone-fifo" ":$work/zone-fifo" /dev/zero; do
  status=0
  TZ=$zone timeout -k 3 2 "$designer" run "$work/clock.dfm" < <(sleep 20) > "$work/log" 2>&1 ||
    status=$?
  [ $status = 124 ] || fail_now "TZ=$zone: run ended with $status, not by timeout's SIGTERM (124)"
  grep -q '^Horolan1: ' "$work/log" || fail_now "TZ=$zone: no clock shown: $(head -c 300 "$work/log")"
  echo "TZ=$zone: shown, and ended by SIGTERM"
done
end_checks PASS
