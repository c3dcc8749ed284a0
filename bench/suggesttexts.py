#!/usr/bin/env python3
"""Texts for the reference search: labelled axioms and statements derived
from earlier labels, as the library text has them.

  python3 bench/suggesttexts.py OUTDIR [--count N] [--seed S] [--shape NAME]
                                       [--stripped]

writes OUTDIR/SHAPE-SEED-K.quor (every statement with its `by`) and, with
--stripped, OUTDIR/SHAPE-SEED-K.noby.quor (the same text with every `by`
removed) for each shape, or only the one named:

  small   40 axioms over 12 constants and 10 predicates, 30 statements;
  medium  55 axioms over 20 constants and 16 predicates, 50 statements;
  large   70 axioms over 30 constants and 24 predicates, 70 statements;
  long    100 axioms over 30 constants and 24 predicates, 99 statements:
          199 labels in scope at the end, one below the label limit (and
          99 statements without `by`, one below the limit of the error
          list).

The axioms are ground facts, implications (for x holds P[x] implies Q[x]),
conjunctive rules (for x st P[x] & Q[x] holds R[x]), splits (P[c] or Q[c])
with their closers (implications from either side into one predicate) and
equalities of constants.  Each statement is labelled and derived from one
to four earlier labels (axioms or statements): a fact weakened by a
disjunct, an instance of an implication, modus ponens, a fact moved along an
equality, a conjunctive rule, a chain of implications, a split closed by
its closers, each of these along an equality.  Every statement is
accepted as written.  (A chain of two implications is not: the checker
instantiates a universal premise only to refute a case, and the middle
atom is assigned in none.)
"""

import argparse
import os
import random

SHAPES = {
    'small': dict(axioms=40, consts=12, preds=10, stmts=30),
    'medium': dict(axioms=55, consts=20, preds=16, stmts=50),
    'large': dict(axioms=70, consts=30, preds=24, stmts=70),
    'long': dict(axioms=100, consts=30, preds=24, stmts=99),
}
MAXLABELS = 200


def onetext(rng, shape):
    consts = ['c%d' % k for k in range(1, shape['consts'] + 1)]
    preds = ['P%d' % k for k in range(1, shape['preds'] + 1)]
    axioms = []           # (label, text)
    facts = {}            # (pred, const) -> label naming it
    imps = []             # (label, p, q)
    rules = []            # (label, p, q, r)
    eqs = []              # (label, a, b)
    splits = []           # (label, c, p, q, s, closer p, closer q)
    n = [0]

    def label(prefix):
        n[0] += 1
        return '%s%d' % (prefix, n[0])

    def add(prefix, text):
        lab = label(prefix)
        axioms.append((lab, text))
        return lab

    want = shape['axioms']
    kinds = ['fact'] * 4 + ['imp'] * 3 + ['rule'] * 2 + ['eq', 'split']
    while len(axioms) < want:
        k = rng.choice(kinds)
        if k == 'fact':
            p, c = rng.choice(preds), rng.choice(consts)
            if (p, c) in facts:
                continue
            facts[(p, c)] = add('F', '%s[%s]' % (p, c))
        elif k == 'imp':
            p, q = rng.sample(preds, 2)
            imps.append((add('I', 'for x being T holds %s[x] implies %s[x]' % (p, q)), p, q))
        elif k == 'rule':
            p, q, r = rng.sample(preds, 3)
            rules.append((add('R', 'for x being T st %s[x] & %s[x] holds %s[x]' % (p, q, r)),
                          p, q, r))
        elif k == 'eq':
            a, b = rng.sample(consts, 2)
            eqs.append((add('E', '%s = %s' % (a, b)), a, b))
        elif k == 'split' and len(axioms) + 3 <= want:
            c = rng.choice(consts)
            p, q, s = rng.sample(preds, 3)
            d = add('D', '%s[%s] or %s[%s]' % (p, c, q, c))
            cp = add('I', 'for x being T holds %s[x] implies %s[x]' % (p, s))
            cq = add('I', 'for x being T holds %s[x] implies %s[x]' % (q, s))
            imps.append((cp, p, s))
            imps.append((cq, q, s))
            splits.append((d, c, p, q, s, cp, cq))

    stmts = []  # (label, text, refs)
    seen = set()

    def derive():
        """One statement from earlier labels, or None."""
        k = rng.choice(['weaken', 'inst', 'mp', 'mp', 'eq', 'rule', 'rule', 'split', 'split',
                        'eqrule', 'eqmp'])
        have = list(facts.items())
        if k == 'weaken' and have:
            (p, c), f = rng.choice(have)
            q = rng.choice(preds)
            return '%s[%s] or %s[%s]' % (q, c, p, c), [f], None
        if k == 'inst' and imps:
            i, p, q = rng.choice(imps)
            c = rng.choice(consts)
            return '%s[%s] implies %s[%s]' % (p, c, q, c), [i], None
        if k == 'mp':
            opts = [(i, p, q, c, f) for (i, p, q) in imps for (pp, c), f in have if pp == p]
            if opts:
                i, p, q, c, f = rng.choice(opts)
                return '%s[%s]' % (q, c), [i, f], (q, c)
        if k == 'eq':
            opts = [(e, a, b, p, f) for (e, a, b) in eqs for (p, c), f in have if c == a]
            if opts:
                e, a, b, p, f = rng.choice(opts)
                return '%s[%s]' % (p, b), [e, f], (p, b)
        if k == 'rule':
            opts = [(r, p, q, s, c) for (r, p, q, s) in rules for c in consts
                    if (p, c) in facts and (q, c) in facts]
            if opts:
                r, p, q, s, c = rng.choice(opts)
                return '%s[%s]' % (s, c), [r, facts[(p, c)], facts[(q, c)]], (s, c)
        if k == 'eqmp':
            opts = [(i, p, q, e, a, b, f) for (i, p, q) in imps for (e, a, b) in eqs
                    for (pp, c), f in have if pp == p and c == a]
            if opts:
                i, p, q, e, a, b, f = rng.choice(opts)
                return '%s[%s]' % (q, b), [i, e, f], (q, b)
        if k == 'split' and splits:
            d, c, p, q, s, cp, cq = rng.choice(splits)
            opts = [(e, b) for (e, a, b) in eqs if a == c]
            if opts and rng.random() < 0.4:
                e, b = rng.choice(opts)
                return '%s[%s]' % (s, b), [d, cp, cq, e], (s, b)
            return '%s[%s]' % (s, c), [d, cp, cq], (s, c)
        if k == 'eqrule':
            opts = [(r, p, q, s, c, e, b) for (r, p, q, s) in rules for (e, c, b) in eqs
                    if (p, c) in facts and (q, c) in facts]
            if opts:
                r, p, q, s, c, e, b = rng.choice(opts)
                return '%s[%s]' % (s, b), [r, facts[(p, c)], facts[(q, c)], e], (s, b)
        return None

    limit = shape['stmts']
    tries = 0
    while tries < 20000:
        tries += 1
        if limit is not None and len(stmts) >= limit:
            break
        if len(axioms) + len(stmts) >= MAXLABELS:
            break
        got = derive()
        if got is None:
            continue
        text, refs, fact = got
        if text in seen:
            continue
        seen.add(text)
        lab = 'S%d' % (len(stmts) + 1)
        stmts.append((lab, text, refs))
        if fact is not None and fact not in facts:
            facts[fact] = lab
    lines = ['environ', '  reserve x for T;',
             '  given %s being T;' % ', '.join(consts)]
    for k, (lab, t) in enumerate(axioms):
        lines.append('  %s: %s%s' % (lab, t, ';' if k + 1 < len(axioms) else ''))
    lines.append('begin')
    full, bare = list(lines), list(lines)
    for k, (lab, t, refs) in enumerate(stmts):
        end = ';' if k + 1 < len(stmts) else ''
        full.append('  %s: %s by %s%s' % (lab, t, ', '.join(refs), end))
        bare.append('  %s: %s%s' % (lab, t, end))
    return '\n'.join(full) + '\n', '\n'.join(bare) + '\n'


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('out')
    ap.add_argument('--count', type=int, default=4)
    ap.add_argument('--seed', type=int, default=1)
    ap.add_argument('--shape', choices=sorted(SHAPES))
    ap.add_argument('--stripped', action='store_true')
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    for name in ([a.shape] if a.shape else sorted(SHAPES)):
        for k in range(a.count):
            rng = random.Random('%s-%d-%d' % (name, a.seed, k))
            full, bare = onetext(rng, SHAPES[name])
            base = os.path.join(a.out, '%s-%d-%d' % (name, a.seed, k))
            with open(base + '.quor', 'w') as f:
                f.write(full)
            if a.stripped:
                with open(base + '.noby.quor', 'w') as f:
                    f.write(bare)


if __name__ == '__main__':
    main()
