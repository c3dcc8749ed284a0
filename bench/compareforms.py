#!/usr/bin/env python3
"""The other outputs of two builds compared, for bench/compare.sh.

  python3 bench/compareforms.py OLD NEW WORKDIR FILE...

Each FILE, and a variant of each with a statement broken (a token taken
out, or "and" put in, at a place drawn from the file's name), is checked by
both binaries in every format but the listing (--errors with and without
--explain, JSON, SARIF); the outputs must be byte for byte the same.  With
--keep-going, NEW's JSON must give every file the listing and the status
that OLD's listing run gives it.  Prints what differs and the counts.
"""

import json
import os
import random
import subprocess
import sys


def broken(text, seed):
    """The text with one statement broken, as a half-typed line is."""
    rng = random.Random(seed)
    words = text.split(" ")
    if len(words) < 3:
        return text + " and"
    k = rng.randrange(1, len(words))
    if rng.random() < 0.5:
        del words[k]
    else:
        words.insert(k, rng.choice(["and", "(", "by", ";", "end", "proof"]))
    return " ".join(words)


def run(binary, args, files):
    p = subprocess.run([binary] + args + files, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return p.returncode, p.stdout


def listing(binary, f):
    with open(f, "rb") as inp:
        p = subprocess.run([binary], stdin=inp, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return p.returncode, p.stdout.decode("utf-8", "replace")


def main():
    old, new, work = sys.argv[1:4]
    files = sys.argv[4:]
    variants = []
    os.makedirs(os.path.join(work, "broken"), exist_ok=True)
    files = [f for f in files if os.path.isfile(f)]
    for i, f in enumerate(files):
        with open(f, "rb") as inp:
            text = inp.read().decode("latin-1")
        v = os.path.join(work, "broken", "b%05d.in" % i)
        with open(v, "wb") as out:
            out.write(broken(text, f).encode("latin-1"))
        variants.append(v)
    bad = 0
    every = files + variants
    for args in (["-e"], ["-e", "--explain"], ["-f", "json"], ["-f", "sarif"]):
        for at in range(0, len(every), 500):
            part = every[at:at + 500]
            if run(old, args, part) != run(new, args, part):
                print("differs: %s over files %d.." % (" ".join(args), at))
                bad += 1
    # the tolerant form's listing and status, file by file
    went = 0
    for at in range(0, len(every), 500):
        part = every[at:at + 500]
        _, out = run(new, ["--keep-going", "-f", "json"], part)
        doc = json.loads(out.decode("utf-8", "replace"))
        for f, entry in zip(part, doc["files"]):
            status, text = listing(old, f)
            if entry["status"] != status or entry["listing"] != text:
                print("--keep-going differs: %s" % f)
                bad += 1
            if any(d.get("number") == 0 for d in entry["diagnostics"]):
                went += 1
    print("%d inputs in every format, %d of them with a syntax error, %d differ"
          % (len(every), went, bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
