// The reference search: which labels in scope make a statement accepted.
//
// After a statement's own check, when a face asked for it: the candidates
// are the labels a `by` there may cite (the newest visible label of each
// name, not the statement's own, not the label of a reasoning that is
// still open) and _PREVIOUS where it is allowed.  They are ranked by what
// they share with the statement: its predicates and constants, weighed by
// how few candidates share them, then the symbols reached from those
// through other candidates; among equals the cited ones, the most often
// cited and the nearest first.  Sets of one, two, three ... candidates are
// tried in that order, each set whose members are joined to the statement
// and to one another by shared symbols, the best ranked first, and of each
// size first the sets that have every symbol of the statement; every try is
// the statement's own check with the set as its references, made with the
// recording muted (trialerrors).  A set that is accepted is made minimal by
// dropping each label in turn while the rest is still accepted.  A budget
// of checks bounds each statement's search.
#include "checker.h"

#include "../analyzer/analyzer.h"
#include "../scanner/scanner.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace quor {

int suggesting = SUGGEST_NONE;
long suggestbudget = SUGGESTBUDGET;
bool (*suggeststop)(void *) = nullptr;
void *suggeststopdata = nullptr;
bool suggeststopped = false;
SuggestEntry suggested[MAXSUGGESTED];
int suggestcnt = 0;

namespace
{

// Symbols by bit: a predicate by its identifier slot, a constant or a let
// variable by its kind and number.
constexpr int PREDBITS = NIDENTS;
constexpr int CONSTBIT = PREDBITS;              // CONSTANT n: CONSTBIT + n
constexpr int LETBIT = CONSTBIT + MAXVARS + 1;  // DECLARED n: LETBIT + n
constexpr int SYMBITS = LETBIT + MAXVARS + 1;
constexpr int SYMWORDS = (SYMBITS + 63) / 64;
using SymSet = std::uint64_t[SYMWORDS];

constexpr int MAXCANDS = MAXLABELS + 1; // the labels and _PREVIOUS
constexpr int MAXSETSIZE = 4;           // sets tried in full, by size
// Sets looked at (tried or passed over) per check of the budget.
constexpr long LOOKSPERCHECK = 64;
// Checks spent on further suggestions once one is found.
constexpr long EXTRACHECKS = 200;

struct Candidate {
    int ident; // identifier number of the label, PREVIOUSREF
    int snt;
    int slot; // label slot, MAXLABELS + 1 for _PREVIOUS: the nearness
    bool cited;
    int level;    // 1: shares a symbol with the statement; 2, 3...: reached
    double score; // the weight of what it shares
    int cites;    // how often its sentence was cited before
    SymSet syms;
    SymSet preds;
};

Candidate cands[MAXCANDS];
int ncands = 0;
int order[MAXCANDS]; // candidate numbers by rank
SymSet goalsyms;
SymSet coverable; // the statement's symbols that some candidate has
bool goalempty = true;
int symcount[SYMBITS];
int citecount[MAXSNTS + 1];

// The justification just read.
long justfrom = 0, justto = 0;
bool justwritten = false;
int justprev = 0; // what _PREVIOUS denoted there

// The search of one statement.
Token trialloc;
int savedlabels[MAXREFS + 1];
long checks = 0;
long looks = 0;
long budget = 0;
bool exhausted = false;

void clearset(SymSet s)
{
    std::memset(s, 0, sizeof(SymSet));
}

void setbit(SymSet s, int b)
{
    if (b >= 0 && b < SYMBITS)
        s[b / 64] |= std::uint64_t(1) << (b % 64);
}

bool meets(const SymSet a, const SymSet b)
{
    for (int w = 0; w < SYMWORDS; w++)
        if (a[w] & b[w])
            return true;
    return false;
}

bool emptyset(const SymSet a)
{
    for (int w = 0; w < SYMWORDS; w++)
        if (a[w])
            return false;
    return true;
}

void symbolsof(int snt, SymSet syms, SymSet preds)
{
    clearset(syms);
    clearset(preds);
    if (snt < 1 || snt > MAXSNTS)
        return;
    int start = sntarray[snt];
    if (start < 0 || start >= STORESIZE)
        return;
    int n = sntlength(&bsnt[start], STORESIZE - start);
    for (int i = start; i < start + n; i++) {
        const StoredToken &t = bsnt[i];
        if (t.kind == IDENT) {
            setbit(syms, t.idnbr - 256);
            setbit(preds, t.idnbr - 256);
        } else if (t.kind == CONSTANT && t.idnbr >= 1 && t.idnbr <= MAXVARS) {
            setbit(syms, CONSTBIT + t.idnbr);
        } else if (t.kind == DECLARED && t.idnbr >= 1 && t.idnbr <= MAXVARS) {
            setbit(syms, LETBIT + t.idnbr);
        }
    }
}

// The weight of what a and b share: each symbol by how few candidates have
// it, a predicate twice a constant.
double shared(const SymSet a, const SymSet b)
{
    double w = 0;
    for (int k = 0; k < SYMWORDS; k++)
        for (std::uint64_t m = a[k] & b[k]; m != 0; m &= m - 1) {
            int bit = k * 64 + __builtin_ctzll(m);
            w += (bit < PREDBITS ? 2.0 : 1.0) / (1 + symcount[bit]);
        }
    return w;
}

bool citedsnt(int snt)
{
    for (int k = 1; k <= MAXREFS && savedlabels[k] != -1; k++)
        if (savedlabels[k] == snt)
            return true;
    return false;
}

// The labels a `by` here may cite, each sentence once.
void gathercandidates()
{
    ncands = 0;
    static bool decided[NIDENTS];
    std::memset(decided, 0, sizeof decided);
    int top = labcnt < MAXLABELS ? labcnt : MAXLABELS;
    int self = savedlabels[0];
    auto have = [](int snt) {
        for (int c = 0; c < ncands; c++)
            if (cands[c].snt == snt)
                return true;
        return false;
    };
    for (int s = top; s >= 1; s--) {
        int id = table->labs[s].idnbr;
        int slot = id - 256;
        if (slot < 0 || slot >= NIDENTS || decided[slot])
            continue;
        bool own = false;
        for (int p = proofcnt < MAXPROOFS ? proofcnt : MAXPROOFS; p >= 1; --p) {
            int o = pstack[p].ownlabel;
            if (o >= s && o <= MAXLABELS && table->labs[o].idnbr == id)
                own = true;
        }
        int snt = table->labs[s].snt;
        if (!own && snt == self)
            continue; // the statement's own label: the name cites an older one
        decided[slot] = true;
        if (own || snt < 1 || snt > MAXSNTS || have(snt))
            continue;
        Candidate &c = cands[ncands++];
        c.ident = id;
        c.snt = snt;
        c.slot = s;
    }
    if (justprev >= 1 && justprev <= MAXSNTS && justprev != self && !have(justprev) &&
        ncands < MAXCANDS) {
        Candidate &c = cands[ncands++];
        c.ident = PREVIOUSREF;
        c.snt = justprev;
        c.slot = MAXLABELS + 1;
    }
}

// Ranks the candidates (order), best first.
void rank()
{
    SymSet dummyp;
    symbolsof(savedlabels[0], goalsyms, dummyp);
    goalempty = emptyset(goalsyms);
    std::memset(symcount, 0, sizeof symcount);
    for (int c = 0; c < ncands; c++) {
        Candidate &k = cands[c];
        symbolsof(k.snt, k.syms, k.preds);
        k.cited = citedsnt(k.snt);
        k.cites = citecount[k.snt];
        for (int w = 0; w < SYMWORDS; w++)
            for (std::uint64_t m = k.syms[w]; m != 0; m &= m - 1)
                symcount[w * 64 + __builtin_ctzll(m)]++;
    }
    // levels: what shares a symbol with the statement, then what shares a
    // symbol with those, and so on
    SymSet reached;
    std::memcpy(reached, goalsyms, sizeof reached);
    for (int c = 0; c < ncands; c++)
        cands[c].level = 0;
    for (int level = 1; level <= 6; level++) {
        SymSet grow;
        clearset(grow);
        bool any = false;
        for (int c = 0; c < ncands; c++) {
            Candidate &k = cands[c];
            if (k.level == 0 && meets(k.syms, reached)) {
                k.level = level;
                k.score = shared(k.syms, reached);
                for (int w = 0; w < SYMWORDS; w++)
                    grow[w] |= k.syms[w];
                any = true;
            }
        }
        for (int w = 0; w < SYMWORDS; w++)
            reached[w] |= grow[w];
        if (!any)
            break;
    }
    clearset(coverable);
    for (int c = 0; c < ncands; c++)
        for (int w = 0; w < SYMWORDS; w++)
            coverable[w] |= cands[c].syms[w] & goalsyms[w];
    for (int c = 0; c < ncands; c++) {
        if (cands[c].level == 0) {
            cands[c].level = 7;
            cands[c].score = 0;
        }
        order[c] = c;
    }
    std::stable_sort(order, order + ncands, [](int a, int b) {
        const Candidate &x = cands[a], &y = cands[b];
        if (x.cited != y.cited)
            return x.cited;
        if (x.level != y.level)
            return x.level < y.level;
        if (x.score != y.score)
            return x.score > y.score;
        if (x.cites != y.cites)
            return x.cites > y.cites;
        return x.slot > y.slot;
    });
}

// The check of the statement with the candidates set[0..n) as its
// references, in the order of the text (_PREVIOUS last): accepted?
bool accepts(int *set, int n)
{
    std::sort(set, set + n, [](int a, int b) { return cands[a].slot < cands[b].slot; });
    labels[0] = savedlabels[0];
    for (int k = 0; k < n; k++)
        labels[k + 1] = cands[set[k]].snt;
    labels[n + 1] = -1;
    bool was = explaining;
    explaining = false;
    trialerrors = 0;
    checkinfer(trialloc);
    bool ok = trialerrors == 0;
    trialerrors = -1;
    explaining = was;
    checks++;
    return ok;
}

bool spent()
{
    if (!suggeststopped && suggeststop != nullptr && looks % SUGGESTPOLL == 0 &&
        suggeststop(suggeststopdata))
        suggeststopped = true;
    if (suggeststopped)
        return true;
    if (checks >= suggestbudget || looks >= suggestbudget * LOOKSPERCHECK) {
        exhausted = true;
        return true;
    }
    // the checks left for further suggestions once one is found
    return checks >= budget || looks >= budget * LOOKSPERCHECK;
}

// Drops from set each label without which it is still accepted.
int minimize(int *set, int n)
{
    for (int i = 0; i < n && n > 1;) {
        int rest[MAXREFS];
        int m = 0;
        for (int k = 0; k < n; k++)
            if (k != i)
                rest[m++] = set[k];
        if (accepts(rest, m)) {
            std::memcpy(set, rest, sizeof(int) * m);
            n = m;
            i = 0;
        } else {
            i++;
        }
    }
    std::sort(set, set + n, [](int a, int b) { return cands[a].slot < cands[b].slot; });
    return n;
}

// Whether the members of set are joined to the statement and to one
// another by shared symbols.
bool joined(const int *set, int n)
{
    bool in[MAXSETSIZE] = {};
    int got = 0;
    if (!goalempty) {
        for (int k = 0; k < n; k++)
            if (meets(cands[set[k]].syms, goalsyms)) {
                in[k] = true;
                got++;
            }
    } else {
        in[0] = true;
        got = 1;
    }
    if (got == 0)
        return false;
    for (bool grew = true; grew && got < n;) {
        grew = false;
        for (int k = 0; k < n; k++) {
            if (in[k])
                continue;
            for (int j = 0; j < n; j++)
                if (in[j] && meets(cands[set[k]].syms, cands[set[j]].syms)) {
                    in[k] = true;
                    got++;
                    grew = true;
                    break;
                }
        }
    }
    return got == n;
}

// Whether the members of set together have every symbol of the statement
// that some candidate has (coverable).

bool covers(const int *set, int n)
{
    for (int w = 0; w < SYMWORDS; w++) {
        std::uint64_t have = 0;
        for (int k = 0; k < n; k++)
            have |= cands[set[k]].syms[w];
        if ((coverable[w] & ~have) != 0)
            return false;
    }
    return true;
}

// The pass of a size: first the sets that cover the statement's symbols,
// then the others.
bool covering = true;

SuggestEntry *entry = nullptr;

bool holds(const SuggestEntry &e, const int *set, int n)
{
    // whether a suggestion kept is part of set: set is then not minimal
    for (int s = 0; s < e.nsets; s++) {
        int found = 0;
        for (int i = 0; i < e.setlen[s]; i++)
            for (int k = 0; k < n; k++)
                if (cands[set[k]].ident == e.sets[s][i])
                    found++;
        if (found == e.setlen[s])
            return true;
    }
    return false;
}

void keep(const int *set, int n)
{
    SuggestEntry &e = *entry;
    if (e.nsets >= SUGGESTSETS || holds(e, set, n))
        return;
    e.setlen[e.nsets] = n;
    for (int k = 0; k < n; k++)
        e.sets[e.nsets][k] = cands[set[k]].ident;
    e.nsets++;
}

// Tries the sets of size n whose largest rank is w, each with the first
// members drawn from the ranks below w; false once the search is over.
bool trysets(int n, int *pick, int depth, int from, int w)
{
    if (depth == n - 1) {
        int set[MAXSETSIZE];
        for (int k = 0; k < n - 1; k++)
            set[k] = order[pick[k]];
        set[n - 1] = order[w];
        looks++;
        if (spent())
            return false;
        if (covers(set, n) != covering || !joined(set, n) || holds(*entry, set, n))
            return true;
        if (accepts(set, n)) {
            int m = minimize(set, n);
            keep(set, m);
            if (entry->nsets >= SUGGESTSETS)
                return false;
            if (entry->nsets == 1)
                budget = std::min(budget, checks + EXTRACHECKS);
        }
        return true;
    }
    for (int r = from; r < w; r++) {
        pick[depth] = r;
        if (!trysets(n, pick, depth + 1, r + 1, w))
            return false;
    }
    return true;
}

void search()
{
    int pick[MAXSETSIZE];
    if (savedlabels[1] != -1 && accepts(pick, 0)) {
        keep(pick, 0); // what it cites stands in its way
        return;
    }
    for (int n = 1; n <= MAXSETSIZE && n <= ncands; n++) {
        for (int pass = 0; pass < 2; pass++) {
            covering = pass == 0;
            for (int w = n - 1; w < ncands; w++)
                if (!trysets(n, pick, 0, 0, w))
                    return;
        }
        if (entry->nsets > 0)
            return;
    }
    if (entry->nsets > 0 || spent())
        return;
    // larger sets: the best ranked that fit into one justification, made
    // minimal if they are accepted together
    int set[MAXREFS];
    int n = 0;
    for (int r = 0; r < ncands && n < MAXREFS - 1; r++)
        if (cands[order[r]].level < 7)
            set[n++] = order[r];
    if (n > MAXSETSIZE && accepts(set, n))
        keep(set, minimize(set, n));
}

// The cited labels an accepted statement can do without.
void unneeded()
{
    SuggestEntry &e = *entry;
    int set[MAXREFS];
    int n = 0;
    for (int k = 1; k <= MAXREFS && savedlabels[k] != -1; k++) {
        int c = 0;
        while (c < ncands && cands[c].snt != savedlabels[k])
            c++;
        if (c == ncands)
            return; // a reference the search does not know: nothing to say
        bool again = false;
        for (int j = 0; j < n; j++)
            again = again || set[j] == c;
        if (!again)
            set[n++] = c;
    }
    if (n == 0 || !accepts(set, n))
        return;
    int all[MAXREFS];
    std::memcpy(all, set, sizeof(int) * n);
    int m = accepts(set, 0) ? 0 : minimize(set, n);
    for (int k = 0; k < n; k++) {
        bool kept = false;
        for (int j = 0; j < m; j++)
            kept = kept || set[j] == all[k];
        if (!kept)
            e.unneeded[e.nunneeded++] = cands[all[k]].ident;
    }
    if (e.nunneeded > 0) {
        e.nsets = 1; // the references it needs, perhaps none
        e.setlen[0] = m;
        for (int j = 0; j < m; j++)
            e.sets[0][j] = cands[set[j]].ident;
    }
}

} // namespace

void notejustification(long from, long to, bool written)
{
    justfrom = from;
    justto = to;
    justwritten = written;
    justprev = prevsnt;
}

void suggestrefs(const Token &loc, long from, long to, bool failed)
{
    std::memcpy(savedlabels, labels, sizeof savedlabels);
    bool cancelled = false;
    for (int k = 1; k <= MAXREFS && labels[k] != -1; k++)
        if (labels[k] < 1 || labels[k] > MAXSNTS)
            cancelled = true; // a reference the check could not use
    if (!cancelled && !suggeststopped && suggestcnt < MAXSUGGESTED && (failed || suggesting == SUGGEST_ALL) &&
        savedlabels[0] >= 1 && savedlabels[0] <= MAXSNTS &&
        (failed || savedlabels[1] != -1)) {
        SuggestEntry &e = suggested[suggestcnt];
        e = SuggestEntry{};
        e.from = from;
        e.to = to;
        e.editfrom = justfrom;
        e.editto = justto;
        e.written = justwritten;
        e.accepted = !failed;
        e.line = loc.line;
        e.column = loc.column;
        entry = &e;
        trialloc = loc;
        checks = 0;
        looks = 0;
        budget = suggestbudget;
        exhausted = false;
        gathercandidates();
        if (failed) {
            rank();
            search();
        } else {
            unneeded();
        }
        // minimized, a later set may have come out smaller than an earlier one
        for (int a = 1; a < e.nsets; a++)
            for (int b = a; b > 0 && e.setlen[b] < e.setlen[b - 1]; b--) {
                std::swap(e.setlen[b], e.setlen[b - 1]);
                std::swap(e.sets[b], e.sets[b - 1]);
            }
        e.exhausted = exhausted;
        e.checks = checks;
        entry = nullptr;
        if (failed || e.nunneeded > 0)
            suggestcnt++;
        std::memcpy(labels, savedlabels, sizeof savedlabels);
    }
    for (int k = 1; k <= MAXREFS && savedlabels[k] != -1; k++)
        if (savedlabels[k] >= 1 && savedlabels[k] <= MAXSNTS)
            citecount[savedlabels[k]]++;
}

void resetsuggest()
{
    suggestcnt = 0;
    suggeststop = nullptr;
    suggeststopdata = nullptr;
    suggeststopped = false;
    std::memset(citecount, 0, sizeof citecount);
    justfrom = justto = 0;
    justwritten = false;
    justprev = 0;
}

} // namespace quor
