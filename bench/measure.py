#!/usr/bin/env python3
"""Whole-process figures for the benchmark: wall time, peak memory and
instructions of each command, the comparison per inference with z3 and
cvc5, and the ratios against the read-and-write floor.

  python3 bench/measure.py --bin QUORLIAND --floor FLOOR --dir TEXTS \
      [--runs N] [--kinds library,heavy,...]

TEXTS holds NAME.in, NAME.smt2 and NAME.json for every kind (bench/gen.py
writes them).  A solver's time per inference is its script's time less the
time of the script's header alone, divided by the queries; quorliand's is
its time less the floor's on the same text.  Where quorliand or z3 leaves
some justifications undecided (an implementation restriction, unknown),
those are timed apart from the ones both decide, each set as a text and a
script of its own cut out of the whole.  quorliand's time is also given
less that of its own header: the text's declarations and premises with one
statement that needs no premise.  A solver is given at least 200
queries: fewer are repeated, so that their time stands out of the noise of
the header's; where the text can be cut, quorliand is given the same
justifications as often (unless the repeated text meets one of its limits),
so that both sides are timed on the same number of inferences.
Each command runs once to warm up and then N times; the median wall time is
reported (quorliand and the floor in turn, with the median of their ratios
pair by pair, every run on one processor), and the peak memory (max RSS) of
one more run under /usr/bin/time.  Instructions are counted once, by
`perf stat` where the kernel offers the counter, else by callgrind (exact
and repeatable, the same on every machine).
"""

import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


_null = None


def run_once(argv):
    """Wall seconds of one run; output discarded.  The process is spawned
    and waited for directly, so that the interpreter adds as little as it
    can to a run of a millisecond."""
    global _null
    if _null is None:
        _null = os.open(os.devnull, os.O_RDWR)
    acts = [(os.POSIX_SPAWN_DUP2, _null, 0), (os.POSIX_SPAWN_DUP2, _null, 1),
            (os.POSIX_SPAWN_DUP2, _null, 2)]
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=acts)
    os.waitpid(pid, 0)
    return time.perf_counter() - start


def peak(argv):
    """Peak memory (max RSS, KiB) of one run, as /usr/bin/time reports it:
    the child of a small process, not of this interpreter."""
    if not os.path.exists('/usr/bin/time'):
        return None
    with tempfile.NamedTemporaryFile('r') as f:
        subprocess.run(['/usr/bin/time', '-f', '%M', '-o', f.name] + argv,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        return int(f.read().split()[-1])


def timed(argv, runs):
    """Median wall seconds of runs after a warm-up, and the peak memory."""
    run_once(argv)
    walls = [run_once(argv) for _ in range(runs)]
    return statistics.median(walls), peak(argv)


def paired(argv, base, runs):
    """Two commands run in turn, runs times each after a warm-up: the median
    wall seconds of each, and the median of the ratios pair by pair, which
    holds where the machine's speed drifts between one run and the next."""
    run_once(argv)
    run_once(base)
    walls, bases, ratios = [], [], []
    for _ in range(runs):
        w = run_once(argv)
        b = run_once(base)
        walls.append(w)
        bases.append(b)
        ratios.append(w / b)
    return statistics.median(walls), statistics.median(bases), statistics.median(ratios)


def perf_usable():
    if not shutil.which('perf'):
        return False
    r = subprocess.run(['perf', 'stat', '-x,', '-e', 'instructions', 'true'],
                       capture_output=True, text=True)
    return r.returncode == 0 and 'not supported' not in r.stderr \
        and re.search(r'^\d+,', r.stderr, re.M) is not None


def instructions(argv):
    """Instructions retired by one run of argv, and the tool that counted."""
    if perf_usable():
        r = subprocess.run(['perf', 'stat', '-x,', '-e', 'instructions:u'] + argv,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        m = re.search(r'^(\d+),', r.stderr, re.M)
        if m:
            return int(m.group(1)), 'perf'
    if shutil.which('valgrind'):
        r = subprocess.run(['valgrind', '--tool=callgrind', '--callgrind-out-file=/dev/null']
                           + argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                           text=True)
        m = re.search(r'Collected : (\d+)', r.stderr)
        if m:
            return int(m.group(1)), 'callgrind'
    return None, 'none'


def checker_instructions(argv):
    """Instructions executed inside checkinfer (callgrind), or None."""
    if not shutil.which('valgrind'):
        return None
    r = subprocess.run(['valgrind', '--tool=callgrind', '--toggle-collect=quor::checkinfer*',
                        '--callgrind-out-file=/dev/null'] + argv,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    m = re.search(r'Collected : (\d+)', r.stderr)
    if m and int(m.group(1)) == 0:
        # a pattern that names no function collects nothing: say so rather
        # than leave the figure out without a word
        sys.exit("measure.py: callgrind collected nothing inside quor::checkinfer")
    return int(m.group(1)) if m else None


# the least number of queries a solver is timed on
SOLVERQUERIES = 200


def ms(s):
    return "%.2f ms" % (s * 1000)


def us(s):
    return "%.2f us" % (s * 1e6)


def verdicts(listing, lines):
    """What the listing says of the justification on each of lines:
    'accepted', 'rejected' (Not accepted), 'restricted' (an implementation
    restriction) or 'unchecked' (after further checking was abandoned).
    Lines the checker adds begin with !! or **; the others are the text's
    lines in order, and the messages under a line are its errors."""
    errs = {}
    n = 0
    stop = None
    for line in listing.split('\n')[2:]:
        if line.startswith('!!'):
            continue
        if line.startswith('**'):
            errs.setdefault(n, []).append(line)
            if 'Too many errors' in line and stop is None:
                stop = n
            continue
        n += 1
    out = []
    for ln in lines:
        msgs = ' '.join(errs.get(ln, []))
        if stop is not None and ln > stop:
            out.append('unchecked')
        elif 'restriction' in msgs:
            out.append('restricted')
        elif 'Not accepted' in msgs:
            out.append('rejected')
        else:
            out.append('accepted')
    return out


def split_script(script):
    """The script's header (everything before its first query) and its
    queries, each from (push 1) to (pop 1)."""
    head, _, rest = script.partition('(push 1)\n')
    return head, ['(push 1)\n' + q for q in rest.split('(push 1)\n')] if rest else []


def subtext(text, where, keep):
    """The text cut down to the justifications numbered in keep (its body
    must be statements of one line each)."""
    lines = text.split('\n')
    body = [lines[where['lines'][k] - 1].rstrip(';') for k in keep]
    return '\n'.join(lines[:where['begin']] + [';\n'.join(body)]) + '\n'


def partlines(where, n):
    """The lines of the n justifications of a text cut by subtext."""
    return [where['begin'] + 1 + j for j in range(n)]


def headtext(text, where):
    """The text's declarations and premises with one statement that cites
    nothing and needs one evaluation: what quorliand does before and around
    the justifications, as a solver's header is."""
    lines = text.split('\n')
    return '\n'.join(lines[:where['begin']] + ['  contradiction implies contradiction']) + '\n'


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--bin', required=True)
    ap.add_argument('--floor', required=True)
    ap.add_argument('--dir', required=True)
    ap.add_argument('--runs', type=int, default=11)
    ap.add_argument('--kinds', default='library,heldout,heavy,adversarial,cases,blind,equality,'
                    'wide,widenever,twoconst,threeway,threenever')
    ap.add_argument('--z3', default=shutil.which('z3') or '/usr/bin/z3')
    ap.add_argument('--cvc5', default=shutil.which('cvc5') or '/usr/bin/cvc5')
    a = ap.parse_args()

    # Every run on one processor, this interpreter's with them: a run of a
    # millisecond is moved by where the scheduler puts it (the ratio to the
    # floor moved between 2.0x and 3.0x from one call to the next unpinned,
    # by 0.1x pinned).
    if hasattr(os, 'sched_setaffinity'):
        cpu = max(os.sched_getaffinity(0))
        os.sched_setaffinity(0, {cpu})
        print("every run on processor %d" % cpu)

    # Each solver reads the same script, whose queries are checked between
    # push and pop; its time per inference is the script's time less the
    # time of the script's own header alone (its sorts, functions and
    # constants declared, no query).
    solvers = [(name, argv) for name, argv in (('z3', [a.z3, '-smt2']),
                                               ('cvc5', [a.cvc5, '--incremental']))
               if os.path.exists(argv[0])]
    print("solvers: each solver's time less that of its script's header alone "
          "(the same declarations, no query)")
    work = tempfile.mkdtemp(prefix='measure-')
    for kind in a.kinds.split(','):
        text = os.path.join(a.dir, kind + '.in')
        with open(text) as f:
            source = f.read()
        with open(os.path.join(a.dir, kind + '.smt2')) as f:
            head, queries = split_script(f.read())
        with open(os.path.join(a.dir, kind + '.json')) as f:
            where = json.load(f)
        nchecks = len(queries)
        assert nchecks == len(where['lines']), kind

        listing = subprocess.run([a.bin, text], capture_output=True, text=True).stdout
        ours = verdicts(listing, where['lines'])
        said = {}
        for name, argv in solvers:
            path = os.path.join(a.dir, kind + '.smt2')
            said[name] = subprocess.run(argv + [path], capture_output=True,
                                        text=True).stdout.split()
            assert len(said[name]) == nchecks, (kind, name, len(said[name]))

        wall, fwall, ratio = paired([a.bin, text], [a.floor, text], a.runs)
        qpeak = peak([a.bin, text])
        fpeak = peak([a.floor, text])
        ins, tool = instructions([a.bin, text])
        fins, _ = instructions([a.floor, text])
        cins = checker_instructions([a.bin, text])

        print("== %s: %d justifications: %s" % (
            kind, nchecks, ', '.join('%d %s' % (ours.count(v), v) for v in
                                     ('accepted', 'rejected', 'restricted', 'unchecked')
                                     if ours.count(v))))
        for name in said:
            print("  %-11s %s" % (name, ', '.join('%d %s' % (said[name].count(v), v) for v in
                                                  ('unsat', 'sat', 'unknown')
                                                  if said[name].count(v))))
        print("  quorliand   wall %-12s peak %6d KiB   instructions %s (%s)" % (
            ms(wall), qpeak, ins, tool))
        print("  floor       wall %-12s peak %6d KiB   instructions %s" % (
            ms(fwall), fpeak, fins))
        print("  ratio to the floor: wall %.2fx (the median of the runs' ratios, run in turn), "
              "instructions %s" % (ratio, "%.1fx" % (ins / fins) if ins and fins else '-'))
        if cins and ins and tool == 'callgrind' and nchecks:
            print("  inside the checker: %d instructions per inference (%.0f%% of the run)" % (
                cins // nchecks, 100.0 * cins / ins))

        # the justifications that quorliand and z3 both decide, and the
        # others apart
        decided = [k for k in range(nchecks) if ours[k] in ('accepted', 'rejected')
                   and said.get('z3', ['unsat'] * nchecks)[k] in ('sat', 'unsat')]
        if len(decided) == nchecks:
            groups = [('all', list(range(nchecks)))]
        elif where['flat']:
            groups = [('decided by both', decided),
                      ('the others', [k for k in range(nchecks) if k not in decided])]
        else:
            groups = [('all (not all decided; the text cannot be cut)', list(range(nchecks)))]
        for title, keep in groups:
            if not keep:
                continue
            # a few justifications are repeated, so that their time stands
            # out of the noise of the header's: the solvers' queries, and
            # where the text can be cut quorliand's statements as often
            reps = -(-SOLVERQUERIES // len(keep))
            qreps = 1
            if len(keep) == nchecks and (reps == 1 or not where['flat']):
                qwall, qfloor = wall, fwall
            else:
                part = os.path.join(work, kind + '.part.in')
                with open(part, 'w') as f:
                    f.write(subtext(source, where, keep * reps))
                said_part = verdicts(subprocess.run([a.bin, part], capture_output=True,
                                                    text=True).stdout,
                                     partlines(where, len(keep) * reps))
                if said_part == [ours[k] for k in keep] * reps:
                    qreps = reps
                else:  # the repeated text meets a limit: once over
                    with open(part, 'w') as f:
                        f.write(subtext(source, where, keep))
                qwall, qfloor, _ = paired([a.bin, part], [a.floor, part], a.runs)
            script = os.path.join(work, kind + '.part.smt2')
            with open(script, 'w') as f:
                f.write(head + ''.join(queries[k] for k in keep) * reps)
            header = os.path.join(work, kind + '.head.smt2')
            with open(header, 'w') as f:
                f.write(head)
            qheadtext = os.path.join(work, kind + '.head.in')
            with open(qheadtext, 'w') as f:
                f.write(headtext(source, where))
            qhead, _ = timed([a.bin, qheadtext], a.runs)
            n = len(keep) * qreps
            own = max(qwall - qfloor, 1e-9) / n
            net = max(qwall - qhead, 1e-9) / n
            print("  per inference, %s (%d): quorliand %s (wall %s less the floor's %s)%s" % (
                title, len(keep), us(own), ms(qwall), ms(qfloor),
                ", each justification %d times, as the solvers' queries" % qreps if qreps > 1 else
                ", solvers: each query %d times" % reps if reps > 1 else ""))
            print("    less its own header (the declarations and premises, %s) instead: %s" % (
                ms(qhead), us(net)))
            for name, argv in solvers:
                swall, speak = timed(argv + [script], max(3, a.runs // 2))
                shead, _ = timed(argv + [header], max(3, a.runs // 2))
                per = max(swall - shead, 1e-9) / (len(keep) * reps)
                print("    %-5s wall %-11s header %-10s peak %6d KiB: %s, %s/quorliand %.1fx"
                      " (%.1fx header to header)" % (
                          name, ms(swall), ms(shead), speak, us(per), name, per / own,
                          per / net))
    shutil.rmtree(work)
    return 0


if __name__ == '__main__':
    sys.exit(main())
