"""Photographs a live label on the X display and checks what is on the screen.

usage: screenshot_test.py WINE_RUN PROGRAM.exe [ARGS...]

The program shows a label in a real window and speaks the protocol of LiveLabel.cpp: it prints
"label LEFT TOP RIGHT BOTTOM TEXT" once the window shows a paint, and on "tick" moves its clock
to the next minute and prints again. Each time, the whole screen is taken with ImageMagick's
`import`, and the label's bounds must hold pixels of the text colour; after the tick they must
differ from before, as the minute in the text has changed.
"""

import subprocess
import sys

TEXT_RGB = (0, 0, 128)  # clNavy, the label's font colour
MIN_TEXT_PIXELS = 40
TIMEOUT_SECONDS = 30


def screenshot():
    """The root window as (width, height, rgb bytes), read from a binary PPM."""
    data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], check=True,
                          capture_output=True, timeout=TIMEOUT_SECONDS).stdout
    fields = []
    at = 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at) + 1
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    at += 1
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError(f"unexpected screenshot format {fields}")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[at:at + width * height * 3]


def text_pixels(shot, bounds):
    """The positions inside `bounds` whose colour is the text colour."""
    width, height, rgb = shot
    left, top, right, bottom = bounds
    found = set()
    for y in range(max(top, 0), min(bottom, height)):
        row = y * width * 3
        for x in range(max(left, 0), min(right, width)):
            at = row + x * 3
            if tuple(rgb[at:at + 3]) == TEXT_RGB:
                found.add((x - left, y - top))
    return found


def read_report(program):
    line = program.stdout.readline()
    if not line.startswith("label "):
        raise AssertionError(f"expected a label report, got {line!r}")
    parts = line.split(" ", 5)
    return tuple(int(p) for p in parts[1:5]), parts[5].rstrip("\n")


def main():
    program = subprocess.Popen(sys.argv[1:], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               text=True)
    failures = []
    try:
        bounds, text = read_report(program)
        first = text_pixels(screenshot(), bounds)
        print(f"{text!r} in {bounds}: {len(first)} pixels of the text colour")
        if not text.endswith("10:41 am"):
            failures.append(f"the first text is {text!r}")
        if len(first) < MIN_TEXT_PIXELS:
            failures.append(f"only {len(first)} text pixels inside the label before the tick")

        program.stdin.write("tick\n")
        program.stdin.flush()
        bounds, text = read_report(program)
        second = text_pixels(screenshot(), bounds)
        print(f"{text!r} in {bounds}: {len(second)} pixels of the text colour")
        if not text.endswith("10:42 am"):
            failures.append(f"the text after the tick is {text!r}")
        if len(second) < MIN_TEXT_PIXELS:
            failures.append(f"only {len(second)} text pixels inside the label after the tick")
        if first == second:
            failures.append("the label's pixels did not change with the minute")

        program.stdin.write("quit\n")
        program.stdin.flush()
        if program.wait(timeout=TIMEOUT_SECONDS) != 0:
            failures.append(f"the program ended with status {program.returncode}")
    finally:
        if program.poll() is None:
            program.kill()
    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
