#!/usr/bin/python3
"""The peak memory of `tintavo --extended PHOTO` with a 24-megapixel JPEG open, zoomed in to
beyond one to one (its full-size pixels in view, read in tiles) and panned across it, then
zoomed out again: the whole process's high-water mark of resident memory (VmHWM, read from
/proc just before it is stopped), against the same program started without a picture.

Starts one private X server (Xvfb) with a window manager (Openbox), as bench/zoom_pan.py does;
the photo (photo-like: gradients, fine detail and grain, a baseline JPEG) is written by
bench/baseline_zoom. The inputs go through XTEST: `=` twelve times (1.25 each, from the fitted
view to about 1.2 view pixels a picture pixel), a pause after each for the tiles to arrive,
then drags with the middle button held across the picture, then `-` back to the fitted view.
Target: at most 128 MiB with the photo. With --progressive the photo is bench_fullsize's,
written progressive (libjpeg keeps the coefficients of a whole progressive picture while it
decodes it). With --png the photo is bench_fullsize's 8000 x 6000 PNG, too large for Qt's
reader: it opens reduced, and its full-size pixels are written to a temporary file of tiles in
the background (the inputs wait for that), from which the tiles in view are read; with
--png-file, that PNG in its place (an interlaced one, say). With --before, a second build of the
program (an earlier commit's) is measured in the same rounds, in turn with this one, and the
ratio of the two peaks given.

Run with Debian's Python (python3-xlib):
    /usr/bin/python3 bench/full_size_memory.py --program build/default/tintavo \\
        --baseline build/default/bench/baseline_zoom
"""

import argparse
import os
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from Xlib import X  # noqa: E402
from Xlib.ext import xtest  # noqa: E402

import harness  # noqa: E402
import program as shown  # noqa: E402
from startup import peak_rss_kib  # noqa: E402
from zoom_pan import PHOTO_SIZE, SETTLE_SECONDS, ZOOM_STEPS, Bench  # noqa: E402

TARGET_MIB = 128
# Time for the tiles in view to be decoded and drawn after each input.
TILE_SECONDS = 0.25
PAN_STEP = 60
PAN_MOVES = 24


# Time for a large PNG's file of full-size tiles to be written before the zoom.
PNG_TILES_SECONDS = 8


def rss_kib(pid):
    """VmRSS in KiB: what the process holds now."""
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError(f"no VmRSS for process {pid}")


def measure(bench, binary, arguments, zoom, wait=0.0, held=None):
    """VmHWM in KiB of one start, after the inputs (none without a picture); with `held`, VmRSS
    at the end is appended to it."""
    s = bench.session
    s.binary = binary
    s.program_args = arguments
    s.start_program()
    try:
        info = s.wait_for_window(shown.MAIN_TITLE, timeout=20)
        remaining = SETTLE_SECONDS - s.seconds_since_start()
        if remaining > 0:
            time.sleep(remaining)
        s.request_activate(info.window_id)
        harness.wait_until(lambda: s.active_window() == info.window_id, 5, "the window active")
        time.sleep(wait)
        if zoom:
            for _ in range(ZOOM_STEPS):
                bench._key("equal")
                time.sleep(TILE_SECONDS)
            client = s.client_rect(info.window_id)
            centre = (client.x + client.width // 2, client.y + client.height // 2)
            s.move_pointer(*centre)
            xtest.fake_input(bench.display, X.ButtonPress, 2)
            bench.display.sync()
            try:
                # Across the picture and back, a new part of it in view at each move.
                point = centre
                for move in range(PAN_MOVES):
                    direction = 1 if (move // (PAN_MOVES // 4)) % 2 == 0 else -1
                    point = (point[0] + direction * PAN_STEP, point[1] + direction * PAN_STEP // 2)
                    s.move_pointer(*point)
                    bench.display.sync()
                    time.sleep(TILE_SECONDS)
            finally:
                xtest.fake_input(bench.display, X.ButtonRelease, 2)
                bench.display.sync()
            for _ in range(ZOOM_STEPS):
                bench._key("minus")
                time.sleep(TILE_SECONDS)
        time.sleep(TILE_SECONDS)
        if held is not None:
            held.append(rss_kib(s.program.pid))
        return peak_rss_kib(s.program.pid)
    finally:
        harness.Session._stop(s.program, harness.signal.SIGTERM)
        s.program = None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--program", default="build/default/tintavo")
    parser.add_argument("--baseline", default="build/default/bench/baseline_zoom")
    parser.add_argument("--rounds", type=int, default=3, help="starts of each (at least 1)")
    parser.add_argument(
        "--progressive",
        metavar="BENCH_FULLSIZE",
        help="a progressive photo written by this bench_fullsize, in place of the baseline one",
    )
    parser.add_argument(
        "--png",
        metavar="BENCH_FULLSIZE",
        help="an 8000 x 6000 PNG written by this bench_fullsize, in place of the JPEG",
    )
    parser.add_argument("--png-file", metavar="PNG", help="this large PNG in place of the JPEG")
    parser.add_argument("--before", metavar="PROGRAM", help="another build, measured in turn with it")
    args = parser.parse_args()
    binaries = [args.program, args.baseline] + ([args.before] if args.before else [])
    for binary in binaries:
        if not os.access(binary, os.X_OK):
            parser.error(f"{binary} is not an executable; build it first")

    large_png = bool(args.png or args.png_file)
    with tempfile.TemporaryDirectory() as folder:
        photo = os.path.join(folder, "photo.png" if large_png else "photo.jpg")
        if args.png_file:
            writer = ["cp", args.png_file, photo]
        elif args.png:
            writer = [args.png, "--write-png", photo]
        elif args.progressive:
            writer = [args.progressive, "--write", photo, "--progressive"]
        else:
            writer = [args.baseline, "--write", photo, *map(str, PHOTO_SIZE)]
        wait = PNG_TILES_SECONDS if large_png else 0.0
        harness.subprocess.run(writer, check=True, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        program = os.path.abspath(args.program)
        peaks = {"photo": [], "none": [], "before": []}
        held = []
        held_before = []
        with harness.Session(launch_program=False) as session:
            bench = Bench(session)
            for turn in range(args.rounds):
                # With --before, the two builds in turn, each going first in every other round.
                order = ["photo", "before"] if args.before else ["photo"]
                if turn % 2 == 1:
                    order.reverse()
                for which in order:
                    if which == "photo":
                        peaks["photo"].append(
                            measure(bench, program, ["--extended", photo], True, wait, held)
                        )
                    else:
                        before = os.path.abspath(args.before)
                        peaks["before"].append(
                            measure(bench, before, ["--extended", photo], True, wait, held_before)
                        )
                peaks["none"].append(measure(bench, program, ["--extended"], False))

    photo_mib = statistics.median(peaks["photo"]) / 1024
    none_mib = statistics.median(peaks["none"]) / 1024
    if args.png_file:
        kind = f"large PNG ({os.path.basename(args.png_file)})"
    elif args.png:
        kind = "8000 x 6000 PNG"
    else:
        kind = f"{PHOTO_SIZE[0]} x {PHOTO_SIZE[1]} {'progressive ' if args.progressive else ''}JPEG"
    # The target is the 24-megapixel photo's; a large PNG's peak is its reduced open's.
    target = (
        ""
        if large_png
        else f"; target: at most {TARGET_MIB} MiB: {'met' if photo_mib <= TARGET_MIB else 'NOT met'}"
    )
    print(
        f"peak memory (VmHWM, median of {args.rounds}) of tintavo --extended with a {kind} "
        f"zoomed to beyond 1 : 1 and panned: {photo_mib:.1f} MiB "
        f"(without a picture {none_mib:.1f} MiB{target}); "
        f"held at the end: {statistics.median(held) / 1024:.1f} MiB"
    )
    if args.before:
        before_mib = statistics.median(peaks["before"]) / 1024
        print(
            f"the build given with --before, in the same rounds: {before_mib:.1f} MiB, held at the end "
            f"{statistics.median(held_before) / 1024:.1f} MiB; this build's peak is "
            f"{photo_mib / before_mib:.2f} x its peak"
        )


if __name__ == "__main__":
    main()
