#!/usr/bin/env python3
"""tintavo-mix on a stream: every colour of the RGB cube (16,777,216 lines "#RRGGBB", made by
this script into a temporary file) read from standard input by `tintavo-mix - --csv`, output
to /dev/null (and by `tintavo-mix - --json`, JSON Lines, against that CSV run), against the
floor `mix_floor`: the core rules alone for the same colours, with
no reading or writing. The two run in turn, after one uncounted run of each; the figures are
medians. Peak memory is the process's own high-water mark of resident memory (VmHWM, read
from /proc while it runs: the rusage figure of a child also counts this script's memory from
before the program was started) for 1,000 colours and for all of them.

    bench/mix_stream.py --mix build/default/cli/tintavo-mix --floor build/default/bench/mix_floor
"""
import argparse
import os
import statistics
import subprocess
import tempfile
import time

ALL = 1 << 24


def write_colours(path, count):
    digits = [b"%02X" % i for i in range(256)]
    with open(path, "wb") as out:
        for red in range(256):
            for green in range(256):
                first = red * 65536 + green * 256
                if first >= count:
                    return
                stem = b"#" + digits[red] + digits[green]
                out.write(b"".join(stem + blue + b"\n" for blue in digits[: count - first]))


def measure(command, stdin_path=None):
    """Wall time and CPU time (user + system) of one run."""
    stdin = open(stdin_path, "rb") if stdin_path else subprocess.DEVNULL
    with open(os.devnull, "wb") as null:
        start = time.perf_counter()
        process = subprocess.Popen(command, stdin=stdin, stdout=null)
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.perf_counter() - start
    if stdin_path:
        stdin.close()
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"{command[0]} failed with status {status}")
    return wall, usage.ru_utime + usage.ru_stime


def peak_memory(pid):
    """VmHWM of a running process in KiB, or None once it has ended."""
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except (FileNotFoundError, ProcessLookupError):
        pass
    return None


def memory_of_few(command, path):
    """Peak memory after 1,000 colours: their recipes are read back while standard input is
    still open, so the process is there to be asked."""
    with open(path, "rb") as colours:
        lines = colours.read()
    process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    process.stdin.write(lines)
    process.stdin.flush()
    for _ in range(lines.count(b"\n") + 1):  # the header and a record per colour
        process.stdout.readline()
    memory = peak_memory(process.pid)
    process.stdin.close()
    process.stdout.read()
    process.wait()
    return memory


def memory_of_all(command, path):
    """Peak memory while all colours stream through, asked every 20 ms until the end."""
    with open(path, "rb") as colours, open(os.devnull, "wb") as null:
        process = subprocess.Popen(command, stdin=colours, stdout=null)
        memory = 0
        while process.poll() is None:
            memory = max(memory, peak_memory(process.pid) or 0)
            time.sleep(0.02)
    return memory


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--mix", default="build/default/cli/tintavo-mix")
    parser.add_argument("--floor", default="build/default/bench/mix_floor")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument(
        "--colours",
        type=int,
        default=ALL,
        help="how many colours of the cube, from black on (a short run shows " "that the benchmark runs)",
    )
    options = parser.parse_args()
    if not 1000 <= options.colours <= ALL:
        parser.error(f"--colours must be from 1,000 to {ALL:,}")

    mix = [options.mix, "-", "--csv"]
    json_lines = [options.mix, "-", "--json"]
    with tempfile.TemporaryDirectory(prefix="tintavo-mix-bench-") as directory:
        every = os.path.join(directory, "all.txt")
        few = os.path.join(directory, "few.txt")
        write_colours(every, options.colours)
        write_colours(few, 1000)

        measure(mix, every)
        measure([options.floor, "10", str(options.colours)])
        measure(json_lines, every)
        runs = {"mix": [], "floor": [], "json": []}
        for _ in range(options.runs):
            runs["mix"].append(measure(mix, every))
            runs["floor"].append(measure([options.floor, "10", str(options.colours)]))
            runs["json"].append(measure(json_lines, every))
        few_memory = memory_of_few(mix, few)
        memory = memory_of_all(mix, every)

    def median(name, index):
        return statistics.median(run[index] for run in runs[name])

    wall, cpu = median("mix", 0), median("mix", 1)
    floor_wall, floor_cpu = median("floor", 0), median("floor", 1)
    ratios = [run[0] / floor[0] for run, floor in zip(runs["mix"], runs["floor"])]
    print(
        f"{options.colours:,} colours, medians of {options.runs} runs, load average "
        f"{os.getloadavg()[0]:.1f}"
    )
    print(f"core rules alone (floor): {floor_wall:.2f} s ({floor_cpu:.2f} s CPU)")
    print(
        f"tintavo-mix - --csv: {wall:.2f} s = {wall / floor_wall:.2f} x the floor "
        f"({cpu:.2f} s CPU = {cpu / floor_cpu:.2f} x); ratio of each pair "
        f"{min(ratios):.2f} .. {max(ratios):.2f}"
    )
    json_wall, json_cpu = median("json", 0), median("json", 1)
    print(
        f"tintavo-mix - --json (JSON Lines): {json_wall:.2f} s, {options.colours / json_wall / 1e3:,.0f} "
        f"thousand colours a second against {options.colours / wall / 1e3:,.0f} for CSV: "
        f"{wall / json_wall:.2f} x the speed of CSV ({cpu / json_cpu:.2f} x in CPU time)"
    )
    print(
        f"peak resident memory: {few_memory / 1024:.1f} MiB for 1,000 colours, "
        f"{memory / 1024:.1f} MiB for {options.colours:,}"
    )
    print(
        f"targets: time <= 2 x the floor {'met' if wall / floor_wall <= 2 else 'NOT met'}, "
        f"memory flat {'met' if memory <= few_memory * 1.05 else 'NOT met'}"
    )


if __name__ == "__main__":
    main()
