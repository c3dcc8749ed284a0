// Token lists: an index list paired with one Token per slot.  Every
// operation delegates to the index-list operation of the same role.
#include "containers.h"

#include "../driver/errors.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quor {

TokenList *create(int n)
{
    TokenList *t = static_cast<TokenList *>(malloc(sizeof(TokenList)));
    if (t == nullptr)
        nomemory("a token list");
    t->elements = nullptr;
    try {
        t->index = lcreate(n);
    } catch (const NoMemory &) {
        free(t);
        throw;
    }
    int slots = t->index->size;
    t->elements = static_cast<Token *>(calloc(slots > 0 ? slots : 1, sizeof(Token)));
    if (t->elements == nullptr) {
        destroy(t);
        nomemory("a token list");
    }
    return t;
}

void destroy(TokenList *t)
{
    if (t == nullptr)
        return;
    ldestroy(t->index);
    free(t->elements);
    free(t);
}

int clear(TokenList *t)
{
    lclear(t->index);
    return 1;
}

int insert(const Token &tok, int after, TokenList *t)
{
    int s = linsert(after, t->index);
    if (s == -1)
        return -1;
    tplace(tok, s, t);
    return s;
}

void appendfull(const Token &tok)
{
    recorderr(ERR_SNTLONG, tok.line, tok.column);
    stoprun();
}

int tdelete(int i, TokenList *t)
{
    return ldelete(i, t->index);
}

int first(TokenList *t)
{
    return lfirst(t->index);
}

int last(TokenList *t)
{
    return llast(t->index);
}

int pos(Token tok)
{
    return tok.pos;
}

int complete(int start, TokenList *t)
{
    return lcomplete(start, t->index);
}

int size(int start, TokenList *t)
{
    return lsize(start, t->index);
}

// The element dump of the whole list is a trace whose switch is off in the
// running system; use printlist and ptoken when debugging by hand.
void ptlist(TokenList *) {}

void ptoken(int i, TokenList *t)
{
    if (i < 0 || i >= t->index->size)
        return;
    Token *e = &t->elements[i];
    const char *tag = nullptr;
    switch (e->kind) {
    case ATOMSY: tag = "atomsy"; break;
    case EQUALSY: tag = "equalsy"; break;
    case CONJSY: tag = "conjsy"; break;
    case NOTSY: tag = "notsy"; break;
    case FORSY: tag = "forsy"; break;
    case DECLARED: tag = "decl"; break;
    case BOUND: tag = "bound"; break;
    case CONSTANT: tag = "const"; break;
    default: break;
    }
    if (tag != nullptr)
        setname(e, tag, static_cast<int>(strlen(tag)));
    printf("TOKEN:  %s\t%d\n", e->name, e->idnbr);
}

} // namespace quor
