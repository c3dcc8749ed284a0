// What a reader is told about a justification that was not accepted: the
// first evaluation that survived the refutation, in the checker's order,
// with its true and false basic sentences written in the text's notation
// and the equalities that hold in it.  Only read: the check's tables stay
// exactly as the refutation left them.
#include "internal.h"

#include "../analyzer/analyzer.h"

namespace quor {

namespace
{

// The store item each entry of the check form was copied from, for the
// entries the copy of a sentence begins with and the heads after them.
int origin[CHECKSIZE];

// Walks the copy of the sentences as judge made it (the cited ones that
// name a stored sentence, then the statement) beside the store.
void findorigins()
{
    int order[MAXREFS + 1];
    int n = 0;
    for (int i = 1; i <= MAXREFS && labels[i] != -1; i++)
        if (labels[i] >= 1 && labels[i] <= MAXSNTS)
            order[n++] = labels[i];
    order[n++] = labels[0];
    int c = 0;
    for (int k = 0; k < n && c >= 0 && c < CHECKSIZE; k++) {
        int j = sntarray[order[k]];
        int end = c + check[c].val;
        if (check[c].val < 1 || end > CHECKSIZE)
            return;
        while (c < end && j >= 0 && j < STORESIZE) {
            if (check[c].kind == POSITIVE || check[c].kind == NEGATIVE) {
                origin[c++] = j;
                while (j < STORESIZE && bsnt[j].kind == NOTSY)
                    j++;
                continue;
            }
            origin[c++] = j++;
        }
    }
}

// A note being written, as long as it needs.
struct Note {
    std::string text;
};

void add(Note &n, const char *s)
{
    n.text += s;
}

// The basic sentence k as the text writes it.
void addbasic(Note &n, int k)
{
    char buf[PRINTSIZE];
    int at = basics[k].start;
    if (at < 0 || at >= CHECKSIZE) {
        add(n, "?");
        return;
    }
    int j = origin[at];
    printsnt(bsnt + j, nextfree - j, buf, PRINTSIZE);
    add(n, buf);
}

// A case note longer than this names its universal sentences by where
// they stand, the longest first, until it is no longer or none is left.
constexpr size_t LONGNOTE = 300;

// The universal basic sentences of a case by where they stand
// (places.cpp), worked out once for a note: each one's name, whether that
// names its negation, and the characters the name saves (0 where it cannot
// be named so or its name is no shorter).
struct Places {
    std::string name[MAXBASICS];
    bool negated[MAXBASICS];
    int gain[MAXBASICS];
};

void findplaces(Places &p, evalset set)
{
    for (int k = 0; k < MAXBASICS; k++) {
        p.negated[k] = false;
        p.gain[k] = 0;
    }
    for (evalset m = set; m != 0; m &= m - 1) {
        int k = __builtin_ctz(m);
        int at = basics[k].start;
        if (at < 0 || at >= CHECKSIZE || check[at].kind != FORSY)
            continue;
        int j = origin[at];
        char buf[PRINTSIZE];
        int len = printsnt(bsnt + j, nextfree - j, buf, PRINTSIZE) + 2;
        if (!universalplace(j, p.name[k], &p.negated[k]))
            continue;
        int gain = len - static_cast<int>(p.name[k].size());
        p.gain[k] = gain > 0 ? gain : 0;
    }
}

// Of the universal sentences in set, the one whose name saves most, -1
// when none can be named shorter.
int longestplaceable(const Places &p, evalset set)
{
    int best = -1, most = 0;
    for (evalset m = set; m != 0; m &= m - 1) {
        int k = __builtin_ctz(m);
        if (p.gain[k] > most) {
            best = k;
            most = p.gain[k];
        }
    }
    return best;
}

void addconstant(Note &n, int c)
{
    char buf[PRINTSIZE];
    if (c > DECLSHIFT)
        printterm(DECLARED, c - DECLSHIFT, buf, PRINTSIZE);
    else
        printterm(CONSTANT, c, buf, PRINTSIZE);
    add(n, buf);
}

constexpr int MAXNAMED = 64; // constants an explanation's equalities name

// The constants the basic sentences of set name, in order of appearance.
int constantsof(evalset set, int *out)
{
    int cnt = 0;
    for (evalset m = set; m != 0; m &= m - 1) {
        int k = __builtin_ctz(m);
        int s = basics[k].start;
        for (int i = s; i >= 0 && i < s + basics[k].len - 1 && i < CHECKSIZE; i++) {
            if (check[i].kind != CONSTANT || check[i].val < 0 || check[i].val >= EQSLOTS)
                continue;
            bool seen = false;
            for (int j = 0; j < cnt && !seen; j++)
                seen = out[j] == check[i].val;
            if (!seen && cnt < MAXNAMED)
                out[cnt++] = check[i].val;
        }
    }
    return cnt;
}

// The case being read by valueat: its marks and the classes its true
// equalities make, and those the instances of its true universal sentences
// add, by constant number.
struct CaseRead {
    evalset tm, fm;
    int top;
    int root[EQSLOTS];
};

int rootof(const CaseRead &r, int c)
{
    if (c < 0 || c >= EQSLOTS)
        return -1;
    while (r.root[c] != c)
        c = r.root[c];
    return c;
}

// Whether constants a and b were put in one class just now.
bool join(CaseRead &r, int a, int b)
{
    a = rootof(r, a);
    b = rootof(r, b);
    if (a < 0 || b < 0 || a == b)
        return false;
    r.root[a] = b;
    return true;
}

void readclasses(CaseRead &r)
{
    for (int c = 0; c < EQSLOTS; c++)
        r.root[c] = c;
    for (evalset m = r.tm; m != 0; m &= m - 1) {
        int h = basics[__builtin_ctz(m)].start;
        if (h >= 0 && h + 2 < CHECKSIZE && check[h].kind == EQUALSY &&
            check[h + 1].kind == CONSTANT && check[h + 2].kind == CONSTANT)
            join(r, check[h + 1].val, check[h + 2].val);
    }
}

constexpr int MAXCHAIN = 3;   // outer variables of a universal sentence instantiated
constexpr int MAXTUPLES = 512; // instances of one universal sentence read
constexpr int READS = 4096;    // instances read for one case, in all
int readsleft = 0;

// Where valueat reads: the levels open at the place read, and the constants
// the first `bound` of them stand for.
struct Reading {
    int open;
    int bound;
    int bind[MAXCHAIN + 1];
    bool whole; // universal sentences as written: met entry by entry, never read inside
};

// The class of a term read, -1 for a variable not stood for.
int termroot(const CaseRead &r, const Reading &d, const CheckEntry &t)
{
    if (t.kind == CONSTANT)
        return rootof(r, t.val);
    if (t.kind == BOUND && t.val >= 1 && t.val <= d.bound)
        return rootof(r, d.bind[t.val]);
    return -1;
}

// Whether the basic sentence with head at g is the sentence of len entries
// with head at h, read at d: a constant or a variable stood for meets a
// constant of its class; a variable opened inside the place read meets the
// basic sentence's own one of its depth.
bool sameat(const CaseRead &r, const Reading &d, int g, int h, int len)
{
    if (d.whole && check[h].kind == FORSY) {
        for (int j = 0; j + 1 < len; j++)
            if (check[g + j].kind != check[h + j].kind || check[g + j].val != check[h + j].val)
                return false;
        return true;
    }
    for (int j = 0; j + 1 < len; j++) {
        const CheckEntry &q = check[g + j];
        const CheckEntry &p = check[h + j];
        int pr = termroot(r, d, p);
        if (pr >= 0) {
            if (q.kind != CONSTANT || rootof(r, q.val) != pr)
                return false;
        } else if (p.kind == BOUND) {
            if (p.val <= d.open || q.kind != BOUND || q.val != p.val - d.open)
                return false;
        } else if (p.kind != q.kind || p.val != q.val) {
            return false;
        }
    }
    return true;
}

// The signed sentence at pos in the case r, read at d: 1 true in every
// model of the case, 0 false in every one, -1 either.  A basic sentence of
// the check takes its mark; an equality of one class, or of one term twice,
// holds; a universal sentence takes its body's value, every type having
// members.
int valueat(const CaseRead &r, int pos, const Reading &d, int depth)
{
    if (pos < 0 || pos + 1 >= CHECKSIZE || depth > 64)
        return -1;
    int len = check[pos].val;
    if (len < 2 || pos + len > CHECKSIZE)
        return -1;
    int head = check[pos + 1].kind;
    int v = -1;
    if (head == ATOMSY || head == EQUALSY || head == FORSY) {
        for (int k = 0; k <= r.top && v < 0; k++) {
            const BasicEntry &g = basics[k];
            if (g.len == len && g.start >= 0 && g.start + len - 1 <= CHECKSIZE &&
                ((r.tm | r.fm) >> k & 1) && sameat(r, d, g.start, pos + 1, len))
                v = (r.tm >> k & 1) ? 1 : 0;
        }
        if (v < 0 && head == EQUALSY && len >= 4) {
            const CheckEntry &a = check[pos + 2], &b = check[pos + 3];
            int ra = termroot(r, d, a);
            if ((a.kind == b.kind && a.val == b.val) || (ra >= 0 && ra == termroot(r, d, b)))
                v = 1;
        }
        if (v < 0 && head == FORSY && !d.whole) {
            Reading inner = d;
            inner.open++;
            v = valueat(r, pos + 2, inner, depth + 1);
        }
    } else if (head == CONJSY) {
        v = 1;
        int j = pos + 2;
        for (int k = 0; k < check[pos + 1].val && v != 0 && j < pos + len; k++) {
            int w = valueat(r, j, d, depth + 1);
            v = w == 0 ? 0 : w < 0 ? -1 : v;
            j += check[j].val > 0 ? check[j].val : len;
        }
    }
    if (v >= 0 && check[pos].kind == NEGATIVE)
        v = 1 - v;
    return v;
}

// The constants the check form names, each once.
int formconstants(int *out, int cap)
{
    int n = 0;
    for (int i = 0; i < checkindex && i < CHECKSIZE; i++) {
        if (check[i].kind != CONSTANT || check[i].val < 0 || check[i].val >= EQSLOTS)
            continue;
        bool seen = false;
        for (int j = 0; j < n && !seen; j++)
            seen = out[j] == check[i].val;
        if (!seen && n < cap)
            out[n++] = check[i].val;
    }
    return n;
}

// The equalities the signed sentence at pos, read at d, has true wherever
// it has the value want, put in the classes (*grew when one is new): an
// equality of two constants stood for, through the components of a
// conjunction true and the body of a quantifier, which such an equality
// does not read.
void forcejoin(CaseRead &r, int pos, const Reading &d, int want, bool *grew, int depth)
{
    if (pos < 0 || pos + 1 >= CHECKSIZE || depth > 64)
        return;
    int len = check[pos].val;
    if (len < 2 || pos + len > CHECKSIZE)
        return;
    if (check[pos].kind == NEGATIVE)
        want = 1 - want;
    int head = check[pos + 1].kind;
    if (head == EQUALSY && want == 1 && len >= 4) {
        int a = termroot(r, d, check[pos + 2]), b = termroot(r, d, check[pos + 3]);
        if (a >= 0 && b >= 0 && join(r, a, b))
            *grew = true;
    } else if (head == FORSY) {
        Reading inner = d;
        inner.open++;
        forcejoin(r, pos + 2, inner, want, grew, depth + 1);
    } else if (head == CONJSY && want == 1) {
        int j = pos + 2;
        for (int k = 0; k < check[pos + 1].val && j < pos + len; k++) {
            forcejoin(r, j, d, 1, grew, depth + 1);
            j += check[j].val > 0 ? check[j].val : len;
        }
    }
}

// The instances of the true universal sentence with head at h at the
// constants cs of the check: false when one of them is false in the case;
// an instance that is an equality unknown to the case puts its sides in
// one class (*grew).
bool instancesfit(CaseRead &r, int h, const int *cs, int ncs, bool *grew)
{
    int types[MAXCHAIN + 1];
    int c = 0, p = h;
    for (;;) {
        types[++c] = check[p].val;
        if (c == MAXCHAIN || p + 2 >= CHECKSIZE || check[p + 1].kind != POSITIVE ||
            check[p + 2].kind != FORSY)
            break;
        p += 2;
    }
    int body = p + 1;
    int pick[MAXCHAIN + 1][64];
    int npick[MAXCHAIN + 1];
    long tuples = 1;
    for (int l = 1; l <= c; l++) {
        npick[l] = 0;
        for (int i = 0; i < ncs && npick[l] < 64; i++)
            if (gettype(cs[i]) == types[l])
                pick[l][npick[l]++] = cs[i];
        tuples *= npick[l];
    }
    if (tuples == 0 || tuples > MAXTUPLES)
        return true;
    Reading d{};
    d.open = c;
    d.bound = c;
    for (long t = 0; t < tuples && readsleft > 0; t++, readsleft--) {
        long q = t;
        for (int l = 1; l <= c; l++) {
            d.bind[l] = pick[l][q % npick[l]];
            q /= npick[l];
        }
        int v = valueat(r, body, d, 0);
        if (v == 0)
            return false;
        if (v < 0)
            forcejoin(r, body, d, 1, grew, 0);
    }
    return true;
}

// Whether a model can extend the case r as far as its universal sentences
// tell: each true one's instances at the check's constants hold (their
// equalities added to the classes until none is new; READS of them at
// most, the case taken to fit beyond), each false one's body
// is not true whatever its variables stand for, no false equality has its
// sides in one class and no two basic sentences one by the classes have
// two marks.
bool casefits(CaseRead &r)
{
    readclasses(r);
    int cs[MAXNAMED];
    int ncs = formconstants(cs, MAXNAMED);
    bool grew = true;
    readsleft = READS;
    for (int round = 0; grew && round < 8; round++) {
        grew = false;
        for (evalset m = r.tm; m != 0; m &= m - 1) {
            int h = basics[__builtin_ctz(m)].start;
            if (h >= 0 && h + 1 < CHECKSIZE && check[h].kind == FORSY &&
                !instancesfit(r, h, cs, ncs, &grew))
                return false;
        }
    }
    Reading none{};
    for (evalset m = r.tm | r.fm; m != 0; m &= m - 1) {
        int k = __builtin_ctz(m);
        int h = basics[k].start;
        bool isfalse = (r.fm >> k & 1) != 0;
        if (h < 0 || h + 2 >= CHECKSIZE)
            continue;
        if (check[h].kind == FORSY && isfalse) {
            Reading in{};
            in.open = 1;
            if (valueat(r, h + 1, in, 0) == 1)
                return false;
        }
        if (check[h].kind == EQUALSY && isfalse && check[h + 1].kind == CONSTANT &&
            check[h + 2].kind == CONSTANT &&
            rootof(r, check[h + 1].val) == rootof(r, check[h + 2].val))
            return false;
        for (int j = 0; j < k; j++) {
            const BasicEntry &g = basics[j];
            if (((r.tm | r.fm) >> j & 1) && ((r.fm >> j & 1) != 0) != isfalse &&
                g.len == basics[k].len && sameat(r, none, g.start, h, g.len))
                return false;
        }
    }
    return true;
}

// The literals of a case the copied sentences need (count of them, the
// cited ones and the negated statement): each one outside fixed left out
// while they all stay true without it, in every way of filling in what
// the case leaves open, each universal sentence taken as written.
void cutcase(evalset *tm, evalset *fm, evalset fixed, int count)
{
    auto alltrue = [count](CaseRead &r) {
        readclasses(r);
        Reading whole{};
        whole.whole = true;
        int c = 0;
        for (int k = 0; k < count; k++) {
            if (c < 0 || c >= CHECKSIZE || check[c].val < 2 || valueat(r, c, whole, 0) != 1)
                return false;
            c += check[c].val;
        }
        return true;
    };
    CaseRead r;
    r.top = basnbr < MAXBASICS ? basnbr : MAXBASICS - 1;
    r.tm = *tm;
    r.fm = *fm;
    if (!alltrue(r))
        return; // read otherwise than here: shown whole
    for (evalset m = (*tm | *fm) & ~fixed; m != 0; m &= m - 1) {
        evalset bit = m & (~m + 1);
        CaseRead t = r;
        t.tm &= ~bit;
        t.fm &= ~bit;
        if (alltrue(t)) {
            r.tm = t.tm;
            r.fm = t.fm;
        }
    }
    *tm = r.tm;
    *fm = r.fm;
}

} // namespace

int doubtfulcase(int e)
{
    if (e < 0 || e >= MAXEVALS)
        return 0;
    CaseRead r;
    r.top = basnbr < MAXBASICS ? basnbr : MAXBASICS - 1;
    evalset all = r.top >= 31 ? ~evalset(0) : (evalset(1) << (r.top + 1)) - 1;
    r.fm = evals[e].falseset & all;
    r.tm = evals[e].trueset & ~evals[e].falseset & all;
    int n = 0;
    bool universal = false;
    for (evalset m = r.tm | r.fm; m != 0; m &= m - 1) {
        int k = __builtin_ctz(m);
        int s = basics[k].start;
        if (s < 0 || s + 1 >= CHECKSIZE || check[s].kind != FORSY)
            continue;
        universal = true;
        n += (r.fm >> k & 1) != 0 ? 1 : 0;
    }
    // a case that no model extends, by what its universal sentences tell
    if (universal && !casefits(r))
        n += IMPOSSIBLE;
    return n;
}

void explaincase(int e, int cited, int entry)
{
    if (e < 0 || e >= MAXEVALS)
        return;
    findorigins();
    int top = basnbr < MAXBASICS ? basnbr : MAXBASICS - 1;
    evalset all = top >= 31 ? ~evalset(0) : (evalset(1) << (top + 1)) - 1;
    evalset fm = evals[e].falseset & all;
    evalset tm = evals[e].trueset & ~evals[e].falseset & all;
    evalset eqs = 0;
    for (evalset m = tm; m != 0; m &= m - 1) {
        int k = __builtin_ctz(m);
        // shown by the classes when both sides are constants; an
        // undeclared name, in no class, keeps its equality in the case
        int h = basics[k].start;
        if (check[h].kind == EQUALSY && h + 2 < CHECKSIZE && check[h + 1].kind == CONSTANT &&
            check[h + 2].kind == CONSTANT)
            eqs |= evalset(1) << k;
    }
    // the classes are those of the whole case, its literals those it needs
    int named[MAXNAMED];
    int cnt = constantsof(tm | fm, named);
    int copied = 1; // the sentences the check copied: the statement, and the cited ones
    for (int i = 1; i <= MAXREFS && labels[i] != -1; i++)
        copied += labels[i] >= 1 && labels[i] <= MAXSNTS ? 1 : 0;
    cutcase(&tm, &fm, eqs, copied);
    evalset shown = (tm | fm) & ~eqs;
    bool classes = false;
    for (int i = 0; i < cnt && !classes; i++)
        for (int j = 0; j < i && !classes; j++)
            classes = sameclass(named[i], named[j]);
    // the case, its long universal sentences named where they stand
    Places places;
    findplaces(places, shown);
    auto compose = [&](Note &n, evalset placed) {
        if (shown == 0 && !classes) {
            add(n, "with no basic sentence true or false");
        } else {
            add(n, "in the case where ");
            for (evalset m = shown; m != 0; m &= m - 1) {
                int k = __builtin_ctz(m);
                bool compound = check[basics[k].start].kind == FORSY;
                bool truth = ((tm >> k) & 1) != 0;
                if (compound && ((placed >> k) & 1) != 0) {
                    add(n, places.name[k].c_str());
                    truth = truth != places.negated[k];
                } else {
                    add(n, compound ? "(" : "");
                    addbasic(n, k);
                    add(n, compound ? ")" : "");
                }
                add(n, truth ? " is true" : " is false");
                evalset rest = m & (m - 1);
                if (rest != 0)
                    add(n, (rest & (rest - 1)) == 0 ? " and " : ", ");
            }
            if (classes) {
                add(n, shown != 0 ? " (and " : "");
                bool firstclass = true;
                for (int i = 0; i < cnt; i++) {
                    bool lead = true; // the first of its class among the named
                    for (int j = 0; j < i && lead; j++)
                        lead = !sameclass(named[i], named[j]);
                    bool more = false;
                    for (int j = i + 1; j < cnt && !more; j++)
                        more = sameclass(named[i], named[j]);
                    if (!lead || !more)
                        continue;
                    if (!firstclass)
                        add(n, ", ");
                    firstclass = false;
                    addconstant(n, named[i]);
                    for (int j = i + 1; j < cnt; j++) {
                        if (!sameclass(named[i], named[j]))
                            continue;
                        add(n, " = ");
                        addconstant(n, named[j]);
                    }
                }
                if (shown != 0)
                    add(n, ")");
            }
        }
        add(n, cited > 0 ? ", the cited sentences do not lead to a contradiction"
                         : ", the statement is false and no sentence is cited against it");
    };
    Note n{};
    evalset placed = 0;
    compose(n, placed);
    while (n.text.size() > LONGNOTE) {
        int k = longestplaceable(places, shown & ~placed);
        if (k < 0)
            break;
        placed |= evalset(1) << k;
        n = Note{};
        compose(n, placed);
    }
    // what the checker does not do with the universal sentences of the case
    evalset forfalse = 0, fortrue = 0;
    for (evalset m = tm | fm; m != 0; m &= m - 1) {
        int k = __builtin_ctz(m);
        if (check[basics[k].start].kind == FORSY)
            ((fm >> k) & 1 ? forfalse : fortrue) |= evalset(1) << k;
    }
    if (forfalse != 0)
        add(n, "\na universal sentence false in this case is never taken apart: a universal "
               "statement is proved by a proof with \"let\", an existential one cited is used "
               "by \"consider\"");
    else if (fortrue != 0)
        add(n, "\nthe universal sentences true in this case were instantiated only where the "
               "justification mentions an instance of them, and those instances do not refute "
               "this case");
    addnote(entry, n.text.c_str());
    // each cited sentence at its reference
    for (int i = 1; i <= MAXREFS && labels[i] != -1; i++) {
        int s = labels[i];
        if (s < 1 || s > MAXSNTS)
            continue;
        char buf[PRINTSIZE];
        int at = sntarray[s];
        if (at < 0 || at >= nextfree)
            continue;
        printsnt(bsnt + at, nextfree - at, buf, PRINTSIZE);
        Note l{};
        add(l, "cited: ");
        add(l, buf);
        addlocation(entry, refplace[i].line, refplace[i].column, l.text.c_str());
    }
}

} // namespace quor
