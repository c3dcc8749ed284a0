// The sentence store, labels and references, and the counter operations
// with which every table grows and shrinks under its capacity limit.
#include <cstdlib>
#include <cstring>

#include "analyzer.h"
#include "index.h"
#include "newest.h"

#include "../scanner/scanner.h"

namespace quor {

StoredToken bsnt[STORESIZE];
int nextfree = 0;
int sntarray[MAXSNTS + 1];
int sntcnt = 0;
int prevsnt = 0;
int labcnt = 0;
int labels[MAXREFS + 1];
RefPlace refplace[MAXREFS + 1];
Token location;

namespace
{

NewestIndex newestlab; // the newest label of each identifier

// Set while an overflow is being reported: a second overflow met while the
// first one records its error (the error list itself may be full) only ends
// the run.
bool stopping = false;

} // namespace

void resetstore()
{
    memset(bsnt, 0, sizeof bsnt);
    nextfree = 0;
    memset(sntarray, 0, sizeof sntarray);
    sntcnt = 0;
    prevsnt = 0;
    labcnt = 0;
    memset(labels, 0, sizeof labels);
    location = Token{};
    newestlab = NewestIndex{};
    stopping = false;
}

void limitstop(int limitnbr)
{
    if (!stopping) {
        stopping = true;
        if (limitnbr >= 0 && limitnbr < NLIMITS && limiterror[limitnbr] >= 0)
            recorderr(limiterror[limitnbr], lineno, 1);
    }
    stoprun();
}

void nindex(int *counter, int limitnbr)
{
    if (limitnbr < 0 || limitnbr >= NLIMITS || *counter >= table->limits[limitnbr])
        limitstop(limitnbr);
    ++*counter;
}

void dindex(int *counter)
{
    if (*counter <= 0)
        stoprun();
    --*counter;
}

void putsent()
{
    if (sntcnt >= MAXSNTS)
        limitstop(LIM_SNTS);
    nindex(&sntcnt, LIM_SNTS);
}

// Copies the current content of fsnt into the store as sentence sntcnt.
// The store holds STORESIZE - 1 records: writing the last record ends the
// run.  The walk follows the links themselves: a link is -1 or a slot.
void cpintobig()
{
    if (sntcnt < 0 || sntcnt > MAXSNTS)
        limitstop(LIM_SNTS);
    sntarray[sntcnt] = nextfree;
    const int *links = fsnt->index->links;
    const Token *elements = fsnt->elements;
    int n = nextfree;
    for (int i = first(fsnt); i >= 0; i = links[i]) {
        const Token &t = elements[i];
        StoredToken s{t.kind, t.idnbr, t.line, t.column};
        if (n < 0 || n >= STORESIZE - 1) {
            if (n == STORESIZE - 1)
                bsnt[n++] = s;
            nextfree = n;
            recorderr(ERR_LONGSNTS, t.line, t.column);
            stoprun();
        }
        bsnt[n++] = s;
    }
    nextfree = n;
}

namespace
{

void addlab(Token label, int snt)
{
    if (labcnt >= MAXLABELS)
        limitstop(LIM_LABELS);
    warnlabel(label, labcnt + 1);
    nindex(&labcnt, LIM_LABELS);
    table->labs[labcnt].idnbr = label.idnbr;
    newestlab.set(label.idnbr, labcnt);
    table->labs[labcnt].snt = snt;
    idxlabel(label, labcnt);
}

} // namespace

void restorelabcnt(int n)
{
    idxlabelsend(n, labcnt);
    newestlab.restore(labcnt, n);
    labcnt = n;
}

void decllab(Token label)
{
    addlab(label, sntcnt);
}

void emptylab(Token label)
{
    addlab(label, 0);
}

// The sentence number a reference denotes, 0 when it denotes none.
int findlabel(TokenList *l, int index)
{
    Token r = cont(index, l);
    if (std::strcmp(r.name, "_PREVIOUS") == 0) {
        if (prevsnt == 0)
            recorderr(ERR_PREVIOUS, r.line, r.column);
        idxprevref(r, prevsnt);
        return prevsnt;
    }
    int s = labcnt < MAXLABELS ? labcnt : MAXLABELS;
    // no label between the newest of this name and the last one has the name
    int *h = newestlab.of(r.idnbr);
    if (h != nullptr && *h >= 1 && *h <= s && table->labs[*h].idnbr == r.idnbr)
        s = *h;
    int why = NOLABEL_NONE;
    for (; s >= 1; --s) {
        if (table->labs[s].idnbr != r.idnbr)
            continue;
        // A proposition cannot be cited inside its own proof.
        for (int p = proofcnt < MAXPROOFS ? proofcnt : MAXPROOFS; p >= 1; --p) {
            int own = pstack[p].ownlabel;
            if (own >= s && own <= MAXLABELS && table->labs[own].idnbr == r.idnbr) {
                int entry = recorded() + 1;
                recorderr(ERR_NOLABEL, r.line, r.column);
                noteundeclaredlabel(entry, r, NOLABEL_OWNPROOF);
                return 0;
            }
        }
        // A sentence cannot cite itself: an older label of the name is
        // taken instead.
        if (table->labs[s].snt != sntcnt) {
            markcited(s);
            idxlabelref(r, s);
            return table->labs[s].snt;
        }
        why = NOLABEL_SELF;
    }
    int entry = recorded() + 1;
    recorderr(ERR_NOLABEL, r.line, r.column);
    noteundeclaredlabel(entry, r, why);
    return 0;
}

// Fills labels: the sentence just stored, the sentences its references
// denote, -1.
void addlablist(int firstref, TokenList *l)
{
    for (int k = 0; k < MAXREFS; ++k)
        labels[k] = -1;
    labels[0] = sntcnt;
    int k = 1;
    for (int i = firstref; i >= 0; i = next(i, l)) {
        labels[k] = findlabel(l, i);
        Token r = cont(i, l);
        refplace[k] = {r.line, r.column};
        if (k >= MAXREFS)
            limitstop(LIM_REFS);
        nindex(&k, LIM_REFS);
    }
    labels[k] = -1;
}

Token findloc(Token *loc)
{
    Token t = *loc;
    t.idnbr = 0;
    loc->idnbr = 0;
    return t;
}

} // namespace quor
