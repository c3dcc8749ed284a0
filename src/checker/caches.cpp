// The checker's caches within a check, all of which start only for a check
// of more than one evaluation and none with the switch off (caches.h): the
// kept instance searches and their putting back, the kept refutations with
// the evaluations walked past (skipclosed), and the cases decided by what
// closes them (fastwalk).  Everything that can decide a check without the
// plain walk of checkinfer.cpp, or a search without running it in the
// instance pool (insts.cpp), is here.
#include "caches.h"
#include "internal.h"

#include "../analyzer/analyzer.h"
#include <cstdint>
#include <cstring>

namespace quor {

bool checkercaches = true;

// ---- Searches kept within a check ----------------------------------------------
// A gencontra call is a function of its sentence, of the marks of the basic
// sentences its patterns can match, and of the classes; within a check the
// classes follow from the equalities the evaluation makes true.  Its effect
// on the tables is fixed by the same things: the pool is linked afresh, each
// record is freed before use, and nothing else is read.  So a call that
// records no error is kept, with what it leaves behind (the records it took,
// their links and levels, the free list, instarray and bdtype), and a later
// call of the check with the same sentence, marks and true equalities puts
// the same back instead of searching again.
struct KeptSearch {
    int start;
    evalset truemarks; // of the basic sentences the patterns can match
    evalset falsemarks;
    evalset trueeqs; // the equalities marked true: the classes
    int found;
    int high;  // records 0..high-1 taken
    int free;  // freeinsts after the call
    int depth; // the levels kept of each record
    int at;    // its records in keptdata
    int id;    // its number among all searches kept in the run, from 1
};
constexpr int MAXKEPT = 256;
constexpr int KEPTROOM = 1 << 16;
static KeptSearch kept[MAXKEPT];
static int nkept = 0;
// The kept searches of each universal sentence of the check, by the index of
// its FORSY head, oldest first: the first of a check's kept searches
// (valid while keptgen is the check's) and the next of each.
static int firstkept[CHECKSIZE];
static int keptgen[CHECKSIZE];
static int lastkept[CHECKSIZE];
static int nextkept[MAXKEPT];
static int keptdata[KEPTROOM];
static int keptused = 0;
static int keptids = 0; // searches kept so far in the run

// By the index of a universal sentence's FORSY head: the basic sentences its
// patterns can match (a superset of every candidate set of its patterns).
static evalset readmask[CHECKSIZE];
static int readgen[CHECKSIZE];
static evalset eqmask = 0; // basic sentences that are equalities
static int eqmaskgen = 0;
static bool keeping = false; // the check refutes more than one evaluation

// The basic sentences by what readable compares of them, read once per check
// and table of basic sentences: by their length, head kind, and for an atom
// its arity and predicate, for a quantifier its type (only the basic
// sentences whose head and the entry after it are in the form).
constexpr int READSLOTS = 64; // a power of two, twice MAXBASICS
constexpr int READTABLE = 12; // with fewer basic sentences each pattern walks them all
struct ReadKey {
    int len, kind, val, next;
    evalset of;
};
static ReadKey readkeys[READSLOTS];
static int readkeysused[READSLOTS]; // the slots filled, to be emptied
static int nreadkeysused = 0;
static int readkeysgen = 0, readkeysbas = -2;

static ReadKey keyof(int len, int kind, int val, int next)
{
    bool byval = kind == ATOMSY || kind == FORSY;
    return {len, kind, byval ? val : 0, kind == ATOMSY ? next : 0, 0};
}

static int readslot(const ReadKey &k)
{
    unsigned h = static_cast<unsigned>(k.len) * 0x9e3779b1u ^ static_cast<unsigned>(k.kind) * 0x85ebca6bu ^
                 static_cast<unsigned>(k.val) * 0xc2b2ae35u ^ static_cast<unsigned>(k.next) * 0x27d4eb2fu;
    return static_cast<int>(h >> 26) & (READSLOTS - 1);
}

static bool samekey(const ReadKey &a, const ReadKey &b)
{
    return a.len == b.len && a.kind == b.kind && a.val == b.val && a.next == b.next;
}

static void readkeysmade()
{
    int gen = runningcheck();
    if (gen != 0 && readkeysgen == gen && readkeysbas == basnbr)
        return;
    for (int i = 0; i < nreadkeysused; i++)
        readkeys[readkeysused[i]].of = 0;
    nreadkeysused = 0;
    for (int k = 0; k <= basnbr && k < MAXBASICS; k++) {
        const BasicEntry &g = basics[k];
        if (g.start < 0 || g.start + 1 >= CHECKSIZE)
            continue;
        ReadKey key = keyof(g.len, check[g.start].kind, check[g.start].val, check[g.start + 1].val);
        for (int i = readslot(key);; i = (i + 1) & (READSLOTS - 1)) {
            ReadKey &slot = readkeys[i];
            if (slot.of == 0 || samekey(slot, key)) {
                if (slot.of == 0)
                    readkeysused[nreadkeysused++] = i;
                evalset of = slot.of | evalset(1) << k;
                slot = key;
                slot.of = of;
                break;
            }
        }
    }
    readkeysgen = gen;
    readkeysbas = basnbr;
}

// Adds to *r the basic sentences that the pattern whose sign entry is at pos,
// or a pattern inside it, can match: same signed length and head, and for an
// atom the same predicate and arity, for a quantifier the same type.
static void readable(int pos, evalset *r)
{
    if (pos < 0 || pos + 1 >= CHECKSIZE)
        return;
    int len = check[pos].val;
    if (len < 2 || pos + len > CHECKSIZE)
        return;
    int head = check[pos + 1].kind;
    int n = check[pos + 1].val;
    if ((head == ATOMSY || head == EQUALSY || head == FORSY) && basnbr < READTABLE) {
        for (int k = 0; k <= basnbr && k < MAXBASICS; k++) {
            const BasicEntry &g = basics[k];
            if (g.len != len || g.start < 0 || g.start + 1 >= CHECKSIZE ||
                check[g.start].kind != head)
                continue;
            if (head == ATOMSY &&
                (check[g.start].val != n || check[g.start + 1].val != check[pos + 2].val))
                continue;
            if (head == FORSY && check[g.start].val != n)
                continue;
            *r |= evalset(1) << k;
        }
    } else if (head == ATOMSY || head == EQUALSY || head == FORSY) {
        readkeysmade();
        int pred = head == ATOMSY && pos + 2 < CHECKSIZE ? check[pos + 2].val : 0;
        ReadKey key = keyof(len, head, n, pred);
        for (int i = readslot(key); readkeys[i].of != 0; i = (i + 1) & (READSLOTS - 1))
            if (samekey(readkeys[i], key)) {
                *r |= readkeys[i].of;
                break;
            }
    }
    if (head == FORSY) {
        readable(pos + 2, r);
    } else if (head == CONJSY) {
        int comp = pos + 2;
        for (int j = 0; j < n && comp < pos + len; j++) {
            readable(comp, r);
            comp += check[comp].val > 0 ? check[comp].val : len;
        }
    }
}

// A kept search's data: the links of its records, the levels of each
// record, whether instarray was cleared and then its levels, and the level
// types the call set.
static bool keep(int start, evalset tm, evalset fm, evalset eqs, int found, int depth)
{
    int insthigh = poolhigh();
    int need = insthigh * (depth + 2) + 2 + (depth + 1) + 2 * depth;
    if (nkept >= MAXKEPT || keptused + need > KEPTROOM)
        return false;
    int checkgen = runningcheck();
    if (keptgen[start] != checkgen) {
        keptgen[start] = checkgen;
        firstkept[start] = nkept;
    } else {
        nextkept[lastkept[start]] = nkept;
    }
    lastkept[start] = nkept;
    nextkept[nkept] = -1;
    KeptSearch &k = kept[nkept++];
    k = {start, tm, fm, eqs, found, insthigh, freeinsts, depth, keptused, ++keptids};
    int *d = keptdata + keptused;
    memcpy(d, nextinst, sizeof(int) * insthigh);
    d += insthigh;
    for (int i = 0; i < insthigh; i++) {
        for (int j = 0; j <= depth; j++)
            *d++ = insts[i].bind[j];
        levelsof[i] = k.id;
    }
    bool arraytouched = arraycleared();
    *d++ = arraytouched ? 1 : 0;
    if (arraytouched)
        for (int j = 0; j <= depth; j++)
            *d++ = instarray[j];
    int *count = d++;
    *count = 0;
    for (int j = 1; j <= depth; j++)
        if (leveltyped(j)) {
            *d++ = j;
            *d++ = bdtype[j];
            ++*count;
        }
    keptused = static_cast<int>(d - keptdata);
    return true;
}

// The kept searches whose putting back is owed, each once, and for each kept
// search the time of its last owing, 0 when not owed: a search put back
// between two gencontra calls is only read by the next call that searches
// and by what follows the check, so it is put back there.  Each putting back
// writes fixed data over a fixed part of the tables, and the pool is linked
// afresh before each, so the owed ones, written in the order of their last
// owing over the tables as the last search left them, leave what writing
// them one by one would have left: the levels each writes, the links and
// the free list of the last.
static int owed[MAXKEPT];
static int nowed = 0;
static unsigned owedat[MAXKEPT];
static unsigned owings = 0;

static void owe(int k)
{
    if (owedat[k] == 0)
        owed[nowed++] = k;
    owedat[k] = ++owings;
}

// The levels, instarray and level types of kept search k.
static const int *putlevels(const KeptSearch &k)
{
    const int *d = keptdata + k.at + k.high;
    for (int i = 0; i < k.high; i++, d += k.depth + 1) {
        if (levelsof[i] == k.id)
            continue;
        for (int j = 0; j <= k.depth; j++)
            insts[i].bind[j] = d[j];
        levelsof[i] = k.id;
    }
    if (*d++)
        for (int j = 0; j <= k.depth; j++)
            instarray[j] = *d++;
    for (int n = *d++; n > 0; n--, d += 2)
        bdtype[d[0]] = d[1];
    return d;
}

void settle()
{
    if (nowed == 0)
        return;
    for (int i = 1; i < nowed; i++)
        for (int j = i; j > 0 && owedat[owed[j - 1]] > owedat[owed[j]]; j--) {
            int t = owed[j];
            owed[j] = owed[j - 1];
            owed[j - 1] = t;
        }
    for (int i = 0; i < nowed; i++) {
        putlevels(kept[owed[i]]);
        owedat[owed[i]] = 0;
    }
    const KeptSearch &k = kept[owed[nowed - 1]];
    nowed = 0;
    owings = 0;
    putlinks(keptdata + k.at, k.high, k.free);
}

// The basic sentences whose marks a search from the FORSY head at start
// reads: those its patterns can match, and the equalities.
static evalset reads(int start)
{
    int checkgen = runningcheck();
    if (readgen[start] != checkgen) {
        readmask[start] = 0;
        readable(start + 1, &readmask[start]);
        readgen[start] = checkgen;
    }
    if (eqmaskgen != checkgen) {
        eqmask = 0;
        for (int k = 0; k <= basnbr && k < MAXBASICS; k++)
            if (basics[k].start >= 0 && basics[k].start < CHECKSIZE &&
                check[basics[k].start].kind == EQUALSY)
                eqmask |= evalset(1) << k;
        eqmaskgen = checkgen;
    }
    return readmask[start] | eqmask;
}

static evalset searchreads(int start)
{
    return runningcheck() != 0 && start >= 0 && start + 1 < CHECKSIZE ? reads(start) : ~evalset(0);
}

// While a trace is on, each gencontra call writes down the kept search it
// met or made; a call that leaves no kept search behind spoils the trace.
static int *tracebuf = nullptr;
static int tracecap = 0;
static int tracelen = 0;
static bool traceok = false;

static void tracesearches(int *buf, int cap)
{
    tracebuf = buf;
    tracecap = cap;
    tracelen = 0;
    traceok = true;
}

static int endtrace()
{
    tracebuf = nullptr;
    return traceok ? tracelen : -1;
}

static void traced(int k)
{
    if (tracebuf == nullptr)
        return;
    if (k < 0 || tracelen >= tracecap)
        traceok = false;
    else
        tracebuf[tracelen++] = k;
}

static void meetsearch(int k)
{
    if (k != inplace) {
        owe(k);
        inplace = k;
    }
    bdnbr = 1;
}

void keepsearches(bool on)
{
    keeping = on;
}

bool keepingsearches()
{
    return keeping;
}

void startkept()
{
    nkept = 0;
    keptused = 0;
    inplace = -1;
    keeping = false;
}

int meetkept(SearchKey *key)
{
    int start = key->start;
    evalset tm = 0, fm = 0, eqs = 0;
    int match = -1; // the kept search of this call, if any
    evalset read = reads(start);
    if (marksgiven) {
        tm = givent & read;
        fm = givenf & read;
    } else {
        for (evalset m = read; m != 0; m &= m - 1) {
            int k = __builtin_ctz(m);
            evalset bit = evalset(1) << k;
            if (basics[k].mark == MARKTRUE)
                tm |= bit;
            else if (basics[k].mark == MARKFALSE)
                fm |= bit;
        }
    }
    eqs = tm & eqmask;
    tm &= readmask[start];
    fm &= readmask[start];
    *key = {start, tm, fm, eqs};
    if (keptgen[start] == runningcheck())
        for (int i = firstkept[start]; i >= 0 && match < 0; i = nextkept[i])
            if (kept[i].truemarks == tm && kept[i].falsemarks == fm && kept[i].trueeqs == eqs)
                match = i;
    if (match < 0)
        return -1;
    traced(match);
    meetsearch(match);
    return kept[match].found;
}

void keptafter(const SearchKey &key, int found, int depth, bool whole)
{
    bool kepthere =
        whole && keep(key.start, key.truemarks, key.falsemarks, key.trueeqs, found, depth);
    if (kepthere)
        inplace = nkept - 1;
    traced(kepthere ? nkept - 1 : -1);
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
// search that found an instance each support of each of its records (the
// marks it rests on, lastsupports) with its universal sentence true.  A
// search that found none finds none under fewer marks on what it reads, and
// one whose supports are all kept finds under fewer marks nothing that they
// do not tell, so its marks are kept too: a later evaluation that they hold
// and that no condition closes skips that search.
// The conditions are kept by the true equalities they were found under.
constexpr int KEYSLOTS = 8;     // sets of true equalities kept at once
constexpr int MAXCLOSERS = 128; // conditions kept for one of them
constexpr int MAXTOLD = 8;      // searches whose finds are all kept, per sentence
struct Closer {
    evalset t, f; // the marks true and false it needs
};
// A search whose finds the kept conditions tell: the marks it had (of which
// what it reads counts), and whether it guessed the others (guesssearches).
struct Told {
    evalset t, f;
    bool guessed;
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
    int ntold[MAXBASICS];
    Told told[MAXBASICS][MAXTOLD];
};
static KeyCache keycache[KEYSLOTS];
static double boundof[MAXBASICS]; // searchbound of each universal basic sentence
static int fastgen = 0;
static int fastclock = 0;

// What eqsnt asks of the classes for each pair of mates, read once per walk
// (the check form stays as it is through one): the pairs of constants that
// must share a class, one that no classes make equal (a constant outside the
// table), or more pairs than kept (eqsnt is asked then).
constexpr int PAIRCONSTS = 2;
struct MatePair {
    int n; // the pairs of constants, -1 never equal, PAIRCONSTS + 1 ask eqsnt
    int p[PAIRCONSTS], q[PAIRCONSTS];
};
static MatePair matepair[MAXBASICS][MAXBASICS];
static int mategen = 0;

static void readmatepairs()
{
    for (evalset m = withmates; m != 0; m &= m - 1) {
        int a = lowbit(m);
        for (evalset c = mates[a]; c != 0; c &= c - 1) {
            int b = lowbit(c);
            MatePair &mp = matepair[a][b];
            mp.n = 0;
            int sa = basics[a].start, sb = basics[b].start, len = basics[a].len;
            for (int j = 0; j <= len - 2 && mp.n >= 0 && mp.n <= PAIRCONSTS; j++) {
                const CheckEntry &x = check[sa + j];
                const CheckEntry &y = check[sb + j];
                if (x.kind != CONSTANT || y.kind != CONSTANT)
                    continue; // the rest maysnt compared when it found them mates
                if (x.val == y.val) {
                    if (sameclass(x.val, x.val) == 0)
                        mp.n = -1;
                } else if (mp.n == PAIRCONSTS) {
                    mp.n = PAIRCONSTS + 1;
                } else {
                    mp.p[mp.n] = x.val;
                    mp.q[mp.n++] = y.val;
                }
            }
        }
    }
    mategen = fastgen;
}

// eqsnt of mates a, b under the classes made.
static bool samemates(int a, int b)
{
    const MatePair &mp = matepair[a][b];
    if (mp.n < 0)
        return false;
    if (mp.n > PAIRCONSTS)
        return eqsnt(basics[a].start, basics[b].start, basics[a].len) != 0;
    for (int i = 0; i < mp.n; i++)
        if (sameclass(mp.p[i], mp.q[i]) == 0)
            return false;
    return true;
}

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
    memset(k.ntold, 0, sizeof k.ntold);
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
    if (mategen != fastgen)
        readmatepairs();
    for (evalset m = withmates; m != 0; m &= m - 1) {
        int a = lowbit(m);
        for (evalset c = mates[a]; c != 0; c &= c - 1) {
            int b = lowbit(c);
            if (samemates(a, b)) {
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

// Whether a search of k under the marks tm, fm finds nothing that the kept
// conditions do not tell, by the search d.  A search that guessed took every
// unmarked sentence but the equalities with the mark each pattern asks for,
// so it met every candidate of a search whose marks contradict none of its
// own and whose false equalities are among its own; one that did not met
// those of a search with its marks or fewer.
static bool toldby(const Told &d, evalset tm, evalset fm)
{
    if (!d.guessed)
        return (tm & ~d.t) == 0 && (fm & ~d.f) == 0;
    return (tm & d.f) == 0 && (fm & d.t) == 0 && (fm & eqheads & ~d.f) == 0;
}

// The search of universal basic sentence k under the marks tm, fm and the
// classes of kc, guessing the unmarked sentences but the equalities or not,
// with what it tells kept: each support of each record found, with the
// sentence true, as a condition that closes (the first that the evaluation
// meets in *c); and when those are all there to keep (lastsupports), the
// marks it read (toldby).  1 when a condition found closes the evaluation;
// 0 when the search of k does not close it; -1 when this one cannot tell.
static int searchfor(KeyCache &kc, int k, evalset tm, evalset fm, bool guess, evalset all,
                     const Token &loc, Closer *c)
{
    int s = basics[k].start;
    givemarks(tm, fm, all);
    wanteqt = kc.key;
    makeclasses();
    int closed = 0;
    bool whole = true;
    guesssearches(guess ? all & ~(tm | fm) & ~eqheads : 0);
    bool found = gencontra(s, loc);
    guesssearches(0);
    if (found) {
        evalset bit = evalset(1) << k;
        Support sup[MAXCLOSERS];
        int ns = lastsupports(sup, MAXCLOSERS, &whole);
        kc.searched |= bit;
        closed = -1;
        for (int i = 0; i < ns; i++) {
            Closer n = {sup[i].t | bit, sup[i].f};
            if (closed < 0 && covered(n, tm, fm)) {
                closed = 1;
                *c = n;
            }
            bool known = false;
            for (int j = 0; j < kc.n && !known; j++)
                known = covered(kc.c[j], n.t, n.f);
            if (known)
                continue;
            if (kc.n < MAXCLOSERS)
                kc.c[kc.n++] = n;
            else
                whole = false;
        }
        if (ns == 0) { // the evaluation's marks, if nothing less
            whole = false;
            if (!guess) {
                closed = 1;
                *c = {tm | bit, fm};
            }
        }
    }
    if (whole) { // what it read of them is taken where it is asked
        Told d = {tm, fm, guess};
        if (kc.ntold[k] < MAXTOLD)
            kc.told[k][kc.ntold[k]++] = d;
        else
            kc.told[k][MAXTOLD - 1] = d;
        if (closed < 0)
            closed = 0;
    }
    return closed;
}

// Tries the searches of the universal sentences tm makes true: those that
// closed an evaluation before, then the others, the smallest bound first
// (the sentences that never close a case are mostly the larger searches);
// the condition found in *c.  A search is skipped where one kept tells
// what it would find.  Each search runs first guessing: every basic
// sentence that is no equality and that the evaluation leaves unmarked is
// taken with the mark each pattern asks for.  The classes are the same, and
// what it finds rests on its supports, so the cases of the other choices
// that meet one are closed by this one search.  The evaluation's own
// search, meeting fewer candidates, finds nothing that those supports do not
// tell when they are whole; only when they are not, and none is met, does
// that search run.
static bool searchcase(KeyCache &kc, evalset tm, evalset fm, evalset all, const Token &loc,
                       Closer *c)
{
    evalset cand = tm & forheads;
    bool unmarked = (all & ~(tm | fm) & ~eqheads) != 0;
    for (int round = 0; round < 2; round++) {
        evalset left = cand & (round == 0 ? kc.searched : ~kc.searched);
        while (left != 0) {
            int k = lowbit(left);
            if (round == 1)
                for (evalset o = left & (left - 1); o != 0; o &= o - 1)
                    if (boundof[lowbit(o)] < boundof[k])
                        k = lowbit(o);
            left &= ~(evalset(1) << k);
            bool known = false;
            evalset r = kc.ntold[k] > 0 ? searchreads(basics[k].start) : 0; // once per check
            for (int i = 0; i < kc.ntold[k] && !known; i++) {
                const Told &d = kc.told[k][i];
                known = toldby({d.t & r, d.f & r, d.guessed}, tm & r, fm & r);
            }
            if (known)
                continue;
            int got = searchfor(kc, k, tm, fm, unmarked, all, loc, c);
            if (got < 0 && unmarked)
                got = searchfor(kc, k, tm, fm, false, all, loc, c);
            if (got > 0)
                return true;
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

// The true equalities of kc that a false equality inside one class (q, b
// -1) or a complementary pair (q true, b false) rests on: the key less each
// equality without which the test still holds.  Merging more only joins
// classes, so under any true equalities that hold these the test holds too.
static evalset classesneeded(const KeyCache &kc, int q, int b)
{
    evalset need = kc.key;
    for (evalset m = kc.key; m != 0; m &= m - 1) {
        wanteqt = need & ~(m & (~m + 1));
        makeclasses();
        int s = basics[q].start;
        bool holds = b < 0 ? sameclass(check[s + 1].val, check[s + 2].val) != 0
                           : eqsnt(s, basics[b].start, basics[q].len) != 0;
        if (holds)
            need = wanteqt;
    }
    wanteqt = kc.key;
    makeclasses();
    return need;
}

// Whether the tests close the evaluation tm, fm, or every one that gives
// those marks and more, by what the cache knows; the condition in *c, and
// in *eqs the true equalities it rests on (every equality for a search's).
static bool knownclosed(KeyCache &kc, evalset tm, evalset fm, Closer *c, evalset *eqs)
{
    *eqs = eqheads;
    if ((fm & kc.eqclose) != 0) {
        *c = {0, fm & kc.eqclose & (~(fm & kc.eqclose) + 1)};
        *eqs = classesneeded(kc, lowbit(c->f), -1);
        return true;
    }
    for (evalset m = tm & kc.hascomp; m != 0; m &= m - 1) {
        evalset both = kc.comp[lowbit(m)] & fm;
        if (both != 0) {
            *c = {m & (~m + 1), both & (~both + 1)};
            *eqs = classesneeded(kc, lowbit(m), lowbit(both));
            return true;
        }
    }
    for (int i = 0; i < kc.n; i++)
        if (covered(kc.c[i], tm, fm)) {
            *c = kc.c[i];
            if (i > 0) { // the last one met first next time
                kc.c[i] = kc.c[i - 1];
                kc.c[i - 1] = *c;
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
// question here (the literal walk answers it).  The factors constrain basic
// sentences of their own, so when the conditions that closed every
// evaluation under one member of a factor read none of its sentences, they
// close those under its other members alike, and the walk goes past them.
// A condition reads the true equalities it rests on (knownclosed): with
// those true, another member only joins classes, which keeps it closing.
struct ProductWalk {
    const Product *p;
    int order[MAXBASICS]; // the factors, those with equalities first
    int known;            // the depth from which the equalities are known
    evalset all;
    const Token *loc;
};

// Whether every evaluation under the choices t, f down to depth d is
// closed; *used: the basic sentences the conditions that closed them read.
// kc: the conditions of the true equalities, once known.
static bool walkproduct(ProductWalk &w, int d, evalset t, evalset f, KeyCache *kc,
                        evalset *used)
{
    if (d >= w.known) {
        evalset fm = f & w.all;
        evalset tm = t & ~f & w.all;
        if (kc == nullptr)
            kc = &cachefor(tm & eqheads);
        Closer c;
        evalset eqs = eqheads;
        if (knownclosed(*kc, tm, fm, &c, &eqs) ||
            (d == w.p->nfactors && searchcase(*kc, tm, fm, w.all, *w.loc, &c))) {
            *used = c.t | c.f | eqs;
            return true;
        }
        if (d == w.p->nfactors)
            return false;
    }
    int k = w.order[d];
    evalset u = 0;
    for (int e = w.p->factor[k]; e >= 0 && e < MAXEVALS; e = nexteval[e]) {
        evalset below = 0;
        if (!walkproduct(w, d + 1, t | evals[e].trueset, f | evals[e].falseset, kc, &below))
            return false;
        u |= below;
        if ((below & w.p->bits[k]) == 0)
            break; // the choice here was not read
    }
    *used = u;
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
    for (int k = p.nfactors - 1; k >= 0; k--)
        if ((p.bits[k] & eqheads) == 0)
            w.order[n++] = k;
    evalset used = 0;
    bool closed = walkproduct(w, 0, p.t0, p.f0, nullptr, &used);
    supportsearches(false);
    return closed;
}

void resetcaches()
{
    memset(kept, 0, sizeof kept);
    nkept = 0;
    memset(keptdata, 0, sizeof keptdata);
    keptused = 0;
    keptids = 0;
    memset(readmask, 0, sizeof readmask);
    memset(readgen, 0, sizeof readgen);
    eqmask = 0;
    eqmaskgen = 0;
    readkeysgen = 0;
    readkeysbas = -2;
    for (int i = 0; i < nreadkeysused; i++)
        readkeys[readkeysused[i]].of = 0;
    nreadkeysused = 0;
    keeping = false;
    memset(owed, 0, sizeof owed);
    nowed = 0;
    memset(owedat, 0, sizeof owedat);
    tracebuf = nullptr;
    tracecap = 0;
    tracelen = 0;
    traceok = false;
    memset(firstkept, 0, sizeof firstkept);
    memset(keptgen, 0, sizeof keptgen);
    memset(lastkept, 0, sizeof lastkept);
    memset(nextkept, 0, sizeof nextkept);
    owings = 0;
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
    memset(matepair, 0, sizeof matepair);
    mategen = 0;
}

} // namespace quor
