#!/usr/bin/env python3
"""Output and input faults of the command line.

  faults.py BIN TEXT

Every way the output can fail (a full device, a closed standard output, a
pipe whose reader is gone while SIGPIPE is ignored), in every output mode
and in the language server: one line "quorliand: write error: REASON" on
standard error and status 4.
Standard input that cannot be read (a directory, a closed descriptor, an
I/O error part-way through, injected by strace): a message naming <stdin>,
status 2 and nothing on standard output, never a verdict on the part read.
A long text gives the same listing as FILE, redirected and piped in pieces.
TEXT must have errors, so that every mode writes something.
"""
import json
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile

failures = []


def expect(what, run, rc, err, out=None):
    if run.returncode != rc or run.stderr.decode() != err or (out is not None and run.stdout != out):
        failures.append(f"{what}: exit {run.returncode} (want {rc}), stderr {run.stderr!r} (want {err!r})"
                        + (f", stdout {run.stdout[:80]!r}" if out is not None else ""))


def addressspace(binary, text):
    """With the address space bounded (ulimit -v), a FILE too large to hold,
    /dev/zero, costs only itself: the FILEs around it are checked, and JSON
    and SARIF are whole.  (Not under the sanitizers, whose shadow memory
    needs more address space than any such bound leaves.)"""
    def bound():
        resource.setrlimit(resource.RLIMIT_AS, (100 << 20, 100 << 20))
    # (the sanitizers' runtime would write its failure to their log)
    probe = dict(os.environ, ASAN_OPTIONS="log_path=stderr")
    if subprocess.run([binary, "--version"], preexec_fn=bound, capture_output=True, env=probe).returncode != 0:
        print("the address space cannot be bounded here: /dev/zero is not tried")
        return
    accepted = os.path.join(os.path.dirname(text), "accepted.txt")
    files = [accepted, "/dev/zero", text]
    for args in ([], ["--format=json"], ["--format=sarif"]):
        run = subprocess.run([binary, "--max-size=1G", *args, *files], preexec_fn=bound, capture_output=True)
        what = f"ulimit -v, {args} with /dev/zero"
        if run.returncode != 3 or run.stderr != b"quorliand: /dev/zero: memory exhausted\n":
            failures.append(f"{what}: exit {run.returncode}, {run.stderr[:200]!r}")
        elif not args:
            if run.stdout.count(b"==> ") != 2 or b"S O R R Y" not in run.stdout:
                failures.append(f"{what}: {run.stdout[-200:]!r}")
        elif args == ["--format=json"]:
            got = [(f["file"], f["verdict"]) for f in json.loads(run.stdout)["files"]]
            if got != [(accepted, "accepted"), ("/dev/zero", "unfinished"), (text, "errors")]:
                failures.append(f"{what}: {got}")
        else:
            log = json.loads(run.stdout)["runs"][0]
            if not log["results"] or log["invocations"][0]["exitCode"] != 3:
                failures.append(f"{what}: {log['invocations']}")


def names(binary, text):
    """FILE names with control characters are quoted in the listing's
    ==> FILE <== lines, the error lines and the messages, as GNU ls's
    shell-escape style quotes them (ls itself is the reference where it is
    GNU's); JSON and SARIF carry the name as it is.  A name without one is
    written as it is everywhere."""
    body = open(text, "rb").read()
    quoted = {"a\nb": "'a'$'\\n''b'", "\tx": "''$'\\t''x'", "end\r": "'end'$'\\r'",
              "x\x7fy": "'x'$'\\177''y'", "\x1b[31m": "''$'\\033''[31m'",
              "x\n!! Thanks, OK": "'x'$'\\n''!! Thanks, OK'", "it's\x01": "'it'\\''s'$'\\001'",
              "plain name's": "plain name's"}
    with tempfile.TemporaryDirectory() as d:
        ls = subprocess.run(["ls", "--quoting-style=shell-escape", "-d", "--", "x"], cwd=d, capture_output=True)
        for name, want in quoted.items():
            with open(os.path.join(d, name), "wb") as f:
                f.write(body)
            if ls.returncode != 0 or name.startswith("it's"):
                pass  # not GNU's ls, or its own form of a quote before a control
            elif name != "plain name's":
                ref = subprocess.run(["ls", "--quoting-style=shell-escape", "-d", "--", name], cwd=d,
                                     capture_output=True).stdout.decode().rstrip("\n")
                if ref != want:
                    failures.append(f"ls quotes {name!r} as {ref}, the test expects {want}")
            for args, line in ((["-", name], f"==> {want} <==\n"),
                               (["--errors", "--no-explain", name], f"{want}:8:13: error: Not accepted\n")):
                run = subprocess.run([binary, *args], cwd=d, input=b"", capture_output=True)
                if line.encode() not in run.stdout:
                    failures.append(f"{args}: no line {line!r} in {run.stdout[:300]!r}")
            run = subprocess.run([binary, "--max-size=1", name], cwd=d, capture_output=True)
            if run.stderr.decode() != f"quorliand: {want}: larger than 1 bytes, the bound of --max-size\n":
                failures.append(f"a message naming {name!r}: {run.stderr!r}")
            run = subprocess.run([binary, "--format=json", name], cwd=d, capture_output=True)
            if json.loads(run.stdout)["files"][0]["file"] != name:
                failures.append(f"JSON names {name!r} as {json.loads(run.stdout)['files'][0]['file']!r}")


def main():
    binary, text = sys.argv[1], sys.argv[2]
    modes = {"listing": [text], "errors": ["--errors", text], "json": ["--format=json", text],
             "sarif": ["--format=sarif", text], "help": ["--help"], "version": ["--version"]}

    for mode, args in modes.items():
        with open("/dev/full", "wb") as full:
            run = subprocess.run([binary, *args], stdout=full, stderr=subprocess.PIPE)
        expect(f"{mode} > /dev/full", run, 4, "quorliand: write error: No space left on device\n")

        run = subprocess.run([binary, *args], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                             preexec_fn=lambda: os.close(1))
        expect(f"{mode} >&-", run, 4, "quorliand: write error: Bad file descriptor\n")

        # the reader is gone before the first write; the child keeps SIGPIPE
        # ignored, as Python itself has it
        r, w = os.pipe()
        os.close(r)
        run = subprocess.run([binary, *args], stdout=w, stderr=subprocess.PIPE, restore_signals=False,
                             preexec_fn=lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN))
        os.close(w)
        expect(f"{mode} | (gone)", run, 4, "quorliand: write error: Broken pipe\n")

        # with SIGPIPE at its default the signal ends the run, as it ends cat
        r, w = os.pipe()
        os.close(r)
        run = subprocess.run([binary, *args], stdout=w, stderr=subprocess.PIPE)
        os.close(w)
        expect(f"{mode} | (gone), SIGPIPE at its default", run, -signal.SIGPIPE, "")

    # The language server, its answers unwritable: the same message and
    # status, after the first answer it cannot write.
    def body(m):
        return f"Content-Length: {len(m)}\r\n\r\n{m}".encode()
    session = (body('{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}}')
               + body('{"jsonrpc":"2.0","method":"exit"}'))
    for how, reason in (("/dev/full", "No space left on device"), (">&-", "Bad file descriptor"),
                        ("| (gone)", "Broken pipe")):
        r, w = os.pipe()
        if how == "/dev/full":
            out, pre = open("/dev/full", "wb"), None
        elif how == ">&-":
            out, pre = subprocess.DEVNULL, lambda: os.close(1)
        else:
            os.close(r)
            out, pre = w, None
        run = subprocess.run([binary, "--lsp"], input=session, stdout=out, stderr=subprocess.PIPE,
                             preexec_fn=pre)
        if how != "| (gone)":
            os.close(r)
        os.close(w)
        if how == "/dev/full":
            out.close()
        expect(f"--lsp {how}", run, 4, f"quorliand: write error: {reason}\n")

    # A frame above --max-size is refused unread: the user is shown why,
    # the client gets an error, the session goes on; the frame is skipped as
    # it comes, never held.
    def peakof(cmd, stdin):
        """The output, status and peak (kB) of cmd, that process's alone."""
        p = subprocess.Popen(cmd, stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        out = p.stdout.read()
        p.stdout.close()
        _, status, usage = os.wait4(p.pid, 0)
        p.returncode = os.waitstatus_to_exitcode(status)
        return out, p.returncode, usage.ru_maxrss

    # what a process of this build takes to start (the sanitizers' own 45 MB
    # or so under them)
    _, _, start = peakof([binary, "--version"], subprocess.DEVNULL)
    with tempfile.TemporaryFile() as f:
        f.write(b"Content-Length: 60000000\r\n\r\n")
        for _ in range(60):
            f.write(b" " * 1000000)
        f.write(session[:session.index(b"Content-Length", 1)]
                + body('{"jsonrpc":"2.0","id":2,"method":"shutdown"}') + body('{"jsonrpc":"2.0","method":"exit"}'))
        f.seek(0)
        # through a pipe, as from a client, the frame coming in pieces
        cat = subprocess.Popen(["cat"], stdin=f, stdout=subprocess.PIPE)
        outb, code, peak = peakof([binary, "--lsp", "--max-size=1M"], cat.stdout)
        cat.stdout.close()
        cat.wait()
    # the frame's 60 MB, held, would be far above the bound
    out = outb.decode()
    if (code != 0 or '"window/showMessage"' not in out or "60000000 bytes" not in out
            or '"id":1,"jsonrpc":"2.0","result"' not in out or peak > start + 15000):
        failures.append(f"--lsp, a frame above --max-size: exit {code}, peak {peak} kB "
                        f"(at the start {start} kB), {out[:300]!r}")

    # A FILE or standard input above --max-size is refused, read no further
    # than the bound; a regular file is refused by its size.
    text_size = os.path.getsize(text)
    for what, stdin in (("| in pieces", subprocess.PIPE), ("< file", None)):
        args = [binary, f"--max-size={text_size - 1}", "--errors", "-" if stdin else text, text]
        p = subprocess.Popen(args, stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if stdin:
            data = open(text, "rb").read()
            for i in range(0, len(data), 10):
                p.stdin.write(data[i:i + 10])
                p.stdin.flush()
        out, err = p.communicate()
        name = "<stdin>" if stdin else text
        want = (f"quorliand: {name}: larger than {text_size - 1} bytes, the bound of --max-size\n"
                f"quorliand: {text}: larger than {text_size - 1} bytes, the bound of --max-size\n")
        if p.returncode != 2 or err.decode() != want or out:
            failures.append(f"--max-size {what}: exit {p.returncode}, {err!r}, {out[:80]!r}")
    with open(text, "rb") as f:
        run = subprocess.run([binary, f"--max-size={text_size}", "-"], stdin=f, capture_output=True)
    if run.returncode != 1 or b"S O R R Y" not in run.stdout:
        failures.append(f"--max-size at the text's size: exit {run.returncode}, {run.stderr!r}")

    with tempfile.TemporaryDirectory() as d:
        for args in ([], ["-"], ["--errors"], ["--format=json", "-"]):
            fd = os.open(d, os.O_RDONLY)
            run = subprocess.run([binary, *args], stdin=fd, capture_output=True)
            os.close(fd)
            out = None if "--format=json" in args else b""
            expect(f"{args} < directory", run, 2, "quorliand: cannot read <stdin>: Is a directory\n", out)

        run = subprocess.run([binary], capture_output=True, preexec_fn=lambda: os.close(0))
        expect("<&-", run, 2, "quorliand: cannot read <stdin>: Bad file descriptor\n", b"")

        # an I/O error after the first read: a regular file is read whole in
        # its first read, so the error comes where its end would be read
        strace = shutil.which("strace")
        probe = strace and subprocess.run([strace, "-o", "/dev/null", "true"], capture_output=True).returncode == 0
        if probe:
            big = os.path.join(d, "big.txt")
            with open(big, "w") as f:
                f.write("environ\n  A1: P[]\nbegin\n  P[] by A1\n" + "== a comment\n" * 20000)
            # the leak checker cannot run under a tracer
            env = dict(os.environ, ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
            for args in ([], ["--errors"], ["-"]):
                with open(big, "rb") as f:
                    run = subprocess.run([strace, "-o", "/dev/null", "-P", big, "-e", "trace=read", "-e",
                                          "inject=read:error=EIO:when=2+", binary, *args], stdin=f,
                                         capture_output=True, env=env)
                expect(f"{args} < EIO part-way", run, 2, "quorliand: cannot read <stdin>: Input/output error\n",
                       b"")
        else:
            print("strace cannot trace here: the injected read error is not tried")

    # The same text read every way: as FILE, as a regular file on standard
    # input, and through a pipe in pieces, longer than the first reads, so
    # that the text grows as it is read; the listings must be the same.
    with tempfile.TemporaryDirectory() as d:
        with open(text, "rb") as f:
            body = f.read()
        big = os.path.join(d, "big.txt")
        with open(big, "wb") as f:
            f.write(body + b"\n" * 200000)
        want = subprocess.run([binary, big], capture_output=True)
        with open(big, "rb") as f:
            redirected = subprocess.run([binary], stdin=f, capture_output=True)
        piped = subprocess.Popen([binary], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE)
        data = open(big, "rb").read()
        for i in range(0, len(data), 3000):
            piped.stdin.write(data[i:i + 3000])
            piped.stdin.flush()
        out, err = piped.communicate()
        for what, rc, got in (("< file", redirected.returncode, redirected.stdout),
                              ("| in pieces", piped.returncode, out)):
            if rc != want.returncode or got != want.stdout:
                failures.append(f"{what}: exit {rc}, {len(got)} bytes; as FILE: exit "
                                f"{want.returncode}, {len(want.stdout)} bytes")
        if b"!! S O R R Y" not in want.stdout:
            failures.append("the long text: no verdict in its listing")

    names(binary, text)
    addressspace(binary, text)
    for f in failures:
        print(f)
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
