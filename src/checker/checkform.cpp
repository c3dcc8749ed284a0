// The check form: the cited sentences and the statement copied out of the
// sentence store into one flat array, each as a sign entry (POSITIVE or
// NEGATIVE, carrying the signed length) followed by its body.  A leading
// NOTSY becomes the NEGATIVE sign; a DECLARED term becomes the constant
// number + 200, so both kinds of constant share one number space.
#include "checker.h"
#include "internal.h"

#include "../analyzer/analyzer.h"
#include "../driver/errors.h"

namespace quor {

CheckEntry check[CHECKSIZE];
int checkindex = 0;
int bigindex = 0;
BasicEntry basics[MAXBASICS];
int basnbr = -1;

int increment(int *counter, int limit)
{
    ++*counter;
    return *counter < limit ? 1 : 0;
}

static int fullerr(const Token &loc)
{
    recorderr(ERR_JUSTLARGE, loc.line, loc.column);
    return 0;
}

static int storeok(int i)
{
    return i >= 0 && i < STORESIZE;
}

// Copies the stored record at bigindex into the next entry; each slot is
// written before the bound is tested, so the form holds at most 1999 entries.
int appendlast(const Token &loc)
{
    if (checkindex < 0 || checkindex >= CHECKSIZE || !storeok(bigindex))
        return fullerr(loc);
    CheckEntry &e = check[checkindex];
    e.kind = bsnt[bigindex].kind;
    e.val = bsnt[bigindex].idnbr;
    if (e.kind == DECLARED) {
        e.kind = CONSTANT;
        e.val += DECLSHIFT;
    }
    if (!increment(&checkindex, CHECKSIZE))
        return fullerr(loc);
    ++bigindex;
    return 1;
}

// appendlast cnt times: when all of them fit, in one loop without the tests.
static int appendrun(int cnt, const Token &loc)
{
    if (checkindex < 0 || checkindex + cnt >= CHECKSIZE || bigindex < 0 ||
        bigindex + cnt > STORESIZE) {
        for (int i = 0; i < cnt; i++)
            if (!appendlast(loc))
                return 0;
        return 1;
    }
    for (int i = 0; i < cnt; i++) {
        CheckEntry &e = check[checkindex + i];
        const StoredToken &t = bsnt[bigindex + i];
        e.kind = t.kind;
        e.val = t.idnbr;
        if (e.kind == DECLARED) {
            e.kind = CONSTANT;
            e.val += DECLSHIFT;
        }
    }
    checkindex += cnt;
    bigindex += cnt;
    return 1;
}

// The sentences of the copy begun and not yet complete, outermost first: the
// index of each one's sign entry and the components it still awaits.  Each
// holds two entries of the form, so at most CHECKSIZE / 2 are open at once.
constexpr int MAXOPEN = CHECKSIZE / 2 + 1;
static int openat[MAXOPEN];
static int awaited[MAXOPEN];

// Copies the stored sentence that begins at bigindex as one signed sentence:
// each component is begun where the one before it ended, and a sentence's
// signed length is written when its last component is complete.
int appendsnt(const Token &loc)
{
    int depth = 0;
    for (;;) {
        if (checkindex < 0 || checkindex >= CHECKSIZE || !storeok(bigindex))
            return fullerr(loc);
        // The store never holds two NOTSY in a row; should it, every further
        // one flips the sign again rather than leave the copy out of step.
        check[checkindex].kind = POSITIVE;
        while (storeok(bigindex) && bsnt[bigindex].kind == NOTSY) {
            ++bigindex;
            check[checkindex].kind = check[checkindex].kind == POSITIVE ? NEGATIVE : POSITIVE;
        }
        int s = checkindex;
        if (!increment(&checkindex, CHECKSIZE) || !storeok(bigindex))
            return fullerr(loc);
        int n = bsnt[bigindex].idnbr;
        int components = 0;
        switch (bsnt[bigindex].kind) {
        case ATOMSY:
            if (n + 2 > 0 && !appendrun(n + 2, loc))
                return 0;
            break;
        case EQUALSY:
            if (!appendrun(3, loc))
                return 0;
            break;
        case CONJSY:
            if (!appendlast(loc))
                return 0;
            components = n;
            break;
        case FORSY:
            if (!appendlast(loc))
                return 0;
            components = 1;
            break;
        default: break; // no body: the sign entry stands alone
        }
        if (components > 0) {
            if (depth >= MAXOPEN)
                return fullerr(loc); // cannot happen while the form has room
            openat[depth] = s;
            awaited[depth] = components;
            ++depth;
            continue;
        }
        check[s].val = checkindex - s;
        // the sentences whose last component this was are complete
        while (depth > 0 && --awaited[depth - 1] == 0) {
            --depth;
            check[openat[depth]].val = checkindex - openat[depth];
        }
        if (depth == 0)
            return 1;
    }
}

void resetform()
{
    memset(check, 0, sizeof check);
    checkindex = 0;
    bigindex = 0;
    memset(basics, 0, sizeof basics);
    basnbr = -1;
    memset(openat, 0, sizeof openat);
    memset(awaited, 0, sizeof awaited);
}

} // namespace quor
