#!/usr/bin/env python3
"""Running out of memory anywhere in a whole run of the command line, and
of the language server.

  failalloc.py BIN SHIM TEXT

With the SHIM preloaded, the first, the second, ... allocation of the
process fails, one per run, up to the number a run makes, over three FILEs
(TEXT, standard input, an accepted text) in every output form.  Every run
must either give exactly the output and status of an undisturbed run (the
allocation was not needed, or the reserve stood in for it), or end with
status 3 having lost one FILE only: that FILE named with "memory exhausted"
on standard error, the others' output as undisturbed, the JSON and SARIF
documents whole with the lost FILE unfinished in them; never a crash, never
another verdict, never a message about the user's text.  Then two sessions
of the language server (lspsession).

The same count shows how the parse stacks grow: twice the nesting of
parentheses may cost only a few more allocations (the stacks double), not
twice as many (a copy on every fixed step is quadratic in time where realloc
copies, as under the sanitizers).
"""
import json
import os
import re
import subprocess
import sys
import tempfile


def lspframes(out):
    """The messages of the server's output, decoded."""
    msgs = []
    while out:
        head, _, rest = out.partition(b"\r\n\r\n")
        n = int(head.split(b":")[1])
        msgs.append(json.loads(rest[:n]))
        out = rest[n:]
    return msgs


def lspsession(binary, shim, text, failures, utf8=False):
    """A session of the language server on two documents, every allocation
    failing in turn: the server goes on to its shutdown, every request is
    answered, each fault is an error or message about memory, and what
    follows the fault works, as the last reopening and its requests show,
    done twice so that one of the two comes after the fault.  A message
    that could not even be read is lost, with the user told so: then only
    the server's survival and the faults' messages are asked for (an
    initialize lost leaves every later request refused)."""
    body = open(text).read()
    a, b = "file:///a.quor", "file:///b.quor"
    msgs, ids = [], []

    def req(method, params):
        ids.append(len(ids) + 1)
        msgs.append({"jsonrpc": "2.0", "id": ids[-1], "method": method, "params": params})

    def note(method, params):
        msgs.append({"jsonrpc": "2.0", "method": method, "params": params})

    def pos(u, line, ch):
        return {"textDocument": {"uri": u}, "position": {"line": line, "character": ch}}

    req("initialize", {"capabilities": {"general": {"positionEncodings": ["utf-8"]}} if utf8 else {}})
    note("initialized", {})
    for u in (a, b):
        note("textDocument/didOpen", {"textDocument": {"uri": u, "languageId": "q", "version": 1, "text": body}})
    note("textDocument/didChange", {"textDocument": {"uri": a, "version": 2}, "contentChanges": [
        {"range": {"start": {"line": 7, "character": 2}, "end": {"line": 7, "character": 3}}, "text": "P"}]})
    req("textDocument/hover", pos(a, 6, 3))
    req("textDocument/definition", pos(a, 6, 10))
    req("textDocument/references", pos(a, 3, 3))
    req("textDocument/completion", pos(a, 6, 10))
    req("textDocument/documentSymbol", {"textDocument": {"uri": b}})
    reps = []
    for _ in range(2):
        note("textDocument/didClose", {"textDocument": {"uri": a}})
        note("textDocument/didOpen", {"textDocument": {"uri": a, "languageId": "q", "version": 3, "text": body}})
        req("textDocument/hover", pos(a, 6, 3))
        req("textDocument/documentSymbol", {"textDocument": {"uri": a}})
        reps.append(ids[-2:])
    req("shutdown", None)
    note("exit", None)
    stream = b"".join(b"Content-Length: %d\r\n\r\n%s" % (len(j), j)
                      for j in (json.dumps(m).encode() for m in msgs))

    def run(n, count=None):
        env = dict(os.environ, LD_PRELOAD=shim, QUOR_FAILALLOC=str(n))
        if count:
            env["QUOR_ALLOCCOUNT"] = count
        return subprocess.run([binary, "--lsp"], input=stream, capture_output=True, env=env)

    def answers(out):
        return {m["id"]: m for m in out if "id" in m and "method" not in m}

    def diagnostics(out, uri):
        last = None
        for m in out:
            if m.get("method") == "textDocument/publishDiagnostics" and m["params"]["uri"] == uri:
                last = m["params"]
        return last

    with tempfile.NamedTemporaryFile() as countfile:
        base = run(0, countfile.name)
        count = int(open(countfile.name).read())
    want = lspframes(base.stdout)
    wanted = answers(want)
    if base.returncode != 0 or sorted(wanted) != ids:
        failures.append(f"--lsp undisturbed: exit {base.returncode}, answers {sorted(wanted)}")
        return 0
    for n in range(1, count + 1):
        r = run(n)
        what = f"--lsp{' (UTF-8)' if utf8 else ''}, allocation {n} of {count} failing"
        if r.returncode == 3 and b"memory exhausted" in r.stderr and not r.stdout:
            continue  # before the server started
        try:
            got = lspframes(r.stdout)
        except (ValueError, IndexError):
            failures.append(f"{what}: output not framed JSON: exit {r.returncode}, {r.stderr[:200]!r}")
            continue
        told = [m for m in got if m.get("method") == "window/showMessage"]
        answered = answers(got)
        problems = []
        for m in told:
            if "memory exhausted" not in m["params"]["message"]:
                problems.append(f"message {m['params']['message']!r}")
        if any("not read" in m["params"]["message"] for m in told):
            if r.returncode not in (0, 1) or r.stderr:
                problems.append(f"exit {r.returncode}, stderr {r.stderr[:200]!r}")
            if problems:
                failures.append(f"{what}: " + "; ".join(problems))
            continue
        if r.returncode != 0 or r.stderr:
            problems.append(f"exit {r.returncode}, stderr {r.stderr[:200]!r}")
        if sorted(answered) != ids:
            problems.append(f"answers to {sorted(answered)}")
        for i, m in answered.items():
            if m != wanted[i] and not ("error" in m and (
                    "memory" in m["error"]["message"] or (told and "not open" in m["error"]["message"]))):
                problems.append(f"answer {i}: {json.dumps(m)[:200]}")
        if all(any(answered.get(i) != wanted[i] for i in rep) for rep in reps):
            problems.append("no reopening after the fault answered as undisturbed")
        if diagnostics(got, a) != diagnostics(want, a):
            problems.append(f"diagnostics of {a}: {diagnostics(got, a)}")
        checkfault = any("out of memory" in d["message"] for m in got
                         if m.get("method") == "textDocument/publishDiagnostics" for d in m["params"]["diagnostics"])
        if got != want and not told and not checkfault and not any("error" in m for m in answered.values()):
            problems.append("another output, with no fault told")
        if problems:
            failures.append(f"{what}: " + "; ".join(problems))
    return count


def onefault(args, names, base, run):
    """What is wrong with a run in which memory ran out, or None: it must
    cost one FILE only, named on standard error; the others' output is as
    undisturbed; a JSON or SARIF document is whole.  A failure before the
    first FILE (reading the options) may end the run with no output."""
    err = run.stderr.decode(errors="replace")
    if run.returncode != 3 or "memory exhausted" not in err:
        return "not the status and message of memory exhausted"
    if not run.stdout and err == "quorliand: memory exhausted\n":
        return None
    faults = [m for m in re.finditer(r"quorliand: (.*): memory exhausted.*\n", err) if m.group(1) in names]
    lost = [m.group(1) for m in faults]
    extra = err
    for m in faults:
        extra = extra.replace(m.group(0), "", 1)
    if len(lost) != 1 and "writing the SARIF log" not in err:
        return f"the FILEs named: {lost}"
    if extra != base.stderr.decode(errors="replace") and "writing the SARIF log" not in err:
        return "other messages than undisturbed"
    if "--format=json" in args:
        try:
            got, want = json.loads(run.stdout), json.loads(base.stdout)
        except ValueError:
            return "not a JSON document"
        if [f["file"] for f in got["files"]] != names or got["status"] != 3:
            return "not the FILEs of the run"
        for g, w in zip(got["files"], want["files"]):
            if g != w and not (g["file"] in lost and g["verdict"] == "unfinished" and "memory" in g["fault"]):
                return f"{g['file']} other than undisturbed"
    elif "--format=sarif" in args:
        try:
            got, want = json.loads(run.stdout), json.loads(base.stdout)
        except ValueError:
            return "not a JSON document"
        inv = got["runs"][0]["invocations"][0]
        if inv["exitCode"] != 3 or not any("memory" in t["message"]["text"]
                                           for t in inv.get("toolExecutionNotifications", [])):
            return "no notification of the fault"
        if "writing the SARIF log" in err:
            return None
        def uri(r):
            return r["locations"][0]["physicalLocation"]["artifactLocation"].get("uri")
        keep = [r for r in want["runs"][0]["results"] if not any(uri(r) and uri(r).endswith(os.path.basename(f))
                                                                    or (not uri(r) and f == "<stdin>")
                                                                    for f in lost)]
        rules = [u["id"] for u in got["runs"][0]["tool"]["driver"]["rules"]]
        if [(r["ruleId"], r["message"], r["locations"]) for r in got["runs"][0]["results"]] != \
                [(r["ruleId"], r["message"], r["locations"]) for r in keep] or \
                any(rules[r["ruleIndex"]] != r["ruleId"] for r in got["runs"][0]["results"]):
            return "other results than the undisturbed FILEs'"
    else:
        # the listings or error lines of the other FILEs, in order
        def parts(out):
            if not args:
                chunks = out.split(b"==> ")[1:]
                return {c.split(b" <==")[0].decode(): c.rstrip(b"\n") for c in chunks}
            d = {}
            for line in out.splitlines():
                f = line.split(b":")[0].decode()
                d[f] = d.get(f, b"") + line + b"\n"
            return d
        got, want = parts(run.stdout), parts(base.stdout)
        name = "-" if lost == ["<stdin>"] and not args else lost[0]
        if {k: v for k, v in want.items() if k != name} != got:
            return "other output for the other FILEs"
    return None


def main():
    binary, shim, text = sys.argv[1:4]
    modes = [[], ["--errors"], ["--format=json"], ["--format=sarif"]]
    failures = []
    total = 0
    # Three FILEs: the text, standard input (the same text) and an accepted
    # text, so that each output has the FILEs around the one that fails.
    accepted = os.path.join(os.path.dirname(text), "accepted.txt")
    files = [text, "-", accepted]
    names = [text, "<stdin>", accepted]
    for args in modes:
        with tempfile.NamedTemporaryFile() as countfile:
            env = dict(os.environ, LD_PRELOAD=shim, QUOR_FAILALLOC="0", QUOR_ALLOCCOUNT=countfile.name)
            with open(text, "rb") as f:
                base = subprocess.run([binary, *args, *files], stdin=f, capture_output=True, env=env)
            count = int(open(countfile.name).read())
        if count < 10:
            failures.append(f"{args}: only {count} allocations counted: is the shim preloaded?")
        for n in range(1, count + 1):
            env = dict(os.environ, LD_PRELOAD=shim, QUOR_FAILALLOC=str(n))
            with open(text, "rb") as f:
                run = subprocess.run([binary, *args, *files], stdin=f, capture_output=True, env=env)
            total += 1
            same = run.returncode == base.returncode and run.stdout == base.stdout and run.stderr == base.stderr
            if same:
                continue
            problem = onefault(args, names, base, run)
            if problem:
                failures.append(f"{args}, allocation {n} failing: {problem}: exit {run.returncode}, "
                                f"stderr {run.stderr[:200]!r}, stdout {run.stdout[-120:]!r}")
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

    # two sessions: positions in UTF-16 units and in bytes
    total += lspsession(binary, shim, text, failures)
    total += lspsession(binary, shim, text, failures, utf8=True)
    for f in failures[:20]:
        print(f)
    print(f"{total} runs, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
