// The floor of the benchmark: a process that does what the checker cannot
// avoid doing with a text, and nothing else.  It reads the file named by its
// argument (standard input when there is none) whole into memory and writes
// it to standard output in one piece.
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    FILE *f = argc > 1 ? fopen(argv[1], "rb") : stdin;
    if (f == nullptr)
        return 2;
    long room = 1 << 16;
    long used = 0;
    char *buf = static_cast<char *>(malloc(room));
    for (;;) {
        if (buf == nullptr)
            return 2;
        size_t got = fread(buf + used, 1, room - used, f);
        used += static_cast<long>(got);
        if (got == 0)
            break;
        if (used == room) {
            room *= 2;
            buf = static_cast<char *>(realloc(buf, room));
        }
    }
    fwrite(buf, 1, used, stdout);
    return 0;
}
