#!/usr/bin/env python3
"""Random texts for comparing two builds of the checker listing by listing.

  python3 bench/randtexts.py OUTDIR COUNT [SEED]

writes OUTDIR/r0000.in ... : small texts over a few types, predicates and
constants, with random axioms (quantifiers, equalities, connectives) and
statements that cite random labels, so that many justifications are not
accepted, some overflow the checker's pools and others need instances of
universal premises; and as many OUTDIR/s0000.in ... : case splits cited
with universal sentences that read many of them (splittext).
bench/compare.sh feeds them to both builds.
"""

import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from textgen import Var, text  # noqa: E402


def formula(rng, consts, preds, sorts, bound, depth):
    """A random sentence; bound is the list of bound variables in scope."""
    terms_of = lambda s: [v for v in consts + bound if v.sort == s]
    r = rng.random()
    if depth <= 0 or r < 0.35:
        if rng.random() < 0.25:
            s = rng.choice(sorts)
            ts = terms_of(s)
            if ts:
                a, b = rng.choice(ts), rng.choice(ts)
                return ('eq' if rng.random() < 0.7 else 'neq', a, b)
        p, argsorts = rng.choice(preds)
        args = []
        for s in argsorts:
            ts = terms_of(s)
            if not ts:
                return ('atom', 'Z0', [])
            args.append(rng.choice(ts))
        return ('atom', p, args)
    k = rng.choice(['not', 'and', 'or', 'imp', 'iff', 'all', 'all', 'ex', 'allst'])
    sub = lambda b=bound: formula(rng, consts, preds, sorts, b, depth - 1)
    if k == 'not':
        return ('not', sub())
    if k in ('and', 'or'):
        return (k, [sub() for _ in range(rng.randint(2, 3))])
    if k in ('imp', 'iff'):
        return (k, sub(), sub())
    n = rng.randint(1, 2)
    vs = [Var('x%d' % (len(bound) + i + 1), rng.choice(sorts), 'bound') for i in range(n)]
    if k == 'allst':
        return (k, vs, sub(bound + vs), sub(bound + vs))
    return (k, vs, sub(bound + vs))


def subst(f, v, c):
    """f with the bound variable v replaced by the constant c."""
    k = f[0]
    if k == 'atom':
        return ('atom', f[1], [c if t is v else t for t in f[2]])
    if k in ('eq', 'neq'):
        return (k, c if f[1] is v else f[1], c if f[2] is v else f[2])
    if k == 'not':
        return ('not', subst(f[1], v, c))
    if k in ('and', 'or'):
        return (k, [subst(g, v, c) for g in f[1]])
    if k in ('imp', 'iff'):
        return (k, subst(f[1], v, c), subst(f[2], v, c))
    if k in ('all', 'allst', 'ex'):
        return (k,) + (f[1],) + tuple(subst(g, v, c) for g in f[2:])
    return f


def instance(rng, f, consts):
    """An instance of the universal sentence f at constants, or None."""
    if f[0] not in ('all', 'allst'):
        return None
    body = f[2] if f[0] == 'all' else ('imp', f[2], f[3])
    for v in f[1]:
        cs = [c for c in consts if c.sort == v.sort]
        if not cs:
            return None
        body = subst(body, v, rng.choice(cs))
    return body


def onetext(rng):
    sorts = ['T', 'U'][:rng.randint(1, 2)]
    preds = [('Z0', [])]
    for i in range(rng.randint(2, 5)):
        ar = rng.choice([1, 1, 2, 2, 3])
        preds.append(('P%d' % i, [rng.choice(sorts) for _ in range(ar)]))
    consts = []
    lines = ['environ']
    items = []
    for s in sorts:
        names = ['%s%d' % (s.lower(), k) for k in range(rng.choice([1, 2, 3, 4, 4, 9]))]
        vs = [Var(n, s, 'const') for n in names]
        consts += vs
        items.append('given %s being %s' % (', '.join(names), s))
    labels = []
    facts = {}
    pools, bundles = [], []
    for i in range(rng.randint(3, 10)):
        lab = 'A%d' % i
        labels.append(lab)
        f = formula(rng, consts, preds, sorts, [], 3)
        if rng.random() < 0.1:
            # a product of instance lists: the instance pool
            p, argsorts = rng.choice(preds[1:])
            vs = [Var('x%d' % j, rng.choice(sorts), 'bound') for j in range(1, 4)]
            atoms = []
            for v in vs:
                args = [v] + [rng.choice([c for c in consts if c.sort == a] or [v])
                              for a in argsorts[1:]]
                atoms.append(('atom', p, args))
            if rng.random() < 0.5:
                atoms.append(('eq', vs[0], vs[1]))
            f = ('all', vs, ('not', ('and', atoms)))
            pools.append(lab)
        elif rng.random() < 0.1:
            # many true atoms of one predicate
            p, argsorts = rng.choice(preds[1:])
            atoms = []
            for c in consts:
                if c.sort == argsorts[0]:
                    atoms.append(('atom', p, [c] + [rng.choice([d for d in consts if d.sort == a])
                                                    for a in argsorts[1:]]))
            f = ('and', atoms) if len(atoms) > 1 else atoms[0]
            bundles.append(lab)
        elif rng.random() < 0.15:
            # many case splits in one premise: the evaluation pool
            f = ('and', [('or', [formula(rng, consts, preds, sorts, [], 0) for _ in range(3)])
                         for _ in range(rng.randint(4, 8))])
        facts[lab] = f
        items.append('%s: %s' % (lab, text(f)))
    lines += ['  ' + it + ';' for it in items[:-1]] + ['  ' + items[-1], 'begin']
    body = []
    for i in range(rng.randint(3, 12)):
        refs = rng.sample(labels, rng.randint(0, min(len(labels), rng.choice([2, 4, 8]))))
        if pools and bundles and rng.random() < 0.3:
            refs = [rng.choice(bundles), rng.choice(pools)] + refs[:2]
        f = formula(rng, consts, preds, sorts, [], 2)
        cited = [facts[x] for x in refs if x in facts]
        if cited and rng.random() < 0.5:
            g = rng.choice(cited)
            inst = instance(rng, g, consts)
            choice = rng.random()
            if inst is not None and choice < 0.6:
                f = inst
            elif choice < 0.8:
                f = g
            else:
                f = ('or', [g, f])
        lab = 'S%d' % i
        just = ' by ' + ', '.join(refs) if refs else ''
        r = rng.random()
        if r < 0.15:
            # a proof of an implication
            a, b = formula(rng, consts, preds, sorts, [], 1), formula(rng, consts, preds,
                                                                     sorts, [], 1)
            body.append('  %s: %s implies %s\n  proof\n    assume H: %s;\n    thus %s by H%s\n'
                        '  end' % (lab, text(a, True) if a[0] in ('atom', 'eq') else
                                   '(' + text(a) + ')',
                                   text(b) if b[0] in ('atom', 'eq') else '(' + text(b) + ')',
                                   text(a), text(b), ''.join(', ' + x for x in refs)))
        elif r < 0.25:
            body.append('  %s: now\n    assume H: %s;\n    thus %s by H%s\n  end' % (
                lab, text(formula(rng, consts, preds, sorts, [], 1)),
                text(formula(rng, consts, preds, sorts, [], 1)), ''.join(', ' + x for x in refs)))
        else:
            body.append('  %s: %s%s' % (lab, text(f), just))
            facts[lab] = f
        labels.append(lab)
    lines.append(';\n'.join(body))
    return '\n'.join(lines) + '\n'


def splittext(rng):
    """Case splits over a few constants (two- and three-way, some with an
    equality or a negation for a side) cited with universal sentences that
    read many of them: closers over one side of several splits (by `or`) or
    over all of them (by `&`), some missing, sentences that never close a
    case with equality patterns, products over bundles of true atoms that
    can fill the instance pool, and equalities between the constants; from
    a few to 150 constants, so that some checks are near the pool's size."""
    ncon = rng.choice([2, 3, 4, 8, 30, 60, 100, 150])
    cs = [Var('c%d' % k, 'T', 'const') for k in range(1, ncon + 1)]
    split_cs = cs[:rng.choice([1, 2, 3])]
    items = []
    for k in range(0, ncon, 15):
        items.append('given %s being T' % ', '.join(c.name for c in cs[k:k + 15]))
    facts = {}

    def add(lab, f):
        facts[lab] = f
        items.append('%s: %s' % (lab, text(f)))

    nsplit = rng.randint(1, 9)
    ways = rng.choice([2, 2, 3])
    sides = 'ABC'[:ways]
    splits = []
    for i in range(1, nsplit + 1):
        c = rng.choice(split_cs)
        parts = [('atom', '%s%d' % (p, i), [c]) for p in sides]
        r = rng.random()
        if r < 0.1 and len(cs) > 1:
            parts[-1] = ('eq', c, rng.choice(cs))
        elif r < 0.2:
            parts[0] = ('not', parts[0])
        lab = 'D%d' % i
        add(lab, ('or', parts))
        splits.append(lab)
    closers = []
    for n in range(rng.randint(1, 4)):
        x = Var('x', 'T', 'bound')
        idx = rng.sample(range(1, nsplit + 1), rng.randint(1, nsplit))
        p = rng.choice(sides)
        parts = [('atom', '%s%d' % (p, i), [x]) for i in idx]
        hyp = parts[0] if len(parts) == 1 else (rng.choice(['or', 'and']), parts)
        concl = ('atom', 'R', [x]) if rng.random() < 0.8 else ('atom', 'S', [x])
        lab = 'U%d' % n
        add(lab, ('allst', [x], hyp, concl))
        closers.append(lab)
    # closers of every case of all the splits: a disjunction over all sides
    # but the last, a conjunction over the last
    good = []
    for lab, p, how in (('GO', sides[:-1], 'or'), ('GN', sides[-1], 'and')):
        x = Var('x', 'T', 'bound')
        parts = [('atom', '%s%d' % (q, i), [x]) for q in p for i in range(1, nsplit + 1)]
        add(lab, ('allst', [x], parts[0] if len(parts) == 1 else (how, parts),
                  ('atom', 'R', [x])))
        good.append(lab)
    others = []
    for n in range(rng.randint(0, 6)):
        x, y, z = (Var(v, 'T', 'bound') for v in 'xyz')
        i = rng.randint(1, nsplit)
        p = rng.choice(sides)
        r = rng.random()
        if r < 0.35:
            f = ('allst', [x, y], ('and', [('atom', '%s%d' % (p, i), [x]), ('eq', x, y),
                                           ('atom', 'Q', [y])]), ('atom', 'R', [y]))
        elif r < 0.55:
            f = ('allst', [x, y], ('and', [('atom', '%s%d' % (p, i), [x]), ('eq', y, x)]),
                 ('atom', 'R', [y]))
        elif r < 0.8:
            f = ('all', [x, y, z], ('not', ('and', [('atom', 'P', [x]), ('atom', 'P', [y]),
                                                    ('atom', 'P', [z])] +
                                               ([('eq', x, y)] if rng.random() < 0.5 else []))))
        else:
            f = ('allst', [x, y], ('and', [('atom', '%s%d' % (p, i), [x]),
                                           ('atom', 'P', [y])]), ('atom', 'R', [x]))
        lab = 'N%d' % n
        add(lab, f)
        others.append(lab)
    if rng.random() < 0.5:
        many = rng.sample(cs, min(len(cs), rng.choice([2, 5, 10, 40])))
        add('B0', ('and', [('atom', 'P', [c]) for c in many]) if len(many) > 1 else
            ('atom', 'P', [many[0]]))
        others.append('B0')
    for n in range(rng.randint(0, 2)):
        a, b = rng.choice(cs), rng.choice(cs)
        add('E%d' % n, ('eq', a, b))
        others.append('E%d' % n)
    lines = ['environ'] + ['  ' + it + ';' for it in items[:-1]] + ['  ' + items[-1], 'begin']
    body = []
    for n in range(rng.randint(2, 8)):
        if rng.random() < 0.5:
            refs = splits + good
        else:
            refs = rng.sample(splits, rng.randint(1, len(splits)))
            refs += rng.sample(closers, rng.randint(1, len(closers)))
        refs += rng.sample(others, rng.randint(0, len(others)))
        rng.shuffle(refs)
        refs = refs[:19]
        c, d = rng.choice(split_cs), rng.choice(split_cs)
        r = rng.random()
        if r < 0.6:
            f = ('atom', 'R', [c])
        elif r < 0.8:
            f = ('and', [('atom', 'R', [c]), ('atom', 'R', [d])])
        else:
            f = ('or', [('atom', 'R', [c]), ('atom', 'S', [d])])
        body.append('  %s by %s' % (text(f), ', '.join(refs)))
    lines.append(';\n'.join(body))
    return '\n'.join(lines) + '\n'


def main():
    out, count = sys.argv[1], int(sys.argv[2])
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    os.makedirs(out, exist_ok=True)
    rng = random.Random(seed)
    for n in range(count):
        with open(os.path.join(out, 'r%04d.in' % n), 'w') as f:
            f.write(onetext(rng))
    # as many case-split texts, from a generator of their own, so that the
    # texts above stay as they were
    rng = random.Random(seed + 1)
    for n in range(count):
        with open(os.path.join(out, 's%04d.in' % n), 'w') as f:
            f.write(splittext(rng))


if __name__ == '__main__':
    main()
