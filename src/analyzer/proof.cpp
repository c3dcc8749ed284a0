// The proof stack: one entry per open proof or now reasoning.  Opening an
// entry saves the store, variable and label counters; closing it checks the
// reasoning, hands over what a now proves, and puts the counters back.
#include "analyzer.h"

#include <cstring>

#include "../scanner/scanner.h"

namespace quor {

ProofEntry pstack[MAXPROOFS + 1];
int proofcnt = 0;
static int proofhigh = 0; // the highest entry opened since the reset

void resetproofs()
{
    memset(pstack, 0, sizeof pstack);
    proofcnt = 0;
    proofhigh = 0;
}

static int &kindcnt(int kind)
{
    return table->kindcount[kind - BOUND];
}

void addproof(Token opener, short kind, short labelled)
{
    nindex(&proofcnt, LIM_PROOFS);
    if (proofcnt > MAXPROOFS) { // the stack itself is full
        recorderr(ERR_PROOFS, lineno, 1);
        stoprun();
    }
    ProofEntry &e = pstack[proofcnt];
    // Every field is set below; of the thesis only the items an earlier
    // reasoning wrote need to be zero again.  An entry above every one
    // opened since the reset is still zero, and is not read here: a page
    // first read is mapped twice, once to be read and again when written.
    if (proofcnt <= proofhigh) {
        for (int i = 0; i < e.thesis.written && i < SNTBUFSIZE; i++)
            e.thesis.items[i] = StoredToken{};
    } else {
        proofhigh = proofcnt;
    }
    e.thesis.written = 0;
    e.line = opener.line;
    e.column = opener.column;
    e.nextfree = nextfree;
    e.sntcnt = sntcnt;
    e.varcnt = varcnt;
    e.labcnt = labcnt;
    e.thesiserrors = thesiserrors;
    e.prevsnt = prevsnt;
    e.declaredcnt = kindcnt(DECLARED);
    e.constantcnt = kindcnt(CONSTANT);
    e.boundcnt = kindcnt(BOUND);
    e.conjhead = -1;
    e.thesisbroken = 0;
    e.lastassume = 0;
    e.concluded = 0;
    e.kind = kind;
    e.thesis.first = 0;
    e.thesis.last = -1;
    e.ownlabel = labelled ? labcnt : -1;
    if (kind == 1)
        getthesis();
    prevsnt = 0;
}

// A proof is finished when its thesis has been reduced to the empty
// conjunction.
static bool finished(const SentenceBuffer &th)
{
    if (th.first < 0 || th.first >= SNTBUFSIZE || th.last < th.first)
        return false;
    return th.items[th.first].kind == CONJSY && th.items[th.first].idnbr == 0;
}

void delproof(Token closer)
{
    if (proofcnt <= 0) {
        dindex(&proofcnt); // unbalanced close: ends the run
        return;
    }
    ProofEntry &e = pstack[proofcnt];
    if (e.kind == 1) {
        if (!finished(e.thesis)) {
            recorderr(ERR_UNFINISHED, closer.line, closer.column);
            e.thesisbroken = 1;
        }
    } else if (e.concluded == 0) {
        recorderr(ERR_NOFINAL, closer.line, closer.column);
    } else {
        delconj1(&e.thesis, e.conjhead);
        if (e.thesis.last < e.thesis.first) {
            // Nothing was built: the reasoning proves the empty conjunction.
            Token t = notoken();
            t.kind = CONJSY;
            t.line = closer.line;
            t.column = closer.column;
            e.thesis.first = 0;
            e.thesis.last = -1;
            appendtoken(t, &e.thesis);
        }
        Token head = cpsnttolist(e.thesis, fsnt);
        complete(head.pos, fsnt);
    }
    if (explaining)
        noteclosed(e.kind, e.line, closer.line == e.line && closer.column == e.column ? 0 : closer.line);
    nextfree = e.nextfree;
    thesiserrors = e.thesiserrors;
    sntcnt = e.sntcnt;
    restorevarcnt(e.varcnt);
    restorelabcnt(e.labcnt);
    kindcnt(DECLARED) = e.declaredcnt;
    kindcnt(CONSTANT) = e.constantcnt;
    kindcnt(BOUND) = e.boundcnt;
    prevsnt = e.prevsnt;
    dindex(&proofcnt);
}

void prooferr()
{
    if (proofcnt <= 0) {
        dindex(&proofcnt);
        return;
    }
    const ProofEntry &e = pstack[proofcnt];
    noteopenblocks();
    recorderr(ERR_NOEND, e.line, e.column);
    Token closer = notoken();
    closer.line = e.line;
    closer.column = e.column;
    delproof(closer);
}

} // namespace quor
