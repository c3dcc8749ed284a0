// Positions in the text: the byte at a line and column as the scanner
// counts them.
#include <cstring>

#include "scanner.h"

namespace
{

long knownline = 1;  // a line whose start is known
long knownstart = 0; // the byte offset of its first character

} // namespace

void textoffsetreset()
{
    knownline = 1;
    knownstart = 0;
}

long textoffset(long line, long column)
{
    if (intext == nullptr || line < 1 || column < 1 || knownstart > inlen) {
        textoffsetreset();
        return -1;
    }
    // Lines end at LF, a CR LF included (a lone CR is a character).  A line
    // nearer the start than the known one is found from the start.
    if (line < knownline - line) {
        knownline = 1;
        knownstart = 0;
    }
    while (knownline > line) {
        // the LF before the one that ends the line before
        const void *lf = knownstart > 1 ? memrchr(intext, '\n', knownstart - 1) : nullptr;
        knownstart = lf == nullptr ? 0 : static_cast<const char *>(lf) - intext + 1;
        knownline--;
    }
    while (knownline < line) {
        const void *lf = memchr(intext + knownstart, '\n', inlen - knownstart);
        if (lf == nullptr)
            return -1;
        knownstart = static_cast<const char *>(lf) - intext + 1;
        knownline++;
    }
    long col = 0;
    for (long p = knownstart; p < inlen && intext[p] != '\n'; p++) {
        if (intext[p] == '\t') {
            col = 8 * (col / 8 + 1);
            continue;
        }
        if (++col == column)
            return p;
        if (col > column)
            break;
    }
    return -1;
}
