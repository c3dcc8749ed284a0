// The skeleton steps of a proof against its thesis: an assumption takes the
// antecedent, a let takes the leading universal quantifier, a conclusion
// takes the leading components.  Inside a now the steps go to the thesis
// being built instead.
//
// The thesis window of a proof never starts at slot 0: the initial thesis
// and the two fixed forms (the empty conjunction, contradiction) start at
// slot 1, and every reduction moves the start up, so there is always a slot
// in front of the thesis for the negation an assumption may put there.
#include "analyzer.h"

#include <cstring>

namespace quor {

SentenceBuffer dummy;

void resetsteps()
{
    memset(&dummy, 0, sizeof dummy);
}

static ProofEntry &top()
{
    return pstack[proofcnt];
}

static bool isnow()
{
    return proofcnt > 0 && top().kind == 0;
}

static bool held(const SentenceBuffer &b, int i)
{
    return i >= 0 && i < SNTBUFSIZE && i >= b.first && i <= b.last;
}

static void setitem(SentenceBuffer &b, int i, int kind, int idnbr)
{
    if (i < 0 || i >= SNTBUFSIZE)
        return;
    markwritten(&b, i + 1);
    b.items[i].kind = kind;
    b.items[i].idnbr = idnbr;
}

short reduce(int t, int d, int *len)
{
    const SentenceBuffer &th = top().thesis;
    for (int k = 0; k <= dummy.last - d; k++) {
        if (t + k > th.last || t + k < 0 || t + k >= SNTBUFSIZE)
            return -1;
        if (d + k < 0 || d + k >= SNTBUFSIZE)
            return -1;
        const StoredToken &a = th.items[t + k];
        const StoredToken &b = dummy.items[d + k];
        if (a.kind != b.kind || a.idnbr != b.idnbr)
            return -1;
    }
    if (dummy.last - d == th.last - t)
        return 0;
    *len = dummy.last - d + 1;
    return 1;
}

void getthus(SentenceBuffer *buf)
{
    int n = 0;
    if (sntcnt > 0) {
        for (int i = sntarray[sntcnt]; i < nextfree; i++) {
            if (n >= SNTBUFSIZE) {
                recorderr(ERR_SNTLONG, bsnt[i].line, bsnt[i].column);
                stoprun();
            }
            buf->items[n++] = bsnt[i];
        }
    }
    buf->first = 0;
    buf->last = n - 1;
    markwritten(buf, n);
}

void thus(Token keyword)
{
    if (proofcnt <= 0)
        return;
    if (isnow()) {
        nowthus(keyword);
        return;
    }
    ProofEntry &e = top();
    SentenceBuffer &th = e.thesis;
    getthus(&dummy);
    if (dummy.last < dummy.first)
        return;
    int d = dummy.first;
    int t = th.first;
    int dn = 1, tn = 1;
    if (dummy.items[d].kind == CONJSY) {
        if (dummy.items[d].idnbr == 0)
            return; // the empty conjunction concludes nothing
        dn = dummy.items[d].idnbr;
        d++;
    }
    bool conj = held(th, t) && th.items[t].kind == CONJSY;
    if (conj) {
        tn = th.items[t].idnbr;
        t++;
    }
    int len = 0;
    short r = reduce(t, d, &len);
    if (r == 1 && !conj)
        r = -1; // a part of a single sentence cannot be concluded
    if (r == 0) {
        th.first = 1;
        th.last = 1;
        setitem(th, 1, CONJSY, 0);
    } else if (r == -1) {
        recorderr(ERR_CONCLDIFF, keyword.line, keyword.column);
        e.thesisbroken = 1;
    } else {
        th.first += len;
        setitem(th, th.first, CONJSY, tn - dn);
        if (tn - dn == 1)
            th.first++;
    }
}

// Makes room for one slot in front of the thesis when it starts at slot 0.
static void roominfront(SentenceBuffer &th, Token keyword)
{
    if (th.first > 0)
        return;
    if (th.last + 1 >= SNTBUFSIZE) {
        recorderr(ERR_SNTLONG, keyword.line, keyword.column);
        stoprun();
    }
    markwritten(&th, th.last + 2);
    for (int i = th.last; i >= th.first; i--)
        th.items[i + 1] = th.items[i];
    th.first++;
    th.last++;
}

void redassumptions(Token keyword)
{
    if (proofcnt <= 0)
        return;
    if (isnow()) {
        nowassume(keyword);
        return;
    }
    ProofEntry &e = top();
    SentenceBuffer &th = e.thesis;
    cplisttosnt(fsnt, &dummy);
    if (dummy.last < dummy.first)
        return;
    int d = dummy.first;
    int dn = 1, tn = 1;
    if (dummy.items[d].kind == CONJSY) {
        if (dummy.items[d].idnbr == 0)
            return; // assuming the empty conjunction assumes nothing
        dn = dummy.items[d].idnbr;
        d++;
    }
    int t = th.first;
    bool negconj = false;  // the thesis negates a conjunction
    bool prefixed = false; // a negation was put in front of the thesis
    if (held(th, t) && th.items[t].kind == NOTSY && held(th, t + 1) &&
        th.items[t + 1].kind == CONJSY) {
        tn = th.items[t + 1].idnbr;
        t += 2;
        negconj = true;
    } else if (held(th, t) && th.items[t].kind == NOTSY) {
        t += 1;
    } else {
        // The thesis S is read as: not S implies contradiction.
        roominfront(th, keyword);
        th.first--;
        setitem(th, th.first, NOTSY, 1);
        t = th.first;
        prefixed = true;
    }
    int len = 0;
    short r = reduce(t, d, &len);
    if (r == 1 && !negconj)
        r = -1; // a part of a single sentence cannot be assumed
    if (r == 0) {
        th.first = 1;
        th.last = 2;
        setitem(th, 1, NOTSY, 1);
        setitem(th, 2, CONJSY, 0);
    } else if (r == -1) {
        if (prefixed)
            th.first++;
        int f = th.first;
        bool atom = held(th, f) &&
                    (th.items[f].kind == ATOMSY || (th.items[f].kind == NOTSY && held(th, f + 1) &&
                                                    th.items[f + 1].kind == ATOMSY));
        recorderr(atom ? ERR_ATOMASSUME : ERR_ASSUMEDIFF, keyword.line, keyword.column);
        e.thesisbroken = 1;
    } else {
        th.first = t + len - 2;
        setitem(th, th.first, NOTSY, 1);
        setitem(th, th.first + 1, CONJSY, tn - dn);
        if (tn - dn == 1) {
            if (held(th, th.first + 2) && th.items[th.first + 2].kind == NOTSY) {
                th.first += 3;
            } else {
                th.first += 1;
                th.items[th.first].kind = NOTSY;
            }
        }
    }
}

void reduniversal()
{
    if (proofcnt <= 0)
        return;
    if (isnow()) {
        nowlet();
        return;
    }
    ProofEntry &e = top();
    SentenceBuffer &th = e.thesis;
    cplisttosnt(fsnt, &dummy);
    for (int i = dummy.first; i <= dummy.last; i++) {
        const StoredToken &v = dummy.items[i];
        if (held(th, th.first) && th.items[th.first].kind == FORSY &&
            th.items[th.first].idnbr == v.idnbr) {
            th.first++;
            int letnbr = table->kindcount[DECLARED - BOUND] - (dummy.last - i);
            for (int j = th.first; j <= th.last; j++) {
                StoredToken &it = th.items[j];
                if (it.kind != BOUND)
                    continue;
                if (it.idnbr == 1) {
                    it.kind = DECLARED;
                    it.idnbr = letnbr;
                } else {
                    it.idnbr--;
                }
            }
        } else if (held(th, th.first) && th.items[th.first].kind == FORSY) {
            int entry = recorded() + 1;
            recorderr(ERR_LETTYPE, v.line, v.column);
            notelettype(entry, v.idnbr, th.items[th.first].idnbr);
            e.thesisbroken = 1;
        } else {
            recorderr(ERR_NOTFOR, v.line, v.column);
            e.thesisbroken = 1;
        }
    }
}

} // namespace quor
