"""The native build's windows on an X display of the test's own (Xvfb), looked at in pixels.

usage: desktop_test.py CASE BUILD_DIR SOURCE_DIR [SCREENSHOT.png]

Each case starts Xvfb, runs the native designer (or the test programs beside this script) on
it, photographs the screen with ImageMagick's `import` and drives the mouse and the keys with
xdotool, as a person at the desktop would:
  caption     `designer run` draws the live caption: the text colour where the label is
  minute      a minute's tick repaints the label and nothing else (LiveLabel)
  palette     the palette picture is on the screen at 1:1, pixel for pixel as the package has it
  palette2x   on a screen of 192 DPI (Xft.dpi) the picture is there at 2:1, each pixel 2 x 2,
              and the mouse is read in the form's pixels
  design      the designer places a label by a click, moves it by a drag and by keys, edits a
              property in the inspector, saves, and the saved file reopens the same; with
              SCREENSHOT.png the designer's screen is written there
  close       closing a window as a window manager does asks about unsaved changes first
  lost        a display that goes away ends the run with one line and status 2
  choice      --terminal keeps the log under a display; without one, run logs as before
  clipboard   text set through the backend is what xclip pastes (UTF-8, STRING, TARGETS), and
              text xclip copies is what the backend reads, in the platform's text; texts too
              large for one piece are refused both ways
  owners      reads from owners that never answer, offer only STRING, send INCR's pieces, or
              refuse: each ends within its time with the text or a reason, the loop still ticking
  layouts     keys typed by keycode give the characters of the layout in use as setxkbmap
              changes it, or a switch chooses another of its layouts, under the running program
  frames      under Openbox, with a panel, the designer's windows and their frames do not
              overlap and stand inside the work area
  copy        the designer's Ctrl-C puts the chosen component's form text on the clipboard
  paste       the designer's Ctrl-V pastes the form text xclip put on the clipboard, renamed
              beside where the text places it, and saves it
  between     two designers: B's Ctrl-V pastes what A's Ctrl-C copied while A runs (it owns
              CLIPBOARD), renamed, and B saves it; once A has quit, with no clipboard manager to
              keep its text, B's Ctrl-V finds none and B goes on (Ctrl-Q ends it at once)
  baseline    a label dragged near a taller one's text is pulled onto its baseline, the guide
              drawn along the row the letters of both stand on
"""

import os
import queue
import random
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time

TIMEOUT = 30
# How much slower than a plain build the programs under test run: a build with the address
# and behaviour checks takes several times as long over the same work.
SLOWDOWN = float(os.environ.get("HOROLAN_TEST_SLOWDOWN", "1"))
FAKE_NOW = "2027-03-05T14:07:00"


class Display:
    """An Xvfb of our own, at a display number picked at random: a number that another test's
    server has just given up may still lose its socket to that server's last cleanup, so numbers
    are not taken in turn. The number is the one the server writes once it is ready."""

    def __init__(self, screen="1024x768x24", *options):
        for _ in range(20):
            wanted = random.randrange(100, 30000)
            if os.path.exists(f"/tmp/.X{wanted}-lock"):
                continue
            read, write = os.pipe()
            self.server = subprocess.Popen(
                ["Xvfb", f":{wanted}", "-displayfd", str(write), "-screen", "0", screen,
                 "-nolisten", "tcp", *options],
                pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(write)
            number = b""
            deadline = time.time() + TIMEOUT
            while not number.endswith(b"\n") and time.time() < deadline:
                chunk = os.read(read, 16)
                if not chunk:
                    break
                number += chunk
            os.close(read)
            if number.strip():
                break
            self.server.wait(timeout=TIMEOUT)  # that number was taken after all: another
        else:
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.name, HOROLAN_FAKE_NOW=FAKE_NOW, LC_ALL="C.UTF-8")

    def close(self):
        self.server.terminate()
        self.server.wait(timeout=TIMEOUT)

    def run(self, *command, **options):
        return subprocess.run(list(command), env=self.env, timeout=TIMEOUT, check=True,
                              capture_output=True, text=True, **options).stdout

    def xdotool(self, *arguments):
        return self.run("xdotool", *arguments)

    def screenshot(self):
        """The root window as (width, height, rgb bytes), from a binary PPM."""
        data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.env,
                              check=True, capture_output=True, timeout=TIMEOUT).stdout
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
        width, height = int(header.group(1)), int(header.group(2))
        return width, height, data[header.end():header.end() + width * height * 3]

    def window(self, title):
        """The id of the window titled `title`, once it is shown."""
        deadline = time.time() + TIMEOUT
        while time.time() < deadline:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                                   env=self.env, capture_output=True, text=True)
            if found.returncode == 0 and found.stdout.split():
                return found.stdout.split()[0]
            time.sleep(0.1)
        raise AssertionError(f"no window titled {title!r} came")

    def geometry(self, window):
        out = self.xdotool("getwindowgeometry", "--shell", window)
        values = dict(line.split("=") for line in out.split())
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def pixel(shot, x, y):
    width, _, rgb = shot
    at = (y * width + x) * 3
    return tuple(rgb[at:at + 3])


def count(shot, bounds, colour):
    left, top, right, bottom = bounds
    return sum(1 for y in range(top, bottom) for x in range(left, right)
               if pixel(shot, x, y) == colour)


def dark(shot, bounds):
    """How many pixels inside `bounds` are near black: text, whatever its edges' shading."""
    left, top, right, bottom = bounds
    return sum(1 for y in range(top, bottom) for x in range(left, right)
               if sum(pixel(shot, x, y)) < 150)


def region(shot, bounds):
    left, top, right, bottom = bounds
    return [pixel(shot, x, y) for y in range(top, bottom) for x in range(left, right)]


def write_ppm(path, shot):
    width, height, rgb = shot
    with open(path, "wb") as out:
        out.write(b"P6 %d %d 255\n" % (width, height) + rgb)


def settle(seconds=0.6):
    time.sleep(seconds)


class Case:
    def __init__(self, build, source):
        self.designer = os.path.join(build, "host", "designer")
        self.tests = os.path.join(build, "tests", "x11")
        self.source = source
        self.failures = []
        self.work = tempfile.mkdtemp(prefix="horolan-x11-")

    def check(self, condition, message):
        if not condition:
            self.failures.append(message)

    def start(self, display, *arguments, stdin=subprocess.DEVNULL):
        return subprocess.Popen([self.designer, *arguments], env=display.env, stdin=stdin,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def stop(self, program):
        if program.poll() is None:
            program.send_signal(signal.SIGTERM)
        out, err = program.communicate(timeout=TIMEOUT)
        return program.returncode, out, err

    def form_values(self, path):
        """The form file's `Name.Property = value` lines, as `designer show` writes them."""
        shown = subprocess.run([self.designer, "show", path], capture_output=True, text=True,
                               check=True, timeout=TIMEOUT).stdout
        values, owner = {}, []
        for line in shown.splitlines():
            words = line.split()
            if words and words[0] == "object":
                owner.append(words[1].rstrip(":"))
            elif words and words[0] == "end":
                owner.pop()
            elif "=" in line:
                name, value = line.split("=", 1)
                values[owner[-1] + "." + name.strip()] = value.strip()
        return values

    # The live caption: a label of the example form, black on the face colour.
    def caption(self, display):
        form = os.path.join(self.source, "examples", "clock.dfm")
        values = self.form_values(form)
        program = self.start(display, "run", form)
        try:
            window = display.window("Clock")
            settle()
            x, y, _, _ = display.geometry(window)
            left, top = x + int(values["Horolan1.Left"]), y + int(values["Horolan1.Top"])
            bounds = (left, top, left + int(values["Horolan1.Width"]),
                      top + int(values["Horolan1.Height"]))
            shot = display.screenshot()
            text = dark(shot, bounds)
            face = count(shot, bounds, (192, 192, 192))
            print(f"label at {bounds}: {text} text pixels, {face} of the face")
            self.check(text >= 40, f"only {text} pixels of the text colour where the label is")
            self.check(face > text, "the label's area is not mostly the form's face colour")
        finally:
            status, _, err = self.stop(program)
        self.check(status == 143, f"SIGTERM ended the run with {status} ({err.strip()})")

    # A minute's tick: the label is drawn anew, and the window is sent the label's area alone.
    def minute(self, display):
        program = subprocess.Popen([os.path.join(self.tests, "x11_live_label")], env=display.env,
                                   stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

        def report():
            label = program.stdout.readline().split(" ", 5)
            if label[0] != "label":
                raise AssertionError(f"expected a label report, got {label}")
            copied = []
            for line in iter(program.stdout.readline, "end\n"):
                copied.append(tuple(int(v) for v in line.split()[1:]))
            return tuple(int(v) for v in label[1:5]), label[5].strip(), copied

        try:
            bounds, text, _ = report()
            before = display.screenshot()
            program.stdin.write("tick\n")
            program.stdin.flush()
            after_bounds, after_text, copied = report()
            after = display.screenshot()
            print(f"{text!r} then {after_text!r}; copied {copied}")
            self.check(text.endswith("10:41 am") and after_text.endswith("10:42 am"),
                       f"the texts are {text!r} and {after_text!r}")
            self.check(copied, "nothing was sent to the window for the new minute")
            # The form's window stands at the screen's top left: its pixels are the screen's.
            left, top, right, bottom = after_bounds
            for rect in copied:
                self.check(rect[0] >= left and rect[1] >= top and rect[2] <= right
                           and rect[3] <= bottom, f"{rect} was sent, beyond the label {after_bounds}")
            self.check(region(before, bounds) != region(after, bounds),
                       "the label's pixels did not change with the minute")
            outside = (0, 0, 360, top)
            self.check(region(before, outside) == region(after, outside),
                       "pixels above the label changed")
            navy = count(after, after_bounds, (0, 0, 128))
            self.check(navy >= 40, f"only {navy} pixels of the label's navy after the tick")
            program.stdin.write("quit\n")
            program.stdin.flush()
            self.check(program.wait(timeout=TIMEOUT) == 0, "LiveLabel did not end well")
        finally:
            if program.poll() is None:
                program.kill()

    def open_designer(self, display, form):
        # By the pixel: the drags and keys here say where each moves, not where the grid rounds it.
        program = self.start(display, "edit", "--grid", "1", form)
        palette = display.window("Palette")
        form_window = display.window("Clock")
        inspector = display.window("Object Inspector")
        settle()
        return program, palette, form_window, inspector

    # The palette picture as the package has it, found on the screen pixel for pixel; on a screen
    # that asks for 2:1, each of its pixels as a block of 2 x 2.
    def palette(self, display, scale=1):
        pictures = os.path.join(self.work, "pictures")
        subprocess.run([self.designer, "palette", "--bitmap", pictures], check=True,
                       capture_output=True, timeout=TIMEOUT)
        bmp = open(os.path.join(pictures, "THorolan.bmp"), "rb").read()
        offset = int.from_bytes(bmp[10:14], "little")
        width = int.from_bytes(bmp[18:22], "little", signed=True)
        height = int.from_bytes(bmp[22:26], "little", signed=True)
        bits = int.from_bytes(bmp[28:30], "little")
        step = bits // 8
        rows = []
        stride = (width * bits + 31) // 32 * 4
        # 8 bits a pixel index the colour table after the header; 24 and 32 are the colours.
        table = [(bmp[54 + 4 * i + 2], bmp[54 + 4 * i + 1], bmp[54 + 4 * i])
                 for i in range((offset - 54) // 4)]
        for row in range(abs(height)):
            line = bmp[offset + row * stride:offset + (row + 1) * stride]
            if bits == 8:
                rows.append([table[line[i]] for i in range(width)])
            else:
                rows.append([(line[i + 2], line[i + 1], line[i])
                             for i in range(0, width * step, step)])
        if height > 0:
            rows.reverse()
        colours = {c for r in rows for c in r}
        self.check((255, 0, 0) in colours and (64, 64, 0) in colours,
                   "the package's picture has no red hand or no dark olive edge to look for")
        rows = [[c for c in row for _ in range(scale)] for row in rows for _ in range(scale)]
        width, height = width * scale, abs(height) * scale
        program, palette, _, _ = self.open_designer(display, os.path.join(self.work, "new.dfm"))
        try:
            shot = display.screenshot()
            px, py, pw, ph = display.geometry(palette)
            found = None
            for y in range(py, py + ph - abs(height) + 1):
                for x in range(px, px + pw - width + 1):
                    if pixel(shot, x, y) == rows[0][0] and all(
                            region(shot, (x, y + r, x + width, y + r + 1)) == rows[r]
                            for r in range(abs(height))):
                        found = (x, y)
                        break
                if found:
                    break
            print(f"the {width}x{abs(height)} picture is at {found} on the screen")
            self.check(found is not None, f"the palette picture is not on the screen at {scale}:1")
        finally:
            self.stop(program)

    # Place, drag, nudge, edit, save, reopen.
    def design(self, display, screenshot_path=None):
        form = os.path.join(self.work, "designed.dfm")
        program, palette, form_window, inspector = self.open_designer(display, form)
        try:
            px, py, _, _ = display.geometry(palette)
            fx, fy, _, _ = display.geometry(form_window)
            # The class button (its picture at the palette's left) arms the class; a click on the
            # form places it there.
            display.xdotool("mousemove", str(px + 20), str(py + 36), "click", "1")
            settle(0.3)
            display.xdotool("mousemove", str(fx + 40), str(fy + 40), "click", "1")
            settle()
            display.xdotool("key", "ctrl+s")
            settle()
            placed = self.form_values(form)
            self.check("Horolan2.Left" in placed, f"no Horolan2 placed by the click: {placed}")
            left, top = int(placed.get("Horolan2.Left", -1)), int(placed.get("Horolan2.Top", -1))
            print(f"placed at {left}, {top}")
            self.check(abs(left - 40) <= 2 and abs(top - 40) <= 2,
                       f"the click at 40, 40 placed it at {left}, {top}")
            # A drag of 30 right and 10 down moves it as far.
            display.xdotool("mousemove", str(fx + left + 4), str(fy + top + 4), "mousedown", "1")
            for step in range(1, 7):
                display.xdotool("mousemove", str(fx + left + 4 + 5 * step),
                                str(fy + top + 4 + (10 * step) // 6))
                time.sleep(0.05)
            display.xdotool("mouseup", "1")
            settle(0.3)
            display.xdotool("key", "Right", "Right", "Down")
            settle(0.3)
            display.xdotool("key", "ctrl+s")
            settle()
            moved = self.form_values(form)
            where = int(moved.get("Horolan2.Left", -1)), int(moved.get("Horolan2.Top", -1))
            print(f"dragged and nudged to {where}")
            self.check(where == (left + 32, top + 11),
                       f"a drag of (30, 10) and Right Right Down gave {where} from {(left, top)}")
            # A band dragged from an empty place up to the form's corner chooses both labels;
            # Right then moves both, and a click on one chooses it alone again.
            _, _, fw, fh = display.geometry(form_window)
            display.xdotool("mousemove", str(fx + fw - 12), str(fy + fh - 12), "mousedown", "1")
            for step in range(1, 7):
                display.xdotool("mousemove", str(fx + fw - 12 - (fw - 14) * step // 6),
                                str(fy + fh - 12 - (fh - 14) * step // 6))
                time.sleep(0.05)
            display.xdotool("mouseup", "1")
            settle(0.3)
            display.xdotool("key", "Right")
            settle(0.3)
            display.xdotool("key", "ctrl+s")
            settle()
            both = self.form_values(form)
            lefts = [int(both.get(f"Horolan{n}.Left", -1)) for n in (1, 2)]
            self.check(lefts == [int(moved.get("Horolan1.Left", -1)) + 1, where[0] + 1],
                       f"Right after a band over both moved their Lefts to {lefts}")
            display.xdotool("mousemove", str(fx + where[0] + 5), str(fy + where[1] + 4), "click",
                            "1")
            settle(0.3)
            # The inspector: Tab to it; typing starts the line editor on the chosen property.
            display.xdotool("key", "Tab")
            settle(0.3)
            display.xdotool("key", "Down")  # from Name to Tag
            display.xdotool("type", "7")
            display.xdotool("key", "Return")
            settle(0.3)
            display.xdotool("key", "ctrl+s")
            settle()
            edited = self.form_values(form)
            self.check(edited.get("Horolan2.Tag") == "7",
                       f"the inspector's edit of Tag gave {edited.get('Horolan2.Tag')}")
            # The designer with the label placed, moved and edited, for the README.
            if screenshot_path:
                subprocess.run(["import", "-window", "root", screenshot_path], env=display.env,
                               check=True, timeout=TIMEOUT)
            # The form itself chosen, as a form just opened has it, and the keys on the form.
            display.xdotool("key", "shift+Tab")
            display.xdotool("key", "Escape")
            settle()
            before = display.screenshot()
            fbounds = display.geometry(form_window)
        finally:
            status, _, err = self.stop(program)
        self.check(status == 143, f"the designer ended with {status}: {err.strip()}")
        saved = open(form, "rb").read()
        program, _, form_window, _ = self.open_designer(display, form)
        try:
            display.xdotool("key", "Tab")
            settle()
            after = display.screenshot()
            x, y, w, h = fbounds
            # The form as it was saved, its live clock at the same fake time.
            if region(before, (x, y, x + w, y + h)) != region(after, (x, y, x + w, y + h)):
                for name, shot in (("saved", before), ("reopened", after)):
                    write_ppm(os.path.join(self.work, name + ".ppm"), shot)
                self.failures.append("the reopened form does not look as it did when it was "
                                     f"saved (the screens are in {self.work})")
        finally:
            self.stop(program)
        self.check(open(form, "rb").read() == saved, "reopening the form changed its file")

    # Closing a window with unsaved changes asks first; a second close leaves.
    def close(self, display):
        form = os.path.join(self.work, "closing.dfm")
        program, palette, _, _ = self.open_designer(display, form)
        try:
            display.xdotool("mousemove", "300", "300")
            display.xdotool("key", "Return")  # places a label: an unsaved change
            settle()
            display.run(os.path.join(self.tests, "x11_send_close"), palette)
            settle()
            self.check(program.poll() is None, "the first close left with unsaved changes")
            display.run(os.path.join(self.tests, "x11_send_close"), palette)
            program.wait(timeout=TIMEOUT)
        finally:
            status, _, err = self.stop(program)
        self.check(status == 0, f"the second close ended with {status}: {err.strip()}")
        self.check(not os.path.exists(form), "the form was saved though nobody asked")

    # The server goes away under a live run.
    def lost(self, display):
        program = self.start(display, "run", os.path.join(self.source, "examples", "clock.dfm"))
        try:
            display.window("Clock")
        except AssertionError:
            status, out, err = self.stop(program)
            raise AssertionError(f"no window came; the run ended with {status}, "
                                 f"wrote {out[:200]!r} and said {err.strip()!r}") from None
        display.close()
        try:
            program.wait(timeout=TIMEOUT)  # ended by itself, never spinning on a dead socket
        finally:
            status, _, err = self.stop(program)
        lines = err.strip().splitlines()
        print(f"status {status}: {lines}")
        self.check(status == 2, f"a lost display ended the run with {status}")
        self.check(len(lines) == 1 and "lost" in lines[0], f"the run said {lines}")

    # The terminal chosen under a display, and no display at all: the log of today.
    def choice(self, display):
        form = os.path.join(self.source, "examples", "clock.dfm")
        for env in (display.env, {k: v for k, v in display.env.items() if k != "DISPLAY"}):
            arguments = ["run", "--terminal", form] if "DISPLAY" in env else ["run", form]
            done = subprocess.run([self.designer, *arguments], env=env, input="", text=True,
                                  capture_output=True, timeout=TIMEOUT)
            self.check(done.returncode == 0 and done.stdout.startswith("Horolan1: "),
                       f"{arguments} gave {done.returncode}: {done.stdout!r} {done.stderr!r}")
        both = subprocess.run([self.designer, "run", "--terminal", "--window", form],
                              env=display.env, capture_output=True, text=True, timeout=TIMEOUT)
        self.check(both.returncode == 1, f"--terminal --window gave {both.returncode}")

    def xclip(self, display, *arguments, text=None):
        """xclip on the display's clipboard; one that copies stays to serve it, its output closed."""
        output = subprocess.DEVNULL if text is not None else subprocess.PIPE
        return subprocess.run(["xclip", "-selection", "clipboard", *arguments], env=display.env,
                              input=text, stdout=output, stderr=output, timeout=TIMEOUT)

    # Both ways between the backend and another program, a table of texts.
    def clipboard(self, display):
        program = os.path.join(self.tests, "x11_clipboard")
        read = lambda: display.run(program, "read").splitlines()[0]
        self.check(read() == "none", f"with nobody's text on the clipboard the backend read {read()}")
        # The platform's bytes (Windows-1252), as UTF-8 and as STRING (Latin-1, which has no euro).
        for platform, utf8, latin1 in (
                (b"object Horolan1: THorolan\n  Left = 8\nend\n",) * 3,
                (b"caf\xe9 \x80\tok\r\n", "café €\tok\r\n".encode(), b"caf\xe9 ?\tok\r\n"),
                (b"", b"", b"")):
            owner = subprocess.Popen([program, "set", platform.hex()], env=display.env,
                                     stdout=subprocess.PIPE, text=True)
            try:
                said = owner.stdout.readline().strip()
                self.check(said == "owned", f"setting {platform!r} said {said!r}")
                pasted = self.xclip(display, "-o").stdout
                self.check(pasted == utf8, f"{platform!r} was pasted as {pasted!r}, not {utf8!r}")
                string = self.xclip(display, "-o", "-t", "STRING").stdout
                self.check(string == latin1, f"{platform!r} as STRING was {string!r}")
                targets = self.xclip(display, "-o", "-t", "TARGETS").stdout.decode().split()
                self.check({"UTF8_STRING", "STRING", "TARGETS"} <= set(targets),
                           f"the targets offered are {targets}")
                self.check(read() == "text " + platform.hex(),
                           f"the owner itself read {read()} for {platform!r}")
            finally:
                owner.terminate()
                owner.wait(timeout=TIMEOUT)
        # Text another program copies, read in the platform's text: '?' for what 1252 has not.
        for utf8, platform in (("héllo €\n", b"h\xe9llo \x80\n"), ("✓ done", b"? done"),
                               ("x" * 200000, b"x" * 200000)):
            self.xclip(display, "-i", text=utf8.encode())
            got = read()
            self.check(got == "text " + platform.hex(),
                       f"xclip's {utf8[:20]!r} was read as {got[:60]!r}")
        # Beyond 1 MiB: refused when set, and nothing, with the reason, when read.
        refused = subprocess.run([program, "set-size", str(2 << 20)], env=display.env,
                                 capture_output=True, text=True, timeout=TIMEOUT)
        self.check(refused.returncode == 1 and refused.stdout.strip() == "refused",
                   f"a 2 MiB text was {refused.stdout.strip()!r} ({refused.returncode})")
        self.xclip(display, "-i", text=b"y" * (2 << 20))
        got = read()
        self.check(got == "none: the clipboard's text is larger than 1 MiB",
                   f"a 2 MiB text from xclip was read as {got[:60]!r}")

    # Owners that answer badly or not at all, a table: each read ends, with what it says, and
    # the loop's timer ticks while it waits.
    def owners(self, display):
        reader = os.path.join(self.tests, "x11_clipboard")
        owner_program = os.path.join(self.tests, "x11_clipboard_owner")
        latin1 = b"caf\xe9 \xbd ok\n"
        too_large = "none: the clipboard's text is larger than 1 MiB"
        for owner, said, least, most in (
                (["silent"], "none: the program that holds the clipboard did not answer within 2 "
                 "seconds", 1.9, 4.0),
                (["string", latin1.hex()], "text " + latin1.hex(), 0, 1.5),
                (["refuse"], "none", 0, 1.5),
                (["incr", "300000"], "text " + "7a" * 300000, 0, 2.5),
                (["incr", str(1 << 20)], "text " + "7a" * (1 << 20), 0, 3.0),
                (["incr", str((1 << 20) + 1)], too_large, 0, 3.0)):
            serving = subprocess.Popen([owner_program, *owner], env=display.env,
                                       stdout=subprocess.PIPE, text=True)
            try:
                self.check(serving.stdout.readline().strip() == "owned", f"{owner} did not own")
                lines = display.run(reader, "read").splitlines()
                _, ticks, took_ms = lines[1].split()
                got, ticks, took = lines[0], int(ticks), int(took_ms) / 1000
                print(f"{owner[0]}: {got[:70]!r} after {took:.2f} s, {ticks} ticks")
                self.check(got == said, f"from {owner[:1]} the read gave {got[:80]!r}, not "
                           f"{said[:80]!r}")
                # A transfer's time grows with the build's slowness; the silent owner's is the
                # reader's own limit of 2 seconds, which does not.
                if least == 0:
                    most *= SLOWDOWN
                self.check(least <= took <= most,
                           f"from {owner[:1]} the read took {took:.2f} s, not {least} to {most}")
                # Ten ticks a second: the wait for the owner never held the loop up.
                self.check(ticks >= int(took * 10) - 3,
                           f"the timer ticked {ticks} times in {took:.2f} s")
            finally:
                serving.terminate()
                serving.wait(timeout=TIMEOUT)

    # Keys typed by their keycodes while the layout changes under a running program: the
    # characters are the layout's in use, the keys that type none stay what they were.
    def layouts(self, display):
        program = subprocess.Popen([os.path.join(self.tests, "x11_keys")], env=display.env,
                                   stdout=subprocess.PIPE, text=True)
        heard = queue.Queue()
        threading.Thread(target=lambda: [heard.put(line.strip()) for line in program.stdout],
                         daemon=True).start()

        def typed(layout, *keys):
            """Keycodes typed in the layout of that index (xdotool's own choice for None), then
            the keys that type nothing, by name."""
            named_keys = ("Left", "shift+Home", "ctrl+Delete", "alt+f", "shift+Return")
            if layout is None:
                display.xdotool("key", "--delay", "20", *keys, *named_keys)
            else:
                display.run(os.path.join(self.tests, "x11_type_in_layout"), str(layout), *keys)
                display.xdotool("key", "--delay", "20", *named_keys)
            got = []
            while len(got) < len(keys) + len(named):
                try:
                    got.append(heard.get(timeout=2))
                except queue.Empty:
                    break
            return got

        # Left, Shift+Home and Ctrl+Delete: vkLeft, vkHome with ssShift, vkDelete with ssCtrl;
        # Alt+F, a menu's access key: the key of F with ssAlt; Shift+Enter, a list's key of its own:
        # vkReturn with ssShift, then Enter, since the form did not take it.
        named = ["down 37 0", "down 36 1", "down 46 4", "down 70 2", "down 13 1", "press 0d"]
        us, de = ["press 7a", "press 3b", "press 2d"], ["press 79", "press f6", "press df"]
        try:
            self.check(heard.get(timeout=TIMEOUT) == "shown", "the keys' form was not shown")
            display.window("Keys")
            settle()
            # Keycodes 52, 47 and 20: z ; - on a US keyboard, y ö ß on a German one. The layout
            # is set anew by setxkbmap, or chosen of the two it was given, as a switcher does.
            for setxkbmap, layout, expected in ((None, None, us), (["de"], None, de),
                                                (["us"], None, us),
                                                (["-layout", "us,de"], 1, de),
                                                (None, 0, us)):
                if setxkbmap:
                    display.run("setxkbmap", *setxkbmap)
                    settle(0.3)
                got = typed(layout, "52", "47", "20")
                print(f"{setxkbmap} {layout}: {got}")
                self.check(got == expected + named, f"with the layout {setxkbmap} {layout} the "
                           f"keys gave {got}, not {expected + named}")
        finally:
            program.terminate()
            program.wait(timeout=TIMEOUT)

    # The designer under a window manager (Openbox) with a panel at the top: the three windows,
    # each with the frame the manager drew around it, share no pixel and stand in the work area,
    # the palette at its corner.
    def frames(self, display):
        panel = subprocess.Popen([os.path.join(self.tests, "x11_panel"), "40"], env=display.env,
                                 stdout=subprocess.PIPE, text=True)
        manager = subprocess.Popen(["openbox", "--config-file", "/dev/null"], env=display.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        program = None
        try:
            self.check(panel.stdout.readline().strip() == "shown", "the panel was not shown")
            work = None
            deadline = time.time() + TIMEOUT
            while work is None and time.time() < deadline:
                said = display.run("xprop", "-root", "_NET_WORKAREA")
                numbers = [int(n) for n in re.findall(r"\d+", said.split("=", 1)[-1])]
                if "=" in said and numbers[:4] != [0, 0, 1024, 768]:
                    work = (numbers[0], numbers[1], numbers[0] + numbers[2], numbers[1] + numbers[3])
                else:
                    time.sleep(0.1)
            self.check(work == (0, 40, 1024, 768), f"the work area beside the panel is {work}")
            if work is None:
                return
            started = time.time()
            program, *windows = self.open_designer(display, os.path.join(self.work, "framed.dfm"))
            print(f"the designer's windows came in {time.time() - started - 0.6:.2f} s")
            outer = []
            for window in windows:
                info = display.run("xwininfo", "-id", window)
                x = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", info).group(1))
                y = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", info).group(1))
                w = int(re.search(r"Width:\s+(\d+)", info).group(1))
                h = int(re.search(r"Height:\s+(\d+)", info).group(1))
                said = display.run("xprop", "-id", window, "_NET_FRAME_EXTENTS")
                left, right, top, bottom = [int(n) for n in re.findall(r"\d+", said.split("=")[-1])]
                outer.append((x - left, y - top, x + w + right, y + h + bottom))
            print(f"work area {work}; palette, form, inspector framed at {outer}")
            for name, (left, top, right, bottom) in zip(("palette", "form", "inspector"), outer):
                self.check(work[0] <= left and work[1] <= top and right <= work[2]
                           and bottom <= work[3], f"the {name} at {outer} leaves the work area")
            for a in range(3):
                for b in range(a + 1, 3):
                    (al, at, ar, ab), (bl, bt, br, bb) = outer[a], outer[b]
                    self.check(ar <= bl or br <= al or ab <= bt or bb <= at,
                               f"the windows {outer[a]} and {outer[b]} overlap")
            self.check(outer[0][:2] == work[:2],
                       f"the palette's frame is at {outer[0][:2]}, not at the work area's corner")
        finally:
            if program is not None:
                self.stop(program)
            for helper in (manager, panel):
                helper.terminate()
                helper.wait(timeout=TIMEOUT)

    # Ctrl-C in the designer: the chosen label's form text, pasted by another program.
    def copy(self, display):
        form = os.path.join(self.work, "copied.dfm")
        with open(os.path.join(self.source, "examples", "clock.dfm"), "rb") as source:
            open(form, "wb").write(source.read())
        values = self.form_values(form)
        program, _, form_window, _ = self.open_designer(display, form)
        try:
            fx, fy, _, _ = display.geometry(form_window)
            display.xdotool("mousemove", str(fx + int(values["Horolan1.Left"]) + 20),
                            str(fy + int(values["Horolan1.Top"]) + 5), "click", "1")
            settle(0.3)
            display.xdotool("key", "ctrl+c")
            settle()
            pasted = self.xclip(display, "-o").stdout.decode()
            print(f"pasted {pasted!r}")
            self.check(pasted.startswith("object Horolan1: THorolan\n"),
                       f"the clipboard holds {pasted!r}")
            # The size follows the desktop's fonts; the place and the separator are the file's.
            for name in ("Left", "Top", "TimeSep"):
                self.check(f"  {name} = {values['Horolan1.' + name]}\n" in pasted,
                           f"the pasted text has no {name} of {values['Horolan1.' + name]}")
            self.check(pasted.endswith("\nend\n"), "the pasted text is not one whole object")
        finally:
            self.stop(program)

    # Ctrl-V in the designer: form text that another program put on CLIPBOARD, its name taken
    # on the form already, so it comes as the next free one, a grid step off its place.
    def paste(self, display):
        form = os.path.join(self.work, "pasted.dfm")
        with open(os.path.join(self.source, "examples", "clock.dfm"), "rb") as source:
            open(form, "wb").write(source.read())
        before = self.form_values(form)
        program, _, _, _ = self.open_designer(display, form)
        try:
            self.xclip(display, "-i", text=b"object Horolan1: THorolan\n  Left = 100\n"
                                            b"  Top = 50\n  TimeSep = '.'\nend\n")
            settle(0.3)
            display.xdotool("key", "ctrl+v")
            settle()
            display.xdotool("key", "ctrl+s")
            settle()
            after = self.form_values(form)
            pasted = {k: v for k, v in after.items() if k.startswith("Horolan2.")}
            print(f"pasted {pasted}")
            self.check((pasted.get("Horolan2.Left"), pasted.get("Horolan2.Top")) == ("108", "58"),
                       f"the paste stands at {pasted.get('Horolan2.Left')}, "
                       f"{pasted.get('Horolan2.Top')}, not 108, 58")
            self.check(pasted.get("Horolan2.TimeSep") == "'.'",
                       f"the pasted TimeSep is {pasted.get('Horolan2.TimeSep')!r}")
            self.check(all(after.get(k) == v for k, v in before.items()),
                       "the paste changed what the form held")
        finally:
            self.stop(program)

    # Two designers on one display. With no window manager the keys go to the window under the
    # pointer: B's windows open over A's, where A's were, so the pointer over the form is over
    # A's until B shows, and over B's after.
    def between(self, display):
        a = os.path.join(self.work, "a.dfm")
        b = os.path.join(self.work, "b.dfm")
        with open(os.path.join(self.source, "examples", "clock.dfm"), "rb") as source:
            text = source.read()
        open(a, "wb").write(text.replace(b"TimeSep = ':'", b"TimeSep = '.'"))
        open(b, "wb").write(text)
        values = self.form_values(a)
        designer_a, _, form_a, _ = self.open_designer(display, a)
        designer_b = None
        try:
            fx, fy, _, _ = display.geometry(form_a)
            display.xdotool("mousemove", str(fx + int(values["Horolan1.Left"]) + 20),
                            str(fy + int(values["Horolan1.Top"]) + 5), "click", "1")
            settle(0.3)
            display.xdotool("key", "ctrl+c")
            settle()
            shown = set(display.run("xdotool", "search", "--onlyvisible", "--name", "^Clock$")
                        .split())
            designer_b = self.start(display, "edit", "--grid", "1", b)
            deadline = time.time() + TIMEOUT
            while time.time() < deadline:
                found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Clock$"],
                                       env=display.env, capture_output=True, text=True)
                if set(found.stdout.split()) - shown:
                    break
                time.sleep(0.1)
            settle()
            display.xdotool("key", "ctrl+v")
            settle()
            display.xdotool("key", "ctrl+s")
            settle()
            after = self.form_values(b)
            print(f"B holds {sorted(k for k in after if k.endswith('.TimeSep'))}")
            self.check(after.get("Horolan2.TimeSep") == "'.'",
                       f"B's pasted Horolan2 has TimeSep {after.get('Horolan2.TimeSep')!r}, "
                       "not A's '.'")
            self.check(after.get("Horolan1.TimeSep") == "':'", "the paste changed B's Horolan1")

            # A quits: nothing keeps CLIPBOARD's text. B's paste finds none, pastes nothing, and
            # B still answers its keys.
            status, _, err = self.stop(designer_a)
            self.check(status in (0, 143), f"A ended with {status} ({err.strip()})")
            settle()
            display.xdotool("key", "ctrl+v")
            settle()
            display.xdotool("key", "ctrl+s")
            settle()
            again = self.form_values(b)
            self.check(again == after, "B pasted something after A had quit")
            display.xdotool("key", "ctrl+q")
            try:
                designer_b.wait(timeout=TIMEOUT)
            except subprocess.TimeoutExpired:
                pass
            self.check(designer_b.poll() == 0,
                       f"Ctrl-Q left B running, or ended it with {designer_b.poll()}")
        finally:
            self.stop(designer_a)
            if designer_b is not None:
                self.stop(designer_b)

    # The menu bar along the palette's top, drawn by the designer: F10 drops File and its
    # underlined S saves; a click on File drops it again and Q quits, at once with nothing unsaved.
    def menu(self, display):
        form = os.path.join(self.work, "menu.dfm")
        program, palette, _, _ = self.open_designer(display, form)
        try:
            display.xdotool("key", "F10")
            settle()
            display.xdotool("key", "s")
            settle()
            self.check(os.path.exists(form), "F10 then S did not save the form")
            px, py, _, _ = display.geometry(palette)
            display.xdotool("mousemove", str(px + 12), str(py + 6), "click", "1")
            settle()
            display.xdotool("key", "q")
            try:
                program.wait(timeout=TIMEOUT)
            except subprocess.TimeoutExpired:
                pass
            self.check(program.poll() == 0,
                       f"a click on File then Q left the designer with {program.poll()}")
        finally:
            self.stop(program)

    # Text lines up by its baseline as the desktop's fonts measure it: a label of the default
    # font dragged up beside one in a font 40 high is pulled to where its letters stand on the
    # same row as the large one's, and the guide is drawn along that row mid-drag. That row is
    # no edge or centre of either: it lies a small ascent below the small label's top (not its
    # last row) and a large one below the large label's.
    def baseline(self, display):
        form = os.path.join(self.work, "baseline.dfm")
        with open(form, "w") as f:
            f.write("object Form1: TForm\n  Width = 640\n  Height = 240\n  Caption = 'Clock'\n"
                    "  object Horolan1: THorolan\n    Left = 20\n    Top = 20\n"
                    "    Font.Height = -40\n    TimeSep = ':'\n  end\n"
                    "  object Horolan2: THorolan\n    Left = 20\n    Top = 150\n"
                    "    TimeSep = ':'\n  end\nend\n")
        program, _, form_window, _ = self.open_designer(display, form)
        try:
            fx, fy, fw, _ = display.geometry(form_window)
            # Up from 150 to 46: where a 10-pixel ascent beside a 37-pixel one would stand at 47,
            # within the guides' reach of any usual face's.
            display.xdotool("mousemove", str(fx + 25), str(fy + 156), "mousedown", "1")
            for step in range(1, 9):
                display.xdotool("mousemove", str(fx + 25), str(fy + 156 - (104 * step) // 8))
                time.sleep(0.05)
            settle(0.4)
            shot = display.screenshot()
            rows = [y for y in range(fy, fy + 240) if pixel(shot, fx + fw - 20, y) == (255, 0, 255)]
            display.xdotool("mouseup", "1")
            settle(0.3)
            display.xdotool("key", "ctrl+s")
            settle()
            values = self.form_values(form)
            top = int(values.get("Horolan2.Top", -1))
            print(f"the guide across at {[y - fy for y in rows]}, the label dropped at {top}")
            self.check(len(rows) == 1, f"not one guide across the form mid-drag: {rows}")
            if len(rows) == 1:
                row = rows[0] - fy
                self.check(8 <= row - top <= 11,
                           f"the guide at {row} is not on the small text's baseline below {top}")
                self.check(30 <= row - 20 <= 42,
                           f"the guide at {row} is not on the large text's baseline below 20")
        finally:
            self.stop(program)

    # The desktop's DPI as a desktop sets it, in the root window's resources, before the start.
    def palette2x(self, display):
        display.run("xprop", "-root", "-format", "RESOURCE_MANAGER", "8s", "-set",
                    "RESOURCE_MANAGER", "Xft.dpi:\t192\n")
        self.palette(display, scale=2)
        # The mouse in the form's pixels: a click 80 screen pixels in places a label at 40.
        form = os.path.join(self.work, "scaled.dfm")
        program, palette, form_window, _ = self.open_designer(display, form)
        try:
            px, py, _, _ = display.geometry(palette)
            fx, fy, _, _ = display.geometry(form_window)
            display.xdotool("mousemove", str(px + 40), str(py + 72), "click", "1")
            settle(0.3)
            display.xdotool("mousemove", str(fx + 80), str(fy + 80), "click", "1")
            settle()
            display.xdotool("key", "ctrl+s")
            settle()
            placed = self.form_values(form)
            where = placed.get("Horolan2.Left"), placed.get("Horolan2.Top")
            print(f"placed at {where}")
            self.check(where == ("40", "40"), f"a click at 80, 80 on the screen placed {where}")
        finally:
            self.stop(program)


# The cases that need a screen other than 1024 x 768: the designer's 1024 x 768 at 2:1, on a
# server that keeps the root window's resources when the client that set them leaves.
SCREENS = {"palette2x": ("2048x1536x24", "-noreset")}


def main():
    case_name, build, source = sys.argv[1:4]
    case = Case(build, source)
    display = Display(*SCREENS.get(case_name, ("1024x768x24",)))
    try:
        method = getattr(case, case_name)
        if case_name == "design" and len(sys.argv) > 4:
            method(display, sys.argv[4])
        else:
            method(display)
    finally:
        if display.server.poll() is None:
            display.close()
    for failure in case.failures:
        print("FAIL:", failure, file=sys.stderr)
    return 1 if case.failures else 0


if __name__ == "__main__":
    sys.exit(main())
