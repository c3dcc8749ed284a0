// Notes that name what an error is about: the undeclared label or object
// and the declared names near it, the blocks a missing "end" leaves open,
// the two types of a mismatch, the local constant of a reasoning and where
// it was introduced.  They are explanations only: nothing here changes a
// table the check reads, and nothing runs unless explaining is on.
#include "analyzer.h"

#include "../scanner/scanner.h"

#include <cstring>

namespace quor {

namespace
{

// A note being written, as long as it needs.
struct Text {
    std::string s;
};

void add(Text &t, const char *s, long k)
{
    t.s.append(s, static_cast<size_t>(k));
}

void add(Text &t, const char *s)
{
    add(t, s, static_cast<long>(strlen(s)));
}

void addnumber(Text &t, long v)
{
    char d[24];
    int k = 0;
    unsigned long u = v < 0 ? 0ul : static_cast<unsigned long>(v);
    do {
        d[k++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0 && k < 23);
    while (k > 0)
        add(t, &d[--k], 1);
}

// The characters of identifier idnbr, false for none.
bool identspan(int idnbr, const char **s, int *len)
{
    int slot = idnbr - 256;
    if (slot < 0 || slot >= NIDENTS || xids[slot].length <= 0)
        return false;
    int off = xids[slot].offset - 1;
    if (off < 0 || off + xids[slot].length > POOLSIZE)
        return false;
    *s = idents + off;
    *len = xids[slot].length;
    return true;
}

// `NAME` for identifier idnbr.
void addname(Text &t, int idnbr)
{
    const char *s;
    int len;
    add(t, "`");
    if (identspan(idnbr, &s, &len))
        add(t, s, len);
    else
        add(t, "?");
    add(t, "`");
}

bool idchar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The edit distance of a and b (insertions, deletions, substitutions and
// swaps of neighbours), or limit + 1 when it is above limit.
int distance(const char *a, int n, const char *b, int m, int limit)
{
    if (n - m > limit || m - n > limit || n > MAXIDLEN || m > MAXIDLEN)
        return limit + 1;
    static int rows[3][MAXIDLEN + 1];
    int *prev2 = rows[0], *prev = rows[1], *cur = rows[2];
    for (int j = 0; j <= m; j++)
        prev[j] = j;
    for (int i = 1; i <= n; i++) {
        cur[0] = i;
        int best = cur[0];
        for (int j = 1; j <= m; j++) {
            int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            int v = prev[j - 1] + cost;
            if (prev[j] + 1 < v)
                v = prev[j] + 1;
            if (cur[j - 1] + 1 < v)
                v = cur[j - 1] + 1;
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1] &&
                prev2[j - 2] + 1 < v)
                v = prev2[j - 2] + 1;
            cur[j] = v;
            if (v < best)
                best = v;
        }
        if (best > limit)
            return limit + 1;
        int *t = prev2;
        prev2 = prev;
        prev = cur;
        cur = t;
    }
    return prev[m];
}

constexpr int MAXSUGGEST = 3; // names a "did you mean" offers

// "; did you mean `A1`?" for the candidates nearest to word: one edit away
// for a word of two to five characters, a third of its length for a longer
// one, none for a single character; nothing when none is that near.
void suggest(Text &t, int word, const int *cands, int n)
{
    const char *w;
    int wl;
    if (!identspan(word, &w, &wl))
        return;
    int limit = wl < 2 ? 0 : wl / 3 > 1 ? wl / 3 : 1;
    if (limit == 0)
        return;
    int best[MAXSUGGEST];
    int cnt = 0;
    int bestd = limit + 1;
    for (int i = 0; i < n; i++) {
        const char *c;
        int cl;
        if (cands[i] == word || !identspan(cands[i], &c, &cl))
            continue;
        bool seen = false;
        for (int k = 0; k < cnt && !seen; k++)
            seen = best[k] == cands[i];
        if (seen)
            continue;
        int d = distance(w, wl, c, cl, limit);
        if (d < bestd) {
            bestd = d;
            cnt = 0;
        }
        if (d == bestd && d <= limit && cnt < MAXSUGGEST)
            best[cnt++] = cands[i];
    }
    if (cnt == 0)
        return;
    add(t, "; did you mean ");
    for (int k = 0; k < cnt; k++) {
        if (k > 0)
            add(t, k + 1 == cnt ? " or " : ", ");
        addname(t, best[k]);
    }
    add(t, "?");
}

// Where the word idnbr is declared in the text, as a label (followed by
// ':') or as an object (in the list after "given", "consider" or "let" on
// its line), looking at [from, to) of the text outside comments and the
// lines a listing adds.  The first such place, or with last the last one:
// its line (from 1) and offset; false when there is none.
bool finddecl(int idnbr, bool label, long from, long to, bool last, long *line, long *at)
{
    const char *w;
    int wl;
    if (!identspan(idnbr, &w, &wl) || intext == nullptr)
        return false;
    if (to > inlen)
        to = inlen;
    bool found = false;
    long ln = 1;
    long start = 0; // of the current line
    for (long i = 0; i < to; i++) {
        if (i == start) {
            // a line the listing adds, or the rest of a comment, is skipped
            bool added = i + 1 < inlen && ((intext[i] == '!' && intext[i + 1] == '!') ||
                                           (intext[i] == '*' && intext[i + 1] == '*'));
            if (added) {
                while (i < to && intext[i] != '\n')
                    i++;
                ln++;
                start = i + 1;
                continue;
            }
        }
        char c = intext[i];
        if (c == '\n') {
            ln++;
            start = i + 1;
            continue;
        }
        if (c == '=' && i + 1 < inlen && intext[i + 1] == '=') {
            while (i + 1 < to && intext[i + 1] != '\n')
                i++;
            continue;
        }
        if (!idchar(c) || (i > 0 && (idchar(intext[i - 1]) || intext[i - 1] == '\'')))
            continue;
        long e = i;
        while (e < inlen && (idchar(intext[e]) || intext[e] == '\''))
            e++;
        bool same = e - i == wl && memcmp(intext + i, w, static_cast<size_t>(wl)) == 0;
        if (same && i >= from) {
            bool decl = false;
            if (label) {
                long k = e;
                while (k < inlen && (intext[k] == ' ' || intext[k] == '\t'))
                    k++;
                decl = k < inlen && intext[k] == ':';
            } else {
                // back over "a, b, " to the declaring keyword, across
                // line ends (a comment before one stops the search)
                auto blank = [](char b) { return b == ' ' || b == '\t' || b == '\n' || b == '\r'; };
                long k = i - 1;
                auto word = [&](long &ws) {
                    long we = k + 1;
                    while (k >= 0 && (idchar(intext[k]) || intext[k] == '\''))
                        k--;
                    ws = k + 1;
                    return we - ws;
                };
                auto keyword = [&](long ws, long n) {
                    static const char *const declaring[] = {"given", "consider", "let"};
                    for (const char *kw : declaring)
                        if (n == static_cast<long>(strlen(kw)) &&
                            memcmp(intext + ws, kw, static_cast<size_t>(n)) == 0)
                            return true;
                    return false;
                };
                for (;;) {
                    while (k >= 0 && blank(intext[k]))
                        k--;
                    long ws = 0;
                    if (k >= 0 && intext[k] == ',') {
                        k--;
                        while (k >= 0 && blank(intext[k]))
                            k--;
                        long n = word(ws);
                        if (n == 0 || keyword(ws, n))
                            break;
                        continue;
                    }
                    long n = word(ws);
                    decl = n > 0 && keyword(ws, n);
                    break;
                }
            }
            if (decl) {
                *line = ln;
                *at = i;
                found = true;
                if (!last)
                    return true;
            }
        }
        i = e - 1;
    }
    return found;
}

// The block kinds as the text writes them.
const char *blockword(short kind)
{
    return kind == 1 ? "proof" : "now";
}

// The block closed last: its keyword's line, its kind and the line of the
// "end" that closed it (0 for a block closed for want of one).
struct Closed {
    long line;
    short kind;
    long endline;
};
Closed lastclosed;

// Records the note for the entry recorded as number k, if it was.
void notefor(int k, const Text &t)
{
    if (k <= recorded())
        appendnote(k, t.s.c_str());
}

} // namespace

void resetnames()
{
    lastclosed = Closed{};
}

void noteclosed(short kind, long line, long endline)
{
    lastclosed = Closed{line, kind, endline};
}

void noteopenblocks()
{
    if (!explaining || proofcnt < 1 || proofcnt > MAXPROOFS)
        return;
    const ProofEntry &e = pstack[proofcnt];
    Text t{};
    if (lastclosed.endline > 0 && lastclosed.line > e.line) {
        add(t, "the `");
        add(t, blockword(lastclosed.kind));
        add(t, "` on line ");
        addnumber(t, lastclosed.line);
        add(t, " is closed by the `end` on line ");
        addnumber(t, lastclosed.endline);
        add(t, ", which leaves the `");
        add(t, blockword(e.kind));
        add(t, "` on line ");
        addnumber(t, e.line);
        add(t, " open\n");
    }
    add(t, proofcnt == 1 ? "the block left open here: " : "the blocks left open here: ");
    for (int p = proofcnt; p >= 1; p--) {
        add(t, p == proofcnt ? "the `" : p == 1 ? " and the `" : ", the `");
        add(t, blockword(pstack[p].kind));
        add(t, "` on line ");
        addnumber(t, pstack[p].line);
    }
    add(t, "; each `proof` and `now` needs an `end` of its own");
    notenext(t.s.c_str());
}

void noteundeclaredlabel(int entry, const Token &r, int why)
{
    if (!explaining || entry > recorded())
        return;
    Text t{};
    long here = textoffset(r.line, r.column);
    long line = 0, at = 0;
    if (why == NOLABEL_OWNPROOF) {
        addname(t, r.idnbr);
        add(t, " names the statement this proof proves: it can be cited after the proof's "
               "`end`, not inside it");
    } else if (why == NOLABEL_SELF) {
        addname(t, r.idnbr);
        add(t, " names this very statement, and a statement cannot cite itself");
    } else if (finddecl(r.idnbr, true, here, inlen, false, &line, &at)) {
        addname(t, r.idnbr);
        add(t, " is declared on line ");
        addnumber(t, line);
        add(t, ", after this statement: a label can be cited only after it is declared");
        why = NOLABEL_SELF; // the reason is told: no other name is offered
    } else if (finddecl(r.idnbr, true, 0, here, true, &line, &at)) {
        addname(t, r.idnbr);
        add(t, " is declared on line ");
        addnumber(t, line);
        add(t, ", inside a reasoning or proof that ends before this statement, and is not "
               "seen outside it");
        why = NOLABEL_SELF;
    } else {
        add(t, "no label ");
        addname(t, r.idnbr);
        add(t, " is declared before this statement");
    }
    if (why != NOLABEL_NONE) {
        notefor(entry, t);
        return;
    }
    int cands[MAXLABELS];
    int n = 0;
    int top = labcnt < MAXLABELS ? labcnt : MAXLABELS;
    for (int s = top; s >= 1; s--)
        cands[n++] = table->labs[s].idnbr;
    suggest(t, r.idnbr, cands, n);
    notefor(entry, t);
}

void noteundeclaredobject(int entry, const Token &v)
{
    if (!explaining || entry > recorded())
        return;
    Text t{};
    long here = textoffset(v.line, v.column);
    long line = 0, at = 0;
    addname(t, v.idnbr);
    if (finddecl(v.idnbr, false, here, inlen, false, &line, &at)) {
        add(t, " is declared on line ");
        addnumber(t, line);
        add(t, ", after its use here");
    } else if (finddecl(v.idnbr, false, 0, here, true, &line, &at)) {
        add(t, " is declared on line ");
        addnumber(t, line);
        add(t, ", inside a reasoning or proof that ends before this point, and is not seen "
               "outside it");
    } else {
        add(t, " is not declared: no `given`, `consider`, `let` or quantifier introduces it");
        for (int j = 1; j <= predeclcnt && j <= MAXPREDECL; j++) {
            if (table->predecl[j].idnbr != v.idnbr)
                continue;
            add(t, "; `reserve` gives it the type ");
            addname(t, table->predecl[j].type);
            add(t, " but declares nothing");
            break;
        }
    }
    int cands[MAXVARS];
    int n = 0;
    int top = varcnt < MAXVARS ? varcnt : MAXVARS;
    for (int j = top; j >= 1; j--)
        cands[n++] = table->vars[j].idnbr;
    suggest(t, v.idnbr, cands, n);
    notefor(entry, t);
}

void notetypes(int entry, int ltype, int rtype)
{
    if (!explaining)
        return;
    Text t{};
    add(t, "the left side is of type ");
    addname(t, ltype);
    add(t, " and the right side of type ");
    addname(t, rtype);
    add(t, ": constants of two types are never equal");
    notefor(entry, t);
}

void notelettype(int entry, int lettype, int thesistype)
{
    if (!explaining)
        return;
    Text t{};
    add(t, "the `let` takes a ");
    addname(t, lettype);
    add(t, ", and the thesis quantifies over ");
    addname(t, thesistype);
    notefor(entry, t);
}

void notelocalconstant(int entry, int nbr, long line, long column)
{
    if (!explaining || entry > recorded())
        return;
    int top = varcnt < MAXVARS ? varcnt : MAXVARS;
    int idnbr = -1;
    for (int j = top; j >= 1 && idnbr == -1; j--)
        if (table->vars[j].kind == CONSTANT && table->vars[j].nbr == nbr)
            idnbr = table->vars[j].idnbr;
    if (idnbr == -1)
        return;
    Text t{};
    long here = textoffset(line, column);
    long dl = 0, at = 0;
    addname(t, idnbr);
    if (finddecl(idnbr, false, 0, here, true, &dl, &at)) {
        add(t, ", introduced on line ");
        addnumber(t, dl);
        add(t, ",");
    }
    add(t, " is a constant of this reasoning: the statement the reasoning proves is read "
           "outside it, where it does not exist");
    notefor(entry, t);
}

} // namespace quor
