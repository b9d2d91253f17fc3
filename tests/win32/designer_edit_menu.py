"""designer.exe edit's menu bar is the palette window's own, the system's menu.

usage: designer_edit_menu.py WINE_RUN DESIGNER.exe SCREENSHOT.png

Alt-F drops the File menu of the palette's window (the system's menu loop, which a window with
no menu bar does not enter: there Alt-F is only a beep and S a key the palette ignores), the
screen is photographed with the menu open, and S (Save's underlined letter) runs Save through
the menu's WM_COMMAND: the new form is written. A right-click on the label opens the system's
popup menu there (the form's Edit items), and D (Delete's underlined letter) removes the label:
Ctrl-S then writes the form without it. Ctrl-Q then ends the designer with status 0.

First a designer is ended by Ctrl-Q, as the tests before this one end theirs, and the pointer
is left where the next designer's windows do not come: wine then holds that Ctrl down into the
next designer, where Alt with Ctrl is no menu key, until the test readies its window for keys.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from designer_edit_screenshot import press_until, quit_by_ctrl_q
from example_window import ATTEMPTS, TIMEOUT, find_window, report, run, take_keys, traced

FORM_CLIENT = (320, 80)  # a new form's client size


def geometry(window):
    fields = dict(line.split("=", 1) for line in
                  run("xdotool", "getwindowgeometry", "--shell", window).split())
    return int(fields["X"]), int(fields["Y"]), int(fields["WIDTH"]), int(fields["HEIGHT"])


def delete_by_popup(program, palette, form, saved, failures):
    """Right-clicks the label where the saved form places it, chooses Delete in the popup menu
    by its letter, saves, and says whether the label is gone from the file."""
    designed = find_window(program, "^Clock$")
    left = int(re.search(r"object Horolan1: THorolan\s+Left = (\d+)", saved).group(1))
    top = int(re.search(r"object Horolan1: THorolan\s+Left = \d+\s+Top = (\d+)", saved).group(1))
    x, y, width, height = geometry(designed)
    # The frame, if wine draws one, is even on the sides and below, and the rest is above.
    border = (width - FORM_CLIENT[0]) // 2
    at = (x + border + left + 4, y + height - FORM_CLIENT[1] - border + top + 4)
    for _ in range(3):
        run("xdotool", "mousemove", str(at[0]), str(at[1]), "click", "3")
        time.sleep(0.5)
        # The system's popup, not the drawn menu: that is a window of the designer's own with no
        # title, that the window manager is told is a normal one.
        for window in subprocess.run(["xdotool", "search", "--onlyvisible", "--name", ""],
                                     capture_output=True, text=True,
                                     timeout=TIMEOUT).stdout.split():
            name = subprocess.run(["xdotool", "getwindowname", window], capture_output=True,
                                  text=True, timeout=TIMEOUT).stdout.strip()
            said = subprocess.run(["xprop", "-id", window, "WM_CLASS", "_NET_WM_WINDOW_TYPE"],
                                  capture_output=True, text=True, timeout=TIMEOUT).stdout
            if not name and '"designer.exe"' in said and "_NET_WM_WINDOW_TYPE_NORMAL" in said:
                failures.append("the right-click opened the drawn menu, not the system's")
                subprocess.run(["xdotool", "key", "Escape"], capture_output=True, timeout=TIMEOUT)
                return False
        # The popup menu has the keyboard while it is open: the key goes to the display.
        subprocess.run(["xdotool", "key", "d"], capture_output=True, timeout=TIMEOUT)
        time.sleep(0.3)
        # Ctrl-S saves from any window; wine may not have given the keys back to one yet, so it
        # is sent to each in turn.
        for target in ([], ["--window", designed], ["--window", palette]):
            subprocess.run(["xdotool", "key", *target, "ctrl+s"], capture_output=True,
                           timeout=TIMEOUT)
            for _ in range(ATTEMPTS):
                # A form of no components ends with its own one `end`.
                with open(form) as file:
                    text = file.read()
                if text.endswith("Caption = 'Clock'\nend\n") and "Horolan1" not in text:
                    return True
                time.sleep(0.1)
        subprocess.run(["xdotool", "key", "Escape"], capture_output=True, timeout=TIMEOUT)
    with open(form) as file:
        failures.append("Delete in the form's popup menu did not remove the label: the form "
                        f"saved is {file.read()!r}")
    return False


def saved_form(form):
    if not os.path.exists(form):
        return ""
    with open(form) as file:
        text = file.read()
    return text if "end\nend" in text else ""


def end_by_ctrl_q(wine_run, designer, work, env):
    """A designer ended by Ctrl-Q sent to its form, the pointer then taken to the screen's
    bottom right corner, clear of the windows of the designer that comes next."""
    program = subprocess.Popen([wine_run, designer, "edit", os.path.join(work, "before.dfm")],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    try:
        designed = find_window(program, "^Clock$")
        find_window(program, "^Object Inspector$")
        press_until(designed, "ctrl+q", lambda: program.poll() is not None)
        if program.wait(timeout=TIMEOUT) != 0:
            raise AssertionError(f"the designer before ended with status {program.returncode}")
    finally:
        if program.poll() is None:
            program.kill()
    width, height = run("xdotool", "getdisplaygeometry").split()
    run("xdotool", "mousemove", str(int(width) - 1), str(int(height) - 1))


def main():
    wine_run, designer, picture = sys.argv[1:4]
    signal.alarm(5 * TIMEOUT)
    work = tempfile.mkdtemp()
    form = os.path.join(work, "new.dfm")
    env = dict(os.environ, HOROLAN_FAKE_NOW="2027-03-05T10:41:50")
    end_by_ctrl_q(wine_run, designer, work, env)
    designer_env, trace = traced(env, work)
    program = subprocess.Popen([wine_run, designer, "edit", form], stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True, env=designer_env)
    failures = []
    try:
        palette = find_window(program, "^Palette$")
        find_window(program, "^Object Inspector$")
        take_keys(palette)
        time.sleep(0.5)  # the windows drawn once
        saved = ""
        for attempt in range(3):
            subprocess.run(["xdotool", "key", "--window", palette, "alt+f"], capture_output=True,
                           timeout=TIMEOUT)
            time.sleep(0.5)
            if attempt == 0:
                subprocess.run(["import", "-window", "root", picture], check=True,
                               capture_output=True, timeout=TIMEOUT)
                print(f"the screen with the File menu open: {picture}")
            subprocess.run(["xdotool", "key", "--window", palette, "s"], capture_output=True,
                           timeout=TIMEOUT)
            for _ in range(ATTEMPTS):
                saved = saved_form(form)
                if saved:
                    break
                time.sleep(0.1)
            if saved:
                break
            # Whatever the keys left open is closed before the next try.
            subprocess.run(["xdotool", "key", "--window", palette, "Escape", "Escape"],
                           capture_output=True, timeout=TIMEOUT)
        if "object Horolan1: THorolan" not in saved:
            failures.append("File, Save from the window's menu bar did not write the form")
        else:
            print("File, Save from the menu bar wrote the form")
            if delete_by_popup(program, palette, form, saved, failures):
                print("Delete in the right-click's popup menu removed the label")
        quit_by_ctrl_q(program, palette, trace, "the designer", failures)
    finally:
        if program.poll() is None:
            program.kill()
        shutil.rmtree(work, ignore_errors=True)
    return report(failures)


if __name__ == "__main__":
    sys.exit(main())
