#!/usr/bin/env python3
"""Running out of memory anywhere in a whole run of the command line.

  failalloc.py BIN SHIM TEXT

With the SHIM preloaded, the first, the second, ... allocation of the
process fails, one per run, up to the number a run makes.  Every run must
either give exactly the output and status of an undisturbed run (the
allocation was not needed, as when standard output goes unbuffered), or end
with status 3 and "memory exhausted" on standard error: never a crash, never
another verdict, never a message about the user's text.

The same count shows how the parse stacks grow: twice the nesting of
parentheses may cost only a few more allocations (the stacks double), not
twice as many (a copy on every fixed step is quadratic in time where realloc
copies, as under the sanitizers).
"""
import os
import subprocess
import sys
import tempfile


def main():
    binary, shim, text = sys.argv[1:4]
    modes = [[], ["--errors"], ["--format=json"], ["--format=sarif"]]
    failures = []
    total = 0
    for args in modes:
        with tempfile.NamedTemporaryFile() as countfile:
            env = dict(os.environ, LD_PRELOAD=shim, QUOR_FAILALLOC="0", QUOR_ALLOCCOUNT=countfile.name)
            with open(text, "rb") as f:
                base = subprocess.run([binary, *args], stdin=f, capture_output=True, env=env)
            count = int(open(countfile.name).read())
        if count < 10:
            failures.append(f"{args}: only {count} allocations counted: is the shim preloaded?")
        for n in range(1, count + 1):
            env = dict(os.environ, LD_PRELOAD=shim, QUOR_FAILALLOC=str(n))
            with open(text, "rb") as f:
                run = subprocess.run([binary, *args], stdin=f, capture_output=True, env=env)
            total += 1
            same = run.returncode == base.returncode and run.stdout == base.stdout and run.stderr == base.stderr
            nomem = run.returncode == 3 and b"memory exhausted" in run.stderr
            if not (same or nomem):
                failures.append(f"{args}, allocation {n} failing: exit {run.returncode}, "
                                f"stderr {run.stderr[:200]!r}, stdout {run.stdout[-80:]!r}")
    counts = []
    for depth in (50000, 100000):
        with tempfile.TemporaryDirectory() as d:
            nested = os.path.join(d, "nested.txt")
            with open(nested, "w") as f:
                f.write("environ\n  A1: " + "(" * depth + "P[]" + ")" * depth + "\nbegin\n  P[] by A1\n")
            countfile = os.path.join(d, "count")
            env = dict(os.environ, LD_PRELOAD=shim, QUOR_FAILALLOC="0", QUOR_ALLOCCOUNT=countfile)
            run = subprocess.run([binary, nested], capture_output=True, env=env)
            if run.returncode != 0:
                failures.append(f"nesting {depth}: exit {run.returncode}")
            counts.append(int(open(countfile).read()))
    if counts[1] - counts[0] > 16:
        failures.append(f"the parse stacks: {counts[0]} allocations at nesting 50000, {counts[1]} at 100000")

    for f in failures[:20]:
        print(f)
    print(f"{total} runs, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
