#!/usr/bin/env bash
# Idle cost of the live clock: `designer run` in a tmux terminal, left alone. Reads the
# process's CPU time (/proc/PID/schedstat, nanoseconds) and its voluntary context switches
# (/proc/PID/status: each is one sleep in the wait, so one wake-up) after a settling time and
# again at the end of the window, and prints the difference per minute. Not part of `make test`.
# With STRACE=1, strace is attached for the window alone (after the settling time), and the
# system calls it saw are printed: each of them, with the wake-ups (returns from poll) they
# came in, so that the calls per idle tick show.
# With IDLE_JSON=FILE the figures are also written to FILE as JSON, for bench/write-idle.py.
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
tracer_pid=
cleanup() {
  if [ -n "$tracer_pid" ]; then kill "$tracer_pid" 2>/dev/null || true; fi
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The form is run from a copy, so nothing can change the example.
cp "$form" "$work/form.dfm"
tmux -L "$socket" new-session -d -x 80 -y 24 \
  "sh -c 'echo \$\$ > $work/pid; exec $designer run $work/form.dfm'; touch $work/ended; cat"
while [ ! -s "$work/pid" ]; do sleep 0.1; done
pid=$(cat "$work/pid")

sample() {  # prints: CPU nanoseconds, voluntary switches
  local cpu switches
  cpu=$(cut -d' ' -f1 "/proc/$pid/schedstat")
  switches=$(awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$pid/status")
  echo "$cpu $switches"
}

sleep "$settle"
if [ "${STRACE:-0}" = 1 ]; then
  strace -f -qq -p "$pid" -o "$work/trace.txt" &
  tracer_pid=$!
  sleep 1  # attached before the window starts
fi
read -r cpu0 sw0 < <(sample)
sleep "$seconds"
read -r cpu1 sw1 < <(sample)
if [ -n "$tracer_pid" ]; then
  kill -INT "$tracer_pid"
  wait "$tracer_pid" 2>/dev/null || true
  tracer_pid=
fi
tmux -L "$socket" send-keys q
while [ ! -e "$work/ended" ]; do sleep 0.1; done

awk -v cpu="$((cpu1 - cpu0))" -v sw="$((sw1 - sw0))" -v s="$seconds" 'BEGIN {
  printf "window: %d s of idle display, after %d s to settle\n", s, '"$settle"'
  printf "CPU: %.3f ms in all, %.3f ms per minute\n", cpu / 1e6, cpu / 1e6 * 60 / s
  printf "wake-ups: %d in all, %.1f per minute\n", sw, sw * 60 / s
}'
calls_json="{}"
wakes=0
if [ -f "$work/trace.txt" ]; then
  # One line per call; a call cut by the attach or the detach is not counted.
  calls=$(grep -vE 'unfinished|resumed|detached|^\+\+\+|^---' "$work/trace.txt" |
    sed -E 's/^[0-9]+ +//; s/\(.*//' | sort | uniq -c | sort -rn)
  # The wait cut by the attach comes back as restart_syscall: a wake-up all the same.
  wakes=$(echo "$calls" | awk '$2 == "poll" || $2 == "restart_syscall" {n += $1} END {print n + 0}')
  echo "system calls in the window (strace attached), $wakes wake-ups:"
  echo "$calls"
  calls_json=$(echo "$calls" | awk 'BEGIN {printf "{"} NF == 2 {printf "%s\"%s\": %d", n++ ? ", " : "", $2, $1} END {printf "}"}')
fi
if [ -n "${IDLE_JSON:-}" ]; then
  printf '{"seconds": %d, "settle": %d, "cpu_ns": %d, "wakeups": %d, "traced": %s, "wakes_traced": %d, "calls": %s}\n' \
    "$seconds" "$settle" "$((cpu1 - cpu0))" "$((sw1 - sw0))" \
    "$([ "${STRACE:-0}" = 1 ] && echo true || echo false)" "$wakes" "$calls_json" >"$IDLE_JSON"
fi
