"""A program of one's own from a form, Windows build: clock-app.exe built against the installed
tree, shown in a real window on the X display straight from its build folder.

usage: form_program_screenshot.py BUILD_DIR SOURCE_DIR WINE_RUN

Installs the Windows build into a temporary prefix and builds a copy of examples/clock-app (its
own form with it) against it with the Windows toolchain, as an outside project would; the form
is in the program as an RCDATA resource named after its class. The build puts the platform
VCL30.dpl beside the program, and the project's install puts it beside the installed program.
The program then runs under wine in its build folder once the example's sources and the whole
installed Horolan are gone, with nothing on the path. Its standard output is a console, where
it shows its form in a window (a log elsewhere). Once the program says the form is shown, its
window is found by the form's caption and photographed: the band where the label stands must
hold pixels of the text colour (the live caption), and the photograph is kept as clock-app.png
in the working folder. q ends the program.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile

import pefile

from example_window import (TIMEOUT, ConsoleOutput, find_window, quit_with_q, report, run,
                            shown_label, take_keys)


def check_form_resource(program, form):
    """The form travels in the program's resource section as the RCDATA resource TFORM, its bytes
    as they are in the form file; pefile reads it as any Windows tool would."""
    image = pefile.PE(program)
    found = None
    for kind in image.DIRECTORY_ENTRY_RESOURCE.entries:
        if kind.id != pefile.RESOURCE_TYPE["RT_RCDATA"]:
            continue
        for entry in kind.directory.entries:
            if entry.name is not None and str(entry.name) == "TFORM":
                data = entry.directory.entries[0].data.struct
                found = image.get_data(data.OffsetToData, data.Size)
    with open(form, "rb") as source:
        if found != source.read():
            raise AssertionError(f"{program} holds no RCDATA TFORM with the form's bytes")


def build(build_dir, source_dir, work):
    prefix = os.path.join(work, "prefix")
    source = os.path.join(work, "src")
    binary = os.path.join(work, "clock-app")
    subprocess.run(["cmake", "--install", build_dir, "--prefix", prefix], check=True,
                   capture_output=True)
    os.makedirs(source)
    shutil.copytree(os.path.join(source_dir, "examples", "clock-app"),
                    os.path.join(source, "clock-app"))
    installed = os.path.join(work, "installed")
    for step in (["cmake", "-S", os.path.join(source, "clock-app"), "-B", binary, "-G", "Ninja",
                  "-DCMAKE_TOOLCHAIN_FILE=" +
                  os.path.join(source_dir, "cmake", "i686-w64-mingw32.cmake"),
                  "-DHorolan_DIR=" + os.path.join(prefix, "lib", "cmake", "Horolan")],
                 ["cmake", "--build", binary],
                 ["cmake", "--install", binary, "--prefix", installed]):
        done = subprocess.run(step, capture_output=True, text=True)
        if done.returncode != 0:
            raise AssertionError(f"{' '.join(step)} failed:\n{done.stdout}{done.stderr}")
    check_form_resource(os.path.join(binary, "clock-app.exe"),
                        os.path.join(source_dir, "examples", "clock-app", "clock.dfm"))
    for folder in (binary, os.path.join(installed, "bin")):
        for name in ("clock-app.exe", "VCL30.dpl"):
            if not os.path.isfile(os.path.join(folder, name)):
                raise AssertionError(f"no {name} in {folder}")
    shutil.rmtree(source)
    shutil.rmtree(prefix)
    return binary


def main():
    build_dir, source_dir, wine_run = sys.argv[1:4]
    signal.alarm(10 * TIMEOUT)  # a read that never returns ends the test, not the whole run
    work = tempfile.mkdtemp()
    failures = []
    program = None
    console = None
    try:
        run_dir = build(build_dir, source_dir, work)
        program_file = os.path.join(run_dir, "clock-app.exe")
        print(f"clock-app.exe: {os.path.getsize(program_file)} bytes")
        env = {name: value for name, value in os.environ.items() if name != "WINEPATH"}
        console = ConsoleOutput()
        program = subprocess.Popen([wine_run, program_file], cwd=run_dir, stderr=subprocess.PIPE,
                                   stdout=console.program_end, text=True, env=env)
        console.started()
        line = program.stderr.readline()
        if line.strip() != "Clock is shown; keys: q quit":
            raise AssertionError(f"expected the program to say its form is shown, got {line!r}")
        window = find_window(program, "^Clock$")
        take_keys(window)
        shown_label(window, failures)
        run("import", "-window", window, "clock-app.png")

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
