// Universal instances: for a universal basic sentence that an evaluation
// makes true, look for values of its bound variables (class labels of
// constants of the right type) under which its body is false according to
// the evaluation's marks and equality classes.  Instance lists live in a
// fixed pool linked through `nextinst` and are united and multiplied with
// subsumption like evaluation lists.  Level j of a binding belongs to the
// bound variable numbered j; only levels 1..bdnbr are meaningful.
#include "checker.h"
#include "internal.h"
#include "lists.h"

#include "../analyzer/analyzer.h"
#include "../driver/errors.h"

#include <cstdint>
#include <cstring>

namespace quor {

int bdnbr = 1;
int bdtype[LEVELSLOTS];
InstanceRecord insts[MAXINSTS];
int nextinst[MAXINSTS];
int freeinsts = -1;
int instarray[LEVELSLOTS];

static int instok(int i)
{
    return i >= 0 && i < MAXINSTS;
}

// The levels a binding can be read at.  A `gencontra` call can open no more
// levels than its sentence has quantifiers, so during the call a fresh record
// or a cleared binding needs only those levels freed: nothing compares,
// merges or copies a level beyond `bdnbr`.  Outside a call every level counts.
static int instdepth = MAXLEVEL;

// The kept search (caches.cpp) whose levels 0..depth each record holds, 0
// when none is known to: set where a search is kept or put back, cleared
// wherever a record's levels are written otherwise.  Putting a search back
// skips the records that hold its levels already.
int levelsof[MAXINSTS];

static bool arraytouched = false; // the running gencontra call cleared instarray

// What each record rests on: the basic sentences a pattern matched on the
// way to it, by the mark each had (t true, f false).  Every search with the
// same classes and those marks, whatever the others, finds the same binding
// or a more general one, so a record's support is a sufficient condition for
// its search to find an instance (see lastsupports).  A record keeps up to
// MAXALTS supports, any one of them sufficient: records of one binding that
// a union or a sifting puts together pool theirs (each one's support
// already gave that binding), and a product's record takes the unions of
// its factors' supports pair by pair.  The first is the one the record was
// made with, the rest come as they are met; one that holds another is not
// kept.
static Support supports[MAXINSTS][MAXALTS];
static int nsupports[MAXINSTS];
static Support pend[MAXALTS]; // the supports of the record insertinst makes
static int npend = 0;
// The running search left a support out (MAXALTS were there) or dropped a
// record for a more general one of another binding: a search under fewer
// marks may then find a record resting on none of the supports it has.
static bool lossy = false;
static bool supporting = false; // supports are kept (supportsearches)
// While supporting: the unmarked basic sentences a search takes with the
// mark each pattern asks for (guesssearches).
static evalset guessed = 0;
static int lastresult = -1; // the list the last gencontra call found

static void clearlevels(int *bind)
{
    if (bind == instarray)
        arraytouched = true;
    for (int j = 0; j <= instdepth; j++)
        bind[j] = -1;
}

// Frees the levels beyond instdepth in every record and in instarray, as a
// full clear would have left them, and makes every level count.  Only a check
// form whose lengths do not nest could lead a call deeper than its count.
static bool widened = false;   // a gencontra call went beyond its count
static bool exhausted = false; // a gencontra call found the pool empty

static void widen()
{
    widened = true;
    for (int i = 0; i < MAXINSTS; i++) {
        for (int j = instdepth + 1; j < LEVELSLOTS; j++)
            insts[i].bind[j] = -1;
        levelsof[i] = 0;
    }
    for (int j = instdepth + 1; j < LEVELSLOTS; j++)
        instarray[j] = -1;
    instdepth = MAXLEVEL;
}

// The quantifiers of the universal sentence whose FORSY head is at start:
// the head and every FORSY entry of its body.
static int forcount(int start)
{
    int len = start + 1 < CHECKSIZE ? check[start + 1].val : 0;
    if (len < 1 || start + 1 + len > CHECKSIZE)
        return MAXLEVEL;
    int n = 0;
    for (int i = start; i <= start + len; i++)
        if (check[i].kind == FORSY)
            ++n;
    return n < MAXLEVEL ? n : MAXLEVEL;
}

// ---- Types and constants ------------------------------------------------------
// While a check runs the variable table does not change.  The type of every
// constant number and the constants in table order are read from it at the
// first call of a check that needs them, together with a copy of the entries
// they were read from; a later check whose table begins with the same entries
// reads only the entries after them.
static bool incheck = false;
static int checkgen = 0;       // the check running, counted from 1
static bool typesread = false; // the check running has read them
static int ctype[EQSLOTS];     // NOTYPE for a number without an entry
static int typed[EQSLOTS];     // the numbers whose ctype is not NOTYPE
static int ntyped = 0;
static int consts[MAXVARS]; // in table order, oldest first
static int nconsts = 0;
static VarEntry seen[MAXVARS + 1]; // the entries read, slots 1..seentop
static int seentop = -1;
// For each entry read: the number it types (-1 for none), the type that
// number had before it, and nconsts after it, so that the entries after a
// common beginning can be taken back in reverse order.
static int seennum[MAXVARS + 1];
static int seenold[MAXVARS + 1];
static int seenconsts[MAXVARS + 1];

// For eqinsts: the record holding each class label (slot EQSLOTS: no level
// bound), -1 when none; the record before each one in the list built.
static int where[EQSLOTS + 1];
static int touched[EQSLOTS + 1];
static int prevrec[MAXINSTS];

// Records 0..insthigh-1 have been taken from the pool since it was last
// linked in index order; the links of the others are still those of initinst.
static int insthigh = 0;
static bool instlinked = false;
static int runs = 0; // gencontra calls so far

// While refute walks a check's evaluations, the basic sentences it has marked
// true and false, the only marks there are: step 3 of gwhenfalse then walks
// only those whose mark can give an instance, and refute rewrites only the
// marks that differ.  Otherwise every mark is read where it is.
bool marksgiven = false;
evalset givent = 0;
evalset givenf = 0;
evalset markedt = 0;
evalset markedf = 0;

void writemarks()
{
    if (!marksgiven)
        return;
    for (evalset m = (givent ^ markedt) | (givenf ^ markedf); m != 0; m &= m - 1) {
        int k = __builtin_ctz(m);
        basics[k].mark = (givenf >> k) & 1 ? MARKFALSE : (givent >> k) & 1 ? MARKTRUE : MARKNONE;
    }
    markedt = givent;
    markedf = givenf;
}
static int bdwritten[LEVELSLOTS]; // the call that last set each level's type

// The kept search whose effect the tables hold, -1 when none: the last
// gencontra call made or put back that search and nothing has touched the
// pool since.  Between two calls nothing does (the lists a call builds are
// its own), so a call that would put the same search back would write
// what is already there, and leaves the tables as they are.
int inplace = -1;

void checkconsts(bool on)
{
    if (!on)
        settle();
    incheck = on;
    if (on) {
        ++checkgen;
        typesread = false;
        startkept();
        instlinked = false; // the first gencontra of a check links all records
    }
}

int runningcheck()
{
    return incheck ? checkgen : 0;
}

// Takes entries from..top of the table into the types and the list.
static void taketypes(int from, int top)
{
    // ascending, so that the newest entry of a number gives its type
    for (int i = from; i <= top; i++) {
        const VarEntry &v = table->vars[i];
        int c = -1;
        if (v.kind == CONSTANT && v.nbr >= 0 && v.nbr <= DECLSHIFT)
            c = v.nbr;
        else if (v.kind == DECLARED && v.nbr > 0 && v.nbr + DECLSHIFT < EQSLOTS)
            c = v.nbr + DECLSHIFT;
        seennum[i] = c;
        if (c != -1) {
            seenold[i] = ctype[c];
            if (ctype[c] == NOTYPE)
                typed[ntyped++] = c;
            ctype[c] = v.type;
        }
        if (v.kind == CONSTANT || v.kind == DECLARED)
            consts[nconsts++] = v.kind == DECLARED ? v.nbr + DECLSHIFT : v.nbr;
        seenconsts[i] = nconsts;
    }
    if (top >= from)
        memcpy(seen + from, table->vars + from, sizeof(VarEntry) * (top - from + 1));
    seentop = top;
}

static bool typesfirst = true; // no check has read the types yet

static void readtypes()
{
    typesread = true;
    if (typesfirst) {
        for (int c = 0; c < EQSLOTS; c++)
            ctype[c] = NOTYPE;
        for (int k = 0; k <= EQSLOTS; k++)
            where[k] = -1;
        typesfirst = false;
    }
    int top = table == nullptr ? -1 : varcnt > MAXVARS ? MAXVARS : varcnt < 0 ? 0 : varcnt;
    if (top >= 0 && seentop >= 0) {
        // the entries 1..same-1 are those read before: the ones after them
        // are taken back, newest first, and the new ones taken
        int both = top < seentop ? top : seentop;
        int same = both + 1;
        if (memcmp(seen + 1, table->vars + 1, sizeof(VarEntry) * both) != 0) {
            same = 1;
            while (memcmp(seen + same, table->vars + same, sizeof(VarEntry)) == 0)
                ++same;
        }
        for (int i = seentop; i >= same; i--) {
            int c = seennum[i];
            if (c == -1)
                continue;
            if (seenold[i] == NOTYPE)
                --ntyped; // c was pushed by entry i and is on top
            ctype[c] = seenold[i];
        }
        nconsts = same > 1 ? seenconsts[same - 1] : 0;
        seentop = same - 1;
        taketypes(same, top);
        return;
    }
    for (int i = 0; i < ntyped; i++)
        ctype[typed[i]] = NOTYPE;
    ntyped = 0;
    nconsts = 0;
    seentop = -1;
    if (top >= 0)
        taketypes(1, top);
}

// The number of levels a binding is compared on.
static int levels()
{
    return bdnbr < 0 ? 0 : bdnbr > MAXLEVEL ? MAXLEVEL : bdnbr;
}

static void freeinst(int i)
{
    inplace = -1;
    if (!instok(i))
        return;
    nextinst[i] = freeinsts;
    freeinsts = i;
}

// Adds s to the n supports at list, unless one of them asks no more than s
// does, or MAXALTS are there.
static void addsupport(Support *list, int *n, Support s)
{
    for (int i = 0; i < *n; i++)
        if ((list[i].t & ~s.t) == 0 && (list[i].f & ~s.f) == 0)
            return;
    if (*n < MAXALTS)
        list[(*n)++] = s;
    else
        lossy = true;
}

static bool samebinding(const int *a, const int *b)
{
    int top = levels();
    for (int j = 1; j <= top; j++)
        if (a[j] != b[j])
            return false;
    return true;
}

// Record keep stays where drop, which it subsumes, goes: of the same
// binding, it takes drop's supports.
static void poolsupports(int keep, int drop)
{
    if (!supporting)
        return;
    if (!samebinding(insts[keep].bind, insts[drop].bind)) {
        lossy = true;
        return;
    }
    for (int i = 0; i < nsupports[drop]; i++)
        addsupport(supports[keep], &nsupports[keep], supports[drop][i]);
}

static void onesupport(int e, Support s)
{
    supports[e][0] = s;
    nsupports[e] = 1;
}

// The pool as the shared list operations see it.
struct InstPool {
    static constexpr int size = MAXINSTS;
    static bool ok(int i) { return instok(i); }
    static int &link(int i) { return nextinst[i]; }
    static int which(int x, int y) { return whichinst(insts[x].bind, insts[y].bind); }
    static void release(int i) { freeinst(i); }
    static void absorb(int keep, int drop) { poolsupports(keep, drop); }
};

static constexpr PoolLinks<MAXINSTS> instlinks = makelinks<MAXINSTS>();

void initinst(int *links)
{
    inplace = -1;
    memcpy(links, instlinks.link, sizeof instlinks.link);
    if (links == nextinst) {
        insthigh = 0;
        instlinked = true;
    }
}

// freeinsts = 0 and initinst(nextinst), when only the records taken since the
// pool was last linked can have other links.
static void relinkinsts()
{
    if (!instlinked) {
        initinst(nextinst);
    } else {
        memcpy(nextinst, instlinks.link, sizeof(int) * insthigh);
        insthigh = 0;
    }
    freeinsts = 0;
}

void putlinks(const int *links, int high, int free)
{
    relinkinsts();
    memcpy(nextinst, links, sizeof(int) * high);
    insthigh = high;
    freeinsts = free;
}

int poolhigh()
{
    return insthigh;
}

void emptyinst(int *bind)
{
    for (int j = 0; j < LEVELSLOTS; j++)
        bind[j] = -1;
    // a record of the pool: its levels are no longer a kept search's
    auto at = reinterpret_cast<uintptr_t>(bind);
    auto pool = reinterpret_cast<uintptr_t>(insts);
    if (at >= pool && at < pool + sizeof insts)
        levelsof[(at - pool) / sizeof(InstanceRecord)] = 0;
}

int newinst(const Token &loc)
{
    inplace = -1;
    if (!instok(freeinsts)) {
        exhausted = true;
        recorderr(ERR_INSTS, loc.line, loc.column);
        return -1;
    }
    int i = freeinsts;
    freeinsts = nextinst[i];
    if (i >= insthigh)
        insthigh = i + 1;
    clearlevels(insts[i].bind);
    levelsof[i] = 0;
    nextinst[i] = -1;
    return i;
}

void disinsts(int list)
{
    freelist<InstPool>(list);
}

int whichinst(const int *a, const int *b)
{
    int general = 0;  // a free where b is bound
    int specific = 0; // a bound where b is free
    int top = levels();
    for (int j = 1; j <= top; j++) {
        if (a[j] == b[j])
            continue;
        if (a[j] == -1)
            general = 1;
        else if (b[j] == -1)
            specific = 1;
        else
            return 0;
    }
    if (general && specific)
        return 0;
    return specific ? 2 : 1;
}

int instmatch(const int *a, const int *b, int *out)
{
    int top = levels();
    for (int j = 1; j <= top; j++)
        out[j] = a[j];
    for (int j = 1; j <= top; j++) {
        if (b[j] == -1)
            continue;
        if (a[j] == -1)
            out[j] = b[j];
        else if (a[j] != b[j])
            return 0;
    }
    return 1;
}

int insertinst(const int *inst, int *list, const Token &loc)
{
    if (!supporting) {
        if (!siftlist<InstPool>(list, [inst](int m) { return whichinst(inst, insts[m].bind); }))
            return 2;
        int e = newinst(loc);
        if (e == -1)
            return 0;
        int top = levels();
        for (int j = 1; j <= top; j++)
            insts[e].bind[j] = inst[j];
        nextinst[e] = *list;
        *list = e;
        return 1;
    }
    int base = npend; // a member of the same binding lends its supports
    bool sifted = siftlist<InstPool>(list, [inst](int m) {
        int r = whichinst(inst, insts[m].bind);
        if (r == 1 && samebinding(inst, insts[m].bind))
            for (int i = 0; i < nsupports[m]; i++)
                addsupport(pend, &npend, supports[m][i]);
        else if (r != 0)
            lossy = true;
        return r;
    });
    int e = sifted ? newinst(loc) : -1;
    if (e != -1) {
        int top = levels();
        for (int j = 1; j <= top; j++)
            insts[e].bind[j] = inst[j];
        memcpy(supports[e], pend, sizeof(Support) * npend);
        nsupports[e] = npend;
        nextinst[e] = *list;
        *list = e;
    }
    npend = base;
    return !sifted ? 2 : e == -1 ? 0 : 1;
}

int matchinsts(int a, int b, const Token &loc)
{
    int result = -1;
    if (!instok(b)) {
        disinsts(a);
        return -1;
    }
    bool done;
    if (!supporting) {
        done = productlists<InstPool>(a, b, [&result, &loc](int x, int y) {
            int u[LEVELSLOTS]; // instmatch fills levels 1..bdnbr, all that is read
            return !instmatch(insts[x].bind, insts[y].bind, u) || insertinst(u, &result, loc) != 0;
        });
    } else {
        // the merged record rests on what both rest on, support by support
        done = productlists<InstPool>(a, b, [&result, &loc](int x, int y) {
            int u[LEVELSLOTS];
            if (!instmatch(insts[x].bind, insts[y].bind, u))
                return true;
            npend = 0;
            for (int i = 0; i < nsupports[x]; i++)
                for (int j = 0; j < nsupports[y]; j++)
                    addsupport(pend, &npend,
                               {supports[x][i].t | supports[y][j].t, supports[x][i].f | supports[y][j].f});
            int made = insertinst(u, &result, loc);
            npend = 0;
            return made != 0;
        });
    }
    return done ? result : -1;
}

int joininsts(int a, int b)
{
    inplace = -1;
    return unitelists<InstPool>(a, b);
}

// The type of constant number c: that of the newest visible CONSTANT (c up to
// 200) or DECLARED (c above 200) entry with that number; NOTYPE when there is
// none.
static int tabletype(int c)
{
    if (table == nullptr)
        return NOTYPE;
    int top = varcnt > MAXVARS ? MAXVARS : varcnt;
    for (int i = top; i >= 1; i--) {
        const VarEntry &v = table->vars[i];
        if (c <= DECLSHIFT) {
            if (v.kind == CONSTANT && v.nbr == c)
                return v.type;
        } else if (v.kind == DECLARED && v.nbr == c - DECLSHIFT) {
            return v.type;
        }
    }
    return NOTYPE;
}

int gettype(int c)
{
    if (!incheck || c < 0 || c >= EQSLOTS)
        return tabletype(c);
    if (!typesread)
        readtypes();
    return ctype[c];
}

// Does the pattern term (kind, v) match constant c?  A bound variable of a
// level being instantiated binds to c's class when the types agree.
int eqvar(int kind, int v, int c)
{
    if (kind == CONSTANT)
        return sameclass(v, c);
    if (kind != BOUND || v < 1 || v > levels() || c < 0 || c >= EQSLOTS)
        return 0;
    int t = gettype(c);
    if (t == NOTYPE || bdtype[v] != t)
        return 0;
    if (instarray[v] == -1) {
        instarray[v] = eqclass[c];
        return 1;
    }
    return sameclass(instarray[v], c);
}

// The entry-by-entry match of eqsntinst: does the pattern of n entries whose
// head is at a match the ground body at b under the classes, binding the
// levels it instantiates in instarray?
static int matchsnt(int a, int b, int n)
{
    if (n <= 1)
        return 1;
    if (a < 0 || b < 0 || a + n - 1 > CHECKSIZE || b + n - 1 > CHECKSIZE)
        return 0;
    for (int j = 0; j <= n - 2; j++) {
        const CheckEntry &p = check[a + j];
        const CheckEntry &g = check[b + j];
        if (p.kind == g.kind) {
            switch (p.kind) {
            case ATOMSY:
            case IDENT:
            case CONJSY:
            case FORSY:
            case POSITIVE:
            case NEGATIVE:
                if (p.val != g.val)
                    return 0;
                break;
            case BOUND:
                // an instantiable variable must meet a constant; a variable
                // bound inside the pattern meets the ground one of its depth
                if (p.val <= bdnbr || g.val != p.val - bdnbr)
                    return 0;
                break;
            case CONSTANT:
                if (!sameclass(p.val, g.val))
                    return 0;
                break;
            default: break;
            }
        } else if (p.kind == BOUND && g.kind == CONSTANT) {
            if (!eqvar(BOUND, p.val, g.val))
                return 0;
        } else {
            return 0;
        }
    }
    return 1;
}

int eqsntinst(int a, int b, int n)
{
    return matchsnt(a, b, n);
}

int eqinsts(int lkind, int lval, int rkind, int rval, const Token &loc)
{
    int result = -1;
    if (table == nullptr)
        return result;
    if (!incheck) {
        int top = varcnt > MAXVARS ? MAXVARS : varcnt;
        for (int i = top; i >= 1; i--) {
            const VarEntry &v = table->vars[i];
            if (v.kind != CONSTANT && v.kind != DECLARED)
                continue;
            int c = v.kind == DECLARED ? v.nbr + DECLSHIFT : v.nbr;
            emptyinst(instarray);
            if (eqvar(lkind, lval, c) && eqvar(rkind, rval, c))
                if (insertinst(instarray, &result, loc) == 0)
                    return -1;
        }
        return result;
    }
    if (!typesread)
        readtypes();
    // Every instance found here binds the same levels (those of the BOUND
    // sides) to one class label, the class of c, and leaves the others free.
    // Two of them are therefore equal or incomparable, and insertinst, given
    // one equal to a member, unlinks that member, frees it and takes it back
    // from the pool at once with the same contents: the member moves to the
    // head.  `where` finds that member by its label without the walk.
    int ntouched = 0;
    // eqvar binds no level but those of the BOUND sides: freeing them again
    // clears instarray for the next constant
    clearlevels(instarray);
    int lfree = lkind == BOUND && lval >= 1 && lval <= levels() ? lval : 0;
    int rfree = rkind == BOUND && rval >= 1 && rval <= levels() ? rval : 0;
    for (int i = nconsts - 1; i >= 0; i--) {
        int c = consts[i];
        instarray[lfree] = -1;
        instarray[rfree] = -1;
        if (!eqvar(lkind, lval, c) || !eqvar(rkind, rval, c))
            continue;
        int key = lkind == BOUND ? instarray[lval] : rkind == BOUND ? instarray[rval] : EQSLOTS;
        int m = where[key];
        if (m != -1) {
            if (m != result) {
                int p = prevrec[m];
                int nx = nextinst[m];
                nextinst[p] = nx;
                if (nx != -1)
                    prevrec[nx] = p;
                nextinst[m] = result;
                prevrec[result] = m;
                prevrec[m] = -1;
                result = m;
            }
            continue;
        }
        int e = newinst(loc);
        if (e == -1) {
            result = -1;
            break;
        }
        if (supporting) // rests on the classes alone
            onesupport(e, {0, 0});
        int top = levels();
        for (int j = 1; j <= top; j++)
            insts[e].bind[j] = instarray[j];
        nextinst[e] = result;
        prevrec[e] = -1;
        if (result != -1)
            prevrec[result] = e;
        result = e;
        where[key] = e;
        touched[ntouched++] = key;
    }
    for (int i = 0; i < ntouched; i++)
        where[touched[i]] = -1;
    return result;
}

static int listlength(int list)
{
    int n = 0;
    while (instok(list) && n < MAXINSTS) {
        ++n;
        list = nextinst[list];
    }
    return n;
}

// The component lists of the conjunctions being multiplied, innermost last.
// Written sentences have at most 20 components, but the statement a now
// proves gathers one per assumption and conclusion; the components of the
// conjunctions pending at once are distinct entries of the check form.
static int conjlists[CHECKSIZE];
static int conjcounts[CHECKSIZE];
static int conjtop = 0;

// gwhenfalse by the head of the sentence at pos: sign and len are its entry,
// n its head's count, and f whether it must be false (1) or true (0).

// A universal sentence that must be false: its body must be false for some
// value of its variable, one level deeper.
static int falsebody(int n, int pos, const Token &loc)
{
    if (bdnbr < 0 || bdnbr >= MAXLEVEL)
        return -1;
    if (bdnbr + 1 > instdepth)
        widen();
    ++bdnbr;
    bdtype[bdnbr] = n;
    bdwritten[bdnbr] = runs;
    int l = gwhenfalse(1, pos + 2, loc);
    int result = joininsts(-1, l);
    --bdnbr;
    return result;
}

// For frombasics in the walk by what closes the cases, which searches each
// pattern many times (the literal walk searches a pattern a few times a
// check and walks every basic sentence): by the index of a pattern's sign entry, the basic
// sentences its walk does anything with (of its length, passing secondmay,
// or for an equality pattern an equality, which it may match sides
// exchanged), read once per check and table of basic sentences; the others
// it would pass over.  They are found in a table of the basic sentences by length and what
// secondmay reads of them (the entry after the head: its kind, and its val
// for a predicate), with those of each length, those without that entry and
// the equalities apart.
constexpr int SHAPESLOTS = 256; // a power of two, more than 4 x MAXBASICS
constexpr int ALLOFLEN = -1000001, NOSECOND = -1000002, EQUALITIES = -1000003; // no kind
struct ShapeSlot {
    int len, tag, val;
    evalset of;
};
static ShapeSlot shapeslots[SHAPESLOTS];
static int shapesused[SHAPESLOTS]; // the slots filled, to be emptied
static int nshapesused = 0;
static int shapegen = 0, shapebas = -2;
static evalset candof[CHECKSIZE];
static int candgen[CHECKSIZE];
static int candbas[CHECKSIZE];

static int shapeslot(int len, int tag, int val)
{
    unsigned h = static_cast<unsigned>(len) * 0x9e3779b1u ^ static_cast<unsigned>(tag) * 0x85ebca6bu ^
                 static_cast<unsigned>(val) * 0xc2b2ae35u;
    return static_cast<int>(h >> 24) & (SHAPESLOTS - 1);
}

static void addshape(int len, int tag, int val, int k)
{
    for (int i = shapeslot(len, tag, val);; i = (i + 1) & (SHAPESLOTS - 1)) {
        ShapeSlot &s = shapeslots[i];
        if (s.of == 0 || (s.len == len && s.tag == tag && s.val == val)) {
            if (s.of == 0)
                shapesused[nshapesused++] = i;
            s = {len, tag, val, s.of | evalset(1) << k};
            return;
        }
    }
}

static evalset shapes(int len, int tag, int val)
{
    for (int i = shapeslot(len, tag, val); shapeslots[i].of != 0; i = (i + 1) & (SHAPESLOTS - 1)) {
        const ShapeSlot &s = shapeslots[i];
        if (s.len == len && s.tag == tag && s.val == val)
            return s.of;
    }
    return 0;
}

static void readshapes(int top)
{
    if (shapegen == checkgen && shapebas == basnbr)
        return;
    for (int i = 0; i < nshapesused; i++)
        shapeslots[shapesused[i]].of = 0;
    nshapesused = 0;
    for (int k = 0; k <= top; k++) {
        const BasicEntry &g = basics[k];
        addshape(g.len, ALLOFLEN, 0, k);
        if (g.start >= 0 && g.start + 1 < CHECKSIZE) {
            const CheckEntry &q = check[g.start + 1];
            addshape(g.len, q.kind, q.kind == IDENT ? q.val : 0, k);
        } else {
            addshape(g.len, NOSECOND, 0, k);
        }
        if (g.start >= 0 && g.start + 2 < CHECKSIZE && check[g.start].kind == EQUALSY)
            addshape(g.len, EQUALITIES, 0, k);
    }
    shapegen = checkgen;
    shapebas = basnbr;
}

evalset secondmates(int start, int len)
{
    int top = basnbr < MAXBASICS ? basnbr : MAXBASICS - 1;
    if (!incheck)
        return top < 31 ? (evalset(1) << (top + 1)) - 1 : ~evalset(0);
    readshapes(top);
    if (len < 3 || start < 0 || start + 1 >= CHECKSIZE)
        return shapes(len, ALLOFLEN, 0);
    const CheckEntry &p = check[start + 1];
    return shapes(len, NOSECOND, 0) | shapes(len, p.kind, p.kind == IDENT ? p.val : 0);
}

static evalset candidates(int pos, int top)
{
    if (candgen[pos] == checkgen && candbas[pos] == basnbr)
        return candof[pos];
    readshapes(top);
    int len = check[pos].val;
    evalset m;
    if (len < 3 || pos + 2 >= CHECKSIZE) {
        m = shapes(len, ALLOFLEN, 0);
    } else {
        const CheckEntry &p = check[pos + 2];
        m = shapes(len, NOSECOND, 0) | shapes(len, p.kind, p.kind == IDENT ? p.val : 0);
        if (p.kind == BOUND)
            m |= shapes(len, CONSTANT, 0);
    }
    if (check[pos + 1].kind == EQUALSY)
        m |= shapes(len, EQUALITIES, 0);
    candof[pos] = m;
    candgen[pos] = checkgen;
    candbas[pos] = basnbr;
    return m;
}

// The instances that give a pattern (an atom, an equality or a universal
// sentence) a basic sentence to match, added to result: one marked with the
// sign when the pattern must be true, with the other mark when it must be
// false.
template <bool guessing>
static int scanbasics(int f, int pos, int result, const Token &loc)
{
    int sign = check[pos].kind;
    int len = check[pos].val;
    int head = check[pos + 1].kind;
    int top = basnbr < MAXBASICS ? basnbr : MAXBASICS - 1;
    evalset cands = supporting && incheck ? candidates(pos, top)
                    : top < 31                 ? (evalset(1) << (top + 1)) - 1
                                               : ~evalset(0);
    // the mark a guessed sentence is given: the one the pattern asks for
    evalset guess = 0;
    int wanted = f == 0 ? sign : sign == MARKTRUE ? MARKFALSE : MARKTRUE;
    if constexpr (guessing)
        guess = sign == MARKTRUE || sign == MARKFALSE ? guessed & cands : 0;
    if (marksgiven) {
        evalset same = sign == MARKTRUE ? givent : sign == MARKFALSE ? givenf : 0;
        cands &= f == 0 ? same : (givent | givenf) & ~same;
    }
    cands |= guess;
    for (; cands != 0; cands &= cands - 1) {
        int k = __builtin_ctz(cands);
        const BasicEntry &g = basics[k];
        int mark = g.mark;
        if constexpr (guessing)
            if (mark == MARKNONE && ((guess >> k) & 1) != 0)
                mark = wanted;
        if (mark == MARKNONE || g.len != len)
            continue;
        if (!((mark == sign && f == 0) || (mark != sign && f == 1)))
            continue;
        if (supporting) {
            pend[0] = {mark == MARKTRUE ? evalset(1) << k : 0, mark == MARKTRUE ? 0 : evalset(1) << k};
            npend = 1;
        }
        bool full = false;
        // instarray is cleared before each match that binds it (and only
        // then: nothing reads it between the matches)
        if (secondmay(pos + 1, g.start, g.len, true)) {
            clearlevels(instarray);
            if (matchsnt(pos + 1, g.start, g.len))
                full = insertinst(instarray, &result, loc) == 0;
        }
        if (!full && head == EQUALSY && g.start >= 0 && g.start + 2 < CHECKSIZE &&
            check[g.start].kind == EQUALSY) {
            clearlevels(instarray);
            if (eqvar(check[pos + 2].kind, check[pos + 2].val, check[g.start + 2].val) &&
                eqvar(check[pos + 3].kind, check[pos + 3].val, check[g.start + 1].val))
                full = insertinst(instarray, &result, loc) == 0;
        }
        if (supporting)
            npend = 0;
        if (full)
            return -1;
    }
    return result;
}

static int frombasics(int f, int pos, int result, const Token &loc)
{
    return guessed != 0 ? scanbasics<true>(f, pos, result, loc) : scanbasics<false>(f, pos, result, loc);
}

// A conjunction that must be false: one component must be false.
static int falseconj(int n, int pos, int len, const Token &loc)
{
    int result = -1;
    int comp = pos + 2;
    for (int j = 0; j < n && comp < pos + len; j++) {
        result = joininsts(result, gwhenfalse(1, comp, loc));
        comp += check[comp].val > 0 ? check[comp].val : len;
    }
    return result;
}

// A conjunction that must be true: every component must be true; the
// lists are multiplied smallest first.
static int trueconj(int n, int pos, int len, const Token &loc)
{
    if (n > CHECKSIZE - conjtop)
        return -1; // more components than the form has entries
    int result = newinst(loc);
    if (result != -1 && supporting) // the record every product starts from
        onesupport(result, {0, 0});
    if (result == -1 || n <= 0)
        return result;
    int *lists = conjlists + conjtop;
    int *counts = conjcounts + conjtop;
    conjtop += n;
    int comp = pos + 2;
    for (int j = 0; j < n; j++) {
        lists[j] = comp < pos + len ? gwhenfalse(0, comp, loc) : -1;
        counts[j] = listlength(lists[j]);
        if (comp < pos + len)
            comp += check[comp].val > 0 ? check[comp].val : len;
    }
    for (int i = 2; i <= n; i++)
        for (int m = n; m >= i; m--)
            if (counts[m - 1] < counts[m - 2]) {
                int c = counts[m - 1];
                counts[m - 1] = counts[m - 2];
                counts[m - 2] = c;
                int l = lists[m - 1];
                lists[m - 1] = lists[m - 2];
                lists[m - 2] = l;
            }
    for (int j = 0; j < n; j++)
        result = matchinsts(result, lists[j], loc);
    conjtop -= n;
    return result;
}

int gwhenfalse(int f, int pos, const Token &loc)
{
    if (pos < 0 || pos + 1 >= CHECKSIZE)
        return -1;
    int sign = check[pos].kind;
    int len = check[pos].val;
    if (len < 2 || pos + len > CHECKSIZE)
        return -1;
    int head = check[pos + 1].kind;
    int n = check[pos + 1].val;
    bool B = (sign == POSITIVE && f == 0) || (sign == NEGATIVE && f == 1);
    switch (head) {
    case EQUALSY:
        if (B)
            return eqinsts(check[pos + 2].kind, check[pos + 2].val, check[pos + 3].kind,
                           check[pos + 3].val, loc);
        return frombasics(f, pos, -1, loc);
    case FORSY: return frombasics(f, pos, B ? -1 : falsebody(n, pos, loc), loc);
    case ATOMSY: return frombasics(f, pos, -1, loc);
    case CONJSY: return B ? trueconj(n, pos, len, loc) : falseconj(n, pos, len, loc);
    default: return -1;
    }
}

bool arraycleared()
{
    return arraytouched;
}

bool leveltyped(int j)
{
    return bdwritten[j] == runs;
}

int gencontra(int start, const Token &loc)
{
    lastresult = -1;
    bool valid = start >= 0 && start + 1 < CHECKSIZE;
    SearchKey key = {start, 0, 0, 0};
    bool keepable = incheck && keepingsearches() && valid;
    if (keepable) {
        int found = meetkept(&key);
        if (found >= 0)
            return found;
    }
    settle();
    writemarks();
    if (incheck) {
        relinkinsts();
    } else {
        freeinsts = 0;
        initinst(nextinst);
    }
    if (!valid) {
        keptafter(key, 0, 0, false); // no search, none kept
        return 0;
    }
    ++runs;
    bdnbr = 1;
    bdtype[1] = check[start].val;
    bdwritten[1] = runs;
    instdepth = forcount(start);
    int depth = instdepth;
    widened = false;
    exhausted = false;
    arraytouched = false;
    lossy = false;
    lastresult = gwhenfalse(1, start + 1, loc);
    int found = lastresult != -1 ? 1 : 0;
    keptafter(key, found, depth, keepable && !widened && !exhausted);
    instdepth = MAXLEVEL;
    bdnbr = 1;
    return found;
}

void supportsearches(bool on)
{
    supporting = on;
    guessed = 0;
}

void guesssearches(evalset unmarked)
{
    guessed = supporting ? unmarked : 0;
}

int lastsupports(Support *out, int cap, bool *whole)
{
    int n = 0;
    *whole = false;
    if (!supporting)
        return 0;
    bool all = !lossy;
    for (int r = lastresult, seen = 0; instok(r) && seen < MAXINSTS; r = nextinst[r], seen++)
        for (int i = 0; i < nsupports[r]; i++)
            if (n < cap)
                out[n++] = supports[r][i];
            else
                all = false;
    *whole = all;
    return n;
}

// The counts by type, read once per check: the entries of the list and the
// numbers among them, each once.
constexpr int TYPESLOTS = 64; // types counted at once (a small table, searched)
static int countgen = 0;
static int ncounted = 0;
static int countedtype[TYPESLOTS];
static int countedall[TYPESLOTS];
static int counteddistinct[TYPESLOTS];

static int counted(int type)
{
    if (!typesread)
        readtypes();
    if (countgen != checkgen) {
        countgen = checkgen;
        ncounted = 0;
    }
    for (int i = 0; i < ncounted; i++)
        if (countedtype[i] == type)
            return i;
    static bool seenc[EQSLOTS];
    int n = 0, d = 0;
    for (int i = 0; i < nconsts; i++) {
        int c = consts[i];
        if (c < 0 || c >= EQSLOTS || ctype[c] != type)
            continue;
        ++n;
        if (!seenc[c]) {
            seenc[c] = true;
            ++d;
        }
    }
    for (int i = 0; i < nconsts; i++)
        if (consts[i] >= 0 && consts[i] < EQSLOTS)
            seenc[consts[i]] = false;
    int at = ncounted < TYPESLOTS ? ncounted++ : TYPESLOTS - 1;
    countedtype[at] = type;
    countedall[at] = n;
    counteddistinct[at] = d;
    return at;
}

int typedconsts(int type)
{
    return countedall[counted(type)];
}

int distinctconsts(int type)
{
    return counteddistinct[counted(type)];
}

int allconsts()
{
    if (!typesread)
        readtypes();
    return nconsts;
}

void resetinsts()
{
    // a record's supports are written wherever it is made while supporting,
    // and read only then: no need to clear them
    memset(nsupports, 0, sizeof nsupports);
    npend = 0;
    lossy = false;
    supporting = false;
    guessed = 0;
    lastresult = -1;
    countgen = 0;
    ncounted = 0;
    bdnbr = 1;
    memset(bdtype, 0, sizeof bdtype);
    memset(insts, 0, sizeof insts);
    memset(nextinst, 0, sizeof nextinst);
    freeinsts = -1;
    memset(instarray, 0, sizeof instarray);
    instdepth = MAXLEVEL;
    memset(levelsof, 0, sizeof levelsof);
    arraytouched = false;
    widened = false;
    exhausted = false;
    incheck = false;
    checkgen = 0;
    typesread = false;
    memset(ctype, 0, sizeof ctype);
    memset(typed, 0, sizeof typed);
    ntyped = 0;
    memset(consts, 0, sizeof consts);
    nconsts = 0;
    memset(seen, 0, sizeof seen);
    seentop = -1;
    memset(seennum, 0, sizeof seennum);
    memset(seenold, 0, sizeof seenold);
    memset(seenconsts, 0, sizeof seenconsts);
    memset(where, 0, sizeof where);
    memset(touched, 0, sizeof touched);
    memset(prevrec, 0, sizeof prevrec);
    insthigh = 0;
    instlinked = false;
    typesfirst = true;
    memset(candgen, 0, sizeof candgen);
    shapegen = 0;
    shapebas = -2;
    for (int i = 0; i < nshapesused; i++)
        shapeslots[shapesused[i]].of = 0;
    nshapesused = 0;
    runs = 0;
    marksgiven = false;
    givent = 0;
    givenf = 0;
    markedt = 0;
    markedf = 0;
    memset(bdwritten, 0, sizeof bdwritten);
    inplace = -1;
    memset(conjlists, 0, sizeof conjlists);
    memset(conjcounts, 0, sizeof conjcounts);
    conjtop = 0;
}

} // namespace quor
