"""Building blocks of the benchmark texts.

A text is written through a Doc: it renders sentences in the input
language, keeps the same books the checker keeps (sentence numbers, store
records, labels, visible variables, identifiers, open reasonings) so that a
generator can go right up to a capacity limit without passing it, and logs
every justification that goes to the checker together with the sentences it
cites, so that the same inferences can be written as SMT-LIB queries.

Sentences are tuples:
  ('atom', pred, [terms])      ('eq', t1, t2)       ('neq', t1, t2)
  ('not', f)   ('and', [f...])   ('or', [f...])   ('imp', a, b)   ('iff', a, b)
  ('all', [vars], f)   ('allst', [vars], cond, f)   ('ex', [vars], f)
  ('contra',)
Terms and quantified variables are Var records.
"""

import itertools


class Var:
    serial = itertools.count(1)

    def __init__(self, name, sort, kind):
        self.name = name
        self.sort = sort
        self.kind = kind  # 'const', 'let' or 'bound'
        self.smt = "%s_%d" % (name, next(Var.serial))

    def __repr__(self):
        return self.name


def atom(p, *ts):
    return ('atom', p, list(ts))


def conj(*fs):
    return ('and', list(fs))


def disj(*fs):
    return ('or', list(fs))


def freevars(f):
    """The constants and let variables of f."""
    k = f[0]
    if k == 'atom':
        return [t for t in f[2] if t.kind != 'bound']
    if k in ('eq', 'neq'):
        return [t for t in f[1:] if t.kind != 'bound']
    if k == 'not':
        return freevars(f[1])
    if k in ('and', 'or'):
        return [v for g in f[1] for v in freevars(g)]
    if k in ('imp', 'iff'):
        return freevars(f[1]) + freevars(f[2])
    if k in ('all', 'allst', 'ex'):
        return [v for g in f[2:] for v in freevars(g)]
    return []


# ---- rendering in the input language ---------------------------------------

def _group(f):
    """f as an operand of a connective: parenthesised unless atomic."""
    if f[0] in ('atom', 'eq', 'neq', 'contra'):
        return text(f)
    return "(" + text(f) + ")"


def _qvars(vs, typed):
    if not typed:
        return ", ".join(v.name for v in vs)
    out = []
    for sort, grp in itertools.groupby(vs, key=lambda v: v.sort):
        out.append(", ".join(v.name for v in grp) + " being " + sort)
    return ", ".join(out)


def text(f, typed=True):
    k = f[0]
    if k == 'atom':
        return "%s[%s]" % (f[1], ", ".join(t.name for t in f[2]))
    if k == 'eq':
        return "%s = %s" % (f[1].name, f[2].name)
    if k == 'neq':
        return "%s <> %s" % (f[1].name, f[2].name)
    if k == 'contra':
        return "contradiction"
    if k == 'not':
        return "not " + _group(f[1])
    if k == 'and':
        return " & ".join(_group(g) for g in f[1])
    if k == 'or':
        return " or ".join(_group(g) for g in f[1])
    if k == 'imp':
        return _group(f[1]) + " implies " + _group(f[2])
    if k == 'iff':
        return _group(f[1]) + " iff " + _group(f[2])
    if k == 'all':
        return "for %s holds %s" % (_qvars(f[1], typed), text(f[2], typed))
    if k == 'allst':
        return "for %s st %s holds %s" % (_qvars(f[1], typed), text(f[2], typed),
                                          text(f[3], typed))
    if k == 'ex':
        return "ex %s st %s" % (_qvars(f[1], typed), text(f[2], typed))
    raise ValueError(k)


# ---- the stored form, for counting store records --------------------------
# Encodings are trees: ('N', x) ('C', [x...]) ('F', x) ('A', n) ('E',)

def _neg(x):
    return x[1] if x[0] == 'N' else ('N', x)


def _conj(a, b):
    ca = a[1] if a[0] == 'C' else [a]
    cb = b[1] if b[0] == 'C' else [b]
    if a == ('C', []) and b != ('C', []):
        return b
    if b == ('C', []) and a != ('C', []):
        return a
    return ('C', ca + cb)


def enc(f):
    k = f[0]
    if k == 'atom':
        return ('A', len(f[2]))
    if k == 'eq':
        return ('E',)
    if k == 'neq':
        return ('N', ('E',))
    if k == 'contra':
        return ('N', ('C', []))
    if k == 'not':
        return _neg(enc(f[1]))
    if k == 'and':
        x = enc(f[1][0])
        for g in f[1][1:]:
            x = _conj(x, enc(g))
        return x
    if k == 'or':
        x = enc(f[1][0])
        for g in f[1][1:]:
            x = _neg(_conj(_neg(x), _neg(enc(g))))
        return x
    if k == 'imp':
        return _neg(_conj(enc(f[1]), _neg(enc(f[2]))))
    if k == 'iff':
        a, b = enc(f[1]), enc(f[2])
        return _conj(_neg(_conj(a, _neg(b))), _neg(_conj(b, _neg(a))))
    if k == 'all':
        x = enc(f[2])
        for _ in f[1]:
            x = ('F', x)
        return x
    if k == 'allst':
        x = enc(('imp', f[2], f[3]))
        for _ in f[1]:
            x = ('F', x)
        return x
    if k == 'ex':
        x = _neg(enc(f[2]))
        for _ in f[1]:
            x = ('F', x)
        return ('N', x)
    raise ValueError(k)


def reclen(x):
    k = x[0]
    if k == 'A':
        return 2 + x[1]
    if k == 'E':
        return 3
    if k in ('N', 'F'):
        return 1 + reclen(x[1])
    return 1 + sum(reclen(c) for c in x[1])


def records(f):
    return reclen(enc(f))


# ---- SMT-LIB -----------------------------------------------------------------

def predname(p, ts):
    return "%s_%s" % (p, "_".join(t.sort for t in ts)) if ts else p


def smt(f, preds):
    k = f[0]
    if k == 'atom':
        name = predname(f[1], f[2])
        preds[name] = [t.sort for t in f[2]]
        if not f[2]:
            return name
        return "(%s %s)" % (name, " ".join(t.smt for t in f[2]))
    if k == 'eq':
        return "(= %s %s)" % (f[1].smt, f[2].smt)
    if k == 'neq':
        return "(not (= %s %s))" % (f[1].smt, f[2].smt)
    if k == 'contra':
        return "false"
    if k == 'not':
        return "(not %s)" % smt(f[1], preds)
    if k == 'and':
        return "(and %s)" % " ".join(smt(g, preds) for g in f[1])
    if k == 'or':
        return "(or %s)" % " ".join(smt(g, preds) for g in f[1])
    if k == 'imp':
        return "(=> %s %s)" % (smt(f[1], preds), smt(f[2], preds))
    if k == 'iff':
        return "(= %s %s)" % (smt(f[1], preds), smt(f[2], preds))
    bind = lambda vs: " ".join("(%s %s)" % (v.smt, v.sort) for v in vs)
    if k == 'all':
        return "(forall (%s) %s)" % (bind(f[1]), smt(f[2], preds))
    if k == 'allst':
        return "(forall (%s) (=> %s %s))" % (bind(f[1]), smt(f[2], preds),
                                            smt(f[3], preds))
    if k == 'ex':
        return "(exists (%s) %s)" % (bind(f[1]), smt(f[2], preds))
    raise ValueError(k)


# ---- the document --------------------------------------------------------------

MAXSNTS = 500
STORERECS = 4999
MAXLABELS = 200
MAXVARS = 200
MAXPREDECL = 50
MAXIDENTS = 250   # the table holds 257; a few are left for the keywords' kin
MAXREFS = 19
MAXNEST = 15


class Fact:
    def __init__(self, f, label, snt):
        self.f = f
        self.label = label
        self.snt = snt


class Doc:
    def __init__(self):
        self.lines = []
        self.sntcnt = 0
        self.nextfree = 0
        self.labcnt = 0
        self.varcnt = 0
        self.predeclcnt = 0
        self.idents = set()
        self.labelmap = {}      # label name -> Fact it names now
        self.visible = {}       # variable name -> the Var it names now
        self.stack = []         # saved books of the open reasonings
        self.prev = None        # the Fact that _PREVIOUS denotes
        self.checks = []        # (premises, conclusion) of every check
        self.checklines = []    # the line of each check's justification
        self.consts = []        # every constant and let variable declared
        self.sorts = set()
        self.peak = {'sntcnt': 0, 'nextfree': 0, 'labcnt': 0, 'varcnt': 0,
                     'nest': 0}
        self.indent = 1

    # -- books
    def _bump(self, what, value):
        if value > self.peak[what]:
            self.peak[what] = value

    def ident(self, name):
        self.idents.add(name)
        assert len(self.idents) <= MAXIDENTS, "too many identifiers"

    def _idents_of(self, f):
        k = f[0]
        if k == 'atom':
            self.ident(f[1])
            for t in f[2]:
                self.ident(t.name)
        elif k in ('eq', 'neq'):
            self.ident(f[1].name)
            self.ident(f[2].name)
        elif k == 'not':
            self._idents_of(f[1])
        elif k in ('and', 'or'):
            for g in f[1]:
                self._idents_of(g)
        elif k in ('imp', 'iff'):
            self._idents_of(f[1])
            self._idents_of(f[2])
        elif k in ('all', 'allst', 'ex'):
            for v in f[1]:
                self.ident(v.name)
                self.ident(v.sort)
                self.sorts.add(v.sort)
            for g in f[2:]:
                self._idents_of(g)

    def _bound_depth(self, f):
        """Variables the sentence's quantifiers hold visible at once."""
        k = f[0]
        if k in ('all', 'allst', 'ex'):
            return len(f[1]) + max(self._bound_depth(g) for g in f[2:])
        if k == 'not':
            return self._bound_depth(f[1])
        if k in ('and', 'or'):
            return max(self._bound_depth(g) for g in f[1])
        if k in ('imp', 'iff'):
            return max(self._bound_depth(f[1]), self._bound_depth(f[2]))
        return 0

    def store(self, f, label=None):
        """Stores f as the next sentence, under label when given."""
        self._idents_of(f)
        assert self.varcnt + self._bound_depth(f) <= MAXVARS, "too many variables"
        self._bump('varcnt', self.varcnt + self._bound_depth(f))
        self.sntcnt += 1
        assert self.sntcnt <= MAXSNTS, "too many sentences"
        self.nextfree += records(f)
        assert self.nextfree <= STORERECS, "store full"
        self._bump('sntcnt', self.sntcnt)
        self._bump('nextfree', self.nextfree)
        fact = Fact(f, label, self.sntcnt)
        if label is not None:
            self.ident(label)
            self.labcnt += 1
            assert self.labcnt <= MAXLABELS, "too many labels"
            self._bump('labcnt', self.labcnt)
            self.labelmap[label] = fact
        return fact

    def declare(self, names, sort, kind):
        vs = []
        self.ident(sort)
        self.sorts.add(sort)
        for n in names:
            self.ident(n)
            self.varcnt += 1
            assert self.varcnt <= MAXVARS, "too many variables"
            self._bump('varcnt', self.varcnt)
            v = Var(n, sort, kind)
            self.visible[n] = v
            self.consts.append(v)
            vs.append(v)
        return vs

    def cite(self, fact):
        """The reference that names fact now."""
        if fact is self.prev and fact.label is None:
            return "_PREVIOUS"
        assert fact.label is not None and self.labelmap.get(fact.label) is fact, \
            "fact cannot be cited by its label"
        return fact.label

    def citable(self, fact):
        """fact can be cited, and its constants are still the ones its
        text names."""
        return fact is not None and (
            fact is self.prev or
            (fact.label is not None and self.labelmap.get(fact.label) is fact)) and \
            all(self.visible.get(v.name) is v for v in freevars(fact.f))

    def emit(self, s):
        self.lines.append("  " * self.indent + s)

    def justification(self, refs):
        assert len(refs) <= MAXREFS
        if not refs:
            return ""
        return " by " + ", ".join(self.cite(r) for r in refs)

    def logcheck(self, refs, concl):
        self.checks.append(([r.f for r in refs], concl))
        self.checklines.append(len(self.lines))

    # -- environ
    def reserve(self, names, sort):
        for n in names:
            self.ident(n)
        self.ident(sort)
        self.predeclcnt += len(names)
        assert self.predeclcnt <= MAXPREDECL, "too many reservations"
        self.items.append("reserve %s for %s" % (", ".join(names), sort))

    def given(self, names, sort):
        vs = self.declare(names, sort, 'const')
        self.items.append("given %s being %s" % (", ".join(names), sort))
        return vs

    def axiom(self, label, f, typed=True):
        fact = self.store(f, label)
        self.items.append("%s: %s" % (label, text(f, typed)))
        return fact

    def environ(self):
        self.items = []

    def begin(self):
        self.lines.append("environ")
        self.lines.extend("  " + it + ";" for it in self.items[:-1])
        self.lines.append("  " + self.items[-1])
        self.lines.append("begin")
        self.items = None
        self.pending = None

    # -- statements: each is written without its ';' -- sep() puts it
    def stmt(self, f, refs=(), label=None, typed=True):
        """A proposition with a simple justification."""
        refs = list(refs)
        just = self.justification(refs)
        fact = self.store(f, label)
        lab = label + ": " if label else ""
        self.emit(lab + text(f, typed) + just)
        self.logcheck(refs, f)
        self.prev = fact
        return fact

    def consider(self, names, sort, f_of, refs=(), label=None):
        """consider NAMES being SORT such that LABEL: f_of(vars) by refs."""
        refs = list(refs)
        just = self.justification(refs)
        vs = self.declare(names, sort, 'const')
        f = f_of(*vs)
        # the existential put to the checker
        qs = [Var(v.name, v.sort, 'bound') for v in vs]
        ex = ('ex', qs, f_of(*qs))
        self._bump('sntcnt', self.sntcnt + 2)
        self._bump('nextfree', self.nextfree + records(f) + records(ex))
        assert self.sntcnt + 2 <= MAXSNTS
        assert self.nextfree + records(f) + records(ex) <= STORERECS
        fact = self.store(f, label)
        lab = label + ": " if label else ""
        self.emit("consider %s being %s such that %s%s%s" % (
            ", ".join(names), sort, lab, text(f), just))
        self.logcheck(refs, ex)
        self.prev = None
        return vs, fact

    # -- reasonings
    def open(self, keyword):
        self.stack.append((self.sntcnt, self.nextfree, self.labcnt, self.varcnt,
                           dict(self.labelmap), self.prev, dict(self.visible)))
        assert len(self.stack) <= MAXNEST, "too many nested reasonings"
        self._bump('nest', len(self.stack))
        self.emit(keyword)
        self.indent += 1
        self.prev = None

    def close(self):
        (self.sntcnt, self.nextfree, self.labcnt, self.varcnt, self.labelmap,
         self.prev, self.visible) = self.stack.pop()
        self.indent -= 1

    def proofstmt(self, f, label=None, typed=True):
        """A proposition followed by `proof`; the caller writes the steps and
        calls endproof."""
        fact = self.store(f, label)
        lab = label + ": " if label else ""
        self.emit(lab + text(f, typed))
        self.open("proof")
        return fact

    def endproof(self, fact):
        self.close()
        self.emit("end")
        self.prev = fact
        return fact

    def thusproof(self, f):
        fact = self.store(f)
        self.emit("thus " + text(f))
        self.open("proof")
        return fact

    def let(self, names, sort):
        vs = self.declare(names, sort, 'let')
        self.emit("let %s be %s" % (", ".join(names), sort))
        return vs

    def assume(self, f, label=None):
        fact = self.store(f, label)
        lab = label + ": " if label else ""
        self.emit("assume " + lab + text(f))
        self.prev = fact
        return fact

    def thus(self, f, refs=(), label=None):
        refs = list(refs)
        just = self.justification(refs)
        fact = self.store(f, label)
        lab = label + ": " if label else ""
        self.emit("thus " + lab + text(f) + just)
        self.logcheck(refs, f)
        self.prev = fact
        return fact

    def nowopen(self, label=None):
        self.nowlabel = label
        self.open((label + ": " if label else "") + "now")

    def nowclose(self, proved, label=None):
        """Closes a `now` whose steps prove the sentence `proved`."""
        self.close()
        self.emit("end")
        fact = self.store(proved, label)
        self.prev = fact
        return fact

    def sep(self):
        """The ';' between items of a list."""
        self.lines[-1] += ";"

    # -- output
    def source(self):
        return "\n".join(self.lines) + "\n"

    def lines_of_checks(self):
        """Where the checks are: the line of each check's justification
        (from 1), and whether the body is nothing but statements of one
        line each, so that a text of some of them can be cut out of it."""
        begin = self.lines.index("begin") + 1
        flat = self.checklines == list(range(begin + 1, len(self.lines) + 1))
        return {'lines': self.checklines, 'begin': begin, 'flat': flat}

    def smtlib(self):
        preds = {}
        queries = []
        for prem, concl in self.checks:
            q = ["(push 1)"]
            for p in prem:
                q.append("(assert %s)" % smt(p, preds))
            q.append("(assert (not %s))" % smt(concl, preds))
            q.append("(check-sat)")
            q.append("(pop 1)")
            queries.append("\n".join(q))
        head = ["(set-logic UF)"]
        for s in sorted(self.sorts):
            head.append("(declare-sort %s 0)" % s)
        for name, sorts in sorted(preds.items()):
            head.append("(declare-fun %s (%s) Bool)" % (name, " ".join(sorts)))
        for v in self.consts:
            head.append("(declare-const %s %s)" % (v.smt, v.sort))
        return "\n".join(head + queries) + "\n"
