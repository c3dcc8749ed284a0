// What a reader is told about a justification that was not accepted: the
// first evaluation that survived the refutation, in the checker's order,
// with its true and false basic sentences written in the text's notation
// and the equalities that hold in it.  Only read: the check's tables stay
// exactly as the refutation left them.
#include "internal.h"

#include "../analyzer/analyzer.h"

namespace quor {

namespace
{

// The store item each entry of the check form was copied from, for the
// entries the copy of a sentence begins with and the heads after them.
int origin[CHECKSIZE];

// Walks the copy of the sentences as judge made it (the cited ones that
// name a stored sentence, then the statement) beside the store.
void findorigins()
{
    int order[MAXREFS + 1];
    int n = 0;
    for (int i = 1; i <= MAXREFS && labels[i] != -1; i++)
        if (labels[i] >= 1 && labels[i] <= MAXSNTS)
            order[n++] = labels[i];
    order[n++] = labels[0];
    int c = 0;
    for (int k = 0; k < n && c >= 0 && c < CHECKSIZE; k++) {
        int j = sntarray[order[k]];
        int end = c + check[c].val;
        if (check[c].val < 1 || end > CHECKSIZE)
            return;
        while (c < end && j >= 0 && j < STORESIZE) {
            if (check[c].kind == POSITIVE || check[c].kind == NEGATIVE) {
                origin[c++] = j;
                while (j < STORESIZE && bsnt[j].kind == NOTSY)
                    j++;
                continue;
            }
            origin[c++] = j++;
        }
    }
}

// A note being written, as long as it needs.
struct Note {
    std::string text;
};

void add(Note &n, const char *s)
{
    n.text += s;
}

// The basic sentence k as the text writes it.
void addbasic(Note &n, int k)
{
    char buf[PRINTSIZE];
    int at = basics[k].start;
    if (at < 0 || at >= CHECKSIZE) {
        add(n, "?");
        return;
    }
    int j = origin[at];
    printsnt(bsnt + j, nextfree - j, buf, PRINTSIZE);
    add(n, buf);
}

void addconstant(Note &n, int c)
{
    char buf[PRINTSIZE];
    if (c > DECLSHIFT)
        printterm(DECLARED, c - DECLSHIFT, buf, PRINTSIZE);
    else
        printterm(CONSTANT, c, buf, PRINTSIZE);
    add(n, buf);
}

constexpr int MAXNAMED = 64; // constants an explanation's equalities name

// The constants the basic sentences of set name, in order of appearance.
int constantsof(evalset set, int *out)
{
    int cnt = 0;
    for (evalset m = set; m != 0; m &= m - 1) {
        int k = __builtin_ctz(m);
        int s = basics[k].start;
        for (int i = s; i >= 0 && i < s + basics[k].len - 1 && i < CHECKSIZE; i++) {
            if (check[i].kind != CONSTANT || check[i].val < 0 || check[i].val >= EQSLOTS)
                continue;
            bool seen = false;
            for (int j = 0; j < cnt && !seen; j++)
                seen = out[j] == check[i].val;
            if (!seen && cnt < MAXNAMED)
                out[cnt++] = check[i].val;
        }
    }
    return cnt;
}

} // namespace

int doubtfulcase(int e)
{
    if (e < 0 || e >= MAXEVALS)
        return 0;
    int n = 0;
    int top = basnbr < MAXBASICS ? basnbr : MAXBASICS - 1;
    evalset all = top >= 31 ? ~evalset(0) : (evalset(1) << (top + 1)) - 1;
    for (evalset m = evals[e].falseset & all; m != 0; m &= m - 1) {
        int k = __builtin_ctz(m);
        int s = basics[k].start;
        if (s >= 0 && s < CHECKSIZE && check[s].kind == FORSY)
            n++;
    }
    return n;
}

void explaincase(int e, int cited, int entry)
{
    if (e < 0 || e >= MAXEVALS)
        return;
    findorigins();
    int top = basnbr < MAXBASICS ? basnbr : MAXBASICS - 1;
    evalset all = top >= 31 ? ~evalset(0) : (evalset(1) << (top + 1)) - 1;
    evalset fm = evals[e].falseset & all;
    evalset tm = evals[e].trueset & ~evals[e].falseset & all;
    evalset eqs = 0;
    for (evalset m = tm; m != 0; m &= m - 1) {
        int k = __builtin_ctz(m);
        if (check[basics[k].start].kind == EQUALSY)
            eqs |= evalset(1) << k;
    }
    Note n{};
    evalset shown = (tm | fm) & ~eqs;
    int named[MAXNAMED];
    int cnt = constantsof(tm | fm, named);
    bool classes = false;
    for (int i = 0; i < cnt && !classes; i++)
        for (int j = 0; j < i && !classes; j++)
            classes = sameclass(named[i], named[j]);
    if (shown == 0 && !classes) {
        add(n, "with no basic sentence true or false");
    } else {
        add(n, "in the case where ");
        for (evalset m = shown; m != 0; m &= m - 1) {
            int k = __builtin_ctz(m);
            bool compound = check[basics[k].start].kind == FORSY;
            add(n, compound ? "(" : "");
            addbasic(n, k);
            add(n, compound ? ")" : "");
            add(n, (tm >> k) & 1 ? " is true" : " is false");
            evalset rest = m & (m - 1);
            if (rest != 0)
                add(n, (rest & (rest - 1)) == 0 ? " and " : ", ");
        }
        if (classes) {
            add(n, shown != 0 ? " (and " : "");
            bool firstclass = true;
            for (int i = 0; i < cnt; i++) {
                bool lead = true; // the first of its class among the named
                for (int j = 0; j < i && lead; j++)
                    lead = !sameclass(named[i], named[j]);
                bool more = false;
                for (int j = i + 1; j < cnt && !more; j++)
                    more = sameclass(named[i], named[j]);
                if (!lead || !more)
                    continue;
                if (!firstclass)
                    add(n, ", ");
                firstclass = false;
                addconstant(n, named[i]);
                for (int j = i + 1; j < cnt; j++) {
                    if (!sameclass(named[i], named[j]))
                        continue;
                    add(n, " = ");
                    addconstant(n, named[j]);
                }
            }
            if (shown != 0)
                add(n, ")");
        }
    }
    add(n, cited > 0 ? ", the cited sentences do not lead to a contradiction"
                     : ", the statement is false and no sentence is cited against it");
    // what the checker does not do with the universal sentences of the case
    evalset forfalse = 0, fortrue = 0;
    for (evalset m = tm | fm; m != 0; m &= m - 1) {
        int k = __builtin_ctz(m);
        if (check[basics[k].start].kind == FORSY)
            ((fm >> k) & 1 ? forfalse : fortrue) |= evalset(1) << k;
    }
    if (forfalse != 0)
        add(n, "\na universal sentence false in this case is never taken apart: a universal "
               "statement is proved by a proof with \"let\", an existential one cited is used "
               "by \"consider\"");
    else if (fortrue != 0)
        add(n, "\nthe universal sentences true in this case were instantiated only where the "
               "justification mentions an instance of them, and those instances do not refute "
               "this case");
    addnote(entry, n.text.c_str());
    // each cited sentence at its reference
    for (int i = 1; i <= MAXREFS && labels[i] != -1; i++) {
        int s = labels[i];
        if (s < 1 || s > MAXSNTS)
            continue;
        char buf[PRINTSIZE];
        int at = sntarray[s];
        if (at < 0 || at >= nextfree)
            continue;
        printsnt(bsnt + at, nextfree - at, buf, PRINTSIZE);
        Note l{};
        add(l, "cited: ");
        add(l, buf);
        addlocation(entry, refplace[i].line, refplace[i].column, l.text.c_str());
    }
}

} // namespace quor
