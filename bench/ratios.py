#!/usr/bin/env python3
"""Runs the palette benchmark and prints each case as a ratio against its baselines
measured in the same run."""
import json
import subprocess
import sys

binary = sys.argv[1] if len(sys.argv) > 1 else "build/default/bench/bench_palette"
out = subprocess.run([binary, "--benchmark_format=json", "--benchmark_repetitions=5",
                      "--benchmark_report_aggregates_only=true"],
                     check=True, capture_output=True, text=True).stdout
medians = {b["run_name"]: b["real_time"] for b in json.loads(out)["benchmarks"]
           if b.get("aggregate_name") == "median"}
floor = medians["BM_Memset"]
print(f"memset of the bitmap: {floor / 1000:.1f} us")
for level in (140, 255):
    draw = medians[f"BM_DrawPalette/{level}"]
    naive = medians[f"BM_SetPixelSweeps/{level}"]
    print(f"level {level}: DrawPalette {draw / 1000:.1f} us = {draw / floor:.1f} x memset, "
          f"{naive / draw:.0f} x faster than setPixel ({naive / 1000:.0f} us)")
# The targets at the full level: within 8 x a memset, at least 20 x faster than setPixel.
draw, naive = medians["BM_DrawPalette/255"], medians["BM_SetPixelSweeps/255"]
print(f"level 255 targets: <= 8 x memset {'met' if draw / floor <= 8 else 'NOT met'}, "
      f">= 20 x faster than setPixel {'met' if naive / draw >= 20 else 'NOT met'}")
