// Whether sentences of the check form have a model: a small exact search for
// finite ones, run only to explain a justification that was not accepted.
//
// The universe of each type has one element for each constant of that type
// the sentences name and FRESH more; each element but the first may be left
// out, and each constant stands for one element present, the k-th of a type
// for one of the first k (so that every way of making constants equal is
// met once, by classes numbered in order).  Every sentence then becomes a
// propositional formula: a universal one the conjunction of its instances
// at the elements present, an atom with constants among its arguments the
// atom at the elements they stand for, an equality of constants the two
// standing for one element.  Clauses of that formula are searched for an
// assignment (unit propagation, a clause learnt at each conflict); one found
// is a real model, of at most that many elements of each type.  Universes
// with room for 1, 2, 4 ... classes of the constants of a type come first,
// since they are quick to search and most often enough.  WORK bounds the
// steps of one question, after which the answer is that none was found.
#include "internal.h"

namespace quor {

namespace
{

constexpr int MAXGROUPS = 16;  // types (and the constants without one) met
constexpr int MAXGCONSTS = 32; // constants of one type put in classes
constexpr int FRESH = 2;       // elements of a type besides its constants'
constexpr int MAXELEMS = MAXGROUPS * (MAXGCONSTS + FRESH);
constexpr int MAXVARS = 1 << 14;     // propositional variables
constexpr int MAXCLAUSES = 1 << 15;  // clauses
constexpr int MAXCLITS = 1 << 17;    // literals of the clauses
constexpr int ATOMSLOTS = 1 << 15;   // hash slots of the ground atoms
constexpr int ATOMKEYS = 1 << 16;    // entries of their keys
constexpr int MAXSTACK = 1 << 13;    // literals of conjunctions being built
constexpr int MAXDEPTH = 200;        // nesting of a sentence grounded
constexpr long WORK = 300000;        // steps of one question

// Literals are 2v (v true) and 2v+1 (v false); these three are not.
constexpr int LTRUE = -1;
constexpr int LFALSE = -2;
constexpr int LFAIL = -3; // the sentence cannot be read (the answer: none found)

long work = 0;

int negate(int l)
{
    return l >= 0 ? l ^ 1 : l == LTRUE ? LFALSE : l == LFALSE ? LTRUE : LFAIL;
}

// ---- the propositional search ---------------------------------------------

int nvars = 0;
signed char *assign; // 1 true, 0 false, -1 none
int nclauses = 0, nclits = 0;
int *cstart, *clen;
int *clits;
int (*wpos)[2];    // the positions in its clause of the two watched
int *whead;        // per literal, the watches on it (2c + which)
int *wnext;
int *trail;
int ntrail = 0, qhead = 0;
int *units;        // the literals asserted
int nunits = 0;
bool overflow = false;

bool *derived; // a variable that stands for a conjunction

int newvar()
{
    if (nvars >= MAXVARS) {
        overflow = true;
        return LFAIL;
    }
    derived[nvars] = false;
    return 2 * nvars++;
}

void addclause(const int *ls, int n)
{
    if (n < 2 || nclauses >= MAXCLAUSES || nclits + n > MAXCLITS) {
        overflow = overflow || n >= 2;
        return;
    }
    cstart[nclauses] = nclits;
    clen[nclauses] = n;
    for (int i = 0; i < n; i++)
        clits[nclits++] = ls[i];
    nclauses++;
}

void assertlit(int l);

// The clause of the n literals in ls, some of which may be LTRUE (none
// needed) or LFALSE (left out).
void clause(int *ls, int n)
{
    int m = 0;
    for (int i = 0; i < n; i++) {
        if (ls[i] == LTRUE)
            return;
        if (ls[i] == LFAIL) {
            overflow = true;
            return;
        }
        if (ls[i] != LFALSE)
            ls[m++] = ls[i];
    }
    if (m >= 2)
        addclause(ls, m);
    else
        assertlit(m == 1 ? ls[0] : LFALSE);
}

void assertlit(int l)
{
    if (l == LTRUE)
        return;
    if (nunits >= MAXVARS) {
        overflow = true;
        return;
    }
    units[nunits++] = l;
}

int valueof(int l)
{
    int a = assign[l >> 1];
    return a < 0 ? -1 : a ^ (l & 1);
}

int *level;    // the decision level of an assigned variable
int *reason;   // the clause that made it so, -1 a decision or a unit
signed char *saved; // the value it had last
int nlevels = 0;       // decisions in force
int *levelstart; // the trail's length at each

bool enqueue(int l, int why)
{
    int v = valueof(l);
    if (v >= 0)
        return v == 1;
    int x = l >> 1;
    assign[x] = static_cast<signed char>(1 ^ (l & 1));
    level[x] = nlevels;
    reason[x] = why;
    trail[ntrail++] = l;
    return true;
}

void watch(int c)
{
    for (int k = 0; k < 2; k++) {
        int w = 2 * c + k;
        wpos[c][k] = k;
        int l = clits[cstart[c] + k];
        wnext[w] = whead[l];
        whead[l] = w;
    }
}

// Unit propagation from qhead: the clause of a conflict, -1 without one
// (-2 when the work is spent).
int propagate()
{
    while (qhead < ntrail) {
        int fl = trail[qhead++] ^ 1; // the literal made false
        int *link = &whead[fl];
        while (*link != -1) {
            int w = *link;
            if (--work < 0)
                return -2;
            int c = w >> 1, k = w & 1;
            const int *ls = clits + cstart[c];
            int other = ls[wpos[c][1 - k]];
            if (valueof(other) == 1) {
                link = &wnext[w];
                continue;
            }
            int j = 0;
            for (; j < clen[c]; j++)
                if (j != wpos[c][0] && j != wpos[c][1] && valueof(ls[j]) != 0)
                    break;
            if (j < clen[c]) {
                wpos[c][k] = j;
                *link = wnext[w];
                wnext[w] = whead[ls[j]];
                whead[ls[j]] = w;
                continue;
            }
            if (!enqueue(other, c))
                return c;
            link = &wnext[w];
        }
    }
    return -1;
}

int *order; // the variables in the order decided: the others' first
int *place;
bool *seen;
int *learnt;

void backjump(int to, int *scan)
{
    while (ntrail > levelstart[to]) {
        int v = trail[--ntrail] >> 1;
        saved[v] = assign[v];
        assign[v] = -1;
        *scan = place[v] < *scan ? place[v] : *scan;
    }
    qhead = ntrail;
    nlevels = to;
}

// The clause learnt from the conflict at clause c (its first literal the
// one of the last level), in learnt: its length, and in *to the level to
// go back to.
int analyse(int c, int *to)
{
    int n = 1, count = 0, p = -1, at = ntrail - 1;
    for (;;) {
        const int *ls = clits + cstart[c];
        for (int i = 0; i < clen[c]; i++) {
            int q = ls[i];
            int v = q >> 1;
            if (q == p || seen[v] || level[v] == 0)
                continue;
            seen[v] = true;
            if (level[v] == nlevels)
                count++;
            else
                learnt[n++] = q;
        }
        while (!seen[trail[at] >> 1])
            at--;
        p = trail[at--];
        seen[p >> 1] = false;
        if (--count == 0)
            break;
        c = reason[p >> 1];
    }
    learnt[0] = p ^ 1;
    *to = 0;
    for (int i = 1; i < n; i++) {
        seen[learnt[i] >> 1] = false;
        if (level[learnt[i] >> 1] > *to) {
            *to = level[learnt[i] >> 1];
            int t = learnt[1];
            learnt[1] = learnt[i];
            learnt[i] = t;
        }
    }
    return n;
}

// 1 when an assignment satisfies every clause and unit, 0 when none does,
// -1 when the work ran out first (clauses learnt from conflicts, the
// variables decided in a fixed order, each first to the value it had last).
int solve()
{
    for (int v = 0; v < nvars; v++) {
        assign[v] = -1;
        saved[v] = 0;
        seen[v] = false;
    }
    for (int l = 0; l < 2 * nvars; l++)
        whead[l] = -1;
    for (int c = 0; c < nclauses; c++)
        watch(c);
    int n = 0;
    for (int pass = 0; pass < 2; pass++)
        for (int v = 0; v < nvars; v++)
            if (derived[v] == (pass == 1)) {
                place[v] = n;
                order[n++] = v;
            }
    ntrail = qhead = 0;
    nlevels = 0;
    work -= 2 * nvars + nclauses;
    for (int i = 0; i < nunits; i++)
        if (units[i] < 0 || !enqueue(units[i], -1))
            return 0;
    int scan = 0;
    for (;;) {
        int c = propagate();
        if (c == -2)
            return -1;
        if (c >= 0) {
            if (nlevels == 0)
                return 0;
            int to;
            int m = analyse(c, &to);
            work -= m;
            backjump(to, &scan);
            if (m == 1) {
                enqueue(learnt[0], -1);
                continue;
            }
            if (nclauses >= MAXCLAUSES || nclits + m > MAXCLITS)
                return -1;
            addclause(learnt, m);
            watch(nclauses - 1);
            enqueue(learnt[0], nclauses - 1);
            continue;
        }
        while (scan < nvars && assign[order[scan]] >= 0)
            scan++;
        if (scan == nvars)
            return 1;
        if (--work < 0)
            return -1;
        int v = order[scan];
        levelstart[nlevels++] = ntrail;
        enqueue(2 * v + (saved[v] == 1 ? 0 : 1), -1);
    }
}

// ---- the universe -----------------------------------------------------------

int ngroups = 0;
int gtype[MAXGROUPS];
int gcount[MAXGROUPS];             // its constants, in the order met
int gconst[MAXGROUPS][MAXGCONSTS];
int gfirst[MAXGROUPS], gsize[MAXGROUPS]; // its elements
int present[MAXELEMS];             // the literal true when the element is there
int cgroup[EQSLOTS];               // the group of a constant met, -1 none
int cindex[EQSLOTS];               // its place among the group's constants
bool unread = false;               // a sentence named what the universe lacks

int groupof(int type)
{
    for (int g = 0; g < ngroups; g++)
        if (gtype[g] == type)
            return g;
    if (ngroups >= MAXGROUPS) {
        unread = true;
        return -1;
    }
    gtype[ngroups] = type;
    gcount[ngroups] = 0;
    return ngroups++;
}

// The constants and the types of the quantifiers of the entries [from, to).
void gather(int from, int to)
{
    for (int i = from; i < to && i < CHECKSIZE; i++) {
        if (check[i].kind == FORSY) {
            groupof(check[i].val);
        } else if (check[i].kind == CONSTANT) {
            int c = check[i].val;
            if (c < 0 || c >= EQSLOTS) {
                unread = true;
                continue;
            }
            if (cgroup[c] >= 0)
                continue;
            int g = groupof(gettype(c));
            if (g < 0)
                continue;
            if (gcount[g] >= MAXGCONSTS) {
                unread = true;
                continue;
            }
            cgroup[c] = g;
            cindex[c] = gcount[g];
            gconst[g][gcount[g]++] = c;
        }
    }
}

void startuniverse()
{
    ngroups = 0;
    unread = false;
    for (int c = 0; c < EQSLOTS; c++)
        cgroup[c] = -1;
}

// ---- the sentences as formulas -----------------------------------------------

int *atomslot; // -1 free, else the key's place in atomkey
int *atomlit;
int *atomkey;
int nkeys = 0;
int *usedslot; // the slots taken, to free them again
int nused = 0;
int *lstack;
int ltop = 0;

void startformulas()
{
    nvars = nclauses = nclits = nunits = 0;
    overflow = false;
    nkeys = 0;
    ltop = 0;
    for (int i = 0; i < nused; i++)
        atomslot[usedslot[i]] = -1;
    nused = 0;
}

// The literal kept for the key (tag, n, args), or a new variable for it
// (*made).
int keyed(int tag, int n, const int *args, bool *made)
{
    *made = false;
    unsigned h = static_cast<unsigned>(tag) * 2654435761u + static_cast<unsigned>(n);
    for (int i = 0; i < n; i++)
        h = (h ^ static_cast<unsigned>(args[i])) * 16777619u;
    for (unsigned s = h & (ATOMSLOTS - 1);; s = (s + 1) & (ATOMSLOTS - 1)) {
        int k = atomslot[s];
        if (k < 0) {
            if (nkeys + n + 2 > ATOMKEYS || nused >= ATOMSLOTS / 2) {
                overflow = true;
                return LFAIL;
            }
            int v = newvar();
            if (v < 0)
                return LFAIL;
            atomslot[s] = nkeys;
            atomlit[s] = v;
            usedslot[nused++] = static_cast<int>(s);
            atomkey[nkeys++] = tag;
            atomkey[nkeys++] = n;
            for (int i = 0; i < n; i++)
                atomkey[nkeys++] = args[i];
            *made = true;
            return v;
        }
        bool same = atomkey[k] == tag && atomkey[k + 1] == n;
        for (int i = 0; i < n && same; i++)
            same = atomkey[k + 2 + i] == args[i];
        if (same)
            return atomlit[s];
    }
}

// Keys: a predicate's atom by its number (never negative), an equality
// of two constants by EQTAG; among the arguments an element is its number,
// a constant c is MAXELEMS + c.
constexpr int EQTAG = -1;
constexpr int CHOICETAG = -2; // (constant, element): the constant stands for it

// The classes of the constants of one type the universe tried has room
// for, at most.
int span = 1;

// The last element of its group constant c may stand for: the constant at
// place i of a group stands for one of the first i + 1 elements (the
// classes numbered in order of their first constants), and of the first
// span.
int lastof(int c)
{
    return cindex[c] < span - 1 ? cindex[c] : span - 1;
}

// The literal true when constant c stands for element e of its group.
int choice(int c, int e)
{
    int g = cgroup[c];
    if (g < 0 || e < gfirst[g] || e > gfirst[g] + lastof(c))
        return LFALSE;
    if (lastof(c) == 0)
        return LTRUE;
    int key[2] = {c, e};
    bool made;
    return keyed(CHOICETAG, 2, key, &made);
}

// The elements of every group, each present as its literal says (the
// first always, each other only after the one before it), and the
// constants each standing for exactly one present element.
void makeuniverse()
{
    int e = 0;
    for (int g = 0; g < ngroups; g++) {
        gfirst[g] = e;
        gsize[g] = (gcount[g] < span ? gcount[g] : span) + FRESH;
        for (int j = 0; j < gsize[g]; j++, e++) {
            present[e] = j == 0 ? LTRUE : newvar();
            if (j > 1 && present[e] >= 0 && present[e - 1] >= 0) {
                int cl[2] = {present[e] ^ 1, present[e - 1]};
                addclause(cl, 2);
            }
        }
        for (int i = 1; i < gcount[g]; i++) {
            int c = gconst[g][i];
            int some[MAXGCONSTS];
            int n = lastof(c) + 1;
            if (n < 2)
                continue;
            for (int j = 0; j < n; j++) {
                some[j] = choice(c, gfirst[g] + j);
                if (some[j] < 0) {
                    overflow = true;
                    continue;
                }
                int cl[2] = {some[j] ^ 1, present[gfirst[g] + j]};
                if (cl[1] >= 0)
                    addclause(cl, 2);
                for (int k = 0; k < j; k++) {
                    int two[2] = {some[j] ^ 1, some[k] ^ 1};
                    addclause(two, 2);
                }
            }
            addclause(some, n);
        }
    }
}

// A term of the sentence read: an element (bound variable) as its number,
// a constant as MAXELEMS + its number; -1 when it is neither.
int term(const CheckEntry &t, const int *bind, int depth)
{
    if (t.kind == CONSTANT && t.val >= 0 && t.val < EQSLOTS && cgroup[t.val] >= 0)
        return MAXELEMS + t.val;
    if (t.kind == BOUND && t.val >= 1 && t.val <= depth)
        return bind[t.val];
    return -1;
}

// The atom of predicate pred at the terms args: over elements a variable
// of its own; with constants among them, a variable that the choices of
// those constants tie to the atom at their elements.
int atomat(int pred, int n, const int *args)
{
    bool made;
    int l = keyed(pred, n, args, &made);
    if (!made || l < 0)
        return l;
    int at[MAXDEPTH], cs[MAXDEPTH], nc = 0;
    for (int i = 0; i < n; i++)
        if (args[i] >= MAXELEMS)
            cs[nc++] = i;
    if (nc == 0)
        return l;
    // every choice of elements for the constants, as an odometer
    int pick[MAXDEPTH];
    for (int i = 0; i < n; i++)
        at[i] = args[i];
    for (int j = 0; j < nc; j++) {
        int c = args[cs[j]] - MAXELEMS;
        pick[j] = 0;
        at[cs[j]] = gfirst[cgroup[c]];
    }
    for (;;) {
        int cl[MAXDEPTH + 2];
        int m = 0;
        bool possible = true;
        for (int j = 0; j < nc && possible; j++) {
            int ch = choice(args[cs[j]] - MAXELEMS, at[cs[j]]);
            if (ch == LFAIL)
                return LFAIL;
            if (ch == LFALSE)
                possible = false;
            else if (ch >= 0)
                cl[m++] = ch ^ 1;
        }
        if (possible) {
            int p = atomat(pred, n, at);
            if (p < 0)
                return LFAIL;
            cl[m] = l ^ 1;
            cl[m + 1] = p;
            addclause(cl, m + 2);
            cl[m] = l;
            cl[m + 1] = p ^ 1;
            addclause(cl, m + 2);
        }
        int j = 0;
        for (; j < nc; j++) {
            int c = args[cs[j]] - MAXELEMS;
            if (++pick[j] <= lastof(c)) {
                at[cs[j]] = gfirst[cgroup[c]] + pick[j];
                break;
            }
            pick[j] = 0;
            at[cs[j]] = gfirst[cgroup[c]];
        }
        if (j == nc)
            return l;
        if (--work < 0)
            return LFAIL;
    }
}

// The equality of terms a and b.
int equality(int a, int b)
{
    if (a == b)
        return LTRUE;
    if (a > b) {
        int t = a;
        a = b;
        b = t;
    }
    if (b < MAXELEMS)
        return LFALSE; // two elements
    if (a < MAXELEMS)
        return choice(b - MAXELEMS, a);
    int c = a - MAXELEMS, d = b - MAXELEMS;
    if (cgroup[c] != cgroup[d])
        return LFALSE;
    int key[2] = {a, b};
    bool made;
    int l = keyed(EQTAG, 2, key, &made);
    if (!made || l < 0)
        return l;
    int g = cgroup[c];
    for (int e = gfirst[g]; e < gfirst[g] + gsize[g]; e++) {
        int x = choice(c, e), y = choice(d, e);
        // both at e: equal; one at e and the other not: not
        int both[3] = {negate(x), negate(y), l};
        clause(both, 3);
        int one[3] = {negate(x), y, l ^ 1};
        clause(one, 3);
        int other[3] = {negate(y), x, l ^ 1};
        clause(other, 3);
    }
    return l;
}

// The conjunction of the literals from lstack[from] to the top, which it
// pops: a new variable equivalent to it, or a literal it folds to.
int conjoin(int from)
{
    int n = 0;
    bool fail = false, isfalse = false;
    for (int i = from; i < ltop; i++) {
        int l = lstack[i];
        if (l == LFAIL)
            fail = true;
        else if (l == LFALSE)
            isfalse = true;
        else if (l != LTRUE)
            lstack[from + n++] = l;
    }
    ltop = from + n;
    int r;
    if (isfalse)
        r = LFALSE;
    else if (fail)
        r = LFAIL;
    else if (n == 0)
        r = LTRUE;
    else if (n == 1)
        r = lstack[from];
    else {
        r = newvar();
        if (r >= 0) {
            derived[r >> 1] = true;
            for (int i = 0; i < n; i++) {
                int cl[2] = {r ^ 1, lstack[from + i]};
                addclause(cl, 2);
            }
            // r or one of them false, in place on the stack
            if (ltop + 1 <= MAXSTACK) {
                for (int i = from; i < ltop; i++)
                    lstack[i] ^= 1;
                lstack[ltop] = r;
                addclause(lstack + from, n + 1);
            } else {
                overflow = true;
            }
        }
    }
    ltop = from;
    return r;
}

bool push(int l)
{
    if (ltop >= MAXSTACK) {
        overflow = true;
        return false;
    }
    lstack[ltop++] = l;
    return true;
}

int groundsigned(int pos, int *bind, int depth);

// The sentence whose head is at h (len entries from its sign), with the
// variables of the levels 1 to depth standing for the elements
// bind[1..depth].
int ground(int h, int len, int *bind, int depth)
{
    if (--work < 0 || overflow || depth >= MAXDEPTH || h < 0 || h >= CHECKSIZE)
        return LFAIL;
    const CheckEntry &head = check[h];
    switch (head.kind) {
    case ATOMSY: {
        int n = head.val;
        if (n < 0 || n > MAXDEPTH || h + 2 + n > CHECKSIZE || n + 3 > len)
            return LFAIL;
        int args[MAXDEPTH];
        for (int i = 0; i < n; i++)
            if ((args[i] = term(check[h + 2 + i], bind, depth)) < 0)
                return LFAIL;
        int pred = check[h + 1].val;
        return pred < 0 ? LFAIL : atomat(pred, n, args);
    }
    case EQUALSY: {
        if (h + 2 >= CHECKSIZE || len < 4)
            return LFAIL;
        int a = term(check[h + 1], bind, depth), b = term(check[h + 2], bind, depth);
        if (a < 0 || b < 0)
            return LFAIL;
        return equality(a, b);
    }
    case CONJSY: {
        int from = ltop;
        int j = h + 1;
        for (int k = 0; k < head.val; k++) {
            if (j >= h - 1 + len || check[j].val < 2 || !push(groundsigned(j, bind, depth))) {
                ltop = from;
                return LFAIL;
            }
            j += check[j].val;
        }
        return conjoin(from);
    }
    case FORSY: {
        int g = -1;
        for (int i = 0; i < ngroups && g < 0; i++)
            if (gtype[i] == head.val)
                g = i;
        if (g < 0)
            return LFAIL;
        int from = ltop;
        for (int e = gfirst[g]; e < gfirst[g] + gsize[g]; e++) {
            bind[depth + 1] = e;
            int l = groundsigned(h + 1, bind, depth + 1);
            if (present[e] != LTRUE && l != LTRUE && l != LFAIL) {
                // the instance, or the element left out
                int mark = ltop;
                push(present[e]);
                push(negate(l));
                l = negate(conjoin(mark));
            }
            if (!push(l)) {
                ltop = from;
                return LFAIL;
            }
        }
        return conjoin(from);
    }
    default: return LFAIL;
    }
}

int groundsigned(int pos, int *bind, int depth)
{
    if (pos < 0 || pos + 1 >= CHECKSIZE)
        return LFAIL;
    int l = ground(pos + 1, check[pos].val, bind, depth);
    return check[pos].kind == NEGATIVE ? negate(l) : l;
}

// The signed sentences of the question: each a head with its length and
// the truth wanted.
constexpr int MAXWANTED = MAXBASICS + MAXREFS + 1;
int nwanted = 0;
int wanthead[MAXWANTED], wantlen[MAXWANTED];
bool wanttrue[MAXWANTED];
int basiclit[MAXBASICS];

// Grounds what is wanted (and with record, every basic sentence) in the
// universe of span and searches: 1 a model, 0 none, -1 not known.
int searchat(bool record)
{
    startformulas();
    makeuniverse();
    int bind[MAXDEPTH + 2];
    if (record)
        for (int k = 0; k <= basnbr && k < MAXBASICS; k++)
            basiclit[k] = ground(basics[k].start, basics[k].len, bind, 0);
    for (int i = 0; i < nwanted; i++) {
        int l = ground(wanthead[i], wantlen[i], bind, 0);
        assertlit(wanttrue[i] ? l : negate(l));
    }
    if (overflow || work < 0)
        return -1;
    for (int i = 0; i < nunits; i++)
        if (units[i] == LFAIL)
            return -1;
    return solve();
}

// A model in universes of room for 1, 2, 4 ... classes of constants of a
// type, the small ones being quick to search, up to one for each constant:
// true at the first found.
bool search(bool record)
{
    if (unread)
        return false;
    work = WORK;
    int most = 1;
    for (int g = 0; g < ngroups; g++)
        most = gcount[g] > most ? gcount[g] : most;
    for (span = 1;; span *= 2) {
        if (span > most)
            span = most;
        int r = searchat(record);
        if (r == 1)
            return true;
        if (work < 0 || span == most)
            return false;
    }
}

// The tables of the search, made at the first question (a check that
// explains no such case never has them), each of a fixed size.
struct Tables {
    signed char assign[MAXVARS];
    int cstart[MAXCLAUSES], clen[MAXCLAUSES];
    int clits[MAXCLITS];
    int wpos[MAXCLAUSES][2];
    int whead[2 * MAXVARS];
    int wnext[2 * MAXCLAUSES];
    int trail[MAXVARS];
    int units[MAXVARS];
    bool derived[MAXVARS];
    int level[MAXVARS];
    int reason[MAXVARS];
    signed char saved[MAXVARS];
    int levelstart[MAXVARS];
    int order[MAXVARS];
    int place[MAXVARS];
    bool seen[MAXVARS];
    int learnt[MAXVARS];
    int atomslot[ATOMSLOTS];
    int atomlit[ATOMSLOTS];
    int atomkey[ATOMKEYS];
    int usedslot[ATOMSLOTS];
    int lstack[MAXSTACK];
};
Tables *tables = nullptr;

void maketables()
{
    if (tables != nullptr)
        return;
    tables = new Tables;
    assign = tables->assign;
    cstart = tables->cstart;
    clen = tables->clen;
    clits = tables->clits;
    wpos = tables->wpos;
    whead = tables->whead;
    wnext = tables->wnext;
    trail = tables->trail;
    units = tables->units;
    derived = tables->derived;
    level = tables->level;
    reason = tables->reason;
    saved = tables->saved;
    levelstart = tables->levelstart;
    order = tables->order;
    place = tables->place;
    seen = tables->seen;
    learnt = tables->learnt;
    atomslot = tables->atomslot;
    atomlit = tables->atomlit;
    atomkey = tables->atomkey;
    usedslot = tables->usedslot;
    lstack = tables->lstack;
    for (int i = 0; i < ATOMSLOTS; i++)
        atomslot[i] = -1;
}

} // namespace

bool casemodel(evalset tm, evalset fm)
{
    maketables();
    startuniverse();
    nwanted = 0;
    for (evalset m = tm | fm; m != 0; m &= m - 1) {
        int k = __builtin_ctz(m);
        int h = basics[k].start;
        if (h < 0 || h >= CHECKSIZE || nwanted >= MAXWANTED)
            return false;
        gather(h, h + basics[k].len - 1);
        wanthead[nwanted] = h;
        wantlen[nwanted] = basics[k].len;
        wanttrue[nwanted++] = (tm >> k & 1) != 0;
    }
    return search(false);
}

bool formmodel(int sentences, evalset *t, evalset *f)
{
    maketables();
    startuniverse();
    nwanted = 0;
    int pos = 0;
    for (int i = 0; i < sentences; i++) {
        if (pos < 0 || pos + 1 >= CHECKSIZE || check[pos].val < 2 || nwanted >= MAXWANTED)
            return false;
        int len = check[pos].val;
        gather(pos + 1, pos + len);
        wanthead[nwanted] = pos + 1;
        wantlen[nwanted] = len;
        wanttrue[nwanted++] = check[pos].kind == POSITIVE;
        pos += len;
    }
    if (!search(true))
        return false;
    *t = *f = 0;
    for (int k = 0; k <= basnbr && k < MAXBASICS; k++) {
        int l = basiclit[k];
        int v = l == LTRUE ? 1 : l == LFALSE ? 0 : l >= 0 ? valueof(l) : -1;
        if (v == 1)
            *t |= evalset(1) << k;
        else if (v == 0)
            *f |= evalset(1) << k;
    }
    return true;
}

} // namespace quor
