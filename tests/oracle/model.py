"""A slow model of the inference checker, used to triage disagreements.

It encodes a generated formula the way the sentence builders do (only
conjunction, negation, universal quantifier, atom and equality; double
negations dropped, conjunctions flattened), turns premises and the negated
statement into signed sentences and runs the same refutation: evaluation
lists over basic sentences with subsumption, equality classes, complementary
pairs, and false instances of true universal sentences.  Its verdicts are
"accepted", "rejected" or the number of the restriction error met.
"""

POS, NEG = '*', '+'


# ------------------------------------------------------------ internal form
# ('C', [x, ...]), ('N', x), ('F', type, x), ('A', pred, arity, (term, ...)),
# ('E', t, u); terms ('B', n) bound variable by depth, ('K', n) constant.

class Overflow(Exception):
    pass


def addnot(x):
    return x[1] if x[0] == 'N' else ('N', x)


def addconj(a, b):
    ca = a[1] if a[0] == 'C' else [a]
    cb = b[1] if b[0] == 'C' else [b]
    n = len(ca) + len(cb)
    if n > 20:
        raise Overflow(108)
    ea = a[0] == 'C' and not a[1]
    eb = b[0] == 'C' and not b[1]
    if ea and eb:
        return ('C', [])
    if ea:
        return b
    if eb:
        return a
    return ('C', list(ca) + list(cb))


def addimply(a, b):
    return addnot(addconj(a, addnot(b)))


def encode(f, cnum, env=None, depth=0):
    """cnum: constant name -> number; env: bound name -> depth number."""
    env = env or {}
    k = f[0]

    def term(t):
        return ('B', env[t[1]]) if t[0] == 'v' else ('K', cnum[t[1]])
    if k == 'atom':
        return ('A', f[1].split("~")[0], len(f[2]),
                tuple(term(t) for t in f[2]))
    if k == 'eq':
        return ('E', term(f[1]), term(f[2]))
    if k == 'ne':
        return ('N', ('E', term(f[1]), term(f[2])))
    if k == 'contra':
        return ('N', ('C', []))
    if k == 'not':
        return addnot(encode(f[1], cnum, env, depth))
    if k == 'and':
        return addconj(encode(f[1], cnum, env, depth),
                       encode(f[2], cnum, env, depth))
    if k == 'or':
        return addnot(addconj(addnot(encode(f[1], cnum, env, depth)),
                              addnot(encode(f[2], cnum, env, depth))))
    if k == 'imp':
        return addimply(encode(f[1], cnum, env, depth),
                        encode(f[2], cnum, env, depth))
    if k == 'iff':
        a = encode(f[1], cnum, env, depth)
        b = encode(f[2], cnum, env, depth)
        return addconj(addimply(a, b), addimply(b, a))
    env2 = dict(env)
    d = depth
    types = []
    for x, t in f[1]:
        d += 1
        env2[x] = d
        types.append(t)
    if k == 'all':
        body = encode(f[2], cnum, env2, d)
    elif k == 'allst':
        body = addimply(encode(f[2], cnum, env2, d),
                        encode(f[3], cnum, env2, d))
    else:
        body = addnot(encode(f[2], cnum, env2, d))
    for t in reversed(types):
        body = ('F', t, body)
    return addnot(body) if k == 'ex' else body


def signed(x):
    """Signed sentence: (sign, body, length); bodies ('A', pred, n, terms),
    ('E', t, u), ('C', [signed...]), ('F', type, signed)."""
    if x[0] == 'N':
        s, x = NEG, x[1]
    else:
        s = POS
    k = x[0]
    if k == 'A':
        return (s, x, 3 + x[2])
    if k == 'E':
        return (s, x, 4)
    if k == 'C':
        comps = [signed(c) for c in x[1]]
        return (s, ('C', comps), 2 + sum(c[2] for c in comps))
    if k == 'F':
        b = signed(x[2])
        return (s, ('F', x[1], b), 2 + b[2])
    raise ValueError(k)


# ------------------------------------------------------------- comparisons

def eqbody(a, b, cls):
    """Entry-by-entry equality of two bodies, constants modulo classes."""
    if a[0] != b[0]:
        return False
    k = a[0]
    if k == 'A':
        return a[1] == b[1] and a[2] == b[2] and \
            all(eqterm(s, t, cls) for s, t in zip(a[3], b[3]))
    if k == 'E':
        return eqterm(a[1], b[1], cls) and eqterm(a[2], b[2], cls)
    if k == 'C':
        return len(a[1]) == len(b[1]) and \
            all(eqsigned(s, t, cls) for s, t in zip(a[1], b[1]))
    if k == 'F':
        return a[1] == b[1] and eqsigned(a[2], b[2], cls)
    return False


def eqsigned(a, b, cls):
    return a[0] == b[0] and a[2] == b[2] and eqbody(a[1], b[1], cls)


def eqterm(s, t, cls):
    if s[0] != t[0]:
        return False
    if s[0] == 'K':
        return cls[s[1]] == cls[t[1]]
    return s[1] == t[1]


# --------------------------------------------------------------- the check

class Checker:
    def __init__(self, ctypes):
        self.ctypes = ctypes        # constant number -> type
        self.basics = []            # (len, body)
        self.live = 0

    # evaluations
    def neweval(self):
        if self.live >= 1000:
            raise Overflow(104)
        self.live += 1

    def inserteval(self, t, f, lst):
        i = 0
        while i < len(lst):
            mt, mf = lst[i]
            if (t & ~mt) == 0 and (f & ~mf) == 0:
                del lst[i]
                self.live -= 1
                continue
            if (mt & ~t) == 0 and (mf & ~f) == 0:
                return
            i += 1
        self.neweval()
        lst.insert(0, (t, f))

    def matchevals(self, a, b):
        res = []
        if not b:
            self.live -= len(a)
            return []
        for (xt, xf) in a:
            for (yt, yf) in b:
                if (xt & yf) == 0 and (xf & yt) == 0:
                    self.inserteval(xt | yt, xf | yf, res)
            self.live -= 1
        self.live -= len(b)
        return res

    def joinevals(self, a, b):
        if not a:
            return b
        if not b:
            return a
        b = list(b)
        r = []
        for (xt, xf) in a:
            survived = True
            j = 0
            while j < len(b):
                yt, yf = b[j]
                if (xt & ~yt) == 0 and (xf & ~yf) == 0:
                    del b[j]
                    self.live -= 1
                    continue
                if (yt & ~xt) == 0 and (yf & ~xf) == 0:
                    self.live -= 1
                    survived = False
                    break
                j += 1
            if survived:
                r.insert(0, (xt, xf))
        return r + b

    def insertdep(self, s):
        for j, (ln, body) in enumerate(self.basics):
            if ln == s[2] and eqbody(body, s[1], self.own):
                return j
        if len(self.basics) == 32:
            raise Overflow(102)
        self.basics.append((s[2], s[1]))
        return len(self.basics) - 1

    def whentrue(self, s, want):
        sign, body, _ = s
        T = (sign == POS) == (want == 1)
        if body[0] in ('A', 'E', 'F'):
            b = self.insertdep(s)
            self.neweval()
            return [(1 << b, 0)] if T else [(0, 1 << b)]
        if T:
            self.neweval()
            acc = [(0, 0)]
        else:
            acc = []
        for c in body[1]:
            r = self.whentrue(c, 1 if T else 0)
            acc = self.matchevals(acc, r) if T else self.joinevals(acc, r)
        return acc

    def check(self, premises, statement):
        """premises, statement: internal forms.  Returns 'accepted',
        'rejected' or a restriction error number; error 119 is noted in
        self.e119 and the check goes on."""
        self.e119 = 0
        forms = [signed(p) for p in premises]
        st = signed(statement)
        st = (NEG if st[0] == POS else POS, st[1], st[2])
        forms.append(st)
        if sum(f[2] for f in forms) > 1999:
            return 120
        self.own = {c: c for c in self.ctypes}
        try:
            self.neweval()
            G = [(0, 0)]
            for s in forms:
                D = self.whentrue(s, 1)
                G = self.matchevals(G, D)
        except Overflow as e:
            return e.args[0]
        for (t, f) in G:
            if not self.refute(t, f):
                return 'rejected'
        return 'accepted'

    def refute(self, t, f):
        self.cls = {c: c for c in self.ctypes}
        marks = []
        for k in range(len(self.basics)):
            if f >> k & 1:
                marks.append(NEG)
            elif t >> k & 1:
                marks.append(POS)
            else:
                marks.append('0')
        self.marks = marks
        for k, (ln, body) in enumerate(self.basics):
            if marks[k] == POS and body[0] == 'E':
                self.putequal(body[1][1], body[2][1])
        for k, (ln, body) in enumerate(self.basics):
            ch = marks[k]
            if ch == '0':
                continue
            if ch == NEG and body[0] == 'E' and \
                    self.cls[body[1][1]] == self.cls[body[2][1]]:
                return True
            for F in range(k + 1):
                if marks[F] != '0' and marks[F] != ch and \
                        self.basics[F][0] == ln and \
                        eqbody(self.basics[F][1], body, self.cls):
                    return True
            if ch == POS and body[0] == 'F' and self.gencontra(body):
                return True
        return False

    def putequal(self, a, b):
        ca, cb = self.cls[a], self.cls[b]
        for j in self.cls:
            if self.cls[j] == ca:
                self.cls[j] = cb

    # instances
    def newinst(self):
        if self.ilive >= 300:
            raise Overflow(119)
        self.ilive += 1

    def gencontra(self, body):
        self.ilive = 0
        self.bdnbr = 1
        self.bdtype = {1: body[1]}
        try:
            return bool(self.gwhenfalse(1, body[2]))
        except Overflow:
            self.e119 += 1
            return False

    def whichinst(self, a, b):
        wider = narrower = False
        for j in range(1, self.bdnbr + 1):
            x, y = a.get(j, -1), b.get(j, -1)
            if x == y:
                continue
            if x == -1:
                wider = True
            elif y == -1:
                narrower = True
            else:
                return 0
        if wider and narrower:
            return 0
        return 1 if not narrower else 2

    def insertinst(self, inst, lst):
        i = 0
        while i < len(lst):
            r = self.whichinst(inst, lst[i])
            if r == 1:
                del lst[i]
                self.ilive -= 1
                continue
            if r == 2:
                return
            i += 1
        self.newinst()
        lst.insert(0, {j: inst.get(j, -1) for j in range(1, self.bdnbr + 1)})

    def instmatch(self, a, b):
        u = {}
        for j in range(1, self.bdnbr + 1):
            x, y = a.get(j, -1), b.get(j, -1)
            if x != -1 and y != -1 and x != y:
                return None
            u[j] = x if x != -1 else y
        return u

    def matchinsts(self, a, b):
        res = []
        if not b:
            self.ilive -= len(a)
            return []
        for x in a:
            for y in b:
                u = self.instmatch(x, y)
                if u is not None:
                    self.insertinst(u, res)
            self.ilive -= 1
        self.ilive -= len(b)
        return res

    def joininsts(self, a, b):
        if not a:
            return b
        if not b:
            return a
        b = list(b)
        r = []
        for x in a:
            survived = True
            j = 0
            while j < len(b):
                w = self.whichinst(x, b[j])
                if w == 1:
                    del b[j]
                    self.ilive -= 1
                    continue
                if w == 2:
                    self.ilive -= 1
                    survived = False
                    break
                j += 1
            if survived:
                r.insert(0, x)
        return r + b

    def eqvar(self, term, c, inst):
        if term[0] == 'K':
            return self.cls[term[1]] == self.cls[c]
        v = term[1]
        if v <= self.bdnbr and self.bdtype.get(v) == self.ctypes.get(c):
            if inst.get(v, -1) == -1:
                inst[v] = self.cls[c]
                return True
            return self.cls[inst[v]] == self.cls[c]
        return False

    def matchpat(self, p, g, inst):
        """Pattern body p against ground body g (eqsntinst)."""
        if p[0] != g[0]:
            return False
        k = p[0]
        if k == 'A':
            return p[1] == g[1] and p[2] == g[2] and \
                all(self.matchterm(s, t, inst) for s, t in zip(p[3], g[3]))
        if k == 'E':
            return self.matchterm(p[1], g[1], inst) and \
                self.matchterm(p[2], g[2], inst)
        if k == 'C':
            return len(p[1]) == len(g[1]) and \
                all(self.matchsigned(s, t, inst) for s, t in zip(p[1], g[1]))
        if k == 'F':
            return p[1] == g[1] and self.matchsigned(p[2], g[2], inst)
        return False

    def matchsigned(self, p, g, inst):
        return p[0] == g[0] and p[2] == g[2] and self.matchpat(p[1], g[1], inst)

    def matchterm(self, p, g, inst):
        if p[0] == g[0]:
            if p[0] == 'B':
                if p[1] <= self.bdnbr:
                    return False
                return g[1] == p[1] - self.bdnbr
            return self.cls[p[1]] == self.cls[g[1]]
        if p[0] == 'B' and g[0] == 'K':
            return self.eqvar(p, g[1], inst)
        return False

    def gwhenfalse(self, f, s):
        sign, body, ln = s
        B = (sign == POS and f == 0) or (sign == NEG and f == 1)
        res = []
        k = body[0]
        if k == 'E' and B:
            return self.eqinsts(body[1], body[2])
        if k == 'F' and not B:
            self.bdnbr += 1
            self.bdtype[self.bdnbr] = body[1]
            l = self.gwhenfalse(1, body[2])
            res = self.joininsts(res, l)
            self.bdnbr -= 1
        if k in ('A', 'F') or (k == 'E' and not B):
            for j, (gl, gb) in enumerate(self.basics):
                m = self.marks[j]
                if m == '0' or gl != ln:
                    continue
                if not ((m == sign and f == 0) or (m != sign and f == 1)):
                    continue
                inst = {}
                if self.matchpat(body, gb, inst):
                    self.insertinst(inst, res)
                inst = {}
                if k == 'E' and gb[0] == 'E':
                    if self.eqvar(body[1], gb[2][1], inst) and \
                            self.eqvar(body[2], gb[1][1], inst):
                        self.insertinst(inst, res)
            return res
        if k == 'C' and not B:
            for c in body[1]:
                res = self.joininsts(res, self.gwhenfalse(1, c))
            return res
        if k == 'C' and B:
            self.newinst()
            res = [{}]
            if not body[1]:
                return res
            lists = [self.gwhenfalse(0, c) for c in body[1]]
            lists.sort(key=len)          # stable
            for l in lists:
                res = self.matchinsts(res, l)
            return res
        return []

    def eqinsts(self, l, r):
        res = []
        for c in sorted(self.ctypes, reverse=True):
            inst = {}
            if self.eqvar(l, c, inst) and self.eqvar(r, c, inst):
                self.insertinst(inst, res)
        return res


def premises_before(text, st):
    """The sentences st can cite, by label: the axioms and the labelled
    statements before it."""
    pool = dict(text.axioms, **text.proved)
    for s in text.statements:
        if s is st:
            break
        if s.label:
            pool[s.label] = s.prop
    return pool


def judge(text, st):
    """Verdict of the model for one statement of a generated text."""
    v = text.vocab
    if st.sight is not None:  # nested scopes: as the checker numbers them there
        cnum = dict(st.sight)
        ctypes = {n: v.consts[c] for c, n in st.sight.items()}
    else:
        cnum = {c: i + 1 for i, c in enumerate(v.order)}
        ctypes = {i + 1: v.consts[c] for i, c in enumerate(v.order[:st.nconsts])}
    pool = premises_before(text, st)
    try:
        prem = [encode(pool[r], cnum) for r in st.refs]
        goal = encode(st.checked, cnum)
    except Overflow as e:
        return e.args[0]
    return Checker(ctypes).check(prem, goal)
