#!/usr/bin/python3
"""Zooming and panning a 24-megapixel photo on screen: the time from an input until the X
server has the new picture, for `tintavo --extended PHOTO` against a bare Qt program that
scales the part of the same picture in view into a label (bench/baseline_zoom.cpp).

Starts one private X server (Xvfb) with a window manager (Openbox) and a session bus, as the
end-to-end tests do. The photo (photo-like: gradients, fine detail and grain, JPEG) is written
by the baseline program. Each program is started in turn (several rounds, rotating which goes
first), its window activated, and then, through XTEST, one input at a time: `=` (zoom in) and
`-` (zoom out) about the view's centre, up and down between the fitted view and 16 times the
zoom of the fitted view, then pointer moves of 40 pixels with the middle button held (pans).
Each input is timed from just before it is sent until the X server has reported drawing
(the DAMAGE extension) over nine tenths of the picture's view: the new picture is all there.
The program draws a zoom step that comes within its rest time of the one before as a draft,
and the view whole once the zoom rests (the steps here come 30 ms apart, so what is timed is
the draft); the pans start from a view at rest, drawn whole. After each round of zooming the
program's last step (back to the fitted view, a draft) is also timed until the view drawn
whole has reached the X server too: the time the painter waits for the finished view.
Prints the median and the 95th percentile of each kind and program, and the ratios.

Run with Debian's Python (python3-xlib):
    /usr/bin/python3 bench/zoom_pan.py --program build/default/tintavo \\
        --baseline build/default/bench/baseline_zoom
"""

import argparse
import os
import select
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from Xlib import X, XK  # noqa: E402
from Xlib.ext import damage, xtest  # noqa: E402

import harness  # noqa: E402
import program as shown  # noqa: E402
from level_change import percentile  # noqa: E402
from startup import load_average  # noqa: E402

RATIO_TARGET = 1.5
FRAME_SECONDS = 1 / 60
PHOTO_SIZE = (6000, 4000)
VIEW_SIZE = (503, 525)
ZOOM_STEPS = 12  # 1.25 ** 12 is about 14.6
PAN_STEP = 40
PAUSE_SECONDS = 0.03
# Well over the program's rest time after a zoom (PictureView::kZoomRestMilliseconds, 120 ms)
# and its whole draw.
REST_SECONDS = 0.5
CHANGE_TIMEOUT = 3.0
# The program's splash window covers the picture for 4 s; its full-size read takes a moment.
SETTLE_SECONDS = 6.0


class Bench:
    def __init__(self, session):
        self.session = session
        self.display = session.display
        if not self.display.has_extension("DAMAGE"):
            raise harness.HarnessError("the X server has no DAMAGE extension")
        self.display.damage_query_version()

    def _key(self, name):
        code = self.display.keysym_to_keycode(XK.string_to_keysym(name))
        xtest.fake_input(self.display, X.KeyPress, code)
        xtest.fake_input(self.display, X.KeyRelease, code)
        self.display.flush()

    def _drain(self, damage_id):
        self.display.sync()
        while self.display.pending_events():
            self.display.next_event()
        self.display.damage_subtract(damage_id)
        self.display.sync()
        while self.display.pending_events():
            self.display.next_event()

    def _timed(self, damage_id, send):
        """Seconds from sending the input until drawing covered the view."""
        return self._timed_draws(damage_id, send, 1)[0]

    def _timed_draws(self, damage_id, send, draws):
        """Seconds from sending the input until drawing covered the view, for each of `draws`."""
        time.sleep(PAUSE_SECONDS)
        self._drain(damage_id)
        needed = 0.9 * VIEW_SIZE[0] * VIEW_SIZE[1]
        covered = 0
        fd = self.display.fileno()
        started = time.perf_counter()
        send()
        times = []
        for _ in range(draws):
            covered = 0
            while covered < needed:
                if time.perf_counter() - started > CHANGE_TIMEOUT:
                    raise TimeoutError("the new picture did not reach the X server")
                if not self.display.pending_events():
                    select.select([fd], [], [], 0.05)
                while self.display.pending_events():
                    event = self.display.next_event()
                    if event.type == self.display.extension_event.DamageNotify:
                        area = event.area
                        covered += min(area.width, VIEW_SIZE[0]) * min(area.height, VIEW_SIZE[1])
            times.append(time.perf_counter() - started)
        return times

    def run(self, binary, arguments, title, rounds_of_zoom, rests):
        s = self.session
        s.binary = binary
        s.program_args = arguments
        s.start_program()
        try:
            info = s.wait_for_window(title, timeout=20)
            remaining = SETTLE_SECONDS - s.seconds_since_start()
            if remaining > 0:
                time.sleep(remaining)
            s.request_activate(info.window_id)
            harness.wait_until(lambda: s.active_window() == info.window_id, 5, "the window active")
            window = s._window(info.window_id)
            damage_id = window.damage_create(damage.DamageReportRawRectangles)
            client = s.client_rect(info.window_id)
            zooms, pans, rested = [], [], []
            for _ in range(rounds_of_zoom):
                for key in ["equal"] * ZOOM_STEPS + ["minus"] * (ZOOM_STEPS - 1):
                    zooms.append(self._timed(damage_id, lambda key=key: self._key(key)))
                if rests:
                    # The draft, then the view drawn whole once the zoom rests.
                    draft, whole = self._timed_draws(damage_id, lambda: self._key("minus"), 2)
                    zooms.append(draft)
                    rested.append(whole)
                else:
                    zooms.append(self._timed(damage_id, lambda: self._key("minus")))
            # Zoomed in a little, so that there is room to pan both ways.
            for _ in range(3):
                self._timed(damage_id, lambda: self._key("equal"))
            # The pans start from the view drawn whole.
            time.sleep(REST_SECONDS)
            centre = (client.x + client.width // 2, client.y + client.height // 2)
            s.move_pointer(*centre)
            xtest.fake_input(self.display, X.ButtonPress, 2)
            self.display.sync()
            try:
                for round_index in range(rounds_of_zoom * 2):
                    direction = 1 if round_index % 2 == 0 else -1
                    for step in range(1, 5):
                        point = (
                            centre[0] + direction * step * PAN_STEP // 2,
                            centre[1] + step * PAN_STEP // 2,
                        )
                        pans.append(self._timed(damage_id, lambda point=point: s.move_pointer(*point)))
                    for step in range(3, -1, -1):
                        point = (
                            centre[0] + direction * step * PAN_STEP // 2,
                            centre[1] + step * PAN_STEP // 2,
                        )
                        pans.append(self._timed(damage_id, lambda point=point: s.move_pointer(*point)))
            finally:
                xtest.fake_input(self.display, X.ButtonRelease, 2)
                self.display.sync()
            self.display.damage_destroy(damage_id)
            self.display.sync()
            return zooms, pans, rested
        finally:
            harness.Session._stop(s.program, harness.signal.SIGTERM)
            s.program = None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--program", default="build/default/tintavo")
    parser.add_argument("--baseline", default="build/default/bench/baseline_zoom")
    parser.add_argument("--rounds", type=int, default=3, help="starts of each (at least 1)")
    parser.add_argument("--zooms", type=int, default=2, help="rounds of zooming in and out per start")
    args = parser.parse_args()
    for binary in (args.program, args.baseline):
        if not os.access(binary, os.X_OK):
            parser.error(f"{binary} is not an executable; build it first")

    with tempfile.TemporaryDirectory() as folder:
        photo = os.path.join(folder, "photo.jpg")
        harness.subprocess.run(
            [args.baseline, "--write", photo, *map(str, PHOTO_SIZE)],
            check=True,
            env=dict(os.environ, QT_QPA_PLATFORM="offscreen"),
        )
        targets = [
            ("program", os.path.abspath(args.program), ["--extended", photo], shown.MAIN_TITLE),
            ("baseline", os.path.abspath(args.baseline), [photo], "Zoom floor"),
        ]
        zooms = {name: [] for name, *_ in targets}
        pans = {name: [] for name, *_ in targets}
        rested = []
        load_before = load_average()
        with harness.Session(launch_program=False) as session:
            bench = Bench(session)
            for index in range(args.rounds):
                shift = index % len(targets)
                for name, binary, arguments, title in targets[shift:] + targets[:shift]:
                    zoom_times, pan_times, rest_times = bench.run(
                        binary, arguments, title, args.zooms, rests=name == "program"
                    )
                    zooms[name].extend(zoom_times)
                    pans[name].extend(pan_times)
                    rested.extend(rest_times)
        load_after = load_average()

    print(
        f"zoom and pan of a {PHOTO_SIZE[0]} x {PHOTO_SIZE[1]} photo until the new picture is on the X server "
        f"({args.rounds} starts each, alternating; load average {load_before} -> {load_after}):"
    )
    for kind, times in (("zoom step", zooms), ("pan move", pans)):
        median = {name: statistics.median(values) for name, values in times.items()}
        p95 = {name: percentile(values, 0.95) for name, values in times.items()}
        ratio = median["program"] / median["baseline"]
        ratio95 = p95["program"] / p95["baseline"]
        print(
            f"  {kind} ({len(times['program'])} each): median program {median['program'] * 1000:.2f} ms, "
            f"baseline {median['baseline'] * 1000:.2f} ms = {ratio:.2f} x; 95th percentile program "
            f"{p95['program'] * 1000:.2f} ms, baseline {p95['baseline'] * 1000:.2f} ms = {ratio95:.2f} x "
            f"(targets: 95th percentile under {FRAME_SECONDS * 1000:.1f} ms: "
            f"{'met' if p95['program'] < FRAME_SECONDS else 'NOT met'}; at most {RATIO_TARGET} x: "
            f"{'met' if ratio95 <= RATIO_TARGET else 'NOT met'})"
        )
    print(
        f"  the view drawn whole after the last zoom step ({len(rested)}): median "
        f"{statistics.median(rested) * 1000:.1f} ms, 95th percentile "
        f"{percentile(rested, 0.95) * 1000:.1f} ms from the step"
    )


if __name__ == "__main__":
    main()
