#!/usr/bin/env python3
"""Generates the benchmark texts, each with the SMT-LIB script of its checks.

  python3 bench/gen.py OUTDIR [--growth]

writes OUTDIR/NAME.in (the text), OUTDIR/NAME.smt2 (every justification
that goes to the checker, as one push/pop query each) and OUTDIR/NAME.json
(the line of each justification, for bench/measure.py) for the kinds:

  library      a text near every capacity limit of one text: 500 stored
               sentences at the deepest point, 200 labels, 200 variables,
               50 reservations, 15 nested reasonings, 20 nested quantifiers,
               19 references, with justifications that are all accepted;
  heavy        justifications that each use up to 32 basic sentences and
               multiply out to 512 evaluations, every one of which is closed
               by an instance of a universal premise;
  adversarial  justifications that exhaust the evaluation pool (error 104),
               the instance pool (error 119), and universal premises whose
               every instance is searched among 200 variables;
  cases        statements citing up to nine disjunctions (up to 512
               evaluations) and universal sentences whose instances close
               every case, up to the sentence limit;
  blind        the same with universal sentences whose hypotheses never
               close a case cited beside the one that does: every
               evaluation searches them all;
  equality     universal sentences with two to four variables linked by
               equalities over 96 constants of one type, up to the sentence
               limit;
  wide         statements citing up to nine splits of a constant, closed
               by universal sentences whose hypotheses read every cited
               split (a disjunction over one side, a conjunction over the
               other), so that no two cases ask the same of a search;
  widenever    the nine splits all cited with such closers and eight
               universal sentences that never close a case, with equality
               patterns over 180 constants;
  twoconst     up to eight splits over two constants, the conclusion
               R[c] & R[d];
  threeway     up to six three-way splits (729 cases), closed by a
               disjunction over each side;
  threenever   six three-way splits with eleven universal sentences that
               never close a case over 195 constants;
  heldout      a library text drawn with another seed: no case file keeps
               its listing, and no change to the checker was measured on it
               before it was written.

With --growth it writes instead the growth series of bench/growth.sh, each
text SHAPE_K with exactly K splits cited in every statement: wide_1 .. wide_9
(K = 1, 3, 5, 7, 9) and wideb_K the same drawn with other seeds; never_K,
widenever's sentences that never close a case beside K of its splits;
twoconst_K, K/2 splits over each of two constants (K = 2, 4, 6, 8);
threeway_K, K three-way splits (K = 1 to 6); and eqside_K, K splits with
an equality side, A_i[c] or c = e_i (K = 1, 3, 5, 7, 9).

The seeds are fixed: the same texts come out on every run.
"""

import json
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from textgen import MAXREFS, MAXSNTS, Doc, Var, atom, conj, disj, records  # noqa: E402

E, S, I = 'Elem', 'Set', 'Idx'


def bvar(name, sort=E):
    return Var(name, sort, 'bound')


# ---- library -------------------------------------------------------------------

def library(final_snts, final_recs, final_labs, seed=1):
    rng = random.Random(seed)
    d = Doc()
    d.environ()
    xs = ['x', 'y', 'z', 'u', 'v', 'w'] + ['x%d' % k for k in range(7, 21)]
    d.reserve(xs[:10], E)
    d.reserve(xs[10:], E)
    d.reserve(['s', 't'], S)
    d.reserve(['i', 'j'], I)
    d.reserve(xs[:13], E)
    # the last reservations name the same variables again, for the same types
    d.reserve(xs[13:], E)
    d.reserve(['s', 't'], S)
    d.reserve(['i', 'j'], I)
    d.reserve(['x', 'y'], E)
    assert d.predeclcnt == 50, d.predeclcnt

    es = []
    for k in range(0, 80, 16):
        es += d.given(['e%d' % n for n in range(k + 1, k + 17)], E)
    ss = d.given(['s%d' % n for n in range(1, 11)], S)
    ids = d.given(['i%d' % n for n in range(1, 9)], I)

    NP = 24
    pinned = {}

    def ax(label, f, typed=False):
        pinned[label] = d.axiom(label, f, typed)
        return pinned[label]

    def bx(n='x', sort=E):
        return bvar(n, sort)

    # the chain P1 -> P2 -> ... -> P24
    for k in range(1, NP):
        x = bx()
        ax('C%d' % k, ('all', [x], ('imp', atom('P%d' % k, x), atom('P%d' % (k + 1), x))))
    # an order on Elem
    x, y, z = bx('x'), bx('y'), bx('z')
    ax('RRefl', ('all', [x], atom('R', x, x)))
    x, y, z = bx('x'), bx('y'), bx('z')
    ax('RTrans', ('allst', [x, y, z], conj(atom('R', x, y), atom('R', y, z)),
                  atom('R', x, z)))
    x, y = bx('x'), bx('y')
    ax('RAnti', ('allst', [x, y], conj(atom('R', x, y), atom('R', y, x)), ('eq', x, y)))
    # sets
    x, s1, s2 = bx('x'), bx('s', S), bx('t', S)
    ax('InSub', ('allst', [x, s1, s2], conj(atom('In', x, s1), atom('Sub', s1, s2)),
                 atom('In', x, s2)))
    # indices
    i1, i2 = bx('i', I), bx('j', I)
    ax('LtIrr', ('all', [i1], ('not', atom('Lt', i1, i1))))
    i1, i2 = bx('i', I), bx('j', I)
    ax('LtAs', ('allst', [i1, i2], atom('Lt', i1, i2), ('not', atom('Lt', i2, i1))))
    # two ways into P6, for the case splits
    x = bx()
    ax('X9', ('all', [x], ('imp', atom('P9', x), atom('P6', x))))
    x = bx()
    ax('X13', ('all', [x], ('imp', atom('P13', x), atom('P6', x))))
    # equivalences
    x = bx()
    ax('Iff', ('all', [x], ('iff', atom('P20', x), conj(atom('P3', x), atom('P4', x)))))
    # twenty nested quantifiers
    deepvars = [bx(n) for n in xs]
    f = atom('W', *deepvars)
    for v in reversed(deepvars):
        f = ('all', [v], f)
    ax('Deep', f)
    # existence
    x = bx()
    ax('Ex1', ('ex', [x], conj(atom('P1', x), atom('P3', x))))

    x, y, z = bx('x'), bx('y'), bx('z')
    ax('Ex3', ('ex', [x, y, z], conj(atom('P1', x), atom('P3', y), atom('R', x, z))))

    # rotating label names: the ground facts take them first, the statements
    # of the body reuse them; a fact whose name was taken again is no longer
    # cited
    rot = ['A%d' % n for n in range(1, 31)]
    rotpos = [0]

    def newlabel():
        lab = rot[rotpos[0] % len(rot)]
        rotpos[0] += 1
        return lab

    facts = {}     # (pred, const) -> Fact
    rfacts = {}    # (a, b) -> Fact, R[a, b]
    infacts = {}   # (e, set) -> Fact
    ltfacts = {}
    disjs = []
    for n, e in enumerate(es[:20]):
        p = 'P%d' % (1 + n % 5)
        facts[(p, e)] = d.axiom(newlabel(), atom(p, e))
    ax('O1', conj(*[atom('R', es[k], es[k + 1]) for k in range(40, 49)]))
    ax('SubB', conj(*[atom('Sub', ss[k], ss[k + 1]) for k in range(9)]))
    ax('InB', conj(*[atom('In', es[50 + k], ss[0]) for k in range(6)]))
    ax('LtB', conj(*[atom('Lt', ids[k], ids[k + 1]) for k in range(7)]))
    ax('EqB', conj(*[('eq', es[k], es[30 + k]) for k in range(6)]))
    for k in range(0, 6):
        e = es[34 + k]
        first = atom('P5', e) if k % 2 == 0 else atom('P9', e)
        disjs.append((e, ax('D%d' % (k + 1), disj(first, atom('P13' if k % 2 == 0 else 'P5', e)))))
    d.begin()

    def maybe():
        return newlabel() if rng.random() < 0.2 and labroom() else None

    def citable(f):
        return d.citable(f)

    first = [True]

    def sep():
        if not first[0]:
            d.sep()
        first[0] = False

    considers = [0]
    cnames = ['d%d' % n for n in range(1, 7)]

    # statements until the books say stop; the closing proofs need room

    def room():
        return d.sntcnt < 500 - final_snts and d.nextfree < 4999 - final_recs

    def labroom():
        return d.labcnt < 200 - final_labs

    lastunlabelled = [None]
    step = 0
    while room():
        step += 1
        assert step < 100000
        move = rng.choice(['step', 'step', 'step', 'prev', 'trans', 'eq', 'case',
                           'lemma', 'now', 'consider', 'consider', 'in', 'lt', 'conj',
                           'deep', 'nested', 'bundle', 'iff'])
        if move != 'iff' and d.nextfree < 9.6 * d.sntcnt and rng.random() < 0.3:
            move = 'iff'
        if move == 'prev' and lastunlabelled[0] is not None:
            pred, e, k = lastunlabelled[0]
            if k < NP and d.prev is not None and d.prev.f == atom('P%d' % k, e):
                sep()
                fct = d.stmt(atom('P%d' % (k + 1), e), [pinned['C%d' % k], d.prev],
                             label=maybe())
                facts[('P%d' % (k + 1), e)] = fct
                lastunlabelled[0] = None
                continue
        if move in ('step', 'prev'):
            cands = [(p, e, f) for (p, e), f in facts.items()
                     if citable(f) and int(p[1:]) < NP]
            if not cands:
                continue
            p, e, f = rng.choice(cands)
            k = int(p[1:])
            sep()
            lab = maybe()
            nf = d.stmt(atom('P%d' % (k + 1), e), [pinned['C%d' % k], f], label=lab)
            facts[('P%d' % (k + 1), e)] = nf
            lastunlabelled[0] = None if lab else ('P', e, k + 1)
        elif move == 'trans':
            cands = [(a, b, f) for (a, b), f in rfacts.items() if citable(f)]
            pairs = [(f1, f2, a, c) for (a, b, f1) in cands for (b2, c, f2) in cands
                     if b2 is b]
            if not pairs:
                # start from the bundle: R[e_k, e_k+1] & R[e_k+1, e_k+2]
                k = rng.randrange(40, 48)
                sep()
                nf = d.stmt(atom('R', es[k], es[k + 2]),
                            [pinned['RTrans'], pinned['O1']], label=maybe())
                rfacts[(es[k], es[k + 2])] = nf
                continue
            f1, f2, a, c = rng.choice(pairs)
            sep()
            nf = d.stmt(atom('R', a, c), [pinned['RTrans'], f1, f2], label=maybe())
            rfacts[(a, c)] = nf
        elif move == 'eq':
            q = rng.randrange(6)
            a, b = es[q], es[30 + q]
            cands = [(p, f) for (p, e), f in facts.items() if e is a and citable(f)]
            if not cands:
                continue
            p, f = rng.choice(cands)
            sep()
            facts[(p, b)] = d.stmt(atom(p, b), [pinned['EqB'], f], label=maybe())
        elif move == 'case':
            e, df = rng.choice(disjs)
            k = disjs.index((e, df))
            sep()
            if k % 2 == 0:   # P5 or P13
                refs = [df, pinned['C5'], pinned['X13']]
            else:            # P9 or P5
                refs = [df, pinned['X9'], pinned['C5']]
            facts[('P6', e)] = d.stmt(atom('P6', e), refs, label=maybe())
        elif move in ('lemma', 'nested'):
            if not labroom():
                continue
            k = rng.randrange(1, NP - 1)
            x = bvar('x')
            lab = newlabel()
            sep()
            if move == 'lemma':
                lem = ('allst', [x], atom('P%d' % k, x), atom('P%d' % (k + 2), x))
                fct = d.proofstmt(lem, label=lab, typed=False)
                a, = d.let(['a'], E)
                d.sep()
                d.assume(atom('P%d' % k, a), label='H')
                d.sep()
                h1 = d.stmt(atom('P%d' % (k + 1), a), [pinned['C%d' % k], d.labelmap['H']],
                            label='H1')
                d.sep()
                d.thus(atom('P%d' % (k + 2), a), [pinned['C%d' % (k + 1)], h1])
            else:
                lem = ('allst', [x], atom('P%d' % k, x),
                       conj(atom('P%d' % (k + 1), x), atom('P%d' % (k + 2), x)))
                fct = d.proofstmt(lem, label=lab, typed=False)
                a, = d.let(['a'], E)
                d.sep()
                h = d.assume(atom('P%d' % k, a), label='H')
                d.sep()
                h1 = d.stmt(atom('P%d' % (k + 1), a), [pinned['C%d' % k], h], label='H1')
                d.sep()
                d.nowopen('N')
                h2 = d.assume(atom('P%d' % (k + 1), a), label='H2')
                d.sep()
                d.thus(atom('P%d' % (k + 2), a), [pinned['C%d' % (k + 1)], h2])
                n = d.nowclose(('imp', atom('P%d' % (k + 1), a), atom('P%d' % (k + 2), a)),
                               label='N')
                d.sep()
                d.thus(conj(atom('P%d' % (k + 1), a), atom('P%d' % (k + 2), a)), [h1, n])
            d.endproof(fct)
            # use it
            cands = [(e, f) for (p, e), f in facts.items() if p == 'P%d' % k and citable(f)]
            if cands:
                e, f = rng.choice(cands)
                sep()
                concl = atom('P%d' % (k + 2), e)
                if move == 'nested':
                    concl = conj(atom('P%d' % (k + 1), e), atom('P%d' % (k + 2), e))
                nf = d.stmt(concl, [fct, f], label=maybe())
                if move == 'lemma':
                    facts[('P%d' % (k + 2), e)] = nf
        elif move == 'now':
            k = rng.randrange(1, NP)
            sep()
            d.nowopen('N')
            a, = d.let(['b'], E)
            d.sep()
            h = d.assume(atom('P%d' % k, a), label='H')
            d.sep()
            d.thus(atom('P%d' % (k + 1), a), [pinned['C%d' % k], h])
            x = bvar('b')
            n = d.nowclose(('all', [x], ('imp', atom('P%d' % k, x), atom('P%d' % (k + 1), x))),
                           label='N')
            cands = [(e, f) for (p, e), f in facts.items() if p == 'P%d' % k and citable(f)]
            if cands:
                e, f = rng.choice(cands)
                sep()
                facts[('P%d' % (k + 1), e)] = d.stmt(atom('P%d' % (k + 1), e), [n, f],
                                                     label=maybe())
        elif move == 'consider':
            # each new constant stays visible to the end; twenty are kept free
            # for the universal statement at the end
            free = 200 - 20 - d.varcnt
            if free < 1:
                continue
            sep()
            lab = newlabel() if labroom() else None
            if free < 3 or rng.random() < 0.25:
                name = cnames[considers[0] % len(cnames)]
                considers[0] += 1
                (c,), fct = d.consider([name], E, lambda v: conj(atom('P1', v), atom('P3', v)),
                                       [pinned['Ex1']], label=lab)
            else:
                names = [cnames[(considers[0] + k) % len(cnames)] for k in range(3)]
                considers[0] += 3
                (c0, c, c3), fct = d.consider(
                    names, E, lambda u, v, w: conj(atom('P1', u), atom('P3', v), atom('R', u, w)),
                    [pinned['Ex3']], label=lab)
            if lab:
                sep()
                facts[('P3', c)] = d.stmt(atom('P3', c), [fct], label=maybe())
        elif move == 'in':
            cands = [(e, s, f) for (e, s), f in infacts.items() if citable(f)
                     and ss.index(s) < 9]
            sep()
            if not cands or rng.random() < 0.2:
                e = es[50 + rng.randrange(6)]
                infacts[(e, ss[1])] = d.stmt(atom('In', e, ss[1]),
                                             [pinned['InSub'], pinned['InB'], pinned['SubB']],
                                             label=maybe())
                continue
            e, s, f = rng.choice(cands)
            t = ss[ss.index(s) + 1]
            infacts[(e, t)] = d.stmt(atom('In', e, t), [pinned['InSub'], f, pinned['SubB']],
                                     label=maybe())
        elif move == 'lt':
            k = rng.randrange(7)
            a, b = ids[k], ids[k + 1]
            sep()
            if rng.random() < 0.5:
                d.stmt(('not', atom('Lt', b, a)), [pinned['LtAs'], pinned['LtB']])
            else:
                d.stmt(('neq', a, b), [pinned['LtIrr'], pinned['LtB']])
        elif move == 'conj':
            cands = [f for f in facts.values() if citable(f)]
            if len(cands) < 3:
                continue
            picks = rng.sample(cands, 3)
            sep()
            c = d.stmt(conj(*[p.f for p in picks]), picks)
            sep()
            d.stmt(picks[1].f, [c])
        elif move == 'iff':
            # an instance of an equivalence, in both directions
            cands = [e for (p, e), f in facts.items() if citable(f)]
            if not cands:
                continue
            e = rng.choice(cands)
            sep()
            d.stmt(('iff', atom('P20', e), conj(atom('P3', e), atom('P4', e))), [pinned['Iff']],
                   label=maybe())
        elif move == 'deep':
            args = rng.sample(es, 20)
            sep()
            d.stmt(atom('W', *args), [pinned['Deep']])
        elif move == 'bundle':
            # one statement citing nineteen facts at once
            cands = [f for f in facts.values() if citable(f) and f.f[0] == 'atom']
            if len(cands) < 19:
                continue
            picks = rng.sample(cands, 19)
            sep()
            d.stmt(conj(*[p.f for p in picks[:4]]), picks, label=maybe())

    # A universal statement with 20 bound variables while every constant is
    # visible: the variable table at its fullest.
    sep()
    vs = [bvar(n) for n in xs]
    fct = d.stmt(('all', vs, atom('W', *vs)), [pinned['Deep']], typed=False)

    # Fifteen nested reasonings: a proof and fourteen `now`s inside it, each
    # with a `let` of its own (a now empties the working list when it opens,
    # so the depth costs no room there).
    depth = 15
    sep()
    x = bvar('x')
    topf = ('allst', [x], atom('P1', x), atom('P3', x))
    top = d.proofstmt(topf, label=newlabel(), typed=False)
    a, = d.let(['a'], E)
    d.sep()
    h1 = d.assume(atom('P1', a), label='H1')
    d.sep()

    def level(k):
        # the now of level k proves: for b holds P_k[b] implies P16[b]
        d.nowopen('N')
        b, = d.let(['b'], E)
        d.sep()
        h = d.assume(atom('P%d' % k, b))
        d.sep()
        if k < depth:
            g = d.stmt(atom('P%d' % (k + 1), b), [pinned['C%d' % k], h], label='G')
            d.sep()
            inner = level(k + 1)
            d.sep()
            d.thus(atom('P%d' % (depth + 1), b), [inner, g])
        else:
            d.thus(atom('P%d' % (k + 1), b), [pinned['C%d' % k], h])
        x = bvar('b')
        return d.nowclose(('all', [x], ('imp', atom('P%d' % k, x), atom('P%d' % (depth + 1), x))),
                          label='N')

    level(2)
    d.sep()
    h2 = d.stmt(atom('P2', a), [pinned['C1'], h1], label='H2')
    d.sep()
    d.thus(atom('P3', a), [pinned['C2'], h2])
    d.endproof(top)
    cands = [(e, f) for (p, e), f in facts.items() if p == 'P1' and citable(f)]
    if cands:
        e, f = cands[-1]
        sep()
        d.stmt(atom('P3', e), [top, f])
    return d


# ---- checker-heavy ---------------------------------------------------------------

def heavy():
    rng = random.Random(2)
    d = Doc()
    d.environ()
    d.reserve(['x', 'y', 'z'], E)
    cs = d.given(['c%d' % n for n in range(1, 9)], E)
    dss, k8s, ts, t12s, eqs = [], [], [], [], []
    for m in range(4):
        c = cs[m]
        # nine two-way case splits over c, cited one by one: 512 evaluations
        dss.append([d.axiom('D%d%d' % (m + 1, i), disj(atom('A%d' % i, c), atom('B%d' % i, c)))
                    for i in range(1, 10)])
        # eight of them in one premise: 256 evaluations (nine would need
        # 512 records for the list and 512 for its product with the rest)
        k8s.append(d.axiom('K%d' % (m + 1), conj(*[disj(atom('A%d' % i, c), atom('B%d' % i, c))
                                                   for i in range(1, 9)])))
        ts.append(d.axiom('T%d' % (m + 1), conj(*[atom('S%d' % i, c) for i in range(1, 11)])))
        t12s.append(d.axiom('W%d' % (m + 1), conj(*[atom('S%d' % i, c) for i in range(1, 13)])))
        eqs.append(d.axiom('E%d' % (m + 1), ('eq', c, cs[m + 4])))
    # universal premises: every evaluation closes through one of them
    us = []
    for i in range(1, 10):
        x = bvar('x')
        us.append(d.axiom('U%d' % i, ('all', [x], ('imp', disj(atom('A%d' % i, x),
                                                             atom('B%d' % i, x)),
                                                  atom('R', x))), typed=False))
    x, y = bvar('x'), bvar('y')
    v1 = d.axiom('V1', ('allst', [x, y], conj(('eq', x, y), atom('S1', x),
                                              disj(atom('A1', x), atom('B1', x))),
                        atom('R', y)), typed=False)
    x, y, z = bvar('x'), bvar('y'), bvar('z')
    v2 = d.axiom('V2', ('allst', [x, y, z], conj(atom('S2', x), ('eq', x, y),
                                                  disj(atom('A2', y), atom('B2', y)),
                                                  ('eq', y, z)),
                        atom('R', z)), typed=False)
    d.begin()
    n = 0
    for rep in range(12):
        for m in range(4):
            c2 = cs[m + 4]
            kind = (rep + m) % 4
            if kind == 0:
                refs = dss[m] + [ts[m], eqs[m], us[rng.randrange(9)]]
            elif kind == 1:
                refs = [us[rng.randrange(9)], eqs[m]] + dss[m] + [ts[m]]
            elif kind == 2:
                refs = [k8s[m], t12s[m], eqs[m], rng.choice([v1, us[rng.randrange(8)]])]
            else:
                refs = dss[m] + [eqs[m], ts[m], v2]
            concl = atom('R', c2)
            if rep % 3 == 2:
                concl = disj(atom('R', c2), atom('Z', c2))
            if n:
                d.sep()
            d.stmt(concl, refs)
            n += 1
    return d


# ---- adversarial -----------------------------------------------------------------

def adversarial():
    rng = random.Random(3)
    d = Doc()
    d.environ()
    d.reserve(['x', 'y', 'z'], E)
    d.reserve(['s', 't'], S)
    # many constants of one type: every equality pattern draws instances
    # from all of them
    cs = []
    for k in range(0, 120, 12):
        cs += d.given(['c%d' % n for n in range(k + 1, k + 13)], E)
    few = d.given(['f%d' % n for n in range(1, 41)], S)
    # 1024 evaluations: ten two-way case splits in one premise
    ten = d.axiom('K10', conj(*[disj(atom('A%d' % i, cs[0]), atom('B%d' % i, cs[0]))
                                for i in range(1, 11)]))
    # 3^7 evaluations, split over separately cited premises
    threes = []
    for i in range(1, 8):
        threes.append(d.axiom('G%d' % i, disj(atom('A%d' % i, cs[1]), atom('B%d' % i, cs[1]),
                                              atom('C%d' % i, cs[1]))))
    # 512 evaluations for the universal searches below
    nine = [d.axiom('N%d' % i, disj(atom('A%d' % i, cs[2]), atom('B%d' % i, cs[2])))
            for i in range(1, 10)]
    # seven true atoms: a product of three components of seven instances each
    seven = d.axiom('P7', conj(*[atom('P', c) for c in cs[3:10]]))
    x, y, z = bvar('x'), bvar('y'), bvar('z')
    tri = d.axiom('U3', ('all', [x, y, z], ('not', conj(atom('P', x), atom('P', y),
                                                         atom('P', z)))), typed=False)
    # three equality patterns: three lists of 120 instances at once
    x, y, z, u = bvar('x'), bvar('y'), bvar('z'), Var('u', E, 'bound')
    eqpat = d.axiom('U4', ('all', [x, y, z, u], ('not', conj(('eq', x, y), ('eq', y, z),
                                                             ('eq', z, u), atom('H', x, u)))))
    x = bvar('x')
    close = d.axiom('U5', ('all', [x], atom('R', x)), typed=False)
    x, y = bvar('x'), bvar('y')
    wide = d.axiom('U6', ('allst', [x, y], ('eq', x, y), atom('Q', x, y)), typed=False)
    d.begin()
    first = [True]

    def sep():
        if not first[0]:
            d.sep()
        first[0] = False

    for rep in range(8):
        # error 104 inside one premise
        sep()
        d.stmt(atom('R', cs[0]), [ten, close])
        # error 104 in the product of premises
        sep()
        d.stmt(atom('R', cs[1]), threes + [close])
        # error 119: 343 simultaneous instances; then not accepted
        sep()
        d.stmt(atom('Z', cs[3]), [seven, tri])
        # error 119 from the equality patterns: three lists of 120 instances
        # do not fit; the first evaluation stays open, error 99
        sep()
        d.stmt(atom('R', cs[2]), nine + [eqpat])
    # accepted, but every one of the 512 evaluations first searches the
    # equality pattern of U6 among all 190 constants before U5 closes it
    for rep in range(10):
        sep()
        d.stmt(atom('R', cs[2]), nine + [wide, close])
    return d


# ---- case splits ----------------------------------------------------------------
#
# The three families below are valid justifications only, each text written
# up to the sentence limit (500 stored sentences), every statement at the top
# level on a line of its own.

def _fill(d, make):
    """Statements from make() until the sentence table is full."""
    n = 0
    while d.sntcnt < MAXSNTS:
        f, refs = make()
        if n:
            d.sep()
        d.stmt(f, refs)
        n += 1


def _splitdoc():
    """The opening of the case-split texts: eight constants and nine two-way
    case splits over each, A_i[c] or B_i[c]; the document, the constants and
    the splits by constant."""
    d = Doc()
    d.environ()
    d.reserve(['x', 'y'], E)
    cs = d.given(['c%d' % n for n in range(1, 9)], E)
    ds = [[d.axiom('D%d_%d' % (m + 1, i), disj(atom('A%d' % i, c), atom('B%d' % i, c)))
           for i in range(1, 10)] for m, c in enumerate(cs)]
    return d, cs, ds


def _pick(rng, ds):
    """A constant m, k of its splits (k from 1 to 9), and the number of one
    of them (from 0): the split the statement's case rests on."""
    m = rng.randrange(len(ds))
    k = rng.randint(1, 9)
    split = rng.sample(ds[m], k)
    i = int(split[rng.randrange(k)].label.split('_')[1]) - 1
    return m, k, split, i


def _concl(rng, c):
    """R[c], or one time in four R[c] or Z[c]."""
    if rng.random() < 0.25:
        return disj(atom('R', c), atom('Z', c))
    return atom('R', c)


def cases():
    """Statements citing k disjunctions (k from 1 to 9) and universal
    sentences whose instances close every case: one that covers both sides
    of a split, or one for each side, or one for each side with the side's
    constant reached through an equality."""
    rng = random.Random(4)
    d, cs, ds = _splitdoc()
    both, side, eqs = [], [], []
    for i in range(1, 10):
        x = bvar('x')
        both.append(d.axiom('U%d' % i, ('allst', [x], disj(atom('A%d' % i, x), atom('B%d' % i, x)),
                                        atom('R', x)), typed=False))
        pair = []
        for p in 'AB':
            x = bvar('x')
            pair.append(d.axiom('V%s%d' % (p, i), ('allst', [x], atom('%s%d' % (p, i), x),
                                                   atom('R', x)), typed=False))
        side.append(pair)
        pair = []
        for p in 'AB':
            x, y = bvar('x'), bvar('y')
            pair.append(d.axiom('W%s%d' % (p, i), ('allst', [x, y], conj(atom('%s%d' % (p, i), x),
                                                                         ('eq', x, y)),
                                                   atom('R', y)), typed=False))
        eqs.append(pair)
    d.begin()

    def make():
        m, k, split, i = _pick(rng, ds)
        how = rng.randrange(3)
        closers = [both[i]] if how == 0 else side[i] if how == 1 else eqs[i]
        refs = split + closers
        rng.shuffle(refs)
        return _concl(rng, cs[m]), refs

    _fill(d, make)
    return d


def blind():
    """The case splits of cases() with universal sentences whose hypotheses
    never close a case cited beside the closing one: every evaluation searches
    them all before one closes it."""
    rng = random.Random(5)
    d, cs, ds = _splitdoc()
    both = []
    for i in range(1, 10):
        x = bvar('x')
        both.append(d.axiom('U%d' % i, ('allst', [x], disj(atom('A%d' % i, x), atom('B%d' % i, x)),
                                        atom('R', x)), typed=False))
    # each hypothesis has a side of a split, which some evaluations make
    # true, and a predicate that nothing makes true
    never = []
    for i in range(1, 10):
        x = bvar('x')
        never.append(d.axiom('N%d' % i, ('allst', [x], conj(atom('A%d' % i, x), atom('Q%d' % i, x)),
                                         atom('R', x)), typed=False))
        x, y = bvar('x'), bvar('y')
        never.append(d.axiom('M%d' % i, ('allst', [x, y], conj(atom('B%d' % i, x), ('eq', x, y),
                                                               atom('Q%d' % i, y)),
                                         atom('R', y)), typed=False))
    d.begin()

    def make():
        m, k, split, i = _pick(rng, ds)
        others = rng.sample(never, MAXREFS - k - 1)
        # the closing sentence last: the blind ones are searched first
        return atom('R', cs[m]), split + others + [both[i]]

    _fill(d, make)
    return d



# ---- case splits read whole ------------------------------------------------------
#
# The families below close their cases with universal sentences whose
# hypotheses read every cited split at once (a disjunction over one side of
# all of them, a conjunction over the other), so that no two cases ask the
# same of a search; some cite beside them universal sentences that never
# close a case, with equality patterns over many constants.

def _splits(d, cs, ways, n, tag=''):
    """For each constant of cs, n case splits of `ways` sides, the side p
    of split i being the atom S_p_i[c] (S_A, S_B, S_C); by constant."""
    sides = 'ABC'[:ways]
    return [[d.axiom('D%s%d_%d' % (tag, m + 1, i),
                     disj(*[atom('%s%d' % (p, i), c) for p in sides]))
             for i in range(1, n + 1)] for m, c in enumerate(cs)]


def _closer(d, label, sides, idx, how, concl='R'):
    """for x st (or / & over the sides' atoms of the splits idx) holds R[x]."""
    x = bvar('x')
    parts = [atom('%s%d' % (p, i), x) for p in sides for i in idx]
    hyp = parts[0] if len(parts) == 1 else disj(*parts) if how == 'or' else conj(*parts)
    return d.axiom(label, ('allst', [x], hyp, atom(concl, x)), typed=False)


def _consts(d, prefix, n):
    """n constants of type E, given by groups of 15."""
    cs = []
    for k in range(0, n, 15):
        cs += d.given(['%s%d' % (prefix, j) for j in range(k + 1, min(n, k + 15) + 1)], E)
    return cs


def _never(d, label, i, sides, kind):
    """A universal sentence that never closes a case: its hypothesis asks
    for a side of split i together with an atom of Q that nothing makes
    true, linked to it by an equality (kind 0, 1) or not (2)."""
    x, y = bvar('x'), bvar('y')
    p = sides[i % len(sides)]
    if kind == 0:
        f = ('allst', [x, y], conj(atom('%s%d' % (p, i), x), ('eq', x, y), atom('Q%d' % i, y)),
             atom('R', y))
    elif kind == 1:
        f = ('allst', [x, y], conj(('eq', y, x), atom('Q%d' % i, y), atom('%s%d' % (p, i), x)),
             atom('R', x))
    else:
        f = ('allst', [x], conj(atom('%s%d' % (p, i), x), atom('Q%d' % i, x)), atom('R', x))
    return d.axiom(label, f, typed=False)


def _wholedoc(ways, nsplits, nconsts, many=0):
    d = Doc()
    d.environ()
    d.reserve(['x', 'y'], E)
    cs = d.given(['c%d' % n for n in range(1, nconsts + 1)], E)
    ds = _splits(d, cs, ways, nsplits)
    others = _consts(d, 'e', many) if many else []
    return d, cs, ds, others


def wide(only=None, seed=7):
    """k of nine two-way splits of one constant cited (k from 1 to 9, or
    only k), closed by `for x st A_1[x] or .. or A_k[x] holds R[x]` and
    `for x st B_1[x] & .. & B_k[x] holds R[x]` (or the sides the other way
    round): every case reads every cited split."""
    rng = random.Random(seed)
    d, cs, ds, _ = _wholedoc(2, 9, 8)
    order = list(range(1, 10))
    rng.shuffle(order)
    closers = {}
    for k in range(1, 10):
        idx = sorted(order[:k])
        for flip in (0, 1):
            a, b = ('A', 'B') if flip == 0 else ('B', 'A')
            closers[k, flip] = (_closer(d, 'O%d_%d' % (flip, k), a, idx, 'or'),
                                _closer(d, 'N%d_%d' % (flip, k), b, idx, '&'))
    d.begin()

    def make():
        m = rng.randrange(len(cs))
        k = rng.randint(1, 9) if only is None else only
        split = [ds[m][i - 1] for i in sorted(order[:k])]
        refs = split + list(closers[k, rng.randrange(2)])
        rng.shuffle(refs)
        return _concl(rng, cs[m]), refs

    _fill(d, make)
    return d


def widenever(only=None, seed=8):
    """wide's nine splits of one of two constants all cited (or the first
    only of them), its closers, and eight of nine universal sentences that
    never close a case, with equality patterns over 180 constants."""
    rng = random.Random(seed)
    d, cs, ds, _ = _wholedoc(2, 9, 2, many=178)
    idx = list(range(1, 10 if only is None else only + 1))
    closers = [(_closer(d, 'OA', 'A', idx, 'or'), _closer(d, 'NB', 'B', idx, '&')),
               (_closer(d, 'OB', 'B', idx, 'or'), _closer(d, 'NA', 'A', idx, '&'))]
    never = [_never(d, 'Q%d' % i, i, 'AB', i % 3) for i in range(1, 10)]
    d.begin()

    def make():
        m = rng.randrange(len(cs))
        refs = ds[m][:len(idx)] + list(rng.choice(closers)) + rng.sample(never, 8)
        rng.shuffle(refs)
        return atom('R', cs[m]), refs

    _fill(d, make)
    return d


def twoconst(only=None, seed=9):
    """j splits over each of two constants (2j from 2 to 8 splits, or only
    j), the conclusion R[c] & R[d], closed per constant as in wide."""
    rng = random.Random(seed)
    d, cs, ds, _ = _wholedoc(2, 4, 8)
    closers = {}
    for j in range(1, 5):
        idx = list(range(1, j + 1))
        closers[j] = [(_closer(d, 'OA%d' % j, 'A', idx, 'or'), _closer(d, 'NB%d' % j, 'B', idx, '&')),
                      (_closer(d, 'OB%d' % j, 'B', idx, 'or'), _closer(d, 'NA%d' % j, 'A', idx, '&'))]
    d.begin()

    def make():
        m, n = rng.sample(range(len(cs)), 2)
        j = rng.randint(1, 4) if only is None else only
        refs = ds[m][:j] + ds[n][:j] + list(rng.choice(closers[j]))
        rng.shuffle(refs)
        return conj(atom('R', cs[m]), atom('R', cs[n])), refs

    _fill(d, make)
    return d


def threeway(only=None, seed=10):
    """k of six three-way splits A_i[c] or B_i[c] or C_i[c] cited (k from 1
    to 6, up to 729 cases, or only k), closed by a disjunction over each
    side."""
    rng = random.Random(seed)
    d, cs, ds, _ = _wholedoc(3, 6, 8)
    closers = {}
    for k in range(1, 7):
        idx = list(range(1, k + 1))
        closers[k] = [_closer(d, 'O%s%d' % (p, k), p, idx, 'or') for p in 'ABC']
    d.begin()

    def make():
        m = rng.randrange(len(cs))
        k = rng.randint(1, 6) if only is None else only
        refs = ds[m][:k] + closers[k]
        rng.shuffle(refs)
        return atom('R', cs[m]), refs

    _fill(d, make)
    return d


def eqside(only=9, seed=12):
    """k splits A_i[c] or c = e_i of one of four constants cited (k from 1
    to 9), R over the e_i given as one conjunction, the all-A case closed
    by a conjunction closer, beside a two-variable sentence with an equality
    that never closes a case, over 60 constants: each case with an equality
    side is closed under its own true equalities."""
    rng = random.Random(seed)
    d, cs, _, es = _wholedoc(2, 0, 4, many=56)
    ds, fs = [], []
    for m, c in enumerate(cs):
        row = [d.axiom('S%d_%d' % (m + 1, i), disj(atom('A%d' % i, c), ('eq', c, es[m * 9 + i])))
               for i in range(1, only + 1)]
        ds.append(row)
        fs.append(d.axiom('F%d' % (m + 1), conj(*[atom('R', es[m * 9 + i]) for i in range(1, only + 1)])
                          if only > 1 else atom('R', es[m * 9 + 1])))
    ca = _closer(d, 'CA', 'A', range(1, only + 1), '&')
    nv = _never(d, 'NV', 1, 'A', 0)
    d.begin()

    def make():
        m = rng.randrange(len(cs))
        refs = ds[m] + [fs[m], ca] + ([nv] if rng.randrange(2) else [])
        rng.shuffle(refs)
        return atom('R', cs[m]), refs

    _fill(d, make)
    return d


def threenever():
    """six three-way splits of one constant cited, closed by a disjunction
    over two sides and a conjunction over the third, with eleven universal
    sentences that never close a case over 195 constants."""
    rng = random.Random(11)
    d, cs, ds, _ = _wholedoc(3, 6, 1, many=194)
    idx = list(range(1, 7))
    closers = []
    for a, b, c in (('A', 'B', 'C'),):
        closers.append((_closer(d, 'O' + a + b, a + b, idx, 'or'),
                        _closer(d, 'N' + c, c, idx, '&')))
    never = [_never(d, 'Q%d_%d' % (kind, i), i, 'ABC', kind)
             for i in range(1, 7) for kind in range(3)][:11]
    d.begin()

    def make():
        m = rng.randrange(len(cs))
        refs = ds[m] + list(rng.choice(closers)) + never
        rng.shuffle(refs)
        return atom('R', cs[m]), refs

    _fill(d, make)
    return d

# ---- equality patterns -------------------------------------------------------------

def equality():
    """Universal sentences with two to four variables linked by equalities,
    over 96 constants of one type (about the most with which every pattern's
    instances still fit the instance pool): 24 columns of four constants,
    each column a chain of equalities, given by groups of four columns."""
    rng = random.Random(6)
    d = Doc()
    d.environ()
    d.reserve(['x', 'y', 'z', 'u'], E)
    cols, rows, width = 24, 4, 4
    cs = []
    for r in range(rows):
        for k in range(0, cols, 12):
            cs += d.given(['c%d' % (r * cols + n) for n in range(k + 1, k + 13)], E)
    at = lambda r, j: cs[r * cols + j]
    groups = range(cols // width)
    pg = [d.axiom('P%d' % (g + 1), conj(*[atom('P', at(0, j))
                                         for j in range(g * width, (g + 1) * width)]))
          for g in groups]
    eg = [[d.axiom('E%d_%d' % (r, g + 1), conj(*[('eq', at(r - 1, j), at(r, j))
                                                  for j in range(g * width, (g + 1) * width)]))
           for g in groups] for r in range(1, rows)]
    pats = {}
    for n in range(2, rows + 1):
        vs = [bvar(v) for v in 'xyzu'[:n]]
        links = [('eq', vs[k], vs[k + 1]) for k in range(n - 1)]
        pats[n, 'one'] = d.axiom('Q%d' % n, ('allst', vs, conj(*links, atom('P', vs[0])),
                                             atom('Q', vs[-1])), typed=False)
        vs = [bvar(v) for v in 'xyzu'[:n]]
        links = [('eq', vs[k], vs[k + 1]) for k in range(n - 1)]
        pats[n, 'two'] = d.axiom('H%d' % n, ('allst', vs, conj(atom('P', vs[0]), *links),
                                             atom('H', vs[0], vs[-1])), typed=False)
    d.begin()

    def make():
        n = rng.randint(2, rows)
        g = rng.choice(groups)
        j = rng.randrange(g * width, (g + 1) * width)
        kind = rng.choice(['one', 'two'])
        chain = [eg[r][g] for r in range(n - 1)]
        refs = [pats[n, kind], pg[g]] + chain
        rng.shuffle(refs)
        if kind == 'one':
            return atom('Q', at(n - 1, j)), refs
        return atom('H', at(0, j), at(n - 1, j)), refs

    _fill(d, make)
    return d


def fitted_library(seed=1):
    """The library text with the least room left for its closing proofs
    that still fits every table."""
    for snts in range(20, 80):
        for labs in range(25, 60):
            try:
                return library(snts, 300, labs, seed)
            except AssertionError as err:
                if str(err) not in ('too many sentences', 'too many labels'):
                    raise
    raise AssertionError('the library text fits nowhere')


KINDS = {'library': fitted_library, 'heavy': heavy, 'adversarial': adversarial, 'cases': cases,
         'blind': blind, 'equality': equality, 'heldout': lambda: fitted_library(seed=11),
         'wide': wide, 'widenever': widenever, 'twoconst': twoconst, 'threeway': threeway,
         'threenever': threenever}


# For bench/growth.sh: series of texts with exactly k splits cited in every
# statement, by shape.
GROWTH = {}
for _k in (1, 3, 5, 7, 9):
    GROWTH['wide_%d' % _k] = lambda k=_k: wide(only=k, seed=20 + k)
for _k in (1, 3, 5, 7, 9):
    GROWTH['wideb_%d' % _k] = lambda k=_k: wide(only=k, seed=40 + k)
for _k in (1, 3, 5, 7, 9):
    GROWTH['never_%d' % _k] = lambda k=_k: widenever(only=k, seed=60 + k)
for _k in (1, 2, 3, 4):
    GROWTH['twoconst_%d' % (2 * _k)] = lambda k=_k: twoconst(only=k, seed=80 + k)
for _k in range(1, 7):
    GROWTH['threeway_%d' % _k] = lambda k=_k: threeway(only=k, seed=100 + k)
for _k in (1, 3, 5, 7, 9):
    GROWTH['eqside_%d' % _k] = lambda k=_k: eqside(only=k, seed=120 + k)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else '.'
    os.makedirs(out, exist_ok=True)
    kinds = GROWTH if '--growth' in sys.argv[2:] else KINDS
    for name, make in kinds.items():
        d = make()
        with open(os.path.join(out, name + '.in'), 'w') as f:
            f.write(d.source())
        with open(os.path.join(out, name + '.smt2'), 'w') as f:
            f.write(d.smtlib())
        with open(os.path.join(out, name + '.json'), 'w') as f:
            json.dump(d.lines_of_checks(), f)
        print("%-12s %4d checks  peak: %s  idents %d" % (
            name, len(d.checks), d.peak, len(d.idents)), file=sys.stderr)


if __name__ == '__main__':
    main()
