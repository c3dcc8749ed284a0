// Linked in front of checkinfer (-Wl,--wrap=SYMBOL, with -DCHECKINFER='"SYMBOL"' the
// symbol of checkinfer in the version it is built for): after every check
// it writes one line to standard error with a hash of what the check leaves
// behind in the checker's tables: the evaluation pool with its records,
// links and free list, the equality classes, the basic sentences with their
// marks, the check form, and the instance pool's links, free list and first
// level.  bench/comparepools.sh builds two versions of the checker with it
// and compares the lines: an optimisation must leave every table as it was,
// not only the listing.  Levels of an instance record beyond those its
// universal sentence can open are never read and are not compared, nor is the
// scratch binding instarray, which is cleared before every match attempt.
#include "checker/checker.h"

#include <cstdint>
#include <cstdio>

// older versions have the core's names in the global namespace
namespace quor {
}
using namespace quor;

// The checker's own checkinfer, and this one in its place, by symbol name.
void realcheck(Token loc) __asm__("__real_" CHECKINFER);
void wrapcheck(Token loc) __asm__("__wrap_" CHECKINFER);

static std::uint64_t hash = 1469598103934665603ull;

static void mix(long long v)
{
    for (int i = 0; i < 8; i++) {
        hash ^= static_cast<std::uint64_t>(v >> (8 * i)) & 0xff;
        hash *= 1099511628211ull;
    }
}

void wrapcheck(Token loc)
{
    realcheck(loc);
    hash = 1469598103934665603ull;
    mix(freeevals);
    for (int e = 0; e < MAXEVALS; e++) {
        mix(nexteval[e]);
        mix(evals[e].trueset);
        mix(evals[e].falseset);
    }
    for (int c = 0; c < EQSLOTS; c++)
        mix(eqclass[c]);
    mix(basnbr);
    for (int k = 0; k <= basnbr && k < MAXBASICS; k++) {
        mix(basics[k].mark);
        mix(basics[k].len);
        mix(basics[k].start);
    }
    mix(checkindex);
    for (int i = 0; i < checkindex && i < CHECKSIZE; i++) {
        mix(check[i].kind);
        mix(check[i].val);
    }
    mix(freeinsts);
    mix(bdnbr);
    for (int j = 0; j < LEVELSLOTS; j++)
        mix(bdtype[j]);
    for (int i = 0; i < MAXINSTS; i++) {
        mix(nextinst[i]);
        mix(insts[i].bind[1]);
    }
    fprintf(stderr, "check %d:%d %016llx\n", loc.line, loc.column,
            static_cast<unsigned long long>(hash));
}
