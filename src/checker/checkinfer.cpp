// The inference check: a justification is accepted when the cited
// sentences together with the negated statement have no evaluation that
// survives the first-order tests.
#include "checker.h"

#include "../analyzer/analyzer.h"
#include "../driver/driver.h"

// Defined with the instance machinery: while on, the types of the constants
// and their list are read from the variable table once per check.
void checkconsts(bool on);
// Defined with the evaluations: the product of two lists of a check, and the
// classes put back and merged through the slots a check has changed.
int matchlists(int a, int b, Token loc);
void resetclasses();
void mergeclasses(int a, int b);

static int sntok(int k)
{
    return k >= 1 && k <= MAXSNTS;
}

// Tries to close evaluation e: a false equality inside one class, two
// complementary basic sentences equal modulo the classes, or a false
// instance of a true universal basic sentence.
static int refute(int e, Token loc)
{
    resetclasses();
    int top = basnbr < MAXBASICS ? basnbr : MAXBASICS - 1;
    for (int k = 0; k <= top; k++) {
        evalset bit = evalset(1) << k;
        if (evals[e].falseset & bit)
            basics[k].mark = MARKFALSE;
        else if (evals[e].trueset & bit)
            basics[k].mark = MARKTRUE;
        else
            basics[k].mark = MARKNONE;
    }
    for (int k = 0; k <= top; k++) {
        int s = basics[k].start;
        if (basics[k].mark == MARKTRUE && check[s].kind == EQUALSY)
            mergeclasses(check[s + 1].val, check[s + 2].val);
    }
    for (int k = 0; k <= top; k++) {
        int ch = basics[k].mark;
        int s = basics[k].start;
        int len = basics[k].len;
        if (ch == MARKNONE)
            continue;
        if (ch == MARKFALSE && check[s].kind == EQUALSY &&
            sameclass(check[s + 1].val, check[s + 2].val))
            return 1;
        for (int F = 0; F <= k; F++) {
            int m = basics[F].mark;
            if (m != MARKNONE && m != ch && basics[F].len == len &&
                eqsnt(s, basics[F].start, len))
                return 1;
        }
        if (ch == MARKTRUE && check[s].kind == FORSY && gencontra(s, loc))
            return 1;
    }
    return 0;
}

static void judge(Token loc);

void checkinfer(Token loc)
{
    checkconsts(true);
    judge(loc);
    checkconsts(false);
}

static void judge(Token loc)
{
    checkindex = 0;
    int p = 0;
    for (int i = 1; i <= MAXREFS && labels[i] != -1; i++) {
        if (labels[i] == 0)
            return;
        if (!sntok(labels[i]))
            continue;  // names no stored sentence: nothing is assumed from it
        bigindex = sntarray[labels[i]];
        if (!appendsnt(loc))
            return;
        ++p;
    }
    if (!sntok(labels[0])) {
        recorderr(99, loc.line, 999);  // nothing to compare with: not accepted
        return;
    }
    int c = checkindex;
    bigindex = sntarray[labels[0]];
    if (!appendsnt(loc))
        return;
    check[c].kind = check[c].kind == NEGATIVE ? POSITIVE : NEGATIVE;

    initeqclass();
    initnexteval();
    freeevals = 0;
    checkindex = 0;
    basnbr = -1;

    int G = neweval(loc);
    if (G == -1)
        return;
    for (int j = 0; j <= p; j++) {
        int D = whentrue(1, loc);
        if (D == -2)
            return;
        G = matchlists(G, D, loc);
        if (G == -2)
            return;
    }
    for (int e = G; e >= 0 && e < MAXEVALS; e = nexteval[e]) {
        if (!refute(e, loc)) {
            recorderr(99, loc.line, 999);
            return;
        }
    }
}
