// Shared containers: the Token record, the index list and the token list.
//
// An index list is a linked list of slots kept in one fixed array with its
// own free chain; besides the ordinary list it lets callers build detached
// chains node by node, join chains and later declare one chain to be the
// list.  A token list pairs an index list with one Token per slot.  The
// working sentence list `fsnt` is the one token list of the system.
#pragma once

#include <cstring>

namespace quor {

// Symbol codes of the sentence form (the `kind` of a Token inside a
// sentence).  Keywords and punctuation have their own codes (scanner.h).
enum {
    ATOMSY = 8,
    EQUALSY = 9,
    IDENT = 10,
    BOUND = 11,
    CONSTANT = 12,
    DECLARED = 13,
    CONJSY = 14,
    NOTSY = 15,
    FORSY = 16,
};

constexpr int NAMELEN = 32; // name holds NAMELEN - 1 characters and a NUL

struct Token {
    char name[NAMELEN];
    int kind;    // symbol code
    int idnbr;   // identifier number, -1 for a keyword; count/type/number in sentences
    int pos;     // slot of this Token in its token list
    long line;   // 1-based line of the first character
    long column; // 1-based column, tab stops every 8 columns
};

struct IndexList {
    int first;   // first element of the list, -1 when empty
    int last;    // last element of the list, -1 when empty
    int free;    // head of the free chain, -1 when no slot is free
    int size;    // number of slots
    int *links;  // successor of each slot, -1 at the end of a chain
    char *spare; // 1 for each slot on the free chain, so join can refuse one at once
    int used;    // slots taken since the last clear are all below this one
    int *ahead;  // for each slot in use, a slot on its chain where the walk to its end may start
    int plain;   // 1 when a chain may have been cut: walks ignore ahead until the next clear
};

struct TokenList {
    IndexList *index;
    Token *elements;
};

// Index-list operations; the list is always the last argument.
IndexList *lcreate(int n);
int lclear(IndexList *l);
int linsert(int after, IndexList *l);
int is_in(int x, int start, IndexList *l);
int ldelete(int x, IndexList *l);
int lfirst(IndexList *l);
int llast(IndexList *l);
// The successor of slot i, -1 at the end of its chain or for no slot.
inline int lnext(int i, IndexList *l)
{
    return i >= 0 && i < l->size ? l->links[i] : -1;
}
// Whether i is a slot of l.
inline bool isslot(int i, const IndexList *l)
{
    return i >= 0 && i < l->size;
}
// Notes that the link of slot i is about to change, so that the next clear
// threads it again.
inline void ltouch(int i, IndexList *l)
{
    if (i >= l->used)
        l->used = i + 1;
}
// Takes the head of the free chain; -1 when none is left.
inline int ltake(IndexList *l)
{
    int s = l->free;
    if (s == -1)
        return -1;
    l->free = l->links[s];
    l->spare[s] = 0;
    l->ahead[s] = s;
    ltouch(s, l);
    return s;
}
// A new slot at the end of a detached chain: after prev, -1 for a chain of
// its own.  Linking it after a slot with a successor cuts that successor
// off, and after a free slot links the free chain to it.
inline int lappend(int prev, IndexList *l)
{
    if (prev != -1 && !isslot(prev, l))
        return -1;
    if (prev != -1 && (l->spare[prev] || l->links[prev] != -1))
        l->plain = 1;
    int s = ltake(l);
    if (s == -1)
        return -1;
    l->links[s] = -1;
    if (prev != -1) {
        ltouch(prev, l);
        l->links[prev] = s;
    }
    return s;
}
int lfindend(int i, IndexList *l);
// lfindend(i, l) for a slot i, found from a slot nearer the end when it can.
int lendof(int i, IndexList *l);
// Links the chain from b after the end of the chain from a; a free slot or
// no slot for either is refused with -1.
inline int ljoin(int a, int b, IndexList *l)
{
    if (!isslot(a, l) || !isslot(b, l) || l->spare[a] || l->spare[b])
        return -1;
    int end = l->ahead[a];
    if (l->plain || l->links[end] != -1)
        end = lendof(a, l); // sets plain when the walk runs into a ring
    ltouch(end, l);
    l->links[end] = b;
    l->ahead[a] = l->ahead[b];
    return a;
}
int lcomplete(int start, IndexList *l);
int lsize(int start, IndexList *l);
void printlist(IndexList *l);
void ldestroy(IndexList *l);

// Token-list operations.  `tdelete` is the token list's delete (the plain
// word is taken by the language).
TokenList *create(int n);
void destroy(TokenList *t);
int clear(TokenList *t);
int insert(const Token &tok, int after, TokenList *t);
int tdelete(int i, TokenList *t);
int first(TokenList *t);
int last(TokenList *t);
int pos(Token tok);
int complete(int start, TokenList *t);
int size(int start, TokenList *t);
void ptlist(TokenList *t);
void ptoken(int i, TokenList *t);

// A Token with every field zero and an empty name.
inline Token notoken()
{
    return Token{};
}
inline int next(int i, TokenList *t)
{
    return lnext(i, t->index);
}
inline int join(int a, int b, TokenList *t)
{
    return ljoin(a, b, t->index);
}
// The Token in slot i; notoken() for no slot.
inline Token cont(int i, TokenList *t)
{
    if (i < 0 || i >= t->index->size)
        return notoken();
    return t->elements[i];
}
// Copy at most NAMELEN - 1 characters of text into a Token's name.
inline void setname(Token *tok, const char *text, int len)
{
    if (len < 0)
        len = 0;
    if (len > NAMELEN - 1)
        len = NAMELEN - 1;
    for (int i = 0; i < len; i++)
        tok->name[i] = text[i];
    tok->name[len] = '\0';
}
// Copies tok into slot s; the copy's pos is the slot itself.
inline void tplace(const Token &tok, int s, TokenList *t)
{
    Token *e = &t->elements[s];
    e->kind = tok.kind;
    e->idnbr = tok.idnbr;
    e->line = tok.line;
    e->column = tok.column;
    memcpy(e->name, tok.name, NAMELEN);
    e->name[NAMELEN - 1] = '\0';
    e->pos = s;
}
// A full list at an append: the overflow (116) at tok ends the run.
[[noreturn]] void appendfull(const Token &tok);
// A copy of tok in a new slot after prev (-1: a chain of its own).
inline int append(const Token &tok, int prev, TokenList *t)
{
    int s = lappend(prev, t->index);
    if (s == -1)
        appendfull(tok);
    tplace(tok, s, t);
    return s;
}

} // namespace quor
