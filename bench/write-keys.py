#!/usr/bin/env python3
"""Writes the key rows of `frame_bench keys` into bench/RESULTS.md, leaving every other row as
the last whole run wrote it: the goal lines of the key in `edit`, its section, and the commit and
date of the run in the machine's notes.
    bench/write-keys.py KEYS_OUTPUT RESULTS_MD COMMIT DATE"""
import re
import sys


def main(keys_path, results_path, commit, date):
    keys = open(keys_path, encoding="utf-8").read()
    results = open(results_path, encoding="utf-8").read()
    section_at = keys.index("### Key in `edit`")
    goals = keys[:section_at].strip("\n") + "\n"
    section = keys[section_at:].strip("\n") + "\n"

    # The goal lines of the key, each with the indented lines that follow it.
    lines = results.split("\n")
    out = []
    placed = False
    i = 0
    while i < len(lines):
        if re.match(r"- \*\*(not )?met\*\*: key in `edit`", lines[i]):
            i += 1
            while i < len(lines) and lines[i].startswith("  "):
                i += 1
            if not placed:
                out.extend(goals.rstrip("\n").split("\n"))
                placed = True
            continue
        out.append(lines[i])
        i += 1
    if not placed:
        sys.exit("write-keys: RESULTS.md has no goal line of the key in `edit`")
    results = "\n".join(out)

    start = results.index("### Key in `edit`")
    end = results.index("\n### ", start + 1) + 1
    results = results[:start] + section + "\n" + results[end:]

    note = f"the key in `edit`: commit `{commit}`, run of {date}"
    joined = re.compile(
        r"- The cold tick's rows and the key in `edit`: (commit `[^`]*`, run of [^;]*);")
    if joined.search(results):
        results = joined.sub(lambda m: f"- The cold tick's rows: {m.group(1)}; {note};", results)
    else:
        results, count = re.subn(r"the key in `edit`: commit `[^`]*`, run of [^;]*", note,
                                 results)
        if count == 0:
            sys.exit("write-keys: RESULTS.md's machine notes do not name the key's run")
    open(results_path, "w", encoding="utf-8").write(results)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    main(*sys.argv[1:])
