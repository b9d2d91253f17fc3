"""designer.exe edit in a real window: a drag shows the guide where a label lines up with another.

usage: designer_edit_guide_screenshot.py WINE_RUN DESIGNER.exe NATIVE_DESIGNER SCREENSHOT.png

The native designer makes a form with Horolan1 at (8, 8) and Horolan2 at (60, 48). In
designer.exe, Horolan2 is dragged with the button held until its left edge is 3 pixels right of
Horolan1's: mid-drag the drag is pulled onto Horolan1's left edge and a one-pixel guide line in
magenta runs down the form at x = 8 (the screenshot is saved). When the button comes up the
guide is gone and the saved form has Horolan2 at Left = 8.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from designer_edit_screenshot import (FORM_CLIENT, client_origin, geometry, press_until,
                                      quit_by_ctrl_q, saved_form, shot)
from example_window import ATTEMPTS, TIMEOUT, find_window, report, run, traced

GUIDE = (255, 0, 255)  # clFuchsia, the guide's colour
START = (60, 48)  # Horolan2's place before the drag
GRIP = (10, 6)  # where the mouse takes hold of Horolan2, from its corner
BY = -49  # the drag across: Horolan2's left at 11, 3 pixels from Horolan1's 8
MIN_GUIDE_PIXELS = 30  # of the form's 80 rows, those the labels do not cover


def guide_column(window):
    """The pixels of the guide's colour, by the client column they stand in."""
    left, top = client_origin(window, FORM_CLIENT)
    columns = {}
    for x, y in shot(window).get(GUIDE, []):
        if top <= y < top + FORM_CLIENT[1]:
            columns[x - left] = columns.get(x - left, 0) + 1
    return columns


def drag_save_and_quit(wine_run, designer, native, screenshot):
    """One designer run: the drag, the guide mid-drag and after, the save and the quit."""
    work = tempfile.mkdtemp()
    form = os.path.join(work, "guide.dfm")
    env = dict(os.environ, HOROLAN_FAKE_NOW="2027-03-05T10:41:50")
    subprocess.run([native, "new", form], check=True, timeout=TIMEOUT, env=env)
    subprocess.run([native, "add", form, "THorolan", f"Left={START[0]}", f"Top={START[1]}"],
                   check=True, capture_output=True, timeout=TIMEOUT, env=env)
    designer_env, trace = traced(env, work)
    program = subprocess.Popen([wine_run, designer, "edit", form], stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True, env=designer_env)
    failures = []
    try:
        designed = find_window(program, "^Clock$")
        find_window(program, "^Object Inspector$")
        time.sleep(1)
        fx, fy, _, _ = geometry(designed)
        left, top = client_origin(designed, FORM_CLIENT)
        grip = (fx + left + START[0] + GRIP[0], fy + top + START[1] + GRIP[1])
        run("xdotool", "mousemove", str(grip[0]), str(grip[1]), "mousedown", "1")
        # In steps, as a hand drags, so that each reaches the designer as a move.
        for step in (BY // 3, 2 * BY // 3, BY):
            run("xdotool", "mousemove", str(grip[0] + step), str(grip[1]))
            time.sleep(0.1)
        columns = {}
        for _ in range(ATTEMPTS):
            columns = guide_column(designed)
            if columns.get(8, 0) >= MIN_GUIDE_PIXELS:
                break
            time.sleep(0.1)
        subprocess.run(["import", "-window", designed, screenshot], check=True, timeout=TIMEOUT)
        print(f"mid-drag: guide pixels by column {columns}; screenshot {screenshot}")
        if columns.get(8, 0) < MIN_GUIDE_PIXELS:
            failures.append(f"no guide line down x = 8 mid-drag: {columns}")
        run("xdotool", "mouseup", "1")
        after = {}
        for _ in range(ATTEMPTS):
            after = guide_column(designed)
            if not after:
                break
            time.sleep(0.1)
        print(f"after the drag: guide pixels by column {after}")
        if after:
            failures.append(f"the guide stays after the drag: {after}")
        press_until(designed, "ctrl+s", lambda: saved_form(form) != "")
        saved = saved_form(form).splitlines()
        at = saved.index("  object Horolan2: THorolan") if "  object Horolan2: THorolan" in saved else -1
        if at < 0 or saved[at + 1] != "    Left = 8":
            failures.append(f"Horolan2 was not saved at Left = 8: {saved[at:at + 3]}")
        quit_by_ctrl_q(program, designed, trace, "the designer", failures)
    finally:
        if program.poll() is None:
            program.kill()
            program.wait(timeout=TIMEOUT)
        shutil.rmtree(work, ignore_errors=True)
    return failures


def main():
    signal.alarm(4 * TIMEOUT)
    return report(drag_save_and_quit(*sys.argv[1:5]))


if __name__ == "__main__":
    sys.exit(main())
