// Sentence encoding and connective builders.
//
// Every sentence under construction is a chain in the working list `fsnt`,
// in prefix order over CONJSY, NOTSY, FORSY, ATOMSY and EQUALSY.  The
// builders only relink chains: elements a rewrite skips stay in the pool
// until it is cleared wholesale.  Every builder returns the head Token of
// the chain it built; the Token's `pos` designates the chain.
#include "analyzer.h"

namespace quor {

TokenList *fsnt = nullptr;

namespace
{

Token head(int i)
{
    return cont(i, fsnt);
}

bool isnot(int i)
{
    return i >= 0 && head(i).kind == NOTSY;
}

} // namespace

// The slot's copy of t differs from t only in its pos.
Token addword(int kind, int idnbr, long line, long column)
{
    Token t = notoken();
    t.kind = kind;
    t.idnbr = idnbr;
    t.line = line;
    t.column = column;
    t.pos = append(t, -1, fsnt);
    return t;
}

// contradiction: not (the empty conjunction).
Token addcont(long line, long column)
{
    Token n = addword(NOTSY, 1, line, column);
    Token c = addword(CONJSY, 0, line, column);
    join(n.pos, c.pos, fsnt);
    return n;
}

Token addequal(Token sign, int left, int right, int ltype, int rtype)
{
    Token e = addword(EQUALSY, 2, sign.line, sign.column);
    if (ltype != rtype && ltype != -1 && rtype != -1) {
        int entry = recorded() + 1;
        recorderr(ERR_EQARGS, sign.line, sign.column);
        notetypes(entry, ltype, rtype);
    }
    join(left, right, fsnt);
    join(e.pos, left, fsnt);
    return e;
}

// a <> b: the negation sits at the left term, the equality at the sign.
Token addnequal(Token sign, int left, int right, int ltype, int rtype)
{
    Token l = head(left);
    Token n = addword(NOTSY, 1, l.line, l.column);
    Token e = addequal(sign, left, right, ltype, rtype);
    join(n.pos, e.pos, fsnt);
    return n;
}

// With no arguments the caller passes the predicate chain for both.
Token addpred(int pred, int arglist)
{
    Token p = head(pred);
    warnarity(p, arglist == pred ? 0 : size(arglist, fsnt));
    if (arglist == pred) {
        Token a = addword(ATOMSY, 0, p.line, p.column);
        join(a.pos, pred, fsnt);
        return a;
    }
    Token a = addword(ATOMSY, size(arglist, fsnt), p.line, p.column);
    join(pred, arglist, fsnt);
    join(a.pos, pred, fsnt);
    return a;
}

// The flattened conjunction of a and b: an operand headed by CONJSY gives
// its components, any other operand gives itself.  The empty conjunction
// is the unit: conjoined with a sentence it yields that sentence.
Token addconj(int a, int b)
{
    int n = 2;
    Token ha = head(a);
    Token hb = head(b);
    int ca = a, cb = b;
    if (ha.kind == CONJSY) {
        n = n - 1 + ha.idnbr;
        ca = next(a, fsnt);
    }
    if (hb.kind == CONJSY) {
        n = n - 1 + hb.idnbr;
        cb = next(b, fsnt);
    }
    if (n > MAXCONJ) {
        // Reported at the right operand as it now stands: its first
        // component when it was itself a conjunction.
        Token at = cb >= 0 ? head(cb) : hb;
        recorderr(ERR_CONJ, at.line, at.column);
        stoprun();
    }
    Token c = addword(CONJSY, n, ha.line, ha.column);
    if (ca < 0 && cb < 0)
        return c;
    if (ca < 0)
        return hb;
    if (cb < 0)
        return ha;
    join(ca, cb, fsnt);
    join(c.pos, ca, fsnt);
    return c;
}

Token addnot(int a)
{
    Token h = head(a);
    Token n = addword(NOTSY, 1, h.line, h.column);
    join(n.pos, a, fsnt);
    return reducenots(n.pos);
}

// Leading pairs of negations cancel: k leading NOTSY keep k mod 2.
Token reducenots(int a)
{
    while (isnot(a) && isnot(next(a, fsnt)))
        a = next(next(a, fsnt), fsnt);
    return head(a);
}

namespace
{

// neg X: the body of X when X is a negation, else not X.
int neg(int a)
{
    if (isnot(a))
        return next(a, fsnt);
    return addnot(a).pos;
}

} // namespace

// A or B = not (neg A & neg B).
Token addor(int a, int b)
{
    int na = neg(a);
    int nb = neg(b);
    return addnot(addconj(na, nb).pos);
}

// ex x st A = not for x holds neg A.
Token addexis(int forchain, int body)
{
    Token n = addnot(forchain);
    Token nb = reducenots(addnot(body).pos);
    join(n.pos, nb.pos, fsnt);
    return n;
}

// A implies B = not (A & neg B).
Token addimply(int a, int b)
{
    Token nb = addnot(b);
    return addnot(addconj(a, nb.pos).pos);
}

namespace
{

// A copy of the chain from a, every field kept, as a new chain.
int copychain(int a)
{
    int start = -1, prev = -1;
    for (int i = a; i >= 0; i = next(i, fsnt)) {
        prev = append(cont(i, fsnt), prev, fsnt);
        if (start < 0)
            start = prev;
    }
    return start;
}

} // namespace

// A iff B = (A implies B) & (B implies A), the second on copies.
Token addiff(int a, int b)
{
    int ca = copychain(a);
    int cb = copychain(b);
    Token ab = addimply(a, b);
    Token ba = addimply(cb, ca);
    return addconj(ab.pos, ba.pos);
}

} // namespace quor
