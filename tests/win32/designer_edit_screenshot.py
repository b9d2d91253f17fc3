"""designer.exe edit in real windows on the X display: the palette, the form and the inspector.

usage: designer_edit_screenshot.py WINE_RUN DESIGNER.exe NATIVE_DESIGNER

From the new form (the one `designer new` makes, its label Horolan1 at the top left): once the
three windows are up, the palette's window must show its picture in the
picture's own colours (the red hand, the dark olive edge). A click on the picture chooses the
class, a click on the form places a second label there, whose text then shows on the form; Ctrl-S saves
the form with the label where the click was, and Ctrl-Q ends the designer with status 0. The
native designer reads that form and moves the label; designer.exe opens it again and shows the
label at its new place, and, nothing changed, Ctrl-Q ends it at once.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from example_window import (ATTEMPTS, TIMEOUT, find_window, report, run, take_keys, trace_tail,
                            traced)

RED = (255, 0, 0)  # the picture's hand
OLIVE = (64, 64, 0)  # the picture's edge
TEXT_RGB = (0, 0, 0)  # clWindowText, the label's text
FORM_CLIENT = (320, 80)  # a new form's client size
PLACE = (40, 40)  # where the label is placed, in the form's client pixels, clear of Horolan1
MIN_TEXT_PIXELS = 30
QUIT_SECONDS = 1.5  # a quit that waits for nothing; wine waited 2 s for each window it hid


def geometry(window):
    fields = dict(line.split("=", 1) for line in
                  run("xdotool", "getwindowgeometry", "--shell", window).split())
    return int(fields["X"]), int(fields["Y"]), int(fields["WIDTH"]), int(fields["HEIGHT"])


def shot(window):
    """The window's pixels as a dictionary of colour to the positions that have it."""
    _, _, width, height = geometry(window)
    data = subprocess.run(["import", "-window", window, "-depth", "8", "rgb:-"], check=True,
                          capture_output=True, timeout=TIMEOUT).stdout
    if len(data) != width * height * 3:
        raise AssertionError(f"a screenshot of {len(data)} bytes for {width}x{height}")
    pixels = {}
    for at in range(0, len(data), 3):
        pixels.setdefault(tuple(data[at:at + 3]), []).append(((at // 3) % width, (at // 3) // width))
    return pixels


def client_origin(window, client):
    """Where the client area starts inside the window: the frame, if wine draws one, is even on
    the sides and below, and the rest is above."""
    _, _, width, height = geometry(window)
    border = (width - client[0]) // 2
    return border, height - client[1] - border


def placed_text(window, place):
    """The label's text pixels in a band at `place` of the new form's client area, once shown."""
    left, top = client_origin(window, FORM_CLIENT)
    band = []
    for _ in range(ATTEMPTS):
        band = [p for p in shot(window).get(TEXT_RGB, [])
                if left + place[0] <= p[0] < left + FORM_CLIENT[0]
                and top + place[1] <= p[1] < top + place[1] + 16]
        if len(band) >= MIN_TEXT_PIXELS:
            break
        time.sleep(0.1)
    return band


def press_until(window, key, done, presses=3):
    """Sends `key` to `window` until `done()` holds: a key that another X client sends may not
    arrive, and is sent again. Whether it ever held."""
    for _ in range(presses):
        # A key that ends the program takes its window with it before the key is let go, and
        # xdotool then fails; whether the key did what it should is `done()`'s to say.
        subprocess.run(["xdotool", "key", "--window", window, key], capture_output=True,
                       timeout=TIMEOUT)
        for _ in range(ATTEMPTS):
            if done():
                return True
            time.sleep(0.1)
    return False


def saved_form(form):
    """The form file's text once a save has written it whole; empty before."""
    if not os.path.exists(form):
        return ""
    with open(form) as file:
        text = file.read()
    return text if "end\nend" in text else ""


def quit_by_ctrl_q(program, window, trace, who, failures):
    """Ctrl-Q sent to `window` must end the designer, with status 0; a designer it does not end
    is said with the last messages its windows heard. The seconds from the key to the end."""
    asked = time.monotonic()
    press_until(window, "ctrl+q", lambda: program.poll() is not None)
    took = time.monotonic() - asked
    try:
        if program.wait(timeout=TIMEOUT) != 0:
            said = program.stderr.read().strip() if program.stderr else ""
            failures.append(f"{who} ended with status {program.returncode}: {said}")
    except subprocess.TimeoutExpired:
        failures.append(f"Ctrl-Q did not end {who}; its windows heard last:\n{trace_tail(trace)}")
    return took


def reopen_after_native_move(wine_run, designer, native, work, form, env, failures):
    """The native designer moves the label; designer.exe shows it there and quits at once."""
    moved = (PLACE[0] + 80, PLACE[1] + 16)
    subprocess.run([native, "set", form, f"Horolan2.Left={moved[0]}", f"Horolan2.Top={moved[1]}"],
                   check=True, timeout=TIMEOUT, env=env)
    rendered = subprocess.run([native, "render", form], check=True, capture_output=True,
                              text=True, timeout=TIMEOUT, env=env).stdout.strip()
    if rendered != "Horolan1: 5 March, 2027  10:41 am\nHorolan2: 5 March, 2027  10:41 am":
        failures.append(f"the native designer renders the saved form as {rendered!r}")
    designer_env, trace = traced(env, os.path.join(work, "reopened"))
    os.mkdir(os.path.join(work, "reopened"))
    program = subprocess.Popen([wine_run, designer, "edit", form], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, env=designer_env)
    try:
        designed = find_window(program, "^Clock$")
        take_keys(designed)
        band = placed_text(designed, moved)
        print(f"reopened: {len(band)} text pixels where the native designer moved the label")
        if len(band) < MIN_TEXT_PIXELS:
            failures.append("the reopened form does not show the label where it was moved")
        quit_by_ctrl_q(program, designed, trace, "the reopened designer", failures)
    finally:
        if program.poll() is None:
            program.kill()


def main():
    wine_run, designer, native = sys.argv[1:4]
    signal.alarm(6 * TIMEOUT)
    work = tempfile.mkdtemp()
    form = os.path.join(work, "new.dfm")
    env = dict(os.environ, HOROLAN_FAKE_NOW="2027-03-05T10:41:50")
    designer_env, trace = traced(env, work)
    program = subprocess.Popen([wine_run, designer, "edit", form], stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True, env=designer_env)
    failures = []
    try:
        palette = find_window(program, "^Palette$")
        designed = find_window(program, "^Clock$")
        find_window(program, "^Object Inspector$")

        pixels = {}
        for _ in range(ATTEMPTS):
            pixels = shot(palette)
            if RED in pixels and OLIVE in pixels:
                break
            time.sleep(0.1)
        red, olive = pixels.get(RED, []), pixels.get(OLIVE, [])
        print(f"palette: {len(red)} red and {len(olive)} dark olive pixels of the picture")
        if not red or not olive:
            failures.append("the palette does not show the picture in its own colours")
            return report(failures)

        # A click on the picture chooses the class; one on the form places it there.
        x, y, _, _ = geometry(palette)
        hand = red[len(red) // 2]
        run("xdotool", "mousemove", str(x + hand[0]), str(y + hand[1]), "click", "1")
        fx, fy, _, _ = geometry(designed)
        left, top = client_origin(designed, FORM_CLIENT)
        run("xdotool", "mousemove", str(fx + left + PLACE[0]), str(fy + top + PLACE[1]),
            "click", "1")
        band = placed_text(designed, PLACE)
        print(f"form: {len(band)} text pixels where the label was placed")
        if len(band) < MIN_TEXT_PIXELS:
            failures.append("no label's text where the click placed it")

        press_until(designed, "ctrl+s", lambda: saved_form(form) != "")
        saved = saved_form(form)
        print(saved)
        for line in ("  object Horolan2: THorolan", f"    Left = {PLACE[0]}", f"    Top = {PLACE[1]}"):
            if line not in saved.splitlines():
                failures.append(f"the saved form lacks {line.strip()!r}")

        # Saved, the form has no unsaved changes, so one Ctrl-Q that arrives ends the designer,
        # at once: nothing is left to wait for (taking each window down waited seconds).
        took = quit_by_ctrl_q(program, designed, trace, "the designer", failures)
        print(f"Ctrl-Q: the designer ended {took:.2f} s after the key")
        if program.poll() is not None and took > QUIT_SECONDS:
            failures.append(f"the designer took {took:.2f} s to end after Ctrl-Q")
        if not failures:
            reopen_after_native_move(wine_run, designer, native, work, form, env, failures)
    finally:
        if program.poll() is None:
            program.kill()
        shutil.rmtree(work, ignore_errors=True)
    return report(failures)


if __name__ == "__main__":
    sys.exit(main())
