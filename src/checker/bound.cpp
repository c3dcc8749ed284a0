// How many instance records a search can hold at once, whatever the marks:
// a bound read from the check form alone, so that a check whose every
// universal sentence is bounded below the pool's size is known never to run
// out of it, in any evaluation, without running the searches.
//
// The walk follows gwhenfalse node by node.  Of every list a node gives it
// bounds the number of records (n), the levels every record binds (bound)
// and those at which no two records bind the same class (distinct), and
// whether no record subsumes another at the node's depth (antichain: then
// n is at most the number of bindings of the levels there are).  Each
// candidate a pattern could take is counted as if its mark allowed it.
// `base` is the number of records the callers hold while the node is
// computed; the walk's peak is the most held at any moment, plus the one
// being taken.
#include "checker.h"
#include "internal.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace quor {

namespace
{

constexpr int DEEPEST = 62; // levels a bound can name, as bits of a word
using levelset = std::uint64_t;
constexpr double HUGE = 1e12;

struct ListBound {
    double n = 0;
    double lo = 0; // at least this many records, whatever the marks
    levelset bound = 0;
    levelset distinct = 0;
    bool antichain = true;
};

// What frombound compares of each basic sentence, read once per check.
struct Shape {
    int len, head, val;
    int predkind, pred; // the entry after the head
};

struct Walk {
    const Shape *shapes;
    int nshapes;
    double peak = 0;
    bool unsafe = false;
    bool crude = false; // products bounded by their factors alone
    int conjtop = 0;        // as gwhenfalse's conjtop
    int type[DEEPEST + 2];  // the type of each level
    double ways[DEEPEST + 2]; // bindings of levels 1..d: free or a class of its type
};

// What the walk reads besides the form and the shapes: the counts of the
// constants, each query with its answer, kept while a bound is recorded.
constexpr int BOUNDQUERIES = 16; // queries a kept bound may rest on
struct Query {
    int what; // TYPED, DISTINCT, ALL, EQUALITIES
    int type, value;
};
enum { TYPED, DISTINCT, ALL, EQUALITIES };
struct Queries {
    int n = 0;
    bool full = false;
    Query q[BOUNDQUERIES];
};
Queries *recording = nullptr;

int answer(int what, int type)
{
    switch (what) {
    case TYPED: return typedconsts(type);
    case DISTINCT: return distinctconsts(type);
    case ALL: return allconsts();
    default: return __builtin_popcount(eqheadset());
    }
}

int asked(int what, int type = 0)
{
    int v = answer(what, type);
    if (recording != nullptr) {
        if (recording->n < BOUNDQUERIES)
            recording->q[recording->n++] = {what, type, v};
        else
            recording->full = true;
    }
    return v;
}

void hold(Walk &w, double live)
{
    if (live + 1 > w.peak)
        w.peak = live + 1;
}

double cap(double n, double m)
{
    return n < m ? n : m;
}

ListBound walk(int f, int pos, int depth, double base, Walk &w);

// The levels a pattern of len entries at pos binds in every match: its bound
// variables of the levels being instantiated.
levelset patternlevels(int pos, int len, int depth)
{
    levelset l = 0;
    for (int i = pos + 1; i < pos + len && i < CHECKSIZE; i++)
        if (check[i].kind == BOUND && check[i].val >= 1 && check[i].val <= depth)
            l |= levelset(1) << check[i].val;
    return l;
}

// frombasics: the list x it starts from, and a record for every basic
// sentence of the pattern's length, head and predicate (two for an equality).
ListBound frombound(int pos, ListBound x, int depth, double base, Walk &w)
{
    int len = check[pos].val;
    int head = check[pos + 1].kind;
    bool byval = head == ATOMSY || head == FORSY || head == CONJSY;
    int val = check[pos + 1].val;
    bool bypred = head == ATOMSY && pos + 2 < CHECKSIZE && check[pos + 2].kind == IDENT;
    int pred = bypred ? check[pos + 2].val : 0;
    double c = 0;
    for (int k = 0; k < w.nshapes; k++) {
        const Shape &g = w.shapes[k];
        if (g.len != len || g.head != head)
            continue;
        if (head == EQUALSY)
            c += 2; // the match and the match with the sides exchanged
        else if ((!byval || g.val == val) && (!bypred || (g.predkind == IDENT && g.pred == pred)))
            c += 1;
    }
    ListBound r;
    levelset own = patternlevels(pos, len, depth);
    r.n = x.n + c;
    r.bound = x.n > 0 && c > 0 ? x.bound & own : x.n > 0 ? x.bound : own;
    r.antichain = x.n == 0 || x.antichain;
    if (r.antichain)
        r.n = cap(r.n, w.ways[depth]);
    r.distinct = r.n <= 1 ? r.bound : c == 0 ? x.distinct : 0;
    hold(w, base + r.n);
    return r;
}

// eqinsts: one record for each class of the constants, binding the bound
// sides to it.
ListBound eqbound(int pos, int depth, double base, Walk &w)
{
    ListBound r;
    for (int i = pos + 2; i <= pos + 3; i++)
        if (check[i].kind == BOUND && check[i].val >= 1 && check[i].val <= depth)
            r.bound |= levelset(1) << check[i].val;
    r.n = r.bound == 0 ? 1 : cap(asked(ALL), w.ways[depth]);
    r.distinct = r.bound;
    // both sides variables of one type: a record for each class of its
    // constants, and each true equality joins at most two classes into one
    int lv = check[pos + 2].val, rv = check[pos + 3].val;
    if (check[pos + 2].kind == BOUND && check[pos + 3].kind == BOUND && r.bound != 0 &&
        lv >= 1 && lv <= depth && rv >= 1 && rv <= depth && w.type[lv] == w.type[rv]) {
        double lo = asked(DISTINCT, w.type[lv]) - asked(EQUALITIES);
        r.lo = lo > 0 ? lo : 0;
    }
    hold(w, base + r.n);
    return r;
}

ListBound unite(const ListBound &a, const ListBound &b, double ways)
{
    if (a.n == 0)
        return b;
    if (b.n == 0)
        return a;
    ListBound r;
    r.n = a.n + b.n;
    r.bound = a.bound & b.bound;
    r.antichain = a.antichain && b.antichain;
    if (r.antichain)
        r.n = cap(r.n, ways);
    r.distinct = r.n <= 1 ? r.bound : 0;
    return r;
}

// The product of x and y (matchinsts): each record of x with the records of
// y it agrees with; when y's records bind distinct classes at a level every
// record of x binds, at most one of them agrees with a record of x.
ListBound product(const ListBound &x, const ListBound &y, double ways)
{
    ListBound r;
    r.bound = x.bound | y.bound;
    r.n = x.n * y.n;
    bool ykeyed = (y.distinct & x.bound) != 0 || y.n <= 1;
    bool xkeyed = (x.distinct & y.bound) != 0 || x.n <= 1;
    if (ykeyed)
        r.n = cap(r.n, x.n);
    if (xkeyed)
        r.n = cap(r.n, y.n);
    r.n = cap(r.n, ways);
    r.distinct = (ykeyed ? x.distinct : 0) | (xkeyed ? y.distinct : 0) | (x.distinct & y.distinct);
    if (r.n <= 1)
        r.distinct = r.bound;
    r.distinct &= r.bound;
    r.antichain = true;
    return r;
}

constexpr int MAXCOMPS = 6; // components whose every order is walked

ListBound falseconjbound(int n, int pos, int len, int depth, double base, Walk &w)
{
    ListBound acc;
    int comp = pos + 2;
    for (int j = 0; j < n && comp < pos + len; j++) {
        acc = unite(acc, walk(1, comp, depth, base + acc.n, w), w.ways[depth]);
        comp += check[comp].val > 0 ? check[comp].val : len;
    }
    return acc;
}

ListBound trueconjbound(int n, int pos, int len, int depth, double base, Walk &w)
{
    if (n > CHECKSIZE - w.conjtop)
        return {};
    ListBound one;
    one.n = 1;
    hold(w, base + 1);
    if (n <= 0)
        return one;
    if (n > CHECKSIZE / 4) {
        w.unsafe = true;
        return one;
    }
    w.conjtop += n;
    ListBound comps[MAXCOMPS];
    double held = 1, total = 0;
    ListBound crude; // with more components than are ordered
    crude.n = 1;
    int comp = pos + 2;
    for (int j = 0; j < n; j++) {
        ListBound c;
        if (comp < pos + len)
            c = walk(0, comp, depth, base + held, w);
        if (comp < pos + len)
            comp += check[comp].val > 0 ? check[comp].val : len;
        held += c.n;
        total += c.n;
        if (j < MAXCOMPS)
            comps[j] = c;
        crude.n = cap(crude.n * (c.n > 1 ? c.n : 1), HUGE);
        crude.bound |= c.bound;
    }
    w.conjtop -= n;
    if (n > MAXCOMPS || w.crude) {
        crude.n = cap(crude.n, w.ways[depth]);
        crude.distinct = 0;
        hold(w, base + 2 * crude.n + total);
        return crude;
    }
    // the lists are multiplied smallest first, by counts the marks decide:
    // every order is walked
    int order[MAXCOMPS];
    for (int j = 0; j < n; j++)
        order[j] = j;
    ListBound worst;
    bool first = true;
    for (;;) {
        // an order the counts can sort into: none before one it cannot
        // be smaller than
        bool can = true;
        for (int a = 0; a < n && can; a++)
            for (int b = a + 1; b < n && can; b++)
                can = comps[order[a]].lo <= comps[order[b]].n;
        ListBound r = one;
        double rest = total;
        for (int j = 0; j < n && can; j++) {
            const ListBound &y = comps[order[j]];
            rest -= y.n;
            ListBound p = product(r, y, w.ways[depth]);
            hold(w, base + r.n + y.n + p.n + rest);
            r = p;
        }
        if (!can) {
            // not an order the sort can give
        } else if (first) {
            worst = r;
            first = false;
        } else {
            worst.n = worst.n > r.n ? worst.n : r.n;
            worst.distinct &= r.distinct;
        }
        // the next order (lexicographic)
        int i = n - 2;
        while (i >= 0 && order[i] >= order[i + 1])
            --i;
        if (i < 0)
            break;
        int k = n - 1;
        while (order[k] <= order[i])
            --k;
        int t = order[i];
        order[i] = order[k];
        order[k] = t;
        for (int a = i + 1, b = n - 1; a < b; a++, b--) {
            t = order[a];
            order[a] = order[b];
            order[b] = t;
        }
    }
    worst.antichain = true;
    return worst;
}

// falsebody: the body one level deeper; its records go back to the caller's
// depth as they are, so they need not be an antichain there.
ListBound bodybound(int type, int pos, int depth, double base, Walk &w)
{
    if (depth < 0 || depth >= MAXLEVEL)
        return {};
    if (depth + 1 > DEEPEST) {
        w.unsafe = true;
        return {};
    }
    w.type[depth + 1] = type;
    w.ways[depth + 1] = cap(w.ways[depth] * (asked(TYPED, type) + 1), HUGE);
    ListBound r = walk(1, pos + 2, depth + 1, base, w);
    levelset keep = (levelset(2) << depth) - 2; // levels 1..depth
    r.bound &= keep;
    r.distinct &= keep;
    r.antichain = r.n <= 1;
    return r;
}

ListBound walk(int f, int pos, int depth, double base, Walk &w)
{
    if (w.unsafe || pos < 0 || pos + 1 >= CHECKSIZE)
        return {};
    int sign = check[pos].kind;
    int len = check[pos].val;
    if (len < 2 || pos + len > CHECKSIZE)
        return {};
    int head = check[pos + 1].kind;
    int n = check[pos + 1].val;
    bool B = (sign == POSITIVE && f == 0) || (sign == NEGATIVE && f == 1);
    switch (head) {
    case EQUALSY: return B ? eqbound(pos, depth, base, w) : frombound(pos, {}, depth, base, w);
    case FORSY:
        return frombound(pos, B ? ListBound{} : bodybound(n, pos, depth, base, w), depth, base, w);
    case ATOMSY: return frombound(pos, {}, depth, base, w);
    case CONJSY:
        return B ? trueconjbound(n, pos, len, depth, base, w)
                 : falseconjbound(n, pos, len, depth, base, w);
    default: return {};
    }
}

} // namespace

static Shape shapes[MAXBASICS];
static int nshapes = 0;

// The shapes as one number each, in order: the multiset a kept bound is
// compared with (packed when every field fits, else no bound is kept).
using ShapeKey = std::uint64_t;
static ShapeKey shapekeys[MAXBASICS];
static bool shapespacked = true;

static bool packshape(const Shape &h, ShapeKey *key)
{
    auto fits = [](int v, int bits) { return v >= 0 && v < (1 << bits); };
    if (!fits(h.len, 12) || !fits(h.head, 8) || !fits(h.val, 16) || !fits(h.predkind, 8) ||
        !fits(h.pred, 20))
        return false;
    *key = ShapeKey(h.len) << 52 | ShapeKey(h.head) << 44 | ShapeKey(h.val) << 28 |
           ShapeKey(h.predkind) << 20 | ShapeKey(h.pred);
    return true;
}

// Bounds kept across checks.  searchbound is a function of the sentence's
// entries, of the shapes of the basic sentences as a multiset (each counts
// alike wherever it stands) and of the counts of constants it reads; the
// checks of a text that cite one universal sentence beside lists of one
// kind ask for the same bound again.  A kept bound is taken when all three
// are what they were: the entries compared one by one, the shapes in order
// (boundshapes sorts them), the counts asked again.
constexpr int KEPTBOUNDS = 16;
constexpr int BOUNDLEN = 128; // the longest sentence whose bound is kept
struct KeptBound {
    int used; // when last taken or kept, 0 for a free slot
    int len;  // the entries from the FORSY head to the body's end
    CheckEntry ents[BOUNDLEN];
    int nshapes;
    ShapeKey shapes[MAXBASICS];
    Queries asked;
    double bound;
};
static KeptBound keptbounds[KEPTBOUNDS];
static int boundclock = 0;

// The entries a bound reads: the FORSY head, the body, and the entry after
// it, which a pattern's walk may look at.
static int boundextent(int start)
{
    int len = check[start + 1].val;
    if (len < 2 || start + 1 + len > CHECKSIZE)
        return -1;
    return start + len + 2 <= CHECKSIZE ? len + 2 : len + 1;
}

static bool boundfits(const KeptBound &k, int start, int len)
{
    if (k.used == 0 || k.len != len || k.nshapes != nshapes)
        return false;
    for (int i = 0; i < len; i++)
        if (k.ents[i].kind != check[start + i].kind || k.ents[i].val != check[start + i].val)
            return false;
    if (memcmp(k.shapes, shapekeys, sizeof(ShapeKey) * nshapes) != 0)
        return false;
    for (int i = 0; i < k.asked.n; i++)
        if (answer(k.asked.q[i].what, k.asked.q[i].type) != k.asked.q[i].value)
            return false;
    return true;
}

void boundshapes()
{
    int top = basnbr < MAXBASICS ? basnbr : MAXBASICS - 1;
    nshapes = 0;
    for (int k = 0; k <= top; k++) {
        const BasicEntry &g = basics[k];
        if (g.start < 0 || g.start >= CHECKSIZE)
            continue; // matches no pattern
        bool next = g.start + 1 < CHECKSIZE;
        shapes[nshapes++] = {g.len, check[g.start].kind, check[g.start].val,
                             next ? check[g.start + 1].kind : 0, next ? check[g.start + 1].val : 0};
    }
    shapespacked = true;
    for (int k = 0; k < nshapes && shapespacked; k++)
        shapespacked = packshape(shapes[k], &shapekeys[k]);
    if (shapespacked)
        std::sort(shapekeys, shapekeys + nshapes);
}

static double walkedbound(int start);

void resetbounds()
{
    for (KeptBound &k : keptbounds)
        k.used = 0;
    boundclock = 0;
}

double searchbound(int start)
{
    if (start < 0 || start + 1 >= CHECKSIZE)
        return HUGE;
    int len = boundextent(start);
    if (len < 0 || len > BOUNDLEN || !shapespacked)
        return walkedbound(start);
    KeptBound *slot = &keptbounds[0];
    for (KeptBound &k : keptbounds) {
        if (boundfits(k, start, len)) {
            k.used = ++boundclock;
            return k.bound;
        }
        if (k.used < slot->used)
            slot = &k;
    }
    Queries q;
    recording = &q;
    double b = walkedbound(start);
    recording = nullptr;
    if (q.full)
        return b;
    KeptBound &k = *slot;
    k.used = ++boundclock;
    k.len = len;
    for (int i = 0; i < len; i++)
        k.ents[i] = check[start + i];
    k.nshapes = nshapes;
    memcpy(k.shapes, shapekeys, sizeof(ShapeKey) * nshapes);
    k.asked = q;
    k.bound = b;
    return b;
}

static double walkedbound(int start)
{
    // first with every product bounded by its factors, which is cheap and
    // enough for most sentences; then with the orders and the levels
    for (bool crude : {true, false}) {
        Walk w;
        w.shapes = shapes;
        w.nshapes = nshapes;
        w.crude = crude;
        w.type[1] = check[start].val;
        w.ways[0] = 1;
        w.ways[1] = asked(TYPED, check[start].val) + 1;
        walk(1, start + 1, 1, 0, w);
        double peak = w.unsafe ? HUGE : w.peak;
        if (peak + 1 < MAXINSTS || !crude)
            return peak;
    }
    return HUGE;
}

} // namespace quor
