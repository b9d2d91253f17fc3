"""The window of the example form (examples/clock.dfm) on the X display, as the Windows tests
photograph it: the band where its label stands, and the pixels of the text colour in it."""

import os
import pty
import subprocess
import sys
import time

TEXT_RGB = (0, 0, 0)  # clWindowText
LABEL_LEFT, LABEL_TOP, BAND_HEIGHT = 8, 8, 20  # the example form's label, in client pixels
CLIENT_WIDTH, CLIENT_HEIGHT = 320, 80          # the example form's client size
TIMEOUT = 30
ATTEMPTS = 50  # screenshots taken before giving up on a change reaching the screen
MIN_TEXT_PIXELS = 30  # what a line of text in the label's band has at the least


class ConsoleOutput:
    """A terminal for a program's standard output, which wine makes the program's console: a
    live form is shown in a window of its own only on a console (elsewhere it is a log). The
    program gets `program_end`; ours stays open until the test is done with the program."""

    def __init__(self):
        self.our_end, self.program_end = pty.openpty()

    def started(self):
        """Once the program has its end, only the program holds it."""
        os.close(self.program_end)

    def close(self):
        os.close(self.our_end)


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True,
                          timeout=TIMEOUT).stdout


def find_window(program, title):
    """The X window of `program` (a Popen of the program) whose title matches `title`, once
    the program has made it. Only the program's own windows count (wine names each with the
    program's pid): a window of the same title that an earlier program is still taking down
    is not this one. A search that meets such a window as it goes makes xdotool fail with
    BadWindow; that search is made again."""
    deadline = time.monotonic() + TIMEOUT
    while True:
        search = subprocess.run(["xdotool", "search", "--sync", "--all", "--pid", str(program.pid),
                                 "--name", title], capture_output=True, text=True,
                                timeout=TIMEOUT)
        if search.returncode == 0:
            return search.stdout.split()[0]
        if "BadWindow" not in search.stderr or time.monotonic() > deadline:
            raise AssertionError(f"no window {title!r} of the program: {search.stderr.strip()}")


def take_keys(window):
    """Readies `window` of a program just started for the keys a test sends it. A key that
    ended the program before (Ctrl-Q, q) was let go into that program's window as it went, so
    wine never heard it come up and holds it still: with a Ctrl held so, the next program's
    Alt-F is no menu key and drops no menu. The pointer on the window's corner has wine read
    the keyboard afresh from the X server, where nothing is held."""
    run("xdotool", "mousemove", "--window", window, "1", "1")


def traced(env, work):
    """`env` with the Windows backend's message trace going to a file in `work`, and the file
    (the trace names it by its Windows path: wine's drive Z is the root)."""
    path = os.path.join(work, "messages.log")
    return dict(env, HOROLAN_WIN32_TRACE="Z:" + path.replace("/", "\\")), path


def trace_tail(path, lines=30):
    """The last lines of a message trace, to be said with a failure."""
    if not os.path.exists(path):
        return "(no message trace)"
    with open(path, errors="replace") as file:
        return "".join(file.readlines()[-lines:])


def band_pixels(window):
    """The text-coloured pixels of the label's band, from a screenshot of the window."""
    geometry = dict(line.split("=", 1) for line in
                    run("xdotool", "getwindowgeometry", "--shell", window).split())
    width, height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
    # The window's frame, if wine draws one, is even on the sides and below; the rest is above.
    border = (width - CLIENT_WIDTH) // 2
    top = height - CLIENT_HEIGHT - border
    data = subprocess.run(["import", "-window", window, "-depth", "8", "rgb:-"], check=True,
                          capture_output=True, timeout=TIMEOUT).stdout
    if len(data) != width * height * 3:
        raise AssertionError(f"a screenshot of {len(data)} bytes for {width}x{height}")
    found = set()
    for y in range(top + LABEL_TOP, min(top + LABEL_TOP + BAND_HEIGHT, height)):
        for x in range(border + LABEL_LEFT, min(border + CLIENT_WIDTH, width)):
            at = (y * width + x) * 3
            if tuple(data[at:at + 3]) == TEXT_RGB:
                found.add((x, y))
    return found


def shown_label(window, failures):
    """The label's text pixels once they are on the screen; too few of them is a failure."""
    pixels = set()
    for _ in range(ATTEMPTS):
        pixels = band_pixels(window)
        if len(pixels) >= MIN_TEXT_PIXELS:
            break
    print(f"{len(pixels)} text pixels in the label's band")
    if len(pixels) < MIN_TEXT_PIXELS:
        failures.append(f"only {len(pixels)} text pixels where the label stands")
    return pixels


def quit_with_q(program, window, who, failures):
    """Types q into the window: the program must end, with status 0."""
    # The program may take its window down before xdotool lets the key go, and xdotool then
    # fails; whether q did what it should is the program's status to say.
    subprocess.run(["xdotool", "key", "--window", window, "q"], capture_output=True,
                   timeout=TIMEOUT)
    if program.wait(timeout=TIMEOUT) != 0:
        failures.append(f"{who} ended with status {program.returncode}")


def report(failures):
    """The test's exit status, each failure said on the standard error."""
    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    return 1 if failures else 0
