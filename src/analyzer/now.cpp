// The statement a now reasoning proves, built from its skeleton steps:
// assumptions become antecedents, let variables universal quantifiers and
// conclusions the conjuncts of what is concluded.
//
// Every item appended to the thesis keeps a position: an item copied from a
// step's sentence keeps the item's own, and the headers and negations a step
// adds take the step keyword's (the first variable's for a let).
#include "analyzer.h"

namespace quor {

static ProofEntry &top()
{
    return pstack[proofcnt];
}

static Token item(int kind, int idnbr, long line, long column)
{
    Token tok = notoken();
    tok.kind = kind;
    tok.idnbr = idnbr;
    tok.line = line;
    tok.column = column;
    return tok;
}

void appendtoken(const Token &tok, SentenceBuffer *buf)
{
    if (buf->last + 1 >= SNTBUFSIZE || buf->last + 1 < 0) {
        recorderr(ERR_SNTLONG, tok.line, tok.column);
        stoprun();
    }
    buf->last++;
    markwritten(buf, buf->last + 1);
    StoredToken &s = buf->items[buf->last];
    s.kind = tok.kind;
    s.idnbr = tok.idnbr;
    s.line = tok.line;
    s.column = tok.column;
}

void incconj()
{
    ProofEntry &e = top();
    int h = e.conjhead;
    if (h >= 0 && h <= e.thesis.last && h < SNTBUFSIZE)
        e.thesis.items[h].idnbr++;
}

void sntshift(SentenceBuffer *buf, int i, int n)
{
    if (n <= 0 || i < 0 || i + n > buf->last + 1)
        return;
    for (int j = i + n; j <= buf->last; j++)
        buf->items[j - n] = buf->items[j];
    buf->last -= n;
}

void delconj1(SentenceBuffer *buf, int i)
{
    if (i < buf->first || i > buf->last || i < 0 || i >= SNTBUFSIZE)
        return;
    if (buf->items[i].kind != CONJSY || buf->items[i].idnbr != 1)
        return;
    sntshift(buf, i, 1);
    if (i != buf->first && i <= buf->last && buf->items[i].kind == NOTSY &&
        buf->items[i - 1].kind == NOTSY)
        sntshift(buf, i - 1, 2);
}

static bool iscontradiction(const SentenceBuffer &s)
{
    return s.last - s.first >= 1 && s.items[s.first].kind == NOTSY &&
           s.items[s.first + 1].kind == CONJSY && s.items[s.first + 1].idnbr == 0;
}

void addlsnt(const SentenceBuffer &snt, int code, short opengroup, Token keyword)
{
    ProofEntry &e = top();
    SentenceBuffer &th = e.thesis;
    long kl = keyword.line, kc = keyword.column;
    // A step without a sentence adds the empty conjunction.
    SentenceBuffer empty;
    const SentenceBuffer *s = &snt;
    if (snt.last < snt.first) {
        empty.first = empty.last = 0;
        empty.items[0] = StoredToken{CONJSY, 0, kl, kc};
        s = &empty;
    }
    if (opengroup) {
        // A conclusion contradiction closing an assumption group makes the
        // group's negation the statement proved: assume A; thus
        // contradiction proves not A.  An assumption contradiction is an
        // antecedent like any other.
        if (code == ERR_LOCALCONCL && iscontradiction(*s))
            return;
        appendtoken(item(NOTSY, 1, kl, kc), &th);
        if (e.conjhead != -1) {
            incconj();
            e.conjhead = -1;
        }
        appendtoken(item(CONJSY, 1, kl, kc), &th);
        e.conjhead = th.last;
    } else if (e.conjhead == -1) {
        appendtoken(item(CONJSY, 1, kl, kc), &th);
        e.conjhead = th.last;
    } else {
        incconj();
    }
    int from = s->first;
    if (s->items[from].kind == CONJSY) {
        th.items[e.conjhead].idnbr += s->items[from].idnbr - 1;
        from++;
    }
    int letvars = table->kindcount[DECLARED - BOUND] - e.declaredcnt;
    for (int i = from; i <= s->last; i++) {
        const StoredToken &it = s->items[i];
        Token tok = item(it.kind, it.idnbr, it.line, it.column);
        if (it.kind == BOUND) {
            tok.idnbr += letvars;
        } else if (it.kind == CONSTANT && it.idnbr > e.constantcnt) {
            int entry = recorded() + 1;
            recorderr(code, it.line, it.column);
            notelocalconstant(entry, it.idnbr, it.line, it.column);
        } else if (it.kind == DECLARED && it.idnbr > e.declaredcnt) {
            tok.kind = BOUND;
            tok.idnbr -= e.declaredcnt;
        }
        appendtoken(tok, &th);
    }
}

void nowassume(Token keyword)
{
    ProofEntry &e = top();
    e.concluded = 0;
    cplisttosnt(fsnt, &dummy);
    addlsnt(dummy, ERR_LOCALASSUME, e.lastassume == 0 ? 1 : 0, keyword);
    e.lastassume = 1;
}

void nowthus(Token keyword)
{
    ProofEntry &e = top();
    e.concluded = 1;
    getthus(&dummy);
    addlsnt(dummy, ERR_LOCALCONCL, e.lastassume, keyword);
    e.lastassume = 0;
}

void nowlet()
{
    ProofEntry &e = top();
    SentenceBuffer &th = e.thesis;
    e.concluded = 0;
    int head = first(fsnt);
    if (e.lastassume) {
        Token at = head != -1 ? cont(head, fsnt) : notoken();
        appendtoken(item(NOTSY, 1, at.line, at.column), &th);
    }
    if (head != -1)
        makefor(head);
    for (int i = head; i != -1; i = next(i, fsnt)) {
        Token v = cont(i, fsnt);
        appendtoken(item(v.kind, v.idnbr, v.line, v.column), &th);
    }
    e.lastassume = 0;
    if (e.conjhead != -1) {
        incconj();
        e.conjhead = -1;
    }
}

} // namespace quor
