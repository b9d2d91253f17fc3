"""designer.exe edit: what a key changed is on the screen at once, with no key after it.

usage: designer_edit_redraw_screenshot.py WINE_RUN DESIGNER.exe

Each case opens the new form, clicks a place in one of the designer's windows, presses a key,
and then, pressing nothing more, photographs the window until what the key did shows: the
inspector's line editor (its white ground over the chosen row) and its colour list (the colours'
names below the row) drawn over the grid; a removed label gone from the form with its navy
selection frame. Once the windows
drew over what stood beneath them only at the next key.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from designer_edit_screenshot import geometry
from example_window import ATTEMPTS, TIMEOUT, find_window, report, run

NAVY = (0, 0, 128)  # the selection frame
TEXT_RGB = (0, 0, 0)  # the label's text, the list's names
WHITE = (255, 255, 255)  # the line editor's ground
WHOLE = (0, 0, 4096, 4096)

# window title, place to click in its client area, key, the part of the client area looked at
# (left, top, right, bottom), the colour, and whether the key brings that colour there (True)
# or takes it all away (False). The new form's inspector has Caption on its ninth row and Color
# on its tenth, 12 pixels each below a title row; values stand from 136 pixels in.
CASES = [
    ("line editor", "^Object Inspector$", (60, 114), "Return", (140, 109, 320, 119), WHITE, True),
    ("colour list", "^Object Inspector$", (60, 126), "Return", (136, 134, 324, 400), TEXT_RGB,
     True),
    ("removed label's frame", "^Clock$", (46, 14), "Delete", WHOLE, NAVY, False),
    ("removed label's text", "^Clock$", (46, 14), "Delete", WHOLE, TEXT_RGB, False),
]


def count(window, part, colour):
    """How many pixels of `colour` the part of the window shows, from a photograph of the
    screen."""
    x, y, width, height = geometry(window)
    left, top = x + part[0], y + part[1]
    width, height = min(part[2], width) - part[0], min(part[3], height) - part[1]
    data = subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{left}+{top}",
                           "-depth", "8", "rgb:-"], check=True, capture_output=True,
                          timeout=TIMEOUT).stdout
    return sum(1 for at in range(0, len(data), 3) if tuple(data[at:at + 3]) == colour)


def settled(window, part, colour):
    """The count of `colour` once two photographs a moment apart agree."""
    last = count(window, part, colour)
    for _ in range(ATTEMPTS):
        time.sleep(0.1)
        now = count(window, part, colour)
        if now == last:
            return now
        last = now
    return last


def run_case(wine_run, designer, case, failures):
    name, title, place, key, part, colour, appears = case
    work = tempfile.mkdtemp()
    program = subprocess.Popen([wine_run, designer, "edit", os.path.join(work, "new.dfm")],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True,
                               env=dict(os.environ, HOROLAN_FAKE_NOW="2027-03-05T10:41:50"))
    try:
        for each in ("^Palette$", "^Clock$", "^Object Inspector$"):
            find_window(program, each)
        window = find_window(program, title)
        x, y, _, _ = geometry(window)
        run("xdotool", "mousemove", str(x + place[0]), str(y + place[1]), "click", "1")
        before = settled(window, part, colour)
        # The key goes where the click put the keys, and nothing is pressed after it.
        run("xdotool", "key", key)
        after = before
        for _ in range(ATTEMPTS):
            after = count(window, part, colour)
            if (after > before) if appears else (after == 0):
                break
            time.sleep(0.1)
        print(f"{name}: {before} pixels of {colour} before {key}, {after} after")
        if appears and after <= before:
            failures.append(f"{name}: {key} drew nothing new in {title} until another key")
        if not appears and (before == 0 or after != 0):
            failures.append(f"{name}: {after} pixels of {colour} left after {key}")
    finally:
        # wine's starter is a script: the program is its child, and goes with its group.
        os.killpg(program.pid, signal.SIGKILL)
        program.wait(timeout=TIMEOUT)
        shutil.rmtree(work, ignore_errors=True)


def main():
    wine_run, designer = sys.argv[1:3]
    signal.alarm(len(CASES) * 2 * TIMEOUT)
    failures = []
    for case in CASES:
        run_case(wine_run, designer, case, failures)
    return report(failures)


if __name__ == "__main__":
    sys.exit(main())
