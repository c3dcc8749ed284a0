// List operations shared by the checker's two pools, the evaluations and the
// instances.  A list is a chain of record indices through the pool's link
// array, -1 at its end; no member of a list subsumes another.  A pool is
// described by a struct of static functions: ok(i) (i is a record of the
// pool), link(i) (the successor slot of record i), which(x, y) (1 when x
// subsumes y, 2 when y subsumes x, 0 otherwise) and release(i) (puts record
// i at the front of the free list).  Internal to the checker.
#pragma once

// Frees every record of list, in list order; a walk of at most cap records.
template <class Pool>
void freelist(int list, int cap)
{
    int n = 0;
    while (Pool::ok(list) && n++ < cap) {
        int nx = Pool::link(list);
        Pool::release(list);
        list = nx;
    }
}

// The union of lists a and b, both consumed: each member of a in turn drops
// the members of b it subsumes and is dropped when one of them subsumes it;
// the surviving members of a follow in reverse order, then those of b in
// their order.
template <class Pool>
int unitelists(int a, int b)
{
    if (!Pool::ok(a))
        return b;
    if (!Pool::ok(b))
        return a;
    int rhead = -1;
    int rlast = -1;
    int x = a;
    while (Pool::ok(x)) {
        int nx = Pool::link(x);
        Pool::link(x) = -1;
        int survives = 1;
        int prev = -1;
        int y = b;
        while (Pool::ok(y)) {
            int r = Pool::which(x, y);
            if (r == 1) {
                int ny = Pool::link(y);
                if (prev == -1)
                    b = ny;
                else
                    Pool::link(prev) = ny;
                Pool::release(y);
                y = ny;
                continue;
            }
            if (r == 2) {
                Pool::release(x);
                survives = 0;
                break;
            }
            prev = y;
            y = Pool::link(y);
        }
        if (survives) {
            Pool::link(x) = rhead;
            rhead = x;
            if (rlast == -1)
                rlast = x;
        }
        x = nx;
    }
    if (rhead == -1)
        return b;
    Pool::link(rlast) = b;
    return rhead;
}
