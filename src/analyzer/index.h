// The index of a text, for tools: the tokens the parser shifted, the names
// the text declares (labels, constants, variables, reservations) with where
// they stop being visible, the uses that resolve to them, and the items an
// outline shows (axioms, statements, reasonings), nested as the reasonings
// nest.  The index only records: it changes no table, pool, error or
// listing, and nothing in the core reads it.
#pragma once

#include "../containers/containers.h"

#include <vector>

namespace quor {

struct IdxToken {
    long start, end; // byte offsets, end exclusive
    int code;        // the scanner's code
    long line, column;
};

enum IdxKind {
    IDX_LABEL,
    IDX_CONSTANT,
    IDX_VARIABLE,
    IDX_RESERVED,
};

struct IdxName {
    IdxKind kind;
    int tok;      // the declaring occurrence
    int type;     // identifier number of the type, -1 for none
    int scopeend; // the last token it is visible at, -1 to the text's end
};

struct IdxRef {
    int tok;  // the use
    int name; // the name it resolves to, -1 for none
    int snt;  // for _PREVIOUS: the sentence it denotes, else 0
};

enum IdxItemKind {
    IDX_AXIOM,
    IDX_STATEMENT,
    IDX_PROOF,
    IDX_NOW,
};

struct IdxItem {
    IdxItemKind kind;
    int first, last;           // tokens; last < first when empty
    int snt;                   // the sentence it stored, 0 for none
    std::vector<int> children; // items inside it
};

extern std::vector<IdxToken> idxtoks;
extern std::vector<IdxName> idxnames;
extern std::vector<IdxRef> idxrefs;
extern std::vector<IdxItem> idxitems;
extern std::vector<int> idxtop; // the items outside every reasoning

// Whether the check keeps the index; without it every call below does
// nothing (the entry point sets it from its options), but for idxshift,
// which its caller makes only while indexing.
extern bool indexing;

void resetindex();
// The parser shifted a token; opener: a statement begins after it.  Called
// only while indexing: the parser tests that first, since it shifts every
// token.
void idxshift(int code, const Token &t, long start, long end, bool opener);
// The index of the shifted token at line and column, -1 when none.
int idxfind(long line, long column);
// A name is declared; slot is its entry in the variable table (vars) or
// its label number (labels).
void idxvar(const Token &t, int kind, int type, int slot);
void idxreserve(const Token &t, int type);
void idxlabel(const Token &t, int slot);
// A use resolves to variable slot or label slot (0: to nothing).
void idxvarref(const Token &t, int slot);
void idxlabelref(const Token &t, int slot);
void idxprevref(const Token &t, int snt);
// Variables above slot n, or labels above number n, leave scope.
void idxvarsend(int n, int count);
void idxlabelsend(int n, int count);
// A reasoning opens (the opener just shifted) or closes (its end just
// shifted, or missing); an axiom or a statement or step has ended.
void idxopen(IdxItemKind kind);
void idxclose();
void idxitem(IdxItemKind kind);
// Closes what a stopped check left open.
void idxfinish();

} // namespace quor
