#!/usr/bin/env python3
"""Runs zo's benchmark suite and prints throughputs, bytes per cycle and ratios.

Every ratio is the median, over the repetitions, of zo's throughput divided
by the other implementation's in the same repetition; the suite interleaves
the benchmarks at random so that a slow moment of the machine does not fall
on one side only. Above 1 means zo is faster. A chain of dependent one-cycle
adds runs in the same interleaved run and gives the core's clock, so that
throughputs also read as bytes per cycle.

On x86-64 the suite also times, over 4 KiB, a ceiling kernel for each of
strlen, strcpy and strcmp: for each byte, the least work that the routine
must do under zo's contract and nothing else. The table gives each
routine's share of its kernel's rate, measured against this core rather
than against fixed figures.

The workloads time zo's strcmp where comparisons stop early: std::sort of
the machine's word list (or the words of its licence texts) and of the
paths under /usr, and a long random stream of comparisons whose first
difference falls at a random position 0-7, each against the C library and
the plain loop. They, and strcmp at 5 bytes and against its kernel over
4 KiB, run in paired rounds: every contender once a round, back to back,
and the ratios of their times in the same round, with their quartiles.

The script reports and exits 0. With --check it also holds the results to
the performance targets of this core's kind (TARGETS: Zen 3 and Zen 5, as
measured on each; --targets names another) and exits 1, naming each one
missed: at 4 KiB, a share of the ceiling kernel's rate for strlen and
strcpy and a lower one for strcmp, whose terminator test costs half a
branch a byte more than its kernel; at 5 bytes, a bound on the C library's
time for strlen and strcpy, and for strcmp on the plain loop's (the C
library's printed for the record); a bound on the C library's time for the
word sort and the path sort. The plot is drawn only when
asked for: --plot PATH, or --plot-committed to redraw bench/throughput.svg,
the one the README shows.

Usage: bench/run-benchmarks.py [--build DIR] [--repetitions N] [--filter REGEX]
                               [--check [--targets KIND]] [--plot PATH | --plot-committed]
"""

import argparse
import collections
import datetime
import json
import pathlib
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
COMMITTED_PLOT = ROOT / "bench" / "throughput.svg"
STRING_ROUTINES = ["strlen", "strcpy", "strcmp/equal", "strcmp/differ_at_end"]
# The README's order, for the table.
ROUTINE_ORDER = STRING_ROUTINES + ["strdup", "write", "read"]
CLOCK = ("clock", "add_chain", 1000)
CEILING_LENGTH = 4096
SHORT_STRING_ROUTINES = ["strlen", "strcpy"]
# The targets of each core kind, as measured there (docs/benchmarks.md): the
# shipped routines meet them on their core, and the portable C++ zo_strcmp
# misses its share of the ceiling kernel on both.
# - ceiling: at CEILING_LENGTH, the share of its ceiling kernel's rate that
#   zo_strlen and zo_strcpy must reach;
# - strcmp_share: zo_strcmp's share, from paired rounds against its kernel;
# - short: at 5 bytes, the most of the C library's time for strlen, strcpy;
# - short_strcmp: strcmp at 5 bytes, held to the plain byte loop instead, for
#   no byte-serial routine can match a vector compare there on every core;
# - workloads: the most of the C library's time that zo may take in each.
TARGETS = {
    "Zen 3": {
        "ceiling": 0.95, "strcmp_share": 0.80, "short": 1.05, "short_strcmp": 0.90,
        "workloads": {"workload/sort_words": 1.03, "workload/sort_paths": 1.92},
    },
    "Zen 5": {
        "ceiling": 0.92, "strcmp_share": 0.80, "short": 1.10, "short_strcmp": 0.90,
        "workloads": {"workload/sort_words": 1.12, "workload/sort_paths": 2.30},
    },
}
# A core of no kind above is held to these.
DEFAULT_KIND = "Zen 5"
# The paired-round benchmarks: each reports, as counters, zo's time over each
# other contender's in the same round (median and quartiles).
WORKLOADS = [
    ("workload/sort_words", "sorting the word list"),
    ("workload/sort_paths", "sorting the paths under /usr"),
    ("workload/random_exit", "first difference at a random position 0-7"),
    ("workload/strcmp_equal_5", "strcmp of equal 5-byte strings"),
]
SHARE_WORKLOAD = "workload/strcmp_share_4096"


def parse_name(name):
    """'strcmp/zo/equal/5' -> ('strcmp/equal', 'zo', 5)."""
    parts = name.split("/")
    routine, implementation, length = parts[0], parts[1], int(parts[-1])
    if len(parts) == 4:
        routine += "/" + parts[2]
    return routine, implementation, length


def run_suite(binary, repetitions, pattern):
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        # The library's own report of the machine goes to standard error; it
        # is shown only if the run fails, so that one clock figure is printed.
        finished = subprocess.run(
            [
                str(binary),
                f"--benchmark_repetitions={repetitions}",
                # The clock runs beside whatever the filter picks.
                f"--benchmark_filter=({pattern})|^clock/|/ceiling/",
                "--benchmark_enable_random_interleaving=true",
                "--benchmark_min_time=0.05",
                f"--benchmark_out={out.name}",
                "--benchmark_out_format=json",
            ],
            stdout=subprocess.DEVNULL,
            stderr=subprocess.PIPE,
            text=True,
        )
        if finished.returncode != 0:
            sys.stderr.write(finished.stderr)
            sys.exit(f"{binary} failed with status {finished.returncode}")
        report = json.load(open(out.name))
        if report.get("context", {}).get("library_build_type") == "debug":
            print("note: the benchmark library reports that it was built as DEBUG; that is Debian's")
            print("      libbenchmark package, not zo, which the bench preset builds as Release")
        return report


def throughputs(report):
    """{(routine, implementation, length): [throughput per repetition]}."""
    runs = collections.defaultdict(dict)
    for run in report["benchmarks"]:
        if run.get("run_type") != "iteration" or run["run_name"].startswith("workload/"):
            continue
        key = parse_name(run["run_name"])
        # Bytes per second for the string routines, adds per second for the
        # clock, calls per second for write and read.
        value = run.get("bytes_per_second") or run.get("items_per_second") or 1e9 / run["real_time"]
        runs[key][run.get("repetition_index", 0)] = value
    return {key: [by_index[i] for i in sorted(by_index)] for key, by_index in runs.items()}


def median_ratio(results, routine, length, other):
    mine = results.get((routine, "zo", length))
    theirs = results.get((routine, other, length))
    if not mine or not theirs:
        return None
    return statistics.median(a / b for a, b in zip(mine, theirs))


def bytes_per_cycle(results, routine, implementation, length):
    """Median over the repetitions of throughput over the clock's rate."""
    mine = results.get((routine, implementation, length))
    clock = results.get(CLOCK)
    if not mine or not clock:
        return None
    return statistics.median(a / c for a, c in zip(mine, clock))


def ceiling_share(results, routine, length):
    """Median over the repetitions of zo's throughput over its ceiling kernel's."""
    return median_ratio(results, routine, length, "ceiling")


def workloads(report):
    """{name: counters} of the paired-round benchmarks."""
    found = {}
    for run in report["benchmarks"]:
        name = run["run_name"].split("/iterations:")[0]
        if name.startswith("workload/") and run.get("run_type") == "iteration":
            found[name] = run
    return found


def paired(counters, other):
    """(median, first quartile, third quartile) of zo's time over the other's."""
    key = f"zo/{other}"
    if key not in counters:
        return None
    return counters[key], counters[key + "_q1"], counters[key + "_q3"]


def print_workloads(found, results):
    rows = [w for w in WORKLOADS if w[0] in found]
    if not rows:
        return
    clock = statistics.median(results[CLOCK]) if results.get(CLOCK) else None
    print()
    print(f"{'workload, in paired rounds':<44}{'zo/libc time':>22}{'zo/plain time':>22}   cycles a call (zo, plain, libc)")
    for name, what in rows:
        counters = found[name]
        cells = []
        for other in ("libc", "plain"):
            ratio = paired(counters, other)
            cells.append(f"{f'{ratio[0]:.3f} [{ratio[1]:.3f}, {ratio[2]:.3f}]' if ratio else '-':>22}")
        cycles = ""
        if "calls" in counters and clock:
            cycles = "   " + ", ".join(
                f"{counters[f'{c}_ns'] * 1e-9 * clock / counters['calls']:.1f}" for c in ("zo", "plain", "libc"))
        print(f"{what:<44}{''.join(cells)}{cycles}")
    if SHARE_WORKLOAD in found:
        ratio = paired(found[SHARE_WORKLOAD], "ceiling")
        print(f"{'zo_strcmp over 4 KiB, share of its kernel':<44}{f'{1 / ratio[0]:.3f} [{1 / ratio[2]:.3f}, {1 / ratio[1]:.3f}]':>22}")
    print("(time ratios: zo's time over the other's in the same round, median [first, third quartile];")
    print(" below 1, zo is faster; the share is the kernel's time over zo's)")


def print_table(results):
    print(f"core clock by a dependent-add chain: {statistics.median(results[CLOCK]) / 1e9:.2f} GHz")
    keys = sorted(
        {(r, n) for r, i, n in results if i == "zo"},
        key=lambda key: (ROUTINE_ORDER.index(key[0]) if key[0] in ROUTINE_ORDER else len(ROUTINE_ORDER), key),
    )
    print(
        f"{'routine':<22}{'length':>9}{'zo':>16}{'zo B/c':>9}{'plain B/c':>11}{'ceiling B/c':>13}"
        f"{'of ceiling':>12}{'zo/plain':>10}{'zo/libc':>10}"
    )
    for routine, length in keys:
        zo = statistics.median(results[(routine, "zo", length)])
        is_call = routine in ("write", "read")
        rate = f"{zo / 1e6:.2f} Mcall/s" if is_call else f"{zo / 1e9:.2f} GB/s"
        cells = [f"{rate:>16}"]
        for implementation, width in (("zo", 9), ("plain", 11), ("ceiling", 13)):
            value = None if is_call else bytes_per_cycle(results, routine, implementation, length)
            cells.append(f"{value:>{width}.2f}" if value is not None else f"{'-':>{width}}")
        share = ceiling_share(results, routine, length)
        cells.append(f"{share:>12.2f}" if share is not None else f"{'-':>12}")
        for other in ("plain", "libc"):
            ratio = median_ratio(results, routine, length, other)
            cells.append(f"{ratio:>10.2f}" if ratio is not None else f"{'-':>10}")
        print(f"{routine:<22}{length:>9}{''.join(cells)}")
    print("(zo: median throughput; B/c: bytes per cycle; of ceiling: zo's throughput over its ceiling")
    print(" kernel's; ratios: zo's throughput over the other's; all medians over the repetitions)")


def core_kind():
    """Zen 3 or Zen 5, from /proc/cpuinfo's family and model; None for another core."""
    fields = {}
    try:
        for line in open("/proc/cpuinfo"):
            key, _, value = line.partition(":")
            fields.setdefault(key.strip(), value.strip())
    except OSError:
        return None
    if fields.get("vendor_id") != "AuthenticAMD":
        return None
    try:
        family, model = int(fields["cpu family"]), int(fields["model"])
    except (KeyError, ValueError):
        return None
    # Family 25 is Zen 3 and Zen 4; Zen 4's models are 0x10-0x1f, 0x60-0x7f
    # and 0xa0-0xaf.
    if family == 25 and not (0x10 <= model <= 0x1F or 0x60 <= model <= 0x7F or 0xA0 <= model <= 0xAF):
        return "Zen 3"
    if family == 26:
        return "Zen 5"
    return None


def check_targets(results, found, kind):
    """Prints each target that was measured; False when one was missed."""
    print()
    targets = TARGETS[kind]
    print(f"the targets of {kind}")
    met = True
    checked = 0
    for routine, least in ((r, targets["ceiling"]) for r in SHORT_STRING_ROUTINES):
        share = ceiling_share(results, routine, CEILING_LENGTH)
        if share is None:
            continue
        checked += 1
        ok = share >= least
        met &= ok
        print(
            f"{'met' if ok else 'MISSED':<7} {routine} at {CEILING_LENGTH}: {share:.2f} of its ceiling kernel's rate "
            f"(at least {least:.2f})"
        )
    for routine in SHORT_STRING_ROUTINES:
        ratio = median_ratio(results, routine, 5, "libc")
        if ratio is None:
            continue
        checked += 1
        ok = 1 / ratio <= targets["short"]
        met &= ok
        print(f"{'met' if ok else 'MISSED':<7} {routine} at 5: {1 / ratio:.2f} times the C library's time "
              f"(at most {targets['short']:.2f})")
    share = paired(found.get(SHARE_WORKLOAD, {}), "ceiling")
    if share:
        checked += 1
        ok = 1 / share[0] >= targets["strcmp_share"]
        met &= ok
        print(f"{'met' if ok else 'MISSED':<7} strcmp/equal at {CEILING_LENGTH}: {1 / share[0]:.2f} of its ceiling kernel's "
              f"rate, in paired rounds (at least {targets['strcmp_share']:.2f})")
    short = found.get("workload/strcmp_equal_5", {})
    plain, libc = paired(short, "plain"), paired(short, "libc")
    if plain:
        checked += 1
        ok = plain[0] <= targets["short_strcmp"]
        met &= ok
        record = f"; {libc[0]:.2f} times the C library's, for the record" if libc else ""
        print(f"{'met' if ok else 'MISSED':<7} strcmp/equal at 5: {plain[0]:.2f} times the plain loop's time "
              f"(at most {targets['short_strcmp']:.2f}){record}")
    for name, what in WORKLOADS:
        limit = targets["workloads"].get(name)
        ratio = paired(found.get(name, {}), "libc")
        if limit is None or ratio is None:
            continue
        checked += 1
        ok = ratio[0] <= limit
        met &= ok
        print(f"{'met' if ok else 'MISSED':<7} {what}: {ratio[0]:.3f} times the C library's time (at most {limit:.2f})")
    if checked == 0:
        print("no target was measured: the filter left them all out")
    return met


def describe_machine(build):
    processor = "unknown processor"
    try:
        for line in open("/proc/cpuinfo"):
            if line.startswith("model name"):
                processor = line.split(":", 1)[1].strip()
                break
    except OSError:
        pass
    compiler = "unknown compiler"
    try:
        cache = (build / "CMakeCache.txt").read_text()
        path = re.search(r"^CMAKE_CXX_COMPILER:[A-Z]+=(.*)$", cache, re.M).group(1)
        compiler = subprocess.run([path, "--version"], capture_output=True, text=True).stdout.splitlines()[0]
    except (OSError, AttributeError, IndexError):
        pass
    return f"{processor}, {compiler}, {datetime.date.today().isoformat()}"


def plot(results, svg, caption):
    if shutil.which("gnuplot") is None:
        print("\ngnuplot not found: no plot drawn (apt-get install gnuplot-nox)")
        return
    routines = [r for r in STRING_ROUTINES if any(key[0] == r for key in results)]
    if not routines:
        print("\nno string routine was measured: no plot drawn")
        return
    # One y range for every panel, so that the panels compare at a glance.
    values = [statistics.median(v) / 1e9 for (r, _, n), v in results.items() if r in routines and n > 0]
    low, high = min(values) / 1.5, max(values) * 1.5
    with tempfile.TemporaryDirectory() as work:
        work = pathlib.Path(work)
        panels = []
        for index, routine in enumerate(routines):
            lines = []
            for implementation in ("zo", "plain", "libc"):
                rows = sorted(
                    (n, statistics.median(v) / 1e9)
                    for (r, i, n), v in results.items()
                    if r == routine and i == implementation and n > 0
                )
                if not rows:
                    continue
                data = work / f"{index}-{implementation}.dat"
                data.write_text("".join(f"{n} {gbs}\n" for n, gbs in rows))
                lines.append(f"'{data}' using 1:2 with linespoints title '{implementation}'")
            panels.append(f"set title '{routine}'\nplot {', '.join(lines)}")
        columns = 2 if len(panels) > 1 else 1
        rows = (len(panels) + columns - 1) // columns
        caption = caption.replace('"', "")
        script = "\n".join(
            [
                f"set terminal svg size 960,{340 * rows + 80} dynamic font 'sans,11' background rgb 'white'",
                f"set output '{svg}'",
                "set termoption noenhanced",
                "set logscale xy",
                "set xrange [1:2e6]",
                f"set yrange [{low}:{high}]",
                "set format x '%.0s%c'",
                "set xlabel 'string length, bytes (log scale)'",
                "set ylabel 'GB/s (log scale)'",
                "set key top left",
                "set grid",
                f'set multiplot layout {rows},{columns} title "Throughput by string length\\n{caption}"',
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
    parser.add_argument("--filter", default=".", help="run only the benchmarks whose names match")
    parser.add_argument("--check", action="store_true", help="exit 1 when a performance target is missed")
    parser.add_argument("--targets", choices=sorted(TARGETS),
                        help="the core kind whose targets --check holds to (by default this core's)")
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--plot", type=pathlib.Path, help="draw the plot into this SVG file")
    where.add_argument("--plot-committed", action="store_true", help="redraw bench/throughput.svg")
    args = parser.parse_args()

    binary = args.build / "bench" / "zo_benchmark"
    if not binary.exists():
        sys.exit(f"{binary} not found: build it first with 'cmake --workflow --preset bench'")
    try:
        re.compile(args.filter)
    except re.error as error:
        sys.exit(f"--filter {args.filter!r} is not a regular expression: {error}")
    report = run_suite(binary, args.repetitions, args.filter)
    results = throughputs(report)
    found = workloads(report)
    if not found and not any(key[0] != "clock" for key in results):
        sys.exit(f"no benchmark matches --filter {args.filter!r}")
    print_table(results)
    print_workloads(found, results)
    kind = args.targets or core_kind()
    if args.check and kind is None:
        print(f"\nthis core is neither of the kinds measured ({', '.join(TARGETS)}): held to {DEFAULT_KIND}'s targets")
        kind = DEFAULT_KIND
    met = check_targets(results, found, kind) if args.check else True
    svg = COMMITTED_PLOT if args.plot_committed else args.plot
    if svg is not None:
        plot(results, svg, describe_machine(args.build))
    sys.exit(0 if met else 1)


if __name__ == "__main__":
    main()
