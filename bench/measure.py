#!/usr/bin/env python3
"""Whole-process figures for the benchmark: wall time, peak memory and
instructions of each command, the z3 comparison per inference, and the
ratios against the read-and-write floor.

  python3 bench/measure.py --bin QUORLIAND --floor FLOOR --dir TEXTS \
      [--runs N] [--kinds library,heavy,adversarial]

TEXTS holds NAME.in and NAME.smt2 for every kind (bench/gen.py writes them).
Each command runs once to warm up and then N times; the median wall time is
reported, and the peak memory (max RSS) of one more run under /usr/bin/time.  Instructions
are counted once, by `perf stat` where the kernel offers the counter, else by
callgrind (exact and repeatable, the same on every machine).
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def run_once(argv):
    """Wall seconds of one run; output discarded."""
    start = time.perf_counter()
    subprocess.run(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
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
    r = subprocess.run(['valgrind', '--tool=callgrind', '--toggle-collect=checkinfer*',
                        '--callgrind-out-file=/dev/null'] + argv,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    m = re.search(r'Collected : (\d+)', r.stderr)
    return int(m.group(1)) if m else None


def ms(s):
    return "%.2f ms" % (s * 1000)


def us(s):
    return "%.2f us" % (s * 1e6)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--bin', required=True)
    ap.add_argument('--floor', required=True)
    ap.add_argument('--dir', required=True)
    ap.add_argument('--runs', type=int, default=11)
    ap.add_argument('--kinds', default='library,heavy,adversarial')
    ap.add_argument('--z3', default=shutil.which('z3') or '/usr/bin/z3')
    a = ap.parse_args()

    havez3 = os.path.exists(a.z3)
    if havez3:
        empty = os.path.join(a.dir, 'empty.smt2')
        with open(empty, 'w') as f:
            f.write('(set-logic UF)\n')
        z3start, _ = timed([a.z3, '-smt2', empty], a.runs)
    rows = []
    for kind in a.kinds.split(','):
        text = os.path.join(a.dir, kind + '.in')
        script = os.path.join(a.dir, kind + '.smt2')
        with open(script) as f:
            nchecks = f.read().count('(check-sat)')
        wall, peak = timed([a.bin, text], a.runs)
        fwall, fpeak = timed([a.floor, text], a.runs)
        ins, tool = instructions([a.bin, text])
        fins, _ = instructions([a.floor, text])
        cins = checker_instructions([a.bin, text])
        row = {'kind': kind, 'checks': nchecks, 'wall': wall, 'peak': peak,
               'floor': fwall, 'floorpeak': fpeak, 'ins': ins, 'floorins': fins,
               'tool': tool, 'cins': cins}
        if havez3:
            zwall, zpeak = timed([a.z3, '-smt2', script], max(3, a.runs // 2))
            out = subprocess.run([a.z3, '-smt2', script], capture_output=True,
                                 text=True).stdout.split()
            row.update(z3wall=zwall, z3peak=zpeak,
                       z3res={r: out.count(r) for r in ('unsat', 'sat', 'unknown')})
        rows.append(row)

    for r in rows:
        print("== %s: %d justifications" % (r['kind'], r['checks']))
        print("  quorliand   wall %-12s peak %6d KiB   instructions %s (%s)" % (
            ms(r['wall']), r['peak'], r['ins'], r['tool']))
        print("  floor       wall %-12s peak %6d KiB   instructions %s" % (
            ms(r['floor']), r['floorpeak'], r['floorins']))
        print("  ratio to the floor: wall %.2fx, instructions %s" % (
            r['wall'] / r['floor'],
            "%.1fx" % (r['ins'] / r['floorins']) if r['ins'] and r['floorins'] else '-'))
        if 'z3wall' in r and r['checks']:
            own = max(r['wall'] - r['floor'], 1e-9) / r['checks']
            z3 = max(r['z3wall'] - z3start, 1e-9) / r['checks']
            print("  z3          wall %-12s peak %6d KiB   start-up %s   results %s" % (
                ms(r['z3wall']), r['z3peak'], ms(z3start), r['z3res']))
            print("  per inference: quorliand %s (wall less the floor), z3 %s (wall less"
                  " its start-up): z3/quorliand %.1fx" % (us(own), us(z3), z3 / own))
            if r['cins'] and r['ins'] and tool == 'callgrind':
                # the checker's share of the run's instructions, taken as its
                # share of the wall time
                chk = r['wall'] * r['cins'] / r['ins'] / r['checks']
                print("  inside the checker: %d instructions per inference (%.0f%% of the run),"
                      " about %s: z3/checker %.0fx" % (
                          r['cins'] // r['checks'], 100.0 * r['cins'] / r['ins'], us(chk),
                          z3 / chk))
    return 0


if __name__ == '__main__':
    sys.exit(main())
