// Moving sentences between the sentence store, the working list and the
// sentence buffers of the thesis machinery.
#include <cstdio>

#include "analyzer.h"

namespace quor {

// A stored sentence or a working-list content too long for a buffer cannot
// arise from a text (both hold at most FSNTSIZE items); should it arise, it
// is the buffer's overflow and ends the run.
static void bufferfull(long line, long column)
{
    recorderr(ERR_SNTLONG, line, column);
    stoprun();
}

const SentenceBuffer &getthesis()
{
    SentenceBuffer &th = pstack[proofcnt].thesis;
    int n = 0;
    if (sntcnt > 0) {
        for (int i = sntarray[sntcnt]; i < nextfree; i++) {
            if (n + 1 >= SNTBUFSIZE)
                bufferfull(bsnt[i].line, bsnt[i].column);
            th.items[++n] = bsnt[i];
        }
    }
    th.first = 1;
    th.last = n;
    markwritten(&th, n + 1);
    return th;
}

Token findthesis(Token keyword)
{
    int k = proofcnt;
    while (k > 0 && pstack[k].kind != 1)
        k--;
    if (k == 0) {
        recorderr(ERR_NOTHESIS, keyword.line, keyword.column);
        // Recording was silenced: go on with a well-formed sentence.
        return addword(CONJSY, 0, keyword.line, keyword.column);
    }
    return cpsnttolist(pstack[k].thesis, fsnt);
}

Token cpsnttolist(const SentenceBuffer &buf, TokenList *l)
{
    int from = buf.first < 0 ? 0 : buf.first;
    int to = buf.last >= SNTBUFSIZE ? SNTBUFSIZE - 1 : buf.last;
    int head = -1;
    int prev = -1;
    for (int i = from; i <= to; i++) {
        Token tok = notoken();
        tok.kind = buf.items[i].kind;
        tok.idnbr = buf.items[i].idnbr;
        tok.line = buf.items[i].line;
        tok.column = buf.items[i].column;
        prev = append(tok, prev, l);
        if (head < 0)
            head = prev;
    }
    if (head < 0) { // nothing held: hand over the empty conjunction
        Token tok = notoken();
        tok.kind = CONJSY;
        head = append(tok, -1, l);
    }
    return cont(head, l);
}

// The window is items 0 .. n-1; only the order of the items and their
// distance from first and last matter to the steps that read it.
void cplisttosnt(TokenList *l, SentenceBuffer *buf)
{
    int n = 0;
    for (int i = first(l); i != -1; i = next(i, l)) {
        Token tok = cont(i, l);
        if (n >= SNTBUFSIZE)
            bufferfull(tok.line, tok.column);
        buf->items[n].kind = tok.kind;
        buf->items[n].idnbr = tok.idnbr;
        buf->items[n].line = tok.line;
        buf->items[n].column = tok.column;
        n++;
    }
    buf->first = 0;
    buf->last = n - 1;
    markwritten(buf, n);
}

static const char *itemtag(int kind)
{
    switch (kind) {
    case FORSY: return "FORSY  ";
    case CONJSY: return "CONJSY  ";
    case NOTSY: return "NOTSY  ";
    case ATOMSY: return "ATOMSY  ";
    case EQUALSY: return "EQUALSY  ";
    case IDENT: return "IDENT  ";
    case BOUND: return "VARIABLE:BOUND  ";
    case CONSTANT: return "VARIABLE:CONST  ";
    case DECLARED: return "VARIABLE:DECLARED  ";
    default: return "";
    }
}

// Debugging dump of a buffer on standard error; no step of a run calls it.
void printthesis(const SentenceBuffer &buf)
{
    std::fprintf(stderr, "PRINTING THESIS:");
    for (int i = buf.first < 0 ? 0 : buf.first; i <= buf.last && i < SNTBUFSIZE; i++)
        std::fprintf(stderr, "\n%s    IDNBR=%d  ", itemtag(buf.items[i].kind), buf.items[i].idnbr);
    std::fprintf(stderr, "\n\n");
}

} // namespace quor
