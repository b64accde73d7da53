#!/usr/bin/env python3
"""Runs the palette benchmark and prints each case as a ratio against its baselines
measured in the same run.

The repetitions of all cases are interleaved in random order, so that drift in the machine's
load or clock hits the floor and the drawing alike, and the figures are CPU time, which time
spent waiting for a core on a shared machine does not inflate (wall-clock time is printed
beside them)."""
import google_benchmark

options = google_benchmark.options(__doc__, "build/default/bench/bench_palette")
medians = google_benchmark.run(
    options.binary, options.smoke, repetitions=9, extra=["--benchmark_enable_random_interleaving=true"]
)
cpu = {name: b["cpu_time"] for name, b in medians.items()}
wall = {name: b["real_time"] for name, b in medians.items()}


def rate(name):
    return medians[name]["bytes_per_second"] / 1e9


floor = cpu["BM_Memset"]
print(
    f"memset of the bitmap: {floor / 1000:.1f} us ({rate('BM_Memset'):.0f} GB/s; "
    f"32 KiB: {rate('BM_MemsetOfSize/32768'):.0f} GB/s, "
    f"32 MiB: {rate('BM_MemsetOfSize/33554432'):.0f} GB/s)"
)
for level in (140, 255):
    draw = cpu[f"BM_DrawPalette/{level}"]
    naive = cpu[f"BM_SetPixelSweeps/{level}"]
    print(
        f"level {level}: DrawPalette {draw / 1000:.1f} us = {draw / floor:.1f} x memset "
        f"(wall clock {wall[f'BM_DrawPalette/{level}'] / wall['BM_Memset']:.1f} x), "
        f"{naive / draw:.0f} x faster than setPixel ({naive / 1000:.0f} us)"
    )
# The targets at the full level: within 8 x a memset, at least 20 x faster than setPixel.
draw, naive = cpu["BM_DrawPalette/255"], cpu["BM_SetPixelSweeps/255"]
print(
    f"level 255 targets: <= 8 x memset {'met' if draw / floor <= 8 else 'NOT met'}, "
    f">= 20 x faster than setPixel {'met' if naive / draw >= 20 else 'NOT met'}"
)
