#!/usr/bin/env python3
"""Runs zo's benchmark suite, prints throughput ratios and draws the plot.

Every ratio is the median, over the repetitions, of zo's throughput divided
by the other implementation's in the same repetition; the suite interleaves
the benchmarks at random so that a slow moment of the machine does not fall
on one side only. Above 1 means zo is faster.

Usage: bench/run-benchmarks.py [--build DIR] [--repetitions N] [--plot FILE] [--filter REGEX]
"""

import argparse
import collections
import json
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
STRING_ROUTINES = ["strlen", "strcpy", "strcmp/equal", "strcmp/differ_at_end"]
# (routine, length, other, least ratio zo/other)
TARGETS = [
    ("strlen", 4096, "plain", 2.0),
    ("strcmp/equal", 4096, "plain", 1.8),
    ("strcpy", 4096, "plain", 1.3),
    ("strlen", 5, "libc", 1 / 1.05),
    ("strcpy", 5, "libc", 1 / 1.05),
    ("strcmp/equal", 5, "libc", 1 / 1.05),
    ("write", 1, "libc", 1 / 1.05),
    ("read", 1, "libc", 1 / 1.05),
]


def parse_name(name):
    """'strcmp/zo/equal/5' -> ('strcmp/equal', 'zo', 5)."""
    parts = name.split("/")
    routine, implementation, length = parts[0], parts[1], int(parts[-1])
    if len(parts) == 4:
        routine += "/" + parts[2]
    return routine, implementation, length


def run_suite(binary, repetitions, pattern):
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run(
            [
                str(binary),
                f"--benchmark_repetitions={repetitions}",
                f"--benchmark_filter={pattern}",
                "--benchmark_enable_random_interleaving=true",
                "--benchmark_min_time=0.05",
                f"--benchmark_out={out.name}",
                "--benchmark_out_format=json",
            ],
            check=True,
            stdout=subprocess.DEVNULL,
        )
        return json.load(open(out.name))


def throughputs(report):
    """{(routine, implementation, length): [throughput per repetition]}."""
    runs = collections.defaultdict(dict)
    for run in report["benchmarks"]:
        if run.get("run_type") != "iteration":
            continue
        key = parse_name(run["run_name"])
        # Calls per second where no bytes are counted (write, read).
        value = run.get("bytes_per_second") or 1e9 / run["real_time"]
        runs[key][run.get("repetition_index", 0)] = value
    return {key: [by_index[i] for i in sorted(by_index)] for key, by_index in runs.items()}


def median_ratio(results, routine, length, other):
    mine = results.get((routine, "zo", length))
    theirs = results.get((routine, other, length))
    if not mine or not theirs:
        return None
    return statistics.median(a / b for a, b in zip(mine, theirs))


def print_table(results):
    keys = sorted({(r, n) for r, _, n in results}, key=lambda k: (k[0], k[1]))
    print(f"{'routine':<22}{'length':>9}{'zo':>16}{'zo/plain':>10}{'zo/libc':>10}")
    for routine, length in keys:
        zo = statistics.median(results[(routine, "zo", length)])
        unit = "GB/s" if routine not in ("write", "read") else "Mcall/s"
        zo_text = f"{zo / 1e9:.2f}" if unit == "GB/s" else f"{zo / 1e6:.2f}"
        cells = []
        for other in ("plain", "libc"):
            ratio = median_ratio(results, routine, length, other)
            cells.append(f"{ratio:>10.2f}" if ratio is not None else f"{'-':>10}")
        print(f"{routine:<22}{length:>9}{zo_text + ' ' + unit:>16}{''.join(cells)}")
    print("(zo: median throughput; ratios: zo's throughput over the other's, median of the repetitions)")


def print_targets(results):
    print()
    met = True
    for routine, length, other, least in TARGETS:
        ratio = median_ratio(results, routine, length, other)
        if ratio is None:
            continue
        ok = ratio >= least
        met &= ok
        print(f"{'met' if ok else 'MISSED':<7} {routine} at {length}: zo/{other} {ratio:.2f} (at least {least:.2f})")
    return met


def plot(results, svg):
    if shutil.which("gnuplot") is None:
        print(f"\ngnuplot not found: {svg} left as it was (apt-get install gnuplot-nox)")
        return
    with tempfile.TemporaryDirectory() as work:
        work = pathlib.Path(work)
        panels = []
        for index, routine in enumerate(STRING_ROUTINES):
            lines = []
            for implementation in ("zo", "plain", "libc"):
                data = work / f"{index}-{implementation}.dat"
                rows = sorted(
                    (n, statistics.median(v) / 1e9)
                    for (r, i, n), v in results.items()
                    if r == routine and i == implementation and n > 0
                )
                data.write_text("".join(f"{n} {gbs}\n" for n, gbs in rows))
                lines.append(f"'{data}' using 1:2 with linespoints title '{implementation}'")
            panels.append(f"set title '{routine}'\nplot {', '.join(lines)}")
        script = "\n".join(
            [
                f"set terminal svg size 960,720 dynamic font 'sans,11'",
                f"set output '{svg}'",
                "set termoption noenhanced",
                "set logscale xy",
                "set xrange [1:2e6]",
                "set format x '%.0s%c'",
                "set xlabel 'length (bytes)'",
                "set ylabel 'GB/s'",
                "set key top left",
                "set grid",
                "set multiplot layout 2,2 title 'Throughput by string length'",
                *panels,
                "unset multiplot",
            ]
        )
        subprocess.run(["gnuplot"], input=script, text=True, check=True)
    print(f"\nplot: {svg}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=ROOT / "build" / "bench", type=pathlib.Path)
    parser.add_argument("--repetitions", default=9, type=int)
    parser.add_argument("--plot", default=ROOT / "bench" / "throughput.svg", type=pathlib.Path)
    parser.add_argument("--filter", default=".", help="run only the benchmarks whose names match")
    args = parser.parse_args()

    binary = args.build / "bench" / "zo_benchmark"
    if not binary.exists():
        sys.exit(f"{binary} not found: build it first with 'cmake --workflow --preset bench'")
    results = throughputs(run_suite(binary, args.repetitions, args.filter))
    print_table(results)
    met = print_targets(results)
    plot(results, args.plot)
    sys.exit(0 if met else 1)


if __name__ == "__main__":
    main()
