"""Random texts for the differential test of the inference checker.

A text has a few types, `given` constants (every type has at least one, so
no sort is empty; one may take its type from a reservation), predicates of
small arities (a name now and then also used with a second signature, which
to the checker and to z3 is another predicate), labelled axioms, and after
`begin` one statement per line with a `by` list (or no justification), now
and then a `consider`, and with `scopes` now and then a block instead
(nested up to three deep): a `now`, or a universal statement with a
`proof` whose `let` takes its variable, that can be cited after its `end`;
their `let` and `consider` constants take names an outer or a sibling
block has in use, so that one name stands for several constants (`given`
declares only in the environ).  Statements are mostly built from the cited sentences
(their subformulas, instances, generalisations, rewrites by equalities,
negations and combinations), so that both valid and invalid inferences are
common; a few are large on purpose, to meet the checker's own limits.

Formulas are tuples:
  ('atom', P, (term, ...))      ('eq', t, u)     ('ne', t, u)    ('contra',)
  ('not', A)  ('and', A, B)  ('or', A, B)  ('imp', A, B)  ('iff', A, B)
  ('all', ((x, T), ...), A)   ('allst', ((x, T), ...), A, B)
  ('ex', ((x, T), ...), A)
A term is ('c', name) for a given constant or ('v', name) for a bound
variable.
"""

import random
import re

import model

TYPE_NAMES = ["T", "U", "W"]
CONST_NAMES = ["a", "b", "c", "d", "e", "f", "g", "h", "k", "m"]
PRED_NAMES = ["P", "Q", "R", "S", "Pr", "Rel", "Ok"]
VAR_NAMES = ["x", "y", "z", "u", "v", "w", "x1", "y1", "z1"]


class Vocab:
    def __init__(self):
        self.types = []
        self.consts = {}      # name -> type
        self.preds = {}       # name -> tuple of argument types
        self.reserved = {}    # variable name -> reserved type
        self.given_lines = []
        self.reserve_lines = []
        self.order = []       # constants in order of declaration
        self.ground_pool = []  # ground atoms and equalities shared by formulas
        # Constants of nested scopes: a constant of a `let` or `consider`
        # inside a `now` is keyed "name@line"; one whose name a newer
        # declaration has taken, or whose block has ended, is unusable
        # (new sentences cannot name it), the names give the key each name
        # stands for, and decl_line each key's line.
        self.unusable = set()
        self.names = {}
        self.decl_line = {}

    def consts_of(self, t):
        return [c for c, ct in self.consts.items()
                if ct == t and c not in self.unusable]


# ---------------------------------------------------------------- vocabulary

def make_vocab(rng):
    v = Vocab()
    v.types = TYPE_NAMES[:rng.choice([1, 2, 2, 3])]
    names = list(CONST_NAMES)
    rng.shuffle(names)
    for t in v.types:
        for _ in range(rng.choice([1, 2, 2, 3, 3])):
            v.consts[names.pop()] = t
    preds = list(PRED_NAMES)
    rng.shuffle(preds)
    for p in preds[:rng.randint(2, 5)]:
        arity = rng.choice([0, 1, 1, 1, 2, 2, 3])
        v.preds[p] = tuple(rng.choice(v.types) for _ in range(arity))
    # Sometimes one predicate name is also used with other argument types or
    # another arity: to the checker these are atoms that never meet (no
    # constant has two types), which z3 sees as two functions.
    if rng.random() < 0.6:
        p = rng.choice(sorted(v.preds))
        ts = v.preds[p]
        if ts and len(v.types) > 1 and rng.random() < 0.85:
            i = rng.randrange(len(ts))
            alt = ts[:i] + (rng.choice([t for t in v.types if t != ts[i]]),) \
                + ts[i + 1:]
        else:
            alt = tuple(rng.choice(v.types) for _ in range(
                rng.choice([n for n in (0, 1, 2, 3) if n != len(ts)])))
        v.preds[p + "~2"] = alt
    # Some variables get reserved types, and so may be written untyped.
    if rng.random() < 0.4:
        for x in rng.sample(VAR_NAMES, rng.randint(1, 3)):
            v.reserved[x] = rng.choice(v.types)
        bytype = {}
        for x, t in v.reserved.items():
            bytype.setdefault(t, []).append(x)
        for t, xs in bytype.items():
            v.reserve_lines.append("reserve %s for %s;" % (", ".join(xs), t))
    # given declarations: grouped by type, sometimes in one line with
    # several groups, sometimes a constant with a reserved type.
    byres = None
    if rng.random() < 0.3:
        byres = rng.choice(sorted(v.consts))
        v.reserve_lines.append("reserve %s for %s;" % (byres,
                                                      v.consts[byres]))
    groups = []
    for t in v.types:
        cs = [c for c in v.consts_of(t) if c != byres]
        if cs:
            groups.append("%s being %s" % (", ".join(cs), t))
            v.order += cs
    if groups and rng.random() < 0.3:
        v.given_lines.append("given %s;" % ", ".join(groups))
    else:
        for g in groups:
            v.given_lines.append("given %s;" % g)
    if byres:
        v.given_lines.append("given %s;" % byres)
        v.order.append(byres)
    # A pool of ground basic sentences that formulas draw from, so that the
    # same atoms recur across axioms and statements.
    for _ in range(rng.randint(4, 8)):
        v.ground_pool.append(rand_atomic(rng, v, (), ground=True))
    return v


def term_of(rng, v, scope, t, ground):
    vs = [x for x, xt in visible(scope) if xt == t]
    if vs and not ground and rng.random() < 0.7:
        return ('v', rng.choice(vs))
    return ('c', rng.choice(v.consts_of(t)))


def visible(scope):
    """Bound variables visible at a point: the innermost binding of a name
    hides the outer ones."""
    seen = {}
    for x, t in scope:
        seen[x] = t
    return list(seen.items())


def rand_atomic(rng, v, scope, ground=False):
    r = rng.random()
    if r < 0.72:
        p = rng.choice(sorted(v.preds))
        args = tuple(term_of(rng, v, scope, t, ground) for t in v.preds[p])
        return ('atom', p, args)
    multi = [t for t in v.types if len(v.consts_of(t)) > 1]
    t = rng.choice(multi if multi and rng.random() < 0.8 else v.types)
    a = term_of(rng, v, scope, t, ground)
    for _ in range(4):
        b = term_of(rng, v, scope, t, ground)
        if b != a:
            break
    return ('eq' if r < 0.9 else 'ne', a, b)


def rand_leaf(rng, v, scope):
    if rng.random() < 0.03:
        return ('contra',)
    if not visible(scope) and rng.random() < 0.75:
        return rng.choice(v.ground_pool)
    if visible(scope) and rng.random() < 0.15:
        return rng.choice(v.ground_pool)
    return rand_atomic(rng, v, scope)


def rand_binders(rng, v, scope):
    n = rng.choice([1, 1, 1, 2])
    inscope = [x for x, _ in scope]
    fresh = [x for x in VAR_NAMES if x not in inscope]
    out = []
    for _ in range(n):
        if inscope and rng.random() < 0.08:
            x = rng.choice(inscope)          # shadow an outer variable
        else:
            x = rng.choice(fresh)
        if x in [y for y, _ in out]:
            continue
        if x in v.reserved and rng.random() < 0.6:
            t = v.reserved[x]
        else:
            t = rng.choice(v.types)
        out.append((x, t))
    return tuple(out)


def rand_formula(rng, v, depth, scope=(), quant=True):
    if depth <= 0 or rng.random() < 0.25:
        return rand_leaf(rng, v, scope)
    ops = ['not', 'and', 'and', 'or', 'or', 'imp', 'imp', 'iff']
    if quant:
        ops += ['all', 'all', 'ex', 'ex', 'allst']
    op = rng.choice(ops)
    if op == 'not':
        return ('not', rand_formula(rng, v, depth - 1, scope, quant))
    if op in ('and', 'or', 'imp'):
        return (op, rand_formula(rng, v, depth - 1, scope, quant),
                rand_formula(rng, v, depth - 1, scope, quant))
    if op == 'iff':
        return (op, rand_formula(rng, v, depth - 2, scope, quant),
                rand_formula(rng, v, depth - 2, scope, quant))
    bs = rand_binders(rng, v, scope)
    inner = tuple(scope) + bs
    if op == 'allst':
        return ('allst', bs, rand_formula(rng, v, depth - 2, inner, quant),
                rand_formula(rng, v, depth - 1, inner, quant))
    return (op, bs, rand_formula(rng, v, depth - 1, inner, quant))


# ------------------------------------------------------------ formula tools

def has_quant(f):
    k = f[0]
    if k in ('all', 'allst', 'ex'):
        return True
    if k in ('atom', 'eq', 'ne', 'contra'):
        return False
    return any(has_quant(g) for g in f[1:])


def size(f):
    k = f[0]
    if k in ('atom', 'eq', 'ne', 'contra'):
        return 1
    if k in ('all', 'ex'):
        return 1 + size(f[2])
    if k == 'allst':
        return 1 + size(f[2]) + size(f[3])
    if k == 'iff':
        return 1 + 2 * (size(f[1]) + size(f[2]))
    return 1 + sum(size(g) for g in f[1:])


def free_vars(f, bound=()):
    k = f[0]
    if k == 'atom':
        return {t[1] for t in f[2] if t[0] == 'v' and t[1] not in bound}
    if k in ('eq', 'ne'):
        return {t[1] for t in f[1:] if t[0] == 'v' and t[1] not in bound}
    if k == 'contra':
        return set()
    if k in ('all', 'ex', 'allst'):
        nb = tuple(bound) + tuple(x for x, _ in f[1])
        return set().union(*(free_vars(g, nb) for g in f[2:]))
    return set().union(*(free_vars(g, bound) for g in f[1:]))


def subst(f, m):
    """Replaces the free variables named in m (name -> term)."""
    if not m:
        return f
    k = f[0]
    if k == 'atom':
        return ('atom', f[1], tuple(m.get(t[1], t) if t[0] == 'v' else t
                                    for t in f[2]))
    if k in ('eq', 'ne'):
        return (k,) + tuple(m.get(t[1], t) if t[0] == 'v' else t
                            for t in f[1:])
    if k == 'contra':
        return f
    if k in ('all', 'ex', 'allst'):
        m2 = {x: t for x, t in m.items() if x not in [y for y, _ in f[1]]}
        return (k, f[1]) + tuple(subst(g, m2) for g in f[2:])
    return (k,) + tuple(subst(g, m) for g in f[1:])


def subformulas(f, scope=()):
    """Every subformula with the binders above it (name -> type)."""
    yield f, scope
    k = f[0]
    if k in ('all', 'ex', 'allst'):
        inner = tuple(scope) + tuple(f[1])
        for g in f[2:]:
            yield from subformulas(g, inner)
    elif k not in ('atom', 'eq', 'ne', 'contra'):
        for g in f[1:]:
            yield from subformulas(g, scope)


def constants_in(f):
    k = f[0]
    if k == 'atom':
        return [t[1] for t in f[2] if t[0] == 'c']
    if k in ('eq', 'ne'):
        return [t[1] for t in f[1:] if t[0] == 'c']
    if k == 'contra':
        return []
    if k in ('all', 'ex', 'allst'):
        return [c for g in f[2:] for c in constants_in(g)]
    return [c for g in f[1:] for c in constants_in(g)]


def replace_const(f, old, new, prob, rng):
    """Replaces occurrences of constant old by the term new, each with
    probability prob."""
    def tr(t):
        if t == ('c', old) and rng.random() < prob:
            return new
        return t
    k = f[0]
    if k == 'atom':
        return ('atom', f[1], tuple(tr(t) for t in f[2]))
    if k in ('eq', 'ne'):
        return (k,) + tuple(tr(t) for t in f[1:])
    if k == 'contra':
        return f
    if k in ('all', 'ex', 'allst'):
        return (k, f[1]) + tuple(replace_const(g, old, new, prob, rng)
                                 for g in f[2:])
    return (k,) + tuple(replace_const(g, old, new, prob, rng) for g in f[1:])


def count_basics(fs, v):
    """The number of distinct basic sentences the checker would number
    for these sentences."""
    cnum = {c: i + 1 for i, c in enumerate(v.consts)}
    own = {n: n for n in cnum.values()}
    bodies = []

    def walk(sg):
        sign, body, ln = sg
        if body[0] == 'C':
            for c in body[1]:
                walk(c)
        elif not any(l == ln and model.eqbody(b, body, own)
                     for l, b in bodies):
            bodies.append((ln, body))
    try:
        for f in fs:
            walk(model.signed(model.encode(f, cnum)))
    except model.Overflow:
        return 99
    return len(bodies)


# ------------------------------------------------------------------ printing

def cname(key):
    """The written name of a constant (a nested scope's keeps its line in
    its key)."""
    return key.split("@")[0]


def pterm(t):
    return cname(t[1]) if t[0] == 'c' else t[1]


def pname(key):
    """The written name of a predicate (variants share the name)."""
    return key.split("~")[0]


def smt_pred(key):
    return "p" + key.replace("~", "_")


def patomic(f):
    k = f[0]
    if k == 'atom':
        return "%s[%s]" % (pname(f[1]), ", ".join(pterm(t) for t in f[2]))
    if k == 'eq':
        return "%s = %s" % (pterm(f[1]), pterm(f[2]))
    if k == 'ne':
        return "%s <> %s" % (pterm(f[1]), pterm(f[2]))
    if k == 'contra':
        return "contradiction"
    return None


def pbinders(bs, v, rng):
    # Consecutive variables of one type share a group; a variable whose
    # reservation matches its type may be written untyped, but only as the
    # last group (the grammar puts untyped variables after typed groups).
    groups = []
    for x, t in bs:
        if groups and groups[-1][1] == t:
            groups[-1][0].append(x)
        else:
            groups.append(([x], t))
    parts = []
    for i, (xs, t) in enumerate(groups):
        last = i == len(groups) - 1
        if last and all(v.reserved.get(x) == t for x in xs) \
                and rng.random() < 0.7:
            parts.append(", ".join(xs))
        else:
            parts.append("%s %s %s" % (", ".join(xs),
                                       rng.choice(["being", "being", "be"]),
                                       t))
    return ", ".join(parts)


class Printer:
    def __init__(self, v, rng):
        self.v = v
        self.rng = rng

    def sentence(self, f):
        k = f[0]
        if k == 'imp':
            return "%s implies %s" % (self.disj(f[1]), self.disj(f[2]))
        if k == 'iff':
            return "%s iff %s" % (self.disj(f[1]), self.disj(f[2]))
        if k in ('all', 'allst', 'ex'):
            return self.quant(f)
        return self.disj(f)

    def quant(self, f):
        k = f[0]
        b = pbinders(f[1], self.v, self.rng)
        if k == 'ex':
            return "ex %s st %s" % (b, self.sentence(f[2]))
        if k == 'allst':
            body = f[3]
            if body[0] in ('all', 'allst', 'ex') and self.rng.random() < 0.5:
                return "for %s st %s %s" % (b, self.sentence(f[2]),
                                            self.quant(body))
            return "for %s st %s holds %s" % (b, self.sentence(f[2]),
                                              self.sentence(body))
        body = f[2]
        if body[0] in ('all', 'allst', 'ex') and self.rng.random() < 0.5:
            return "for %s %s" % (b, self.quant(body))
        return "for %s holds %s" % (b, self.sentence(body))

    def disj(self, f):
        if f[0] == 'or':
            return "%s or %s" % (self.disj(f[1]), self.conj(f[2]))
        return self.conj(f)

    def conj(self, f):
        if f[0] == 'and':
            return "%s & %s" % (self.conj(f[1]), self.lit(f[2]))
        return self.lit(f)

    def lit(self, f):
        a = patomic(f)
        if a is not None:
            return a
        if f[0] == 'not':
            return "not " + self.lit(f[1])
        return "(" + self.sentence(f) + ")"


# ---------------------------------------------------------------- SMT-LIB

def smt_term(t):
    return ("c" if t[0] == 'c' else "v") + t[1]


def smt(f):
    k = f[0]
    if k == 'atom':
        if not f[2]:
            return smt_pred(f[1])
        return "(%s %s)" % (smt_pred(f[1]), " ".join(smt_term(t)
                                                     for t in f[2]))
    if k == 'eq':
        return "(= %s %s)" % (smt_term(f[1]), smt_term(f[2]))
    if k == 'ne':
        return "(not (= %s %s))" % (smt_term(f[1]), smt_term(f[2]))
    if k == 'contra':
        return "false"
    if k == 'not':
        return "(not %s)" % smt(f[1])
    if k == 'and':
        return "(and %s %s)" % (smt(f[1]), smt(f[2]))
    if k == 'or':
        return "(or %s %s)" % (smt(f[1]), smt(f[2]))
    if k == 'imp':
        return "(=> %s %s)" % (smt(f[1]), smt(f[2]))
    if k == 'iff':
        return "(= %s %s)" % (smt(f[1]), smt(f[2]))
    bs = " ".join("(v%s s%s)" % (x, t) for x, t in f[1])
    if k == 'all':
        return "(forall (%s) %s)" % (bs, smt(f[2]))
    if k == 'allst':
        return "(forall (%s) (=> %s %s))" % (bs, smt(f[2]), smt(f[3]))
    if k == 'ex':
        return "(exists (%s) %s)" % (bs, smt(f[2]))
    raise ValueError(k)


def smt_decls(v):
    out = []
    for t in v.types:
        out.append("(declare-sort s%s 0)" % t)
    for c, t in v.consts.items():
        out.append("(declare-const c%s s%s)" % (c, t))
    for p, ts in v.preds.items():
        out.append("(declare-fun %s (%s) Bool)" % (
            smt_pred(p), " ".join("s" + t for t in ts)))
    return out


# -------------------------------------------------------------- statements

class Text:
    """One generated text: its lines, and for each statement line the
    premises and the conclusion as formulas."""
    def __init__(self):
        self.vocab = None
        self.lines = []
        self.axioms = {}          # label -> formula
        self.label_lines = {}     # label -> the line of the sentence it names
        self.proved = {}          # label -> formula: statements with a proof
        self.statements = []      # Stmt records, in text order


class Stmt:
    def __init__(self, line, label, refs, checked, prop, text, nconsts,
                 chosen=None, sight=None, names=None):
        self.line = line          # line number in the text
        self.label = label        # label of the proposition, or None
        self.refs = refs          # cited labels
        self.checked = checked    # the sentence put to the checker
        self.prop = prop          # the sentence the label names
        self.text = text          # the proposition as written
        self.nconsts = nconsts    # constants visible at the check
        self.chosen = chosen      # `consider`: (constant, type)
        # the constants the check can meet, as the checker numbers them
        # (key -> number: given and chosen ones from 1, a block's `let`
        # ones from 201), and the key each name stands for there
        self.sight = sight
        self.names = names


def closed_instance(rng, v, f, scope):
    """Closes a subformula by putting constants for its free variables."""
    fv = free_vars(f)
    m = {}
    types = dict(scope)           # innermost binding wins
    for x in sorted(fv):
        m[x] = ('c', rng.choice(v.consts_of(types[x])))
    return subst(f, m)


def pick_piece(rng, v, premises):
    """A closed sentence taken from the premises: a subformula, closed by
    instantiating its free variables with constants."""
    if not premises:
        return rand_formula(rng, v, 2, (), quant=rng.random() < 0.5)
    f = rng.choice(premises)
    subs = list(subformulas(f))
    g, scope = rng.choice(subs)
    return closed_instance(rng, v, g, scope)


def generalise(rng, v, f):
    """Replaces some occurrences of one constant by a new bound variable
    under `ex` or `for`."""
    cs = constants_in(f)
    if not cs:
        return f
    c = rng.choice(cs)
    t = v.consts[c]
    used = set()
    for g, sc in subformulas(f):
        used.update(x for x, _ in sc)
    fresh = [x for x in VAR_NAMES if x not in used]
    if not fresh:
        return f
    x = rng.choice(fresh)
    body = replace_const(f, c, ('v', x), rng.choice([1.0, 0.5]), rng)
    return (rng.choice(['ex', 'ex', 'all']), ((x, t),), body)


def mutate(rng, v, f):
    """A small change: negate a subformula, or swap a constant."""
    r = rng.random()
    if r < 0.4:
        cs = constants_in(f)
        if cs:
            c = rng.choice(cs)
            others = v.consts_of(v.consts[c])
            return replace_const(f, c, ('c', rng.choice(others)), 0.7, rng)
    k = f[0]
    if k in ('and', 'or', 'imp', 'iff'):
        i = rng.choice([1, 2])
        parts = list(f)
        parts[i] = mutate(rng, v, f[i])
        return tuple(parts)
    if k == 'not':
        return f[1]
    return ('not', f)


def instance(rng, v, premises):
    """An instance of a universal premise: its first variables replaced by
    constants (for `for x st A holds B`, the implication)."""
    univ = [f for f in premises if f[0] in ('all', 'allst')]
    if not univ:
        return None
    f = rng.choice(univ)
    bs = f[1]
    n = rng.randint(1, len(bs))
    m = {x: ('c', rng.choice(v.consts_of(t))) for x, t in bs[:n]}
    body = f[2] if f[0] == 'all' else ('imp', f[2], f[3])
    if n < len(bs):
        body = ('all', bs[n:], body) if f[0] == 'all' else \
            ('allst', bs[n:], f[2], f[3])
    return subst(body, m)


def rewrite(rng, v, f):
    """Replaces one constant by another of its type, everywhere or in some
    places: valid when the premises make them equal."""
    cs = constants_in(f)
    if not cs:
        return f
    c = rng.choice(cs)
    others = [d for d in v.consts_of(v.consts[c]) if d != c]
    if not others:
        return f
    return replace_const(f, c, ('c', rng.choice(others)),
                         rng.choice([1.0, 0.6]), rng)


def variant(rng, v, f):
    """Puts the other predicate of the same written name in place of one:
    the same name with other argument types is another predicate."""
    k = f[0]
    if k == 'atom':
        alts = [p for p in v.preds if p != f[1]
                and pname(p) == pname(f[1])
                and len(v.preds[p]) == len(f[2])]
        if not alts:
            return f
        p = rng.choice(alts)
        args = tuple(t if t[0] == 'c' and v.consts[t[1]] == ty
                     else ('c', rng.choice(v.consts_of(ty)))
                     for t, ty in zip(f[2], v.preds[p]))
        return ('atom', p, args)
    if k in ('eq', 'ne', 'contra'):
        return f
    if k in ('all', 'ex', 'allst'):
        return f
    return (k,) + tuple(variant(rng, v, g) for g in f[1:])


def retype(v, f, scope=()):
    """Gives every atom the predicate of its written name whose argument
    types are those of its terms, adding that predicate to the vocabulary
    when it is new.  None when an equality would join two types."""
    k = f[0]
    types = dict(scope)

    def ty(t):
        return v.consts[t[1]] if t[0] == 'c' else types[t[1]]
    if k == 'atom':
        want = tuple(ty(t) for t in f[2])
        if v.preds[f[1]] == want:
            return f
        same = [p for p in sorted(v.preds)
                if pname(p) == pname(f[1]) and v.preds[p] == want]
        if same:
            key = same[0]
        else:
            n = 2
            while "%s~%d" % (pname(f[1]), n) in v.preds:
                n += 1
            key = "%s~%d" % (pname(f[1]), n)
            v.preds[key] = want
        return ('atom', key, f[2])
    if k in ('eq', 'ne'):
        return f if ty(f[1]) == ty(f[2]) else None
    if k == 'contra':
        return f
    if k in ('all', 'ex', 'allst'):
        inner = tuple(scope) + tuple(f[1])
        parts = [retype(v, g, inner) for g in f[2:]]
    else:
        parts = [retype(v, g, scope) for g in f[1:]]
        if None in parts:
            return None
        return (k,) + tuple(parts)
    if None in parts:
        return None
    return (k, f[1]) + tuple(parts)


def cross_instance(rng, v, premises):
    """An instance of a universal premise at a constant of another type:
    the atoms then belong to other predicates of the same name, so it
    does not follow (unless for other reasons)."""
    univ = [f for f in premises if f[0] in ('all', 'allst')]
    if not univ or len(v.types) < 2:
        return None
    f = rng.choice(univ)
    (x, t) = f[1][0]
    u = rng.choice([ty for ty in v.types if ty != t])
    m = {x: ('c', rng.choice(v.consts_of(u)))}
    body = f[2] if f[0] == 'all' else ('imp', f[2], f[3])
    if len(f[1]) > 1:
        body = ('all', f[1][1:], body) if f[0] == 'all' else \
            ('allst', f[1][1:], f[2], f[3])
    return retype(v, subst(body, m))


STRATEGIES = [          # (weight, name)
    (20, 'piece'), (7, 'negated'), (11, 'combined'), (7, 'mutated'),
    (7, 'generalised'), (7, 'tautology'), (18, 'instance'), (10, 'rewritten'),
    (5, 'variant'), (6, 'random'),
]


def make_conclusion(rng, v, premises, quant):
    names = [n for w, n in STRATEGIES for _ in range(w)]
    while True:
        how = rng.choice(names)
        if how == 'generalised' and not quant:
            continue
        if how == 'instance' and not (quant and any(
                f[0] in ('all', 'allst') for f in premises)):
            continue
        break
    if how == 'piece':
        return pick_piece(rng, v, premises)
    if how == 'negated':
        return ('not', pick_piece(rng, v, premises))
    if how == 'combined':
        op = rng.choice(['and', 'or', 'or', 'imp', 'iff'])
        return (op, pick_piece(rng, v, premises),
                pick_piece(rng, v, premises))
    if how == 'mutated':
        return mutate(rng, v, pick_piece(rng, v, premises))
    if how == 'generalised':
        return generalise(rng, v, pick_piece(rng, v, premises))
    if how == 'tautology':
        # a tautology shape over pieces, e.g. A or not A, A implies A or B
        a = pick_piece(rng, v, premises)
        b = pick_piece(rng, v, premises)
        return rng.choice([('or', a, ('not', a)), ('imp', a, ('or', a, b)),
                           ('imp', ('and', a, b), b),
                           ('iff', a, ('not', ('not', a))),
                           ('not', ('and', a, ('not', a)))])
    if how == 'instance':
        g = instance(rng, v, premises)
        r = rng.random()
        if r < 0.35:
            g = cross_instance(rng, v, premises) or g
        elif r < 0.5:
            g = variant(rng, v, g)
        elif r < 0.65:
            g = rewrite(rng, v, g)
        return g
    if how == 'rewritten':
        return rewrite(rng, v, pick_piece(rng, v, premises))
    if how == 'variant':
        return variant(rng, v, pick_piece(rng, v, premises))
    return rand_formula(rng, v, rng.randint(1, 3), (), quant=quant)


def combine(rng, parts):
    """A random formula over the given parts, each used once."""
    parts = list(parts)
    while len(parts) > 1:
        i = rng.randrange(len(parts) - 1)
        a, b = parts[i], parts[i + 1]
        op = rng.choice(['and', 'and', 'or', 'or', 'imp'])
        f = (op, a, b)
        if rng.random() < 0.2:
            f = ('not', f)
        parts[i:i + 2] = [f]
    return parts[0]


def all_ground(v):
    """Every ground atom and equality of distinct constants."""
    out = []
    for p in sorted(v.preds):
        combos = [()]
        for t in v.preds[p]:
            combos = [c + (('c', k),) for c in combos for k in v.consts_of(t)]
        out += [('atom', p, c) for c in combos]
    for t in v.types:
        cs = v.consts_of(t)
        out += [('eq', ('c', a), ('c', b)) for a in cs for b in cs if a != b]
    return out


def stress_conclusion(rng, v, premises, quant):
    if rng.random() < 0.5:
        # many basic sentences: more than the 32 an evaluation can hold
        pool = all_ground(v)
        rng.shuffle(pool)
        # a small vocabulary has too few ground atoms: universal sentences
        # are basic sentences too
        while len(pool) < 40:
            t = rng.choice(v.types)
            pool.append(('all', (('x', t),),
                         rand_formula(rng, v, 1, (('x', t),))))
        leaves = pool[:rng.randint(26, 40)]
        leaves = [('not', f) if rng.random() < 0.3 else f for f in leaves]
        leaves += [pick_piece(rng, v, premises) for _ in range(2)]
        return combine(rng, leaves)
    # many evaluations: the negated statement is a conjunction of
    # disjunctions, whose evaluation list doubles with each one
    conj = None
    for _ in range(rng.randint(7, 11)):
        d = ('or', rand_atomic(rng, v, (), ground=True),
             rand_atomic(rng, v, (), ground=True))
        conj = d if conj is None else ('and', conj, d)
    return ('not', conj)


def worklist(f):
    """An upper estimate of the working-list tokens the builders use for a
    sentence, the elements they skip included."""
    k = f[0]
    if k == 'atom':
        return 2 + len(f[2])
    if k in ('eq', 'ne'):
        return 5
    if k == 'contra':
        return 2
    if k == 'not':
        return 1 + worklist(f[1])
    if k == 'and':
        return 1 + worklist(f[1]) + worklist(f[2])
    if k in ('or', 'imp'):
        return 4 + worklist(f[1]) + worklist(f[2])
    if k == 'iff':
        return 9 + 2 * (worklist(f[1]) + worklist(f[2]))
    n = 2 * len(f[1]) + 2
    return n + sum(worklist(g) for g in f[2:]) + (4 if k == 'allst' else 0)


def fits(v, g, limit=160):
    """The statement stays within the fixed tables that end a run: at most
    20 components in one conjunction and a sentence short enough for the
    working list of 500 tokens (with room for the label and references)."""
    cnum = {c: i + 1 for i, c in enumerate(v.consts)}
    try:
        model.encode(g, cnum)
    except model.Overflow:
        return False
    return worklist(g) <= limit


def key_of(st, v, name, line=None):
    """The constant a note names at statement st: a name alone the one it
    stands for there, "name of line N" the one declared so on line N; None
    for a name that names no constant in sight."""
    if line is None:
        key = st.names.get(name) if st.names is not None else name
    else:
        keys = [k for k in (st.sight or v.consts)
                if cname(k) == name and v.decl_line.get(k) == line]
        key = keys[0] if len(keys) == 1 else None
    if key is None or key not in v.consts:
        return None
    if st.sight is not None and key not in st.sight:
        return None
    return key


def make_text(rng, n_statements, quant_share=0.5, scopes=0.0):
    t = Text()
    v = make_vocab(rng)
    t.vocab = v
    quant_text = rng.random() < quant_share
    lines = ["environ"]
    items = []
    items += v.reserve_lines
    items += v.given_lines
    n_ax = rng.randint(4, 10)
    for i in range(1, n_ax + 1):
        q = quant_text and rng.random() < 0.6
        while True:
            if q and rng.random() < 0.5:
                bs = rand_binders(rng, v, ())
                f = rng.choice(['all', 'all', 'allst'])
                if f == 'all':
                    f = ('all', bs, rand_formula(rng, v, rng.randint(1, 2), bs))
                else:
                    f = ('allst', bs, rand_formula(rng, v, 1, bs),
                         rand_formula(rng, v, rng.randint(1, 2), bs))
            else:
                f = rand_formula(rng, v, rng.randint(1, 3), (), quant=q)
            if size(f) <= 14 and count_basics([f], v) <= 10:
                break
        t.axioms["A%d" % i] = f
    # Plain equalities between constants, for reasoning in equality classes.
    multi = [ty for ty in v.types if len(v.consts_of(ty)) > 1]
    if multi and rng.random() < 0.7:
        for _ in range(rng.randint(1, 3)):
            ty = rng.choice(multi)
            cs = v.consts_of(ty)
            a, b = rng.sample(cs, 2)
            f = ('eq', ('c', a), ('c', b))
            if len(cs) > 2 and rng.random() < 0.5:
                c = rng.choice([x for x in cs if x != b])
                f = ('and', f, ('eq', ('c', rng.choice([b, c])),
                                ('c', rng.choice([c, a]))))
            elif rng.random() < 0.2:
                f = ('ne', ('c', a), ('c', b))
            t.axioms["A%d" % (len(t.axioms) + 1)] = f
    pr = Printer(v, rng)
    ax_lines = ["%s: %s;" % (lab, pr.sentence(f)) for lab, f in t.axioms.items()]
    # Axioms and declarations may interleave, but a constant must be
    # declared before it is used and a reservation before its variable.
    lines += items + ax_lines
    for k, lab in enumerate(t.axioms):
        t.label_lines[lab] = len(lines) - len(ax_lines) + k + 1
    lines.append("begin")
    cited_pool = dict(t.axioms)
    labels = list(t.axioms)
    nchosen = 0
    if scopes:
        v.names = {c: c for c in v.consts}
        for n, ln in enumerate(lines):
            if ln.startswith("given "):
                for c in re.findall(r"[A-Za-z_][A-Za-z0-9_]*", ln[6:]):
                    if c in v.consts:
                        v.decl_line[c] = n + 1
    declared = []  # the keys of the `let` constants in scope, oldest first
    count = [0]    # statements made

    def sight():
        if not scopes:
            return None
        out = {k: i + 1 for i, k in enumerate(v.order)}
        out.update({k: 201 + i for i, k in enumerate(declared)})
        return out

    def declare(name, ty, line):
        """A constant of a nested scope: its key, the older one of its
        name put out of use."""
        key = "%s@%d" % (name, line)
        old = v.names.get(name)
        if old is not None:
            v.unusable.add(old)
        v.names[name] = key
        v.consts[key] = ty
        v.decl_line[key] = line
        v.ground_pool = [f for f in v.ground_pool
                         if not v.unusable & set(constants_in(f))] or \
            [rand_atomic(rng, v, (), ground=True)]
        return key

    def can_take(name, ty):
        """Whether a new constant of type ty may take the name: every type
        keeps a constant that sentences can name."""
        old = v.names.get(name)
        return old is None or v.consts[old] == ty or \
            len(v.consts_of(v.consts[old])) > 1

    def statement(ind="", kw="", nested=False, fixed=None):
        nonlocal nchosen
        i = count[0]
        count[0] += 1
        # A few statements are large on purpose: many references and a
        # long conclusion, so that the checker's own limits are met now and
        # then (they must leave no verdict, and nothing else).
        stress = rng.random() < 0.04 and not nested
        local = set()
        for _ in range(50 if fixed is None else 0):
            if stress:
                k = rng.randint(5, 9)
            else:
                k = rng.choice([0, 1, 1, 2, 2, 2, 3, 3, 4])
            refs = rng.sample(labels, min(k, len(labels)))
            prem = [cited_pool[r] for r in refs]
            if stress:
                g = stress_conclusion(rng, v, prem, quant_text)
                if fits(v, g, 400):
                    break
                continue
            g = make_conclusion(rng, v, prem, quant_text)
            # inside a block a sentence names only the constants in use,
            # and its conclusion none that a `consider` of the block chose
            local = set(v.order[frames[-1]["order"]:]) if kw else set()
            if size(g) <= 24 and count_basics(prem + [g], v) <= 30 \
                    and fits(v, g) and not (v.unusable | local) & set(constants_in(g)):
                break
        else:
            if fixed is not None:  # what is left of a proof's thesis
                refs = rng.sample(labels, min(rng.choice([0, 1, 2, 2, 3]), len(labels)))
                g = fixed
            elif nested:  # a small sentence of the constants in use
                for _ in range(50):
                    g = rand_formula(rng, v, 1, (), quant=False)
                    if not (v.unusable | local) & set(constants_in(g)):
                        break
                else:
                    g = ('not', ('contra',))
        lab = None
        if rng.random() < 0.15:
            lab = "S%d" % (i + 1)
        head = (lab + ": ") if lab else ""
        just = (" by " + ", ".join(refs)) if refs else ""
        chosen = None
        checked = g
        # Now and then a `consider`: the existential closure over a new
        # constant is checked; afterwards the constant is declared and the
        # proposition, with the constant in it, can be cited.  Inside a
        # block its name is one in use already, or one a sibling block used.
        if not stress and not kw and rng.random() < (0.3 if nested else 0.06) \
                and constants_in(g) and fixed is None:
            c = rng.choice(constants_in(g))
            ty = v.consts[c]
            if nested:
                taken = {cname(d) for d in constants_in(g)}
                free = [n for n in sorted(v.names) if n not in taken
                        and n not in frames[-1]["names"] and can_take(n, ty)] \
                    or ["o%d" % (nchosen + 1)]
                o = rng.choice(free)
                if o.startswith("o") and o not in v.names:
                    nchosen += 1
            else:
                nchosen += 1
                o = "o%d" % nchosen
            body = replace_const(g, c, ('v', o), rng.choice([1.0, 0.6]), rng)
            checked = ('ex', ((o, ty),), body)
            key = declare(o, ty, len(lines) + 1) if nested else o
            g = subst(body, {o: ('c', key)})
            chosen = (o, ty)
            if nested:
                frames[-1]["names"].add(o)
            else:
                v.consts[o] = ty
                v.names[o] = o
                v.decl_line[o] = len(lines) + 1
            v.order.append(key)
        text = pr.sentence(g)
        if chosen:
            line = "consider %s being %s such that %s%s%s;" % (
                chosen[0], chosen[1], head, text, just)
        else:
            line = "%s%s%s%s;" % (kw, head, text, just)
        lines.append(ind + line)
        t.statements.append(Stmt(len(lines), lab, list(refs), checked, g,
                                 text, len(v.order), chosen, sight(),
                                 dict(v.names) if scopes else None))
        if lab:
            cited_pool[lab] = g
            labels.append(lab)
            t.label_lines[lab] = len(lines)

    # Nested scopes: a `now` whose `let` constants, and the `consider`
    # ones inside it, take names an outer or a sibling block has in use, so
    # that notes must tell constants of one name apart.  At its `end` its
    # constants and labels go out of scope and the older ones are back.
    frames = []
    nproof = [0]  # proofs begun: their labels

    def block(ind, depth):
        # a `now`, or a universal statement proved by a `proof` whose `let`
        # takes its variable; its label can be cited after the `end`
        proof = rng.random() < 0.4
        if proof:
            ty = rng.choice(v.types)
            x = rng.choice([y for y in VAR_NAMES if y not in v.reserved])
            body = rand_formula(rng, v, rng.randint(1, 2), ((x, ty),), quant=False)
            nproof[0] += 1
            lab = "L%d" % nproof[0]
            lines.append(ind + "%s: for %s being %s holds %s" % (lab, x, ty, pr.sentence(body)))
            stated = ('all', ((x, ty),), body)
            statedline = len(lines)
        frames.append({"order": len(v.order), "declared": len(declared),
                       "labels": len(labels), "names": set(),
                       "saved": dict(v.names), "unusable": set(v.unusable),
                       "pool": v.ground_pool})
        lines.append(ind + ("proof" if proof else "now"))
        if proof:
            # the thesis names these: nothing of the proof's own may hide them
            frames[-1]["names"] |= {cname(c) for c in constants_in(body)}
        for _ in range(1 if proof else rng.choice([1, 1, 2])):
            taken = frames[-1]["names"]
            if not proof:
                ty = rng.choice(v.types)
            used = [n for n in sorted(v.names) if n not in taken and can_take(n, ty)]
            fresh = [n for n in CONST_NAMES if n not in v.names]
            if not used and not fresh:
                break
            name = rng.choice(used if used and (rng.random() < 0.8 or not fresh)
                              else fresh)
            lines.append(ind + "  let %s be %s;" % (name, ty))
            declared.append(declare(name, ty, len(lines)))
            taken.add(name)
            if proof:
                thesis = subst(body, {x: ('c', declared[-1])})
        if proof and len(declared) == frames[-1]["declared"]:
            thesis = body  # no name left for the let: a thesis without it
            lines[-1] = ind + "proof"
            lines[-2] = ind + "%s: %s" % (lab, pr.sentence(body))
            stated = body
        for _ in range(rng.randint(0, 3)):
            if depth < 2 and rng.random() < 0.25:
                block(ind + "  ", depth + 1)
            else:
                statement(ind + "  ", nested=True)
        statement(ind + "  ", kw="thus ", nested=True, fixed=thesis if proof else None)
        lines.append(ind + "end;")
        f = frames.pop()
        del v.order[f["order"]:]
        del declared[f["declared"]:]
        del labels[f["labels"]:]
        v.unusable = f["unusable"] | {k for k in v.consts if "@" in k
                                      and k not in f["saved"].values()}
        v.names = f["saved"]
        v.ground_pool = f["pool"]
        if proof:
            cited_pool[lab] = stated
            t.proved[lab] = stated
            labels.append(lab)
            t.label_lines[lab] = statedline

    while count[0] < n_statements:
        if scopes and rng.random() < scopes:
            block("", 0)
        else:
            statement()
    t.lines = lines
    return t


def smt_script(texts, timeout_ms):
    """One script for all texts: each text's declarations in their own
    scope, each statement's check in a nested one."""
    out = ["(set-option :timeout %d)" % timeout_ms]
    q = 0
    for ti, t in enumerate(texts):
        out.append("(push 1)")
        out += smt_decls(t.vocab)
        pool = dict(t.axioms, **t.proved)
        for st in t.statements:
            out.append("(push 1)")
            for r in st.refs:
                out.append("(assert %s)" % smt(pool[r]))
            out.append("(assert (not %s))" % smt(st.checked))
            out.append('(echo "q%d")' % q)
            out.append("(check-sat)")
            out.append("(pop 1)")
            q += 1
            if st.label:
                pool[st.label] = st.prop
        out.append("(pop 1)")
    return "\n".join(out) + "\n", q
