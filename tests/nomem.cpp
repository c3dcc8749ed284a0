// Running out of memory inside the core: every allocation the core makes
// (malloc, calloc, realloc and operator new, wrapped at link time) fails in
// turn, the first, the second, and so on, while a text is checked.  Each
// such check must come back with CHECK_NOMEM and a message, or with the
// result it has without the failure (the failed allocation was not needed
// for it: a second try of the same size), never with another verdict; and
// the next check in the same process must give the normal result.  Under
// the sanitizers a leak or a stale pointer left by the unwinding shows too.
//
//   nomem TEXT...
#include <quorliand/check.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>
#include <string>

using namespace quor;

extern "C" {
void *__real_malloc(size_t n);
void *__real_calloc(size_t n, size_t size);
void *__real_realloc(void *p, size_t n);
void *__real__Znwm(size_t n); // operator new
}

namespace
{
long countdown = 0; // the allocation that fails: 1 the next one; 0 none

bool failnow()
{
    return countdown > 0 && --countdown == 0;
}
} // namespace

extern "C" {
void *__wrap_malloc(size_t n)
{
    return failnow() ? nullptr : __real_malloc(n);
}
void *__wrap_calloc(size_t n, size_t size)
{
    return failnow() ? nullptr : __real_calloc(n, size);
}
void *__wrap_realloc(void *p, size_t n)
{
    return failnow() ? nullptr : __real_realloc(p, n);
}
void *__wrap__Znwm(size_t n)
{
    if (failnow())
        throw std::bad_alloc();
    return __real__Znwm(n);
}
}

int main(int argc, char **argv)
{
    int passed = 0;
    int failed = 0;
    for (int a = 1; a < argc; a++) {
        std::ifstream f(argv[a], std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        std::string text = s.str();
        CheckResult want = checktext(text);
        bool reached = false; // some failure left the check unfinished
        for (long n = 1; n < 100000; n++) {
            countdown = n;
            CheckResult r = checktext(text);
            bool hit = countdown == 0;
            countdown = 0;
            bool ok;
            if (r.status == CHECK_NOMEM)
                ok = !r.fault.empty() && r.listing.empty() && r.diagnostics.empty();
            else
                ok = r.status == want.status && r.listing == want.listing;
            CheckResult after = checktext(text);
            ok = ok && after.status == want.status && after.listing == want.listing;
            if (r.status == CHECK_NOMEM)
                reached = true;
            if (!ok) {
                failed++;
                std::printf("FAIL %s: allocation %ld (status %d)\n", argv[a], n, r.status);
            } else {
                passed++;
            }
            if (!hit) // the check made fewer than n allocations: done
                break;
        }
        if (!reached) {
            failed++;
            std::printf("FAIL %s: no failed allocation ended a check\n", argv[a]);
        }
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
