"""Runs a Google Benchmark binary and hands back each benchmark's figures from its JSON
output, for the scripts that print them as ratios."""
import argparse
import json
import subprocess


def run(binary, smoke=False, repetitions=5, extra=()):
    """{benchmark name: its JSON entry}: the medians of the repetitions, or in a smoke run the
    one short repetition, whose figures only show that the benchmark runs. `extra` options
    are for the full run."""
    if smoke:
        options = ["--benchmark_repetitions=1", "--benchmark_min_time=0.01"]
    else:
        options = [
            f"--benchmark_repetitions={repetitions}",
            "--benchmark_report_aggregates_only=true",
            *extra,
        ]
    # Standard error is left to the terminal, so that a benchmark that fails says why.
    out = subprocess.run(
        [binary, "--benchmark_format=json", *options], check=True, stdout=subprocess.PIPE, text=True
    ).stdout
    kept = "iteration" if smoke else "median"
    return {
        entry["run_name"]: entry
        for entry in json.loads(out)["benchmarks"]
        if entry.get("aggregate_name", entry["run_type"]) == kept
    }


def options(description, default_binary):
    """The command line of a script that runs one benchmark binary: the binary and --smoke."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("binary", nargs="?", default=default_binary)
    parser.add_argument(
        "--smoke", action="store_true", help="one short repetition, only to show that the benchmark runs"
    )
    return parser.parse_args()
