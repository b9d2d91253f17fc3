#!/usr/bin/env python3
"""Writes RESULTS.md (to standard output) from one run of bench/run-all.

Reads, from the directory given: caption.json (Google Benchmark), instructions.tsv
(callgrind totals) and day.json (the simulated day). Every ratio is between figures of
that same run.
"""
import json
import os
import platform
import subprocess
import sys

OURS_CAPTION = "ours/NewCaption/date+time (defaults)"
OURS_TICK = "ours/tick on an unchanged text"
TWO_READINGS = "limit/two readings"
ONE_READING = "limit/one reading"
STRFTIME = "peer/strftime"
FMT = "peer/fmt::format"
QT = "peer/Qt QDateTime"
REFERENCES = [(TWO_READINGS, "× two readings"), (ONE_READING, "× one reading"),
              (STRFTIME, "× strftime"), (FMT, "× fmt"), (QT, "× Qt")]


def command_output(*args):
    try:
        return subprocess.run(args, capture_output=True, text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return "unknown"


def package_version(name):
    return command_output("dpkg-query", "-W", "-f=${Version}", name)


def cpu_model():
    with open("/proc/cpuinfo") as info:
        for line in info:
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    return "unknown"


def load_timings(path):
    """Median CPU time in ns and allocations per operation, by benchmark name."""
    with open(path) as f:
        data = json.load(f)
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
    times, allocs = {}, {}
    for b in data["benchmarks"]:
        if b.get("run_type") != "aggregate" or b.get("aggregate_name") != "median":
            continue
        name = b["run_name"]
        times[name] = b["cpu_time"] * scale[b["time_unit"]]
        allocs[name] = b["allocs"]
    return data["context"], times, allocs


def load_instructions(path):
    counts = {}
    with open(path) as f:
        for line in f:
            name, iterations, total = line.rstrip("\n").split("\t")
            counts[name] = int(total) / int(iterations)
    return counts


def ratio(value, reference):
    return f"{value / reference:.2f}" if reference else "–"


def table(names, figures, unit, allocs=None):
    head = ["operation", unit] + (["allocs/op"] if allocs else []) + [r[1] for r in REFERENCES]
    rows = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    for name in names:
        if name not in figures:
            continue
        cells = [name, f"{figures[name]:,.1f}"]
        if allocs:
            cells.append(f"{allocs[name]:.2f}")
        cells += [ratio(figures[name], figures.get(ref)) for ref, _ in REFERENCES]
        rows.append("| " + " | ".join(cells) + " |")
    return "\n".join(rows)


def verdict(ok):
    return "**met**" if ok else "**not met**"


def main():
    directory = sys.argv[1]
    context, times, allocs = load_timings(os.path.join(directory, "caption.json"))
    instructions = load_instructions(os.path.join(directory, "instructions.tsv"))
    with open(os.path.join(directory, "day.json")) as f:
        days = json.load(f)["days"]
    # In the order the operations are declared: ours, then the limit, then the peers.
    names = list(instructions) + [n for n in times if n not in instructions]

    out = []
    w = out.append
    w("# Benchmark results")
    w("")
    w("Written by `bench/write-results.py` from one run of `make bench`; every ratio compares")
    w("figures of that same run. Do not edit by hand: run `make bench` again.")
    w("")
    w("## Machine")
    w("")
    w(f"- Date of the run: {context.get('date', 'unknown')}")
    w(f"- CPU: {cpu_model()}; `nproc`: {command_output('nproc')}; "
      f"load average at start: {', '.join(f'{x:.2f}' for x in context.get('load_avg', []))}")
    w(f"- System: {platform.system()} {platform.release()}, glibc {os.confstr('CS_GNU_LIBC_VERSION').split()[-1]}")
    w(f"- Compiler: {command_output('c++', '--version').splitlines()[0]}; build type Release")
    w(f"- Peers: fmt {package_version('libfmt-dev')}, Qt {package_version('qtbase5-dev')}; "
      f"Google Benchmark {package_version('libbenchmark-dev')}, "
      f"valgrind {package_version('valgrind')}")
    w(f"- Peer captions checked equal to ours before timing: "
      f"{context.get('captions_compared', '?')} moments")
    w("")
    w("The machine is shared and its timings are noisy; the instruction counts below are not.")
    w("")

    w("## Goals")
    w("")
    t, i = times, instructions
    caption_allocs = allocs[OURS_CAPTION]
    comparison_allocs = allocs[OURS_TICK] - caption_allocs
    goals = [
        (f"`NewCaption` (both parts) faster than the strftime peer: {t[OURS_CAPTION]:.0f} ns "
         f"against {t[STRFTIME]:.0f} ns ({ratio(t[OURS_CAPTION], t[STRFTIME])}×); "
         f"instructions {i[OURS_CAPTION]:.0f} against {i[STRFTIME]:.0f}",
         t[OURS_CAPTION] < t[STRFTIME]),
        (f"at least ten times faster than Qt's: Qt takes {ratio(t[QT], t[OURS_CAPTION])}× our "
         f"time ({ratio(i[QT], i[OURS_CAPTION])}× our instructions)",
         t[QT] >= 10 * t[OURS_CAPTION]),
        (f"within 1.5× of two bare readings: {ratio(t[OURS_CAPTION], t[TWO_READINGS])}× "
         f"({t[OURS_CAPTION]:.0f} ns against {t[TWO_READINGS]:.0f} ns)",
         t[OURS_CAPTION] <= 1.5 * t[TWO_READINGS]),
        # The first reading of each second of the clock reads the zone again, and the C
        # library's tzset may allocate there: a few millionths of an allocation per caption.
        (f"at most 3 heap allocations per caption: {caption_allocs:.6f} on average; any "
         f"excess over 3 is the C library's `tzset`, which can allocate once per second of "
         f"the clock when the zone is read again", caption_allocs < 3.001),
        (f"no allocation in the tick handler's comparison: the tick allocates "
         f"{allocs[OURS_TICK]:.6f} per call, the caption it builds {caption_allocs:.6f}",
         comparison_allocs < 0.01),
    ]
    for text, ok in goals:
        w(f"- {verdict(ok)}: {text}")
    w("- A change of time zone shows by the next tick: the zone is read again (`tzset`) at the")
    w("  first reading of each new second of the system clock, and readings within that second")
    w("  reuse its local time; so a zone change shows within a second, and a daylight-saving")
    w("  transition, which falls on a whole second, at once (unit test `LocalTime.*`).")
    w("")

    w("## Caption operations: time")
    w("")
    w("Median CPU time of 5 repetitions, in ns per operation, with heap allocations per")
    w("operation (a counting `malloc`, which `operator new` and the platform's memory manager")
    w("both go through).")
    w("")
    w("- `ours/NewCaption/...`: a caption of a label on a shown form, on the system clock; both")
    w("  parts take a clock reading each. `ours/Now, decoded`: one reading through the platform,")
    w("  split by `DecodeDate` and `DecodeTime`, the counterpart of one bare reading.")
    w("- `ours/tick on an unchanged text`: the timer's handler `Update(nullptr)` when the text is")
    w("  current; once a minute it finds it stale, and that paint is served within the figure.")
    w("- `ours/Paint headless`: `Invalidate`, then the control's `Update`, which paints it at once")
    w("  on the headless backend (caption, text set, fill and text drawn and recorded).")
    w("")
    w(table(names, times, "ns", allocs))
    w("")
    w("## Caption operations: instructions")
    w("")
    w("Instructions per operation under `valgrind --tool=callgrind`, counted over a fixed")
    w("number of runs with instrumentation only around the loop. Time spent in the kernel is")
    w("not counted: under valgrind each clock reading is a system call rather than a vDSO call.")
    w("")
    w(table(names, instructions, "instructions"))
    w("")
    w("## How the peers build our text")
    w("")
    w("Each peer takes one clock reading and formats `5 March, 2027  01:05 pm`: the 12-hour")
    w("clock with midnight's hour as `00` and noon as `12 pm`. None of the formatters has a")
    w("12-hour field that gives `00` at midnight, so every peer writes that hour as a literal")
    w("`00` in a second format string chosen when the hour is 0; all other hours are the")
    w("formatter's own 12-hour field.")
    w("")
    w("- strftime: `%-d %B, %Y  %I:%M %P` into a buffer, then a `std::string`.")
    w("- fmt: `fmt::format(\"{} {:%B, %Y  %I:%M} {}\", day, tm, suffix)`; fmt's chrono fields")
    w("  have no unpadded day and no lower-case am/pm, so the day is passed as a number and")
    w("  the suffix is picked from the hour.")
    w("- Qt: `QDateTime::currentDateTime().toString(\"d MMMM, yyyy  hh:mm ap\")`, kept as the")
    w("  `QString` it returns.")
    w("- Limit: `clock_gettime(CLOCK_REALTIME)` and `localtime_r`, once or twice, no text.")
    w("")

    w("## A simulated day")
    w("")
    w("Labels with default settings on one shown form, on the manual clock, moved on 24 hours")
    w("(from 00:00:10). Ticks and paints are counted for each label; the day fails unless each")
    w("label had exactly 2880 ticks and 1440 paints. Time and allocations per tick include the")
    w("paints the ticks caused; heap is glibc's count of bytes in use (`mallinfo2`), the form's")
    w("share included, after the first paint and at its highest, sampled each hour of the day.")
    w("")
    w("| labels | ticks per label | paints per label | wall time | ns per tick | "
      "allocs per tick handler | allocs per tick, paints included | heap per label shown | "
      "peak heap per label |")
    w("|---|---|---|---|---|---|---|---|---|")
    for d in days:
        n = d["labels"]
        exact = "" if d["exact"] else f" (NOT EXACT: {d['fault']})"
        w(f"| {n:,} | {d['ticks'] / n:.0f} | {d['paints'] / n:.0f}{exact} | {d['seconds']:.3f} s | "
          f"{d['seconds'] * 1e9 / d['ticks']:.0f} | {d['handler_allocations'] / d['ticks']:.2f} | "
          f"{d['allocations'] / d['ticks']:.2f} | {d['bytes_per_label']:,.0f} B | "
          f"{d['peak_bytes_per_label']:,.0f} B |")
    w("")

    w("## Package loading")
    w("")
    w("The designer's whole use of the package natively — open the library, read and check its")
    w("manifest and description, `Initialize`, `Register`; then withdraw its classes, `Finalize`,")
    w("close — beside a bare `dlopen` and `dlclose` of the same file. Median of 5 repetitions.")
    w("")
    with open(os.path.join(directory, "package.json")) as f:
        runs = {b["run_name"]: b for b in json.load(f)["benchmarks"]
                if b.get("aggregate_name") == "median"}
    bare = runs["limit/dlopen and dlclose"]["real_time"]
    w("| operation | µs | allocs/op | × bare open and close |")
    w("|---|---|---|---|")
    for name, b in runs.items():
        allocs = b.get("allocs")
        allocs_text = f"{allocs:.0f}" if allocs is not None else "—"
        w(f"| {name} | {b['real_time'] / 1000:.1f} | {allocs_text} | {b['real_time'] / bare:.2f} |")
    w("")
    print("\n".join(out))


if __name__ == "__main__":
    main()
