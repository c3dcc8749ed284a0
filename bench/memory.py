#!/usr/bin/env python3
"""Peak memory against the size of the input.

  memory.py BIN DIR [MB...]

For each shape, seed and size (MB, default 1 4 16), writes a text into DIR
and runs BIN on it in each output form, reading the peak resident set of
that process alone (GNU time's %M; the Debian package time); the same forms
on an empty text give the floor.  Prints, per shape, form and size, the peak, the
peak over the input and the peak beyond the floor over the input, and
fails when a shape's peak goes past 4 times its input at the largest
size.  Every shape is bounded.  Shapes:

  lines     a text of many short lines, half of them rejected
  newlines  line ends only, between a premise and its use
  random    random bytes (most of them not UTF-8)
  comments  a valid text of long comment lines with control characters
  parens    nested parentheses, 8 million levels deep at 16 MB
"""
import os
import random
import subprocess
import sys

FORMS = {"listing": [], "errors": ["-e"], "json": ["--format=json"], "sarif": ["--format=sarif"]}


def text(shape, size, seed):
    rng = random.Random(seed)
    if shape == "lines":
        head = "environ\n  A1: P[]\nbegin\n"
        n = size // 12
        return (head + "".join("  Q[] by A1;\n" if rng.random() < 0.5 else "  P[] by A1;\n"
                               for _ in range(n))).encode()
    if shape == "newlines":
        return b"environ\n  A1: P[]\nbegin\n" + b"\n" * size + b"  P[] by A1\n"
    if shape == "random":
        return rng.randbytes(size)
    if shape == "comments":
        line = bytes(rng.choice(b"abc \t\x01\x1b\"\\") for _ in range(79)) + b"\n"
        return b"environ\n  A1: P[]\nbegin\n" + b"== " + (b"== ".join([line] * (size // 83))) + b"  P[] by A1\n"
    if shape == "parens":
        n = size // 2
        return b"environ\n  A1: " + b"(" * n + b"P[]" + b")" * n + b"\nbegin\n  P[] by A1\n"
    raise ValueError(shape)


def peak(binary, args, path):
    """The peak resident set in kB of BIN ARGS PATH alone."""
    # measured by time(1), a small process of its own: a child forked from
    # this interpreter would count the interpreter's pages in its high-water
    # mark, which exec does not reset
    run = subprocess.run(["/usr/bin/time", "-f", "%M", binary, *args, path], stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE)
    return int(run.stderr.split()[-1])


def main():
    binary, d = sys.argv[1], sys.argv[2]
    sizes = [int(x) for x in sys.argv[3:]] or [1, 4, 16]
    os.makedirs(d, exist_ok=True)
    empty = os.path.join(d, "empty.txt")
    open(empty, "wb").write(b"environ\nbegin\n")
    floor = {form: peak(binary, args, empty) for form, args in FORMS.items()}
    print("floor (an empty text): " + ", ".join(f"{f} {kb} kB" for f, kb in floor.items()))
    print(f"{'shape':9} {'form':8} {'MB':>4} {'seed':>4} {'peak MB':>8} {'x input':>8} {'beyond floor':>12}")
    worst = {}
    for shape in ("lines", "newlines", "random", "comments", "parens"):
        for mb in sizes:
            for seed in (1, 2):
                path = os.path.join(d, f"{shape}-{mb}-{seed}.txt")
                data = text(shape, mb << 20, seed)
                open(path, "wb").write(data)
                for form, args in FORMS.items():
                    kb = peak(binary, args, path)
                    ratio = kb * 1024 / len(data)
                    beyond = (kb - floor[form]) * 1024 / len(data)
                    print(f"{shape:9} {form:8} {mb:4} {seed:4} {kb / 1024:8.1f} {ratio:8.2f} {beyond:12.2f}")
                    if mb == sizes[-1]:
                        worst[(shape, form)] = max(worst.get((shape, form), 0), ratio)
                os.remove(path)
    over = [(k, r) for k, r in worst.items() if r > 4]
    for (shape, form), r in over:
        print(f"over the bound: {shape} in {form}, {r:.2f} times the input")
    return 1 if over else 0


if __name__ == "__main__":
    sys.exit(main())
