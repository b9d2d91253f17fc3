"""The desktop's windows measured side by side in one run, on an Xvfb of its own:

  start-up to the first frame of `designer run examples/clock.dfm` in a window, against the
  same in a terminal (a pseudo-terminal) and against bench/X11Floor.cpp, a minimal xcb + cairo
  program that opens one window and draws one string (the floor); each the median of ROUNDS
  starts, seen from outside by bench/FirstFrame.cpp (the label's text on the screen, the
  caption in the terminal's output);
  idle: wake-ups (voluntary context switches) and CPU per minute of the live clock left alone,
  and the bytes it writes (to the X server, to the terminal) per tick of its 30 s timer.

usage: bench/x11.py BUILD_DIR [ROUNDS [IDLE_SECONDS]]   (defaults 15 and 60); writes bench/X11.md
"""

import os
import statistics
import subprocess
import sys
import threading
import time

FAKE_NOW = "2027-03-05T14:07:00"
CAPTION_END = "02:07 pm"


def start_display():
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24",
                               "-nolisten", "tcp"], pass_fds=(write,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = os.read(read, 16).decode().strip()
    os.close(read)
    return server, ":" + number


def first_frame(build, env, mode, command):
    watcher = os.path.join(build, "bench", "first_frame")
    arguments = ["window", "0", "0", "320", "80"] if mode == "window" else ["terminal",
                                                                             CAPTION_END]
    out = subprocess.run([watcher, *arguments, "--", *command], env=env, check=True,
                         capture_output=True, text=True, timeout=60).stdout
    return float(out)


def sample(pid):
    with open(f"/proc/{pid}/schedstat") as f:
        cpu = int(f.read().split()[0])
    with open(f"/proc/{pid}/status") as f:
        switches = next(int(line.split()[1]) for line in f
                        if line.startswith("voluntary_ctxt_switches"))
    with open(f"/proc/{pid}/io") as f:
        written = next(int(line.split()[1]) for line in f if line.startswith("wchar"))
    return cpu, switches, written


def idle(command, env, seconds, terminal):
    """CPU ms, wake-ups per minute and bytes written per tick of a run left alone."""
    master = None
    if terminal:
        master, slave = os.openpty()
        program = subprocess.Popen(command, env=env, stdin=slave, stdout=slave, stderr=slave,
                                   start_new_session=True)
        os.close(slave)
        # What the terminal shows is read away, as a terminal would, until the program ends.
        def drain():
            try:
                while os.read(master, 65536):
                    pass
            except OSError:
                pass

        threading.Thread(target=drain, daemon=True).start()
    else:
        program = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL)
    time.sleep(5)
    cpu0, sw0, w0 = sample(program.pid)
    time.sleep(seconds)
    cpu1, sw1, w1 = sample(program.pid)
    program.terminate()
    program.wait(timeout=30)
    minutes = seconds / 60
    ticks = seconds / 30
    return ((cpu1 - cpu0) / 1e6 / minutes, (sw1 - sw0) / minutes, (w1 - w0) / ticks)


def main():
    build = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    seconds = int(sys.argv[3]) if len(sys.argv) > 3 else 60
    here = os.path.dirname(os.path.abspath(__file__))
    form = os.path.join(here, "..", "examples", "clock.dfm")
    designer = os.path.join(build, "host", "designer")
    server, display = start_display()
    try:
        window_env = dict(os.environ, DISPLAY=display, HOROLAN_FAKE_NOW=FAKE_NOW)
        terminal_env = {k: v for k, v in window_env.items() if k != "DISPLAY"}
        terminal_env.setdefault("TERM", "xterm-256color")
        times = {"floor": [], "window": [], "terminal": []}
        for _ in range(rounds):
            times["floor"].append(first_frame(build, window_env, "window",
                                              [os.path.join(build, "bench", "x11_floor")]))
            times["window"].append(first_frame(build, window_env, "window",
                                               [designer, "run", form]))
            times["terminal"].append(first_frame(build, terminal_env, "terminal",
                                                 [designer, "run", form]))
        median = {k: statistics.median(v) for k, v in times.items()}
        # The idle clock on the real clock, so that its minute turns over as it would.
        real_window = {k: v for k, v in window_env.items() if k != "HOROLAN_FAKE_NOW"}
        real_terminal = {k: v for k, v in terminal_env.items() if k != "HOROLAN_FAKE_NOW"}
        window_idle = idle([designer, "run", form], real_window, seconds, False)
        terminal_idle = idle([designer, "run", form], real_terminal, seconds, True)
    finally:
        server.terminate()
        server.wait()

    lines = [
        "# The desktop's windows",
        "",
        f"Written by `bench/x11.py` on Xvfb, {rounds} starts each, idle over {seconds} s.",
        "",
        "## Start-up to the first frame (median, ms)",
        "",
        "| program | ms | against the floor |",
        "|---|---|---|",
    ]
    for name, label in (("floor", "xcb + cairo, one window, one string (the floor)"),
                        ("window", "`designer run` in a window"),
                        ("terminal", "`designer run` in a terminal")):
        lines.append(f"| {label} | {median[name]:.1f} | {median[name] / median['floor']:.2f}x |")
    lines += [
        "",
        "## Idle live clock (a 30 s timer)",
        "",
        "| screen | CPU ms a minute | wake-ups a minute | bytes written a tick |",
        "|---|---|---|---|",
        "| window | %.2f | %.1f | %.0f |" % window_idle,
        "| terminal | %.2f | %.1f | %.0f |" % terminal_idle,
        "",
    ]
    out = os.path.join(here, "X11.md")
    with open(out, "w") as f:
        f.write("\n".join(lines))
    print("\n".join(lines))


if __name__ == "__main__":
    main()
