"""Two designer.exe edit on one display: one copies a label, the other pastes it and saves.

usage: designer_edit_paste.py WINE_RUN DESIGNER.exe EXAMPLE.dfm

Designer A edits a copy of the example form whose label's TimeSep is '.'; a click on the label
chooses it and Ctrl-C puts its form text on the Windows clipboard. Designer B edits the example
form as it is: Ctrl-V pastes A's label there, renamed Horolan2 as B has a Horolan1 already, and
Ctrl-S saves it. B's saved form holds its own label as it was and A's beside it. Ctrl-Q ends each
with status 0.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from example_window import (ATTEMPTS, CLIENT_HEIGHT, CLIENT_WIDTH, TIMEOUT, find_window, report,
                            run, take_keys)


def geometry(window):
    fields = dict(line.split("=", 1) for line in
                  run("xdotool", "getwindowgeometry", "--shell", window).split())
    return int(fields["X"]), int(fields["Y"]), int(fields["WIDTH"]), int(fields["HEIGHT"])


def start(wine_run, designer, form):
    env = dict(os.environ, HOROLAN_FAKE_NOW="2027-03-05T10:41:50")
    return subprocess.Popen([wine_run, designer, "edit", form], stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True, env=env)


def key(window, *keys):
    subprocess.run(["xdotool", "key", "--window", window, *keys], capture_output=True,
                   timeout=TIMEOUT)


def quit_designer(program, palette, who, failures):
    # The other designer's quit left its keys held, and its windows had the keys.
    take_keys(palette)
    for _ in range(3):
        key(palette, "ctrl+q")
        for _ in range(ATTEMPTS):
            if program.poll() is not None:
                break
            time.sleep(0.1)
        if program.poll() is not None:
            break
    if program.wait(timeout=TIMEOUT) != 0:
        failures.append(f"designer {who} ended with status {program.returncode}: "
                        f"{program.stderr.read().strip()}")


def label(form, name):
    """The block of `name` in a saved form, or nothing."""
    if not os.path.exists(form):
        return ""
    with open(form) as file:
        found = re.search(rf"  object {name}: THorolan\n(.*?)\n  end\n", file.read(), re.S)
    return found.group(1) if found else ""


def main():
    wine_run, designer, example = sys.argv[1:4]
    signal.alarm(4 * TIMEOUT)
    work = tempfile.mkdtemp()
    a, b = os.path.join(work, "a.dfm"), os.path.join(work, "b.dfm")
    with open(example) as file:
        text = file.read()
    with open(a, "w") as file:
        file.write(text.replace("TimeSep = ':'", "TimeSep = '.'"))
    with open(b, "w") as file:
        file.write(text)
    left = int(re.search(r"object Horolan1: THorolan\s+Left = (\d+)", text).group(1))
    top = int(re.search(r"object Horolan1: THorolan\s+Left = \d+\s+Top = (\d+)", text).group(1))
    failures = []
    designer_a = start(wine_run, designer, a)
    designer_b = None
    try:
        palette_a = find_window(designer_a, "^Palette$")
        form_a = find_window(designer_a, "^Clock$")
        find_window(designer_a, "^Object Inspector$")
        time.sleep(0.5)  # the windows drawn once
        # A click on the label chooses it; Ctrl-C copies it, from the form's window.
        x, y, width, height = geometry(form_a)
        border = (width - CLIENT_WIDTH) // 2
        at = (x + border + left + 4, y + height - CLIENT_HEIGHT - border + top + 4)
        run("xdotool", "mousemove", str(at[0]), str(at[1]), "click", "1")
        time.sleep(0.5)
        key(form_a, "ctrl+c")
        time.sleep(0.5)

        designer_b = start(wine_run, designer, b)
        palette_b = find_window(designer_b, "^Palette$")
        find_window(designer_b, "^Clock$")
        time.sleep(0.5)
        take_keys(palette_b)
        pasted = ""
        for _ in range(3):
            key(palette_b, "ctrl+v")
            time.sleep(0.5)
            key(palette_b, "ctrl+s")
            for _ in range(ATTEMPTS):
                pasted = label(b, "Horolan2")
                if pasted:
                    break
                time.sleep(0.1)
            if pasted:
                break
        print(f"B's Horolan2: {pasted!r}")
        if "TimeSep = '.'" not in pasted:
            failures.append(f"B's saved form has no Horolan2 with A's TimeSep: {pasted!r}")
        if "TimeSep = ':'" not in label(b, "Horolan1"):
            failures.append("the paste changed B's own Horolan1")
        quit_designer(designer_b, palette_b, "B", failures)
        quit_designer(designer_a, palette_a, "A", failures)
    finally:
        for program in (designer_a, designer_b):
            if program is not None and program.poll() is None:
                program.kill()
        shutil.rmtree(work, ignore_errors=True)
    return report(failures)


if __name__ == "__main__":
    sys.exit(main())
