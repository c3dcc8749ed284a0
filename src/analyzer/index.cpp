#include "index.h"
#include "analyzer.h"

namespace quor {

std::vector<IdxToken> idxtoks;
std::vector<IdxName> idxnames;
std::vector<IdxRef> idxrefs;
std::vector<IdxItem> idxitems;
std::vector<int> idxtop;

namespace
{

// The name in each slot of the variable table and of the labels.
int varname[MAXVARS + 1];
int labname[MAXLABELS + 1];

bool afteropener = true; // the next token shifted starts a statement
int stmtfirst = 0;       // the first token of the statement being read

// An open reasoning: its item, the statement it belongs to and the
// sentence count when it opened.
struct Frame {
    int item;
    int stmtfirst;
    int snt;
};
std::vector<Frame> frames;
int pending = -1; // a reasoning just closed, for the statement it ends
int pendingfirst = 0;
int pendingsnt = 0;

void place(int item)
{
    if (frames.empty())
        idxtop.push_back(item);
    else
        idxitems[frames.back().item].children.push_back(item);
}

int last()
{
    return static_cast<int>(idxtoks.size()) - 1;
}

// Whether n is a name of this text's index (the slot tables of a first
// check start at 0, not -1).
bool known(int n)
{
    return n >= 0 && n < static_cast<int>(idxnames.size());
}

} // namespace

bool indexing = true;

void resetindex()
{
    // The memory goes too: between checks the core holds none.
    std::vector<IdxToken>().swap(idxtoks);
    std::vector<IdxName>().swap(idxnames);
    std::vector<IdxRef>().swap(idxrefs);
    std::vector<IdxItem>().swap(idxitems);
    std::vector<int>().swap(idxtop);
    std::vector<Frame>().swap(frames);
    for (int &n : varname)
        n = -1;
    for (int &n : labname)
        n = -1;
    afteropener = true;
    stmtfirst = 0;
    pending = -1;
}

void idxshift(int code, const Token &t, long start, long end, bool opener)
{
    idxtoks.push_back({start, end, code, t.line, t.column});
    if (afteropener)
        stmtfirst = last();
    afteropener = opener;
}

int idxfind(long line, long column)
{
    if (!indexing)
        return -1;
    for (int i = last(); i >= 0; i--) {
        const IdxToken &k = idxtoks[i];
        if (k.line == line && k.column == column)
            return i;
        if (k.line < line)
            break;
    }
    return -1;
}

static void addname(const Token &t, IdxKind kind, int type)
{
    int tok = idxfind(t.line, t.column);
    if (tok >= 0)
        idxnames.push_back({kind, tok, type, -1});
}

void idxvar(const Token &t, int kind, int type, int slot)
{
    if (!indexing)
        return;
    addname(t, kind == CONSTANT ? IDX_CONSTANT : IDX_VARIABLE, type);
    if (slot >= 0 && slot <= MAXVARS)
        varname[slot] = static_cast<int>(idxnames.size()) - 1;
}

void idxreserve(const Token &t, int type)
{
    if (!indexing)
        return;
    addname(t, IDX_RESERVED, type);
}

void idxlabel(const Token &t, int slot)
{
    if (!indexing)
        return;
    addname(t, IDX_LABEL, -1);
    if (slot >= 0 && slot <= MAXLABELS)
        labname[slot] = static_cast<int>(idxnames.size()) - 1;
}

static void addref(const Token &t, int name, int snt)
{
    int tok = idxfind(t.line, t.column);
    if (tok >= 0)
        idxrefs.push_back({tok, known(name) ? name : -1, snt});
}

void idxvarref(const Token &t, int slot)
{
    if (!indexing)
        return;
    addref(t, slot >= 1 && slot <= MAXVARS ? varname[slot] : -1, 0);
}

void idxlabelref(const Token &t, int slot)
{
    if (!indexing)
        return;
    addref(t, slot >= 1 && slot <= MAXLABELS ? labname[slot] : -1, 0);
}

void idxprevref(const Token &t, int snt)
{
    if (!indexing)
        return;
    addref(t, -1, snt);
}

static void leave(int *names, int from, int to)
{
    for (int s = from + 1; s <= to; s++) {
        if (known(names[s]) && idxnames[names[s]].scopeend < 0)
            idxnames[names[s]].scopeend = last();
        names[s] = -1;
    }
}

void idxvarsend(int n, int count)
{
    if (!indexing)
        return;
    if (n >= 0)
        leave(varname, n, count < MAXVARS ? count : MAXVARS);
}

void idxlabelsend(int n, int count)
{
    if (!indexing)
        return;
    if (n >= 0)
        leave(labname, n, count < MAXLABELS ? count : MAXLABELS);
}

void idxopen(IdxItemKind kind)
{
    if (!indexing)
        return;
    idxitems.push_back({kind, last(), last(), sntcnt, {}});
    frames.push_back({static_cast<int>(idxitems.size()) - 1, stmtfirst, sntcnt});
    pending = -1;
}

void idxclose()
{
    if (!indexing)
        return;
    if (frames.empty())
        return;
    Frame f = frames.back();
    frames.pop_back();
    idxitems[f.item].last = last();
    pending = f.item;
    pendingfirst = f.stmtfirst;
    pendingsnt = f.snt;
    stmtfirst = f.stmtfirst;
}

void idxitem(IdxItemKind kind)
{
    if (!indexing)
        return;
    IdxItem it{kind, stmtfirst, last(), sntcnt, {}};
    if (pending >= 0 && pendingfirst == stmtfirst) {
        // The reasoning just closed is this statement's proof or now.
        it.children.push_back(pending);
        if (idxitems[pending].kind == IDX_PROOF)
            it.snt = pendingsnt;
    }
    pending = -1;
    idxitems.push_back(std::move(it));
    place(static_cast<int>(idxitems.size()) - 1);
}

void idxfinish()
{
    if (!indexing)
        return;
    while (!frames.empty()) {
        idxclose();
        place(pending);
        pending = -1;
    }
}

} // namespace quor
