// --explain-error N: the entry of the error index for N.
#include "render.h"

#include "errorindex.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace render
{

// Returns 0 once the entry's page is written, 2 when no entry matches, 4 when standard output
// fails.
int errorpage(const char *number)
{
    char *end = nullptr;
    long n = strtol(number, &end, 10);
    const face::ErrorEntry *e = nullptr;
    // Rejects empty input and trailing text such as "12x"; the bound also catches strtol's
    // LONG_MAX on overflow, before the cast could narrow it.
    if (end != number && *end == '\0' && n >= 0 && n < 100000)
        e = face::errorentry(static_cast<int>(n));
    if (e == nullptr) {
        fprintf(stderr,
                "quorliand: no error or warning numbered '%s' (try 'quorliand --help')\n",
                number);
        return 2;
    }
    std::string page = face::errorpage(*e);
    bool written = fwrite(page.data(), 1, page.size(), stdout) == page.size();
    // Buffered output may fail only when flushed.
    written = fflush(stdout) == 0 && written;
    if (!written) {
        fputs("quorliand: write error\n", stderr);
        return 4;
    }
    return 0;
}

} // namespace render
