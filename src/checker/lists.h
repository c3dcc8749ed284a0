// List operations shared by the checker's two pools, the evaluations and the
// instances.  A list is a chain of record indices through the pool's link
// array, -1 at its end; no member of a list subsumes another.  A pool is
// described by a struct of static members: size (its records), ok(i) (i is
// a record of the pool), link(i) (the successor slot of record i), which(x,
// y) (1 when x subsumes y, 2 when y subsumes x, 0 otherwise) and release(i)
// (puts record i at the front of the free list), and optionally absorb(x, y)
// (x stays in a union where y, which x subsumes, is released).  Internal to
// the checker.
#pragma once

namespace quor {

// The links of a pool of N records in index order, each record's successor
// the next one: made once at compile time and copied at every reset.
template <int N>
struct PoolLinks {
    int link[N];
};
template <int N>
constexpr PoolLinks<N> makelinks()
{
    PoolLinks<N> l{};
    for (int j = 0; j < N - 1; j++)
        l.link[j] = j + 1;
    l.link[N - 1] = -1;
    return l;
}

// The walk that puts a new member into a list: every member the candidate
// subsumes (which(m) == 1) is unlinked and released; 0 as soon as a member
// subsumes the candidate (which(m) == 2), which then stays out; 1 when the
// candidate is to be added.
template <class Pool, class Which>
int siftlist(int *list, Which which)
{
    int prev = -1;
    int m = *list;
    while (Pool::ok(m)) {
        int r = which(m);
        if (r == 1) {
            int nx = Pool::link(m);
            if (prev == -1)
                *list = nx;
            else
                Pool::link(prev) = nx;
            Pool::release(m);
            m = nx;
            continue;
        }
        if (r == 2)
            return 0;
        prev = m;
        m = Pool::link(m);
    }
    return 1;
}

// Frees every record of list, in list order; a walk of at most the pool's
// size.
template <class Pool>
void freelist(int list)
{
    int n = 0;
    while (Pool::ok(list) && n++ < Pool::size) {
        int nx = Pool::link(list);
        Pool::release(list);
        list = nx;
    }
}

// The walk of a product of lists a and b, both consumed: step(x, y) for
// every member x of a in order with every member y of b in order, each x
// released after its row, then b.  A false step (the pool ran out) ends the
// walk at once with false, leaving the rest of a and b to the next reset.
template <class Pool, class Step>
bool productlists(int a, int b, Step step)
{
    int x = a;
    while (Pool::ok(x)) {
        for (int y = b; Pool::ok(y); y = Pool::link(y))
            if (!step(x, y))
                return false;
        int nx = Pool::link(x);
        Pool::release(x);
        x = nx;
    }
    freelist<Pool>(b);
    return true;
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
                if constexpr (requires { Pool::absorb(x, y); })
                    Pool::absorb(x, y);
                Pool::release(y);
                y = ny;
                continue;
            }
            if (r == 2) {
                if constexpr (requires { Pool::absorb(y, x); })
                    Pool::absorb(y, x);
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

} // namespace quor
