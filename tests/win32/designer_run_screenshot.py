"""designer.exe run shows the form in a real window on the X display, with the label's text drawn.

usage: designer_run_screenshot.py WINE_RUN DESIGNER.exe FORM

The clock stands (HOROLAN_FAKE_NOW), and the standard output is a console, where a live form
gets a window (it is a log elsewhere). Once the designer says the form is shown, the window is found
by its caption (made unique for this run) with xdotool and photographed with ImageMagick's `import`: the band where the label
stands must hold pixels of the text colour. The key h then turns the label to the 24-hour clock,
and the band must change on screen.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile

from example_window import (ATTEMPTS, TIMEOUT, ConsoleOutput, band_pixels, find_window, quit_with_q,
                            report, run, shown_label, take_keys)


def main():
    wine_run, designer, example = sys.argv[1:4]
    signal.alarm(4 * TIMEOUT)  # a read that never returns ends the test, not the whole run
    work = tempfile.mkdtemp()
    caption = f"Run{os.getpid()}"
    form = os.path.join(work, "clock.dfm")
    with open(example) as source, open(form, "w") as copy:
        copy.write(source.read().replace("Caption = 'Clock'", f"Caption = '{caption}'"))
    env = dict(os.environ, HOROLAN_FAKE_NOW="2027-03-05T10:41:50")
    console = ConsoleOutput()
    program = subprocess.Popen([wine_run, designer, "run", form], stderr=subprocess.PIPE,
                               stdout=console.program_end, text=True, env=env)
    console.started()
    failures = []
    try:
        line = program.stderr.readline()
        if " is shown; keys: " not in line:
            raise AssertionError(f"expected the designer to say the form is shown, got {line!r}")
        window = find_window(program, f"^{caption}$")
        take_keys(window)
        before = shown_label(window, failures)

        run("xdotool", "key", "--window", window, "h")
        line = program.stderr.readline()
        if line.strip() != "TimeFmt24hr on":
            failures.append(f"the key h gave {line!r}")
        after = before
        for _ in range(ATTEMPTS):
            after = band_pixels(window)
            if after != before:
                break
        print(f"after h: {len(after)} text pixels in the label's band")
        if after == before:
            failures.append("the label's band did not change on screen")

        quit_with_q(program, window, "the designer", failures)
    finally:
        if program.poll() is None:
            program.kill()
        console.close()
        shutil.rmtree(work, ignore_errors=True)
    return report(failures)


if __name__ == "__main__":
    sys.exit(main())
