// An allocator that fails once, for the whole-process tests: preloaded
// (LD_PRELOAD), it makes the N-th call of malloc, calloc or realloc, N from
// the environment variable QUOR_FAILALLOC, return NULL with ENOMEM (and the
// calls after it, QUOR_FAILRUN in all, 1 by default), and passes every
// other call to the C library.  With QUOR_ALLOCCOUNT naming a
// file, the number of calls made is written there at exit.
#include <cerrno>
#include <cstdio>
#include <cstdlib>

extern "C" {
void *__libc_malloc(size_t n);
void *__libc_calloc(size_t n, size_t size);
void *__libc_realloc(void *p, size_t n);
}

namespace
{

long calls = 0;
long failat = -1; // -1: not read yet
long failrun = 1; // calls failing in a row from failat

bool failnow()
{
    if (failat < 0) {
        const char *n = getenv("QUOR_FAILALLOC");
        failat = n != nullptr ? atol(n) : 0;
        const char *k = getenv("QUOR_FAILRUN");
        failrun = k != nullptr ? atol(k) : 1;
    }
    ++calls;
    if (failat == 0 || calls < failat || calls >= failat + failrun)
        return false;
    errno = ENOMEM;
    return true;
}

struct Count {
    ~Count()
    {
        const char *path = getenv("QUOR_ALLOCCOUNT");
        if (path == nullptr)
            return;
        if (FILE *f = fopen(path, "w")) {
            fprintf(f, "%ld\n", calls);
            fclose(f);
        }
    }
} count;

} // namespace

extern "C" {
void *malloc(size_t n)
{
    return failnow() ? nullptr : __libc_malloc(n);
}
void *calloc(size_t n, size_t size)
{
    return failnow() ? nullptr : __libc_calloc(n, size);
}
void *realloc(void *p, size_t n)
{
    return failnow() ? nullptr : __libc_realloc(p, n);
}
}
