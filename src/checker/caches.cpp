// The checker's caches within a check, all of which start only for a check
// of more than one evaluation and none with the switch off (caches.h): the
// kept refutations with the evaluations walked past (skipclosed), and the
// cases decided by what closes them (fastwalk).  Everything that can decide
// a check without the plain walk of checkinfer.cpp is here, beside the kept
// instance searches of insts.cpp.
#include "caches.h"
#include "internal.h"

#include "../analyzer/analyzer.h"
#include <cstdint>
#include <cstring>

namespace quor {

bool checkercaches = true;

// Refutations kept within a check.  Given the check form and the basic
// sentences, whether refute closes an evaluation, and what it does to the
// tables on the way, follow from the marks of the basic sentences in
// `readset` (the equalities, whose true ones make the classes, the basic
// sentences with mates and their mates, the universal ones and those their
// searches read) and from the kept searches, which its gencontra calls meet
// or make.  An evaluation closed with no search left unkept is written down
// by those marks with the kept searches its calls met, in order; a later
// evaluation with the same marks there is closed by meeting the same ones.
constexpr int REFUTESLOTS = 128; // a power of two
constexpr int REFUTEPROBES = 8;
constexpr int REFUTEMIN = 8; // the evaluations from which a check keeps them
struct RefuteEntry {
    int gen; // the check that wrote it, 0 for none
    evalset tm, fm;
    int ncalls;
    int calls[MAXBASICS];
};
static RefuteEntry refuted[REFUTESLOTS];
static int refutegen = 0;
bool refuting = false; // the check keeps them
static evalset readset = 0;
// The entry the last evaluation met or wrote (-1 for none), and how often its
// searches were met since.  From the second time running, each meeting of
// the same searches starts from the same last one, so the same searches are
// owed in the same order and will be put back in the same order: a third
// meeting leaves the tables as the second did.  From the third time running
// the entry is only looked at.
static int lastrefute = -1;
int lastmet = 0;

static int refuteslot(evalset tm, evalset fm)
{
    std::uint64_t h = (std::uint64_t(tm) << 32 | fm) * 0x9e3779b97f4a7c15ull;
    return static_cast<int>(h >> 57) & (REFUTESLOTS - 1);
}

// Starts keeping refutations for a check whose first evaluation is G.
void keeprefutes(int G)
{
    refuting = false;
    int n = 0;
    for (int e = G; e >= 0 && e < MAXEVALS && n < REFUTEMIN; e = nexteval[e])
        ++n;
    if (n < REFUTEMIN)
        return;
    ++refutegen;
    refuting = true;
    lastrefute = -1;
    readset = eqheads | forheads | withmates;
    int top = topbasic();
    for (int k = 0; k <= top; k++) {
        if ((withmates >> k) & 1)
            readset |= mates[k];
        if ((forheads >> k) & 1)
            readset |= searchreads(basics[k].start);
    }
}

// What closing an evaluation by entry r does to the tables: its searches met.
static void meetrefute(const RefuteEntry &r)
{
    for (int c = 0; c < r.ncalls; c++)
        meetsearch(r.calls[c]);
}

int refute(int e, evalset all, const Token &loc)
{
    evalset fm = evals[e].falseset & all;                     // marked '+'
    evalset tm = evals[e].trueset & ~evals[e].falseset & all; // marked '*'
    givemarks(tm, fm, all);
    wanteqt = tm & eqheads;
    if (!refuting)
        return closes(tm, fm, loc);
    evalset tk = tm & readset, fk = fm & readset;
    if (lastrefute >= 0 && refuted[lastrefute].tm == tk && refuted[lastrefute].fm == fk) {
        // judge walks past the third time running and after (skipclosed)
        meetrefute(refuted[lastrefute]);
        ++lastmet;
        return 1;
    }
    int slot = refuteslot(tk, fk);
    int free = -1;
    for (int i = 0; i < REFUTEPROBES; i++) {
        int at = (slot + i) & (REFUTESLOTS - 1);
        RefuteEntry &r = refuted[at];
        if (r.gen != refutegen) {
            free = at;
            break;
        }
        if (r.tm == tk && r.fm == fk) {
            meetrefute(r);
            lastrefute = at;
            lastmet = 1;
            return 1;
        }
    }
    int calls[MAXBASICS];
    tracesearches(calls, MAXBASICS);
    int closed = closes(tm, fm, loc);
    int ncalls = endtrace();
    lastrefute = -1;
    if (closed && ncalls >= 0 && free >= 0) {
        RefuteEntry &r = refuted[free];
        r.gen = refutegen;
        r.tm = tk;
        r.fm = fk;
        r.ncalls = ncalls;
        memcpy(r.calls, calls, sizeof(int) * ncalls);
        lastrefute = free;
        lastmet = 0;
    }
    return closed;
}

// The walk from evaluation e past those that the last entry closes once more,
// which leaves the tables as they are: what refute would do for them, the
// marks of the last one given.  The first evaluation it leaves to refute, or
// the end of the list.
int skipclosed(int e, evalset all)
{
    if (!refuting || lastrefute < 0)
        return e;
    const RefuteEntry &r = refuted[lastrefute];
    evalset tm = 0, fm = 0;
    int skipped = 0;
    for (; e >= 0 && e < MAXEVALS; e = nexteval[e], skipped++) {
        evalset f = evals[e].falseset & all;
        evalset t = evals[e].trueset & ~evals[e].falseset & all;
        if ((t & readset) != r.tm || (f & readset) != r.fm)
            break;
        tm = t;
        fm = f;
    }
    if (skipped > 0) {
        givent = tm;
        givenf = fm;
        wanteqt = tm & eqheads;
    }
    return e;
}

// ---- Cases decided by what closes them ----------------------------------------
// When no search of the check can run out of the instance pool (searchbound
// below MAXINSTS for every universal basic sentence), no evaluation records an
// error on the way, and only which evaluation is the first the tests leave
// open can be told.  Every test is then a condition on the marks under the
// classes, and each condition found closes every later evaluation that meets
// it: a false equality inside one class, a complementary pair, and for each
// search that found an instance the marks its record rests on
// (lastsupport) with its universal sentence true.  A search that found none
// finds none under fewer marks on what it reads, so its marks are kept too.
// The conditions are kept by the true equalities they were found under.
constexpr int KEYSLOTS = 8;     // sets of true equalities kept at once
constexpr int MAXCLOSERS = 128; // conditions kept for one of them
constexpr int MAXFAILS = 8;     // searches that found nothing, per sentence
struct Closer {
    evalset t, f; // the marks true and false it needs
};
struct KeyCache {
    int gen; // the fast check that made it, 0 for none
    int used;
    evalset key;      // the true equalities
    evalset eqclose;  // the equalities whose sides are in one class
    evalset hascomp;  // the basic sentences with a complementary one
    evalset comp[MAXBASICS];
    evalset searched; // the universal sentences whose searches closed one
    int n;
    Closer c[MAXCLOSERS];
    int nfails[MAXBASICS];
    Closer fails[MAXBASICS][MAXFAILS];
};
static KeyCache keycache[KEYSLOTS];
static double boundof[MAXBASICS]; // searchbound of each universal basic sentence
static int fastgen = 0;
static int fastclock = 0;

static KeyCache &cachefor(evalset key)
{
    KeyCache *slot = nullptr; // a free one, else the one used longest ago
    for (KeyCache &k : keycache) {
        if (k.gen != fastgen) {
            slot = &k;
            break;
        }
        if (k.key == key) {
            k.used = ++fastclock;
            return k;
        }
        if (slot == nullptr || k.used < slot->used)
            slot = &k;
    }
    KeyCache &k = *slot;
    k.gen = fastgen;
    k.used = ++fastclock;
    k.key = key;
    k.n = 0;
    k.searched = 0;
    memset(k.nfails, 0, sizeof k.nfails);
    wanteqt = key;
    makeclasses();
    k.eqclose = 0;
    for (evalset m = eqheads; m != 0; m &= m - 1) {
        int s = basics[lowbit(m)].start;
        if (sameclass(check[s + 1].val, check[s + 2].val))
            k.eqclose |= evalset(1) << lowbit(m);
    }
    k.hascomp = 0;
    memset(k.comp, 0, sizeof k.comp);
    for (evalset m = withmates; m != 0; m &= m - 1) {
        int a = lowbit(m);
        for (evalset c = mates[a]; c != 0; c &= c - 1) {
            int b = lowbit(c);
            if (eqsnt(basics[a].start, basics[b].start, basics[a].len)) {
                k.comp[a] |= evalset(1) << b;
                k.comp[b] |= evalset(1) << a;
                k.hascomp |= evalset(1) << a | evalset(1) << b;
            }
        }
    }
    return k;
}

// Whether the walk of the evaluations from G may be decided so.
bool fastsafe(int G)
{
    int n = 0;
    for (int e = G; e >= 0 && e < MAXEVALS && n < FASTMIN; e = nexteval[e])
        ++n;
    return n >= FASTMIN && fastbounds();
}

// Whether no search of the check can run out of the instance pool.
bool fastbounds()
{
    boundshapes();
    for (evalset m = forheads; m != 0; m &= m - 1) {
        int k = lowbit(m);
        boundof[k] = searchbound(basics[k].start);
        if (boundof[k] + 1 >= MAXINSTS)
            return false;
    }
    return true;
}

static bool covered(const Closer &c, evalset tm, evalset fm)
{
    return (c.t & ~tm) == 0 && (c.f & ~fm) == 0;
}

// Tries the searches of the universal sentences tm makes true: those that
// closed an evaluation before, then the others, the smallest bound first
// (the sentences that never close a case are mostly the larger searches);
// the condition found in *c.
static bool searchcase(KeyCache &kc, evalset tm, evalset fm, evalset all, const Token &loc,
                       Closer *c)
{
    evalset cand = tm & forheads;
    for (int round = 0; round < 2; round++) {
        evalset left = cand & (round == 0 ? kc.searched : ~kc.searched);
        while (left != 0) {
            int k = lowbit(left);
            if (round == 1)
                for (evalset o = left & (left - 1); o != 0; o &= o - 1)
                    if (boundof[lowbit(o)] < boundof[k])
                        k = lowbit(o);
            left &= ~(evalset(1) << k);
            int s = basics[k].start;
            bool known = false;
            for (int i = 0; i < kc.nfails[k] && !known; i++) {
                evalset r = searchreads(s); // read once per check, when needed
                known = covered(Closer{tm & r, fm & r}, kc.fails[k][i].t, kc.fails[k][i].f);
            }
            if (known)
                continue;
            givemarks(tm, fm, all);
            wanteqt = kc.key;
            makeclasses();
            if (gencontra(s, loc)) {
                evalset wt = tm, wf = fm; // this evaluation's marks, if nothing less
                kc.searched |= evalset(1) << k;
                if (lastsupport(&wt, &wf) && kc.n < MAXCLOSERS)
                    kc.c[kc.n++] = {wt | evalset(1) << k, wf};
                *c = {wt | evalset(1) << k, wf};
                return true;
            }
            evalset r = searchreads(s);
            Closer f = {tm & r, fm & r};
            if (kc.nfails[k] < MAXFAILS)
                kc.fails[k][kc.nfails[k]++] = f;
            else
                kc.fails[k][MAXFAILS - 1] = f;
        }
    }
    return false;
}

// The first evaluation from G that no test closes, -1 when every one is.
int fastwalk(int G, evalset all, const Token &loc)
{
    ++fastgen;
    keepsearches(false);
    refuting = false;
    lastrefute = -1;
    supportsearches(true);
    KeyCache *kc = nullptr;
    const Closer none = {~evalset(0), ~evalset(0)};
    Closer last = none; // the condition that closed the evaluation before
    for (int e = G; e >= 0 && e < MAXEVALS; e = nexteval[e]) {
        evalset fm = evals[e].falseset & all;
        evalset tm = evals[e].trueset & ~evals[e].falseset & all;
        if (kc == nullptr || (tm & eqheads) != kc->key) {
            kc = &cachefor(tm & eqheads);
            last = none;
        } else if (covered(last, tm, fm)) {
            continue;
        }
        if ((fm & kc->eqclose) != 0) {
            last = {0, fm & kc->eqclose & (~(fm & kc->eqclose) + 1)};
            continue;
        }
        bool closed = false;
        for (evalset m = tm & kc->hascomp; m != 0 && !closed; m &= m - 1) {
            evalset both = kc->comp[lowbit(m)] & fm;
            if (both != 0) {
                closed = true;
                last = {m & (~m + 1), both & (~both + 1)};
            }
        }
        for (int i = 0; i < kc->n && !closed; i++)
            if (covered(kc->c[i], tm, fm)) {
                closed = true;
                last = kc->c[i];
                if (i > 0) { // the last one met first next time
                    kc->c[i] = kc->c[i - 1];
                    kc->c[i - 1] = last;
                }
            }
        if (closed || searchcase(*kc, tm, fm, all, loc, &last))
            continue;
        givemarks(tm, fm, all);
        wanteqt = kc->key;
        supportsearches(false);
        return e;
    }
    supportsearches(false);
    return -1;
}

// Whether the tests close the evaluation tm, fm, or every one that gives
// those marks and more, by what the cache knows.
static bool knownclosed(KeyCache &kc, evalset tm, evalset fm)
{
    if ((fm & kc.eqclose) != 0)
        return true;
    for (evalset m = tm & kc.hascomp; m != 0; m &= m - 1)
        if ((kc.comp[lowbit(m)] & fm) != 0)
            return true;
    for (int i = 0; i < kc.n; i++)
        if (covered(kc.c[i], tm, fm)) {
            if (i > 0) { // the last one met first next time
                Closer c = kc.c[i];
                kc.c[i] = kc.c[i - 1];
                kc.c[i - 1] = c;
            }
            return true;
        }
    return false;
}

// The walk of fastwalk over a product kept as its factors, without its
// members: the choices of the factors' members are taken one factor after
// another, and once the factors left constrain no equality (the true
// equalities, and so the classes, are known), a choice that what closes an
// evaluation already closes closes every evaluation under it.  Whether
// every evaluation is closed; which one is the first left open is no
// question here (the literal walk answers it).
struct ProductWalk {
    const Product *p;
    int order[MAXBASICS]; // the factors, those with equalities first
    int known;            // the depth from which the equalities are known
    evalset all;
    const Token *loc;
};

static bool walkproduct(ProductWalk &w, int d, evalset t, evalset f)
{
    if (d >= w.known) {
        evalset fm = f & w.all;
        evalset tm = t & ~f & w.all;
        KeyCache &kc = cachefor(tm & eqheads);
        if (knownclosed(kc, tm, fm))
            return true;
        if (d == w.p->nfactors) {
            Closer c;
            return searchcase(kc, tm, fm, w.all, *w.loc, &c);
        }
    }
    for (int e = w.p->factor[w.order[d]]; e >= 0 && e < MAXEVALS; e = nexteval[e])
        if (!walkproduct(w, d + 1, t | evals[e].trueset, f | evals[e].falseset))
            return false;
    return true;
}

bool productclosed(const Product &p, evalset all, const Token &loc)
{
    ++fastgen;
    keepsearches(false);
    refuting = false;
    lastrefute = -1;
    supportsearches(true);
    ProductWalk w;
    w.p = &p;
    w.all = all;
    w.loc = &loc;
    int n = 0;
    for (int k = 0; k < p.nfactors; k++)
        if ((p.bits[k] & eqheads) != 0)
            w.order[n++] = k;
    w.known = n;
    for (int k = 0; k < p.nfactors; k++)
        if ((p.bits[k] & eqheads) == 0)
            w.order[n++] = k;
    bool closed = walkproduct(w, 0, p.t0, p.f0);
    supportsearches(false);
    return closed;
}

void resetcaches()
{
    memset(refuted, 0, sizeof refuted);
    refutegen = 0;
    refuting = false;
    readset = 0;
    lastrefute = -1;
    lastmet = 0;
    for (KeyCache &k : keycache)
        k.gen = 0;
    fastgen = 0;
    fastclock = 0;
}

} // namespace quor
