// Sentences written back in the text's notation.
//
// The prefix form knows five heads; the printer writes each as the text
// would: CONJSY as `&` (the empty conjunction as `not contradiction`),
// NOTSY before an equality as `<>`, before the empty conjunction as
// `contradiction`, before a conjunction whose components are all negated
// (or any, beside a negated one that is not last, the others written as
// the disjuncts `not A`, `a <> b`) as `or`, before one whose last component is negated as `implies`,
// before a universal sentence as `ex`, and otherwise as `not`.  Whatever it
// writes reads back into the same prefix form; `iff` and `for ... st`
// come back in the rewritten form the builders gave them.
//
// Names are the ones the user wrote: predicates and types by the identifier
// table, constants and let variables by the variable table, bound variables
// by the word at the position of their quantifier in the text.
#include "analyzer.h"

#include "../scanner/scanner.h"

namespace quor {

namespace
{

constexpr int MAXDEPTH = 256; // nested quantifiers a printed sentence names

// Printing precedences, loosest first: what the place of a sentence admits.
enum {
    P_SENTENCE = 0, // any sentence
    P_DISJ = 1,     // a side of `implies`: a disjunction
    P_CONJ = 2,     // a disjunct: a conjunction
    P_LITERAL = 3,  // a conjunct: a literal
    P_ATOM = 4,     // after `not`: an atomic sentence
};

struct Printer {
    const StoredToken *items;
    int n;
    char *out;
    int size;
    int len;
    bool cut;
    int depth;                 // quantifiers open around the item printed
    long binder[MAXDEPTH + 1]; // offset of each one's variable in the text, -1 none
    int primes[MAXDEPTH + 1];  // apostrophes added to its name to keep it apart
};

void put(Printer &p, const char *s, long k)
{
    for (long i = 0; i < k; i++) {
        if (p.len >= p.size - 1) {
            p.cut = true;
            return;
        }
        p.out[p.len++] = s[i];
    }
}

void puts0(Printer &p, const char *s)
{
    long k = 0;
    while (s[k] != '\0')
        k++;
    put(p, s, k);
}

void putnumber(Printer &p, int v)
{
    char digits[12];
    int k = 0;
    unsigned u = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
    do {
        digits[k++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0 && k < 11);
    if (v < 0)
        put(p, "-", 1);
    while (k > 0)
        put(p, &digits[--k], 1);
}

bool idchar(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The length of the identifier written at offset at of the text, 0 for none.
long wordat(long at)
{
    if (at < 0 || at >= inlen || !idchar(static_cast<unsigned char>(intext[at])))
        return 0;
    long q = at;
    while (q < inlen && idchar(static_cast<unsigned char>(intext[q])))
        q++;
    while (q < inlen && intext[q] == '\'')
        q++;
    return q - at;
}

bool putident(Printer &p, int idnbr)
{
    int slot = idnbr - 256;
    if (slot < 0 || slot >= NIDENTS || xids[slot].length <= 0)
        return false;
    int off = xids[slot].offset - 1;
    int k = xids[slot].length;
    if (off < 0 || off + k > POOLSIZE)
        return false;
    put(p, idents + off, k);
    return true;
}

// A constant or let variable: the newest visible entry of its kind and number;
// one whose name a later declaration has taken over is told apart by the
// line of its own, "e of line 12".
void putconstant(Printer &p, int kind, int nbr)
{
    int top = varcnt < MAXVARS ? varcnt : MAXVARS;
    for (int j = top; table != nullptr && j >= 1; j--) {
        const VarEntry &v = table->vars[j];
        if (v.kind != kind || v.nbr != nbr || !putident(p, v.idnbr))
            continue;
        for (int k = j + 1; k <= top; k++)
            if (table->vars[k].idnbr == v.idnbr && table->vars[k].kind != BOUND) {
                puts0(p, " of line ");
                putnumber(p, static_cast<int>(v.line));
                break;
            }
        return;
    }
    puts0(p, kind == DECLARED ? "d" : "c");
    putnumber(p, nbr);
}

void putbound(Printer &p, int level)
{
    if (level >= 1 && level <= p.depth && level <= MAXDEPTH) {
        long at = p.binder[level];
        long k = wordat(at);
        if (k > 0) {
            put(p, intext + at, k);
            for (int q = 0; q < p.primes[level]; q++)
                put(p, "'", 1);
            return;
        }
    }
    puts0(p, "x");
    putnumber(p, level);
}

// The name a term is printed with, written into buf (NAMEROOM bytes).
constexpr int NAMEROOM = MAXIDLEN + 16;
void nameof(Printer &p, const StoredToken &t, char *buf)
{
    // p writes into buf for a moment, its own output and state kept
    char *out = p.out;
    int size = p.size, len = p.len;
    bool cut = p.cut;
    p.out = buf;
    p.size = NAMEROOM;
    p.len = 0;
    if (t.kind == BOUND)
        putbound(p, t.idnbr);
    else if (t.kind == CONSTANT || t.kind == DECLARED)
        putconstant(p, t.kind, t.idnbr);
    buf[p.len] = '\0';
    p.out = out;
    p.size = size;
    p.len = len;
    p.cut = cut;
}

// Whether the variable of level d, named as it now is, would capture a
// term of items [from, to) that names something else by the same name: a
// constant, or a variable of an enclosing quantifier.
bool captures(Printer &p, int d, int from, int to)
{
    char mine[NAMEROOM];
    char other[NAMEROOM];
    StoredToken self{BOUND, d, 0, 0};
    nameof(p, self, mine);
    for (int j = from; j < to && j < p.n; j++) {
        const StoredToken &t = p.items[j];
        bool outer = t.kind == BOUND && t.idnbr >= 1 && t.idnbr < d;
        if (!outer && t.kind != CONSTANT && t.kind != DECLARED)
            continue;
        nameof(p, t, other);
        int k = 0;
        while (mine[k] != '\0' && mine[k] == other[k])
            k++;
        if (mine[k] == other[k])
            return true;
    }
    return false;
}

void term(Printer &p, int i)
{
    if (i < 0 || i >= p.n) {
        p.cut = true;
        return;
    }
    const StoredToken &t = p.items[i];
    switch (t.kind) {
    case BOUND: putbound(p, t.idnbr); break;
    case CONSTANT:
    case DECLARED: putconstant(p, t.kind, t.idnbr); break;
    default: // an undeclared term keeps its identifier
        if (!putident(p, t.idnbr))
            puts0(p, "?");
        break;
    }
}

// The item after the sentence that begins at i, p.n when it runs past the end.
int skip(const Printer &p, int i)
{
    int awaited = 1;
    while (awaited > 0 && i < p.n && i >= 0) {
        const StoredToken &t = p.items[i];
        awaited--;
        switch (t.kind) {
        case CONJSY: awaited += t.idnbr > 0 ? t.idnbr : 0; break;
        case NOTSY:
        case FORSY: awaited++; break;
        case ATOMSY: i += 1 + (t.idnbr > 0 ? t.idnbr : 0); break;
        case EQUALSY: i += 2; break;
        default: break;
        }
        i++;
    }
    return i < p.n ? i : p.n;
}

int kindat(const Printer &p, int i)
{
    return i >= 0 && i < p.n ? p.items[i].kind : -1;
}

void sentence(Printer &p, int i, int place);

// The precedence of `not X` for the X that begins at b, as negated writes it.
int negform(const Printer &p, int b)
{
    switch (kindat(p, b)) {
    case EQUALSY: return P_ATOM;
    case FORSY: return P_SENTENCE;
    case CONJSY: {
        int c = p.items[b].idnbr;
        if (c == 0)
            return P_ATOM;
        if (c < 2)
            return P_LITERAL;
        int j = b + 1;
        int negated = 0;
        int equalities = 0; // components `a = b`: the disjuncts `a <> b`
        bool lastneg = false;
        bool truth = false; // a disjunct would be `contradiction`
        int last = j;
        for (int k = 0; k < c && j < p.n; k++) {
            last = j;
            lastneg = kindat(p, j) == NOTSY;
            // a universal component is the disjunct `ex ...`
            negated += lastneg || kindat(p, j) == FORSY ? 1 : 0;
            equalities += kindat(p, j) == EQUALSY ? 1 : 0;
            if (lastneg && kindat(p, j + 1) == CONJSY && p.items[j + 1].idnbr == 0)
                truth = true;
            j = skip(p, j);
        }
        // a disjunction of which some disjuncts are inequalities, as `A or
        // a <> b`, not when all are (`not (a = b & c = d)` as written)
        if (negated + equalities == c && negated > 0 && !truth)
            return P_DISJ;
        // a universal last component is the consequent `ex ...`, an
        // equality after a negated one the consequent `a <> b`
        if (lastneg || kindat(p, last) == FORSY || (kindat(p, last) == EQUALSY && negated > 0))
            return P_SENTENCE;
        // beside a negated component, the others are the disjuncts `not A`
        // (`A or not B`, not `not (not A & B)`)
        return negated > 0 && !truth ? P_DISJ : P_LITERAL;
    }
    default: return P_LITERAL;
    }
}

// The precedence of the form that begins at i, as sentence writes it.
int formof(const Printer &p, int i)
{
    switch (kindat(p, i)) {
    case ATOMSY:
    case EQUALSY: return P_ATOM;
    case FORSY: return P_SENTENCE;
    case CONJSY: return p.items[i].idnbr == 0 ? P_LITERAL : p.items[i].idnbr == 1 ? P_ATOM : P_CONJ;
    case NOTSY: return negform(p, i + 1);
    default: return P_ATOM;
    }
}

constexpr int MAXPRIMES = 8; // apostrophes tried to keep a name apart

// Quantified variables from the FORSY at i onwards, count of them; each
// opens a level.  Adjacent variables of one type share the type.  A
// variable whose name would capture a term of its scope (what a rewriting
// or a let can leave, as "for y holds R[y, y]" for R[d, y]) gets
// apostrophes after its name until it captures none.
void variables(Printer &p, int i, int count)
{
    int end = skip(p, i + count);
    for (int k = 0; k < count; k++) {
        const StoredToken &v = p.items[i + k];
        if (k > 0)
            puts0(p, ", ");
        p.depth++;
        if (p.depth <= MAXDEPTH) {
            p.binder[p.depth] = textoffset(v.line, v.column);
            p.primes[p.depth] = 0;
            while (p.primes[p.depth] < MAXPRIMES && captures(p, p.depth, i + count, end))
                p.primes[p.depth]++;
        }
        putbound(p, p.depth);
        bool last = k + 1 == count || p.items[i + k + 1].idnbr != v.idnbr;
        if (last && v.idnbr != -1) {
            puts0(p, " being ");
            if (!putident(p, v.idnbr))
                puts0(p, "?");
        }
    }
}

// The quantifiers written as one from the FORSY at i: an untyped variable
// ends them, as the text writes untyped variables after the typed ones.
int forsat(const Printer &p, int i)
{
    int k = 0;
    while (kindat(p, i + k) == FORSY) {
        k++;
        if (p.items[i + k - 1].idnbr == -1)
            break;
    }
    return k;
}

void negated(Printer &p, int b);

void body(Printer &p, int i, int place)
{
    if (i >= p.n) {
        p.cut = true;
        return;
    }
    const StoredToken &t = p.items[i];
    switch (t.kind) {
    case ATOMSY: {
        if (!putident(p, kindat(p, i + 1) == IDENT ? p.items[i + 1].idnbr : -1))
            puts0(p, "?");
        puts0(p, "[");
        for (int k = 0; k < t.idnbr; k++) {
            if (k > 0)
                puts0(p, ", ");
            term(p, i + 2 + k);
        }
        puts0(p, "]");
        return;
    }
    case EQUALSY:
        term(p, i + 1);
        puts0(p, " = ");
        term(p, i + 2);
        return;
    case FORSY: {
        int k = forsat(p, i);
        int saved = p.depth;
        puts0(p, "for ");
        variables(p, i, k);
        puts0(p, " holds ");
        sentence(p, i + k, P_SENTENCE);
        p.depth = saved;
        return;
    }
    case CONJSY: {
        if (t.idnbr == 0) {
            puts0(p, "not contradiction");
            return;
        }
        int j = i + 1;
        for (int k = 0; k < t.idnbr && j < p.n; k++) {
            if (k > 0)
                puts0(p, " & ");
            sentence(p, j, t.idnbr == 1 ? place : P_LITERAL);
            j = skip(p, j);
        }
        return;
    }
    case NOTSY: negated(p, i + 1); return;
    default: puts0(p, "?"); return;
    }
}

// `not X` for the X that begins at b.
void negated(Printer &p, int b)
{
    switch (kindat(p, b)) {
    case EQUALSY:
        term(p, b + 1);
        puts0(p, " <> ");
        term(p, b + 2);
        return;
    case FORSY: {
        int k = forsat(p, b);
        int saved = p.depth;
        puts0(p, "ex ");
        variables(p, b, k);
        puts0(p, " st ");
        if (kindat(p, b + k) == NOTSY)
            sentence(p, b + k + 1, P_SENTENCE);
        else
            negated(p, b + k);
        p.depth = saved;
        return;
    }
    case CONJSY: break;
    default:
        puts0(p, "not ");
        sentence(p, b, P_ATOM);
        return;
    }
    int c = p.items[b].idnbr;
    if (c == 0) {
        puts0(p, "contradiction");
        return;
    }
    int form = negform(p, b);
    if (form == P_LITERAL) {
        puts0(p, "not ");
        sentence(p, b, P_ATOM);
        return;
    }
    int j = b + 1;
    for (int k = 0; k < c && j < p.n; k++) {
        if (form == P_DISJ) { // A or B: not (not A & not B)
            if (k > 0)
                puts0(p, " or ");
            if (kindat(p, j) == NOTSY) {
                sentence(p, j + 1, P_CONJ);
            } else if (kindat(p, j) != FORSY && kindat(p, j) != CONJSY) {
                negated(p, j); // `a <> b`, `not P[a]`
            } else if (kindat(p, j) == CONJSY && negform(p, j) >= P_LITERAL) {
                negated(p, j); // `not (A & B)`
            } else {
                puts0(p, "(");
                negated(p, j);
                puts0(p, ")");
            }
        } else if (k + 1 < c) { // A & B implies C: not (A & B & not C)
            if (k > 0)
                puts0(p, " & ");
            sentence(p, j, c == 2 ? P_DISJ : P_LITERAL);
        } else if (kindat(p, j) == NOTSY) {
            puts0(p, " implies ");
            sentence(p, j + 1, P_DISJ);
        } else if (kindat(p, j) == EQUALSY) {
            puts0(p, " implies ");
            negated(p, j);
        } else { // A implies ex x st B: not (A & for x holds not B)
            puts0(p, " implies (");
            negated(p, j);
            puts0(p, ")");
        }
        j = skip(p, j);
    }
}

void sentence(Printer &p, int i, int place)
{
    if (i < 0 || i >= p.n) {
        p.cut = true;
        return;
    }
    if (formof(p, i) < place) {
        puts0(p, "(");
        body(p, i, P_SENTENCE);
        puts0(p, ")");
        return;
    }
    body(p, i, place);
}

} // namespace

int sntlength(const StoredToken *items, int n)
{
    Printer p{};
    p.items = items;
    p.n = n;
    return skip(p, 0);
}

int printsnt(const StoredToken *items, int n, char *out, int size)
{
    if (out == nullptr || size <= 0)
        return 0;
    Printer p{};
    p.items = items;
    p.n = n;
    p.out = out;
    p.size = size;
    if (n > 0)
        sentence(p, 0, P_SENTENCE);
    if (p.cut) {
        // Cut: "..." stands for the rest, within the size given.
        int keep = size - 4 < p.len ? size - 4 : p.len;
        p.len = keep < 0 ? 0 : keep;
        for (int k = 0; k < 3 && p.len < size - 1; k++)
            out[p.len++] = '.';
    }
    out[p.len] = '\0';
    return p.len;
}

int printterm(int kind, int nbr, char *out, int size)
{
    if (out == nullptr || size <= 0)
        return 0;
    Printer p{};
    p.out = out;
    p.size = size;
    putconstant(p, kind, nbr);
    out[p.len] = '\0';
    return p.len;
}

} // namespace quor
