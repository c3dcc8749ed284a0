// The identifier table: every identifier of the run gets a number, 256
// plus its slot in an open-addressing hash table of 257 slots, so that the
// rest of the system compares identifiers by number.  The texts are kept
// back to back in one character pool.  Neither the table nor the pool is
// ever reset: an identifier keeps its number through all texts of a run.
#include "scanner.h"

#include <cstdint>
#include <cstring>

namespace quor {

IdentSlot xids[NIDENTS];
char idents[POOLSIZE];
int identslength = 0;
int idcnt = 255; // stored identifiers plus 255

// The slots in use, one bit each, so that a new identifier's first free
// slot from its start slot on is found a word at a time rather than by
// walking the run of taken slots the table's hash piles up.
constexpr int USEDWORDS = (NIDENTS + 63) / 64;
static uint64_t usedslots[USEDWORDS];

// The first free slot in from..to-1, -1 when all are taken.
static int firstfree(int from, int to)
{
    for (int s = from; s < to;) {
        int w = s >> 6;
        uint64_t avail = ~usedslots[w] & (~uint64_t{0} << (s & 63));
        if (avail != 0) {
            int f = (w << 6) + __builtin_ctzll(avail);
            return f < to ? f : -1;
        }
        s = (w + 1) << 6;
    }
    return -1;
}

SideEntry sideindex[SIDESIZE];

static void sideenter(unsigned hash, int slot)
{
    unsigned h = hash & (SIDESIZE - 1);
    while (sideindex[h].slot != 0)
        h = (h + 1) & (SIDESIZE - 1);
    sideindex[h] = {hash, slot + 1};
}

void identreset()
{
    memset(xids, 0, sizeof xids);
    memset(usedslots, 0, sizeof usedslots);
    memset(sideindex, 0, sizeof sideindex);
    identslength = 0;
    idcnt = 255;
}

int screen(const char *text, int len)
{
    columnno++;
    yylval.column = columnno;
    columnno = columnno - 1 + len;
    yylval.line = lineno;
    yylval.idnbr = -1;
    setname(&yylval, text, len);
    yylval.kind = IDENT;
    unsigned side = SIDEHASHSTART;
    for (int i = 0; i < len; i++)
        side = sidehash(side, static_cast<unsigned char>(text[i]));
    yylval.idnbr = identnumber(text, len, side);
    return TK_IDENT;
}

// A new identifier takes the first free slot from its start slot on (its
// character sum times its length, modulo the slots); one too long to keep
// ends the run.
int newident(const char *text, int len, unsigned side)
{
    if (len > MAXIDLEN) {
        recorderr(ERR_IDLEN, yylval.line, yylval.column);
        stoprun();
    }
    unsigned sum = 0;
    for (int i = 0; i < len; i++)
        sum += static_cast<unsigned char>(text[i]);
    int start = static_cast<int>(sum) * len % NIDENTS;
    int slot = firstfree(start, NIDENTS);
    if (slot < 0)
        slot = firstfree(0, start);
    if (slot < 0) {
        yylval.idnbr = 256 + start;
        recorderr(ERR_IDENTS, yylval.line, yylval.column);
        stoprun();
    }
    yylval.idnbr = 256 + slot;
    if (identslength + len > POOLSIZE) {
        recorderr(ERR_IDLEN, yylval.line, yylval.column);
        stoprun();
    }
    memcpy(idents + identslength, text, len);
    idcnt++;
    xids[slot].offset = identslength + 1;
    xids[slot].length = len;
    usedslots[slot >> 6] |= uint64_t{1} << (slot & 63);
    identslength += len;
    sideenter(side, slot);
    return 256 + slot;
}

} // namespace quor
