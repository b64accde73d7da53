#!/usr/bin/env python3
"""tintavo-mix --paints on a palette file: 10,000 colours (a colour list made by this script,
colour i being (i x 2654435761) mod 2^24) read by `tintavo-mix --paints acrylics --csv FILE`,
output to /dev/null, in colours a second of CPU time (one core), against the same file without
--paints (the Parts' recipes alone) in the same run, after one uncounted run of each; the
figures are medians. Peak memory is the process's own high-water mark of resident memory
(VmHWM, read from /proc while it runs) for files of 1,000, 10,000 and 100,000 colours.

    bench/paint_stream.py --mix build/default/cli/tintavo-mix
"""
import argparse
import os
import statistics
import subprocess
import tempfile
import time

from mix_stream import measure, peak_memory


def write_colours(path, count):
    with open(path, "w") as out:
        for i in range(count):
            out.write("#%06X\n" % ((i * 2654435761) % (1 << 24)))


def peak_of_run(command):
    """The highest VmHWM of the run in KiB, asked every 10 ms until the end."""
    with open(os.devnull, "wb") as null:
        process = subprocess.Popen(command, stdout=null)
        memory = 0
        while process.poll() is None:
            memory = max(memory, peak_memory(process.pid) or 0)
            time.sleep(0.01)
    return memory


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--mix", default="build/default/cli/tintavo-mix")
    parser.add_argument("--set", default="acrylics")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--smoke", action="store_true", help="one run of each, to show it runs")
    options = parser.parse_args()
    runs = 1 if options.smoke else options.runs

    with tempfile.TemporaryDirectory(prefix="tintavo-paints-bench-") as directory:
        files = {}
        for count in (1000, 10000, 100000):
            files[count] = os.path.join(directory, f"{count}.txt")
            write_colours(files[count], count)
        paints = [options.mix, "--paints", options.set, "--csv", files[10000]]
        plain = [options.mix, "--csv", files[10000]]
        measure(paints)
        measure(plain)
        timed = {"paints": [], "plain": []}
        for _ in range(runs):
            timed["paints"].append(measure(paints))
            timed["plain"].append(measure(plain))
        memory = {
            count: peak_of_run([options.mix, "--paints", options.set, "--csv", path])
            for count, path in files.items()
        }

    wall = statistics.median(run[0] for run in timed["paints"])
    cpu = statistics.median(run[1] for run in timed["paints"])
    plain_cpu = statistics.median(run[1] for run in timed["plain"])
    rate = 10000 / cpu
    print(f"10,000 colours, tintavo-mix --paints {options.set} --csv, medians of {runs} runs:")
    print(
        f"  {wall:.3f} s ({cpu:.3f} s CPU): {rate:,.0f} colours a second on one core; "
        f"without --paints {plain_cpu:.3f} s CPU ({cpu / plain_cpu:.1f} x)"
    )
    print(
        "  peak resident memory: "
        + ", ".join(f"{memory[count] / 1024:.1f} MiB for {count:,}" for count in sorted(memory))
    )
    flat = memory[100000] <= memory[1000] * 1.05
    print(
        f"  targets: at least 20,000 colours a second {'met' if rate >= 20000 else 'NOT met'}, "
        f"memory flat {'met' if flat else 'NOT met'}"
    )


if __name__ == "__main__":
    main()
