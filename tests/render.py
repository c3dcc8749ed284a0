#!/usr/bin/env python3
"""How --errors looks to a person: colour, NO_COLOR, --context and the
summary line, on a terminal (a pseudo-terminal) and into a pipe; the
--warnings modes; and the error index: every entry's example gives its
number, and docs/errors.md is the index as it is now.

    render.py BIN ERRORDOC DOCS_ERRORS_MD
"""

import json
import os
import pty
import re
import subprocess
import sys
import tempfile

BIN, ERRORDOC, DOC = sys.argv[1:4]
failures = []

TEXT = """environ
  reserve x for Point;
  A1: for x holds On[x, x];
  given p, q being Point
begin
\tOn[p, q] by A1;
  Red[q] by A9
"""

ESC = "\033["


def check(what, ok, detail=""):
    if not ok:
        failures.append(f"{what}: {detail}")


def piped(args, env=None, text=TEXT):
    return subprocess.run([BIN] + args, input=text.encode(), capture_output=True,
                          env=env if env is not None else os.environ)


def onterminal(args, env_extra=None, text=TEXT, stderr_tty=True):
    """Runs BIN with standard output (and standard error when stderr_tty) on a
    pseudo-terminal; returns (what the terminal showed, standard error when
    it was a pipe, exit status)."""
    env = dict(os.environ)
    env.pop("NO_COLOR", None)
    env.update(env_extra or {})
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        f.write(text)
        name = f.name
    master, slave = pty.openpty()
    err = subprocess.PIPE if not stderr_tty else slave
    p = subprocess.Popen([BIN] + args + [name], stdin=subprocess.DEVNULL, stdout=slave,
                         stderr=err, env=env)
    os.close(slave)
    shown = b""
    while True:
        try:
            chunk = os.read(master, 4096)
        except OSError:
            break
        if not chunk:
            break
        shown += chunk
    errout = p.stderr.read() if p.stderr else b""
    rc = p.wait()
    os.close(master)
    os.unlink(name)
    # the terminal's line discipline writes "\r\n"
    return shown.decode().replace("\r\n", "\n").replace(name, "T"), errout.decode(), rc


# Into a pipe: no colour, no context, no summary, notes and warnings shown.
r = piped(["-e"])
out = r.stdout.decode()
check("pipe: no colour", ESC not in out, out)
check("pipe: no context", "On[p, q] by A1;\n" not in out, out)
check("pipe: no summary", r.stderr == b"", r.stderr)
check("pipe: notes by default", ": note: in the case where" in out, out)
r = piped(["-e", "--no-explain"])
check("--no-explain: no note", ": note:" not in r.stdout.decode(), r.stdout)
r = piped(["-e", "--explain"])
check("--explain still accepted", r.returncode == 1 and ": note:" in r.stdout.decode(), r)
r = piped(["-e", "--color=always"])
check("--color=always into a pipe", ESC + "1;31merror:" in r.stdout.decode(), r.stdout)
r = piped(["-e", "--context"])
out = r.stdout.decode()
# the tab expanded, the caret under the ';' the column names, '~' under the
# rest of the statement
want = ("<stdin>:6:23: error: Not accepted\n"
        "        On[p, q] by A1;\n"
        "        ~~~~~~~~~~~~~~^\n")
check("--context into a pipe", want in out, out)
want = ("<stdin>:7:13: error: Undeclared label\n"
        "  Red[q] by A9\n"
        "            ^~\n")
check("--context: the range after the caret", want in out, out)
r = piped(["-e", "--color=sometimes"])
check("unknown colour mode", r.returncode == 2 and b"colour mode" in r.stderr, r)

# On a terminal: colour, context and the summary by default.
shown, _, rc = onterminal(["-e"])
check("terminal: exit status", rc == 1, rc)
check("terminal: colour", ESC + "1;31merror:" + ESC + "0m" in shown, shown)
check("terminal: context", "        On[p, q] by A1;\n" in shown, shown)
check("terminal: summary", shown.endswith("2 errors, 0 warnings in 1 file\n"), shown)
shown, _, _ = onterminal(["-e"], {"NO_COLOR": "1"})
check("NO_COLOR: no colour", ESC not in shown, shown)
check("NO_COLOR: context still", "        On[p, q] by A1;\n" in shown, shown)
shown, _, _ = onterminal(["-e"], {"NO_COLOR": ""})
check("NO_COLOR empty: colour", ESC in shown, shown)
shown, _, _ = onterminal(["-e", "--color=always"], {"NO_COLOR": "1"})
check("--color=always over NO_COLOR", ESC in shown, shown)
shown, _, _ = onterminal(["-e", "--color=never", "--no-context"])
check("--color=never --no-context", ESC not in shown and "On[p, q] by A1;\n" not in shown, shown)
# standard output on a terminal, standard error into a pipe: no summary
shown, err, _ = onterminal(["-e"], stderr_tty=False)
check("summary only on a terminal", err == "" and "error" not in shown.splitlines()[-1], err)
# the listing on a terminal is the listing; the summary goes to standard error
shown, err, rc = onterminal([], stderr_tty=False)
listing = piped([]).stdout.decode()
check("terminal: the listing unchanged", shown == listing, shown)
shown, _, _ = onterminal([])
check("listing: summary after it", shown == listing + "2 errors, 0 warnings in 1 file\n", shown)

# --warnings: error counts a warning for the exit status, none hides them.
WARNED = "environ\n  A1: P[];\n  A2: Q[]\nbegin\n  P[] by A1\n"
for args, rc, shows in ((["-e"], 0, True), (["-e", "--warnings=error"], 1, True),
                        (["-e", "--warnings=none"], 0, False), (["--warnings=error"], 1, False),
                        (["--warnings=show"], 0, False)):
    r = piped(args, text=WARNED)
    check(f"{args}: exit status", r.returncode == rc, r.returncode)
    check(f"{args}: warning line", (": warning: The axiom A2" in r.stdout.decode()) == shows,
          r.stdout)
r = piped(["--warnings=error"], text=WARNED)
check("--warnings=error: the listing unchanged", r.stdout == piped([], text=WARNED).stdout)
r = piped(["-f", "json", "--warnings=none"], text=WARNED)
check("--warnings=none in JSON", json.loads(r.stdout)["files"][0]["warnings"] == [], r.stdout)
r = piped(["--warnings=loud"], text=WARNED)
check("unknown warnings mode", r.returncode == 2, r)

# The error index: each entry's example gives its number; the capacity
# limits have none.
doc = open(DOC, encoding="utf-8").read()
numbers = [int(n) for n in re.findall(r'<a id="error-(\d+)"></a>', doc)]
check("index: entries", len(numbers) > 40, numbers)
for n in numbers:
    r = subprocess.run([BIN, "--explain-error", str(n)], capture_output=True)
    page = r.stdout.decode()
    check(f"--explain-error {n}", r.returncode == 0 and page.startswith(
        ("Error " if n < 2000 else "Warning ") + f"{n}: "), r)
    limit = 100 < n <= 140
    if "\nExample:\n" not in page:
        check(f"--explain-error {n}: an example", limit, page)
        continue
    check(f"--explain-error {n}: no example for a limit", not limit, page)
    example = "".join(line[4:] + "\n" for line in
                      page.split("\nExample:\n", 1)[1].splitlines())
    got = json.loads(piped(["-f", "json"], text=example).stdout)["files"][0]
    found = [d["number"] for d in got["diagnostics"] + got["warnings"]]
    check(f"--explain-error {n}: the example gives it", n in found, (found, example))
r = subprocess.run([BIN, "--explain-error", "42"], capture_output=True)
check("--explain-error of no number", r.returncode == 2 and r.stdout == b"", r)
r = subprocess.run([ERRORDOC], capture_output=True)
check("docs/errors.md is current (sh tools/errordoc.sh)", r.stdout.decode() == doc)

# SARIF rules link to their entries.
r = piped(["-f", "sarif"])
rules = json.loads(r.stdout)["runs"][0]["tool"]["driver"]["rules"]
check("SARIF helpUri", all(x["helpUri"].endswith("#error-" + x["id"]) for x in rules), rules)

for f in failures:
    print("FAIL", f)
print(f"{len(failures)} failures")
sys.exit(1 if failures else 0)
