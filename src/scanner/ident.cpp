// The identifier table: every identifier of the run gets a number, 256
// plus its slot in an open-addressing hash table of 257 slots, so that the
// rest of the system compares identifiers by number.  The texts are kept
// back to back in one character pool.  Neither the table nor the pool is
// ever reset: an identifier keeps its number through all texts of a run.
#include "scanner.h"

#include "../driver/driver.h"

#include <cstdint>
#include <cstring>

IdentSlot xids[NIDENTS];
char idents[POOLSIZE];
int identslength = 0;
int idcnt = 255;  // stored identifiers plus 255

static bool sameident(const IdentSlot &s, const char *text, int len)
{
    if (s.length != len)
        return false;
    const char *kept = idents + s.offset - 1;
    for (int i = 0; i < len; i++)  // identifiers are short: no call
        if (kept[i] != text[i])
            return false;
    return true;
}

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

// A side index over the table finds a known identifier without walking
// the probe runs of the table itself, which grow long as it fills: the
// table's hash gives identifiers of the same letters the same start slot.
// Each entry keeps the identifier's whole side hash, so that the text is
// compared only where the hashes agree.  The table decides every
// identifier number; the index only finds the slot faster.
constexpr int SIDESIZE = 1024;  // a power of two, four times the slots
struct SideEntry {
    unsigned hash;  // sidehash of the identifier's characters
    int slot;       // slot + 1; 0 is an empty entry
};
static SideEntry side[SIDESIZE];

// The slot of a stored identifier, -1 when it is new.
static int sidefind(const char *text, int len, unsigned hash)
{
    for (unsigned h = hash & (SIDESIZE - 1); side[h].slot != 0; h = (h + 1) & (SIDESIZE - 1))
        if (side[h].hash == hash && sameident(xids[side[h].slot - 1], text, len))
            return side[h].slot - 1;
    return -1;
}

static void sideenter(unsigned hash, int slot)
{
    unsigned h = hash & (SIDESIZE - 1);
    while (side[h].slot != 0)
        h = (h + 1) & (SIDESIZE - 1);
    side[h] = {hash, slot + 1};
}

void identreset()
{
    memset(xids, 0, sizeof xids);
    memset(usedslots, 0, sizeof usedslots);
    memset(side, 0, sizeof side);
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
// ends the run.  Kept out of line: most identifiers scanned are known ones,
// whose lookup then needs no registers saved.
[[gnu::noinline]] static int enterident(const char *text, int len, unsigned side)
{
    if (len > MAXIDLEN) {
        recorderr(112, yylval.line, yylval.column);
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
        recorderr(111, yylval.line, yylval.column);
        stoprun();
    }
    yylval.idnbr = 256 + slot;
    if (identslength + len > POOLSIZE) {
        recorderr(112, yylval.line, yylval.column);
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

int identnumber(const char *text, int len, unsigned side)
{
    if (len <= MAXIDLEN) {
        int known = sidefind(text, len, side);
        if (known >= 0)
            return 256 + known;
    }
    return enterident(text, len, side);
}
