// The inference check: a justification is accepted when the cited
// sentences together with the negated statement have no evaluation that
// survives the first-order tests.
#include "checker.h"
#include "caches.h"
#include "internal.h"

#include "../analyzer/analyzer.h"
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
evalset eqheads = 0;
evalset forheads = 0;
evalset mates[MAXBASICS];
evalset withmates = 0; // the basic sentences with a mate
bool matesfound = false;

evalset eqheadset()
{
    return eqheads;
}

int topbasic()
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

// From this many basic sentences the pairs that may be mates are found in
// the instance machinery's table of them by what secondmay compares (read
// once per check) rather than pair by pair.
constexpr int MATESTABLE = 12;

static void findmates()
{
    matesfound = true;
    withmates = 0;
    int top = topbasic();
    if (top >= MATESTABLE) {
        for (int k = 0; k <= top; k++) {
            int s = basics[k].start;
            mates[k] = 0;
            for (evalset m = secondmates(s, basics[k].len) & ((evalset(1) << k) - 1); m != 0; m &= m - 1)
                if (maysnt(s, basics[lowbit(m)].start, basics[k].len))
                    mates[k] |= m & (~m + 1);
            if (mates[k] != 0)
                withmates |= evalset(1) << k;
        }
        return;
    }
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

int lowbit(evalset m)
{
    return __builtin_ctz(m);
}

// The classes of an evaluation follow from the equalities it makes true:
// they are made when a test reads them (makeclasses), and not again while
// those equalities stay the same.  classesmade: the classes are those of
// the true equalities classeqt; wanteqt: the true equalities of the
// evaluation being refuted.
static bool classesmade = false;
static evalset classeqt = 0;
evalset wanteqt = 0;

void makeclasses()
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

// The basic sentences of the check, as a set.
evalset allbasics()
{
    int top = topbasic();
    return top >= 31 ? ~evalset(0) : (evalset(1) << (top + 1)) - 1;
}

// The marks of evaluation tm, fm given to the tests: the first evaluation of
// a walk writes every mark; the later ones are written where they differ
// when they are read (writemarks).
void givemarks(evalset tm, evalset fm, evalset all)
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

// Tries to close evaluation e: a false equality inside one class, two
// complementary basic sentences equal modulo the classes, or a false
// instance of a true universal basic sentence.  The basic sentences are
// taken in table order, and only those e assigns can close it.
// The tests of refute on an evaluation with the marks tm and fm, the
// classes made.
int closes(evalset tm, evalset fm, const Token &loc)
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

static void casemarks(int e, evalset all, evalset *tm, evalset *fm)
{
    *fm = evals[e].falseset & all;
    *tm = evals[e].trueset & ~evals[e].falseset & all;
}

// The case to explain instead of open, the one chosen, when that one has
// universal sentences and the search finds no model of it: an evaluation
// from first (the first one open) on that a model of the check's
// sentences gives, refuted again so that the tables are as for it; open,
// with *unreal, when no model is found or none leads to another.
static int realcase(int first, int open, evalset all, const Token &loc, int sentences,
                    bool *unreal)
{
    *unreal = false;
    evalset tm, fm;
    casemarks(open, all, &tm, &fm);
    if (((tm | fm) & forheads) == 0 || casemodel(tm, fm))
        return open;
    *unreal = true;
    evalset t, f;
    if (!formmodel(sentences, &t, &f))
        return open;
    for (int e = first; e >= 0 && e < MAXEVALS; e = nexteval[e]) {
        casemarks(e, all, &tm, &fm);
        if ((tm & ~t) != 0 || (fm & ~f) != 0)
            continue;
        if (e == open) {
            *unreal = false;
            return open;
        }
        // no refutation closes a case a model gives
        probing = true;
        probefailed = false;
        marksgiven = false;
        bool closed = refute(e, all, loc) != 0 || probefailed;
        if (closed) {
            marksgiven = false;
            probefailed = false;
            refute(open, all, loc);
        }
        probing = false;
        probefailed = false;
        if (!closed) {
            *unreal = false;
            return e;
        }
        break;
    }
    return open;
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
    int first = open;
    if (open >= 0 && explaining && doubtfulcase(open))
        open = truercase(open, all, loc);
    bool unreal = false;
    if (open >= 0 && explaining)
        open = realcase(first, open, all, loc, p + 1, &unreal);
    makeclasses();
    writemarks();
    marksgiven = false;
    if (open >= 0) {
        int before = recorded();
        recorderr(ERR_NOTACCEPTED, loc.line, 999);
        if (explaining && recorded() > before) {
            explaincase(open, p, recorded());
            if (unreal)
                appendnote(recorded(), "no model was found in which this case holds with its "
                                       "universal sentences read in full: instances of them that "
                                       "the justification does not mention may rule it out");
        }
    }
}

void resetchecker()
{
    eqheads = 0;
    forheads = 0;
    memset(mates, 0, sizeof mates);
    withmates = 0;
    matesfound = false;
    classesmade = false;
    classeqt = 0;
    wanteqt = 0;
    resetcaches();
    resetform();
    resetevals();
    resetinsts();
    resetbounds();
}

} // namespace quor
