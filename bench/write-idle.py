#!/usr/bin/env python3
"""Writes IDLE.md (to standard output) from two runs of bench/idle.sh: one plain, for CPU time
and wake-ups, and one with strace attached for its window, for the system calls of each tick.

    write-idle.py PLAIN.json TRACED.json COMMIT
"""
import json
import sys

INTERVAL = 30  # seconds: the label's timer
CALLS_GOAL = 3  # per tick: the wait, the timer's read, a write when the text changed


def main():
    with open(sys.argv[1]) as f:
        plain = json.load(f)
    with open(sys.argv[2]) as f:
        traced = json.load(f)
    commit = sys.argv[3]
    per_minute = 60 / plain["seconds"]
    cpu_ms = plain["cpu_ns"] / 1e6
    calls = traced["calls"]
    wakes = traced["wakes_traced"]
    total = sum(calls.values())
    per_wake = total / wakes if wakes else float("nan")
    zone_lookups = sum(n for name, n in calls.items()
                       if name in ("stat", "newfstatat", "statx", "openat", "fstat"))

    out = []
    w = out.append
    w("# Idle cost of the live clock")
    w("")
    w("Written by `bench/write-idle.py` from two runs of `bench/idle.sh` in one `make bench`;")
    w("do not edit by hand.")
    w("")
    w(f"- Commit measured: `{commit}`")
    w("")
    w("What `designer run examples/clock.dfm` costs while it only shows the clock, in a tmux")
    w("terminal (80 x 24) after 5 s to settle. The first run reads `/proc/PID/schedstat` (CPU")
    w("time) and `voluntary_ctxt_switches` in `/proc/PID/status` (each one a sleep in the wait,")
    w("so one wake-up) at both ends of its window. The second attaches strace for its window")
    w("alone and counts every system call, and the wake-ups (returns from `poll`) they came in.")
    w("")
    w("```sh")
    w("bench/idle.sh 120 build/bench/host/designer            # the figures")
    w("STRACE=1 bench/idle.sh 95 build/bench/host/designer    # the system calls")
    w("```")
    w("")
    w("## Goals")
    w("")
    verdict = lambda ok: "**met**" if ok else "**not met**"
    wakes_per_minute = plain["wakeups"] * per_minute
    w(f"- {verdict(wakes_per_minute <= 60 / INTERVAL)}: at most the timer's two wake-ups a minute: "
      f"{wakes_per_minute:.1f}")
    w(f"- {verdict(cpu_ms * per_minute < 10)}: under 10 ms of CPU a minute: "
      f"{cpu_ms * per_minute:.3f} ms")
    w(f"- {verdict(per_wake <= CALLS_GOAL)}: at most {CALLS_GOAL} system calls per tick (the wait, "
      f"the timer's read, a write when the text changed): {per_wake:.2f} "
      f"({total} calls in {wakes} wake-ups)")
    w(f"- {verdict(zone_lookups == 0)}: no look-up of the zone file while the zone has not "
      f"changed: {zone_lookups} file calls (stat, open) in the window")
    w("")
    w("## Figures")
    w("")
    w(f"| measure | over {plain['seconds']} s | per minute |")
    w("|---|---|---|")
    w(f"| CPU time | {cpu_ms:.3f} ms | {cpu_ms * per_minute:.3f} ms |")
    w(f"| wake-ups (voluntary context switches) | {plain['wakeups']} | {wakes_per_minute:.1f} |")
    w("")
    w(f"System calls in the traced window of {traced['seconds']} s:")
    w("")
    w("| call | count | per wake-up |")
    w("|---|---|---|")
    for name, n in sorted(calls.items(), key=lambda item: -item[1]):
        w(f"| `{name}` | {n} | {n / wakes:.2f} |" if wakes else f"| `{name}` | {n} | – |")
    w("")
    w("Each minute the clock is painted once: the first tick after a minute boundary finds the")
    w("text stale and the paint writes the changed cells only (usually one or two digits); the")
    w("other tick finds it current and writes nothing.")
    print("\n".join(out))


if __name__ == "__main__":
    main()
