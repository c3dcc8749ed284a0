// Index lists: a linked list of slots kept in one fixed array of links,
// with a free chain threaded through the unused slots.  Detached chains
// built with lappend and ljoin share the same array until lcomplete makes
// one of them the list.
#include "containers.h"
#include "../driver/errors.h"

#include <cstdio>
#include <cstdlib>

namespace quor {

// Every walk along a chain stops after at most `size` steps, so a chain
// that a caller has closed into a ring cannot hang the run.
IndexList *lcreate(int n)
{
    IndexList *l = static_cast<IndexList *>(malloc(sizeof(IndexList)));
    if (l == nullptr)
        nomemory("a list");
    if (n < 0)
        n = 0;
    l->size = n;
    l->links = static_cast<int *>(malloc(sizeof(int) * (n > 0 ? n : 1)));
    l->spare = static_cast<char *>(malloc(n > 0 ? n : 1));
    l->ahead = static_cast<int *>(malloc(sizeof(int) * (n > 0 ? n : 1)));
    if (l->links == nullptr || l->spare == nullptr || l->ahead == nullptr) {
        ldestroy(l);
        nomemory("a list");
    }
    l->used = n;
    lclear(l);
    return l;
}

void ldestroy(IndexList *l)
{
    if (l == nullptr)
        return;
    free(l->links);
    free(l->spare);
    free(l->ahead);
    free(l);
}

int lclear(IndexList *l)
{
    // Slots are handed out in ascending order after a clear, so only the
    // slots below `used` can have left the free chain; those above it are
    // still threaded as the previous clear left them.
    for (int i = 0; i < l->used; i++) {
        l->links[i] = i + 1;
        l->spare[i] = 1;
    }
    l->used = 0;
    if (l->size > 0)
        l->links[l->size - 1] = -1;
    l->free = l->size > 0 ? 0 : -1;
    l->first = -1;
    l->last = -1;
    l->plain = 0;
    return 1;
}

// The end of a chain is found by a walk from a slot on the chain nearer
// its end, the slot's `ahead`.  That walk ends where the walk from the slot
// itself ends as long as every change of a link since the last clear has
// only lengthened chains: the end of a chain linked to a slot in use, or a
// slot just taken put at the end of a chain, in front of one or between
// two of its slots.  Each slot taken is its own `ahead`, and a join hands
// the joined chain's `ahead` to the chain it extends.  A change that may
// cut a chain (a link that was not the end of its chain replaced, a slot
// deleted) or link a slot in use with a free one sets `plain`, and so
// does a walk from `ahead` that runs into a ring; the walks then start at
// the slot itself, as every walk does when the slot is free.

int linsert(int after, IndexList *l)
{
    if (after != -1 && !isslot(after, l))
        return -1;
    int with = after == -1 ? l->first : after; // the slot the new one is linked with
    if (with != -1 && l->spare[with])
        l->plain = 1;
    int s = ltake(l);
    if (s == -1)
        return -1;
    if (after == -1) {
        l->links[s] = l->first;
        l->first = s;
        if (l->last == -1)
            l->last = s;
    } else {
        l->links[s] = l->links[after];
        ltouch(after, l);
        l->links[after] = s;
        if (after == l->last)
            l->last = s;
    }
    return s;
}

int is_in(int x, int start, IndexList *l)
{
    if (x == start)
        return -1;
    int p = start;
    for (int steps = 0; isslot(p, l) && steps < l->size; steps++) {
        if (l->links[p] == x)
            return p;
        p = l->links[p];
    }
    return -2;
}

int ldelete(int x, IndexList *l)
{
    if (!isslot(x, l))
        return 0;
    int pred = is_in(x, l->first, l);
    if (pred == -2)
        return 0;
    l->plain = 1;
    int succ = l->links[x];
    if (x == l->last)
        l->last = pred;
    if (x == l->first)
        l->first = succ;
    else {
        ltouch(pred, l);
        l->links[pred] = succ;
    }
    ltouch(x, l);
    l->links[x] = l->free;
    l->free = x;
    l->spare[x] = 1;
    return 1;
}

int lfirst(IndexList *l)
{
    return l->first;
}

int llast(IndexList *l)
{
    return l->last;
}

// lfindend(i, l) for a slot i, the walk starting at i's `ahead` when it
// can; i's `ahead` becomes the end found.  A link is -1 or a slot.
int lendof(int i, IndexList *l)
{
    if (l->plain || l->spare[i]) [[unlikely]]
        return lfindend(i, l);
    const int *links = l->links;
    int e = l->ahead[i];
    for (int left = l->size - 1; links[e] >= 0 && left > 0; left--)
        e = links[e];
    if (links[e] >= 0) [[unlikely]] { // no end within size slots: a ring
        l->plain = 1;
        return lfindend(i, l);
    }
    l->ahead[i] = e;
    return e;
}

// Kept out of line: the walks that start at `ahead` stay short.
[[gnu::noinline]] int lfindend(int i, IndexList *l)
{
    if (!isslot(i, l))
        return -1;
    for (int steps = 1; isslot(l->links[i], l) && steps < l->size; steps++)
        i = l->links[i];
    return i;
}

int lcomplete(int start, IndexList *l)
{
    if (!isslot(start, l))
        return -1;
    l->first = start;
    l->last = lendof(start, l);
    return start;
}

int lsize(int start, IndexList *l)
{
    int n = 0;
    for (int p = start; isslot(p, l) && n < l->size; p = l->links[p])
        n++;
    return n;
}

void printlist(IndexList *l)
{
    printf("*** THE LIST ***\n\n");
    printf("FIRST:  %d\n", l->first);
    printf("LAST:   %d\n", l->last);
    printf("FREE:   %d\n", l->free);
    printf("SIZE:   %d\n", l->size);
    printf("\n");
    for (int i = 0; i < l->size; i++)
        printf("ELEMENT %d:  %d\n", i, l->links[i]);
    printf("\n");
}

} // namespace quor
