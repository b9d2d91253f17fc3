#!/usr/bin/env python3
"""Writes RESULTS.md (to standard output) from one run of bench/run-all.

Reads, from the directory given: commit.txt (the commit measured), caption.json (Google
Benchmark), cold-unset.json and cold-set.json (the cold tick with TZ unset and set),
instructions.tsv (callgrind totals), day.json (the simulated day) and package.json. Every ratio
is between figures of that same run.
"""
import statistics
import json
import os
import platform
import subprocess
import sys

OURS_CAPTION = "ours/NewCaption/date+time (defaults)"
OURS_TICK = "ours/tick on an unchanged text"
OURS_PAINT = "ours/Paint headless"
FLOOR = "limit/floor: two clock readings, one cached decode, by hand"
TWO_READINGS = "limit/two readings"
ONE_READING = "limit/one reading"
STRFTIME = "peer/strftime"
FMT = "peer/fmt::format"
QT = "peer/Qt QDateTime"
REFERENCES = [(FLOOR, "× floor"), (TWO_READINGS, "× two readings"),
              (STRFTIME, "× strftime"), (FMT, "× fmt"), (QT, "× Qt")]

COLD_CAPTION = "ours/cold tick: NewCaption"
COLD_TICK = "ours/cold tick: Update on an unchanged text"
COLD_LOOP = "ours/cold tick through the loop: DeliverDueTimers to the end of Update"
COLD_TWO = "limit/two bare readings"
COLD_STRFTIME = "peer/one reading + strftime"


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
    """Median and least CPU time in ns and allocations per operation, by benchmark name."""
    with open(path) as f:
        data = json.load(f)
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
    times, least, allocs = {}, {}, {}
    for b in data["benchmarks"]:
        if b.get("run_type") != "aggregate":
            continue
        name = b["run_name"]
        if b.get("aggregate_name") == "median":
            times[name] = b["cpu_time"] * scale[b["time_unit"]]
            allocs[name] = b["allocs"]
        elif b.get("aggregate_name") == "min":
            least[name] = b["cpu_time"] * scale[b["time_unit"]]
    return data["context"], times, least, allocs


def load_cold(path):
    """The zone and, by operation, the least and the median of its cold times in ns."""
    with open(path) as f:
        data = json.load(f)
    figures = {name: (min(v), statistics.median(v)) for name, v in data["operations"].items()}
    return data["zone"], data["rounds"], figures


def load_instructions(path):
    counts = {}
    with open(path) as f:
        for line in f:
            name, iterations, total = line.rstrip("\n").split("\t")
            counts[name] = int(total) / int(iterations)
    return counts


def ratio(value, reference):
    return f"{value / reference:.2f}" if reference else "–"


def table(names, figures, unit, allocs=None, least=None):
    head = (["operation"] + ([f"{unit} (min)"] if least else []) + [unit] +
            (["allocs/op"] if allocs else []) + [r[1] for r in REFERENCES])
    rows = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    for name in names:
        if name not in figures:
            continue
        cells = [name] + ([f"{least[name]:,.1f}"] if least else []) + [f"{figures[name]:,.1f}"]
        if allocs:
            cells.append(f"{allocs[name]:.2f}")
        cells += [ratio(figures[name], figures.get(ref)) for ref, _ in REFERENCES]
        rows.append("| " + " | ".join(cells) + " |")
    return "\n".join(rows)


def verdict(ok):
    return "**met**" if ok else "**not met**"


def cold_goals(colds):
    """The goals of the cold tick, each a text and whether it is met, for each zone's run."""
    goals = []
    for zone, rounds, cold in colds:
        ours, two, strf = cold[COLD_CAPTION], cold[COLD_TWO], cold[COLD_STRFTIME]
        goals.append((f"cold tick, TZ {zone}: `NewCaption` no slower than one reading + "
                      f"strftime: {ours[1] / 1000:.1f} µs against {strf[1] / 1000:.1f} µs "
                      f"(median, {ratio(ours[1], strf[1])}×; min {ratio(ours[0], strf[0])}×)",
                      ours[1] <= strf[1]))
        goals.append((f"cold tick, TZ {zone}: `NewCaption` within 1.5× of two bare readings: "
                      f"{ratio(ours[1], two[1])}× (median {ours[1] / 1000:.1f} µs against "
                      f"{two[1] / 1000:.1f} µs; min {ratio(ours[0], two[0])}×)",
                      ours[1] <= 1.5 * two[1]))
        if COLD_LOOP in cold:
            loop = cold[COLD_LOOP]
            goals.append((f"tick through the loop, cold, TZ {zone}: from the timer's expiry to "
                          f"the end of `Update` no slower than one reading + strftime: "
                          f"{loop[1] / 1000:.1f} µs against {strf[1] / 1000:.1f} µs (median, "
                          f"{ratio(loop[1], strf[1])}×; min {ratio(loop[0], strf[0])}×)",
                          loop[1] <= strf[1]))
            text = (f"tick through the loop, cold, TZ {zone}: within 1.5× of two bare "
                    f"readings: {ratio(loop[1], two[1])}× (median {loop[1] / 1000:.1f} µs "
                    f"against {two[1] / 1000:.1f} µs; min {ratio(loop[0], two[0])}×)")
            parts = ("part/the loop's delivery to a label that shows nothing", "part/one Now()",
                     "part/one bare reading", "part/one bare reading of the monotonic clock")
            if loop[1] > 1.5 * two[1] and all(p in cold for p in parts):
                delivery, now, bare, mono = (cold[p][1] / 1000 for p in parts)
                text += (f"; what stands in the way (medians): the loop's delivery alone, to a "
                         f"label that reads no clock, costs {delivery:.1f} µs cold (one bare "
                         f"reading of the monotonic clock {mono:.1f} µs), one `Now()` "
                         f"{now:.1f} µs against {bare:.1f} µs for a bare reading, and the tick "
                         f"brings in more pages of its own than two bare readings (the cold "
                         f"tick's section)")
            goals.append((text, loop[1] <= 1.5 * two[1]))
    return goals


def cold_section(colds, directory):
    """The section of the cold tick: how it is measured, each zone's table, the pages."""
    out = []
    w = out.append
    w("## The cold tick")
    w("")
    w("What a live tick pays: every 30 s its first reading is the first of a new second, and")
    w("whatever ran in between has taken the caches. `cold_tick` times each operation once per")
    w("new second: it writes over a buffer of 64 MiB (twice the last-level cache), waits on a")
    w("timerfd for the next whole second, as the message loop waits for its tick, then runs the")
    w("operation once, timed by the processor's time stamp counter: no clock is read for the")
    w("measure, so no operation finds the clock's pages brought in for it. Rounds take the")
    w("operations in a rotating order. Least and median of the rounds, in µs; ratios of medians.")
    w("")
    for zone, rounds, cold in colds:
        w(f"TZ {zone}, {rounds} rounds:")
        w("")
        w("| operation | µs (min) | µs (median) | × two bare readings | × strftime |")
        w("|---|---|---|---|---|")
        for name, (low, mid) in cold.items():
            w(f"| {name} | {low / 1000:.1f} | {mid / 1000:.1f} | "
              f"{ratio(mid, cold[COLD_TWO][1])} | {ratio(mid, cold[COLD_STRFTIME][1])} |")
        w("")

    pages = os.path.join(directory, "cold-pages.txt")
    if os.path.exists(pages):
        w("Pages each operation touches at the first reading of a new second (`cold_tick --pages`:")
        w("the system's record of used pages cleared, the operation run once, the pages used since")
        w("counted by mapping from `/proc/self/smaps`; the least count of the rounds, since other")
        w("processes' use of the shared libraries' pages shows here too and only adds to a count).")
        w("")
        w("```")
        with open(pages) as f:
            w(f.read().rstrip("\n"))
        w("```")
        w("")

    return out


def main():
    directory = sys.argv[1]
    context, times, least, allocs = load_timings(os.path.join(directory, "caption.json"))
    with open(os.path.join(directory, "commit.txt")) as f:
        commit = f.read().strip()
    colds = [load_cold(os.path.join(directory, name))
             for name in ("cold-unset.json", "cold-set.json")]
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
    w(f"- Commit measured: `{commit}`")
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
    busiest = max(days, key=lambda d: d["labels"])
    day_labels = busiest["labels"]
    day_paint_allocs = (busiest["allocations"] - busiest["handler_allocations"]) / busiest["paints"]
    goals = cold_goals(colds)
    for name in (OURS_CAPTION, OURS_TICK):
        goals.append((f"warm, `{name}` within 1.5× of the floor: {ratio(t[name], t[FLOOR])}× "
                      f"({t[name]:.0f} ns against {t[FLOOR]:.0f} ns; min "
                      f"{ratio(least[name], least[FLOOR])}×)", t[name] <= 1.5 * t[FLOOR]))
        goals.append((f"warm, `{name}` at least 1.5× faster than one reading + strftime: "
                      f"strftime takes {ratio(t[STRFTIME], t[name])}× its time (min "
                      f"{ratio(least[STRFTIME], least[name])}×)", t[STRFTIME] >= 1.5 * t[name]))
    goals += [
        (f"at least ten times faster than Qt's: Qt takes {ratio(t[QT], t[OURS_CAPTION])}× our "
         f"time ({ratio(i[QT], i[OURS_CAPTION])}× our instructions)",
         t[QT] >= 10 * t[OURS_CAPTION]),
        # The first reading of a second that reads the zone again may allocate in the C
        # library; that happens only when the zone changed.
        (f"no allocation for a tick whose text is unchanged: {allocs[OURS_TICK]:.6f} per tick",
         allocs[OURS_TICK] < 0.001),
        # Over the day every paint comes from a tick that found the text changed, and takes
        # the new caption's block (a unit test pins that one); what the rounds of paints and
        # the headless screen take besides is shared among the labels, so the day with the
        # most labels shows the label's own share best.
        (f"at most one allocation for a paint: {day_paint_allocs:.3f} per paint over the "
         f"simulated day of {day_labels:,} labels, each paint a new text; "
         f"{allocs[OURS_PAINT]:.6f} for a paint of an unchanged text",
         day_paint_allocs <= 1.01 and allocs[OURS_PAINT] <= 1.001),
    ]
    for text, ok in goals:
        w(f"- {verdict(ok)}: {text}")
    w("- A change of time zone shows by the next tick: a new TZ value is seen at the first")
    w("  reading of a new second, a change of `/etc/localtime` through inotify in the message")
    w("  loop's wait, the system's time-change message under Windows; the zone is read again")
    w("  only then (unit tests `LocalTime.*`, `ZoneWatch.*`; system calls per tick in IDLE.md).")
    w("")

    out += cold_section(colds, directory)
    w("## Caption operations: time")
    w("")
    w("Warm: the same operation again and again. Least and median CPU time of 7 repetitions,")
    w("interleaved, in ns per operation, with heap allocations per operation (a counting")
    w("`malloc`, which `operator new` and the platform's memory manager both go through);")
    w("ratios of medians. The floor is two readings of the real-time clock, the local time of")
    w("their second converted once and kept, and the caption written by hand.")
    w("")
    w("- `ours/NewCaption/...`: a caption of a label on a shown form, on the system clock; both")
    w("  parts take a clock reading each. `ours/Now, decoded`: one reading through the platform,")
    w("  split by `DecodeDate` and `DecodeTime`, the counterpart of one bare reading.")
    w("- `ours/tick on an unchanged text`: the timer's handler `Update(nullptr)` when the text is")
    w("  current; once a minute it finds it stale, and that paint is served within the figure.")
    w("- `ours/Paint headless`: `Invalidate`, then the control's `Update`, which paints it at once")
    w("  on the headless backend (caption, text set, fill and text drawn and recorded).")
    w("")
    w(table(names, times, "ns", allocs, least))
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
    w("- By hand: one reading (`clock_gettime` and `localtime_r`), the text written digit by")
    w("  digit with no formatter.")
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
    w("close — beside a bare `dlopen` and `dlclose` of the same file. 9 repetitions, the two")
    w("interleaved at random; least and median, ratios of medians.")
    w("")
    with open(os.path.join(directory, "package.json")) as f:
        benchmarks = json.load(f)["benchmarks"]
    runs = {b["run_name"]: b for b in benchmarks if b.get("aggregate_name") == "median"}
    lows = {b["run_name"]: b["real_time"] for b in benchmarks if b.get("aggregate_name") == "min"}
    bare = runs["limit/dlopen and dlclose"]["real_time"]
    w("| operation | µs (min) | µs (median) | allocs/op | × bare open and close |")
    w("|---|---|---|---|---|")
    for name, b in runs.items():
        allocs = b.get("allocs")
        allocs_text = f"{allocs:.0f}" if allocs is not None else "—"
        w(f"| {name} | {lows[name] / 1000:.1f} | {b['real_time'] / 1000:.1f} | {allocs_text} | "
          f"{b['real_time'] / bare:.2f} |")
    w("")
    print("\n".join(out))


if __name__ == "__main__":
    main()
