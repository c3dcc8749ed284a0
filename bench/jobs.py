#!/usr/bin/env python3
"""-j on many texts: the rate of N workers against one, side by side.

jobs.py --bin BIN --base BASE --dir DIR [--files 10000] [--runs 3] [--max-jobs 4]

Texts (written once into DIR):
- library: FILES texts of the held-out library's size and shape (bench/gen.py's
  fitted library, drawn with SEEDS seeds, none of them a case file's seed),
- mixed: FILES texts cycling through every bench shape (library, heavy,
  adversarial, case splits, blind, equality) at their own sizes,
- small: 1,000 texts of the examples' sizes.

Reports, each a median over RUNS rounds in which every command runs once,
in turn:
- for library and mixed, texts per second of one run of BIN over all of
  them with -j 1 and with -j N for N = 2 .. MAX_JOBS (at most the
  processors), the ratio to -j 1 and the target 0.8 x N;
- for small, one run of BIN over the 1,000 texts, the same with BASE (the
  build before -j), and 1,000 separate runs of BIN, one text each.
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import gen  # noqa: E402

ap = argparse.ArgumentParser()
ap.add_argument("--bin", required=True)
ap.add_argument("--base", required=True)
ap.add_argument("--dir", required=True)
ap.add_argument("--files", type=int, default=10000)
ap.add_argument("--runs", type=int, default=3)
ap.add_argument("--max-jobs", type=int, default=4)
ap.add_argument("--seeds", type=int, default=6)
a = ap.parse_args()
root = os.path.dirname(here)


def write_set(name, sources):
    d = os.path.join(a.dir, name)
    os.makedirs(d, exist_ok=True)
    stamp = os.path.join(d, ".made")
    want = f"{len(sources)} {a.files if name != 'small' else 1000}"
    if os.path.exists(stamp) and open(stamp).read() == want:
        return sorted(os.path.join(d, f) for f in os.listdir(d) if f.endswith(".quor"))
    for f in os.listdir(d):
        os.remove(os.path.join(d, f))
    n = a.files if name != "small" else 1000
    files = []
    for i in range(n):
        p = os.path.join(d, f"t{i:05d}.quor")
        with open(p, "w") as f:
            f.write(sources[i % len(sources)])
        files.append(p)
    open(stamp, "w").write(want)
    return files


print("bench/jobs: generating the texts ...", file=sys.stderr)
# seeds far from the case files' (1) and the held-out text's (11)
library = [gen.fitted_library(seed=101 + s).source() for s in range(a.seeds)]
shapes = [library[0]] + [gen.KINDS[k]().source() for k in ("heavy", "adversarial", "cases", "blind", "equality")]
examples = [open(os.path.join(root, "examples", f)).read()
            for f in sorted(os.listdir(os.path.join(root, "examples"))) if f.endswith(".quor")]
sets = {"library": write_set("library", library), "mixed": write_set("mixed", shapes),
        "small": write_set("small", examples)}


def wall(cmd):
    t = time.perf_counter()
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - t


def separate(bin, files):
    t = time.perf_counter()
    for f in files:
        subprocess.run([bin, f], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - t


cpus = len(os.sched_getaffinity(0))
top = max(1, min(a.max_jobs, cpus))
print(f"bench/jobs: {cpus} processors seen, up to -j {top}; {a.runs} rounds, medians; "
      f"whole-process wall times", flush=True)
status = 0
for name in ("library", "mixed"):
    files = sets[name]
    size = sum(os.path.getsize(f) for f in files) / len(files)
    times = {n: [] for n in range(1, top + 1)}
    for _ in range(a.runs):
        for n in times:
            times[n].append(wall([a.bin, "-j", str(n)] + files))
    one = len(files) / statistics.median(times[1])
    print(f"\n{name}: {len(files)} texts, {size / 1024:.1f} KB each on average")
    print(f"  {'-j':>3} {'texts/s':>10} {'x -j 1':>8} {'target':>8}")
    for n, ts in times.items():
        rate = len(files) / statistics.median(ts)
        ok = rate >= 0.8 * n * one
        status |= not ok
        print(f"  {n:>3} {rate:>10.0f} {rate / one:>8.2f} {0.8 * n:>8.2f}  {'ok' if ok else 'BELOW'}")

files = sets["small"]
one_run, base_run, sep = [], [], []
for _ in range(a.runs):
    one_run.append(wall([a.bin] + files))
    base_run.append(wall([a.base] + files))
    sep.append(separate(a.bin, files))
m1, mb, ms = statistics.median(one_run), statistics.median(base_run), statistics.median(sep)
print(f"\nsmall: {len(files)} texts of the examples' sizes")
print(f"  one run, this build:         {m1 * 1000:8.1f} ms")
print(f"  one run, the build before -j: {mb * 1000:7.1f} ms   (this one / that one: {m1 / mb:.2f})")
print(f"  {len(files)} separate runs:          {ms * 1000:8.1f} ms   (separate / one run: {ms / m1:.1f}x)")
sys.exit(status)
