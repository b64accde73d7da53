#!/usr/bin/env python3
"""Runs the palette benchmark of one or more builds and prints each case as a ratio against
its baselines measured in the same process.

Each build is given as NAME=BINARY (a bare BINARY is named after its build tree). The
repetitions of all cases are interleaved in random order, so that drift in the machine's load
or clock hits the floor and the drawing alike, and the figures are CPU time, which time spent
waiting for a core on a shared machine does not inflate (wall-clock time is printed beside
them). The exit status is 1 when the draw at level 255 takes more than 8 x a memset in any
build, so that a build whose optimiser slows it down fails CI's smoke run."""
import argparse
import os

import google_benchmark

TARGET = 8.0

parser = argparse.ArgumentParser(description=__doc__)
parser.add_argument("builds", nargs="*", default=["build/default/bench/bench_palette"])
parser.add_argument(
    "--smoke",
    action="store_true",
    help="5 short repetitions a build: enough for the level-255 target to be judged",
)
options = parser.parse_args()


def named(build):
    name, sep, binary = build.partition("=")
    if sep:
        return name, binary
    return os.path.basename(os.path.dirname(os.path.dirname(os.path.abspath(build)))), build


def measure(binary):
    """{case: median CPU time, median wall time, median bytes per second}."""
    # The smoke run still takes medians of a few repetitions: a single one, on a machine
    # other builds share, could miss the target by chance.
    repetitions, extra = (5, ["--benchmark_min_time=0.05"]) if options.smoke else (9, [])
    medians = google_benchmark.run(
        binary, repetitions=repetitions, extra=["--benchmark_enable_random_interleaving=true", *extra]
    )
    return {
        name: (b["cpu_time"], b["real_time"], b.get("bytes_per_second", 0) / 1e9)
        for name, b in medians.items()
    }


missed = []
rows = []
for build in options.builds:
    name, binary = named(build)
    cases = measure(binary)
    floor, floor_wall, floor_rate = cases["BM_Memset"]
    print(
        f"{name}: memset of the bitmap {floor / 1000:.1f} us ({floor_rate:.0f} GB/s; "
        f"32 KiB: {cases['BM_MemsetOfSize/32768'][2]:.0f} GB/s, "
        f"32 MiB: {cases['BM_MemsetOfSize/33554432'][2]:.0f} GB/s)"
    )
    row = [name, f"{floor / 1000:.1f} us"]
    for level in (140, 255):
        draw, draw_wall, _ = cases[f"BM_DrawPalette/{level}"]
        naive = cases[f"BM_SetPixelSweeps/{level}"][0]
        print(
            f"  level {level}: DrawPalette {draw / 1000:.1f} us = {draw / floor:.1f} x memset "
            f"(wall clock {draw_wall / floor_wall:.1f} x), "
            f"{naive / draw:.0f} x faster than setPixel ({naive / 1000:.0f} us)"
        )
        row.append(f"{draw / 1000:.1f} us = {draw / floor:.1f} x")
    draw, naive = cases["BM_DrawPalette/255"][0], cases["BM_SetPixelSweeps/255"][0]
    met = draw / floor <= TARGET
    if not met:
        missed.append(name)
    print(
        f"  level 255 targets: <= {TARGET:.0f} x memset {'met' if met else 'NOT met'}, "
        f">= 20 x faster than setPixel {'met' if naive / draw >= 20 else 'NOT met'}"
    )
    rows.append(row)

if len(rows) > 1:
    print("\nbuild | memset | level 140 | level 255")
    for row in rows:
        print(" | ".join(row))
if missed:
    print(f"DrawPalette at level 255 over {TARGET:.0f} x a memset in: {', '.join(missed)}")
    raise SystemExit(1)
