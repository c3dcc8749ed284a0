#!/usr/bin/env python3
"""-j: the FILEs checked by worker processes.

jobs.py BIN CASES EXAMPLES [--no-memory-limit]

- In every output form, with 2, 3 and all processors' workers, a run gives
  byte for byte the standard output, standard error and status of one
  worker, over every case file and example, with a missing FILE, a
  directory and standard input among them.
- A worker killed while it checks a file costs that file alone: it is named
  on standard error with the signal, the other files' output is that of a
  run without it, and the status is 3; in JSON the file is "unfinished".
- A worker out of memory outside a check (a FILE too big to read under a
  memory limit) likewise, and the files after it are checked (not under
  the sanitizers, whose shadow memory no limit leaves room for).
- The progress line: on a terminal (a pseudo-terminal here), N/M texts and
  how many with errors, erased before the run ends; never in a pipe.
- A bad -j is a command-line error.
"""
import os
import pathlib
import pty
import re
import resource
import select
import signal
import subprocess
import sys
import tempfile
import threading
import time

BIN, CASES, EXAMPLES = sys.argv[1], pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
LIMITS = "--no-memory-limit" not in sys.argv[4:]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def run(args, stdin=b"", **kw):
    p = subprocess.run([BIN] + args, input=stdin, capture_output=True, **kw)
    return p.stdout, p.stderr, p.returncode


texts = sorted(str(p) for p in CASES.glob("*/*.in")) + sorted(str(p) for p in EXAMPLES.glob("*.quor"))
with tempfile.TemporaryDirectory() as d:
    d = pathlib.Path(d)
    stdin = (EXAMPLES / "mistakes.quor").read_bytes()

    # 1. the same run with one worker and with several, in every form
    files = texts[:40] + [str(d / "missing.quor"), "-", str(d)] + texts[40:]
    for form in (["-f", "listing"], ["-e"], ["-e", "--no-explain"], ["-f", "json"], ["-f", "sarif"],
                 ["-e", "--warnings=error"]):
        one = run(form + ["-j", "1"] + files, stdin)
        check(one[2] == 2 and one[0], f"{form}: the run with one worker gives output and status 2")
        for j in ("2", "3", "0"):
            many = run(form + ["-j", j] + files, stdin)
            for k, what in enumerate(("standard output", "standard error", "status")):
                check(many[k] == one[k], f"{form} -j {j}: {what} differs from -j 1")

    # a FIFO among the FILEs: the test decides when its text comes
    fifo = d / "slow.quor"
    os.mkfifo(fifo)
    text = (EXAMPLES / "proofs.quor").read_bytes()
    rest = [t for t in texts if "/cases/" in t][:60]
    others = rest[:30] + rest[30:]

    def children(pid):
        kids = []
        for t in pathlib.Path(f"/proc/{pid}/task").iterdir():
            kids += [int(c) for c in (t / "children").read_text().split()]
        return kids

    def holder(pid):
        # the worker that has the FIFO open
        for c in children(pid):
            try:
                for fd in pathlib.Path(f"/proc/{c}/fd").iterdir():
                    if os.readlink(fd) == str(fifo):
                        return c
            except OSError:
                pass
        return None

    # 2. a worker killed while it reads the FIFO's text
    for form in (["-f", "listing"], ["-f", "json"]):
        files = rest[:30] + [str(fifo)] + rest[30:]
        p = subprocess.Popen([BIN, "-j", "3"] + form + files, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        got = {}
        readers = [threading.Thread(target=lambda k, f: got.__setitem__(k, f.read()), args=(k, f))
                   for k, f in (("out", p.stdout), ("err", p.stderr))]
        for t in readers:
            t.start()
        w = os.open(fifo, os.O_WRONLY)
        os.write(w, text[:100])  # a part: the worker waits for the rest
        victim = None
        for _ in range(500):
            victim = holder(p.pid)
            if victim:
                break
            time.sleep(0.01)
        check(victim is not None, f"{form}: a worker holds the FIFO")
        if victim:
            os.kill(victim, signal.SIGKILL)
        time.sleep(0.1)
        os.close(w)
        rc = p.wait(timeout=60)
        for t in readers:
            t.join()
        want = run(form + rest)
        check(rc == 3, f"{form}: a killed worker makes the status 3 (got {rc})")
        err = got["err"].decode()
        check(f"quorliand: {fifo}: the worker checking it was killed by signal 9" in err,
              f"{form}: the killed worker's file is named with its signal: {err!r}")
        if form[1] == "listing":
            check(got["out"] == want[0], "listing: the other files' output is as without the killed one")
        else:
            import json
            doc = json.loads(got["out"])
            entry = [f for f in doc["files"] if f["file"] == str(fifo)]
            check(len(entry) == 1 and entry[0]["verdict"] == "unfinished" and "signal 9" in entry[0]["fault"],
                  "json: the killed worker's file is unfinished, the fault says why")
            rest_doc = json.loads(want[0])
            check([f for f in doc["files"] if f["file"] != str(fifo)] == rest_doc["files"],
                  "json: the other files are as without the killed one")
            check(doc["status"] == 3, "json: the document's status is 3")

    # 3. a worker out of memory: a FILE too big to read under the limit
    big = d / "big.quor"
    files = []
    with open(big, "wb") as f:
        f.truncate(200 << 20)
    limit = lambda: resource.setrlimit(resource.RLIMIT_AS, (120 << 20, 120 << 20))
    if LIMITS:
        files = rest[:5] + [str(big)] + rest[5:10]
        out, err, rc = run(["-j", "2"] + files, preexec_fn=limit)
        check(rc == 3, f"out of memory in a worker: status 3 (got {rc})")
        check(re.search(rf"quorliand: {re.escape(str(big))}: .*memory", err.decode()) is not None,
              f"out of memory in a worker: the file is named: {err!r}")
        check(out == run(rest[:10])[0], "out of memory in a worker: the other files are checked")

    # 4. the progress line: drawn on a terminal once the run has taken half
    # a second (the FIFO holds it up), erased at the end; never in a pipe
    files = rest[:30] + [str(fifo)] + rest[30:]
    for j in ("1", "2"):
        master, slave = pty.openpty()
        p = subprocess.Popen([BIN, "-j", j] + files, stdout=subprocess.PIPE, stderr=slave)
        os.close(slave)
        out = []
        reader = threading.Thread(target=lambda: out.append(p.stdout.read()))
        reader.start()
        w = os.open(fifo, os.O_WRONLY)
        time.sleep(0.8)
        os.write(w, text)
        os.close(w)
        term = b""
        while True:
            r, _, _ = select.select([master], [], [], 30)
            if not r:
                break
            try:
                chunk = os.read(master, 4096)
            except OSError:
                break
            if not chunk:
                break
            term += chunk
        rc = p.wait(timeout=60)
        reader.join()
        os.close(master)
        n = len(files)
        lines = re.findall(rb"\r\x1b\[K(\d+)/(\d+) texts, (\d+) with errors", term)
        check(lines and all(int(b) == n for _, b, _ in lines) and int(lines[-1][0]) > 30,
              f"-j {j}: the progress line on a terminal: {term[:200]!r}")
        last = term.rfind(b" with errors")
        check(last >= 0 and term[last:].find(b"\r\x1b[K") > 0,
              f"-j {j}: the progress line is erased at the end: {term[-120:]!r}")
        check(out[0] == run(files[:30] + [str(EXAMPLES / "proofs.quor")] + files[31:])[0]
              .replace(str(EXAMPLES / "proofs.quor").encode(), str(fifo).encode()),
              f"-j {j}: the output with the progress line is the output without it")
    check(b"texts" not in run(["-j", "2"] + rest)[1], "no progress line in a pipe")

# 5. a bad -j
for bad in ("x", "-1", "", "99999999999999999999", "2x"):
    out, err, rc = run(["-j", bad, str(EXAMPLES / "proofs.quor")])
    check(rc == 2 and b"jobs" in err and not out, f"-j {bad!r} is a command-line error")

print(f"jobs: {'all passed' if not failures else str(len(failures)) + ' failed'}")
sys.exit(1 if failures else 0)
