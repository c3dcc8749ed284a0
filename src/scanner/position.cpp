// Positions in the text: the byte at a line and column as the scanner
// counts them.
#include <cstring>

#include "scanner.h"

namespace quor {

namespace
{

// The start of every LINESTRIDE-th line, as far as the text has been
// walked: a line is found from the mark at or before it, so no lookup walks
// more than LINESTRIDE lines whatever the order of the lookups.
constexpr long LINESTRIDE = 4;
constexpr int MAXMARKS = 1 << 16;
long marks[MAXMARKS]; // marks[i]: the start of line i * LINESTRIDE + 1
int markcnt = 1;      // marks[0] is line 1, at 0

long knownline = 1;  // the line last found
long knownstart = 0; // the byte offset of its first character

} // namespace

void textoffsetreset()
{
    marks[0] = 0;
    markcnt = 1;
    knownline = 1;
    knownstart = 0;
}

long textoffset(long line, long column)
{
    // a position with no character (a line or column below 1, which a
    // `consider` inside a proof gives) keeps the marks: only a text that is
    // no longer the one walked forgets them
    if (intext == nullptr || knownstart > inlen) {
        textoffsetreset();
        return -1;
    }
    if (line < 1 || column < 1)
        return -1;
    // From the line last found when the line is a little after it, else
    // from the nearest mark before the line.
    if (line < knownline || line - knownline > LINESTRIDE) {
        long m = (line - 1) / LINESTRIDE;
        if (m >= markcnt)
            m = markcnt - 1;
        if (line < knownline || m * LINESTRIDE + 1 > knownline) {
            knownline = m * LINESTRIDE + 1;
            knownstart = marks[m];
        }
    }
    // Lines end at LF, a CR LF included (a lone CR is a character).
    while (knownline < line) {
        const void *lf = memchr(intext + knownstart, '\n', inlen - knownstart);
        if (lf == nullptr)
            return -1;
        knownstart = static_cast<const char *>(lf) - intext + 1;
        knownline++;
        if ((knownline - 1) % LINESTRIDE == 0 && (knownline - 1) / LINESTRIDE == markcnt &&
            markcnt < MAXMARKS)
            marks[markcnt++] = knownstart;
    }
    long col = 0;
    for (long p = knownstart; p < inlen && intext[p] != '\n'; p++) {
        if (intext[p] == '\t') {
            col = aftertab(col);
            continue;
        }
        if (++col == column)
            return p;
        if (col > column)
            break;
    }
    return -1;
}

} // namespace quor
