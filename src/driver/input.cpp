// The input text: standard input is read whole into memory before the
// scan.  The scanner and the listing both work from this copy, so a pipe
// behaves like a file and nothing has to be read twice.
#include "driver.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

char *intext = nullptr;
long inlen = 0;

[[noreturn]] static void mallocfail()
{
    fputs("***Malloc error\n\n", stdout);
    fflush(stdout);
    exit(EXIT_FATAL);
}

// Reads f to its end.  The bytes are kept exactly as read; a NUL follows
// the last one (it is not counted in inlen and is never scanned).
void readinput(FILE *f)
{
    long room = 1 << 16;
    char *buf = static_cast<char *>(malloc(room));
    if (buf == nullptr)
        mallocfail();
    long used = 0;
    for (;;) {
        if (room - used < 2) {
            room *= 2;
            char *grown = static_cast<char *>(realloc(buf, room));
            if (grown == nullptr)
                mallocfail();
            buf = grown;
        }
        size_t got = fread(buf + used, 1, room - used - 1, f);
        used += static_cast<long>(got);
        if (got == 0)
            break;
    }
    buf[used] = '\0';
    free(intext);
    intext = buf;
    inlen = used;
}
