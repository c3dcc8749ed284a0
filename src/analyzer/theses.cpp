// The theses a reader is shown: after each step of a proof, what remains
// to be proved, with the byte range of the step, in the text's notation.
// Kept for the tools; the listing never shows them.
#include "analyzer.h"

namespace quor {

ThesisEntry theses[MAXTHESES];
int thesiscnt = 0;
char thesispool[THESISPOOL];
int thesispoolused = 0;

namespace
{

// Room kept in the pool for "..." of every entry still to come, so that a
// full pool cuts theses rather than drops them.
constexpr int CUTROOM = 4;

} // namespace

int printthesisof(const SentenceBuffer &buf, char *out, int size)
{
    int from = buf.first < 0 ? 0 : buf.first;
    int to = buf.last >= SNTBUFSIZE ? SNTBUFSIZE - 1 : buf.last;
    if (to < from || (to == from && buf.items[from].kind == CONJSY && buf.items[from].idnbr == 0)) {
        const char *none = "nothing is left to prove";
        int n = 0;
        for (; none[n] != '\0' && n < size - 1; n++)
            out[n] = none[n];
        out[n] = '\0';
        return n;
    }
    return printsnt(buf.items + from, to - from + 1, out, size);
}

void notethesis(long from, long to)
{
    if (proofcnt < 1 || proofcnt > MAXPROOFS || thesiscnt >= MAXTHESES)
        return;
    const ProofEntry &e = pstack[proofcnt];
    if (e.kind != 1 || e.thesisbroken)
        return;
    int room = THESISPOOL - thesispoolused - CUTROOM * (MAXTHESES - thesiscnt - 1);
    if (room < CUTROOM)
        return;
    if (room > PRINTSIZE)
        room = PRINTSIZE;
    ThesisEntry &t = theses[thesiscnt++];
    t.from = from;
    t.to = to < from ? from : to;
    t.text = thesispoolused;
    t.len = printthesisof(e.thesis, thesispool + thesispoolused, room);
    thesispoolused += t.len + 1;
}

void resettheses()
{
    thesiscnt = 0;
    thesispoolused = 0;
}

} // namespace quor
