// The identifier table: every identifier of the run gets a number, 256
// plus its slot in an open-addressing hash table of 257 slots, so that the
// rest of the system compares identifiers by number.  The texts are kept
// back to back in one character pool.  Neither the table nor the pool is
// ever reset: an identifier keeps its number through all texts of a run.
#include "scanner.h"

#include "../driver/driver.h"

#include <cstring>

IdentSlot xids[NIDENTS];
char idents[POOLSIZE];
int identslength = 0;
int idcnt = 255;  // stored identifiers plus 255

static bool sameident(const IdentSlot &s, const char *text, int len)
{
    return s.length == len && memcmp(idents + s.offset - 1, text, len) == 0;
}

// A side index over the table finds a known identifier without walking
// the probe runs of the table itself, which grow long as it fills: the
// table's hash gives identifiers of the same letters the same start slot.
// Entries hold slot + 1; 0 is an empty entry.  The table decides every
// identifier number; the index only finds the slot faster.
constexpr int SIDESIZE = 1024;  // a power of two, four times the slots
static int side[SIDESIZE];

static unsigned sidehash(const char *text, int len)
{
    unsigned h = 2166136261u;
    for (int i = 0; i < len; i++)
        h = (h ^ static_cast<unsigned char>(text[i])) * 16777619u;
    return h & (SIDESIZE - 1);
}

// The slot of a stored identifier, -1 when it is new.
static int sidefind(const char *text, int len)
{
    for (unsigned h = sidehash(text, len); side[h] != 0; h = (h + 1) & (SIDESIZE - 1))
        if (sameident(xids[side[h] - 1], text, len))
            return side[h] - 1;
    return -1;
}

static void sideenter(const char *text, int len, int slot)
{
    unsigned h = sidehash(text, len);
    while (side[h] != 0)
        h = (h + 1) & (SIDESIZE - 1);
    side[h] = slot + 1;
}

void identreset()
{
    memset(xids, 0, sizeof xids);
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

    if (len > MAXIDLEN) {
        recorderr(112, yylval.line, yylval.column);
        stoprun();
    }

    int sum = 0;
    for (int i = 0; i < len; i++)
        sum += static_cast<unsigned char>(text[i]);
    int start = sum * len % NIDENTS;
    int known = sidefind(text, len);
    if (known >= 0) {
        yylval.idnbr = 256 + known;
        return TK_IDENT;
    }
    // A new identifier takes the first free slot from its start slot on.
    int slot = start;
    yylval.idnbr = 256 + slot;
    bool full = false;
    while (xids[slot].length != 0) {
        slot = (slot + 1) % NIDENTS;
        yylval.idnbr = 256 + slot;
        if (slot == start) {
            full = true;
            break;
        }
    }

    if (full) {
        recorderr(111, yylval.line, yylval.column);
        stoprun();
    }
    if (identslength + len > POOLSIZE) {
        recorderr(112, yylval.line, yylval.column);
        stoprun();
    }
    memcpy(idents + identslength, text, len);
    idcnt++;
    xids[slot].offset = identslength + 1;
    xids[slot].length = len;
    identslength += len;
    sideenter(text, len, slot);
    return TK_IDENT;
}
