#!/usr/bin/python3
"""A level change on screen: the time from a key press on the palette-level slider until the
X server shows the figure of the new level, for `tintavo --extended` against a bare Qt
program that hands a label a prepared figure when its slider moves (bench/baseline_level.cpp).

Starts one private X server (Xvfb) with a window manager (Openbox) and a session bus, as the
end-to-end tests do. Each program is started in turn (several rounds, rotating which goes
first), its slider's window is activated, and arrow keys are sent through XTEST, one at a
time, moving the level between LOW and HIGH and back (it is first moved there from 140,
where both start, untimed). Each press is timed from just before
the key press is sent until two pixels of the new figure read back from the window with
GetImage: its grey corner (level, level, level) at (level - 1, level) and the first pixel of
the green face, (level - 1, level, 0) at (level, 0); neither shows that value at the levels
next to it. The
pixels are read when the X server reports new drawing on the window (the DAMAGE extension),
so the reading does not poll the CPU away from the programs. Prints the median and the 95th
percentile of each and the ratios, and the CPU time per change that each program and the X
server spent (their threads' run time from /proc, which waiting for a core does not count).

Run with Debian's Python (python3-xlib):
    /usr/bin/python3 bench/level_change.py --program build/default/tintavo \\
        --baseline build/default/bench/baseline_level
"""

import argparse
import os
import select
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from Xlib import X, XK  # noqa: E402
from Xlib.ext import damage, xtest  # noqa: E402

import harness  # noqa: E402
import program as shown  # noqa: E402
from startup import cpu_seconds, load_average  # noqa: E402

RATIO_TARGET = 1.3
FRAME_SECONDS = 1 / 60
START_LEVEL = 140
# Idle time between presses, so that each change starts from a program at rest.
PAUSE_SECONDS = 0.03
CHANGE_TIMEOUT = 2.0
# The program hides its splash window, which covers part of the figure, 4 s after start.
SPLASH_SECONDS = 4.0


class Target:
    def __init__(self, name, binary, arguments, figure_title, slider_title):
        self.name = name
        self.binary = binary
        self.arguments = arguments
        self.figure_title = figure_title
        self.slider_title = slider_title


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(fraction * (len(ordered) - 1))))]


class Bench:
    def __init__(self, session):
        self.session = session
        self.display = session.display
        if not self.display.has_extension("DAMAGE"):
            raise harness.HarnessError("the X server has no DAMAGE extension")
        self.display.damage_query_version()
        self.keycodes = {
            name: self.display.keysym_to_keycode(XK.string_to_keysym(name)) for name in ("Up", "Down")
        }

    def _pixel(self, window, x, y):
        image = window.get_image(x, y, 1, 1, X.ZPixmap, 0xFFFFFFFF)
        value = int.from_bytes(image.data[:4], "little")
        return ((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF)

    def _shows_level(self, window, level):
        return self._pixel(window, level - 1, level) == (level, level, level) and self._pixel(
            window, level, 0
        ) == (level - 1, level, 0)

    def _press(self, key):
        code = self.keycodes[key]
        xtest.fake_input(self.display, X.KeyPress, code)
        xtest.fake_input(self.display, X.KeyRelease, code)
        self.display.flush()

    def _wait_for_level(self, window, damage_id, level, started):
        """Seconds from `started` until the window shows the figure of `level`."""
        fd = self.display.fileno()
        while True:
            if self._shows_level(window, level):
                return time.perf_counter() - started
            if time.perf_counter() - started > CHANGE_TIMEOUT:
                raise TimeoutError(f"the figure of level {level} did not show")
            # Wait for the X server to report drawing on the window, then mark it seen
            # before reading: drawing after the subtraction reports again.
            if not self.display.pending_events():
                select.select([fd], [], [], 0.05)
            while self.display.pending_events():
                self.display.next_event()
            self.display.damage_subtract(damage_id)

    def _step_untimed(self, window, damage_id, key, level):
        self._press(key)
        self._wait_for_level(window, damage_id, level, time.perf_counter())

    def run(self, target, presses, low, high):
        """Starts the target, makes `presses` level changes and returns their times, and the
        CPU time per change of the target and of the X server."""
        s = self.session
        s.binary = target.binary
        s.program_args = list(target.arguments)
        s.start_program()
        try:
            figure = s.wait_for_window(target.figure_title, timeout=15)
            slider = s.wait_for_window(target.slider_title, timeout=15)
            remaining = SPLASH_SECONDS + 0.5 - s.seconds_since_start()
            if remaining > 0:
                time.sleep(remaining)
            s.request_activate(slider.window_id)
            harness.wait_until(lambda: s.active_window() == slider.window_id, 5, "the slider's window active")
            window = s._window(figure.window_id)
            harness.wait_until(
                lambda: self._shows_level(window, START_LEVEL), 10, f"the figure of level {START_LEVEL}"
            )
            damage_id = window.damage_create(damage.DamageReportNonEmpty)
            self.display.sync()
            # Which key raises the level depends on the slider's orientation and inversion.
            raise_key = lower_key = None
            self._press("Up")
            started = time.perf_counter()
            while raise_key is None:
                if self._shows_level(window, START_LEVEL + 1):
                    raise_key, lower_key = "Up", "Down"
                elif self._shows_level(window, START_LEVEL - 1):
                    raise_key, lower_key = "Down", "Up"
                elif time.perf_counter() - started > CHANGE_TIMEOUT:
                    raise TimeoutError(f"{target.name}: the Up key changed no level")
                else:
                    time.sleep(0.01)
            level = START_LEVEL + (1 if raise_key == "Up" else -1)
            while level < low:
                level += 1
                self._step_untimed(window, damage_id, raise_key, level)
            while level > high:
                level -= 1
                self._step_untimed(window, damage_id, lower_key, level)
            step = -1 if level > low else 1
            times = []
            pids = (s.program.pid, s.xvfb.pid)
            cpu_before = [cpu_seconds(pid) for pid in pids]
            while len(times) < presses:
                if level + step < low or level + step > high:
                    step = -step
                time.sleep(PAUSE_SECONDS)
                while self.display.pending_events():
                    self.display.next_event()
                self.display.damage_subtract(damage_id)
                self.display.sync()
                level += step
                started = time.perf_counter()
                self._press(raise_key if step > 0 else lower_key)
                times.append(self._wait_for_level(window, damage_id, level, started))
            cpu = [(cpu_seconds(pid) - before) / presses for pid, before in zip(pids, cpu_before)]
            self.display.damage_destroy(damage_id)
            self.display.sync()
            return times, cpu
        finally:
            harness.Session._stop(s.program, harness.signal.SIGTERM)
            s.program = None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--program", default="build/default/tintavo")
    parser.add_argument("--baseline", default="build/default/bench/baseline_level")
    parser.add_argument("--rounds", type=int, default=3, help="starts of each (at least 1)")
    parser.add_argument("--presses", type=int, default=100, help="level changes per start")
    parser.add_argument("--low", type=int, default=120, help="lowest level visited")
    parser.add_argument("--high", type=int, default=160, help="highest level visited")
    parser.add_argument(
        "--also",
        action="append",
        default=[],
        metavar="NAME=PATH",
        help="another build of the program to start (with --extended) in the same "
        "rotation, for example the one before a change",
    )
    parser.add_argument("-v", "--verbose", action="store_true", help="print each start's figures")
    args = parser.parse_args()
    if not 1 <= args.low < args.high <= 255:
        parser.error("the levels must satisfy 1 <= LOW < HIGH <= 255")
    targets = [
        Target("program", os.path.abspath(args.program), ["--extended"], shown.MAIN_TITLE, shown.PANEL_TITLE),
        Target(
            "baseline",
            os.path.abspath(args.baseline),
            [str(args.low), str(args.high)],
            "Level floor",
            "Level floor",
        ),
    ]
    for extra in args.also:
        name, _, path = extra.partition("=")
        if not name or not path or name in [target.name for target in targets]:
            parser.error(f"--also wants a new NAME=PATH, not {extra!r}")
        targets.append(
            Target(name, os.path.abspath(path), ["--extended"], shown.MAIN_TITLE, shown.PANEL_TITLE)
        )
    for target in targets:
        if not os.access(target.binary, os.X_OK):
            parser.error(f"{target.binary} is not an executable; build it first")

    results = {target.name: [] for target in targets}
    cpu = {target.name: [] for target in targets}
    load_before = load_average()
    with harness.Session(launch_program=False) as session:
        bench = Bench(session)
        for index in range(args.rounds):
            shift = index % len(targets)
            for target in targets[shift:] + targets[:shift]:
                times, cpu_per_change = bench.run(target, args.presses, args.low, args.high)
                results[target.name].extend(times)
                cpu[target.name].append(cpu_per_change)
                if args.verbose:
                    print(
                        f"  {target.name:8} start {index + 1}: "
                        f"median {statistics.median(times) * 1000:.2f} ms, "
                        f"95th percentile {percentile(times, 0.95) * 1000:.2f} ms"
                    )
    load_after = load_average()

    median = {name: statistics.median(times) for name, times in results.items()}
    p95 = {name: percentile(times, 0.95) for name, times in results.items()}
    ratio = median["program"] / median["baseline"]
    ratio95 = p95["program"] / p95["baseline"]
    count = len(results["program"])

    def verdict(met):
        return "met" if met else "NOT met"

    print(
        f"level change between {args.low} and {args.high} until the new figure shows on the X server "
        f"({count} key presses each in {args.rounds} starts, alternating; "
        f"load average {load_before} -> {load_after}):"
    )
    print(
        f"  median:          program {median['program'] * 1000:.2f} ms, "
        f"baseline {median['baseline'] * 1000:.2f} ms"
        f" = {ratio:.2f} x (target <= {RATIO_TARGET} x: {verdict(ratio <= RATIO_TARGET)})"
    )
    print(
        f"  95th percentile: program {p95['program'] * 1000:.2f} ms, baseline {p95['baseline'] * 1000:.2f} ms"
        f" = {ratio95:.2f} x (target <= {RATIO_TARGET} x: {verdict(ratio95 <= RATIO_TARGET)})"
    )
    print(
        f"  one frame at 60 Hz ({FRAME_SECONDS * 1000:.1f} ms): program's 95th percentile "
        f"{verdict(p95['program'] < FRAME_SECONDS)}"
    )
    for target in targets:
        program_cpu = statistics.mean(c[0] for c in cpu[target.name])
        server_cpu = statistics.mean(c[1] for c in cpu[target.name])
        print(
            f"  CPU time per change, {target.name}: {program_cpu * 1e6:.0f} us in the process, "
            f"{server_cpu * 1e6:.0f} us in the X server"
        )
    for target in targets[2:]:
        name = target.name
        print(
            f"  {name}: median {median[name] * 1000:.2f} ms = {median[name] / median['baseline']:.2f} x, "
            f"95th percentile {p95[name] * 1000:.2f} ms = {p95[name] / p95['baseline']:.2f} x the baseline"
        )


if __name__ == "__main__":
    main()
