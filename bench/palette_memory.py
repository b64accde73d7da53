#!/usr/bin/env python3
"""Peak resident memory of `tintavo-mix --csv FILE` (the output to /dev/null) on palette files
of 1,000, 10,000 and 100,000 colours in each format, written by `bench_palettefiles --write`:
a format read as a stream keeps the same memory however many colours its file holds. The
figure is GNU time's maximum resident set: time starts the program from its own small
process, so the figure is the program's (a child of this script would also count the memory
of the Python it was forked from).

Where a format cannot hold 100,000 colours, its largest file is smaller: a Krita palette of
90,000 (100,000 as Krita writes them unpack to 18 MB, beyond the 16 MiB a container may
hold), Photoshop swatches of 65,535 (their count has 16 bits), and an Adobe colour table
always holds 256.

    bench/palette_memory.py --mix build/default/cli/tintavo-mix \\
        --write build/default/bench/bench_palettefiles [--smoke]
"""
import argparse
import os
import subprocess
import sys
import tempfile

# format: (file name as bench_palettefiles writes it, the largest count it is measured at)
FORMATS = {
    "GIMP palette": ("palette.gpl", 100000),
    "rgb.txt": ("rgb.txt", 100000),
    "Paint.NET": ("paint.txt", 100000),
    "ASE": ("swatches.ase", 100000),
    "ACO": ("swatches.aco", 65535),
    "ACT": ("table.act", 256),
    "LibreOffice .soc": ("palette.soc", 100000),
    "Krita .kpl": ("palette.kpl", 90000),
    "Procreate .swatches": ("palette.swatches", 100000),
}


def peak_kib(mix, path, piped=False):
    """GNU time's maximum resident set of `tintavo-mix --csv path`, in KiB; with `piped`, the
    file comes down a pipe to `tintavo-mix --csv -`."""
    with tempfile.NamedTemporaryFile(mode="r") as report, open(os.devnull, "wb") as null:
        command = ["/usr/bin/time", "-f", "%M", "-o", report.name, mix, "--csv", "-" if piped else path]
        if piped:
            with open(path, "rb") as palette:
                data = palette.read()
            result = subprocess.run(command, input=data, stdout=null, stderr=subprocess.PIPE)
        else:
            result = subprocess.run(command, stdout=null, stderr=subprocess.PIPE)
        if result.returncode != 0:
            raise SystemExit(f"tintavo-mix failed on {path}: {result.stderr.decode().strip()}")
        return int(report.read().split()[-1])


def mib(kib):
    return f"{kib / 1024:.1f} MiB"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--mix", required=True, help="the tintavo-mix to measure")
    parser.add_argument("--write", required=True, help="bench_palettefiles, which writes the files")
    parser.add_argument("--smoke", action="store_true", help="1,000 and 10,000 colours only")
    arguments = parser.parse_args()
    if not os.access("/usr/bin/time", os.X_OK):
        raise SystemExit("GNU time (/usr/bin/time, Debian's time package) is needed")

    counts = [1000, 10000]
    if not arguments.smoke:
        counts += sorted({most for _, most in FORMATS.values() if most > 10000})
    with tempfile.TemporaryDirectory(prefix="tintavo-palette-memory-") as directory:
        subprocess.run([arguments.write, "--write", directory, *map(str, counts)], check=True)
        print(f"{'format':<22}{'1,000':>10}{'10,000':>10}{'largest':>21}   growth from 1,000")
        for name, (file, most) in FORMATS.items():
            sizes = [1000, 10000] + ([] if arguments.smoke or most <= 10000 else [most])
            peaks = [peak_kib(arguments.mix, os.path.join(directory, f"{size}-{file}")) for size in sizes]
            last = f"{mib(peaks[-1])} ({sizes[-1]:,})" if len(peaks) > 2 else "–"
            print(
                f"{name:<22}{mib(peaks[0]):>10}{mib(peaks[1]):>10}{last:>21}"
                f"   {(peaks[-1] - peaks[0]) / 1024:+.1f} MiB"
            )
        # A ZIP down a pipe is read from a temporary copy, an XML file as it comes.
        print("the same, down a pipe to tintavo-mix --csv -:")
        for name, (file, most) in FORMATS.items():
            if not file.startswith("palette.") or file == "palette.gpl":
                continue
            size = 10000 if arguments.smoke else most
            peaks = [
                peak_kib(arguments.mix, os.path.join(directory, f"{n}-{file}"), True) for n in (1000, size)
            ]
            print(
                f"{name:<22}{mib(peaks[0]):>10}{'':>10}{f'{mib(peaks[1])} ({size:,})':>21}"
                f"   {(peaks[1] - peaks[0]) / 1024:+.1f} MiB"
            )
    return 0


if __name__ == "__main__":
    sys.exit(main())
