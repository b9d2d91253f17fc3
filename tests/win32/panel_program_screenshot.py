"""A program made from a form whose panel holds clocks, Windows build: shown in a real window.

usage: panel_program_screenshot.py BUILD_DIR SOURCE_DIR WINE_RUN NATIVE_DESIGNER

The native designer makes the form (form files are the same in both builds): a panel from the
Standard page at (64, 32), 240 x 96, two clocks placed into it with --parent at (16, 16) and
(16, 48), and a third at (160, 64) whose text reaches past the panel's right edge. A project
builds it with horolan_add_form_program and the Windows toolchain against the installed Windows
tree, and the program runs under wine in a window of its own, which is photographed: each clock's
band inside the panel holds text pixels, and the third clock's text stops at the panel's edge.
q ends the program.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile

from example_window import (ATTEMPTS, TIMEOUT, TEXT_RGB, ConsoleOutput, find_window, quit_with_q,
                            report, run, take_keys)

CLIENT_WIDTH, CLIENT_HEIGHT = 400, 160
PANEL = (64, 32, 64 + 240, 32 + 96)  # left, top, right, bottom in client pixels
BAND_HEIGHT = 16
# Each clock's band: its left, its top, in client pixels.
CLOCKS = {"Clock1": (64 + 16, 32 + 16), "Clock2": (64 + 16, 32 + 48),
          "Clock3": (64 + 160, 32 + 64)}
MIN_TEXT_PIXELS = 20


def make_form(designer, path):
    steps = [["new", path], ["remove", path, "Horolan1"],
             ["set", path, "Form1.Width=400", "Form1.Height=160"],
             ["add", path, "TPanel", "Panel1", "Left=64", "Top=32", "Width=240", "Height=96",
              "Caption=''"],
             ["add", path, "THorolan", "Clock1", "--parent", "Panel1", "Left=16", "Top=16"],
             ["add", path, "THorolan", "Clock2", "--parent", "Panel1", "Left=16", "Top=48",
              "ShowDate=False"],
             ["add", path, "THorolan", "Clock3", "--parent", "Panel1", "Left=160", "Top=64"]]
    for step in steps:
        subprocess.run([designer] + step, check=True, capture_output=True, timeout=TIMEOUT)


def build(build_dir, source_dir, designer, work):
    prefix = os.path.join(work, "prefix")
    source = os.path.join(work, "src")
    binary = os.path.join(work, "panel-app")
    subprocess.run(["cmake", "--install", build_dir, "--prefix", prefix], check=True,
                   capture_output=True)
    os.makedirs(source)
    make_form(designer, os.path.join(source, "panel.dfm"))
    with open(os.path.join(source, "CMakeLists.txt"), "w") as project:
        project.write("cmake_minimum_required(VERSION 3.25)\nproject(PanelApp LANGUAGES CXX)\n"
                      "find_package(Horolan REQUIRED)\n"
                      "horolan_add_form_program(panel-app panel.dfm)\n")
    for step in (["cmake", "-S", source, "-B", binary, "-G", "Ninja",
                  "-DCMAKE_TOOLCHAIN_FILE=" +
                  os.path.join(source_dir, "cmake", "i686-w64-mingw32.cmake"),
                  "-DHorolan_DIR=" + os.path.join(prefix, "lib", "cmake", "Horolan")],
                 ["cmake", "--build", binary]):
        done = subprocess.run(step, capture_output=True, text=True)
        if done.returncode != 0:
            raise AssertionError(f"{' '.join(step)} failed:\n{done.stdout}{done.stderr}")
    return binary


def text_pixels(window):
    """The text-coloured pixels of the client area, in client pixels."""
    geometry = dict(line.split("=", 1) for line in
                    run("xdotool", "getwindowgeometry", "--shell", window).split())
    width, height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
    border = (width - CLIENT_WIDTH) // 2
    top = height - CLIENT_HEIGHT - border
    data = subprocess.run(["import", "-window", window, "-depth", "8", "rgb:-"], check=True,
                          capture_output=True, timeout=TIMEOUT).stdout
    found = set()
    for y in range(max(top, 0), height):
        for x in range(max(border, 0), min(border + CLIENT_WIDTH, width)):
            at = (y * width + x) * 3
            if tuple(data[at:at + 3]) == TEXT_RGB:
                found.add((x - border, y - top))
    return found


def in_band(pixels, left, top, right):
    return {(x, y) for x, y in pixels if left <= x < right and top <= y < top + BAND_HEIGHT}


def main():
    build_dir, source_dir, wine_run, designer = sys.argv[1:5]
    signal.alarm(10 * TIMEOUT)
    work = tempfile.mkdtemp()
    failures = []
    program = None
    console = None
    try:
        run_dir = build(build_dir, source_dir, designer, work)
        env = {name: value for name, value in os.environ.items() if name != "WINEPATH"}
        console = ConsoleOutput()
        program = subprocess.Popen([wine_run, os.path.join(run_dir, "panel-app.exe")],
                                   cwd=run_dir, stderr=subprocess.PIPE,
                                   stdout=console.program_end, text=True, env=env)
        console.started()
        line = program.stderr.readline()
        if line.strip() != "Clock is shown; keys: q quit":
            raise AssertionError(f"expected the program to say its form is shown, got {line!r}")
        window = find_window(program, "^Clock$")
        take_keys(window)
        pixels = set()
        for _ in range(ATTEMPTS):
            pixels = text_pixels(window)
            if all(len(in_band(pixels, left, top, PANEL[2])) >= MIN_TEXT_PIXELS
                   for left, top in CLOCKS.values()):
                break
        for name, (left, top) in CLOCKS.items():
            shown = len(in_band(pixels, left, top, PANEL[2]))
            if shown < MIN_TEXT_PIXELS:
                failures.append(f"{name}'s band inside the panel holds {shown} text pixels")
        left, top = CLOCKS["Clock3"]
        beyond = in_band(pixels, PANEL[2], top, CLIENT_WIDTH)
        if beyond:
            failures.append(f"Clock3's text reaches past the panel's edge: {len(beyond)} pixels "
                            f"right of x = {PANEL[2]}")
        run("import", "-window", window, "panel-app.png")
        quit_with_q(program, window, "the program", failures)
    finally:
        if program is not None and program.poll() is None:
            program.kill()
        if console is not None:
            console.close()
        shutil.rmtree(work, ignore_errors=True)
    return report(failures)


if __name__ == "__main__":
    sys.exit(main())
