// The inference check: a justification is accepted when the cited
// sentences together with the negated statement have no evaluation that
// survives the first-order tests.
#include "checker.h"
#include "caches.h"
#include "internal.h"

#include "../analyzer/analyzer.h"
#include <cstdint>
#include <cstring>

namespace quor {

static int sntok(int k)
{
    return k >= 1 && k <= MAXSNTS;
}

// The basic sentences of the check by their heads, and for each basic
// sentence k the earlier ones F < k that it can complement: same signed
// length and equal entry by entry with every class test taken to succeed.
// The check form and the basic sentences stay as they are while the
// evaluations are refuted, so these are found once per check; what depends
// on the evaluation (the marks and the classes) is tested in refute.
static evalset eqheads = 0;
static evalset forheads = 0;
static evalset mates[MAXBASICS];
static evalset withmates = 0; // the basic sentences with a mate
static bool matesfound = false;

evalset eqheadset()
{
    return eqheads;
}

static int topbasic()
{
    return basnbr < MAXBASICS ? basnbr : MAXBASICS - 1;
}

static void findheads()
{
    eqheads = 0;
    forheads = 0;
    int top = topbasic();
    for (int k = 0; k <= top; k++) {
        int s = basics[k].start;
        if (check[s].kind == EQUALSY)
            eqheads |= evalset(1) << k;
        if (check[s].kind == FORSY)
            forheads |= evalset(1) << k;
    }
}

static void findmates()
{
    matesfound = true;
    withmates = 0;
    int top = topbasic();
    for (int k = 0; k <= top; k++) {
        int s = basics[k].start;
        mates[k] = 0;
        for (int F = 0; F < k; F++)
            if (basics[F].len == basics[k].len &&
                secondmay(s, basics[F].start, basics[k].len, false) &&
                maysnt(s, basics[F].start, basics[k].len))
                mates[k] |= evalset(1) << F;
        if (mates[k] != 0)
            withmates |= evalset(1) << k;
    }
}

static int lowbit(evalset m)
{
    return __builtin_ctz(m);
}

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
static bool refuting = false; // the check keeps them
static evalset readset = 0;
// The entry the last evaluation met or wrote (-1 for none), and how often its
// searches were met since.  From the second time running, each meeting of
// the same searches starts from the same last one, so the same searches are
// owed in the same order and will be put back in the same order: a third
// meeting leaves the tables as the second did.  From the third time running
// the entry is only looked at.
static int lastrefute = -1;
static int lastmet = 0;

static int refuteslot(evalset tm, evalset fm)
{
    std::uint64_t h = (std::uint64_t(tm) << 32 | fm) * 0x9e3779b97f4a7c15ull;
    return static_cast<int>(h >> 57) & (REFUTESLOTS - 1);
}

// Starts keeping refutations for a check whose first evaluation is G.
static void keeprefutes(int G)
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

// Tries to close evaluation e: a false equality inside one class, two
// complementary basic sentences equal modulo the classes, or a false
// instance of a true universal basic sentence.  The basic sentences are
// taken in table order, and only those e assigns can close it.
static int closes(evalset tm, evalset fm, const Token &loc);

// The classes of an evaluation follow from the equalities it makes true:
// they are made when a test reads them (makeclasses), and not again while
// those equalities stay the same.  classesmade: the classes are those of
// the true equalities classeqt; wanteqt: the true equalities of the
// evaluation being refuted.
static bool classesmade = false;
static evalset classeqt = 0;
static evalset wanteqt = 0;

static void makeclasses()
{
    if (classesmade && classeqt == wanteqt)
        return;
    resetclasses();
    for (evalset m = wanteqt; m != 0; m &= m - 1) {
        int s = basics[lowbit(m)].start;
        mergeclasses(check[s + 1].val, check[s + 2].val);
    }
    classeqt = wanteqt;
    classesmade = true;
}

// What closing an evaluation by entry r does to the tables: its searches met.
static void meetrefute(const RefuteEntry &r)
{
    for (int c = 0; c < r.ncalls; c++)
        meetsearch(r.calls[c]);
}

// The basic sentences of the check, as a set.
static evalset allbasics()
{
    int top = topbasic();
    return top >= 31 ? ~evalset(0) : (evalset(1) << (top + 1)) - 1;
}

// The marks of evaluation tm, fm given to the tests: the first evaluation of
// a walk writes every mark; the later ones are written where they differ
// when they are read (writemarks).
static void givemarks(evalset tm, evalset fm, evalset all)
{
    if (!marksgiven) {
        for (evalset m = all; m != 0; m &= m - 1) {
            int k = lowbit(m);
            basics[k].mark = (fm >> k) & 1 ? MARKFALSE : (tm >> k) & 1 ? MARKTRUE : MARKNONE;
        }
        markedt = tm;
        markedf = fm;
    }
    givent = tm;
    givenf = fm;
    marksgiven = true;
}

static int refute(int e, evalset all, const Token &loc)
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
static int skipclosed(int e, evalset all)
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

// The tests of refute on an evaluation with the marks tm and fm, the
// classes made.
static int closes(evalset tm, evalset fm, const Token &loc)
{
    makeclasses();
    // with the mates found, only a false equality, a sentence with mates or a
    // true universal sentence can close e
    evalset tried = fm | tm;
    if (matesfound)
        tried &= (fm & eqheads) | withmates | (tm & forheads);
    for (evalset m = tried; m != 0; m &= m - 1) {
        int k = lowbit(m);
        evalset bit = evalset(1) << k;
        int s = basics[k].start;
        int len = basics[k].len;
        bool isfalse = (fm & bit) != 0;
        if (isfalse && (eqheads & bit) && sameclass(check[s + 1].val, check[s + 2].val))
            return 1;
        if (matesfound) {
            for (evalset c = mates[k] & (isfalse ? tm : fm); c != 0; c &= c - 1)
                if (eqsnt(s, basics[lowbit(c)].start, len))
                    return 1;
        } else {
            for (int F = 0; F < k; F++) {
                int m = basics[F].mark;
                if (m != MARKNONE && m != basics[k].mark && basics[F].len == len &&
                    eqsnt(s, basics[F].start, len))
                    return 1;
            }
        }
        if (!isfalse && (forheads & bit) && gencontra(s, loc))
            return 1;
    }
    return 0;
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
constexpr int FASTMIN = 8;      // the evaluations from which a check is decided so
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

static bool fastbounds();

// Whether the walk of the evaluations from G may be decided so.
static bool fastsafe(int G)
{
    int n = 0;
    for (int e = G; e >= 0 && e < MAXEVALS && n < FASTMIN; e = nexteval[e])
        ++n;
    return n >= FASTMIN && fastbounds();
}

// Whether no search of the check can run out of the instance pool.
static bool fastbounds()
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
static int fastwalk(int G, evalset all, const Token &loc)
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

static bool productclosed(const Product &p, evalset all, const Token &loc)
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

static void judge(const Token &loc);

constexpr int PROBES = 64; // evaluations looked at past the first one open

// Another evaluation to explain instead of e, the first one the refutation
// left open, whose case has a universal sentence false, which the checker
// never takes apart, so that the case may be no model at all: the first
// open evaluation after e whose case has none, within PROBES of them, or
// else the first with the fewest (e when none has fewer than e).  The
// refutation of those goes on as judge's walk would, with nothing recorded
// (nor when e is refuted again, where none is found): the tables are as
// refute left them for the one returned.
static int truercase(int e, evalset all, const Token &loc)
{
    probing = true;
    probefailed = false;
    int found = -1;
    int best = e, fewest = doubtfulcase(e);
    int left = PROBES;
    for (int f = nexteval[e]; f >= 0 && f < MAXEVALS && left > 0 && !probefailed;
         f = nexteval[f], left--) {
        if (lastmet >= 2)
            f = skipclosed(f, all);
        if (f < 0 || f >= MAXEVALS)
            break;
        if (!refute(f, all, loc) && !probefailed) {
            int n = doubtfulcase(f);
            if (n == 0) {
                found = f;
                break;
            }
            if (n < fewest) {
                best = f;
                fewest = n;
            }
        }
    }
    if (found < 0) {
        // refuted again, the one chosen leaves the tables as they were
        // when it was found open; should it close now, e is taken
        marksgiven = false;
        probefailed = false;
        found = refute(best, all, loc) ? e : best;
        if (found != best) {
            marksgiven = false;
            refute(e, all, loc);
        }
    }
    probing = false;
    probefailed = false;
    return found;
}

void checkinfer(Token loc)
{
    checkconsts(true);
    judge(loc);
    checkconsts(false);
}

static void judge(const Token &loc)
{
    checkindex = 0;
    int p = 0;
    for (int i = 1; i <= MAXREFS && labels[i] != -1; i++) {
        if (labels[i] == 0)
            return;
        if (!sntok(labels[i]))
            continue; // names no stored sentence: nothing is assumed from it
        bigindex = sntarray[labels[i]];
        if (!appendsnt(loc))
            return;
        ++p;
    }
    if (!sntok(labels[0])) {
        recorderr(ERR_NOTACCEPTED, loc.line, 999); // nothing to compare with: not accepted
        return;
    }
    int c = checkindex;
    bigindex = sntarray[labels[0]];
    if (!appendsnt(loc))
        return;
    check[c].kind = check[c].kind == NEGATIVE ? POSITIVE : NEGATIVE;

    resetclasses(); // initeqclass, through the slots changed since
    relinkevals();  // initnexteval, through the records taken since
    freeevals = 0;
    checkindex = 0;
    basnbr = -1;

    int G = neweval(loc);
    if (G == -1)
        return;
    keybasics(true);   // the table of basic sentences is empty
    evalset gbits = 0; // the basic sentences G's members constrain, or more
    // with the caches on, the product is kept as its factors while it may
    // be (evals.cpp) and made only when the walk needs its members
    static Product prod;
    bool factored = checkercaches;
    if (factored)
        startproduct(prod, G);
    for (int j = 0; j <= p && G != -2; j++) {
        int cut = factored ? reserveevals(prod) : MAXEVALS;
        if (cut == -1) {
            G = makeproduct(prod, loc);
            factored = false;
        }
        int D = whentrue(1, loc);
        if (factored)
            backreserve(cut);
        int done = D == -2 ? -2 : factored ? multiply(prod, D, loc, &gbits) : 0;
        if (done == 0 && factored) {
            G = makeproduct(prod, loc);
            factored = false;
        }
        if (done == -2)
            G = -2;
        else if (done == 0 && G != -2)
            G = matchlists(G, D, loc, &gbits);
    }
    keybasics(false);
    if (G == -2)
        return;
    findheads();
    marksgiven = false;
    classesmade = false;
    wanteqt = 0;
    if (factored) {
        // decided over the factors when no case is left open; else the
        // literal product is walked, as below, for the first one open
        if (prod.count >= FASTMIN && fastbounds()) {
            findmates();
            keepsearches(true);
            if (productclosed(prod, allbasics(), loc)) {
                makeclasses();
                writemarks();
                marksgiven = false;
                return;
            }
            marksgiven = false;
            classesmade = false;
            wanteqt = 0;
        }
        G = makeproduct(prod, loc);
        if (G == -2)
            return;
    }
    // with one evaluation, finding the mates would cost as much as the walk
    // (the mates are no cache: the walk of many evaluations reads them, not
    // the marks, which only the first evaluation writes whole)
    bool many = G >= 0 && G < MAXEVALS && nexteval[G] != -1;
    if (many) {
        findmates();
        // with the caches off (caches.h), every evaluation is refuted anew
        if (checkercaches) {
            keepsearches(true);
            keeprefutes(G);
        } else {
            refuting = false;
        }
    } else {
        matesfound = false;
        refuting = false;
    }
    evalset all = allbasics();
    int open = -1; // the first evaluation not refuted
    if (many && checkercaches && fastsafe(G)) {
        // decided by what closes its cases: no search can run out of the
        // instance pool
        open = fastwalk(G, all, loc);
    } else {
        for (int e = G; e >= 0 && e < MAXEVALS; e = nexteval[e]) {
            if (lastmet >= 2)
                e = skipclosed(e, all);
            if (e < 0 || e >= MAXEVALS)
                break;
            if (!refute(e, all, loc)) {
                open = e;
                break;
            }
        }
    }
    if (open >= 0 && explaining && doubtfulcase(open))
        open = truercase(open, all, loc);
    makeclasses();
    writemarks();
    marksgiven = false;
    if (open >= 0) {
        int before = recorded();
        recorderr(ERR_NOTACCEPTED, loc.line, 999);
        if (explaining && recorded() > before)
            explaincase(open, p, recorded());
    }
}

void resetchecker()
{
    eqheads = 0;
    forheads = 0;
    memset(mates, 0, sizeof mates);
    withmates = 0;
    matesfound = false;
    memset(refuted, 0, sizeof refuted);
    refutegen = 0;
    refuting = false;
    readset = 0;
    lastrefute = -1;
    lastmet = 0;
    classesmade = false;
    classeqt = 0;
    wanteqt = 0;
    for (KeyCache &k : keycache)
        k.gen = 0;
    fastgen = 0;
    fastclock = 0;
    resetform();
    resetevals();
    resetinsts();
}

} // namespace quor
