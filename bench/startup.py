#!/usr/bin/python3
"""Start-up time and peak memory of the program against a minimal Qt Widgets program
that maps three windows of the same places and sizes (bench/baseline_startup.cpp).

Starts one private X server (Xvfb) with a window manager (Openbox) and a session bus,
as the end-to-end tests do, then starts the program and the baseline alternately, one
at a time. For each run it measures the time from just before the process is spawned
until three windows of that process are mapped and managed (asked of the X server, by
_NET_CLIENT_LIST, _NET_WM_PID and map state), and the process's peak resident memory
(VmHWM) read right after the windows are mapped and again just before the process is
ended, the CPU time its threads had run when the windows were mapped (which, unlike the
elapsed time, waiting for a core on a busy machine does not inflate), and which
image-format plugins it has mapped. Prints each median and the ratios of program to
baseline; with --extended the program is also started with --extended in the rotation.

Run with Debian's Python (python3-xlib):
    /usr/bin/python3 bench/startup.py --program build/default/tintavo \\
        --baseline build/default/bench/baseline_startup
"""

import argparse
import os
import signal
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from Xlib import X, Xatom, error as xerror  # noqa: E402

import harness  # noqa: E402

TIME_TARGET = 1.3
MEMORY_TARGET = 1.25
# The extended mode's start against the same floor.
EXTENDED_TIME_TARGET = 1.15
WINDOWS = 3
# Polling the X server costs the measured process some CPU on a small machine; a few
# milliseconds keeps that low and the reading fine enough against ~100 ms start-ups.
POLL_SECONDS = 0.003
# The program hides its splash window 4 s after start: every reading ends well before.
TIMEOUT_SECONDS = 3.5


def peak_rss_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise RuntimeError(f"no VmHWM for process {pid}")


def image_plugins(pid):
    """The names of the image-format plugins mapped into the process."""
    names = set()
    with open(f"/proc/{pid}/maps") as maps:
        for line in maps:
            path = line.split(maxsplit=5)[-1].strip() if len(line.split()) >= 6 else ""
            if "/imageformats/" in path:
                names.add(os.path.basename(path))
    return names


class Runner:
    def __init__(self, session, settle):
        self.session = session
        self.settle = settle
        self.pid_atom = session.display.intern_atom("_NET_WM_PID")
        self.list_atom = session.display.intern_atom("_NET_CLIENT_LIST")
        self.pids = {}  # window id -> pid, for windows seen before

    def _mapped_windows(self, pid):
        s = self.session
        clients = s.root.get_full_property(self.list_atom, Xatom.WINDOW)
        count = 0
        for window_id in clients.value if clients else []:
            window = s._window(int(window_id))
            try:
                owner = self.pids.get(window_id)
                if owner is None:
                    prop = window.get_full_property(self.pid_atom, Xatom.CARDINAL)
                    if prop is None or not len(prop.value):
                        continue
                    owner = self.pids[window_id] = int(prop.value[0])
                if owner == pid and window.get_attributes().map_state == X.IsViewable:
                    count += 1
            except (xerror.BadWindow, xerror.BadDrawable):
                self.pids.pop(window_id, None)
        return count

    def run(self, binary, arguments=()):
        """One start: (seconds until the windows are mapped, CPU seconds the process had run by
        then, peak RSS in KiB, the image-format plugins loaded by the end of the run)."""
        s = self.session
        s.binary = binary
        started = time.monotonic()
        s.program_args = list(arguments)
        process = s.start_program()
        try:
            while self._mapped_windows(process.pid) < WINDOWS:
                if process.poll() is not None:
                    raise RuntimeError(f"{binary} ended with {process.returncode} before mapping")
                if time.monotonic() - started > TIMEOUT_SECONDS:
                    raise RuntimeError(f"{binary} did not map {WINDOWS} windows in time")
                time.sleep(POLL_SECONDS)
            elapsed = time.monotonic() - started
            cpu = cpu_seconds(process.pid)
            peak = peak_rss_kib(process.pid)
            # Painting and the window manager's requests after mapping still add memory.
            time.sleep(self.settle)
            peak = max(peak, peak_rss_kib(process.pid))
            return elapsed, cpu, peak, image_plugins(process.pid)
        finally:
            harness.Session._stop(process, signal.SIGTERM)
            s.program = None
            self.pids.clear()


def cpu_seconds(pid):
    """CPU time that all threads of the process have run so far (/proc/PID/task/*/schedstat)."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as stat:
                total += int(stat.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass  # a thread that ended meanwhile
    return total / 1e9


def load_average():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--program", default="build/default/tintavo")
    parser.add_argument("--baseline", default="build/default/bench/baseline_startup")
    parser.add_argument("--runs", type=int, default=7, help="starts of each (at least 5)")
    parser.add_argument(
        "--settle", type=float, default=1.0, help="seconds after mapping before the second memory reading"
    )
    parser.add_argument(
        "--also",
        action="append",
        default=[],
        metavar="NAME=PATH",
        help="another build of the program to start in the same rotation, "
        "for example the one before a change; reported against the baseline",
    )
    parser.add_argument(
        "--extended", action="store_true", help="also start the program with --extended in the same rotation"
    )
    parser.add_argument("-v", "--verbose", action="store_true", help="print every run")
    parser.add_argument(
        "--smoke",
        action="store_true",
        help="one counted start of each, only to show that the measurement runs",
    )
    args = parser.parse_args()
    if args.smoke:
        args.runs = 1
    elif args.runs < 5:
        parser.error("--runs must be at least 5")
    # Each entry: name -> (path, arguments).
    binaries = {
        "program": (os.path.abspath(args.program), ()),
        "baseline": (os.path.abspath(args.baseline), ()),
    }
    if args.extended:
        binaries["extended"] = (binaries["program"][0], ("--extended",))
    for extra in args.also:
        name, _, path = extra.partition("=")
        if not name or not path or name in binaries:
            parser.error(f"--also wants a new NAME=PATH, not {extra!r}")
        binaries[name] = (os.path.abspath(path), ())
    for path, _ in binaries.values():
        if not os.access(path, os.X_OK):
            parser.error(f"{path} is not an executable; build it first")

    results = {name: ([], []) for name in binaries}
    cpu = {name: [] for name in binaries}
    plugins = {name: set() for name in binaries}
    load_before = load_average()
    with harness.Session(launch_program=False) as session:
        runner = Runner(session, args.settle)
        # One start of each first, not counted: loads the libraries into the page cache
        # and starts the session bus's helpers.
        for path, arguments in binaries.values():
            runner.run(path, arguments)
        for index in range(args.runs):
            # Rotate which goes first, so that drift in the machine's load hits all alike.
            names = list(binaries)
            shift = index % len(names)
            for name in names[shift:] + names[:shift]:
                seconds, cpu_seconds_used, kib, loaded = runner.run(*binaries[name])
                plugins[name] |= loaded
                cpu[name].append(cpu_seconds_used)
                results[name][0].append(seconds)
                results[name][1].append(kib)
                if args.verbose:
                    print(f"  {name:8} run {index + 1}: {seconds * 1000:6.1f} ms, {kib / 1024:6.1f} MiB")
    load_after = load_average()

    med = {name: (statistics.median(t), statistics.median(m)) for name, (t, m) in results.items()}
    time_ratio = med["program"][0] / med["baseline"][0]
    memory_ratio = med["program"][1] / med["baseline"][1]

    def verdict(ratio, target):
        return "met" if ratio <= target else "NOT met"

    print(
        f"start-up until three windows are mapped (medians of {args.runs} starts each, "
        f"alternating; load average {load_before} -> {load_after}):"
    )
    print(
        f"  time:     program {med['program'][0] * 1000:.0f} ms, baseline {med['baseline'][0] * 1000:.0f} ms"
        f" = {time_ratio:.2f} x (target <= {TIME_TARGET} x: {verdict(time_ratio, TIME_TARGET)})"
    )
    print(
        f"  peak RSS: program {med['program'][1] / 1024:.1f} MiB, "
        f"baseline {med['baseline'][1] / 1024:.1f} MiB"
        f" = {memory_ratio:.2f} x (target <= {MEMORY_TARGET} x: {verdict(memory_ratio, MEMORY_TARGET)})"
    )
    cpu_median = {name: statistics.median(values) for name, values in cpu.items()}
    print(
        "  CPU time until mapped (all threads; waiting for a core is not counted): "
        + ", ".join(
            f"{name} {cpu_median[name] * 1000:.0f} ms = {cpu_median[name] / cpu_median['baseline']:.2f} x"
            for name in binaries
        )
    )
    if args.extended:
        extended_ratio = med["extended"][0] / med["baseline"][0]
        print(
            f"  extended: time {med['extended'][0] * 1000:.0f} ms = {extended_ratio:.2f} x "
            f"(target <= {EXTENDED_TIME_TARGET} x: {verdict(extended_ratio, EXTENDED_TIME_TARGET)}), "
            f"peak RSS {med['extended'][1] / 1024:.1f} MiB = {med['extended'][1] / med['baseline'][1]:.2f} x"
        )
    if args.extended:
        extra = plugins["extended"] - plugins["program"]
        no_more = "met" if not extra else "NOT met: " + ", ".join(sorted(extra))
        print(
            f"  image-format plugins loaded by a start: program {len(plugins['program'])} "
            f"({', '.join(sorted(plugins['program'])) or 'none'}), extended {len(plugins['extended'])}; "
            f"the extended start loads no more: {no_more}"
        )
    for name in binaries:
        if name not in ("program", "baseline", "extended"):
            print(
                f"  {name}: time {med[name][0] * 1000:.0f} ms = {med[name][0] / med['baseline'][0]:.2f} x, "
                f"peak RSS {med[name][1] / 1024:.1f} MiB = "
                f"{med[name][1] / med['baseline'][1]:.2f} x the baseline"
            )
    for name, (times, memories) in results.items():
        print(
            f"  {name:8} times {min(times) * 1000:.0f}..{max(times) * 1000:.0f} ms, "
            f"peak RSS {min(memories) / 1024:.1f}..{max(memories) / 1024:.1f} MiB"
        )


if __name__ == "__main__":
    main()
