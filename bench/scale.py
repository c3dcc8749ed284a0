#!/usr/bin/env python3
"""The explaining path against the size of the text (run by bench/scale.sh):

  python3 bench/scale.py BIN LSPBENCH LIBRARY OUTDIR [RUNS]

writes OUTDIR/libN.in for N in 1, 4, 16, 32, 64: the library text's
environment, then N copies of its body (up to a statement some way before
its closing proofs, so that the copies leave room for one another), each
inside a `now` of its own that ends the copy with a thesis of its own, so
that every copy is checked as the first is.  Then times every output form
on each (the listing, -e --explain, --format=json, --format=sarif: the
median of RUNS whole runs after a warm-up; the language server: the median
time from a didChange to its publishDiagnostics, bench/lsp.cpp), and
reports each form's times, the exponent of its growth from 4x to 64x and
the ratio of 32x to 4x, which a linear path keeps within 1.2 x 8 = 9.6.
"""

import math
import os
import re
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from measure import run_once  # noqa: E402

SCALES = [1, 4, 16, 32, 64]
LIMIT = 1.2 * 8


def scaled(library, n):
    lines = library.split('\n')
    begin = lines.index('begin')
    body = lines[begin + 1:]
    # the last reasoning closed at the top level in the first 80% of the body
    cut = max(k for k in range(int(len(body) * 0.8)) if body[k] == '  end;')
    copy = body[:cut + 1]
    out = lines[:begin + 1]
    for k in range(n):
        if k > 0:
            out.append('  ;')
        out.append('  now')
        out += copy
        out.append('  thus P1[e1] implies P1[e1]')
        out.append('  end')
    return '\n'.join(out) + '\n'


def form_time(argv, runs):
    run_once(argv)
    return statistics.median(run_once(argv) for _ in range(runs))


def lsp_time(lspbench, binary, text, edits):
    r = subprocess.run([lspbench, binary, text, str(edits), '0'], capture_output=True, text=True)
    m = re.search(r'median ([0-9.]+) ms', r.stdout)
    if r.returncode != 0 or not m:
        sys.exit('scale: the language server bench failed on %s: %s' % (text, r.stderr.strip()))
    return float(m.group(1)) / 1000


def main():
    binary, lspbench, library, out = sys.argv[1:5]
    runs = int(sys.argv[5]) if len(sys.argv) > 5 else 11
    os.makedirs(out, exist_ok=True)
    with open(library) as f:
        lib = f.read()
    texts = {}
    for n in SCALES:
        path = os.path.join(out, 'lib%d.in' % n)
        with open(path, 'w') as f:
            f.write(scaled(lib, n))
        texts[n] = path
        # every copy is checked to its end: the listing says OK
        r = subprocess.run([binary, path], capture_output=True)
        if r.returncode != 0:
            sys.exit('scale: lib%d.in is not accepted (exit %d)' % (n, r.returncode))
    forms = [('listing', []), ('-e --explain', ['-e', '--explain']),
             ('json', ['--format=json']), ('sarif', ['--format=sarif'])]
    print('%-14s' % 'form' + ''.join('%11s' % ('%dx' % n) for n in SCALES) +
          '  exponent  32x/4x')
    status = 0
    rows = []
    for name, opts in forms + [('language server', None)]:
        times = {}
        for n in SCALES:
            if opts is None:
                times[n] = lsp_time(lspbench, binary, texts[n], max(5, runs))
            else:
                times[n] = form_time([binary] + opts + [texts[n]], runs)
        expo = math.log(times[64] / times[4]) / math.log(16)
        ratio = times[32] / times[4]
        rows.append((name, times, expo, ratio))
        mark = '' if ratio <= LIMIT else '  over %.1f' % LIMIT
        if ratio > LIMIT:
            status = 1
        print('%-14s' % name + ''.join('%9.2fms' % (times[n] * 1000) for n in SCALES) +
              '%10.2f%8.2f%s' % (expo, ratio, mark))
    sizes = ', '.join('%dx %d bytes' % (n, os.path.getsize(texts[n])) for n in SCALES)
    print('texts: %s; whole-process medians of %d runs, the language server of %d edits'
          % (sizes, runs, max(5, runs)))
    return status


if __name__ == '__main__':
    sys.exit(main())
