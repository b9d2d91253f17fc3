#!/usr/bin/env bash
# Idle cost of the live clock: `designer run` in a tmux terminal, left alone. Reads the
# process's CPU time (/proc/PID/schedstat, nanoseconds) and its voluntary context switches
# (/proc/PID/status: each is one sleep in the wait, so one wake-up) after a settling time and
# again at the end of the window, and prints the difference per minute. Not part of `make test`.
# With STRACE=1 the run is also traced (strace -c -f), and the count of each system call over the
# whole run, start-up included, is printed after the figures.
# Usage: bench/idle.sh [SECONDS [DESIGNER [FORM]]]   (defaults: 120, build/native/host/designer,
# examples/clock.dfm)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-120}
designer=$(realpath "${2:-build/native/host/designer}")
form=$(realpath "${3:-examples/clock.dfm}")
settle=5

work=$(mktemp -d)
socket="horolan-idle-$$"
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The form is run from a copy, so nothing can change the example.
cp "$form" "$work/form.dfm"
tracer=
if [ "${STRACE:-0}" = 1 ]; then tracer="strace -c -f -o $work/strace.txt"; fi
tmux -L "$socket" new-session -d -x 80 -y 24 \
  "$tracer sh -c 'echo \$\$ > $work/pid; exec $designer run $work/form.dfm'; touch $work/ended; cat"
while [ ! -s "$work/pid" ]; do sleep 0.1; done
pid=$(cat "$work/pid")

sample() {  # prints: CPU nanoseconds, voluntary switches
  local cpu switches
  cpu=$(cut -d' ' -f1 "/proc/$pid/schedstat")
  switches=$(awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$pid/status")
  echo "$cpu $switches"
}

sleep "$settle"
read -r cpu0 sw0 < <(sample)
sleep "$seconds"
read -r cpu1 sw1 < <(sample)
tmux -L "$socket" send-keys q
while [ ! -e "$work/ended" ]; do sleep 0.1; done

awk -v cpu="$((cpu1 - cpu0))" -v sw="$((sw1 - sw0))" -v s="$seconds" 'BEGIN {
  printf "window: %d s of idle display, after %d s to settle\n", s, '"$settle"'
  printf "CPU: %.3f ms in all, %.3f ms per minute\n", cpu / 1e6, cpu / 1e6 * 60 / s
  printf "wake-ups: %d in all, %.1f per minute\n", sw, sw * 60 / s
}'
if [ -n "$tracer" ]; then
  echo "system calls over the whole run (strace -c -f):"
  cat "$work/strace.txt"
fi
