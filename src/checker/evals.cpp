// The propositional engine of the checker and its equality bookkeeping.
//
// An evaluation is a partial truth assignment of the basic sentences, two
// bit sets; an evaluation list is a disjunction of such assignments, kept in
// a fixed pool of records linked through `nexteval`.  List -1 is empty (false),
// -2 signals that an error was recorded and the check is abandoned.  Lists are
// multiplied and united with subsumption, so that no member is more specific
// than another.  The equality classes partition the constant numbers.
#include "checker.h"
#include "internal.h"
#include "lists.h"

#include "../driver/errors.h"

#include <cstdint>
#include <cstring>

namespace quor {

Evaluation evals[MAXEVALS];
int nexteval[MAXEVALS];
int freeevals = -1;
int eqclass[EQSLOTS];

static int evalok(int e)
{
    return e >= 0 && e < MAXEVALS;
}

// Puts record e at the front of the free list.
static void freeeval(int e)
{
    if (!evalok(e))
        return;
    nexteval[e] = freeevals;
    freeevals = e;
}

// The pool as the shared list operations see it.
struct EvalPool {
    static constexpr int size = MAXEVALS;
    static bool ok(int i) { return evalok(i); }
    static int &link(int i) { return nexteval[i]; }
    static int which(int x, int y)
    {
        return whicheval(evals[x].trueset, evals[x].falseset, evals[y].trueset, evals[y].falseset);
    }
    static void release(int i) { freeeval(i); }
};

// The pool's links in index order, and the classes with every constant its
// own, made once and copied at every reset.
static constexpr PoolLinks<MAXEVALS> evallinks = makelinks<MAXEVALS>();

struct OwnClasses {
    int label[EQSLOTS];
};
static constexpr OwnClasses makeownclasses()
{
    OwnClasses o{};
    for (int c = 0; c < EQSLOTS; c++)
        o.label[c] = c;
    return o;
}
static constexpr OwnClasses ownclasses = makeownclasses();

// Records 0..evalhigh-1 have been taken from the pool since initnexteval;
// every other record still has the link initnexteval gave it, since a link
// is written only for a record taken from the pool.
static int evalhigh = MAXEVALS;

void initnexteval()
{
    memcpy(nexteval, evallinks.link, sizeof nexteval);
    evalhigh = 0;
}

// initnexteval, rewriting only the links that can differ from it.
void relinkevals()
{
    memcpy(nexteval, evallinks.link, sizeof(int) * evalhigh);
    evalhigh = 0;
}

int neweval(const Token &loc)
{
    if (!evalok(freeevals)) {
        recorderr(ERR_EVALS, loc.line, loc.column);
        return -1;
    }
    int e = freeevals;
    freeevals = nexteval[e];
    if (e >= evalhigh)
        evalhigh = e + 1;
    evals[e].trueset = 0;
    evals[e].falseset = 0;
    nexteval[e] = -1;
    return e;
}

void disevals(int list)
{
    freelist<EvalPool>(list);
}

int subset(evalset a, evalset b)
{
    return (a & ~b) == 0 ? 1 : 0;
}

void addtoset(evalset *s, int k)
{
    if (k >= 0 && k < MAXBASICS)
        *s |= evalset(1) << k;
}

int whicheval(evalset t1, evalset f1, evalset t2, evalset f2)
{
    if (subset(t1, t2) && subset(f1, f2))
        return 1;
    if (subset(t2, t1) && subset(f2, f1))
        return 2;
    return 0;
}

int evmatch(evalset t1, evalset f1, evalset t2, evalset f2, Evaluation *res)
{
    res->trueset = t1 | t2;
    res->falseset = f1 | f2;
    return (t1 & f2) == 0 && (f1 & t2) == 0 ? 1 : 0;
}

void inserteval(evalset t, evalset f, int *list, const Token &loc)
{
    if (!siftlist<EvalPool>(
            list, [t, f](int m) { return whicheval(t, f, evals[m].trueset, evals[m].falseset); }))
        return;
    int e = neweval(loc);
    if (e == -1) {
        *list = -2;
        return;
    }
    evals[e].trueset = t;
    evals[e].falseset = f;
    nexteval[e] = *list;
    *list = e;
}

int matchevals(int a, int b, const Token &loc)
{
    int result = -1;
    if (!evalok(b)) {
        disevals(a);
        return -1;
    }
    bool done = productlists<EvalPool>(a, b, [&result, &loc](int x, int y) {
        Evaluation u;
        if (evmatch(evals[x].trueset, evals[x].falseset, evals[y].trueset, evals[y].falseset, &u))
            inserteval(u.trueset, u.falseset, &result, loc);
        return result != -2;
    });
    return done ? result : -2;
}

// Every basic sentence an evaluation of the list constrains.
static evalset listbits(int list)
{
    evalset bits = 0;
    for (int n = 0; evalok(list) && n < MAXEVALS; n++, list = nexteval[list])
        bits |= evals[list].trueset | evals[list].falseset;
    return bits;
}

// matchevals for the lists of a check.  Every list a check builds is an
// antichain: no member subsumes another (inserteval and joinevals keep it so,
// and the lists they start from have one member).  When moreover no basic
// sentence is constrained in both a and b, every union of a member of a with
// a member of b is consistent and no union subsumes another, so inserteval
// would walk the whole result each time and find nothing to drop: the records
// are taken from the pool and linked in the same order without the walk.
// A caller that builds a list by products keeps in *abits the basic
// sentences the members of a constrain, or more: more only sends a product
// the longer way, to the same list.
int matchlists(int a, int b, const Token &loc, evalset *abits)
{
    evalset bb = listbits(b);
    evalset ab = abits != nullptr ? *abits : listbits(a);
    if (abits != nullptr)
        *abits = ab | bb;
    if (!evalok(a) || !evalok(b) || (ab & bb) != 0)
        return matchevals(a, b, loc);
    // productlists with neweval taken apart: the same records taken and
    // released in the same order, the free list's head and evalhigh kept in
    // locals (the stores to the pool could alias them)
    int result = -1;
    int free = freeevals;
    int high = evalhigh;
    bool out = false;
    // takes the record at the free list's head for the sets t and f
    auto take = [&](evalset t, evalset f) {
        int e = free;
        if (!evalok(e))
            return false;
        free = nexteval[e];
        high = e >= high ? e + 1 : high;
        evals[e].trueset = t;
        evals[e].falseset = f;
        nexteval[e] = result;
        result = e;
        return true;
    };
    int x = a;
    if (!evalok(nexteval[b])) {
        // b has one member: each member of a becomes one record
        evalset ty = evals[b].trueset, fy = evals[b].falseset;
        while (evalok(x)) {
            if (!take(evals[x].trueset | ty, evals[x].falseset | fy)) {
                out = true;
                break;
            }
            int nx = nexteval[x];
            nexteval[x] = free;
            free = x;
            x = nx;
        }
    } else {
        while (evalok(x)) {
            evalset tx = evals[x].trueset, fx = evals[x].falseset;
            for (int y = b; evalok(y); y = nexteval[y])
                if (!take(tx | evals[y].trueset, fx | evals[y].falseset)) {
                    out = true;
                    break;
                }
            if (out)
                break;
            int nx = nexteval[x];
            nexteval[x] = free;
            free = x;
            x = nx;
        }
    }
    freeevals = free;
    evalhigh = high;
    if (out) {
        recorderr(ERR_EVALS, loc.line, loc.column);
        return -2;
    }
    freelist<EvalPool>(b);
    return result;
}

// ---- The product kept as its factors ----------------------------------------
// While every list multiplied in constrains basic sentences no earlier one
// does, matchlists takes the fast way each time: the product of a and b is
// every union of a member of a with a member of b, a's members taken in
// order and b's inside each, each put at the front.  So the literal product
// is known without making it: its members are the choices of one member of
// each factor, ordered with the first factor's choice leading and each
// factor's order reversed once by the product that brought it in and once
// by every later one; and how many records the pool holds at each moment
// follows from the sizes alone.  Before a product of a list of na members
// with one of nb, the pool holds na + nb records; while it is made, the
// records of a go back one member at a time, after that member's nb unions
// are taken, so the most it holds before a take is na * nb + nb: the take
// finds the pool empty, and records ERR_EVALS, exactly when that reaches
// MAXEVALS.  A list built while the product is kept as its factors is built
// beside their records, fewer than the literal product's (the product of
// sizes of two or more exceeds their sum but for one factor, where they are
// equal); the difference is left out of the free list while it is built
// (reserveevals), so that it runs out of records where it would beside the
// literal product.
static int listsize(int list)
{
    int n = 0;
    for (; evalok(list) && n <= MAXEVALS; list = nexteval[list])
        ++n;
    return n;
}

void startproduct(Product &p, int G)
{
    p.nfactors = 0;
    p.steps = 0;
    p.t0 = evals[G].trueset;
    p.f0 = evals[G].falseset;
    p.count = 1;
    freeeval(G);
}

int multiply(Product &p, int b, const Token &loc, evalset *abits)
{
    if (!evalok(b))
        return 0;
    evalset bb = listbits(b);
    if ((*abits & bb) != 0 || p.nfactors >= MAXBASICS)
        return 0;
    *abits |= bb;
    long nb = listsize(b);
    if (p.count * nb + nb >= MAXEVALS) {
        recorderr(ERR_EVALS, loc.line, loc.column);
        return -2;
    }
    p.count *= nb;
    if (nb == 1) {
        p.t0 |= evals[b].trueset;
        p.f0 |= evals[b].falseset;
        freeeval(b);
    } else {
        int k = p.nfactors++;
        p.factor[k] = b;
        p.size[k] = static_cast<int>(nb);
        p.step[k] = p.steps;
        p.bits[k] = bb;
    }
    p.steps++;
    return 1;
}

int reserveevals(const Product &p)
{
    long held = 0;
    for (int k = 0; k < p.nfactors; k++)
        held += p.size[k];
    long extra = p.count - held;
    if (extra <= 0)
        return MAXEVALS;
    // the records from evalhigh on are free, linked in index order, and end
    // the free list
    long cut = MAXEVALS - extra - 1; // the last record left in it
    if (cut < evalhigh)
        return -1;
    nexteval[cut] = -1;
    return static_cast<int>(cut);
}

void backreserve(int cut)
{
    if (cut < 0 || cut >= MAXEVALS)
        return;
    if (evalhigh <= cut) {
        nexteval[cut] = cut + 1;
        return;
    }
    // the list took the last record left: the others join the free list's
    // front, and every link may now differ from initnexteval's
    nexteval[MAXEVALS - 1] = freeevals;
    freeevals = cut + 1;
    evalhigh = MAXEVALS;
}

int makeproduct(Product &p, const Token &loc)
{
    // the factors' members, their records back to the pool first, so that
    // the pool holds what the literal product holds
    static evalset ft[MAXEVALS], ff[MAXEVALS];
    int first[MAXBASICS];
    bool reversed[MAXBASICS];
    int n = 0;
    for (int k = 0; k < p.nfactors; k++) {
        first[k] = n;
        for (int e = p.factor[k]; evalok(e) && n < MAXEVALS; e = nexteval[e], n++) {
            ft[n] = evals[e].trueset;
            ff[n] = evals[e].falseset;
        }
        freelist<EvalPool>(p.factor[k]);
        reversed[k] = (p.steps - p.step[k]) % 2 == 1;
    }
    int at[MAXBASICS] = {};
    int head = -1, tail = -1;
    for (long m = 0; m < p.count; m++) {
        evalset t = p.t0, f = p.f0;
        for (int k = 0; k < p.nfactors; k++) {
            int i = first[k] + (reversed[k] ? p.size[k] - 1 - at[k] : at[k]);
            t |= ft[i];
            f |= ff[i];
        }
        int e = neweval(loc);
        if (e == -1) {
            disevals(head);
            return -2;
        }
        evals[e].trueset = t;
        evals[e].falseset = f;
        if (tail >= 0)
            nexteval[tail] = e;
        else
            head = e;
        tail = e;
        for (int k = p.nfactors - 1; k >= 0; k--) {
            if (++at[k] < p.size[k])
                break;
            at[k] = 0;
        }
    }
    p.nfactors = 0;
    return head;
}

int joinevals(int a, int b)
{
    return unitelists<EvalPool>(a, b);
}

static int walkerr(const Token &loc)
{
    recorderr(ERR_JUSTLARGE, loc.line, loc.column);
    return -2;
}

int whentrue(int want, const Token &loc)
{
    if (checkindex < 0 || checkindex >= CHECKSIZE)
        return walkerr(loc);
    int s = checkindex;
    int sign = check[s].kind;
    int len = check[s].val;
    if (!increment(&checkindex, CHECKSIZE))
        return walkerr(loc);
    int head = len >= 2 ? check[checkindex].kind : 0;
    int n = check[checkindex].val;
    int T = (sign == POSITIVE && want == 1) || (sign == NEGATIVE && want == 0);

    if (head == ATOMSY || head == EQUALSY || head == FORSY) {
        int b;
        if (insertdep(&b) == -1) {
            recorderr(ERR_BASICS, loc.line, loc.column);
            return -2;
        }
        int e = neweval(loc);
        if (e == -1)
            return -2;
        if (T)
            addtoset(&evals[e].trueset, b);
        else
            addtoset(&evals[e].falseset, b);
        return e;
    }
    if (head == CONJSY) {
        int acc = -1;
        evalset accbits = 0; // those acc's members constrain, or more
        if (T) {
            acc = neweval(loc);
            if (acc == -1)
                return -2;
        }
        if (!increment(&checkindex, CHECKSIZE))
            return walkerr(loc);
        for (int j = 0; j < n; j++) {
            int r = whentrue(T, loc);
            if (r == -2)
                return -2;
            if (T) {
                acc = matchlists(acc, r, loc, &accbits);
                if (acc == -2)
                    return -2;
            } else {
                acc = joinevals(acc, r);
            }
        }
        return acc;
    }
    // A body the store never produces: nothing is known of it, so it
    // constrains no assignment, whichever value is wanted.
    if (len > 1 && s + len <= CHECKSIZE)
        checkindex = s + len;
    int e = neweval(loc);
    return e == -1 ? -2 : e;
}

// While a check builds its evaluation lists (keybasics on, from an empty
// table of basic sentences) neither the check form nor the classes change,
// and each basic sentence carries the key of its body: insertdep compares
// entry by entry only the basic sentences whose key is the candidate's.
static bool keyed = false;
static unsigned basickey[MAXBASICS];
// The basic sentences of each slot of keys and lengths, in table order: the
// first of a slot (plus one, 0 for none), its last, and each one's successor
// (-1 ends a slot).  Two bodies eqsnt finds equal share a slot.
constexpr int KEYSLOTS = 64;
static int slotfirst[KEYSLOTS];
static int slotlast[KEYSLOTS];
static int slotnext[MAXBASICS];

static int keyslot(unsigned key, int len)
{
    return static_cast<int>((key ^ static_cast<unsigned>(len) * 0x9e3779b9u) * 0x85ebca6bu >> 26) &
           (KEYSLOTS - 1);
}

void keybasics(bool on)
{
    keyed = on && basnbr == -1;
    if (keyed)
        memset(slotfirst, 0, sizeof slotfirst);
}

// The entry kinds whose numbers eqsnt compares as they are.
constexpr std::uint64_t PLAINVALS = std::uint64_t(1) << ATOMSY | std::uint64_t(1) << IDENT |
                                    std::uint64_t(1) << BOUND | std::uint64_t(1) << CONJSY |
                                    std::uint64_t(1) << FORSY | std::uint64_t(1) << POSITIVE |
                                    std::uint64_t(1) << NEGATIVE;

static int slotok(int c);

// A key of the first KEYENTRIES entries of the body of n entries (sign entry
// included) whose head is at a: two bodies that eqsnt finds equal have the
// same key.
constexpr int KEYENTRIES = 4;
static unsigned bodykey(int a, int n)
{
    if (n <= 1 || a < 0 || a + n - 1 > CHECKSIZE)
        return 0;
    int top = n - 2 < KEYENTRIES - 1 ? n - 2 : KEYENTRIES - 1;
    unsigned h = 0;
    for (int j = 0; j <= top; j++) {
        const CheckEntry &p = check[a + j];
        unsigned v = 0;
        if (p.kind >= 0 && p.kind < 64 && (PLAINVALS >> p.kind & 1))
            v = p.val;
        else if (p.kind == CONSTANT && slotok(p.val))
            v = eqclass[p.val];
        h = h * 31 + (static_cast<unsigned>(p.kind) << 24 ^ v);
    }
    return h;
}

int insertdep(int *out)
{
    if (checkindex < 1 || checkindex >= CHECKSIZE)
        return -1;
    int len = check[checkindex - 1].val;
    unsigned key = 0;
    int slot = 0;
    int found = -1;
    if (keyed) {
        key = bodykey(checkindex, len);
        slot = keyslot(key, len);
        for (int j = slotfirst[slot] - 1; j >= 0 && found < 0; j = slotnext[j])
            if (basics[j].len == len && basickey[j] == key &&
                eqsnt(basics[j].start, checkindex, len))
                found = j;
    } else {
        for (int j = 0; j <= basnbr && j < MAXBASICS && found < 0; j++)
            if (basics[j].len == len && eqsnt(basics[j].start, checkindex, len))
                found = j;
    }
    if (found < 0) {
        if (basnbr >= MAXBASICS - 1)
            return -1;
        found = ++basnbr;
        basics[found].len = len;
        basics[found].start = checkindex;
        if (keyed) {
            basickey[found] = key;
            slotnext[found] = -1;
            if (slotfirst[slot] == 0)
                slotfirst[slot] = found + 1;
            else
                slotnext[slotlast[slot]] = found;
            slotlast[slot] = found;
        }
    }
    checkindex = checkindex - 1 + len;
    *out = found;
    return 1;
}

// The entry-by-entry comparison of eqsnt; without classes, constants are
// taken to be equal (a test that some classes could make the bodies equal).
static int cmpsnt(int a, int b, int n, bool classes)
{
    if (n <= 1)
        return 1;
    if (a < 0 || b < 0 || a + n - 1 > CHECKSIZE || b + n - 1 > CHECKSIZE)
        return 0;
    for (int j = 0; j <= n - 2; j++) {
        const CheckEntry &p = check[a + j];
        const CheckEntry &q = check[b + j];
        if (p.kind != q.kind)
            return 0;
        switch (p.kind) {
        case ATOMSY:
        case IDENT:
        case BOUND:
        case CONJSY:
        case FORSY:
        case POSITIVE:
        case NEGATIVE:
            if (p.val != q.val)
                return 0;
            break;
        case CONSTANT:
            if (classes && !sameclass(p.val, q.val))
                return 0;
            break;
        default: break;
        }
    }
    return 1;
}

int eqsnt(int a, int b, int n)
{
    return cmpsnt(a, b, n, true);
}

int maysnt(int a, int b, int n)
{
    return cmpsnt(a, b, n, false);
}

static int slotok(int c)
{
    return c >= 0 && c < EQSLOTS;
}

int sameclass(int a, int b)
{
    return slotok(a) && slotok(b) && eqclass[a] == eqclass[b] ? 1 : 0;
}

// The slots whose class is not their own since the last initeqclass: a check
// puts the classes back and merges them through these alone, with the same
// result as initeqclass and putequal.
static int dirty[EQSLOTS];
static int ndirty = 0;
static bool dirtyknown = false; // dirty holds every such slot

void initeqclass()
{
    memcpy(eqclass, ownclasses.label, sizeof eqclass);
    ndirty = 0;
    dirtyknown = true;
}

void resetclasses()
{
    if (!dirtyknown) {
        initeqclass();
        return;
    }
    for (int i = 0; i < ndirty; i++)
        eqclass[dirty[i]] = dirty[i];
    ndirty = 0;
}

// putequal(a, b) through the record of dirty slots: the members of the class
// of a are its label and dirty slots.
void mergeclasses(int a, int b)
{
    if (!dirtyknown) {
        putequal(a, b);
        return;
    }
    if (!slotok(a) || !slotok(b))
        return;
    int ca = eqclass[a];
    int cb = eqclass[b];
    if (ca == cb)
        return;
    for (int i = 0; i < ndirty; i++)
        if (eqclass[dirty[i]] == ca)
            eqclass[dirty[i]] = cb;
    if (eqclass[ca] == ca) {
        eqclass[ca] = cb;
        dirty[ndirty++] = ca;
    }
}

// A constant outside the table cannot be merged; leaving it apart only
// withholds an equality, so no refutation rests on it.
void putequal(int a, int b)
{
    dirtyknown = false; // classes merged without the record
    if (!slotok(a) || !slotok(b))
        return;
    int ca = eqclass[a];
    int cb = eqclass[b];
    for (int j = 0; j < EQSLOTS; j++)
        if (eqclass[j] == ca)
            eqclass[j] = cb;
}

void resetevals()
{
    memset(evals, 0, sizeof evals);
    memset(nexteval, 0, sizeof nexteval);
    freeevals = -1;
    memset(eqclass, 0, sizeof eqclass);
    evalhigh = MAXEVALS;
    keyed = false;
    memset(basickey, 0, sizeof basickey);
    memset(slotfirst, 0, sizeof slotfirst);
    memset(slotlast, 0, sizeof slotlast);
    memset(slotnext, 0, sizeof slotnext);
    memset(dirty, 0, sizeof dirty);
    ndirty = 0;
    dirtyknown = false;
}

} // namespace quor
