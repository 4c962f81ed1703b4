#!/usr/bin/env python3
"""Side-by-side timings of velmorant-cli, as ratios measured in one run.

    bench.py CLI SAMPLES_DIR BIG_IMAGE BLOCK_FILE DEMO [--rounds N]

Every round runs each command once, in a fixed order, so that a machine
that is busy or changes speed weighs on all of them alike; the medians over
the rounds are compared. Wall time is what a user waits; CPU time (user +
system, from wait4) is printed beside it because it is steadier on a busy
machine. Peak memory is the largest resident set of the command (GNU time).

1. Open a 64 MiB image: the extra cost of `info` on the image over `info`
   on its 64 KiB block alone, against the extra cost of `cat` on the same
   two files; and the peak memory against the image's size + 40 MiB.
2. Batches: `info --json` and `verify` over 100 sample images in one run,
   against the plain Python script doing the same work (--info, --verify).
3. One file: `info FILE` against `--version`. Each takes a few
   milliseconds, so that a single slow run among 15 moves the median:
   they are measured again in 10 alternating pairs per round, and the
   ratio is taken from those.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def run(command):
    """Wall seconds and CPU seconds of one run."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) not in (0, 1):
        sys.exit("failed: " + " ".join(command))
    return wall, usage.ru_utime + usage.ru_stime


def peak_kib(command):
    """Peak resident set of one run, by GNU time: a child's own figure from
    wait4 would start from the size of this script, which forked it."""
    result = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True)
    return int(result.stderr.split()[-1])


def measure(commands, rounds):
    results = {name: [] for name in commands}
    for name, command in commands.items():  # warm the page cache and the loader
        run(command)
    for _ in range(rounds):
        for name, command in commands.items():
            results[name].append(run(command))
    return {name: (statistics.median(r[0] for r in runs), statistics.median(r[1] for r in runs),
                   peak_kib(commands[name])) for name, runs in results.items()}


def measure_pairs(first, second, pairs):
    """Medians of `pairs` runs of each of two short commands, alternating."""
    runs = ([], [])
    for _ in range(pairs):
        runs[0].append(run(first))
        runs[1].append(run(second))
    return [(statistics.median(r[0] for r in each), statistics.median(r[1] for r in each)) for each in runs]


def without_display(facts):
    """The facts without the display colours, which the script computes in
    double precision and the tool in 80 bits: they may differ in the last bit."""
    if facts.get("palette"):
        facts = dict(facts, palette={k: v for k, v in facts["palette"].items() if k != "display"})
    return facts


def check_same_work(cli, python, samples):
    """Both sides of comparison 2 must give the same facts, or the ratio
    compares different work."""
    ours = subprocess.run([cli, "info", "--json"] + samples, capture_output=True, text=True).stdout
    theirs = subprocess.run(python + ["--info"] + samples, capture_output=True, text=True).stdout
    for a, b in zip(ours.splitlines(), theirs.splitlines(), strict=True):
        if without_display(json.loads(a)) != without_display(json.loads(b)):
            sys.exit("info --json and the Python script disagree on " + json.loads(a)["file"])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("samples")
    parser.add_argument("big")
    parser.add_argument("block")
    parser.add_argument("demo")
    parser.add_argument("--rounds", type=int, default=15)
    args = parser.parse_args()

    samples = sorted(os.path.join(args.samples, f) for f in os.listdir(args.samples) if f.endswith(".bin"))
    python = [sys.executable, os.path.join(HERE, "velmorant_check.py")]
    cli = args.cli
    commands = {
        "cat image": ["cat", args.big],
        "cat block": ["cat", args.block],
        "info image": [cli, "info", args.big],
        "info block": [cli, "info", args.block],
        "--version": [cli, "--version"],
        "info demo": [cli, "info", args.demo],
        "info --json, 100 files": [cli, "info", "--json"] + samples,
        "python --info, 100 files": python + ["--info"] + samples,
        "verify, 100 files": [cli, "verify"] + samples,
        "python --verify, 100 files": python + ["--verify"] + samples,
    }
    check_same_work(cli, python, samples)
    load = os.getloadavg()
    m = measure(commands, args.rounds)
    version, demo = measure_pairs(commands["--version"], commands["info demo"], 10 * args.rounds)

    print(f"{args.rounds} rounds; load average at the start {load[0]:.2f} on {os.cpu_count()} cores")
    print(f"{'command':32} {'wall ms':>9} {'cpu ms':>9} {'peak MiB':>9}")
    for name, (wall, cpu, peak) in m.items():
        print(f"{name:32} {wall * 1e3:9.1f} {cpu * 1e3:9.1f} {peak / 1024:9.1f}")
    print()

    def extra(a, b, i):
        return m[a][i] - m[b][i]

    image_mib = os.path.getsize(args.big) / 2**20
    for i, kind in ((0, "wall"), (1, "cpu")):
        ours, cats = extra("info image", "info block", i), extra("cat image", "cat block", i)
        print(f"1. {kind}: info's extra cost for the {image_mib:.0f} MiB image {ours * 1e3:.1f} ms, "
              f"cat's {cats * 1e3:.1f} ms: {ours / cats:.2f} times (goal: at most 1.5)")
    print(f"1. peak memory of info on the image {m['info image'][2] / 1024:.1f} MiB "
          f"(goal: at most {image_mib + 40:.0f} MiB)")
    for i, kind in ((0, "wall"), (1, "cpu")):
        for ours, theirs in (("info --json, 100 files", "python --info, 100 files"),
                             ("verify, 100 files", "python --verify, 100 files")):
            print(f"2. {kind}: {theirs} / {ours}: {m[theirs][i] / m[ours][i]:.1f} times faster (goal: at least 10)")
    for i, kind in ((0, "wall"), (1, "cpu")):
        print(f"3. {kind}: info demo / --version, {10 * args.rounds} alternating pairs: {demo[i] * 1e3:.1f} ms / "
              f"{version[i] * 1e3:.1f} ms = {demo[i] / version[i]:.2f} (goal: at most 1.5)")


if __name__ == "__main__":
    main()
