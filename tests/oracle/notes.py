"""Every note of a rejected inference put to z3, with or without quantifiers.

The case a note gives (the basic sentences true and false in it, universal
ones among them, and the equalities that hold) is read back into formulas
and checked as a claim about the text:

  * false note: the case, the cited sentences and the negated statement
    are unsatisfiable with every universal sentence an opaque atom (a case
    the checker's own propositional reading rules out);
  * not entailing: the case does not entail the cited sentences and the
    negated statement, read the same way;
  * impossible case: z3 finds the inference invalid (a countermodel
    exists), yet no many-sorted model extends the case (its universal
    sentences read for real);
  * no model found: the note says that the checker's search found no model
    in which the case holds, yet z3 finds the inference invalid (a
    countermodel the search should have found);
  * (a figure only) instances of a true universal sentence of the case at
    the constants the justification mentions that the case's literals
    contradict: the checker instantiates only where the justification
    mentions an instance, and the note says no more;
  * misleading name: the note names a constant that is not one of the
    constants in sight at the statement ("e" the one the name stands for
    there, "e of line 12" the one declared so on line 12), puts constants
    of two types in one equality, or names a sentence by a label it does
    not cite or a line where that sentence does not stand.

A case may name a universal sentence by where it stands instead of writing
it out: "A4 (line 8)", "the statement", "(for x being T holds ...) of A4
(line 8)" and "the second (for x being T holds ...) of A4 (line 8)"; the
sentence is read from the text's own formulas.
"""

import itertools
import re

import textgen

CASE_ENDS = (", the cited sentences do not lead to a contradiction",
             ", the statement is false and no sentence is cited against it")
INSTANCES = "the universal sentences true in this case were instantiated"
NOMODEL = "no model was found in which this case holds"
MAX_INSTANCES = 40  # instances put to z3 per true universal sentence

TOKEN = re.compile(r"\s*(<>|\.\.\.|[\[\](),=&]|[A-Za-z_][A-Za-z0-9_]*'*|[0-9]+)")
KEYWORDS = {"for", "ex", "being", "holds", "st", "not", "or", "implies",
            "iff", "contradiction", "is", "true", "false", "and"}


class Unreadable(Exception):
    pass


def tokens(s):
    out, at = [], 0
    s = s.rstrip()
    while at < len(s):
        m = TOKEN.match(s, at)
        if not m:
            raise Unreadable(s[at:])
        out.append(m.group(1))
        at = m.end()
    return out


class Reader:
    """The printer's notation back into textgen's formulas; names bound by
    an enclosing quantifier are variables, all others constants."""

    def __init__(self, toks, vocab, st=None):
        self.t, self.i, self.v = toks, 0, vocab
        self.bound = []
        self.st = st  # the statement: which constant each name stands for

    def peek(self, k=0):
        return self.t[self.i + k] if self.i + k < len(self.t) else None

    def take(self, want=None):
        tok = self.peek()
        if tok is None or (want is not None and tok != want):
            raise Unreadable("%r for %r" % (tok, want))
        self.i += 1
        return tok

    def term(self):
        name = self.take()
        if name in KEYWORDS or not re.match(r"[A-Za-z_]", name):
            raise Unreadable(name)
        if name.replace("'", "_q") in [x for x, _ in self.bound]:
            name = name.replace("'", "_q")
        for x, _ in reversed(self.bound):
            if x == name:
                return ('v', name)
        line = None
        if self.peek() == "of" and self.peek(1) == "line":
            self.take()
            self.take()
            line = int(self.take())
        if self.st is None:
            if line is not None:
                raise Misleading("%s of line %d" % (name, line))
            return ('c', name)
        key = textgen.key_of(self.st, self.v, name, line)
        if key is None:
            raise Misleading(name if line is None else "%s of line %d" % (name, line))
        return ('c', key)

    def binders(self):
        out, pending = [], []
        while True:
            x = self.take().replace("'", "_q")
            pending.append(x)
            if self.peek() == "being":
                self.take()
                ty = self.take()
                out += [(y, ty) for y in pending]
                pending = []
            if self.peek() != ",":
                break
            self.take(",")
        for y in pending:  # untyped: the reserved type of its name
            ty = self.v.reserved.get(re.sub(r"(_q)+$", "", y))
            if ty is None:
                raise Unreadable("untyped " + y)
            out.append((y, ty))
        return tuple(out)

    def sentence(self):
        if self.peek() in ("for", "ex"):
            q = self.take()
            bs = self.binders()
            self.take("holds" if q == "for" else "st")
            self.bound += list(bs)
            body = self.sentence()
            del self.bound[len(self.bound) - len(bs):]
            return ('all' if q == "for" else 'ex', bs, body)
        a = self.disj()
        if self.peek() == "implies":
            self.take()
            return ('imp', a, self.disj_or_quant())
        if self.peek() == "iff":
            self.take()
            return ('iff', a, self.disj_or_quant())
        return a

    def disj_or_quant(self):
        if self.peek() in ("for", "ex"):
            return self.sentence()
        return self.disj()

    def disj(self):
        a = self.conj()
        while self.peek() == "or":
            self.take()
            a = ('or', a, self.conj())
        return a

    def conj(self):
        a = self.lit()
        while self.peek() == "&":
            self.take()
            a = ('and', a, self.lit())
        return a

    def lit(self):
        tok = self.peek()
        if tok == "not":
            self.take()
            return ('not', self.lit())
        if tok == "(":
            self.take()
            f = self.sentence()
            self.take(")")
            return f
        if tok == "contradiction":
            self.take()
            return ('contra',)
        if self.peek(1) == "[":
            name = self.take()
            self.take("[")
            args = []
            while self.peek() != "]":
                args.append(self.term())
                if self.peek() == ",":
                    self.take()
            self.take("]")
            return ('atom', name, tuple(args))
        a = self.term()
        op = self.take()
        if op not in ("=", "<>"):
            raise Unreadable(op)
        return ('eq' if op == "=" else 'ne', a, self.term())


def types_of(args, v, scope):
    out = []
    for t in args:
        if t[0] == 'c':
            if t[1] not in v.consts:
                return None
            out.append(v.consts[t[1]])
        else:
            out.append(dict(scope)[t[1]])
    return tuple(out)


def resolve(f, v, scope=()):
    """Predicate names of f as the vocabulary's keys (a name used with two
    signatures is two predicates, told apart by the argument types); a
    sentence a place names has them already."""
    k = f[0]
    if k == 'placed':
        return f[1]
    if k == 'atom':
        ts = types_of(f[2], v, scope)
        keys = [p for p, pts in v.preds.items()
                if textgen.pname(p) == f[1] and pts == ts]
        if len(keys) != 1:
            raise Unreadable("predicate %s%r" % (f[1], ts))
        return ('atom', keys[0], f[2])
    if k in ('eq', 'ne', 'contra'):
        return f
    if k == 'not':
        return ('not', resolve(f[1], v, scope))
    if k in ('and', 'or', 'imp', 'iff'):
        return (k, resolve(f[1], v, scope), resolve(f[2], v, scope))
    inner = tuple(scope) + tuple(f[1])
    if k == 'allst':
        return (k, f[1], resolve(f[2], v, inner), resolve(f[3], v, inner))
    return (k, f[1], resolve(f[2], v, inner))


def core(f, env=()):
    """The checker's own form: conjunction, negation and single universal
    quantifiers; bound variables by their level, double negations gone,
    conjunctions flat, equalities with their sides in one order."""
    k = f[0]

    def term(t):
        if t[0] == 'v':
            return ('b', len(env) - 1 - list(reversed(env)).index(t[1]))
        return t

    def neg(x):
        return x[1] if x[0] == 'N' else ('N', x)

    def conj(*xs):
        out = []
        for x in xs:
            out += list(x[1]) if x[0] == 'C' else [x]
        return out[0] if len(out) == 1 else ('C', tuple(out))

    if k == 'atom':
        return ('A', f[1], tuple(term(t) for t in f[2]))
    if k in ('eq', 'ne'):
        e = ('E',) + tuple(sorted((term(f[1]), term(f[2]))))
        return e if k == 'eq' else ('N', e)
    if k == 'contra':
        return ('N', ('C', ()))
    if k == 'not':
        return neg(core(f[1], env))
    if k == 'and':
        return conj(core(f[1], env), core(f[2], env))
    if k == 'or':
        return neg(conj(neg(core(f[1], env)), neg(core(f[2], env))))
    if k == 'imp':
        return neg(conj(core(f[1], env), neg(core(f[2], env))))
    if k == 'iff':
        a, b = core(f[1], env), core(f[2], env)
        return conj(neg(conj(a, neg(b))), neg(conj(b, neg(a))))
    bs = f[1]
    inner = tuple(env) + tuple(x for x, _ in bs)
    if k == 'allst':
        body = neg(conj(core(f[2], inner), neg(core(f[3], inner))))
    else:
        body = core(f[2], inner)
    if k == 'ex':
        body = neg(body)
    for i in range(len(bs) - 1, -1, -1):
        body = ('F', bs[i][1], body)
    return neg(body) if k == 'ex' else body


class Abstraction:
    """Propositional SMT of core forms: each universal sentence at the
    propositional level an opaque atom, named by its core form."""

    def __init__(self):
        self.atoms = {}

    def atom(self, key):
        if key not in self.atoms:
            self.atoms[key] = "u%d" % len(self.atoms)
        return self.atoms[key]

    def smt(self, x):
        k = x[0]
        if k == 'A':
            if not x[2]:
                return textgen.smt_pred(x[1])
            return "(%s %s)" % (textgen.smt_pred(x[1]),
                                " ".join("c" + t[1] for t in x[2]))
        if k == 'E':
            return "(= c%s c%s)" % (x[1][1], x[2][1])
        if k == 'N':
            return "(not %s)" % self.smt(x[1])
        if k == 'C':
            return "(and %s)" % " ".join(self.smt(y) for y in x[1]) \
                if x[1] else "true"
        return self.atom(x)

    def decls(self):
        return ["(declare-const %s Bool)" % a for a in self.atoms.values()]


def instances(x, consts):
    """The instances of the universal core form x (a closed sentence) at
    the constants given, each variable of its leading quantifiers at those
    of its type (at most MAX_INSTANCES); the levels of the quantifiers
    inside are counted again from the instance."""
    types = []
    body = x
    while body[0] == 'F':
        types.append(body[1])
        body = body[2]
    depth = len(types)
    pools = [[c for c, t in consts if t == ty] for ty in types]
    out = []
    for choice in itertools.product(*pools):
        def term(t):
            if t[0] != 'b':
                return t
            return ('c', choice[t[1]]) if t[1] < depth else ('b', t[1] - depth)

        def sub(y):
            k = y[0]
            if k == 'A':
                return ('A', y[1], tuple(term(t) for t in y[2]))
            if k == 'E':
                return ('E',) + tuple(sorted((term(y[1]), term(y[2]))))
            if k == 'N':
                inner = sub(y[1])
                return inner[1] if inner[0] == 'N' else ('N', inner)
            if k == 'C':
                return ('C', tuple(sub(z) for z in y[1]))
            return ('F', y[1], sub(y[2]))

        out.append(sub(body))
        if len(out) >= MAX_INSTANCES:
            break
    return out


class Misleading(Exception):
    pass


def universal_parts(f):
    """The universal sentences a check takes as basic sentences of f
    (through its connectives), each as the formula whose core is the
    universal sentence: an existential one negated."""
    k = f[0]
    if k == 'not':
        return universal_parts(f[1])
    if k in ('and', 'or', 'imp', 'iff'):
        return universal_parts(f[1]) + universal_parts(f[2])
    if k in ('all', 'allst'):
        return [f]
    if k == 'ex':
        return [('not', f)]
    return []


def binder_chain(f):
    """The quantified variables a universal part begins with, as the
    checker writes them in one `for`: a universal quantifier's body that
    is one joined, and an existential one's that is one."""
    g = f[1] if f[0] == 'not' else f
    out = list(g[1])
    while (g[0] == 'all' and g[2][0] in ('all', 'allst')) or \
            (g[0] == 'ex' and g[2][0] == 'ex'):
        g = g[2]
        out += list(g[1])
    return tuple(out)


ORDINALS = ("first", "second", "third", "fourth", "fifth", "sixth", "seventh",
            "eighth", "ninth", "tenth")


class Places:
    """The sentences a note names by where they stand: a cited one by its
    label and line, the statement, and a universal sentence inside one of
    them by its quantified variables, and where others begin with them too,
    by its place among those ("the second (for x being T holds ...)")."""

    def __init__(self, pool, refs, lines, checked):
        self.pool, self.refs, self.lines = pool, refs, lines
        self.checked = checked

    def where(self, r):
        if r.peek() == "the":
            r.take()
            r.take("statement")
            return ('placed', self.checked)
        label = r.take()
        r.take("(")
        r.take("line")
        line = int(r.take())
        r.take(")")
        if label not in self.refs or self.lines.get(label) != line:
            raise Misleading("%s (line %d)" % (label, line))
        return ('placed', self.pool[label])

    def literal(self, r):
        """The formula a place names at r, or None when r is at a sentence
        written out."""
        nth = None
        if r.peek() == "the" and r.peek(1) in ORDINALS:
            r.take()
            nth = ORDINALS.index(r.take())
        elif r.peek() == "the" or (r.peek(1) == "(" and r.peek(2) == "line"):
            return self.where(r)
        if r.peek() != "(" or r.peek(1) != "for":
            if nth is not None:
                raise Unreadable("an ordinal before %r" % r.peek())
            return None
        at = r.i
        r.take("(")
        r.take("for")
        bs = r.binders()
        r.take("holds")
        if r.peek() != "...":
            if nth is not None:
                raise Unreadable("an ordinal before a sentence written out")
            r.i = at
            return None
        r.take("...")
        r.take(")")
        r.take("of")
        f = self.where(r)[1]
        parts = universal_parts(f)
        found = {core(g): g for g in parts if binder_chain(g) == bs}
        if not found:
            found = {core(g): g for g in parts
                     if binder_chain(g)[:len(bs)] == bs}
        # dicts keep the order the sentences stand in, each once
        if nth is None and len(found) != 1 or \
                nth is not None and (len(found) < 2 or nth >= len(found)):
            raise Unreadable("%d universal sentences for %r" % (len(found), bs[0]))
        return ('placed', list(found.values())[nth or 0])


def parse_case(note, v, places=None, st=None):
    """(literals, classes) of a case note, each literal (formula, truth)
    with formulas in textgen's form; None when the note gives no case."""
    body = None
    for end in CASE_ENDS:
        if note.endswith(end):
            body = note[:-len(end)]
    if body is None:
        return None
    if body == "with no basic sentence true or false":
        return [], []
    if not body.startswith("in the case where "):
        return None
    toks = tokens(body[len("in the case where "):])
    r = Reader(toks, v, st)
    lits, classes = [], []
    if "is" in toks:
        while True:
            f = places.literal(r) if places else None
            if f is None:
                f = r.sentence()
            r.take("is")
            truth = r.take()
            if truth not in ("true", "false"):
                raise Unreadable(truth)
            lits.append((f, truth == "true"))
            if r.peek() in (",", "and"):
                r.take()
                continue
            break
        if r.peek() == "(":
            r.take("(")
            r.take("and")
    while r.peek() not in (None, ")"):
        chain = [r.term()]
        while r.peek() == "=":
            r.take()
            chain.append(r.term())
        classes.append(chain)
        if r.peek() == ",":
            r.take()
    if r.peek() == ")":
        r.take()
    if r.peek() is not None:
        raise Unreadable("after the case: %r" % toks[r.i:])
    return lits, classes


def equated(lits, classes):
    """The pairs of constants the equalities of a case put side by side."""
    out = []

    def walk(f):
        if f[0] == 'placed':
            return
        if f[0] in ('eq', 'ne'):
            if f[1][0] == 'c' and f[2][0] == 'c':
                out.append((f[1][1], f[2][1]))
            return
        for g in f[1:]:
            if isinstance(g, tuple) and g and isinstance(g[0], str):
                walk(g)
    for f, _ in lits:
        walk(f)
    for chain in classes:
        out += [(a[1], b[1]) for a, b in zip(chain, chain[1:])]
    return out


def constants_of(f):
    return set(textgen.constants_in(f))


def check_all_notes(args, paths, texts, verdicts, answers, workdir, run_z3):
    """Every rejected inference's note put to z3 as described above.
    Returns (failures, figures)."""
    import subprocess
    failures_listing = []
    p = subprocess.run([args.notes, "--errors", "--"] + paths,
                       capture_output=True, text=True)
    # the listing with the explanations gathered is the listing without
    import json
    j = subprocess.run([args.notes, "--format=json", "--"] + paths,
                       capture_output=True, text=True)
    for f in json.loads(j.stdout)["files"]:
        with open(f["file"], "rb") as src:
            plain = subprocess.run([args.notes], stdin=src, capture_output=True)
        if plain.stdout.decode("utf-8", "replace") != f["listing"]:
            failures_listing.append("%s: the listing differs when explained" % f["file"])
    notes = {}
    for line in p.stdout.split("\n"):
        m = re.match(r"^(.*):(\d+):(\d+): note: (.*)$", line)
        if m:
            notes.setdefault((m.group(1), int(m.group(2))), []).append(m.group(4))
    fig = {"rejections": 0, "cases": 0, "unreadable": 0, "false": 0,
           "notentailing": 0, "impossible": 0, "impossible_valid": 0,
           "nomodel": 0, "nomodel_notes": 0,
           "model_unknown": 0, "instance_false": 0, "instance_notes": 0,
           "misleading": 0, "unmatched": 0}
    failures = failures_listing
    script = ["(set-option :timeout %d)" % args.timeout]
    asked = []  # (kind, path, line, note)
    q = -1
    for path, t, vd in zip(paths, texts, verdicts):
        pool = dict(t.axioms, **t.proved)
        for st in t.statements:
            q += 1
            cited_now = [pool[r] for r in st.refs]
            pool_before = dict(pool)
            if st.label:
                pool[st.label] = st.prop
            if vd is None or vd[st.line] != 'rejected':
                continue
            fig["rejections"] += 1
            got = notes.get((path, st.line), [])
            case = [n for n in got if n.startswith("in the case where ")
                    or n.startswith("with no basic sentence")]
            if len(case) != 1:
                failures.append("%s line %d: no case in the notes %r"
                                % (path, st.line, got))
                continue
            fig["cases"] += 1
            v = t.vocab
            places = Places(pool_before, st.refs, t.label_lines, st.checked)
            try:
                lits, classes = parse_case(case[0], v, places, st)
            except Misleading as e:
                fig["misleading"] += 1
                failures.append("%s line %d: the note names %s, not where it stands: %s"
                                % (path, st.line, e, case[0]))
                continue
            except (Unreadable, KeyError, ValueError) as e:
                fig["unreadable"] += 1
                failures.append("%s line %d: unreadable case (%s): %s"
                                % (path, st.line, e, case[0]))
                continue
            # names: every constant among those in sight at the statement
            sight = set(st.sight) if st.sight is not None \
                else set(v.order[:st.nconsts])
            named = set()
            for f, _ in lits:
                named |= constants_of(f[1] if f[0] == 'placed' else f)
            for chain in classes:
                named |= {c[1] for c in chain}
            wrong = sorted(n for n in named if n not in sight)
            # names that stand for constants of two types in one equality
            wrong += ["%s = %s" % (a, b) for a, b in equated(lits, classes)
                      if v.consts.get(a) != v.consts.get(b)]
            if wrong:
                fig["misleading"] += 1
                failures.append("%s line %d: the note names %s, not in sight: %s"
                                % (path, st.line, ", ".join(wrong), case[0]))
                continue
            try:
                lits = [(resolve(f, v), val) for f, val in lits]
            except (Unreadable, KeyError, ValueError) as e:
                fig["unreadable"] += 1
                failures.append("%s line %d: unreadable case (%s): %s"
                                % (path, st.line, e, case[0]))
                continue
            ab = Abstraction()
            premises = [ab.smt(core(f)) for f in cited_now] + \
                ["(not %s)" % ab.smt(core(st.checked))]
            known = set(ab.atoms)
            caselits = []
            for f, val in lits:
                c = core(f)
                if c[0] == 'F' and c not in known:
                    fig["unmatched"] += 1
                s = ab.smt(c)
                caselits.append(s if val else "(not %s)" % s)
            for chain in classes:
                for a, b in zip(chain, chain[1:]):
                    caselits.append("(= c%s c%s)" % (a[1], b[1]))
            decls = textgen.smt_decls(v)

            def query(kind, asserts, adecls):
                script.append("(push 1)")
                script.extend(decls + adecls)
                script.extend("(assert %s)" % a for a in asserts)
                script.append('(echo "q%d")' % len(asked))
                script.append("(check-sat)")
                script.append("(pop 1)")
                asked.append((kind, path, st.line, case[0]))

            # the case with the premises, universal sentences opaque
            query("false", premises + caselits, ab.decls())
            # the case entails the premises
            query("notentailing", caselits + ["(not (and %s))" % " ".join(premises)],
                  ab.decls())
            # a real model extending the case, where a countermodel exists
            real = [textgen.smt(f) if val else "(not %s)" % textgen.smt(f)
                    for f, val in lits]
            real += ["(= c%s c%s)" % (a[1], b[1]) for chain in classes
                     for a, b in zip(chain, chain[1:])]
            realprem = [textgen.smt(f) for f in cited_now] + \
                ["(not %s)" % textgen.smt(st.checked)]
            if answers.get(q) == "sat":
                query("impossible", realprem + real, [])
            if any(n.startswith(NOMODEL) for n in got):
                fig["nomodel_notes"] += 1
                if answers.get(q) == "sat":
                    fig["nomodel"] += 1
                    failures.append("%s line %d: the note says no model was found, "
                                    "but a countermodel exists: %s" % (path, st.line, case[0]))
            # the instances of the true universal sentences
            if any(n.startswith(INSTANCES) for n in got):
                fig["instance_notes"] += 1
                mentioned = set()
                for f in cited_now + [st.checked]:
                    mentioned |= constants_of(f)
                consts = [(c, v.consts[c]) for c in sorted(mentioned)]
                for f, val in lits:
                    c = core(f)
                    if c[0] == 'N' and c[1][0] == 'F':  # a place names its negation
                        c, val = c[1], not val
                    if c[0] != 'F' or not val:
                        continue
                    for inst in instances(c, consts):
                        ia = Abstraction()
                        ia.atoms = dict(ab.atoms)
                        s = ia.smt(inst)
                        query("instance", caselits + [s], ia.decls())
    reported = []
    answers2 = run_z3(args.z3, "\n".join(script) + "\n", workdir) if asked else {}
    falseinst = set()
    for i, (kind, path, line, note) in enumerate(asked):
        a = answers2.get(i)
        if kind == "false" and a == "unsat":
            fig["false"] += 1
            failures.append("%s line %d: the case is impossible with the premises "
                            "(universal sentences opaque): %s" % (path, line, note))
        elif kind == "notentailing" and a == "sat":
            fig["notentailing"] += 1
            failures.append("%s line %d: the case does not entail the cited sentences and "
                            "the negated statement: %s" % (path, line, note))
        elif kind == "impossible":
            if a == "unsat":
                fig["impossible"] += 1
                (reported if args.notes_report_impossible else failures).append("%s line %d: a countermodel exists, but none extends "
                                "the case: %s" % (path, line, note))
            elif a != "sat":
                fig["model_unknown"] += 1
        elif kind == "instance" and a == "unsat" and (path, line) not in falseinst:
            falseinst.add((path, line))
            fig["instance_false"] += 1
    for r in reported[:args.max_report]:
        print("known: " + r)
    return failures, fig
